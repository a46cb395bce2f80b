// The ground of a show's site: a Delaunay triangulation of integer (x, z)
// points inside the square ±20000 (y up), each point carrying a height, built
// up by terrain operations (hills, plateaus, water, erasing) whose every
// change is recorded so that undo and redo restore the records exactly.
//
// Records and their order:
//   vertex: x, z, height and its edges (ascending; ten inline, more on the heap);
//   edge: its two triangles (ascending; kNone, which sorts last, for the
//     missing one of a boundary edge) and its two ends (lower index first);
//   triangle: its three edges (ascending); its corners are the ends of its
//     first edge and the end of its second edge not on the first.
// Indices are stable: vertices are appended and removed only from the end
// (when an insertion is undone), a flip keeps the edge's and both
// triangles' indices, and a split reuses the old edge's and triangle's
// indices for one of the new pieces.
//
// Invariants after every complete operation (the tests check all five):
//   1. every edge a vertex lists has that vertex as an end, and every edge is
//      listed by both its ends;
//   2. an edge's ends differ, its first triangle exists, its second is kNone
//      only on the boundary, and each triangle it names lists it;
//   3. a triangle's corners differ, and each of its edges has both ends among
//      them and names the triangle;
//   4. every vertex lies within ±20000;
//   5. every interior edge is locally Delaunay.
//
// The render data is one chunk of 48-byte mesh vertices (position, normal,
// texture coordinate x / scale, -z / scale, colour white) and u32 indices
// wound upward; low, nearly level ground gets the normal (0, 1, 0), hills
// smoothed normals. Any change drops it (raising changeCount_); the next
// query rebuilds it, which raises changeCount_ once more.
//
// A mesh is counted by hand: `new TerrainMesh` hands out one reference, and
// release() drops one (the last frees the mesh). Snapshot operations hold
// their flat mesh by one reference. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "u/math/u_math.h"

class TerrainMesh;

constexpr uint32_t kTerrainNone = 0xFFFFFFFFu;
// The site's half side, and the height rays for heights start from.
constexpr int32_t kTerrainHalfSide = 20000;
constexpr double kTerrainRayStartHeight = 10000.0;

// A vertex's edge indices in ascending order: the first ten inside the
// record, the rest on the heap.
class TerrainEdgeList {
 public:
  uint32_t size() const { return size_; }
  uint32_t operator[](uint32_t i) const { return i < kInline ? inline_[i] : heap_[i - kInline]; }
  void insertSorted(uint32_t edge);
  // False when the edge is not listed.
  bool remove(uint32_t edge);
  bool contains(uint32_t edge) const;
  void clear();
  bool operator==(const TerrainEdgeList& other) const;

 private:
  static constexpr uint32_t kInline = 10;
  void set(uint32_t i, uint32_t edge);
  uint32_t inline_[kInline] = {};
  uint32_t size_ = 0;
  std::vector<uint32_t> heap_;
};

struct TerrainVertex {
  int32_t x = 0, z = 0;
  float height = 0;
  TerrainEdgeList edges;
  bool operator==(const TerrainVertex& other) const = default;
};

struct TerrainEdge {
  uint32_t triangles[2] = {kTerrainNone, kTerrainNone};
  uint32_t vertices[2] = {0, 0};
  bool operator==(const TerrainEdge& other) const = default;
};

struct TerrainTriangle {
  uint32_t edges[3] = {0, 0, 0};
  bool operator==(const TerrainTriangle& other) const = default;
};

// A counted reference to a mesh (the snapshot surface of an operation).
class TerrainMeshRef {
 public:
  TerrainMeshRef() = default;
  // Takes over the reference the caller holds.
  static TerrainMeshRef adopt(TerrainMesh* mesh);
  TerrainMeshRef(const TerrainMeshRef& other);
  TerrainMeshRef(TerrainMeshRef&& other) noexcept : mesh_(other.mesh_) { other.mesh_ = nullptr; }
  TerrainMeshRef& operator=(TerrainMeshRef other) noexcept;
  ~TerrainMeshRef();
  TerrainMesh* get() const { return mesh_; }
  TerrainMesh* operator->() const { return mesh_; }
  explicit operator bool() const { return mesh_ != nullptr; }

 private:
  TerrainMesh* mesh_ = nullptr;
};

