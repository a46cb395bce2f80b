// Built-in self-tests of the desktop platform: its own operations (threads,
// current directory, seeds, timers, the heartbeat event), the shared small
// functions, its files and folders with the application folder's watch, and
// pathname arithmetic with this platform's separator. Each platform here
// has an application folder of its own in a scratch folder, so that the
// running program's platform is left alone. Each answers the number of
// checks that failed.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "k/platform/k_event_bus.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_timer_api.h"
#include "k/platform/support/k_self_test_support.h"
#include "k/util/k_fireworks_util.h"
#include "k/win32/k_win32_menus.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_self_test_support.h"
#include "k/win32/k_win32_window.h"
#include "k/win32/linux/k_linux_display.h"
#include "os/os_files.h"
#include "os/os_named_semaphore.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Both texts are logged only on failure, since the check itself reports just the label.
int expectText(const std::string& was, const char* expected, const char16_t* what) {
  int failed = testCheck(was == expected, what);
  if (failed) U_LOG(u"    was ~p, expected ~p", U_val::newTextFromUtf8(was.c_str()), U_val::newTextFromUtf8(expected));
  return failed;
}

// Takes a new text and compares it.
int expectNewText(char16_t* text, const char16_t* expected) {
  // A null text counts as a failure under the expected text as its label, so a function that
  // answers nothing is reported and not dereferenced.
  int failed = text ? testWcscmp(text, expected) : testCheck(false, expected);
  // The text is owned here from the call on. Deleting null does nothing, so the failed case needs
  // no branch of its own.
  delete[] text;
  return failed;
}

// Counts the events it is handed and leaves the handled flag unwritten. The file test uses it as a
// timer's target, where a count above 0 means that the time is up.
class CountingHandler : public K_eventHandlerApi {
 public:
  int calls = 0;
  int handleEvent(const K_platformEvent&, bool*) override {
    ++calls;
    return Ok;
  }
};

int checkShortTexts() {
  int failed = 0;
  struct Case {
    double value;
    const char* text;
  };
  // The cases fix the short form of a number: no trailing zeros, no bare point and no exponent. So
  // 2.0 gives 2, and 1e-7, too small for the digits kept, gives 0 and not 1e-07.
  const Case cases[] = {{1.5, "1.5"}, {2.0, "2"}, {0.25, "0.25"}, {1e-7, "0"}, {100, "100"}, {-0.5, "-0.5"}};
  for (const Case& c : cases) failed += expectText(doubleToStdString(c.value), c.text, u"doubleToStdString");
  failed += expectText(vec2ToStdString(glm::vec2(1, 2.5f)), "(1 2.5)", u"vec2ToStdString");
  // Blanks alone must trim to an empty text, the case where no first character to keep is found.
  // The next check shows that blanks inside a text stay.
  failed += expectText(trimStdString("   "), "", u"trimStdString of blanks");
  failed += expectText(trimStdString(" a b "), "a b", u"trimStdString");
  failed += expectText(glErrorName(0x500), "GL_INVALID_ENUM", u"glErrorName 0x500");
  // An error value without a name still gets a readable placeholder, so the answer can go straight
  // into a message.
  failed += expectText(glErrorName(0x503), "<no string for enum value>", u"glErrorName 0x503");
  K_sha1Digest abc = sha1OfStdString("abc");
  failed += expectText(formatSha1Digest(abc, false), "a9993e364706816aba3e25717850c26c9cd0d89d", u"SHA-1 of abc");
  // The short form is the first eight of the forty hexadecimal digits checked above.
  failed += expectText(formatSha1Digest(abc, true), "a9993e36", u"short SHA-1 of abc");
  return failed;
}

}  // namespace

