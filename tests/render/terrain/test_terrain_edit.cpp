// Terrain editing: the exact height field of bumps, flattenings and water,
// the refused operations, undo and redo (record for record), erasing by
// snapshot, the dice bag's repeatable refinement, and random sequences of
// edits whose every step keeps the invariants and undoes exactly.
#include <catch.hpp>

#include <cmath>
#include <random>

#include "terrain_fixtures.h"

namespace {

// Drives a mesh through edits, undo, redo and erasing, and judges the outcome in two ways: by
// heights worked out from the formulas, and by whole copies of the records. A copy has to be taken
// before the edit it will be compared with, because undo and redo must reproduce the records
// exactly and not just the shape of the ground. Calls made through the fixture check the
// invariants as they go, while those made with the arrow reach the mesh directly. Heights at
// chosen points come from targetHeight, so no vertex has to lie there.
float target(const TerrainMesh& mesh, int x, int z) { return mesh.targetHeight({x, z}); }

// Worked in double, where the squares of site-sized whole numbers are exact and do not overflow as
// 32-bit products could. Bounds such as 100 * 100 can therefore be compared without a tolerance.
double squaredDistance(const TerrainVertex& v, int x, int z) {
  return (double(v.x) - x) * (double(v.x) - x) + (double(v.z) - z) * (double(v.z) - z);
}

}  // namespace

TEST_CASE("A bump on flat ground: a cosine hill of the full height", "[terrain]") {
  TerrainFixture f;
  REQUIRE(f.modify(0, 0, 10, 100, kTerrainBump) == 0);
  requireTerrainSound(*f.mesh.get(), "the bump");
  REQUIRE(f->undoHistory().operations.size() == 1);
  const TerrainOperation& op = f->undoHistory().operations[0];
  CHECK((op.x == 0 && op.z == 0 && op.radius == 100 && op.kind == kTerrainBump && op.firstChange == 0));
  CHECK(op.height == 10);  // slope 0: nothing taken off
  // Vertex 4 is the centre point (0, 0); the four corners of the site come before it.
  CHECK(f->vertices()[4].height == 10);
  // Half way out on a radius of 100 the cosine hill stands at 10 * (1 + cos(pi / 2)) / 2 = 5.
  const uint32_t atFifty = vertexAt(*f.mesh.get(), 50, 0);
  REQUIRE(atFifty != kTerrainNone);
  CHECK(f->vertices()[atFifty].height == 5);
  for (const TerrainVertex& v : f->vertices()) {
    const double d2 = squaredDistance(v, 0, 0);
    // The edge of the hill is sharp: a vertex at distance 100 exactly stays at 0, and one anywhere
    // inside must be above it.
    if (d2 >= 100 * 100) CHECK(v.height == 0);
    if (d2 < 100 * 100) CHECK(v.height > 0);
  }
  // The hill is refined beyond the rings.
  CHECK(f->vertices().size() > 37 + 16);
}

TEST_CASE("A bump on a slope is lowered by the slope", "[terrain]") {
  struct Case {
    const char* what;
    int firstKind;
    double firstHeight;
    int firstRadius;
    int secondRadius;
    float expected;
  };
  const Case cases[] = {
      // The plateau's top: centre and circle samples both 10.
      {"on a plateau", kTerrainFlatten, 10, 500, 50, 5},
      // The top of a steep hill: the centre 1000 above the circle's samples.
      {"on a steep peak", kTerrainBump, 1000, 100, 100, 0},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    TerrainFixture f;
    REQUIRE(f.modify(0, 0, c.firstHeight, c.firstRadius, c.firstKind) == 0);
    REQUIRE(f.modify(0, 0, 5, c.secondRadius, kTerrainBump) == 0);
    requireTerrainSound(*f.mesh.get(), "the second bump");
    // The history records the height after the deduction, not the 5 that was asked for. On the
    // steep peak the deduction stops at 0, so the bump never turns into a pit.
    CHECK(f->undoHistory().operations.back().height == c.expected);
  }
  SECTION("half way up a hill only part of the height") {
    TerrainFixture f;
    // On this hill's cosine the ground 200 from the top is 100 * (1 - cos(0.2 pi)) / 2, about 9.5,
    // below the centre. That is gentle beside the steep case, so some of the 5 is lost but not
    // all, and only the range is checked.
    REQUIRE(f.modify(0, 0, 100, 1000, kTerrainBump) == 0);
    REQUIRE(f.modify(0, 0, 5, 200, kTerrainBump) == 0);
    const float height = f->undoHistory().operations.back().height;
    CHECK(height > 0);
    CHECK(height < 5);
  }
  SECTION("a bump of radius 0 has no height") {
    TerrainFixture f;
    const size_t before = f->vertices().size();
    REQUIRE(f.modify(123, 456, 5, 0, kTerrainBump) == 0);
    CHECK(f->undoHistory().operations.back().height == 0);
    // At most the centre itself may become a new vertex; there is no area to refine.
    CHECK(f->vertices().size() <= before + 1);
    for (const TerrainVertex& v : f->vertices()) CHECK(v.height == 0);
  }
}

