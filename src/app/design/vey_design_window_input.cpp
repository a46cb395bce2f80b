// The design window's input: the routing of DOM events (presses, keys, the
// timeline's scroll bar, hover moves for the timeline) and the key table
// with its steps of the timeline's current time.
#include <cmath>
#include <optional>

#include "app/core/vey_capability_of.h"
#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "k/api/k_capability_apis.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The key code of a specialKeyDown event: its data, or the data's first
// element.
int32_t keyCode(U_map* event) {
  // Starts at 0, a code outside handleSpecialKey's table, so a key that neither read fills in is
  // ignored without even a pause.
  int32_t key = 0;
  if (eventDataInt(event, &key) == Ok) return key;
  const U_array* data = event->arrayAtKey(S::eventData.get());
  if (data && data->length() > 0) data->valAtIndex(0).intPermissive(&key);
  return key;
}

}  // namespace

void Vey_appDesignWindow::playSound(U_symbol* sound) {
  if (app_) app_->playUiSound(sound);
}

void Vey_appDesignWindow::pausePlayback() {
  if (app_) app_->pausePlayback();
}

// Answers true on every path, a null event included. The order matters: an open menu swallows a
// press first, pointer moves leave through followPointer, and only then do presses, keys and
// scroll bar events get their turn.
U_val Vey_appDesignWindow::handleDomEvent(U_map* event) {
  const U_val handled(true);
  if (!event) return handled;
  U_symbol* type = eventType(event);
  // 1. A press that closes an open context menu or chooser does nothing else.
  if (type == S::buttonDown.get() && app_) {
    U_symbol* open = nullptr;
    if (app_->openContextMenuType(&open) == Ok) {
      app_->closeContextMenuOrChooser();
      return handled;
    }
  }
  // 2. and 3. The pointer keeps the tick timer running while it moves.
  if (type == S::cursorPosition.get()) {
    followPointer(event, false);
    return handled;
  }
  U_map* node = eventDeepestHandlerNode(event);
  // 4. A press anywhere leaves the special interaction mode and pauses.
  if (type == S::buttonDown.get()) {
    // This runs before the modifiers test below, so a press that carries no modifiers still leaves
    // the mode and pauses.
    if (view_) view_->modes().setSpecialInteractionMode(0);
    pausePlayback();
  }
  // 5. Keys and the scroll bar.
  if (!event->valAtKey(S::modifiers.get()).isNumber()) return handled;
  // Bit 0 is passed on as shift and bit 1 as ctrl. A value of 3 means both, which
  // handleLeftRightKey turns into a jump between camera key frames.
  const uint32_t modifiers = eventModifiers(event);
  if (type == S::specialKeyDown.get()) {
    handleSpecialKey(keyCode(event), (modifiers & 1) != 0, (modifiers & 2) != 0);
  } else if (node && node == mapOf(scrollBarNode_) && timeline_) {
    scrollBarEvent(event, node);
  }
  return handled;
}

// Needs a timeline, which both callers test for. The drag state lives in scrollBarState_ between
// calls, so a thumb grabbed by one event can be followed by later ones. Without a show the
// duration passed is 0, and a failed call leaves the timeline as it was.
void Vey_appDesignWindow::scrollBarEvent(U_map* event, U_map* bar) {
  bool scrollHandled = false;
  K_scrollResult result;
  if (handleScrollBarEvent(&scrollHandled, uiSoundPlayer_, document_, event, bar, false, false, &scrollBarState_,
                           double(timeline_->visibleSpan()), double(show_ ? show_->settings().durationMs() : 0),
                           &result) == Ok)
    applyScrollResult(result);
}

