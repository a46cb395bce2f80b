// The checks the built-in self-tests are made of. Each answers 0 when its
// check held, else logs what was checked, what came out and what was
// expected, and answers 1; a self-test sums them, so its result is the number
// of checks that failed. A null text counts as the empty text.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "u/base/u_log.h"
#include "u/value/u_val.h"

// ---- Plain checks (numbers print in full in the failure line) ----
int testCheck(bool ok, const char16_t* what);
int testInt(int64_t was, int64_t expected, const char16_t* what);
// Exact equality; a NaN matches a NaN.
int testReal(double was, double expected, const char16_t* what);
// The value is the very same text pointer, symbol, map, array or pointer, or
// an equal number (U_val::equalShallow).
int testSame(const U_val& was, const U_val& expected, const char16_t* what);

// ---- Texts: a value's readable print, or a text, against the expected text ----
int testStringified(const U_val& value, const char16_t* expected);
// The same after rounding every real of the value (inside maps and arrays
// too) half up to the decimals: results of real arithmetic compared with
// their short decimal form.
int testStringifiedRoundN(uint32_t decimals, const U_val& value, const char16_t* expected);
int testStringifiedRound2(const U_val& value, const char16_t* expected);
int testWcscmp(const char16_t* text, const char16_t* expected);

namespace U_selfTest {

using Bytes = std::vector<uint8_t>;

// Byte strings written as lists of numbers, for the encoding tests.
inline Bytes bytesOf(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(static_cast<uint8_t>(v));
  return b;
}

// The plain checks under the names the text and maths self-tests use.
inline int expect(bool held, const char16_t* label) { return testCheck(held, label); }

inline int expectInt(int64_t was, int64_t expected, const char16_t* label) { return testInt(was, expected, label); }

// Within tolerance; a NaN never is.
inline int expectNear(double was, double expected, double tolerance, const char16_t* label) {
  if (std::fabs(was - expected) <= tolerance) return 0;
  U_LOG(u"self-test check failed: ~p: expected ~p within ~p, was ~p", U_val(label), U_val(expected), U_val(tolerance),
        U_val(was));
  return 1;
}

// Compares a new text array (null fails) with the expected text and releases it.
inline int expectNewText(U_array* text, const char16_t* expected, const char16_t* label) {
  if (!text) {
    U_LOG(u"self-test check failed: ~p: no text, expected ~p", U_val(label), U_val(expected));
    return 1;
  }
  int failure = testWcscmp(text->stringBuffer(), expected);
  if (failure) U_LOG(u"self-test check failed: ~p", U_val(label));
  U_array::release(text);
  return failure;
}

// Compares a new wide text (null fails) with the expected one and frees it.
inline int expectNewWcs(char16_t* text, const char16_t* expected, const char16_t* label) {
  if (!text) {
    U_LOG(u"self-test check failed: ~p: no text, expected ~p", U_val(label), U_val(expected));
    return 1;
  }
  int failure = testWcscmp(text, expected);
  if (failure) U_LOG(u"self-test check failed: ~p", U_val(label));
  delete[] text;
  return failure;
}

}  // namespace U_selfTest