TEST_CASE("Flattening over hills: exact inside, blended in the rim, unchanged beyond", "[terrain]") {
  TerrainFixture f;
  REQUIRE(f.modify(0, 0, 20, 200, kTerrainBump) == 0);
  REQUIRE(f.modify(30, 0, 8, 100, kTerrainBump) == 0);
  // The hills' heights before the flattening, at points of known d².
  struct Point {
    int x, z;
    int64_t d2;
  };
  // The points straddle both limits: 1640 is the last whole number inside the exact part (38² +
  // 14²), 1681 to 2448 lie in the rim, and 2450 = 50² - 50 is the first value beyond it.
  const Point points[] = {{0, 0, 0},      {38, 14, 1640}, {41, 0, 1681}, {40, 24, 2176},
                          {48, 12, 2448}, {49, 7, 2450},  {0, 60, 3600}};
  // Read before the flattening because the rim blends towards the ground that stood there, here
  // the sum of two overlapping hills.
  std::vector<float> hills;
  for (const Point& p : points) hills.push_back(target(*f.mesh.get(), p.x, p.z));
  REQUIRE(f.modify(0, 0, 3, 50, kTerrainFlatten) == 0);
  requireTerrainSound(*f.mesh.get(), "the flattening");
  // inner = 0.8 r + 0.64000005 r² in float32 = 1640.0001; the rim ends at r² - r.
  const double inner = 0.8f * 50.0f + 0.64000005f * 2500.0f;
  CHECK(inner == Approx(1640.0001).margin(1e-4));
  for (size_t i = 0; i < std::size(points); ++i) {
    const Point& p = points[i];
    INFO("d2 " << p.d2);
    const float height = target(*f.mesh.get(), p.x, p.z);
    if (p.d2 <= 1640) {
      CHECK(height == 3);
    } else if (p.d2 < 2450) {
      // The weight falls from 1 at the inner limit to 0 at 2450. For d² = 2176 it is 274 / 810 =
      // 0.338, so the height is the old one moved about a third of the way to 3.
      const double weight = (2450 - double(p.d2)) / (2450 - inner);
      CHECK(height == Approx(hills[i] + (3 - hills[i]) * weight).epsilon(1e-6));
      // Even at d² = 2448, where the weight is only 0.0025, the height must differ from both the
      // plateau and the old ground.
      CHECK(height != 3);
      CHECK(height != hills[i]);
    } else {
      // Exact equality on purpose: beyond the rim the earlier height must pass through without any
      // rounding.
      CHECK(height == hills[i]);
    }
  }
  // The field was checked at chosen points; this checks the heights stored in the vertices.
  for (const TerrainVertex& v : f->vertices())
    if (squaredDistance(v, 0, 0) <= 1640) CHECK(v.height == 3);
}

