// Rack descriptions: row groups (counts, row angles, sizes, tube angles),
// whole angle lists, tubes in rows, fanned racks, pin order, row length,
// structures and size fits.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/addressing/vey_rack_description.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace Vey_rackDescriptions;

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

struct Group {
  uint32_t count;
  double rowAngle;
  double size;  // metres
  bool hasSize;
  std::vector<double> angles;
};

// Every group nextRowInfo gives, in order, then the empty record at the end.
std::vector<Group> groupsOf(const char16_t* text) {
  std::vector<Group> groups;
  double angles[kMaxTubeAngles];
  RowGroupInfo info;
  for (int position = 0; groups.size() < 20;) {
    position = nextRowInfo(text, position, &info, angles, kMaxTubeAngles);
    if (position < 0) {
      CHECK(info.count == 0);
      CHECK(info.size == 0);
      CHECK(info.rowAngle == 0);
      CHECK_FALSE(info.hasSize);
      break;
    }
    Group g{info.count, info.rowAngle, info.size, info.hasSize, {}};
    for (uint32_t k = 0; k < info.angleCount && k < uint32_t(kMaxTubeAngles); ++k) g.angles.push_back(angles[k]);
    groups.push_back(g);
  }
  return groups;
}

void checkGroups(const char16_t* text, const std::vector<Group>& expected) {
  INFO(u8(text));
  std::vector<Group> got = groupsOf(text);
  REQUIRE(got.size() == expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    INFO("group " << i);
    CHECK(got[i].count == expected[i].count);
    CHECK(got[i].rowAngle == expected[i].rowAngle);
    CHECK(got[i].size == Approx(expected[i].size).margin(1e-12));
    CHECK(got[i].hasSize == expected[i].hasSize);
    CHECK(got[i].angles == expected[i].angles);
  }
}

const char16_t* const kElevenGroups = u"rack (1 x 3\") (1) (1) (1) (1) (1) (1) (1) (1) (1) 40 (2 x 5\" 30 30)";

}  // namespace

