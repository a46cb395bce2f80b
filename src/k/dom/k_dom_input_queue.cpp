// The document's input queue: taking platform records in (zoom keys, the
// mouse timer's records, merging moves, wheel steps and timers), working
// through it (event maps, the dialog filter, deferral until the window's
// content is current, the second pass), the mouse timer and the timer of
// asynchronous input actions, the pointer image, and the renderer window's
// unit conversions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_input_event.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/window/k_window_api.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

namespace {

// The timer periods are in seconds, as setTimer takes them; the linger is in milliseconds, like
// clockMilliseconds. At 0.05 s a tick, 500 ms leaves about ten ticks after the last renewal before
// the mouse timer stops itself.
constexpr double kMouseTimerSeconds = 0.05;
constexpr double kAsyncCommandSeconds = 0.1;
constexpr int32_t kMouseTimerLingerMs = 500;

// The documents being drained now: a nested drain of one of them is refused.
std::vector<const K_domApi*> gDraining;

// A key record carries its key-down byte in its first further field, as the
// windows send it; a record without it is a release.
bool isKeyPress(const K_platformEvent& e) {
  return e.type == K_platformEvent::TypeSpecialKey && (e.extra1 & 0xff) != 0;
}

// A type outside this range enters the queue only when the queue is empty; queueEvent otherwise
// refuses it, and steps past one that is already queued.
bool inQueueRange(int32_t type) { return type >= 1 && type <= 16; }

// These keys make a specialKeyDown event even when no node has the focus; other keys need a
// focused node to make an event at all.
bool isSpecialKey(int32_t key) {
  return key == 8 || key == 9 || key == 13 || key == 27 || (key >= 33 && key <= 40) || key == 46 || key == 113;
}

U_val pointArray(const K_platformEvent& e, double scale, const U_val& third) {
  return U_val::newArray({U_val(e.x * scale), U_val(e.y * scale), third});
}

}  // namespace

// ---- Taking records in --------------------------------------------------------------------

