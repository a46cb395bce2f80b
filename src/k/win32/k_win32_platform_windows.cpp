// The platform's windows: making them on the display, the active window,
// the keyboard and pointer state, the deferred activation notices and the
// hand-over of X events to the window procedure.
#include <algorithm>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_insertion_point.h"
#include "k/platform/k_event_bus.h"
#include "k/win32/k_win32_gdi_window.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_timer.h"
#include "k/win32/k_win32_window.h"
#include "k/win32/linux/k_linux_display.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

namespace {

// Where the desktop system would put a new top-level window, and its size.
constexpr int32_t kDefaultLeft = 40;
constexpr int32_t kDefaultTop = 40;
constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;
constexpr double kDeferredNoticeSeconds = 0.01;
constexpr uint32_t kAboveParentOnly = 32;

}  // namespace

K_windowApi* K_win32Platform::createWindow(bool visible, uint32_t styleFlags, K_windowApi* parent) {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  if (!display) return nullptr;
  auto* parentWindow =
      parent ? static_cast<K_win32WindowApi*>(parent->queryInterface(S::win32WindowApi.get(), nullptr, nullptr))
             : nullptr;
  K_linuxWindowHandle parentHandle = parentWindow ? parentWindow->handle() : 0;
  bool child = (styleFlags & 8) != 0;
  if (child && !parentHandle) return nullptr;
  K_linuxWindowSpec spec;
  if (child) {
    spec.parent = parentHandle;
    spec.y = parentWindow->menuBarHeight();
  } else {
    spec.owner = parentHandle;
    spec.x = kDefaultLeft;
    spec.y = kDefaultTop;
    spec.width = kDefaultWidth;
    spec.height = kDefaultHeight;
  }
  spec.overrideRedirect = (styleFlags & 1) != 0 && !child;
  spec.titled = (styleFlags & 1) == 0;
  spec.bordered = (styleFlags & 2) == 0;
  spec.resizable = (styleFlags & 6) == 0;
  spec.takesFocus = (styleFlags & 16) == 0;
  K_linuxWindowHandle handle = display->createWindow(spec);
  if (!handle) return nullptr;
  // Style bit 32: the window only stays above the parent (the manager keeps
  // a transient window over its owner) and is none of the parent's owned
  // windows, which count as open dialogs and popups.
  const bool aboveOnly = (styleFlags & kAboveParentOnly) != 0 && !child;
  auto* window = new K_win32GdiWindow(this, handle, styleFlags, parentHandle && !aboveOnly ? parent : nullptr);
  window->setVisible(visible);
  display->flush();
  return window;
}

K_windowApi* K_win32Platform::activeWindow() {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  if (!display) return nullptr;
  K_linuxWindowHandle focused = display->focusedWindow();
  K_win32WindowApi* window = K_win32WindowApi::fromHandle(focused);
  return window && window->handle() == focused ? window : nullptr;
}

int K_win32Platform::activateWindow(K_windowApi* window) {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  if (!window || !display) return 1;
  K_windowApi* implementation = nullptr;
  U_symbol* kind = nullptr;
  if (window->platformKind(&implementation, &kind) != Ok || kind != S::win32.get()) return 1;
  auto* desktop = static_cast<K_win32WindowApi*>(window->queryInterface(S::win32WindowApi.get(), nullptr, nullptr));
  if (!desktop || !desktop->handle()) return 1;
  display->activate(desktop->handle());
  display->flush();
  return Ok;
}

uint32_t K_win32Platform::modifierKeys() {
  if (haveInputModifiers_) return inputModifiers_;
  K_linuxDisplay* display = K_linuxDisplay::shared();
  uint32_t modifiers = 0;
  if (display) display->queryPointer(nullptr, nullptr, &modifiers, nullptr);
  return modifiers;
}

uint32_t K_win32Platform::mouseButtons() {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  uint32_t buttons = 0;
  if (display) display->queryPointer(nullptr, nullptr, nullptr, &buttons);
  return buttons;
}

