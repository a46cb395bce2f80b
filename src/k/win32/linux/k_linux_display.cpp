// The display connection: opening it once, reading events into records,
// the pointer, the focus and the screen.
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "k/win32/linux/k_linux_display_impl.h"
#include "k/win32/linux/k_linux_key_table.h"

namespace {

// Opens one X connection for the whole process on first use and turns its events into K_linuxEvent
// records. shared() picks a 24-bit visual, opens the input method and interns the atoms; the other
// methods work on the Impl it fills. nextEvent drains Xlib's queue, dropping what the program has
// no use for, passing selection events to the clipboard code and keeping the time of the last key
// or button press. activate later sends that time to the window manager.
int gErrorCount = 0;

// A request about a window that has just gone is no reason to end the
// program, which Xlib's default handler does.
int countError(Display*, XErrorEvent*) {
  ++gErrorCount;
  return 0;
}

K_linuxDisplay::Impl* gImpl = nullptr;
K_linuxDisplay* gShared = nullptr;
// Set on the first attempt, successful or not, so a missing display is not tried again on every
// call.
bool gTried = false;

// Shift is bit 0 and Control bit 1; other modifiers are dropped.
uint32_t modifierBits(unsigned int state) {
  uint32_t bits = 0;
  if (state & ShiftMask) bits |= 1;
  if (state & ControlMask) bits |= 2;
  return bits;
}

// Left is bit 0 and right, which is button 3 in X, is bit 1. The middle button has no bit.
uint32_t buttonBits(unsigned int state) {
  uint32_t bits = 0;
  if (state & Button1Mask) bits |= 1;
  if (state & Button3Mask) bits |= 2;
  return bits;
}

// UTF-8 (as the input method answers) to UTF-16; malformed bytes are
// dropped.
std::u16string utf16FromUtf8(const char* bytes, int length) {
  std::u16string out;
  for (int i = 0; i < length;) {
    auto b = static_cast<unsigned char>(bytes[i]);
    // The lead byte's top bits give the number of continuation bytes: 110 one, 1110 two, 11110
    // three. A stray continuation byte gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the input loses its lead byte here; the loop then looks at
    // the bytes after it one by one.
    if (extra < 0 || (extra > 0 && i + extra >= length)) {
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c >> 6) != 2) ok = false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // After a bad sequence only the lead byte is skipped, so a valid character right behind it is
    // still read.
    i += ok ? extra + 1 : 1;
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and
      // 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The input method works in UTF-8 whatever the process's locale: it is
// opened under a UTF-8 character type, which it keeps.
XIM openInputMethod(Display* display) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied, because the string setlocale returns may be overwritten by the calls below.
  std::string saved = current ? current : "C";
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  XIM im = nullptr;
  if (XSupportsLocale()) {
    // Keeps Xlib to its built-in input method, so no external input method server is contacted.
    XSetLocaleModifiers("@im=none");
    im = XOpenIM(display, nullptr, nullptr, nullptr);
  }
  // The locale belongs to the whole process, so it is put back whether or not the input method
  // opened.
  std::setlocale(LC_CTYPE, saved.c_str());
  return im;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Fills in both the key and the text it types. The virtual key comes from the unshifted symbol, so
// Shift+A and A give the same key and differ only in their text.
void translateKey(K_linuxDisplay::Impl* impl, XKeyEvent* key, K_linuxEvent* out) {
  KeySym unshifted = XLookupKeysym(key, 0);
  bool extended = false;
  out->virtualKey = K_linuxKeyTable::virtualKey(static_cast<uint32_t>(unshifted), &extended);
  out->extended = extended;
  char buffer[64];
  int length = 0;
  KeySym keysym = NoSymbol;
  if (XIC ic = impl->inputContextFor(key->window)) {
    Status status = 0;
    length = Xutf8LookupString(ic, key, buffer, sizeof buffer, &keysym, &status);
    // With other statuses the buffer holds no text: there is only a key symbol, nothing at all, or
    // the text did not fit.
    if (status != XLookupChars && status != XLookupBoth) length = 0;
  } else {
    // Without an input method: Latin-1 from the key map.
    length = XLookupString(key, buffer, sizeof buffer, &keysym, nullptr);
    // Latin-1 codes equal the first 256 Unicode code points, so each byte widens directly. The
    // length is then cleared so that the UTF-8 conversion below does not replace this text.
    for (int i = 0; i < length; ++i) out->text.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i])));
    length = 0;
  }
  if (length > 0) out->text = utf16FromUtf8(buffer, length);
}

}  // namespace

