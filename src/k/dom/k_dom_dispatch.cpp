// The renderer's part of input handling: which node an event map goes to
// (the focused node, the node holding the pointer capture, or the deepest
// node under the pointer that handles the type), the capture and hover
// bookkeeping, the evaluation of the handler with its notification and the
// parked input action, and the pointer image afterwards.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_input_event.h"
#include "k/dom/k_layout.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

namespace {

bool isKeyboard(U_symbol* type) {
  return type == S::character.get() || type == S::keyDown.get() || type == S::specialKeyDown.get();
}

// buttonDown is in this set and in isPositional's: a press is offered to the focused node first,
// and still needs a hit test to tell whether it landed there.
bool isFocusRouted(U_symbol* type) {
  return isKeyboard(type) || type == S::buttonDown.get() || type == S::domLosingFocus.get() ||
         type == S::domNCLButtonDown.get();
}

bool isPositional(U_symbol* type) {
  return type == S::buttonDown.get() || type == S::rightButtonDown.get() || type == S::buttonStateUp.get() ||
         type == S::cursorPosition.get() || type == S::scrollWheelDelta.get();
}

// A null path counts as empty, so the answer is then false.
bool pathContains(const U_array* path, const U_map* node) {
  for (uint32_t i = 0; path && i < path->length(); ++i)
    if (path->mapAtIndexZ(i) == node) return true;
  return false;
}

bool attributeTruthy(U_map* node, U_symbol* name) {
  U_val v;
  return node && nodeAttribute(node, name, &v) == Ok && v.isTruthy();
}

// The node's handler for the type: its attribute when that is an array,
// else the document's default expression for the types focusable elements
// handle by themselves; undefined when it has none.
U_val handlerFor(K_domApi* dom, U_map* node, U_symbol* type) {
  U_val handler;
  if (nodeAttribute(node, type, &handler) == Ok && handler.isArray()) return handler;
  if (K_layout::handlesByDefault(nodeTag(node), type) && dom->inputEventExpression())
    return U_val(dom->inputEventExpression());
  return U_val();
}

// Null means the type has no follow-up, and runHandler then skips the second evaluation.
U_symbol* notificationFor(U_symbol* type) {
  if (type == S::character.get()) return S::characterNotification.get();
  if (type == S::specialKeyDown.get()) return S::specialKeyDownNotification.get();
  if (type == S::buttonDown.get()) return S::buttonDownNotification.get();
  return nullptr;
}

// Evaluates one expression with the event; a failure is logged with the
// node's tag and the event's type, and its value judged like any other.
U_val evaluateHandler(U_evaluator* evaluator, const U_val& expression, U_map* node, U_map* event) {
  U_val value;
  evaluator->evaluate(&value, expression);
  if (evaluator->hasError())
    U_LOG(u"Input handler of ~s for ~s failed: ~s", U_val(nodeTag(node)), U_val(eventType(event)),
          U_val(evaluator->errorText()));
  return value;
}

}  // namespace

// Runs the handler, then the node's notification handler if there is one, then the parked action.
// Only the first value is returned; the other two are dropped.
U_val K_domRendererApi::runHandler(K_domApi* dom, U_evaluator* evaluator, const U_val& handler, U_map* node,
                                   U_map* event, U_symbol* type, const U_val& path) {
  // The handler may detach the node: it stays alive until the end.
  U_val heldNode(node);
  event->setAtKey(S::deepestHandlerNode.get(), U_val(node));
  // Without a hit test there is no path, so an empty array is stored and no path from an earlier
  // dispatch remains in the event.
  event->setAtKey(S::fullNodePath.get(), path.isArray() ? path : U_val::newArray());
  evaluator->setVariable(S::event_.get(), U_val(event), false);
  U_val value = evaluateHandler(evaluator, handler, node, event);
  // The handler can destroy the document. From here on dom must not be touched, so the cleanup
  // below is skipped too.
  if (K_domApi::documentDestroyed()) return value;
  if (U_symbol* notification = notificationFor(type); notification && eventHasNodePaths(event)) {
    U_val second;
    if (nodeAttribute(node, notification, &second) == Ok && second.isArray()) {
      // The event carries the notification's type only during the second evaluation, and gets the
      // original type back for the parked action and the caller.
      event->setAtKey(S::eventType.get(), U_val(notification));
      evaluateHandler(evaluator, second, node, event);
      event->setAtKey(S::eventType.get(), U_val(type));
    }
  }
  if (dom->parkedInputAction_.isDefined()) {
    U_val action = dom->parkedInputAction_;
    // The field is emptied before the action runs, so an action parked during that run is kept for
    // a later handler instead of being wiped.
    dom->parkedInputAction_ = U_val();
    evaluateHandler(evaluator, action, node, event);
  }
  evaluator->setVariable(S::event_.get(), U_val(), false);
  clearEventNodePaths(event);
  return value;
}

