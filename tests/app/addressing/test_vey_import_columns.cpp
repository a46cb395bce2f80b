// Firing-system import column maps: Galaxis, PyroTronix and Explo rows
// rewritten into show columns, the Explo flame pass, hash headers, rail/pin
// cells and the Explo item numbers of parts.
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_import_columns.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

using namespace Vey_functions;

namespace {

// Rows read from their text form (texts as cells).
U_val rowsOf(const char16_t* text) {
  // The text uses the reader's own notation, so one literal can mix text cells, numbers and rows
  // that are not arrays.
  U_val rows = U::read(text);
  // Ends the test case when the text is no array, so callers can index the result and pass its
  // getArrayZ on.
  REQUIRE(rows.isArray());
  return rows;
}

// The cell of a rewritten row under the header's column name.
std::string cell(const U_val& rows, uint32_t row, const char16_t* column) {
  U_val header = rows[0];
  // Looks the column up by name on each call, so the checks do not depend on where a map puts a
  // column; the first match wins.
  for (uint32_t i = 0; i < header.length(); ++i)
    if (u8(header[int(i)].stringOrArrayStringBuffer()) == u8(column)) {
      U_val v = rows[int(row)][int(i)];
      // The bracketed answers keep an undefined cell and a missing column apart from a cell with
      // empty text, which comes back as an empty string.
      if (v.isUndefined()) return "<undefined>";
      const char16_t* t = v.stringOrArrayStringBuffer();
      return t ? u8(t) : stringified(v);
    }
  return "<no column>";
}

// A Galaxis source row of 53 cells with the given cells set.
U_val galaxisRow(std::initializer_list<std::pair<int, const char16_t*>> cells) {
  U_val row = U_val::newArray();
  // Fifty-three blanks give the indexes 0 to 52, and 52 is the source column of the map's lockout
  // entry.
  for (int i = 0; i < 53; ++i) row.push(U_val::newText(u""));
  for (auto [i, text] : cells) row.setAtIndex(uint32_t(i), U_val::newText(text));
  return row;
}

// The filler x makes visible which source cells a rewrite carries over. Only rail/pin (0),
// position (10) and angle (17) vary between the tests; the 20 cells reach index 19, the source of
// partNumber.
U_val exploRow(const char16_t* railPin, const char16_t* position, const char16_t* angle = u"") {
  U_val row = U_val::newArray();
  for (int i = 0; i < 20; ++i) row.push(U_val::newText(u"x"));
  row.setAtIndex(0, U_val::newText(railPin));
  row.setAtIndex(10, U_val::newText(position));
  row.setAtIndex(17, U_val::newText(angle));
  return row;
}

}  // namespace

// A map is an array of pairs, the source column index first and the show column name second. Its
// length is the number of cells the map itself supplies to a rewritten row.
TEST_CASE("the column maps as stored", "[addressing][importColumns]") {
  U_val galaxis = U::read(kGalaxisImportColumns);
  REQUIRE(galaxis.length() == 16);
  CHECK(stringified(galaxis[15]) == "[52 \"lockout\"]");
  CHECK(U::read(kPyrotronixImportColumns).length() == 14);
  U_val explo = U::read(kExploImportColumns);
  REQUIRE(explo.length() == 18);
  CHECK(stringified(explo[17]) == "[19 \"partNumber\"]");
}

