// Letters written in the sky with shots, or drawn as a vertical pattern over
// five launch positions. In the sky each selected event becomes one letter:
// its first dot reuses the event, every further dot is a copy of it aimed at
// that dot. In the pattern the dot's column picks one of the first five
// events as the template and the dot's row becomes a delay. Every event
// made or changed is noted with its letter and its place in the letter.
// One undo step, the snapping to the timeline's grid included.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/addressing/vey_angle_texts.h"
#include "app/addressing/vey_arrangement.h"
#include "app/addressing/vey_letter_patterns.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/chains/vey_event_grouping.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/session/timing/vey_session_timing_support.h"
#include "app/show/vey_table_templates.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

using namespace Vey_timingSupport;

namespace {

// A pattern is drawn over one template event per column of the glyph.
constexpr size_t kPatternColumns = 5;

// The finite number after the keyword, else the default.
double numberAfter(U_array* options, U_symbol* keyword, double dflt) {
  U_val v;
  double d = dflt;
  if (valueAfter(options, keyword, &v) == Ok) finiteNumber(v, &d);
  return d;
}

// Whole milliseconds of seconds, held where the arithmetic of times stays
// exact (anything that far out is past the range of a stored time anyway).
constexpr double kFarOut = 1e12;
int64_t millisecondsOf(double seconds) {
  return int64_t(std::clamp(std::floor(seconds * 1000 + 0.5), -kFarOut, kFarOut));
}
// The step times the count, held the same way.
int64_t steps(uint64_t count, int64_t step) {
  return int64_t(std::clamp(double(count) * double(step), -100 * kFarOut, 100 * kFarOut));
}

U_val shotNote(const U_val& label, int32_t shot, int32_t shots) {
  return U_val::newFormatted(u"~p ~d/~d", label, U_val(shot), U_val(shots));
}

// Times never go below 0; a time past the 32-bit range is remembered, so
// that the operation can refuse before it writes anything.
struct TimeRange {
  bool past = false;
  int32_t operator()(int64_t t) {
    t = std::max<int64_t>(0, t);
    if (t > INT32_MAX) past = true;
    return int32_t(std::min<int64_t>(t, INT32_MAX));
  }
};

}  // namespace

U_val Vey_sessionChoreography::newEventCopy(U_map* row) {
  if (!row) return U_val();
  U_map* copy = row->newCloneDeep();
  copy->setAtKey(S::sid.get(), U_val());
  if (core_.platform()) copy->setAtKey(S::randomSeed.get(), U_val(core_.platform()->newRandomSeed()));
  return U_val(false, copy);
}

