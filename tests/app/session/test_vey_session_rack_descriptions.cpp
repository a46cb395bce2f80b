// Rack descriptions: the self-tests of the text the form makes, the split
// into size, count and rest, the row keys, the round trip of every built
// text through the rack functions, and descriptions from outside that are
// far too long or malformed.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_rack_layout.h"
#include "app/session/vey_edit_session.h"
#include "app/show/parts/vey_part_row_maps.h"
#include "k/text/k_number_text.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/self_test_table.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Turns form values written as text into the description the form would build from them. The
// parsed value is kept in a local because getArrayZ hands out only a pointer to its array.
std::u16string built(const char16_t* values) {
  U_val read = U::read(values);
  U_val text(false, Vey_rackFormDescriptions::newMinimallyAugmentedRackDescriptionFromFormValuesZ(read.getArrayZ()));
  return text.stringOrArrayStringBuffer();
}

// Passes numTubes as the count to fall back on: with 17, a text whose own count is unusable comes
// out beginning "17 tubes". Texts whose groups already give a count get no such words.
std::string normalised(const std::u16string& description, const U_val& numTubes) {
  U_val text(false,
             Vey_rackFormDescriptions::newMinimallyAugmentedRackDescriptionInternal(description.c_str(), numTubes, 5));
  return u8(text.stringOrArrayStringBuffer());
}

// Gives "none" for anything that is not a number, so the tables can write a missing size as plain
// text. A size is one number that carries its unit along, which is why 50mm and 3" both come back
// as typed without a unit being passed.
std::string typed(const U_val& size) {
  if (!size.isNumber()) return "none";
  U_val text(false, K_string::newFormatTypedMicrons(numberValue(size)));
  return u8(text.stringOrArrayStringBuffer());
}

}  // namespace

TEST_CASE("The rack description self-tests are registered and pass", "[session][rackDescription][self_test]") {
  // The names carry the Vey_editSession prefix although the functions belong to
  // Vey_rackFormDescriptions, so they have to be written out here and can't be derived from the
  // function names.
  const SelfTestEntry table[] = {
      {u"Vey_editSession::testSetMaxConstraint()", &Vey_rackFormDescriptions::testSetMaxConstraint},
      {u"Vey_editSession::testNewMinimallyAugmentedRackDescriptionInternal()",
       &Vey_rackFormDescriptions::testNewMinimallyAugmentedRackDescriptionInternal},
      {u"Vey_editSession::testnewMinimallyAugmentedRackDescriptionFromFormValuesZ()",
       &Vey_rackFormDescriptions::testnewMinimallyAugmentedRackDescriptionFromFormValuesZ},
  };
  checkSelfTests(table);
}

TEST_CASE("The row keys name rows 1 to 10 and nothing beyond", "[session][rackDescription]") {
  struct Lookup {
    // Takes a row index from zero, while the names count from one: index 0 gives row1 and index 9
    // gives row10.
    U_symbol* (*key)(uint32_t);
    const char* first;
    const char* last;
  } lookups[] = {
      {&Vey_rackFormDescriptions::rackRowLabel, "||Row 1", "||Row 10"},
      {&Vey_rackFormDescriptions::rackRowKey, "row1", "row10"},
      {&Vey_rackFormDescriptions::numTubesKey, "numTubes1", "numTubes10"},
      {&Vey_rackFormDescriptions::tubeSizeKey, "tubeSize1", "tubeSize10"},
      {&Vey_rackFormDescriptions::fitsAnySizeKey, "fitsAnySize1", "fitsAnySize10"},
      {&Vey_rackFormDescriptions::rowTiltKey, "rowTilt1", "rowTilt10"},
      {&Vey_rackFormDescriptions::tubeFanAnglesKey, "tubeFanAngles1", "tubeFanAngles10"},
  };
  for (const Lookup& l : lookups) {
    INFO(l.first);
    REQUIRE(l.key(0));
    CHECK(nameOf(l.key(0)) == l.first);
    REQUIRE(l.key(9));
    CHECK(nameOf(l.key(9)) == l.last);
    // The same index has to give the same pointer, since fields are looked up by comparing symbol
    // pointers and not their text.
    CHECK(l.key(0) == l.key(0));
    // Index 10 is the first one past the ten rows. UINT32_MAX would catch a bound check made on
    // index + 1, which wraps to 0 and would pass.
    CHECK(l.key(10) == nullptr);
    CHECK(l.key(UINT32_MAX) == nullptr);
  }
  // The key made from an index is the very symbol of the named constant, so code may use either
  // one to find a field.
  CHECK(Vey_rackFormDescriptions::numTubesKey(2) == S::numTubes3.get());
}

