// The layout of a multi-shot piece: row firing patterns, the piece's time
// shared out over its rows, tube firings and their instance sequences.
#include <vector>

#include "vdl/rows/vdl_rows.h"
#include "vdl_test_support.h"

namespace {

using Row = Vdl_rows::LayoutRow;

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The properties steer different steps: fan and zig choose codes for even and odd rows, allAtOnce
// takes away a row's firing gaps, and straightUp cancels the spread. Under zig the even code is a
// number and the odd one is missing, which gives the two fallback cases.
const char16_t* kLayoutWords =
    u"{[row {[isRow true] [impliesRemainingTokensAreRowDescriptionAndNotToBeTranslated true] "
    u"[impliesSomethingAboutRemainingTokens true] [isPieceToken true]}] "
    u"[fan {[impliesRowFiringPatterns true] [evenRowFiringPattern fnr] [oddRowFiringPattern fnl] [oddRowHoist true]}] "
    u"[zig {[impliesRowFiringPatterns true] [evenRowFiringPattern 5]}] "
    u"[fnr {[isFiringPattern true]}] [fnt {[isFiringPattern true] [allAtOnce true]}] "
    u"[alr {[isFiringPattern true] [allAtOnce true]}] [str {[isFiringPattern true] [straightUp true]}] "
    u"[cto {[isFiringPattern true]}]}";

// Delay and duration stay unset, which marks them as open for distributeRowTimes to fill. All rows
// get the same caliber, so caliber alone never splits their effect definitions.
Row rowOf(const char16_t* code, int shots) {
  Row r;
  r.shotCount = shots;
  r.caliber = 0.1;
  if (code) r.code = U_val(sym(code));
  return r;
}

// Each row's delay and duration, in order, as [delay duration] pairs.
std::string timesOf(const std::vector<Row>& rows) {
  // A time that is still unset shows up as undefined and not as 0, so a row that was passed over
  // is visible in the text.
  U_val out = U_val::newArray();
  for (const Row& r : rows)
    out.push(U_val::newArray({r.delay ? U_val(*r.delay) : U_val(), r.duration ? U_val(*r.duration) : U_val()}));
  out.round(2);
  return shown(out);
}

}  // namespace

// Rows count from 0 here, so rows 0 and 4 take the even code and row 1 the odd one. Only the odd
// rows of fan are hoisted.
TEST_CASE("row firing patterns follow the first word implying them", "[vdl_multi_shot]") {
  auto parser = parserOn(kLayoutWords);
  struct Case {
    const char16_t* tokens;
    int row;
    const char* code;
    bool hoisted;
  } cases[] = {
      {u"[red peony]", 0, "str", false},
      {u"[red peony]", 1, "str", false},
      {u"[red fan]", 0, "fnr", false},
      {u"[red fan]", 1, "fnl", true},
      {u"[red fan]", 4, "fnr", false},
      // The first implier decides; a property of another kind is no code, a
      // missing one is str.
      {u"[zig fan]", 0, "undefined", false},
      {u"[zig fan]", 3, "str", false},
  };
  for (const Case& c : cases) {
    INFO(u8(c.tokens) << " row " << c.row);
    U_val code;
    // Starts as the opposite of what is expected, so a call that never writes the flag fails the
    // check.
    bool hoisted = !c.hoisted;
    Vdl_rows::rowFiringPatternFromTokens(parser->vocabulary(), U::read(c.tokens), c.row, &code, &hoisted);
    CHECK(shown(code) == c.code);
    CHECK(hoisted == c.hoisted);
  }
}

TEST_CASE("the tokens before the row clauses", "[vdl_multi_shot]") {
  auto parser = parserOn(kLayoutWords);
  // The cut falls before the first row word, and that word goes too. Without one the list comes
  // back whole.
  CHECK(shown(Vdl_rows::newTokensBeforeRowDescriptions(parser->vocabulary(), U::read(u"[red fan row 1 ab]"))) ==
        "[red fan]");
  CHECK(shown(Vdl_rows::newTokensBeforeRowDescriptions(parser->vocabulary(), U::read(u"[red fan]"))) == "[red fan]");
  CHECK(shown(Vdl_rows::newTokensBeforeRowDescriptions(parser->vocabulary(), U::read(u"[]"))) == "[]");
}

