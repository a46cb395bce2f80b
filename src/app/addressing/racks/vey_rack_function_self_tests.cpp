// Built-in self-tests of matching events to racks, rack descriptions and
// footprints, and tube geometry. The case tables live in the self-test
// support, which the unit tests share.
#include "app/addressing/racks/vey_rack_function_self_tests.h"

#include <cmath>
#include <numbers>
#include <string>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_rack_layout.h"
#include "app/addressing/racks/vey_rack_matching.h"
#include "app/addressing/racks/vey_rack_self_test_support.h"
#include "app/addressing/racks/vey_tube_geometry.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_rackFunctions {

// Each registered name is a function defined further down in this namespace that takes nothing and
// returns its number of failures, 0 for a pass. A new test needs a line here as well as its
// function, since defining the function alone does not register it.
U_REGISTER_SELF_TEST(Vey_rackFunctions, testBasics);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testIncompatibleTubes);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testIncompatibleTubes2);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testTiltingRacks);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testRotatingAndTiltingRacks);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testFannedOutTubes);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testFanRacksLast);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testFanRacksAfterRotatedStraightRacksAndRackType);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testFanRacksMatchingPitchAndFixedAngleAndPartType);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testAdjustableTubeRacks);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testFixedAngleRowRacks);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testAdjustableAngleRowRacks);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testAdjustablePostsOfTwo);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testAdjustablePostsOfFour);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testPitchablePosts);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testPitchablePostsOnRotatedRack);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testAdjustableAngleRowRacksWithFannedTubes);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testAdjustableAngleRowRacksWithFannedTubes2);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testEvolved1);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testCakes);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testNextRowInfo);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testRackDimensions);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testGapFinder);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testAtan2);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testPostMultipliedRollRadiansThatMakesDirectionsNearlyEqual);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testPostMultipliedPitchRadiansThatMakesDirectionsNearlyEqual);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testPreMultipliedPitchRadiansThatMakesDirectionsNearlyEqual);
U_REGISTER_SELF_TEST(Vey_rackFunctions, testApplyAngleGroupAdjustment);

namespace {

using namespace Vey_rackSelfTests;
using namespace Vey_racks;
using namespace Vey_rackDescriptions;
using U_selfTest::expect;
using U_selfTest::expectInt;
using U_selfTest::expectNear;

constexpr double kPi = std::numbers::pi;
// Degrees times kDeg give radians, and radians divided by kDeg give degrees; the checks below use
// it both ways.
constexpr double kDeg = kPi / 180;

// Eleven row groups: only the first ten are read.
const char16_t* const kElevenGroups = u"rack (1 x 3\") (1) (1) (1) (1) (1) (1) (1) (1) (1) 40 (2 x 5\" 30 30)";

// Compares by the length of the difference. For unit vectors 0.01 is about 0.6 degrees, loose
// enough for rounded components and tight enough to tell the angles used here apart.
bool near(const U_dvec3& a, const U_dvec3& b) { return (a - b).length() < 0.01; }

// Reads a tube record's direction from its x, y and z keys. The y axis points up, so an upright
// tube gives (0, 1, 0).
U_dvec3 directionOf(U_map* tube) {
  return {tube->valAtKey(S::x.get()).doublePermissiveZ(), tube->valAtKey(S::y.get()).doublePermissiveZ(),
          tube->valAtKey(S::z.get()).doublePermissiveZ()};
}

// The direction and group of one tube of a description.
int expectTube(const char16_t* description, int32_t numTubes, uint32_t tube, const U_dvec3& direction, int32_t group,
               const char16_t* what) {
  // The group starts at -1, so a call that reports Ok without setting it fails the group check,
  // even where group 0 is expected. When the call itself fails, the function returns at once as
  // one failure, because direction and group then mean nothing.
  U_dvec3 d;
  int32_t g = -1;
  if (expectInt(tubeDirection(tube, description, numTubes, &d, &g), Ok, what)) return 1;
  // Direction and group are checked separately and summed, so a wrong group is still reported when
  // the direction is wrong too.
  return expect(near(d, direction), what) + expectInt(g, group, what);
}

}  // namespace

// ---- Matching events to racks ----------------------------------------------------------------

