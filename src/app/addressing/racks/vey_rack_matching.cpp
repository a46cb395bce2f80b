// Matching events to the free tubes of opened racks and opening new racks.
#include "app/addressing/racks/vey_rack_matching.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_tube_geometry.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "u/math/u_math_scalar.h"
#include "u/value/u_symbols.h"

namespace Vey_racks {

using namespace Vey_rackDescriptions;

namespace {

// Assigns events to rack tubes, position by position, and opens racks when no free tube fits.
// newMatchedRacks sorts the rack parts and events, then for each event asks FreeTubes first and
// startRack second; the tubes a new rack leaves over go back into FreeTubes for later events.
// OpenRacks carries the opened racks and the used row lengths of one position, and arrangeNewRacks
// places those racks at the end. Accepting an event can fix the angles of a tube's angle group,
// which binds later events, so the order of events, racks and checks is part of the result.
constexpr double kPi = std::numbers::pi;
constexpr double kQuarter = kPi / 2;
// Compared exactly in startRack, where it separates upright tubes from angled ones.
constexpr U_dvec3 kUp{0, 1, 0};
// The largest difference allowed between the one direction component that a roll or tilt cannot
// change.
constexpr double kNear = 0.01;

// The direction an event fires in, from its pan and tilt (degrees).
U_dvec3 eventDirection(U_map* row, double* outPan) {
  double angles[3] = {0, 0, 0};
  Vey_functions::panTiltSpinTripleFromRow(row, angles);
  double pan = U_math::degreesToRadians(angles[0]), tilt = U_math::degreesToRadians(angles[1]);
  if (outPan) *outPan = angles[0];
  // Tilt is measured from straight up and pan turns about the vertical: tilt 90 gives (0, 0, 1) at
  // pan 0 and (1, 0, 0) at pan 90. At tilt 0 the pan drops out of the vector, which is why it is
  // also returned by itself.
  return {std::sin(tilt) * std::sin(pan), std::cos(tilt), std::sin(tilt) * std::cos(pan)};
}

double tiltOf(U_map* row) {
  double angles[3] = {0, 0, 0};
  Vey_functions::panTiltSpinTripleFromRow(row, angles);
  return angles[1];
}

U_map* eventPart(U_map* row, U_map* partsByNumber) {
  U_map* part = nullptr;
  // Gives null for an event whose part cannot be found; the matching turns such an event away.
  return Vey_functions::partRowOfRow(&part, row, partsByNumber) == Ok ? part : nullptr;
}

U_dvec3 tubeDirectionOfRecord(U_map* tube) {
  double x = 0, y = 0, z = 0;
  tube->doubleAtKeyPermissive(S::x.get(), &x);
  tube->doubleAtKeyPermissive(S::y.get(), &y);
  tube->doubleAtKeyPermissive(S::z.get(), &z);
  return {x, y, z};
}

// The whole number after "row_mm" (blanks allowed before it); false without.
bool rowLengthMillimetres(const char16_t* text, int64_t* out) {
  if (!text) return false;
  std::u16string_view view(text);
  size_t at = view.find(u"row_mm");
  if (at == std::u16string_view::npos) return false;
  // Skips the six characters of the keyword. With no digit after the blanks the rack counts as
  // having no row limit.
  size_t i = at + 6;
  while (i < view.size() && (view[i] == u' ' || view[i] == u'\t')) ++i;
  if (i >= view.size() || view[i] < u'0' || view[i] > u'9') return false;
  int64_t n = 0;
  // Clamped after each digit, so a long run of digits ends at INT32_MAX instead of overflowing.
  for (; i < view.size() && view[i] >= u'0' && view[i] <= u'9'; ++i)
    n = std::min<int64_t>(n * 10 + (view[i] - u'0'), INT32_MAX);
  *out = n;
  return true;
}

// Rounds to the nearest millimetre, half up: 0.0762 m gives 76. Row lengths and size keys both use
// it.
int32_t millimetres(double meters) { return U::truncateDoubleToInt(std::floor(meters * 1000 + 0.5)); }

uint32_t rowOfTube(const char16_t* text, uint32_t tube) {
  uint32_t row = 0;
  // A tube whose row cannot be found counts towards row 0.
  if (rowIndexOfTube(text, tube, &row) != Ok) row = 0;
  return row;
}

// Two missing rack types are equal, so an event without a rack type fits only racks without one,
// and the other way round.
bool sameRackType(U_symbol* a, U_symbol* b) { return a == b; }

// Cake racks keep their heading: a vertical event only fits a tube of one
// turned the way the event pans.
bool isCakeRackTypeForTube(U_map* tube) {
  U_symbol* type = tube->symbolAtKey(S::compatiblePartType.get());
  // Ground racks are left out, unlike in isCakeRackPartType; startRack gives a heading to the same
  // two types.
  return type == S::cake.get() || type == S::cake_or_ground.get();
}

// Class of a rack part in the trial order (0 first).
int trialClass(U_map* part) {
  // Tested from the highest class down, so a description with several keywords gets the highest:
  // pitchable_posts together with row groups gives 4, not 1. Plain racks are tried first, which
  // leaves the adjustable ones for events that nothing simpler takes.
  const char16_t* text = descriptionOfPart(part);
  if (descriptionHolds(text, u"adjustable_tube_angle")) return 6;
  if (descriptionHolds(text, u"adjustable_posts")) return 5;
  if (descriptionHolds(text, u"pitchable_posts")) return 4;
  if (descriptionHolds(text, u"adjustable_row_angle")) return 3;
  if (hasNonZeroTubeAngles(text, nullptr)) return 2;
  return hasRowGroups(text) ? 1 : 0;
}

// What matching reads of an event row, once per event.
struct EventFacts {
  U_map* row = nullptr;
  U_map* part = nullptr;  // the event's part; null when it has none
  bool hasPartNumber = false;
  U_symbol* partType = nullptr;
  U_symbol* rackType = nullptr;
  double size = 0;
  // In degrees, unlike the direction; needed for vertical events, whose direction does not show
  // it.
  double pan = 0;
  U_dvec3 direction;
};

EventFacts eventFacts(U_map* row, U_map* partsByNumber) {
  EventFacts f;
  f.row = row;
  // row is used without a check, so callers must pass a real row.
  f.part = eventPart(row, partsByNumber);
  f.hasPartNumber = !row->valAtKey(S::partNumber.get()).isUndefined();
  f.partType = f.part ? f.part->symbolAtKey(S::partType.get()) : nullptr;
  f.rackType = row->symbolAtKey(S::rackType.get());
  f.size = sizeMetersOfPart(f.part);
  f.direction = eventDirection(row, &f.pan);
  return f;
}

// What matching reads of a rack part's row and description; the tubes'
// directions, groups and sizes are read when a rack of it is first tried.
struct RackFacts {
  struct Tube {
    // False when the description gives this tube no direction; such a tube takes no event and is
    // not offered as free.
    bool valid = false;
    U_dvec3 direction;
    int32_t group = 0;
    double size = 0;
  };
  // The pointers here are plain ones and keep nothing alive, so the part must outlive these facts.
  // newMatchedRacks keeps its parts in an array meanwhile.
  U_map* part = nullptr;
  U_symbol* partNumber = nullptr;
  const char16_t* text = u"";
  U_symbol* rackPartType = nullptr;
  U_symbol* rackType = nullptr;
  double size = 0;
  int32_t numTubes = 0;
  bool usable = false;
  bool fixedAngle = false, hasGroups = false, adjustablePitch = false, individually = false, fanned = false;
  bool level = false;
  int kind = 0;
  bool tubesRead = false;
  std::vector<Tube> tubes;