int K_domApi::queueEvent(const K_platformEvent& event) {
  if (renderer_) {
    // A timer record carries the timer's id in x. The mouse timer's own record is worked off at
    // once and never queued, so polling goes on while the queue waits for content.
    if (event.type == K_platformEvent::TypeTimer && mouseTimerId_ != 0 &&
        static_cast<uint32_t>(event.x) == mouseTimerId_) {
      onMouseTimer();
      return Ok;
    }
    const bool control = (event.modifiers & 2) != 0;
    // Zoom input is consumed here only while a renderer is attached, because stepRem works through
    // it. Each set bit of zoomInputFlags_ leaves one kind to the document: 1 the wheel, 2 the plus
    // and minus keys, 4 the arrows.
    if (isKeyPress(event) && control) {
      const int32_t key = event.x;
      const bool plusMinus = (zoomInputFlags_ & 2) == 0, arrows = (zoomInputFlags_ & 4) == 0;
      if (((key == 107 || key == 187) && plusMinus) || (key == 38 && arrows)) {
        stepRem(1);
        return Ok;
      }
      if (((key == 109 || key == 189) && plusMinus) || (key == 40 && arrows)) {
        stepRem(-1);
        return Ok;
      }
    }
    if (event.type == K_platformEvent::TypeWheel && control && (zoomInputFlags_ & 1) == 0) {
      const int32_t steps = static_cast<int32_t>(event.extra1);
      // The delta is signed and is the number of zoom steps: 2 steps up twice, -2 down twice. A
      // delta of 0 is consumed without zooming.
      if (steps != 0) stepRem(steps);
      return Ok;
    }
  }
  // A press starts the poll or prolongs it, so that moves and a release outside the window can
  // still be noticed.
  if (event.type == K_platformEvent::TypeButtonDown && event.buttons != 0) startMouseTimer();

  QueuedEvent entry{event, false};
  if (pendingEvents_.empty()) {
    pendingEvents_.push_back(entry);
    return Ok;
  }
  const int32_t type = event.type;
  if (!inQueueRange(type)) return 1;
  // Only timers, moves and wheel steps may merge or be inserted ahead of waiting records. The rest
  // go to the back and keep their order of arrival.
  if (type != K_platformEvent::TypeTimer && type != K_platformEvent::TypePointerMove &&
      type != K_platformEvent::TypeWheel) {
    pendingEvents_.push_back(entry);
    return Ok;
  }
  // From the newest entry back: what the new record may pass over, what it
  // merges into, and what it must stay behind.
  size_t i = pendingEvents_.size();
  // With [press, timer, wheel] queued, a new move passes the wheel and the timer, stops at the
  // press and is inserted at index 1: [press, move, timer, wheel]. Had a move stood between the
  // press and the timer, that one would have taken the new position instead.
  while (i > 0) {
    K_platformEvent& queued = pendingEvents_[i - 1].record;
    const int32_t q = queued.type;
    if (!inQueueRange(q)) {
      --i;
      continue;
    }
    if (type == K_platformEvent::TypeTimer) {
      if (q == K_platformEvent::TypeTimer) {
        // The same timer is already waiting, and one record is enough to run it; the new one is
        // dropped and still counts as taken.
        if (queued.x == event.x) return Ok;
        --i;
        continue;
      }
      break;
    }
    if (type == K_platformEvent::TypePointerMove) {
      if (q == K_platformEvent::TypeTimer || q == K_platformEvent::TypeWheel) {
        --i;
        continue;
      }
      if (q == K_platformEvent::TypePointerMove) {
        // Only the position is replaced; the waiting record keeps its place, buttons and
        // modifiers.
        queued.x = event.x;
        queued.y = event.y;
        return Ok;
      }
      break;
    }
    // A wheel record.
    if (q == K_platformEvent::TypeTimer) {
      --i;
      continue;
    }
    if (q == K_platformEvent::TypeWheel) {
      // The deltas are added as signed numbers: a waiting 2 and a new -3 leave -1. The fields are
      // unsigned, hence the casts.
      queued.extra1 = static_cast<uint32_t>(static_cast<int32_t>(queued.extra1) + static_cast<int32_t>(event.extra1));
      return Ok;
    }
    break;
  }
  // Index i is just behind the entry that stopped the search, or 0 when nothing stopped it, so the
  // record lands ahead of everything it passed over.
  pendingEvents_.insert(pendingEvents_.begin() + static_cast<std::ptrdiff_t>(i), entry);
  return Ok;
}

// The answer points into the queue itself, so don't keep it across a call that adds or removes
// records. An index past the end gives null.
const K_platformEvent* K_domApi::pendingEventAt(size_t index) const {
  return index < pendingEvents_.size() ? &pendingEvents_[index].record : nullptr;
}

void K_domApi::clearPendingEvents() { pendingEvents_.clear(); }

// The timer ids are dropped without killTimer, since the platform is no longer to be called. The
// script variable is set to a null pointer too, so that expressions don't find the old platform
// through it.
void K_domApi::forgetPlatform() {
  platform_ = nullptr;
  mouseTimerId_ = 0;
  asyncCommandTimerId_ = 0;
  if (evaluator_) evaluator_->setVariable(S::platform_, U_val(static_cast<void*>(nullptr)), false);
}

// ---- Event maps -----------------------------------------------------------------------------