int testBasics() {
  // The case tables return their own failure count, and the checks that follow add to it.
  int failures = checkMatchingCases(basicsCases());
  // New racks carry their position, tube count, size in metres and
  // coordinates: two 0.125 m racks side by side, 0.05 apart, centred.
  MatchingOutcome out =
      matchEvents({{u"r100", u"rack", 3}}, {{u"p100", 1000}, {u"p100", 1010}, {u"p100", 1020}, {u"p100", 1030}});
  // Four shells at three tubes a rack need two racks, the second partly filled. The loop below
  // indexes racks 0 and 1, so a wrong count has to end the test here.
  if (expectInt(out.racks.length(), 2, u"two racks of three for four shells")) return failures + 1;
  // Rack centres lie 0.125 + 0.05 = 0.175 apart, so half of that, 0.0875, on either side of the
  // centre. The expected 0.09 is this value to two decimals.
  const char16_t* coordinates[] = {u"[-0.09 0 0]", u"[0.09 0 0]"};
  for (uint32_t i = 0; i < 2; ++i) {
    U_map* rack = out.racks.getArrayZ()->valAtIndex(i).getMapZ();
    failures += expect(rack->symbolAtKey(S::position.get()) == U::internSymbol(u"pos1"), u"new rack: position");
    failures += expect(rack->valAtKey(S::numTubes.get()) == U_val(3), u"new rack: numTubes");
    failures += expectNear(rack->valAtKey(S::size.get()).doublePermissiveZ(), 0.075, 1e-9, u"new rack: size");
    // The expected text is parsed first, so values are compared and not their spelling; the text
    // doubles as the failure message.
    failures += expect(rack->valAtKey(S::coordinates.get()) == U::read(coordinates[i]), coordinates[i]);
  }
  // A billion claimed tubes give a layout rack without tube records.
  U_val info = rackInfoOf(u"{[huge {[partNumber huge] [vdl \"rack\"] [numTubes 1000000000]}]}",
                          u"[{[rack 4] [partNumber huge]}]");
  // Layout racks are looked up by their rack number, here 4. The rack must be present with an
  // empty array: a missing entry fails the check below just as a filled one does.
  U_array* tubes = info.getMapZ()->arrayAtKey(4);
  failures += expect(tubes && tubes->length() == 0, u"a billion claimed tubes: no tube records");
  return failures;
}

int testIncompatibleTubes() { return checkMatchingCases(incompatibleTubesCases()); }

int testIncompatibleTubes2() { return checkMatchingCases(incompatibleTubes2Cases()); }

int testTiltingRacks() { return checkMatchingCases(tiltingRacksCases()); }

int testRotatingAndTiltingRacks() { return checkMatchingCases(rotatingAndTiltingRacksCases()); }

int testFannedOutTubes() {
  // Row angle 30 leans towards +x, tube angles towards +z.
  const char16_t* fan = u"rack 30 (2 x 3\" 0 20) (2)";
  // Tube 0 has tube angle 0, so only the row angle of 30 acts, giving (0.5, 0.866, 0).
  int failures = expectTube(fan, 4, 0, {std::sin(30 * kDeg), std::cos(30 * kDeg), 0}, 0, u"fan: tube 0");
  U_dvec3 d;
  int32_t group = -1;
  failures += expectInt(tubeDirection(1, fan, 4, &d, &group), Ok, u"fan: tube 1");
  // The tube angle applies first and the row angle then leans the result: x = sin 30 * cos 20 =
  // 0.47 and z = sin 20 = 0.34. In the opposite order z would be cos 30 * sin 20 = 0.296 and miss
  // the limit of 0.3, so this check also guards the order of the two rotations.
  failures += expect(d.z > 0.3 && d.x > 0.3, u"fan: tube 1 leans towards +x and +z");
  // The first group holds tubes 0 and 1, the second tubes 2 and 3. No number stands before the
  // second '(', so its row angle is 0 and tube 3 is upright in group 1.
  failures += expectTube(fan, 4, 3, {0, 1, 0}, 1, u"fan: tube 3 of the level row");
  // Four tubes are numbered 0 to 3, so tube 4 is refused with 1.
  failures += expectInt(tubeDirection(4, fan, 4, &d, &group), 1, u"fan: no tube 4");
  // Without row groups the numbers tilt the tubes one by one.
  failures += expectTube(u"rack -30 30", 3, 1, {0, std::cos(30 * kDeg), std::sin(30 * kDeg)}, 0, u"list: tube 1");
  // The list has two angles for three tubes. Tube 2 still exists, so the call succeeds and the
  // tube stands upright; a short list is no error.
  failures += expectTube(u"rack -30 30", 3, 2, {0, 1, 0}, 0, u"list: tube 2 beyond the list");
  // Here the tube count sets the limit: with three tubes, index 3 is refused, whereas tube 2 above
  // merely lacked an angle.
  failures += expectInt(tubeDirection(3, u"rack -30 30", 3, &d, &group), 1, u"list: no tube 3");
  return failures;
}

