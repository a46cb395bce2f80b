// The program's entry and start-up: the console program's command menu, and
// the application main that brings up the platform and the evaluator and
// runs the read-eval-print loop.
#pragma once

#include "u/value/u_val.h"

struct Vey_appFactories;

namespace Vey {

// One command line of the menu: at most 998 characters and the terminator.
constexpr int kCommandCapacity = 1000;

enum class MenuCommand { Menu, Test, All, Render, Console, Quit };

// The program's main: the interactive program passes no arguments and goes
// straight to app_main; the console program passes its arguments, which
// become the menu's first command, and runs the menu on standard input.
void main(int argc, const char16_t* const* argv);
void print_menu();
// consoleMode: started from the menu's console command.
void app_main(bool consoleMode);
// The console program's start-up up to its read-eval-print loop (platform,
// session log, crash handler, evaluator), for test programs that go on to
// crash on purpose: false when it failed. Once per process.
bool startForTests();

// The command a whole line names (Menu for anything else: the whole text
// counts, so "test x" names no command).
MenuCommand menuCommand(const char16_t* text);
// The arguments after the program's name joined with single blanks. 1,
// writing nothing, when the text would reach capacity - 1 characters.
int joinArguments(int argc, const char16_t* const* argv, char16_t* buffer, int capacity);
// Fills every entry of the factory table with the neighbour the program
// makes for real (start-up does this once, on the installed table).
void installAppNeighbours(Vey_appFactories& factories);
// en_US.UTF-8 when installed, else C.UTF-8; logs the one in force.
void selectLocale();

}  // namespace Vey
