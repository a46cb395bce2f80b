// Point rounding for the geometry edits.
#include "app/addressing/vey_point_rounding.h"

#include "u/math/u_math_scalar.h"

// Components are rounded one by one and written back, so the z answered is already the rounded
// one.
double roundPointToHundredths(U_dvec3* point) {
  point->x = U_math::roundToHundredths(point->x);
  point->y = U_math::roundToHundredths(point->y);
  point->z = U_math::roundToHundredths(point->z);
  return point->z;
}
