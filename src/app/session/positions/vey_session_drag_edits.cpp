// The table side of drags outside the 3D placement: moving and turning the
// layout's racks on the site map, aiming effects and giving them a
// position, trimming a song's crop and fades on the timeline, and removing
// the empty events a timeline move lands on; the timeline's time drag and
// the end of an edit group, which the timing and chains editors own. Like
// the geometry edits, each call reads only the stored rows and writes one
// undo record.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/addressing/vey_angle_texts.h"
#include "app/addressing/vey_point_rounding.h"
#include "app/session/chains/vey_session_chains.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_session_geometry.h"
#include "app/session/positions/vey_session_geometry_support.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "u/math/u_math_scalar.h"

using namespace Vey_geometryEdits;

namespace {

// The stored [heading pitch roll]; 0, 0, 0 when missing or malformed.
U_dvec3 rackAngleOf(U_map* row) {
  U_dvec3 hpr;
  // A failed read resets all three angles together, so nothing it may have left in hpr is used.
  if (Vey_functions::tripleFromVal(row->valAtKey(S::rackAngle.get()), &hpr.x, &hpr.y, &hpr.z) != Ok) hpr = {};
  return hpr;
}

// Works in 64 bits and narrows only after limiting. The upper bound is applied last, so it wins if
// the bounds cross; callers with no lower bound of their own pass INT64_MIN.
int32_t clamp(int64_t v, int64_t low, int64_t high) { return int32_t(std::min(high, std::max(low, v))); }

}  // namespace