TEST_CASE("Water: -20 inside, blended linearly in d² to the ground at the shore", "[terrain]") {
  TerrainFixture f;
  REQUIRE(f.modify(0, 0, 10, 300, kTerrainBump) == 0);
  CHECK_FALSE(f->hasWater());
  struct Point {
    int x, z;
    int64_t d2;
  };
  // Again on both sides of each limit: 72² + 36² = 6480 is the last point at full depth, 6481 the
  // first in the blend, and 9901 lies just past the shore at 100² - 100 = 9900.
  const Point points[] = {{0, 0, 0}, {72, 36, 6480}, {80, 9, 6481}, {81, 45, 8586}, {99, 10, 9901}, {0, 150, 22500}};
  std::vector<float> ground;
  for (const Point& p : points) ground.push_back(target(*f.mesh.get(), p.x, p.z));
  // The height passed is 0, yet the bed lies at -20: for water the argument does not set the
  // level.
  REQUIRE(f.modify(0, 0, 0, 100, kTerrainWater) == 0);
  requireTerrainSound(*f.mesh.get(), "the water");
  CHECK(f->hasWater());
  // g = min(1 - 0.8333333333333334 / r, 0.800000011920929), inner = g² r² + g r.
  const double g = 0.800000011920929;
  // For radius 100 the first term of g is 1 - 0.0083 = 0.9917, so the cap of 0.8 decides, and
  // inner comes to 6400 + 80 = 6480.
  const double inner = g * g * 10000 + g * 100;
  CHECK(inner == Approx(6480.0002).margin(1e-4));
  for (size_t i = 0; i < std::size(points); ++i) {
    const Point& p = points[i];
    INFO("d2 " << p.d2);
    const float height = target(*f.mesh.get(), p.x, p.z);
    if (p.d2 <= 6480) {
      CHECK(height == -20);
    } else if (p.d2 < 9900) {
      // Runs from 0 at the inner limit to 1 at the shore: d² = 8586 gives 2106 / 3420 = 0.616, so
      // that point has risen 61.6 % of the way from -20 to the old ground.
      const double along = (double(p.d2) - inner) / (9900 - inner);
      CHECK(height == Approx(-20 + along * (ground[i] + 20)).epsilon(1e-6));
      CHECK(height > -20);
    } else {
      CHECK(height == ground[i]);
    }
  }
  // The flat water plane stays flat under the lake.
  for (const TerrainVertex& v : f->vertices())
    if (squaredDistance(v, 0, 0) <= 6480) CHECK(v.height == -20);
  // Undone, the water waits in the redo history and no longer counts.
  REQUIRE(f.undo() == 0);
  CHECK_FALSE(f->hasWater());
  REQUIRE(f.redo() == 0);
  CHECK(f->hasWater());
}

TEST_CASE("Operations that would corrupt the ground are refused, with nothing recorded", "[terrain]") {
  struct Case {
    const char* what;
    double height;
    int radius, kind;
  };
  const Case cases[] = {
      {"a NaN height", NAN, 100, kTerrainBump},
      {"an infinite height", INFINITY, 100, kTerrainFlatten},
      {"a height past float", 1e300, 100, kTerrainWater},
      {"a negative radius", 5, -1, kTerrainBump},
      {"a radius beyond the site", 5, 40001, kTerrainBump},
      {"the snapshot kind", 5, 100, kTerrainSnapshot},
      {"an inverse kind", 5, 100, 4},
      {"no kind", 5, 100, 0},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    TerrainFixture f;
    // A hill made and undone leaves an empty undo history and one operation waiting for redo, so a
    // refused call that touched either would show.
    REQUIRE(f.modify(0, 0, 4, 300, kTerrainBump) == 0);
    REQUIRE(f.undo() == 0);
    const TerrainRecords before = recordsOf(*f.mesh.get());
    // The count stands for changes to the ground, so a refusal must leave it alone as well as the
    // records.
    const int32_t changeCount = f->changeCount();
    CHECK(f.modify(10, 10, c.height, c.radius, c.kind) == 1);
    CHECK((recordsOf(*f.mesh.get()) == before));
    CHECK(f->undoHistory().operations.empty());
    CHECK(f->undoHistory().changes.empty());
    CHECK(f->changeCount() == changeCount);
    // The redo history is kept: the refused call did not happen.
    CHECK(f.redo() == 0);
  }
  SECTION("the limits themselves are accepted") {
    TerrainFixture f;
    // Just under the largest float, about 3.4028e38, and with the smallest radius; the next line
    // takes the largest radius, one below the refused 40001.
    CHECK(f.modify(0, 0, 3.4e38, 0, kTerrainFlatten) == 0);
    CHECK(f.modify(0, 0, 1, 40000, kTerrainBump) == 0);
    requireTerrainSound(*f.mesh.get(), "a bump over the whole site");
  }
}