TEST_CASE("Galaxis columns: times, module types, angles and descriptions", "[addressing][importColumns]") {
  U_val rows =
      U_val::newArray({galaxisRow({}),
                       galaxisRow({{2, u"10150"},
                                   {3, u"x1"},
                                   {11, u""},
                                   {12, u"Red peony"},
                                   {23, u".05dF"},
                                   {50, u" "},
                                   {28, u"7"},
                                   {52, u"B"}}),
                       galaxisRow({{2, u"1"}, {11, u"Blue"}, {12, u" "}, {23, u"15,5"}, {50, u"galaxis_5ch_v2p6"}}),
                       galaxisRow({{23, u"left"}})});
  // The rewrite works in place and answers 0 on success, so the checks read the same array that
  // was passed in.
  REQUIRE(galaxisImportColumns(rows.getArrayZ()) == 0);
  CHECK(stringified(rows[0]) ==
        "[\"eventTime\" \"actionTime\" \"duration\" \"category\" \"description\" \"vdl\" \"size\" \"quantity\" "
        "\"position\" \"angle\" \"railAddress\" \"pinAddress\" \"partNumber\" \"moduleType\" \"coordinates\" "
        "\"lockout\"]");
  // The time's digits are read in pairs from the right: 10150 is 1 minute, 01 second and 50
  // hundredths, so 60 + 1 + 0.5 = 61.5.
  CHECK(cell(rows, 1, u"eventTime") == "61.5");
  // The source text x1 is no number and falls back to zero.
  CHECK(cell(rows, 1, u"actionTime") == "0.0");
  // Source cells 11 and 12 stand in for each other: row 1 has text only in 12, row 2 only in 11,
  // and both output columns get the one text there is.
  CHECK(cell(rows, 1, u"description") == "Red peony");
  CHECK(cell(rows, 1, u"vdl") == "Red peony");
  // Angles become whole numbers and a comma counts as the decimal point: .05 gives 0 here and 15,5
  // gives 16 in row 2. Text without a number, such as left in row 3, is kept.
  CHECK(cell(rows, 1, u"angle") == "0");
  // A cell of only spaces counts as blank and takes this default type; row 2 names its own type
  // and keeps it.
  CHECK(cell(rows, 1, u"moduleType") == "galaxis_100ch_v2p6");
  CHECK(cell(rows, 1, u"railAddress") == "7");
  CHECK(cell(rows, 1, u"lockout") == "B");
  // A single digit is hundredths, so 1 is 0.01 seconds.
  CHECK(cell(rows, 2, u"eventTime") == "0.01");
  CHECK(cell(rows, 2, u"description") == "Blue");
  CHECK(cell(rows, 2, u"vdl") == "Blue");
  CHECK(cell(rows, 2, u"angle") == "16");
  CHECK(cell(rows, 2, u"moduleType") == "galaxis_5ch_v2p6");
  CHECK(cell(rows, 3, u"angle") == "left");

  // A short row gives undefined cells; a row that is not an array stops.
  U_val shortRows = rowsOf(u"[[] [\"1\"]]");
  REQUIRE(galaxisImportColumns(shortRows.getArrayZ()) == 0);
  CHECK(cell(shortRows, 1, u"partNumber") == "<undefined>");
  U_val broken = rowsOf(u"[[\"h\"] [\"1\" \"2\" \"3\"] 5]");
  CHECK(galaxisImportColumns(broken.getArrayZ()) == 1);
  // The header is still the old one although row 1 already has its 16 cells: the header is
  // replaced last, and a failure leaves the array half rewritten.
  CHECK(stringified(broken[0]) == "[\"h\"]");
  CHECK(broken[1].length() == 16);
  CHECK(galaxisImportColumns(nullptr) == 1);

  U_val onlyHeader = rowsOf(u"[[\"a\"]]");
  REQUIRE(galaxisImportColumns(onlyHeader.getArrayZ()) == 0);
  CHECK(onlyHeader[0].length() == 16);
}

TEST_CASE("PyroTronix columns", "[addressing][importColumns]") {
  U_val rows = rowsOf(
      u"[[\"Count\"] [\"other_module\" \"1.5\" \"0\" \"\" \"2.0\" \"1\" \"Red\" \"\" \"3\" \"P1\" \"4\" \"5\" "
      u"\"10\" \"\" \"note\" \"\" \"\" \"PN-1\"]]");
  REQUIRE(pyrotronixImportColumns(rows.getArrayZ()) == 0);
  // The module type is fixed for this format; the source text other_module in the first cell is
  // overwritten.
  CHECK(cell(rows, 1, u"moduleType") == "ptx_16ch_30ms");
  CHECK(cell(rows, 1, u"eventTime") == "1.5");
  CHECK(cell(rows, 1, u"position") == "P1");
  CHECK(cell(rows, 1, u"scriptNotes") == "note");
  CHECK(cell(rows, 1, u"partNumber") == "PN-1");
}

