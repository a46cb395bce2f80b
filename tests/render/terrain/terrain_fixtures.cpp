// The terrain tests' shared checks (see terrain_fixtures.h).
#include "terrain_fixtures.h"

#include <catch.hpp>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Holds a mesh's vertex, edge and triangle records against each other and turns each mismatch into
// a line of text. terrainProblems goes through five groups of checks in order, and the last group
// runs only when the earlier ones found nothing, because it indexes the records without checking
// them. requireTerrainSound fails the running test on a non-empty list, and the fixture's edits
// call it after the mesh has acted, whatever the mesh returned. The lookups and the record
// comparison report the first match or difference in index order.
glm::ivec2 pointOf(const TerrainMesh& mesh, uint32_t v) { return {mesh.vertices()[v].x, mesh.vertices()[v].z}; }

// Both ends on one side of the square.
bool onBoundary(const TerrainMesh& mesh, const TerrainEdge& e) {
  // The points carry z in their y. Ends (-20000, 1234) and (-20000, 20000) share the side x =
  // -20000 and count as boundary; (-20000, 0) and (0, 20000) both touch the border but share no
  // side, so an edge between them is interior.
  const glm::ivec2 a = pointOf(mesh, e.vertices[0]), b = pointOf(mesh, e.vertices[1]);
  return (a.x == b.x && std::abs(a.x) == kTerrainHalfSide) || (a.y == b.y && std::abs(a.y) == kTerrainHalfSide);
}

// Twice the signed area of abc. The operands are widened before the subtraction, so a stray vertex
// far off the site cannot overflow the check that is meant to report it.
int64_t cross(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c) {
  return (int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
}

}  // namespace

TerrainRecords recordsOf(const TerrainMesh& mesh) { return {mesh.vertices(), mesh.edges(), mesh.triangles()}; }

std::vector<std::string> terrainProblems(const TerrainMesh& mesh, bool delaunay) {
  std::vector<std::string> problems;
  // Stops at 20 lines, since one wrong record usually breaks several checks and the first lines
  // tell the most.
  auto problem = [&problems](const std::string& what, size_t index) {
    if (problems.size() < 20) problems.push_back(what + " " + std::to_string(index));
  };
  const auto& vertices = mesh.vertices();
  const auto& edges = mesh.edges();
  const auto& triangles = mesh.triangles();
  const size_t nv = vertices.size(), ne = edges.size(), nt = triangles.size();

  // 1. Vertices and their edge lists.
  for (size_t v = 0; v < nv; ++v) {
    const TerrainEdgeList& list = vertices[v].edges;
    for (uint32_t i = 0; i < list.size(); ++i) {
      const uint32_t e = list[i];
      if (i > 0 && !(list[i - 1] < e)) problem("1: edge list not ascending at vertex", v);
      if (e >= ne || (edges[e].vertices[0] != v && edges[e].vertices[1] != v)) problem("1: foreign edge at vertex", v);
    }
  }
  // The same link from the other direction: the loop above finds entries that should not be in a
  // list, this one finds entries that are missing.
  for (size_t e = 0; e < ne; ++e)
    for (uint32_t end : edges[e].vertices)
      if (end >= nv || !vertices[end].edges.contains(uint32_t(e))) problem("1: edge not listed by an end", e);

  // 2. Edges.
  for (size_t e = 0; e < ne; ++e) {
    const TerrainEdge& edge = edges[e];
    if (!(edge.vertices[0] < edge.vertices[1])) problem("2: ends equal or not lower first, edge", e);
    if (edge.triangles[0] == kTerrainNone || edge.triangles[0] >= nt) {
      problem("2: no first triangle, edge", e);
      // Skipped here because the loop below would index the triangles with this bad number.
      continue;
    }
    // An edge with one triangle keeps it in the first slot and kTerrainNone in the second.
    if (edge.triangles[1] == kTerrainNone) {
      if (!onBoundary(mesh, edge)) problem("2: one triangle off the boundary, edge", e);
    } else if (edge.triangles[1] >= nt || !(edge.triangles[0] < edge.triangles[1])) {
      problem("2: bad second triangle, edge", e);
      continue;
    }
    for (uint32_t t : edge.triangles) {
      if (t == kTerrainNone) continue;
      const uint32_t* list = triangles[t].edges;
      if (std::find(list, list + 3, uint32_t(e)) == list + 3) problem("2: triangle does not list edge", e);
    }
  }

  // 3. Triangles; their areas must tile the square.
  int64_t doubledArea = 0;
  for (size_t t = 0; t < nt; ++t) {
    const uint32_t* list = triangles[t].edges;
    // With the three numbers ascending, testing the last against the edge count bounds them all.
    if (!(list[0] < list[1] && list[1] < list[2]) || list[2] >= ne) {
      problem("3: edges not ascending or out of range, triangle", t);
      continue;
    }
    uint32_t corners[3];
    // Asked for only after the edge numbers are known to be in range.
    mesh.corners(uint32_t(t), corners);
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2]) {
      problem("3: corners not distinct, triangle", t);
      continue;
    }
    for (uint32_t e : std::vector<uint32_t>(list, list + 3)) {
      for (uint32_t end : edges[e].vertices)
        if (std::find(corners, corners + 3, end) == corners + 3) problem("3: edge end not a corner, triangle", t);
      if (edges[e].triangles[0] != t && edges[e].triangles[1] != t) problem("3: edge does not name triangle", t);
    }
    const int64_t area = cross(pointOf(mesh, corners[0]), pointOf(mesh, corners[1]), pointOf(mesh, corners[2]));
    if (area == 0) problem("3: degenerate triangle", t);
    // The sign depends on the order of the corners, so the sizes are summed.
    doubledArea += std::llabs(area);
  }
  const int64_t side = 2 * int64_t(kTerrainHalfSide);
  // With a side of 40000 the doubled area must be 3200000000, which needs 64 bits. Triangles
  // skipped above add no area, so the sum means something only while there are no problems.
  if (problems.empty() && doubledArea != 2 * side * side) problems.push_back("3: triangles do not tile the square");
  // A triangulated square: V - E + T = 1.
  if (int64_t(nv) - int64_t(ne) + int64_t(nt) != 1) problems.push_back("3: vertex, edge and triangle counts");

  // 4. The site.
  for (size_t v = 0; v < nv; ++v)
    if (std::abs(vertices[v].x) > kTerrainHalfSide || std::abs(vertices[v].z) > kTerrainHalfSide)
      problem("4: vertex off the site", v);
  // A set keeps one entry for equal points, so a duplicate shows as a smaller size.
  std::set<std::pair<int32_t, int32_t>> points;
  for (const TerrainVertex& v : vertices) points.insert({v.x, v.z});
  if (points.size() != nv) problems.push_back("4: two vertices at one point");

  // 5. Locally Delaunay, seen from both sides.
  if (!problems.empty() || !delaunay) return problems;
  for (size_t e = 0; e < ne; ++e) {
    const TerrainEdge& edge = edges[e];
    if (edge.triangles[1] == kTerrainNone) continue;
    for (int which = 0; which < 2; ++which) {
      uint32_t c[3], d[3];
      mesh.corners(edge.triangles[which], c);
      mesh.corners(edge.triangles[1 - which], d);
      // The corner of the neighbour that is not on the shared edge. The third group has proved
      // distinct corners that include both ends, so exactly one remains.
      uint32_t far = kTerrainNone;
      for (uint32_t v : d)
        if (v != edge.vertices[0] && v != edge.vertices[1]) far = v;
      // The in-circle determinant changes sign with the winding, so the corners are put in
      // counter-clockwise order first.
      if (!U_math::isCounterClockwise(pointOf(mesh, c[0]), pointOf(mesh, c[1]), pointOf(mesh, c[2])))
        std::swap(c[1], c[2]);
      if (U_math::inCircle(pointOf(mesh, c[0]), pointOf(mesh, c[1]), pointOf(mesh, c[2]), pointOf(mesh, far)))
        problem("5: not locally Delaunay, edge", e);
    }
  }
  return problems;
}

