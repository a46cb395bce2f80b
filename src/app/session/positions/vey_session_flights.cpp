// Flights and chains of copies: every selected event of the script table
// gets a number of copies, each one step of time and angles on from the one
// before, optionally bound with the event into a new chain and fanned out
// among themselves. The copies come from the table's own copy of the event,
// inserted as a paste would insert them; the copy is made in the program,
// so the system clipboard keeps whatever the user had there. One undo step.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/session/timing/vey_session_timing_support.h"
#include "app/show/vey_table_templates.h"
#include "k/files/k_file.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

using namespace Vey_timingSupport;

namespace {

// The most copies one event gets.
constexpr int32_t kMaxCopies = 100;

// A step that is not finite counts as none.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }

// The cell of the header that names the key's column, and that column; false
// when the header names no such column.
bool cellAndColumnOf(U_array* keys, U_array* columns, U_symbol* key, uint32_t* cell, uint32_t* column) {
  for (uint32_t i = 0; keys && i < keys->length(); ++i) {
    U_val k = keys->valAtIndex(i);
    U_val c = columns ? columns->valAtIndex(i) : U_val();
    if (k.isSymbol() && k.getSymbolZ() == key && c.isInt() && c.getIntZ() >= 0) {
      *cell = i;
      *column = uint32_t(c.getIntZ());
      return true;
    }
  }
  return false;
}

}  // namespace

int Vey_sessionChoreography::offsetCopiedEventRows(U_array* cellRows, bool intoChain, int32_t chainNumber,
                                                   double timeStep, double panStep, double tiltStep, double spinStep) {
  if (!core_.table() || !cellRows || cellRows->length() < 2 || !cellRows->valAtIndex(0).isArray()) return 1;
  U_array* header = cellRows->arrayAtIndexZ(0);
  U_val keys(false, core_.table()->newColumnKeysFromNames(header));
  U_val columns(false, core_.table()->newColumnIndexesFromNames(header));
  U_symbol* const needed[] = {S::chainRef.get(), S::actionTime.get(), S::pan.get(), S::tilt.get(), S::spin.get()};
  uint32_t cell[5] = {}, column[5] = {};
  for (int k = 0; k < 5; ++k)
    if (!cellAndColumnOf(keys.getArrayZ(), columns.getArrayZ(), needed[k], &cell[k], &column[k])) return 1;
  timeStep = finiteOrZero(timeStep);
  const double ms = timeStep >= 0 ? std::min(std::floor(timeStep * 1000 + 0.5), double(INT32_MAX)) : 0;
  const int64_t u = int64_t(ms);
  const double angleSteps[3] = {finiteOrZero(panStep), finiteOrZero(tiltStep), finiteOrZero(spinStep)};
  auto read = [&](U_array* row, int k) {
    const char16_t* text = cell[k] < row->length() ? K_file::fieldText(row->valAtIndex(cell[k])) : nullptr;
    return core_.table()->cellValueFromText(nullptr, column[k], text ? text : u"", S::kw_defaultIfInvalid.get());
  };
  for (uint32_t r = 1; r < cellRows->length(); ++r) {
    U_array* row = cellRows->valAtIndex(r).isArray() ? cellRows->arrayAtIndexZ(r) : nullptr;
    if (!row) continue;
    if (intoChain) core_.rowInsertion().setCellFromValue(U_val(chainNumber), row, cell[0], column[0]);
    if (u != 0) {
      U_val time = read(row, 1);
      int64_t t = time.isInt() ? time.getIntZ() : 0;
      core_.rowInsertion().setCellFromValue(U_val(int32_t(std::min<int64_t>(t + u, INT32_MAX))), row, cell[1],
                                            column[1]);
    }
    for (int a = 0; a < 3; ++a) {
      if (angleSteps[a] == 0) continue;
      double value = 0;
      if (!finiteNumber(read(row, 2 + a), &value)) value = 0;
      core_.rowInsertion().setCellFromValue(U_val(value + angleSteps[a]), row, cell[2 + a], column[2 + a]);
    }
  }
  return Ok;
}