int testFanRacksLast() {
  // Plain straight racks, level rows, fans, adjustable rows, pitchable posts,
  // adjustable posts, adjustable tubes; one part number by sid.
  U_val racks = U::read(
      u"[{[partNumber a7] [vdl \"single_shot adjustable_tube_angle\"]}"
      u" {[partNumber a6] [vdl \"single_shot adjustable_posts_of_two\"]}"
      u" {[partNumber a5] [vdl \"single_shot pitchable_posts\"]}"
      u" {[partNumber a4] [vdl \"single_shot adjustable_row_angle\"]}"
      u" {[partNumber a3] [vdl \"rack -30 0 30\"]}"
      u" {[partNumber a2] [vdl \"rack (2) (2)\"]}"
      u" {[partNumber b1] [vdl \"rack\"] [sid 2]} {[partNumber b1] [vdl \"rack\"] [sid 1]}"
      u" {[partNumber a1] [vdl \"rack\"]}]");
  // The parts are listed roughly in reverse of the expected order, so a sort that leaves them as
  // they are fails.
  sortRacksForMatching(racks.getArrayZ());
  std::u16string order;
  for (uint32_t i = 0; i < racks.length(); ++i)
    order += std::u16string(racks.getArrayZ()->valAtIndex(i).getMapZ()->symbolAtKey(S::partNumber.get())->name_) + u" ";
  // The kind of rack decides before the part number: b1 is a plain rack and comes before a2, which
  // has row groups. Among the plain racks the part number puts a1 before b1.
  int failures = testWcscmp(order.c_str(), u"a1 b1 b1 a2 a3 a4 a5 a6 a7 ");
  // The two b1 racks look alike in the order string, so their sids tell them apart. Sid 2 is
  // listed first in the input, so finding sid 1 at index 1 proves that sid takes part in the sort.
  failures += expect(racks.getArrayZ()->valAtIndex(1).getMapZ()->valAtKey(S::sid.get()) == U_val(1), u"b1 by sid");

  U_val parts = U::read(
      u"{[p1 {[partNumber p1] [partType shell]}] [r1 {[partNumber r1] [partType rack]}]"
      u" [r2 {[partNumber r2] [partType rack]}]}");
  U_val rackParts(false, newRackPartsOf(parts.getMapZ()));
  // The shell p1 must be left out, which leaves r1 and r2. The check after this one reads index 0,
  // so a wrong count ends the test.
  if (expectInt(rackParts.length(), 2, u"the rack parts of the parts")) return failures + 1;
  failures +=
      expect(rackParts.getArrayZ()->valAtIndex(0).getMapZ()->symbolAtKey(S::partNumber.get()) == U::internSymbol(u"r1"),
             u"rack parts in the map's order");
  return failures;
}

int testFanRacksAfterRotatedStraightRacksAndRackType() {
  return checkMatchingCases(fanRacksAfterRotatedStraightRacksCases());
}

int testFanRacksMatchingPitchAndFixedAngleAndPartType() { return checkFanAndPartTypeCases(); }

