// The timing operations of the script session: snapping to the timeline's
// resolution, aligning to frames or tenths, shifting, and retiming the
// selected events as units (reverse, shuffle, spread, stretch, align, merge
// and the curves), with the metrics the time-operation dialog shows. Every
// change is one undo step, snapping included.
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
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

using namespace Vey_timingSupport;
namespace R = Vey_retimeMath;

namespace {

// Upper bound, inclusive, for a span in either form: spanMs tests seconds against it after
// rounding, and spreadOutSelectedEvents tests text durations against it directly.
constexpr int64_t kOneDayMs = 86400000;

// A unit: rows that move together, its reference (earliest) row first.
using Unit = std::vector<U_map*>;
using Units = std::vector<Unit>;

// The part row of the event, or null.
U_map* partOf(U_map* parts, U_map* row) {
  // A part number that is not a symbol is never looked up, so such a row counts as having no part.
  U_val number = row->valAtKey(S::partNumber.get());
  return parts && number.isSymbol() ? parts->mapAtKey(number) : nullptr;
}

// The part's internalDelay; 1 when the part or its delay is missing.
int internalDelayOf(U_map* parts, U_map* row, int64_t* out) {
  // On failure *out is left as it was, so callers set their delay to 0 first and may then ignore
  // the result.
  U_map* part = partOf(parts, row);
  int32_t delay = 0;
  if (!part || part->intAtKeyPermissive(S::internalDelay.get(), &delay) != Ok) return 1;
  *out = delay;
  return Ok;
}

// The unit's start: the action time, or in event-time mode the time less
// the prefire (not below 0).
int64_t startOf(U_map* parts, U_map* row, bool eventTimes) {
  // With an action time of 5000 and an internalDelay of 1200, event-time mode gives 3800; a delay
  // of 6000 would give 0. When no delay can be read, both modes give the action time.
  int64_t t = actionTimeOf(row), delay = 0;
  if (eventTimes && internalDelayOf(parts, row, &delay) == Ok) t = std::max<int64_t>(0, t - delay);
  return t;
}

// A span in seconds as milliseconds, when it is a finite number, not
// negative and at most a day.
bool spanMs(const U_val& seconds, int64_t* out) {
  double s = 0;
  // The coarse 1e12 limit comes before the cast so that the rounded value fits an int64_t. The day
  // limit is tested after rounding, so 86400.0004 s still passes as 86400000 ms.
  if (!finiteNumber(seconds, &s) || s < 0 || s * 1000 > 1e12) return false;
  const int64_t ms = int64_t(std::round(s * 1000));
  if (ms > kOneDayMs) return false;
  *out = ms;
  return true;
}

// The first element of the row's group path that differs from the edit
// group at its index; undefined when there is none.
U_val subgroupOf(U_map* row, U_array* editGroup) {
  // With the edit group [A], the path [A, B, C] gives B, [X] gives X, and [A] gives undefined
  // because nothing lies below the edit group. A null edit group counts as empty, so the first
  // path element is the answer.
  U_array* group = row->arrayAtKey(S::n_group.get());
  const uint32_t e = editGroup ? editGroup->length() : 0;
  for (uint32_t i = 0; group && i < group->length(); ++i)
    if (i >= e || !(group->valAtIndex(i) == editGroup->valAtIndex(i))) return group->valAtIndex(i);
  return U_val();
}

// Retiming reads a unit's start and delay from its front row, so the earliest row has to stand
// there. The rotation moves only that row and keeps the order of the rest: starts of 300, 200, 100
// become 100, 300, 200. Among equal starts the first row wins.
void earliestFirst(Unit* unit, U_map* parts, bool eventTimes) {
  auto earliest = std::min_element(unit->begin(), unit->end(), [&](U_map* a, U_map* b) {
    return startOf(parts, a, eventTimes) < startOf(parts, b, eventTimes);
  });
  if (earliest != unit->begin()) std::rotate(unit->begin(), earliest, earliest + 1);
}

// One unit per subgroup under the edit group (first seen first), then the
// rows outside subgroups: a unit per chain and per unchained row. Applies
// only with two subgroups, or one and rows outside; false otherwise.
bool newGroupRetimeUnits(U_array* rows, U_array* editGroup, U_map* parts, bool eventTimes, Units* out) {
  // Both maps hold indexes into the vectors rather than pointers to units, because a unit can move
  // in memory when its vector grows.
  Units subgroups, others;
  U_map* subgroupIndex = new U_map;
  U_map* chainIndex = new U_map;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_val subgroup = subgroupOf(row, editGroup);
    int32_t chain = 0;
    // The subgroup is tested before the chain, so chain members inside a subgroup move with that
    // subgroup. Only rows without a usable subgroup are sorted by chain, where chain number 0
    // counts as unchained.
    if (U_map::isValidKey(subgroup)) {
      U_val at = subgroupIndex->valAtKey(subgroup);
      if (!at.isInt()) {
        at = U_val(int(subgroups.size()));
        subgroupIndex->setAtKey(subgroup, at);
        subgroups.emplace_back();
      }
      subgroups[size_t(at.getIntZ())].push_back(row);
    } else if (row->valAtKey(S::chainRef.get()).intPermissive(&chain) == Ok && chain != 0) {
      U_val at = chainIndex->valAtKey(U_val(chain));
      if (!at.isInt()) {
        at = U_val(int(others.size()));
        chainIndex->setAtKey(chain, at);
        others.emplace_back();
      }
      others[size_t(at.getIntZ())].push_back(row);
    } else {
      others.push_back({row});
    }
  }
  U_map::release(subgroupIndex);
  U_map::release(chainIndex);
  // Two subgroups are enough, and so is one with rows outside it. A single subgroup alone, or no
  // subgroup at all, answers false with *out untouched, and the caller then groups the rows by
  // time and position instead.
  if (subgroups.size() < 2 && (subgroups.empty() || others.empty())) return false;
  for (Unit& unit : subgroups) earliestFirst(&unit, parts, eventTimes);
  for (Unit& unit : others) earliestFirst(&unit, parts, eventTimes);
  *out = std::move(subgroups);
  out->insert(out->end(), others.begin(), others.end());
  return true;
}

