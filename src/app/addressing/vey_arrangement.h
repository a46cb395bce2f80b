// Arrangement and pose geometry of positions and items: one item of an
// arrangement (circle, square, line, grid, expand and contract, aligned,
// facing, oriented, rotated, straightened), turning and aiming
// orientations, ordering points along their longest span, moving items
// rigidly with a dragged parent, frames, the grid steps of letter patterns
// and the periodic curves of fan patterns.
//
// World coordinates are metres with y up; orientations are heading, pitch
// and roll in degrees held in a U_dvec3 (x heading, y pitch, z roll).
// Nothing here keeps state.
#pragma once

#include <cstdint>
#include <vector>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

namespace Vey_functions {

// The arrangement codes of the option keywords (none is the circle).
enum ArrangeShape {
  ArrangeCircle = 1,
  ArrangeSquare = 2,
  ArrangeLine = 3,
  ArrangeGrid = 4,
  ArrangeScale = 5,
  ArrangeAlignHeights = 6,
  ArrangeFacingNext = 8,
  ArrangeFacingCenter = 9,
  ArrangeFacingThisPoint = 10,
  ArrangeFacingThisPointInParallel = 11,
  ArrangeOrientVertically = 12,
  ArrangeOrientFlat = 13,
  ArrangeResetOrientation = 14,
  ArrangeAlignOrientations = 15,
  ArrangeRotateLeft = 16,
  ArrangeRotateRight = 17,
  ArrangeRotateLeft90 = 18,
  ArrangeRotateRight90 = 19,
  ArrangeRotateSlightlyTowardView = 20,
  ArrangeRotateToFaceView = 21,
  ArrangeRotateToFaceViewOrthographically = 22,
  ArrangeLayFlat = 23,
  ArrangeStraighten = 24,
};

// The code of an option keyword (:square, :expand ...); the circle for none
// (a null symbol) and 0 for a keyword that arranges nothing.
int arrangeShapeFromOption(U_symbol* option);

// One item of an arrangement: item i of n, the shape code, the centre C
// and size s, the item's position and orientation (updated in place). The
// further points by shape: previous and next are the neighbours in ring
// order (:facingNext) or the two end points of the span (:straighten);
// reference is the items' centre (:facingThisPointInParallel) or the
// triple to copy (:alignOrientations, as heading, pitch, roll); the
// facing-this-point and the view shapes face the centre C; rank is the
// item's place along the span (:straighten). Always Ok.
int arrangedPositionPose(int32_t i, int32_t n, int shape, const U_dvec3& centre, double size, U_dvec3* position,
                         U_dvec3* hpr, const U_dvec3& previous, const U_dvec3& next, const U_dvec3& reference,
                         int32_t rank);

// Turns the orientation about its own up axis by the angle, rounded.
void rotateHprAboutSideAxis(U_dvec3* hpr, double degrees);
// Turns the item at the position towards the target (horizontally), keeping
// it standing or lying as it was; rounded.
void aimHprTowards(U_dvec3* hpr, const U_dvec3& position, const U_dvec3& target);

// The points (rows with coordinates, or arrays of three numbers) ordered
// along the line through the two farthest apart: the end points, each
// point's rank along the span and the largest distance from the line
// relative to the span (0 for a span of 1e-6 or less). Any output may be
// null. 1 for an empty input or one that is neither.
int orderAlongLongestSpan(const U_val& input, U_dvec3* a, U_dvec3* b, std::vector<int32_t>* ranks, double* deviation);

// A pose (position and rotation) moved rigidly with a parent whose pose
// changes from (p0, r0) to (p1, r1).
void dragWorldPosOriLocal(U_dvec3* position, U_fori* rotation, const U_dvec3& p0, const U_fori& r0, const U_dvec3& p1,
                          const U_fori& r1);
// The same for a pose local to the frame (f0, g0), given back in the frame
// (f1, g1).
void dragWorldPosOri(U_dvec3* position, U_fori* rotation, const U_dvec3& f0, const U_fori& g0, const U_dvec3& p0,
                     const U_fori& r0, const U_dvec3& p1, const U_fori& r1, const U_dvec3& f1, const U_fori& g1);
// A world position and rotation (either may be null) relative to the frame.
void toFrameOf(U_dvec3* position, U_fori* rotation, const U_dvec3& framePosition, const U_fori& frameRotation);

// The grid steps of a letter-pattern coordinate v in a grid of extent w:
// height steps 0 to 7, depth steps 0 to 4 (0 outside those).
int32_t letterHeightStep(double v, double w);
int32_t letterDepthStep(double v, double w);

// Period 2π, the sign of x: the triangle rises to 1 at π/2 and falls to -1
// at 3π/2; the sawtooth rises to 1 at π, then from -1 back to 0.
double triangleWave(double x);
double sawtoothWave(double x);

// Built-in self-test of dragging a pose with its parent.
int testDragWorldPosOri();

}  // namespace Vey_functions