namespace {

// The event map of a record, or undefined when the record goes back to the
// window.
U_val eventMapOf(const K_platformEvent& e, double dpi, bool hasFocus) {
  // Pixels to points: at 96 dpi the scale is 0.75, so x = 200 becomes 150. A resolution of about
  // zero would divide by zero, so pixels are then taken as points.
  const double scale = dpi < 1e-6 ? 1.0 : 72.0 / dpi;
  U_symbol* type = nullptr;
  U_val data;
  switch (e.type) {
    case K_platformEvent::TypeButtonDown:
      // Here extra2 tells which button went down and buttons which are held. A press made while
      // the other button is held matches neither branch, gets no map and so goes back to the
      // window.
      if ((e.extra2 & 1) && !(e.buttons & 2)) {
        type = S::buttonDown.get();
        data = pointArray(e, scale, U_val((e.extra1 & 1) != 0));
      } else if ((e.extra2 & 2) && !(e.buttons & 1)) {
        type = S::rightButtonDown.get();
        data = pointArray(e, scale, U_val((e.extra1 & 2) != 0));
      }
      break;
    case K_platformEvent::TypeButtonUp:
      type = S::buttonStateUp.get();
      data = pointArray(e, scale, U_val(static_cast<int>(e.buttons)));
      break;
    case K_platformEvent::TypePointerMove:
      type = S::cursorPosition.get();
      data = pointArray(e, scale, U_val(static_cast<int>(e.buttons)));
      break;
    case K_platformEvent::TypeWheel:
      type = S::scrollWheelDelta.get();
      data = U_val::newArray({U_val(e.x * scale), U_val(e.y * scale), U_val(static_cast<int>(e.extra1)),
                              U_val(static_cast<int>(e.extra2))});
      break;
    case K_platformEvent::TypeSpecialKey:
      // Key releases get no map and are passed to the window.
      if (!isKeyPress(e)) break;
      if (e.x == 9) {
        // Key 9 needs no focused node, but together with control it is left to the window.
        if (!(e.modifiers & 2)) type = S::specialKeyDown.get();
      } else if (isSpecialKey(e.x)) {
        type = S::specialKeyDown.get();
      } else if (hasFocus) {
        type = S::keyDown.get();
      }
      data = U_val(static_cast<int>(e.x));
      break;
    case K_platformEvent::TypeFocusLost:
      if (hasFocus) type = S::domLosingFocus.get();
      break;
    case K_platformEvent::TypeCharacter:
      type = S::character.get();
      data = U_val(static_cast<int>(e.x));
      break;
    case K_platformEvent::TypeFrameButtonDown:
      if (hasFocus) type = S::domNCLButtonDown.get();
      break;
    default: break;
  }
  // A type still null is how every refused case above ends, even where data was already filled in.
  if (!type) return U_val();
  U_val map = U_val::newMap();
  map.setAtKey(S::modifiers.get(), U_val(static_cast<int>(e.modifiers)));
  map.setAtKey(S::eventType.get(), U_val(type));
  if (data.isDefined()) map.setAtKey(S::eventData.get(), data);
  return map;
}

// Focus loss and frame button events don't count as keyboard input here, so the drain holds them
// back for current content just as it does pointer events.
bool keyboardType(U_symbol* type) {
  return type == S::character.get() || type == S::keyDown.get() || type == S::specialKeyDown.get();
}

}  // namespace

// ---- Working through the queue ----------------------------------------------------------------