// With convert, the default expression may stand in for a missing attribute and the event takes
// handlerType while the handler runs. Without it, only the node's own array attribute counts and
// the event keeps its type. A node with no handler leaves the event handled.
int K_domRendererApi::dispatchToNode(K_domApi* dom, U_map* node, U_map* event, U_symbol* handlerType, U_array* path,
                                     U_evaluator* evaluator, bool convert, bool* outHandled) {
  if (outHandled) *outHandled = true;
  U_val handler;
  if (convert) {
    handler = handlerFor(dom, node, handlerType);
  } else if (nodeAttribute(node, handlerType, &handler) != Ok || !handler.isArray()) {
    handler = U_val();
  }
  if (!handler.isArray()) return Ok;
  U_symbol* ownType = eventType(event);
  U_val held(event);
  if (convert) event->setAtKey(S::eventType.get(), U_val(handlerType));
  U_val value = runHandler(dom, evaluator, handler, node, event, handlerType, path ? U_val(path) : U_val());
  if (K_domApi::documentDestroyed()) return Ok;
  if (convert) event->setAtKey(S::eventType.get(), U_val(ownType));
  // Events that arrive as domLosingFocus or domNCLButtonDown are handled whatever the handler
  // returns. A buttonDown turned into losingFocus is not exempt: there the value decides.
  if (outHandled) {
    *outHandled = handlerType == S::domLosingFocus.get() || ownType == S::domLosingFocus.get() ||
                  ownType == S::domNCLButtonDown.get() || value.isTruthy();
  }
  return Ok;
}

