// The argument categories a built-in's unpacking checks its arguments
// against, shared by the shape tests and the unpacking members.
#pragma once

#include <initializer_list>

#include "u/value/u_val.h"

namespace U_unpack {

enum class Arg { Map, Array, Number, Bool, Text, Symbol, Any };

// Whether element i exists and belongs to the category. A text is a non-null
// wide text or a text array; any array kind is an array.
bool fits(const U_array& args, uint32_t i, Arg category);

// A length from minLength to maxLength, and each element present that has a
// category in the list belonging to it.
bool fitsShape(const U_array& args, uint32_t minLength, uint32_t maxLength, std::initializer_list<Arg> categories);

}  // namespace U_unpack
