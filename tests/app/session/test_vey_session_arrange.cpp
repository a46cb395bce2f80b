// Angles of the selected events, their address flags, and the selected
// launch positions arranged, on a show of real sessions.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "app/model/vey_asset_cache.h"
#include "app/session/positions/vey_angle_operations.h"
#include "app/show/vey_table_templates.h"
#include "session/geometry_test_support.h"
#include "session/real_show_fixture.h"
#include "show/show_doubles.h"
#include "u/math/u_math.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindLayout;
using Vey_tables::KindModels;
using Vey_tables::KindParts;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// A null row, a missing key or a length other than 3 ends the test through REQUIRE, so the three
// reads below stay within the array.
U_dvec3 arrayPoint(U_map* row, U_symbol* key) {
  U_array* at = row ? row->arrayAtKey(key) : nullptr;
  REQUIRE(at);
  REQUIRE(at->length() == 3);
  return {at->doubleAtIndex(0), at->doubleAtIndex(1), at->doubleAtIndex(2)};
}

// The row is looked up in the store again on each call, so a check made after an arrangement or an
// undo sees the values held then. The index counts stored rows, not selected ones.
U_map* storedRow(RealShow& s, int kind, uint32_t i) { return s.store(kind)->rows()->mapAtIndexZ(i); }
U_dvec3 where(RealShow& s, uint32_t i) { return arrayPoint(storedRow(s, KindPositions, i), S::coordinates.get()); }
U_dvec3 facing(RealShow& s, uint32_t i) { return arrayPoint(storedRow(s, KindPositions, i), S::angle.get()); }

// The text must read as an array, because arrangePositions takes its size, shape and point as the
// elements of one array.
U_val args(const char16_t* text) {
  U_val v = U::read(text);
  REQUIRE(v.isArray());
  return v;
}

// Four positions A to D around the origin: east, south, west, north.
void addCross(RealShow& s, double r) {
  std::u16string rows = u"[";
  // Each pair is x and z; the loop below puts 0.0 between them as the height. With r = 3 the rows
  // are A (3, 0, 0), B (0, 0, -3), C (-3, 0, 0) and D (0, 0, 3), so their mean is the origin.
  const double at[4][2] = {{r, 0}, {0, -r}, {-r, 0}, {0, r}};
  const char16_t* names[4] = {u"A", u"B", u"C", u"D"};
  for (int i = 0; i < 4; ++i) {
    rows += u"{[position ";
    rows += names[i];
    rows += u"] [coordinates [";
    for (double c : {at[i][0], 0.0, at[i][1]}) {
      // std::to_string writes six decimals, such as "3.000000", so the reader gets a real number
      // even for a whole r. The characters are plain ASCII, which makes widening them one by one
      // correct.
      std::string t = std::to_string(c) + " ";
      rows += std::u16string(t.begin(), t.end());
    }
    rows += u"]]} ";
  }
  rows += u"]";
  s.add(KindPositions, rows.c_str());
}

}  // namespace