// The rows grouped by time, then position, then angles (each unit its own
// row with grouping off), chains whole.
Units groupedUnits(U_array* rows, bool grouping) {
  Units out;
  U_array* groups =
      Vey_eventGrouping::groupEventsByTimePositionAngles(rows, !grouping, !grouping, !grouping, false, U_val());
  // A missing group still yields a unit, an empty one, which retimeSelectedEvents refuses before
  // it reads any front row.
  for (uint32_t g = 0; groups && g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    Unit unit;
    for (uint32_t i = 0; group && i < group->length(); ++i)
      if (U_map* row = group->mapAtIndexZ(i)) unit.push_back(row);
    out.push_back(std::move(unit));
  }
  // The units keep plain row pointers and take no references, so they are for use only while the
  // caller holds the selected rows.
  if (groups) U_array::release(groups);
  return out;
}

// The longest duration among the unit's rows: the row's own, else its
// part's; 0 when none has one.
int64_t longestDuration(const Unit& unit, U_map* parts) {
  int64_t longest = 0;
  for (U_map* row : unit) {
    // The part is consulted only when the row's own value is no number. A row value that is a
    // number but not finite adds nothing and does not fall back to the part.
    U_val d = row->valAtKey(S::duration.get());
    if (!d.isNumber())
      if (U_map* part = partOf(parts, row)) d = part->valAtKey(S::duration.get());
    double v = 0;
    // The clamp comes before the cast, so a negative duration counts as 0 and a huge one cannot
    // overflow the conversion. Fractions of a millisecond are dropped.
    if (finiteNumber(d, &v)) longest = std::max(longest, int64_t(std::clamp(v, 0.0, 1e12)));
  }
  return longest;
}