TEST_CASE("the piece's time is shared out over the rows", "[vdl_multi_shot]") {
  auto parser = parserOn(kLayoutWords);
  std::vector<Row> none;
  // Having no rows to share the time over is reported as status 1.
  CHECK(Vdl_rows::distributeRowTimes(parser->vocabulary(), none, 80, false) == 1);

  SECTION("equal shares for the firing gaps and the delays") {
    // Row 1 fires at once, row 2 has two gaps, row 3 (centre out) one ring
    // gap; with the delays of rows 2 and 3 that is five shares of 16.
    std::vector<Row> rows = {rowOf(u"fnt", 3), rowOf(u"fnr", 3), rowOf(u"cto", 3)};
    // The times are written into the rows themselves. They add up to the whole piece again: 16 +
    // 32 + 16 + 16 = 80.
    CHECK(Vdl_rows::distributeRowTimes(parser->vocabulary(), rows, 80, false) == 0);
    CHECK(timesOf(rows) == "[[0.0 0.0] [16.0 32.0] [16.0 16.0]]");
  }
  SECTION("what the description fixes comes off first") {
    std::vector<Row> rows = {rowOf(u"fnr", 3), rowOf(u"fnr", 3), rowOf(u"fnr", 3)};
    rows[0].duration = 10.0;
    rows[1].delay = 5.0;
    // 80 - 10 - 5 leaves 65 for five shares: two gaps in row 2, two in row 3 and the delay of row
    // 3. Each share is 13, so two gaps last 26.
    CHECK(Vdl_rows::distributeRowTimes(parser->vocabulary(), rows, 80, false) == 0);
    CHECK(timesOf(rows) == "[[0.0 10.0] [5.0 26.0] [13.0 26.0]]");
    // More fixed than the piece lasts leaves nothing to share.
    std::vector<Row> tight = {rowOf(u"fnr", 3), rowOf(u"fnr", 3)};
    tight[0].duration = 50.0;
    CHECK(Vdl_rows::distributeRowTimes(parser->vocabulary(), tight, 20, false) == 0);
    // The share stops at 0 instead of going negative, and the given 50 is kept although it
    // outlasts the piece.
    CHECK(timesOf(tight) == "[[0.0 50.0] [0.0 0.0]]");
  }
  SECTION("rows firing at once, with no code or a single tube get no gaps") {
    std::vector<Row> rows = {rowOf(u"alr", 4), rowOf(nullptr, 4), rowOf(u"fnr", 1), rowOf(u"fnr", 2)};
    // Three delays and the single gap of the last row make four shares of 40 / 4 = 10.
    CHECK(Vdl_rows::distributeRowTimes(parser->vocabulary(), rows, 40, true) == 0);
    CHECK(timesOf(rows) == "[[0.0 0.0] [10.0 0.0] [10.0 0.0] [10.0 10.0]]");
  }
  SECTION("a hoisted row copies the row before it; the first is never hoisted") {
    std::vector<Row> rows = {rowOf(u"fnr", 3), rowOf(u"fnr", 3), rowOf(u"fnr", 3)};
    rows[0].hoisted = true;
    rows[1].hoisted = true;
    // The hoisted row takes no shares of its own. Two gaps in row 1, the delay of row 3 and its
    // two gaps make five, 50 / 5 = 10 each.
    CHECK(Vdl_rows::distributeRowTimes(parser->vocabulary(), rows, 50, false) == 0);
    CHECK_FALSE(rows[0].hoisted);
    CHECK(timesOf(rows) == "[[0.0 20.0] [0.0 20.0] [10.0 20.0]]");
  }
}

