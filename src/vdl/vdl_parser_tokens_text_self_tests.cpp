// Built-in self-tests of the description normaliser and its rewrites.
#include <vector>

#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_parser.h"
#include "vdl/vdl_self_test_support.h"

using U_selfTest::expectInt;
using Vdl_selfTest::checkRewrite;
using Vdl_selfTest::RewriteCase;

namespace {

struct NormaliseCase {
  bool keepSlashGroups;
  bool markSingleLetters;
  const char16_t* text;
  const char16_t* expected;
};

const char16_t* const kLongDescription =
    u"3\" 50 Shot 5s 100' (a) Red-Green Peony (3 Rows, Fan, Row 1,2,3 (3.2/abababa/FNT))";

// clang-format off
const NormaliseCase kNormaliseCases[] = {
    {false, false, u"football", u"football"},
    {false, false, u"a-b-c", u"a_b_c"},
    {false, false, u"red chrysanthemum w/blue tail", u"red chrysanthemum wi blue tail"},
    {false, false, u"3 *4s cake", u"3  4 s cake"},
    {false, false, u"3*4s cake", u"3  4 s cake"},
    {false, false, u"l15 red chrysanthemum", u"l15 red chrysanthemum"},
    {false, false, u"red \u00E1\u00E9\u00ED\u00F3\u00FA\u00F1\u00FC \u00C1\u00C9\u00CD\u00D3\u00DA\u00D1\u00DC blue",
     u"red \u00E1\u00E9\u00ED\u00F3\u00FA\u00F1\u00FC \u00E1\u00E9\u00ED\u00F3\u00FA\u00F1\u00FC blue"},
    {false, false, u"red a blue chrysanthemum w/blue tail", u"red a blue chrysanthemum wi blue tail"},
    {false, false, u"red b blue chrysanthemum w/blue tail", u"red b blue chrysanthemum wi blue tail"},
    {false, false, u"red (a) blue chrysanthemum w/blue tail", u"red  a  blue chrysanthemum wi blue tail"},
    {false, false, u"red (b) blue chrysanthemum w/blue tail", u"red  b  blue chrysanthemum wi blue tail"},
    {false, false, u"1inch peony", u"1 inch peony"},
    {false, false, u"1 ' ' ' peony", u"1  in     peony"},
    {false, false, u"1' peony", u"1 ft peony"},
    {false, false, u"1'' peony", u"1 in  peony"},
    {false, false, u"1\u201C peony", u"1 in peony"},
    {false, false, u"1\u201D peony", u"1 in peony"},
    {false, false, u"1\u00D710 peony", u"1 10 peony"},
    {false, false, u"APPLE {banana 3.2}", u"apple [banana 3.2 ]"},
    {false, false, u"1\"", u"1 in"},
    {false, false, u"4\" red peony 3 pft", u"4 in red peony 3 pft"},
    {false, false, kLongDescription,
     u"3 in 50 shot 5 s 100 ft  a  red_green peony  3 row   fan  row 1 2 3  3.2 / abababa/ fnt  "},
    {false, true, u"red a blue chrysanthemum w/blue tail", u"red lita blue chrysanthemum wi blue tail"},
    {false, true, u"red b blue chrysanthemum w/blue tail", u"red   blue chrysanthemum wi blue tail"},
    {false, true, u"red (a) blue chrysanthemum w/blue tail", u"red  a  blue chrysanthemum wi blue tail"},
    {false, true, u"red (b) blue chrysanthemum w/blue tail", u"red  b  blue chrysanthemum wi blue tail"},
    {true, false, kLongDescription,
     u"3 in 50 shot 5 s 100 ft  a  red_green peony  3 row   fan  row 1 2 3  3.2/abababa/fnt  "},
    {true, false, u",75\" Cake (3 Rows, Fan, Row 1,2,3 (3.2/abababa/FNT))",
     u".75 in cake  3 row   fan  row 1 2 3  3.2/abababa/fnt  "},
    {true, false, u"50 shot 1,75\" Cake (3 Rows, Fan, Row 1,2,3 (3.2/abababa/FNT))",
     u"50 shot 1.75 in cake  3 row   fan  row 1 2 3  3.2/abababa/fnt  "},
};
// clang-format on

}  // namespace