int Vey_sessionChoreography::makeLettersOrPattern(U_array* options) {
  if (core_.kind() != Vey_tables::KindScript || !core_.rowStore()) return 1;
  Vey_undoStepScope step(core_.rowStore());
  U_val text;
  if (valueAfter(options, S::kw_letters.get(), &text) != Ok || !isText(text)) return 1;
  const bool capitals = hasKeyword(options, S::kw_allCaps.get());
  const bool flipHorizontal = hasKeyword(options, S::kw_flipHorizontal.get());
  const bool flipVertical = hasKeyword(options, S::kw_flipVertical.get());
  const double breadth = numberAfter(options, S::kw_breadthAngle.get(), 20);
  const double height = numberAfter(options, S::kw_heightAngle.get(), 30);
  const bool pattern = hasKeyword(options, S::kw_timeInterval2.get()) || hasKeyword(options, S::kw_timeInterval3.get());
  const int64_t letterStep = millisecondsOf(numberAfter(options, S::kw_timeInterval.get(), 0));
  const int64_t rowStep = millisecondsOf(std::fabs(numberAfter(options, S::kw_timeInterval2.get(), 0)));
  const int64_t rowIncrease = millisecondsOf(numberAfter(options, S::kw_timeInterval3.get(), 0));
  U_val positionOrder;
  if (valueAfter(options, S::kw_positionOrderMap.get(), &positionOrder) != Ok || !positionOrder.isMap())
    positionOrder = U_val();

  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  U_val labels = U_val::newArray();
  U_val letters(false, Vey_functions::newLetterShotDirections(text.getWcsPermissive(), breadth, height, capitals,
                                                              flipHorizontal, flipVertical, labels.getArrayZ()));
  U_array* layout = letters.getArrayZ();
  const uint32_t numLetters = layout ? layout->length() : 0;
  if (numLetters == 0) return 1;
  // One event per group, in the order position, time, pan, tilt.
  U_val groups(false, Vey_eventGrouping::groupEventsByPositionTimeAngles(rows, true, true, true, true, positionOrder));
  std::vector<U_map*> events;
  for (uint32_t g = 0; groups.getArrayZ() && g < groups.getArrayZ()->length(); ++g) {
    U_array* group = groups.getArrayZ()->arrayAtIndexZ(g);
    if (U_map* row = group ? group->mapAtIndexZ(0) : nullptr) events.push_back(row);
  }
  if (events.empty() || (pattern && events.size() < kPatternColumns)) return 1;
  const int64_t t0 = actionTimeOf(events[0]);

  U_val added = U_val::newArray(), changedRows = U_val::newArray(), changes = U_val::newArray();
  U_val removed = U_val::newArray();
  TimeRange clampTime;
  if (pattern) {
    const int64_t period = 21 * rowIncrease + 6 * rowStep + letterStep;
    for (uint32_t j = 0; j < numLetters; ++j) {
      U_array* shots = layout->arrayAtIndexZ(j);
      const U_val label = labels.getArrayZ()->valAtIndex(j);
      const int64_t start = std::max<int64_t>(0, t0 + steps(j, period));
      const int32_t count = shots ? int32_t(shots->length()) : 0;
      for (int32_t s = 0; s < count; ++s) {
        double heading = 0, pitch = 0, roll = 0;
        Vey_functions::tripleFromVal(shots->valAtIndex(uint32_t(s)), &heading, &pitch, &roll);
        const int64_t level = Vey_functions::letterHeightStep(pitch, height);
        const int32_t column = Vey_functions::letterDepthStep(roll, breadth);
        const int64_t delay = std::max<int64_t>(0, level * (level + 1) * rowIncrease / 2 + rowStep * level);
        U_val copy = newEventCopy(events[size_t(column)]);
        copy.getMapZ()->setAtKey(S::actionTime.get(), U_val(clampTime(start + delay)));
        copy.getMapZ()->setAtKey(S::scriptNotes.get(), shotNote(label, s + 1, count));
        added.push(copy);
      }
    }
    // The templates make way for the pattern.
    if (added.length() > 0)
      for (U_map* event : events) removed.push(U_val(true, event));
  } else {
    const size_t drawn = std::min<size_t>(events.size(), numLetters);
    for (size_t i = 0; i < drawn; ++i) {
      U_array* shots = layout->arrayAtIndexZ(uint32_t(i));
      const U_val label = labels.getArrayZ()->valAtIndex(uint32_t(i));
      const int32_t time = clampTime(t0 + steps(i, letterStep));
      const int32_t count = shots ? int32_t(shots->length()) : 0;
      for (int32_t s = 0; s < count; ++s) {
        double pan = 0, tilt = 0;
        Vey_functions::panTiltFromHprVal(shots->valAtIndex(uint32_t(s)), &pan, &tilt);
        if (!std::isfinite(pan) || !std::isfinite(tilt)) return 1;
        // The first shot is the event itself; the others are copies of it
        // as it was.
        U_val target = s == 0 ? U_val::newMap() : newEventCopy(events[i]);
        U_map* props = target.getMapZ();
        Vey_functions::setPanTiltSpinInRow(U_dvec3{pan, tilt, 0}, props);
        props->setAtKey(S::actionTime.get(), U_val(time));
        props->setAtKey(S::scriptNotes.get(), shotNote(label, s + 1, count));
        if (s == 0) {
          changedRows.push(U_val(true, events[i]));
          changes.push(target);
        } else {
          added.push(target);
        }
      }
    }
    // Events beyond the text write nothing and go.
    for (size_t i = drawn; i < events.size(); ++i) removed.push(U_val(true, events[i]));
  }
  if (clampTime.past) return 1;
  if (added.length() > 0) core_.rowStore()->addRows(nullptr, added.getArrayZ());
  if (changedRows.length() > 0) core_.rowStore()->setRowsProps(changedRows.getArrayZ(), changes.getArrayZ(), false);
  if (removed.length() > 0) core_.rowStore()->removeRows(removed.getArrayZ());
  if (hasKeyword(options, S::kw_alignToSnapToFps.get())) core_.timing().alignSelectedTimesToSnapGrid();
  if (core_.table()) core_.table()->invalidate(1, false, true);
  return Ok;
}