int testAdjustableTubeRacks() {
  // Individually adjustable tubes take any direction: their records hold no
  // direction and no group.
  U_val info =
      rackInfoOf(u"{[r103 {[partNumber r103] [vdl \"cake adjustable_tube_angle\"] [numTubes 2] [size 75000.2]}]}",
                 u"[{[rack 2] [partNumber r103]} {[partNumber r103]} {[rack 3] [partNumber gone]}]");
  // Of the three layout entries one is complete, one has no rack number and one names a part that
  // is not in the parts. The last two are skipped without an error, leaving one rack.
  int failures = expectInt(info.getMapZ()->length(), 1, u"adjustable tubes: racks with a number and a part");
  U_array* tubes = info.getMapZ()->arrayAtKey(2);
  if (expect(tubes && tubes->length() == 2, u"adjustable tubes: two records")) return failures + 1;
  U_map* tube = tubes->valAtIndex(0).getMapZ();
  // Asks whether the keys exist rather than what they hold, because a stored direction of zeros
  // would be something other than no direction.
  failures += expect(!tube->containsKey(S::x.get()) && !tube->containsKey(S::y.get()) && !tube->containsKey(S::z.get()),
                     u"adjustable tubes: no direction");
  failures += expect(!tube->containsKey(S::angleGroupRotationRec.get()), u"adjustable tubes: no group");
  // The layout entry gives no rackType, so the records carry none. When the entry does have one,
  // as in testAdjustableAngleRowRacks, it is passed on to the tubes.
  failures += expect(!tube->containsKey(S::rackType.get()), u"adjustable tubes: no rack type");
  failures += expect(tube->symbolAtKey(S::compatiblePartType.get()) == S::cake.get(), u"adjustable tubes: cake");

  auto part = [](const char16_t* text) { return U::read(text); };
  U_val adjustable = part(u"{[vdl \"single_shot adjustable_posts_of_two\"]}");
  U_val tilted = part(u"{[vdl \"rack 15 (2)\"]}");
  U_val level = part(u"{[vdl \"rack (2) (2)\"]}");
  // Without quotes the description is read as a symbol and not as a text; both forms must be
  // understood.
  U_val symbolText = part(u"{[vdl adjustable_tube_angle]}");
  failures += expect(hasAdjustableAngles(adjustable.getMapZ()), u"posts are adjustable");
  // This description has no adjustable keyword; the row angle of 15 alone makes it count.
  failures += expect(hasAdjustableAngles(tilted.getMapZ()), u"a tilted row counts as adjustable");
  failures += expect(!hasAdjustableAngles(level.getMapZ()), u"level rows are not adjustable");
  failures += expect(hasAdjustableAngles(symbolText.getMapZ()), u"a description held as a symbol");
  failures += expect(!hasAdjustableAngles(nullptr), u"no part");

  // Starts at a value that is no kind, so the last check of the four can tell that 0 was really
  // written when no group is found. In each check the call stands left of &&, so kind is set
  // before it is compared.
  int kind = -1;
  failures += expect(angleGroupKindFromDescription(u"adjustable_row_angle pitchable_posts", &kind) && kind == 1,
                     u"rows before posts");
  failures += expect(angleGroupKindFromDescription(u"adjustable_posts_of_four pitchable_posts", &kind) && kind == 3,
                     u"adjustable posts before pitchable ones");
  failures += expect(angleGroupKindFromDescription(u"pitchable_posts", &kind) && kind == 2, u"pitchable posts");
  failures += expect(!angleGroupKindFromDescription(u"adjustable_tube_angle", &kind) && kind == 0,
                     u"adjustable tubes form no groups");
  failures += expectInt(tubesPerPost(u"pitchable_posts"), 1, u"pitchable posts: tubes a post");
  failures += expectInt(tubesPerPost(u"adjustable_posts_of_two"), 2, u"posts of two: tubes a post");
  failures += expectInt(tubesPerPost(u"adjustable_posts_of_four"), 4, u"posts of four: tubes a post");
  // The beginning "adjustable_posts_of_" is not enough: the full keyword for two or four has to be
  // there.
  failures += expectInt(tubesPerPost(u"adjustable_posts_of_six"), -1, u"no posts of six");
  failures += expectInt(tubesPerPost(u"cake"), -1, u"no posts");
  return failures;
}

