// The rounding every geometry edit applies to the points it writes: each
// component to hundredths, halves up (also below 0).
#pragma once

#include "u/math/u_math.h"

// Rounds the point in place; answers the new z.
double roundPointToHundredths(U_dvec3* point);