  // Reads just what the early checks of startRack need. For a null part the fields keep their
  // defaults, and startRack refuses it.
  explicit RackFacts(U_map* rack) : part(rack) {
    if (!rack) return;
    partNumber = rack->valAtKey(S::partNumber.get()).toSymbol();
    text = descriptionOfPart(rack);
    rackPartType = rackPartTypeFromDescription(text);
    rackType = rack->symbolAtKey(S::rackType.get());
    size = sizeMetersOfPart(rack);
    numTubes = numTubesOfPart(rack);
    usable = hasUsableTubeCounts(numTubes, text);
  }
  void readTubes() {
    // Runs once for each RackFacts, however many events try the rack. It sizes an array by
    // numTubes, so usable must have been checked first.
    if (tubesRead) return;
    tubesRead = true;
    fixedAngle = descriptionHolds(text, u"fixed_angle");
    hasGroups = angleGroupKindFromDescription(text, &kind);
    adjustablePitch = descriptionHolds(text, u"adjustable_pitch");
    individually = descriptionHolds(text, u"adjustable_tube_angle");
    bool noRowGroups = false;
    fanned = hasNonZeroTubeAngles(text, &noRowGroups);
    // True when no row is tilted by itself; only such racks may be tilted as a whole to meet an
    // event.
    level = !hasRowGroups(text) || allRowAnglesZero(text);
    tubes.resize(size_t(std::max(numTubes, 0)));
    for (int32_t i = 0; i < numTubes; ++i) {
      Tube& t = tubes[size_t(i)];
      t.valid = tubeDirection(uint32_t(i), text, numTubes, &t.direction, &t.group) == Ok;
      // Starts from the rack's size, which stays in force where the description sets none for the
      // tube.
      t.size = size;
      tubeSize(uint32_t(i), text, &t.size);
    }
  }
};

}  // namespace

// ---- Row lengths ----------------------------------------------------------------------------

bool fitsInRowLength(const char16_t* description, const RowUsage& usage, int32_t rack, uint32_t tube,
                     double effectSize) {
  int64_t limit = 0;
  if (!rowLengthMillimetres(description, &limit)) return true;
  auto rackUsage = usage.find(rack);
  if (rackUsage == usage.end()) return true;
  auto row = rackUsage->second.find(rowOfTube(description, tube));
  // The lengths used add up for each rack and row in whole millimetres. With a limit of 300 and
  // 228 used, an effect of 0.0762 m would need 304 and is turned away.
  int64_t used = row == rackUsage->second.end() ? 0 : row->second;
  return limit >= used + millimetres(effectSize);
}

void addToRowLength(const char16_t* description, RowUsage* usage, int32_t rack, uint32_t tube, double effectSize) {
  // Without a usage table there is nothing to record. Otherwise a missing rack or row entry starts
  // at 0, and lengths are added whether or not the rack has a limit.
  if (!usage) return;
  (*usage)[rack][rowOfTube(description, tube)] += millimetres(effectSize);
}

// ---- Free tubes -------------------------------------------------------------------------------

int tubeRejectsEvent(U_map* eventRow, U_map* tube, U_map* partsByNumber) {
  // Ok means the tube takes the event. That answer may also write the group's angles, so call this
  // last, when nothing else can still turn the event away. A refusal leaves the group as it was.
  U_map* part = eventPart(eventRow, partsByNumber);
  if (!part || !tube) return 1;
  if (!partTypeFitsRackPartType(part->symbolAtKey(S::partType.get()), tube->symbolAtKey(S::compatiblePartType.get())))
    return 1;
  double tubeSizeMeters = 0;
  tube->doubleAtKeyPermissive(S::compatibleSizeMeters.get(), &tubeSizeMeters);
  if (!sizesCompatible(sizeMetersOfPart(part), tubeSizeMeters)) return 1;
  if (!sameRackType(eventRow->symbolAtKey(S::rackType.get()), tube->symbolAtKey(S::rackType.get()))) return 1;
  // A record without x holds no direction, so the tube takes whatever direction the event wants.
  if (!tube->containsKey(S::x.get())) return Ok;

  double pan = 0;
  U_dvec3 e = eventDirection(eventRow, &pan);
  U_dvec3 t = tubeDirectionOfRecord(tube);
  U_val group = tube->valAtKey(S::angleGroupRotationRec.get());
  if (group.isArray()) {
    bool turned = angleGroupTurned(group);
    double pitch = 0, roll = 0;
    // Not Ok means the group has no angles yet, and this event may choose them. Once they are set,
    // later events must fit the angles as they stand.
    if (angleGroupAngles(group, &pitch, &roll) != Ok) {
      switch (angleGroupKind(group)) {
        case 1:
          if (turned) {
            // A turned group rolls about the x axis, which leaves x unchanged; if x differs
            // already, no roll can bring the tube to the event.
            if (std::fabs(t.x - e.x) > kNear) return 1;
            roll = normaliseRadians(std::atan2(e.y, -e.z) - std::atan2(t.y, -t.z));
          } else {
            if (std::fabs(t.z - e.z) > kNear) return 1;
            // The roll is the difference of the two angles in the xy plane. For an upright tube
            // and an event at (0.5, 0.866, 0) it is 60 - 90 = -30 degrees, held in radians.
            roll = normaliseRadians(std::atan2(e.y, e.x) - std::atan2(t.y, t.x));
          }
          setAngleGroupAngles(group, 0, roll);
          return Ok;
        case 2:
          // The quarter turn is passed along so that the pitch is found in the frame of the turned
          // rack.
          if (preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(&pitch, t, turned ? kQuarter : 0, e) != Ok)
            return 1;
          setAngleGroupAngles(group, pitch, 0);
          return Ok;
        case 3:
          // Pitch and roll together come from the event's direction alone; the tube's own
          // direction is not used.
          if (U_math::pitchRollRadiansFromDirection(e, pitch, roll) != Ok) return 1;
          setAngleGroupAngles(group, pitch, roll);
          return Ok;
        default: return 1;
      }
    }
    constexpr U_dvec3 kVertical{0, 1, 0};
    // The stored direction includes the rack's quarter turn, while the group's angles belong to
    // the unturned rack. So the turn is taken off, the angles are applied and the turn is put
    // back.
    if (turned) t = rotateAboutAxis(t, kVertical, -kQuarter);
    applyAngleGroupAdjustment(&t, pitch, roll);
    if (turned) t = rotateAboutAxis(t, kVertical, kQuarter);
    return pointsNearlyEqual(t, e) ? Ok : 1;
  }
  // Vertical events have the same direction at every pan, so here the pan itself is compared with
  // the rack's heading, to 0.1 degree.
  if (isCakeRackTypeForTube(tube) && isVerticalDirection(e)) {
    double heading = 0;
    tube->doubleAtKeyPermissive(S::rackHeading.get(), &heading);
    return pointsNearlyEqual(t, e) && U_math::anglesWithinDegrees(pan, heading, 0.1) ? Ok : 1;
  }
  return pointsNearlyEqual(t, e) ? Ok : 1;
}

// ---- Opening racks ------------------------------------------------------------------------------

namespace {

int startRack(OpenRacks* open, RackFacts* rack, const EventFacts& event, int32_t rackNumber) {
  // Returns 1 at the first thing that does not fit. open is not changed until a tube has been
  // accepted, so the caller can go straight on to the next rack part.
  if (!rack->part || !event.row) return 1;
  if (!rack->partNumber || !event.hasPartNumber || !event.part) return 1;
  U_symbol* rackPartType = rack->rackPartType;
  if (!partTypeFitsRackPartType(event.partType, rack->rackPartType)) return 1;
  if (!sameRackType(event.rackType, rack->rackType)) return 1;
  const double e = event.size, rackSize = rack->size;
  if (!sizesCompatible(e, rackSize)) return 1;
  const int32_t numTubes = rack->numTubes;
  // Must come before readTubes, which makes room for numTubes tubes.
  if (!rack->usable) return 1;
  rack->readTubes();
  const bool fixedAngle = rack->fixedAngle, adjustablePitch = rack->adjustablePitch;
  const bool individually = rack->individually, fanned = rack->fanned, level = rack->level;
  const int kind = rack->kind;
  const double pan = event.pan;
  const U_dvec3 wanted = event.direction;
  bool vertical = isVerticalDirection(wanted);
  constexpr U_dvec3 kVertical{0, 1, 0};

  int32_t accepted = -1;
  double h = 0, u = 0, groupPitch = 0, groupRoll = 0;
  // A fanned rack is searched twice: first its tubes that do not point straight up, then the
  // upright ones. Other racks go straight to the second pass, where only upright tubes count.
  for (int pass = fanned ? 0 : 1; pass < 2 && accepted < 0; ++pass) {
    for (int32_t i = 0; i < numTubes && accepted < 0; ++i) {
      const RackFacts::Tube& tube = rack->tubes[size_t(i)];
      if (!tube.valid) continue;
      const U_dvec3 t = tube.direction;
      if ((t == kUp) != (pass == 1)) continue;
      const double size = tube.size;
      // A tube size of 0 sets no demand of its own; the rack's size was compared above.
      if (size != 0 && !sizesCompatible(e, size)) continue;
      // Where the tube would point if the rack were turned a quarter about the vertical.
      U_dvec3 tq = rotateAboutAxis(t, kVertical, kQuarter);
      // Starts each tube from zero angles, so that nothing computed for a tube that was passed
      // over ends up in the opened rack.
      h = u = groupPitch = groupRoll = 0;
      if (individually) {
        accepted = i;
      } else if (kind == 3) {
        if (U_math::pitchRollRadiansFromDirection(wanted, groupPitch, groupRoll) != Ok) continue;
        accepted = i;
      } else if (pointsNearlyEqual(t, wanted)) {
        // The rack is turned to the event's pan, because a vertical direction cannot show it;
        // tubeRejectsEvent later holds other vertical events to this heading.
        if ((rackPartType == S::cake.get() || rackPartType == S::cake_or_ground.get()) && vertical)
          h = U_math::degreesToRadians(pan);
        accepted = i;
      } else if (kind == 1) {
        // A roll about the z axis leaves z alone, so z must agree already. If it does not, the
        // same is tried with the rack turned a quarter, where x takes the place of z; a
        // fixed_angle rack is not turned.
        if (std::fabs(t.z - wanted.z) <= kNear) {
          groupRoll = normaliseRadians(std::atan2(wanted.y, wanted.x) - std::atan2(t.y, t.x));
          accepted = i;
        } else if (!fixedAngle && std::fabs(tq.x - wanted.x) <= kNear) {
          h = kQuarter;
          groupRoll = normaliseRadians(std::atan2(wanted.y, -wanted.z) - std::atan2(tq.y, -tq.z));
          accepted = i;
        }
      } else if (kind == 2) {
        // Pitch groups are tried unturned first and turned second, so a rack keeps its normal
        // heading when both would work.
        if (preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(&groupPitch, t, 0, wanted) == Ok) {
          accepted = i;
        } else if (!fixedAngle &&
                   preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(&groupPitch, tq, kQuarter, wanted) == Ok) {
          h = kQuarter;
          accepted = i;
        }
      } else if (fixedAngle) {
        // A rack of fixed angle takes an event only through the exact match or its angle groups
        // above; it is neither turned nor tilted as a whole.
        continue;
      } else if (level && std::fabs(t.z - wanted.z) <= kNear) {
        // Tilts the whole rack about z. An upright tube and an event at pan 90, tilt 30 give 60 -
        // 90 = -30 degrees, which carries (0, 1, 0) to (0.5, 0.866, 0).
        u = normaliseRadians(std::atan2(wanted.y, wanted.x) - std::atan2(t.y, t.x));
        accepted = i;
      } else if (adjustablePitch) {
        // Such a rack may tilt but is not turned, so the two quarter-turn cases below are closed
        // to it.
        continue;
      } else if (pointsNearlyEqual(tq, wanted)) {
        h = kQuarter;
        accepted = i;
      } else if (level && std::fabs(tq.x - wanted.x) <= kNear) {
        // Last choice: a quarter turn together with a tilt, which then runs about x.
        h = kQuarter;
        u = normaliseRadians(std::atan2(wanted.y, -wanted.z) - std::atan2(tq.y, -tq.z));
        accepted = i;
      }
    }
  }
  if (accepted < 0) return 1;

  double headingDegrees = U_math::radiansToDegrees(h);
  U_val rackRow = U_val::newMap();
  U_map* row = rackRow.getMapZ();
  row->setAtKey(S::position.get(), event.row->valAtKey(S::position.get()));
  row->setAtKey(S::partNumber.get(), U_val(rack->partNumber));
  row->setAtKey(S::numTubes.get(), U_val(numTubes));
  row->setAtKey(S::size.get(), U_val(rackSize));
  // Heading, 0 and tilt in degrees; h and u are radians up to this point.
  row->setAtKey(S::rackAngle.get(),
                U_val::newArray({U_val(headingDegrees), U_val(0.0), U_val(U_math::radiansToDegrees(u))}));
  if (isCakeRackPartType(rackPartType)) {
    open->cakeRacks.push_back(rackRow);
  } else {
    // The added 1 keeps the sign usable for racks of size 0: they get 1 or -1, where a plain 0
    // could not show the turn. A 0.0762 m rack gets 77, or -77 when turned. arrangeNewRacks takes
    // the 1 off again.
    int32_t key = millimetres(rackSize) + 1;
    open->sizedGroups[h != 0 ? -key : key].push_back(rackRow);
  }

  // Made afresh for each rack, so that angle groups with the same number in two racks are not
  // mixed up.
  U_val groups = U_val::newMap();
  for (int32_t k = 0; k < numTubes; ++k) {
    const RackFacts::Tube& tube = rack->tubes[size_t(k)];
    if (!tube.valid) continue;
    U_dvec3 t = tube.direction;
    // Heading first, then tilt: after the turn the tilt runs about x, without one about z. These
    // are the axes used for u above, so the accepted tube ends up pointing at the event.
    if (h != 0) t = rotateAboutAxis(rotateAboutAxis(t, kVertical, h), U_dvec3{1, 0, 0}, u);
    else t = rotateAboutAxis(t, U_dvec3{0, 0, 1}, u);
    U_val record =
        newTubeRecord(individually, rack->hasGroups, groups.getMapZ(), tube.group, kind, h != 0, t, rack->partNumber,
                      rack->rackType, tube.size, rack->rackPartType, headingDegrees, rackNumber, k);
    if (k == accepted) {
      U_val groupRecord = record.getMapZ()->valAtKey(S::angleGroupRotationRec.get());
      // The event's pitch and roll go into the group record, where tubeRejectsEvent finds them as
      // already chosen.
      if (groupRecord.isArray()) setAngleGroupAngles(groupRecord, groupPitch, groupRoll);
      addToRowLength(rack->text, &open->rowUsage, rackNumber, uint32_t(k), e);
    } else {
      // The accepted tube is left out of the free list, since its event is already in it.
      open->freeTubes.push_back(record);
    }
  }
  return Ok;
}

// The free tubes of a position's open racks, grouped by what a tube takes
// (its part type, size and rack type); within a group and across the
// groups an event tries them in the order they were freed, as one list.
class FreeTubes {
 public:
  void add(const U_val& record, U_map* rackPartsByNumber) {
    U_map* tube = record.getMapZ();
    Tube t;
    t.record = record;
    tube->intAtKeyPermissive(S::rack.get(), &t.rack);
    tube->intAtKeyPermissive(S::tube.get(), &t.tube);
    t.text = descriptionOfPart(rackPartsByNumber->mapAtKey(tube->valAtKey(S::rackPartNumber.get())));
    U_symbol* partType = tube->symbolAtKey(S::compatiblePartType.get());
    U_symbol* rackType = tube->symbolAtKey(S::rackType.get());
    double size = 0;
    tube->doubleAtKeyPermissive(S::compatibleSizeMeters.get(), &size);
    auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) {
      // The second half treats two sizes that are not numbers as equal; by == alone each such tube
      // would open a group of its own.
      return g.partType == partType && g.rackType == rackType && (g.size == size || (g.size != g.size && size != size));
    });
    if (group == groups_.end()) group = groups_.insert(groups_.end(), Group{partType, rackType, size, {}});
    // The number is shared by all groups and only grows, so each map runs in freeing order and
    // numbers can be compared across groups.
    group->tubes.emplace(next_++, t);
  }