// Operation kinds; an undone operation in the redo history carries the
// inverse kind (bump 1 <-> 4, flatten 2 <-> 5, water 3 <-> 6, snapshot 7 <-> 8).
enum TerrainKind : int32_t {
  kTerrainBump = 1,
  kTerrainFlatten = 2,
  kTerrainWater = 3,
  kTerrainSnapshot = 7,
};
int32_t inverseTerrainKind(int32_t kind);

struct TerrainOperation {
  int32_t x = 0, z = 0, radius = 0;
  float height = 0;
  int32_t kind = 0;
  // The number of changes the history held when the operation started.
  uint32_t firstChange = 0;
  // Snapshot operations: the number of changes in their own block.
  uint32_t changeCount = 0;
  TerrainMeshRef snapshotMesh;
};

struct TerrainChange {
  enum Kind : uint8_t { HeightChanged = 1, VertexInserted = 2, VertexRemoved = 3, EdgeFlipped = 4 };
  Kind kind = HeightChanged;
  // Edge flips: whether the edge's new ends (the triangle's far corner, then
  // the neighbour's) are in ascending order.
  bool ascending = false;
  // The vertex of a height change, the triangle of a flip.
  uint32_t index = 0;
  uint32_t edge = 0;
  // A removed vertex's point.
  int32_t x = 0, z = 0;
  // The height before a height change; a removed vertex's height.
  float height = 0;
  bool operator==(const TerrainChange& other) const = default;
};

class TerrainHistory {
 public:
  // The height field of the operations at the point: from the last snapshot
  // (or the first operation) on, over the base height.
  float evaluateHeight(glm::ivec2 point, float baseHeight) const;
  bool hasKind(int32_t kind) const;

  void pushOperation(TerrainOperation operation);
  void pushChange(const TerrainChange& change);
  void clear();

  std::vector<TerrainOperation> operations;
  std::vector<TerrainChange> changes;
};

class TerrainMesh {
 public:
  explicit TerrainMesh(float textureScale);
  TerrainMesh(const TerrainMesh&) = delete;
  TerrainMesh& operator=(const TerrainMesh&) = delete;

  void retain() { ++refCount_; }
  // Drops one reference; the last frees the mesh.
  void release();
  int32_t refCount() const { return refCount_; }

  // Clears the records and both histories and builds the initial mesh: the
  // four corners, the centre and four rings of eight points at the base
  // height.
  void reset(float baseHeight);

  // ---- Queries (terrain_render_data.cpp)
  // The height and normal (when asked) of the surface under (x, z), from a
  // ray down from height 10000: Ok, or 1 with the outputs untouched.
  int heightAt(double* outHeight, double outNormal[3], double x, double z);
  // The nearest hit of the ray and its triangle's normal (when asked): Ok,
  // or 1 with the outputs untouched on a miss or without render data.
  int intersectRay(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction);
  // The bytes of a render chunk (only chunk 0 exists): Ok, or 1.
  int renderData(int chunk, const uint8_t** outVertices, uint64_t* outVertexBytes, const uint32_t** outIndices,
                 uint64_t* outIndexBytes);
  int32_t changeCount() const { return changeCount_; }

  // ---- The triangulation (terrain_mesh.cpp)
  // The triangle holding the point (inside or on an edge): Ok, or 1 when the
  // point lies outside the mesh.
  int locate(uint32_t* outTriangle, glm::ivec2 point) const;
  // Ok when a vertex was added; 1 when the point is outside the mesh or on a
  // vertex. Records its changes in the history when given.
  int insertVertex(glm::ivec2 point, float height, bool legalize, TerrainHistory* history);
  // The height of the triangle's plane at the point (the first corner's for
  // a degenerate plane): Ok, or 1 when the point is not on the triangle.
  int surfaceHeightInTriangle(float* outHeight, glm::ivec2 point, uint32_t triangle) const;
  // The distance to the nearest of the triangle's corners and the far
  // corners of its neighbours; 0 on a corner. ignoreSubmerged leaves out
  // vertices whose target height is below 0 (40000 when none is left).
  float nearestVertexDistance(glm::ivec2 point, uint32_t triangle, bool ignoreSubmerged) const;
  // The triangle's corners in record order.
  void corners(uint32_t triangle, uint32_t out[3]) const;
  // The target height: the undo history's height field at the point.
  float targetHeight(glm::ivec2 point) const;

