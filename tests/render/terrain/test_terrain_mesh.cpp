// The terrain's triangulation: the initial mesh and its render data,
// insertion (splits of triangles, interior and boundary edges, refusals),
// cocircular points, location, heights and spacing, the ray queries and the
// change count.
#include <catch.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "terrain_fixtures.h"

namespace {

// Tests the mesh from its building blocks up: the sorted edge list, the initial triangulation,
// single insertions with and without legalising, then location, heights, rays and normals.
// Structure is read from the mesh's own records, while winding, texture coordinates and normals
// are read from the render data, copied out by renderVertices into typed records. Render vertex i
// belongs to mesh vertex i, which lets the tests compare the two by index. Insertions and resets
// made with the arrow are not checked by the fixture, so those cases ask for the invariants
// themselves.
struct MeshVertexRecord {
  float position[3], normal[3], uv[2], colour[4];
};

std::vector<MeshVertexRecord> renderVertices(TerrainMesh& mesh, std::vector<uint32_t>* indices) {
  const uint8_t* vertexBytes = nullptr;
  const uint32_t* indexBytes = nullptr;
  uint64_t vertexCount = 0, indexCount = 0;
  // Both counts come back in bytes, not in elements: 48 for a vertex, which is twelve floats, and
  // 4 for an index.
  REQUIRE(mesh.renderData(0, &vertexBytes, &vertexCount, &indexBytes, &indexCount) == 0);
  REQUIRE(vertexCount % 48 == 0);
  std::vector<MeshVertexRecord> out(vertexCount / 48);
  // Copied by bytes, as the pointer is untyped; the copy also stays usable whatever happens to the
  // mesh afterwards.
  std::memcpy(out.data(), vertexBytes, vertexCount);
  indices->assign(indexBytes, indexBytes + indexCount / 4);
  return out;
}

// The midpoint of an interior edge whose ends' coordinates sum to even
// numbers (a point exactly on the edge).
glm::ivec2 interiorEdgeMidpoint(const TerrainMesh& mesh) {
  for (const TerrainEdge& e : mesh.edges()) {
    const TerrainVertex &a = mesh.vertices()[e.vertices[0]], &b = mesh.vertices()[e.vertices[1]];
    // A second triangle marks the edge as interior. Ends (0, 0) and (50, 0) would give (25, 0),
    // while an odd sum would round to a point beside the edge and split a triangle instead.
    if (e.triangles[1] != kTerrainNone && (a.x + b.x) % 2 == 0 && (a.z + b.z) % 2 == 0)
      return {(a.x + b.x) / 2, (a.z + b.z) / 2};
  }
  FAIL("no interior edge with an integer midpoint");
  // FAIL throws, so this return only satisfies the signature.
  return {0, 0};
}

void requireSound(const TerrainMesh& mesh, bool delaunay = true) { requireTerrainSound(mesh, "the step", delaunay); }

}  // namespace

TEST_CASE("A vertex's edge list stays ascending inside the record and past it", "[terrain]") {
  // The fourteen numbers from 0 to 15 without 6 and 10, shuffled, so that insertions land at the
  // front, in the middle and at the end.
  const uint32_t order[] = {7, 3, 15, 1, 12, 9, 0, 14, 5, 11, 2, 13, 8, 4};
  TerrainEdgeList list, other;
  for (uint32_t edge : order) list.insertSorted(edge);
  for (uint32_t edge = 0; edge <= 15; ++edge)
    if (edge != 6 && edge != 10) other.insertSorted(edge);
  REQUIRE(list.size() == 14);
  for (uint32_t i = 1; i < list.size(); ++i) CHECK(list[i - 1] < list[i]);
  // Equality must not depend on the order of insertion; the other list was filled in ascending
  // order.
  CHECK(list == other);
  CHECK_FALSE(list.contains(6));
  // Removals on both sides of the inline part move the rest down.
  CHECK(list.remove(2));
  CHECK(list.remove(15));
  CHECK_FALSE(list.remove(6));
  CHECK(list.size() == 12);
  // Without 2 and 15 the list reads 0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14, so index 2 holds 3 and
  // the last index, 11, holds 14.
  CHECK(list[2] == 3);
  CHECK(list[11] == 14);
  CHECK_FALSE(list == other);
  list.insertSorted(2);
  list.insertSorted(15);
  CHECK(list == other);
  list.clear();
  CHECK(list.size() == 0);
}

