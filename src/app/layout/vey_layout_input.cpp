// The layout map's pointer input: the dispatch of the canvas node's events,
// the hover state, what a press starts (in the order palette, toggles,
// layout), the presses of the palette and the toggles with their releases,
// and the entry and end shared by every operation. The drags themselves
// are vey_layout_drags.cpp and vey_layout_wiring_edits.cpp.
#include <glm/vec2.hpp>

#include "app/core/vey_capability_of.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_palette.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/api/k_capability_apis.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Bits of the event's modifiers: a value of 3 means both keys are held.
constexpr uint32_t kShift = 1, kControl = 2;

bool inside(Vey_siteLayoutGui::Point c, Vey_siteLayoutGui::Point size) {
  return c.x >= 0 && c.y >= 0 && c.x < size.x && c.y < size.y;
}

}  // namespace

// ---- Shared steps ----------------------------------------------------------------------

void Vey_siteLayoutGui::redraw() {
  // The document is known from the first event that handleDomEvent accepts; before that nothing is
  // redrawn.
  if (document_) document_->invalidate();
}

void Vey_siteLayoutGui::sound(U_symbol* name) {
  if (app_) app_->playUiSound(name);
}

K_table* Vey_siteLayoutGui::layoutTable() { return editSession_ ? editSession_->table() : nullptr; }

// The list is borrowed from the show, and null stands for no show or a failed call. Its entries
// can be null too, so callers check each one.
const std::vector<Vey_representedPlacedEquipment*>* Vey_siteLayoutGui::placedItems() {
  if (!show_) return nullptr;
  const std::vector<Vey_representedPlacedEquipment*>* items = nullptr;
  int generation = 0;
  if (show_->representedPlacedEquipment(&items, &generation) != 0) return nullptr;
  return items;
}

// Modes as moveStep and releaseStep read them: 0 idle, 1 pan, 2 rack drag, 4 band, 5 palette
// entry, 6 palette button, 7 toggle, 8 tube drag, 9 and 10 pin drags. op_ is not touched here;
// whoever enters a mode fills it.
void Vey_siteLayoutGui::enterMode(int32_t mode) {
  if (dragMode_ == mode) return;
  dragMode_ = mode;
}

// Brings every mark of a press or drag back to its idle value, with -1 for no item. It has to run
// after the release handlers, since they read op_, which is wiped here.
void Vey_siteLayoutGui::endOperation(Vey_siteLayoutViewState* s) {
  dragMode_ = 0;
  op_ = Vey_layoutOperation();
  s->pressedPaletteItem_ = -1;
  s->pressedPaletteHideButton_ = s->pressedGenericRacksButton_ = false;
  s->pressedShowPaletteToggle_ = s->pressedRailsToggle_ = s->pressedEditToggle_ = false;
  s->bandActive_ = false;
  s->bandStart_ = s->bandEnd_ = {};
  s->dragKind_ = 0;
  s->dragSid_ = s->dragTube_ = s->dragRail_ = s->dragPin_ = -1;
  s->targetRail_ = s->targetPin_ = s->targetTube_ = s->targetSid_ = -1;
  s->dragCenter_ = s->dragPoint_ = {};
  setDragLabel(u"");
  bandSelection_.clear();
  bandBaseSelection_.clear();
  itemDrag_.end();
  redraw();
}

// ---- Dispatch ----------------------------------------------------------------------------

U_val Vey_siteLayoutGui::handleDomEvent(K_domApi* document, U_map* canvasNode, U_map* event,
                                        Vey_layoutViewState* state) {
  // A state of another type gives null here and the event is answered without any effect, as is
  // one whose modifiers are not a number.
  auto* s = dynamic_cast<Vey_siteLayoutViewState*>(state);
  if (!event || !s || !event->valAtKey(S::modifiers.get()).isNumber()) return U_val(true);
  U_symbol* type = eventType(event);
  // The map has no keyboard commands.
  if (type == S::character.get() || type == S::specialKeyDown.get()) return U_val(true);
  glm::dvec2 origin(0, 0), size(0, 0), at(0, 0);
  // Without the canvas's box the cursor cannot be placed. Everything further on works relative to
  // its corner: an origin of (100, 50) and an event at (130, 70) give the cursor (30, 20).
  if (!canvasNode || nodeBorderBoxRect(canvasNode, &origin, &size, 0) != 0) return U_val(true);
  eventPosition(event, &at);
  document_ = document;
  return handlePointerEvent(type, eventModifiers(event), {at.x - origin.x, at.y - origin.y}, {size.x, size.y}, s);
}