int K_win32Platform::testBasics() {
  K_win32ScratchApp app;
  // testCheck answers the number of failures, so a true condition here means the scratch platform
  // could not be made. The test ends before app.platform is dereferenced.
  if (testCheck(app.ok(), u"a platform on a scratch application folder")) return 1;
  K_win32Platform& platform = *app.platform;
  int failed = testWcscmp(platform.appDirectoryPath(), app.scratch.wideFolder().c_str());
  failed += testCheck(platform.isMainThread(), u"isMainThread on the thread that made the platform");
  // Starts as true, the wrong answer, so that the check passes only if the other thread really
  // wrote false. The join ends that thread before the variable is read.
  bool onOther = true;
  std::thread([&] { onOther = platform.isMainThread(); }).join();
  failed += testCheck(!onOther, u"isMainThread on another thread");
  // The platform's own notion: any text, the process's directory unchanged.
  failed += testInt(platform.setCurrentDirectory(u"/no/such/folder"), Ok, u"setCurrentDirectory");
  // The folder does not exist, yet it must come back exactly as it was set: the platform stores
  // the text without looking it up on disk.
  failed += expectNewText(platform.currentDirectory(), u"/no/such/folder");
  failed += testCheck(platform.newRandomSeed() != platform.newRandomSeed(), u"two seeds differ");
  K_timerApi* timer = platform.createTimer();
  // The null test comes first, so a timer that was not made fails this check without being called;
  // the release below is guarded in the same way.
  failed += testCheck(timer && timer->elapsedSeconds() >= 0.0, u"createTimer");
  if (timer) timer->release();
  // The heartbeat's event lives with the platform; stopping a monitor that
  // never started does nothing.
  std::vector<std::string> names = Os::namedSemaphores();
  // The event is looked up by name among the system's named semaphores, which shows that it exists
  // outside the platform object too.
  failed += testCheck(std::find(names.begin(), names.end(), heartbeatEventName()) != names.end(),
                      u"the heartbeat event exists");
  // There is no answer to compare; the check is that the call returns.
  platform.stopHeartbeatMonitor();
  failed += checkShortTexts();
  return failed;
}