TEST_CASE("A new terrain: corners, centre and four rings at height 0, flat render data", "[terrain]") {
  TerrainFixture f;
  const TerrainMesh& mesh = *f.mesh.get();
  requireSound(mesh);
  // Four corners, the centre and four rings of eight: 5 + 32 = 37.
  REQUIRE(mesh.vertices().size() == 37);
  const glm::ivec2 first[5] = {{-20000, -20000}, {-20000, 20000}, {20000, 20000}, {20000, -20000}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    CHECK(mesh.vertices()[size_t(i)].x == first[i].x);
    CHECK(mesh.vertices()[size_t(i)].z == first[i].y);
  }
  // Eight points on each ring, all at height 0.
  std::map<int, int> ringCounts;
  for (size_t v = 0; v < mesh.vertices().size(); ++v) {
    const TerrainVertex& vertex = mesh.vertices()[v];
    CHECK(vertex.height == 0);
    if (v < 5) continue;
    const double distance = std::hypot(vertex.x, vertex.z);
    // Vertices lie on whole numbers, so a ring point can miss its radius slightly: (35, 35) is
    // 49.5 from the centre and would still count for the ring of 50.
    for (int radius : {50, 200, 800, 3200})
      if (std::fabs(distance - radius) < 1) ++ringCounts[radius];
  }
  CHECK(ringCounts == (std::map<int, int>{{50, 8}, {200, 8}, {800, 8}, {3200, 8}}));
  CHECK(mesh.changeCount() >= 1);
  CHECK(mesh.refCount() == 1);
  CHECK_FALSE(f->hasWater());

  std::vector<uint32_t> indices;
  const std::vector<MeshVertexRecord> records = renderVertices(*f.mesh.get(), &indices);
  REQUIRE(records.size() == 37);
  REQUIRE(indices.size() == 3 * mesh.triangles().size());
  for (size_t i = 0; i < records.size(); ++i) {
    const MeshVertexRecord& r = records[i];
    CHECK(r.position[0] == float(mesh.vertices()[i].x));
    CHECK(r.position[1] == 0);
    CHECK(r.position[2] == float(mesh.vertices()[i].z));
    CHECK((r.normal[0] == 0 && r.normal[1] == 1 && r.normal[2] == 0));
    CHECK(r.uv[0] == float(mesh.vertices()[i].x) / 20);
    // The second coordinate runs against z: the corner (20000, 20000) gets (1000, -1000) at scale
    // 20.
    CHECK(r.uv[1] == -float(mesh.vertices()[i].z) / 20);
    CHECK((r.colour[0] == 1 && r.colour[1] == 1 && r.colour[2] == 1 && r.colour[3] == 1));
  }
  // Every triangle wound upward: (P1 - P0) x (P2 - P0) has y > 0.
  for (size_t i = 0; i < indices.size(); i += 3) {
    const float* p0 = records[indices[i]].position;
    const float* p1 = records[indices[i + 1]].position;
    const float* p2 = records[indices[i + 2]].position;
    // On level ground the other two components of the cross product vanish, so the sign of y alone
    // tells which way a triangle faces.
    const double y = double(p1[2] - p0[2]) * (p2[0] - p0[0]) - double(p1[0] - p0[0]) * (p2[2] - p0[2]);
    CHECK(y > 0);
  }
  const uint8_t* vertexBytes = nullptr;
  const uint32_t* indexBytes = nullptr;
  uint64_t vertexCount = 0, indexCount = 0;
  // Only index 0 has data; any output written for index 1 would show in the null pointer below.
  CHECK(f->renderData(1, &vertexBytes, &vertexCount, &indexBytes, &indexCount) == 1);
  CHECK(vertexBytes == nullptr);
}

