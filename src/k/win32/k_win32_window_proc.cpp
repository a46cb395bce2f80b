// The window procedure: X events of a window become platform events for its
// handlers (sizes, activation through the platform's deferred
// notifications, close requests, buttons with double clicks made here, the
// wheel, pointer moves, keys with their characters), the cursor as the
// pointer enters or moves, the sizing the window manager reports, and the
// paint of what is invalid.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "k/dialog/k_user_input_dialog.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_window.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kWheelUnit = 120;
constexpr int32_t kWheelLimit = 960;

// X buttons 1 and 3 are the left and right buttons, numbered 1 and 2 in
// events and bits 0 and 1 among the buttons down.
int32_t eventButtonNumber(int32_t xButton) { return xButton == 1 ? 1 : xButton == 3 ? 2 : 0; }

}  // namespace

void K_win32WindowApi::wheelNotches(int32_t* remainder, int32_t delta, int32_t* notches, int32_t* clampedDelta) {
  int32_t d = delta < -kWheelLimit ? -kWheelLimit : delta > kWheelLimit ? kWheelLimit : delta;
  int32_t sum = *remainder + d;
  int32_t n = static_cast<int32_t>(std::floor(sum / static_cast<double>(kWheelUnit)));
  *notches = n;
  *remainder = sum - n * kWheelUnit;
  *clampedDelta = d;
}

uint32_t K_win32WindowApi::codePointOfUnit(uint32_t* pendingHigh, char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    *pendingHigh = unit;
    return 0;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (!*pendingHigh) return 0;
    uint32_t cp = (((*pendingHigh & 0x3FF) + 64) << 10) | (unit & 0x3FFu);
    *pendingHigh = 0;
    return cp;
  }
  *pendingHigh = 0;
  return unit;
}

bool K_win32WindowApi::ClickTracker::press(int32_t pressedButton, uint32_t pressTimeMs, int32_t px, int32_t py) {
  int32_t half = kDoubleClickSquare / 2;
  bool isDouble = !lastWasDouble && button == pressedButton && pressTimeMs - timeMs <= kDoubleClickMs &&
                  std::abs(px - x) <= half && std::abs(py - y) <= half;
  button = pressedButton;
  timeMs = pressTimeMs;
  x = px;
  y = py;
  lastWasDouble = isDouble;
  return isDouble;
}

U_symbol* K_win32WindowApi::menuCommandSymbol(const K_platformEvent& event) {
  U_symbol* symbol = nullptr;
  std::memcpy(&symbol, &event.x, sizeof symbol);
  return symbol;
}

void K_win32WindowApi::sendEvent(int32_t type, uint32_t modifiers, uint32_t buttons, int32_t x, int32_t y,
                                 uint32_t extra1, uint32_t extra2) {
  K_platformEvent event;
  platform_->nowSeconds(&event.time);
  event.type = type;
  event.modifiers = modifiers;
  event.buttons = buttons;
  event.x = x;
  event.y = y;
  event.extra1 = extra1;
  event.extra2 = extra2;
  bool handled = false;
  retain();
  handleEvent(event, &handled);
  release();
}

bool K_win32WindowApi::sendClientSizeIfChanged() {
  glm::dvec2 size = clientRect();
  glm::ivec2 now(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y));
  if (now == lastClientSize_) return false;
  lastClientSize_ = now;
  sendEvent(15, platform_->modifierKeys(), 0, static_cast<int32_t>(id()), 0, 0, 0);
  return true;
}

// A press on a top-level window that does not hold the focus gives it the
// focus, unless the window is never activated by clicks.
bool K_win32WindowApi::clickActivates() {
  if (!isTopLevel() || (flags() & 16) != 0) return false;
  if (property(S::disableClickToActivate.get()).isTruthy()) return false;
  return display()->focusedWindow() != handle_;
}