int K_domApi::dispatchQueuedEvents(K_platformEvent* outRecord, bool* outPassToWindow, bool* outStop) {
  // A call ends in one of two ways: with a single record for the window (outRecord and
  // outPassToWindow), or with outStop when the queue is empty, the front record must wait, or a
  // handler destroyed or changed something the drain relies on. After a passed record the rest of
  // the queue is untouched and needs another call.
  if (outPassToWindow) *outPassToWindow = false;
  if (outStop) *outStop = false;
  if (!renderer_ || std::find(gDraining.begin(), gDraining.end(), this) != gDraining.end()) return 1;
  gDraining.push_back(this);
  // The lambda captures the address as a plain value because a handler may destroy the document;
  // leave compares the pointer and never follows it. Every exit below must call it, or this
  // document would be refused as nested from then on.
  const K_domApi* self = this;
  auto leave = [self] { gDraining.erase(std::find(gDraining.begin(), gDraining.end(), self)); };
  // Cleared before the first handler runs, so that a flag found set after a dispatch was not left
  // over from an earlier drain.
  clearDocumentDestroyed();
  K_windowApi::clearPumpFlags();
  U_evaluator* evaluator = eventEvaluator_ ? eventEvaluator_ : evaluator_;
  // Held for the whole drain, since a handler may end the document that owns it. Each return below
  // pairs this with a release.
  evaluator->retain();

  while (!pendingEvents_.empty()) {
    // The entry is copied and removed before any handler runs, so handlers may queue records
    // freely without disturbing the one being worked on.
    QueuedEvent entry = pendingEvents_.front();
    pendingEvents_.pop_front();
    U_val event = eventMapOf(entry.record, renderer_->pixelsPerInch(), focusedNode() != nullptr);
    bool passToWindow = !event.isMap();
    while (!passToWindow) {
      // The first pass may have moved the focus, so the map is built afresh. A plain key whose
      // focused node has gone now gets no map and is passed to the window.
      if (entry.secondPass) event = eventMapOf(entry.record, renderer_->pixelsPerInch(), focusedNode() != nullptr);
      if (!event.isMap()) {
        passToWindow = true;
        break;
      }
      bool handled = false, deferred = false;
      if (dialogHandler_) {
        // The filter receives raw pointers to the local entry and the window, good only during the
        // call. It is asked on each pass, and again after a deferral; a truthy answer consumes the
        // record.
        U_val pair = U_val::newArray({U_val(static_cast<void*>(&entry.record)),
                                      U_val(static_cast<void*>(renderer_ ? renderer_->window() : nullptr))});
        U_val answer;
        dialogHandler_->handleCallback(&answer, dialogKind_, S::eventFilter.get(), pair);
        handled = answer.isTruthy();
      }
      if (!handled) {
        // Keys never wait for the window's content; pointer events wait
        // until it was tested and updated since the last invalidation.
        if (!contentUpdateRequested_ && !keyboardType(eventType(event.getMapZ()))) {
          deferred = true;
        } else {
          int status = renderer_->dispatchInputEvent(this, event.getMapZ(), evaluator, root_, entry.secondPass,
                                                     &deferred, &handled);
          // This exit uses only locals, because the document itself may be gone. The record is
          // dropped, not put back.
          if (documentDestroyed() || K_windowApi::windowDestroyedFlag() || K_windowApi::captureChangedFlag()) {
            if (outStop) *outStop = true;
            leave();
            evaluator->release();
            return Ok;
          }
          // What no node can take (no tree, a key without a focused node)
          // goes to the window's handlers like a record without an event map.
          if (status != Ok) {
            passToWindow = true;
            break;
          }
          // Neither handled nor deferred: the same record goes round the loop again, now marked as
          // second pass.
          if (!deferred) entry.secondPass = true;
        }
      }
      if (handled) break;
      if (deferred) {
        // Back at the front, it stays ahead of anything queued meanwhile. The entry keeps its
        // secondPass mark, so the next drain resumes where this one left off.
        pendingEvents_.push_front(entry);
        if (outStop) *outStop = true;
        leave();
        evaluator->release();
        return Ok;
      }
    }
    if (passToWindow) {
      if (outRecord) *outRecord = entry.record;
      if (outPassToWindow) *outPassToWindow = true;
      leave();
      evaluator->release();
      return Ok;
    }
  }
  if (outStop) *outStop = true;
  leave();
  evaluator->release();
  return Ok;
}

// ---- The mouse timer -------------------------------------------------------------------------

int32_t K_domApi::clockMilliseconds() const {
  return clock_ ? static_cast<int32_t>(std::floor(clock_->elapsedSeconds() * 1000)) : 0;
}

void K_domApi::startMouseTimer() {
  if (!platform_) return;
  if (!mouseTimerHandler_) mouseTimerHandler_ = std::make_unique<TimerEventHandler>(this, &K_domApi::onMouseTimer);
  // A running timer is kept and only its stop time moves. Started at 2000 ms it may stop from 2500
  // on; another call at 2300 makes that 2800. If setTimer fails the id stays 0, and the next call
  // tries again.
  if (mouseTimerId_ == 0) {
    uint32_t id = 0;
    if (platform_->setTimer(&id, mouseTimerHandler_.get(), kMouseTimerSeconds) == Ok) mouseTimerId_ = id;
  }
  mouseTimerStopMs_ = clockMilliseconds() + kMouseTimerLingerMs;
}

void K_domApi::stopMouseTimer() {
  if (mouseTimerId_ && platform_) platform_->killTimer(mouseTimerId_);
  mouseTimerId_ = 0;
}

