// How the addressing tests show a cell: "undefined" for a missing value, an
// integer in decimal, a text as it is.
#pragma once

#include <string>

#include "test_support.h"
#include "u/value/u_val.h"

inline std::string cell(const U_val& v) {
  if (v.isUndefined()) return "undefined";
  if (v.isInt()) return std::to_string(v.getIntZ());
  if (const char16_t* text = v.getWcsPermissive()) return u8(text);
  return "?";
}
