// Sequences: the selected groups of the script table (or the events of each
// flight) fire one after another at a fixed step in a chosen order, and
// optionally become one chain (one per flight). The whole change, the
// snapping to the timeline's grid included, is one undo step.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/chains/vey_event_grouping.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/timing/vey_retime_math.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/session/timing/vey_session_timing_support.h"
#include "app/show/vey_per_show_settings.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_functions.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

using namespace Vey_timingSupport;

namespace {

// The pattern code of a :pattern symbol; 0 keeps the order.
int patternCode(const U_val& pattern) {
  // A pattern that is no symbol counts as first to last, while an unknown symbol gives 0. Both
  // leave the groups as they are, since orderGroupsByPattern reorders only from code 2 up.
  if (!pattern.isSymbol()) return 1;
  U_symbol* p = pattern.getSymbolZ();
  return p == S::firstToLast.get()       ? 1
         : p == S::lastToFirst.get()     ? 2
         : p == S::centerToOutside.get() ? 3
         : p == S::outsideToCenter.get() ? 4
                                         : 0;
}

// A new one-row group per row of the groups, in order.
U_array* newSingleEventGroups(U_array* groups) {
  U_array* out = new U_array;
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; group && i < group->length(); ++i) {
      U_array* single = new U_array;
      single->push(group->valAtIndex(i));
      out->pushArray(single);
      // The outer array keeps the group alive, so only the local reference is dropped here.
      U_array::release(single);
    }
  }
  return out;
}

// The whole milliseconds of an integer or real time; false for anything
// else (a real beyond the 32-bit range counts as none).
bool wholeActionTime(U_map* row, int32_t* out) {
  U_val v = row ? row->valAtKey(S::actionTime.get()) : U_val();
  if (v.isInt()) {
    *out = v.getIntZ();
    return true;
  }
  double d = 0;
  // The range is tested before the cast because converting a double outside the 32-bit range is
  // undefined in C++. Truncation goes towards zero: 1999.9 becomes 1999 and -0.5 becomes 0.
  if (!finiteNumber(v, &d) || std::trunc(d) < INT32_MIN || std::trunc(d) > INT32_MAX) return false;
  *out = int32_t(std::trunc(d));
  return true;
}

// Each row of the group takes the time at the step (plus its chain offset,
// or with a chain number that number and no offset).
void placeGroup(TimeEdits* edits, U_array* group, int64_t time, U_map* offsets, int32_t chain) {
  // Nothing is written to the rows here; the times collect in edits until the caller writes them
  // together.
  for (uint32_t i = 0; group && i < group->length(); ++i) {
    U_map* row = group->mapAtIndexZ(i);
    if (!row) continue;
    if (chain > 0) {
      edits->setWith(row, time, S::chainRef.get(), U_val(int(chain)));
      continue;
    }
    // Offsets are looked up by the row's sid. A row without an integer entry, or a null map, takes
    // the step's time unchanged.
    U_val offset = offsets ? offsets->valAtKey(U_val(sidOf(row))) : U_val();
    edits->set(row, time + (offset.isInt() ? offset.getIntZ() : 0));
  }
}

// The next free chain number, marked used.
int32_t takeChainNumber(U_map* used) {
  const int32_t n = Vey_functions::firstFreeIndex(used);
  // Marking the number at once makes the next call return another one, which is what keeps the
  // chains of several flights apart.
  used->setAtKey(n, U_val(true));
  return n;
}

}  // namespace

// Rows without a usable time are skipped. If none has one, the result is 1 and the outputs are
// left untouched, so the caller must supply its own defaults.
int Vey_sessionTiming::earliestAndLatestActionTimes(int32_t* outEarliest, int32_t* outLatest, U_array* rows,
                                                    bool chainLeadersOnly) {
  U_array* leaders = nullptr;
  U_array* followers = nullptr;
  if (chainLeadersOnly && rows) Vey_functions::splitChainLeadersAndFollowers(rows, &leaders, &followers);
  U_array* walked = chainLeadersOnly ? leaders : rows;
  bool any = false;
  int32_t low = 0, high = 0;
  for (uint32_t i = 0; walked && i < walked->length(); ++i) {
    int32_t t = 0;
    if (!wholeActionTime(walked->mapAtIndexZ(i), &t)) continue;
    low = any ? std::min(low, t) : t;
    high = any ? std::max(high, t) : t;
    any = true;
  }
  if (leaders) U_array::release(leaders);
  if (followers) U_array::release(followers);
  if (!any) return 1;
  *outEarliest = low;
  *outLatest = high;
  return Ok;
}

