// New launch positions on a show of real sessions: numbered names, free
// places near a point, the rows the show's add-positions command inserts as
// the new selection, and the line they are arranged in.
#include <catch.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "app/show/vey_table_templates.h"
#include "k/table/k_table.h"
#include "session/real_show_fixture.h"
#include "u/math/u_math.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// A point: braces would split the test macros' arguments.
U_dvec3 pt(double x, double y, double z) { return {x, y, z}; }

// The rows of the text with the names as their positions, in order (names
// such as Pos-01 do not read as symbols).
U_val named(const char16_t* rows, std::initializer_list<const char16_t*> names) {
  U_val read = U::read(rows);
  REQUIRE(read.isArray());
  uint32_t i = 0;
  for (const char16_t* name : names) {
    REQUIRE(i < read.getArrayZ()->length());
    read.getArrayZ()->mapAtIndexZ(i++)->setAtKey(U_val(S::position.get()), U_val(U::internSymbol(name)));
  }
  return read;
}

void addRows(RealShow& s, int kind, const U_val& rows) {
  REQUIRE(s.session(kind)->addRows(rows.getArrayZ(), false) == Ok);
}

U_dvec3 pointOf(U_map* row) {
  U_array* at = row ? row->arrayAtKey(S::coordinates.get()) : nullptr;
  REQUIRE(at);
  REQUIRE(at->length() == 3);
  return {at->doubleAtIndex(0), at->doubleAtIndex(1), at->doubleAtIndex(2)};
}

U_dvec3 storedPoint(RealShow& s, uint32_t i) { return pointOf(s.store(KindPositions)->rows()->mapAtIndexZ(i)); }

// The stored position of the name (the store keeps its rows in the order
// they were added).
U_map* storedNamed(RealShow& s, const char* name) {
  U_array* rows = s.store(KindPositions)->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i); row && row->symbolAtKey(S::position.get()) == U::internSymbolFromChars(name))
      return row;
  return nullptr;
}
U_dvec3 namedPoint(RealShow& s, const char* name) { return pointOf(storedNamed(s, name)); }

std::string rowName(const U_val& row) {
  U_symbol* name = row.isMap() ? row.getMapZ()->symbolAtKey(S::position.get()) : nullptr;
  return name ? u8(name->name_) : "<none>";
}

std::string symbolName(U_symbol* name) { return name ? u8(name->name_) : "<null>"; }

U_symbol* numbered(const char16_t* prefix, bool skipBare, U_array* assigned, int number, int width, RealShow& s) {
  return Vey_rowNaming::uniqueNumberedName(prefix, skipBare, assigned, number, width, s.session(KindPositions),
                                           S::position.get());
}

}  // namespace

TEST_CASE("New positions: the width of the numbers for a count", "[session][newPositions]") {
  struct Case {
    int count, width;
  };
  for (Case c : {Case{1, 2}, Case{99, 2}, Case{100, 3}, Case{999, 3}, Case{1000, 4}, Case{50000, 4}}) {
    INFO(c.count);
    CHECK(Vey_rowNaming::numberWidthForCount(c.count) == c.width);
  }
}