int Vdl_parser::testNewReadyToReadString() {
  int failures = Vdl_selfTest::withShippedParser([](Vdl_parser& parser) {
    int found = 0;
    for (const NormaliseCase& c : kNormaliseCases) {
      U_array* ready =
          Vdl_tokens::newReadyToReadString(parser.vocabulary(), c.keepSlashGroups, c.text, c.markSingleLetters, true);
      found += U_selfTest::expectNewText(ready, c.expected, c.text);
    }
    U_array* ready = Vdl_tokens::newReadyToReadString(parser.vocabulary(), false, kLongDescription, false, true);
    U_val words = U::read((u"[" + std::u16string(ready->stringBuffer()) + u"]").c_str());
    U_array::release(ready);
    found += testStringified(words,
                             u"[3 in 50 shot 5 s 100 ft a red_green peony 3 row fan row 1 2 3 3.2 / "
                             u"abababa / fnt]");
    return found;
  });
  // clang-format off
  const RewriteCase commas[] = {
      {u",5 ROW ,5", 128, 0, u".5 ROW ,5"},
      {u"apple 1,5,2 rOWs ,5", 128, 0, u"apple 1.5.2 rOWs ,5"},
      {u"apple 1,5,2 xrOWs ,5", 128, 0, u"apple 1.5.2 xrOWs .5"},
  };
  // clang-format on
  for (const RewriteCase& c : commas)
    failures += checkRewrite(c, u"convertDecimalCommasToDots", Vdl_tokens::convertDecimalCommasToDots);
  // clang-format off
  const RewriteCase seconds[] = {
      {u"5 secondes", 16, 0, u"5 s       "},
      {u"5sekundami", 16, 0, u"5 s       "},
      {u"section", 16, 0, u"s  tion"},
      {u"5 sec 5sec x.sec", 20, 0, u"5 s   5s   x.s  "},
      {u"insect", 16, 0, u"insect"},
      {u"3s pft", 8, 0, u"3s pft"},
  };
  // clang-format on
  for (const RewriteCase& c : seconds)
    failures += checkRewrite(c, u"convertSecondsWordsToS", Vdl_tokens::convertSecondsWordsToS);
  const RewriteCase prefire[] = {
      {u"3s pft", 8, 0, u"3  pft"},
      {u"3s  prefire 4s dur 5s x", 32, 0, u"3   prefire 4  dur 5s x"},
  };
  for (const RewriteCase& c : prefire)
    failures +=
        checkRewrite(c, u"dropSecondsSuffixBeforePrefireWords", Vdl_tokens::dropSecondsSuffixBeforePrefireWords);
  return failures;
}

int Vdl_parser::testBlessSlash() {
  // clang-format off
  const RewriteCase slash[] = {
      {u"apple", 16, 0, nullptr}, {u"", 16, 0, nullptr},          {u"/", 3, 0, u"/ "},
      {u"/", 2, 1, nullptr},      {u"apple", 2, 1, nullptr},      {u"/apple/", 16, 0, u"/ apple/ "},
      {u"//applew//", 16, 0, u"/ / applew/ / "},
  };
  // clang-format on
  // clang-format off
  const RewriteCase withSlash[] = {
      {u"//apple//", 16, 0, nullptr},
      {u"w/W/apple/w/", 16, 0, u"w/ W/ apple/w/ "},
      {u"/w/apple/ww/", 16, 0, u"/w/ apple/ww/ "},
  };
  // clang-format on
  int failures = 0;
  // The rewrite copies from a source: the case's text, written to a buffer
  // that starts empty unless the rewrite refuses (then it is left alone).
  auto copying = [](int (*bless)(char16_t*, size_t, const char16_t*)) {
    return [bless](char16_t* buffer, size_t capacity) {
      std::u16string source(buffer);
      return bless(buffer, capacity, source.c_str());
    };
  };
  for (const RewriteCase& c : slash) failures += checkRewrite(c, u"blessSlash", copying(Vdl_tokens::blessSlash));
  for (const RewriteCase& c : withSlash)
    failures += checkRewrite(c, u"blessWithSlash", copying(Vdl_tokens::blessWithSlash));
  return failures;
}

int Vdl_parser::testConvertGreaterThanToTo() {
  const RewriteCase cases[] = {
      {u"", 16, 1, nullptr}, {u">", 2, 1, nullptr}, {u"a>b", 4, 1, nullptr},
      {u">", 5, 0, u" to "}, {u">", 4, 1, nullptr}, {u">123>12", 14, 0, u" to 123 to 12"},
  };
  int failures = 0;
  for (const RewriteCase& c : cases)
    failures += checkRewrite(c, u"convertGreaterThanToTo", Vdl_tokens::convertGreaterThanToTo);
  return failures;
}

int Vdl_parser::testFixProblematicDots() {
  // clang-format off
  const RewriteCase cases[] = {
      {u"", 1, 0, nullptr},
      {u".", 2, 0, u" "},
      {u"xxx .0 xxx 0. xxx 0.0", 32, 0, nullptr},
      {u"(xxx(.012(xxx(012.(xxx(012.012(", 40, 0, nullptr},
      {u"xxx. .0xxx x0. x.xx x0.0 0.0x .x .", 40, 0, u"xxx  .0xxx x0  x xx x0 0 0.0x  x  "},
      {u"1.5m 1.5ft 1.5s 1.5sec 1.5pft 1.5prefire 1.5second 1.5seconds", 80, 0, nullptr},
      {u"1.2.3", 8, 0, u"1.2 3"},
  };
  // clang-format on
  int failures = 0;
  for (const RewriteCase& c : cases) failures += checkRewrite(c, u"fixProblematicDots", Vdl_tokens::fixProblematicDots);
  return failures;
}