// Reorders the array in place. Codes 0 and 1 change nothing, 2 reverses, 3 and 4 merge groups from
// opposite ends into pairs. After 3 or 4 the array is shorter, so its length must be read again:
// five groups become three.
int Vey_sessionTiming::orderGroupsByPattern(U_array* groups, int code) {
  if (code < 0 || code > 4) return 1;
  if (!groups || code <= 1) return Ok;
  const uint32_t n = groups->length();
  U_array* ordered = new U_array;
  if (code == 2) {
    for (uint32_t i = n; i-- > 0;) ordered->push(groups->valAtIndex(i));
  } else {
    // Both groups of a pair go into one array so that they get the same step time. Groups A B C D
    // E give AE, BD, and then C alone from the odd middle.
    for (uint32_t i = 0; i < n / 2; ++i) {
      U_array* pair = new U_array;
      for (uint32_t side : {i, n - 1 - i}) {
        U_array* group = groups->arrayAtIndexZ(side);
        for (uint32_t k = 0; group && k < group->length(); ++k) pair->push(group->valAtIndex(k));
      }
      ordered->pushArray(pair);
      U_array::release(pair);
    }
    if (n % 2) ordered->push(groups->valAtIndex(n / 2));
    // Centre to outside is the same pairing backwards: C, BD, AE.
    if (code == 3) {
      U_array* reversed = new U_array;
      for (uint32_t i = ordered->length(); i-- > 0;) reversed->push(ordered->valAtIndex(i));
      U_array::release(ordered);
      ordered = reversed;
    }
  }
  // The ordered array holds its own references to the groups, so emptying the original first
  // doesn't lose them.
  groups->setLength(0);
  for (uint32_t i = 0; i < ordered->length(); ++i) groups->push(ordered->valAtIndex(i));
  U_array::release(ordered);
  return Ok;
}

// Replaces the groups in the caller's array by one group per row, keeping the row order;
// orderGroupsByPattern can then pair single events.
void Vey_sessionTiming::splitGroupsIntoSingleEvents(U_array* groups) {
  if (!groups) return;
  U_array* singles = newSingleEventGroups(groups);
  groups->setLength(0);
  for (uint32_t i = 0; i < singles->length(); ++i) groups->push(singles->valAtIndex(i));
  U_array::release(singles);
}

// The caller owns the returned map and must release it; newUsedChainNumbersMap hands it over in a
// U_val instead.
U_map* Vey_sessionTiming::newUsedChainRefMap() {
  U_map* used = new U_map;
  addUsedChainRefs(used);
  return used;
}

// Walks every row of the store, not just the selected ones, so a new chain can't take a number
// that an unselected row already uses. Rows whose chain value isn't a strict integer add nothing.
void Vey_sessionTiming::addUsedChainRefs(U_map* into) {
  U_array* rows = core_.rowStore() ? core_.rowStore()->rows() : nullptr;
  for (uint32_t i = 0; into && rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t chain = 0;
    if (row && row->valAtKey(S::chainRef.get()).intStrict(&chain) == Ok) into->setAtKey(chain, U_val(true));
  }
}

U_val Vey_sessionTiming::newUsedChainNumbersMap() { return U_val(false, newUsedChainRefMap()); }