TEST_CASE("Angles: each operation on pan, tilt and spin", "[session][angles]") {
  using namespace Vey_angleOperations;
  struct Case {
    int code;
    // Decides what Straighten does to pan: 90 when true, 0 when false.
    bool aimable;
    double pan, tilt, spin;
    double wantPan, wantTilt, wantSpin;
    // Ok, or 1 for a code that is no operation; in that case the three angles must come back
    // unchanged.
    int result;
  };
  // Sums are wrapped to within half a turn of zero. Invert adds 180 to tilt: 170 gives 350, stored
  // as -10. A quarter turn counter-clockwise takes pan 135 to 225, stored as -135, and a clockwise
  // one takes -135 to -225, stored as 135. Tilt5Clockwise takes -178 to -183, stored as 177.
  // Mirror changes just the sign of tilt.
  const Case cases[] = {
      {Mirror, true, 10, 30, 5, 10, -30, 5, Ok},
      {Invert, true, 0, 170, 0, 0, -10, 0, Ok},
      {Invert, true, 0, -10, 0, 0, 170, 0, Ok},
      {Straighten, true, 12, 30, 5, 90, 0, 0, Ok},
      {Straighten, false, 12, 30, 5, 0, 0, 0, Ok},
      {RotateCakes180, false, 90, 3, 0, -90, 3, 0, Ok},
      {Rotate90CounterClockwise, true, 135, 0, 0, -135, 0, 0, Ok},
      {Rotate90Clockwise, true, -135, 0, 0, 135, 0, 0, Ok},
      {Tilt5Clockwise, true, 0, -178, 0, 0, 177, 0, Ok},
      {Tilt5CounterClockwise, true, 0, 10, 0, 0, 15, 0, Ok},
      {0, true, 1, 2, 3, 1, 2, 3, 1},
      {9, true, 1, 2, 3, 1, 2, 3, 1},
  };
  for (const Case& c : cases) {
    INFO("code " << c.code);
    // The operation writes through its pointers, so each case works on copies and the table of
    // cases stays constant.
    double pan = c.pan, tilt = c.tilt, spin = c.spin;
    CHECK(applyAngleOperationToAngles(c.code, &pan, &tilt, &spin, c.aimable) == c.result);
    CHECK(pan == Approx(c.wantPan));
    CHECK(tilt == Approx(c.wantTilt));
    CHECK(spin == Approx(c.wantSpin));
  }
}

TEST_CASE("Angles: the selected events change in one undo step, zeros stored as none", "[session][angles]") {
  RealShow s;
  // One shell, one cake and, in the script below, a third event that names no part: how an event
  // is treated depends on the part its number leads to.
  s.add(KindParts, u"[{[partNumber p1] [partType shell]} {[partNumber p2] [partType cake]}]");
  s.add(KindScript,
        u"[{[actionTime 1] [partNumber p1] [tilt 30.0] [spin 4.0]} {[actionTime 2] [partNumber p2] [pan 20.0]"
        u" [tilt 170.0]} {[actionTime 3] [tilt 170.0]}]");
  Vey_editSession* script = s.session(KindScript);
  CHECK(script->choreography().applyAngleOperation(Vey_angleOperations::Invert, false) == 1);  // nothing selected
  s.select(KindScript, {0, 1, 2});
  // Counted after the rows are added and selected, so the difference below comes from the angle
  // operation alone.
  const int steps = s.undoSteps();
  REQUIRE(script->choreography().applyAngleOperation(Vey_angleOperations::Straighten, false) == Ok);
  CHECK(s.undoSteps() == steps + 1);
  // The shell points up at pan 90 alone; the cake and the row without a
  // part lose all three.
  CHECK(s.column(KindScript, "pan") == "90.0 undefined undefined");
  // A zero result is stored by leaving the value out, so the column reads undefined and not 0.0.
  CHECK(s.column(KindScript, "tilt") == "undefined undefined undefined");
  CHECK(s.column(KindScript, "spin") == "undefined undefined undefined");
  s.undo();
  CHECK(s.column(KindScript, "tilt") == "30.0 170.0 170.0");
  // Only the cakes turn round.
  s.select(KindScript, {0, 1, 2});
  // The cake's pan goes from 20 to 200, which wraps to -160. The shell and the event without a
  // part are selected too but keep their missing pan.
  REQUIRE(script->choreography().applyAngleOperation(Vey_angleOperations::RotateCakes180, true) == Ok);
  CHECK(s.column(KindScript, "pan") == "undefined -160.0 undefined");
  // With one row selected, its tilt goes from 170 to 350 and wraps to -10, while the equal tilt of
  // the third row, not selected, stays 170.
  s.select(KindScript, {1});
  REQUIRE(script->choreography().applyAngleOperation(Vey_angleOperations::Invert, false) == Ok);
  CHECK(s.column(KindScript, "tilt") == "30.0 -10.0 170.0");
}

