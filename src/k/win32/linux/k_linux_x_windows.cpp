// X windows: making and destroying them, their geometry, title and place
// in the tree. What they ask of the window manager is in
// k_linux_window_manager.cpp.
#include <X11/Xatom.h>

#include <cstring>

#include "k/win32/linux/k_linux_display_impl.h"

namespace {

// Passed at creation through CWEventMask, so the window reports these events from its first
// moment. StructureNotifyMask brings size, map and destroy notices, and PropertyChangeMask brings
// changes of properties that others set on it.
constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | FocusChangeMask | ButtonPressMask |
                               ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask | EnterWindowMask |
                               LeaveWindowMask | PropertyChangeMask;

// Turns 0xRRGGBB into a pixel of the visual by reading each channel's place and width out of its
// mask. With a red mask of 0xF800 the shift is 11 and the width 5, so red 0x80 becomes 128 >> 3 =
// 16, and 16 << 11 = 0x8000.
unsigned long pixelOf(Visual* visual, uint32_t rgb) {
  auto channel = [](unsigned long mask, uint32_t value) {
    // A visual without colour masks contributes 0. The search for the lowest set bit below would
    // find none in a zero mask.
    if (!mask) return 0ul;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) ++bits;
    // Channels wider than 8 bits scale up, narrower ones lose their low bits: 255 becomes 1020 in
    // 10 bits and 31 in 5.
    unsigned long v = bits >= 8 ? (static_cast<unsigned long>(value) << (bits - 8)) : (value >> (8 - bits));
    return (v << shift) & mask;
  };
  return channel(visual->red_mask, (rgb >> 16) & 0xFF) | channel(visual->green_mask, (rgb >> 8) & 0xFF) |
         channel(visual->blue_mask, rgb & 0xFF);
}

}  // namespace

// Sends a 32-bit-format message about one window to another, or to the same one. data must hold at
// least four longs; format 32 takes C longs even where they are 64 bits wide.
void kLinuxSendClientMessage(K_linuxDisplay::Impl* x, Window destination, Window window, Atom type, const long* data,
                             long mask) {
  XEvent event;
  // Also leaves the fifth data element, which the loop does not fill, at zero.
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 4; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(x->display, destination, False, mask, &event);
}

// Makes the window without showing it; mapWindow does that. A child window returns early, since
// the frame hints, window type and frame extents below concern only top-level windows.
K_linuxWindowHandle K_linuxDisplay::createWindow(const K_linuxWindowSpec& spec) {
  Impl* x = impl_;
  XSetWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  attributes.background_pixmap = None;
  // The border pixel and colormap must be given whenever the visual or depth may differ from the
  // parent's; inheriting them would then fail with BadMatch.
  attributes.border_pixel = 0;
  attributes.colormap = x->colormap;
  attributes.event_mask = kWindowEvents;
  attributes.override_redirect = spec.overrideRedirect ? True : False;
  // The server reads only the attributes whose bits are set here, so a newly filled field needs
  // its bit as well.
  unsigned long mask = CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect;
  Window parent = spec.parent ? spec.parent : x->root;
  // X rejects a zero width or height, so sizes below 1 become 1.
  Window window = XCreateWindow(
      x->display, parent, spec.x, spec.y, static_cast<unsigned>(spec.width > 0 ? spec.width : 1),
      static_cast<unsigned>(spec.height > 0 ? spec.height : 1), 0, x->depth, InputOutput, x->visual, mask, &attributes);
  if (!window) return 0;
  // One graphics context serves every window made here. That works because they share x->depth,
  // and a context fits only drawables of its own depth and root.
  if (!x->gc) x->gc = XCreateGC(x->display, window, 0, nullptr);
  Atom protocols[] = {x->wmDeleteWindow};
  XSetWMProtocols(x->display, window, protocols, 1);
  XClassHint classHint;
  // Writable arrays, because XClassHint takes plain char pointers. Xlib copies the text into a
  // property, so locals are enough.
  char name[] = "corvel3d";
  char windowClass[] = "k_window_class";
  classHint.res_name = name;
  classHint.res_class = windowClass;
  XSetClassHint(x->display, window, &classHint);
  XWMHints hints;
  std::memset(&hints, 0, sizeof hints);
  hints.flags = InputHint;
  hints.input = spec.takesFocus ? True : False;
  XSetWMHints(x->display, window, &hints);
  if (spec.owner && !spec.parent) XSetTransientForHint(x->display, window, spec.owner);
  setTitle(window, "Window");
  if (spec.parent) return window;
  setFrameHints(window, spec.titled, spec.bordered, spec.resizable, spec.width, spec.height);
  // A border that cannot be dragged is a dialog's.
  setWindowType(window, spec.overrideRedirect              ? WindowType::PopupMenu
                        : spec.bordered && !spec.resizable ? WindowType::Dialog
                                                           : WindowType::Normal);
  // The frame's size is known before the window shows.
  if (!spec.overrideRedirect && hasWindowManager()) requestFrameExtents(window);
  return window;
}

