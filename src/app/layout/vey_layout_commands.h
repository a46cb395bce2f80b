// The small helpers the layout map's drawers write drawing commands with: a
// command is an array whose first element is its symbol; colours are 32-bit
// integers (0xAARRGGBB where opacity matters) or the symbol transparent.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "u/value/u_val.h"

namespace Vey_layoutCommands {

inline U_val colour(uint32_t argb) { return U_val(int32_t(argb)); }

// Appends [name args...] to the list.
void add(const U_val& list, U_symbol* name, std::initializer_list<U_val> args);

// A new text of the UTF-16 units.
U_val text(const std::u16string& units);

// At most maxUnits units of the text, never ending inside a surrogate pair.
std::u16string cutAtWholeCharacter(const std::u16string& text, size_t maxUnits);

// The text of a row's cell: a text or symbol as it is, a number in its
// display form; empty for anything else or no cell.
std::u16string cellText(U_map* row, U_symbol* key);

// Halves up: floor(v + 0.5).
inline double roundHalfUp(double v) { return std::floor(v + 0.5); }

}  // namespace Vey_layoutCommands