TEST_CASE("Angles: address flags set and cleared on the selected events", "[session][angles]") {
  RealShow s;
  s.add(KindScript, u"[{[actionTime 1] [addressFlags 1]} {[actionTime 2]} {[actionTime 3] [addressFlags 3]}]");
  Vey_editSession* script = s.session(KindScript);
  // With no event selected the call returns 1 instead of succeeding without effect.
  CHECK(script->choreography().setAddressFlagsOfSelected(2, true) == 1);
  s.select(KindScript, {0, 1});
  const int steps = s.undoSteps();
  // The flags are bits: adding 2 to 1 gives 3, and a row without flags counts as 0 and gets 2. The
  // third row already holds 3 and is not selected.
  REQUIRE(script->choreography().setAddressFlagsOfSelected(2, true) == Ok);
  CHECK(s.undoSteps() == steps + 1);
  CHECK(s.column(KindScript, "addressFlags") == "3 2 3");
  s.select(KindScript, {0, 1, 2});
  // Clearing bit 2 leaves 1 of each 3. The middle row had nothing but that bit, so its value falls
  // to 0 and is stored as undefined.
  REQUIRE(script->choreography().setAddressFlagsOfSelected(2, false) == Ok);
  CHECK(s.column(KindScript, "addressFlags") == "1 undefined 1");
  s.select(KindScript, {0, 2});
  REQUIRE(script->choreography().setAddressFlagsOfSelected(1, false) == Ok);
  CHECK(s.column(KindScript, "addressFlags") == "undefined undefined undefined");
}

