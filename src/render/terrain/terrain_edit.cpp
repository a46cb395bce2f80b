// Terrain editing: bumps, flattenings and water applied to the mesh (new
// heights, then new vertices where the triangulation does not yet follow the
// height field), erasing by snapshot, and undo and redo, which move the last
// operation between the histories applying the inverse of each change.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "k/platform/support/k_dice_bag.h"
#include "render/terrain/terrain_mesh.h"
#include "u/base/u_base.h"

namespace {

constexpr double kTwoPi = 6.28318530718;
constexpr int32_t kMaxRadius = 40000;
constexpr int kRingPoints = 16;
constexpr int kInnerRingPoints = 8;
constexpr int kRefinementPasses = 100;
constexpr int kRefinementDraws = 10;
constexpr double kRefinementScore = 0.3;
constexpr double kCentreScore = 0.01;
// Spacing below this counts as this much when scoring the vertical error.
constexpr double kMinSpacing = 10;

// near() of each coordinate, clamped to the site.
glm::ivec2 sitePoint(double x, double z) {
  auto one = [](double v) {
    const double clamped = std::clamp(std::floor(v + 0.5), double(-kTerrainHalfSide), double(kTerrainHalfSide));
    return std::isnan(clamped) ? 0 : int32_t(clamped);
  };
  return {one(x), one(z)};
}

int32_t nearInt(float v) { return int32_t(std::floor(double(v) + 0.5)); }

}  // namespace