void K_linuxDisplay::destroyWindow(K_linuxWindowHandle window) {
  // The input context goes first, while the window it belongs to still exists.
  impl_->forgetInputContext(window);
  XDestroyWindow(impl_->display, window);
}

void K_linuxDisplay::mapWindow(K_linuxWindowHandle window) { XMapWindow(impl_->display, window); }
void K_linuxDisplay::unmapWindow(K_linuxWindowHandle window) { XUnmapWindow(impl_->display, window); }
void K_linuxDisplay::raiseWindow(K_linuxWindowHandle window) { XRaiseWindow(impl_->display, window); }

void K_linuxDisplay::moveWindow(K_linuxWindowHandle window, int32_t x, int32_t y) {
  XMoveWindow(impl_->display, window, x, y);
}

void K_linuxDisplay::resizeWindow(K_linuxWindowHandle window, int32_t width, int32_t height) {
  XResizeWindow(impl_->display, window, static_cast<unsigned>(width > 0 ? width : 1),
                static_cast<unsigned>(height > 0 ? height : 1));
}

void K_linuxDisplay::moveResizeWindow(K_linuxWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
  XMoveResizeWindow(impl_->display, window, x, y, static_cast<unsigned>(width > 0 ? width : 1),
                    static_cast<unsigned>(height > 0 ? height : 1));
}

// Gives the client area's origin on the root and its size; the outputs are written only on
// success.
bool K_linuxDisplay::windowGeometry(K_linuxWindowHandle window, int32_t* rootX, int32_t* rootY, int32_t* width,
                                    int32_t* height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(impl_->display, window, &attributes)) return false;
  Window child = 0;
  int rx = 0, ry = 0;
  // attributes.x and y are relative to the parent, often the window manager's frame. For a frame
  // at (100, 50) holding the window at (4, 24), translating the origin gives (104, 74).
  if (!XTranslateCoordinates(impl_->display, window, impl_->root, 0, 0, &rx, &ry, &child)) return false;
  *rootX = rx;
  *rootY = ry;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

void K_linuxDisplay::setTitle(K_linuxWindowHandle window, const std::string& utf8) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.c_str());
  // Counts bytes, not characters, and leaves out the terminating null.
  int length = static_cast<int>(utf8.size());
  XChangeProperty(impl_->display, window, impl_->netWmName, impl_->utf8String, 8, PropModeReplace, bytes, length);
  XChangeProperty(impl_->display, window, XA_WM_NAME, impl_->utf8String, 8, PropModeReplace, bytes, length);
}

// Lists direct children from bottom to top of the stacking order. A failed query gives an empty
// list, as a window without children does.
std::vector<K_linuxWindowHandle> K_linuxDisplay::children(K_linuxWindowHandle window) {
  Window rootReturn = 0, parent = 0;
  Window* list = nullptr;
  unsigned int count = 0;
  std::vector<K_linuxWindowHandle> out;
  if (!XQueryTree(impl_->display, window, &rootReturn, &parent, &list, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) out.push_back(list[i]);
  if (list) XFree(list);
  return out;
}

K_linuxWindowHandle K_linuxDisplay::parentOf(K_linuxWindowHandle window) {
  Window rootReturn = 0, parent = 0;
  Window* list = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(impl_->display, window, &rootReturn, &parent, &list, &count)) return 0;
  if (list) XFree(list);
  return parent;
}

// Descends from the root through the mapped child under the point, and returns the deepest one, or
// 0 over the bare root. The limit of 64 levels bounds the round trips to the server.
K_linuxWindowHandle K_linuxDisplay::windowAtPoint(int32_t rootX, int32_t rootY) {
  Window from = impl_->root, child = 0, found = 0;
  for (int depth = 0; depth < 64; ++depth) {
    int tx = 0, ty = 0;
    if (!XTranslateCoordinates(impl_->display, impl_->root, from, rootX, rootY, &tx, &ty, &child) || !child) break;
    found = child;
    from = child;
  }
  return found;
}

void K_linuxDisplay::fillRectangle(K_linuxWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                                   uint32_t rgb) {
  // A negative size would turn into a huge unsigned one, and there is no context until the first
  // window is made.
  if (!impl_->gc || width <= 0 || height <= 0) return;
  XSetForeground(impl_->display, impl_->gc, pixelOf(impl_->visual, rgb));
  XFillRectangle(impl_->display, window, impl_->gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void K_linuxDisplay::withdrawWindow(K_linuxWindowHandle window) {
  XWithdrawWindow(impl_->display, window, impl_->screen);
}

// Sends the window the message a window manager sends for its close button; nothing is destroyed
// here. With NoEventMask it goes to the client that created the window.
void K_linuxDisplay::sendCloseRequest(K_linuxWindowHandle window) {
  long data[4] = {static_cast<long>(impl_->wmDeleteWindow), CurrentTime, 0, 0};
  kLinuxSendClientMessage(impl_, window, window, impl_->wmProtocols, data, NoEventMask);
}