int testFixedAngleRowRacks() {
  int failures = checkTubesInRowsCases();
  const char16_t* rack = u"rack -30 ( 2 x 3\") -15 (3) 0 ( 1 x any_size )";
  // Without row groups: any_size, else the rack's size; every tube in row 0.
  double size = 0.05;
  // Starting from 0.05 shows that "any_size" overwrites the rack's size with 0, which
  // sizesCompatible takes as fitting any size.
  failures += expect(tubeSize(3, u"cake any_size", &size) == Ok && size == 0, u"any_size without rows");
  size = 0.05;
  // A return of 1 means that the description gives no size, and the caller's value must survive so
  // that it can serve as the fallback.
  failures += expect(tubeSize(3, u"cake -10 0 10", &size) == 1 && size == 0.05, u"the rack's size without rows");
  uint32_t row = 99;
  // Tube 17 lies far beyond the three angles but still belongs to row 0: without row groups the
  // text sets no limit on the tube index. The 99 shows that the row was written.
  failures += expect(rowIndexOfTube(u"-10 0 10", 17, &row) == Ok && row == 0, u"row 0 without rows");

  uint32_t rows = 0, first = 0;
  rowCounts(rack, &rows, &first);
  failures += expect(rows == 3 && first == 2, u"row counts");
  rowCounts(u"() (4) (5)", &rows, &first);
  // The empty "()" counts as a row, but the first tube count is taken from the next group that has
  // tubes: three rows, and 4 rather than 0.
  failures += expect(rows == 3 && first == 4, u"row counts after an empty row");
  rowCounts(u"cake", &rows, &first);
  // Both counts are at least 1 even when the text has no groups.
  failures += expect(rows == 1 && first == 1, u"row counts without rows");

  // The eleventh group is not read: its tubes keep the rack's size and
  // belong to no row.
  size = 0.05;
  // The first ten groups hold one tube each, tubes 0 to 9, so tube 10 is the first of the eleventh
  // group. Its 5 inch size must not be used.
  failures += expect(tubeSize(10, kElevenGroups, &size) == 1 && size == 0.05, u"eleventh group: size");
  failures += expectInt(rowIndexOfTube(kElevenGroups, 10, &row), 1, u"eleventh group: no row");
  rowCounts(kElevenGroups, &rows, &first);
  failures += expectInt(rows, 10, u"eleventh group: ten rows");

  double angles[kMaxTubeAngles];
  RowGroupInfo info;
  // The text "-15 (3)" gives row 1 its three tubes and its angle; the number before a '(' belongs
  // to the group that follows it.
  failures += expect(rowInfoAt(1, rack, &info, angles, kMaxTubeAngles) == Ok && info.count == 3 && info.rowAngle == -15,
                     u"row 1");
  failures += expectInt(rowInfoAt(3, rack, &info, angles, kMaxTubeAngles), 1, u"no row 3");
  failures += expectInt(rowInfoAt(10, kElevenGroups, &info, angles, kMaxTubeAngles), 1, u"no eleventh row");
  // Without row groups the whole angle list is row 0.
  failures += expect(
      rowInfoAt(0, u"fan -20 0 20", &info, angles, kMaxTubeAngles) == Ok && info.angleCount == 3 && angles[2] == 20,
      u"the angle list as row 0");
  // Without row groups the limit for the index is the length of the angle list, here 3, so index 3
  // is the first one refused.
  failures += expectInt(rowInfoAt(3, u"fan -20 0 20", &info, angles, kMaxTubeAngles), 1, u"no row 3 of a list");
  return failures;
}

