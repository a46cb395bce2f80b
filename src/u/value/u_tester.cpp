// The named predicate rules behind the tester functors.
#include "u/value/u_tester.h"
#include "u/value/u_value_at_key.h"

U_tester1 U_tester1::atKeyEqual(const U_val& key, const U_val& value) {
  // Passing false adopts the new array's first reference instead of adding one, so the last
  // holder's release frees it.
  U_val pair(false, new U_array{key, value});
  return U_tester1(atKeyEqualRule, pair);
}

bool U_tester1::equalsRule(const U_val& value, const U_val& expected) { return U_val::equalShallow(value, expected); }

bool U_tester1::atKeyEqualRule(const U_val& value, const U_val& keyAndValue) {
  if (!value.isMap() || !keyAndValue.isArray()) return false;
  // Borrowed without a count: keyAndValue keeps the array alive throughout the call. Index 0 is
  // the key, 1 the expected value.
  U_array* pair = keyAndValue.u_.array;
  return U_val::equalShallow(U::valueAtKeyOf(value, pair->valAtIndex(0)), pair->valAtIndex(1));
}