TEST_CASE("row groups of rack descriptions", "[addressing][racks]") {
  const std::vector<double> fan = {-25, -15, 0, 15, 25};
  checkGroups(u"my-rack -60 -60 -30 0 30 60 60", {{1, -60, 0, false, {}},
                                                  {1, -60, 0, false, {}},
                                                  {1, -30, 0, false, {}},
                                                  {1, 0, 0, false, {}},
                                                  {1, 30, 0, false, {}},
                                                  {1, 60, 0, false, {}},
                                                  {1, 60, 0, false, {}}});
  checkGroups(u"rack -30 (6) -15 (5) 0 (6) 15 30 (5) banana", {{6, -30, 0, false, {}},
                                                               {5, -15, 0, false, {}},
                                                               {6, 0, 0, false, {}},
                                                               {1, 15, 0, false, {}},
                                                               {5, 30, 0, false, {}}});
  checkGroups(u"rack -30 ( 6 x 3\") -15(4 x 75mm ) 0 ( 5 x 04.5 \") 0 (7) 15 (    6    *    .5000 ) 30 ( 5 x 50 mm)",
              {{6, -30, 0.0762, true, {}},
               {4, -15, 0.075, true, {}},
               {5, 0, 0.1143, true, {}},
               {7, 0, 0, false, {}},
               {6, 15, 0.0127, true, {}},
               {5, 30, 0.05, true, {}}});
  checkGroups(
      u"rack -30 ( 5 x 3.\" -25 -15 0 15 25) -15 ( 6 x 3,5\" ) 0 ( 5 4\" ) 15 ( 6 x ,5\" ) 30 ( 5 x 14,    '' "
      u"-25 -15 0 15 25 )",
      {{5, -30, 0.0762, true, fan},
       {6, -15, 0.0889, true, {}},
       {5, 0, 0.1016, true, {}},
       {6, 15, 0.0127, true, {}},
       {5, 30, 0.3556, true, fan}});
  checkGroups(
      u"adjustable_row_angle rack (3 x 2\") 0 (4) 15 (2 x 4\" -10 10 20) (6)",
      {{3, 0, 0.0508, true, {}}, {4, 0, 0, false, {}}, {2, 15, 0.1016, true, {-10, 10, 20}}, {6, 0, 0, false, {}}});
  checkGroups(u"single_shot rack 23 30 (2) -30",
              {{1, 23, 0, false, {}}, {2, 30, 0, false, {}}, {1, -30, 0, false, {}}});
  checkGroups(u"rack -30 ( 5 x any_size -25 -15 0 15 25) -15 ( 6 x any_size )",
              {{5, -30, 0, true, fan}, {6, -15, 0, true, {}}});
  // The right double quotation mark is an inch mark; 12 and more without a
  // unit are millimetres; an empty group counts no tubes.
  checkGroups(u"(2 x 3\u201D) (2 x 12) (2 x 11) () (3 x 1.1.5\")", {{2, 0, 0.0762, true, {}},
                                                                    {2, 0, 0.012, true, {}},
                                                                    {2, 0, 0.2794, true, {}},
                                                                    {0, 0, 0, false, {}},
                                                                    {3, 0, 11.5 * 0.0254, true, {}}});
  checkGroups(u"", {});
  checkGroups(u"fixed_angle cake rack", {});

  // any_size leaves the size at 0 with hasSize set, and says so.
  RowGroupInfo info;
  CHECK(nextRowInfo(u"(3)", 4, &info, nullptr, 0) == -1);  // past the end
  CHECK(nextRowInfo(nullptr, 0, &info, nullptr, 0) == -1);
  REQUIRE(nextRowInfo(u"(6 x any_size)", 0, &info, nullptr, 0) >= 0);
  CHECK(info.hasSize);
  CHECK(info.sizeKind == 1);
  CHECK(info.unit == 0);
  REQUIRE(nextRowInfo(u"(6 x 3\")", 0, &info, nullptr, 0) >= 0);
  CHECK(info.sizeKind == 2);
  CHECK(info.unit == 1);
  REQUIRE(nextRowInfo(u"(6 x 75)", 0, &info, nullptr, 0) >= 0);
  CHECK(info.unit == 2);
}

TEST_CASE("angles beyond the buffer are counted, not kept", "[addressing][racks]") {
  std::u16string text = u"(50 x 3\"";
  for (int i = 1; i <= 45; ++i) {
    text += u" ";
    for (char c : std::to_string(i)) text += char16_t(c);
  }
  text += u")";
  double angles[kMaxTubeAngles + 1];
  angles[kMaxTubeAngles] = -999;
  RowGroupInfo info;
  REQUIRE(nextRowInfo(text.c_str(), 0, &info, angles, kMaxTubeAngles) > 0);
  CHECK(info.angleCount == 45);
  CHECK(angles[39] == 40);
  CHECK(angles[kMaxTubeAngles] == -999);

  uint32_t stored = 0;
  CHECK(readAngleList(u"my-rack -60 -60 -30 0 30 60 60", angles, 3, &stored) == 7);
  CHECK(stored == 3);
  CHECK(angles[2] == -30);
  CHECK(readAngleList(u"a1 b-2 3x 4", angles, 10, &stored) == 3);  // "a1" holds no number
  CHECK(angles[0] == -2);
  CHECK(angles[1] == 3);
  CHECK(angles[2] == 4);
}

