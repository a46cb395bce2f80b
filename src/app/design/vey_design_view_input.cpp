// The mouse in the 3D site view: every event on the canvas arrives here.
// A press picks what lies under the pointer and selects it or starts one of
// the drags; a right click opens the context menu of the pick; a release
// ends the drag or drops a part dragged from a parts list; a move follows
// the hover or the drag; the wheel walks or zooms. The drags' per-move and
// release work lives in _drag_updates.cpp, their starts in
// _drag_starts.cpp.
#include <cmath>

#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Gives the point as a three-number array in the order x, y, z, the form in which the context
// menus get their coordinates.
U_val pointValue(const U_dvec3& p) { return U_val::newArray({U_val(p.x), U_val(p.y), U_val(p.z)}); }

// [quote value]: the command queue evaluates what it runs, so a value from
// elsewhere (a dragged part's data, a group's name) goes in quoted and is
// never run as code.
U_val quoted(const U_val& value) { return U_val::newArray({U_val(S::quote.get()), value}); }

// Modes 1 to 7 are the ones in which a plain press on the ground runs the terrain tool. Mode 0
// means no special mode, and 8, 9 and 10 are handled case by case in the press methods, so
// terrainMode(7) is true and terrainMode(8) false.
bool terrainMode(int32_t mode) { return mode >= 1 && mode <= 7; }

// The show's data map keeps the order in which positions were clicked
// (sid -> counter) and the running counter.
U_symbol* clickOrderKey() {
  // Interned on the first call and kept, so later calls return the same pointer without another
  // lookup.
  static U_symbol* const key = U::internSymbol(u"positionClickOrder");
  return key;
}
U_symbol* clickCounterKey() {
  static U_symbol* const key = U::internSymbol(u"positionClickCounter");
  return key;
}

}  // namespace

// Returns true on every path, also for events it ignores or cannot place, so the result does not
// tell a caller whether anything happened. A null event has no type and drops out at the type
// test.
U_val Vey_designView::handleDomEvent(U_map* event) {
  const U_val handled(true);
  U_symbol* type = event ? eventType(event) : nullptr;
  const bool press = type == S::buttonDown.get() || type == S::rightButtonDown.get();
  if (!press && type != S::buttonStateUp.get() && type != S::cursorPosition.get() && type != S::scrollWheelDelta.get())
    return handled;
  // 1. A press that closes an open context menu or chooser is only that.
  U_symbol* open = nullptr;
  // This comes before the position is read, so the closing press never reaches the pick, whatever
  // lies under it. Only presses are caught; the release that follows still goes through
  // buttonStateUp.
  if (press && app_ && app_->openContextMenuType(&open) == Ok) {
    app_->closeContextMenuOrChooser();
    return handled;
  }
  // 2. Where the event lies on the canvas.
  glm::dvec2 at(0, 0), origin(0, 0), size(0, 0);
  U_map* node = canvasNode();
  // The handlers work in coordinates relative to the canvas, which need the node's box. An event
  // without a position, or one that arrives while the canvas has no node or box, is dropped before
  // any handler runs.
  if (eventPosition(event, &at) != Ok || !node || nodeBorderBoxRect(node, &origin, &size, 0) != Ok) return handled;
  PointerEvent e;
  // e.at keeps the event's own coordinates and e.local counts from the canvas's corner. An event
  // at (300, 200) on a canvas whose origin is (100, 50) has the local point (200, 150). Hit tests
  // and picks take the local point; the drags are given both.
  e.at[0] = at.x, e.at[1] = at.y;
  e.origin[0] = origin.x, e.origin[1] = origin.y;
  e.local[0] = at.x - origin.x, e.local[1] = at.y - origin.y;
  e.canvas[0] = size.x, e.canvas[1] = size.y;
  e.modifiers = eventModifiers(event);
  e.event = event;
  // Only a left press can count as a double click. In buttonDown it replaces the tool's own action
  // with a selection rectangle.
  e.doubleClick = type == S::buttonDown.get() && eventDoubleClick(event);
  if (type == S::scrollWheelDelta.get()) {
    int32_t delta = 0;
    eventDataInt3(event, &delta);
    designCamera_.wheelStep(e.local, e.canvas, e.modifiers, delta);
  } else if (type == S::rightButtonDown.get()) {
    rightButtonDown(e);
  } else if (type == S::buttonDown.get()) {
    buttonDown(e);
  } else if (type == S::buttonStateUp.get()) {
    buttonStateUp(e);
  } else {
    cursorPosition(e);
  }
  return handled;
}

// ---- Right clicks ------------------------------------------------------------------------

