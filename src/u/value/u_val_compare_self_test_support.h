// The helpers of the equality and ordering self-tests of values and arrays:
// values made short, and pairs checked both ways round.
#pragma once

#include <initializer_list>

#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace U_compareSelfTest {

inline U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }
inline U_val text(const char16_t* wcs) { return U_val(false, U_array::newStringFromWcs(wcs)); }
inline U_val held(U_array* a) { return U_val(false, a); }

inline U_val bytes(const char* chars) {
  U_array* a = new U_array;
  for (; *chars; ++chars) a->pushByte(static_cast<uint8_t>(*chars));
  return held(a);
}

struct Pair {
  U_val a;
  U_val b;
  int expected;
};

// Checks the comparison both ways round against the expected result (its
// negation for the swapped pair when antisymmetric is set).
template <class Compare>
int checkPairs(std::initializer_list<Pair> pairs, Compare compare, bool antisymmetric, const char16_t* what) {
  int failures = 0;
  for (const Pair& p : pairs) {
    failures += testInt(compare(p.a, p.b), p.expected, what);
    if (antisymmetric) failures += testInt(compare(p.b, p.a), -p.expected, what);
  }
  return failures;
}

inline int equalAsInt(bool b) { return b ? 1 : 0; }

}  // namespace U_compareSelfTest
