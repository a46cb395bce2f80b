// Clamped numbers and option symbols of form values.
#include "app/props/vey_form_value_readers.h"

#include <cmath>

#include "u/array/u_array.h"

namespace Vey_formValueReaders {

namespace {

// Turns loosely typed form values into a number within limits or one of the offered option
// symbols. Both readers treat a null array, an index past its end and a value of the wrong type
// alike, by falling back to the caller's default, which the number reader still rounds and clamps.
char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The loop stops at the end of the shorter name, and the last comparison then tells "rail" from
// "rails".
bool sameNameIgnoringAsciiCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (asciiLower(*a) != asciiLower(*b)) return false;
  return *a == *b;
}

}  // namespace

void readClampedNumberAtIndex(U_array* values, uint32_t index, double* outReal, int32_t* outInt, double defaultValue,
                              double minimum, double maximum, bool round) {
  U_val v = values && index < values->length() ? values->valAtIndex(index) : U_val();
  double x = v.isNumber() ? v.doublePermissiveZ() : defaultValue;
  // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
  if (round) x = std::floor(x + 0.5);
  // NaN fails both range comparisons, so it is caught by name before the integer conversion.
  if (std::isnan(x) || x < minimum) x = minimum;
  if (x > maximum) x = maximum;
  if (outReal) *outReal = x;
  // The clamped value may still be outside what an integer holds.
  if (outInt) *outInt = x >= 2147483647.0 ? INT32_MAX : x <= -2147483648.0 ? INT32_MIN : int32_t(x);
}

U_symbol* matchOptionSymbolAtIndex(U_array* values, uint32_t index, U_symbol* defaultValue, U_array* options) {
  U_val v = values && index < values->length() ? values->valAtIndex(index) : U_val();
  if (!v.isSymbol() || !options) return defaultValue;
  const char16_t* name = v.getSymbolZ()->name_;
  for (uint32_t i = 0; i < options->length(); ++i) {
    U_val option = options->valAtIndex(i);
    U_array* pair = option.isArray() ? option.getArrayZ() : nullptr;
    U_val first = pair && pair->length() > 0 ? pair->valAtIndex(0) : U_val();
    // The option's own symbol is returned, so the caller gets the spelling of the option list and
    // can compare by pointer.
    if (first.isSymbol() && sameNameIgnoringAsciiCase(first.getSymbolZ()->name_, name)) return first.getSymbolZ();
  }
  return defaultValue;
}

}  // namespace Vey_formValueReaders
