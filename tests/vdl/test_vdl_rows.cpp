// Rows of a multi-shot piece: row clauses read from tokens, tube labels, the
// firing-pattern layouts and the text form of the rows.
#include <vector>

#include "vdl/rows/vdl_rows.h"
#include "vdl/vdl_functions.h"
#include "vdl_test_support.h"

namespace {

// Interning gives one symbol for each name, so symbols compare by pointer. The letterLabel checks
// further down rely on that.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The caliberMeters value is the factor that turns a number into a caliber. With mm set to 1 here,
// "2 mm" reads as 2.0. The value under ft is a string and not a number, which leaves that word
// unusable as a unit.
const char16_t* kRowWords =
    u"{[row {[isRow true] [impliesRemainingTokensAreRowDescriptionAndNotToBeTranslated true] "
    u"[impliesSomethingAboutRemainingTokens true] [isPieceToken true]}] [/ {[isSlash true]}] "
    u"[* {[isAsterisk true]}] [in {[caliberMeters 0.0254]}] [mm {[caliberMeters 1]}] [ft {[caliberMeters \"x\"]}] "
    u"[fnt {[isFiringPattern true]}] [cto {[isFiringPattern true]}] [shot {[isPieceToken true]}]}";

// Holds expected and computed values alike. In a full fan tube 0 has the positive angle: over a
// spread of 60 the tubes run from 30 down to -30.
struct Layout {
  double time, angle;
};

}  // namespace

