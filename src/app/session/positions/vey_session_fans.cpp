// Fans: the selected events aimed at spread angles, group by group across
// the selection or event by event within each flight or chain, in straight
// steps or in waves. One undo record.
#include <cmath>
#include <string_view>

#include "app/addressing/vey_arrangement.h"
#include "app/session/chains/vey_event_grouping.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/timing/vey_session_timing_support.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "u/value/u_intern.h"

using namespace Vey_timingSupport;

namespace {

// Turns the options of a fan into pan, tilt and spin for the selected rows. fanOut reads the
// options, splits the selection into groups, flights or chains, and hands them to applyFanAngles,
// which asks fanAngle for the angle of each group or row. Rows and their new values collect in two
// parallel arrays that are written in a single call at the end, so an early return leaves the rows
// unchanged. The pattern codes tie anglePatternCode to the cases of fanAngle, and the two must
// change together.
double hundredths(double v) { return std::floor(v * 100 + 0.5) / 100; }

// The represented position named by the row; null when none.
Vey_representedPosition* positionOfRow(Vey_show* show, U_map* row, int* generation) {
  U_symbol* name = row ? row->symbolAtKey(S::position.get()) : nullptr;
  if (!show || !name) return nullptr;
  const std::vector<Vey_representedPosition*>* all = nullptr;
  Vey_show::PositionsView view(show, &all, generation);
  if (view.status() != Ok || !all) return nullptr;
  for (Vey_representedPosition* p : *all) {
    const char16_t* text = p ? p->name.getWcsPermissive() : nullptr;
    // Names are matched by their text, entries with a sid of 0 are passed over, and the first
    // match wins when a name occurs twice.
    if (text && std::u16string_view(text) == name->name_ && p->sid != 0) return p;
  }
  return nullptr;
}

}  // namespace

// Codes 1 to 6 are straight fans and 7 to 9 are waves, by place in the table; null or an unknown
// name gives 0. The loop bound is the length of the table.
int Vey_sessionChoreography::anglePatternCode(U_symbol* pattern) {
  static constexpr std::u16string_view kPatterns[] = {u"leftToRight", u"rightToLeft", u"leftToUp",
                                                      u"upToLeft",    u"rightToUp",   u"upToRight",
                                                      u"triangle",    u"sawtooth",    u"sineWave"};
  for (int k = 0; pattern && k < 9; ++k)
    if (kPatterns[k] == pattern->name_) return k + 1;
  return 0;
}

// Gives the angle of step i of n. With five steps and an interval of 10, code 1 runs 20, 10, 0,
// -10, -20, code 3 runs from 40 down to 0, and code 4 from 0 down to -40.
double Vey_sessionChoreography::fanAngle(int32_t i, int32_t n, int code, double interval, double totalAngle,
                                         double numCycles) {
  // The middle index is fractional for an even count, so four steps lie at 1.5, 0.5, -0.5 and -1.5
  // intervals and the fan stays symmetric.
  const double f = (n - 1) / 2.0, c = interval;
  switch (code) {
    // An unknown pattern is treated as leftToRight.
    case 0:
    case 1: return (f - i) * c;
    case 2: return -(f - i) * c;
    case 3: return (n - 1 - i) * c;
    case 4: return -i * c;
    case 5: return -(n - 1 - i) * c;
    case 6: return i * c;
    // The waves ignore the interval and take their size from the total angle and their length from
    // the number of cycles.
    case 7:
    case 8:
    case 9: {
      // A cycle length of 1 puts every step at phase 0; it stands when the number of cycles is
      // zero, negative or not finite.
      int64_t h = 1;
      if (numCycles > 0.000001 && std::isfinite(numCycles)) {
        // For 16 steps in 2 cycles this gives 8 + 1 = 9, which the mask below brings to 8.
        const double samples = std::floor(n / numCycles) + 1;
        // The bound keeps the conversion to a 64-bit integer in range.
        h = samples < 4e18 ? (int64_t(samples) & ~int64_t(3)) : 1;
        // Five steps in 2 cycles give 3, which the mask turns into 0; the modulo below needs at
        // least 1.
        if (h <= 0) h = 1;
      }
      // The phase starts again after h steps. As a multiple of four, h puts a step exactly on each
      // quarter of the cycle.
      const double p = double(i % h) * 6.28318530718 / double(h);
      const double w = code == 7   ? Vey_functions::triangleWave(p)
                       : code == 8 ? Vey_functions::sawtoothWave(p)
                                   : std::sin(p);
      // Half the total goes to each side, so a sine wave with a total of 45 swings between -22.5
      // and 22.5.
      return hundredths(w * totalAngle * 0.5);
    }
    default: return 0;
  }
}

// Spreads either the groups against each other, all rows of a group sharing one angle, or with
// perRow the rows inside each group. Results are appended, so several calls can fill the same two
// arrays.
int Vey_sessionChoreography::applyFanAngles(U_array* groups, U_array* outRows, U_array* outProps, int code, bool perRow,
                                            double interval, bool negate, bool sideways, double totalAngle,
                                            double numCycles) {
  // Reversing works through the sign of the interval and so has no effect on waves.
  const double c = negate ? -interval : interval;
  const int32_t m = groups ? int32_t(groups->length()) : 0;
  for (int32_t g = 0; g < m; ++g) {
    U_array* group = groups->arrayAtIndexZ(uint32_t(g));
    const int32_t k = group ? int32_t(group->length()) : 0;
    const double x = fanAngle(g, m, code, c, totalAngle, numCycles);
    for (int32_t r = 0; r < k; ++r) {
      U_map* row = group->mapAtIndexZ(uint32_t(r));
      // A skipped row still uses up its index, so the others keep their angles.
      if (!row) continue;
      const double angle = perRow ? fanAngle(r, k, code, c, totalAngle, numCycles) : x;
      const double tilt = hundredths(-angle);
      // A row and its values are pushed together, because the final write pairs the two arrays by
      // index.
      outRows->pushMap(row);
      // All three angles are named for every row; a tilt of zero, the spin, and the pan of a
      // sideways fan get an empty value instead of a number.
      outProps->push(U_val::newMap({S::pan.get(), sideways ? U_val() : U_val(90.0), S::tilt.get(),
                                    tilt == 0 ? U_val() : U_val(tilt), S::spin.get(), U_val()}));
    }
  }
  return Ok;
}