TEST_CASE("Inserting splits a triangle, an interior edge or a boundary edge, and refuses vertices and the outside",
          "[terrain]") {
  struct Case {
    const char* what;
    glm::ivec2 point;  // (1, 1): the midpoint of an interior edge
    int result;
    size_t newTriangles, degree;
  };
  // A point inside a triangle is joined to its three corners. On an interior edge it is joined to
  // both ends and both opposite corners, on a boundary edge to both ends and the one opposite
  // corner.
  const Case cases[] = {
      {"inside a triangle", {10000, 3000}, 0, 2, 3},   {"on an interior edge", {1, 1}, 0, 2, 4},
      {"on a boundary edge", {-20000, 1234}, 0, 1, 3}, {"on the centre", {0, 0}, 1, 0, 0},
      {"on a corner", {20000, 20000}, 1, 0, 0},        {"past the east edge", {20001, 0}, 1, 0, 0},
      {"past the north edge", {0, -20001}, 1, 0, 0},
  };
  // Without legalising, the bare split can be checked by its degree; with it, the result must be
  // Delaunay as well.
  for (bool legalize : {false, true}) {
    for (const Case& c : cases) {
      INFO(c.what << (legalize ? ", legalised" : ""));
      TerrainFixture f;
      const TerrainRecords before = recordsOf(*f.mesh.get());
      const int32_t changeCount = f->changeCount();
      TerrainHistory history;
      // The marker (1, 1) is replaced here, since the midpoint depends on the edges of the mesh
      // just built.
      const glm::ivec2 point = c.point == glm::ivec2(1, 1) ? interiorEdgeMidpoint(*f.mesh.get()) : c.point;
      REQUIRE(f->insertVertex(point, 7, legalize, &history) == c.result);
      if (c.result != 0) {
        CHECK((recordsOf(*f.mesh.get()) == before));
        CHECK(f->changeCount() == changeCount);
        CHECK(history.changes.empty());
        continue;
      }
      requireSound(*f.mesh.get(), legalize);
      CHECK(f->vertices().size() == before.vertices.size() + 1);
      // Holds in both modes, because flipping a diagonal replaces one edge and two triangles by as
      // many.
      CHECK(f->triangles().size() == before.triangles.size() + c.newTriangles);
      // Follows from V - E + T = 1: with one vertex more, the edges must grow by one more than the
      // triangles, so 3 for an interior split and 2 on the boundary.
      CHECK(f->edges().size() == before.edges.size() + c.newTriangles + 1);
      const TerrainVertex& added = f->vertices().back();
      CHECK((added.x == point.x && added.z == point.y && added.height == 7));
      // Legalising may add changes of its own, but the insertion has to be the first.
      REQUIRE(history.changes.size() >= 1);
      CHECK(history.changes[0].kind == TerrainChange::VertexInserted);
      if (!legalize) {
        // Unlegalised, the split alone: the new vertex's degree tells which.
        CHECK(added.edges.size() == c.degree);
        CHECK(history.changes.size() == 1);
      }
      CHECK(f->changeCount() != changeCount);
    }
  }
}

TEST_CASE("Cocircular points keep their diagonal; a point inside the circle flips it", "[terrain]") {
  // Three corners of a 600 x 800 rectangle far from the other vertices form a
  // Delaunay triangle; the fourth corner lies on its circle.
  const glm::ivec2 p1{9700, 9600}, p2{10300, 9600}, p3{10300, 10400};
  struct Case {
    const char* what;
    glm::ivec2 fourth;
    bool keepsDiagonal;
  };
  // The circle has its centre at (10000, 10000) and radius 500. The point (9700, 10400) is off by
  // 300 and 400, exactly on it; (9701, 10399) gives 299² + 399² = 248602, less than 250000, so it
  // lies inside.
  const Case cases[] = {{"on the circle", {9700, 10400}, true}, {"inside the circle", {9701, 10399}, false}};
  for (const Case& c : cases) {
    INFO(c.what);
    TerrainFixture f;
    for (glm::ivec2 p : {p1, p2, p3}) REQUIRE(f->insertVertex(p, 0, true, nullptr) == 0);
    const uint32_t a = vertexAt(*f.mesh.get(), p1.x, p1.y), b = vertexAt(*f.mesh.get(), p2.x, p2.y),
                   d = vertexAt(*f.mesh.get(), p3.x, p3.y);
    // The three points must really form a triangle first; without this edge there would be no
    // diagonal to keep or flip.
    REQUIRE(edgeBetween(*f.mesh.get(), a, d) != kTerrainNone);
    REQUIRE(f->insertVertex(c.fourth, 0, true, nullptr) == 0);
    requireSound(*f.mesh.get());
    // Insertion appends, so the newest vertex has the last index.
    const uint32_t fourth = uint32_t(f->vertices().size() - 1);
    CHECK((edgeBetween(*f.mesh.get(), a, d) != kTerrainNone) == c.keepsDiagonal);
    // A quadrilateral has one of its two diagonals, so this must be the opposite of the line
    // above.
    CHECK((edgeBetween(*f.mesh.get(), b, fourth) != kTerrainNone) == !c.keepsDiagonal);
  }
}

