// The texts that choosers and selector bars show: telling text values
// apart, and replacing the text node of a span only when its text changed.
#pragma once

#include "u/value/u_val.h"

class K_domApi;

namespace K_chooserText {

// A wide text or a text array.
bool isText(const U_val& value);
// Whether both are texts with the same units.
bool sameText(const U_val& a, const U_val& b);
// A new text node with the text in place of the span's first child (or
// appended when it has none), unless that child's data is the same text
// already; whether it changed anything.
bool replaceSpanText(K_domApi* dom, U_map* span, const U_val& text);

}  // namespace K_chooserText