glm::dvec2 K_win32Platform::cursorPosition() {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  int32_t x = 0, y = 0;
  if (!display || !display->queryPointer(&x, &y, nullptr, nullptr)) return glm::dvec2(0.0, 0.0);
  return glm::dvec2(x, y);
}

void K_win32Platform::noteInputModifiers(uint32_t modifiers) {
  haveInputModifiers_ = true;
  inputModifiers_ = modifiers;
}

void K_win32Platform::queueActivation(K_win32WindowApi* window, bool activated) {
  // Focus that leaves and comes back (or the other way) before the notice
  // went out, as a window manager hands it over, is no change at all.
  for (DeferredNotification& notice : deferred_) {
    if (notice.window == window && notice.activated != activated) {
      notice.window = nullptr;
      return;
    }
  }
  deferred_.push_back(DeferredNotification{window, activated});
  if (deferredTimerId_ == 0 && setTimer(&deferredTimerId_, this, kDeferredNoticeSeconds) != Ok) deferredTimerId_ = 0;
  deferredStampMs_ = K_win32Timer::nowMilliseconds();
}

void K_win32Platform::forgetDeferredNotifications(K_win32WindowApi* window) {
  for (DeferredNotification& notice : deferred_)
    if (notice.window == window) notice.window = nullptr;
}

int K_win32Platform::handleEvent(const K_platformEvent& event, bool* handled) {
  if (handled) *handled = false;
  if (event.type != K_platformEvent::TypeTimer) return Ok;
  // Only the notices present as the tick began; a window a handler
  // destroys meanwhile has its notices cleared, so each is read afresh.
  size_t count = deferred_.size();
  for (size_t i = 0; i < count && i < deferred_.size(); ++i) {
    DeferredNotification notice = deferred_[i];
    if (!notice.window) continue;
    notice.window->sendEvent(notice.activated ? 9 : 10, 0, 0, 0, 0, 0, 0);
    if (i < deferred_.size() && deferred_[i].window) insertionPoint()->restart(deferred_[i].window);
  }
  deferred_.erase(deferred_.begin(),
                  deferred_.begin() + static_cast<std::ptrdiff_t>(std::min(count, deferred_.size())));
  if (!deferred_.empty()) {
    deferredStampMs_ = K_win32Timer::nowMilliseconds();
  } else if (deferredTimerId_ != 0) {
    killTimer(deferredTimerId_);
    deferredTimerId_ = 0;
  }
  if (handled) *handled = true;
  return Ok;
}