void Vey_designView::rightButtonDown(const PointerEvent& e) {
  // 1. Playback pauses and the songs let go.
  if (app_) app_->pausePlayback();
  if (show_) show_->tables().unselectAllSongs();
  // 2. A special interaction mode is only left.
  if (modes_.specialInteractionMode() != 0) {
    // The click is used up by leaving the mode, so a menu needs a second right click.
    modes_.setSpecialInteractionMode(0);
    return;
  }
  // 3. The move and rotate tools go back to the pointer first.
  if (const int32_t tool = buttons_.tool(); tool == 1 || tool == 2) {
    // Tool -1 is the pointer (see setPointerMode). The mouse itself has not moved, so no move
    // event would bring the lit buttons and the hover in line with the new tool; both are
    // refreshed here.
    buttons_.setTool(-1);
    buttons_.hoverButtons(e.local);
    hover_.updateHover(e.local, e.canvas, e.shift());
    requestRedraw();
    return;
  }
  // 4. A named preset or group is deleted.
  const int32_t presets = int32_t(buttons_.presetButtons().size()), groups = int32_t(buttons_.groupButtons().size());
  // The first three presets and the last entry are left out: with six buttons only 3 and 4 can be
  // deleted. The return right after the deletion matters, since the counts read above no longer
  // hold.
  for (int32_t i = 3; i < presets - 1; ++i)
    if (buttons_.buttonHit(e.local, buttons_.presetButtons(), i)) {
      designCamera_.deletePreset(i);
      playSound(S::kerchunk.get());
      return;
    }
  // Index 0, All positions, and the last entry are left out, so with five buttons the range is 1
  // to 3.
  for (int32_t i = 1; i < groups - 1; ++i)
    if (buttons_.buttonHit(e.local, buttons_.groupButtons(), i)) {
      buttons_.deleteGroup(i);
      playSound(S::kerchunk.get());
      return;
    }
  // 5. The fixed views and All positions have no menu; everything else
  // opens the menu of what lies under the pointer.
  for (int32_t i = 0; i < 3 && i < presets; ++i)
    if (buttons_.buttonHit(e.local, buttons_.presetButtons(), i)) {
      playSound(S::cancel.get());
      return;
    }
  // The bar may be empty, so the count is checked before index 0 is tested.
  if (groups > 0 && buttons_.buttonHit(e.local, buttons_.groupButtons(), 0)) {
    playSound(S::cancel.get());
    return;
  }
  const int32_t tool = buttons_.tool();
  const int32_t exclude =
      tool == 1 || tool == 2 ? Vey_viewPick::kNoPositions | Vey_viewPick::kNoEffects | Vey_viewPick::kNoFigure : 0;
  const Vey_viewPick pick = picking_.pickAt(e.local, e.canvas, exclude, false);
  // A right press during a drag opens nothing and leaves the drag in force.
  if (dragState() == 0) openPickContextMenu(pick, e);
}

// Builds the map that tells the menu what it is for: a contextType, plus the sid, the hit point or
// both where the pick has them. Other kinds of pick return without a menu. A left press on the
// figure also ends up here, from buttonDown.
void Vey_designView::openPickContextMenu(const Vey_viewPick& pick, const PointerEvent& e) {
  U_val context;
  switch (pick.kind) {
    case Vey_viewPick::Effect:
      context = U_val::newMap(
          {U_val(S::contextType.get()), U_val(S::event.get()), U_val(S::sid.get()), U_val(int32_t(pick.sid))});
      break;
    case Vey_viewPick::Model:
      context = U_val::newMap({U_val(S::contextType.get()), U_val(S::model.get()), U_val(S::sid.get()),
                               U_val(int32_t(pick.sid)), U_val(S::coordinates.get()), pointValue(pick.hitPoint)});
      break;
    case Vey_viewPick::Position:
    // A rotation handle stands for the position it belongs to and opens the same menu under that
    // sid.
    case Vey_viewPick::RotationHandle:
      context = U_val::newMap(
          {U_val(S::contextType.get()), U_val(S::position.get()), U_val(S::sid.get()), U_val(int32_t(pick.sid))});
      break;
    case Vey_viewPick::Ground:
      context = U_val::newMap({U_val(S::contextType.get()), U_val(S::terrain.get()), U_val(S::coordinates.get()),
                               pointValue(pick.hitPoint)});
      break;
    case Vey_viewPick::Figure: context = U_val::newMap({U_val(S::contextType.get()), U_val(S::originMan.get())}); break;
    default: return;
  }
  if (!app_) return;
  // The press point in the window's pixels, then on the screen.
  const glm::dvec2 at(e.at[0], e.at[1]);
  // The starting value scales points at 72 to the inch: at 144 pixels per inch the point (100, 50)
  // becomes (200, 100). It stays in use when there is no document or its conversion to window
  // pixels fails.
  glm::dvec2 pixels = at * (pixelsPerInch_ / 72.0), screen = pixels;
  if (document_ && document_->pointsToWindowPixels(&pixels, at) == Ok &&
      document_->clientToScreen(&screen, pixels) != Ok)
    screen = pixels;
  // If only the step to the screen failed, the menu opens at the window pixels instead.
  app_->openContextMenu(context.getMapZ(), window_ ? window_->platformWindow() : nullptr, screen, 0.0);
}