// Returns 1 for a null argument, or for a keyDown with no focused node. Otherwise it returns Ok
// and reports through the two out flags, either of which may be null.
int K_domRendererApi::dispatchInputEvent(K_domApi* dom, U_map* event, U_evaluator* evaluator, U_map* root,
                                         bool secondPass, bool* outDeferred, bool* outHandled) {
  if (outDeferred) *outDeferred = false;
  if (outHandled) *outHandled = false;
  if (!root || !dom || !event || !evaluator) return 1;
  U_symbol* type = eventType(event);
  const bool keyboard = isKeyboard(type);
  const bool current =
      isLayoutCurrent(dom->serial(), dom->structureChangeCount(), dom->styleChangeCount(), dom->layoutChangeCount());
  // Pointer events need node positions, so with a stale layout they are deferred and the window is
  // invalidated. Keyboard events go on, since they are routed without a hit test.
  if (!keyboard && !current) {
    if (outDeferred) *outDeferred = true;
    if (K_windowApi* w = window()) K_windowApi::invalidateInnermost(w);
    return Ok;
  }

  glm::dvec2 point(0, 0);
  const bool positional = isPositional(type) && eventPosition(event, &point) == Ok;
  int32_t remaining = 0;
  if (type == S::buttonStateUp.get()) eventDataInt2(event, &remaining);
  // A release belongs to the captured node only once none of the capturing buttons remain down.
  // With captureButtons_ 1, remaining 2 gives 0 and goes to it; remaining 1 gives 1 and goes by
  // position.
  const bool goesToCaptured = capturedNode_ && (type == S::cursorPosition.get() ||
                                                (type == S::buttonStateUp.get() && (remaining & captureButtons_) == 0));

  U_val pathHolder;
  U_map* hit = nullptr;
  bool hitTested = false;
  // Runs at most once per call. For an event without a position it still creates the path array,
  // but leaves hit null.
  auto runHitTest = [&] {
    pathHolder = U_val::newArray();
    if (positional) hit = hitTest(root, type, point, pathHolder.getArrayZ());
    hitTested = true;
  };

  if (!(current && goesToCaptured)) {
    U_map* focused = isFocusRouted(type) ? dom->focusedNode() : nullptr;
    if (focused) {
      bool normal = false;
      if (type == S::buttonDown.get()) {
        runHitTest();
        // A press on the focused node itself, or on a node with a truthy ignoreFocus, takes the
        // ordinary route below, where it can also start a capture.
        normal = hit == focused || attributeTruthy(hit, S::ignoreFocus.get());
      }
      if (!normal) {
        // A press whose path misses the focused node reaches that node as losingFocus. If the path
        // includes it but a deeper node was hit, it gets the plain buttonDown.
        const bool losing = (type == S::buttonDown.get() && !pathContains(pathHolder.getArrayZ(), focused)) ||
                            type == S::domLosingFocus.get() || type == S::domNCLButtonDown.get();
        U_symbol* handlerType = losing ? S::losingFocus.get() : type;
        bool handled = true;
        dispatchToNode(dom, focused, event, handlerType, hitTested ? pathHolder.getArrayZ() : nullptr, evaluator, true,
                       &handled);
        if (outHandled) *outHandled = handled;
        // The node under the pointer does not see this press here, and no capture is taken.
        return Ok;
      }
    } else if (type == S::specialKeyDown.get() || type == S::character.get()) {
      // With no focus, the key goes to a node that has an attribute for the type. If none is
      // found, the event counts as handled.
      U_map* node = dom->findNodeWithAttribute(nullptr, type);
      bool handled = true;
      if (node) dispatchToNode(dom, node, event, type, nullptr, evaluator, false, &handled);
      if (outHandled) *outHandled = handled;
      return Ok;
    } else if (keyboard) {
      return 1;
    }
  }

  if (!hitTested) runHitTest();
  // The second pass ignores the capture and aims at the node under the pointer.
  U_map* target = goesToCaptured && !secondPass ? capturedNode_ : hit;

  bool releasedRifling = false;
  // The target is already fixed, so a node that loses its capture below still receives this event.
  // A second pass leaves an existing capture alone.
  if (target && !(secondPass && capturedNode_)) {
    if ((type == S::buttonDown.get() || type == S::rightButtonDown.get()) && target != capturedNode_) {
      if (capturedNode_) capturedNode_->setAtKey(S::capture.get(), U_val());
      const int32_t buttons = type == S::buttonDown.get() ? 1 : 2;
      target->setAtKey(S::capture.get(), U_val(static_cast<int>(buttons)));
      capturedNode_ = target;
      captureButtons_ = buttons;
    } else if (type == S::buttonStateUp.get() && capturedNode_ && captureButtons_ != 0 &&
               (remaining & captureButtons_) == 0) {
      capturedNode_->setAtKey(S::capture.get(), U_val());
      capturedNode_ = nullptr;
      // This ends a capture held without a button, once the pointer leaves the node's border box.
      // The box excludes its far edges: x 10 with width 20 covers 10 up to but not including 30. A
      // box that can't be read counts as left.
      captureButtons_ = 0;
    } else if (type == S::cursorPosition.get() && eventButtons(event) == 0 && capturedNode_ && captureButtons_ == 0 &&
               attributeTruthy(capturedNode_, S::rifling.get())) {
      glm::dvec2 position, size;
      const bool inside = nodeBorderBoxRect(capturedNode_, &position, &size, 1) == Ok && point.x >= position.x &&
                          point.y >= position.y && point.x < position.x + size.x && point.y < position.y + size.y;
      if (!inside) {
        capturedNode_->setAtKey(S::capture.get(), U_val());
        capturedNode_ = nullptr;
        captureButtons_ = 0;
        releasedRifling = true;
      }
    }
  }

  dom->dispatchEventType_ = type;
  dom->dispatchNode_ = target;
  dom->dispatchCapturedNode_ = capturedNode_;
  dom->dispatching_ = true;
  // The old image is set aside and the current one becomes 1, so the handler's choice can be
  // compared with it afterwards. A pending value of 0 means there is nothing to settle.
  if (type == S::cursorPosition.get() || type == S::buttonStateUp.get()) {
    dom->pendingCursorImage_ = dom->cursorImage_;
    dom->cursorImage_ = 1;
  } else {
    dom->pendingCursorImage_ = 0;
  }

  // Starting from true, an event with no target or no handler counts as handled.
  U_val value(true);
  if (target) {
    U_val handler = handlerFor(dom, target, type);
    if (handler.isArray()) value = runHandler(dom, evaluator, handler, target, event, type, pathHolder);
  }
  if (K_domApi::documentDestroyed()) {
    if (outHandled) *outHandled = true;
    return Ok;
  }

  // Ending a rifling capture makes the move unhandled even if the handler returned true; a second
  // pass is handled regardless.
  const bool handled = secondPass || (!releasedRifling && value.isTruthy());
  K_platformApi* platform = dom->platform();
  // If the old image was 5 and the handler left 1, the cursor is nudged; if it chose 5 again,
  // nothing happens. An unhandled event puts 5 back.
  if (handled && dom->pendingCursorImage_ != 0 && dom->pendingCursorImage_ != dom->cursorImage_) {
    if (platform) platform->nudgeCursor();
  } else if (!handled && dom->pendingCursorImage_ != 0) {
    dom->cursorImage_ = dom->pendingCursorImage_;
  }
  dom->pendingCursorImage_ = 0;
  if (handled && type == S::buttonStateUp.get() && platform)
    platform->endDragAtRelease(dom->renderer() ? dom->renderer()->window() : nullptr);
  dom->dispatching_ = false;
  if (outHandled) *outHandled = handled;
  return Ok;
}
