// Conversions of a value to its text forms as new text values: the display
// form, the readable form (what the reader reads back) and JSON. The
// builders of new maps, arrays and texts are static members of U_val.
#pragma once

#include "u/value/u_val.h"

namespace U {

// Texts and symbols bare, under the current print flags.
U_val printified(const U_val& v);
void printified(const U_val& v, U_val* out);
// Texts quoted with backslash escapes.
U_val stringified(const U_val& v);
void stringified(const U_val& v, U_val* out);
U_val jsonified(const U_val& v, int indent);

}  // namespace U
