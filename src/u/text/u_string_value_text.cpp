// The comparator of the editing layer that orders values as numbers.
#include "u/text/u_string.h"
#include "u/value/u_val.h"

int U_string::compareAsNumbers(const U_val& a, const U_val& b) {
  double x = 0, y = 0;
  a.doublePermissive(&x);
  b.doublePermissive(&y);
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}
