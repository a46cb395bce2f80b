// Angles and flags of the selected events, and the name stem of the
// selected positions: each change is one undo record.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_angle_operations.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/positions/vey_session_geometry_support.h"
#include "app/show/vey_table_templates.h"

using namespace Vey_geometryEdits;

// Changes the three angles in place for one operation code; applyAngleOperation runs it once per
// selected row and stores the result. Ok means the code was known, and 1 means it was not and the
// angles are untouched, which the caller takes as a reason to skip the row. Only Straighten writes
// spin.
int applyAngleOperationToAngles(int code, double* pan, double* tilt, double* spin, bool aimable) {
  using namespace Vey_angleOperations;
  // Each turn is brought back to the half-turn range: Invert on a tilt of 100 gives 280, which
  // becomes -80.
  auto wrap = [](double d) { return U_math::wrapDegrees180(d); };
  switch (code) {
    case Mirror: *tilt = -*tilt; break;
    case Invert: *tilt = wrap(*tilt + 180); break;
    case Straighten:
      *pan = *tilt = *spin = 0;
      // This must follow the zeroing above: an aimable part ends with pan 90, tilt 0 and spin 0,
      // any other with all three at 0.
      if (aimable) *pan = 90;
      break;
    case RotateCakes180: *pan = wrap(*pan + 180); break;
    case Rotate90CounterClockwise: *pan = wrap(*pan + 90); break;
    case Rotate90Clockwise: *pan = wrap(*pan - 90); break;
    case Tilt5Clockwise: *tilt = wrap(*tilt - 5); break;
    case Tilt5CounterClockwise: *tilt = wrap(*tilt + 5); break;
    default: return 1;
  }
  return Ok;
}

namespace {

// The real at the key; 0 when missing or not a finite number.
double angleOf(U_map* row, U_symbol* key) {
  double v = 0;
  if (row->doubleAtKeyPermissive(key, &v) != Ok || !std::isfinite(v)) v = 0;
  return v;
}

// Zero is stored as no value.
U_val storedAngle(double v) { return v == 0 ? U_val() : U_val(v); }

// A null part or one without a type matches no name, so a cakes-only operation skips rows whose
// part is not found.
bool isPartType(U_map* part, const char16_t* name) {
  U_symbol* type = part ? part->symbolAtKey(S::partType.get()) : nullptr;
  return type && std::u16string_view(type->name_) == name;
}

}  // namespace

// Collects an edit for each row and writes them together at the end. Only an empty selection gives
// 1; when every row is skipped, by the cake filter or an unknown code, nothing is written and the
// result is still Ok.
int Vey_sessionChoreography::applyAngleOperation(int code, bool onlyCakes) {
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  RowEdits edits;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_map* part = nullptr;
    // A row whose part cannot be looked up still turns, as a part that is neither a cake nor
    // aimable.
    if (!core_.show() || core_.show()->parts().partRowOfRow(row, &part) != Ok) part = nullptr;
    if (onlyCakes && !isPartType(part, u"cake")) continue;
    double pan = angleOf(row, S::pan.get()), tilt = angleOf(row, S::tilt.get()), spin = angleOf(row, S::spin.get());
    const bool aimable = part && Vey_functions::isAimablePartType(part->symbolAtKey(S::partType.get()));
    if (applyAngleOperationToAngles(code, &pan, &tilt, &spin, aimable) != Ok) continue;
    // All three angles are written whichever one changed, so a stored 0 or unreadable angle is
    // cleared on the way.
    edits.add(row, U_val::newMap({S::pan.get(), storedAngle(pan), S::tilt.get(), storedAngle(tilt), S::spin.get(),
                                  storedAngle(spin)}));
  }
  if (!edits.empty()) edits.write(core_.rowStore(), core_.table());
  return Ok;
}

int Vey_sessionChoreography::setAddressFlagsOfSelected(int32_t mask, bool set) {
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  RowEdits edits;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    int32_t flags = intOf(row, S::addressFlags.get());
    // Bits outside the mask keep their value: flags 5 with mask 4 cleared gives 1. If no bit is
    // left, the row stores no value instead of 0.
    flags = set ? (flags | mask) : (flags & ~mask);
    edits.add(row, U_val::newMap(S::addressFlags.get(), flags == 0 ? U_val() : U_val(flags)));
  }
  if (!edits.empty()) edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// Narrows the stem to the prefix shared by the names read so far, then trims its tail: "Pos-01"
