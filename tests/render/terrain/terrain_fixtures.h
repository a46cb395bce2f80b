// What the terrain tests share: a counted mesh for a test's scope, a copy of
// a mesh's records to compare with later, and the checker of the five
// invariants (plus the counts and the area a triangulation of the whole
// square must have).
#pragma once

#include <string>
#include <vector>

#include "render/terrain/terrain_mesh.h"

// Requires the invariants of the mesh (the fifth only when asked).
void requireTerrainSound(const TerrainMesh& mesh, const char* after, bool delaunay = true);

// One new mesh of texture scale 20 (the show's), released at scope end. Its
// edits check the invariants after every call.
struct TerrainFixture {
  TerrainMeshRef mesh = TerrainMeshRef::adopt(new TerrainMesh(20));
  TerrainMesh* operator->() const { return mesh.get(); }
  int modify(int32_t x, int32_t z, double height, int32_t radius, int32_t kind);
  int snapshot();
  int undo();
  int redo();
};

struct TerrainRecords {
  std::vector<TerrainVertex> vertices;
  std::vector<TerrainEdge> edges;
  std::vector<TerrainTriangle> triangles;
  bool operator==(const TerrainRecords& other) const = default;
};

TerrainRecords recordsOf(const TerrainMesh& mesh);

// One line per broken invariant (empty when the mesh is sound); the fifth,
// local Delaunay, only when asked (an unlegalised insertion may break it).
std::vector<std::string> terrainProblems(const TerrainMesh& mesh, bool delaunay = true);

// The first index at which two record lists differ, for the failure text.
std::string firstDifference(const TerrainRecords& a, const TerrainRecords& b);

// The index of the vertex at the point, or kTerrainNone.
uint32_t vertexAt(const TerrainMesh& mesh, int32_t x, int32_t z);
// The edge between two vertices, or kTerrainNone.
uint32_t edgeBetween(const TerrainMesh& mesh, uint32_t a, uint32_t b);
