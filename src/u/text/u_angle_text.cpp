// Angles between the four display formats that users choose per show and the
// internal format 2 (left 90, up 0, right -90).
//
// Format 1 is an elevation above the horizontal whose sign tells the side
// (right positive, left negative), so it alone cannot say on which side an
// exact horizontal lies, except through the sign of zero: the left horizontal
// is -0. The conversions here keep that sign, so every exact direction, the
// horizontals included, converts to format 1 and back to where it started.
#include <algorithm>
#include <cmath>

#include "u/math/u_math.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"

namespace U_string {

namespace {

struct FormatName {
  int code;
  const char16_t* symbolName;
};

constexpr FormatName kFormatNames[] = {
    {AngleFormatLeftMinus0Up90Right0, u"angleFormatLeftMinus0Up90Right0"},
    {AngleFormatLeft90Up0RightMinus90, u"angleFormatLeft90Up0RightMinus90"},
    {AngleFormatLeftMinus90Up0Right90, u"angleFormatLeftMinus90Up0Right90"},
    {AngleFormatLeft0Up90Right180, u"angleFormatLeft0Up90Right180"},
};

bool isFormat(int code) { return code >= AngleFormatLeftMinus0Up90Right0 && code <= AngleFormatLeft0Up90Right180; }

double w180(double a) { return U_math::wrapDegrees180(a); }
double w360(double a) { return U_math::wrapDegrees360(a); }

// Mirrors an angle at the horizontal into [-90, 90]. It is wrapped first, so
// an angle that went round more than once folds like its wrapped value.
double fold(double a) {
  a = w180(a);
  if (a > 90) return std::min(180 - a, 90.0);
  if (a < -90) return std::max(-180 - a, -90.0);
  return a;
}

// Format 1 from a folded angle of format 2 or 3. Straight up has no side and
// reads 90; the horizontals keep theirs (right 0, left -0).
double elevationFromInternal(double b) {
  if (b == 0) return 90;
  return b > 0 ? -(90 - b) : b + 90;
}
double elevationFromFormat3(double a) {
  if (a == 0) return 90;
  return a > 0 ? 90 - a : -(a + 90);
}

// From format 1: the side is the sign, a zero's sign included.
bool onRightSide(double elevation) { return !std::signbit(elevation); }

double fromElevation(double a, int toCode) {
  const bool right = onRightSide(a);
  switch (toCode) {
    case AngleFormatLeft90Up0RightMinus90: return right ? a - 90 : a + 90;
    case AngleFormatLeftMinus90Up0Right90: return right ? 90 - a : -(a + 90);
    default: return right ? w360(180 - a) : w360(-a);
  }
}

double toElevation(double a, int fromCode) {
  switch (fromCode) {
    case AngleFormatLeft90Up0RightMinus90: return elevationFromInternal(fold(a));
    case AngleFormatLeftMinus90Up0Right90: return elevationFromFormat3(fold(a));
    default: return elevationFromInternal(fold(w180(90 - a)));
  }
}

// Between formats 2, 3 and 4.
double betweenPlainFormats(double a, int fromCode, int toCode) {
  if (toCode == AngleFormatLeft0Up90Right180)
    return fromCode == AngleFormatLeft90Up0RightMinus90 ? w360(90 - a) : w360(a + 90);
  if (fromCode == AngleFormatLeft0Up90Right180)
    return toCode == AngleFormatLeft90Up0RightMinus90 ? w180(90 - a) : w180(a - 90);
  return w180(-a);
}

// Only format 1 gives the sign of zero a meaning; elsewhere -0 would print
// as "-0.0".
double withoutNegativeZero(double a) { return a + 0.0; }

}  // namespace

int angleFormatFromSymbol(int* code, const U_val& symbol) {
  if (!symbol.isSymbol()) return 1;
  for (const FormatName& f : kFormatNames) {
    if (symbol.u_.sym != U::internSymbol(f.symbolName)) continue;
    *code = f.code;
    return Ok;
  }
  return 1;
}

double convertAngleFromFormat(double angle, int code) {
  switch (code) {
    case AngleFormatNone:
    case AngleFormatLeft90Up0RightMinus90: return angle;
    case AngleFormatLeftMinus0Up90Right0:
      return withoutNegativeZero(fromElevation(fold(angle), AngleFormatLeft90Up0RightMinus90));
    case AngleFormatLeft0Up90Right180: return withoutNegativeZero(w180(90 - angle));
    default: return withoutNegativeZero(w180(-angle));
  }
}

double convertAngle(double angle, int fromCode, int toCode) {
  if (fromCode == toCode || !isFormat(fromCode) || !isFormat(toCode)) return angle;
  if (toCode == AngleFormatLeftMinus0Up90Right0) return toElevation(angle, fromCode);
  if (fromCode == AngleFormatLeftMinus0Up90Right0) return withoutNegativeZero(fromElevation(angle, toCode));
  return withoutNegativeZero(betweenPlainFormats(angle, fromCode, toCode));
}

}  // namespace U_string
