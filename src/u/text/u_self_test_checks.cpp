// Failure lines of the self-test checks. Numbers print in full so that an
// off-by-one and a wrong sign are told apart at a glance; a text comparison
// says whether the text merely ran on past the expected one, which is the
// usual sign of a missing element.
#include "u/text/u_self_test_checks.h"

#include <cmath>

#include "u/base/u_log.h"
#include "u/text/u_writer.h"

int testCheck(bool ok, const char16_t* what) {
  if (ok) return 0;
  U_LOG(u"\n\ntestCheck() fail: ~p\n", U_val(what));
  return 1;
}

int testInt(int64_t was, int64_t expected, const char16_t* what) {
  if (was == expected) return 0;
  U_LOG(u"\n\ntestInt() fail: ~p\nwas      = ~p\nexpected = ~p\n", U_val(what), U_val(static_cast<double>(was)),
        U_val(static_cast<double>(expected)));
  return 1;
}

int testReal(double was, double expected, const char16_t* what) {
  if (was == expected || (std::isnan(was) && std::isnan(expected))) return 0;
  U_LOG(u"\n\ntestReal() fail: ~p\nwas      = ~p\nexpected = ~p\n", U_val(what), U_val(was), U_val(expected));
  return 1;
}

int testSame(const U_val& was, const U_val& expected, const char16_t* what) {
  if (U_val::equalShallow(was, expected)) return 0;
  U_LOG(u"\n\ntestSame() fail: ~p\nwas      = ~s\nexpected = ~s\n", U_val(what), was, expected);
  return 1;
}

namespace {

struct FailureFormats {
  const char16_t* extra;
  const char16_t* plain;
};

constexpr FailureFormats kStringified{
    u"\n\ntestStringified() fail because extra characters\nwas      = ~p\nexpected = ~p\n",
    u"\n\ntestStringified() fail\nwas      = ~p\nexpected = ~p\n"};
constexpr FailureFormats kWcscmp{u"\n\ntestWcscmp() fail because extra characters\nwas      = ~p\nexpected = ~p\n",
                                 u"\n\ntestWcscmp() fail\nwas      = ~p\nexpected = ~p\n"};

int compareAndLog(const char16_t* was, const char16_t* expected, const FailureFormats& formats) {
  if (!was) was = u"";
  if (!expected) expected = u"";
  uint32_t i = 0;
  while (expected[i] != 0 && was[i] == expected[i]) ++i;
  if (was[i] == expected[i]) return 0;
  U_LOG(expected[i] == 0 ? formats.extra : formats.plain, U_val(was), U_val(expected));
  return 1;
}

}  // namespace

int testStringified(const U_val& value, const char16_t* expected) {
  U_array* text = U::newStringifiedText(value);
  int result = compareAndLog(text->stringBuffer(), expected, kStringified);
  U_array::release(text);
  return result;
}

int testStringifiedRoundN(uint32_t decimals, const U_val& value, const char16_t* expected) {
  U_val rounded = value;
  if (value.isMap()) {
    rounded = U_val(false, value.getMapZ()->newRounded(decimals));
  } else if (value.isArray()) {
    rounded = U_val(false, value.getArrayZ()->newRounded(decimals));
  } else {
    rounded.round(decimals);
  }
  // A structure the deep copy refuses is compared as it is.
  return testStringified(rounded.isDefined() ? rounded : value, expected);
}

int testStringifiedRound2(const U_val& value, const char16_t* expected) {
  return testStringifiedRoundN(2, value, expected);
}

int testWcscmp(const char16_t* text, const char16_t* expected) { return compareAndLog(text, expected, kWcscmp); }