int Vdl_parser::testAddSpacesAroundLetter() {
  // clang-format off
  const RewriteCase cases[] = {
      {u"a+b", 16, 0, u"a + b"},
      {u"a+b", 5, 1, nullptr},
      {u"a+b", 6, 0, u"a + b"},
      {u"+a", 8, 0, u" + a"},
      {u"a ++ b", 16, 0, u"a + + b"},
      {u"a + b", 6, 0, nullptr},
  };
  // clang-format on
  int failures = 0;
  for (const RewriteCase& c : cases)
    failures += checkRewrite(c, u"addSpacesAroundLetter",
                             [](char16_t* b, size_t n) { return Vdl_tokens::addSpacesAroundLetter(b, n, u'+'); });
  return failures;
}

int Vdl_parser::testInsertSpacesBetweenWordsAndDigits() {
  struct Case {
    RewriteCase rewrite;
    const char16_t* word;
  } cases[] = {
      {{u"row4", 16, 0, u"row 4"}, u"row"},
      {{u"row4", 5, 1, nullptr}, u"row"},
      {{u"row4row3rowrow", 32, 0, nullptr}, u"xyz"},
      {{u"row4row3rowrow", 32, 0, u"row 4row 3rowrow"}, u"row"},
      {{u"row4row3rowrow5", 32, 0, u"row 4row 3rowrow 5"}, u"row"},
      {{u"row4", 16, 1, nullptr}, u""},
  };
  int failures = 0;
  for (const Case& c : cases)
    failures += checkRewrite(c.rewrite, u"insertSpacesBetweenWordsAndDigits", [&c](char16_t* b, size_t n) {
      return Vdl_tokens::insertSpacesBetweenWordsAndDigits(b, n, c.word);
    });
  return failures;
}

int Vdl_parser::testFixSlashAsterisk() {
  const RewriteCase cases[] = {
      {u"", 1, 0, nullptr},   {u"*", 2, 0, nullptr},        {u"/*", 3, 0, u"*"},
      {u"/*/*", 5, 0, u"**"}, {u"x/*x/*x", 8, 0, u"x*x*x"}, {u"x///*x/*x/", 11, 0, u"x//*x*x/"},
  };
  int failures = 0;
  for (const RewriteCase& c : cases) failures += checkRewrite(c, u"fixSlashAsterisk", Vdl_tokens::fixSlashAsterisk);
  // The remaining one-step rewrites of the pipeline, for lack of tests of their own.
  const RewriteCase loneW[] = {{u"red w blue W x", 16, 0, u"red w/blue W/x"}, {u"w w", 4, 0, nullptr}};
  for (const RewriteCase& c : loneW)
    failures += checkRewrite(c, u"convertLoneWToWithSlash", Vdl_tokens::convertLoneWToWithSlash);
  const RewriteCase mm[] = {{u"30m/m 3M/M row 5m/m", 32, 0, u"30mm  3Mm  row 5m/m"}, {u"m/x", 4, 0, nullptr}};
  for (const RewriteCase& c : mm) failures += checkRewrite(c, u"convertMSlashMToMm", Vdl_tokens::convertMSlashMToMm);
  // clang-format off
  const RewriteCase quotes[] = {
      {u"1 ' ' ' peony", 16, 0, u"1 \"     peony"},
      {u"3`` x'y'", 16, 0, u"3\"  x'y'"},
      {u"1\u00D710 \u201Cx\u201D", 16, 0, u"1 10 \"x\""},
  };
  // clang-format on
  for (const RewriteCase& c : quotes) failures += checkRewrite(c, u"convertQuoteMarks", Vdl_tokens::convertQuoteMarks);
  const RewriteCase wi[] = {{u"w/blue W/x aw/ w/", 20, 0, u"wiblue Wix aw/ wi"}};
  for (const RewriteCase& c : wi)
    failures +=
        checkRewrite(c, u"convertWSlashToWi", [](char16_t* b, size_t) { return Vdl_tokens::convertWSlashToWi(b); });
  return failures;
}

U_REGISTER_SELF_TEST(Vdl_parser, testFixProblematicDots);
U_REGISTER_SELF_TEST(Vdl_parser, testBlessSlash);
U_REGISTER_SELF_TEST(Vdl_parser, testFixSlashAsterisk);
U_REGISTER_SELF_TEST(Vdl_parser, testAddSpacesAroundLetter);
U_REGISTER_SELF_TEST(Vdl_parser, testNewReadyToReadString);
U_REGISTER_SELF_TEST(Vdl_parser, testInsertSpacesBetweenWordsAndDigits);
U_REGISTER_SELF_TEST(Vdl_parser, testConvertGreaterThanToTo);