int testAdjustableAngleRowRacks() {
  int failures = checkMatchingCases(adjustableAngleRowRacksCases());
  // The same rack in a layout, turned to heading 90: six upright tubes, two
  // a row, each row one group whose record its tubes share.
  U_val info = rackInfoOf(
      u"{[r105 {[partNumber r105] [vdl \"single_shot adjustable_row_angle (2) 0 (2) (2)\"] [numTubes 6]"
      u" [size 75000.2]}]}",
      u"[{[rack 1] [partNumber r105] [rackAngle [90 0 0]] [rackType banana]}]");
  U_array* rows = info.getMapZ()->arrayAtKey(1);
  if (expect(rows && rows->length() == 6, u"adjustable rows: six tube records")) return failures + 1;
  // The expected group of each tube, two tubes a row. The value times 2 is also the index of the
  // row's first tube, which the loop uses to find the record to compare with.
  const int32_t groups[] = {0, 0, 1, 1, 2, 2};
  for (uint32_t t = 0; t < 6; ++t) {
    U_map* tube = rows->valAtIndex(t).getMapZ();
    // The index becomes a single digit character, which holds as long as there are at most ten
    // tubes.
    std::u16string what = u"adjustable rows: tube " + std::u16string(1, char16_t(u'0' + t));
    // A turn about the vertical axis leaves an upright direction unchanged, so the heading of 90
    // does not show here and is checked through its own key on the next line.
    failures += expect(near(directionOf(tube), {0, 1, 0}), (what + u": upright").c_str());
    failures += expect(tube->valAtKey(S::rackHeading.get()) == U_val(90.0), (what + u": heading 90").c_str());
    failures += expect(tube->valAtKey(S::tube.get()) == U_val(int32_t(t)), (what + u": index").c_str());
    failures += expect(tube->valAtKey(S::rack.get()) == U_val(1), (what + u": rack").c_str());
    failures += expect(tube->symbolAtKey(S::rackType.get()) == U::internSymbol(u"banana"), (what + u": type").c_str());
    failures += expect(tube->symbolAtKey(S::compatiblePartType.get()) == S::single_shot.get(),
                       (what + u": single shots").c_str());
    failures += expectNear(tube->valAtKey(S::compatibleSizeMeters.get()).doublePermissiveZ(), 0.075, 1e-9,
                           (what + u": size").c_str());
    U_val group = tube->valAtKey(S::angleGroupRotationRec.get());
    // The checks below index into the group record, so a wrong length counts as a failure and
    // skips to the next tube.
    if (expectInt(group.length(), 4, (what + u": group record").c_str())) {
      ++failures;
      continue;
    }
    for (uint32_t k = 0; k < 3; ++k)
      failures += expect(group[U_val(int32_t(k))].isUndefined(), (what + u": group not fixed").c_str());
    failures += expectInt(angleGroupKind(group), 1, (what + u": row group").c_str());
    // Finds the first tube of the same row: tube 5 is in group 2, and 2 * 2 = 4 is where that row
    // starts.
    U_val first = rows->valAtIndex(uint32_t(groups[t] * 2)).getMapZ()->valAtKey(S::angleGroupRotationRec.get());
    // Compares the arrays' addresses and not their contents. Records not yet fixed may look the
    // same in every row, so equal contents would not prove that they are shared.
    failures += expect(group.getArrayZ() == first.getArrayZ(), (what + u": shares its row's record").c_str());
  }
  // One record a row.
  auto recordOf = [&](uint32_t t) {
    return rows->valAtIndex(t).getMapZ()->valAtKey(S::angleGroupRotationRec.get()).getArrayZ();
  };
  // The counterpart of the sharing check in the loop: all three pairs are compared, so no two rows
  // can hold the same record.
  failures += expect(recordOf(0) != recordOf(2) && recordOf(2) != recordOf(4) && recordOf(0) != recordOf(4),
                     u"adjustable rows: a record of its own for each row");
  // Fixing a group is seen by every tube of it, and by no other.
  setAngleGroupAngles(rows->valAtIndex(0).getMapZ()->valAtKey(S::angleGroupRotationRec.get()), 0.5, 0.25);
  double pitch = 0, roll = 0;
  // The angles were set through tube 0 and are read back through tube 1, which works because both
  // hold the same record. 0.5 and 0.25 are exact in binary, so == is enough. The group is fixed
  // after the loop because the loop expects every group to be still open.
  failures += expect(
      angleGroupAngles(rows->valAtIndex(1).getMapZ()->valAtKey(S::angleGroupRotationRec.get()), &pitch, &roll) == Ok &&
          pitch == 0.5 && roll == 0.25,
      u"a fixed group seen by its second tube");
  // A return of 1 means that the group has no angles yet. If the rows shared a record, tube 2
  // would now report those of row 0.
  failures += expectInt(
      angleGroupAngles(rows->valAtIndex(2).getMapZ()->valAtKey(S::angleGroupRotationRec.get()), &pitch, &roll), 1,
      u"the next row's group stays free");
  return failures;
}

