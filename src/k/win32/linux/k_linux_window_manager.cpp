// What a top-level window asks of the window manager and reads back from
// it (ICCCM and EWMH): frame hints (Motif decorations and functions, size
// hints), the window type, the frame's extents, the states it is mapped
// with, requests to maximise, iconify and keep above, and the state the
// manager reports. Without a manager the properties are set all the same
// and nobody reads them; the requests reach no one.
#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "k/win32/linux/k_linux_display_impl.h"

namespace {

// The _MOTIF_WM_HINTS record: flags, functions, decorations, input mode,
// status.
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kMotifFunctions = 1;
constexpr unsigned long kMotifDecorations = 2;
constexpr unsigned long kFuncResize = 2;
constexpr unsigned long kFuncMove = 4;
constexpr unsigned long kFuncClose = 32;
constexpr unsigned long kDecorAll = 1;
constexpr unsigned long kDecorBorder = 2;
constexpr unsigned long kDecorResizeH = 4;
constexpr unsigned long kDecorTitle = 8;
constexpr unsigned long kDecorMenu = 16;
constexpr unsigned long kDecorMinimize = 32;
constexpr unsigned long kDecorMaximize = 64;

// _NET_WM_STATE messages: remove, add.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
// The source of a request: an application.
constexpr long kSourceApplication = 1;

constexpr long kRootMessageMask = SubstructureRedirectMask | SubstructureNotifyMask;

// A property of 32-bit items (as Xlib hands them: longs); empty when absent.
std::vector<long> longsOf(K_linuxDisplay::Impl* x, Window window, Atom property, Atom type, long most) {
  std::vector<long> out;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x->display, window, property, 0, most, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    auto* values = reinterpret_cast<long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

// A manager answers at once; a busy machine can hold it up a while.
constexpr std::chrono::milliseconds kManagerWait{2000};

// Looks for the manager's made-up ConfigureNotify of the window from the
// serial on (its answer when it changes nothing, or only the frame),
// leaving every event where it is (the predicate never takes one).
struct ConfigureSought {
  Window window;
  unsigned long fromSerial;
  bool found;
};

Bool seekConfigure(Display*, XEvent* event, XPointer argument) {
  auto* sought = reinterpret_cast<ConfigureSought*>(argument);
  if (event->type == ConfigureNotify && event->xany.send_event && event->xconfigure.window == sought->window &&
      static_cast<long>(event->xany.serial - sought->fromSerial) >= 0)
    sought->found = true;
  return False;
}

}  // namespace

uint64_t K_linuxDisplay::nextRequestSerial() const { return NextRequest(impl_->display); }

bool K_linuxDisplay::awaitConfigured(K_linuxWindowHandle window, uint64_t fromSerial, const Geometry& wanted) {
  ConfigureSought sought{window, static_cast<unsigned long>(fromSerial), false};
  auto deadline = std::chrono::steady_clock::now() + kManagerWait;
  for (;;) {
    // The real events of earlier requests can still be on their way, so
    // the geometry itself is what tells.
    int32_t now[4] = {0, 0, 0, 0};
    if (!windowGeometry(window, &now[0], &now[1], &now[2], &now[3])) return false;
    bool reached = true;
    for (int i = 0; i < 4; ++i)
      if (wanted.value[i] != Geometry::kAny && wanted.value[i] != now[i]) reached = false;
    if (reached) return true;
    XEvent unused;
    // Flushes, reads what arrived and looks through the queue.
    XCheckIfEvent(impl_->display, &unused, seekConfigure, reinterpret_cast<XPointer>(&sought));
    if (sought.found) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{ConnectionNumber(impl_->display), POLLIN, 0};
    poll(&wait, 1, std::min<int>(5, static_cast<int>(left.count()) + 1));
  }
}

bool K_linuxDisplay::isOverrideRedirect(K_linuxWindowHandle window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(impl_->display, window, &attributes)) return false;
  return attributes.override_redirect != False;
}

void K_linuxDisplay::setFrameHints(K_linuxWindowHandle window, bool titled, bool bordered, bool resizable,
                                   int32_t width, int32_t height, bool minMaxBoxes) {
  setMotifHints(window, titled, bordered, resizable, minMaxBoxes);
  setSizeHints(window, resizable ? 0 : width, resizable ? 0 : height, false);
}

