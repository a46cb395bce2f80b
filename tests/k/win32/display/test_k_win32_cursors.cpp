// Cursors on the display: setCursor shows its cursor on the window under the
// pointer, as the server reports it (XFixes), and the window procedure's
// cursor step falls back to the arrow when the window chooses nothing.
#include <catch.hpp>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "display_test_support.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/win32/k_cursor_file.h"
#include "os/os_files.h"
#include "test_support.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"
// After Catch, whose names Xlib's macros would otherwise rename.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

bool same(const K_cursorImage& a, const K_cursorImage& b) {
  return a.width == b.width && a.height == b.height && a.hotX == b.hotX && a.hotY == b.hotY && a.pixels == b.pixels;
}

// The server's current cursor, in the form the parser gives.
K_cursorImage serverCursor() {
  K_linuxDisplay::shared()->sync();
  Display* x = static_cast<Display*>(K_linuxDisplay::shared()->xDisplay());
  K_cursorImage out;
  XFixesCursorImage* image = XFixesGetCursorImage(x);
  REQUIRE(image != nullptr);
  out.width = image->width;
  out.height = image->height;
  out.hotX = image->xhot;
  out.hotY = image->yhot;
  for (int i = 0; i < image->width * image->height; ++i) out.pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
  XFree(image);
  return out;
}

// The window's cursor step asks this; it sets the cursor it holds (0: none).
struct CursorChooser : K_callbackHandlerApi {
  K_platformApi* platform = nullptr;
  int cursor = 0;
  int asked = 0;
  int handleCallback(U_val*, int32_t, U_symbol*, const U_val& argument) override {
    if (!argument.isSymbol() || argument.getSymbolZ() != S::setCursorImage.get()) return 1;
    ++asked;
    if (cursor != 0) platform->setCursor(cursor);
    return Ok;
  }
};

struct CursorWindow {
  DisplayPlatform& platform;
  K_win32WindowApi* window = nullptr;
  EventRecorder recorder;
  CursorChooser chooser;
  explicit CursorWindow(DisplayPlatform& p) : platform(p) {
    requireDisplay();
    K_windowApi* made = platform.createWindow(false, 0, nullptr);
    REQUIRE(made != nullptr);
    window = static_cast<K_win32WindowApi*>(made);
    window->setFramePos({120, 120});
    window->setFrameRect({300, 200});
    window->setVisible(true);
    window->addEventHandlerObject(&recorder);
    chooser.platform = &platform;
    window->setCallbackHandler(&chooser);
    REQUIRE(platform.waitFor([&] { return recorder.count(9) > 0; }));
  }
  ~CursorWindow() {
    window->setCallbackHandler(nullptr);
    window->removeEventHandlerObject(&recorder);
    releaseWindows({window});
  }
  // Moves the pointer to the client point and waits for the window's motion.
  void moveTo(int x, int y) {
    const size_t moves = recorder.count(4);
    glm::dvec2 screen = window->clientToScreen({x, y});
    REQUIRE(moveOnScreen(int(screen.x), int(screen.y)) == 0);
    REQUIRE(platform.waitFor([&] { return recorder.count(4) > moves; }));
  }
};

K_cursorImage fileCursor(const char* name) {
  std::string bytes;
  REQUIRE(Os::readWholeFile(sourceTreeFile("icons/" + std::string(name)), &bytes, 1 << 20) == 0);
  K_cursorImage image;
  REQUIRE(K_cursorFile::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image) == 0);
  return image;
}

}  // namespace

TEST_CASE("cursors: every call counts, numbers outside 1 to 17 answer 1", "[display][cursor]") {
  DisplayPlatform platform;
  const int before = platform.cursorSetCount();
  CHECK(platform.setCursor(0) == 1);
  CHECK(platform.setCursor(18) == 1);
  CHECK(platform.cursorSetCount() == before + 2);
}