// Adds the same offset to each selected row's stored coordinates. An offset that is not finite is
// refused before any row is read, and 1 also means that no row was selected.
int Vey_sessionGeometry::translateSelectedBy(const U_dvec3& offset, bool round) {
  if (!finite(offset)) return 1;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_dvec3 moved = coordinatesOf(row) + offset;
    if (round) roundPointToHundredths(&moved);
    edits.add(row, U_val::newMap(S::coordinates.get(), Vey_functions::newArrayFromPoint(moved)));
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// Turns each rack around the pivot and turns its own orientation by the same rotation, so a
// selected group keeps its shape. A zero axis is refused because it has no direction and the
// division by its length would fail.
int Vey_sessionGeometry::rotateSelectedAboutPivot(double angle, const U_dvec3& pivot, const U_dvec3& axis,
                                                  bool roundCoordinates, bool roundAngles) {
  const double length = axis.length();
  if (!std::isfinite(angle) || !finite(pivot) || !finite(axis) || !(length > 0)) return 1;
  U_fori q;
  U_math::quaternionFromAxisAngleDegrees(q, U_dvec3{axis.x / length, axis.y / length, axis.z / length}, angle);
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    const U_dvec3 hpr = rackAngleOf(row);
    U_fori o;
    U_math::quaternionFromHprDegrees(o, hpr.x, hpr.y, hpr.z);
    // The pivot is taken off before the turn and added back after it: a half turn about the
    // vertical through x 10 takes a rack from x 12 to x 8.
    U_dvec3 point = pivot + rotated(coordinatesOf(row) - pivot, q);
    if (roundCoordinates) roundPointToHundredths(&point);
    U_dvec3 turned;
    // Quaternion products depend on their order: the rack's stored orientation comes first, the
    // drag's turn second.
    U_math::hprDegreesFromQuaternion(product(o, q), turned.x, turned.y, turned.z);
    if (roundAngles) roundPointToHundredths(&turned);
    edits.add(row, U_val::newMap({S::rackAngle.get(), Vey_functions::newArrayFromPoint(turned), S::coordinates.get(),
                                  Vey_functions::newArrayFromPoint(point)}));
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// Adds to heading, pitch and roll as separate numbers and leaves the coordinates alone, unlike the
// turn about a pivot, which combines rotations.
int Vey_sessionGeometry::rotateSelectedRackAngles(double heading, double pitch, double roll, bool snap) {
  if (!std::isfinite(heading) || !std::isfinite(pitch) || !std::isfinite(roll)) return 1;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  const double increments[3] = {heading, pitch, roll};
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    const U_dvec3 stored = rackAngleOf(row);
    double hpr[3] = {stored.x, stored.y, stored.z};
    for (int k = 0; k < 3; ++k) {
      // An angle with no increment is not wrapped: a stored 270 stays 270, while 270 plus 10
      // becomes -80.
      if (increments[k] != 0) hpr[k] = U_math::wrapDegrees180(hpr[k] + increments[k]);
      // Snapping rounds to whole degrees, halves upward, and includes angles with no increment:
      // 12.5 becomes 13 and -12.5 becomes -12.
      if (snap) hpr[k] = std::floor(hpr[k] + 0.5);
    }
    edits.add(row, U_val::newMap(S::rackAngle.get(), Vey_functions::newArrayFromXyz(hpr[0], hpr[1], hpr[2])));
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// The offset's x, y and z are changes of pan, tilt and spin.
int Vey_sessionGeometry::offsetSelectedPanTiltSpin(const U_dvec3& offset) {
  if (!finite(offset)) return 1;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_dvec3 aim;
    Vey_functions::panTiltSpinFromRow(row, &aim.x, &aim.y, &aim.z);
    // Only a turned angle wraps: the angle drag turns every selected effect
    // by the dragged one's change, which takes the others past 180.
    auto turned = [](double angle, double change) {
      return change == 0 ? angle : U_math::wrapDegrees180(angle + change);
    };
    aim = U_dvec3{turned(aim.x, offset.x), turned(aim.y, offset.y), turned(aim.z, offset.z)};
    roundPointToHundredths(&aim);
    U_val changes = U_val::newMap();
    // The new aim goes into a separate map of changes; the stored row is altered only by the write
    // at the end.
    Vey_functions::setPanTiltSpinInRow(aim, changes.getMapZ());
    edits.add(row, changes);
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// Writes each selected row's position back with the value it already has, so the store receives a
// property change for these rows although no name differs.
int Vey_sessionGeometry::keepPositionsOfSelected() {
  K_rowStoreApi* store = core_.rowStore();
  U_val selected(false, store ? store->newSelectedRows() : new U_array);
  U_array* rows = selected.getArrayZ();
  if (!store || rows->length() == 0) return 1;
  U_val props = U_val::newArray();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    // A null row still gets an entry, because rows and props are matched by index.
    props.push(U_val::newMap(S::position.get(), row ? row->valAtKey(S::position.get()) : U_val()));
  }
  store->setRowsProps(rows, props.getArrayZ(), false);
  return Ok;
}

int Vey_sessionGeometry::setPositionOfSelected(U_symbol* name) {
  if (!name) return 1;
  // Opened before the selection is read and closed by its destructor on each return, so the store
  // call below runs inside it.
  K_tableChangeScope scope(core_.table());
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i)) edits.add(row, U_val::newMap(S::position.get(), U_val(name)));
  if (edits.empty()) return 1;
  core_.rowStore()->setRowsProps(edits.rows.getArrayZ(), edits.props.getArrayZ(), false);
  return Ok;
}

// The end handle moves only the crop's end. The start handle moves the crop's start and the song's
// start time by the same amount, so the part still heard keeps its place on the timeline.
int Vey_sessionGeometry::dragSelectedCrop(int32_t offset, bool endHandle, U_symbol* startKey, U_symbol* endKey,
                                          U_symbol* startTimeKey, int32_t limit) {
  if (!startKey || !endKey || !startTimeKey) return 1;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    // Held in 64 bits so that adding the offset to a stored 32-bit value cannot overflow.
    const int64_t s = intOf(row, startKey), e = intOf(row, endKey), t = intOf(row, startTimeKey), d = offset;
    if (endHandle) {
      // The end stops at the start: with start 1000 and end 5000, an offset of -4500 gives 1000,
      // not 500. The limit is applied after that.
      edits.add(row, U_val::newMap(endKey, U_val(clamp(std::max(s, e + d), INT64_MIN, limit))));
      continue;
    }
    const int64_t s1 = clamp(s + d, 0, limit);
    const int64_t s2 = std::min(e, s1);
    // The start time cannot go below 0, and that in turn limits the crop. With start 1000, end
    // 5000, start time 300 and offset -500, the wanted crop start is 500, but the time stops at 0
    // after moving 300.
    const int64_t t1 = std::max<int64_t>(0, t + s2 - s);
    // The crop start is worked out again from the distance the time really moved: in that example
    // 0 - 300 + 1000 gives 700.
    const int32_t start = clamp(t1 - t + s, 0, limit);
    edits.add(row,
              U_val::newMap({startKey, U_val(start), startTimeKey, U_val(int32_t(std::min<int64_t>(t1, INT32_MAX)))}));
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// The same offset acts in opposite ways on the two handles: 500 turns a fade-in of 2000 into 2500
// and a fade-out of 2000 into 1500.
int Vey_sessionGeometry::dragSelectedFade(int32_t offset, bool outHandle, U_symbol* inKey, U_symbol* outKey,
                                          int32_t limit) {
  if (!inKey || !outKey) return 1;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_symbol* key = outHandle ? outKey : inKey;
    // A stored length above the limit is cut to it first, so dragging back takes effect at once:
    // 9000 with limit 5000 and a change of -500 gives 4500.
    const int64_t stored = std::min<int64_t>(limit, intOf(row, key));
    const int64_t moved = outHandle ? stored - offset : stored + offset;
    edits.add(row, U_val::newMap(key, U_val(clamp(std::max<int64_t>(0, moved), INT64_MIN, limit))));
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// Works on times after the move, while movedTimes and extraTimes are compared with the offset
// taken off. It removes unselected events without a part at the landing times, and selected ones
// without a part that meet an event with a part or an extra time. The removed array receives only
// the unselected rows, but the count covers both kinds.
int Vey_sessionGeometry::removeEventsOverwrittenByMove(U_array* removed, int32_t* count,
                                                       const std::set<int32_t>& movedTimes,
                                                       const std::set<int32_t>& extraTimes, int32_t offset) {
  K_tableChangeScope scope(core_.table());
  if (removed) removed->setLength(0);
  if (count) *count = 0;
  const std::vector<Vey_representedEvent*>* events = nullptr;
  Vey_show::EventsView view(core_.show(), &events, nullptr);
  std::unordered_set<const Vey_representedEvent*> marked;
  U_val toRemove = U_val::newArray();
  auto mark = [&](const Vey_representedEvent* event) {
    if (marked.insert(event).second) toRemove.push(event->row);
  };
  if (events) {
    // Only the first event of each subgroup and of each chain counts.
    std::set<int32_t> occupied;
    std::unordered_set<const U_symbol*> groupsSeen;
    std::unordered_set<int> chainsSeen;
    for (const Vey_representedEvent* event : *events) {
      // Both tests come before the inserts, or each event would find itself. The inserts come
      // before the skips, so a selected first event also hides the rest of its chain or subgroup.
      const bool groupSeen = event->group && groupsSeen.count(event->group);
      const bool chainSeen = event->chainRef != 0 && chainsSeen.count(event->chainRef);
      if (event->group) groupsSeen.insert(event->group);
      if (event->chainRef != 0) chainsSeen.insert(event->chainRef);
      if (groupSeen || chainSeen || event->selected) continue;
      // With a moved time of 1000 and an offset of 500, an event now at 1500 matches, since 1500 -
      // 500 is in the set.
      if (!movedTimes.count(int32_t(int64_t(event->actionTime) - offset))) continue;
      if (event->partNumber) {
        occupied.insert(event->actionTime);
      } else {
        if (removed) removed->push(event->row);
        mark(event);
      }
    }
    // This needs a second pass: a selected event may come in the list before the event that
    // occupies its time.
    for (const Vey_representedEvent* event : *events) {
      if (!event->selected || event->partNumber) continue;
      if (occupied.count(event->actionTime) || extraTimes.count(int32_t(int64_t(event->actionTime) - offset)))
        mark(event);
    }
  }
  const uint32_t n = toRemove.getArrayZ()->length();
  core_.rowStore()->removeRows(toRemove.getArrayZ());
  if (count) *count = int32_t(n);
  return Ok;
}

// Passes the call on and returns the timing editor's result unchanged; arguments are not checked
// here.
int Vey_sessionGeometry::offsetSelectedTimes(int64_t delta, U_symbol* key, bool alignToSnapToFps) {
  return core_.timing().offsetSelectedTimes(delta, key, alignToSnapToFps);
}

int Vey_sessionGeometry::popEditGroup() { return core_.chains().popEditGroup(); }