// Opens the display if needed; null when there is none.
K_linuxDisplay::Impl* kLinuxDisplayImpl() { return K_linuxDisplay::shared() ? gImpl : nullptr; }

// Creates a window's input context on its first key press and keeps it in an Xlib context table.
// Null without an input method or when creation fails, and translateKey then falls back to
// Latin-1.
XIC K_linuxDisplay::Impl::inputContextFor(Window window) {
  if (!inputMethod) return nullptr;
  XPointer found = nullptr;
  // XFindContext answers 0 when it finds an entry.
  if (XFindContext(display, window, inputContexts, &found) == 0) return reinterpret_cast<XIC>(found);
  XIC ic = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                     XNFocusWindow, window, nullptr);
  if (ic) XSaveContext(display, window, inputContexts, reinterpret_cast<XPointer>(ic));
  return ic;
}

// Destroys the window's context and its table entry together, so that a later window reusing the
// id does not get a destroyed context. Does nothing for a window that has none.
void K_linuxDisplay::Impl::forgetInputContext(Window window) {
  XPointer found = nullptr;
  if (XFindContext(display, window, inputContexts, &found) != 0) return;
  XDestroyIC(reinterpret_cast<XIC>(found));
  XDeleteContext(display, window, inputContexts);
}

// Null when DISPLAY is unset or empty, the server cannot be reached or it has no 24-bit TrueColor
// visual. The first call decides, and later calls return the same answer.
K_linuxDisplay* K_linuxDisplay::shared() {
  if (gTried) return gShared;
  gTried = true;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  // The handler is process-wide and replaces the default one before the first requests whose
  // errors could end the program.
  XSetErrorHandler(countError);
  auto* impl = new Impl;
  impl->display = display;
  impl->screen = DefaultScreen(display);
  impl->root = RootWindow(display, impl->screen);
  XVisualInfo info;
  if (DefaultDepth(display, impl->screen) == 24 && DefaultVisual(display, impl->screen)->c_class == TrueColor) {
    impl->visual = DefaultVisual(display, impl->screen);
    impl->colormap = DefaultColormap(display, impl->screen);
  } else if (XMatchVisualInfo(display, impl->screen, 24, TrueColor, &info)) {
    impl->visual = info.visual;
    // A window whose visual is not the root's needs a colormap made for that visual, or creating
    // it fails with BadMatch.
    impl->colormap = XCreateColormap(display, impl->root, info.visual, AllocNone);
  } else {
    XCloseDisplay(display);
    delete impl;
    return nullptr;
  }
  impl->depth = 24;
  impl->inputMethod = openInputMethod(display);
  impl->inputContexts = XUniqueContext();
  impl->wmProtocols = atom(display, "WM_PROTOCOLS");
  impl->wmDeleteWindow = atom(display, "WM_DELETE_WINDOW");
  impl->netWmName = atom(display, "_NET_WM_NAME");
  impl->utf8String = atom(display, "UTF8_STRING");
  impl->motifWmHints = atom(display, "_MOTIF_WM_HINTS");
  impl->netWmState = atom(display, "_NET_WM_STATE");
  impl->netWmStateMaximizedVert = atom(display, "_NET_WM_STATE_MAXIMIZED_VERT");
  impl->netWmStateMaximizedHorz = atom(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
  impl->netWorkArea = atom(display, "_NET_WORKAREA");
  impl->netSupportingWmCheck = atom(display, "_NET_SUPPORTING_WM_CHECK");
  impl->netWmStateHidden = atom(display, "_NET_WM_STATE_HIDDEN");
  impl->netWmStateAbove = atom(display, "_NET_WM_STATE_ABOVE");
  impl->netFrameExtents = atom(display, "_NET_FRAME_EXTENTS");
  impl->netRequestFrameExtents = atom(display, "_NET_REQUEST_FRAME_EXTENTS");
  impl->netActiveWindow = atom(display, "_NET_ACTIVE_WINDOW");
  impl->netWmUserTime = atom(display, "_NET_WM_USER_TIME");
  impl->netWmWindowType = atom(display, "_NET_WM_WINDOW_TYPE");
  impl->wmState = atom(display, "WM_STATE");
  // Set only once the Impl is complete, together with gShared, so the two are either both null or
  // both usable.
  gImpl = impl;
  gShared = new K_linuxDisplay(impl);
  return gShared;
}

void* K_linuxDisplay::xDisplay() const { return impl_->display; }
int K_linuxDisplay::fd() const { return ConnectionNumber(impl_->display); }
// Counts only events Xlib has already read from the connection. These no longer make fd()
// readable, so a loop has to look here before it waits on fd().
bool K_linuxDisplay::hasQueuedEvents() { return XEventsQueued(impl_->display, QueuedAlready) > 0; }
void K_linuxDisplay::flush() { XFlush(impl_->display); }
// Waits until the server has handled all requests so far, and keeps the events that arrive
// meanwhile.
void K_linuxDisplay::sync() { XSync(impl_->display, False); }
int K_linuxDisplay::errorCount() const { return gErrorCount; }
int32_t K_linuxDisplay::screenWidth() const { return DisplayWidth(impl_->display, impl_->screen); }
int32_t K_linuxDisplay::screenHeight() const { return DisplayHeight(impl_->display, impl_->screen); }
K_linuxWindowHandle K_linuxDisplay::root() const { return impl_->root; }

double K_linuxDisplay::pixelsPerInch() const {
  int mm = DisplayWidthMM(impl_->display, impl_->screen);
  // Some servers report no physical size; 96 is then assumed. Otherwise 1920 pixels across 508 mm
  // give 1920 * 25.4 / 508 = 96.
  if (mm <= 0) return 96.0;
  return screenWidth() * 25.4 / mm;
}

// The outputs start as the whole screen, so they are usable even when the answer is false, which
// means that no work area was published.
bool K_linuxDisplay::workArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  *x = 0;
  *y = 0;
  *width = screenWidth();
  *height = screenHeight();
  bool published = false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(impl_->display, impl_->root, impl_->netWorkArea, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && count >= 4) {
    // Xlib delivers 32-bit properties as an array of long, 8 bytes each on 64-bit Linux; reading
    // them as int32_t would mix up the values. The property holds four values per desktop, and
    // only the first desktop's are read.
    auto* values = reinterpret_cast<long*>(data);
    *x = static_cast<int32_t>(values[0]);
    *y = static_cast<int32_t>(values[1]);
    *width = static_cast<int32_t>(values[2]);
    *height = static_cast<int32_t>(values[3]);
    published = true;
  }
  if (data) XFree(data);
  return published;
}