int Vey_sessionChoreography::fanOut(U_array* options) {
  const bool grouping = booleanAfter(options, S::kw_grouping.get(), true);
  const bool sideways = hasKeyword(options, S::kw_sideways.get());
  const bool wave = hasKeyword(options, S::kw_wave.get());
  const bool byFlights = hasKeyword(options, S::kw_byFlights.get());
  U_val v;
  // Without a pattern, or with one that is not a symbol, the fan is leftToRight.
  int code = 1;
  if (valueAfter(options, S::kw_anglePattern.get(), &v) == Ok && v.isSymbol()) code = anglePatternCode(v.getSymbolZ());
  U_val positionOrder;
  if (valueAfter(options, S::kw_positionOrderMap.get(), &positionOrder) != Ok || !positionOrder.isMap())
    positionOrder = U_val();
  // A number that is not finite counts as absent.
  double interval = 0, cycles = 1, total = 0;
  // Absent numbers keep the defaults above; with an interval of 0 a straight fan gives every event
  // the angle 0.
  if (valueAfter(options, S::kw_angleInterval.get(), &v) == Ok) finiteNumber(v, &interval);
  if (valueAfter(options, S::kw_numCycles.get(), &v) == Ok) finiteNumber(v, &cycles);
  if (valueAfter(options, S::kw_totalAngle.get(), &v) == Ok) finiteNumber(v, &total);

  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  U_val outRows = U_val::newArray(), outProps = U_val::newArray();
  if (byFlights) {
    // Rows with an integer chain reference are fanned within their chain, the rest within their
    // flight.
    U_val chained = U_val::newArray(), unchained = U_val::newArray();
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      if (!row) continue;
      int32_t chain = 0;
      (row->valAtKey(S::chainRef.get()).intStrict(&chain) == Ok ? chained : unchained).getArrayZ()->pushMap(row);
    }
    U_val chains(false, Vey_eventGrouping::groupEventsIntoChains(chained.getArrayZ(), true));
    for (uint32_t i = 0; chains.getArrayZ() && i < chains.getArrayZ()->length(); ++i) {
      // Each chain is wrapped as the only group of a list, so that perRow spreads its own events
      // and no other chain counts.
      U_val one = U_val::newArray(chains.getArrayZ()->valAtIndex(i));
      applyFanAngles(one.getArrayZ(), outRows.getArrayZ(), outProps.getArrayZ(), code, true, interval, false, sideways,
                     total, cycles);
    }
    U_val flights(false, Vey_eventGrouping::groupEventsIntoFlights(unchained.getArrayZ(), true, positionOrder));
    for (uint32_t i = 0; flights.getArrayZ() && i < flights.getArrayZ()->length(); ++i) {
      U_val one = U_val::newArray(flights.getArrayZ()->valAtIndex(i));
      applyFanAngles(one.getArrayZ(), outRows.getArrayZ(), outProps.getArrayZ(), code, true, interval, false, sideways,
                     total, cycles);
    }
  } else {
    U_val groups(false, Vey_eventGrouping::groupEventsByPositionTimeAngles(rows, !grouping, true, !grouping, true,
                                                                           positionOrder));
    U_array* list = groups.getArrayZ();
    if (!list) return 1;
    // The fan runs from the first position towards the second: against
    // the first position's x axis it is reversed.
    bool negate = false;
    // Waves take no interval to reverse, and a direction needs two groups.
    if (!sideways && !wave && list->length() >= 2) {
      U_array* g0 = list->arrayAtIndexZ(0);
      U_array* g1 = list->arrayAtIndexZ(1);
      int generation = 0;
      // The first row of each group stands for the group's position.
      Vey_representedPosition* first = positionOfRow(core_.show(), g0 ? g0->mapAtIndexZ(0) : nullptr, &generation);
      Vey_representedPosition* second = positionOfRow(core_.show(), g1 ? g1->mapAtIndexZ(0) : nullptr, &generation);
      // When either position cannot be found the fan keeps its given direction.
      if (first && second) {
        U_dvec3 x, y, z;
        U_math::axesFromQuaternion(first->rotation, x, y, z);
        // If the first position's x axis points to +x and the second lies 10 towards -x, the
        // product is -10 and the fan is reversed.
        if (x.dot(second->point - first->point) < 0) negate = true;
      }
    }
    applyFanAngles(list, outRows.getArrayZ(), outProps.getArrayZ(), code, false, interval, negate, sideways, total,
                   cycles);
  }
  if (outRows.getArrayZ()->length() == 0) return 1;
  // One call for all rows keeps the whole fan a single undo record.
  core_.rowStore()->setRowsProps(outRows.getArrayZ(), outProps.getArrayZ(), false);
  if (core_.table()) core_.table()->invalidate(1, false, false);
  return Ok;
}
