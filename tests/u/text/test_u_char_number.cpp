// Tests of the bounded number conversions, also under a comma-decimal locale.
#include <locale.h>
#include <catch.hpp>

#include <clocale>
#include <cstring>
#include <string>

#include "u/text/u_char.h"

namespace {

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

void checkConversions() {
  for (const RealCase& k : realCases) {
    INFO("real text of " << k.text.size() << " units, expecting " << k.value);
    const char16_t* end = nullptr;
    CHECK(U_char::fastWcstod(k.text.c_str(), &end) == k.value);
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
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",       "fr_FR.UTF-8", "fr_FR.utf8",
                         "nl_NL.UTF-8", "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"};
  for (const char* name : names) {
    locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (!locale) continue;
    locale_t previous = uselocale(locale);
    bool comma = std::strcmp(localeconv()->decimal_point, ",") == 0;
    uselocale(previous);
    if (comma) return locale;
    freelocale(locale);
  }
  return static_cast<locale_t>(nullptr);
}

}  // namespace

TEST_CASE("U_char fastWcstod and fastWcstoi", "[u_char]") {
  checkConversions();
  const char16_t* end = u"x";
  CHECK(U_char::fastWcstod(nullptr, &end) == 0);
  CHECK(end == nullptr);
  end = u"x";
  CHECK(U_char::fastWcstoi(nullptr, &end) == 0);
  CHECK(end == nullptr);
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
  uselocale(previous);
  freelocale(comma);
}