U_val Vey_siteLayoutGui::handlePointerEvent(U_symbol* type, uint32_t modifiers, Point cursor, Point size,
                                            Vey_siteLayoutViewState* s) {
  if (!s) return U_val(true);
  if (type == S::buttonDown.get()) {
    updateHover(cursor, size, s);
    // A second button pressed during an operation is ignored; otherwise it would overwrite op_ in
    // the middle of a drag.
    if (dragMode_ == 0) press(modifiers, cursor, size, s);
  } else if (type == S::scrollWheelDelta.get()) {
    updateHover(cursor, size, s);
  } else if (type == S::buttonStateUp.get()) {
    // The release comes before the hover, as it can hide or show the palette and the rails and
    // sets the mode back to 0. The hover is then worked out for what is on the map afterwards.
    releaseStep(cursor, size, s);
    updateHover(cursor, size, s);
  } else if (type == S::cursorPosition.get()) {
    // An event at an unchanged position does not wake the timer, but it still reaches moveStep,
    // because the modifiers may have changed.
    if (!(cursor == lastCursor_)) {
      lastCursor_ = cursor;
      if (app_) app_->setTickTimerActive(true);
    }
    moveStep(modifiers, cursor, size, s);
    updateHover(cursor, size, s);
  }
  return U_val(true);
}

void Vey_siteLayoutGui::press(uint32_t modifiers, Point cursor, Point size, Vey_siteLayoutViewState* s) {
  const bool shift = (modifiers & kShift) != 0, control = (modifiers & kControl) != 0;
  const Vey_layoutPaletteHit palette = hitTestPalette(cursor, size, *s);
  // Any point of the panel ends the search here, so a press on it cannot reach a toggle or rack
  // below.
  if (palette.status == 0) {
    op_ = Vey_layoutOperation();
    op_.stillOver = true;
    if (palette.button) {
      enterMode(6);
      op_.pressedTarget = palette.button;
      (palette.button == 1 ? s->pressedPaletteHideButton_ : s->pressedGenericRacksButton_) = true;
    } else {
      enterMode(5);
      // On the bare panel the entry is -1. The press still occupies mode 5, which keeps the map
      // from panning, and releasePaletteEntry does nothing for a negative target.
      op_.pressedTarget = palette.entry;
      s->pressedPaletteItem_ = palette.entry;
    }
    redraw();
    return;
  }
  if (const int32_t toggle = hitTestToggles(cursor, size, s->railsHidden_, s->editPinsMode_)) {
    op_ = Vey_layoutOperation();
    op_.stillOver = true;
    op_.pressedTarget = toggle;
    enterMode(7);
    (toggle == 1 ? s->pressedShowPaletteToggle_ : toggle == 3 ? s->pressedRailsToggle_ : s->pressedEditToggle_) = true;
    redraw();
    return;
  }
  const Vey_layoutHit hit = hitTestLayout(cursor, size, *s, true);
  const bool pins = s->editPinsMode_;
  switch (hit.kind) {
    case 1:
    case 2:
      // Shift alone toggles the selection. With shift and control together neither special case
      // applies, and a plain drag starts with its third argument false.
      if (shift && !control && !pins) {
        toggleRowSelection(hit.sid);
      } else if (!pins) {
        // While pins are edited racks do not move: a tube starts a tube drag, and the body of a
        // rack starts nothing.
        startItemDrag(hit, 1, control && !shift, cursor, s);
      } else if (hit.kind == 2) {
        startTubeDrag(hit, s);
      }
      break;
    case 3:
    case 4:
    // Handle kinds 3, 4 and 5 become drag kinds 2, 3 and 4; 1 is taken by the plain drag above.
    case 5: startItemDrag(hit, hit.kind - 1, false, cursor, s); break;
    case 6: {
      // Outside pin editing a press on a pin is swallowed: it starts no drag and no pan either.
      if (!pins || !editSession_) break;
      // Mode 10 when every event on the pin sits in a tube, else mode 9.
      if (eventsOnPin(s->positionFilter_, hit.rail, hit.pin, 1, false).length() == 0) break;
      // A pin without events has already left the switch. With three events of which one has no
      // tube, the second list has length 1 and the comparison is false, giving mode 9.
      startPinDrag(hit, eventsOnPin(s->positionFilter_, hit.rail, hit.pin, 1, true).length() == 0, s);
      break;
    }
    default:
      // Empty ground: shift draws a band, except while pins are edited, when it pans as without
      // shift.
      if (shift && !pins) startBand(shift, cursor, size, s);
      else startPan(cursor, s);
      break;
  }
}

