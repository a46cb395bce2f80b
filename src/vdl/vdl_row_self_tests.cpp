// Built-in self-test of the row descriptions read from a piece's tokens and
// their text form, on the shipped vocabulary.
#include "u/base/u_unit_test.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_self_test_support.h"

using Vdl_selfTest::valueOf;
using Vdl_selfTest::withShippedParser;

// Checks both directions: a written description is tokenised, cut down to the piece's tokens and
// read into row maps, and then ready-made row maps are turned back into text. The shipped
// vocabulary is needed because the words around the rows must be recognised too.
int Vdl_parser::testNewRowDescriptionsFromPieceTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // The place of a field between slashes decides its meaning: a plain number before the labels
    // is a delay, one after them a duration. So 7/bbbbb/art/8* gives delay 7, labels bbbbb,
    // pattern art, duration 8 and the asterisk flag. Fields not written leave no key in the map.
    struct Case {
      const char16_t* description;
      // Expected text with numbers rounded to two places, so a caliber of 1 inch, 0.0254 m, reads
      // 0.03.
      const char16_t* rows;
    } cases[] = {
        {u"25 shot 2s (a) red (b) blue cake 5 rows row 1,3 ababa/fnt row 2,4 aaaaa row 5 bbbbb",
         u"[{[rows [1 3]] [tubeLabels ababa] [firingPattern fnt]} {[rows [2 4]] [tubeLabels aaaaa]} "
         u"{[rows [5]] [tubeLabels bbbbb]}]"},
        {u"25 shot 2s (a) red (b) blue cake row 1,3 ababa/6/fnt* row 2,4 7/aaaaa/9* row 5 7/bbbbb/art/8*",
         u"[{[rows [1 3]] [tubeLabels ababa] [firingPattern fnt] [duration 6.0] [asterisk true]} "
         u"{[rows [2 4]] [delay 7.0] [tubeLabels aaaaa] [duration 9.0] [asterisk true]} "
         u"{[rows [5]] [delay 7.0] [tubeLabels bbbbb] [firingPattern art] [duration 8.0] [asterisk true]}]"},
        {u"25 shot 2s (a) red (b) blue cake row 1,3 ababa/6/fnt* row 2,4 7/aaaaa/9* row 5 b",
         u"[{[rows [1 3]] [tubeLabels ababa] [firingPattern fnt] [duration 6.0] [asterisk true]} "
         u"{[rows [2 4]] [delay 7.0] [tubeLabels aaaaa] [duration 9.0] [asterisk true]} "
         u"{[rows [5]] [tubeLabels b]}]"},
        {u"25 shot 2s (a) red (b) blue cake row 1,3 1\"/ababa/6/fnt* row 2,4 7/1\"/aaaaa/9* row 5 1\"/b",
         u"[{[rows [1 3]] [caliber 0.03] [tubeLabels ababa] [firingPattern fnt] [duration 6.0] [asterisk true]} "
         u"{[rows [2 4]] [delay 7.0] [caliber 0.03] [tubeLabels aaaaa] [duration 9.0] [asterisk true]} "
         u"{[rows [5]] [caliber 0.03] [tubeLabels b]}]"},
        // "in" after a delay is a label word, not a unit.
        {u"25 shot 2s (i) red (n) blue cake row 1,3 1\"/in/6/fnt* row 2,4 7/in/9* row 5 in",
         u"[{[rows [1 3]] [caliber 0.03] [tubeLabels in] [firingPattern fnt] [duration 6.0] [asterisk true]} "
         u"{[rows [2 4]] [delay 7.0] [tubeLabels in] [duration 9.0] [asterisk true]} {[rows [5]] [tubeLabels in]}]"},
        // Labels right after the row word apply to row 1.
        {u"cake 1 row abc", u"[{[rows [1]] [tubeLabels abc]}]"},
        {u"10 shot candle 1 row abc", u"[{[rows [1]] [tubeLabels abc]}]"},
        {u"10 shot red peony cake", u"[]"},
    };
    for (const Case& c : cases) {
      U_val tokens = parser.newTokenList(false, c.description, U_val(), true, 0);
      U_val pieceTokens = parser.newExtractedPieceTokens(tokens, false, false, false);
      int failed = testStringifiedRound2(parser.newRowDescriptionsFromPieceTokens(pieceTokens), c.rows);
      // Logging the piece tokens beside the description shows whether the tokenising or the row
      // reading went astray.
      if (failed) U_LOG(u"row descriptions of ~p, from ~p", U_val(c.description), pieceTokens);
      failures += failed;
    }
    // A second row word where the labels belong is taken as the labels; the
    // rest is passed over.
    failures += testStringified(parser.newRowDescriptionsFromPieceTokens(valueOf(u"[row 1 row 2 abc]")),
                                u"[{[rows [1]] [tubeLabels row]}]");
    // The second argument is the piece's row count, which heads the text. Patterns come out in
    // capitals, and "Rows" or "Row" follows the number of rows in each group.
    U_val five = newRowDescriptionsText(valueOf(u"[{[rows [1 3]] [tubeLabels ababa] [firingPattern fnt]} "
                                                u"{[rows [2 4]] [tubeLabels aaaaa]} {[rows [5]] [tubeLabels bbbbb]}]"),
                                        5);
    failures +=
        testWcscmp(five.stringOrArrayStringBuffer(), u"5 Rows, Rows 1,3 (ababa/FNT), Rows 2,4 (aaaaa), Row 5 (bbbbb)");
    // With a single row the heading already says which row is meant, so the labels follow it
    // directly and no "Row 1" is written.
    U_val one = newRowDescriptionsText(valueOf(u"[{[rows [1]] [tubeLabels abc]}]"), 1);
    failures += testWcscmp(one.stringOrArrayStringBuffer(), u"1 Row (abc)");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testNewRowDescriptionsFromPieceTokens);
