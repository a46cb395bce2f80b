// Tests of the bounded number conversions, also under a comma-decimal locale.
#include <locale.h>
#include <catch.hpp>

#include <clocale>
#include <cstring>
#include <string>

#include "u/text/u_c_locale.h"
#include "u/text/u_char.h"

namespace {

// Holds one row for a real conversion, where end counts the char16_t units from the start of the
// text to the point where reading stops, skipped leading blanks included.
struct RealCase {
  std::u16string text;
  double value;
  size_t end;
};

struct IntCase {
  std::u16string text;
  int32_t value;
  size_t end;
};

// Leading blanks do not use up the 22 units a number may have: 40 spaces and "10.5" still end at
// 44. The long row stops after a 1 and 21 zeros, which is 1e21. An exponent letter with no digits
// after it stays unread, so "1e+3e" ends at 4.
const RealCase realCases[] = {
    {u"", 0, 0},
    {u"10x", 10, 2},
    {u"1e+3e", 1000, 4},
    {u" 10", 10, 3},
    {u" 10\u4e2d", 10, 3},
    {u"  10.5  ", 10.5, 6},
    {u"100000000000000000000000000000", 1e21, 22},
    {std::u16string(40, u' ') + u"10.5  ", 10.5, 44},
    {u"\t\n-2.5", -2.5, 6},
    {u"abc", 0, 0},
    {u"  x", 0, 0},  // nothing converted: the end is the text's start
    {u"1,5", 1, 1},
    {u"0x10", 0, 1},
    {u"1E2", 100, 3},
    {u"e5", 0, 0},
};

// Out-of-range integers clamp instead of wrapping: 4294967296 would wrap to 0 but must give
// 2147483647, and the end still lies after all its digits. The lowest int is written as
// -2147483647 - 1 so that every operand fits an int.
const IntCase intCases[] = {
    {u"", 0, 0},
    {u"10x", 10, 2},
    {u"+1000", 1000, 5},
    {u" 10", 10, 3},
    {u"  10.5  ", 10, 4},
    {u"100000000000000000000000000000", 2147483647, 22},
    {u"-100000000000000000000000000000", -2147483647 - 1, 22},
    {u"4294967296", 2147483647, 10},
    {u"-2147483648", -2147483647 - 1, 11},
    {u"2147483647", 2147483647, 10},
    {u"2147483648", 2147483647, 10},
    {u"-2147483649", -2147483647 - 1, 11},
    {u"99999999999", 2147483647, 11},
    {std::u16string(40, u' ') + u"10  ", 10, 42},
    {u"1e3", 1, 1},
    {u"-", 0, 0},
};

// Runs both tables under whatever locale the thread has, so the plain test and the comma-locale
// test hold the conversions to identical results.
void checkConversions() {
  for (const RealCase& k : realCases) {
    INFO("real text of " << k.text.size() << " units, expecting " << k.value);
    const char16_t* end = nullptr;
    CHECK(U_char::fastWcstod(k.text.c_str(), &end) == k.value);
    // Comparing pointers works because k.text is not modified, so each c_str() call returns the
    // same address.
    CHECK(end == k.text.c_str() + k.end);
    CHECK(U_char::fastWcstod(k.text.c_str(), nullptr) == k.value);
  }
  for (const IntCase& k : intCases) {
    INFO("integer text of " << k.text.size() << " units, expecting " << k.value);
    const char16_t* end = nullptr;
    CHECK(U_char::fastWcstoi(k.text.c_str(), &end) == k.value);
    CHECK(end == k.text.c_str() + k.end);
  }
}

// A locale whose decimal point is a comma, or null when none is installed.
locale_t newCommaDecimalLocale() {
  // Several spellings are tried because systems differ in which locales they install and how they
  // name them.
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",       "fr_FR.UTF-8", "fr_FR.utf8",
                         "nl_NL.UTF-8", "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"};
  for (const char* name : names) {
    locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (!locale) continue;
    // localeconv() reports on the current locale, so the candidate has to be switched in first.
    // uselocale affects this thread alone and returns what to put back.
    locale_t previous = uselocale(locale);
    bool comma = std::strcmp(localeconv()->decimal_point, ",") == 0;
    // The previous locale goes back before freelocale below, since a locale still in use must not
    // be freed.
    uselocale(previous);
    // The caller now owns the locale and must free it; rejected candidates are freed here.
    if (comma) return locale;
    freelocale(locale);
  }
  return static_cast<locale_t>(nullptr);
}

}  // namespace

