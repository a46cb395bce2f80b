// Typed lengths: whole microns plus a tenth naming the unit the user typed,
// read from texts such as 3", "100mm", "2m" or "10ft" and written back in
// that unit.
#include <cmath>

#include "k/text/k_number_text.h"
#include "u/math/u_math_scalar.h"
#include "u/text/u_char.h"
#include "u/text/u_short_text.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"

namespace K_string {

namespace {

// Indexed by unit - 1. The tenth is added to a whole number of microns, so one double carries both
// length and unit: 3" is 76200.1 and 10ft is 3048000.4.
constexpr double kUnitTenths[] = {0.1, 0.2, 0.3, 0.4};  // units 1 to 4
constexpr double kMetersPerInch = 0.0254;
constexpr double kMetersPerFoot = 0.30479999999999996;  // 12 × 0.0254 in reals
constexpr size_t kWorkUnits = 32;

// True when part occurs anywhere in text, so spaces or other characters around a unit do not
// matter. The inner loop cannot pass the end of text, whose terminator never equals a non-zero
// unit of part.
bool holds(const char16_t* text, const char16_t* part) {
  for (; *text; ++text) {
    size_t i = 0;
    while (part[i] && text[i] == part[i]) ++i;
    if (!part[i]) return true;
  }
  return false;
}

// The unit a rest of text names, and metres per typed unit; 0 for none.
int unitOfRest(const char16_t* rest, double* metersPerUnit) {
  if (holds(rest, u"\"")) return *metersPerUnit = kMetersPerInch, UnitInches;
  // Millimetres must be tested before metres: "mm" also holds an "m", so in the other order 100mm
  // would be read as 100 metres.
  for (const char16_t* mm : {u"mm", u"MM", u"mM", u"Mm"})
    if (holds(rest, mm)) return *metersPerUnit = 0.001, UnitMillimeters;
  if (holds(rest, u"m") || holds(rest, u"M")) return *metersPerUnit = 1, UnitMeters;
  if (holds(rest, u"'") || holds(rest, u"FT") || holds(rest, u"ft")) return *metersPerUnit = kMetersPerFoot, UnitFeet;
  return 0;
}

}  // namespace

double typedMicronsFromMeters(double meters, int unit) {
  // The unit indexes kUnitTenths below, so anything outside the four stops here.
  if (unit < UnitInches || unit > UnitFeet) U_PANIC(u"unexpected");
  // Rounding to the nearest whole micron leaves the fraction free for the unit's tenth.
  return std::floor(meters * 1000000 + 0.5) + kUnitTenths[unit - 1];
}

int typedMicronsUnit(double typedMicrons) {
  // Floor, not truncation, keeps this right below zero: -1" is stored as -25399.9, whose floor is
  // -25400 and whose fraction is 0.1.
  const double fraction = typedMicrons - std::floor(typedMicrons);
  int best = UnitInches;
  // The nearest tenth is taken because 0.1 added to a large number no longer comes back exactly. A
  // plain whole number, with fraction 0, lies nearest to 0.1 and counts as inches.
  for (int unit = UnitMillimeters; unit <= UnitFeet; ++unit)
    if (std::fabs(fraction - kUnitTenths[unit - 1]) < std::fabs(fraction - kUnitTenths[best - 1])) best = unit;
  return best;
}

double metersFromMicrons(double typedMicrons) { return std::floor(typedMicrons) * 0.000001; }

int readDistance(double* typedMicrons, const char16_t* text) {
  if (!text) return 1;
  text = U_string::skipWhitespace(text);
  char16_t copy[kWorkUnits];
  // A decimal comma is read as a point: "2,5m" is 2.5 metres.
  U_string::copyReplacingWchar(copy, kWorkUnits, text, u',', u'.');
  const char16_t* end = nullptr;
  const double x = U_char::fastWcstod(copy, &end);
  // No number was read. On each failure the caller's value stays unwritten.
  if (end == copy) return 1;
  double metersPerUnit = 1;
  int unit = unitOfRest(end, &metersPerUnit);
  if (!unit) {
    // Without a known unit the size of the number decides: "11" is 11 inches (279.4 mm), while
    // "12" is 12 millimetres.
    unit = x >= 12 ? UnitMillimeters : UnitInches;
    metersPerUnit = x >= 12 ? 0.001 : kMetersPerInch;
  }
  // A length past the range of doubles is none (see readDoubleStrict).
  const double microns = typedMicronsFromMeters(x * metersPerUnit, unit);
  if (!std::isfinite(microns)) return 1;
  *typedMicrons = microns;
  return Ok;
}

U_array* newFormatTypedMicrons(double typedMicrons) {
  const double m = std::floor(typedMicrons) * 0.000001;
  double number = 0;
  const char16_t* suffix = u"";
  switch (typedMicronsUnit(typedMicrons)) {
    // Rounding removes the noise of the conversion: 76200.1 becomes 0.0762 m and then 3". Three
    // decimals of a millimetre and six of a metre are each one micron.
    case UnitInches: number = U_math::roundToDecimals(m * 39.37007874015748, 4), suffix = u"\""; break;
    case UnitMillimeters: number = U_math::roundToDecimals(m * 1000, 3), suffix = u"mm"; break;
    case UnitMeters: number = U_math::roundToDecimals(m, 6), suffix = u"m"; break;
    default: number = U_math::roundToDecimals(m * 3.2808398950131235, 5), suffix = u"'"; break;
  }
  U_array* text = U_string::newFormatNumber(number);
  text->appendWcs(suffix);
  return text;
}

double roundTypedMicronsToHundredthInch(double typedMicrons) {
  // Lengths typed in other units pass through unchanged, tenth included.
  if (typedMicronsUnit(typedMicrons) != UnitInches) return typedMicrons;
  // For example 76300.1 is about 3.0039 inches, rounds to 3 and comes back as 76200.1.
  const double inches = U_math::roundToDecimals(std::floor(typedMicrons) * 0.000001 * 39.370078740157474, 2);
  return typedMicronsFromMeters(inches * 0.025400000000000002, UnitInches);
}

double sizeOrMinusOneFromString(const char16_t* text) {
  double typed = 0;
  if (readDistance(&typed, text) != Ok) return -1.0;
  return std::floor(typed) * 0.000001;
}

int formatDistanceFeetOrMeters(char16_t* buffer, size_t capacity, double meters, int unit, bool withUnit) {
  const bool feet = unit == UnitFeet;
  // Whole units only: 3 metres in feet is about 9.84 and gives 10. A unit other than feet is
  // written as metres.
  const int32_t n = roundHalfUp(feet ? meters / 0.3048 : meters);
  U_shortText text;
  if (n < 0) text.append(u'-');
  // Widened to 64 bits before the sign is dropped, since the lowest int32_t has no positive
  // counterpart in 32 bits; its magnitude here is 2147483648.
  text.appendDigits(n < 0 ? 0 - static_cast<uint64_t>(int64_t(n)) : static_cast<uint64_t>(n), 1);
  if (withUnit) text.append(feet ? u"ft" : u"m");
  return text.copyIntoBuffer(buffer, capacity);
}

}  // namespace K_string
