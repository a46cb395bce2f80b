// Collection functions: applying a native function to every element of an
// array or every value of a map, flattening nested containers through it, and
// appending while handing the value on.
#pragma once

#include <functional>

#include "u/value/u_val.h"

using U_valFunction = std::function<U_val(const U_val&)>;

namespace U {

// An array gives a new array of function(element) in index order; a map gives
// a new map with the same keys in the same order and function(value) as
// values. Anything else fails the check "container.isMap() || container.isArray()".
U_val map(const U_val& container, const U_valFunction& function);
// A new array of function(leaf) for every leaf, depth first: array elements
// in index order, map values in insertion order; containers are never handed
// to the function. A container met again inside itself is skipped, so a
// reference cycle cannot send the walk round for ever.
U_val flatMap(const U_val& container, const U_valFunction& function);
// Appends the value at the end of the array and answers a copy of it.
U_val pushAndReturn(U_array* array, const U_val& value);

// Built-in self-tests (u_collection_self_tests.cpp).
int testLessThanComparator();
int testPushEnd();

}  // namespace U
