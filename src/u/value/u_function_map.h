// Function maps: a script function is a map whose U_funcPointer key holds
// its native function as a pointer. These read that key; making such maps is
// the evaluator's (U_map::defineBuiltin).
#pragma once

#include "u/value/u_val.h"

namespace U {

// The non-null pointer the map holds under U_funcPointer; null for a null
// map, or one without such a pointer.
const void* functionPointerOf(const U_map* map);
// True when the map holds a non-null pointer under U_funcPointer.
bool isFunctionMap(const U_map* map);

}  // namespace U