// and "Pos-02" share "Pos-0", which becomes "Pos".
U_val Vey_sessionChoreography::selectedPositionsNameStem() {
  if (core_.kind() != Vey_tables::KindPositions) return U_val::newText(u"");
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  std::u16string_view stem;
  uint32_t count = 0;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* name = row ? row->symbolAtKey(S::position.get()) : nullptr;
    // One selected row without a name empties the whole result, as does a name of 100 or more
    // UTF-16 units below.
    if (!name) return U_val::newText(u"");
    std::u16string_view text(name->name_);
    if (count == 0) {
      stem = text;
    } else {
      size_t k = 0;
      while (k < stem.size() && k < text.size() && stem[k] == text[k]) ++k;
      stem = stem.substr(0, k);
    }
    if (text.size() >= 100) return U_val::newText(u"");
    ++count;
  }
  if (count == 0) return U_val::newText(u"");
  // A single name is returned whole, with its trailing digits: "Pos-01" stays "Pos-01".
  if (count == 1) return U_val::newText(stem.data(), int(stem.size()));
  // Never end inside a surrogate pair; a broken pair gives nothing.
  if (!stem.empty() && stem.back() >= 0xD800 && stem.back() <= 0xDBFF) stem.remove_suffix(1);
  for (size_t k = 0; k < stem.size(); ++k) {
    const char16_t c = stem[k];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (k + 1 >= stem.size() || stem[k + 1] < 0xDC00 || stem[k + 1] > 0xDFFF) return U_val::newText(u"");
      ++k;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return U_val::newText(u"");
    }
  }
  while (!stem.empty() && ((stem.back() >= u'0' && stem.back() <= u'9') || stem.back() == u'-' || stem.back() == u'_'))
    stem.remove_suffix(1);
  return U_val::newText(stem.data(), int(stem.size()));
}

// Takes each position once, gathers the places its stored items occupy, then places the new rows
// one by one. The rows are changed directly, with no undo record, since they are not in the table
// yet.
int Vey_sessionChoreography::spreadNewLayoutItemsApart(U_array* newRows) {
  U_array* stored = core_.rowStore() ? core_.rowStore()->rows() : nullptr;
  std::vector<U_symbol*> done;
  for (uint32_t i = 0; newRows && i < newRows->length(); ++i) {
    U_map* first = newRows->mapAtIndexZ(i);
    U_symbol* position = first ? first->symbolAtKey(S::position.get()) : nullptr;
    if (!position) break;
    if (std::find(done.begin(), done.end(), position) != done.end()) continue;
    done.push_back(position);
    std::vector<U_dvec3> occupied;
    for (uint32_t k = 0; stored && k < stored->length(); ++k) {
      U_map* row = stored->mapAtIndexZ(k);
      if (row && row->symbolAtKey(S::position.get()) == position && row->arrayAtKey(S::coordinates.get()))
        occupied.push_back(coordinatesOf(row));
    }
    // Starting at i loses nothing: an earlier row at this position would have put it in the done
    // list.
    for (uint32_t j = i; j < newRows->length(); ++j) {
      U_map* row = newRows->mapAtIndexZ(j);
      if (!row || row->symbolAtKey(S::position.get()) != position || !row->arrayAtKey(S::coordinates.get())) continue;
      U_dvec3 p = coordinatesOf(row);
      if (!finite(p)) continue;
      auto near = [&] {
        for (const U_dvec3& o : occupied)
          if ((p - o).length() <= 0.05) return true;
        return false;
      };
      // near reads p by reference, so it tests each new place. With a stored item at z 0 and two
      // new ones there too, the first goes to 0.25 and the second to 0.5. The step limit ends the
      // loop even for a coordinate so large that adding 0.25 no longer changes it.
      for (int step = 0; step < 100000 && near(); ++step) p.z += 0.25;
      occupied.push_back(p);
      row->setAtKey(U_val(S::coordinates.get()), Vey_functions::newArrayFromPoint(p));
    }
  }
  return Ok;
}