void K_linuxDisplay::setMotifHints(K_linuxWindowHandle window, bool titled, bool bordered, bool resizable,
                                   bool minMaxBoxes) {
  MotifHints motif{kMotifDecorations, 0, 0, 0, 0};
  if (titled && bordered && resizable && minMaxBoxes) {
    motif.decorations = kDecorAll;
  } else {
    if (bordered) motif.decorations |= kDecorBorder;
    if (bordered && resizable) motif.decorations |= kDecorResizeH;
    if (titled) motif.decorations |= kDecorTitle | kDecorMenu;
    if (titled && minMaxBoxes) motif.decorations |= kDecorMinimize | kDecorMaximize;
  }
  // Without the boxes their functions (minimise 8, maximise 16) go too: the
  // manager offers them neither in its window menu nor through keys.
  if (!minMaxBoxes) {
    motif.flags |= kMotifFunctions;
    motif.functions = kFuncMove | kFuncClose | (resizable ? kFuncResize : 0);
  }
  XChangeProperty(impl_->display, window, impl_->motifWmHints, impl_->motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&motif), 5);
}

void K_linuxDisplay::setSizeHints(K_linuxWindowHandle window, int32_t fixedWidth, int32_t fixedHeight,
                                  bool positioned) {
  XSizeHints* size = XAllocSizeHints();
  if (!size) return;
  size->flags = PWinGravity;
  size->win_gravity = StaticGravity;
  if (fixedWidth > 0 && fixedHeight > 0) {
    size->flags |= PMinSize | PMaxSize;
    size->min_width = size->max_width = fixedWidth;
    size->min_height = size->max_height = fixedHeight;
  }
  if (positioned) size->flags |= USPosition | PPosition;
  XSetWMNormalHints(impl_->display, window, size);
  XFree(size);
}

void K_linuxDisplay::setWindowType(K_linuxWindowHandle window, WindowType type) {
  const char* name = type == WindowType::Dialog      ? "_NET_WM_WINDOW_TYPE_DIALOG"
                     : type == WindowType::PopupMenu ? "_NET_WM_WINDOW_TYPE_POPUP_MENU"
                                                     : "_NET_WM_WINDOW_TYPE_NORMAL";
  Atom value = XInternAtom(impl_->display, name, False);
  XChangeProperty(impl_->display, window, impl_->netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&value), 1);
}

K_linuxDisplay::FrameExtents K_linuxDisplay::frameExtents(K_linuxWindowHandle window) {
  FrameExtents extents;
  std::vector<long> values = longsOf(impl_, window, impl_->netFrameExtents, XA_CARDINAL, 4);
  if (values.size() != 4) return extents;
  // A manager that answers nonsense gets no say in the geometry.
  for (long v : values)
    if (v < 0 || v > 4096) return extents;
  extents.left = static_cast<int32_t>(values[0]);
  extents.right = static_cast<int32_t>(values[1]);
  extents.top = static_cast<int32_t>(values[2]);
  extents.bottom = static_cast<int32_t>(values[3]);
  return extents;
}

void K_linuxDisplay::requestFrameExtents(K_linuxWindowHandle window) {
  long data[4] = {0, 0, 0, 0};
  kLinuxSendClientMessage(impl_, impl_->root, window, impl_->netRequestFrameExtents, data, kRootMessageMask);
  XFlush(impl_->display);
  bool supported = false;
  for (long item : longsOf(impl_, impl_->root, XInternAtom(impl_->display, "_NET_SUPPORTED", False), XA_ATOM, 1024))
    if (static_cast<Atom>(item) == impl_->netRequestFrameExtents) supported = true;
  if (!supported) return;
  auto deadline = std::chrono::steady_clock::now() + kManagerWait;
  while (longsOf(impl_, window, impl_->netFrameExtents, XA_CARDINAL, 4).size() != 4) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    poll(nullptr, 0, std::min<int>(5, static_cast<int>(left.count()) + 1));
  }
}

