// Angle texts: the short graphics table cells and the site layout show for
// a stored orientation ("\\ 20°", "F 20°", "H 300°"), the angle notations of
// imported product lists and firing-system files (".05dF", "80-90-100",
// "L 10   20 30"), degree labels, and writing an orientation into a row.
//
// Stored angles are pan, tilt and spin in degrees, up 0 and left 90
// (positive leans left, negative right); a display format code (1 to 4, see
// U_string::AngleFormat) only changes how the numbers are shown. Rounding is
// floor(x + 0.5) as a 32-bit integer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

namespace Vey_functions {

// An angle as Galaxis files write it: a number, or a number, "d" and an
// optional "F" (forward, negative) or other letter. 1 (out untouched) for
// anything else or 50 or more characters before the "d".
int angleFromGalaxisAngle(double* out, const char16_t* text);

// The graphic of one leaning angle: a backslash (positive), "|" (0) or "/"
// (negative) by the stored angle, a blank, the number in the display format
// and "°". Undefined for an angle that rounds to 0 when blankWhenZero.
U_val angleGraphicsFromStandardAngleRoll(double angle, int format, bool blankWhenZero);
// The graphic of a [pan tilt spin] value: "H" and the heading for a pan
// alone, the roll graphic of the spin, the tilt's graphic with "F" and "B"
// for a tilt alone, else the three numbers. A value that is not three
// numbers shows as an angle of 0.
U_val angleGraphicsHprFromStandardAngle(const U_val& value, int format, bool blankWhenZero);

// "80-90-100" becomes "80 90 100" in place: Ok. A text that is empty, holds
// anything but digits and '-', or fewer than two runs of digits is left
// alone: 1.
int convertAnglesSeparatedByDashesToAnglesSeparatedBySpacesZ(char16_t* text);
// How many numbers the angles text lists.
int countAngles(const char16_t* text);
// New text: the angle of item index (from 0) of count items, from a list of
// numbers (display form of the signed real, "-20.0") or of graphics.
U_array* newAngleStringFromNthAngle(int index, int count, const char16_t* text);

// Writes "%d°" of the row's pan (pan true) or of its tilt (negated, in the
// display format) into buffer; Ok, or 1 (buffer untouched) for a tilt that
// rounds to 0 when skipZeroTilt.
int formatAngleDegrees(char16_t* buffer, size_t capacity, U_map* row, bool pan, int format, bool skipZeroTilt);

// pan, tilt and spin of the row from x, y and z; a zero (or NaN) component is
// written as undefined.
void setPanTiltSpinInRow(const U_dvec3& point, U_map* row);

// Between the stored convention and one measuring from the right horizontal
// (0 right, 90 up, 180 left). Both answer in (-180, 180].
double standardFromRight0Up90(double angle);
double right0Up90FromStandard(double angle);

}  // namespace Vey_functions
