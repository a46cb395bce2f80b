// Built-in self-tests of term recognition, the with-word of a pistil and the
// missing row numbers, on the shipped vocabulary.
#include "u/base/u_unit_test.h"
#include "vdl/descriptions/vdl_descriptions.h"
#include "vdl/vdl_functions.h"
#include "vdl/vdl_self_test_support.h"

using Vdl_selfTest::checkInPlace;
using Vdl_selfTest::ListCase;
using Vdl_selfTest::valueOf;
using Vdl_selfTest::withShippedParser;

// Words the vocabulary does not know are listed, while numbers, units and joining signs are not.
// Shot labels are checked against the row strings in both directions: with rows using only a, the
// label b is reported, and with rows ab and ac, the c that no shot carries is reported.
int Vdl_parser::testNewUnrecognizedTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    struct Case {
      const char16_t* text;
      const char16_t* expected;
    } cases[] = {
        {u"'", u"[]"},
        {u"red + blue cake", u"[]"},
        {u"red + blue", u"[]"},
        {u"1' Red Pony", u"[Pony]"},
        {u"4 shot a red comet + b blue comet cake 2 rows row 1 2\"/aa row 2 0.5/bb/1.5", u"[]"},
        // A shot label no row uses, and a row letter no shot labels.
        {u"a red comet + b blue comet cake row 1 aa", u"[#<\"(b)\">]"},
        {u"a red comet + b blue comet cake row 1 ab row 2 ac", u"[#<\"(c)\">]"},
        // Words typed in capitals are shown that way, each once.
        {u"Red Pony + Blue PONY", u"[PONY]"},
        {u"", u"[]"},
    };
    int failures = 0;
    for (const Case& c : cases) {
      int failed =
          testStringified(Vdl_descriptions::newUnrecognizedTokens(parser.vocabulary(), false, c.text), c.expected);
      if (failed) U_LOG(u"unrecognized tokens of ~p", U_val(c.text));
      failures += failed;
    }
    return failures;
  });
}

// The test is a static member, so a new one needs a declaration in Vdl_parser as well as its
// registration.
U_REGISTER_SELF_TEST(Vdl_parser, testNewUnrecognizedTokens);

// The opposite view: known terms stay, in lower case and in their short unit form, and pony drops
// out. Inches may be typed as two spaced apostrophes or as a curly double quote, and 1foot is
// split into 1 ft. The later call with false, false and 1 keeps pony.
int Vdl_parser::testNewRecognizedTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    struct Case {
      const char16_t* text;
      const char16_t* expected;
    } cases[] = {
        {u"red peony", u"[red peony]"},
        {u"red pony", u"[red]"},
        {u"Red Pony", u"[red]"},
        {u"1.5 ' ' Red Pony", u"[1.5 in red]"},
        {u"1\u201D Red Pony", u"[1 in red]"},
        {u"1' Red Pony", u"[1 ft red]"},
        {u"1foot Red Pony", u"[1 ft red]"},
        // A pistil without a with-word gets one.
        {u"red peony blue pistil", u"[red peony wi blue pistil]"},
    };
    int failures = 0;
    for (const Case& c : cases) {
      int failed = testStringified(
          Vdl_descriptions::newRecognizedTokens(parser.vocabulary(), false, c.text, true, true, 0), c.expected);
      if (failed) U_LOG(u"recognized tokens of ~p", U_val(c.text));
      failures += failed;
    }
    // Kept words stay; a slash before the row words goes, after them stays.
    failures += testStringified(
        Vdl_descriptions::newRecognizedTokens(parser.vocabulary(), false, u"Red Pony", false, false, 1), u"[red pony]");
    // The slash between red and blue goes, but the one in ab/fnt stays because it separates the
    // parts of a row description.
    failures += testStringified(Vdl_descriptions::newRecognizedTokens(parser.vocabulary(), false,
                                                                      u"red / blue cake row 1 ab/fnt", true, true, 0),
                                u"[red blue cake row 1 ab / fnt]");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testNewRecognizedTokens);

