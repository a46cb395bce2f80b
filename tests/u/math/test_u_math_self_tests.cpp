// The built-in self-tests of the scalar helpers, geometry, cameras and
// orientations are registered and pass.
#include "self_test_table.h"
#include "u/math/u_math_self_tests.h"

// Pairs the name of each self-test with a pointer to it and hands the whole table to
// checkSelfTests, so nothing runs while the table is being built. The two halves of a row are tied
// together by hand: the compiler rejects a function that was renamed or removed, but it accepts a
// text that names another function or is misspelt. Keep the text equal to the qualified function
// name followed by "()", as in u"U_math::testDiv()" beside U_math::testDiv. The array takes its
// length from its rows, so a new self-test needs one more row here and no count to change.
TEST_CASE("U_math's built-in self-tests are registered and pass", "[u_math][self_tests]") {
  // clang-format off
  const SelfTestEntry table[] = {
      {u"U_math::testInterp()", U_math::testInterp},
      {u"U_math::testLineSegmentIntersectsLineSegmentOrEndPoint()", U_math::testLineSegmentIntersectsLineSegmentOrEndPoint},
      {u"U_math::testDistanceToLineSegment()", U_math::testDistanceToLineSegment},
      {u"U_math::testPointInTriangleOrOnEdge()", U_math::testPointInTriangleOrOnEdge},
      {u"U_math::testHeightOnPlane()", U_math::testHeightOnPlane},
      {u"U_math::testInCircle()", U_math::testInCircle},
      {u"U_math::testPositionAtOffsetByDeltaPoints()", U_math::testPositionAtOffsetByDeltaPoints},
      {u"U_math::testRayFromCameraAndViewportPos()", U_math::testRayFromCameraAndViewportPos},
      {u"U_math::testRayTriangleIntersection()", U_math::testRayTriangleIntersection},
      {u"U_math::testRayPlaneIntersection()", U_math::testRayPlaneIntersection},
      {u"U_math::testHprSingleAxisNon90DegreeRotations()", U_math::testHprSingleAxisNon90DegreeRotations},
      {u"U_math::testHprSingleAxis90DegreeRotations()", U_math::testHprSingleAxis90DegreeRotations},
      {u"U_math::testPanTiltSpinSingleAxis90DegreeRotations()", U_math::testPanTiltSpinSingleAxis90DegreeRotations},
      {u"U_math::testHprTwoAxisRotationsAvoiding90DegreeRoll()", U_math::testHprTwoAxisRotationsAvoiding90DegreeRoll},
      {u"U_math::testHprMonteCarloAvoiding90DegreeRoll()", U_math::testHprMonteCarloAvoiding90DegreeRoll},
      {u"U_math::testHeadingPitchDegreesFromRotatedZUnitVector()", U_math::testHeadingPitchDegreesFromRotatedZUnitVector},
      {u"U_math::testHprRotationOrderMonteCarlo()", U_math::testHprRotationOrderMonteCarlo},
      {u"U_math::testPinTiltSpinSimplifiedMathMonteCarlo()", U_math::testPinTiltSpinSimplifiedMathMonteCarlo},
      {u"U_math::testHprMonteCarloWith90DegreeRoll()", U_math::testHprMonteCarloWith90DegreeRoll},
      {u"U_math::testIsNaNAndFinite()", U_math::testIsNaNAndFinite},
      {u"U_math::testDiv()", U_math::testDiv},
      {u"U_math::testPanTiltRadiansFromDirection()", U_math::testPanTiltRadiansFromDirection},
      {u"U_math::testPitchRollDegreesFromDirection()", U_math::testPitchRollDegreesFromDirection},
  };
  // clang-format on
  checkSelfTests(table);
}