// Empty when the server lacks RandR 1.5, the version that introduced monitors. The extension must
// be queried before the other RandR calls.
std::vector<K_linuxDisplay::Monitor> K_linuxDisplay::monitors() {
  std::vector<Monitor> out;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(impl_->display, &eventBase, &errorBase) || !XRRQueryVersion(impl_->display, &major, &minor) ||
      major < 1 || (major == 1 && minor < 5))
    return out;
  int count = 0;
  XRRMonitorInfo* infos = XRRGetMonitors(impl_->display, impl_->root, True, &count);
  for (int i = 0; infos && i < count; ++i)
    out.push_back({infos[i].x, infos[i].y, infos[i].width, infos[i].height, infos[i].primary != 0});
  if (infos) XRRFreeMonitors(infos);
  return out;
}

// Goes by the property that a window manager following the EWMH convention sets on the root
// window.
bool K_linuxDisplay::hasWindowManager() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(impl_->display, impl_->root, impl_->netSupportingWmCheck, 0, 1, False, XA_WINDOW,
                                  &type, &format, &count, &after, &data) == Success &&
               data && count == 1;
  if (data) XFree(data);
  return found;
}

bool K_linuxDisplay::queryPointer(int32_t* rootX, int32_t* rootY, uint32_t* modifiers, uint32_t* buttons) {
  Window rootReturn = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  // Fails when the pointer is on another screen. Each output may be null if the caller does not
  // want it.
  if (!XQueryPointer(impl_->display, impl_->root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask)) return false;
  if (rootX) *rootX = rx;
  if (rootY) *rootY = ry;
  if (modifiers) *modifiers = modifierBits(mask);
  if (buttons) *buttons = buttonBits(mask);
  return true;
}