// ---- Presses -----------------------------------------------------------------------------

void Vey_designView::buttonDown(const PointerEvent& e) {
  // 1. Playback pauses, the tables' boxes and the parts' selection end.
  const bool playing = app_ && app_->isPlaying();
  // The playing flag had to be read before this pause, or the test below would no longer see that
  // playback was running. A press during playback therefore pauses and clears the song and part
  // selections, but picks nothing.
  if (app_) {
    app_->pausePlayback();
    // The kinds run from 1 up to and including kNumKinds. A kind may have no session, and a
    // session no table, so both are checked.
    if (Vey_show* active = app_->activeShow())
      for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind)
        if (Vey_editSessionApi* session = active->tables().session(kind))
          if (K_table* table = session->table()) table->leaveBox();
    if (K_table* parts = app_->partsCollectionTable(0)) parts->unselectAll();
  }
  if (show_) show_->tables().unselectAllSongs();
  if (playing) return;
  // 2. A caption renames or deletes its preset or group.
  const int32_t presetCaption = hover_.pressPresetCaption(e.local);
  // -1 means that no caption was hit. Captions are tried before the buttons and the pick, so a
  // press on one never reaches what lies beneath it.
  if (presetCaption != -1) {
    if (app_)
      app_->enqueueCommand(
          U_val::newArray({U_val(S::safeRenameOrDeleteCameraPreset.get()), U_val(int32_t(presetCaption))}));
    playSound(S::operation.get());
    return;
  }
  U_symbol* groupCaption = hover_.pressGroupCaption(e.local);
  if (groupCaption) {
    if (app_)
      app_->enqueueCommand(
          U_val::newArray({U_val(S::safeRenameOrDeletePositionGroupPreset.get()), quoted(U_val(groupCaption))}));
    playSound(S::operation.get());
    return;
  }
  // 3. What lies under the pointer; nothing more during a drag.
  const bool editTool = buttons_.tool() == 1 || buttons_.tool() == 2;
  // With the move or rotate tool the pick passes over positions, effects and the figure, so a
  // press on one of them finds the model or ground behind it and moves the view. Models stay
  // pickable.
  const int32_t exclude =
      editTool ? Vey_viewPick::kNoPositions | Vey_viewPick::kNoEffects | Vey_viewPick::kNoFigure : 0;
  const Vey_viewPick pick = picking_.pickAt(e.local, e.canvas, exclude, false);
  if (dragState() != 0) return;
  // 4. The developer's probe and slider panel.
  const bool inside = insideCanvas(e.local, e.canvas);
  // The point is kept as fractions of the canvas with y counted from the bottom: a press at a
  // quarter of the width and a quarter of the height from the top gives (0.25, 0.75). The size is
  // a divisor and so must be above zero. The press is not used up here and goes on to the steps
  // below.
  if (e.shift() && e.control() && inside && pick.kind != Vey_viewPick::Position && e.canvas[0] > 0 && e.canvas[1] > 0) {
    debugMouseClick_[0] = e.local[0] / e.canvas[0];
    debugMouseClick_[1] = 1 - e.local[1] / e.canvas[1];
    requestRedraw();
  }
  // While the panel shows, a press inside the canvas goes to it alone, so neither the buttons nor
  // the scene react.
  if (debugSlidersShown_ && inside) {
    debugSliderPress(e.local, e.canvas);
    return;
  }
  // 5. The overlay buttons.
  auto pressButton = [&](int kind, int32_t index) {
    // A press only marks the button as held. The choice is settled on release, when buttonStateUp
    // lets the bars go and compares the selection before and after.
    if (!buttons_.buttonHit(e.local, buttons_.bar(kind), index)) return false;
    buttons_.pressedIndex(kind) = index;
    buttons_.hoverButtons(e.local);
    return true;
  };
  // The order decides which button wins where hit areas overlap: 2 is tried before 1. The size
  // check lets the bar hold fewer than six buttons.
  for (int32_t i : {0, 2, 1, 3, 4, 5})
    if (i < int32_t(buttons_.controlButtons().size()) && pressButton(Vey_designButtons::BarControl, i)) return;
  for (int kind : {Vey_designButtons::BarPresets, Vey_designButtons::BarGroups})
    for (int32_t i = 0; i < int32_t(buttons_.bar(kind).size()); ++i)
      if (pressButton(kind, i)) return;
  // 6. The pick's own action.
  bool leave = true;
  // kind is the view drag to start and leave says whether the press first ends a special mode. The
  // pointer tool gives 3, or 1 with control; tool 1 gives 2, or 3 with control; the remaining tool
  // gives 1, or 3 with control. A double click or shift overrides them all with a rectangle.
  int32_t kind = 0;  // 0: a selection rectangle
  if (e.doubleClick || e.shift()) {
    leave = true, kind = 0;
  } else if (buttons_.tool() == -1) {
    leave = !e.control(), kind = e.control() ? 1 : 3;
  } else if (buttons_.tool() == 0) {
    leave = true, kind = 0;
  } else if (buttons_.tool() == 1) {
    leave = false, kind = e.control() ? 3 : 2;
  } else {
    leave = false, kind = e.control() ? 3 : 1;
  }
  const int32_t mode = modes_.specialInteractionMode();
  // A drag that starts off any object has no hit point, so it gets a default point and onObject
  // false.
  auto viewDrag = [&](int32_t k, bool onObject) {
    drags_.beginViewDrag(onObject ? pick.hitPoint : U_dvec3(), e.at, e.local, e.canvas, k, onObject);
  };
  auto groundAction = [&](bool onObject) {
    // Leaving the mode uses up the press. In mode 8 a plain press with the pointer tool only
    // resets the mode, while the same press with control has leave false and starts drag kind 1
    // with the mode still on.
    if (mode != 0 && leave) {
      modes_.setSpecialInteractionMode(0);
    } else if (kind != 0) {
      viewDrag(kind, onObject);
    } else {
      // The last flag is set only for shift with tool 0. Shift under another tool also draws a
      // rectangle, but with the flag off.
      drags_.beginSelectionRectangle(e.local, e.canvas, e.shift() && buttons_.tool() == 0);
    }
  };
  // A pick of an effect, model or position that carries no sid cannot be acted on; it breaks out
  // of the switch and is treated like empty space.
  const bool hasSid = pick.sid != -1;
  switch (pick.kind) {
    case Vey_viewPick::Effect:
      if (hasSid) {
        pressEffect(pick, e);
        return;
      }
      break;
    case Vey_viewPick::Model:
      if (hasSid) {
        pressModel(pick, e, kind, leave);
        return;
      }
      break;
    case Vey_viewPick::Position:
    case Vey_viewPick::RotationHandle:
      if (hasSid) {
        pressPosition(pick, e);
        return;
      }
      break;
    case Vey_viewPick::Ground:
      // Modes 8 and 9 do not claim the ground, so a press there acts as it would without a mode,
      // except that it may end the mode.
      if (mode == 0 || mode == 8 || mode == 9) {
        groundAction(true);
      } else if (mode == 10 || (terrainMode(mode) && e.control())) {
        viewDrag(2, true);
      } else if (terrainMode(mode)) {
        // State 6 is the terrain drag. applyTerrainTool gets no arguments, so the press is
        // recorded first, and it runs at once rather than waiting for a move. Later moves only
        // update the recorded pointer position, in cursorPosition.
        drags_.enterDragState(6);
        modes_.recordTerrainPress(float(pick.hitPoint.y),
                                  Vey_designModes::mountainRadius(frameEyePoint(), pick.hitPoint), e.local, e.canvas);
        modes_.applyTerrainTool();
      }
      return;
    case Vey_viewPick::Figure: openPickContextMenu(pick, e); return;
    default: break;
  }
  // Nothing picked (or a pick without a sid).
  if (terrainMode(mode) || mode == 10) return;
  // Empty space has no terrain to work on, which is why the terrain modes and mode 10 have already
  // returned.
  groundAction(false);
}