TEST_CASE("tubes in rows: sizes, row indexes and counts", "[addressing][racks]") {
  const char16_t* rack = u"rack -30 ( 2 x 3\") -15 (3) 0 ( 1 x any_size )";
  struct Case {
    uint32_t tube;
    int sizeStatus;
    double size;
    int rowStatus;
    uint32_t row;
  };
  const Case cases[] = {
      {0, Ok, 0.0762, Ok, 0}, {1, Ok, 0.0762, Ok, 0}, {2, 1, 0.05, Ok, 1},
      {4, 1, 0.05, Ok, 1},    {5, Ok, 0, Ok, 2},      {6, 1, 0.05, 1, 99},
  };
  for (const Case& c : cases) {
    INFO("tube " << c.tube);
    double size = 0.05;  // the rack's own size
    CHECK(tubeSize(c.tube, rack, &size) == c.sizeStatus);
    CHECK(size == Approx(c.size));
    uint32_t row = 99;
    CHECK(rowIndexOfTube(rack, c.tube, &row) == c.rowStatus);
    CHECK(row == c.row);
  }

  // Without row groups: any_size, else the rack's size; every tube in row 0.
  double size = 0.05;
  CHECK(tubeSize(3, u"cake any_size", &size) == Ok);
  CHECK(size == 0);
  size = 0.05;
  CHECK(tubeSize(3, u"cake -10 0 10", &size) == 1);
  CHECK(size == 0.05);
  uint32_t row = 99;
  CHECK(rowIndexOfTube(u"-10 0 10", 17, &row) == Ok);
  CHECK(row == 0);

  uint32_t rows = 0, first = 0;
  rowCounts(rack, &rows, &first);
  CHECK(rows == 3);
  CHECK(first == 2);
  rowCounts(u"() (4) (5)", &rows, &first);
  CHECK(rows == 3);
  CHECK(first == 4);
  rowCounts(u"cake", &rows, &first);
  CHECK(rows == 1);
  CHECK(first == 1);

  // The eleventh group is not read: its tubes keep the rack's size and
  // belong to no row.
  size = 0.05;
  CHECK(tubeSize(10, kElevenGroups, &size) == 1);
  CHECK(size == 0.05);
  CHECK(rowIndexOfTube(kElevenGroups, 10, &row) == 1);
  rowCounts(kElevenGroups, &rows, &first);
  CHECK(rows == 10);

  double angles[kMaxTubeAngles];
  RowGroupInfo info;
  REQUIRE(rowInfoAt(1, rack, &info, angles, kMaxTubeAngles) == Ok);
  CHECK(info.count == 3);
  CHECK(info.rowAngle == -15);
  CHECK(rowInfoAt(3, rack, &info, angles, kMaxTubeAngles) == 1);
  CHECK(rowInfoAt(10, kElevenGroups, &info, angles, kMaxTubeAngles) == 1);
  // Without row groups the whole angle list is row 0.
  REQUIRE(rowInfoAt(0, u"fan -20 0 20", &info, angles, kMaxTubeAngles) == Ok);
  CHECK(info.angleCount == 3);
  CHECK(angles[2] == 20);
  CHECK(rowInfoAt(3, u"fan -20 0 20", &info, angles, kMaxTubeAngles) == 1);
}