K_linuxWindowHandle K_linuxDisplay::focusedWindow() {
  // The X server can also answer None (0) or PointerRoot (1), and both come back as 0.
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(impl_->display, &focus, &revert);
  // None and PointerRoot name no window.
  return focus > PointerRoot ? focus : 0;
}

// Walks down from the root, asking at each level which child holds the point, so the chain runs
// from the top-level window to the innermost one. It is empty over the bare root.
std::vector<K_linuxWindowHandle> K_linuxDisplay::windowsAt(int32_t rootX, int32_t rootY) {
  std::vector<K_linuxWindowHandle> chain;
  Window at = impl_->root;
  // A tree deeper than this is no tree of mapped windows.
  for (int depth = 0; depth < 64; ++depth) {
    Window child = 0;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(impl_->display, impl_->root, at, rootX, rootY, &x, &y, &child) || !child) break;
    chain.push_back(child);
    at = child;
  }
  return chain;
}

// Under a window manager this is only a request, which the manager may decline. Without one, or
// for an override-redirect window, which managers leave alone, the window is raised and focused
// directly.
void K_linuxDisplay::activate(K_linuxWindowHandle window) {
  if (hasWindowManager() && !isOverrideRedirect(window)) {
    // Source 1, an application; the time of the user's last input lets
    // the manager weigh the request against what the user did since.
    long data[4] = {1, static_cast<long>(impl_->lastUserTime), static_cast<long>(focusedWindow()), 0};
    kLinuxSendClientMessage(impl_, impl_->root, window, impl_->netActiveWindow, data,
                            SubstructureRedirectMask | SubstructureNotifyMask);
    return;
  }
  XRaiseWindow(impl_->display, window);
  XSetInputFocus(impl_->display, window, RevertToParent, CurrentTime);
}

