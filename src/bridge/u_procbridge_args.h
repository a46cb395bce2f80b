// Reading the operations' arguments, which come from a file and are checked
// before use: texts, paths and the field width.
#pragma once

#include <string>

#include "u/value/u_val.h"

namespace U_procbridge {

// The most characters a field is read with, whatever the request asks.
constexpr int kMaxFieldWidth = 1048576;

// Whether the value is a text (a wide text or a text array, never a symbol)
// without a 0 unit inside; its units then go to *out.
bool textArgument(const U_val& value, std::u16string* out);
// The UTF-8 form of a path, when converting it back gives the same units (a
// lone surrogate does not survive, and a path must name one file only).
bool utf8Path(const std::u16string& path, std::string* out);
// A field width in characters: an int as it is, a real truncated, any other
// kind 0; at most kMaxFieldWidth (a negative width stays negative, at
// least INT_MIN).
int fieldWidth(const U_val& value);

}  // namespace U_procbridge