int K_domApi::requestCursorEvent() {
  // Makes the next tick send a move even with no button down and the pointer at rest.
  sendCursorEventOnNextTick_ = true;
  startMouseTimer();
  return Ok;
}

// A tick polls the platform for buttons and pointer, feeds made-up records to the window as if
// they had come from it, then renews or stops the timer. The renderer attached here must be
// detached on each path that got it.
void K_domApi::onMouseTimer() {
  if (attachRenderer() != Ok) {
    stopMouseTimer();
    return;
  }
  K_windowApi* window = renderer_ ? renderer_->window() : nullptr;
  if (!window || !platform_) {
    detachRenderer();
    stopMouseTimer();
    return;
  }
  // The handlers run by handleEvent may let go of the window, so it is held until the end.
  window->retain();
  const uint32_t buttons = platform_->mouseButtons();
  const uint32_t modifiers = platform_->modifierKeys();
  const glm::dvec2 screen = platform_->cursorPosition();
  const glm::dvec2 client = window->screenToClient(screen);
  const glm::dvec2 size = window->clientRect();
  // The right and bottom edges lie outside: in a client area 800 wide, x = 799 is inside and x =
  // 800 is not.
  const bool outside = client.x < 0 || client.y < 0 || client.x >= size.x || client.y >= size.y;
  K_platformEvent record;
  record.modifiers = modifiers;
  record.x = static_cast<int32_t>(client.x + 0.5);
  record.y = static_cast<int32_t>(client.y + 0.5);
  bool sent = false;
  if (sendCursorEventOnNextTick_) {
    // Reset before the window handles the move, so that a request made by one of its handlers
    // survives to the next tick.
    sendCursorEventOnNextTick_ = false;
    record.type = K_platformEvent::TypePointerMove;
    record.buttons = buttons;
    bool handled = false;
    window->handleEvent(record, &handled);
    sent = true;
  }
  if (buttons != 0) {
    // While a button is held, each tick sends a move, so a drag keeps following the pointer beyond
    // the client area. The sent flag keeps a requested move from going out twice in one tick.
    if (!sent && (outside || K_windowApi::containsScreenPointInChain(window, screen))) {
      record.type = K_platformEvent::TypePointerMove;
      record.buttons = buttons;
      bool handled = false;
      window->handleEvent(record, &handled);
    }
    startMouseTimer();
  } else {
    // A release outside that never reached the window ends its press here.
    // But the poll reads the pointer ahead of the events: while input still
    // waits in the queue (a press put off until the layout is current), or
    // an item is dragged between windows, the release is on its way (to
    // the window under the pointer, which takes the drop) and must not be
    // overtaken by one made here (the next press ends a drag whose release
    // was lost).
    U_symbol* dragged = nullptr;
    if (outside && pendingEvents_.empty() && platform_->dragPayload(&dragged, nullptr) != Ok) {
      record.type = K_platformEvent::TypeButtonUp;
      record.buttons = 0;
      bool handled = false;
      window->handleEvent(record, &handled);
    }
    if (!documentDestroyed()) {
      // A node that captures without a button keeps the timer running; otherwise it ends once the
      // linger since the last renewal is over.
      const bool hoverCapture = renderer_ && renderer_->capturedNode() && renderer_->captureButtons() == 0;
      if (hoverCapture) mouseTimerStopMs_ = clockMilliseconds() + kMouseTimerLingerMs;
      else if (clockMilliseconds() >= mouseTimerStopMs_) stopMouseTimer();
    }
  }
  // The window may be this document: it goes last.
  detachRenderer();
  window->release();
}

// ---- Asynchronous input actions ------------------------------------------------------------------

void K_domApi::runAsyncCommands() {
  U_evaluator* evaluator = eventEvaluator_ ? eventEvaluator_ : evaluator_;
  if (!evaluator || !asyncCommands_) return;
  evaluator->retain();
  // Each expression is removed before it is evaluated, so a nested run can't repeat it. The array
  // is looked at afresh each time round, so actions added meanwhile run in this same call. A
  // failing one is logged and the next still runs.
  while (asyncCommands_ && asyncCommands_->length() > 0) {
    U_val expression = asyncCommands_->elementAsValue(0);
    asyncCommands_->popFront();
    U_val ignored;
    evaluator->evaluate(&ignored, expression);
    if (evaluator->hasError()) U_LOG(u"Asynchronous input action failed: ~s", U_val(evaluator->errorText()));
  }
  evaluator->release();
}