bool K_linuxDisplay::grabPointer(K_linuxWindowHandle window) {
  unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  // With owner events on, the pointer over one of the program's own windows reports to that window
  // as usual; elsewhere events go to the grabbing window. False when, for instance, another client
  // holds the grab or the window is not viewable.
  return XGrabPointer(impl_->display, window, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
         GrabSuccess;
}

void K_linuxDisplay::ungrabPointer() { XUngrabPointer(impl_->display, CurrentTime); }

// Returns the next event that matters to the program, or false once none is pending. It does not
// block: XPending sends buffered requests and reads what has arrived. In the switch, continue
// drops an event and fetches the next, while return true hands over *out.
bool K_linuxDisplay::nextEvent(K_linuxEvent* out) {
  Display* display = impl_->display;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    // The input method sees each event first; one it consumes must not be handled a second time.
    if (XFilterEvent(&event, None)) continue;
    *out = K_linuxEvent();
    out->window = event.xany.window;
    switch (event.type) {
      case ConfigureNotify:
        // A parent that selects substructure events hears of its children's changes too; only a
        // window's report about itself is kept.
        if (event.xconfigure.window != event.xconfigure.event) continue;
        out->kind = K_linuxEvent::ConfigureEvent;
        out->window = event.xconfigure.window;
        out->x = event.xconfigure.x;
        out->y = event.xconfigure.y;
        out->width = event.xconfigure.width;
        out->height = event.xconfigure.height;
        return true;
      case FocusIn:
      case FocusOut:
        // Focus moving inside the window, and grabs, change nothing for it.
        if (event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer ||
            event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab)
          continue;
        out->kind = event.type == FocusIn ? K_linuxEvent::FocusInEvent : K_linuxEvent::FocusOutEvent;
        return true;
      case Expose:
        out->kind = K_linuxEvent::ExposeEvent;
        out->x = event.xexpose.x;
        out->y = event.xexpose.y;
        out->width = event.xexpose.width;
        out->height = event.xexpose.height;
        return true;
      case ClientMessage:
        // Of the messages from the window manager, only the request to close the window is passed
        // on.
        if (event.xclient.message_type != impl_->wmProtocols || event.xclient.format != 32 ||
            static_cast<Atom>(event.xclient.data.l[0]) != impl_->wmDeleteWindow)
          continue;
        out->kind = K_linuxEvent::CloseRequestEvent;
        return true;
      case ButtonPress:
      case ButtonRelease:
        out->kind = event.type == ButtonPress ? K_linuxEvent::ButtonPressEvent : K_linuxEvent::ButtonReleaseEvent;
        out->x = event.xbutton.x;
        out->y = event.xbutton.y;
        out->rootX = event.xbutton.x_root;
        out->rootY = event.xbutton.y_root;
        out->button = static_cast<int32_t>(event.xbutton.button);
        out->modifiers = modifierBits(event.xbutton.state);
        // X gives the state from just before the event: pressing left alone reports no buttons,
        // while releasing it still reports bit 0.
        out->buttons = buttonBits(event.xbutton.state);
        out->timeMs = static_cast<uint32_t>(event.xbutton.time);
        if (event.type == ButtonPress) impl_->lastUserTime = event.xbutton.time;
        return true;
      case MotionNotify:
        out->kind = K_linuxEvent::MotionEvent;
        out->x = event.xmotion.x;
        out->y = event.xmotion.y;
        out->rootX = event.xmotion.x_root;
        out->rootY = event.xmotion.y_root;
        out->modifiers = modifierBits(event.xmotion.state);
        out->buttons = buttonBits(event.xmotion.state);
        out->timeMs = static_cast<uint32_t>(event.xmotion.time);
        return true;
      case KeyPress:
        out->kind = K_linuxEvent::KeyPressEvent;
        out->modifiers = modifierBits(event.xkey.state);
        out->buttons = buttonBits(event.xkey.state);
        out->timeMs = static_cast<uint32_t>(event.xkey.time);
        // The time is kept for activate, as with button presses; motion does not count as user
        // input here.
        impl_->lastUserTime = event.xkey.time;
        translateKey(impl_, &event.xkey, out);
        return true;
      case MapNotify:
        out->kind = K_linuxEvent::MapEvent;
        out->window = event.xmap.window;
        return true;
      case UnmapNotify:
        out->kind = K_linuxEvent::UnmapEvent;
        out->window = event.xunmap.window;
        return true;
      case DestroyNotify:
        out->kind = K_linuxEvent::DestroyEvent;
        out->window = event.xdestroywindow.window;
        return true;
      case EnterNotify:
      case LeaveNotify:
        out->kind = event.type == EnterNotify ? K_linuxEvent::EnterEvent : K_linuxEvent::LeaveEvent;
        out->x = event.xcrossing.x;
        out->y = event.xcrossing.y;
        return true;
      // Xlib caches the keyboard map; without this refresh, keys would be translated by the old
      // layout after a change.
      case MappingNotify: XRefreshKeyboardMapping(&event.xmapping); continue;
      case PropertyNotify:
        // These properties tell of changes such as maximizing, hiding or new frame sizes. The
        // record does not say which one changed, so the receiver has to read the state again.
        if (event.xproperty.atom == impl_->netWmState || event.xproperty.atom == impl_->wmState ||
            event.xproperty.atom == impl_->netFrameExtents) {
          out->kind = K_linuxEvent::ManagerStateEvent;
          return true;
        }
        kLinuxClipboardEvent(impl_, &event);
        continue;
      case SelectionRequest:
      case SelectionClear: kLinuxClipboardEvent(impl_, &event); continue;
      default: continue;
    }
  }
  return false;
}
