// Tube directions, angle groups, tube records and the direction solvers.
#include "app/addressing/racks/vey_tube_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_rack_layout.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "u/value/u_symbols.h"

namespace Vey_racks {

using namespace Vey_rackDescriptions;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr U_dvec3 kAxisX{1, 0, 0};
constexpr U_dvec3 kAxisY{0, 1, 0};
constexpr U_dvec3 kAxisZ{0, 0, 1};
// Absolute tolerance, applied both to the length of a difference and to a single coordinate;
// between unit directions it is a little over half a degree.
constexpr double kNear = 0.01;

}  // namespace

// ---- Directions ---------------------------------------------------------------------------

U_dvec3 rotateAboutAxis(const U_dvec3& v, const U_dvec3& k, double a) {
  // A positive turn about x takes up (0, 1, 0) towards +z, and one about z takes it towards -x.
  // The signs used by the solvers and the row angles below depend on this.
  double c = std::cos(a), s = std::sin(a);
  return v * c + k.cross(v) * s + k * (k.dot(v) * (1 - c));
}

// Adds or removes one full turn at most, so the input must lie within (-3 pi, 3 pi]. The solvers
// pass a difference of two atan2 results, which stays within two pi either way.
double normaliseRadians(double a) {
  if (a <= -kPi) return a + 2 * kPi;
  if (a > kPi) return a - 2 * kPi;
  return a;
}

bool isVerticalDirection(const U_dvec3& d) {
  double length = d.length();
  // Written as a negation so that a NaN length is rejected together with zero, before the
  // division.
  if (!(length > 0)) return false;
  // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. Only up
  // counts: straight down gives pi and fails.
  return std::acos(std::clamp(d.y / length, -1.0, 1.0)) <= U_math::degreesToRadians(0.1);
}

bool pointsNearlyEqual(const U_dvec3& a, const U_dvec3& b) { return (a - b).length() < kNear; }

int applyAngleGroupAdjustment(U_dvec3* d, double pitch, double roll) {
  // h is the sideways lean about z. It is undone before the pitch and put back after it, so a
  // leaning tube pitches as if it stood upright: (-0.5, 0.866, 0) has h = 30 degrees, and a pitch
  // of 90 degrees takes it to (0, 0, 1). Without this step x would stay at -0.5.
  double h = std::atan2(-d->x, d->y);
  if (h != 0) *d = rotateAboutAxis(*d, kAxisZ, -h);
  *d = rotateAboutAxis(*d, kAxisX, pitch);
  if (h != 0) *d = rotateAboutAxis(*d, kAxisZ, h);
  *d = rotateAboutAxis(*d, kAxisZ, roll);
  return Ok;
}

int postMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(const U_dvec3& from, const U_dvec3& to, double* out) {
  // A turn about x cannot change x, so differing x means no pitch will do. The atan2 arguments are
  // chosen so the angle grows with a positive pitch: (0, 1, 0) to (0, 0, 1) gives pi - pi/2 =
  // pi/2. On failure out is left unwritten.
  if (std::fabs(from.x - to.x) > kNear) return 1;
  *out = normaliseRadians(std::atan2(to.y, -to.z) - std::atan2(from.y, -from.z));
  return Ok;
}

int postMultipliedRollRadiansThatMakesDirectionsNearlyEqual(const U_dvec3& from, const U_dvec3& to, double* out) {
  // Same idea about z, which a roll leaves unchanged: (0, 1, 0) to (-0.5, 0.866, 0) gives 120 - 90
  // = 30 degrees.
  if (std::fabs(from.z - to.z) > kNear) return 1;
  *out = normaliseRadians(std::atan2(to.y, to.x) - std::atan2(from.y, from.x));
  return Ok;
}

int preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(double* out, const U_dvec3& tube, double heading,
                                                            const U_dvec3& wanted) {
  U_dvec3 t = tube, e = wanted;
  // The tube direction comes in with the heading already applied, so both vectors are turned back
  // into the rack's frame. With heading 90 degrees, tube (0, 1, 0) and wanted (1, 0, 0), the
  // wanted direction becomes (0, 0, 1) and the pitch is pi/2.
  if (heading != 0) {
    t = rotateAboutAxis(t, kAxisY, -heading);
    e = rotateAboutAxis(e, kAxisY, -heading);
  }
  // The lean is measured on the tube alone but removed from both vectors, mirroring
  // applyAngleGroupAdjustment, so that the remaining difference is a plain turn about x.
  double h = std::atan2(-t.x, t.y);
  if (h != 0) {
    t = rotateAboutAxis(t, kAxisZ, -h);
    e = rotateAboutAxis(e, kAxisZ, -h);
  }
  if (std::fabs(t.x - e.x) > kNear) return 1;
  *out = normaliseRadians(std::atan2(e.y, -e.z) - std::atan2(t.y, -t.z));
  return Ok;
}