TEST_CASE("Undo restores every record, redo re-applies, a new edit ends the redo", "[terrain]") {
  struct Case {
    const char* what;
    int x, z, radius, kind;
    double height;
  };
  // The last two reach over the border. With the centre at x = 21000 and radius 3000 the circle
  // still covers ground from x = 18000, so the edit must work without a vertex at its own centre.
  const Case cases[] = {
      {"a hill", 100, -200, 400, kTerrainBump, 25},
      {"a small hill off centre", -7001, 3333, 60, kTerrainBump, 4},
      {"a plateau", 0, 0, 800, kTerrainFlatten, 12},
      {"a lake", 500, 500, 300, kTerrainWater, 0},
      {"at a corner of the site", 20000, 20000, 2000, kTerrainBump, 50},
      {"centred off the site", 21000, 0, 3000, kTerrainFlatten, 5},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    TerrainFixture f;
    // This hill stays in force throughout, so the undo has to stop at the second edit's changes
    // and cannot pass by returning to a new mesh.
    REQUIRE(f.modify(-3000, -3000, 15, 900, kTerrainBump) == 0);
    const TerrainRecords before = recordsOf(*f.mesh.get());
    REQUIRE(f.modify(c.x, c.z, c.height, c.radius, c.kind) == 0);
    requireTerrainSound(*f.mesh.get(), "the edit");
    const TerrainRecords edited = recordsOf(*f.mesh.get());
    REQUIRE(f.undo() == 0);
    requireTerrainSound(*f.mesh.get(), "undo");
    INFO(firstDifference(recordsOf(*f.mesh.get()), before));
    CHECK((recordsOf(*f.mesh.get()) == before));
    CHECK(f->undoHistory().operations.size() == 1);
    CHECK(f->redoHistory().operations.size() == 1);
    // An undone operation waits under its inverse kind, and redoing it turns the kind back.
    CHECK(f->redoHistory().operations[0].kind == inverseTerrainKind(c.kind));
    REQUIRE(f.redo() == 0);
    requireTerrainSound(*f.mesh.get(), "redo");
    CHECK((recordsOf(*f.mesh.get()) == edited));
    CHECK(f->undoHistory().operations.back().kind == c.kind);
    // The only undone operation has just been used, so a further redo reports 1.
    CHECK(f.redo() == 1);
    REQUIRE(f.undo() == 0);
    // The undo above left an operation to redo; this edit must discard it, since its changes no
    // longer fit the ground.
    REQUIRE(f.modify(1, 2, 3, 100, kTerrainBump) == 0);
    CHECK(f.redo() == 1);
  }
  SECTION("nothing to undo or redo on a new mesh") {
    TerrainFixture f;
    const TerrainRecords before = recordsOf(*f.mesh.get());
    CHECK(f.undo() == 1);
    CHECK(f.redo() == 1);
    CHECK((recordsOf(*f.mesh.get()) == before));
  }
  SECTION("inverse kinds go both ways") {
    const std::pair<int, int> pairs[] = {{1, 4}, {2, 5}, {3, 6}, {7, 8}};
    for (auto [kind, inverse] : pairs) {
      CHECK(inverseTerrainKind(kind) == inverse);
      CHECK(inverseTerrainKind(inverse) == kind);
    }
    // The numbers just outside 1 to 8 have no partner and both give 1.
    CHECK(inverseTerrainKind(0) == 1);
    CHECK(inverseTerrainKind(9) == 1);
  }
}