// Position numbers by first appearance of the unit's first row's position,
// from 1; 0 without one.
std::vector<int32_t> positionNumbers(const Units& units) {
  // The result runs parallel to the units, so units without a position need an entry too. First
  // rows at positions A, B, none, A give 1, 2, 0, 1.
  std::vector<int32_t> out;
  U_map* numbers = new U_map;
  for (const Unit& unit : units) {
    U_val position = unit.front()->valAtKey(S::position.get());
    if (!position.isSymbol()) {
      out.push_back(0);
      continue;
    }
    U_val n = numbers->valAtKey(position);
    if (!n.isInt()) {
      // The length is read before the new key is stored, hence the 1 added for the first position.
      n = U_val(int(numbers->length()) + 1);
      numbers->setAtKey(position, n);
    }
    out.push_back(n.getIntZ());
  }
  U_map::release(numbers);
  return out;
}

// The seconds as text, "~p" of a real.
U_val secondsText(int64_t ms) { return U_val::newFormatted(u"~p", {U_val(double(ms) * 0.001)}); }

}  // namespace

// ---- Snapping and aligning ---------------------------------------------------------

int64_t Vey_sessionTiming::snapTimeToTimeline(int64_t ms) {
  const Vey_perShowSettingsRecord* settings = nullptr;
  if (!core_.show() || core_.show()->settings().perShowSettings(&settings, nullptr) != Ok || !settings) return ms;
  const int unit = Vey_showFunctions::timeUnitCodeFromResolution(settings->timelineSnapToFps);
  if (unit == Vey_showFunctions::TimeUnitNone || unit == Vey_showFunctions::TimeUnitMs) return ms;
  const int64_t offset = settings->offsetMs;
  // The grid is counted from the show's offset, which is added before rounding and taken off
  // afterwards. With tenths and an offset of 30, 1000 becomes 1030, rounds to 1000 and gives 970.
  // A time of 10 would end at -30 and is held at 0, so a result near the start may lie off the
  // grid.
  return std::max<int64_t>(0, Vey_showFunctions::roundMsToTimeUnit(std::max<int64_t>(0, ms + offset), unit) - offset);
}

U_val Vey_sessionTiming::adjustTimes(U_array* args) {
  const U_val error(S::error.get());
  // The event-time keyword wins when both are given; 0 means neither was given and leads to the
  // error below.
  const int mode = hasKeyword(args, S::kw_eventTimes.get()) ? 1 : hasKeyword(args, S::kw_effectTimes.get()) ? 2 : 0;
  struct UnitWord {
    U_symbol* word;
    int unit;
  };
  // The order of this table is the precedence: when several unit words are given, the first one
  // listed here is taken, not the first in the arguments.
  const UnitWord words[] = {{S::kw_hundredths.get(), 6},    {S::kw_tenths.get(), 5},
                            {S::kw_thirtyFps.get(), 1},     {S::kw_twentyNinePointNineSevenFps.get(), 2},
                            {S::kw_twentyFiveFps.get(), 3}, {S::kw_twentyFourFps.get(), 4}};
  int unit = 0;
  for (const UnitWord& w : words)
    if (!unit && hasKeyword(args, w.word)) unit = w.unit;
  if (!hasKeyword(args, S::kw_alignToResolution.get()) || !mode || !unit) return error;
  int32_t count = 0;
  if (alignSelectedTimesToUnit(&count, unit, mode, hasKeyword(args, S::kw_selectMissingChainRows.get())) != Ok)
    return error;
  return U_val(int(count));
}

