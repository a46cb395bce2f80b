// Small pieces shared by the text editing files of U_string (not part of its
// interface). A null text reads as the empty text.
#pragma once

#include <cstddef>
#include <string_view>

#include "u/text/u_char.h"

namespace U_string::edit {

inline size_t lengthOf(const char16_t* text) { return U_char::wcsLength(text); }

inline std::u16string_view viewOf(const char16_t* text) {
  return std::u16string_view(text ? text : u"", lengthOf(text));
}

// Whether the unit is one of the set's (a null set holds nothing).
inline bool inSet(const char16_t* set, char16_t c) {
  for (const char16_t* p = set; p && *p; ++p)
    if (*p == c) return true;
  return false;
}

}  // namespace U_string::edit