TEST_CASE("Explo columns: rail and pin, boxes, angles and the flame pass", "[addressing][importColumns]") {
  // Only F40 and S41 count as Explo items: the category need only contain Explo, and 41.4 rounds
  // to 41. N42 has a number but another category.
  U_val parts = U::read(
      u"{[F40 {[partNumber F40] [description \"Flame 40\"] [vdl \"Flame\"] [duration 1234] [height 8.5] "
      u"[customPartField #<\"40\">] [category #<\"Explo flames\">]}]"
      u" [S41 {[partNumber S41] [customPartField #<\"41.4\">] [category Explo] [duration 500]}]"
      u" [N42 {[partNumber N42] [customPartField #<\"42\">] [category Other]}]}");
  U_val rows =
      U_val::newArray({U_val::newArray({U_val::newText(u"header")}), exploRow(u"12/3 (rack A)", u""),
                       exploRow(u"7/40", u"P7", u"  -12,5 deg"), exploRow(u"7/40", u" "), exploRow(u"8/41", u"Q"),
                       exploRow(u"8/42", u"Q"), exploRow(u"bad", u""), exploRow(u" ", u"")});
  REQUIRE(exploImportColumns(rows.getArrayZ(), parts.getMapZ()) == 0);
  // The last row started with a blank cell: dropped.
  REQUIRE(rows.length() == 7);
  CHECK(cell(rows, 1, u"railAddress") == "12");
  CHECK(cell(rows, 1, u"pinAddress") == "3");
  // A blank position is named after the rail, here Box and 12; row 3, with a single space, becomes
  // Box7 in the same way.
  CHECK(cell(rows, 1, u"position") == "Box12");
  CHECK(cell(rows, 1, u"moduleType") == "explo_70k");
  // These columns stay empty in an ordinary row, and no filler x shows up in them; the flame pass
  // is what fills them.
  CHECK(cell(rows, 1, u"height").empty());
  CHECK(cell(rows, 1, u"vdl").empty());
  CHECK(cell(rows, 1, u"type").empty());
  CHECK(cell(rows, 2, u"position") == "P7");
  // Rail 7 used pin 40 twice, and 40 is an Explo item: both are flames.
  for (uint32_t r : {2u, 3u}) {
    INFO(r);
    CHECK(cell(rows, r, u"moduleType") == "explo_flame");
    CHECK(cell(rows, r, u"type") == "flame");
    CHECK(cell(rows, r, u"numDevices") == "0");
    CHECK(cell(rows, r, u"customPartField") == "40");
    CHECK(cell(rows, r, u"partNumber") == "F40");
    CHECK(cell(rows, r, u"description") == "Flame 40");
    CHECK(cell(rows, r, u"vdl") == "Flame");
    // The part's 1234 is divided by 1000 and given with two decimals.
    CHECK(cell(rows, r, u"duration") == "1.23");
    CHECK(cell(rows, r, u"height") == "8.5");
    // The flame pass clears the angle, even the -12,5 that row 2 came with. That is why the angle
    // text is checked again below on a row that is no flame.
    CHECK(cell(rows, r, u"angle").empty());
  }
  CHECK(cell(rows, 3, u"position") == "Box7");
  // Rail 8's pins are all different: left alone.
  CHECK(cell(rows, 4, u"moduleType") == "explo_70k");
  CHECK(cell(rows, 4, u"customPartField").empty());
  // An unreadable rail/pin cell stays as it was.
  CHECK(cell(rows, 6, u"railAddress") == "bad");
  // With no rail number to split off, the pin column keeps its filler and no Box name is made.
  CHECK(cell(rows, 6, u"pinAddress") == "x");
  CHECK(cell(rows, 6, u"position").empty());

  U_val angles = U_val::newArray({U_val::newArray(), exploRow(u"1/1", u"", u"  -12,5 deg")});
  // A null parts map is accepted. The angle keeps its leading number as text, comma included, and
  // is not rounded as a Galaxis angle is.
  REQUIRE(exploImportColumns(angles.getArrayZ(), nullptr) == 0);
  CHECK(cell(angles, 1, u"angle") == "-12,5");
}