int Vey_sessionTiming::alignSelectedTimesToUnit(int32_t* outCount, int unit, int mode, bool selectMissing) {
  // The count is cleared before any check, so a failing call reports 0 changed rows.
  if (outCount) *outCount = 0;
  if (core_.kind() != Vey_tables::KindScript || unit < 1 || unit > 7) return 1;
  Vey_undoStepScope step(core_.rowStore());
  // This has to come before selectedRows() is read below, or the rows it adds would be missing
  // from the alignment.
  if (selectMissing) core_.selection().selectMissingChainRows();
  const Vey_perShowSettingsRecord* settings = nullptr;
  const int64_t offset = core_.show() && core_.show()->settings().perShowSettings(&settings, nullptr) == Ok && settings
                             ? settings->offsetMs
                             : 0;
  U_map* parts = core_.show() ? core_.show()->tables().partNumbersMap() : nullptr;
  U_array* all = core_.rowStore()->rows();
  // The map is built from all rows of the store, not from the selection, so a selected follower is
  // recognised even when its leader is not selected.
  U_map* leaders = all ? Vey_functions::newChainLeaderSidMap(all) : nullptr;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  auto rounded = [&](int64_t ms) {
    return std::max<int64_t>(0, Vey_showFunctions::roundMsToTimeUnit(std::max<int64_t>(0, ms + offset), unit) - offset);
  };
  TimeEdits edits(S::actionTime.get());
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    const int32_t sid = sidOf(row);
    U_val leader = leaders ? leaders->valAtKey(U_val(sid)) : U_val();
    // Followers get no edit of their own here; only leaders and unchained events are rounded.
    if (leader.isInt() && leader.getIntZ() != sid) continue;
    const int64_t time = actionTimeOf(row);
    int64_t moved = 0;
    if (mode == 1) {
      // The row is the stored one: a chain's leader fires with no delay
      // inside the chain (as the table derives it), whatever delay the
      // stored row still holds; an unchained event's own delay counts.
      int64_t delay = 0;
      // The external delay is counted only when the part's delay could be read. Otherwise the
      // delay stays 0 and this mode rounds the action time itself.
      if (internalDelayOf(parts, row, &delay) == Ok && !leader.isInt()) delay += timeOf(row, S::externalDelay.get());
      // The firing time is rounded and the delay is added back. With tenths and no offset, an
      // action time of 5264 and a delay of 1234 fire at 4030, which rounds to 4000, so the action
      // time becomes 5234. A delay longer than the action time gives a firing time of 0.
      const int64_t base = delay < time ? time - delay : 0;
      moved = delay + rounded(base);
    } else {
      moved = rounded(time);
    }
    edits.set(row, moved);
  }
  if (leaders) U_map::release(leaders);
  if (edits.write(core_.rowStore(), core_.table()) != Ok) return 1;
  // Rows whose time was already right were never added to the edits, so they are not counted.
  if (outCount) *outCount = int32_t(edits.count());
  return Ok;
}

// ---- Shifting ------------------------------------------------------------------------

int Vey_sessionTiming::offsetSelectedTimes(int64_t delta, U_symbol* key, bool alignToSnapToFps) {
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0 || !key) return 1;
  // The scope lives until the method returns, so the alignment at the end falls into the same undo
  // step as the shift.
  Vey_undoStepScope step(core_.rowStore());
  TimeEdits edits(key);
  // Each row is held at 0 on its own, so a large negative delta can shrink gaps: -500 turns 300
  // and 900 into 0 and 400.
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i)) edits.set(row, delta + timeOf(row, key));
  if (edits.write(core_.rowStore(), core_.table()) != Ok) return 1;
  const Vey_perShowSettingsRecord* settings = nullptr;
  // The alignment runs after the write because it reads the stored times again. Mode 2 rounds
  // action times, whichever key was shifted. Its result is not passed on, so a shift that was
  // written answers Ok.
  if (alignToSnapToFps && core_.kind() == Vey_tables::KindScript && core_.show() &&
      core_.show()->settings().perShowSettings(&settings, nullptr) == Ok && settings) {
    const int unit = Vey_showFunctions::timeUnitCodeFromResolution(settings->timelineSnapToFps);
    int32_t count = 0;
    if (unit != Vey_showFunctions::TimeUnitNone && unit != Vey_showFunctions::TimeUnitMs)
      alignSelectedTimesToUnit(&count, unit, 2, false);
  }
  return Ok;
}

int Vey_sessionTiming::earliestSelectedValue(int32_t* out, U_symbol* key) {
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0 || !key) return 1;
  // -1 means that no integer has been found yet, so the first one found is taken as it is.
  int32_t earliest = -1;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t v = 0;
    if (row && row->valAtKey(key).intStrict(&v) == Ok && (earliest < 0 || v < earliest)) earliest = v;
  }
  *out = earliest;
  return Ok;
}