// This enters no mode, so the button's release finds mode 0 and returns at once.
void Vey_siteLayoutGui::toggleRowSelection(int32_t sid) {
  K_table* table = layoutTable();
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  if (!store) return;
  bool selected = false;
  {
    K_tableChangeScope scope(table);
    // If the row's state cannot be read, the selection stays as it is and neither sound nor redraw
    // follows.
    if (store->isSidSelected(sid, &selected) != 0) return;
    store->setSidSelected(sid, !selected);
  }
  // selected still holds the state before the change, so the first sound belongs to unselecting.
  sound(selected ? S::altMouseDown.get() : S::mouseDown.get());
  redraw();
}

// ---- Moves and releases ------------------------------------------------------------------

void Vey_siteLayoutGui::moveStep(uint32_t modifiers, Point cursor, Point size, Vey_siteLayoutViewState* s) {
  // Idle moves match no case and change the hover alone.
  switch (dragMode_) {
    case 1: panStep(cursor, size, s); break;
    // Shift is read anew at each move, so it can be pressed or let go during the drag.
    case 2: itemDragStep((modifiers & kShift) != 0, cursor, size, s); break;
    case 4: bandStep(cursor, size, s); break;
    case 5:
    case 6:
    case 7: pressStillOver(cursor, size, s); break;
    case 8:
    case 9:
    case 10: wiringStep(cursor, size, s); break;
    default: break;
  }
}

// Keeps a pressed entry, button or toggle looking pressed while the cursor is on it. Leaving
// clears the mark and coming back restores it, with the target unchanged throughout.
void Vey_siteLayoutGui::pressStillOver(Point cursor, Point size, Vey_siteLayoutViewState* s) {
  bool over = false;
  if (dragMode_ == 7) {
    over = hitTestToggles(cursor, size, s->railsHidden_, s->editPinsMode_) == op_.pressedTarget;
  } else {
    const Vey_layoutPaletteHit hit = hitTestPalette(cursor, size, *s);
    // Off the panel counts as entry -1, which differs from any real entry's index.
    if (dragMode_ == 5) over = (hit.status == 0 ? hit.entry : -1) == op_.pressedTarget;
    else over = hit.status == 0 && hit.entry < 0 && hit.button == op_.pressedTarget;
  }
  // Moves that do not cross the target's edge need no redraw.
  if (over == op_.stillOver) return;
  // The release handlers rely on this flag and do not test the cursor again, so a release after
  // leaving the target has no effect.
  op_.stillOver = over;
  const int32_t t = op_.pressedTarget;
  if (dragMode_ == 5) {
    s->pressedPaletteItem_ = over ? t : -1;
  } else if (dragMode_ == 6) {
    s->pressedPaletteHideButton_ = over && t == 1;
    s->pressedGenericRacksButton_ = over && t == 2;
  } else {
    s->pressedShowPaletteToggle_ = over && t == 1;
    s->pressedRailsToggle_ = over && t == 3;
    s->pressedEditToggle_ = over && t == 4;
  }
  redraw();
}