TEST_CASE("tubes are laid out row after row", "[vdl_multi_shot]") {
  auto parser = parserOn(kLayoutWords);
  SECTION("a hoisted row starts with the row before it and does not delay the next") {
    // Row 1 fires at 0, 10 and 20. Row 2 counts from the start of row 1, so its delay of 1 gives 1
    // and 101. Row 3 counts from the end of row 1, 20 + 10 = 30, and ignores the 101.
    std::vector<Row> rows = {rowOf(u"fnr", 3), rowOf(u"fnr", 2), rowOf(u"fnr", 2)};
    rows[0].duration = 20.0;
    rows[1].hoisted = true;
    rows[1].delay = 1.0;
    rows[1].duration = 100.0;
    rows[2].delay = 10.0;
    rows[2].duration = 10.0;
    // Fills in the delay of row 1, the one time left open. The hoisted row keeps its given delay
    // and duration, so copying from the row before applies only to what is unset.
    CHECK(Vdl_rows::distributeRowTimes(parser->vocabulary(), rows, 40, false) == 0);
    Vdl_rows::EffectLayout layout =
        Vdl_rows::newEffectDefsAndEffectInstancesFromRows(parser->vocabulary(), 60, U::read(u"[a]"), rows);
    U_val times = U_val::newArray();
    // Times stand in tube order, row by row, and not in order of firing: 1.0 comes after 20.0.
    for (double t : layout.times) times.push(U_val(t));
    times.round(2);
    CHECK(shown(times) == "[0.0 10.0 20.0 1.0 101.0 30.0 40.0]");
    // Seven tubes with the same caliber and label share a single definition.
    CHECK(layout.defCalibers.size() == 1);
  }
  SECTION("straight-up codes ignore the fan spread") {
    std::vector<Row> rows = {rowOf(u"str", 3)};
    rows[0].delay = 0.0;
    rows[0].duration = 4.0;
    Vdl_rows::EffectLayout layout =
        Vdl_rows::newEffectDefsAndEffectInstancesFromRows(parser->vocabulary(), 60, U::read(u"[a]"), rows);
    CHECK((layout.angles == std::vector<double>{0.0, 0.0, 0.0}));
    // A sequence lists start time, start angle, definition index, time step, angle step and number
    // of firings. Three tubes over 4 seconds are 4 / 2 = 2 apart.
    CHECK(shown(Vdl_rows::newEffectInstanceSequences(layout)) == "[[0.0 0.0 0 2.0 0.0 3]]");
  }
  SECTION("a tube without a matching label fires the first shot") {
    std::vector<Row> rows = {rowOf(u"fnr", 2)};
    // The label x is not in the list [a b], so both tubes fall back to index 0 and share one
    // definition.
    rows[0].tubeLabels = U_val(sym(u"x"));
    Vdl_rows::EffectLayout layout =
        Vdl_rows::newEffectDefsAndEffectInstancesFromRows(parser->vocabulary(), 60, U::read(u"[a b]"), rows);
    CHECK((layout.defLabelIndices == std::vector<int>{0}));
  }
}

TEST_CASE("firings of one definition become runs", "[vdl_multi_shot]") {
  // Filled by hand as parallel lists: times, angles and defIndices have one entry for each tube,
  // the two def lists one for each definition. The lists have to stay equally long within each
  // group.
  Vdl_rows::EffectLayout layout;
  layout.defCalibers = {0.1, 0.2};
  layout.defLabelIndices = {0, 1};
  // Out of time order; equal times keep their order.
  layout.times = {80, 0, 64, 80, 5};
  layout.angles = {30, 0, 0, -30, 1};
  layout.defIndices = {0, 0, 0, 0, 1};
  // Definition 0 sorts to times 0, 64, 80, 80. The step from 64 to 80 differs from the first one,
  // so a new run starts at 80, with time step 0 and angle step -60. Definition 1 comes last
  // although it fires at 5, because runs are grouped by definition.
  CHECK(shown(Vdl_rows::newEffectInstanceSequences(layout)) ==
        "[[0.0 0.0 0 64.0 0.0 2] [80.0 30.0 0 0.0 -60.0 2] [5.0 1.0 1]]");
  // A run breaks where the angle step changes, even with the time step kept.
  layout.times = {0, 1, 2, 3};
  layout.angles = {0, 10, 20, 40};
  layout.defIndices = {0, 0, 0, 0};
  // The first three firings step by 1 and 10. The last would need an angle step of 20, so it
  // stands alone, and a single firing carries no steps or count.
  CHECK(shown(Vdl_rows::newEffectInstanceSequences(layout)) == "[[0.0 0.0 0 1.0 10.0 3] [3.0 40.0 0]]");
}
