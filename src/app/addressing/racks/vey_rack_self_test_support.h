// The cases the rack self-tests run, kept once for the built-in self-tests
// and the unit tests: racks offered and events to match with the racks the
// matching must open, and the checkers that run a table of cases and count
// the checks that failed (each failure logs its case and values).
#pragma once

#include <cstdint>
#include <vector>

#include "u/value/u_val.h"

namespace Vey_rackSelfTests {

// ---- Matching events to racks ----------------------------------------------------------------

// A rack part offered to the matching. The description is written as the
// value reader reads it inside double quotes.
struct RackPart {
  const char16_t* partNumber;
  const char16_t* vdl;
  int32_t tubes;
  double sizeMm = 75;  // 0: no size
  const char16_t* rackType = nullptr;
};

inline constexpr double kNoAngle = 1e9;  // an event without pan and tilt

// An event at pos1 of one of the effect parts of effectParts().
struct EventRow {
  const char16_t* part;
  int32_t time;
  double pan = kNoAngle, tilt = kNoAngle;
  const char16_t* rackType = nullptr;
};

struct MatchingCase {
  const char16_t* name;
  std::vector<RackPart> racks;
  std::vector<EventRow> events;
  int32_t newRacks;
  int32_t unmatched;
  std::vector<const char16_t*> angles;  // rackAngle of the new racks in order; nullptr: none
  std::vector<const char16_t*> parts;   // partNumber of the new racks in order; empty: not checked
};

struct MatchingOutcome {
  U_val racks;  // the new rack rows
  int32_t unmatched = -1;
  U_val unmatchedRows;
};

// p110 a 75 mm single shot, p100 a 75 mm shell, p101 a shell without size,
// p102 a 50 mm comet, p120 a 75 mm cake.
U_val effectParts();
// The five standard events: p110 at 1000 (0, 0), 1010 (0, 30), 1020 (0, 30),
// 1020 (0, -30) and p100 at 1030 without pan and tilt.
const std::vector<EventRow>& standardEvents();
MatchingOutcome matchEvents(const std::vector<RackPart>& racks, const std::vector<EventRow>& events);
// The failed checks of the case (counts, unmatched rows, angles, parts).
int checkMatchingCase(const MatchingCase& c);
int checkMatchingCases(const std::vector<MatchingCase>& cases);

// The matching tables, one per self-test.
const std::vector<MatchingCase>& basicsCases();
const std::vector<MatchingCase>& incompatibleTubesCases();
const std::vector<MatchingCase>& incompatibleTubes2Cases();
const std::vector<MatchingCase>& tiltingRacksCases();
const std::vector<MatchingCase>& rotatingAndTiltingRacksCases();
const std::vector<MatchingCase>& fanRacksAfterRotatedStraightRacksCases();
const std::vector<MatchingCase>& adjustableAngleRowRacksCases();
const std::vector<MatchingCase>& adjustablePostsOfTwoCases();
const std::vector<MatchingCase>& adjustablePostsOfFourCases();
const std::vector<MatchingCase>& pitchablePostsCases();
const std::vector<MatchingCase>& pitchablePostsOnRotatedRackCases();
const std::vector<MatchingCase>& adjustableAngleRowRacksWithFannedTubesCases();
const std::vector<MatchingCase>& adjustableAngleRowRacksWithFannedTubes2Cases();
const std::vector<MatchingCase>& evolved1Cases();
const std::vector<MatchingCase>& cakesCases();

// ---- Rack descriptions, footprints and tube geometry -----------------------------------------

// The row groups of the descriptions, each then the empty record at the end.
int checkRowGroupCases();
// Widths and lengths of rack parts; untrusted tube counts size nothing.
int checkRackDimensionCases();
// The reservation sequence of one rack line.
int checkGapFinderSteps();
// Tube sizes and row indexes of a rack of fixed row angles.
int checkTubesInRowsCases();
// Fanned, level and fixed-angle descriptions, and the part types racks take.
int checkFanAndPartTypeCases();
// The group adjustments and the pitch, roll and pre-multiplied pitch solvers.
int checkAngleGroupAdjustmentCases();
int checkPitchCases();
int checkRollCases();
int checkPreMultipliedPitchCases();

// The tube records newRackInfoFromRows gives for the layout rows and parts
// (both written for the value reader).
U_val rackInfoOf(const char16_t* parts, const char16_t* layout);

}  // namespace Vey_rackSelfTests
