// The straight line through a set of launch positions, seen from above:
// the rulers measure along it when the positions stand in a row.
#pragma once

#include <vector>

#include "u/math/u_math.h"

struct Vey_lineFit {
  // Indices of the points in their order along the line.
  std::vector<int> order;
  // Unit horizontal direction of the line (y 0), first to last of order.
  U_dvec3 direction;
  // The largest horizontal distance of a point from the line.
  double deviation = 0;
};

// Least-squares line through the points' x and z. Ok and the fit; 1 (out
// untouched) for fewer than two distinct points or a point that is not
// finite.
int fitLineThroughPositions(Vey_lineFit* out, const std::vector<U_dvec3>& points);
