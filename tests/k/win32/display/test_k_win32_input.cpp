// Input on the display, made by xdotool as a person would: pointer moves,
// clicks and double clicks, the wheel, keys with modifiers and typed
// characters reach the window's handlers as platform events.
#include <catch.hpp>

#include "display_test_support.h"
#include "u/value/u_symbols.h"

// After Catch, whose names Xlib's macros would otherwise rename.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// A window at a known place that holds the focus, with a recorder.
struct InputWindow {
  // A reference, so the platform must outlive this object; the tests declare the platform first,
  // which destroys it last.
  DisplayPlatform& platform;
  K_win32WindowApi* window = nullptr;
  EventRecorder recorder;

  explicit InputWindow(DisplayPlatform& p) : platform(p) {
    K_windowApi* made = platform.createWindow(false, 0, nullptr);
    REQUIRE(made != nullptr);
    window = static_cast<K_win32WindowApi*>(made);
    window->setFramePos({100, 100});
    window->setFrameRect({300, 200});
    window->setVisible(true);
    window->addEventHandlerObject(&recorder);
    // Showing the window takes effect later, so the constructor waits for both the focus and an
    // event 9. The clear that follows keeps these start-up events out of a test's counts.
    REQUIRE(platform.waitFor([&] { return window->hasFocus() && recorder.count(9) > 0; }));
    recorder.events.clear();
  }
  // The recorder is a member and dies with this object, so it is detached before the window is
  // released.
  ~InputWindow() {
    window->removeEventHandlerObject(&recorder);
    releaseWindows({window});
  }
  // A zero exit status says only that xdotool ran. The events reach the recorder later, which is
  // why callers follow this with waitFor.
  void xdotool(const std::string& arguments) { REQUIRE(command("xdotool " + arguments) == 0); }
  // Moves the pointer to the client point.
  void moveTo(int x, int y) {
    glm::dvec2 screen = window->clientToScreen({x, y});
    REQUIRE(moveOnScreen(int(screen.x), int(screen.y)) == 0);
  }
};

// Binds the key symbol to a key code that has none, for as long as it lives:
// xdotool then types it through that key and leaves the map alone.
class KeysymBinding {
 public:
  // Searches from the highest key code down and stops at the first one whose symbols are all
  // NoSymbol, so no key in use is overwritten.
  explicit KeysymBinding(KeySym keysym) : display_(XOpenDisplay(nullptr)) {
    REQUIRE(display_ != nullptr);
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(display_, &low, &high);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perCode);
    for (int code = high; code >= low && keycode_ == 0; --code) {
      bool empty = true;
      // The map holds perCode symbols for each key code, starting at low: with low 8 and perCode
      // 7, code 10 has indexes 14 to 20.
      for (int i = 0; i < perCode; ++i) empty = empty && map[(code - low) * perCode + i] == NoSymbol;
      if (empty) keycode_ = code;
    }
    XFree(map);
    REQUIRE(keycode_ != 0);
    // The same symbol goes in the plain and the shifted place, so Shift makes no difference to
    // what the key types.
    KeySym both[2] = {keysym, keysym};
    XChangeKeyboardMapping(display_, keycode_, 2, both, 1);
    // xdotool is another X client with its own connection, so the server must have handled the new
    // mapping before it starts.
    XSync(display_, False);
  }
  // Empties the key code again, as the mapping belongs to the server and would outlast this
  // connection. Closing the display sends the request still queued.
  ~KeysymBinding() {
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(display_, keycode_, 2, none, 1);
    XCloseDisplay(display_);
  }

 private:
  Display* display_;
  int keycode_ = 0;
};

}  // namespace

TEST_CASE("a move and a click give events 4, 2 and 3", "[display][input]") {
  requireDisplay();
  DisplayPlatform platform;
  InputWindow w(platform);
  w.moveTo(10, 20);
  REQUIRE(platform.waitFor([&] { return w.recorder.count(4) > 0; }));
  w.xdotool("click 1");
  REQUIRE(platform.waitFor([&] { return w.recorder.count(3) == 1; }));
  // One pointer move may be reported in several steps; the last one holds the final position.
  K_platformEvent move = w.recorder.ofType(4).back();
  CHECK(move.x == 10);
  CHECK(move.y == 20);
  K_platformEvent press = w.recorder.ofType(2).at(0);
  CHECK(press.x == 10);
  CHECK(press.y == 20);
  // The buttons field is the state after the event: 1 once the button is down, 0 after its
  // release.
  CHECK(press.buttons == 1);
  CHECK(press.extra1 == 0);
  CHECK(press.extra2 == 1);
  K_platformEvent release = w.recorder.ofType(3).at(0);
  CHECK(release.x == 10);
  CHECK(release.y == 20);
  CHECK(release.buttons == 0);
  // The press came before the release, after the move.
  std::vector<int32_t> order;
  // Runs of one type count once, so 4, 4, 2, 3 becomes 4, 2, 3, while a move between press and
  // release would fail the check.
  for (const K_platformEvent& e : w.recorder.events)
    if (order.empty() || order.back() != e.type) order.push_back(e.type);
  CHECK((order == std::vector<int32_t>{4, 2, 3}));
}

