// Pin editing on the layout map: dragging a racked event from one tube to
// another (the two events trade tubes, or the event leaves its tube), the
// unracked event of a rail pin into a tube, or the events of one rail pin
// onto another pin (the two trade addresses, each written in the other
// rail's template). Each edit is one undo step of the script table, made in
// one change scope; the row lookups read the script rows as they are now.
#include <cmath>

#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/export/vey_export_rows.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Changes which script row sits in which tube or on which pin, by dragging. startTubeDrag and
// startPinDrag fill op_ with the source, wiringStep keeps its target current on each move, and the
// release methods turn source and target into row edits. A tube source is held as layout row sid
// then tube, a tube target as tube then sid, and a pin as rail then pin; -1 marks a missing
// target. Lookups scan the script rows anew, so the releases gather the rows they need before
// writing.
constexpr size_t kLabelUnits = 3;

// The row's integer at the key, or the fallback when it has none.
int32_t intAt(U_map* row, U_symbol* key, int32_t fallback) {
  U_val v = row ? row->valAtKey(key) : U_val();
  double d = 0;
  // A fraction is cut towards zero, 2.9 to 2; non-numbers, NaN and infinities give the fallback.
  return v.isNumber() && v.doublePermissive(&d) == 0 && std::isfinite(d) ? int32_t(d) : fallback;
}

const char16_t* textAt(U_map* row, U_symbol* key) {
  U_val v = row ? row->valAtKey(key) : U_val();
  const char16_t* t = v.isDefined() ? v.getWcsPermissive() : nullptr;
  return t ? t : u"";
}

std::u16string cut(const std::u16string& text) { return text.substr(0, kLabelUnits); }

// Writes *outTable whatever the outcome, null included, so callers can use it for the table alone
// and test it afterwards.
U_array* scriptRows(Vey_show* show, K_table** outTable) {
  Vey_editSessionApi* script = show ? show->tables().session(Vey_tables::KindScript) : nullptr;
  *outTable = script ? script->table() : nullptr;
  K_rowStoreApi* store = *outTable ? (*outTable)->rowStore() : nullptr;
  return store ? store->rows() : nullptr;
}

// The rack and tube values of a row to set, or to remove (undefined) when
// there is no rack.
U_val rackAndTube(int32_t rack, int32_t tube, bool present) {
  return U_val::newMap(
      {U_val(S::rack.get()), present ? U_val(rack) : U_val(), U_val(S::tube.get()), present ? U_val(tube) : U_val()});
}

}  // namespace

// ---- Row lookups -------------------------------------------------------------------------

bool Vey_siteLayoutGui::railAndPinOfRow(U_map* row, int32_t* outRail, int32_t* outPin) const {
  // A row without a pin address is on no pin; a missing rail address still goes to the reader, as
  // empty text.
  if (!row || Vey_exportRows::isBlankText(row->valAtKey(S::pinAddress.get()))) return false;
  U_symbol* type = Vey_exportRows::moduleTypeOfRow(row, railReading_.defaultModuleType);
  return type && railReading_.read(type, textAt(row, S::railAddress.get()), textAt(row, S::pinAddress.get()), outRail,
                                   outPin) == 0;
}

int32_t Vey_siteLayoutGui::rackNumberOfLayoutRow(int32_t sid) {
  K_table* table = layoutTable();
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  // 0 stands for no table, no row or no rack number. eventInTube reads a missing rack as -1, so
  // the two do not match each other.
  if (!store) return 0;
  U_val row = store->rowWithSid(sid);
  return row.isMap() ? intAt(row.getMapZ(), S::rack.get(), 0) : 0;
}

U_map* Vey_siteLayoutGui::eventInTube(U_symbol* position, int32_t rack, int32_t tube) {
  K_table* table = nullptr;
  U_array* rows = scriptRows(show_, &table);
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    // Positions are compared by symbol identity; the first match in row order wins if several rows
    // claim the tube.
    if (row && row->valAtKey(S::position.get()).toSymbol() == position && intAt(row, S::rack.get(), -1) == rack &&
        intAt(row, S::tube.get(), -1) == tube)
      return row;
  }
  return nullptr;
}

U_val Vey_siteLayoutGui::eventsOnPin(U_symbol* position, int32_t rail, int32_t pin, int32_t limit, bool unrackedOnly) {
  U_val out = U_val::newArray();
  K_table* table = nullptr;
  U_array* rows = scriptRows(show_, &table);
  for (uint32_t i = 0; rows && i < rows->length() && int32_t(out.length()) < limit; ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row || row->valAtKey(S::position.get()).toSymbol() != position) continue;
    if (Vey_exportRows::isBlankText(row->valAtKey(S::pinAddress.get()))) continue;
    // A row counts as racked only with both numbers present; a rack without a tube is still
    // unracked.
    if (unrackedOnly && intAt(row, S::rack.get(), -1) != -1 && intAt(row, S::tube.get(), -1) != -1) continue;
    int32_t r = 0, p = 0;
    if (!railAndPinOfRow(row, &r, &p)) continue;
    if (r == rail && p == pin) out.getArrayZ()->push(U_val(row));
  }
  return out;
}