void Vey_siteLayoutGui::releaseStep(Point cursor, Point size, Vey_siteLayoutViewState* s) {
  (void)cursor;
  switch (dragMode_) {
    // No operation is running, for instance after a shift click on a rack, so there is nothing to
    // reset.
    case 0: return;
    case 1:
      // A pan that was not marked as started counts as a click on empty ground and clears the
      // selection.
      if (!op_.started && editSession_) editSession_->unselectAll();
      break;
    case 2: releaseItemDrag(); break;
    case 5: releasePaletteEntry(size, s); break;
    case 6: releasePaletteButton(s); break;
    case 7: releaseToggle(s); break;
    case 8: releaseTubeDrag(s->positionFilter_); break;
    case 9: releasePinOnTube(s->positionFilter_); break;
    case 10: releasePinOnPin(s->positionFilter_); break;
    // The band, mode 4, comes here: it has no release step of its own and is just ended below.
    default: break;
  }
  endOperation(s);
}

void Vey_siteLayoutGui::releasePaletteEntry(Point size, Vey_siteLayoutViewState* s) {
  if (!op_.stillOver || !editSession_ || !show_ || op_.pressedTarget < 0) return;
  // Laid out again so that the target's index leads to its part number. The lists may have become
  // shorter since the press, hence the bounds check that follows.
  const Vey_rackTypesPanel panel = palettePanel(size, *s);
  if (size_t(op_.pressedTarget) >= panel.entries.size()) return;
  const U_val number = panel.entries[size_t(op_.pressedTarget)].partNumber;
  auto samePart = [&](U_map* row) { return row && row->valAtKey(S::partNumber.get()) == number; };
  // The show's own parts first, then the palette's lists in turn.
  U_val part;
  if (Vey_editSessionApi* parts = show_->tables().session(Vey_tables::KindParts)) {
    U_array* partRows = parts->rowStore() ? parts->rowStore()->rows() : nullptr;
    // The empty part ends the loop at the first match and lets the later searches run only if this
    // one found nothing.
    for (uint32_t i = 0; partRows && i < partRows->length() && !part.isMap(); ++i) {
      U_map* row = partRows->mapAtIndexZ(i);
      // The show's table may hold parts of other types under the same number, so the type is
      // checked here; the palette's lists are taken without that check.
      if (samePart(row) && row->valAtKey(S::partType.get()).toSymbol() == S::rack.get()) part = U_val(row);
    }
  }
  // Index 1 holds the other racks and index 0 the generic ones, so a generic part is the last
  // resort.
  for (U_array* list : {paletteParts_[1], paletteParts_[0]})
    for (uint32_t i = 0; list && i < list->length() && !part.isMap(); ++i)
      if (samePart(list->mapAtIndexZ(i))) part = U_val(list->mapAtIndexZ(i));
  if (!part.isMap()) return;
  Vey_editSessionApi* positions = show_->tables().session(Vey_tables::KindPositions);
  U_array* positionRows = positions && positions->rowStore() ? positions->rowStore()->rows() : nullptr;
  U_map* shown = nullptr;
  for (uint32_t i = 0; positionRows && i < positionRows->length() && !shown; ++i) {
    U_map* row = positionRows->mapAtIndexZ(i);
    if (row && row->valAtKey(S::position.get()).toSymbol() == s->positionFilter_) shown = row;
  }
  // Without a row for the shown position the release ends before any selection is changed.
  if (!shown) return;
  {
    K_tableChangeScope scope(positions->table());
    // Clearing first leaves the shown position as the single selected row. Both steps share one
    // change scope, which closes before addRack is called.
    positions->rowStore()->unselectAllRows();
    positions->rowStore()->selectRow(shown);
  }
  // The application's addRack places the rack at the position just
  // selected.
  U_val rows = U_val::newArray({part});
  // If the application does not offer this capability, no rack is added, though the position's row
  // stays selected.
  if (K_addRackApi* api = Vey_capabilityOf<K_addRackApi>(app_ ? app_->scriptObjectMap() : nullptr, S::addRackApi.get()))
    api->addRackForScript(rows.getArrayZ());
}