int Vey_sessionChoreography::duplicateIntoFlights(int32_t count, bool intoChain, double timeStep, double panStep,
                                                  double tiltStep, double spinStep, double angleInterval, bool fan,
                                                  bool leaveOnlyTheCopiesSelected) {
  if (core_.kind() != Vey_tables::KindScript || count < 1 || !core_.rowStore() || !core_.table()) return 1;
  U_val selected(false, core_.selectedRows());
  U_array* events = selected.getArrayZ();
  if (!events || events->length() == 0) return 1;
  angleInterval = finiteOrZero(angleInterval);
  K_tableChangeScope scope(core_.table());
  const int before = core_.rowStore()->numUndoSteps();
  {
    Vey_undoStepScope step(core_.rowStore());
    U_val used(false, intoChain ? core_.timing().newUsedChainRefMap() : nullptr);
    U_val restore = U_val::newMap();
    for (uint32_t e = 0; e < events->length(); ++e) {
      U_map* event = events->mapAtIndexZ(e);
      if (!event) continue;
      const int32_t sid = sidOf(event);
      core_.rowStore()->unselectAllRows();
      core_.rowStore()->selectRow(event);
      if (!leaveOnlyTheCopiesSelected) restore.getMapZ()->setAtKey(sid, U_val(true));
      U_val flight = U_val::newMap();
      flight.getMapZ()->setAtKey(sid, U_val(true));
      U_val copied = core_.clipboard().newCopiedTextTable(true, false);
      U_array* cells = copied.isArray() ? copied.getArrayZ() : nullptr;
      if (!cells || cells->length() < 2) {
        core_.clipboard().logEmptyCopy(cells);
        continue;
      }
      int32_t chain = 0;
      if (intoChain) {
        chain = Vey_functions::firstFreeIndex(used.getMapZ());
        used.getMapZ()->setAtKey(chain, U_val(true));
        U_val props = U_val::newMap(S::chainRef.get(), U_val(chain));
        core_.rowStore()->setRowProps(event, props.getMapZ(), true);
      }
      // The chain keeps its number in every copy; any other chain of the
      // copies is renumbered, the same for all of them.
      U_val chainMap = U_val::newMap();
      chainMap.getMapZ()->setAtKey(chain, U_val::newFormatted(u"~p", U_val(chain)));
      // Copy k is the copied rows offset k times; all copies go in as one
      // insertion, which renumbers alike what one chain map renumbers.
      U_val copies = U_val::newArray(U_val(false, cells->arrayAtIndexZ(0)->newClone()));
      for (int32_t k = 0; k < count; ++k) {
        offsetCopiedEventRows(cells, intoChain, chain, timeStep, panStep, tiltStep, spinStep);
        for (uint32_t r = 1; r < cells->length(); ++r) copies.push(U_val(false, cells->arrayAtIndexZ(r)->newClone()));
      }
      core_.rowInsertion().insertRows(copies.getArrayZ(), false, true, false, false, true, chainMap.getMapZ(), 0, 0,
                                      nullptr, true, true, false, false);
      U_array* rows = core_.rowStore()->rows();
      for (uint32_t i = 0; rows && i < rows->length(); ++i) {
        U_map* row = rows->mapAtIndexZ(i);
        if (!row || !K_rowStoreApi::isPlainRowSelected(row)) continue;
        restore.getMapZ()->setAtKey(sidOf(row), U_val(true));
        flight.getMapZ()->setAtKey(sidOf(row), U_val(true));
      }
      if (fan && angleInterval != 0) {
        core_.rowStore()->unselectAllRows();
        core_.rowStore()->setRowsWithSidsSelected(flight.getMapZ(), true);
        U_val options =
            U_val::newArray({U_val(S::kw_byFlights.get()), U_val(S::kw_angleInterval.get()), U_val(angleInterval)});
        fanOut(options.getArrayZ());
      }
    }
    core_.rowStore()->unselectAllRows();
    core_.rowStore()->setRowsWithSidsSelected(restore.getMapZ(), true);
  }
  core_.table()->invalidate(1, false, true);
  return core_.rowStore()->numUndoSteps() > before ? Ok : 1;
}

int Vey_sessionChoreography::duplicateIntoFlights(U_array* options) {
  int32_t count = 1;
  U_val v;
  double number = 0;
  if (valueAfter(options, S::kw_devicesPerFlightOrChain.get(), &v) == Ok && finiteNumber(v, &number)) {
    if (number <= 1) return 1;
    count = int32_t(std::min<double>(std::floor(number) - 1, kMaxCopies));
  }
  double timeStep = 0, angleInterval = 0, pan = 0, tilt = 0, spin = 0;
  if (valueAfter(options, S::kw_timeInterval.get(), &v) == Ok && finiteNumber(v, &timeStep) && timeStep < 0) return 1;
  const bool fan = valueAfter(options, S::kw_angleInterval.get(), &v) == Ok && finiteNumber(v, &angleInterval);
  if (valueAfter(options, S::kw_pan.get(), &v) == Ok) finiteNumber(v, &pan);
  if (valueAfter(options, S::kw_tilt.get(), &v) == Ok) finiteNumber(v, &tilt);
  if (valueAfter(options, S::kw_spin.get(), &v) == Ok) finiteNumber(v, &spin);
  return duplicateIntoFlights(count, hasKeyword(options, S::kw_intoChain.get()), timeStep, pan, tilt, spin,
                              angleInterval, fan, hasKeyword(options, S::kw_leaveOnlyTheCopiesSelected.get()));
}