K_linuxDisplay::WindowState K_linuxDisplay::windowState(K_linuxWindowHandle window) {
  // WM_STATE: state, icon window; 3 is IconicState.
  std::vector<long> wmState = longsOf(impl_, window, impl_->wmState, impl_->wmState, 2);
  if (!wmState.empty() && wmState[0] == IconicState) return WindowState::Iconic;
  bool vertical = false, horizontal = false;
  for (long item : longsOf(impl_, window, impl_->netWmState, XA_ATOM, 64)) {
    auto a = static_cast<Atom>(item);
    if (a == impl_->netWmStateHidden) return WindowState::Iconic;
    if (a == impl_->netWmStateMaximizedVert) vertical = true;
    if (a == impl_->netWmStateMaximizedHorz) horizontal = true;
  }
  return vertical && horizontal ? WindowState::Maximized : WindowState::Normal;
}

void K_linuxDisplay::setStartState(K_linuxWindowHandle window, const StartState& state) {
  std::vector<Atom> atoms;
  if (state.maximized) {
    atoms.push_back(impl_->netWmStateMaximizedVert);
    atoms.push_back(impl_->netWmStateMaximizedHorz);
  }
  if (state.above) atoms.push_back(impl_->netWmStateAbove);
  if (state.modal) atoms.push_back(XInternAtom(impl_->display, "_NET_WM_STATE_MODAL", False));
  if (atoms.empty()) {
    XDeleteProperty(impl_->display, window, impl_->netWmState);
  } else {
    XChangeProperty(impl_->display, window, impl_->netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  }
  XWMHints hints;
  std::memset(&hints, 0, sizeof hints);
  hints.flags = InputHint | StateHint;
  hints.input = state.takesFocus ? True : False;
  hints.initial_state = state.iconic ? IconicState : NormalState;
  XSetWMHints(impl_->display, window, &hints);
  // A user time of 0: the window is not to be focused as it maps.
  if (!state.takesFocus) {
    long zero = 0;
    XChangeProperty(impl_->display, window, impl_->netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&zero), 1);
  }
}

bool K_linuxDisplay::awaitWithdrawn(K_linuxWindowHandle window) {
  auto deadline = std::chrono::steady_clock::now() + kManagerWait;
  for (;;) {
    std::vector<long> state = longsOf(impl_, window, impl_->wmState, impl_->wmState, 2);
    if (state.empty() || state[0] == WithdrawnState) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Events stay queued for the window procedure: a short sleep, then ask
    // again.
    poll(nullptr, 0, std::min<int>(5, static_cast<int>(left.count()) + 1));
  }
}

bool K_linuxDisplay::awaitShown(K_linuxWindowHandle window, bool iconic) {
  auto deadline = std::chrono::steady_clock::now() + kManagerWait;
  for (;;) {
    if (iconic) {
      std::vector<long> state = longsOf(impl_, window, impl_->wmState, impl_->wmState, 2);
      if (!state.empty() && state[0] == IconicState) return true;
    } else {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(impl_->display, window, &attributes)) return false;
      if (attributes.map_state == IsViewable) return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    poll(nullptr, 0, std::min<int>(5, static_cast<int>(left.count()) + 1));
  }
}

void K_linuxDisplay::requestMaximized(K_linuxWindowHandle window, bool maximized) {
  long data[4] = {maximized ? kStateAdd : kStateRemove, static_cast<long>(impl_->netWmStateMaximizedVert),
                  static_cast<long>(impl_->netWmStateMaximizedHorz), kSourceApplication};
  kLinuxSendClientMessage(impl_, impl_->root, window, impl_->netWmState, data, kRootMessageMask);
}

void K_linuxDisplay::requestIconified(K_linuxWindowHandle window) {
  // WM_CHANGE_STATE with IconicState.
  XIconifyWindow(impl_->display, window, impl_->screen);
}

void K_linuxDisplay::requestAbove(K_linuxWindowHandle window, bool above) {
  long data[4] = {above ? kStateAdd : kStateRemove, static_cast<long>(impl_->netWmStateAbove), 0, kSourceApplication};
  kLinuxSendClientMessage(impl_, impl_->root, window, impl_->netWmState, data, kRootMessageMask);
}
