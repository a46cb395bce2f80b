// The rules of the window procedure that need no display: wheel notches,
// surrogate pairs, double clicks, the key table; and a platform without a
// display, which makes no windows.
#include <catch.hpp>

#include <cstdlib>

#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_window.h"
#include "k/win32/linux/k_linux_key_table.h"

// After Catch, whose names Xlib's macros would otherwise rename.
#include <X11/keysym.h>

TEST_CASE("wheel deltas become whole notches and a remainder", "[win32][windows]") {
  struct Case {
    int32_t remainder;
    int32_t delta;
    int32_t notches;
    int32_t newRemainder;
    int32_t clamped;
  };
  // clang-format off
  const Case cases[] = {
      {0, 60, 0, 60, 60},       // half a notch waits
      {60, 60, 1, 0, 60},       // and completes the next
      {0, -120, -1, 0, -120},
      {0, 120, 1, 0, 120},
      {0, -1200, -8, 0, -960},  // clamped
      {0, 5000, 8, 0, 960},
      {0, -60, -1, 60, -60},    // floor, and a remainder in 0..119
      {119, 1, 1, 0, 1},
      {0, 0, 0, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.remainder << " + " << c.delta);
    int32_t remainder = c.remainder, notches = 99, clamped = 99;
    K_win32WindowApi::wheelNotches(&remainder, c.delta, &notches, &clamped);
    CHECK(notches == c.notches);
    CHECK(remainder == c.newRemainder);
    CHECK(clamped == c.clamped);
  }
}

TEST_CASE("UTF-16 units become code points; a lone half is dropped", "[win32][windows]") {
  struct Case {
    std::u16string units;
    std::vector<uint32_t> sent;
  };
  const Case cases[] = {
      {u"\xD83D\xDE00", {0x1F600}},
      {u"a\xE9", {0x61, 0xE9}},
      {std::u16string(1, char16_t(0xDE00)), {}},                           // a low half alone
      {std::u16string{char16_t(0xD83D), u'x'}, {0x78}},                    // a high half then a plain unit
      {std::u16string{char16_t(0xD83D), u'x', char16_t(0xDE00)}, {0x78}},  // the high half is gone
      {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, {0x1F600}},
  };
  for (const Case& c : cases) {
    uint32_t pending = 0;
    std::vector<uint32_t> sent;
    for (char16_t unit : c.units)
      if (uint32_t cp = K_win32WindowApi::codePointOfUnit(&pending, unit)) sent.push_back(cp);
    CHECK(sent == c.sent);
  }
}

TEST_CASE("double clicks: same button, within 500 ms and the square; the third press is plain", "[win32][windows]") {
  struct Press {
    int32_t button;
    uint32_t timeMs;
    int32_t x;
    int32_t y;
    bool isDouble;
  };
  // clang-format off
  const Press presses[] = {
      {1, 1000, 10, 10, false},
      {1, 1400, 11, 12, true},    // within time and square
      {1, 1500, 11, 12, false},   // a third press starts again
      {1, 1600, 11, 12, true},
      {1, 2200, 11, 12, false},   // too late
      {1, 2300, 14, 12, false},   // too far
      {2, 2400, 14, 12, false},   // another button
      {1, 2500, 14, 12, false},
      {1, 3000, 14, 12, true},    // 500 ms exactly
      {1, 0xFFFFFF00u, 0, 0, false},
      {1, 0x00000010u, 0, 0, true},  // across the server clock's wrap
  };
  // clang-format on
  K_win32WindowApi::ClickTracker clicks;
  for (const Press& p : presses) {
    INFO(p.timeMs);
    CHECK(clicks.press(p.button, p.timeMs, p.x, p.y) == p.isDouble);
  }
}

TEST_CASE("key symbols become virtual-key codes", "[win32][windows]") {
  struct Case {
    uint32_t keysym;
    int32_t virtualKey;
    bool extended;
  };
  // clang-format off
  const Case cases[] = {
      {XK_a, 65, false}, {XK_A, 65, false}, {XK_z, 90, false}, {XK_0, 48, false}, {XK_9, 57, false},
      {XK_space, 32, false}, {XK_Tab, 9, false}, {XK_Escape, 27, false}, {XK_Return, 13, false},
      {XK_BackSpace, 8, false}, {XK_KP_Enter, 13, true},
      {XK_Left, 37, true}, {XK_Up, 38, true}, {XK_Right, 39, true}, {XK_Down, 40, true},
      {XK_Delete, 46, true}, {XK_Home, 36, true}, {XK_Prior, 33, true},
      {XK_F1, 112, false}, {XK_F12, 123, false},
      {XK_KP_Add, 107, false}, {XK_KP_Subtract, 109, false}, {XK_equal, 187, false}, {XK_minus, 189, false},
      {XK_Control_R, 17, true}, {XK_Shift_L, 16, false},
      {XK_eacute, 0, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.keysym);
    bool extended = !c.extended;
    CHECK(K_linuxKeyTable::virtualKey(c.keysym, &extended) == c.virtualKey);
    CHECK(extended == c.extended);
  }
}

TEST_CASE("without a display no window is made", "[win32][windows]") {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return;  // the display tests cover that case
  K_win32Platform platform(-1, -1);
  CHECK(platform.createWindow(true, 0, nullptr) == nullptr);
  CHECK(platform.activeWindow() == nullptr);
  CHECK(platform.modifierKeys() == 0);
  CHECK(platform.mouseButtons() == 0);
  CHECK(platform.cursorPosition() == glm::dvec2(0, 0));
  CHECK(platform.numWin32Windows_ == 0);
}
