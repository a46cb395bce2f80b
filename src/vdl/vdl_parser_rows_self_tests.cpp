// Built-in self-test of the row descriptions read from a piece's tokens and
// their text form, on the shipped vocabulary.
#include <vector>

#include "u/base/u_unit_test.h"
#include "u/value/u_symbols.h"
#include "vdl/descriptions/vdl_descriptions.h"
#include "vdl/rows/vdl_rows.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_self_test_support.h"

using Vdl_selfTest::valueOf;
using Vdl_selfTest::withShippedParser;

int Vdl_parser::testNewRowDescriptionsFromPieceTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // The number before the labels becomes the delay and the one after them the duration, so
    // 7/bbbbb/art/8* gives delay 7, pattern art, duration 8 and the asterisk. A key appears only
    // when the row's text gives it. The caliber may stand between delay and labels; 1" is 0.0254 m
    // and shows as 0.03 after rounding to two places.
    struct Case {
      const char16_t* description;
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
      // The rows are read in three steps: text to tokens, tokens to the piece's own tokens, and
      // those to row descriptions. The shot words, such as red with its label (a), play no part in
      // the expected rows.
      U_val tokens = Vdl_tokens::newTokenList(parser.vocabulary(), false, c.description, U_val(), true, 0);
      U_val pieceTokens = Vdl_shots::newExtractedPieceTokens(parser.vocabulary(), tokens, false, false, false);
      int failed =
          testStringifiedRound2(Vdl_rows::newRowDescriptionsFromPieceTokens(parser.vocabulary(), pieceTokens), c.rows);
      // The piece tokens are the result of the middle step, so logging them shows whether a
      // mismatch arose there or in the reading of the rows.
      if (failed) U_LOG(u"row descriptions of ~p, from ~p", U_val(c.description), pieceTokens);
      failures += failed;
    }
    // A second row word where the labels belong is taken as the labels; the
    // rest is passed over.
    failures +=
        testStringified(Vdl_rows::newRowDescriptionsFromPieceTokens(parser.vocabulary(), valueOf(u"[row 1 row 2 abc]")),
                        u"[{[rows [1]] [tubeLabels row]}]");
    // The count of 5 is passed in beside the descriptions and opens the text. Patterns are written
    // in capitals here though the descriptions hold them in small letters, and a row without a
    // pattern shows its labels alone.
    U_val five =
        Vdl_rows::newRowDescriptionsText(valueOf(u"[{[rows [1 3]] [tubeLabels ababa] [firingPattern fnt]} "
                                                 u"{[rows [2 4]] [tubeLabels aaaaa]} {[rows [5]] [tubeLabels bbbbb]}]"),
                                         5);
    failures +=
        testWcscmp(five.stringOrArrayStringBuffer(), u"5 Rows, Rows 1,3 (ababa/FNT), Rows 2,4 (aaaaa), Row 5 (bbbbb)");
    // With a single row the text drops the row number: "1 Row (abc)" and not "1 Row, Row 1 (abc)".
    U_val one = Vdl_rows::newRowDescriptionsText(valueOf(u"[{[rows [1]] [tubeLabels abc]}]"), 1);
    failures += testWcscmp(one.stringOrArrayStringBuffer(), u"1 Row (abc)");
    // Rows that use every shot label leave no word unrecognized.
    failures += testStringified(
        Vdl_descriptions::newUnrecognizedTokens(
            parser.vocabulary(), false, u"4 shot a red comet + b blue comet cake 2 rows row 1 2\"/aa row 2 0.5/bb/1.5"),
        u"[]");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testNewRowDescriptionsFromPieceTokens);

namespace {

// A template, because the layout's lists hold different number types. The type decides how a value
// prints: the index lists come out as 0 1 2, the angles as 30.0 0.0 -30.0, and the expected texts
// rely on that.
template <class T>
U_val arrayOfNumbers(const std::vector<T>& values) {
  U_val out = U_val::newArray();
  for (T v : values) out.push(U_val(v));
  return out;
}

}  // namespace