  // Takes the first tube that fits the event, as the one list would give
  // it; false when none does.
  bool take(const EventFacts& event, RowUsage* usage, U_map* partsByNumber) {
    if (!event.part) return false;
    struct Cursor {
      std::map<uint64_t, Tube>* tubes;
      std::map<uint64_t, Tube>::iterator at;
    };
    std::vector<Cursor> cursors;
    // Whole groups are ruled out by part type, size and rack type, which saves testing their tubes
    // singly. The kept pointers stay valid because groups_ does not change during the call.
    for (Group& g : groups_)
      if (!g.tubes.empty() && partTypeFitsRackPartType(event.partType, g.partType) &&
          sizesCompatible(event.size, g.size) && sameRackType(event.rackType, g.rackType))
        cursors.push_back({&g.tubes, g.tubes.begin()});
    for (;;) {
      Cursor* first = nullptr;
      // Merges the groups by taking the cursor with the lowest number. With tubes 0 and 3 in one
      // group and 1 and 2 in another, the event tries 0, 1, 2, 3.
      for (Cursor& c : cursors)
        if (c.at != c.tubes->end() && (!first || c.at->first < first->at->first)) first = &c;
      if (!first) return false;
      const Tube& t = first->at->second;
      // The row length is checked first because tubeRejectsEvent may fix a group's angles when it
      // accepts; the other way round, a full row could leave angles set for an event that was not
      // placed.
      if (fitsInRowLength(t.text, *usage, t.rack, uint32_t(t.tube), event.size) &&
          tubeRejectsEvent(event.row, t.record.getMapZ(), partsByNumber) == Ok) {
        // t refers into the map, so it must be used before the erase that destroys it.
        addToRowLength(t.text, usage, t.rack, uint32_t(t.tube), event.size);
        first->tubes->erase(first->at);
        return true;
      }
      ++first->at;
    }
  }