void Vey_appDesignWindow::followPointer(U_map* event, bool overView) {
  if (!event) return;
  glm::dvec2 cursor(0, 0);
  const bool hasCursor = eventPosition(event, &cursor) == Ok;
  // Only a changed position wakes the tick timer; repeated events at the same point do not. This
  // happens before the modifiers test, so plain moves count as well.
  if (hasCursor && (cursor.x != lastCursor_[0] || cursor.y != lastCursor_[1])) {
    lastCursor_[0] = cursor.x;
    lastCursor_[1] = cursor.y;
    if (app_) app_->setTickTimerActive(true);
  }
  if (!event->valAtKey(S::modifiers.get()).isNumber()) return;
  // The scroll bar's handler follows a thumb drag through the moves too.
  U_map* node = eventDeepestHandlerNode(event);
  if (node && node == mapOf(scrollBarNode_) && timeline_) scrollBarEvent(event, node);
  // The 3D view sees only the moves over its canvas: one elsewhere ends its
  // hover.
  if (!overView && view_ && !isCursorOverView()) view_->hover().pointerLeft();
  // A move in the lower half of the body reaches the timeline, so that its
  // hover ends when the pointer leaves it for the view.
  if (hasCursor && bodyNode_.isMap() && timeline_) {
    glm::dvec2 position, size;
    // The limit is measured from the body's own top: for a body at y 20 and 600 high, the timeline
    // gets moves below y 320, and one at exactly 320 stays out.
    if (nodeMarginBoxRect(mapOf(bodyNode_), &position, &size, 1) == Ok && cursor.y > position.y + size.y * 0.5)
      timeline_->handleDomEvent(event);
  }
}

// Dereferences timeline_ without a test, so a caller must make sure there is one.
void Vey_appDesignWindow::applyScrollResult(const K_scrollResult& result) {
  switch (result.code) {
    case K_scrollResult::Step: {
      int n = 0;
      result.value.intPermissive(&n);
      // Floor rounds towards earlier times, so opposite steps can differ by 1 ms: with a span of
      // 1010 ms, n = 1 scrolls by 50 and n = -1 by -51.
      timeline_->scrollBy(int64_t(std::floor(double(timeline_->visibleSpan()) * n * 0.05)), false);
      break;
    }
    case K_scrollResult::Wheel: {
      int n = 0;
      result.value.intPermissive(&n);
      bool changed = false;
      // The sign is turned round: a wheel value of 1 zooms by -1, the same step as the Up key. The
      // range is applied again whether or not the zoom changed.
      timeline_->zoomBy(-n, &changed);
      timeline_->reapplyVisibleRange();
      break;
    }
    case K_scrollResult::Grabbed: timeline_->reapplyVisibleRange(); break;
    case K_scrollResult::ScrollTo: {
      double v = 0;
      if (result.value.doublePermissive(&v) == Ok) timeline_->scrollTo(int64_t(std::floor(v + 0.5)), false);
      break;
    }
    default: break;
  }
}

void Vey_appDesignWindow::handleSpecialKey(int32_t key, bool shift, bool ctrl) {
  // This first switch is the gate for the pause. A new key has to be listed here as well as in the
  // second switch, or it returns before reaching its action.
  switch (key) {
    case KeyBackspace:
    case KeyTab:
    case KeyEnter:
    case KeyF2:
    case KeyEscape:
    case KeyPageUp:
    case KeyPageDown:
    case KeyEnd:
    case KeyHome:
    case KeyLeft:
    case KeyRight:
    case KeyUp:
    case KeyDown:
    case KeyDelete: break;
    default: return;  // not even a pause
  }
  pausePlayback();
  switch (key) {
    case KeyBackspace:
    case KeyDelete: {
      playSound(S::operation.get());
      // The sound has already played by now; without an application or its delete capability
      // nothing is deleted.
      if (K_delApi* del = Vey_capabilityOf<K_delApi>(app_ ? app_->scriptObjectMap() : nullptr, S::delApi.get())) {
        U_val options =
            U_val::newArray({U_val(int32_t(10)), U_val(S::kw_errorIfConflictsWithPositionsLockedInPlace.get())});
        del->delForScript(options.getArrayZ());
      }
      break;
    }
    case KeyEnter:
    case KeyF2:
    case KeyEscape:
      if (view_) {
        view_->modes().setSpecialInteractionMode(0);
        view_->clearUserCameraOverride();
      }
      // Escape does what Enter and F2 do and then two things more: it tells the script table's
      // interfaces and drops a half-entered shortcut chord. Either is skipped on its own when its
      // object is absent.
      if (key == KeyEscape) {
        Vey_editSessionApi* script = show_ ? show_->tables().editSessionOfTable(S::script.get()) : nullptr;
        if (script && script->table()) script->table()->interfaces().escapeForScript();
        if (app_) app_->resetShortcutChord();
      }
      break;
    case KeyPageUp:
    case KeyPageDown:
      if (timeline_)
        timeline_->stepCurrentTimeByTicks(key == KeyPageUp ? -1 : 1, ctrl, true,
                                          key == KeyPageUp ? Vey_timeline::SnapDown : Vey_timeline::SnapUp);
      break;
    case KeyEnd:
      if (timeline_) timeline_->setCurrentTime(2147479551, true, Vey_timeline::SnapDown);
      playSound(S::cursorEnd.get());
      break;
    case KeyHome:
      if (timeline_) timeline_->setCurrentTime(0, true, Vey_timeline::SnapDown);
      playSound(S::cursorHome.get());
      break;
    case KeyLeft:
    case KeyRight: handleLeftRightKey(key == KeyLeft ? -1 : 1, ctrl, shift); break;
    case KeyUp:
    case KeyDown: {
      bool changed = false;
      if (timeline_) timeline_->zoomBy(key == KeyUp ? -1 : 1, &changed);
      // Zooming sounds only when the zoom really changed, unlike Home and End, which sound every
      // time.
      if (changed) playSound(S::cursorMovement.get());
      break;
    }
    default: break;  // Tab: the pause alone
  }
}

