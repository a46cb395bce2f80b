// The terrain's render data (one chunk of mesh vertices and upward-wound
// indices, built on demand) and the ray queries answered from it.
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "render/models/k_render_model.h"
#include "render/terrain/terrain_mesh.h"

namespace {

// Turns the triangulation into one chunk of packed vertices and indices and answers ray queries
// from it. renderData and intersectRay first call buildRenderDataIfNeeded, and heightAt goes
// through intersectRay, so the first query after a change pays for a full rebuild. The pointers
// renderData hands out point into the chunk's own vectors, so they hold only until dropRenderData
// clears it.
constexpr size_t kVertexBytes = 48;
// Triangles this level and this low are lit as perfectly flat ground.
constexpr float kFlatNormalY = 0.98f;
constexpr float kFlatBelowHeight = 1.0f;

// A degenerate triangle, or a vertex whose summed normals cancel out, has a length near 0; it gets
// straight up instead of a division by zero.
glm::vec3 unitOrUp(const glm::vec3& n) {
  const float length = glm::length(n);
  return length < 1e-6f ? glm::vec3(0, 1, 0) : n / length;
}

}  // namespace

void TerrainMesh::dropRenderData() {
  renderChunks_.clear();
  // Wraps rather than overflowing; readers only compare it for change.
  changeCount_ = int32_t(uint32_t(changeCount_) + 1u);
}

void TerrainMesh::buildRenderDataIfNeeded() {
  if (vertices_.empty()) {
    // Dropping only when a chunk exists keeps changeCount_ still while an empty mesh is queried
    // again and again.
    if (!renderChunks_.empty()) dropRenderData();
    return;
  }
  if (!renderChunks_.empty()) return;
  // The chunk list is already empty here, so this call serves only to raise changeCount_ for the
  // new data.
  dropRenderData();
  RenderChunk& chunk = renderChunks_.emplace_back();
  const size_t count = vertices_.size();
  std::vector<glm::vec3> positions(count), normals(count, glm::vec3(0));
  std::vector<bool> flat(count, false);
  for (size_t i = 0; i < count; ++i)
    positions[i] = glm::vec3(float(vertices_[i].x), vertices_[i].height, float(vertices_[i].z));

  chunk.indices.reserve(triangles_.size() * 3);
  for (uint32_t t = 0; t < triangles_.size(); ++t) {
    uint32_t c[3];
    corners(t, c);
    glm::vec3 n = glm::cross(positions[c[1]] - positions[c[0]], positions[c[2]] - positions[c[0]]);
    // Corners at (x, z) = (0, 0), (1, 0), (0, 1) on level ground give (0, -1, 0); negating it and
    // swapping two corners turns both normal and winding upward.
    if (!(n.y > 0)) {
      n = -n;
      std::swap(c[1], c[2]);
    }
    // Scaling to unit length before summing gives each triangle the same weight at its corners,
    // whatever its area.
    n = unitOrUp(n);
    if (n.y >= kFlatNormalY && positions[c[0]].y < kFlatBelowHeight) {
      // One flat triangle is enough to mark a vertex: the mark overrides any slope normals summed
      // there, so level ground stays evenly lit up to a hill's foot.
      for (uint32_t v : c) flat[v] = true;
    } else {
      for (uint32_t v : c) normals[v] += n;
    }
    chunk.indices.insert(chunk.indices.end(), c, c + 3);
  }

  chunk.vertexBytes.resize(count * kVertexBytes);
  for (size_t i = 0; i < count; ++i) {
    const glm::vec3 normal = flat[i] ? glm::vec3(0, 1, 0) : unitOrUp(normals[i]);
    // Twelve 4-byte floats fill kVertexBytes exactly; a change to this layout must change that
    // constant too.
    const float record[12] = {positions[i].x,
                              positions[i].y,
                              positions[i].z,
                              normal.x,
                              normal.y,
                              normal.z,
                              float(vertices_[i].x) / textureScale_,
                              -float(vertices_[i].z) / textureScale_,
                              1,
                              1,
                              1,
                              1};
    std::memcpy(chunk.vertexBytes.data() + i * kVertexBytes, record, sizeof record);
  }
}

int TerrainMesh::renderData(int chunk, const uint8_t** outVertices, uint64_t* outVertexBytes,
                            const uint32_t** outIndices, uint64_t* outIndexBytes) {
  buildRenderDataIfNeeded();
  // A mesh without vertices has no chunk, so even chunk 0 gives 1 here.
  if (chunk < 0 || size_t(chunk) >= renderChunks_.size()) return 1;
  const RenderChunk& data = renderChunks_[size_t(chunk)];
  *outVertices = data.vertexBytes.data();
  *outVertexBytes = data.vertexBytes.size();
  *outIndices = data.indices.data();
  *outIndexBytes = data.indices.size() * sizeof(uint32_t);
  return 0;
}

int TerrainMesh::intersectRay(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction) {
  buildRenderDataIfNeeded();
  if (renderChunks_.size() != 1) return 1;
  const RenderChunk& data = renderChunks_[0];
  return intersectRayWithTriangles(outHit, outNormal, origin, direction, data.vertexBytes.data(),
                                   data.vertexBytes.size(), data.indices.data(), data.indices.size() * sizeof(uint32_t),
                                   false);
}

int TerrainMesh::heightAt(double* outHeight, double outNormal[3], double x, double z) {
  U_dvec3 hit, normal;
  if (intersectRay(&hit, outNormal ? &normal : nullptr, {x, kTerrainRayStartHeight, z}, {0, -1, 0}) != 0) return 1;
  *outHeight = hit.y;
  if (outNormal) outNormal[0] = normal.x, outNormal[1] = normal.y, outNormal[2] = normal.z;
  return 0;
}