int K_win32Platform::testFileSystem() {
  K_win32ScratchApp app;
  if (testCheck(app.ok(), u"a platform on a scratch application folder")) return 1;
  K_win32Platform& platform = *app.platform;
  K_selfTestScratch& scratch = app.scratch;
  // This test does not write a.txt itself. It counts on the scratch folder already holding the
  // file with three bytes, as the size check below shows.
  std::u16string file = scratch.widePath("a.txt");
  std::u16string folder = scratch.wideFolder();
  std::u16string missing = scratch.widePath("missing.txt");
  int failed = 0;
  failed += testCheck(platform.fileExists(file.c_str()), u"fileExists of a file");
  failed += testCheck(!platform.fileExists(folder.c_str()), u"fileExists of a folder");
  failed += testCheck(!platform.fileExists(missing.c_str()), u"fileExists of a missing path");
  failed += testCheck(platform.isDirectory(folder.c_str()), u"isDirectory of a folder");
  failed += testCheck(!platform.isDirectory(file.c_str()), u"isDirectory of a file");
  failed += testCheck(!platform.isDirectory(missing.c_str()), u"isDirectory of a missing path");
  // 77 is a value no check expects. The size must read 0 after the failed call, which proves that
  // fileSize writes its output on failure too and does not leave an old size behind.
  int32_t size = 77;
  failed += testInt(platform.fileSize(&size, missing.c_str()), 1, u"fileSize of a missing file");
  failed += testInt(size, 0, u"the size of a missing file");
  failed += testInt(platform.fileSize(&size, file.c_str()), Ok, u"fileSize");
  failed += testInt(size, 3, u"the size");

  // A missing file is made with zeros; mapped again, it is not rewritten.
  std::u16string mapped = scratch.widePath("map.bin");
  // The map is held only for the length of this if statement. It is let go before the file is
  // mapped again, so the 42 found by the second map shows that the byte outlived the first one.
  if (std::shared_ptr<K_mmap> map = platform.mmapFile(mapped.c_str(), 16, false)) {
    const uint8_t zeros[16] = {};
    failed += testCheck(std::memcmp(map->data(), zeros, 16) == 0, u"a new map holds zeros");
    static_cast<uint8_t*>(map->data())[3] = 42;
  } else {
    failed += testCheck(false, u"mmapFile of a missing file");
  }
  std::shared_ptr<K_mmap> again = platform.mmapFile(mapped.c_str(), 16, true);
  failed += testCheck(again && static_cast<const uint8_t*>(again->data())[3] == 42, u"a second map keeps the bytes");
  // The file was missing before, so its 16 bytes come from the length asked of mmapFile.
  failed += testCheck(platform.fileSize(&size, mapped.c_str()) == Ok && size == 16, u"the mapped file's size");

  std::u16string copy = scratch.widePath("b.txt");
  // The target gets contents of its own first. A refused copy must answer 1 and also leave these
  // four letters in place, which the answer alone would not show.
  scratch.write("b.txt", "kept");
  failed += testInt(platform.copyFile(file.c_str(), copy.c_str(), true, true), 1, u"copyFile onto a file");
  std::string kept;
  failed += testCheck(Os::readWholeFile(scratch.path("b.txt"), &kept, 100) == 0 && kept == "kept",
                      u"the target of a refused copy is unchanged");
  U_val listed;
  std::u16string none = folder + u"/*.none";
  platform.listDirectory(&listed, none.c_str());
  // No match gives an undefined value and not an empty array, so callers must test for that before
  // they ask for a length.
  failed += testCheck(!listed.isDefined(), u"listDirectory without matches answers undefined");
  std::u16string texts = folder + u"/*.txt";
  platform.listDirectory(&listed, texts.c_str());
  // The two are a.txt and b.txt; map.bin does not match, and app/t.txt is written only later and
  // in a folder below. Another text file written to the scratch folder before this point changes
  // the count.
  failed += testCheck(listed.isArray() && listed.getArrayZ()->length() == 2, u"listDirectory of *.txt");

  // One pixel wide and two high at three bytes a pixel makes 1 * 2 * 3 = 6 bytes.
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
  std::u16string png = scratch.widePath("out.png");
  failed += testInt(writePngFile(png.c_str(), 1, 2, rgb, false), Ok, u"writePngFile");
  failed += testCheck(platform.fileExists(png.c_str()), u"the PNG file exists");

  // A file saved in the application folder reaches its subject's listeners.
  int changes = 0;
  // The listener is in place before the file is written; a change posted earlier would go unheard.
  // It counts into a local by reference, so the count belongs to this call alone.
  U_val registration = platform.eventBus()->listen(platform.fileChangeSubject(u"app/t.txt"), S::change.get(),
                                                   [&changes](const U_val&) { ++changes; });
  scratch.write("app/t.txt", "saved");
  // The guard bounds the wait: runUntil ends at the first change or when the five second timer
  // fires, whichever comes first, so a notice that never arrives fails the check below and does
  // not hang the run.
  CountingHandler guard;
  uint32_t guardId = 0;
  if (platform.setTimer(&guardId, &guard, 5.0) == Ok) {
    platform.runUntil(nullptr, [&] { return changes > 0 || guard.calls > 0; });
    // The timer holds the address of the local guard, so it is stopped before the guard goes out
    // of scope.
    platform.killTimer(guardId);
  }
  failed += testCheck(changes > 0, u"a saved file of the application folder posts change");
  return failed;
}