// The expected text has its fields in one order whatever order the tokens had. A number directly
// before a unit is taken as the caliber and not as a row number, so "row 2 mm / ab" loses its 2 to
// the caliber and falls back to row 1.
TEST_CASE("row clauses read from tokens", "[vdl_rows]") {
  auto parser = parserOn(kRowWords);
  struct Case {
    const char16_t* tokens;
    const char* rows;
  } cases[] = {
      {u"[row 1 3 ababa / fnt row 2 4 aaaaa row 5 bbbbb]",
       "[{[rows [1 3]] [tubeLabels ababa] [firingPattern fnt]} {[rows [2 4]] [tubeLabels aaaaa]} "
       "{[rows [5]] [tubeLabels bbbbb]}]"},
      // Delay and caliber in either order; duration and code in either order.
      {u"[row 2 7 / 1 in / ab / fnt / 9 *]",
       "[{[rows [2]] [delay 7.0] [caliber 0.025] [tubeLabels ab] [firingPattern fnt] [duration 9.0] [asterisk true]}]"},
      {u"[row 2 1 in / 7 / ab / 9 / fnt]",
       "[{[rows [2]] [delay 7.0] [caliber 0.025] [tubeLabels ab] [firingPattern fnt] [duration 9.0]}]"},
      // Without a row number the clause is row 1's.
      {u"[row 1 ab row 0.5 / cd]", "[{[rows [1]] [tubeLabels ab]} {[rows [1]] [delay 0.5] [tubeLabels cd]}]"},
      {u"[row 2 mm / ab]", "[{[rows [1]] [caliber 2.0] [tubeLabels ab]}]"},
      // A unit without a caliber value is no unit: here it is the labels.
      {u"[row 2 ft / ab]", "[{[rows [2]] [tubeLabels ft]}]"},
      // A real where a row number belongs is passed over.
      {u"[row 1 x row 2.5 3 ab]", "[{[rows [1]] [tubeLabels x]} {[rows [3]] [tubeLabels ab]}]"},
      // A clause ends at the next row word; the row numbers stay until then.
      {u"[row 1 ab * x row 2 cd]", "[{[rows [1]] [tubeLabels ab] [asterisk true]} {[rows [2]] [tubeLabels cd]}]"},
      // A slash without a number or code after it is passed over.
      {u"[row 1 ab / / fnt]", "[{[rows [1]] [tubeLabels ab] [firingPattern fnt]}]"},
      // After both duration and code, a slash ends the clause.
      {u"[row 1 ab / 3 / fnt / 4]", "[{[rows [1]] [tubeLabels ab] [firingPattern fnt] [duration 3.0]}]"},
      {u"[row 1 row 2 abc]", "[{[rows [1]] [tubeLabels row]}]"},
      {u"[red peony shot]", "[]"},
      {u"[]", "[]"},
      // A row number beyond the integers stops at the largest one.
      {u"[row 1 99999999999.5 ab]", "[{[rows [1 2147483647]] [tubeLabels ab]}]"},
      // Clauses without labels yield nothing.
      {u"[row 1 3]", "[]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.tokens));
    U_val rows = Vdl_rows::newRowDescriptionsFromPieceTokens(parser->vocabulary(), U::read(c.tokens));
    // The result is compared as one text, so its reals are rounded in place first. An inch,
    // 0.0254, is therefore expected as 0.025.
    rows.round(3);
    CHECK(shown(rows) == c.rows);
  }
}

TEST_CASE("calibers, codes and label words", "[vdl_rows]") {
  auto parser = parserOn(kRowWords);
  double caliber = -1;
  // 3 x 0.0254 is 0.0762, yet 0.076 is expected. That gap is far wider than Approx tolerates, so
  // this also pins the rounding to three decimals.
  CHECK(Vdl_rows::caliberFromNumberAndUnit(parser->vocabulary(), &caliber, 3, U_val(sym(u"in"))) == 0);
  CHECK(caliber == Approx(0.076));
  // 0.0125 x 1 lies halfway between two thousandths and goes up.
  CHECK(Vdl_rows::caliberFromNumberAndUnit(parser->vocabulary(), &caliber, 0.0125, U_val(sym(u"mm"))) == 0);
  CHECK(caliber == Approx(0.013));
  // Put back to -1 so that the last caliber check can show that a failed call leaves the output
  // alone. Without this it would still hold 0.013.
  caliber = -1;
  // Status 1 covers three cases: a unit whose value is no number, a word without a caliber
  // property, and an undefined unit.
  CHECK(Vdl_rows::caliberFromNumberAndUnit(parser->vocabulary(), &caliber, 3, U_val(sym(u"ft"))) == 1);
  CHECK(Vdl_rows::caliberFromNumberAndUnit(parser->vocabulary(), &caliber, 3, U_val(sym(u"row"))) == 1);
  CHECK(Vdl_rows::caliberFromNumberAndUnit(parser->vocabulary(), &caliber, 3, U_val()) == 1);
  CHECK(caliber == -1);

  // Recognition goes by the vocabulary and not by the look of the word. The layouts below know
  // fnr, but kRowWords lacks it, so the answer is false.
  CHECK(Vdl_rows::isFiringPatternToken(parser->vocabulary(), U_val(sym(u"fnt"))));
  CHECK_FALSE(Vdl_rows::isFiringPatternToken(parser->vocabulary(), U_val(sym(u"fnr"))));
  CHECK_FALSE(Vdl_rows::isFiringPatternToken(parser->vocabulary(), U_val()));

  // No vocabulary is involved here, only the characters: lower-case letters pass, while a capital,
  // a digit or a value that is no symbol fails.
  CHECK(Vdl_rows::isTubeLabelWord(U_val(sym(u"abz"))));
  CHECK(Vdl_rows::isTubeLabelWord(U_val(sym(u""))));
  CHECK_FALSE(Vdl_rows::isTubeLabelWord(U_val(sym(u"aB"))));
  CHECK_FALSE(Vdl_rows::isTubeLabelWord(U_val(sym(u"a1"))));
  CHECK_FALSE(Vdl_rows::isTubeLabelWord(U_val()));
  CHECK_FALSE(Vdl_rows::isTubeLabelWord(U_val(3)));

  // This set is narrower than what isTubeLabelWord takes: z is refused here although the word abz
  // passed above. The two tests are not interchangeable.
  for (char16_t c : std::u16string(u"aknru")) CHECK(Vdl_functions::isTubeLabelLetter(c));
  for (char16_t c : std::u16string(u"lmstvzA1 ")) CHECK_FALSE(Vdl_functions::isTubeLabelLetter(c));

  // Indexes count from 0, and one past the alphabet stops at z instead of failing.
  CHECK(parser->vocabulary().letterLabel(0) == sym(u"a"));
  CHECK(parser->vocabulary().letterLabel(2) == sym(u"c"));
  CHECK(parser->vocabulary().letterLabel(40) == sym(u"z"));
}

TEST_CASE("the shot label a tube fires", "[vdl_rows]") {
  // The letters are out of alphabetical order, so an index into this list cannot be mistaken for a
  // letter's place in the alphabet: b is at 3.
  U_val labels = U::read(u"[a c d b]");
  struct Case {
    const char16_t* rowLabels;  // null: the row has none
    int tube;
    int status;
    int index;
  } cases[] = {
      {nullptr, 5, 0, 1}, {nullptr, 0, 0, 0}, {u"b", 0, 0, 3},  {u"b", 7, 0, 3},  {u"x", 0, 1, -1},
      {u"", 0, 1, -1},    {u"ab", 0, 0, 0},   {u"ab", 1, 0, 3}, {u"ab", 3, 0, 3},
  };
  // The tube number wraps over the row's own labels, or over the whole list when the row has none.
  // Tube 5 without labels gives 5 mod 4 = 1. Tube 3 of "ab" gives 3 mod 2 = 1, the letter b, found
  // at index 3.
  for (const Case& c : cases) {
    INFO((c.rowLabels ? u8(c.rowLabels) : std::string("none")) << " tube " << c.tube);
    // A letter missing from the list must give status 1 and leave this -1 in place.
    int index = -1;
    U_val row = c.rowLabels ? U_val(sym(c.rowLabels)) : U_val();
    CHECK(Vdl_rows::tubeLabelIndex(&index, labels, row, c.tube) == c.status);
    CHECK(index == c.index);
  }
  int index = -1;
  // With no labels there is nothing to wrap over, so even a row without labels of its own gets
  // status 1.
  CHECK(Vdl_rows::tubeLabelIndex(&index, U::read(u"[]"), U_val(), 0) == 1);
}

TEST_CASE("firing-pattern layouts", "[vdl_rows]") {
  // The layout function answers for one tube at a time, so the whole row is gathered by asking for
  // each tube in turn.
  auto layout = [](const char16_t* code, double duration, double spread, int count) {
    std::vector<Layout> tubes;
    int numTimes = -1;
    for (int d = 0; d < count; ++d) {
      Layout l{};
      int n = 0;
      Vdl_rows::firingPatternLayout(code ? U_val(sym(code)) : U_val(), duration, spread, count, d, &l.time, &l.angle,
                                    &n);
      // The number of distinct firing times belongs to the pattern and not to the tube. The first
      // answer is kept and the others must agree with it.
      if (d == 0) numTimes = n;
      CHECK(n == numTimes);
      tubes.push_back(l);
    }
    return std::make_pair(tubes, numTimes);
  };
  // For numTimes, tubes that fire together count once: cto over 3 tubes fires at 0 and 10, which
  // makes 2, and fnt makes 1.
  struct Case {
    const char16_t* code;
    double duration;
    int count;
    std::vector<Layout> tubes;  // time, angle
    int numTimes;
  } cases[] = {
      {u"fnt", 10, 3, {{0, 30}, {0, 0}, {0, -30}}, 1},
      {u"fan", 10, 3, {{0, 30}, {0, 0}, {0, -30}}, 1},
      {u"fnr", 10, 3, {{0, 30}, {5, 0}, {10, -30}}, 3},
      {u"fnl", 10, 3, {{10, 30}, {5, 0}, {0, -30}}, 3},
      {u"cto", 10, 3, {{10, 30}, {0, 0}, {10, -30}}, 2},
      {u"otc", 10, 3, {{0, 30}, {10, 0}, {0, -30}}, 2},
      {u"str", 10, 3, {{0, 0}, {5, 0}, {10, 0}}, 3},
      {u"stl", 10, 3, {{10, 0}, {5, 0}, {0, 0}}, 3},
      {u"stt", 10, 3, {{0, 0}, {0, 0}, {0, 0}}, 1},
      {u"alr", 10, 2, {{0, 30}, {10, 30}}, 2},
      {u"arl", 10, 2, {{10, -30}, {0, -30}}, 2},
      {u"art", 10, 2, {{0, -30}, {0, -30}}, 1},
      {u"blr", 10, 3, {{0, 30}, {5, 15}, {10, 0}}, 3},
      {u"brt", 10, 3, {{0, 0}, {0, -15}, {0, -30}}, 1},
      {u"tri", 10, 6, {{0, 30}, {0, 30}, {0, 0}, {0, 0}, {0, -30}, {0, -30}}, 1},
      {u"trx", 10, 6, {{0, 30}, {0, 30}, {0, 0}, {0, 0}, {0, -30}, {0, -30}}, 1},
      {u"trx", 10, 3, {{0, 30}, {0, 0}, {0, -30}}, 1},
      {u"vst", 10, 3, {{0, 30}, {0, 30}, {0, -30}}, 1},
      {u"xyz", 10, 2, {{0, 0}, {0, 0}}, 1},
      {nullptr, 10, 2, {{0, 0}, {0, 0}}, 1},
      // A single tube fires at once; a fan puts it at half the spread.
      {u"fnr", 10, 1, {{0, 30}}, 1},
      {u"stl", 10, 1, {{0, 0}}, 1},
      {u"cto", 10, 1, {{0, 30}}, 1},
      {u"cto", 10, 2, {{0, 30}, {0, -30}}, 1},
  };
  for (const Case& c : cases) {
    INFO((c.code ? u8(c.code) : std::string("none")) << " over " << c.count);
    // Every case has a spread of 60. For the middle tube of fnr over 3 that gives 10 x 1/2 = 5 for
    // the time and 30 - 60 x 1/2 = 0 for the angle.
    auto [tubes, numTimes] = layout(c.code, c.duration, 60, c.count);
    CHECK(numTimes == c.numTimes);
    for (size_t d = 0; d < tubes.size(); ++d) {
      INFO("tube " << d);
      // Approx scales its tolerance with the expected value, which leaves next to none at 0. The
      // margin absorbs rounding there.
      CHECK(tubes[d].time == Approx(c.tubes[d].time).margin(1e-12));
      CHECK(tubes[d].angle == Approx(c.tubes[d].angle).margin(1e-12));
    }
  }
}

TEST_CASE("rings from the centre out", "[vdl_rows]") {
  struct Case {
    int count;
    std::vector<int> rings;
  } cases[] = {{5, {2, 1, 0, 1, 2}}, {4, {1, 0, 0, 1}}, {1, {0}}, {2, {0, 0}}, {6, {2, 1, 0, 0, 1, 2}}};
  for (const Case& c : cases) {
    INFO(c.count << " tubes");
    // Halving rounds up, so 5 tubes make 3 rings and 4 make 2. With an even count the two middle
    // tubes share ring 0.
    const int n = (c.count + 1) / 2;
    for (int d = 0; d < c.count; ++d) {
      double time = -1, span = -1;
      int rings = 0;
      Vdl_rows::centreOutLayout(c.count, d, 12.0, &time, &span, &rings);
      CHECK(rings == n);
      // Rings fire at even steps from the centre: tube 0 of 5 is in ring 2 and fires at 12 x 2 / 2
      // = 12. A single ring would divide by zero, so its time is 0.
      CHECK(time == Approx(n >= 2 ? 12.0 * c.rings[size_t(d)] / (n - 1) : 0.0));
    }
  }
}

TEST_CASE("the text form of rows", "[vdl_rows]") {
  // The row count is passed separately and can exceed the rows listed. With a count of 1 and only
  // row 1 listed the row's name is dropped, while a count of 2 brings "Row 1" back. Calibers print
  // as whole millimetres, so 0.0254 becomes 25mm, and codes print in capitals.
  struct Case {
    const char16_t* rows;
    int numRows;
    const char* text;
  } cases[] = {
      {u"[{[rows [1 3]] [tubeLabels ababa] [firingPattern fnt]} {[rows [2 4]] [tubeLabels aaaaa]} "
       u"{[rows [5]] [tubeLabels bbbbb]}]",
       5, "5 Rows, Rows 1,3 (ababa/FNT), Rows 2,4 (aaaaa), Row 5 (bbbbb)"},
      {u"[{[rows [1]] [tubeLabels abc]}]", 1, "1 Row (abc)"},
      {u"[{[rows [1]] [tubeLabels abc]}]", 2, "2 Rows, Row 1 (abc)"},
      {u"[{[rows [2]] [delay 7.0] [caliber 0.0254] [tubeLabels ab] [firingPattern cto] [duration 1.23456] "
       u"[asterisk true]}]",
       3, "3 Rows, Row 2 (7.0/25mm/ab/CTO/1.235*)"},
      {u"[{[rows [1]] [caliber 99999999999.5] [tubeLabels ab]}]", 1, "1 Row (2147483647mm/ab)"},
      // Elements that are no rows are passed over.
      {u"[5 {[tubeLabels ab]} {[rows [1]]}]", 1, "1 Row, Row 1 ()"},
      {u"[]", 0, "0 Row"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.rows));
    U_val text = Vdl_rows::newRowDescriptionsText(U::read(c.rows), c.numRows);
    CHECK(u8(text.stringOrArrayStringBuffer()) == c.text);
  }
}