// An inputAction is parked in a single place and replaces the one before; asyncInputAction values
// line up and run in order from the timer. Values that are not arrays are ignored.
void K_domApi::takeInputActions(U_map* node) {
  U_val action;
  if (nodeAttribute(node, S::inputAction.get(), &action) == Ok && action.isArray()) parkedInputAction_ = action;
  if (nodeAttribute(node, S::asyncInputAction.get(), &action) == Ok && action.isArray()) {
    if (!asyncCommands_) asyncCommands_ = new U_array();
    asyncCommands_->push(action);
    if (!asyncCommandHandler_)
      asyncCommandHandler_ = std::make_unique<TimerEventHandler>(this, &K_domApi::runAsyncCommands);
    // One timer serves all waiting actions. If it can't be set the id stays 0, and the next action
    // taken in tries again.
    if (asyncCommandTimerId_ == 0 && platform_) {
      uint32_t id = 0;
      if (platform_->setTimer(&id, asyncCommandHandler_.get(), kAsyncCommandSeconds) == Ok) asyncCommandTimerId_ = id;
    }
  }
}

// ---- The pointer image, window callbacks and canvases ----------------------------------------------

int K_domApi::applyCursorImage() { return platform_ ? platform_->setCursor(cursorImage_) : 1; }

int K_domApi::windowCallback(U_val* out, int32_t, U_symbol* subject, const U_val& value) {
  // Any value is accepted for the window subject, though only setCursorImage has an effect; other
  // subjects answer 1.
  if (subject != S::window.get()) return 1;
  if (value.isSymbol() && value.getSymbolZ() == S::setCursorImage.get()) applyCursorImage();
  if (out) *out = U_val();
  return Ok;
}

int K_domApi::releaseCanvasSurfaces(const U_val& value) {
  U_val tags = U_val::newArray({U_val(S::canvas.get())});
  U_array* canvases = findAllNodesWithTagIn(nullptr, tags.getArrayZ());
  if (!canvases) return Ok;
  U_val held(false, canvases);
  for (uint32_t i = 0; i < canvases->length(); ++i) {
    U_val node = canvases->elementAsValue(i);
    K_nob* nob = node.isMap() ? K_nob::of(node.getMapZ()) : nullptr;
    if (nob && nob->canvas_) nob->canvas_->releaseGlResources(value);
  }
  return Ok;
}

// ---- The renderer's window ----------------------------------------------------------------------

int K_domApi::pointsToWindowPixels(glm::dvec2* out, glm::dvec2 points) {
  // The result is not rounded: at 96 pixels per inch 30 points give 40 pixels, and 10 points give
  // 13.33.
  K_windowApi* window = renderer_ ? renderer_->window() : nullptr;
  if (!window || !out) return 1;
  *out = points * (window->pixelsPerInch() * (1.0 / 72));
  return Ok;
}

int K_domApi::cursorPositionPoints(glm::dvec2* out) {
  K_windowApi* window = renderer_ ? renderer_->window() : nullptr;
  glm::dvec2 pixels;
  if (!window || !out || window->cursorPosition(&pixels) != Ok) return 1;
  return pixelsToPoints(out, pixels, window->pixelsPerInch());
}

int K_domApi::clientToScreen(glm::dvec2* out, glm::dvec2 point) {
  K_windowApi* window = renderer_ ? renderer_->window() : nullptr;
  // The point is in client pixels and is rounded to whole ones first, halves upward: 10.5 becomes
  // 11 and -2.5 becomes -2.
  if (!window || !out) return 1;
  *out = window->clientToScreen(glm::dvec2(std::floor(point.x + 0.5), std::floor(point.y + 0.5)));
  return Ok;
}