// ---- Tubes of a rack ----------------------------------------------------------------------

int tubeDirection(uint32_t tube, const char16_t* description, int32_t numTubes, U_dvec3* outDirection,
                  int32_t* outGroup) {
  const char16_t* text = description ? description : u"";
  int perPost = tubesPerPost(text);
  U_dvec3 d = kAxisY;
  double angles[kMaxTubeAngles];
  if (hasRowGroups(text)) {
    RowGroupInfo info;
    int position = 0;
    uint64_t running = 0;
    int64_t postsBefore = 0;
    int32_t index = 0;
    for (; index < kMaxRowGroups; ++index) {
      position = nextRowInfo(text, position, &info, angles, kMaxTubeAngles);
      if (position < 0) break;
      // The first row whose running total passes the tube holds it. With rows of 4 and 6 tubes and
      // two tubes per post, tube 7 has k = 3 in the second row and group 2 + 3 / 2 = 3; without
      // posts its group is the row index 1.
      if (running + info.count > tube) {
        uint32_t k = uint32_t(tube - running);
        // The row may list more angles than the buffer holds; tubes past the stored ones get no
        // fan angle.
        uint32_t stored = std::min(info.angleCount, uint32_t(kMaxTubeAngles));
        if (k < stored) d = rotateAboutAxis(d, kAxisX, U_math::degreesToRadians(angles[k]));
        // The row lean comes after the fan angle, so the fanned row tilts as a whole. The minus
        // makes a positive row angle lean towards +x.
        if (info.rowAngle != 0) d = rotateAboutAxis(d, kAxisZ, -U_math::degreesToRadians(info.rowAngle));
        *outDirection = d;
        *outGroup = perPost > 0 ? int32_t(postsBefore + k / uint32_t(perPost)) : index;
        return Ok;
      }
      running += info.count;
      if (perPost > 0) postsBefore += info.count / uint32_t(perPost);
    }
    // Tubes past the last row exist only if numTubes covers them; they point straight up. The sign
    // is tested first because a negative count would become huge as unsigned.
    if (numTubes < 0 || tube >= uint32_t(numTubes)) return 1;
    *outDirection = d;
    *outGroup = perPost > 0 ? int32_t(postsBefore + (tube - running) / uint32_t(perPost)) : index;
    return Ok;
  }
  uint32_t stored = 0;
  uint32_t count = readAngleList(text, angles, kMaxTubeAngles, &stored);
  // Either the angle list or numTubes can vouch for a tube: with 3 angles and 5 tubes, tubes 3 and
  // 4 point straight up and tube 5 fails.
  if (tube >= count && (numTubes < 0 || tube >= uint32_t(numTubes))) return 1;
  if (tube < stored) d = rotateAboutAxis(d, kAxisX, U_math::degreesToRadians(angles[tube]));
  *outDirection = d;
  *outGroup = perPost > 0 ? int32_t(tube / uint32_t(perPost)) : 0;
  return Ok;
}

// ---- Angle group records ----------------------------------------------------------------------

U_val newAngleGroupRecord(int32_t kind) { return U_val::newArray({U_val(), U_val(), U_val(), U_val(kind)}); }

U_val newAngleGroupRecordWithFlag(bool turned, int32_t kind) {
  return U_val::newArray({U_val(turned), U_val(), U_val(), U_val(kind)});
}

int32_t angleGroupKind(const U_val& record) {
  U_array* a = arrayOrNull(record);
  return a && a->length() > 3 ? a->valAtIndex(3).getIntZ() : 0;
}

bool angleGroupTurned(const U_val& record) {
  U_array* a = arrayOrNull(record);
  return a && a->length() > 0 && a->valAtIndex(0).isTruthy();
}

int angleGroupAngles(const U_val& record, double* outPitch, double* outRoll) {
  U_array* a = arrayOrNull(record);
  if (!a || a->length() < 3) return 1;
  U_val roll = a->valAtIndex(1), pitch = a->valAtIndex(2);
  // Both outputs stay untouched unless both angles are numbers. The record stores roll before
  // pitch, the reverse of the parameter order.
  if (!roll.isNumber() || !pitch.isNumber()) return 1;
  *outPitch = pitch.doublePermissiveZ();
  *outRoll = roll.doublePermissiveZ();
  return Ok;
}