int Vey_sessionTiming::makeIntoSequence(U_array* options) {
  if (core_.kind() != Vey_tables::KindScript || !options) return 1;
  // The scope has to stay open until the function returns, since the snapping at the end writes
  // after the main edits.
  Vey_undoStepScope step(core_.rowStore());
  const bool grouping = booleanAfter(options, S::kw_grouping.get(), true);
  const bool byFlights = hasKeyword(options, S::kw_byFlights.get());
  const bool intoChain = hasKeyword(options, S::kw_intoChain.get());
  const bool snap = hasKeyword(options, S::kw_alignToSnapToFps.get());
  U_val pattern(S::firstToLast.get()), positionOrder, interval;
  valueAfter(options, S::kw_pattern.get(), &pattern);
  if (valueAfter(options, S::kw_positionOrderMap.get(), &positionOrder) != Ok || !positionOrder.isMap())
    positionOrder = U_val();
  double seconds = 0;
  // A missing or unusable interval becomes 0, which puts all groups, or all events of a flight, at
  // one time.
  if (valueAfter(options, S::kw_timeInterval.get(), &interval) != Ok || !finiteNumber(interval, &seconds)) seconds = 0;
  const int code = patternCode(pattern);

  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  U_val groups(false, byFlights ? Vey_eventGrouping::groupEventsIntoFlights(rows, false, positionOrder)
                                : Vey_eventGrouping::groupEventsByPositionAnglesTime(rows, !grouping, !grouping,
                                                                                     !grouping, false, positionOrder));
  U_array* list = groups.getArrayZ();
  if (!list || list->length() == 0) return 1;
  int32_t earliest = 0, latest = 0;
  // Chain leaders alone set the span. When none of them has a usable time, the sequence starts at
  // 0.
  if (earliestAndLatestActionTimes(&earliest, &latest, rows, true) != Ok) earliest = latest = 0;

  if (byFlights) {
    // Each flight becomes its own list of one-event groups.
    for (uint32_t f = 0; f < list->length(); ++f) {
      // The flight is wrapped as the only element of a new array, because the split expects an
      // array of groups and would otherwise take the flight's rows for groups.
      U_val events = U_val::newArray(list->valAtIndex(f));
      splitGroupsIntoSingleEvents(events.getArrayZ());
      orderGroupsByPattern(events.getArrayZ(), code);
      list->setAtIndex(f, events);
    }
  } else {
    orderGroupsByPattern(list, code);
  }
  // Without an interval from 0 to below 600 seconds, the sequence covers the leaders' present span
  // plus 50 ms per gap. Five groups over 1000 ms get a length of 1000 + 4 * 50 = 1200, so a step
  // of 300. Flights don't use the extra and step by 50 ms.
  int64_t stepMs = 50, extra = int64_t(latest) - earliest;
  if (seconds >= 0 && seconds < 600) {
    stepMs = int64_t(std::floor(seconds * 1000 + 0.5));
    extra = 0;
  }
  const uint32_t n = list->length();
  U_map* offsets = Vey_functions::newChainOffsetsMap(rows);
  // The map exists only for chains, and takeChainNumber is called only under the same condition.
  U_val used(false, intoChain ? newUsedChainRefMap() : nullptr);
  const int32_t sequenceChain = intoChain && !byFlights ? takeChainNumber(used.getMapZ()) : 0;
  TimeEdits edits(S::actionTime.get());
  // Length is the step times the number of gaps, not of groups: three groups at 250 ms from 1000
  // have length 500 and land on 1000, 1250 and 1500.
  Vey_retimeMath::StepSpread spread(n, earliest, extra + stepMs * (int64_t(n) - 1));
  for (uint32_t g = 0; g < n; ++g) {
    U_array* group = list->arrayAtIndexZ(g);
    if (!byFlights) {
      placeGroup(&edits, group, spread.time, offsets, sequenceChain);
      // The time is read before advancing, so the first group stays at the start.
      spread.advance();
      continue;
    }
    const uint32_t j = group ? group->length() : 0;
    U_array* firstEvent = j ? group->arrayAtIndexZ(0) : nullptr;
    int32_t start = 0;
    // A flight starts at the time of the first row in its first group after the pattern was
    // applied, so the pattern affects the start as well as the order. Without a usable time it
    // starts at 0.
    if (!firstEvent || !wholeActionTime(firstEvent->mapAtIndexZ(0), &start)) start = 0;
    const int32_t chain = intoChain ? takeChainNumber(used.getMapZ()) : 0;
    // The spread counts the groups left after pairing: a flight of five events, paired from both
    // ends, has three steps.
    Vey_retimeMath::StepSpread inner(j, start, j ? stepMs * (int64_t(j) - 1) : 0);
    for (uint32_t e = 0; e < j; ++e) {
      placeGroup(&edits, group->arrayAtIndexZ(e), inner.time, offsets, chain);
      inner.advance();
    }
  }
  if (offsets) U_map::release(offsets);
  // All times and chain numbers are written in one go after the loop, so the starts read above are
  // still the old ones. When the write fails, no snapping follows.
  if (edits.write(core_.rowStore(), core_.table()) != Ok) return 1;
  if (snap) alignSelectedTimesToSnapGrid();
  return Ok;
}

void Vey_sessionTiming::alignSelectedTimesToSnapGrid() {
  const Vey_perShowSettingsRecord* settings = nullptr;
  if (!core_.show() || core_.show()->settings().perShowSettings(&settings, nullptr) != Ok || !settings) return;
  const int unit = Vey_showFunctions::timeUnitCodeFromResolution(settings->timelineSnapToFps);
  int32_t count = 0;
  // With no unit or with milliseconds as the grid, the times stay as written.
  if (unit != Vey_showFunctions::TimeUnitNone && unit != Vey_showFunctions::TimeUnitMs)
    alignSelectedTimesToUnit(&count, unit, 2, false);
}