TEST_CASE("Erasing leaves flat initial ground, and one undo brings the ground back", "[terrain]") {
  TerrainFixture f;
  // Never edited before the comparisons, so it serves as the reference for initial ground.
  TerrainFixture fresh;
  REQUIRE(f.modify(0, 0, 30, 500, kTerrainBump) == 0);
  REQUIRE(f.modify(1000, 0, 0, 300, kTerrainWater) == 0);
  REQUIRE(f.modify(-800, 200, 5, 250, kTerrainFlatten) == 0);
  const TerrainRecords hills = recordsOf(*f.mesh.get());
  REQUIRE(f.snapshot() == 0);
  requireTerrainSound(*f.mesh.get(), "the first snapshot");
  INFO(firstDifference(recordsOf(*f.mesh.get()), recordsOf(*fresh.mesh.get())));
  CHECK((recordsOf(*f.mesh.get()) == recordsOf(*fresh.mesh.get())));
  double height = 1;
  REQUIRE(f->heightAt(&height, nullptr, 0, 0) == 0);
  CHECK(height == 0);
  // The erased operations stay in force in the history.
  CHECK(f->undoHistory().operations.size() == 4);
  CHECK(f->hasWater());
  const TerrainOperation& erase = f->undoHistory().operations.back();
  CHECK((erase.kind == kTerrainSnapshot && erase.radius == 40000 && erase.height == 0));
  REQUIRE(erase.snapshotMesh);
  // The scale of 1, against the fixture's 20, shows that the surface is a mesh of its own.
  CHECK(erase.snapshotMesh->textureScale() == 1);
  // Only the history holds the surface at this point, so dropping the operation releases it.
  CHECK(erase.snapshotMesh->refCount() == 1);
  // The snapshot is the last operation, so its block runs from firstChange to the end of the
  // change list.
  CHECK(erase.changeCount == f->undoHistory().changes.size() - erase.firstChange);

  SECTION("later operations stand on the flat snapshot surface") {
    REQUIRE(f.modify(0, 0, 10, 100, kTerrainBump) == 0);
    // The full 10 above flat ground: the erased hill of 30 at the same place adds nothing, though
    // its operation is still in the history.
    CHECK(f->vertices()[4].height == 10);
    for (const TerrainVertex& v : f->vertices())
      if (squaredDistance(v, 0, 0) >= 100 * 100) CHECK(v.height == 0);
    const TerrainRecords bump = recordsOf(*f.mesh.get());
    // A second erase rolls back only to the first.
    REQUIRE(f.snapshot() == 0);
    requireTerrainSound(*f.mesh.get(), "the second snapshot");
    CHECK((recordsOf(*f.mesh.get()) == recordsOf(*fresh.mesh.get())));
    REQUIRE(f.undo() == 0);
    CHECK((recordsOf(*f.mesh.get()) == bump));
    // The undo above took back the second erase; these two take back the bump and then the first
    // erase, which returns the ground of the three original edits.
    REQUIRE(f.undo() == 0);
    REQUIRE(f.undo() == 0);
    CHECK((recordsOf(*f.mesh.get()) == hills));
  }
  SECTION("undo brings the ground back, redo erases it again") {
    // A second reference, held by the test so that the count can still be read after the history
    // lets go of the surface.
    TerrainMeshRef surface = f->undoHistory().operations.back().snapshotMesh;
    REQUIRE(f.undo() == 0);
    // The undone snapshot keeps its surface in the redo history.
    CHECK(surface->refCount() == 2);
    CHECK(f->redoHistory().operations.back().snapshotMesh.get() == surface.get());
    requireTerrainSound(*f.mesh.get(), "undoing the snapshot");
    INFO(firstDifference(recordsOf(*f.mesh.get()), hills));
    CHECK((recordsOf(*f.mesh.get()) == hills));
    CHECK(f->redoHistory().operations.back().kind == 8);
    REQUIRE(f.redo() == 0);
    CHECK((recordsOf(*f.mesh.get()) == recordsOf(*fresh.mesh.get())));
    // A new edit after an undo drops the undone snapshot and its surface.
    REQUIRE(f.undo() == 0);
    REQUIRE(f.modify(0, 0, 1, 50, kTerrainBump) == 0);
    // Only the test's own reference is left.
    CHECK(surface->refCount() == 1);
  }
  SECTION("erasing a new mesh records an empty block") {
    REQUIRE(fresh.snapshot() == 0);
    // There was nothing to take back, yet the operation is still recorded, so it needs its own
    // undo.
    CHECK(fresh->undoHistory().operations.back().changeCount == 0);
    CHECK_FALSE(fresh->hasWater());
    REQUIRE(fresh.undo() == 0);
    CHECK(fresh->undoHistory().operations.empty());
  }
}