void Vey_designView::pressEffect(const Vey_viewPick& pick, const PointerEvent& e) {
  userCameraOverride_ = 0;
  if (show_) {
    show_->tables().unselectAllSongs();
    show_->tables().unselectAllModels();
  }
  const int32_t sid = pick.sid;
  // Read before anything changes the selection, because the toggle, the sound and the drag record
  // all depend on the state before the press.
  const bool wasSelected = eventSelected(sid);
  K_table* script = tableOf(Vey_tables::KindScript);
  if (e.shift()) {
    if (script) {
      K_tableChangeScope scope(script);
      // The whole group takes the new state of the pressed effect: if that one was selected, its
      // group is unselected, even where the members differed before.
      selectEventWithGroup(sid, !wasSelected);
    }
    playSound(wasSelected ? S::altMouseDown.get() : S::mouseDown.get());
    return;
  }
  DragRecord::Effect& r = drags_.record().effect;
  if (pick.effectPart == 1) {
    // The burst point: the angle drag.
    drags_.enterDragState(5);
  } else {
    // The flight line: the position drag, while the launch point shows.
    Vey_representedEvent* event = nullptr;
    int generation = 0;
    glm::dvec2 screen;
    // The launch point must exist and project onto the canvas. If it does not, the press ends here
    // with no drag begun and the script selection unchanged.
    if (!show_ || show_->representedEventBySid(sid, &event, &generation) != Ok || !event ||
        U_math::viewportPosFromPoint(screen, camera()->fieldOfView(), glm::dvec2(e.canvas[0], e.canvas[1]),
                                     frameEyePoint(), frameOri(), event->positionPoint) != Ok)
      return;
    drags_.enterDragState(4);
    r.launchPoint = event->positionPoint;
    // The distance from the pointer to the launch point on screen. With the launch point at (410,
    // 300) and the press at (400, 290) it is (10, 10); added to a pointer position it gives the
    // launch point back, so a drag need not make the point jump to the pointer.
    r.pressOffset[0] = screen.x - e.local[0];
    r.pressOffset[1] = screen.y - e.local[1];
  }
  r.pressPoint[0] = e.at[0], r.pressPoint[1] = e.at[1];
  r.localPressPoint[0] = e.local[0], r.localPressPoint[1] = e.local[1];
  r.control = e.control();
  // buttonStateUp reads this flag: if it is still false at the release, the press was a click and
  // the script scrolls to the effect's row.
  r.moved = false;
  r.undoCount = 0;
  r.wasSelected = wasSelected;
  drags_.loadEffectDragRecord(sid);
  if (!script) return;
  K_tableChangeScope scope(script);
  // Pressing an effect that is already selected keeps the others selected with it; pressing an
  // unselected one replaces the selection with it and its group.
  if (!wasSelected) script->unselectAll();
  selectEventWithGroup(sid, true);
  if (!wasSelected) playSound(S::mouseDown.get());
}

