// Tube geometry: the direction of every tube of a rack in the rack's own
// frame (y up), the angle groups whose tubes are adjusted together, the
// tube records that describe free tubes, the records of the racks already
// in a show's layout, and the small solvers that find the pitch or roll
// turning one direction into another. Stored angles are degrees; the
// solvers work in radians.
#pragma once

#include <cstdint>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

namespace Vey_racks {

// Ok with the tube's direction and angle group index; 1 for a tube beyond
// the rack.
int tubeDirection(uint32_t tube, const char16_t* description, int32_t numTubes, U_dvec3* outDirection,
                  int32_t* outGroup);

// ---- Angle group records ----------------------------------------------------------------
// [turned, roll, pitch, kind]: shared by all tube records of one group of
// one rack and changed in place when a tube of the group is taken. Roll and
// pitch (radians) are undefined until the group is fixed.
U_val newAngleGroupRecord(int32_t kind);
U_val newAngleGroupRecordWithFlag(bool turned, int32_t kind);
int32_t angleGroupKind(const U_val& record);
bool angleGroupTurned(const U_val& record);
// Ok with pitch and roll; 1 while the group is not fixed.
int angleGroupAngles(const U_val& record, double* outPitch, double* outRoll);
void setAngleGroupAngles(const U_val& record, double pitch, double roll);

// ---- Tube records -------------------------------------------------------------------------
// groups maps group index to its record (created on first use when
// hasAngleGroups); size 0 writes no compatibleSizeMeters.
U_val newTubeRecord(bool individuallyAdjustable, bool hasAngleGroups, U_map* groups, int32_t groupIndex, int32_t kind,
                    bool turned, const U_dvec3& direction, U_symbol* rackPartNumber, U_symbol* rackType, double size,
                    U_symbol* compatiblePartType, double headingDegrees, int32_t rack, int32_t tube);
// Rack number to the array of its tube records, for the racks of the layout
// rows whose part is in the parts map.
U_map* newRackInfoFromRows(U_array* layoutRows, U_map* partsByNumber);

// ---- Directions ----------------------------------------------------------------------------
// Rodrigues' rotation of v about the unit axis.
U_dvec3 rotateAboutAxis(const U_dvec3& v, const U_dvec3& axis, double radians);
// Into (-pi, pi].
double normaliseRadians(double radians);
bool isVerticalDirection(const U_dvec3& d);
bool pointsNearlyEqual(const U_dvec3& a, const U_dvec3& b);
// Turns d by a group's pitch and roll (radians); Ok.
int applyAngleGroupAdjustment(U_dvec3* inOutDirection, double pitch, double roll);
// Ok and the turn about x (pitch) or z (roll) taking from to to; 1 when
// none does.
int postMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(const U_dvec3& from, const U_dvec3& to, double* out);
int postMultipliedRollRadiansThatMakesDirectionsNearlyEqual(const U_dvec3& from, const U_dvec3& to, double* out);
// The pitch taking the tube direction to the wanted one in a rack turned by
// the heading (radians) about the vertical.
int preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(double* out, const U_dvec3& tube, double heading,
                                                            const U_dvec3& wanted);

}  // namespace Vey_racks