TEST_CASE("fanned and level racks, and adjustable angles", "[addressing][racks]") {
  struct Case {
    const char16_t* text;
    bool nonZero;
    bool noRowGroups;
    bool allRowsZero;
  };
  const Case cases[] = {
      {u"", false, true, false},
      {u"cake", false, true, true},
      {u"cake 0 0 0", false, true, true},
      {u"cake -10 0 10", true, true, true},
      {u"(3) (3)", false, false, true},
      {u"(3) 15 (3)", true, false, false},
      {u"(3 x 3\" 0 5 0)", true, false, true},
      // Only the first min(count, angles) angles count.
      {u"(2 x 3\" 0 0 7)", false, false, true},
      // The eleventh group is not looked at.
      {kElevenGroups, false, false, true},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    bool noRowGroups = !c.noRowGroups;
    CHECK(hasNonZeroTubeAngles(c.text, &noRowGroups) == c.nonZero);
    CHECK(noRowGroups == c.noRowGroups);
    CHECK(allRowAnglesZero(c.text) == c.allRowsZero);
  }

  auto part = [](const char16_t* vdl) { return U::read(vdl); };
  U_val adjustable = part(u"{[vdl \"single_shot adjustable_posts_of_two\"]}");
  U_val tilted = part(u"{[vdl \"rack 15 (2)\"]}");
  U_val level = part(u"{[vdl \"rack (2) (2)\"]}");
  U_val symbolText = part(u"{[vdl adjustable_tube_angle]}");
  CHECK(hasAdjustableAngles(adjustable.getMapZ()));
  CHECK(hasAdjustableAngles(tilted.getMapZ()));
  CHECK_FALSE(hasAdjustableAngles(level.getMapZ()));
  CHECK(hasAdjustableAngles(symbolText.getMapZ()));
  CHECK_FALSE(hasAdjustableAngles(nullptr));

  int kind = -1;
  CHECK(angleGroupKindFromDescription(u"adjustable_row_angle pitchable_posts", &kind));
  CHECK(kind == 1);
  CHECK(angleGroupKindFromDescription(u"adjustable_posts_of_four pitchable_posts", &kind));
  CHECK(kind == 3);
  CHECK(angleGroupKindFromDescription(u"pitchable_posts", &kind));
  CHECK(kind == 2);
  CHECK_FALSE(angleGroupKindFromDescription(u"adjustable_tube_angle", &kind));
  CHECK(kind == 0);
  CHECK(tubesPerPost(u"pitchable_posts") == 1);
  CHECK(tubesPerPost(u"adjustable_posts_of_two") == 2);
  CHECK(tubesPerPost(u"adjustable_posts_of_four") == 4);
  CHECK(tubesPerPost(u"adjustable_posts_of_six") == -1);
  CHECK(tubesPerPost(u"cake") == -1);
}

TEST_CASE("part types racks take", "[addressing][racks]") {
  struct Case {
    const char16_t* text;
    const char16_t* rackType;
  };
  const Case cases[] = {
      {u"cake_or_ground rack", u"cake_or_ground"},
      {u"single_shot cake", u"single_shot"},
      {u"a candle rack", u"candle"},
      {u"mortar rack", u"shell_or_comet_or_mine"},
      {u"comet and flame", u"comet"},
      {u"", u"shell_or_comet_or_mine"},
      {u"Cake", u"shell_or_comet_or_mine"},  // case-sensitive
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    CHECK(rackPartTypeFromDescription(c.text) == sym(c.rackType));
  }
  CHECK(partTypeFitsRackPartType(sym(u"ground"), sym(u"cake_or_ground")));
  CHECK_FALSE(partTypeFitsRackPartType(sym(u"candle"), sym(u"cake_or_ground")));
  CHECK(partTypeFitsRackPartType(sym(u"mine"), sym(u"shell_or_comet_or_mine")));
  CHECK_FALSE(partTypeFitsRackPartType(sym(u"cake"), sym(u"shell_or_comet_or_mine")));
  CHECK(partTypeFitsRackPartType(sym(u"rocket"), sym(u"rocket")));
  CHECK_FALSE(partTypeFitsRackPartType(sym(u"rocket"), sym(u"flame")));

  CHECK(isEffectPartType(sym(u"flame")));
  CHECK_FALSE(isEffectPartType(sym(u"rack")));
  CHECK_FALSE(isEffectPartType(nullptr));
  CHECK(isFiredEffectPartType(sym(u"shell")));
  CHECK_FALSE(isFiredEffectPartType(sym(u"flame")));
  CHECK_FALSE(isFiredEffectPartType(sym(u"not_an_effect")));
  CHECK_FALSE(isNotCakeRackPartType(sym(u"cake_or_ground")));
  CHECK(isNotCakeRackPartType(sym(u"candle")));
}

