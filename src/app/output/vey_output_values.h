// Small readings the output operations share: a symbol constant as a value,
// whether a value is a text, and a new text taken into a string.
#pragma once

#include <string>

#include "u/array/u_array.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace Vey_outputValues {

inline U_val sym(const U_symbolConstant& s) { return U_val(s.get()); }

inline bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }

// The text, released; an empty string for null.
inline std::u16string takeText(char16_t* text) {
  std::u16string out = text ? text : u"";
  delete[] text;
  return out;
}

}  // namespace Vey_outputValues
