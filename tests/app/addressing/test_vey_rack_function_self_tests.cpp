// The rack self-tests: all of them registered under their catalogue names,
// in catalogue order, passing; and a case given a wrong expectation makes
// its self-test fail under its name, the failed check naming the case.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/addressing/racks/vey_rack_function_self_tests.h"
#include "app/addressing/racks/vey_rack_self_test_support.h"
#include "self_test_registry.h"
#include "u/base/u_log.h"
#include "u/self_test_table.h"
#include "u/text/u_test_runners.h"

using namespace Vey_rackFunctions;

TEST_CASE("Built-in self-tests of racks", "[selfTests]") {
  // The names are lookup keys for catalogueIndex below, so scope and parentheses are part of them.
  // A new self-test has to be entered at its catalogue place, not at the end.
  static const SelfTestEntry kTests[] = {
      {u"Vey_rackFunctions::testBasics()", &testBasics},
      {u"Vey_rackFunctions::testIncompatibleTubes()", &testIncompatibleTubes},
      {u"Vey_rackFunctions::testIncompatibleTubes2()", &testIncompatibleTubes2},
      {u"Vey_rackFunctions::testTiltingRacks()", &testTiltingRacks},
      {u"Vey_rackFunctions::testRotatingAndTiltingRacks()", &testRotatingAndTiltingRacks},
      {u"Vey_rackFunctions::testFannedOutTubes()", &testFannedOutTubes},
      {u"Vey_rackFunctions::testFanRacksLast()", &testFanRacksLast},
      {u"Vey_rackFunctions::testFanRacksAfterRotatedStraightRacksAndRackType()",
       &testFanRacksAfterRotatedStraightRacksAndRackType},
      {u"Vey_rackFunctions::testFanRacksMatchingPitchAndFixedAngleAndPartType()",
       &testFanRacksMatchingPitchAndFixedAngleAndPartType},
      {u"Vey_rackFunctions::testAdjustableTubeRacks()", &testAdjustableTubeRacks},
      {u"Vey_rackFunctions::testFixedAngleRowRacks()", &testFixedAngleRowRacks},
      {u"Vey_rackFunctions::testAdjustableAngleRowRacks()", &testAdjustableAngleRowRacks},
      {u"Vey_rackFunctions::testAdjustablePostsOfTwo()", &testAdjustablePostsOfTwo},
      {u"Vey_rackFunctions::testAdjustablePostsOfFour()", &testAdjustablePostsOfFour},
      {u"Vey_rackFunctions::testPitchablePosts()", &testPitchablePosts},
      {u"Vey_rackFunctions::testPitchablePostsOnRotatedRack()", &testPitchablePostsOnRotatedRack},
      {u"Vey_rackFunctions::testAdjustableAngleRowRacksWithFannedTubes()", &testAdjustableAngleRowRacksWithFannedTubes},
      {u"Vey_rackFunctions::testAdjustableAngleRowRacksWithFannedTubes2()",
       &testAdjustableAngleRowRacksWithFannedTubes2},
      {u"Vey_rackFunctions::testEvolved1()", &testEvolved1},
      {u"Vey_rackFunctions::testCakes()", &testCakes},
      {u"Vey_rackFunctions::testNextRowInfo()", &testNextRowInfo},
      {u"Vey_rackFunctions::testRackDimensions()", &testRackDimensions},
      {u"Vey_rackFunctions::testGapFinder()", &testGapFinder},
      {u"Vey_rackFunctions::testAtan2()", &testAtan2},
      {u"Vey_rackFunctions::testPostMultipliedRollRadiansThatMakesDirectionsNearlyEqual()",
       &testPostMultipliedRollRadiansThatMakesDirectionsNearlyEqual},
      {u"Vey_rackFunctions::testPostMultipliedPitchRadiansThatMakesDirectionsNearlyEqual()",
       &testPostMultipliedPitchRadiansThatMakesDirectionsNearlyEqual},
      {u"Vey_rackFunctions::testPreMultipliedPitchRadiansThatMakesDirectionsNearlyEqual()",
       &testPreMultipliedPitchRadiansThatMakesDirectionsNearlyEqual},
      {u"Vey_rackFunctions::testApplyAngleGroupAdjustment()", &testApplyAngleGroupAdjustment},
  };
  checkSelfTests(kTests);
  // The table is the catalogue's run order, one after the other.
  for (size_t i = 1; i < std::size(kTests); ++i) {
    INFO(u8(kTests[i].name));
    // Each entry must follow its predecessor directly, so a swapped pair fails and so does an
    // entry left out in the middle. With indices 7, 8, 9, dropping the middle one compares 9 with
    // 7 + 1. The loop starts at 1 because the first entry has no predecessor.
    CHECK(U_unitTest::catalogueIndex(kTests[i].name) == U_unitTest::catalogueIndex(kTests[i - 1].name) + 1);
  }
}