namespace {

bool knownWindow(K_linuxWindowHandle handle) {
  return K_win32WindowApi::fromHandle(handle) || K_win32GlRenderer::fromHandle(handle);
}

// While an item is dragged between windows (the drag payload), the moves
// and the release of the button belong to the program's window under the
// pointer, as the desktop system hands them over to a window that did not
// capture the mouse; X gives them all to the window the button went down
// in. The event for that window in its own coordinates, or false when the
// pointer is over the source window itself, another client's window or
// none.
bool draggedOverAnotherWindow(const K_linuxEvent& event, K_linuxEvent* out) {
  if (event.kind != K_linuxEvent::MotionEvent && event.kind != K_linuxEvent::ButtonReleaseEvent) return false;
  if (event.kind == K_linuxEvent::MotionEvent && event.buttons == 0) return false;
  K_win32WindowApi* source = K_win32WindowApi::fromHandle(event.window);
  K_linuxDisplay* display = K_linuxDisplay::shared();
  U_symbol* type = nullptr;
  if (!source || !source->isTopLevel() || !display || source->platform()->dragPayload(&type, nullptr) != Ok)
    return false;
  K_linuxWindowHandle target = 0;
  for (K_linuxWindowHandle handle : display->windowsAt(event.rootX, event.rootY)) {
    if (handle == event.window) return false;
    if (knownWindow(handle)) target = handle;
  }
  int32_t x = 0, y = 0, width = 0, height = 0;
  if (!target || !display->windowGeometry(target, &x, &y, &width, &height)) return false;
  *out = event;
  out->window = target;
  out->x = event.rootX - x;
  out->y = event.rootY - y;
  return true;
}

void dispatchToWindow(const K_linuxEvent& event) {
  K_win32WindowApi* window = K_win32WindowApi::fromHandle(event.window);
  if (!window) {
    // The child windows of 3D canvases have a procedure of their own.
    if (K_win32GlRenderer* host = K_win32GlRenderer::fromHandle(event.window)) host->handleDisplayEvent(event);
    return;
  }
  window->retain();
  window->handleDisplayEvent(event);
  window->release();
}

// The program's window that takes the input of the handle (a 3D canvas's
// owner), or null.
K_win32WindowApi* inputWindowOf(K_linuxWindowHandle handle) {
  if (K_win32WindowApi* window = K_win32WindowApi::fromHandle(handle)) return window;
  K_win32GlRenderer* host = K_win32GlRenderer::fromHandle(handle);
  return host ? host->ownerWindow() : nullptr;
}

// A document puts a pointer event off until its window's content is
// current, and the window paints only once the X events at hand are all
// dispatched. A window whose document holds such input is painted now,
// which works the input through: a press that may start a drag is handled
// before the moves and the release after it are routed, and a drop before
// the source's own release ends the drag.
void takeWaitingInput(K_win32WindowApi* window) {
  // Not from within a paint that pumps the events itself.
  static bool taking = false;
  K_domApi* document = window ? window->dom() : nullptr;
  if (taking || !document || document->pendingEventCount() == 0) return;
  taking = true;
  window->retain();
  window->paintIfInvalid();
  window->release();
  taking = false;
}

// The platform of the window the event is for (a 3D canvas's, its owner's).
K_win32Platform* platformOfEvent(const K_linuxEvent& event) {
  K_win32WindowApi* window = inputWindowOf(event.window);
  return window ? window->platform() : nullptr;
}

}  // namespace

void K_win32Platform::dispatchDisplayEvent(const K_linuxEvent& event) {
  // A press starts afresh: a drag whose release no window took (a window
  // that put its handling off, a release outside the program) is over, and
  // must not turn the press into a drop.
  if (event.kind == K_linuxEvent::ButtonPressEvent && event.button >= 1 && event.button <= 3)
    if (K_win32Platform* platform = platformOfEvent(event)) platform->clearDragPayload();
  // A press the window under the button has put off may start a drag.
  const bool held =
      event.kind == K_linuxEvent::ButtonReleaseEvent || (event.kind == K_linuxEvent::MotionEvent && event.buttons != 0);
  K_win32Platform* platform = held ? platformOfEvent(event) : nullptr;
  if (platform && platform->dragPayload(nullptr, nullptr) != Ok)
    takeWaitingInput(K_win32WindowApi::fromHandle(event.window));
  // The source window still hears of them, outside itself: its own press
  // ends without a click (a drop the target took has cleared the payload
  // by the time the release reaches the source).
  K_linuxEvent over;
  if (draggedOverAnotherWindow(event, &over)) {
    if (event.kind == K_linuxEvent::ButtonReleaseEvent) {
      // The target hovers what lies under the release (the moves before it
      // may have reached the source alone), and takes the drop at once.
      K_linuxEvent move = over;
      move.kind = K_linuxEvent::MotionEvent;
      dispatchToWindow(move);
      if (K_win32Platform* owner = platformOfEvent(event)) owner->setDragDropWindow(inputWindowOf(over.window));
      dispatchToWindow(over);
      takeWaitingInput(inputWindowOf(over.window));
    } else {
      dispatchToWindow(over);
    }
  }
  dispatchToWindow(event);
}

void pumpWindowMessagesFor(int milliseconds) {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  if (!display) return;
  double start = U::nowSeconds();
  display->flush();
  K_linuxEvent event;
  while (display->nextEvent(&event)) {
    K_win32Platform::dispatchDisplayEvent(event);
    if (U::nowSeconds() >= start + milliseconds / 1000.0) return;
  }
  K_win32WindowApi::paintPendingWindows();
}
