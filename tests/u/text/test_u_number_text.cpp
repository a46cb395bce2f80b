// Seconds, money, two-decimal and plain number texts, and the check mark.
#include <catch.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "test_support.h"
#include "text_test_support.h"
#include "u/text/u_time_text.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST_CASE("newFormatMsAsSeconds prints the seconds as a real", "[u_number_text]") {
  struct Case {
    // At least one decimal is kept and further trailing zeros are dropped: 1000 gives "1.0", -500
    // gives "-0.5". The last row exceeds a signed 32-bit int.
    int64_t ms;
    const char* expected;
    bool negative;
  } cases[] = {
      {61234, "61.234", false}, {0, "0.0", false},    {1000, "1.0", false},
      {1, "0.001", false},      {-500, "-0.5", true}, {4294967295, "4294967.295", false},
  };
  for (const Case& c : cases) {
    INFO("ms=" << c.ms);
    // Starting from the wrong answer proves that the call sets the flag in both cases, not only
    // for negative input.
    bool negative = !c.negative;
    CHECK(takeText(U_string::newFormatMsAsSeconds(c.ms, &negative)) == c.expected);
    CHECK(negative == c.negative);
    char16_t buffer[32];
    negative = !c.negative;
    CHECK(U_string::formatMsAsSecondsIntoBuffer(buffer, 32, c.ms, &negative) == int(std::string(c.expected).size()));
    CHECK(u8(buffer) == c.expected);
    CHECK(negative == c.negative);
  }
  char16_t small[4];
  // Four units hold "61." and the terminator. The result is the complement of the full length 6,
  // that is -7, so a negative value signals truncation and still tells the size needed.
  CHECK(U_string::formatMsAsSecondsIntoBuffer(small, 4, 61234) == ~6);
  CHECK(u8(small) == "61.");
}

TEST_CASE("newFormatMoney writes dollars with two decimals rounded half up", "[u_number_text]") {
  struct Case {
    double value;
    // The sign goes before the dollar and the magnitude is rounded. A small negative keeps its
    // sign at "-$0.00", while negative zero has none. Huge and non-finite values fall back to the
    // plain real text.
    const char* expected;
  } cases[] = {
      {5, "$5.00"},       {-3.456, "-$3.46"},  {0.125, "$0.13"}, {0, "$0.00"},   {-0.0, "$0.00"},  {1234.5, "$1234.50"},
      {-0.001, "-$0.00"}, {99.999, "$100.00"}, {kNaN, "$nan"},   {kInf, "$inf"}, {-kInf, "-$inf"}, {1.5e18, "$1.5e18"},
  };
  for (const Case& c : cases) {
    INFO("value=" << c.value);
    CHECK(takeText(U_string::newFormatMoney(c.value)) == c.expected);
  }
}

TEST_CASE("newFormatTwoDecimals rounds half up and pads to two decimals", "[u_number_text]") {
  struct Case {
    double value;
    // Ties go toward positive infinity, so 0.125 becomes 0.13 but -0.125 becomes -0.12. This
    // differs from rounding the magnitude.
    const char* expected;
  } cases[] = {
      {5, "5.00"}, {0.125, "0.13"}, {-0.125, "-0.12"}, {2.5, "2.50"}, {-3.456, "-3.46"},
      {0, "0.00"}, {1e-5, "0.00"},  {0.005, "0.01"},   {kNaN, "nan"}, {-kInf, "-inf"},
  };
  for (const Case& c : cases) {
    INFO("value=" << c.value);
    CHECK(takeText(U_string::newFormatTwoDecimals(c.value)) == c.expected);
  }
}

TEST_CASE("newFormatNumber prints integral values as integers", "[u_number_text]") {
  struct Case {
    double value;
    // Only whole values in the signed 32-bit range lose the decimal point: 2147483647 prints bare,
    // one more gets ".0". 9223372036854775808 is one past the largest int64_t and prints with 15
    // significant digits.
    const char* expected;
  } cases[] = {
      {3, "3"},
      {2.5, "2.5"},
      {-7, "-7"},
      {-0.0, "0"},
      {-2.5, "-2.5"},
      {2147483647.0, "2147483647"},
      {-2147483648.0, "-2147483648"},
      {2147483648.0, "2147483648.0"},  // beyond 32 bits: a real
      {-2147483649.0, "-2147483649.0"},
      {1e15, "1.0e15"},
      {1e300, "1.0e300"},  // beyond 64 bits: never converted
      {-1e300, "-1.0e300"},
      {9223372036854775808.0, "9.22337203685478e18"},
      {kNaN, "nan"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const Case& c : cases) {
    INFO("value=" << c.value);
    CHECK(takeText(U_string::newFormatNumber(c.value)) == c.expected);
  }
}

TEST_CASE("newCheckMark is a space and a check mark, or nothing", "[u_number_text]") {
  U_array* mark = U_string::newCheckMark(true);
  // The length counts the terminator, and stopping on a mismatch keeps the reads below inside the
  // buffer.
  REQUIRE(mark->length() == 3);  // two units and the terminator
  CHECK(mark->stringBuffer()[0] == u' ');
  CHECK(mark->stringBuffer()[1] == u'\u2713');
  U_array::release(mark);
  CHECK(takeText(U_string::newCheckMark(false)).empty());
}