TEST_CASE("Explo item numbers of parts", "[addressing][importColumns]") {
  // Only A qualifies. B's field is no number, C's category differs in letter case, D has no field,
  // and the last part is keyed by a number instead of a name.
  U_val parts = U::read(
      u"{[A {[customPartField #<\"7.5\">] [category #<\"My Explo\">]}] [B {[customPartField #<\"x\">] [category "
      u"Explo]}]"
      u" [C {[customPartField #<\"9\">] [category explo]}] [D {[category Explo]}] [5 {[customPartField #<\"5\">] "
      u"[category Explo]}]}");
  U_val items(false, newExploPartsByItemNumber(parts.getMapZ()));
  CHECK(items.getMapZ()->count_ == 1);
  // The key is the rounded item number: 7.5 becomes 8.
  REQUIRE(items.getMapZ()->mapAtKey(8));
  U_val empty(false, newExploPartsByItemNumber(nullptr));
  CHECK(empty.getMapZ()->count_ == 0);
}

TEST_CASE("rail/pin cells", "[addressing][importColumns]") {
  struct Case {
    const char16_t* text;
    int status;
    int32_t rail, pin;
  };
  // Spaces may surround the slash, and a remark may follow the pin after a space or an opening
  // bracket. A letter right after the pin, or a second number before the slash, refuses the cell.
  const Case cases[] = {
      {u"12/3", 0, 12, 3},     {u"12 / 3", 0, 12, 3}, {u"12/3 (rack A)", 0, 12, 3},
      {u" 12/3(A)", 0, 12, 3}, {u"-2/7", 0, -2, 7},   {u"12/x", 1, 0, 0},
      {u"x/3", 1, 0, 0},       {u"12", 1, 0, 0},      {u"/3", 1, 0, 0},
      {u"12/", 1, 0, 0},       {u"1 2/3", 1, 0, 0},   {u"12/3x", 1, 0, 0},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // Refused cells expect both values still zero, so a rail already read, as in 12/x, must not
    // leak out.
    int32_t rail = 0, pin = 0;
    CHECK(readSlashNumberPair(c.text, &rail, &pin) == c.status);
    CHECK(rail == c.rail);
    CHECK(pin == c.pin);
  }
  int32_t a = 0, b = 0;
  CHECK(readSlashNumberPair(nullptr, &a, &b) == 1);
}

TEST_CASE("hash-marked section headers", "[addressing][importColumns]") {
  // The marker may stand in a later cell of the first row as long as no number comes before it,
  // and it must be whole within one cell: ##script and Header side by side do not count.
  CHECK(hasHashHeaderRow(rowsOf(u"[[\"a\" \"##scriptHeader\"]]").getArrayZ()));
  CHECK(hasHashHeaderRow(rowsOf(u"[[\"##partsHeader\" 5]]").getArrayZ()));
  CHECK_FALSE(hasHashHeaderRow(rowsOf(u"[[5 \"##scriptHeader\"]]").getArrayZ()));
  CHECK_FALSE(hasHashHeaderRow(rowsOf(u"[[\"##script\" \"Header\"]]").getArrayZ()));
  CHECK_FALSE(hasHashHeaderRow(rowsOf(u"[]").getArrayZ()));
  CHECK_FALSE(hasHashHeaderRow(rowsOf(u"[5]").getArrayZ()));
  CHECK_FALSE(hasHashHeaderRow(nullptr));
}
