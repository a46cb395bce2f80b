// Integer and real scanning shared by the reference, range and name readers:
// the strict forms (white space around, nothing else) on text where it
// stands, without signed overflow. Internal to the K_string text services.
#pragma once

#include <cstdint>

namespace K_stringScan {

// Leading tabs, line feeds and spaces skipped; an optional sign, at least one
// decimal digit, then only white space. 1 (out untouched) otherwise, and for
// a value outside the 32-bit range.
int readStrictInt(const char16_t* text, int32_t* out);
// Leading white space, one or more hexadecimal digits taken as an unsigned
// 32-bit value (wrapping beyond 32 bits), then only white space.
int readHexInt(const char16_t* text, uint32_t* out);
// Leading white space, a real with "," read as ".", then only white space.
int readStrictDouble(const char16_t* text, double* out);
// A strict integer, else a strict real rounded half up (floor(x + 0.5)); a
// rounded value outside the 32-bit range (or not a number) gives INT32_MIN.
int readIntRounding(const char16_t* text, int32_t* out);

}  // namespace K_stringScan
