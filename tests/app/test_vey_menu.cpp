// The console program's menu: its commands, its text and its first command
// built from the program's arguments.
#include <catch.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "app/application/startup/vey.h"
#include "console_test_support.h"
#include "test_support.h"

// The text must equal a command exactly: capitals, a space before or after, or further words all
// fall back to Menu, so "quit " does not quit. The short and long forms "d" and "device" give
// Quit.
TEST_CASE("menu: whole lines name the commands", "[menu]") {
  struct Case {
    const char16_t* text;
    Vey::MenuCommand command;
  };
  // clang-format off
  const Case cases[] = {
      {u"t", Vey::MenuCommand::Test},        {u"test", Vey::MenuCommand::Test},
      {u"a", Vey::MenuCommand::All},         {u"all", Vey::MenuCommand::All},
      {u"r", Vey::MenuCommand::Render},      {u"render", Vey::MenuCommand::Render},
      {u"c", Vey::MenuCommand::Console},     {u"console", Vey::MenuCommand::Console},
      {u"q", Vey::MenuCommand::Quit},        {u"quit", Vey::MenuCommand::Quit},
      {u"d", Vey::MenuCommand::Quit},        {u"device", Vey::MenuCommand::Quit},
      {u"help", Vey::MenuCommand::Menu},     {u"h", Vey::MenuCommand::Menu},
      {u"", Vey::MenuCommand::Menu},         {u"test x", Vey::MenuCommand::Menu},
      {u"Test", Vey::MenuCommand::Menu},     {u" t", Vey::MenuCommand::Menu},
      {u"tests", Vey::MenuCommand::Menu},    {u"quit ", Vey::MenuCommand::Menu},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    CHECK(Vey::menuCommand(c.text) == c.command);
  }
  CHECK(Vey::menuCommand(nullptr) == Vey::MenuCommand::Menu);
}

TEST_CASE("menu: the program's arguments joined into the first command", "[menu]") {
  // Starts with text in it, so the empty result below proves that the join wrote a terminator even
  // without arguments.
  char16_t buffer[Vey::kCommandCapacity] = u"untouched";
  const char16_t* none[] = {u"prog"};
  // The first argument is the program's name and is left out, so a count of 1 means there is
  // nothing to join.
  CHECK(Vey::joinArguments(1, none, buffer, Vey::kCommandCapacity) == 0);
  CHECK(u8(buffer).empty());
  const char16_t* two[] = {u"prog", u"test", u"x"};
  CHECK(Vey::joinArguments(3, two, buffer, Vey::kCommandCapacity) == 0);
  CHECK(u8(buffer) == "test x");

  // 998 characters and the terminator fit; one more does not.
  std::u16string longest(996, u'a');
  // One character, the joining space and 996 more make 998.
  const char16_t* fits[] = {u"prog", u"b", longest.c_str()};
  CHECK(Vey::joinArguments(3, fits, buffer, Vey::kCommandCapacity) == 0);
  CHECK(u8(buffer).size() == 998);
  std::u16string tooLong(997, u'a');
  // One character, the space and 997 make 999, which is refused.
  const char16_t* over[] = {u"prog", u"b", tooLong.c_str()};
  // A known short text put in beforehand shows whether a refused join leaves the start of the
  // buffer alone; neither the "b" that would have fitted nor an empty text may replace it.
  buffer[0] = u'z';
  buffer[1] = 0;
  CHECK(Vey::joinArguments(3, over, buffer, Vey::kCommandCapacity) == 1);
  CHECK(u8(buffer) == "z");
}

TEST_CASE("menu: the menu text", "[menu]") {
  // The capture has to exist before the menu is printed, and finish() hands back what was printed.
  StdoutCapture out;
  Vey::print_menu();
  CHECK(out.finish() ==
        "Corvel 3D Menu\n"
        "help         -- Repeat this command list (h)\n"
        "test         -- Run marked unit tests (t)\n"
        "all          -- Run all unit tests (a)\n"
        "render       -- Run reference render snapshot test (r)\n"
        "console      -- Run console (c)\n"
        "quit         -- Quit (q)\n"
        "Type command and press ENTER to continue.\n"
        "\nINSTRUCTIONS: First enter 'c'; then enter '[corvel]'. Enter 'q' to quit.\n");
}