void Vey_siteLayoutGui::releasePaletteButton(Vey_siteLayoutViewState* s) {
  if (!op_.stillOver || !editSession_) return;
  // The choice is written both to the view state and to the map's own member, here and in
  // releaseToggle, so that the two agree.
  if (op_.pressedTarget == 1) s->paletteHidden_ = paletteHidden_ = true;
  else if (op_.pressedTarget == 2) s->genericRacksHidden_ = genericRacksHidden_ = !s->genericRacksHidden_;
}

void Vey_siteLayoutGui::releaseToggle(Vey_siteLayoutViewState* s) {
  if (!op_.stillOver || !editSession_) return;
  switch (op_.pressedTarget) {
    case 1: s->paletteHidden_ = paletteHidden_ = false; break;
    case 3:
      s->railsHidden_ = railsHidden_ = !s->railsHidden_;
      // Showing the rails leaves pin editing off, even if it was on when they were hidden.
      // Otherwise the palette would vanish at once, as hitTestPalette refuses it while pins are
      // edited with the rails shown.
      if (!s->railsHidden_) s->editPinsMode_ = editPinsMode_ = false;
      break;
    case 4:
      s->editPinsMode_ = editPinsMode_ = !s->editPinsMode_;
      // The selection is dropped both on entering and on leaving pin editing.
      editSession_->unselectAll();
      break;
    default: break;
  }
}

// ---- Hover ------------------------------------------------------------------------------

void Vey_siteLayoutGui::updateHover(Point cursor, Point size, Vey_siteLayoutViewState* s) {
  // A full copy, compared at the end, so that a move which changes no hover value costs no redraw.
  const Vey_siteLayoutViewState before = *s;
  auto resetLayoutHover = [s] {
    s->hoveredSid_ = s->hoveredTube_ = s->hoveredRail_ = s->hoveredPin_ = -1;
    s->hoveredKind_ = 0;
    s->hoveredPoint_ = s->hoveredPinPoint_ = {};
  };
  auto clearToggles = [s] { s->hoverShowPaletteToggle_ = s->hoverRailsToggle_ = s->hoverEditToggle_ = false; };
  if (!inside(cursor, size)) {
    s->hoverPaletteHideButton_ = s->hoverGenericRacksButton_ = false;
    s->hoveredPaletteItem_ = -1;
    if (s->hoveredSid_ != -1) resetLayoutHover();
    clearToggles();
  } else if (const Vey_layoutPaletteHit palette = hitTestPalette(cursor, size, *s); palette.status == 0) {
    s->hoveredPaletteItem_ = palette.entry;
    if (s->hoveredSid_ != -1 || s->hoveredRail_ != -1) resetLayoutHover();
    auto onButton = [&](int32_t button) {
      // A link lights up when nothing is pressed or when it is itself the pressed one. Dragging a
      // rack or another pressed button across it leaves it dark.
      return palette.entry < 0 && palette.button == button &&
             (dragMode_ == 0 || (dragMode_ == 6 && op_.pressedTarget == button));
    };
    s->hoverPaletteHideButton_ = onButton(1);
    s->hoverGenericRacksButton_ = onButton(2);
    clearToggles();
  } else {
    s->hoveredPaletteItem_ = -1;
    const int32_t toggle = hitTestToggles(cursor, size, s->railsHidden_, s->editPinsMode_);
    s->hoverShowPaletteToggle_ = toggle == 1;
    s->hoverRailsToggle_ = toggle == 3;
    s->hoverEditToggle_ = toggle == 4;
    s->hoverPaletteHideButton_ = s->hoverGenericRacksButton_ = false;
    // A toggle hides what lies beneath it: the layout is tested just where no toggle is, and
    // otherwise its hover is cleared.
    if (toggle == 0) {
      const Vey_layoutHit hit = hitTestLayout(cursor, size, *s, true);
      s->hoveredSid_ = hit.sid;
      s->hoveredKind_ = hit.kind;
      s->hoveredTube_ = hit.tube;
      s->hoveredRail_ = hit.rail;
      s->hoveredPin_ = hit.pin;
      s->hoveredPoint_ = hit.point;
      s->hoveredPinPoint_ = hit.pinPoint;
    } else {
      resetLayoutHover();
    }
  }
  // The state is compared as a whole, so a hover field that equals left out would change without
  // being drawn.
  if (!s->equals(before)) redraw();
}