namespace {

using namespace Vey_rackSelfTests;

// The first basic case as the table holds it, and with one more rack
// expected than the matching opens.
int basicsAsTabled() { return checkMatchingCases({basicsCases()[0]}); }
// The case is copied before it is changed, so the shared table keeps its right expectation for the
// other tests. These helpers are plain functions without parameters because U_unitTest is handed a
// function to run.
int basicsExpectingOneRackMore() {
  MatchingCase wrong = basicsCases()[0];
  ++wrong.newRacks;
  return checkMatchingCases({wrong});
}
// Swapping two expected parts leaves the number of racks as it was, so just the order is wrong.
// The case must list at least two different parts for this to fail.
int cakesWithWrongParts() {
  MatchingCase wrong = cakesCases()[0];
  std::swap(wrong.parts[0], wrong.parts[1]);
  return checkMatchingCases({wrong});
}

// The full run over the given registrations alone, its log captured.
std::string runAlone(const std::vector<U_unitTest*>& tests) {
  // The registry holds just the given tests during the run, which is why the totals in the log can
  // be checked as exact numbers.
  return withRegistry(tests, [] { U::runSelfTests(true); });
}

}  // namespace

// Catch runs the test case anew for each section, so every section builds its own test object and
// log. The first section is the control: it shows that the unchanged case passes, so the failures
// below come from the altered expectation.
TEST_CASE("a rack self-test with a wrong expectation fails under its name", "[addressing][racks]") {
  SECTION("the case as tabled passes") {
    // The object carries the catalogue name but runs the local function. It is passed by pointer
    // and must outlive the run, which a local variable of the section does.
    U_unitTest basics(0, u"Vey_rackFunctions::testBasics()", &basicsAsTabled);
    std::string log = runAlone({&basics});
    // The blank in front and the line break behind pin the whole name, so a longer name with the
    // same beginning would not match.
    CHECK(log.find(" PASS Vey_rackFunctions::testBasics()\n") != std::string::npos);
    CHECK(log.find("All tests passed (1).") != std::string::npos);
  }
  SECTION("a wrong count of new racks") {
    U_unitTest basics(0, u"Vey_rackFunctions::testBasics()", &basicsExpectingOneRackMore);
    std::string log = runAlone({&basics});
    INFO(log);
    CHECK(log.find(" fail Vey_rackFunctions::testBasics()\n") != std::string::npos);
    // A failing status alone could have another cause. The message has to give the case's name and
    // the field that was changed, here the count of new racks.
    CHECK(log.find("a shell without size: new racks") != std::string::npos);
    CHECK(log.find("Tests failed (1/1).") != std::string::npos);
  }
  SECTION("racks expected in the wrong order") {
    U_unitTest cakes(0, u"Vey_rackFunctions::testCakes()", &cakesWithWrongParts);
    std::string log = runAlone({&cakes});
    INFO(log);
    CHECK(log.find(" fail Vey_rackFunctions::testCakes()\n") != std::string::npos);
    // Rack 0 is the first of the two swapped entries, so the order check already fails there. The
    // text before the second colon is the name of the case.
    CHECK(log.find("cake racks come first: part of rack 0: r104") != std::string::npos);
  }
}