// kind and leave are the values buttonDown worked out from the tool and keys. While models are
// locked in place a press on one serves the view, much as a press on the ground does; otherwise it
// drags the model or toggles its selection.
void Vey_designView::pressModel(const Vey_viewPick& pick, const PointerEvent& e, int32_t kind, bool leave) {
  if (show_) show_->tables().unselectAllSongs();
  const int32_t mode = modes_.specialInteractionMode();
  auto viewDrag = [&](int32_t k) { drags_.beginViewDrag(pick.hitPoint, e.at, e.local, e.canvas, k, true); };
  if (show_ && show_->modelsLockedInPlace()) {
    if (terrainMode(mode)) {
      if (show_) show_->tables().unselectAllScriptRows();
      const int32_t tool = buttons_.tool();
      // This mapping differs from buttonDown's kind, which has already taken control into account:
      // tool 1 with control gives 2 here but 3 there. Tool 0 has no view drag, and without control
      // nothing starts.
      const int32_t k = tool == 1 ? 2 : tool == 2 ? 1 : tool == -1 ? 3 : 0;
      if (e.control() && k != 0) viewDrag(k);
    } else if (mode == 10) {
      viewDrag(2);
    } else if (mode != 0 && leave) {
      modes_.setSpecialInteractionMode(0);
    } else if (kind != 0) {
      viewDrag(kind);
    } else {
      drags_.beginSelectionRectangle(e.local, e.canvas, e.shift() && buttons_.tool() == 0);
    }
    return;
  }
  // Mode 9 is the one special mode that works on models. In the others the press only ends the
  // mode.
  if (mode != 0 && mode != 9) {
    modes_.setSpecialInteractionMode(0);
    return;
  }
  if (show_) show_->tables().unselectAllScriptRows();
  const bool mode9 = mode == 9;
  // Everything but shift alone starts a drag: no key, control, or both keys. Mode 9 turns both
  // flags on, so a plain press there drags as if shift and control were held.
  if (!(e.shift() && !e.control())) {
    drags_.beginModelDrag(e.at, e.local, e.canvas, e.shift() || mode9, e.control() || mode9, pick.hitPoint, e.origin,
                          pick.sid);
    return;
  }
  // Shift alone toggles the model.
  userCameraOverride_ = 0;
  const bool wasSelected = modelSelected(pick.sid);
  setRowSelected(Vey_tables::KindModels, pick.sid, !wasSelected);
  playSound(wasSelected ? S::altMouseDown.get() : S::mouseDown.get());
}