// The stages share one growing list of rows: each adds a row to those before it, and the last one
// changes the caliber of all three. A row added, dropped or moved therefore shifts the expected
// values of every later stage.
int Vdl_parser::testNewEffectDefsAndEffectInstancesFromRows() {
  return withShippedParser([](Vdl_parser& parser) {
    // A fan of 60 puts the outer tubes at 30 and -30, and the middle one of three at 0.
    const double spread = 60;
    auto row = [](const char16_t* code, double delay, double duration, double caliber, const char16_t* labels) {
      Vdl_rows::LayoutRow r;
      r.shotCount = 3;
      r.caliber = caliber;
      r.delay = delay;
      r.duration = duration;
      r.code = U_val(U::internSymbol(code));
      // Without labels of its own a row takes them by position from the list passed to the layout;
      // with the single label b, all of its tubes are b. Null leaves the field as the row was
      // made.
      if (labels) r.tubeLabels = U_val(U::internSymbol(labels));
      return r;
    };
    int failures = 0;
    std::vector<Vdl_rows::LayoutRow> rows;
    Vdl_rows::EffectLayout none =
        Vdl_rows::newEffectDefsAndEffectInstancesFromRows(parser.vocabulary(), spread, valueOf(u"[]"), rows);
    // The two sizes are added so that a stray definition or a stray time would each fail the one
    // check.
    failures += U_selfTest::expectInt(int(none.defCalibers.size() + none.times.size()), 0, u"layout of no rows");
    failures += testStringified(Vdl_rows::newEffectInstanceSequences(none), u"[]");

    // Three tubes leave two gaps, so a duration of 10 fires them at 0, 5 and 10, from angle 30 to
    // -30. With an empty label list they share one definition and make a single run.
    rows.push_back(row(u"fnr", 0, 10, 0.125, nullptr));
    Vdl_rows::EffectLayout one =
        Vdl_rows::newEffectDefsAndEffectInstancesFromRows(parser.vocabulary(), spread, valueOf(u"[]"), rows);
    // The caliber is 0.125; only the rounding to two places shows it as 0.13.
    failures += testStringifiedRound2(arrayOfNumbers(one.defCalibers), u"[0.13]");
    failures += testStringifiedRound2(arrayOfNumbers(one.angles), u"[30.0 0.0 -30.0]");
    failures += testStringifiedRound2(arrayOfNumbers(one.times), u"[0.0 5.0 10.0]");
    failures += testStringifiedRound2(Vdl_rows::newEffectInstanceSequences(one), u"[[0.0 30.0 0 5.0 -30.0 3]]");

    // The delay counts from the end of the row before: 10 + 2 = 12. The tubes stay listed from
    // angle 30 to -30, so a row fired the other way has falling times, 22, 17 and 12, while its
    // run starts with the earliest shot, at -30. The new caliber, 0.15, makes a second definition.
    rows.push_back(row(u"fnl", 2, 10, 0.15, nullptr));
    Vdl_rows::EffectLayout two =
        Vdl_rows::newEffectDefsAndEffectInstancesFromRows(parser.vocabulary(), spread, valueOf(u"[]"), rows);
    failures += testStringifiedRound2(arrayOfNumbers(two.times), u"[0.0 5.0 10.0 22.0 17.0 12.0]");
    failures += testStringifiedRound2(Vdl_rows::newEffectInstanceSequences(two),
                                      u"[[0.0 30.0 0 5.0 -30.0 3] [12.0 -30.0 1 5.0 30.0 3]]");

    // Row 2 ends at 22, so the centre fires at 24 and both sides at 34.
    rows.push_back(row(u"cto", 2, 10, 0.15, u"b"));
    U_val labels = valueOf(u"[a c d b]");
    Vdl_rows::EffectLayout three =
        Vdl_rows::newEffectDefsAndEffectInstancesFromRows(parser.vocabulary(), spread, labels, rows);
    // This list has one entry per definition and holds the label's position in the given list,
    // where b is 3. Labels a, c and d come twice because rows 1 and 2 differ in caliber, which
    // makes seven definitions.
    failures += testStringified(arrayOfNumbers(three.defLabelIndices), u"[0 1 2 0 1 2 3]");
    // This list has one entry per tube, nine in all; the three tubes of row 3 share definition 6.
    failures += testStringified(arrayOfNumbers(three.defIndices), u"[0 1 2 3 4 5 6 6 6]");
    failures += testStringifiedRound2(arrayOfNumbers(three.times), u"[0.0 5.0 10.0 22.0 17.0 12.0 34.0 24.0 34.0]");
    // Definition 6 fires at 24 in the centre and at 34 on both sides. The run takes the centre and
    // the side at 30, with steps 10 and 30; the side at -30 does not fit those steps and stands
    // alone.
    failures += testStringifiedRound2(Vdl_rows::newEffectInstanceSequences(three),
                                      u"[[0.0 30.0 0] [5.0 0.0 1] [10.0 -30.0 2] [22.0 30.0 3] [17.0 0.0 4] "
                                      u"[12.0 -30.0 5] [24.0 0.0 6 10.0 30.0 2] [34.0 -30.0 6]]");

    // One caliber throughout: tubes of one label in different rows share a
    // definition.
    for (Vdl_rows::LayoutRow& r : rows) r.caliber = 0.125;
    Vdl_rows::EffectLayout shared =
        Vdl_rows::newEffectDefsAndEffectInstancesFromRows(parser.vocabulary(), spread, labels, rows);
    // Label and caliber together decide a definition. With one caliber, a, c and d of row 2 fall
    // together with those of row 1, so seven become four.
    failures += U_selfTest::expectInt(int(shared.defCalibers.size()), 4, u"definitions of one caliber");
    // Each shared definition now runs across two rows: a fires at angle 30 at 0 and 22, c at 0
    // degrees at 5 and 17, and d at -30 at 10 and 12. The steps shrink from 22 to 12 to 2 because
    // row 2 fires in the opposite direction.
    failures += testStringifiedRound2(Vdl_rows::newEffectInstanceSequences(shared),
                                      u"[[0.0 30.0 0 22.0 0.0 2] [5.0 0.0 1 12.0 0.0 2] [10.0 -30.0 2 2.0 0.0 2] "
                                      u"[24.0 0.0 3 10.0 30.0 2] [34.0 -30.0 3]]");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testNewEffectDefsAndEffectInstancesFromRows);