int K_win32Platform::testPathnamesBasic() {
  K_win32ScratchApp app;
  if (testCheck(app.ok(), u"a platform on a scratch application folder")) return 1;
  K_win32Platform& platform = *app.platform;
  int failed = 0;
  struct Absolute {
    const char16_t* pathname;
    bool absolute;
  };
  // A drive letter counts as absolute here as well as a leading slash. The last case shows that a
  // colon alone is not enough: a file name that begins with a time of day stays relative.
  const Absolute absolutes[] = {{u"/a", true}, {u"c:/a", true}, {u"a/b", false}, {u"12:30 show.vey", false}};
  for (const Absolute& c : absolutes)
    failed += testCheck(K_pathname::isAbsolutePathname(platform, c.pathname) == c.absolute, c.pathname);
  struct Resolved {
    const char16_t* directory;
    const char16_t* pathname;
    const char16_t* expected;
  };
  // The cases cover a plain join, a parent step, a backslash and an absolute pathname. For
  // ../bob/x.vey the step up takes ann off /home/ann, which leaves /home/bob/x.vey. A backslash
  // becomes this platform's slash, and an absolute pathname drops the directory altogether.
  const Resolved cases[] = {
      {u"/home/ann", u"shows/july.vey", u"/home/ann/shows/july.vey"},
      {u"/home/ann", u"../bob/x.vey", u"/home/bob/x.vey"},
      {u"/home/ann", u"a\\b.vey", u"/home/ann/a/b.vey"},
      {u"/home/ann", u"/etc/x", u"/etc/x"},
  };
  for (const Resolved& c : cases)
    failed += expectNewText(K_pathname::newPathnameInDirectory(platform, c.directory, c.pathname), c.expected);
  std::u16string expected = app.scratch.wideFolder() + u"/kml/x.kml";
  failed += expectNewText(K_pathname::newAppRelativePathname(platform, u"kml/x.kml"), expected.c_str());
  return failed;
}