void Vey_designView::pressPosition(const Vey_viewPick& pick, const PointerEvent& e) {
  const int32_t mode = modes_.specialInteractionMode();
  // Mode 8 is the one special mode that works on positions; a press in another only ends that
  // mode.
  if (mode != 0 && mode != 8) {
    modes_.setSpecialInteractionMode(0);
    return;
  }
  if (show_) {
    show_->tables().unselectAllScriptRows();
    show_->tables().unselectAllModels();
  }
  const int32_t sid = pick.sid;
  const bool locked = positionsLocked();
  // The mode's axis counts only in mode 8. Otherwise the drag gets axis 0.
  const int32_t axis = mode == 8 ? modes_.rotateAxis() : 0;
  if (pick.kind == Vey_viewPick::RotationHandle) {
    // Locked positions ignore their rotation handle: no drag, no change of the position selection
    // and no sound.
    if (!locked) drags_.beginPositionDrag(e.at, e.local, e.canvas, e.shift(), e.origin, sid, true, false, false, axis);
    return;
  }
  const bool wasSelected = positionSelected(sid);
  // A click that selects rows gives the camera back to the show's tracking
  // (a drag's release does the same).
  if (e.shift() && (!e.control() || locked)) {
    userCameraOverride_ = 0;
    setRowSelected(Vey_tables::KindPositions, sid, !wasSelected);
    recordPositionClick(sid);
    // Only a newly selected position takes over the rotation widget; unselecting one leaves the
    // widget's sid as it was.
    if (!wasSelected) rotationWidgetSid_ = sid;
    playSound(wasSelected ? S::altMouseDown.get() : S::mouseDown.get());
    return;
  }
  if (locked) {
    userCameraOverride_ = 0;
    recordPositionClick(sid);
    // A click on one of three selected positions narrows the selection to it, a click on an
    // unselected one selects it alone, and a click on the only selected one changes nothing and
    // makes no sound.
    const bool amongOthers = wasSelected && selectedPositionCount() >= 2;
    if (amongOthers || !wasSelected) setRowSelected(Vey_tables::KindPositions, sid, true, true);
    if (amongOthers) playSound(S::altMouseDown.get());
    else if (!wasSelected) playSound(S::mouseDown.get());
    return;
  }
  // Vertical movement comes from the show's setting or from control and shift together. Control
  // alone sets a different flag of the drag below, which is why that flag excludes shift.
  const bool vertical =
      (show_ && show_->settings().perShowSettingFlag(S::positionsMoveVertically.get())) || (e.control() && e.shift());
  drags_.beginPositionDrag(e.at, e.local, e.canvas, e.shift(), e.origin, sid, false, e.control() && !e.shift(),
                           vertical, axis);
}

// ---- Releases ----------------------------------------------------------------------------

void Vey_designView::buttonStateUp(const PointerEvent& e) {
  // 1. The drag in force ends.
  const int32_t state = dragState();
  // State 6, the terrain drag, has no release step and ends simply by the return to state 0 below.
  // The state is read once up front because the later tests need the one in force before the
  // release.
  if ((state >= 1 && state <= 5) || state == 7) drags_.dragReleaseStep(e.local, e.modifiers);
  if ((state == 4 || state == 5) && !drags_.record().effect.moved) {
    // A click on an effect shows its row.
    uint32_t row = 0;
    K_table* script = tableOf(Vey_tables::KindScript);
    if (script && show_ && show_->tables().scriptRowIndexOfSid(drags_.record().effect.sid, &row) == Ok)
      script->scrollRowIntoView(int32_t(row), true);
  }
  // Without a drag of the view's own, the release may belong to a part brought from a list;
  // dropDraggedPart returns at once if there is none.
  if (state == 0) dropDraggedPart();
  showControlTip(e.local, e.canvas);
  drags_.enterDragState(0);
  // 2. The buttons let go; a changed preset or group applies.
  const int32_t preset = buttons_.selectedPreset(), group = buttons_.selectedGroup();
  buttons_.releaseButtonBars(e.local);
  if (buttons_.selectedPreset() != preset) designCamera_.selectViewButton(preset, buttons_.selectedPreset());
  if (buttons_.selectedGroup() != group) buttons_.applyGroupChoice(group, buttons_.selectedGroup());
  if (state != 0) requestRedraw();
  buttons_.hoverButtons(e.local);
  redrawIfStatisticsHoverChanged();
}

void Vey_designView::dropDraggedPart() {
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  U_symbol* type = nullptr;
  U_val data;
  // A payload of another type is left in place, uncleared.
  if (!platform || platform->dragPayload(&type, &data) != Ok || type != S::corvelPart.get()) return;
  // A hovered position goes before a hovered effect: the part is added there as a new event
  // instead of replacing one.
  if (hover_.hoveredPosition() != -1) {
    app_->enqueueCommand(U_val::newArray({U_val(S::addEvent.get()), quoted(data), U_val(S::kw_position.get()),
                                          U_val(int32_t(hover_.hoveredPosition()))}));
    playSound(S::operation.get());
  } else if (hover_.hoveredEvent() != -1 && hover_.statusEvent() != -1) {
    // The hover keeps the hovered effect's sid as its status event.
    setRowSelected(Vey_tables::KindScript, hover_.statusEvent(), true, true);
    // This command names no target, so the effect's row is selected alone just before it is
    // queued.
    app_->enqueueCommand(U_val::newArray({U_val(S::replacePart.get()), quoted(data)}));
    playSound(S::operation.get());
  } else {
    playSound(S::cancel.get());
  }
  // Cleared after a refused drop as well, so that the next release does not drop the same part
  // again.
  platform->clearDragPayload();
  app_->nudgeCursor();
}

