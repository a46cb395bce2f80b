// What the rack descriptions and the rack creation form share: the limits
// of the form (ten rows of at most forty tubes), the lookup of a submitted
// value, and the number and length conversions both directions use.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

namespace Vey_rackForm {

inline constexpr int kMaxRows = 10;
inline constexpr int kMaxRowTubes = 40;

// The second element of the first [key value] pair of that key; undefined
// without one.
U_val formValue(U_array* values, U_symbol* key);
// floor(x + 0.5), held to the int range (NaN gives the bottom of it).
int32_t roundedHalfUp(double x);
// 0 becomes 1, more than kMaxRowTubes becomes kMaxRowTubes.
uint32_t clampedTubeCount(uint32_t count);
// The typed-microns length of a text with its unit; -1.0 for no text, an
// unreadable one and a negative or infinite length.
double sizeFromText(const char16_t* text);
// The length in the unit it was typed in ("50mm", "3\"").
std::u16string typedText(double typedMicrons);
// 3 inches, typed in inches: the tube size of rows that name none.
double defaultTubeSize();
// Null, empty, or only tabs, line feeds and spaces.
bool isBlank(const char16_t* text);
// row_mm200 ... row_mm600 in steps of 25 (not rowLengthNull).
bool isRowLengthSymbol(U_symbol* length);

}  // namespace Vey_rackForm
