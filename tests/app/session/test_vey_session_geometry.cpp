// The design view's geometry edits on a show over a terrain with a hill:
// moving over the ground, rotating about a pivot and in a model's frame,
// dropping onto the site and onto a model's roof, and reseating; each call
// one undo step, nothing written for nothing selected or values that are
// not finite.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <string>

#include "app/addressing/vey_point_rounding.h"
#include "app/model/vey_asset_cache.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_table_templates.h"
#include "session/geometry_test_support.h"
#include "show/show_doubles.h"

#include <filesystem>
#include <fstream>

using Vey_tables::KindModels;
using Vey_tables::KindPositions;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Puts a file where the asset cache will look for it, making the folders first and replacing a
// file left from an earlier run.
void cacheFile(const char16_t* name, const std::string& bytes) {
  std::string path = Vey_assetCache::pathname(name).toStdString();
  REQUIRE(!path.empty());
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so it is closed and flushed at the end of this statement, before a
  // caller goes on to load the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

// Halves go up, not away from zero: -0.125 becomes -0.12 and -0.005 becomes 0. The double nearest
// to 1.005 lies just below it, so that one rounds to 1.0. The point is changed in place and the
// rounded z is also the return value.
TEST_CASE("Points round to hundredths, halves up", "[session][geometry]") {
  struct Case {
    U_dvec3 in, out;
  } cases[] = {
      {{0.125, -0.125, 1.005}, {0.13, -0.12, 1.0}},
      {{-0.005, 2.994, 7}, {0, 2.99, 7}},
      {{-1.125, 0.0049, 100.375}, {-1.12, 0, 100.38}},
  };
  for (const Case& c : cases) {
    U_dvec3 p = c.in;
    CHECK(roundPointToHundredths(&p) == p.z);
    CHECK(near(p.x, c.out.x, 1e-12));
    CHECK(near(p.y, c.out.y, 1e-12));
    CHECK(near(p.z, c.out.z, 1e-12));
  }
}

// Moves rows from flat ground at x -30 to the hill at x 5, or straight down on the hill. With
// follow, a row near enough to the ground takes the terrain height at the new place: 0.5 above
// does, 2 above keeps its height. With keepAbove, a result below the terrain is lifted onto it;
// without it a model may sink, from 0.5 above to 4.5 below.
TEST_CASE("Moving models and positions over the terrain", "[session][geometry]") {
  TerrainShow f;
  const double hill = f.terrainAt(5, 0), flat = f.terrainAt(-30, 0);
  // If both places had the same height, following the ground and keeping the height would give the
  // same result.
  REQUIRE_FALSE(near(hill, flat, 0.5));
  struct Case {
    const char* what;
    int kind;
    U_dvec3 start, offset;
    bool keepAbove, follow;
    // The expected y; NaN: the terrain at the new place.
    double y;
  } cases[] = {
      {"a model 0.5 above slides onto the terrain", KindModels, {-30, flat + 0.5, 0}, {35, 0, 0}, false, true, kNaN},
      {"a model 2 above keeps its height", KindModels, {-30, flat + 2, 0}, {35, 0, 0}, false, true, flat + 2},
      {"a model dragged up leaves the ground", KindModels, {-30, flat, 0}, {35, 1, 0}, false, true, flat + 1},
      {"a position on the ground dragged down stays on it",
       KindPositions,
       {-30, flat, 0},
       {35, -3, 0},
       false,
       true,
       kNaN},
      {"a model dragged down stops at the terrain", KindModels, {5, hill + 0.5, 0}, {0, -5, 0}, true, true, hill},
      {"a model dragged down without keeping above",
       KindModels,
       {5, hill + 0.5, 0},
       {0, -5, 0},
       false,
       true,
       hill - 4.5},
      {"a position below the terrain is lifted onto it",
       KindPositions,
       {-30, flat - 3, 0},
       {35, 0, 0},
       true,
       false,
       kNaN},
  };
  for (const Case& c : cases) {
    // Catch runs the test case anew for each section, so every case gets a fresh show and its row
    // has index 0.
    SECTION(c.what) {
      f.addRow(c.kind, c.start);
      f.select(c.kind, {0});
      const int before = f.store(c.kind)->numUndoSteps();
      Vey_editSession* s = f.session(c.kind);
      // Both calls take the same offset and flags; the one for positions has two more arguments.
      int status = c.kind == KindModels
                       ? s->viewEdits().moveSelectedModelsBy(c.offset, c.keepAbove, c.follow)
                       : s->viewEdits().moveSelectedPositionsBy(c.offset, c.keepAbove, c.follow, true, nullptr);
      REQUIRE(status == Ok);
      CHECK(f.store(c.kind)->numUndoSteps() == before + 1);
      const U_dvec3 p = f.point(c.kind, 0);
      CHECK(near(p.x, hundredths(c.start.x + c.offset.x)));
      CHECK(near(p.z, hundredths(c.start.z + c.offset.z)));
      // NaN never equals itself, so the marker has to be found with isnan. The terrain is read at
      // the place actually reached, then rounded as the stored height is.
      const double expected = std::isnan(c.y) ? f.terrainAt(p.x, p.z) : c.y;
      CHECK(near(p.y, hundredths(expected)));
    }
  }
}

// The row 0.8 above the terrain snaps to it and the one 3.333 above does not, but both have their
// coordinates rounded, though nothing moves.
TEST_CASE("A zero offset with followGround snaps rows near the terrain and rounds all", "[session][geometry]") {
  TerrainShow f;
  const double flat = f.terrainAt(-30, 0);
  f.addRow(KindModels, {-30.004, flat + 0.8, 1.006});
  f.addRow(KindModels, {-40.126, flat + 3.333, -2.5});
  f.select(KindModels, {0, 1});
  REQUIRE(f.session(KindModels)->viewEdits().moveSelectedModelsBy({0, 0, 0}, false, true) == Ok);
  const U_dvec3 a = f.point(KindModels, 0), b = f.point(KindModels, 1);
  CHECK(near(a.x, -30));
  // The terrain is taken at the place before rounding, x -30.004 and z 1.006, and only the height
  // found there is rounded.
  CHECK(near(a.y, hundredths(f.terrainAt(-30.004, 1.006))));
  CHECK(near(a.z, 1.01));
  CHECK(near(b.x, -40.13));
  CHECK(near(b.y, hundredths(flat + 3.333)));
  CHECK(near(b.z, -2.5));
}

// The coordinates of a row with a modelRef are relative to that model, so a height cannot be
// compared with the terrain. Both ground flags are on, and still 50 - 60 gives -10 without a stop.
TEST_CASE("A position on a model moves by the plain offset in its frame", "[session][geometry]") {
  TerrainShow f;
  f.addRow(KindPositions, {1, 50, 2}, "[modelRef 4]");
  f.select(KindPositions, {0});
  REQUIRE(f.session(KindPositions)->viewEdits().moveSelectedPositionsBy({1, -60, 0}, true, true, true, nullptr) == Ok);
  const U_dvec3 p = f.point(KindPositions, 0);
  CHECK(near(p.x, 2));
  CHECK(near(p.y, -10));
  CHECK(near(p.z, 2));
}

// The first two arguments are the angle in degrees and the mode: 0 turns about the given axis, 1
// is heading, 2 pitch and 3 roll. The two optional angles of the gizmo come next, then the pivot
// and the axis, then keepAboveGround and followGround. The arguments towards the end limit the
// turn to the rows of one model and give that model's place and orientation.
TEST_CASE("Rotating about a pivot", "[session][geometry]") {
  TerrainShow f;
  const double flat = f.terrainAt(-30, 0);
  const U_dvec3 pivot{-40, flat, 20};
  const U_fori none = U_fori::identity();

  SECTION("heading 90 turns +x to -z and raises the heading") {
    f.addRow(KindPositions, pivot + U_dvec3{10, 0, 0}, "[angle [10 0 0]]");
    f.select(KindPositions, {0});
    REQUIRE(f.session(KindPositions)
                ->viewEdits()
                .rotateSelected(90, 1, 0.0, 0.0, pivot, {0, 1, 0}, false, false, true, false, 0, {}, none, nullptr) ==
            Ok);
    const U_dvec3 p = f.point(KindPositions, 0), hpr = f.point(KindPositions, 0, "angle");
    CHECK(near(p.x, hundredths(pivot.x)));
    CHECK(near(p.y, hundredths(pivot.y)));
    CHECK(near(p.z, hundredths(pivot.z - 10)));
    // The row's own heading of 10 is raised by the turn, so it goes on facing the same way
    // relative to the pivot.
    CHECK(near(hpr.x, 100));
    CHECK(near(hpr.y, 0));
    CHECK(near(hpr.z, 0));
  }
  SECTION("a steep axis never follows the ground; keepAboveGround still holds") {
    // An axis with y 0.5 tilts the row out of the ground plane: with
    // followGround alone it leaves the ground, kept above it stops on it.
    const U_dvec3 axis{std::sqrt(0.75), 0.5, 0};
    f.addRow(KindPositions, pivot + U_dvec3{0, 0, 10});
    f.addRow(KindPositions, pivot + U_dvec3{0, 0, 10});
    f.select(KindPositions, {0});
    REQUIRE(f.session(KindPositions)
                ->viewEdits()
                .rotateSelected(60, 0, {}, {}, pivot, axis, false, true, true, false, 0, {}, none, nullptr) == Ok);
    U_dvec3 free = f.point(KindPositions, 0);
    // The turn changes the row's height by 10 * sin 60 * sqrt(0.75) = 7.5, far more than the 1
    // asked for here. Had the row followed the ground, the difference would be near 0.
    CHECK(std::fabs(free.y - f.terrainAt(free.x, free.z)) > 1);
    f.select(KindPositions, {1});
    REQUIRE(f.session(KindPositions)
                ->viewEdits()
                .rotateSelected(-60, 0, {}, {}, pivot, axis, true, true, true, false, 0, {}, none, nullptr) == Ok);
    U_dvec3 kept = f.point(KindPositions, 1);
    CHECK(kept.y >= hundredths(f.terrainAt(kept.x, kept.z)) - 1e-9);
  }
  SECTION("a level axis makes rows on the ground follow it") {
    const double start = f.terrainAt(-20, 0), end = f.terrainAt(6, 0);
    // With equal heights at both ends, a row that simply kept its height would pass as well.
    REQUIRE(std::fabs(end - start) > 1);
    f.addRow(KindPositions, {-20, start, 0});
    f.select(KindPositions, {0});
    // Turned half round, the row lands on the higher ground across the pivot.
    REQUIRE(f.session(KindPositions)
                ->viewEdits()
                .rotateSelected(180, 0, {}, {}, {-7, start, 0}, {0, 1, 0}, false, true, true, false, 0, {}, none,
                                nullptr) == Ok);
    const U_dvec3 p = f.point(KindPositions, 0);
    // The row starts 13 before the pivot at -7 and ends 13 past it, at 6.
    CHECK(near(p.x, 6));
    CHECK(near(p.y, hundredths(end)));
  }
  SECTION("in a model's frame only its rows turn, written back in its frame") {
    // The model stands at (100, 0, 0), turned by heading 90.
    U_fori m;
    U_math::quaternionFromHprDegrees(m, 90, 0, 0);
    const U_dvec3 t{100, 0, 0};
    // The three rows have the same local coordinates and differ only in their frame: model 3,
    // model 5 and the site. All are selected, so only the model filter can keep the last two from
    // turning.
    f.addRow(KindPositions, {0, 0, 10}, "[modelRef 3]");
    f.addRow(KindPositions, {0, 0, 10}, "[modelRef 5]");
    f.addRow(KindPositions, {0, 0, 10});
    f.select(KindPositions, {0, 1, 2});
    // World of row 0: (110, 0, 0); a heading of 90 about the model's own
    // origin in its frame takes the local (0, 0, 10) to (10, 0, 0).
    REQUIRE(f.session(KindPositions)
                ->viewEdits()
                .rotateSelected(90, 1, 0.0, 0.0, t, {0, 1, 0}, false, false, true, true, 3, t, m, nullptr) == Ok);
    // Turning the world point (110, 0, 0) by 90 about (100, 0, 0) gives (100, 0, -10). Taking off
    // the model's place and its own heading of 90 leaves (10, 0, 0).
    const U_dvec3 p = f.point(KindPositions, 0), hpr = f.point(KindPositions, 0, "angle");
    CHECK(near(p.x, 10));
    CHECK(near(p.y, 0));
    CHECK(near(p.z, 0));
    CHECK(near(hpr.x, 90));
    for (uint32_t other : {1u, 2u}) {
      CHECK(near(f.point(KindPositions, other).z, 10));
      // An angle that is still undefined shows that the row was not written at all, not merely
      // written back with the same place.
      CHECK(f.value(KindPositions, other, "angle") == "undefined");
    }
  }
  SECTION("a call in which no row qualifies answers 1 and writes nothing") {
    f.addRow(KindPositions, {0, 0, 10}, "[modelRef 5]");
    f.select(KindPositions, {0});
    const int before = f.store(KindPositions)->numUndoSteps();
    CHECK(f.session(KindPositions)
              ->viewEdits()
              .rotateSelected(90, 1, 0.0, 0.0, pivot, {0, 1, 0}, false, false, true, true, 3, {}, none, nullptr) == 1);
    CHECK(f.store(KindPositions)->numUndoSteps() == before);
  }
  SECTION("modes other than the axis need the gizmo's heading") {
    f.addRow(KindPositions, {0, 0, 10});
    f.select(KindPositions, {0});
    // The second gizmo angle is given and the heading is left empty, so it is the missing heading
    // that causes the refusal. A valid axis does not make up for it.
    for (int mode : {1, 2, 3})
      CHECK(f.session(KindPositions)
                ->viewEdits()
                .rotateSelected(90, mode, {}, 0.0, pivot, {0, 1, 0}, false, false, true, false, 0, {}, none, nullptr) ==
            1);
  }
  SECTION("roll about the gizmo's heading and pitch about its axis") {
    f.addRow(KindPositions, pivot + U_dvec3{0, 5, 0});
    f.addRow(KindPositions, pivot + U_dvec3{0, 5, 0});
    f.select(KindPositions, {0});
    // The axis is passed as zero in both calls, so the turn has to come from the gizmo's angles.
    // The roll needs only the heading.
    REQUIRE(f.session(KindPositions)
                ->viewEdits()
                .rotateSelected(90, 3, 0.0, {}, pivot, {}, false, false, true, false, 0, {}, none, nullptr) == Ok);
    f.select(KindPositions, {1});
    REQUIRE(f.session(KindPositions)
                ->viewEdits()
                .rotateSelected(90, 2, 0.0, 0.0, pivot, {}, false, false, true, false, 0, {}, none, nullptr) == Ok);
    // A quarter turn takes straight up into the horizontal plane, about
    // the forward axis for the roll and about the side axis for the pitch.
    const U_dvec3 rolled = f.point(KindPositions, 0) - pivot, pitched = f.point(KindPositions, 1) - pivot;
    // Only the distance is checked, not the side to which the row falls. The tolerance is a little
    // over 0.01 because the stored coordinates are rounded to hundredths.
    CHECK(near(std::fabs(rolled.x), 5, 0.011));
    CHECK(near(rolled.z, 0, 0.011));
    CHECK(near(std::fabs(pitched.z), 5, 0.011));
    CHECK(near(pitched.x, 0, 0.011));
  }
}

namespace {

// A show with model 1, a roof of side 10 at height 30 (above the hill)
// standing at (50, 0, 0).
struct RoofShow : TerrainShow {
  // The order matters: the file must be in the cache before the model is loaded, and the name roof
  // must lead to that file before a row uses it.
  RoofShow() {
    cacheFile(u"geometry-roof.bin", squareMeshListBytes(30, 5));
    REQUIRE(show->loadModel(U_val(u"geometry-roof.bin")) == Ok);
    show->setModelArchivalName(U::internSymbol(u"roof"), U::internSymbol(u"geometry-roof.bin"));
    add(KindModels, u"[{[modelRef 1] [modelName roof] [coordinates [50 0 0]]}]");
  }
  // Drags the selected positions from the grabbed point to the point of the drop, both in world
  // coordinates. The target is a modelRef, with 0 for the site, and the translation is where the
  // target stands. All orientations are identity, so changing between frames is plain addition or
  // subtraction.
  int drop(const U_dvec3& grab, const U_dvec3& at, int32_t target, const U_dvec3& translation) {
    const U_fori none = U_fori::identity();
    return session(KindPositions)
        ->viewEdits()
        .dropSelectedPositionsOnSurface(grab, at, none, none, translation, none, target, {0, 1, 0});
  }
};

}  // namespace

TEST_CASE("Dropping positions onto the site and onto a model's roof", "[session][geometry]") {
  RoofShow f;
  const double flat = f.terrainAt(-30, 0);
  const U_dvec3 roof{50, 0, 0};

  SECTION("one position keeps the height the drag gives") {
    f.addRow(KindPositions, {-30, flat, 0});
    f.select(KindPositions, {0});
    // The drag carries the row to (50, 32, 0) in the world; less the model's place this is (0, 32,
    // 0). The height stays 2 above the roof instead of being set down on it.
    REQUIRE(f.drop({-30, flat, 0}, {50, 32, 0}, 1, roof) == Ok);
    const U_dvec3 p = f.point(KindPositions, 0);
    CHECK(near(p.x, 0));
    CHECK(near(p.y, 32));
    CHECK(f.value(KindPositions, 0, "modelRef") == "1");
  }
  SECTION("several are each put on the surface below them") {
    f.addRow(KindPositions, {-30, flat, 0});
    // Starts 2 further along x and half a unit higher than the grabbed row. The drag takes it to
    // (52, 32.5, 1), still over the roof, and the drop sets it down to 30, so the half unit is
    // lost while the sideways distance is kept.
    f.addRow(KindPositions, {-28, flat + 0.5, 1});
    f.select(KindPositions, {0, 1});
    REQUIRE(f.drop({-30, flat, 0}, {50, 32, 0}, 1, roof) == Ok);
    const U_dvec3 a = f.point(KindPositions, 0), b = f.point(KindPositions, 1);
    CHECK(near(a.x, 0));
    CHECK(near(a.y, 30, 1e-4));
    CHECK(near(b.x, 2));
    CHECK(near(b.y, 30, 1e-4));
    CHECK(near(b.z, 1));
    CHECK(f.column(KindPositions, "modelRef") == "1 1");
  }
  SECTION("positions from a model onto the site take the terrain height") {
    f.addRow(KindPositions, {1, 30, 0}, "[modelRef 1] [angle [30 0 0]]");
    f.select(KindPositions, {0});
    // The row's local (1, 30, 0) is (51, 30, 0) in the world, where it is grabbed. It is let go 4
    // above the terrain but put onto it, because it changes from a model to the site.
    REQUIRE(f.drop({51, 30, 0}, {-30, flat + 4, 0}, 0, {}) == Ok);
    const U_dvec3 p = f.point(KindPositions, 0);
    CHECK(near(p.x, -30, 1e-4));
    // The terrain height is compared to within 1e-9 and without hundredths(), so a drop stores it
    // unrounded, unlike the moves above.
    CHECK(near(p.y, f.terrainAt(p.x, p.z), 1e-9));
    CHECK(f.value(KindPositions, 0, "modelRef") == "undefined");
    // Both frames have the same orientation, so the heading of 30 needs no change.
    CHECK(near(f.point(KindPositions, 0, "angle").x, 30));
  }
  SECTION("a site position in the air keeps its new height, never below the terrain") {
    f.addRow(KindPositions, {-30, flat + 5, 0});
    f.addRow(KindPositions, {-30, flat + 5, 3});
    f.select(KindPositions, {0, 1});
    // The row stays on the site, so its height simply goes from 5 to 3 above the flat ground.
    REQUIRE(f.drop({-30, flat + 5, 0}, {-40, flat + 3, 0}, 0, {}) == Ok);
    CHECK(near(f.point(KindPositions, 0).y, flat + 3, 1e-4));
    f.select(KindPositions, {1});
    // The drag would take the row about 9 below the ground; it ends on the terrain at its new
    // place.
    REQUIRE(f.drop({-30, flat + 5, 3}, {-40, flat - 9, 3}, 0, {}) == Ok);
    CHECK(near(f.point(KindPositions, 1).y, f.terrainAt(-40, 3), 1e-4));
  }
}

// The rows lie 0, 2.5 and 20 from the centre at (-30, 0), so a radius of 5 takes in the first two.
// No row is selected here, as reseating goes by distance alone, and a height of 40 does not keep a
// row from being brought down.
TEST_CASE("Reseating on new ground reaches every row in the radius", "[session][geometry]") {
  TerrainShow f;
  f.addRow(KindPositions, {-30, 40, 0});
  f.addRow(KindPositions, {-30, 40, 2.5}, "[modelRef 2]");
  f.addRow(KindPositions, {-30, 40, 20});
  const double flat = f.terrainAt(-30, 0);
  SECTION("rows on models stay when asked") {
    REQUIRE(f.session(KindPositions)->viewEdits().reseatOnGroundNear(-30, 0, 5, true) == Ok);
    // The last argument decides about rows with a modelRef: true leaves row 1 at 40, although it
    // is within the radius.
    CHECK(near(f.point(KindPositions, 0).y, flat));
    CHECK(near(f.point(KindPositions, 1).y, 40));
    CHECK(near(f.point(KindPositions, 2).y, 40));
  }
  SECTION("and are reseated otherwise") {
    REQUIRE(f.session(KindPositions)->viewEdits().reseatOnGroundNear(-30, 0, 5, false) == Ok);
    CHECK(near(f.point(KindPositions, 1).y, f.terrainAt(-30, 2.5)));
    CHECK(near(f.point(KindPositions, 2).y, 40));
  }
  SECTION("no row near answers 1 and writes nothing") {
    const int before = f.store(KindPositions)->numUndoSteps();
    CHECK(f.session(KindPositions)->viewEdits().reseatOnGroundNear(200, 0, 5, false) == 1);
    // A NaN radius reaches no row, not even row 0, which stands exactly at the centre.
    CHECK(f.session(KindPositions)->viewEdits().reseatOnGroundNear(-30, 0, kNaN, false) == 1);
    CHECK(f.store(KindPositions)->numUndoSteps() == before);
  }
}
