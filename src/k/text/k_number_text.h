// Number texts of K_string: integers, reals, prices and lengths read from
// table cells, files and scripts, and written back. A comma is always a
// decimal mark, white space may surround a number, and anything else around
// it is refused unless a reader says otherwise.
//
// A typed length is one real: whole microns plus a tenth naming the unit the
// user typed (1 inches, 2 millimetres, 3 metres, 4 feet), so a length shows
// again in its own unit.
//
// Status functions answer Ok (0) or 1 and leave their outputs untouched on
// failure; outputs come first. Rounding is half up. An integer reader never
// answers beyond the int range: a larger or smaller number, written as an
// integer or as a real, reads as 2147483647 or -2147483648. No reader depends
// on the process locale.
#pragma once

#include <cstddef>
#include <cstdint>

#include "k/text/k_time_text.h"
#include "u/value/u_val.h"

namespace K_string {

enum LengthUnit : int { UnitInches = 1, UnitMillimeters = 2, UnitMeters = 3, UnitFeet = 4 };

// ---- Reals and integers ------------------------------------------------------------
int readDoubleStrict(double* out, const char16_t* text);
int readDoubleLeading(double* out, const char16_t* text, bool allowTrailing);
int readDoubleAllowTrailing(double* out, const char16_t* text);
// Integers scan the text where it stands.
int readIntStrict(int32_t* out, const char16_t* text);
int readIntLeading(int32_t* out, const char16_t* text);
int readIntOptionalTrailing(int32_t* out, const char16_t* text, bool allowTrailing);
// As readIntStrict, but a number beyond the int range fails: for numbers that
// name something (a row, an address), where the nearest end would name
// something else.
int readIntStrictInRange(int32_t* out, const char16_t* text);
// A strict integer, else a strict real rounded half up.
int readIntRounding(int32_t* out, const char16_t* text);
// As readIntRounding for texts without '-' and reals of 0 or more.
int readUintRounding(int32_t* out, const char16_t* text);
int readNonNegativeInt(int32_t* out, const char16_t* text);
// Hexadecimal digits only (no sign, no prefix), wrapping beyond 32 bits.
int readHexInt(uint32_t* out, const char16_t* text);
// "$1.5", "-$1.234", "($1.234)" (accounting parentheses are negative).
int readCurrencyText(double* out, const char16_t* text);
// The first number anywhere in the text; *end is where it ended in the text.
int readFirstNumber(double* out, const char16_t** end, const char16_t* text);
int readTwoDoubles(double* a, double* b, const char16_t* text);
int readTripleDoubleCommaPermissive(double* a, double* b, double* c, const char16_t* text);
// "F2" is 2, "B2" is -2.
int readFrontBackNumber(double* out, const char16_t* text);
// "L2" is 2, "R2" and a bare "2" are -2.
int readLeftRightNumber(double* out, const char16_t* text);
// Words of integers and reals (a whole number beyond the int range stays a
// real, so no word loses its value). A text without words succeeds with no
// array and *empty set.
int newReadNumberArray(U_array** out, bool* empty, const char16_t* text);
// Strict reals separated by commas into values[0..capacity).
int readCommaSeparatedDoubles(double* values, size_t capacity, size_t* count, bool* cutShort, const char16_t* text);
// The numbers of an array joined by one space.
int newFormatNumberArray(U_array** out, const U_val& array);
// A real, an integer, or a text holding a strict real.
int doubleFromVal(double* out, const U_val& value);
bool isNonNegative(double x);
double alwaysMinusOne();

// ---- Typed lengths ---------------------------------------------------------------------
// Any unit but 1-4 stops the program ("unexpected").
double typedMicronsFromMeters(double meters, int unit);
int typedMicronsUnit(double typedMicrons);
double metersFromMicrons(double typedMicrons);
// A number and a unit mark ('"', "mm", "m", "'" or "ft"); a bare number of 12
// or more is millimetres, a smaller one inches.
int readDistance(double* typedMicrons, const char16_t* text);
U_array* newFormatTypedMicrons(double typedMicrons);
double roundTypedMicronsToHundredthInch(double typedMicrons);
// Metres, or -1.0 for a missing text or one that is no length.
double sizeOrMinusOneFromString(const char16_t* text);
// Whole feet ("33ft") for unit 4, else whole metres ("10m"); the length
// written or its complement when cut.
int formatDistanceFeetOrMeters(char16_t* buffer, size_t capacity, double meters, int unit, bool withUnit);

// ---- Script functions --------------------------------------------------------------------
U_val formatNumberDecimalOptional(const U_val& number);
U_val formatNumberRound0(const U_val& number);
U_val formatNumberZeroOptional(const U_val& number);
U_val formatNumberArraySpecial(const U_val& array);
U_val formatCurrencyDashDollarPenny(const U_val& number);
U_val formatCurrencyDashPenny(const U_val& number);
U_val formatTypedMicrons(const U_val& typedMicrons);
U_val readDouble(const U_val& text, const U_val& mode);
U_val readInt(const U_val& text, const U_val& mode);
U_val readUint(const U_val& text, const U_val& mode);
U_val readCurrency(const U_val& text, const U_val& mode);
U_val readOptionalDouble(const U_val& text, const U_val& mode);
U_val readOptionalInt(const U_val& text, const U_val& mode);
U_val readOptionalCurrency(const U_val& text, const U_val& mode);
U_val readOptionalCountingNumber(const U_val& text, const U_val& mode);
U_val readOptionalNonNegativeInteger(const U_val& text, const U_val& mode);
U_val readOptionalNumberArray(const U_val& text, const U_val& mode);
U_val readOptionalTypedMicrons(const U_val& text, const U_val& mode);

}  // namespace K_string