int Vey_sessionTiming::offsetTimes(U_array* args) {
  if (!args || args->length() == 0) return 1;
  // An integer is milliseconds as given and may be negative. Text is read in the show's time
  // format and therefore needs a show; any other value is refused.
  U_val first = args->valAtIndex(0);
  int64_t delta = 0;
  int32_t ms = 0;
  if (first.isInt()) {
    delta = first.getIntZ();
  } else if (isText(first) && core_.show() &&
             core_.show()->settings().readTimeInShowFormat(first.getWcsPermissive(), &ms) == Ok) {
    delta = ms;
  } else {
    return 1;
  }
  if (hasKeyword(args, S::kw_absolute.get())) {
    int32_t earliest = 0;
    if (delta < 0 || earliestSelectedValue(&earliest, S::actionTime.get()) != Ok) return 1;
    // The target becomes a distance from the earliest selected event: a target of 10000 with the
    // earliest at 4000 gives a delta of 6000, and all the selected rows move by it.
    delta -= earliest;
  }
  return offsetSelectedTimes(delta, S::actionTime.get(), hasKeyword(args, S::kw_alignToSnapToFps.get()));
}

// ---- Retiming ------------------------------------------------------------------------

int Vey_sessionTiming::retimeSelectedEvents(int code, const U_val& duration, double characteristic, double* outNumber,
                                            bool grouping, int pattern, bool alignToSnapToFps) {
  if (core_.kind() != Vey_tables::KindScript) return 1;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  Vey_undoStepScope step(core_.rowStore());
  // Codes 6 and 8 work on firing times. The starts then have the prefire taken off, and it is
  // added back when the edits are made.
  const bool eventTimes = code == 6 || code == 8;
  U_map* parts = core_.show() ? core_.show()->tables().partNumbersMap() : nullptr;

  Units units;
  bool groupUnits = false;
  if (code >= 5 && code <= 8) {
    U_array* editGroup = nullptr;
    // Without an edit group the subgroups are told apart by the first element of each row's group
    // path.
    if (core_.table()->filterEditGroup(&editGroup) != Ok) editGroup = nullptr;
    groupUnits = newGroupRetimeUnits(rows, editGroup, parts, eventTimes, &units);
  }
  if (!groupUnits) units = groupedUnits(rows, grouping);
  // Every unit must have a front row from here on; one empty unit refuses the whole operation
  // before any edit.
  for (const Unit& unit : units)
    if (unit.empty()) return 1;
  const uint32_t n = uint32_t(units.size());
  if (n == 0) return 1;

  R::Times starts(n);
  for (uint32_t i = 0; i < n; ++i) starts[i] = startOf(parts, units[i].front(), eventTimes);
  const bool together = std::all_of(starts.begin(), starts.end(), [&](int64_t s) { return s == starts[0]; });
  // With equal starts these codes have nothing to reorder, align or merge, so they return without
  // writing and without snapping. The spreading codes go on, because a given duration can still
  // pull such units apart.
  if (together && (code == 1 || code == 2 || (code >= 5 && code <= 8) || code == 12)) return Ok;
  const int64_t g = *std::min_element(starts.begin(), starts.end());
  const int64_t h = *std::max_element(starts.begin(), starts.end());
  std::vector<int64_t> durations;
  int64_t noGaps = 0;
  if (code == 9 || code == 10) {
    for (const Unit& unit : units) durations.push_back(longestDuration(unit, parts));
    // The last unit's duration is left out because the span runs from first start to last start.
    // Durations of 2000, 3000 and 1000 give 5000.
    for (uint32_t i = 0; i + 1 < n; ++i) noGaps += durations[i];
  }
  // Codes 10 and 11 only report a number and return before any edit, so the dialog can ask for
  // them without changing the show.
  if (code == 10) {
    if (outNumber) *outNumber = double(noGaps);
    return Ok;
  }
  if (code == 11) {
    if (!outNumber) return 1;
    *outNumber = pattern == 3 || pattern == 4 ? double((n + 1) / 2) : double(n);
    return Ok;
  }
  const int64_t t = h - g;
  int64_t given = 0;
  const bool hasSpan = spanMs(duration, &given);
  // Without a usable duration the present span is kept. The merge code reads the given value
  // instead, so for it a missing duration means a tolerance of 0 and not the whole span.
  const int64_t m = hasSpan ? given : t;
  // A stretch scales the present gaps, and when all starts are equal there is none to scale; the
  // units are spread evenly over the span instead.
  if (code == 4 && t == 0) code = 3;

  R::Times times;
  switch (code) {
    case 1: times = R::reversed(starts); break;
    case 2: times = R::shuffleUnitTimes(starts, positionNumbers(units)); break;
    case 3: times = R::spreadEvenly(n, g, m); break;
    case 4: times = n >= 2 ? R::stretch(starts, g, m, t) : starts; break;
    case 7:
    case 8: times = R::Times(n, h); break;
    case 9: times = R::spreadByDurations(durations, g, m); break;
    case 12: times = R::mergeNearlyEqualTimes(starts, hasSpan ? given : 0); break;
    case 13: times = R::spreadAccelerating(n, g, m, characteristic); break;
    case 14: times = R::spreadEaseInOut(n, g, m, characteristic); break;
    // Codes 5 and 6 arrive here and put all units at the earliest start. So would any code not
    // listed above.
    default: times = R::Times(n, g); break;
  }

  U_map* offsets = Vey_functions::newChainOffsetsMap(rows);
  TimeEdits edits(S::actionTime.get());
  for (uint32_t i = 0; i < n; ++i) {
    int64_t delay = 0;
    // If this fails the delay stays 0, which matches startOf, where nothing was taken off either.
    // For code 6, an action time of 5000 with a delay of 1200 starts at 3800; aligned to 3000 it
    // is written as 4200.
    if (eventTimes) internalDelayOf(parts, units[i].front(), &delay);
    for (U_map* row : units[i]) {
      if (groupUnits) {
        // All rows of a subgroup unit move by the same distance, so their spacing is kept. A unit
        // moving from 2000 to 500 takes its row at 2300 to 800. The delay is not needed here, as
        // it cancels out in the difference.
        edits.set(row, actionTimeOf(row) + times[i] - starts[i]);
        continue;
      }
      U_val offset = offsets ? offsets->valAtKey(U_val(sidOf(row))) : U_val();
      // Here rows get a new time instead of a shift: the unit's time plus the row's offset in its
      // chain. At a unit time of 4000, a follower with offset 250 lands on 4250, and a row without
      // an offset on 4000.
      edits.set(row, times[i] + delay + (offset.isInt() ? offset.getIntZ() : 0));
    }
  }
  if (offsets) U_map::release(offsets);
  if (edits.write(core_.rowStore(), core_.table()) != Ok) return 1;
  const Vey_perShowSettingsRecord* settings = nullptr;
  // The new times must be stored before this point, since the alignment reads them from the
  // selected rows. It stays inside the open undo step, and its result does not change the answer.
  if (alignToSnapToFps && core_.show() && core_.show()->settings().perShowSettings(&settings, nullptr) == Ok &&
      settings) {
    const int unit = Vey_showFunctions::timeUnitCodeFromResolution(settings->timelineSnapToFps);
    int32_t count = 0;
    if (unit != Vey_showFunctions::TimeUnitNone && unit != Vey_showFunctions::TimeUnitMs)
      alignSelectedTimesToUnit(&count, unit, 2, false);
  }
  return Ok;
}