TEST_CASE("pin order and row length", "[addressing][racks]") {
  CHECK(rackPinOrderFromDescription(nullptr) == sym(u"anyOrder"));
  CHECK(rackPinOrderFromDescription(u"sequential_by_rows") == sym(u"sequentialByRows"));
  CHECK(rackPinOrderFromDescription(u"x sequential_across_rows") == sym(u"sequentialAcrossRows"));
  CHECK(rackPinOrderFromDescription(u"sequential_for_each_row") == sym(u"sequentialForEachRow"));
  CHECK(rackPinOrderFromDescription(u"sequential") == sym(u"anyOrder"));

  // Two rows of three tubes.
  const char16_t* across = u"sequential_across_rows (3) (3)";
  struct Case {
    const char16_t* text;
    int32_t position;
    uint32_t tube;
    bool fits;
  };
  const Case cases[] = {
      {u"sequential_by_rows (3) (3)", 4, 4, true},
      {u"sequential_by_rows (3) (3)", 4, 3, false},
      {across, 0, 0, true},
      {across, 1, 3, true},  // tube 3 is the first of the second row
      {across, 2, 1, true},
      {across, 2, 3, false},
      {u"sequential_for_each_row (3) (3)", 1, 4, true},
      {u"sequential_for_each_row (3) (3)", 1, 5, false},
      {u"sequential (3) (3)", 1, 5, true},
      {u"(3) (3)", 1, 5, true},
      {nullptr, 1, 5, true},
      {across, -1, 5, true},
  };
  for (const Case& c : cases) {
    INFO((c.text ? u8(c.text) : "<none>") << " position " << c.position << " tube " << c.tube);
    CHECK(tubeFitsSequentialOrder(c.text, 6, c.position, c.tube) == c.fits);
  }

  struct Length {
    const char16_t* text;
    const char16_t* symbol;
  };
  const Length lengths[] = {
      {u"row_mm200", u"row_mm200"},     {u"row_mm 425 x", u"row_mm425"},  {u"row_mm600", u"row_mm600"},
      {u"row_mm610", u"rowLengthNull"}, {u"row_mm210", u"rowLengthNull"}, {u"row_mm", u"rowLengthNull"},
      {u"cake", u"rowLengthNull"},
  };
  for (const Length& l : lengths) {
    INFO(u8(l.text));
    CHECK(rowLengthFromDescription(l.text) == sym(l.symbol));
  }
  CHECK(rowLengthFromDescription(nullptr) == sym(u"rowLengthNull"));
  CHECK(hasRowLength(u"x row_mm9"));
  CHECK(isSequential(u"sequential"));

  U_val rack = U::read(u"{[vdl \"row_mm300\"]}");
  CHECK(isSequentialOrRowLength(rack.getMapZ(), false, true));
  CHECK_FALSE(isSequentialOrRowLength(rack.getMapZ(), true, false));
}

TEST_CASE("rack structures and size fits", "[addressing][racks]") {
  for (uint32_t index = 0; index <= 10; ++index) {
    INFO("index " << index);
    RackStructureFlags flags;
    REQUIRE(rackStructureFlagsFromIndex(index, &flags) == Ok);
    CHECK(rackStructureIndexFromFlags(flags) == index);
  }
  RackStructureFlags flags;
  flags.candle = true;
  CHECK(rackStructureFlagsFromIndex(11, &flags) == 1);
  CHECK(flags.candle);  // untouched
  REQUIRE(rackStructureFlagsFromIndex(5, &flags) == Ok);
  CHECK(flags.cakeOrGround);
  CHECK(flags.adjustableTubeAngle);
  CHECK_FALSE(flags.candle);
  // Posts win over everything else.
  RackStructureFlags mixed;
  mixed.cakeOrGround = true;
  mixed.pitchablePosts = true;
  CHECK(rackStructureIndexFromFlags(mixed) == 10);

  struct Sizes {
    double effect, rack;
    bool fits;
  };
  const Sizes sizes[] = {
      {0.075, 0.075, true}, {0.075, 0.0762, true}, {0.05, 0.075, false},   {0.3, 0, true},
      {0, 0.075, false},    {0.0787, 0.075, true}, {0.0788, 0.075, false}, {0.0000001, 0.075, true},
  };
  for (const Sizes& s : sizes) {
    INFO(s.effect << " in " << s.rack);
    CHECK(sizesCompatible(s.effect, s.rack) == s.fits);
  }
}