TEST_CASE("A description splits into its size, its tube count and the rest", "[session][rackDescription]") {
  // The leading size and count are cut from the rest, but groups stay in it and are added up: six
  // times (4) gives 24, and (3 x ...) (4 x ...) gives 7. A size is reported when it leads the text
  // or when all groups share it. 3" and 76.2mm are the same length, yet count as different sizes
  // because their units differ.
  struct Case {
    const char16_t* description;
    const char* rest;
    // A count of zero also ends up here: "0 tubes candle" loses the words "0 tubes" from its rest
    // but reports no count.
    const char* count;  // "none" when undefined
    const char* size;
  } cases[] = {
      {u"50mm 3 tubes", "", "3", "50mm"},
      {u"3\" 1 tube single_shot", "single_shot", "1", "3\""},
      {u"100mm rack (4) (4) (4) (4) (4) (4)", "rack (4) (4) (4) (4) (4) (4)", "24", "100mm"},
      {u"rack (4 x 100mm) (2 x 100mm)", "rack (4 x 100mm) (2 x 100mm)", "6", "100mm"},
      {u"(3 x 50mm 5 10 15) (4 x 40mm 0 0 0 0)", "(3 x 50mm 5 10 15) (4 x 40mm 0 0 0 0)", "7", "none"},
      {u"(3 x any_size) (4 x any_size)", "(3 x any_size) (4 x any_size)", "7", "none"},
      {u"(2 x 3\") (2 x 76.2mm)", "(2 x 3\") (2 x 76.2mm)", "4", "none"},
      {u"0 tubes candle", "candle", "none", "none"},
      {u"", "", "none", "none"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.description));
    U_symbol* rest = nullptr;
    U_val count, size;
    REQUIRE(Vey_rackFormDescriptions::numTubesAndSizeFromRackDescription(c.description, &rest, &count, &size) == Ok);
    // Even an empty description gives a symbol, one with an empty name, so callers get no null
    // rest on success.
    REQUIRE(rest);
    CHECK(nameOf(rest) == c.rest);
    CHECK((count.isInt() ? stringified(count) : std::string("none")) == c.count);
    CHECK(typed(size) == c.size);
    // A size stays a double even for a whole measure such as 50mm.
    if (size.isNumber()) CHECK(size.isDouble());
  }
}

TEST_CASE("A part row's own tube count fills a count its description lacks", "[session][rackDescription]") {
  // The description below has a size but no count, so the 12 is taken from this map and written
  // between the size and the rest.
  U_val part = U::read(u"{[numTubes 12] [partType rack]}");
  U_val text(false,
             Vey_rackFormDescriptions::newMinimallyAugmentedRackDescription(u"75mm single_shot", part.getMapZ()));
  CHECK(u8(text.stringOrArrayStringBuffer()) == "75mm 12 tubes single_shot");
  // A null part map is allowed. With no count from either side the text gets 5 tubes, the same
  // number an empty description shows in the form.
  U_val withoutPart(false,
                    Vey_rackFormDescriptions::newMinimallyAugmentedRackDescription(u"75mm single_shot", nullptr));
  CHECK(u8(withoutPart.stringOrArrayStringBuffer()) == "75mm 5 tubes single_shot");
}

