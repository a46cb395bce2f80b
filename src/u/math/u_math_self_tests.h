// The built-in self-tests of U_math: scalar helpers, geometric tests and
// intersections, cameras, and orientations from and to angles. Each answers
// 0 when every check held, else the number of checks that failed, having
// logged each.
#pragma once

#include "u/math/u_math.h"

namespace U_math {

int testInterp();
int testLineSegmentIntersectsLineSegmentOrEndPoint();
int testDistanceToLineSegment();
int testPointInTriangleOrOnEdge();
int testHeightOnPlane();
int testInCircle();
int testPositionAtOffsetByDeltaPoints();
int testRayFromCameraAndViewportPos();
int testRayTriangleIntersection();
int testRayPlaneIntersection();
int testHprSingleAxisNon90DegreeRotations();
int testHprSingleAxis90DegreeRotations();
int testPanTiltSpinSingleAxis90DegreeRotations();
int testHprTwoAxisRotationsAvoiding90DegreeRoll();
int testHprMonteCarloAvoiding90DegreeRoll();
int testHeadingPitchDegreesFromRotatedZUnitVector();
int testHprRotationOrderMonteCarlo();
int testPinTiltSpinSimplifiedMathMonteCarlo();
int testHprMonteCarloWith90DegreeRoll();
int testIsNaNAndFinite();
int testDiv();
int testPanTiltRadiansFromDirection();
int testPitchRollDegreesFromDirection();

}  // namespace U_math
