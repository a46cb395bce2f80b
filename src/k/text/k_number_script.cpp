// The script functions of the number texts: evaluated arguments in, values
// out, unreadable input answered as the mode and the function ask.
#include <cmath>

#include "k/text/k_number_text.h"
#include "u/text/u_time_text.h"
#include "u/value/u_symbols.h"

namespace K_string {

namespace {

// Wraps a text that has just been created; the callers here pass the pointer straight in and
// neither keep nor release it afterwards.
U_val textValue(U_array* text) { return U_val(false, text); }
U_val emptyText() { return textValue(U_array::newEmptyString()); }
U_val errorSymbol() { return U_val(S::error.get()); }

bool number(const U_val& v, double* x) { return v.doublePermissive(x) == Ok; }

// The reader fills a local that starts at zero, so a refused read cannot leak a partial value into
// the result. A value without script text and a text the reader refuses take the same way out,
// through invalidResult.
template <class T, class R>
U_val readValue(const U_val& text, const U_val& mode, const U_val& fallback, R read) {
  T out{};
  const char16_t* wcs = scriptText(text);
  if (wcs && read(&out, wcs) == Ok) return U_val(out);
  return invalidResult(mode, fallback);
}

// A reader whose unreadable input is undefined whatever the mode.
template <class T, class R>
U_val readOptional(const U_val& text, R read) {
  return readValue<T>(text, U_val(), U_val(), read);
}

}  // namespace

U_val formatNumberDecimalOptional(const U_val& v) {
  double x = 0;
  return number(v, &x) ? textValue(U_string::newFormatNumber(x)) : emptyText();
}

U_val formatNumberRound0(const U_val& v) {
  double x = 0;
  if (!number(v, &x)) return emptyText();
  // An integer is already whole and skips the rounding; a real such as 2.5 is rounded half up to 3
  // before it is written.
  return textValue(U_string::newFormatNumber(v.isInt() ? x : roundHalfUp(x)));
}

U_val formatNumberZeroOptional(const U_val& v) {
  double x = 0;
  // NaN compares unequal to 0, so it needs its own test to end as an empty text.
  if (!number(v, &x) || x == 0 || std::isnan(x)) return emptyText();
  return textValue(U_string::newFormatNumber(x));
}

U_val formatNumberArraySpecial(const U_val& array) {
  U_array* text = nullptr;
  // An empty array, a string, or an array with one element that is no number is refused as a whole
  // and gives an empty text, never a partial list.
  return newFormatNumberArray(&text, array) == Ok ? textValue(text) : emptyText();
}

U_val formatCurrencyDashDollarPenny(const U_val& v) {
  double x = 0;
  return number(v, &x) ? textValue(U_string::newFormatMoney(x)) : emptyText();
}

U_val formatCurrencyDashPenny(const U_val& v) {
  double x = 0;
  return number(v, &x) ? textValue(U_string::newFormatTwoDecimals(x)) : emptyText();
}

U_val formatTypedMicrons(const U_val& v) {
  double x = 0;
  return number(v, &x) ? textValue(newFormatTypedMicrons(x)) : emptyText();
}

U_val readDouble(const U_val& text, const U_val& mode) {
  return readValue<double>(text, mode, U_val(0.0), readDoubleStrict);
}
U_val readInt(const U_val& text, const U_val& mode) {
  // "2.5" fails as a strict integer, then reads as a real and rounds to 3. readOptionalInt has no
  // such second try and answers undefined for it.
  return readValue<int32_t>(text, mode, U_val(0), readIntRounding);
}
U_val readUint(const U_val& text, const U_val& mode) {
  return readValue<int32_t>(text, mode, U_val(0), readUintRounding);
}
U_val readCurrency(const U_val& text, const U_val& mode) {
  return readValue<double>(text, mode, U_val(0.0), readCurrencyText);
}
U_val readOptionalDouble(const U_val& text, const U_val&) { return readOptional<double>(text, readDoubleStrict); }
U_val readOptionalInt(const U_val& text, const U_val&) { return readOptional<int32_t>(text, readIntStrict); }
U_val readOptionalCurrency(const U_val& text, const U_val&) { return readOptional<double>(text, readCurrencyText); }

U_val readOptionalCountingNumber(const U_val& text, const U_val&) {
  // A value that is no text is an error here, whereas a text that does not read is merely
  // undefined.
  if (!scriptText(text)) return errorSymbol();
  int32_t n = 0;
  // The sign is tested after rounding: "0.5" becomes 1 and counts, "0.4" becomes 0 and is
  // undefined.
  return readIntRounding(&n, scriptText(text)) == Ok && n > 0 ? U_val(n) : U_val();
}

U_val readOptionalNonNegativeInteger(const U_val& text, const U_val&) {
  if (!scriptText(text)) return errorSymbol();
  int32_t n = 0;
  // Rounding comes first here too, so "-0.4" becomes 0 and is accepted, while "-1" is undefined.
  return readIntRounding(&n, scriptText(text)) == Ok && n >= 0 ? U_val(n) : U_val();
}

U_val readOptionalNumberArray(const U_val& text, const U_val& mode) {
  U_array* array = nullptr;
  bool empty = false;
  const char16_t* wcs = scriptText(text);
  // A text without words succeeds with a null array, so the empty flag must be looked at before
  // the pointer is wrapped. On failure the reader has released its own array and there is nothing
  // to free here.
  if (wcs && newReadNumberArray(&array, &empty, wcs) == Ok) return empty ? U_val() : U_val(false, array);
  return invalidResult(mode, U_val());
}

U_val readOptionalTypedMicrons(const U_val& text, const U_val&) {
  if (!scriptText(text)) return errorSymbol();
  double typed = 0;
  return readDistance(&typed, scriptText(text)) == Ok ? U_val(typed) : U_val();
}

}  // namespace K_string