void Vey_appDesignWindow::handleLeftRightKey(int direction, bool ctrl, bool shift) {
  if (!timeline_) return;
  const int snapMode = direction < 0 ? Vey_timeline::SnapDown : Vey_timeline::SnapUp;
  if (ctrl && shift) {
    // To the camera key frame before or after the current time.
    const std::vector<Vey_representedCameraKeyFrame*>* frames = nullptr;
    if (!show_ || show_->representedCameraKeyFrames(&frames, nullptr) != Ok || !frames) return;
    const int64_t t = timeline_->currentTime();
    const Vey_representedCameraKeyFrame* found = nullptr;
    for (const Vey_representedCameraKeyFrame* frame : *frames) {
      // The strict comparison with t leaves out a frame at the current time, so repeated presses
      // move on. The list need not be sorted. Among equal times, going back takes the last one and
      // going forward the first: with frames at 1000, 2000 and 2000, t = 2500 finds the second
      // 2000 and t = 1500 the first.
      if (direction < 0 && frame->keyFrameTime < t && (!found || frame->keyFrameTime >= found->keyFrameTime))
        found = frame;
      if (direction > 0 && frame->keyFrameTime > t && (!found || frame->keyFrameTime < found->keyFrameTime))
        found = frame;
    }
    if (!found) return;
    // The values are copied out first, so nothing below depends on the frame object while the
    // time, camera and selection change.
    const int32_t time = found->keyFrameTime;
    const int sid = found->sid;
    const U_dvec3 eye = found->cameraPoint, lookAt = found->lookAtPoint;
    Vey_editSessionApi* camera = show_->tables().editSessionOfTable(S::camera.get());
    K_table* table = camera ? camera->table() : nullptr;
    {
      // The scope is optional because the camera table may be missing; the time still moves then.
      // It covers the time, camera and selection changes and ends before the sound.
      std::optional<K_tableChangeScope> scope;
      if (table) scope.emplace(table);
      timeline_->setCurrentTime(time, true, Vey_timeline::SnapNearest);
      if (app_ && app_->cameraTrackingOn()) show_->cameraPath().setViewCamera(eye, lookAt);
      if (K_rowStoreApi* store = table ? table->rowStore() : nullptr) {
        // The old selection goes even when no row has the frame's sid, which leaves nothing
        // selected.
        store->unselectAllRows();
        U_val row = store->rowWithSid(sid);
        if (row.isMap()) store->selectRow(row.getMapZ());
      }
    }
    playSound(S::cursorMovement.get());
    return;
  }
  // Shift alone moves by one, ctrl alone by five units, and no modifier steps to a moment without
  // using snapMode. The sound follows in each case.
  if (shift) timeline_->moveCurrentTimeBy(direction, true, snapMode);
  else if (ctrl) timeline_->stepCurrentTimeByUnits(direction, 5, true, snapMode);
  else timeline_->stepToMoment(direction >= 0);
  playSound(S::cursorMovement.get());
}