void K_win32WindowApi::handleButton(const K_linuxEvent& event) {
  bool press = event.kind == K_linuxEvent::ButtonPressEvent;
  int32_t y = event.y - barHeight_;
  if (press && clickActivates()) platform_->activateWindow(this);
  if (event.button >= 4 && event.button <= 7) {
    if (!press) return;
    // The sideways buttons (6 left, 7 right) arrive as the wheel turned with
    // Shift held, which is how documents take a sideways turn.
    const bool sideways = event.button >= 6;
    const bool away = event.button == 4 || event.button == 6;
    int32_t notches = 0, delta = 0;
    wheelNotches(&wheelRemainder_, away ? kWheelUnit : -kWheelUnit, &notches, &delta);
    sendEvent(5, sideways ? event.modifiers | 1u : event.modifiers, 0, event.x, y, static_cast<uint32_t>(notches),
              static_cast<uint32_t>(delta));
    return;
  }
  int32_t number = eventButtonNumber(event.button);
  if (number == 0) return;
  uint32_t bit = 1u << (number - 1);
  if (press) {
    bool isDouble = clicks_.press(number, event.timeMs, event.x, event.y);
    int32_t type = updatesHeld() ? K_platformEvent::TypeButtonDownWhileHeld : K_platformEvent::TypeButtonDown;
    sendEvent(type, event.modifiers, event.buttons | bit, event.x, y, isDouble ? static_cast<uint32_t>(number) : 0,
              static_cast<uint32_t>(number));
  } else {
    sendEvent(K_platformEvent::TypeButtonUp, event.modifiers, event.buttons & ~bit, event.x, y, 0, 0);
  }
}

void K_win32WindowApi::handleKey(const K_linuxEvent& event) {
  retain();
  if (event.virtualKey != 0)
    sendEvent(K_platformEvent::TypeSpecialKey, platform_->modifierKeys(), 0, event.virtualKey, 0, 1,
              event.extended ? 1 : 0);
  for (char16_t unit : event.text) {
    if (liveness_ != kAlive) break;
    uint32_t cp = codePointOfUnit(&pendingHighSurrogate_, unit);
    if (cp) sendEvent(K_platformEvent::TypeCharacter, 0, 0, static_cast<int32_t>(cp), 0, 0, 0);
  }
  release();
}

void K_win32WindowApi::handleDisplayEvent(const K_linuxEvent& event) {
  // After a failed assertion nothing is sent or drawn any more.
  if (U::numTriggeredAsserts() > 0) return;
  bool input = event.kind == K_linuxEvent::ButtonPressEvent || event.kind == K_linuxEvent::ButtonReleaseEvent ||
               event.kind == K_linuxEvent::MotionEvent || event.kind == K_linuxEvent::KeyPressEvent;
  if (input) platform_->noteInputModifiers(event.modifiers);
  // Under a modal dialog the window takes no input, its menus included; a
  // press brings the dialog forward instead, as the desktop system does.
  if (input) {
    if (K_windowApi* dialog = modalDialogOver()) {
      if (event.kind == K_linuxEvent::ButtonPressEvent) platform_->activateWindow(dialog);
      return;
    }
  }
  if (event.window != handle_ || !dropDowns_.empty()) {
    if (input && event.kind != K_linuxEvent::KeyPressEvent && menuPointerEvent(event)) return;
    if (event.kind == K_linuxEvent::KeyPressEvent && menuKeyEvent(event)) return;
    if (event.window != handle_) {
      if (event.kind == K_linuxEvent::ExposeEvent) {
        for (DropDown& dropDown : dropDowns_)
          if (dropDown.handle == event.window) paintDropDown(dropDown);
      }
      return;
    }
  }
  switch (event.kind) {
    // A new size, the program's or the manager's, is painted whole.
    case K_linuxEvent::ConfigureEvent:
      if (sendClientSizeIfChanged() && liveness_ == kAlive) invalidateWindow();
      break;
    case K_linuxEvent::FocusInEvent:
    case K_linuxEvent::FocusOutEvent: {
      bool activated = event.kind == K_linuxEvent::FocusInEvent;
      if (activated == activeNoticed_) break;
      activeNoticed_ = activated;
      platform_->queueActivation(this, activated);
      break;
    }
    case K_linuxEvent::ManagerStateEvent:
      // What the manager made of the window (by a request of ours or the
      // user's hand); a window withdrawn keeps the sizing it is shown with.
      if (visible_ && managed()) sizingState_ = managerSizing();
      break;
    case K_linuxEvent::ExposeEvent:
      if (event.y < barHeight_) barInvalid_ = true;
      if (event.y + event.height > barHeight_) {
        int32_t top = std::max(event.y, barHeight_);
        invalidateWindowRect(glm::ivec2(event.x, top - barHeight_),
                             glm::ivec2(event.width, event.y + event.height - top));
      }
      break;
    case K_linuxEvent::CloseRequestEvent:
      retain();
      // An owner that asks first (closeAsks) closes the window itself, or
      // keeps it when the user cancels.
      if (!property(closeAsksProperty()).isTruthy()) setClosed(true);
      sendEvent(8, platform_->modifierKeys(), 0, static_cast<int32_t>(id()), 0, 0, 0);
      release();
      break;
    case K_linuxEvent::ButtonPressEvent:
      if (event.y < barHeight_ && event.button == 1) {
        if (clickActivates()) platform_->activateWindow(this);
        menuPointerEvent(event);
        break;
      }
      handleButton(event);
      break;
    case K_linuxEvent::ButtonReleaseEvent:
      if (event.y < barHeight_) break;
      handleButton(event);
      break;
    case K_linuxEvent::MotionEvent:
      if (event.y < barHeight_) break;
      retain();
      chooseCursor();
      if (liveness_ == kAlive)
        sendEvent(K_platformEvent::TypePointerMove, event.modifiers, event.buttons, event.x, event.y - barHeight_, 0,
                  0);
      release();
      break;
    case K_linuxEvent::EnterEvent:
      // The shape is right before the first move.
      if (event.y < barHeight_) break;
      retain();
      chooseCursor();
      release();
      break;
    case K_linuxEvent::KeyPressEvent: handleKey(event); break;
    // The manager's frame is its own: X reports neither the start of a
    // move or resize by it nor presses on it, so events 13 and 14 are never
    // made here (nothing may wait for them).
    default: break;
  }
}