TEST_CASE("cursors: setCursor(9) shows the back of the hand file over the window", "[display][cursor]") {
  DisplayPlatform platform;
  CursorWindow w(platform);
  w.moveTo(150, 100);
  REQUIRE(platform.setCursor(9) == 0);
  const K_cursorImage shown = serverCursor();
  const K_cursorImage file = fileCursor("back_of_hand.cur");
  CHECK(shown.width == 32);
  CHECK(shown.height == 32);
  CHECK(shown.hotX == file.hotX);
  CHECK(shown.hotY == file.hotY);
  CHECK(shown.pixels == file.pixels);
}

TEST_CASE("cursors: nudgeCursor makes the window under the pointer choose again", "[display][cursor]") {
  DisplayPlatform platform;
  CursorWindow w(platform);
  w.moveTo(60, 70);
  const size_t moves = w.recorder.count(4);
  const int asked = w.chooser.asked;
  w.chooser.cursor = 13;
  REQUIRE(platform.nudgeCursor() == 0);
  CHECK(w.chooser.asked == asked + 1);
  REQUIRE(w.recorder.count(4) == moves + 1);
  const K_platformEvent motion = w.recorder.ofType(4).back();
  CHECK(motion.x == 60);
  CHECK(motion.y == 70);
  CHECK(serverCursor().width == 32);
}

TEST_CASE("cursors: the window's choice stays, choosing nothing gives the arrow", "[display][cursor]") {
  DisplayPlatform platform;
  CursorWindow w(platform);
  w.moveTo(100, 100);
  REQUIRE(platform.setCursor(1) == 0);
  const K_cursorImage arrow = serverCursor();
  CHECK_FALSE(arrow.width == 32);  // the font's arrow, not a cursor file

  // The callback chooses the hand file: moving keeps it.
  w.chooser.cursor = 9;
  w.moveTo(120, 110);
  CHECK(w.chooser.asked > 0);
  const K_cursorImage hand = serverCursor();
  CHECK(hand.width == 32);
  CHECK_FALSE(same(hand, arrow));

  // The callback chooses nothing: the window procedure sets the arrow.
  w.chooser.cursor = 0;
  const int asked = w.chooser.asked;
  w.moveTo(140, 120);
  CHECK(w.chooser.asked > asked);
  CHECK(same(serverCursor(), arrow));
}