TEST_CASE("Location, surface heights and vertex spacing", "[terrain]") {
  TerrainFixture f;
  // A level other than 0 tells a computed height apart from an output that was never written.
  f->reset(2);
  requireSound(*f.mesh.get());
  SECTION("every point of the site is located in a triangle that holds it") {
    // Both loops begin on the border, so sides and corners are covered as well as the inside.
    for (int x = -20000; x <= 20000; x += 2500) {
      for (int z = -20000; z <= 20000; z += 3125) {
        uint32_t t = kTerrainNone;
        REQUIRE(f->locate(&t, {x, z}) == 0);
        uint32_t c[3];
        f->corners(t, c);
        auto p = [&](uint32_t v) { return glm::ivec2(f->vertices()[v].x, f->vertices()[v].z); };
        // A point on an edge belongs to two triangles, so the test asks that the triangle holds
        // the point and not which one it is.
        CHECK(U_math::pointInTriangleOrOnEdge({x, z}, p(c[0]), p(c[1]), p(c[2])));
        float height = 0;
        REQUIRE(f->surfaceHeightInTriangle(&height, {x, z}, t) == 0);
        CHECK(height == 2);
      }
    }
    uint32_t t = 99;
    CHECK(f->locate(&t, {20001, 0}) == 1);
    CHECK(f->locate(&t, {0, -25000}) == 1);
    // A refused location leaves the output as it was.
    CHECK(t == 99);
  }
  SECTION("a triangle refuses the height of a point it does not hold") {
    uint32_t t = 0;
    REQUIRE(f->locate(&t, {15000, -100}) == 0);
    float height = 5;
    CHECK(f->surfaceHeightInTriangle(&height, {-15000, 100}, t) == 1);
    CHECK(height == 5);
  }
  SECTION("the spacing is the distance to the nearest corner or far corner") {
    uint32_t t = 0;
    REQUIRE(f->locate(&t, {10, 0}) == 0);
    // The centre vertex is the nearest: 10 away from here, 0 from itself, and 5 from (3, 4).
    CHECK(f->nearestVertexDistance({10, 0}, t, false) == 10);
    CHECK(f->nearestVertexDistance({0, 0}, t, false) == 0);
    REQUIRE(f->locate(&t, {3, 4}) == 0);
    CHECK(f->nearestVertexDistance({3, 4}, t, false) == 5);
  }
  SECTION("submerged vertices are left out of the spacing when asked") {
    f->reset(0);
    REQUIRE(f.modify(0, 0, 0, 100, kTerrainWater) == 0);
    uint32_t t = 0;
    REQUIRE(f->locate(&t, {10, 0}) == 0);
    CHECK(f->nearestVertexDistance({10, 0}, t, false) <= 10);
    // The bed is at -20 out to about 80.5 from the centre, so from (10, 0) a vertex that is not at
    // full depth is at least 70 away. The bound of 60 leaves some room.
    CHECK(f->nearestVertexDistance({10, 0}, t, true) > 60);
    // Water over the whole site leaves no vertex to count.
    REQUIRE(f.modify(0, 0, 0, 40000, kTerrainWater) == 0);
    REQUIRE(f->locate(&t, {10, 0}) == 0);
    // With radius 40000 the bed reaches about 32000 from the centre, past the corners at 28284, so
    // every vertex is under water and the answer falls back to 40000.
    CHECK(f->nearestVertexDistance({10, 0}, t, true) == 40000);
    requireSound(*f.mesh.get());
  }
}