int testAdjustablePostsOfTwo() {
  int failures = checkMatchingCases(adjustablePostsOfTwoCases());
  // Each post of a row is a group; an odd tube left over shares its group
  // with the next row's first post.
  const char16_t* posts = u"single_shot adjustable_posts_of_two (4) (3) (2)";
  // Row 0 (tubes 0 to 3) makes posts 0 and 1. In row 1, tubes 4 and 5 make post 2 and tube 6 is
  // left over and opens group 3. Tubes 7 and 8 of the last row join it, so group 3 has three
  // tubes, and a group can be larger than a post.
  const int32_t postGroups[] = {0, 0, 1, 1, 2, 2, 3, 3, 3};
  for (uint32_t t = 0; t < 9; ++t)
    failures += expectTube(posts, 9, t, {0, 1, 0}, postGroups[t], u"posts of two: group");
  return failures;
}

int testAdjustablePostsOfFour() { return checkMatchingCases(adjustablePostsOfFourCases()); }

int testPitchablePosts() { return checkMatchingCases(pitchablePostsCases()); }

int testPitchablePostsOnRotatedRack() { return checkMatchingCases(pitchablePostsOnRotatedRackCases()); }

int testAdjustableAngleRowRacksWithFannedTubes() {
  return checkMatchingCases(adjustableAngleRowRacksWithFannedTubesCases());
}

int testAdjustableAngleRowRacksWithFannedTubes2() {
  return checkMatchingCases(adjustableAngleRowRacksWithFannedTubes2Cases());
}

int testEvolved1() { return checkMatchingCases(evolved1Cases()); }

int testCakes() { return checkMatchingCases(cakesCases()); }

// ---- Rack descriptions and footprints --------------------------------------------------------

int testNextRowInfo() {
  int failures = checkRowGroupCases();
  RowGroupInfo info;
  // The text has three characters, so position 4 is already past its terminator. The position must
  // be checked against the length before a character is read.
  failures += expectInt(nextRowInfo(u"(3)", 4, &info, nullptr, 0), -1, u"past the end");
  // A null text gives -1, like a text without a group. The null buffer with capacity 0, used in
  // several calls here, asks for the group without its angles.
  failures += expectInt(nextRowInfo(nullptr, 0, &info, nullptr, 0), -1, u"no text");
  // any_size leaves the size at 0 with hasSize set, and says so.
  failures += expect(
      nextRowInfo(u"(6 x any_size)", 0, &info, nullptr, 0) >= 0 && info.hasSize && info.sizeKind == 1 && info.unit == 0,
      u"any_size");
  // The inch sign after the number selects unit 1; the bare 75 in the next check is taken as
  // millimetres, unit 2.
  failures +=
      expect(nextRowInfo(u"(6 x 3\")", 0, &info, nullptr, 0) >= 0 && info.sizeKind == 2 && info.unit == 1, u"inches");
  failures += expect(nextRowInfo(u"(6 x 75)", 0, &info, nullptr, 0) >= 0 && info.unit == 2, u"millimetres");

  // Angles beyond the buffer are counted, not kept.
  std::u16string text = u"(50 x 3\"";
  for (int i = 1; i <= 45; ++i) {
    // The blank is needed: a digit counts as the start of a number only after a blank or at the
    // start of the text.
    text += u" ";
    for (char c : std::to_string(i)) text += char16_t(c);
  }
  text += u")";
  // One element more than the capacity passed on. The last one, index 40, is preset to -999 and
  // must still hold it afterwards, which shows that the reader stops at the capacity.
  double angles[kMaxTubeAngles + 1];
  angles[kMaxTubeAngles] = -999;
  failures += expect(nextRowInfo(text.c_str(), 0, &info, angles, kMaxTubeAngles) > 0, u"45 angles: a group");
  // The count is that of the text, not of the buffer, so code looping over the angles must stop at
  // the smaller of angleCount and the capacity.
  failures += expectInt(info.angleCount, 45, u"45 angles: counted");
  // The angles run from 1 to 45, so index 39, the last that fits, holds 40.
  failures += testReal(angles[39], 40, u"45 angles: the 40th kept");
  failures += testReal(angles[kMaxTubeAngles], -999, u"45 angles: nothing written beyond the buffer");

  uint32_t stored = 0;
  // The '-' in "my-rack" stands before a letter and starts no number. Repeated values count one by
  // one, which gives seven, although three are stored.
  failures += expectInt(readAngleList(u"my-rack -60 -60 -30 0 30 60 60", angles, 3, &stored), 7, u"angle list");
  failures += expect(stored == 3 && angles[2] == -30, u"angle list: the first three stored");
  // The 1 in "a1" follows a letter and is skipped, but a '-' directly before a digit starts a
  // number even after a letter, so "b-2" gives -2. A letter after the digits ends the number, so
  // "3x" gives 3.
  failures += expectInt(readAngleList(u"a1 b-2 3x 4", angles, 10, &stored), 3, u"\"a1\" holds no number");
  failures += expect(angles[0] == -2 && angles[1] == 3 && angles[2] == 4, u"angles after letters");

  // A description with eleven row groups: the tubes of the eleventh point
  // straight up.
  U_dvec3 d;
  int32_t group = -1;
  // With 12 tubes, tube 10 exists although its group is not read, so the call succeeds instead of
  // returning 1.
  failures += expectInt(tubeDirection(10, kElevenGroups, 12, &d, &group), Ok, u"eleventh group: a tube");
  // The eleventh group gives a row angle of 40 and tube angles of 30, so an upright tube shows
  // that none of them was used.
  failures += expect(near(d, {0, 1, 0}), u"eleventh group: upright");
  return failures;
}

