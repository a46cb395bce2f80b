// Equality and ordering of arrays: the deep equality and the lexicographic
// order of values applied to two arrays, and the comparison with an all-zero
// array. A null array stands for an undefined value.
#include "u/value/u_val.h"

bool U_array::equal(U_array* a, U_array* b) { return U_val::equalDeep(U_val(a), U_val(b)); }

int U_array::compareLexicographic(U_array* a, U_array* b) { return U_val::compare(U_val(a), U_val(b)); }

// A NaN element orders after zero, as it orders after every number: it is
// not below zero, so the sign test of the reals gives it 1.
int U_array::compareLexicographicWithZeros() {
  switch (kind()) {
    case KindNone: return 0;
    case KindInts:
      for (uint32_t i = 0; i < length(); ++i) {
        int32_t x = intSlots()[slotOf(i)];
        if (x != 0) return x < 0 ? -1 : 1;
      }
      return 0;
    case KindReals:
      for (uint32_t i = 0; i < length(); ++i) {
        double x = doubleSlots()[slotOf(i)];
        if (x != 0.0) return x < 0 ? -1 : 1;
      }
      return 0;
    case KindValues:
      for (uint32_t i = 0; i < length(); ++i) {
        int r = U_val::compare(valueSlots()[slotOf(i)], U_val(0));
        if (r != 0) return r;
      }
      return 0;
    default: return 1;
  }
}
