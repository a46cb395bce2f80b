// The desktop platform as the application reaches it without naming it: the
// program's one platform and its console conversation, the dialogs it offers
// people, the pump of its windows around the platform's life, whether there
// is a display, and a line of the process's console for the menu. The
// desktop platform fills the table when the program loads; without it no
// platform is made and the menu's console is over.
#pragma once

#include <functional>

class K_conversationApi;
class K_platformApi;
struct K_platformServices;

struct K_desktopPlatform {
  // The program's one platform; null when it cannot be made.
  std::function<K_platformApi*()> makePlatform;
  // The console of a platform that makePlatform made: the loop's commands
  // and its output.
  std::function<K_conversationApi*(K_platformApi* platform)> conversation;
  // Installs the message boxes and the file dialogs for people into the
  // table; start-up does, tests keep their scripted answers.
  std::function<void(K_platformServices& services)> installDialogs;
  // Hands waiting window events to their windows for at most about that
  // long; for the program's start and end, around the platform's life.
  std::function<void(int milliseconds)> pumpWindowMessagesFor;
  // Whether the program has an X display.
  std::function<bool()> hasDisplay;
  // One line of the process's console, as the menu reads it: 1 with the
  // line, 0 for a line refused whole, -1 at the end of the input.
  std::function<int(char16_t* buffer, int capacity)> readConsoleLine;

  static K_desktopPlatform& installed();
  // Through the table's entries, with what an empty entry answers: no
  // platform, no conversation, no dialogs, no pump, no display, the end of
  // the input.
  static K_platformApi* newPlatform();
  static K_conversationApi* conversationOf(K_platformApi* platform);
  static void installDialogsInto(K_platformServices& services);
  static void pumpWindowMessages(int milliseconds);
  static bool displayPresent();
  static int readLine(char16_t* buffer, int capacity);
};