std::string firstDifference(const TerrainRecords& a, const TerrainRecords& b) {
  auto compare = [](const char* what, const auto& x, const auto& y) -> std::string {
    // Comparing the counts first keeps the loop within both lists.
    if (x.size() != y.size())
      return std::string(what) + " counts " + std::to_string(x.size()) + " and " + std::to_string(y.size());
    for (size_t i = 0; i < x.size(); ++i)
      if (!(x[i] == y[i])) return std::string(what) + " " + std::to_string(i) + " differs";
    return "";
  };
  for (std::string d : {compare("vertex", a.vertices, b.vertices), compare("edge", a.edges, b.edges),
                        compare("triangle", a.triangles, b.triangles)})
    if (!d.empty()) return d;
  return "none";
}

uint32_t vertexAt(const TerrainMesh& mesh, int32_t x, int32_t z) {
  for (uint32_t v = 0; v < mesh.vertices().size(); ++v)
    if (mesh.vertices()[v].x == x && mesh.vertices()[v].z == z) return v;
  return kTerrainNone;
}

uint32_t edgeBetween(const TerrainMesh& mesh, uint32_t a, uint32_t b) {
  for (uint32_t e = 0; e < mesh.edges().size(); ++e) {
    const TerrainEdge& edge = mesh.edges()[e];
    // Records hold the lower vertex first, but callers may name the ends in either order.
    if ((edge.vertices[0] == a && edge.vertices[1] == b) || (edge.vertices[0] == b && edge.vertices[1] == a)) return e;
  }
  return kTerrainNone;
}

void requireTerrainSound(const TerrainMesh& mesh, const char* after, bool delaunay) {
  const std::vector<std::string> problems = terrainProblems(mesh, delaunay);
  // INFO lasts until its scope ends, so it must stand in the same scope as the REQUIRE it
  // explains.
  INFO("after " << after << ": " << (problems.empty() ? std::string("sound") : problems.front()));
  REQUIRE(problems.empty());
}

int TerrainFixture::modify(int32_t x, int32_t z, double height, int32_t radius, int32_t kind) {
  const int result = mesh->modify(x, z, height, radius, kind);
  requireTerrainSound(*mesh.get(), "modify");
  return result;
}

int TerrainFixture::snapshot() {
  const int result = mesh->snapshot();
  requireTerrainSound(*mesh.get(), "snapshot");
  return result;
}

int TerrainFixture::undo() {
  const int result = mesh->undo();
  requireTerrainSound(*mesh.get(), "undo");
  return result;
}

int TerrainFixture::redo() {
  const int result = mesh->redo();
  requireTerrainSound(*mesh.get(), "redo");
  return result;
}