// ---- Moves -------------------------------------------------------------------------------

void Vey_designView::cursorPosition(const PointerEvent& e) {
  // 1. A move keeps the application ticking.
  if (e.local[0] != lastEventPosition_[0] || e.local[1] != lastEventPosition_[1]) {
    // The stored point is what the test above compares with, so a repeated event at the same place
    // does not start the tick timer again.
    setLastPointerPosition(e.local[0], e.local[1]);
    if (app_) app_->setTickTimerActive(true);
  }
  // 2. The buttons light under the pointer.
  buttons_.hoverButtons(e.local);
  // 3. By the drag state.
  switch (dragState()) {
    case 0: {
      hoverBox_[0] = e.origin[0], hoverBox_[1] = e.origin[1], hoverBox_[2] = e.canvas[0], hoverBox_[3] = e.canvas[1];
      hoverBoxValid_ = 1;
      const bool probe = e.shift() && e.control();
      // The setting is read until it turns the panel on; it is not turned off here.
      if (probe && !debugSlidersShown_ && app_ && app_->platform()) {
        U_val draw;
        K_fileProviders::renderConfigSetting(*app_->platform(), &draw, S::base.get(), S::draw_debug_sliders.get(),
                                             U_val(false));
        // Only a boolean true turns the panel on; a setting of another type is ignored. Once it is
        // on, the condition above stops further reads.
        if (draw.isBool() && draw.isTruthy()) debugSlidersShown_ = 1;
      }
      const bool inside = insideCanvas(e.local, e.canvas);
      if (probe && inside) {
        debugMouse_[0] = e.local[0] / e.canvas[0];
        debugMouse_[1] = 1 - e.local[1] / e.canvas[1];
        requestRedraw();
      }
      hover_.updateHover(e.local, e.canvas, e.shift());
      // The window follows the pointer too: its tick, and the timeline's
      // hover, which ends once the pointer is over the view.
      if (window_) window_->followPointer(e.event, true);
      break;
    }
    case 6:
      // The press point is overwritten on each move, so for the terrain drag it means the current
      // pointer position and not where the press began.
      drags_.record().terrain.localPressPoint[0] = e.local[0];
      drags_.record().terrain.localPressPoint[1] = e.local[1];
      break;
    default: drags_.dragMoveStep(e.local, e.canvas, int32_t(e.modifiers)); break;
  }
  // 4. The statistics box's pointer state.
  redrawIfStatisticsHoverChanged();
}

// ---- The pointer tool and the play button ------------------------------------------------

int Vey_designView::setPointerMode(U_symbol* tool, bool silent) {
  // No change of tool while a control button is held down. The result is 1 for that and for an
  // unknown symbol, and Ok when the tool is already in force, in which case there is no sound or
  // redraw.
  if (buttons_.pressedControl() != -1) return 1;
  int32_t next = 0;
  if (tool == S::pointer.get()) next = -1;
  else if (tool == S::selectionRectPointer.get()) next = 0;
  else if (tool == S::translate.get()) next = 1;
  else if (tool == S::rotate.get()) next = 2;
  else return 1;
  if (next == buttons_.tool()) return Ok;
  buttons_.setTool(next);
  if (!silent) playSound(S::hoverOn.get());
  double point[2] = {0, 0}, size[2] = {0, 0};
  // With the pointer off the canvas the buttons are tested against (0, 0).
  if (pointerInCanvas(point, size) != Ok) point[0] = point[1] = 0;
  buttons_.hoverButtons(point);
  requestRedraw();
  // A tool can change while the mouse stands still, so the cursor is brought up to date here and
  // not left to the next move.
  refreshPointerCursor();
  return Ok;
}

void Vey_designView::refreshPlayButton() {
  // Playback of another show does not count, so this view's button shows as playing only for its
  // own show.
  const bool playing = app_ && show_ && app_->activeShow() == show_ && app_->isPlaying();
  for (const auto& b : buttons_.controlButtons()) {
    // The button's active flag is compared with the real state, so nothing is redrawn when they
    // already agree.
    if (b->id != Vey_overlayButtons::Play || b->active == playing) continue;
    double point[2] = {0, 0}, size[2] = {0, 0};
    if (pointerInCanvas(point, size) != Ok) point[0] = point[1] = 0;
    buttons_.hoverButtons(point);
    requestRedraw();
    return;
  }
}

void Vey_designView::refreshPointerCursor() {
  // The hover chooses the cursor; a drag keeps its own.
  double point[2] = {0, 0}, size[2] = {0, 0};
  // With the pointer outside the canvas nothing is updated. Shift is passed as not held, since
  // there is no event here to read it from.
  if (pointerInCanvas(point, size) == Ok) hover_.updateHover(point, size, false);
}

