// Caliber classes and the colours of the user interface: effects and racks
// are coloured by the size of their shells (ten classes, each with fill,
// outline and light colours, a palette of four for the timeline and reports,
// and a rack icon), and labels by a hash of their text. Pure lookups.
//
// Colours are 0xAARRGGBB; outline, palette and text colours carry no alpha.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_functions {

inline constexpr int kCaliberClassCount = 10;

// The class 0 to 9 of a caliber in metres (0 for a value that is not a number).
int caliberClassIndex(double caliberMeters);
// The fill, outline and light colours of the caliber's class; Ok.
int caliberClassColors(double caliberMeters, uint32_t* fill, uint32_t* outline, uint32_t* light);
// The same by class; 1 (outputs untouched) for a class outside 0 to 9.
int caliberClassColorsByIndex(int caliberClass, uint32_t* fill, uint32_t* outline, uint32_t* light);
// The four palette colours of the class (taken modulo 10), darkest first; Ok.
int caliberClassReportColors(int caliberClass, uint32_t out[4]);
// Six upper-case hexadecimal digits RRGGBB of palette slot (0, 1, 2, any
// other value 3) of the class (modulo 10) and a terminator; 1 when capacity
// is below 7.
int caliberClassReportColorHex(char16_t* buffer, size_t capacity, int caliberClass, int slot);
// The rack icon path of the class (modulo 10), an interned symbol.
U_symbol* rackIconTexture(int caliberClass);
// One of the ten text colours by a hash of the text (null: the first); Ok.
int colorForText(uint32_t* out, const char16_t* text);

}  // namespace Vey_functions