// The with-word goes before the pistil's colour when an effect such as peony or ring comes earlier
// and no colour follows the pistil. Otherwise it goes right before pistil: in red peony green
// pistil blue, green stays with the peony and blue belongs to the pistil. In red blue pistil no
// effect separates the colours, so both stay in front. A pistil with nothing before it gets no
// with-word.
int Vdl_parser::testFixPistilWithoutWith() {
  return withShippedParser([](Vdl_parser& parser) {
    const ListCase cases[] = {
        {u"[red peony blue pistil]", u"[red peony wi blue pistil]"},
        {u"[red peony green pistil blue]", u"[red peony green wi pistil blue]"},
        {u"[red pistil blue]", u"[red wi pistil blue]"},
        {u"[red blue pistil]", u"[red blue wi pistil]"},
        {u"[pistil]", u"[pistil]"},
        {u"[]", u"[]"},
        {u"[red pistil blue peony]", u"[red wi pistil blue peony]"},
        {u"[red ring blue pistil]", u"[red ring wi blue pistil]"},
        // A with-word already there: nothing to add.
        {u"[red peony wi blue pistil]", u"[red peony wi blue pistil]"},
    };
    int failures = 0;
    // The function edits the list it is given, so the lambda has no result to return.
    for (const ListCase& c : cases)
      failures += checkInPlace(
          c, [&](const U_val& list) { Vdl_descriptions::fixPistilWithoutWith(parser.vocabulary(), list); });
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testFixPistilWithoutWith);

// Row strings without a number get one, and a stated row count is corrected to fit: 3 rows aba
// becomes 1 row row 1 aba. A string is taken as a row only when its letters can name shots: bbb
// needs a second shot, so cake bbb stays as it is while red + blue cake bbb is numbered. A lone b
// is not enough, but bb is. New rows take the lowest free number, so after 1, 3 and 99 comes 2.
int Vdl_parser::testnewAddMissingRowNumbers() {
  return withShippedParser([](Vdl_parser& parser) {
    struct Case {
      const char16_t* text;
      const char16_t* expected;  // null: unchanged
    } cases[] = {
        {u"a red peony blue + b green cake + c 3 rows aba", u"a red peony blue + b green cake + c 1 row row 1 aba"},
        {u" red peony blue + b green candle + d 3 rows abcd", u" red peony blue + b green candle + d 1 row row 1 abcd"},
        {u" red peony blue + b green candle + d 3 rows rows 22 23 abcd",
         u" red peony blue + b green candle + d 23 rows rows 22 23 abcd"},
        {u" red peony blue + b green + d 3 rows row 22 23 abcd", nullptr},
        {u"red peony + blue peony cake 1 row aaa/2.0", u"red peony + blue peony cake 1 row row 1 aaa/2.0"},
        {u"3\" red peony + blue peony cake 1 row 2/2in/aaa", u"3\" red peony + blue peony cake 1 row row 1 2/2in/aaa"},
        {u"3\" red peony + blue peony cake 2 rows 2/2in/aaa bb",
         u"3\" red peony + blue peony cake 2 rows row 1 2/2in/aaa row 2 bb"},
        {u"cake aaa", u"cake row 1 aaa"},
        {u"cake bbb", nullptr},
        {u"red + blue cake bbb", u"red + blue cake row 1 bbb"},
        {u"red + blue cake b", nullptr},
        {u"red + blue cake bb", u"red + blue cake row 1 bb"},
        {u"roman candle aaa", u"roman candle row 1 aaa"},
        {u"cake 3 rows", nullptr},
        {u"red + blue cake 3 rows aa bb", u"red + blue cake 2 rows row 1 aa row 2 bb"},
        {u"red + blue + green + yellow cake abcd", u"red + blue + green + yellow cake row 1 abcd"},
        {u"red + blue + green + m yellow cake abcm", nullptr},
        {u"a red+b blue+ c green cake 9 shot aaa bbb cc",
         u"a red+b blue+ c green cake 9 shot 3 rows row 1 aaa row 2 bbb row 3 cc"},
        // Numbers the rows already name are passed over; a number of three
        // digits is written whole.
        {u"cake rows 1 2 aa", u"cake 2 rows rows 1 2 aa"},
        {u"cake 2 rows row 1 aa aa", u"cake 2 rows row 1 aa row 2 aa"},
        {u"cake rows 1 3 aa row 99 aa aa", u"cake 100 rows rows 1 3 aa row 99 aa row 2 aa"},
        {u"", nullptr},
    };
    int failures = 0;
    for (const Case& c : cases) {
      // A null expectation stands for an unchanged text, so the input itself is compared.
      U_val out(false, Vdl_descriptions::newAddMissingRowNumbers(parser.vocabulary(), c.text));
      int failed = testWcscmp(out.stringOrArrayStringBuffer(), c.expected ? c.expected : c.text);
      if (failed) U_LOG(u"missing row numbers of ~p", U_val(c.text));
      failures += failed;
    }
    // Row 100 and on: the whole number, never a capped tens digit.
    std::u16string rows = u"cake rows";
    // Writes the numbers 1 to 99 by digits, leaving out 00 and the leading zero of 1 to 9, so that
    // every number below 100 is already taken.
    for (char16_t tens = u'0'; tens <= u'9'; ++tens)
      for (char16_t units = u'0'; units <= u'9'; ++units) {
        if (tens == u'0' && units == u'0') continue;
        rows += u' ';
        if (tens != u'0') rows += tens;
        rows += units;
      }
    rows += u" aa";
    // The first aa belongs to the 99 listed rows. The second, added here, has no number and must
    // become row 100.
    U_val out(false, Vdl_descriptions::newAddMissingRowNumbers(parser.vocabulary(), (rows + u" aa").c_str()));
    // Cutting the first four units drops the word cake, so that the count can be put between it
    // and the row list: cake 100 rows rows 1 2 and so on. The number and the letters of the added
    // row are expected without a space between them.
    failures +=
        testWcscmp(out.stringOrArrayStringBuffer(), (u"cake 100 rows" + rows.substr(4) + u" row 100aa").c_str());
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testnewAddMissingRowNumbers);