int testRackDimensions() { return checkRackDimensionCases(); }

int testGapFinder() { return checkGapFinderSteps(); }

// ---- Tube geometry ------------------------------------------------------------------------------

int testAtan2() {
  // The arctangent's conventions the solvers rely on, and differences taken
  // into (-180, 180].
  int failures = expectNear(std::atan2(1.0, 0.0) / kDeg, 90, 1e-9, u"atan2(1, 0)");
  // The upper end of the range: with y = +0 and a negative x the result is +180 and not -180.
  failures += expectNear(std::atan2(0.0, -1.0) / kDeg, 180, 1e-9, u"atan2(0, -1)");
  // Just below the negative x axis the angle is about -179.994, so a tiny change of sign in y
  // moves the result by almost 360 degrees. That jump is why differences of angles are brought
  // back into range.
  failures += expectNear(std::atan2(-0.0001, -1.0) / kDeg, -180, 0.01, u"atan2(-0.0001, -1)");
  double above = std::atan2(0.0001, 1.0), below = std::atan2(-0.0001, 1.0);
  // Either side of the positive x axis the angle is about 0.0057 degrees with the sign of y, so
  // there is no jump here.
  failures += expect(above > 0 && above / kDeg < 0.01, u"atan2(0.0001, 1) is close to +0");
  failures += expect(below < 0 && below / kDeg > -0.01, u"atan2(-0.0001, 1) is close to -0");
  struct Case {
    double in, out;  // multiples of pi
  };
  // The range leaves out -pi and includes pi, so -1 becomes 1 while 1 stays. Outside it a full
  // turn of 2 is added or taken away: 1.5 - 2 = -0.5 and -1.5 + 2 = 0.5. Values already inside
  // come back unchanged.
  const Case cases[] = {{0, 0}, {1, 1}, {-1, 1}, {1.5, -0.5}, {-1.5, 0.5}, {0.25, 0.25}, {-0.75, -0.75}};
  for (const Case& c : cases)
    failures += expectNear(normaliseRadians(c.in * kPi), c.out * kPi, 1e-12, u"a difference into (-pi, pi]");
  return failures;
}

int testPostMultipliedRollRadiansThatMakesDirectionsNearlyEqual() { return checkRollCases(); }

int testPostMultipliedPitchRadiansThatMakesDirectionsNearlyEqual() { return checkPitchCases(); }

int testPreMultipliedPitchRadiansThatMakesDirectionsNearlyEqual() { return checkPreMultipliedPitchCases(); }

int testApplyAngleGroupAdjustment() { return checkAngleGroupAdjustmentCases(); }

}  // namespace Vey_rackFunctions