// Every text the form values build reads back through the rack functions
// into what the values said.
TEST_CASE("Built descriptions read back into their rows, sizes, angles and words", "[session][rackDescription]") {
  struct Row {
    uint32_t tubes;
    const char* size;  // "" for any size
    int tilt;
    // Empty when no row of the rack has fan angles. As soon as one row has them, a row without
    // gets a zero for each tube: 4 tubes beside "5,10,15" read back as 0 0 0 0.
    std::vector<double> angles;
  };
  struct Case {
    const char16_t* values;
    std::vector<Row> rows;
    // A form size without a unit is read as inches, so "2" comes back as 2" in the sixth case.
    // Rows of 50mm and 40mm have no common size.
    const char* size;  // the common size, "none" without
    U_symbol* pinOrder;
    U_symbol* rowLength;
    uint32_t structure;
  } cases[] = {
      {u"[[numRows 1] [row1 true] [tubeSize1 \"50mm\"] [numTubes1 3]]",
       {{3, "50mm", 0, {}}},
       "50mm",
       S::anyOrder.get(),
       S::rowLengthNull.get(),
       0},
      {u"[[numRows 2] [tubeSize1 \"50mm\"] [numTubes1 3] [tubeSize2 \"50mm\"] [numTubes2 4]]",
       {{3, "50mm", 0, {}}, {4, "50mm", 0, {}}},
       "50mm",
       S::anyOrder.get(),
       S::rowLengthNull.get(),
       0},
      {u"[[numRows 2] [tubeSize1 \"50mm\"] [numTubes1 3] [tubeFanAngles1 \"5,10,15\"] [tubeSize2 \"40mm\"] "
       u"[numTubes2 4]]",
       {{3, "50mm", 0, {5, 10, 15}}, {4, "40mm", 0, {0, 0, 0, 0}}},
       "none",
       S::anyOrder.get(),
       S::rowLengthNull.get(),
       0},
      {u"[[numRows 2] [fitsAnySize1 true] [numTubes1 3] [tubeFanAngles1 \"5,10,15\"] [fitsAnySize2 true] "
       u"[numTubes2 4]]",
       {{3, "", 0, {5, 10, 15}}, {4, "", 0, {0, 0, 0, 0}}},
       "none",
       S::anyOrder.get(),
       S::rowLengthNull.get(),
       0},
      {u"[[numRows 2] [tubeSize1 \"50mm\"] [numTubes1 3] [rowTilt1 \"10\"] [tubeSize2 \"50mm\"] [numTubes2 4] "
       u"[rowTilt2 \"-5\"]]",
       {{3, "50mm", 10, {}}, {4, "50mm", -5, {}}},
       "50mm",
       S::anyOrder.get(),
       S::rowLengthNull.get(),
       0},
      {u"[[rackStructure 3] [numRows 2] [rackPinOrder sequentialAcrossRows] [rackRowLength row_mm300] "
       u"[tubeSize1 \"2\"] [numTubes1 5] [tubeSize2 \"2\"] [numTubes2 5] [tubeFanAngles2 \"-20,-10,0,10,20\"]]",
       {{5, "2\"", 0, {0, 0, 0, 0, 0}}, {5, "2\"", 0, {-20, -10, 0, 10, 20}}},
       "2\"",
       S::sequentialAcrossRows.get(),
       U::internSymbol(u"row_mm300"),
       3},
      {u"[[rackStructure 9] [numRows 3] [rackPinOrder sequentialForEachRow] [numTubes1 4] [numTubes2 4] "
       u"[numTubes3 4]]",
       {{4, "", 0, {}}, {4, "", 0, {}}, {4, "", 0, {}}},
       "none",
       S::sequentialForEachRow.get(),
       S::rowLengthNull.get(),
       9},
      {u"[[rackStructure 5] [numRows 2] [rowTilt1 \"-30\"] [numTubes1 2] [rowTilt2 \"30\"] [numTubes2 2] "
       u"[rackPinOrder sequentialByRows]]",
       {{2, "", -30, {}}, {2, "", 30, {}}},
       "none",
       S::sequentialByRows.get(),
       S::rowLengthNull.get(),
       5},
  };
  for (const Case& c : cases) {
    INFO(u8(c.values));
    const std::u16string text = built(c.values);
    INFO(u8(text));
    U_symbol* restSymbol = nullptr;
    U_val count, size;
    REQUIRE(Vey_rackFormDescriptions::numTubesAndSizeFromRackDescription(text.c_str(), &restSymbol, &count, &size) ==
            Ok);
    // The rack functions below work on the rest alone, without the leading size and count, so the
    // layout needs the total handed to it separately.
    const char16_t* rest = restSymbol->name_;
    CHECK(typed(size) == c.size);
    uint32_t total = 0;
    for (const Row& r : c.rows) total += r.tubes;
    CHECK(count == U_val(int32_t(total)));
    Vey_racks::RackLayout layout;
    // The last argument is the same for all cases, whatever their sizes, because just the number
    // of rows and tubes of the layout is checked.
    Vey_racks::rackLayoutFromDescription(&layout, int32_t(total), rest, 75000.2);
    CHECK(layout.rows == c.rows.size());
    CHECK(Vey_racks::totalTubesOfLayout(layout) == total);
    // A text that names no pin order gives anyOrder, and one without a row length gives
    // rowLengthNull; neither gives a null symbol.
    CHECK(Vey_rackDescriptions::rackPinOrderFromDescription(rest) == c.pinOrder);
    CHECK(Vey_rackDescriptions::rowLengthFromDescription(rest) == c.rowLength);
    Vey_rackDescriptions::RackStructureFlags flags;
    REQUIRE(Vey_rackDescriptions::rackStructureFlagsFromIndex(c.structure, &flags) == Ok);
    // The part type read from the words must agree with the flags of the structure the form chose.
    // Structure 5, for example, is written with cake_or_ground. A structure with none of the three
    // flags is a rack for shells, comets or mines.
    CHECK(Vey_rackDescriptions::rackPartTypeFromDescription(rest) == (flags.singleShot     ? S::single_shot.get()
                                                                      : flags.cakeOrGround ? S::cake_or_ground.get()
                                                                      : flags.candle
                                                                          ? S::candle.get()
                                                                          : S::shell_or_comet_or_mine.get()));
    // A single plain row is written as a count, as in "50mm 3 tubes", with no bracketed group, so
    // rowInfoAt would have no row to read.
    if (c.rows.size() == 1 && c.rows[0].angles.empty() && c.rows[0].tilt == 0) continue;
    for (uint32_t i = 0; i < c.rows.size(); ++i) {
      INFO("row " << i + 1);
      const Row& expected = c.rows[i];
      Vey_rackDescriptions::RowGroupInfo info;
      double angles[40];
      REQUIRE(Vey_rackDescriptions::rowInfoAt(i, rest, &info, angles, 40) == Ok);
      CHECK(info.count == expected.tubes);
      CHECK(info.rowAngle == expected.tilt);
      CHECK(info.angleCount == expected.angles.size());
      // Bounded by both lengths: CHECK goes on after a mismatch, and entries past angleCount may
      // not have been filled.
      for (uint32_t k = 0; k < expected.angles.size() && k < info.angleCount; ++k)
        CHECK(angles[k] == expected.angles[k]);
      // Kind 0 is a group without a size, such as (3), and kind 1 is any_size. For other kinds
      // info.size holds metres, which need info.unit to get back to the typed form.
      const bool sizesWritten = info.sizeKind != 0;
      if (sizesWritten) {
        const std::string rowSize =
            info.sizeKind == 1 ? std::string() : typed(U_val(K_string::typedMicronsFromMeters(info.size, info.unit)));
        CHECK(rowSize == expected.size);
      } else {
        // Groups without sizes rely on the common size in front, so that size has to fit each row,
        // and rows of any size require that there is none.
        CHECK(typed(size) == (expected.size[0] ? expected.size : "none"));
      }
    }
  }
}