 private:
  struct Tube {
    U_val record;
    int32_t rack = 0, tube = 0;
    const char16_t* text = u"";
  };
  struct Group {
    U_symbol* partType;
    U_symbol* rackType;
    double size;
    std::map<uint64_t, Tube> tubes;  // by the order they were freed
  };
  std::vector<Group> groups_;
  uint64_t next_ = 0;
};

}  // namespace

int startRackForEvent(OpenRacks* open, U_map* rackPart, U_map* eventRow, U_map* partsByNumber, int32_t rackNumber) {
  if (!rackPart || !eventRow) return 1;
  // Reads the rack part afresh for this one event; newMatchedRacks keeps its facts across events
  // instead.
  RackFacts rack(rackPart);
  return startRack(open, &rack, eventFacts(eventRow, partsByNumber), rackNumber);
}

// ---- Matching --------------------------------------------------------------------------------------

U_array* newRackPartsOf(U_map* partsByNumber) {
  U_val out = U_val::newArray();
  if (partsByNumber)
    for (U_mapIterator it = partsByNumber->begin(); !it.atEnd(); it.next()) {
      U_map* part = nullptr;
      if (it.getMapValue(&part) == Ok && part->symbolAtKey(S::partType.get()) == S::rack.get()) out.push(U_val(part));
    }
  U_array* array = out.getArrayZ();
  // Keeps the array alive after out releases its own hold, so the caller receives a reference to
  // release.
  array->retain();
  return array;
}