void TerrainMesh::insertRing(glm::ivec2 centre, double radius, int count, double tolerance, double angleOffset,
                             bool waterTest, bool ignoreSubmerged, TerrainHistory* history) {
  // Sixteen angle steps also for eight points, so each of those is tried twice.
  for (int i = 0; i < kRingPoints; ++i) {
    if (triangles_.empty()) return;
    const double angle = (i + angleOffset) * kTwoPi / count;
    const glm::ivec2 p = sitePoint(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    uint32_t t = 0;
    if (locate(&t, p) != 0) return;
    if (waterTest) {
      float surface = 0;
      if (surfaceHeightInTriangle(&surface, p, t) != 0) return;
      if (!(surface > -20)) continue;
    }
    if (nearestVertexDistance(p, t, ignoreSubmerged) / (radius + 1) >= tolerance)
      insertVertex(p, targetHeight(p), true, history);
  }
}

glm::ivec2 TerrainMesh::randomPointInDisc(glm::ivec2 centre, double radius) {
  const double u = K_diceBag::nthRandomDouble(uint32_t(randomCounter_));
  const double v = K_diceBag::nthRandomDouble(uint32_t(randomCounter_) + 1);
  randomCounter_ = int32_t(uint32_t(randomCounter_) + 2u);
  const double angle = u * kTwoPi, distance = std::sqrt(v) * radius;
  return sitePoint(centre.x + distance * std::cos(angle), centre.y + distance * std::sin(angle));
}

int TerrainMesh::modify(int32_t x, int32_t z, double height, int32_t radius, int32_t kind) {
  // A NaN or infinite height would spread into every later height of the
  // history; a radius past the whole site means nothing.
  if (kind != kTerrainBump && kind != kTerrainFlatten && kind != kTerrainWater) return 1;
  if (!std::isfinite(height) || std::fabs(height) > FLT_MAX) return 1;
  if (radius < 0 || radius > kMaxRadius) return 1;
  dropRenderData();
  const glm::ivec2 centre{x, z};
  const float requested = float(height);

  float effective = requested;
  double mainTolerance = 0.05, innerTolerance = 0.05;
  int32_t innerRadius = nearInt(0.8f * float(radius));
  const bool water = kind == kTerrainWater;
  if (kind == kTerrainBump) {
    mainTolerance = 0.05, innerTolerance = 0.2;
    innerRadius = nearInt(0.25f * float(radius));
    if (radius == 0) {
      effective = 0;
    } else {
      // A bump on a slope is lowered by the slope: on the top of a steep
      // hill it adds nothing.
      float highest = -FLT_MAX;
      for (int i = 0; i < kRingPoints; ++i) {
        const double angle = i * kTwoPi / kRingPoints;
        highest =
            std::max(highest, targetHeight(sitePoint(x + radius * std::cos(angle), z + radius * std::sin(angle))));
      }
      const bool centreInside = std::abs(int64_t(x)) <= kTerrainHalfSide && std::abs(int64_t(z)) <= kTerrainHalfSide;
      const double centreHeight = centreInside ? targetHeight(centre) : 0;
      const double slope = (centreHeight - highest) / radius;
      effective = float(requested * (1 - std::clamp(slope, 0.0, 1.0)));
    }
  } else if (kind == kTerrainFlatten) {
    mainTolerance = 0.1, innerTolerance = 0.1;
  }

  TerrainOperation operation;
  operation.x = x, operation.z = z, operation.radius = radius, operation.height = effective, operation.kind = kind;
  operation.firstChange = uint32_t(undoHistory_.changes.size());
  undoHistory_.pushOperation(std::move(operation));
  redoHistory_.clear();

  // New heights for every vertex the operation covers.
  const int64_t r2 = int64_t(radius) * radius;
  for (uint32_t v = 0; v < vertices_.size(); ++v) {
    const int64_t dx = int64_t(vertices_[v].x) - x, dz = int64_t(vertices_[v].z) - z;
    if (dx * dx + dz * dz > r2) continue;
    TerrainChange change{TerrainChange::HeightChanged};
    change.index = v;
    change.height = vertices_[v].height;
    undoHistory_.pushChange(change);
    vertices_[v].height = targetHeight(pointOf(v));
  }

  // New vertices: the shore, the rim, the centre, an inner ring, then where
  // the error against the local spacing is largest.
  if (water) insertRing(centre, std::floor(radius * 1.02 + 0.5), kRingPoints, 0.05, 0.5, true, true, &undoHistory_);
  insertRing(centre, radius, kRingPoints, mainTolerance, 0, water, true, &undoHistory_);
  uint32_t t = 0;
  float surface = 0;
  if (locate(&t, centre) == 0 && surfaceHeightInTriangle(&surface, centre, t) == 0) {
    const float target = targetHeight(centre);
    const double spacing = std::max(double(nearestVertexDistance(centre, t, false)), kMinSpacing);
    if (std::fabs(double(target) - surface) / spacing >= kCentreScore)
      insertVertex(centre, target, true, &undoHistory_);
  }
  insertRing(centre, innerRadius, kInnerRingPoints, innerTolerance, 0, false, false, &undoHistory_);

  for (int pass = 0; pass < kRefinementPasses; ++pass) {
    double bestScore = -1;
    glm::ivec2 best{0, 0};
    float bestTarget = 0;
    for (int draw = 0; draw < kRefinementDraws; ++draw) {
      const glm::ivec2 p = randomPointInDisc(centre, radius);
      const float target = targetHeight(p);
      if (!(target >= 0)) continue;
      if (locate(&t, p) != 0 || surfaceHeightInTriangle(&surface, p, t) != 0) continue;
      const double spacing = std::max(double(nearestVertexDistance(p, t, true)), kMinSpacing);
      const double score = std::fabs(double(target) - surface) / spacing;
      if (score > bestScore) bestScore = score, best = p, bestTarget = target;
    }
    if (bestScore >= kRefinementScore) insertVertex(best, bestTarget, true, &undoHistory_);
  }
  return 0;
}

void TerrainMesh::applyInverse(const TerrainChange& change, TerrainHistory* target) {
  TerrainChange inverse;
  switch (change.kind) {
    case TerrainChange::HeightChanged:
      inverse.kind = TerrainChange::HeightChanged;
      inverse.index = change.index;
      inverse.height = vertices_[change.index].height;
      vertices_[change.index].height = change.height;
      break;
    case TerrainChange::VertexInserted: {
      const TerrainVertex& last = vertices_.back();
      inverse.kind = TerrainChange::VertexRemoved;
      inverse.x = last.x, inverse.z = last.z, inverse.height = last.height;
      removeLastVertex();
      break;
    }
    case TerrainChange::VertexRemoved:
      // The mesh is back where the insertion found it, so the same split
      // follows; the flips after it come as changes of their own.
      {
        const int inserted = insertVertex({change.x, change.z}, change.height, false, nullptr);
        U_VERIFY(inserted == 0);
      }
      inverse.kind = TerrainChange::VertexInserted;
      break;
    case TerrainChange::EdgeFlipped: {
      // Flipped back, the triangle keeps its outer edge at what was its far
      // corner: the lower end of the edge when the flip's new ends ascended.
      const uint32_t neighbour = otherTriangle(change.edge, change.index);
      const uint32_t farOwn = farCorner(change.index, change.edge), farOther = farCorner(neighbour, change.edge);
      flipEdge(change.index, change.edge, change.ascending, nullptr);
      inverse.kind = TerrainChange::EdgeFlipped;
      inverse.index = change.index;
      inverse.edge = change.edge;
      inverse.ascending = farOwn < farOther;
      break;
    }
  }
  target->pushChange(inverse);
}

int TerrainMesh::moveLastOperation(TerrainHistory* source, TerrainHistory* target) {
  if (source->operations.empty()) return 1;
  dropRenderData();
  TerrainOperation& last = source->operations.back();
  const uint32_t firstChange = last.firstChange;
  TerrainOperation moved;
  moved.x = last.x, moved.z = last.z, moved.radius = last.radius, moved.height = last.height;
  moved.kind = inverseTerrainKind(last.kind);
  moved.changeCount = last.changeCount;
  moved.snapshotMesh = std::move(last.snapshotMesh);
  moved.firstChange = uint32_t(target->changes.size());
  target->pushOperation(std::move(moved));
  while (source->changes.size() > firstChange) {
    applyInverse(source->changes.back(), target);
    source->changes.pop_back();
  }
  source->operations.pop_back();
  return 0;
}

int TerrainMesh::undo() { return moveLastOperation(&undoHistory_, &redoHistory_); }

int TerrainMesh::redo() { return moveLastOperation(&redoHistory_, &undoHistory_); }

bool TerrainMesh::hasWater() const { return undoHistory_.hasKind(kTerrainWater); }

// Erasing rolls the mesh back to the last snapshot (ultimately the initial
// mesh) through undo, keeps the operations in force, and records the
// inverse changes as the snapshot's own block: undoing the snapshot replays
// them backwards, which brings the erased ground back.
int TerrainMesh::snapshot() {
  dropRenderData();
  TerrainMeshRef surface = TerrainMeshRef::adopt(new TerrainMesh(1));
  const size_t operationCount = undoHistory_.operations.size();
  const uint32_t changeCount = uint32_t(undoHistory_.changes.size());

  redoHistory_.clear();
  TerrainHistory kept = undoHistory_;
  while (!undoHistory_.operations.empty() && !undoHistory_.operations.back().snapshotMesh)
    moveLastOperation(&undoHistory_, &redoHistory_);
  if (!undoHistory_.operations.empty()) {
    const TerrainOperation& previous = undoHistory_.operations.back();
    const size_t end = size_t(previous.firstChange) + previous.changeCount;
    while (undoHistory_.changes.size() > end) {
      applyInverse(undoHistory_.changes.back(), &redoHistory_);
      undoHistory_.changes.pop_back();
    }
  }
  // The rolled-back operations' inverses would be cut right away: only
  // their changes join the history.
  const uint32_t appended = uint32_t(redoHistory_.changes.size());
  for (const TerrainChange& change : redoHistory_.changes) kept.pushChange(change);
  redoHistory_.clear();
  undoHistory_ = std::move(kept);
  U_VERIFY(undoHistory_.operations.size() == operationCount);

  TerrainOperation operation;
  operation.radius = kMaxRadius;
  operation.kind = kTerrainSnapshot;
  operation.firstChange = changeCount;
  operation.changeCount = appended;
  operation.snapshotMesh = std::move(surface);
  undoHistory_.pushOperation(std::move(operation));
  return 0;
}
