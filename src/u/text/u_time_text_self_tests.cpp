// Built-in self-test of the digit-only time text: hundredths rounded, leading
// zeros dropped, a negative time marked, and the text read back. It answers
// the number of checks that failed, each logged.
#include <cstdint>

#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string_self_tests.h"
#include "u/text/u_time_text.h"

using U_selfTest::expect;
using U_selfTest::expectInt;
using U_selfTest::expectNewText;

namespace {

struct Case {
  int64_t ms;
  const char16_t* expected;
};

constexpr int64_t kHour = 3600000;

}  // namespace

int U_string::testNewFormatMsVariableHHMMSSDD() {
  const Case cases[] = {
      {60000, u"10000"},
      {60010, u"10001"},
      {100000, u"14000"},
      {500, u"50"},
      {506, u"51"},  // rounded half up to hundredths
      {504, u"50"},
      {0, u"0"},
      {4, u"0"},
      {5, u"1"},
      {kHour - 5, u"1000000"},  // the rounding carries into the hour
      {kHour + 2 * 60000 + 3450, u"1020345"},
      {100 * kHour, u"100000000"},
      {-500, u"-50"},
      {-kHour, u"-1000000"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    bool negative = c.ms >= 0;
    failures += expectNewText(newFormatMsVariableHHMMSSDD(c.ms, &negative), c.expected, c.expected);
    failures += expect(negative == (c.ms < 0), u"the sign is reported");
    // Every non-negative text reads back to the time rounded to hundredths.
    if (c.ms < 0) continue;
    U_array* text = newFormatMsVariableHHMMSSDD(c.ms);
    uint32_t back = 0;
    failures += expectInt(msFromVariableHHMMSSDD(&back, text->stringBuffer()), Ok, c.expected);
    failures += expectInt(back, (c.ms + 5) / 10 * 10, c.expected);
    U_array::release(text);
  }
  // A text with a sign is no digit-only time.
  uint32_t untouched = 7;
  failures += expectInt(msFromVariableHHMMSSDD(&untouched, u"-50"), 1, u"a signed text");
  failures += expectInt(msFromVariableHHMMSSDD(&untouched, u"6020"), 1, u"6 tens of seconds");
  failures += expectInt(untouched, 7, u"untouched on failure");
  return failures;
}

U_REGISTER_SELF_TEST(U_string, testNewFormatMsVariableHHMMSSDD);
