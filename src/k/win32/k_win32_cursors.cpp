// The mouse cursors: the system shapes, the program's cursor files read by
// our own parser (K_cursorFile), and the window under the pointer.
#include <string>

#include "k/win32/k_cursor_file.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_window.h"
#include "k/win32/linux/k_linux_display.h"
#include "os/os_files.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

// clang-format off
const char16_t* const K_win32Platform::kCursorFiles[9] = {
    u"/icons/back_of_hand.cur",           u"/icons/rotate_y.cur",
    u"/icons/translate_xz.cur",           u"/icons/up_arrow.cur",
    u"/icons/up_arrow_with_box.cur",      u"/icons/up_arrow_with_triangle.cur",
    u"/icons/up_arrow_with_x_axis.cur",   u"/icons/download.cur",
    u"/icons/download_target_cursor.cur"};
// clang-format on

namespace {

// Cursor files are small; anything larger is not one.
constexpr size_t kMaxCursorFileBytes = 1 << 20;

// The window under the pointer (0 for none, or without a display).
K_linuxWindowHandle windowUnderPointer(K_linuxDisplay* d, int32_t* rootX, int32_t* rootY) {
  uint32_t modifiers = 0;
  uint32_t buttons = 0;
  if (!d->queryPointer(rootX, rootY, &modifiers, &buttons)) return 0;
  K_linuxWindowHandle window = d->windowAtPoint(*rootX, *rootY);
  return window == d->root() ? 0 : window;
}

}  // namespace

void K_win32Platform::loadCursors() {
  K_linuxDisplay* d = K_linuxDisplay::shared();
  if (cursorsLoaded_ || !d) return;
  cursorsLoaded_ = true;
  for (int number = 1; number <= 8; ++number) cursors_[number] = d->systemCursor(number);
  for (int i = 0; i < 9; ++i) {
    const std::string path = U_string::toUtf8String(appDirectory_) + U_string::toUtf8String(kCursorFiles[i]);
    std::string bytes;
    K_cursorImage image;
    const bool read = Os::readWholeFile(path, &bytes, kMaxCursorFileBytes) == 0 &&
                      K_cursorFile::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image) == 0;
    if (read) {
      cursors_[9 + i] = d->imageCursor(image.width, image.height, image.hotX, image.hotY, image.pixels.data());
    } else {
      // A damaged or missing file must not make the pointer vanish over the
      // views that use it: the arrow stands in. The cursors load once, so
      // the file is logged once.
      U_LOG(u"cursor file ~p cannot be read; the arrow stands in for it",
            U_val(U_string::fromUtf8String(path).c_str()));
      cursors_[9 + i] = d->systemCursor(1);
    }
  }
}

void K_win32Platform::freeCursors() {
  K_linuxDisplay* d = K_linuxDisplay::shared();
  if (!cursorsLoaded_ || !d) return;
  for (uint64_t& cursor : cursors_) {
    d->freeCursor(cursor);
    cursor = 0;
  }
  cursorsLoaded_ = false;
}

int K_win32Platform::setCursor(int kind) {
  ++cursorSetCount_;
  if (kind < 1 || kind > 17) return 1;
  K_linuxDisplay* d = K_linuxDisplay::shared();
  if (!d) return Ok;
  loadCursors();
  int32_t rootX = 0;
  int32_t rootY = 0;
  if (K_linuxWindowHandle window = windowUnderPointer(d, &rootX, &rootY)) d->defineCursor(window, cursors_[kind]);
  return Ok;
}

int K_win32Platform::cursorSetCount() { return static_cast<int>(cursorSetCount_); }

int K_win32Platform::nudgeCursor() {
  K_linuxDisplay* d = K_linuxDisplay::shared();
  if (!d) return 1;
  int32_t rootX = 0;
  int32_t rootY = 0;
  K_linuxWindowHandle handle = windowUnderPointer(d, &rootX, &rootY);
  while (handle != 0 && !K_win32WindowApi::fromHandle(handle)) handle = d->parentOf(handle);
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  if (handle == 0 || !d->windowGeometry(handle, &x, &y, &width, &height)) return 1;
  K_linuxEvent motion;
  motion.kind = K_linuxEvent::MotionEvent;
  motion.window = handle;
  motion.rootX = rootX;
  motion.rootY = rootY;
  motion.x = rootX - x;
  motion.y = rootY - y;
  motion.modifiers = modifierKeys();
  motion.buttons = mouseButtons();
  dispatchDisplayEvent(motion);
  return Ok;
}

int K_win32Platform::freezeCursor(bool freeze) {
  U_LOG(u"calling freeze ~p", U_val(freeze));
  return Ok;
}
