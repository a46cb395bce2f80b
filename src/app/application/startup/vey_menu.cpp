// The console program's command menu.
#include <cstdio>

#include "app/application/startup/vey.h"
#include "k/platform/desktop/k_desktop_platform.h"
#include "k/platform/desktop/k_gl_context.h"
#include "render/renderer/k_builtin_textures.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_test_runners.h"

namespace {

struct MenuEntry {
  const char16_t* text;
  Vey::MenuCommand command;
};

// "d" and "device" quit as well; the menu does not list them.
// clang-format off
constexpr MenuEntry kMenuEntries[] = {
    {u"t", Vey::MenuCommand::Test},      {u"test", Vey::MenuCommand::Test},
    {u"a", Vey::MenuCommand::All},       {u"all", Vey::MenuCommand::All},
    {u"r", Vey::MenuCommand::Render},    {u"render", Vey::MenuCommand::Render},
    {u"c", Vey::MenuCommand::Console},   {u"console", Vey::MenuCommand::Console},
    {u"q", Vey::MenuCommand::Quit},      {u"quit", Vey::MenuCommand::Quit},
    {u"d", Vey::MenuCommand::Quit},      {u"device", Vey::MenuCommand::Quit},
};
// clang-format on

constexpr const char16_t* kMenuLines[] = {
    u"Corvel 3D Menu\n",
    u"help         -- Repeat this command list (h)\n",
    u"test         -- Run marked unit tests (t)\n",
    u"all          -- Run all unit tests (a)\n",
    u"render       -- Run reference render snapshot test (r)\n",
    u"console      -- Run console (c)\n",
    u"quit         -- Quit (q)\n",
    u"Type command and press ENTER to continue.\n",
    u"\nINSTRUCTIONS: First enter 'c'; then enter '[corvel]'. Enter 'q' to quit.\n",
};

constexpr char16_t kSeparatorLine[] = u"-------------------------------\n";

size_t textLength(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

void runRenderSnapshotTest() {
  U_array specs{U_val(u"reference_rendering_test")};
  U::runCatchTests(specs);
}

void runConsole() {
  U::writeConsole(kSeparatorLine);
  Vey::app_main(true);
  U::writeConsole(kSeparatorLine);
  Vey::print_menu();
}

}  // namespace

Vey::MenuCommand Vey::menuCommand(const char16_t* text) {
  if (!text) return MenuCommand::Menu;
  for (const MenuEntry& entry : kMenuEntries)
    if (U_char::sameWcs(entry.text, text)) return entry.command;
  return MenuCommand::Menu;
}

int Vey::joinArguments(int argc, const char16_t* const* argv, char16_t* buffer, int capacity) {
  if (!buffer || capacity < 1 || argc < 0 || (argc > 1 && !argv)) return 1;
  size_t needed = 1;
  for (int i = 1; i < argc; ++i) needed += (i > 1 ? 1 : 0) + (argv[i] ? textLength(argv[i]) : 0);
  // One unit of the buffer stays free, as in the reads of later lines.
  if (needed >= static_cast<size_t>(capacity)) return 1;
  size_t at = 0;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) buffer[at++] = u' ';
    for (const char16_t* p = argv[i]; p && *p; ++p) buffer[at++] = *p;
  }
  buffer[at] = 0;
  return Ok;
}

void Vey::print_menu() {
  for (const char16_t* line : kMenuLines) U::writeConsole(line);
}

void Vey::main(int argc, const char16_t* const* argv) {
  // The interactive program opens on a 3D view: its renderer's spark
  // layers are made beside the start from here on, not while the view
  // waits for its first frame.
  if (argc == 0 && K_desktopPlatform::displayPresent()) startSparkLayersAhead();
  // On a desktop the hidden master GL window comes first, so that it exists
  // before any window of the program; the context itself is made on first
  // use. Without a display there is no window to make: the surfaceless
  // context's display opens with the context, on first use, and a console
  // session that draws nothing never pays for it. A COM apartment has no
  // counterpart here.
  if (K_desktopPlatform::displayPresent()) createMasterGlWindow();
  selectLocale();
  U::writeConsole(u"Main\n");
  if (argc == 0) {
    app_main(false);
    return;
  }
  char16_t command[kCommandCapacity];
  if (joinArguments(argc, argv, command, kCommandCapacity) != Ok) return;
  for (;;) {
    switch (menuCommand(command)) {
      case MenuCommand::Test: U::runTests(false); break;
      case MenuCommand::All: U::runTests(true); break;
      case MenuCommand::Render: runRenderSnapshotTest(); break;
      case MenuCommand::Console: runConsole(); break;
      case MenuCommand::Quit: return;
      case MenuCommand::Menu: print_menu(); break;
    }
    // The end of the input ends the program; a refused line is no command.
    int status = K_desktopPlatform::readLine(command, kCommandCapacity);
    if (status < 0) return;
    if (status == 0) command[0] = 0;
  }
}
