// The built-in self-tests of matching events to racks, rack footprints and
// tube geometry, in their run order.
#pragma once

namespace Vey_rackFunctions {

// Declares the self-test entry points as free functions that take no arguments and each return an
// int, so a caller can run them one by one and read each result separately. The signatures pass no
// data from one test to the next, so a test that needs racks, events or directions has to build or
// find them itself.
int testBasics();
int testIncompatibleTubes();
int testIncompatibleTubes2();
int testTiltingRacks();
int testRotatingAndTiltingRacks();
int testFannedOutTubes();
int testFanRacksLast();
int testFanRacksAfterRotatedStraightRacksAndRackType();
int testFanRacksMatchingPitchAndFixedAngleAndPartType();
int testAdjustableTubeRacks();
int testFixedAngleRowRacks();
int testAdjustableAngleRowRacks();
int testAdjustablePostsOfTwo();
int testAdjustablePostsOfFour();
int testPitchablePosts();
int testPitchablePostsOnRotatedRack();
int testAdjustableAngleRowRacksWithFannedTubes();
int testAdjustableAngleRowRacksWithFannedTubes2();
int testEvolved1();
int testCakes();
int testNextRowInfo();
int testRackDimensions();
int testGapFinder();
int testAtan2();
int testPostMultipliedRollRadiansThatMakesDirectionsNearlyEqual();
int testPostMultipliedPitchRadiansThatMakesDirectionsNearlyEqual();
int testPreMultipliedPitchRadiansThatMakesDirectionsNearlyEqual();
int testApplyAngleGroupAdjustment();

}  // namespace Vey_rackFunctions
