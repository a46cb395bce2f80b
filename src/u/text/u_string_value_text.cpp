// Texts and orders of values for the editing layer: a stable text naming any
// value, and the two comparators that order values as numbers and rows by
// their third element.
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// The real a row sorts by: its element at index 2, 0 when there is none.
double thirdElement(const U_val& v) {
  double d = 0;
  if (v.isArray()) v.u_.array->getDoubleAtIndex(2, &d);
  return d;
}

}  // namespace

int U_val::internedText(const U_val& v, const char16_t** out) {
  if (v.isSymbol()) {
    *out = v.u_.sym->name_;
    return Ok;
  }
  if (v.isWcs() && v.u_.wcs) {
    *out = U::internString(v.u_.wcs);
    return Ok;
  }
  if (v.isArray() && v.u_.array->isString()) {
    *out = U::internString(v.u_.array->stringBuffer());
    return Ok;
  }
  if (v.isInt()) {
    char16_t units[U_writer::kIntUnits];
    U_writer::intUnits(v.u_.i, units);
    *out = U::internString(units);
    return Ok;
  }
  U_array* printed = U::newPrintifiedText(v);
  *out = U::internString(printed->stringBuffer());
  U_array::release(printed);
  return Ok;
}

// Undefined sits between the rows that sort by a positive real and all the
// rest, which keeps the order total.
int U_val::compareByThirdElement(const U_val& a, const U_val& b) {
  if (a.isUndefined() || b.isUndefined()) {
    if (a.isUndefined() && b.isUndefined()) return 0;
    bool otherFirst = thirdElement(a.isUndefined() ? b : a) > 0;
    int undefinedSide = otherFirst ? 1 : -1;
    return a.isUndefined() ? undefinedSide : -undefinedSide;
  }
  double x = thirdElement(a), y = thirdElement(b);
  if (x > y) return -1;
  if (x < y) return 1;
  return U_val::compare(a, b);
}

int U_string::compareAsNumbers(const U_val& a, const U_val& b) {
  double x = 0, y = 0;
  a.doublePermissive(&x);
  b.doublePermissive(&y);
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}
