// The built-in self-tests of the bounded number conversion: blanks skipped,
// at most 22 units converted, and where the conversion ended. Each answers
// the number of failed checks (0 passed); every failure is logged.
#include "u/base/u_unit_test.h"
#include "u/text/u_char.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_val.h"

namespace {

// Runs tables of number texts through fastWcstod and fastWcstoi and compares both the value and
// the distance from the start of the text to where conversion stopped. One template drives both
// tables, with the integer results widened to double so that they share the Case type. The long
// constants separate skipped blanks from converted units.
constexpr const char16_t* kThirtyDigits = u"100000000000000000000000000000";
constexpr const char16_t* kFortySpacesReal = u"                                        10.5  ";
constexpr const char16_t* kFortySpacesInt = u"                                        10  ";

struct Case {
  const char16_t* text;
  double value;
  int end;  // units from the start of the text
};

template <class Convert>
int checkCases(std::initializer_list<Case> cases, Convert convert) {
  int failures = 0;
  for (const Case& c : cases) {
    const char16_t* end = nullptr;
    double value = convert(c.text, &end);
    // The distance includes skipped blanks: forty spaces and "10.5" end at 44, beyond the 22-unit
    // limit, which counts from the first non-blank.
    failures += testReal(value, c.value, c.text) + testInt(end - c.text, c.end, c.text);
  }
  return failures;
}

}  // namespace

// Thirty digits are cut to 22, a 1 and 21 zeros, hence 1e21. When nothing converts, the end is the
// text's start, even after blanks.
int U_char::testFastWcstod() {
  return checkCases({{u"", 0.0, 0},
                     {u"10x", 10.0, 2},
                     {u"1e+3e", 1000.0, 4},
                     {u" 10", 10.0, 3},
                     {u" 10\u4E2D", 10.0, 3},
                     {u"  10.5  ", 10.5, 6},
                     {kThirtyDigits, 1e21, 22},
                     {kFortySpacesReal, 10.5, 44},
                     {u"-2.5e-1,", -0.25, 7},
                     {u"x10", 0.0, 0},
                     {u"\t\n", 0.0, 0}},
                    [](const char16_t* t, const char16_t** e) { return fastWcstod(t, e); });
}

// Values out of range are clamped, yet the end still passes all the digits read.
int U_char::testFastWcstoi() {
  return checkCases({{u"", 0, 0},
                     {u"10x", 10, 2},
                     {u"+1000", 1000, 5},
                     {u" 10", 10, 3},
                     {u"  10.5  ", 10, 4},
                     {kThirtyDigits, 2147483647, 22},
                     {u"-99999999999", -2147483648.0, 12},
                     {kFortySpacesInt, 10, 42},
                     {u"\t-7;", -7, 3},
                     {u"x10", 0, 0}},
                    [](const char16_t* t, const char16_t** e) { return static_cast<double>(fastWcstoi(t, e)); });
}

U_REGISTER_SELF_TEST(U_char, testFastWcstod);
U_REGISTER_SELF_TEST(U_char, testFastWcstoi);