TEST_CASE("Descriptions from outside that are huge or malformed still normalise", "[session][rackDescription]") {
  // At 17 characters a group this makes about 58,800 groups, far more than the ten rows a form
  // has.
  std::u16string megabyte = u"100mm single_shot ";
  while (megabyte.size() < 1000000) megabyte += u"(3 x 50mm 1 2 3) ";
  std::u16string groups = u"75mm ";
  // Ten thousand brackets that are never closed would exhaust the stack of a parser that recursed
  // at each one.
  for (int i = 0; i < 10000; ++i) groups += u"(";
  // 400 digits overflow an int and even a double, whose largest value has 309 digits.
  std::u16string digits = u"rack (" + std::u16string(400, u'9') + u" x 50mm " + std::u16string(400, u'7') + u")";
  std::u16string unclosed = u"3\" rack (4 x 3\" 10 20";
  // 100 angles are more than the 60 tubes of the group and more than the 40 a row can show.
  std::u16string manyAngles = u"rack (60 x 50mm";
  for (int i = 0; i < 100; ++i) manyAngles += u" 5";
  manyAngles += u")";
  // The starts show what gets added. The unusable 400-digit count is made up for by the 17 passed
  // in. The 50mm of the single group in manyAngles is lifted to the front as the common size. The
  // unclosed group still gives its 4 tubes, so no count is inserted.
  struct Case {
    const std::u16string* description;
    const char* starts;  // what the normalised text begins with
  } cases[] = {
      {&megabyte, "100mm single_shot (3 x 50mm 1 2 3)"},
      {&groups, "75mm "},
      {&digits, "17 tubes rack ("},
      {&unclosed, "3\" rack (4 x 3\" 10 20"},
      {&manyAngles, "50mm rack (60 x 50mm 5 5"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.description->substr(0, 60)));
    U_symbol* rest = nullptr;
    U_val count, size;
    REQUIRE(Vey_rackFormDescriptions::numTubesAndSizeFromRackDescription(c.description->c_str(), &rest, &count,
                                                                         &size) == Ok);
    const std::string text = normalised(*c.description, U_val(17));
    CHECK(text.rfind(c.starts, 0) == 0);
  }
  // A 400-digit count is held, never read as a usable number of tubes.
  U_val count;
  // Outputs the caller has no use for may be null.
  Vey_rackFormDescriptions::numTubesAndSizeFromRackDescription(digits.c_str(), nullptr, &count, nullptr);
  // A count that wrapped round while its digits were read could turn negative and would fail here.
  CHECK((count.isUndefined() || (count.isInt() && count.getIntZ() >= 0)));
}