namespace {

// The menu building state alone: every answer of its operations in order.
int checkMenuModel() {
  // One model serves all the steps below, and each step relies on the state the earlier ones left.
  // A menu is first pending, while items can be added to it, then shown by setRootMenu;
  // releaseMenu ends the pending state but leaves a shown menu in place.
  K_win32MenuModel menus;
  U_symbol* barA = S::k_menuBar.get();
  U_symbol* barB = S::k_menuBar2.get();
  U_symbol* file = U::internSymbol(u"file");
  U_symbol* open = U::internSymbol(u"open");
  U_symbol* quit = U::internSymbol(u"quit");
  // The keys of the shortcut as scripts give them; the Quit item must turn them into the label
  // Ctrl-Q.
  U_val quitKey = U_val::newArray({U_val(u"control"), U_val(u"q")});
  int32_t menuA = 0, menuB = 0, other = 0;
  // A step holds its operation as a function, so building the table runs nothing. The loop calls
  // them in order, and the ids captured by reference, such as menuA, are read only when their step
  // runs.
  struct Step {
    const char16_t* what;
    std::function<int()> operation;
    int expected;
  };
  // clang-format off
  const Step steps[] = {
      {u"newMenu", [&] { return menus.newMenu(&menuA, barA); }, Ok},
      {u"a second newMenu while one is pending", [&] { return menus.newMenu(&other, barB); }, 1},
      {u"an item straight into the pending menu", [&] { return menus.addMenuItem(barA, u"X", false, false, open, nullptr, nullptr, nullptr); }, 1},
      {u"an item under no key", [&] { return menus.addMenuItem(nullptr, u"X", false, false, open, nullptr, nullptr, nullptr); }, 1},
      {u"a sub-menu of the pending menu", [&] { return menus.appendSubMenu(barA, u"File", false, file); }, Ok},
      {u"a sub-menu under an unknown key", [&] { return menus.appendSubMenu(open, u"Y", false, quit); }, 1},
      {u"an item without a shortcut", [&] { return menus.addMenuItem(file, u"Open", false, false, open, nullptr, u"Shift", u"Space"); }, Ok},
      {u"an item with a shortcut", [&] { return menus.addMenuItem(file, u"Quit", true, true, quit, quitKey.getArrayZ(), u"Shift", u"Space"); }, Ok},
      {u"a separator in a sub-menu", [&] { return menus.appendSeparator(file); }, Ok},
      {u"a separator in the pending menu", [&] { return menus.appendSeparator(barA); }, 1},
      {u"a choice before any menu is shown", [&] { return menus.shownItemSymbol(2, nullptr); }, 1},
      {u"setRootMenu of another id", [&] { return menus.setRootMenu(menuA + 7); }, 1},
      {u"setRootMenu of the pending menu", [&] { return menus.setRootMenu(menuA); }, Ok},
      {u"setRootMenu of the shown menu again", [&] { return menus.setRootMenu(menuA); }, Ok},
      {u"releaseMenu of another id", [&] { other = menuA + 1; return menus.releaseMenu(&other); }, 1},
      {u"releaseMenu of the pending menu", [&] { return menus.releaseMenu(&menuA); }, Ok},
      {u"releaseMenu with nothing pending", [&] { int32_t zero = 0; return menus.releaseMenu(&zero); }, 1},
      {u"the next menu", [&] { return menus.newMenu(&menuB, barB); }, Ok},
      {u"a sub-menu under the shown menu's key", [&] { return menus.appendSubMenu(barA, u"Z", false, quit); }, 1},
      {u"an item of the next menu", [&] { return menus.appendSubMenu(barB, u"Edit", false, file); }, Ok},
      {u"an item of a menu never shown", [&] { return menus.addMenuItem(file, u"Cut", false, false, quit, nullptr, nullptr, nullptr); }, Ok},
      {u"choosing an item of a menu never shown", [&] { return menus.shownItemSymbol(5, nullptr); }, 1},
      {u"setRootMenu(0) removes the bar", [&] { return menus.setRootMenu(0); }, Ok},
      {u"rootMenuKey without a bar", [&] { return menus.rootMenuKey(nullptr); }, 1},
  };
  // clang-format on
  int failed = 0;
  U_symbol* chosen = nullptr;
  for (const Step& step : steps) {
    failed += testInt(step.operation(), step.expected, step.what);
    // The tree is examined in the middle of the run, while the first menu is shown, because later
    // steps remove the bar. The step is found by its description, so a change of that wording in
    // the table must be made here too. The text is wrapped in a string since two literals would
    // compare by address.
    if (std::u16string(step.what) == u"setRootMenu of the pending menu") {
      // File was the first entry added to the bar, so its sub-menu hangs on items[0], and its own
      // items keep the order in which they were added.
      const std::vector<K_win32MenuItem>& items = menus.rootMenu()->items[0].subMenu->items;
      failed += testInt(static_cast<int64_t>(items.size()), 3, u"File holds Open, Quit and a separator");
      // Open was added without keys but with the names for Shift and Space; those names alone must
      // not produce a shortcut text.
      failed += testCheck(items[0].label == u"Open" && items[0].shortcut.empty(), u"a bare label");
      failed += testCheck(items[1].label == u"Quit" && items[1].shortcut == u"Ctrl-Q", u"label and shortcut");
      failed += testCheck(items[1].grayed && items[1].checked && items[2].separator, u"grey, checked, separator");
      // The same lookup answered 1 before setRootMenu: only items of the shown menu can be chosen.
      failed += testCheck(menus.shownItemSymbol(items[0].id, &chosen) == Ok && chosen == open, u"Open's symbol");
      U_symbol* key = nullptr;
      failed += testCheck(menus.rootMenuKey(&key) == Ok && key == barA, u"the root menu's key");
    }
  }
  // The number follows from the ids the earlier steps took, refused calls included in the trace. A
  // step added before the second menu that takes an id moves this figure, and the item ids 2 and 5
  // written into the table have to move with it.
  failed += testInt(menuB, 4, u"ids count menus and items alike");
  // After 65535 the counter goes on at 0.
  K_win32MenuModel wrapped;
  wrapped.setNextId(65535);
  int32_t last = 0;
  failed += testInt(wrapped.newMenu(&last, barA), Ok, u"newMenu at the counter's end");
  failed += testInt(last, 65535, u"the last id");
  failed += testInt(wrapped.nextId(), 0, u"then 0");
  return failed;
}

// With a display: a bar on a window, outside its client area.
int checkMenuBarOnDisplay() {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  // Without a display this part is skipped and counts as no failure, so the self-tests also run on
  // a machine that has no screen.
  if (!display) return 0;
  K_win32ScratchApp app;
  if (testCheck(app.ok(), u"a platform on a scratch application folder")) return 1;
  // With no style bits and no parent, createWindow makes a titled, resizable top-level window that
  // starts at its default size of 640 by 480.
  K_windowApi* made = app.platform->createWindow(true, 0, nullptr);
  if (testCheck(made != nullptr, u"createWindow on the display")) return 1;
  // The menu calls belong to the desktop window class, while the interface pointer is kept because
  // K_releaseWindow takes its address at the end.
  auto* window = static_cast<K_win32WindowApi*>(made);
  int failed = testInt(window->setClientRect({300, 200}), Ok, u"setClientRect");
  display->sync();
  // The size without a bar is the measure for the check after setRootMenu. It is read after the
  // sync, so that the resize has been dealt with, and read back from the window rather than
  // assumed to be 200.
  glm::dvec2 plain = window->clientRect();
  int32_t menu = 0;
  U_symbol* file = U::internSymbol(u"file");
  failed += testInt(window->newMenu(&menu, S::k_menuBar.get()), Ok, u"newMenu");
  failed += testInt(window->appendSubMenu(S::k_menuBar.get(), u"File", false, file), Ok, u"appendSubMenu");
  failed +=
      testInt(window->appendMenuItem(file, u"Open", false, false, U::internSymbol(u"open"), nullptr, nullptr, nullptr),
              Ok, u"appendMenuItem");
  failed += testInt(window->setRootMenu(menu), Ok, u"setRootMenu");
  // Releasing the pending menu must not take the bar away: its height is checked only after this.
  failed += testInt(window->releaseMenu(&menu), Ok, u"releaseMenu");
  failed += testInt(window->menuBarHeight(), K_win32WindowApi::kMenuBarHeight, u"the bar's height");
  // Showing the bar leaves the outer window as it is and takes the room from the client area. With
  // a height of 200 before, the client area is now 200 less kMenuBarHeight.
  failed += testCheck(window->clientRect().y == plain.y - K_win32WindowApi::kMenuBarHeight, u"a shorter client area");
  failed += testInt(window->setClientRect({300, 200}), Ok, u"setClientRect with a bar");
  display->sync();
  // A size asked for while the bar is shown means the client area alone, so the full 200 must come
  // back and the bar's height is added outside it.
  failed += testCheck(window->clientRect() == glm::dvec2(300, 200), u"the client area asked for, below the bar");
  failed += testInt(window->setRootMenu(0), Ok, u"setRootMenu(0)");
  failed += testInt(window->menuBarHeight(), 0, u"no bar");
  K_releaseWindow(&made);
  // The platform's count of its windows returns to 0 only if the release above let go of the last
  // reference.
  failed += testInt(app.platform->numWin32Windows_, 0, u"no window left");
  return failed;
}

}  // namespace

// The model is checked everywhere, the bar on a real window only where there is a display; the
// answer is the sum of both.
int K_win32Platform::testWin32Menus() { return checkMenuModel() + checkMenuBarOnDisplay(); }

// A test method runs with the others only if it is registered, so a new one needs a line here.
U_REGISTER_SELF_TEST(K_win32Platform, testBasics);
U_REGISTER_SELF_TEST(K_win32Platform, testWin32Menus);
U_REGISTER_SELF_TEST(K_win32Platform, testFileSystem);
U_REGISTER_SELF_TEST(K_win32Platform, testPathnamesBasic);