TEST_CASE("New positions: numbered names skip the names the table and the batch hold", "[session][newPositions]") {
  RealShow s;
  addRows(s, KindPositions, named(u"[{} {} {} {}]", {u"Shell", u"Pos-01", u"Pos-03", u"A7"}));
  U_val assigned = named(u"[{} {[size 3.0]}]", {u"Pos-02"});
  struct Case {
    const char* what;
    const char16_t* prefix;
    bool skipBare;
    bool withAssigned;
    int number, width;
    const char* name;
  };
  const Case cases[] = {
      {"the first free after the stored one", u"Pos-", true, false, 1, 2, "Pos-02"},
      {"past a name of the batch too", u"Pos-", true, true, 1, 2, "Pos-04"},
      {"from a later number", u"Pos-", true, false, 3, 2, "Pos-04"},
      {"a free bare prefix comes first", u"Main", false, false, 1, 0, "Main"},
      {"a held bare prefix takes a number", u"Shell", false, false, 1, 0, "Shell1"},
      {"skipBare never answers the prefix", u"Main", true, false, 1, 0, "Main1"},
      {"three digits", u"P-", true, false, 1, 3, "P-001"},
      {"at most four digits", u"P-", true, false, 7, 9, "P-0007"},
      {"a number wider than the width", u"A", true, false, 7, 1, "A8"},
      {"an empty prefix", u"", false, false, 12, 1, "12"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(symbolName(numbered(c.prefix, c.skipBare, c.withAssigned ? assigned.getArrayZ() : nullptr, c.number, c.width,
                              s)) == c.name);
  }
  // 49 code units fit with the number; a prefix that leaves no room for one
  // is shortened to fit rather than searched without end.
  std::u16string fits(47, u'x'), tooLong(48, u'x');
  CHECK(symbolName(numbered(fits.c_str(), true, nullptr, 1, 2, s)) == u8(fits) + "01");
  for (const std::u16string& prefix : {tooLong, std::u16string(60, u'y')}) {
    const std::string name = symbolName(numbered(prefix.c_str(), true, nullptr, 1, 2, s));
    INFO(name);
    CHECK(name.size() <= 49);
    CHECK(name.size() > 40);
    CHECK(name.substr(0, 10) == u8(prefix).substr(0, 10));
  }
}

TEST_CASE("New positions: free spots fill a row of cells from the middle outwards", "[session][newPositions]") {
  RealShow s;
  Vey_editSession* positions = s.session(KindPositions);
  const U_dvec3 centre{100, 0, 50};
  U_val noModels = U_val::newArray();
  U_array* none = noModels.getArrayZ();
  // An empty site: the centre cell, moved behind by 8 (small site: 3).
  CHECK(positions->rowNaming().findFreeSpotNear(centre, nullptr, false, none, true, true) == pt(100, 0, 42));
  CHECK(positions->rowNaming().findFreeSpotNear(centre, nullptr, true, none, true, true) == pt(100, 0, 47));
  CHECK(positions->rowNaming().findFreeSpotNear(centre, nullptr, false, none, false, true) == pt(100, 0, 50));
  // A position in the centre cell: right, then left, 20 apart (small: 4).
  s.add(KindPositions, u"[{[position P1] [coordinates [101.0 0.0 51.0]]}]");
  CHECK(positions->rowNaming().findFreeSpotNear(centre, nullptr, false, none, false, true) == pt(120, 0, 50));
  U_val right = U::read(u"[{[coordinates [120.0 0.0 50.0]]}]");
  CHECK(positions->rowNaming().findFreeSpotNear(centre, right.getArrayZ(), false, none, false, true) == pt(80, 0, 50));
  CHECK(positions->rowNaming().findFreeSpotNear(centre, nullptr, true, none, false, true) == pt(104, 0, 50));
  // Without avoiding what is there the first cell is answered.
  CHECK(positions->rowNaming().findFreeSpotNear(centre, nullptr, false, none, false, false) == pt(100, 0, 50));
  // A full row of nine cells: the next row, towards negative z.
  U_val full = U_val::newArray();
  for (double x : {120.0, 80.0, 140.0, 60.0, 160.0, 40.0, 180.0, 20.0})
    full.push(U_val::newMap({S::coordinates.get(), U_val::newArray({U_val(x), U_val(0.0), U_val(50.0)})}));
  CHECK(positions->rowNaming().findFreeSpotNear(centre, full.getArrayZ(), false, none, false, true) == pt(100, 0, 30));
}

TEST_CASE("New positions: rows made as a batch get distinct names and places", "[session][newPositions]") {
  RealShow s;
  Vey_editSession* positions = s.session(KindPositions);
  U_val noModels = U_val::newArray();
  U_array* none = noModels.getArrayZ();
  U_val rows = positions->geometry().newPositionRowsNear(3, 2, pt(0, 0, 0), false, none, true, true, nullptr);
  REQUIRE(rows.isArray());
  REQUIRE(rows.getArrayZ()->length() == 3);
  const char* names[] = {"Pos-01", "Pos-02", "Pos-03"};
  const double xs[] = {0, 20, -20};
  for (uint32_t i = 0; i < 3; ++i) {
    U_map* row = rows.getArrayZ()->mapAtIndexZ(i);
    CHECK(rowName(rows.getArrayZ()->valAtIndex(i)) == names[i]);
    CHECK(row->valAtKey(S::size.get()).doublePermissiveZ() == 3.0);
    CHECK(pointOf(row) == pt(xs[i], 0, -8));
  }
  // Nothing was added: the rows are the caller's to add.
  CHECK(s.count(KindPositions) == 0);
  // Without models the rows stand at the point itself.
  U_val at = positions->geometry().newPositionRowsNear(2, 2, pt(5, 1, 7), false, nullptr, false, false, nullptr);
  REQUIRE(at.isArray());
  CHECK(pointOf(at.getArrayZ()->mapAtIndexZ(1)) == pt(5, 1, 7));
  // One row, counting the rows given as assigned.
  U_val one = positions->rowNaming().newPositionRow(rows.getArrayZ(), pt(0, 0, 0), false, none, 2, true, true);
  CHECK(rowName(one) == "Pos-04");
  CHECK(pointOf(one.getMapZ()) == pt(40, 0, -8));
  // Only the positions table makes position rows; a count below 1 makes none.
  CHECK(s.session(KindScript)->newPositionRows(3, 2, pt(0, 0, 0), true).isUndefined());
  CHECK(positions->newPositionRows(0, 2, pt(0, 0, 0), true).isUndefined());
}

TEST_CASE("New positions: added rows replace the selection as one undo step", "[session][newPositions]") {
  RealShow s;
  Vey_editSession* positions = s.session(KindPositions);
  s.add(KindPositions, u"[{[position A] [coordinates [0.0 0.0 0.0]]} {[position B] [coordinates [1.0 0.0 0.0]]}]");
  s.select(KindPositions, {0, 1});
  const int steps = s.undoSteps();
  CHECK(positions->addRowsReplacingSelection(nullptr) == 1);
  U_val empty = U_val::newArray();
  CHECK(positions->addRowsReplacingSelection(empty.getArrayZ()) == Ok);
  CHECK(s.undoSteps() == steps);
  CHECK(s.selected(KindPositions) == "0 1");
  U_val rows = U::read(u"[{[position C]} {[position D]}]");
  CHECK(positions->addRowsReplacingSelection(rows.getArrayZ()) == Ok);
  CHECK(s.column(KindPositions, "position") == "A B C D");
  CHECK(s.selected(KindPositions) == "2 3");
  CHECK(s.undoSteps() == steps + 1);
  s.undo();
  CHECK(s.column(KindPositions, "position") == "A B");
}

TEST_CASE("New positions: the selected positions lined up by name", "[session][newPositions]") {
  RealShow s;
  Vey_editSession* positions = s.session(KindPositions);
  CHECK(positions->arrangePositions(40) == 1);  // nothing selected
  CHECK(s.session(KindScript)->arrangePositions(40) == 1);
  s.add(KindPositions,
        u"[{[position C] [coordinates [10.0 2.0 4.0]] [angle [30.0 10.0 5.0]]}"
        u" {[position A] [coordinates [-3.0 0.0 1.0]]} {[position B] [coordinates [5.0 1.0 -2.0]]}"
        u" {[position D] [coordinates [99.0 0.0 99.0]]}]");
  s.select(KindPositions, {0, 1, 2});
  const int steps = s.undoSteps();
  REQUIRE(positions->arrangePositions(40) == Ok);
  CHECK(s.undoSteps() == steps + 1);
  // Centre (4, 1, 1); A, B, C from x = -16 to 24, facing straight ahead.
  REQUIRE(s.tableColumn(KindPositions, "position") == "A B C D");  // the table shows its rows by name
  REQUIRE(s.column(KindPositions, "position") == "C A B D");       // the store as they were added
  CHECK(namedPoint(s, "A") == pt(-16, 1, 1));
  CHECK(namedPoint(s, "B") == pt(4, 1, 1));
  CHECK(namedPoint(s, "C") == pt(24, 1, 1));
  CHECK(stringified(storedNamed(s, "C")->valAtKey(S::angle.get())) == stringified(U::read(u"[0.0 0.0 0.0]")));
  CHECK(namedPoint(s, "D") == pt(99, 0, 99));
  CHECK(s.selected(KindPositions) == "0 1 2");
  // Thirds are rounded to hundredths.
  s.select(KindPositions, {0, 1, 2});
  REQUIRE(positions->arrangePositions(10.0 / 3 * 2) == Ok);
  CHECK(namedPoint(s, "A").x == Approx(0.67));
  CHECK(namedPoint(s, "C").x == Approx(7.33));
  // One position is left where it stands (rounded), as it was turned.
  s.add(KindPositions, u"[{[position E] [coordinates [1.004 2.0 3.0]] [angle [30.0 10.0 5.0]]}]");
  s.select(KindPositions, {4});
  REQUIRE(positions->arrangePositions(40) == Ok);
  CHECK(namedPoint(s, "E") == pt(1, 2, 3));
  CHECK(stringified(storedNamed(s, "E")->valAtKey(S::angle.get())) == stringified(U::read(u"[30.0 10.0 5.0]")));
  s.undo();  // E's line
  s.undo();  // E
  s.undo();  // the thirds
  s.undo();  // the first line
  CHECK(namedPoint(s, "C") == pt(10, 2, 4));
}

TEST_CASE("New positions: the show adds nine in a line as one undo step", "[session][newPositions]") {
  RealShow s;
  s.add(KindPositions, u"[{[position Front] [coordinates [500.0 0.0 500.0]]}]");
  s.select(KindPositions, {0});
  const int steps = s.undoSteps();
  REQUIRE(s.show->addPositions(9, nullptr) == Ok);
  CHECK(s.undoSteps() == steps + 1);
  REQUIRE(s.count(KindPositions) == 10);
  CHECK(s.column(KindPositions, "position") == "Front Pos-01 Pos-02 Pos-03 Pos-04 Pos-05 Pos-06 Pos-07 Pos-08 Pos-09");
  CHECK(s.selected(KindPositions) == "1 2 3 4 5 6 7 8 9");
  // Placed clear of each other behind the camera's target (the origin
  // without a design view), then lined up 9 x 20 m long through their
  // centre, in the order of their names.
  for (uint32_t i = 1; i <= 9; ++i) {
    INFO(i);
    CHECK(storedPoint(s, i) == pt(-90 + 22.5 * (i - 1), 0, -8));
  }
  CHECK(storedPoint(s, 0) == pt(500, 0, 500));
  s.undo();
  CHECK(s.column(KindPositions, "position") == "Front");

  // At a point of the user's: all at the point, a single one not arranged.
  const U_dvec3 at{5, 0, 7};
  REQUIRE(s.show->addPositions(1, &at) == Ok);
  CHECK(s.column(KindPositions, "position") == "Front Pos-01");
  CHECK(storedPoint(s, 1) == at);
  CHECK(s.show->addPositions(0, nullptr) == 1);
}

TEST_CASE("New positions: a few are lined up at the camera's target, more stay on free places",
          "[session][newPositions]") {
  // Far from its target the camera sees a large site (places 20 apart, 8
  // behind, a line 20 m a position, 10 from ten on); near it, a small one
  // (4 apart, 3 behind, 4 m a position).
  struct Case {
    int count;
    double cameraDistance;
    double minX, maxX, minZ, maxZ;
  };
  const Case cases[] = {
      {5, 120, 50, 150, 42, 42},    // lined up 100 long
      {12, 120, 40, 160, 37, 37},   // two rows of places, lined up 120 long through their centre
      {5, 30, 90, 110, 47, 47},     // small site: 20 long
      {30, 120, 20, 180, -18, 42},  // not lined up: four rows of nine places
      {1, 120, 100, 100, 42, 42},   // one place behind the target
  };
  for (const Case& c : cases) {
    RealShow s;
    s.app.designWindow()->camera.setTarget(pt(100, 0, 50));
    s.app.designWindow()->camera.setDistance(c.cameraDistance);
    REQUIRE(s.show->addPositions(c.count, nullptr) == Ok);
    INFO(c.count << " at " << c.cameraDistance);
    REQUIRE(s.count(KindPositions) == uint32_t(c.count));
    double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
    for (uint32_t i = 0; i < s.count(KindPositions); ++i) {
      const U_dvec3 p = storedPoint(s, i);
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    CHECK(minX == Approx(c.minX));
    CHECK(maxX == Approx(c.maxX));
    CHECK(minZ == Approx(c.minZ));
    CHECK(maxZ == Approx(c.maxZ));
  }
}