// ---- Selections --------------------------------------------------------------------------

K_table* Vey_designView::tableOf(int kind) {
  // Null without a show, a session or a table, so callers must check the result.
  Vey_editSessionApi* session = show_ ? show_->tables().session(kind) : nullptr;
  return session ? session->table() : nullptr;
}

bool Vey_designView::positionsLocked() {
  U_val value;
  // A show without the setting counts as locked.
  return !show_ || show_->settings().perShowSettingValue(S::positionsLockedInPlace.get(), &value) != Ok ||
         !value.isDefined() || value.isTruthy();
}

// An effect that cannot be found counts as not selected. The two lookups below treat positions and
// models the same way.
bool Vey_designView::eventSelected(int32_t sid) {
  Vey_representedEvent* event = nullptr;
  int generation = 0;
  return show_ && show_->representedEventBySid(sid, &event, &generation) == Ok && event && event->selected;
}

bool Vey_designView::positionSelected(int32_t sid) {
  Vey_representedPosition* position = nullptr;
  int generation = 0;
  return show_ && show_->representedPositionBySid(sid, &position, &generation) == Ok && position && position->selected;
}

bool Vey_designView::modelSelected(int32_t sid) {
  Vey_representedModel* model = nullptr;
  int generation = 0;
  return show_ && show_->representedModelBySid(sid, &model, &generation) == Ok && model && model->selected;
}

// Applies a selection map that names just this sid. With alone set, the table is cleared first,
// under the same change scope. Without a table nothing happens.
void Vey_designView::setRowSelected(int kind, int32_t sid, bool selected, bool alone) {
  K_table* table = tableOf(kind);
  if (!table) return;
  K_tableChangeScope scope(table);
  if (alone) table->unselectAll();
  U_val selection = U_val::newMap();
  selection.getMapZ()->setAtKey(sid, U_val(selected));
  table->applySelectionMap(selection.getMapZ());
}

int32_t Vey_designView::selectedEventCount() {
  const std::vector<Vey_representedEvent*>* events = nullptr;
  int generation = 0;
  int32_t n = 0;
  if (show_ && show_->representedEvents(&events, &generation) == Ok && events)
    for (const Vey_representedEvent* e : *events) n += e->selected ? 1 : 0;
  return n;
}

// Gives 0 when the positions cannot be read, so pressPosition then sees no others selected.
int32_t Vey_designView::selectedPositionCount() {
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  int32_t n = 0;
  if (show_ && show_->representedPositions(&positions, &generation) == Ok && positions)
    for (const Vey_representedPosition* p : *positions) n += p->selected ? 1 : 0;
  return n;
}

int Vey_designView::selectEventWithGroup(int32_t sid, bool select) {
  const std::vector<Vey_representedEvent*>* events = nullptr;
  int generation = 0;
  K_table* script = tableOf(Vey_tables::KindScript);
  if (!script || !show_ || show_->representedEvents(&events, &generation) != Ok || !events) return 1;
  const Vey_representedEvent* target = nullptr;
  // A first pass finds the pressed effect, because its group must be known before the members can
  // be gathered.
  for (const Vey_representedEvent* e : *events)
    if (e->sid == sid) target = e;
  if (!target) return 1;
  U_val selection = U_val::newMap();
  // Without a group only the effect itself is taken; the null check keeps all ungrouped effects
  // from matching one another. Selecting sid 7, grouped with 8 and 9, gives a map with true for
  // all three.
  for (const Vey_representedEvent* e : *events)
    if (e->sid == sid || (target->group && e->group == target->group))
      selection.getMapZ()->setAtKey(int32_t(e->sid), U_val(select));
  return script->applySelectionMap(selection.getMapZ());
}

// Stores the running counter under the sid and then raises it, so a higher number means a later
// click. Clicks on 12, 5 and 12 again leave 12 at 2, 5 at 1 and the counter at 3. pressPosition
// also records clicks that unselect. Without a data map nothing is kept.
void Vey_designView::recordPositionClick(int32_t sid) {
  U_map* data = show_ ? show_->tables().dataMap() : nullptr;
  if (!data) return;
  U_val order = data->valAtKey(clickOrderKey());
  if (!order.isMap()) {
    order = U_val::newMap();
    data->setAtKey(clickOrderKey(), order);
  }
  // Starts at 0, so a show that has no counter yet numbers its first click 0.
  int32_t counter = 0;
  data->valAtKey(clickCounterKey()).intPermissive(&counter);
  order.getMapZ()->setAtKey(int32_t(sid), U_val(counter));
  data->setAtKey(clickCounterKey(), U_val(int32_t(counter + 1)));
}
