// The least-squares line through positions, by the principal axis of their
// horizontal spread.
#include "app/show/overlay/vey_line_fit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "u/base/u_base.h"

// Centres the points on their mean, takes the axis of greatest spread as the direction, then
// projects each point on it for the order and the deviation. Height plays no part.
int fitLineThroughPositions(Vey_lineFit* out, const std::vector<U_dvec3>& points) {
  const size_t n = points.size();
  if (n < 2) return 1;
  double mx = 0, mz = 0;
  for (const U_dvec3& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) return 1;
    mx += p.x, mz += p.z;
  }
  mx /= double(n), mz /= double(n);
  double sxx = 0, szz = 0, sxz = 0;
  for (const U_dvec3& p : points) {
    const double dx = p.x - mx, dz = p.z - mz;
    sxx += dx * dx, szz += dz * dz, sxz += dx * dz;
  }
  // All points at one place (within rounding of the mean): no line.
  if (sxx + szz <= 1e-18) return 1;
  // For (0,0) and (1,1) the sums are all 0.5, so atan2(1, 0) halves to 45 degrees. Using atan2
  // also handles a line along z.
  const double angle = 0.5 * std::atan2(2 * sxz, sxx - szz);
  U_dvec3 d{std::cos(angle), 0, std::sin(angle)};
  std::vector<double> t(n);
  double deviation = 0;
  for (size_t i = 0; i < n; ++i) {
    const double dx = points[i].x - mx, dz = points[i].z - mz;
    t[i] = dx * d.x + dz * d.z;
    // With d of unit length, this cross product is the perpendicular distance.
    deviation = std::max(deviation, std::fabs(dx * d.z - dz * d.x));
  }
  Vey_lineFit fit;
  fit.order.resize(n);
  std::iota(fit.order.begin(), fit.order.end(), 0);
  // Stable, so points with equal projections keep their input order.
  std::stable_sort(fit.order.begin(), fit.order.end(), [&](int a, int b) { return t[a] < t[b]; });
  fit.direction = d;
  fit.deviation = deviation;
  *out = std::move(fit);
  return Ok;
}