TEST_CASE("cursors: a cursor file that cannot be read gives the arrow", "[display][cursor]") {
  // An application folder of its own whose first three cursor files are
  // damaged: cut after the first six bytes, the image beyond the file's end,
  // and an image that claims 65,535 x 65,535 pixels.
  const std::string folder = "/tmp/corvel_cursor_test_" + std::to_string(getpid());
  REQUIRE(Os::makeFolders(folder + "/icons", 0755) == 0);
  std::string bytes;
  REQUIRE(Os::readWholeFile(sourceTreeFile("icons/back_of_hand.cur"), &bytes, 1 << 20) == 0);
  REQUIRE(bytes.size() > 40);
  for (const char16_t* name : K_win32Platform::kCursorFiles) {
    std::string sound;
    REQUIRE(Os::readWholeFile(sourceTreeFile(U_string::toUtf8String(name + 1)), &sound, 1 << 20) == 0);
    std::ofstream(folder + U_string::toUtf8String(name), std::ios::binary) << sound;
  }
  std::ofstream(folder + "/icons/back_of_hand.cur", std::ios::binary) << bytes.substr(0, 6);
  std::string beyond = bytes;
  beyond[20] = '\x7f';  // the first entry's image offset, bytes 18 to 21
  std::ofstream(folder + "/icons/rotate_y.cur", std::ios::binary) << beyond;
  std::string huge = bytes;
  const size_t header = size_t(uint8_t(bytes[18])) | size_t(uint8_t(bytes[19])) << 8;
  huge.replace(header + 4, 8, std::string("\xff\xff\x00\x00\xfe\xff\x01\x00", 8));  // width, twice the height
  std::ofstream(folder + "/icons/translate_xz.cur", std::ios::binary) << huge;
  {
    struct FolderPlatform : K_win32Platform {
      explicit FolderPlatform(const std::u16string& app) : K_win32Platform(-1, -1, app.c_str()) {}
    } platform(U_string::fromUtf8String(folder));
    K_windowApi* made = platform.createWindow(false, 0, nullptr);
    REQUIRE(made != nullptr);
    auto* window = static_cast<K_win32WindowApi*>(made);
    window->setFramePos({120, 120});
    window->setFrameRect({300, 200});
    window->setVisible(true);
    K_linuxDisplay* d = K_linuxDisplay::shared();
    glm::dvec2 centre = window->clientToScreen({150, 100});
    const double deadline = U::nowSeconds() + kDisplayWaitSeconds;
    const auto under = [&] { return d->windowAtPoint(int32_t(centre.x), int32_t(centre.y)) == window->handle(); };
    platform.runUntil(nullptr, [&] { return U::nowSeconds() > deadline || under(); });
    REQUIRE(under());
    REQUIRE(moveOnScreen(int(centre.x), int(centre.y)) == 0);
    REQUIRE(platform.setCursor(1) == 0);
    const K_cursorImage arrow = serverCursor();
    bool anyShown = false;
    for (uint32_t p : arrow.pixels) anyShown = anyShown || (p >> 24) != 0;
    REQUIRE(anyShown);
    const int before = platform.cursorSetCount();
    for (int number : {9, 10, 11}) {
      INFO("cursor " << number);
      REQUIRE(platform.setCursor(4) == 0);  // something else between
      REQUIRE(platform.setCursor(number) == 0);
      CHECK(same(serverCursor(), arrow));
    }
    CHECK(platform.cursorSetCount() == before + 6);
    // The sound files beside them still load.
    REQUIRE(platform.setCursor(12) == 0);
    CHECK(serverCursor().width == 32);
    releaseWindows({window});
  }
  command("rm -rf " + folder);
}

TEST_CASE("cursors: the window chooses as the pointer enters, before its first move", "[display][cursor]") {
  // The chooser notes, each time it is asked, the moves the window has
  // sent so far and the count of cursors set.
  struct EntryChooser : CursorChooser {
    EventRecorder* recorder = nullptr;
    std::vector<size_t> movesAtAsk;
    std::vector<int> countAtAsk;
    int handleCallback(U_val* answer, int32_t id, U_symbol* name, const U_val& argument) override {
      movesAtAsk.push_back(recorder->count(4));
      countAtAsk.push_back(platform->cursorSetCount());
      return CursorChooser::handleCallback(answer, id, name, argument);
    }
  };
  struct Case {
    int cursor;
    int shownWidth;  // the hand file's 32, else the font's arrow
  };
  for (const Case& c : {Case{9, 32}, Case{0, 0}}) {
    INFO("cursor " << c.cursor);
    DisplayPlatform platform;
    CursorWindow w(platform);
    EntryChooser chooser;
    chooser.platform = &platform;
    chooser.recorder = &w.recorder;
    chooser.cursor = c.cursor;
    w.window->setCallbackHandler(&chooser);
    glm::dvec2 outside = w.window->clientToScreen({-60, -60});
    REQUIRE(moveOnScreen(int(outside.x), int(outside.y)) == 0);
    K_linuxDisplay::shared()->sync();
    platform.settle();
    chooser.movesAtAsk.clear();
    chooser.countAtAsk.clear();
    const size_t moves = w.recorder.count(4);
    w.moveTo(150, 100);
    // Asked on entry with no move sent yet, then again for the move; the
    // entry's choice set one cursor.
    REQUIRE(chooser.movesAtAsk.size() >= 2);
    CHECK(chooser.movesAtAsk[0] == moves);
    CHECK(chooser.countAtAsk[1] == chooser.countAtAsk[0] + 1);
    if (c.shownWidth == 32) CHECK(serverCursor().width == 32);
    else CHECK_FALSE(serverCursor().width == 32);
    w.window->setCallbackHandler(&w.chooser);
  }
}