U_val Vey_sessionTiming::spreadOutSelectedEvents(int code, U_array* args) {
  const U_val error(S::error.get()), ok(S::ok.get());
  if (code != 3 && code != 4 && code != 9 && code != 12 && code != 13 && code != 14) return error;
  // Left undefined when the first argument is no usable duration, which retimeSelectedEvents takes
  // as keeping the present span. A bad duration is therefore not an error.
  U_val duration;
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  int32_t ms = 0;
  int64_t checked = 0;
  if (isText(first)) {
    // Text is parsed to milliseconds, while retimeSelectedEvents expects seconds: 90000 is passed
    // on as 90.0.
    if (K_string::readMsGeneralStrict(&ms, first.getWcsPermissive()) == Ok && ms >= 0 && ms <= kOneDayMs)
      duration = U_val(double(ms) * 0.001);
  } else if (spanMs(first, &checked)) {
    duration = first;
  }
  double characteristic = 10;
  U_val c;
  // A missing, unreadable or infinite value leaves the default of 10; others are held between -10
  // and 10, so 25 becomes 10. Numbers and numeric text are both accepted.
  if (valueAfter(args, S::kw_characteristic.get(), &c) == Ok) {
    double v = 0;
    if (finiteNumber(c, &v) ||
        (isText(c) && K_string::readDoubleStrict(&v, c.getWcsPermissive()) == Ok && std::isfinite(v)))
      characteristic = std::clamp(v, -10.0, 10.0);
  }
  const bool grouping = booleanAfter(args, S::kw_grouping.get(), false);
  const bool snap = hasKeyword(args, S::kw_alignToSnapToFps.get());
  return retimeSelectedEvents(code, duration, characteristic, nullptr, grouping, 0, snap) == Ok ? ok : error;
}