K_windowApi* K_win32WindowApi::modalDialogOver() {
  for (K_windowApi* window = this; window; window = window->parent()) {
    const U_val id = window->property(K_dialog::modalDialogProperty());
    if (!id.isInt()) continue;
    K_windowApi* dialog = platform_->windowById(id.getIntZ());
    if (dialog && dialog != this && !dialog->closed() && dialog->visible()) return dialog;
  }
  return nullptr;
}

void K_win32WindowApi::chooseCursor() {
  const int before = platform_->cursorSetCount();
  U_val answer;
  if (K_callbackHandlerApi* handler = callbackHandler()) {
    handler->handleCallback(&answer, static_cast<int32_t>(id()), S::window.get(), U_val(S::setCursorImage.get()));
  } else if (K_domApi* document = dom()) {
    document->windowCallback(&answer, static_cast<int32_t>(id()), S::window.get(), U_val(S::setCursorImage.get()));
  }
  if (liveness_ == kAlive && platform_->cursorSetCount() == before) platform_->setCursor(1);
}

bool K_win32WindowApi::paintIfInvalid() {
  if (!invalid_ && !barInvalid_) return false;
  bool painted = false;
  if (U::numTriggeredAsserts() > 0 || !visible_) {
    invalid_ = barInvalid_ = false;
    return false;
  }
  if (barInvalid_) {
    barInvalid_ = false;
    paintMenuBar();
    painted = true;
  }
  glm::dvec2 client = clientRect();
  K_linuxDisplay* d = display();
  if (invalid_) {
    invalid_ = false;
    if (client.x > 0 && client.y > 0) {
      retain();
      paintClientArea(glm::ivec2(invalidRect_[0], invalidRect_[1]),
                      glm::ivec2(invalidRect_[2] - invalidRect_[0], invalidRect_[3] - invalidRect_[1]));
      painted = true;
      release();
    }
  }
  d->flush();
  return painted;
}

void K_win32WindowApi::paintClientArea(glm::ivec2 updatePosition, glm::ivec2 updateSize) {
  if (K_callbackHandlerApi* handler = callbackHandler()) {
    U_val answer;
    handler->handleCallback(&answer, static_cast<int32_t>(id()), S::window.get(),
                            U_val(S::testAndUpdateWindowContent.get()));
  }
  if (liveness_ == kAlive) fillRect(updatePosition, updateSize, kPlainColour, nullptr);
}

bool K_win32WindowApi::paintPendingWindows() {
  // A paint's callback may close windows: each is looked up again.
  std::vector<K_linuxWindowHandle> handles;
  for (K_win32WindowApi* window : liveWindows())
    if (window->invalid_ || window->barInvalid_) handles.push_back(window->handle_);
  bool any = false;
  for (K_linuxWindowHandle handle : handles) {
    K_win32WindowApi* window = fromHandle(handle);
    if (window && window->paintIfInvalid()) any = true;
  }
  // The 3D canvases' child windows after their owners.
  if (K_win32GlRenderer::paintPendingHosts()) any = true;
  return any;
}