TEST_CASE("U_char fastWcstod and fastWcstoi", "[u_char]") {
  checkConversions();
  // Starts non-null so that the check for null proves the call wrote to it, rather than leaving it
  // alone.
  const char16_t* end = u"x";
  CHECK(U_char::fastWcstod(nullptr, &end) == 0);
  CHECK(end == nullptr);
  end = u"x";
  CHECK(U_char::fastWcstoi(nullptr, &end) == 0);
  CHECK(end == nullptr);
}

TEST_CASE("U_char fastWcstod gives the C library's double and end for every decimal", "[u_char]") {
  // Plain decimals take a short way: each must give the very bits and end
  // of strtod in the "C" locale, also where the short way has to give up
  // (the conversion reads at most the first 22 units).
  auto same = [](const std::string& narrow) {
    // Widens char by char; the texts are ASCII, so an offset in the narrow text equals the offset
    // in the wide one.
    std::u16string text(narrow.begin(), narrow.end());
    const char16_t* end = nullptr;
    const double got = U_char::fastWcstod(text.c_str(), &end);
    // Gives the library the same 22-unit window. A sign, 18 digits, a point and "E-2" make 23
    // units, so the cut leaves "E-" and the exponent must not count.
    const std::string read = narrow.substr(0, 22);
    char* libraryEnd = nullptr;
    const double expected = strtod_l(read.c_str(), &libraryEnd, U::cLocale());
    const size_t expectedEnd = size_t(libraryEnd - read.c_str());
    INFO(narrow);
    // Compares bits because == would accept 0.0 where "-0" must give -0.0.
    CHECK(std::memcmp(&got, &expected, sizeof got) == 0);
    CHECK(size_t(end - text.c_str()) == expectedEnd);
  };
  for (const char* narrow : {"0",
                             "-0",
                             "+0",
                             "-0.0",
                             "5.",
                             ".5",
                             "-.5",
                             "+.25",
                             ".",
                             "-",
                             "+",
                             "-.",
                             "5.50",
                             "0.1",
                             "0.3",
                             "2.675",
                             "123456789012345",
                             "1234567890123456",
                             "0.000000000000001",
                             "0.0000000000000001",
                             "999999999999999.",
                             "9007199254740993",
                             "1.7976931348623157",
                             "1.5e3",
                             "1.5E",
                             "5.e3",
                             "1..5",
                             "12-3",
                             "1/2",
                             "3 4",
                             "76200"})
    same(narrow);
  // Digits with a point anywhere or nowhere, a sign or none, and what may
  // follow a number in a cell.
  uint64_t state = 0x9E3779B97F4A7C15u;
  // A xorshift generator with a fixed, nonzero start: every run tests the same texts, so a failure
  // can be repeated. A state of 0 would stay 0 for good.
  auto next = [&state](uint32_t n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return uint32_t(state % n);
  };
  const char* const signs[] = {"", "-", "+"};
  const char* const tails[] = {"", "x", ",", " ", ".", "e5", "E-2", "%", "\"", ";1"};
  for (int i = 0; i < 20000; ++i) {
    std::string narrow = signs[next(3)];
    const uint32_t digits = 1 + next(18);
    // Ranges from 0 to digits + 1. With 3 digits, 0 gives ".ddd", 3 gives "ddd." through the check
    // after the loop, and 4 gives no point at all.
    const uint32_t point = next(digits + 2);
    for (uint32_t d = 0; d < digits; ++d) {
      if (d == point) narrow += '.';
      narrow += char('0' + next(10));
    }
    if (point == digits) narrow += '.';
    narrow += tails[next(10)];
    same(narrow);
  }
}

TEST_CASE("U_char number conversions ignore a comma-decimal locale", "[u_char]") {
  locale_t comma = newCommaDecimalLocale();
  if (!comma) {
    WARN("no comma-decimal locale is installed; the locale check is skipped");
    return;
  }
  locale_t previous = uselocale(comma);
  // The process locale really does read "1,5" as 1.5 here.
  CHECK(std::strtod("1,5", nullptr) == 1.5);
  checkConversions();
  // Restored before the free below. The checks in between are CHECK, not REQUIRE, so a failed one
  // still reaches this line.
  uselocale(previous);
  freelocale(comma);
}