U_val Vey_sessionTiming::formattedSelectionMetric(U_array* args) {
  const U_val error(S::error.get());
  if (core_.kind() != Vey_tables::KindScript) return error;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return error;
  if (hasKeyword(args, S::kw_noGapsDuration.get())) {
    double sum = 0;
    // Code 10 returns before any edit, so this only measures. The grouping option matters because
    // it decides which rows form a unit and so which durations are added up.
    if (retimeSelectedEvents(10, U_val(0.0), 10, &sum, booleanAfter(args, S::kw_grouping.get(), false), 0, false) != Ok)
      return error;
    return secondsText(int64_t(sum));
  }
  if (!hasKeyword(args, S::kw_timeOperationDuration.get())) return error;
  U_map* leaders = Vey_functions::newChainLeaderSidMap(rows);
  // The limits start crossed over, so if no row is counted low stays above high and the answer is
  // 0 instead of a meaningless difference.
  int64_t low = INT64_MAX, high = INT64_MIN;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_val leader = leaders ? leaders->valAtKey(U_val(sidOf(row))) : U_val();
    // Followers are skipped, so the span reaches from the earliest to the latest leader or
    // unchained event.
    if (leader.isInt() && leader.getIntZ() != sidOf(row)) continue;
    low = std::min(low, actionTimeOf(row));
    high = std::max(high, actionTimeOf(row));
  }
  if (leaders) U_map::release(leaders);
  return secondsText(low <= high ? high - low : 0);
}

// ---- The handlers' readings ----------------------------------------------------------

int Vey_sessionTiming::alignAtEarliest(U_array* args) {
  const bool eventTimes = hasKeyword(args, S::kw_eventTimes.get());
  // Firing times select 6 or 8 and effect times 5 or 7, the higher of each pair being the latest.
  // The duration and characteristic passed below have no effect on these codes.
  const int code = hasKeyword(args, S::kw_latest.get()) ? (eventTimes ? 8 : 7) : (eventTimes ? 6 : 5);
  return retimeSelectedEvents(code, U_val(0.0), 10, nullptr, false, 0, hasKeyword(args, S::kw_alignToSnapToFps.get()));
}

int Vey_sessionTiming::reverseOrder(U_array* args) {
  // Grouping is always on here, so events that belong together trade places as one unit, whereas
  // randomizeOrder leaves it off unless asked.
  return retimeSelectedEvents(1, U_val(0.0), 10, nullptr, true, 0, hasKeyword(args, S::kw_alignToSnapToFps.get()));
}

int Vey_sessionTiming::randomizeOrder(U_array* args) {
  return retimeSelectedEvents(2, U_val(0.0), 10, nullptr, booleanAfter(args, S::kw_grouping.get(), false), 0,
                              hasKeyword(args, S::kw_alignToSnapToFps.get()));
}