U_symbol* Vey_siteLayoutGui::moduleTypeOfRail(int32_t rail, U_symbol* position) {
  K_table* table = nullptr;
  U_array* rows = scriptRows(show_, &table);
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row || row->valAtKey(S::position.get()).toSymbol() != position) continue;
    int32_t r = 0, p = 0;
    // The first event on the rail settles its type. A rail without events in this position has
    // none, which leaves the drag label empty and makes releasePinOnPin do nothing.
    if (railAndPinOfRow(row, &r, &p) && r == rail)
      return Vey_exportRows::moduleTypeOfRow(row, railReading_.defaultModuleType);
  }
  return nullptr;
}

// ---- Starts and moves --------------------------------------------------------------------

void Vey_siteLayoutGui::startTubeDrag(const Vey_layoutHit& hit, Vey_siteLayoutViewState* s) {
  U_map* event = eventInTube(s->positionFilter_, rackNumberOfLayoutRow(hit.sid), hit.tube);
  // An empty tube starts no drag, and the earlier operation is left as it was.
  if (!event) return;
  op_ = Vey_layoutOperation();
  enterMode(8);
  op_.label = cut(textAt(event, S::pinAddress.get()));
  setDragLabel(op_.label.c_str());
  op_.sourceA = hit.sid;
  op_.sourceB = hit.tube;
  // The target starts as the source tube, so a release without a move finds the same event twice
  // and writes nothing.
  op_.targetA = hit.tube;
  op_.targetB = hit.sid;
  op_.pressPoint = hit.point;
  updateDragFields(s, hit.point);
  redraw();
}

void Vey_siteLayoutGui::startPinDrag(const Vey_layoutHit& hit, bool allRacked, Vey_siteLayoutViewState* s) {
  op_ = Vey_layoutOperation();
  // Mode 10 drags racked events towards another pin, mode 9 an unracked one towards a tube;
  // wiringStep picks its hit test by this.
  enterMode(allRacked ? 10 : 9);
  op_.sourceA = hit.rail;
  op_.sourceB = hit.pin;
  if (U_symbol* type = moduleTypeOfRail(hit.rail, s->positionFilter_); type && railReading_.catalogue) {
    const char16_t* rat = railReading_.catalogue->railAddressTemplate(railReading_.customTemplate,
                                                                      railReading_.defaultModuleType, type, false);
    if (rat) op_.label = cut(Vey_functions::formatPinNumber(hit.pin, rat));
  }
  setDragLabel(op_.label.c_str());
  updateDragFields(s, worldOf(lastCursor_, *s));
  redraw();
}

void Vey_siteLayoutGui::wiringStep(Point c, Point size, Vey_siteLayoutViewState* s) {
  // Scrolling comes first because it is handed the view state, and the world point below must be
  // read from the state it leaves.
  autoScroll(c, size, s);
  const Point p = worldOf(clampedCursor(c, size), *s);
  const int32_t oldA = op_.targetA, oldB = op_.targetB;
  if (dragMode_ == 10) {
    const Vey_layoutHit hit = hitTestLayout(c, size, *s, true);
    if (hit.kind == 6) {
      op_.targetA = hit.rail;
      op_.targetB = hit.pin;
      op_.pressPoint = worldOf(hit.pinPoint, *s);
    } else {
      // Off a target the fields fall back to -1, so a release cannot use the last one passed over.
      op_.targetA = op_.targetB = -1;
      op_.pressPoint = {};
    }
    U_LOG(u"update dragging Racked pin from rail ~p ~p", U_val(op_.pressPoint.x), U_val(op_.pressPoint.y));
  } else {
    const Vey_layoutHit hit = hitTestLayout(c, size, *s, false);
    if (hit.kind == 2) {
      op_.targetA = hit.tube;
      op_.targetB = hit.sid;
      op_.pressPoint = hit.point;
    } else {
      op_.targetA = op_.targetB = -1;
      op_.pressPoint = {};
    }
  }
  updateDragFields(s, p);
  // Sounds once on entering a new target, not while staying on it or leaving it.
  if ((op_.targetA != oldA || op_.targetB != oldB) && op_.targetA != -1) sound(S::hoverOn.get());
  redraw();
}

// ---- Releases ----------------------------------------------------------------------------