void setAngleGroupAngles(const U_val& record, double pitch, double roll) {
  U_array* a = arrayOrNull(record);
  if (!a || a->length() < 3) return;
  a->setAtIndex(1, U_val(roll));
  a->setAtIndex(2, U_val(pitch));
}

// ---- Tube records ----------------------------------------------------------------------------

U_val newTubeRecord(bool individuallyAdjustable, bool hasAngleGroups, U_map* groups, int32_t groupIndex, int32_t kind,
                    bool turned, const U_dvec3& direction, U_symbol* rackPartNumber, U_symbol* rackType, double size,
                    U_symbol* compatiblePartType, double headingDegrees, int32_t rack, int32_t tube) {
  U_val record = U_val::newMap();
  U_map* m = record.getMapZ();
  if (!individuallyAdjustable && hasAngleGroups && groups) {
    U_val group = groups->valAtKey(groupIndex);
    // Only the first tube of a group creates the record, so turned and kind of later tubes in that
    // group have no effect.
    if (!group.isArray()) {
      group = turned ? newAngleGroupRecordWithFlag(true, kind) : newAngleGroupRecord(kind);
      groups->setAtKey(groupIndex, group);
    }
    m->setAtKey(S::angleGroupRotationRec.get(), group);
  }
  // An individually adjustable tube has no fixed direction, so its record carries neither x, y, z
  // nor a group.
  if (!individuallyAdjustable) {
    m->setAtKey(S::x.get(), U_val(direction.x));
    m->setAtKey(S::y.get(), U_val(direction.y));
    m->setAtKey(S::z.get(), U_val(direction.z));
  }
  m->setAtKey(S::rackPartNumber.get(), U_val(rackPartNumber));
  m->setAtKey(S::rackHeading.get(), U_val(headingDegrees));
  if (rackType) m->setAtKey(S::rackType.get(), U_val(rackType));
  if (size > 0) m->setAtKey(S::compatibleSizeMeters.get(), U_val(size));
  m->setAtKey(S::compatiblePartType.get(), U_val(compatiblePartType));
  m->setAtKey(S::rack.get(), U_val(rack));
  m->setAtKey(S::tube.get(), U_val(tube));
  return record;
}

U_map* newRackInfoFromRows(U_array* layoutRows, U_map* partsByNumber) {
  U_map* out = new U_map();
  for (uint32_t i = 0; layoutRows && i < layoutRows->length(); ++i) {
    U_map* row = mapOrNull(layoutRows->valAtIndex(i));
    U_map* part = nullptr;
    int32_t rack = 0;
    if (!row || Vey_functions::partRowOfRow(&part, row, partsByNumber) != Ok) continue;
    if (row->valAtKey(S::rack.get()).intPermissive(&rack) != Ok) continue;
    const char16_t* text = descriptionOfPart(part);
    int32_t numTubes = numTubesOfPart(part);
    U_val tubes = U_val::newArray();
    // A rack failing this check still gets an entry, with an empty array, while rows skipped above
    // get none.
    if (hasUsableTubeCounts(numTubes, text)) {
      bool individually = descriptionHolds(text, u"adjustable_tube_angle");
      int kind = 0;
      bool hasGroups = angleGroupKindFromDescription(text, &kind);
      U_symbol* partType = rackPartTypeFromDescription(text);
      double partSize = sizeMetersOfPart(part);
      U_symbol* rackType = row->symbolAtKey(S::rackType.get());
      double angles[3] = {0, 0, 0};
      U_fori rotation = U_fori::identity();
      if (Vey_functions::tripleFromVal(row->valAtKey(S::rackAngle.get()), &angles[0], &angles[1], &angles[2]) == Ok)
        U_math::quaternionFromHprDegrees(rotation, angles[0], angles[1], angles[2]);
      U_symbol* partNumber = row->valAtKey(S::partNumber.get()).toSymbol();
      // Made anew for each rack, since group indexes start at 0 in every rack and must not be
      // shared between them.
      U_val groups = U_val::newMap();
      for (int32_t t = 0; t < numTubes; ++t) {
        U_dvec3 direction;
        int32_t group = 0;
        if (tubeDirection(uint32_t(t), text, numTubes, &direction, &group) != Ok) continue;
        U_dvec3 turned;
        U_math::rotateByQuaternion(direction, rotation, turned);
        // Reset for each tube, so a size set by tubeSize does not carry over to the next one.
        double size = partSize;
        tubeSize(uint32_t(t), text, &size);
        tubes.push(newTubeRecord(individually, hasGroups, groups.getMapZ(), group, kind, false, turned, partNumber,
                                 rackType, size, partType, angles[0], rack, t));
      }
    }
    out->setAtKey(rack, tubes);
  }
  return out;
}

}  // namespace Vey_racks
