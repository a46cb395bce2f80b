// Self-test comparisons. The log line says whether the print merely ran on
// past the expected text, which is the usual sign of a missing element.
#include "u/base/u_test_compare.h"
#include "u/text/u_writer.h"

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

int testWcscmp(const char16_t* text, const char16_t* expected) { return compareAndLog(text, expected, kWcscmp); }
