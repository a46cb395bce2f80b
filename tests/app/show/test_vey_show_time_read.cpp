// Reading time text in the show's time format: the script function the
// format selects, and the reading through a short-lived evaluator.
#include <catch.hpp>

#include <string>

#include "show_doubles.h"
#include "test_support.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// A null symbolText sets nothing, so the show keeps the reader it uses without a timeFormat row.
// Other text goes through U::read, so the setting receives the parsed value and not a string.
void setTimeFormat(ShowFixture& f, const char16_t* symbolText) {
  if (symbolText) REQUIRE(f.show->settings().setPerShowSetting(S::timeFormat.get(), U::read(symbolText)) == Ok);
}

// In rows with status 1 the ms field is only a filler: the test then expects the output to be
// untouched.
struct ReadCase {
  const char16_t* timeFormat;  // null: no timeFormat row
  const char* reader;
  const char16_t* text;
  int status;
  int32_t ms;  // when status is Ok
};

}  // namespace

TEST_CASE("time text in the show's format: the reader the format selects, and what it reads", "[show][settings]") {
  // Fifteen frames are 500 ms at 30 fps, 600 at 25 and 625 at 24: each case
  // tells the readers apart.
  const ReadCase cases[] = {
      {nullptr, "readMsHHpMMpSSpFFF", u"01.02.03.444", Ok, 3723444},
      {nullptr, "readMsHHpMMpSSpFFF", u"00:00:00;15", 1, 0},
      {u"timeFormatSeconds", "readMsHHpMMpSSpFFF", u"2.5", Ok, 2500},
      {u"timeFormat30Fps", "readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder", u"00:00:00;15", Ok, 500},
      {u"timeFormat30Fps", "readMs30FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder", u"00:00:02;00", Ok, 2000},
      {u"timeFormat25Fps", "readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder", u"00:00:00;15", Ok, 600},
      {u"timeFormat24Fps", "readMs24FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder", u"00:00:00;15", Ok, 625},
      {u"timeFormat2997FpsSmpteDf", "readMs2997FpsSmpteDfHHColonMMColonSSSemicolonFFOptionalPlusRemainder",
       u"00:01:00;02", Ok, 60060},
      {u"timeFormat25Fps", "readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder", u"abc", 1, 0},
      {u"timeFormat25Fps", "readMs25FpsHHColonMMColonSSSemicolonFFOptionalPlusRemainder", u"", 1, 0},
      // The text is a value to the evaluator, never code it runs.
      {nullptr, "readMsHHpMMpSSpFFF", u"[+ 1 2]", 1, 0},
      {u"someOtherFormat", "readMsHHpMMpSSpFFF", u"00.00.01.000", Ok, 1000},
  };
  for (const ReadCase& c : cases) {
    // A new show for each case keeps one case's format from reaching the next, which the rows with
    // a null format depend on.
    ShowFixture f{ShowFixture::RealSessions{}};
    setTimeFormat(f, c.timeFormat);
    INFO((c.timeFormat ? u8(c.timeFormat) : std::string("no row")) << " reading " << u8(c.text));
    U_val function = f.show->settings().timeReadFunction();
    REQUIRE(function.isMap());
    // The selected function is a map that names its reader under U_funcConfig. Checking the name
    // apart from the reading catches a wrong choice even where two readers would agree on the
    // text.
    U_symbol* name = function.getMapZ()->symbolAtKey(ES::U_funcConfig.get());
    CHECK(nameOf(name) == c.reader);
    // No case reads as -7, so finding it afterwards proves that a failed read did not write to the
    // output.
    int32_t ms = -7;
    CHECK(f.show->settings().readTimeInShowFormat(c.text, &ms) == c.status);
    CHECK(ms == (c.status == Ok ? c.ms : -7));
  }
}

// One show is kept throughout, so a reader remembered from before a settings change would fail
// here.
TEST_CASE("time text in the show's format: the reader follows the setting", "[show][settings]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  int32_t ms = 0;
  REQUIRE(f.show->settings().readTimeInShowFormat(u"00:00:00;15", &ms) == 1);
  setTimeFormat(f, u"timeFormat24Fps");
  REQUIRE(f.show->settings().readTimeInShowFormat(u"00:00:00;15", &ms) == Ok);
  CHECK(ms == 625);
  // An undefined value takes the show back to the default reader, which refuses the semicolon form
  // again.
  REQUIRE(f.show->settings().setPerShowSetting(S::timeFormat.get(), U_val()) == Ok);
  CHECK(f.show->settings().readTimeInShowFormat(u"00:00:00;15", &ms) == 1);
  // A null text and a null output are both answered with status 1.
  CHECK(f.show->settings().readTimeInShowFormat(nullptr, &ms) == 1);
  CHECK(f.show->settings().readTimeInShowFormat(u"1.0", nullptr) == 1);
}