TEST_CASE("The same operations on two new meshes insert the same points in the same order", "[terrain]") {
  TerrainFixture a, b;
  for (TerrainFixture* f : {&a, &b}) {
    REQUIRE(f->modify(0, 0, 20, 600, kTerrainBump) == 0);
    REQUIRE(f->modify(300, -200, 0, 200, kTerrainWater) == 0);
  }
  // Pins the counter at 4000 after two edits. Drawing more or fewer numbers per edit would shift
  // the points of later edits, and it would show here first.
  CHECK(a->randomCounter() == 2 * 2 * 100 * 10);
  CHECK(a->randomCounter() == b->randomCounter());
  CHECK((recordsOf(*a.mesh.get()) == recordsOf(*b.mesh.get())));
  // The change lists are compared too, because they show how each mesh reached its records.
  CHECK(a->undoHistory().changes == b->undoHistory().changes);
}

TEST_CASE("Random sequences of edits keep the invariants and undo to the initial mesh", "[terrain]") {
  const uint32_t seeds[] = {1, 2, 3, 20261219, 777};
  for (uint32_t seed : seeds) {
    INFO("seed " << seed);
    std::mt19937 random(seed);
    // The standard fixes the output of mt19937 but not that of its distributions, so a plain
    // remainder keeps each seed's sequence the same on every platform.
    auto below = [&random](int n) { return int(random() % uint32_t(n)); };
    TerrainFixture f;
    const TerrainRecords initial = recordsOf(*f.mesh.get());
    // The records with k operations in force, and those undone.
    std::vector<TerrainRecords> states{initial};
    // The last entry of states is what the mesh must look like now. Undo moves it here, redo moves
    // the last one back, and an edit or snapshot empties this list just as it ends the redo.
    std::vector<TerrainRecords> undone;
    for (int step = 0; step < 24; ++step) {
      // Of ten choices three are bumps, two flattenings, one water, one a snapshot, two undo and
      // one redo, so the history tends to grow while undo still comes up often.
      const int choice = below(10);
      std::string what;
      if (choice < 6) {
        const int kind = choice < 3 ? kTerrainBump : choice < 5 ? kTerrainFlatten : kTerrainWater;
        const int radius = 20 + below(1500);
        const int x = below(9000) - 4500, z = below(9000) - 4500;
        // From -10 to 29.99, so hollows are tried as well as hills.
        const double height = double(below(4000)) / 100 - 10;
        what = "modify " + std::to_string(kind);
        REQUIRE(f.modify(x, z, height, radius, kind) == 0);
        states.push_back(recordsOf(*f.mesh.get()));
        undone.clear();
      } else if (choice == 6) {
        what = "snapshot";
        REQUIRE(f.snapshot() == 0);
        states.push_back(recordsOf(*f.mesh.get()));
        undone.clear();
      } else if (choice < 9) {
        what = "undo";
        const int result = f.undo();
        // With only the initial state left the undo must report 1, and the comparison below then
        // shows that it changed nothing.
        CHECK(result == (states.size() > 1 ? 0 : 1));
        if (result == 0) {
          undone.push_back(states.back());
          states.pop_back();
        }
        INFO(firstDifference(recordsOf(*f.mesh.get()), states.back()));
        CHECK((recordsOf(*f.mesh.get()) == states.back()));
      } else {
        what = "redo";
        const int result = f.redo();
        CHECK(result == (undone.empty() ? 1 : 0));
        if (result == 0) {
          states.push_back(undone.back());
          undone.pop_back();
        }
        INFO(firstDifference(recordsOf(*f.mesh.get()), states.back()));
        CHECK((recordsOf(*f.mesh.get()) == states.back()));
      }
      INFO("step " << step);
      requireTerrainSound(*f.mesh.get(), what.c_str());
      // One state more than operations, since the first state belongs to no operation.
      CHECK(f->undoHistory().operations.size() == states.size() - 1);
    }
    const TerrainRecords end = recordsOf(*f.mesh.get());
    const size_t count = f->undoHistory().operations.size();
    for (size_t i = 0; i < count; ++i) {
      REQUIRE(f.undo() == 0);
      requireTerrainSound(*f.mesh.get(), "undoing to the start");
    }
    CHECK(f.undo() == 1);
    INFO(firstDifference(recordsOf(*f.mesh.get()), initial));
    CHECK((recordsOf(*f.mesh.get()) == initial));
    CHECK(f->undoHistory().changes.empty());
    // Redos already pending when the walk ended lie beneath the ones just added, so exactly this
    // many bring back its last state.
    for (size_t i = 0; i < count; ++i) REQUIRE(f.redo() == 0);
    CHECK((recordsOf(*f.mesh.get()) == end));
  }
}