TEST_CASE("double clicks: the second press within the time is one, the third is plain", "[display][input]") {
  requireDisplay();
  DisplayPlatform platform;
  InputWindow w(platform);
  w.moveTo(40, 40);
  // The presses come 50 ms apart. The second pairs with the first and uses it up, so the third
  // starts a new click.
  w.xdotool("click --repeat 3 --delay 50 1");
  REQUIRE(platform.waitFor([&] { return w.recorder.count(2) == 3; }));
  std::vector<K_platformEvent> presses = w.recorder.ofType(2);
  CHECK(presses[0].extra1 == 0);
  CHECK(presses[1].extra1 == 1);
  CHECK(presses[2].extra1 == 0);
}

TEST_CASE("the wheel gives notches of 120", "[display][input]") {
  requireDisplay();
  DisplayPlatform platform;
  InputWindow w(platform);
  w.moveTo(30, 30);
  w.xdotool("click 4");
  REQUIRE(platform.waitFor([&] { return w.recorder.count(5) == 1; }));
  w.xdotool("click 5");
  REQUIRE(platform.waitFor([&] { return w.recorder.count(5) == 2; }));
  std::vector<K_platformEvent> wheel = w.recorder.ofType(5);
  // The casts read the fields as signed, so that a notch down compares as -1 and -120.
  CHECK(static_cast<int32_t>(wheel[0].extra1) == 1);
  CHECK(static_cast<int32_t>(wheel[0].extra2) == 120);
  CHECK(static_cast<int32_t>(wheel[1].extra1) == -1);
  CHECK(static_cast<int32_t>(wheel[1].extra2) == -120);
  CHECK(wheel[0].x == 30);
  CHECK(wheel[0].y == 30);
}

TEST_CASE("keys: Ctrl+A and a typed e acute", "[display][input]") {
  requireDisplay();
  DisplayPlatform platform;
  InputWindow w(platform);
  w.xdotool("key ctrl+a");
  // Looks through all events 6 because Ctrl may give one of its own beside the A, whose code is
  // 65.
  auto hasKey = [&](int32_t code) {
    for (const K_platformEvent& e : w.recorder.ofType(6))
      if (e.x == code) return true;
    return false;
  };
  REQUIRE(platform.waitFor([&] { return hasKey(65); }));
  for (const K_platformEvent& e : w.recorder.ofType(6)) {
    if (e.x != 65) continue;
    CHECK(e.modifiers == 2);
    CHECK(e.extra1 == 1);
  }
  // Drops whatever Ctrl+A recorded, so the event 11 awaited below can only come from the e acute.
  w.recorder.events.clear();
  KeysymBinding binding(XK_eacute);
  w.xdotool("key eacute");
  REQUIRE(platform.waitFor([&] { return w.recorder.count(11) > 0; }));
  // 0xE9 is the Unicode code point of e acute.
  CHECK(w.recorder.ofType(11).at(0).x == 0xE9);
}

TEST_CASE("a press activates an inactive window, unless it is never activated by clicks", "[display][input]") {
  requireDisplay();
  DisplayPlatform platform;
  InputWindow w(platform);
  struct Case {
    uint32_t flags;
    bool disableClickToActivate;
    bool activates;
  };
  const Case cases[] = {{0, false, true}, {0, true, false}, {16, false, false}};
  // The first window covers x from 100 to 400, so these start clear of it, at 450, 600 and 750. A
  // skipped case leaves its place to the next.
  int left = 450;
  for (const Case& c : cases) {
    INFO(c.flags << " " << c.disableClickToActivate);
    // A window manager focuses the window it sees clicked; only a window
    // that never takes the focus (flag 16) keeps it out.
    if (c.disableClickToActivate && windowManagerRuns()) {
      WARN("skipped under a window manager: disableClickToActivate");
      continue;
    }
    auto* other = static_cast<K_win32WindowApi*>(platform.createWindow(false, c.flags, nullptr));
    REQUIRE(other != nullptr);
    other->setFramePos({double(left), 100});
    other->setFrameRect({100, 100});
    if (c.disableClickToActivate) other->setProperty(S::disableClickToActivate.get(), U_val(true));
    EventRecorder recorder;
    other->addEventHandlerObject(&recorder);
    other->setVisible(true);
    // Showing the other window may have activated it. The click proves something only if the first
    // window is active beforehand.
    REQUIRE(platform.activateWindow(w.window) == Ok);
    REQUIRE(platform.waitFor([&] { return platform.activeWindow() == w.window; }));
    // The middle of the 100 x 100 frame whose corner is at (left, 100).
    REQUIRE(clickOnScreen(left + 50, 150) == 0);
    REQUIRE(platform.waitFor([&] { return recorder.count(3) == 1; }));
    // Where no activation is expected there is no event to wait for, so outstanding work gets its
    // turn before the check.
    K_linuxDisplay::shared()->sync();
    platform.settle();
    CHECK((platform.activeWindow() == other) == c.activates);
    // The recorder ends with this pass of the loop, so it is detached first.
    other->removeEventHandlerObject(&recorder);
    releaseWindows({other});
    left += 150;
  }
}
