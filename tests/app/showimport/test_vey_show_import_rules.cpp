// The show import's small rules: defaults by file kind, part numbers of
// merged parts and the layout of positions without coordinates.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/showimport/vey_show_import_rules.h"
#include "test_support.h"

using namespace Vey_showImport;

TEST_CASE("angle convention and hbs flag by file kind", "[showImport]") {
  for (int kind = 0; kind <= 9; ++kind) {
    INFO(kind);
    CHECK(defaultAngleConvention(kind) == (kind == 7 ? 4 : 3));
    CHECK(isHbsFileKind(kind) == (kind == 3));
  }
}

TEST_CASE("part numbers of imported parts", "[showImport]") {
  Vey_importPartNumbers numbers;
  struct Step {
    const char16_t* identity;
    const char16_t* cell;
    const char* number;
    bool isNew;
  };
  const Step kSteps[] = {
      {u"X##2.0", u"X", "X", true},
      {u"X##2.0", u"X", "X", false},      // the same part again
      {u"X##3.0", u"X", "X10000", true},  // the same number, another part
      {u"X##4.0", u"X", "X10001", true},
      {u"A1##1", u"A1", "A1", true},
      {u"A1##2", u"A1", "A1-1", true},
      {u"none##1", u"", "P10000", true},
      {u"none##2", u"  ", "P10001", true},
      {u"none##1", u"", "P10000", false},
      {u"taken##1", u"P10002", "P10002", true},
      {u"none##3", u"", "P10003", true},  // P10002 taken by a part of its own
  };
  for (const Step& s : kSteps) {
    INFO(u8(s.identity) << " " << u8(s.cell));
    bool isNew = !s.isNew;
    U_symbol* number = numbers.partNumber(s.identity, s.cell, &isNew);
    REQUIRE(number);
    CHECK(u8(number->name_) == s.number);
    CHECK(isNew == s.isNew);
  }
}

TEST_CASE("sort names and layout of positions without coordinates", "[showImport]") {
  struct Case {
    const char16_t* name;
    const char* sortName;
  };
  const Case kCases[] = {
      {u"L3", "0-0003-L3"},
      {u"L1", "0-0001-L1"},
      {u"Pos-01", "1-0001-Pos-01"},
      {u"R2", "2-0002-R2"},
      {u"rear", "2-0000-rear"},
      {u"Mid 2.5", "1-0003-Mid 2.5"},
      {u"", "1-0000-"},
      {u"x99999999999", "1-2000000000-x99999999999"},
  };
  for (const Case& c : kCases) CHECK(u8(positionSortName(c.name)) == c.sortName);

  const double threeInches = 0.0762, twoInches = 0.0508;
  std::vector<ImportedPosition> positions = {
      {u"R2", threeInches, u""},     {u"L1", threeInches, u""}, {u"Given", threeInches, u"1.0 2.0 3.0"},
      {u"Pos-01", threeInches, u""}, {u"Near", twoInches, u""}, {u"Tiny", 0.0, u""},
  };
  layOutPositions(&positions);
  // The 3-inch group, 38.48 m back taken to 38 m, spread over 110 m; the
  // small ones share the front row at 8 m, 105 m across.
  CHECK(u8(positions[0].coordinates) == "55.0 0.0 -38.0");
  CHECK(u8(positions[1].coordinates) == "-55.0 0.0 -38.0");
  CHECK(u8(positions[2].coordinates) == "1.0 2.0 3.0");
  CHECK(u8(positions[3].coordinates) == "0.0 0.0 -38.0");
  CHECK(u8(positions[4].coordinates) == "-52.5 0.0 -8.0");
  CHECK(u8(positions[5].coordinates) == "52.5 0.0 -8.0");

  std::vector<ImportedPosition> alone = {{u"Pos A", threeInches, u""}};
  layOutPositions(&alone);
  CHECK(u8(alone[0].coordinates) == "0.0 0.0 -38.0");
  layOutPositions(nullptr);
}