TEST_CASE("Arranging: the name stem of the selected positions", "[session][arrange]") {
  struct Case {
    const char* what;
    std::vector<std::u16string> names;  // empty: a row without a name
    std::string stem;
  };
  // The stem is the common beginning without the separator at its end: "A-1", "A-2" and "A-10"
  // share "A-", which gives "A". A single name is its own stem, digits included. The two emoji
  // share their first UTF-16 unit, so comparing unit by unit would end in half a character; the
  // stem has to stop at "X".
  const Case cases[] = {
      {"numbered with hyphens", {u"A-1", u"A-2", u"A-10"}, "A"},
      {"numbered with underscores", {u"Rack_1", u"Rack_2"}, "Rack"},
      {"one keeps its whole name", {u"Rack_1"}, "Rack_1"},
      {"nothing in common", {u"Left", u"Right"}, ""},
      {"a name of 100 characters", {std::u16string(100, u'x'), std::u16string(100, u'x') + u"1"}, ""},
      {"a pair of surrogates is not cut", {u"X\U0001F600a", u"X\U0001F601b"}, "X"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    RealShow s;
    // The rows are built as values and the names interned directly, so no name has to be written
    // as a literal the reader accepts.
    U_val rows = U_val::newArray();
    for (const std::u16string& name : c.names) {
      U_val row = U_val::newMap(S::coordinates.get(), U::read(u"[0.0 0.0 0.0]"));
      if (!name.empty()) row.setAtKey(U_val(S::position.get()), U_val(U::internSymbol(name.c_str())));
      rows.push(row);
    }
    REQUIRE(s.session(KindPositions)->addRows(rows.getArrayZ(), false) == Ok);
    K_rowStoreApi* store = s.store(KindPositions);
    // Clearing first and then selecting each stored row makes the selection exactly the rows of
    // this case, whatever adding them left selected.
    store->unselectAllRows();
    for (uint32_t i = 0; i < store->rows()->length(); ++i) store->selectRow(store->rows()->mapAtIndexZ(i));
    CHECK(s.session(KindPositions)->choreography().selectedPositionsNameStem().toStdString() == c.stem);
  }
  // In a fresh show nothing is selected, and the stem is empty both for the positions and for a
  // table of another kind.
  RealShow s;
  CHECK(s.session(KindPositions)->choreography().selectedPositionsNameStem().toStdString().empty());
  CHECK(s.session(KindScript)->choreography().selectedPositionsNameStem().toStdString().empty());
}

TEST_CASE("Arranging: the shapes and facing rules", "[session][arrange]") {
  SECTION("a circle of a diameter faces its centre") {
    RealShow s;
    addCross(s, 3);
    s.select(KindPositions, {0, 1, 2, 3});
    const int steps = s.undoSteps();
    // Diameter 20 gives radius 10 around the mean of the four, the origin. Places go out in row
    // order, starting at +z and then through +x, -z and -x, so A moves from the east to the north.
    REQUIRE(s.session(KindPositions)->choreography().arrangePositions(args(u"[20.0]")) == Ok);
    CHECK(s.undoSteps() == steps + 1);
    // Each entry is x, z and heading. Heading 0 looks along +z and 90 along +x, so A at (0, 10)
    // needs 180 to look at the centre and B at (10, 0) needs 270.
    const double want[4][3] = {{0, 10, 180}, {10, 0, 270}, {0, -10, 0}, {-10, 0, 90}};
    for (uint32_t i = 0; i < 4; ++i) {
      INFO(i);
      // Approx scales its tolerance with the expected value, which leaves none around 0; the
      // absolute margin lets the tiny rest of a sine or cosine pass.
      CHECK(where(s, i).x == Approx(want[i][0]).margin(1e-9));
      CHECK(where(s, i).z == Approx(want[i][1]).margin(1e-9));
      CHECK(facing(s, i).x == Approx(want[i][2]).margin(1e-9));
    }
    s.undo();
    CHECK(where(s, 0).x == Approx(3));
  }
  SECTION("seven in a square: four on the first side, one on each other") {
    RealShow s;
    s.add(KindPositions,
          u"[{[position P1] [coordinates [0.0 0.0 0.0]]} {[position P2] [coordinates [1.0 0.0 0.0]]}"
          u" {[position P3] [coordinates [2.0 0.0 0.0]]} {[position P4] [coordinates [3.0 0.0 0.0]]}"
          u" {[position P5] [coordinates [4.0 0.0 0.0]]} {[position P6] [coordinates [5.0 0.0 0.0]]}"
          u" {[position P7] [coordinates [6.0 0.0 0.0]]}]");
    s.select(KindPositions, {0, 1, 2, 3, 4, 5, 6});
    // Seven over four sides is one each with three left over, and those three go to the first
    // side. The centre is the mean of x = 0 to 6, which is 3.
    REQUIRE(s.session(KindPositions)->choreography().arrangePositions(args(u"[20.0 :square]")) == Ok);
    // Centre (3, 0, 0), half side 10.
    for (uint32_t i = 0; i < 4; ++i) {
      INFO(i);
      CHECK(where(s, i).z == Approx(10));
      // A side starts at its corner and leaves the end corner to the next side: four places over
      // 20 stand 5 apart, at x = -7, -2, 3 and 8, and the corner at 13 belongs to the fifth
      // position.
      CHECK(where(s, i).x == Approx(-7 + 5.0 * i));
      CHECK(facing(s, i).x == Approx(180));
    }
    CHECK(where(s, 4).x == Approx(13));
    CHECK(where(s, 4).z == Approx(10));
    CHECK(facing(s, 4).x == Approx(270));
    CHECK(facing(s, 5).x == Approx(0));
    CHECK(facing(s, 6).x == Approx(90));
  }
  SECTION("expanding twice scales distances by 1.1025") {
    RealShow s;
    addCross(s, 10);
    s.select(KindPositions, {0, 1, 2, 3});
    REQUIRE(s.session(KindPositions)->choreography().arrangePositions(args(u"[:expand]")) == Ok);
    s.select(KindPositions, {0, 1, 2, 3});
    REQUIRE(s.session(KindPositions)->choreography().arrangePositions(args(u"[:expand]")) == Ok);
    // Each expansion multiplies by 1.05: 10, 10.5, 11.025. The margin of 0.01 leaves room for the
    // stored coordinate being rounded to hundredths.
    CHECK(where(s, 0).x == Approx(11.025).margin(0.01));
    CHECK(where(s, 1).z == Approx(-11.025).margin(0.01));
    s.select(KindPositions, {0, 1, 2, 3});
    REQUIRE(s.session(KindPositions)->choreography().arrangePositions(args(u"[:contract]")) == Ok);
    // Contracting multiplies by 0.95 and so does not undo an expansion: about 11.03 becomes about
    // 10.48, not 10.5.
    CHECK(where(s, 0).x == Approx(11.03 * 0.95).margin(0.01));
  }
  SECTION("straightening keeps the two outermost and spaces the others in their order") {
    RealShow s;
    s.add(KindPositions,
          u"[{[position A] [coordinates [0.0 0.0 0.0]] [angle [30.0 0.0 0.0]]}"
          u" {[position B] [coordinates [7.0 0.0 1.0]]} {[position C] [coordinates [2.0 0.0 -1.0]]}"
          u" {[position D] [coordinates [10.0 0.0 0.0]]}]");
    s.select(KindPositions, {0, 1, 2, 3});
    // A and D lie farthest apart and define the line. Along it C at x = 2 comes before B at x = 7,
    // although B is the earlier row, so C gets the first third and B the second.
    REQUIRE(s.session(KindPositions)->choreography().arrangePositions(args(u"[:straighten]")) == Ok);
    CHECK((where(s, 0) == U_dvec3{0, 0, 0}));
    // Two thirds of 10, rounded to hundredths. Approx without a margin is tight enough to reject
    // an unrounded 6.6667.
    CHECK(where(s, 1).x == Approx(6.67));
    CHECK(where(s, 1).z == Approx(0).margin(1e-9));
    CHECK(where(s, 2).x == Approx(3.33));
    CHECK(where(s, 3).x == Approx(10));
    CHECK(facing(s, 0).x == Approx(30));  // angles kept
  }
  SECTION("facing the centre turns only the headings") {
    RealShow s;
    addCross(s, 10);
    s.select(KindPositions, {0, 1, 2, 3});
    REQUIRE(s.session(KindPositions)->choreography().arrangePositions(args(u"[:facingCenter]")) == Ok);
    CHECK(where(s, 0).x == Approx(10));
    // The heading is the same direction as the 270 a circle gives for a place due east, but here
    // it comes as -90, so a comparison of headings has to expect either form.
    CHECK(facing(s, 0).x == Approx(-90));
    CHECK(facing(s, 1).x == Approx(0).margin(1e-9));
  }
  SECTION("facing a point and heights") {
    RealShow s;
    s.add(KindPositions, u"[{[position A] [coordinates [0.0 1.0 0.0]]} {[position B] [coordinates [4.0 3.0 0.0]]}]");
    s.select(KindPositions, {0, 1});
    REQUIRE(s.session(KindPositions)->choreography().arrangePositions(args(u"[{[x 0.0] [z 10.0]} :facingThisPoint]")) ==
            Ok);
    CHECK(facing(s, 0).x == Approx(0).margin(1e-9));
    // From (4, 0) to the point (0, 10) the step is -4 in x and 10 in z. The heading is the arc
    // tangent of x over z, about -21.80 degrees.
    CHECK(facing(s, 1).x == Approx(-21.8));
    s.select(KindPositions, {0, 1});
    REQUIRE(s.session(KindPositions)->choreography().arrangePositions(args(u"[:alignHeights]")) == Ok);
    // Heights 1 and 3 both become 3: the highest one wins, not the mean of 2.
    CHECK(where(s, 0).y == Approx(3));
    CHECK(where(s, 1).y == Approx(3));
  }
}

TEST_CASE("Arranging: laying positions flat onto a model's roof or the ground", "[session][arrange]") {
  // Model 1 is a roof of side 10 at height 30, standing at (50, 0, 0) and
  // turned half round, so that its frame mirrors x and z.
  TerrainShow f;
  const std::string bytes = squareMeshListBytes(30, 5);
  // The mesh is written under the path the asset cache gives for this name, and before loadModel
  // asks for the same name.
  const std::string path = Vey_assetCache::pathname(u"arrange-roof.bin").toStdString();
  REQUIRE(!path.empty());
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // model is complete on disk when it is loaded.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  REQUIRE(f.show->loadModel(U_val(u"arrange-roof.bin")) == Ok);
  f.show->setModelArchivalName(U::internSymbol(u"roof"), U::internSymbol(u"arrange-roof.bin"));
  f.add(KindModels, u"[{[modelRef 1] [modelName roof] [coordinates [50.0 0.0 0.0]] [angle [180.0 0.0 0.0]]}]");
  // The expected ground height is asked of the terrain at B's x and z, so the checks hold whatever
  // its shape there.
  const double ground = f.terrainAt(-30, 0);

  SECTION("above the roof onto the model, in its frame; elsewhere onto the ground") {
    // A is 2 east and 1 north of the model's origin and 10 above the roof. The half turn negates
    // both offsets, so on the model it becomes (-2, 30, -1).
    f.addRow(KindPositions, {52, 40, 1}, "[position A]");
    f.addRow(KindPositions, {-30, ground + 5, 0}, "[position B]");
    f.select(KindPositions, {0, 1});
    const int steps = f.undoSteps();
    REQUIRE(f.session(KindPositions)->choreography().arrangePositions(args(u"[:layFlat]")) == Ok);
    CHECK(f.undoSteps() == steps + 1);
    const U_dvec3 a = f.point(KindPositions, 0), b = f.point(KindPositions, 1);
    CHECK(f.value(KindPositions, 0, "modelRef") == "1");
    // A margin of 0.006 is just over half a hundredth, the largest error that rounding to two
    // decimals can cause.
    CHECK(a.x == Approx(-2).margin(0.006));
    CHECK(a.y == Approx(30).margin(0.006));
    CHECK(a.z == Approx(-1).margin(0.006));
    // Heading 0 in the world is half a turn in the model's frame, which may be written as 180 or
    // -180; the absolute value accepts both.
    CHECK(std::fabs(facing(f, 0).x) == Approx(180).margin(0.01));
    CHECK(f.value(KindPositions, 1, "modelRef") == "undefined");
    CHECK(b.x == Approx(-30).margin(0.006));
    CHECK(b.y == Approx(ground).margin(0.006));
    // One undo takes back the link to the model together with the coordinates. They belong
    // together, since the numbers mean another place without the link.
    REQUIRE(f.undo() == Ok);
    CHECK(f.value(KindPositions, 0, "modelRef") == "undefined");
    CHECK(f.point(KindPositions, 0).y == Approx(40));
  }
  SECTION("a position on the model stays on it, laid onto its roof") {
    // With modelRef set, the coordinates are already in the model's frame: x and z keep their
    // values and signs, and just the height drops from 36 to 30.
    f.addRow(KindPositions, {1, 36, 2}, "[position A] [modelRef 1]");
    f.select(KindPositions, {0});
    REQUIRE(f.session(KindPositions)->choreography().arrangePositions(args(u"[:layFlat]")) == Ok);
    const U_dvec3 a = f.point(KindPositions, 0);
    CHECK(f.value(KindPositions, 0, "modelRef") == "1");
    CHECK(a.x == Approx(1).margin(0.006));
    CHECK(a.y == Approx(30).margin(0.006));
    CHECK(a.z == Approx(2).margin(0.006));
  }
}

TEST_CASE("Arranging: refusals and values that are not finite", "[session][arrange]") {
  RealShow s;
  Vey_editSession* positions = s.session(KindPositions);
  CHECK(positions->choreography().arrangePositions(args(u"[:grid]")) == 1);  // nothing selected
  CHECK(s.session(KindScript)->choreography().arrangePositions(args(u"[:grid]")) == 1);
  addCross(s, 10);
  s.select(KindPositions, {0, 1, 2, 3});
  // A size that is not finite counts as none: the mean distance stays.
  U_val inf = U_val::newArray({U_val(std::numeric_limits<double>::infinity())});
  REQUIRE(positions->choreography().arrangePositions(inf) == Ok);
  // A stood at x = 10 and now stands at z = 10, so the circle was laid out with the mean distance
  // as its radius.
  CHECK(where(s, 0).z == Approx(10));
  CHECK(std::isfinite(where(s, 1).x));
  // Too few for a grid: left where they stand.
  s.select(KindPositions, {0, 1});
  REQUIRE(positions->choreography().arrangePositions(args(u"[:grid]")) == Ok);
  CHECK(where(s, 0).z == Approx(10));
}

TEST_CASE("Arranging: new racks at a position stand apart", "[session][arrange]") {
  RealShow s;
  s.add(KindLayout,
        u"[{[rack 1] [position P] [coordinates [0.0 0.0 0.0]]} {[rack 2] [position Q] [coordinates [0.0 0.0 0.0]]}]");
  U_val rows = U::read(
      u"[{[position P] [coordinates [0.0 0.0 0.0]]} {[position P] [coordinates [0.0 0.0 0.0]]}"
      u" {[position P] [coordinates [0.0 0.0 0.0]]} {[position R] [coordinates [1.0 0.0 1.0]]} {[position P]}]");
  // The call moves the rows of the array it is given, which are not in the table yet. Each rack
  // already at P, stored or placed earlier in this array, adds 0.25 to z. Rack 2 shares the
  // coordinates but belongs to Q and adds nothing.
  REQUIRE(s.session(KindLayout)->choreography().spreadNewLayoutItemsApart(rows.getArrayZ()) == Ok);
  U_array* a = rows.getArrayZ();
  CHECK(arrayPoint(a->mapAtIndexZ(0), S::coordinates.get()).z == Approx(0.25));
  CHECK(arrayPoint(a->mapAtIndexZ(1), S::coordinates.get()).z == Approx(0.5));
  CHECK(arrayPoint(a->mapAtIndexZ(2), S::coordinates.get()).z == Approx(0.75));
  CHECK(arrayPoint(a->mapAtIndexZ(3), S::coordinates.get()).z == Approx(1));
  // A row that came without coordinates must not be given any.
  CHECK(a->mapAtIndexZ(4)->arrayAtKey(S::coordinates.get()) == nullptr);
}

TEST_CASE("Arranging: the positions of the selected events in firing order", "[session][arrange]") {
  RealShow s;
  Vey_editSession* script = s.session(KindScript);
  int64_t earliest = 0, latest = 0;
  U_val names, rows;
  // The four outputs are written through pointers. With no event selected there is no order to
  // report, and the call returns 1.
  CHECK(script->timing().positionsInFiringOrder(&earliest, &latest, &names, &rows, 3, false, true, false, true,
                                                U_val()) == 1);
  s.add(KindPositions, u"[{[position A]} {[position B]} {[position C]}]");
  s.add(KindScript,
        u"[{[position A] [actionTime 3000]} {[position B] [actionTime 1000]} {[position B] [actionTime 1200]}"
        u" {[position C] [actionTime 2000]} {[actionTime 500]}]");
  s.select(KindScript, {0, 1, 2, 3, 4});
  // Grouped by time: the group without a position adds nothing.
  REQUIRE(script->timing().positionsInFiringOrder(&earliest, &latest, &names, &rows, 3, false, true, false, true,
                                                  U_val()) == Ok);
  // The event at 500 has no position and does not count as the earliest, although it is selected.
  CHECK(earliest == 1000);
  CHECK(latest == 3000);
  // B fires at 1000 and 1200 but is listed once, at its first time, ahead of C at 2000 and A at
  // 3000.
  CHECK(stringified(names) == "[B C A]");
  REQUIRE(rows.isArray());
  CHECK(rows.getArrayZ()->length() == 3);
  // One group is not an order.
  s.select(KindScript, {1});
  CHECK(script->timing().positionsInFiringOrder(&earliest, &latest, &names, &rows, 3, false, true, false, true,
                                                U_val()) == 1);
}
