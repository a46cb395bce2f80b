// The option lists of the dialog builders ([... :key value ...]): reading the
// value after a keyword, replacing it, and the window an option names.
#pragma once

#include <cstdint>

#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace K_dialogOptions {

// The element offset places after the option's first occurrence at or past
// firstIndex (a menu's item list comes before its options), or undefined.
inline U_val after(const U_array* options, U_symbol* option, uint32_t offset = 1, int firstIndex = 0) {
  int i = options ? options->indexOf(U_val(option)) : -1;
  return i >= firstIndex ? options->valAtIndex(uint32_t(i) + offset) : U_val();
}

inline bool numberAfter(const U_array* options, U_symbol* option, double* out, uint32_t offset = 1,
                        int firstIndex = 0) {
  U_val value = after(options, option, offset, firstIndex);
  return value.isNumber() && value.doublePermissive(out) == Ok;
}

// Replaces the option's value, or appends the pair.
inline void setOption(U_array* options, U_symbol* option, const U_val& value, int firstIndex = 0) {
  int i = options->indexOf(U_val(option));
  if (i >= firstIndex && uint32_t(i) + 1 < options->length()) {
    options->setAtIndex(uint32_t(i) + 1, value);
  } else {
    options->push(U_val(option));
    options->push(value);
  }
}

// The window of a window's object map, or null for anything else.
inline K_windowApi* windowOfValue(const U_val& value) {
  return value.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(value.getMapZ(), S::windowApi.get())) : nullptr;
}

}  // namespace K_dialogOptions