void Vey_siteLayoutGui::releaseTubeDrag(U_symbol* position) {
  const int32_t sourceRack = rackNumberOfLayoutRow(op_.sourceA);
  const int32_t targetRack = op_.targetA != -1 ? rackNumberOfLayoutRow(op_.targetB) : 0;
  U_map* r = op_.sourceB != -1 ? eventInTube(position, sourceRack, op_.sourceB) : nullptr;
  // Both events are looked up before either is written: after the first write two rows would name
  // the same tube.
  U_map* e = op_.targetA != -1 ? eventInTube(position, targetRack, op_.targetA) : nullptr;
  K_table* table = nullptr;
  scriptRows(show_, &table);
  // Equal pointers cover a drop on the source tube and a drag with no event at either end.
  if (r == e || !table) return;
  K_tableChangeScope scope(table);
  K_rowStoreApi* store = table->rowStore();
  const int before = store->numUndoSteps();
  // An event from rack 2 tube 5 dropped on rack 3 tube 1 takes 3 and 1, and the one there takes 2
  // and 5. With no target the dragged event loses both values.
  if (r) store->setRowProps(r, rackAndTube(targetRack, op_.targetA, op_.targetA != -1).getMapZ(), false);
  if (e) store->setRowProps(e, rackAndTube(sourceRack, op_.sourceB, op_.sourceB != -1).getMapZ(), false);
  const int pushed = store->numUndoSteps() - before;
  if (pushed > 1) store->combineUndoSteps(uint32_t(pushed));
}

void Vey_siteLayoutGui::releasePinOnTube(U_symbol* position) {
  // A drop beside the tubes changes nothing here, unlike in releaseTubeDrag, which empties the
  // source tube.
  if (op_.targetB == -1) return;
  const int32_t rack = rackNumberOfLayoutRow(op_.targetB);
  U_val found = eventsOnPin(position, op_.sourceA, op_.sourceB, 1, true);
  U_map* e = found.length() ? found.getArrayZ()->mapAtIndexZ(0) : nullptr;
  U_map* o = eventInTube(position, rack, op_.targetA);
  K_table* table = nullptr;
  scriptRows(show_, &table);
  if (!e || !table) return;
  K_tableChangeScope scope(table);
  K_rowStoreApi* store = table->rowStore();
  const int before = store->numUndoSteps();
  // The tube's occupant gives up its rack and tube first, so the two events do not share it
  // between the writes.
  if (o && o != e) store->setRowProps(o, rackAndTube(0, 0, false).getMapZ(), false);
  store->setRowProps(e, rackAndTube(rack, op_.targetA, true).getMapZ(), false);
  const int pushed = store->numUndoSteps() - before;
  if (pushed > 1) store->combineUndoSteps(uint32_t(pushed));
}

void Vey_siteLayoutGui::releasePinOnPin(U_symbol* position) {
  const int32_t sourceRail = op_.sourceA, sourcePin = op_.sourceB;
  const int32_t targetRail = op_.targetA, targetPin = op_.targetB;
  if (targetPin == -1 || (targetRail == sourceRail && targetPin == sourcePin)) return;
  const Vey_firingCatalogue* catalogue = railReading_.catalogue;
  U_symbol* sourceType = moduleTypeOfRail(sourceRail, position);
  U_symbol* targetType = moduleTypeOfRail(targetRail, position);
  // Both rails need a known module type, so the target rail must already carry an event; the
  // target pin itself may be empty, and then the events just move.
  if (!catalogue || !sourceType || !targetType) return;
  const char16_t* sourceRat =
      catalogue->railAddressTemplate(railReading_.customTemplate, railReading_.defaultModuleType, sourceType, false);
  const char16_t* targetRat =
      catalogue->railAddressTemplate(railReading_.customTemplate, railReading_.defaultModuleType, targetType, false);
  if (!sourceRat || !targetRat) return;
  K_table* table = nullptr;
  U_array* rows = scriptRows(show_, &table);
  if (!rows || !table) return;
  // Both pins' rows first: rewriting one pin's rows must not make them read
  // as the other pin's.
  std::vector<std::pair<U_map*, U_val>> edits;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row || row->valAtKey(S::position.get()).toSymbol() != position) continue;
    int32_t r = 0, p = 0;
    if (!railAndPinOfRow(row, &r, &p)) continue;
    const bool onSource = r == sourceRail && p == sourcePin, onTarget = r == targetRail && p == targetPin;
    if (!onSource && !onTarget) continue;
    // Dragging rail 1 pin 3 onto rail 2 pin 7 sends each event on 1/3 to 2/7 and each on 2/7 to
    // 1/3, written in the template of the rail it goes to.
    const int32_t toRail = onSource ? targetRail : sourceRail, toPin = onSource ? targetPin : sourcePin;
    const char16_t* rat = onSource ? targetRat : sourceRat;
    edits.emplace_back(row,
                       U_val::newMap({U_val(S::railAddress.get()),
                                      U_val::newText(Vey_functions::formatRailNumber(uint64_t(toRail), rat).c_str()),
                                      U_val(S::pinAddress.get()),
                                      U_val::newText(Vey_functions::formatPinNumber(toPin, rat).c_str())}));
  }
  if (edits.empty()) return;
  K_tableChangeScope scope(table);
  K_rowStoreApi* store = table->rowStore();
  U_val changed = U_val::newArray(), props = U_val::newArray();
  // The two arrays run in step: the props at an index belong to the row at that index, and one
  // call writes them together.
  for (auto& [row, change] : edits) {
    changed.getArrayZ()->push(U_val(row));
    props.getArrayZ()->push(change);
  }
  store->setRowsProps(changed.getArrayZ(), props.getArrayZ(), false);
}
