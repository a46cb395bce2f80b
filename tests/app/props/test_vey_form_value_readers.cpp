// The clamped number and option symbol readers of form values.
#include <catch.hpp>

#include <cmath>
#include <string>

#include "app/props/vey_form_value_readers.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

using Vey_formValueReaders::matchOptionSymbolAtIndex;
using Vey_formValueReaders::readClampedNumberAtIndex;

// Rounding comes before clamping: 0.4 rounds to 0 and is then raised to 1. Text, or an index past
// the end, gives the default 3.
TEST_CASE("Form value readers: clamped numbers", "[app][props][forms]") {
  struct Case {
    const char16_t* values;
    uint32_t index;
    bool round;
    double real;
    // Without rounding the integer drops the fraction while the real keeps it: 2.7 gives 2.7 and
    // 2.
    int32_t integer;
  };
  // Default 3, range [1, 5].
  const Case cases[] = {
      {u"[0.6]", 0, true, 1.0, 1},    {u"[0.4]", 0, true, 1.0, 1}, {u"[2.5]", 0, true, 3.0, 3},
      {u"[2.7]", 0, false, 2.7, 2},   {u"[9]", 0, false, 5.0, 5},  {u"[-2]", 0, true, 1.0, 1},
      {u"[\"4\"]", 0, false, 3.0, 3}, {u"[4]", 1, false, 3.0, 3},  {u"[a 4.5]", 1, true, 5.0, 5},
  };
  for (const Case& c : cases) {
    INFO(u8(c.values) << " at " << c.index << (c.round ? " rounded" : ""));
    U_val values = U::read(c.values);
    REQUIRE(values.isArray());
    // Both start at -1, outside the range [1, 5], so an out value left unwritten fails the checks.
    double real = -1;
    int32_t integer = -1;
    readClampedNumberAtIndex(values.getArrayZ(), c.index, &real, &integer, 3.0, 1.0, 5.0, c.round);
    CHECK(real == c.real);
    CHECK(integer == c.integer);
  }
  // Either out may be left out; NaN and a missing array give the minimum
  // or the default.
  U_val nan = U_val::newArray({U_val(std::nan(""))});
  int32_t integer = 0;
  readClampedNumberAtIndex(nan.getArrayZ(), 0, nullptr, &integer, 3.0, 1.0, 5.0, false);
  // NaN ends at the minimum 1, not at the default 3.
  CHECK(integer == 1);
  double real = 0;
  readClampedNumberAtIndex(nullptr, 0, &real, nullptr, 3.0, 1.0, 5.0, false);
  CHECK(real == 3.0);
  // The default 1e12 lies within the range but is too large for 32 bits, so the integer stops at
  // INT32_MAX instead of wrapping.
  readClampedNumberAtIndex(nullptr, 0, nullptr, &integer, 1e12, 0.0, 1e13, false);
  CHECK(integer == INT32_MAX);
}

// Matching ignores case but needs the whole name, and the answer is spelled as in the options:
// dashed gives Dashed, while thickest falls back to thin. Text is not matched, even when it spells
// an option.
TEST_CASE("Form value readers: option symbols", "[app][props][forms]") {
  U_val options = U::read(u"[[thin \"Thin\"] [thick \"Thick\"] [Dashed \"Dashed\"]]");
  U_symbol* fallback = U::internSymbol(u"thin");
  struct Case {
    const char16_t* values;
    uint32_t index;
    const char* expected;
  };
  const Case cases[] = {
      {u"[Thick]", 0, "thick"},    {u"[THIN]", 0, "thin"},  {u"[dashed]", 0, "Dashed"}, {u"[thickest]", 0, "thin"},
      {u"[\"thick\"]", 0, "thin"}, {u"[thick]", 1, "thin"}, {u"[x Thick]", 1, "thick"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.values) << " at " << c.index);
    U_val values = U::read(c.values);
    U_symbol* s = matchOptionSymbolAtIndex(values.getArrayZ(), c.index, fallback, options.getArrayZ());
    REQUIRE(s);
    CHECK(u8(s->name_) == c.expected);
  }
  U_val values = U::read(u"[thick]");
  // Without options even a plausible symbol gives the fallback, the very same symbol object.
  CHECK(matchOptionSymbolAtIndex(values.getArrayZ(), 0, fallback, nullptr) == fallback);
}