void sortRacksForMatching(U_array* rackParts) {
  if (!rackParts) return;
  std::vector<U_val> parts;
  for (uint32_t i = 0; i < rackParts->length(); ++i) parts.push_back(rackParts->valAtIndex(i));
  auto key = [](const U_val& part, U_symbol* name) {
    U_map* m = mapOrNull(part);
    return m ? m->valAtKey(name) : U_val();
  };
  // The first sort fixes the order by part number, then sid. The second is stable and sorts by
  // class alone, so that order survives within each class and does not depend on how the parts
  // arrived.
  std::stable_sort(parts.begin(), parts.end(), [&](const U_val& a, const U_val& b) {
    int c = U_val::compare(key(a, S::partNumber.get()), key(b, S::partNumber.get()));
    if (c == 0) c = U_val::compare(key(a, S::sid.get()), key(b, S::sid.get()));
    return c < 0;
  });
  std::stable_sort(parts.begin(), parts.end(),
                   [](const U_val& a, const U_val& b) { return trialClass(mapOrNull(a)) < trialClass(mapOrNull(b)); });
  for (uint32_t i = 0; i < parts.size(); ++i) rackParts->setAtIndex(i, parts[i]);
}

U_array* newMatchedRacks(U_array* eventRows, U_array* rackParts, int32_t* outUnmatched, U_map* partsByNumber,
                         U_array* unmatchedRows) {
  U_val result = U_val::newArray();
  // A separate array, so sorting does not disturb the order of the caller's rackParts.
  U_val sorted = U_val::newArray();
  U_val rackPartsByNumber = U_val::newMap();
  for (uint32_t i = 0; rackParts && i < rackParts->length(); ++i) {
    U_map* part = mapOrNull(rackParts->valAtIndex(i));
    if (!part) continue;
    sorted.push(U_val(part));
    U_val number = part->valAtKey(S::partNumber.get());
    if (U_map::isValidKey(number)) rackPartsByNumber.getMapZ()->setAtKey(number, U_val(part));
  }
  sortRacksForMatching(sorted.getArrayZ());
  U_array* trial = sorted.getArrayZ();

  std::vector<std::pair<U_val, std::vector<U_map*>>> positions;
  for (uint32_t i = 0; eventRows && i < eventRows->length(); ++i) {
    U_map* row = mapOrNull(eventRows->valAtIndex(i));
    if (!row) continue;
    U_val position = row->valAtKey(S::position.get());
    // Events without a position are passed over and do not count as unmatched.
    if (position.isUndefined()) continue;
    auto at = std::find_if(positions.begin(), positions.end(),
                           [&](const auto& group) { return U_val::compare(group.first, position) == 0; });
    if (at == positions.end()) {
      positions.emplace_back(position, std::vector<U_map*>());
      at = positions.end() - 1;
    }
    at->second.push_back(row);
  }
  // Rack numbers run on from position to position, so this order decides which numbers a position
  // gets.
  std::stable_sort(positions.begin(), positions.end(),
                   [](const auto& a, const auto& b) { return U_val::compare(a.first, b.first) < 0; });

  // Built once for the whole run, so the tubes of each part are read at most once, however many
  // events and positions try it.
  std::vector<RackFacts> trialFacts;
  for (uint32_t r = 0; trial && r < trial->length(); ++r) trialFacts.emplace_back(trial->valAtIndex(r).getMapZ());

  int32_t unmatched = 0;
  int32_t nextRack = 1;
  for (auto& [position, rows] : positions) {
    std::stable_sort(rows.begin(), rows.end(), [](U_map* a, U_map* b) {
      int c = U_val::compare(a->valAtKey(S::actionTime.get()), b->valAtKey(S::actionTime.get()));
      if (c == 0) c = U_val::compare(a->valAtKey(S::sid.get()), b->valAtKey(S::sid.get()));
      return c < 0;
    });
    // Tilted events go before those with tilt 0, and each half keeps its order by time and sid.
    std::stable_partition(rows.begin(), rows.end(), [](U_map* row) { return tiltOf(row) != 0; });
    // New for each position, so a tube left free at one position is not offered to events at
    // another.
    OpenRacks open;
    FreeTubes free;
    for (U_map* row : rows) {
      const EventFacts event = eventFacts(row, partsByNumber);
      bool taken = free.take(event, &open.rowUsage, partsByNumber);
      // Reached only when no free tube took the event; the first part in trial order that can
      // start a rack gets it.
      for (size_t r = 0; !taken && r < trialFacts.size(); ++r)
        if (startRack(&open, &trialFacts[r], event, nextRack) == Ok) {
          // Counted only when a rack was opened, so the numbers have no holes.
          ++nextRack;
          taken = true;
        }
      // The tubes the new rack leaves free join the index, in opening order.
      for (U_val& tube : open.freeTubes) free.add(tube, rackPartsByNumber.getMapZ());
      // Emptied after each event, or the same tubes would be added to the index again for the next
      // one.
      open.freeTubes.clear();
      if (taken) continue;
      ++unmatched;
      if (unmatchedRows) unmatchedRows->push(U_val(row));
    }
    // Racks of one size and turn are ordered by falling rackAngle. This has to happen before
    // arrangeNewRacks, which rounds the angles and removes those that are all zero.
    for (auto& [key, group] : open.sizedGroups)
      std::stable_sort(group.begin(), group.end(), [](const U_val& a, const U_val& b) {
        return U_val::compare(a.getMapZ()->valAtKey(S::rackAngle.get()), b.getMapZ()->valAtKey(S::rackAngle.get())) > 0;
      });
    arrangeNewRacks(result.getArrayZ(), open.sizedGroups, open.cakeRacks, rackPartsByNumber.getMapZ());
  }
  *outUnmatched = unmatched;
  U_array* array = result.getArrayZ();
  // Adds the reference that is handed to the caller; result drops its own on return.
  array->retain();
  return array;
}

}  // namespace Vey_racks
