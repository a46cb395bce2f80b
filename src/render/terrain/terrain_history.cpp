// A terrain history's lists and the height field its operations define.
#include "render/terrain/terrain_mesh.h"

#include <algorithm>
#include <cmath>

#include "u/math/u_math_scalar.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr float kWaterHeight = -20.0f;

// A full list grows to twice its capacity plus 100.
template <typename T>
void reserveForOneMore(std::vector<T>& list) {
  // Starting from no capacity, the steps are 100, 300 and 700.
  if (list.size() == list.capacity()) list.reserve(2 * list.capacity() + 100);
}

}  // namespace

// The kinds pair up as 1-4, 2-5, 3-6 and 7-8, so mapping twice gives back the first value: an
// operation undone and then redone has its own kind again. A value outside 1 to 8 becomes 1.
int32_t inverseTerrainKind(int32_t kind) {
  switch (kind) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 6;
    case 7: return 8;
    case 4: return 1;
    case 5: return 2;
    case 6: return 3;
    case 8: return 7;
    default: return 1;
  }
}

void TerrainHistory::pushOperation(TerrainOperation operation) {
  reserveForOneMore(operations);
  operations.push_back(std::move(operation));
}

void TerrainHistory::pushChange(const TerrainChange& change) {
  reserveForOneMore(changes);
  changes.push_back(change);
}

void TerrainHistory::clear() {
  operations.clear();
  changes.clear();
}

bool TerrainHistory::hasKind(int32_t kind) const {
  return std::any_of(operations.begin(), operations.end(),
                     [kind](const TerrainOperation& operation) { return operation.kind == kind; });
}

float TerrainHistory::evaluateHeight(glm::ivec2 point, float baseHeight) const {
  double h = baseHeight;
  // Operations before the last snapshot are skipped, as the snapshot's mesh replaces whatever they
  // gave; the rest apply in list order, each on the result of the one before.
  size_t first = 0;
  for (size_t i = operations.size(); i > 0; --i) {
    if (operations[i - 1].kind == kTerrainSnapshot) {
      first = i - 1;
      break;
    }
  }
  for (size_t i = first; i < operations.size(); ++i) {
    const TerrainOperation& op = operations[i];
    const int64_t dx = int64_t(point.x) - op.x, dz = int64_t(point.y) - op.z;
    const int64_t d2 = dx * dx + dz * dz;
    const int64_t r = op.radius, r2 = r * r;
    switch (op.kind) {
      case kTerrainBump:
        if (d2 < r2) h += float(op.height * (0.5 * std::cos(kPi * std::sqrt(double(d2) / double(r2))) + 0.5));
        break;
      case kTerrainFlatten:
        if (d2 < r2 - r) {
          // With radius 100 the full effect reaches to d2 = 80 + 6400 = 6480, about 80 units out,
          // and then fades until 9900. Radius 0 or 1 covers nothing, because r2 - r is 0.
          const float inner = 0.8f * float(r) + 0.64000005f * float(r2);
          if (double(d2) < inner) h = op.height;
          else h += (op.height - h) * U_math::interp(inner, double(r2 - r), 1, 0, double(d2));
        }
        break;
      case kTerrainWater:
        if (d2 < r2 - r) {
          // Radius 4 gives g = 0.7917 and inner = 13.19, above the bound of 12, so the whole disc
          // is bed with no slope. Radius 0 never reaches this division.
          const double g = std::min(1 - 0.8333333333333334 / double(r), 0.800000011920929);
          const double inner = g * g * double(r2) + g * double(r);
          if (double(d2) < inner) h = kWaterHeight;
          else h = U_math::interp(inner, double(r2 - r), kWaterHeight, h, double(d2));
        }
        break;
      case kTerrainSnapshot: {
        if (!op.snapshotMesh) break;
        double height = 0;
        if (op.snapshotMesh->heightAt(&height, nullptr, point.x, point.y) == 0) h = height;
        break;
      }
      default: break;
    }
  }
  return float(h);
}