TEST_CASE("Heights and rays come from the render data; edits raise the change count", "[terrain]") {
  TerrainFixture f;
  SECTION("flat ground") {
    // Values that flat ground cannot give, so each output is seen to be written.
    double height = 5, normal[3] = {9, 9, 9};
    REQUIRE(f->heightAt(&height, normal, 0, 0) == 0);
    CHECK(height == 0);
    CHECK((normal[0] == 0 && normal[1] == 1 && normal[2] == 0));
    // Queries are not tied to whole coordinates, unlike the vertices.
    REQUIRE(f->heightAt(&height, nullptr, -12345.5, 17777.25) == 0);
    CHECK(height == 0);
    // Off the site: no surface, the outputs untouched.
    height = 5, normal[1] = 9;
    CHECK(f->heightAt(&height, normal, 25000, 0) == 1);
    CHECK(f->heightAt(&height, normal, NAN, 0) == 1);
    CHECK((height == 5 && normal[1] == 9));
  }
  SECTION("rays hit the nearest surface") {
    REQUIRE(f.modify(0, 0, 10, 100, kTerrainBump) == 0);
    U_dvec3 hit{1, 2, 3}, normal;
    REQUIRE(f->intersectRay(&hit, &normal, {0, 500, 0}, {0, -1, 0}) == 0);
    CHECK(hit.y == Approx(10));
    // The top of the hill is nearly level, so its normal is close to straight up.
    CHECK(normal.y > 0.9);
    // A level ray above the hill misses it; one from the side meets its flank.
    CHECK(f->intersectRay(&hit, &normal, {-1000, 50, 0}, {1, 0, 0}) == 1);
    // At height 5 the ray meets the near flank, about x = -50; the two checks only ask for the
    // near half. The normal may be left out.
    REQUIRE(f->intersectRay(&hit, nullptr, {-1000, 5, 0}, {1, 0, 0}) == 0);
    CHECK(hit.x < 0);
    CHECK(hit.x > -100);
    double height = 0;
    REQUIRE(f->heightAt(&height, nullptr, 50, 0) == 0);
    CHECK(height == Approx(5).margin(1e-4));
  }
  SECTION("every edit changes the count and the rebuild raises it once more") {
    using Edit = std::function<int(TerrainMesh&)>;
    // Run in this order on one mesh: the undo takes back the water before it, and the redo needs
    // that undo.
    const std::pair<const char*, Edit> edits[] = {
        {"bump", [](TerrainMesh& m) { return m.modify(100, 100, 5, 300, kTerrainBump); }},
        {"flatten", [](TerrainMesh& m) { return m.modify(-100, 0, 2, 200, kTerrainFlatten); }},
        {"water", [](TerrainMesh& m) { return m.modify(0, 500, 0, 150, kTerrainWater); }},
        {"undo", [](TerrainMesh& m) { return m.undo(); }},
        {"redo", [](TerrainMesh& m) { return m.redo(); }},
        {"snapshot", [](TerrainMesh& m) { return m.snapshot(); }},
        {"insert",
         [](TerrainMesh& m) {
           return m.insertVertex({777, 333}, 1, true, nullptr);
         }},
        {"reset", [](TerrainMesh& m) { return (m.reset(1), 0); }},
    };
    for (const auto& [what, edit] : edits) {
      INFO(what);
      double height = 0;
      // Brings the render data up to date first, so that a rebuild still owed from the previous
      // edit is not counted with this one.
      REQUIRE(f->heightAt(&height, nullptr, 0, 0) == 0);
      const int32_t before = f->changeCount();
      REQUIRE(edit(*f.mesh.get()) == 0);
      const int32_t edited = f->changeCount();
      CHECK(edited != before);
      REQUIRE(f->heightAt(&height, nullptr, 0, 0) == 0);
      // The edit marks the render data as old and the first query afterwards rebuilds it, which
      // adds exactly one.
      CHECK(f->changeCount() == edited + 1);
      // A query on unchanged ground builds nothing.
      REQUIRE(f->heightAt(&height, nullptr, 1, 1) == 0);
      CHECK(f->changeCount() == edited + 1);
      requireSound(*f.mesh.get());
    }
  }
}

TEST_CASE("Hills get smoothed normals, low level ground flat ones", "[terrain]") {
  TerrainFixture f;
  REQUIRE(f.modify(0, 0, 40, 400, kTerrainBump) == 0);
  std::vector<uint32_t> indices;
  const std::vector<MeshVertexRecord> records = renderVertices(*f.mesh.get(), &indices);
  bool tilted = false;
  for (size_t i = 0; i < records.size(); ++i) {
    const float* n = records[i].normal;
    // Smoothing mixes the normals of neighbouring triangles, so the unit length has to be restored
    // afterwards; the tolerance is for float rounding.
    CHECK(std::fabs(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] - 1) < 1e-5);
    CHECK(n[1] > 0);
    const TerrainVertex& v = f->vertices()[i];
    const double d2 = double(v.x) * v.x + double(v.z) * v.z;
    // Beyond the hill's reach every triangle is level and low.
    if (d2 > 1000.0 * 1000.0) CHECK((n[0] == 0 && n[1] == 1 && n[2] == 0));
    // The hill is steepest half way out, at 200, with a slope of 40 * pi / 800 = 0.157 and so a
    // normal with y near 0.988. The band from 100 to 300 stays clear of the level top and foot.
    if (d2 > 100 * 100 && d2 < 300 * 300 && n[1] < 0.995) tilted = true;
  }
  // Without this the loop would also pass on a mesh whose normals all point straight up.
  CHECK(tilted);
}