  // ---- Editing and history (terrain_edit.cpp)
  // A bump (1), flatten (2) or water (3) operation: Ok, or 1 with nothing
  // recorded for another kind, a height that is not a finite float or a
  // radius outside 0..40000.
  int modify(int32_t x, int32_t z, double height, int32_t radius, int32_t kind);
  // Erases every operation's effect, undoably. Ok.
  int snapshot();
  // Ok, or 1 when there is nothing to undo or redo.
  int undo();
  int redo();
  bool hasWater() const;

  // ---- Reading the records (the tests and the renderer)
  const std::vector<TerrainVertex>& vertices() const { return vertices_; }
  const std::vector<TerrainEdge>& edges() const { return edges_; }
  const std::vector<TerrainTriangle>& triangles() const { return triangles_; }
  const TerrainHistory& undoHistory() const { return undoHistory_; }
  const TerrainHistory& redoHistory() const { return redoHistory_; }
  float baseHeight() const { return baseHeight_; }
  float textureScale() const { return textureScale_; }
  int32_t randomCounter() const { return randomCounter_; }

 private:
  ~TerrainMesh() = default;

  struct RenderChunk {
    std::vector<uint8_t> vertexBytes;
    std::vector<uint32_t> indices;
  };

  // terrain_mesh.cpp
  glm::ivec2 pointOf(uint32_t vertex) const { return {vertices_[vertex].x, vertices_[vertex].z}; }
  uint32_t otherEnd(uint32_t edge, uint32_t vertex) const;
  uint32_t otherTriangle(uint32_t edge, uint32_t triangle) const;
  uint32_t farCorner(uint32_t triangle, uint32_t edge) const;
  // The triangle's edge (other than `except`) that has the vertex as an end.
  uint32_t edgeAt(uint32_t triangle, uint32_t vertex, uint32_t except) const;
  uint32_t edgeOpposite(uint32_t triangle, uint32_t vertex) const;
  void setTriangleEdges(uint32_t triangle, uint32_t a, uint32_t b, uint32_t c);
  void setEdgeEnds(uint32_t edge, uint32_t a, uint32_t b);
  void replaceEdgeTriangle(uint32_t edge, uint32_t from, uint32_t to);
  uint32_t appendVertex(glm::ivec2 point, float height);
  uint32_t appendEdge(uint32_t a, uint32_t b, uint32_t t0, uint32_t t1);
  uint32_t appendTriangle();
  void splitTriangle(uint32_t triangle, uint32_t vertex, bool legalize, TerrainHistory* history);
  void splitEdge(uint32_t edge, uint32_t vertex, bool legalize, TerrainHistory* history);
  void legalizeEdge(uint32_t triangle, uint32_t edge, uint32_t vertex, TerrainHistory* history);
  // Makes the edge shared by the triangle and its neighbour the other
  // diagonal; the triangle keeps its outer edge at the edge's lower end when
  // keepAtLowerEnd, else at its upper end. Records the flip when given a
  // history.
  void flipEdge(uint32_t triangle, uint32_t edge, bool keepAtLowerEnd, TerrainHistory* history);
  // Undoes the insertion of the last vertex: every later change is undone,
  // so it still has the neighbourhood its split gave it.
  void removeLastVertex();
  // terrain_render_data.cpp
  void dropRenderData();
  void buildRenderDataIfNeeded();
  // terrain_edit.cpp
  void insertRing(glm::ivec2 centre, double radius, int count, double tolerance, double angleOffset, bool waterTest,
                  bool ignoreSubmerged, TerrainHistory* history);
  glm::ivec2 randomPointInDisc(glm::ivec2 centre, double radius);
  void applyInverse(const TerrainChange& change, TerrainHistory* target);
  // Moves the last operation of one history to the other: Ok, or 1.
  int moveLastOperation(TerrainHistory* source, TerrainHistory* target);

  float textureScale_;
  std::vector<RenderChunk> renderChunks_;
  int32_t changeCount_ = 1;
  float baseHeight_ = 0;
  TerrainHistory undoHistory_;
  TerrainHistory redoHistory_;
  std::vector<TerrainVertex> vertices_;
  std::vector<TerrainEdge> edges_;
  std::vector<TerrainTriangle> triangles_;
  int32_t randomCounter_ = 0;
  int32_t refCount_ = 1;
};
