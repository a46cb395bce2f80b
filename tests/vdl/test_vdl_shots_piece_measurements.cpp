// Piece measurements read from piece tokens: kind and shot count, rows,
// height, prefire, caliber, duration, fan spread.
#include <cmath>

#include "vdl/shots/vdl_shots.h"
#include "vdl_test_support.h"

namespace {

// A token list written in its text form, brackets included.
U_val listOf(const char16_t* text) {
  // U::read turns the text into values, so numbers arrive as numbers and words as symbols. Text
  // that is not a bracketed list stops the test here instead of giving a misleading result later.
  U_val list = U::read(text);
  REQUIRE(list.isArray());
  return list;
}

// A null symbol becomes "none", so that the tables can state "no missing word" as a plain string.
std::string nameOf(U_symbol* s) { return s ? u8(s->name_) : "none"; }

}  // namespace

TEST_CASE("the kind of piece and its shot count", "[vdl_measurements]") {
  ShippedParser shipped;
  // Read from the vocabulary, so that the table below follows the shipped settings when they
  // change.
  const int32_t cakeDefault = shipped.parser->vocabulary().cakeOrCandleNumShotsDefault();
  const int32_t chainDefault = shipped.parser->vocabulary().chainLengthDefault();
  // Holds the tokens and what classifyPiece must make of them. The field missing names the word
  // that the tokens imply but do not contain: [100 shot] is a cake without the word cake, and [1
  // shot] is a candle that lacks single_shot. Shot counts stop at 1000 and chains at 100, a
  // fraction is cut (12.7 gives 12), and -5 shots also comes out at 1000. The number stands before
  // shot, so [shot 3] counts nothing, but chain takes it on either side.
  struct Case {
    const char16_t* tokens;
    bool cake, candle, chain;
    int32_t shots;
    const char* missing;
  } cases[] = {
      {u"[cake]", true, false, false, cakeDefault, "none"},  {u"[candle]", false, true, false, 1, "none"},
      {u"[cake 100 shot]", true, false, false, 100, "none"}, {u"[candle 100 shot]", false, true, false, 100, "none"},
      {u"[100 shot]", true, false, false, 100, "cake"},      {u"[1 shot]", false, true, false, 1, "single_shot"},
      {u"[0 shot]", false, false, false, 1, "none"},         {u"[cake 2000 shot]", true, false, false, 1000, "none"},
      {u"[cake -5 shot]", true, false, false, 1000, "none"}, {u"[cake 12.7 shot]", true, false, false, 12, "none"},
      {u"[25 shot chain]", false, false, true, 25, "none"},  {u"[chain 250]", false, false, true, 100, "none"},
      {u"[chain 0]", false, false, true, 1, "none"},         {u"[chain]", false, false, true, chainDefault, "none"},
      {u"[red peony]", false, false, false, 1, "none"},      {u"[shot 3]", false, false, false, 1, "none"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.tokens));
    bool cake = false, candle = false, chain = false;
    int32_t shots = -1;
    // Starts as a real symbol and shots as -1, so a call that leaves either unwritten fails. For
    // "none" the function has to write null.
    U_symbol* missing = S::red.get();
    REQUIRE(Vdl_shots::classifyPiece(shipped.parser->vocabulary(), &cake, &candle, &chain, &shots, &missing,
                                     listOf(c.tokens)) == 0);
    CHECK(cake == c.cake);
    CHECK(candle == c.candle);
    CHECK(chain == c.chain);
    CHECK(shots == c.shots);
    CHECK(nameOf(missing) == c.missing);
  }
}

TEST_CASE("the row count: written, or the larger factor of the grid", "[vdl_measurements]") {
  ShippedParser shipped;
  // The smallest grid entry below is 8 shots. Up to the vocabulary's maximum per row a piece gets
  // a single row, so the grid values hold only while that maximum is under 8.
  REQUIRE(shipped.parser->vocabulary().maxShotsPerRowIfUnspecified() < 8);
  struct Case {
    int32_t shots;
    int32_t rows;
  } grid[] = {{8, 2},  {9, 1},   {12, 3},  {16, 4}, {19, 5},   {21, 7},   {26, 9},   {37, 1},
              {39, 6}, {43, 11}, {50, 10}, {61, 1}, {100, 10}, {150, 15}, {1000, 40}};
  // A list without a row word, which makes numRows work the rows out from the shot count alone.
  U_val none = listOf(u"[cake]");
  for (const Case& c : grid) {
    INFO(c.shots);
    // The rows need not divide the shots, nor do they grow steadily with them: 19 shots give 5
    // rows and 26 give 9, but 37 and 61 give 1.
    CHECK(Vdl_shots::numRows(shipped.parser->vocabulary(), none, c.shots) == c.rows);
  }
  for (int32_t shots = 1; shots <= shipped.parser->vocabulary().maxShotsPerRowIfUnspecified(); ++shots)
    CHECK(Vdl_shots::numRows(shipped.parser->vocabulary(), none, shots) == 1);
  // A written row count is held between 1 and the number of shots: 3 rows for 2 shots become 2,
  // and 0 rows become 1.
  CHECK(Vdl_shots::numRows(shipped.parser->vocabulary(), listOf(u"[3 row]"), 2) == 2);
  CHECK(Vdl_shots::numRows(shipped.parser->vocabulary(), listOf(u"[0 row]"), 20) == 1);
  CHECK(Vdl_shots::numRows(shipped.parser->vocabulary(), listOf(u"[4 row]"), 20) == 4);
  // Every grid answer is at least one row and at most one per shot.
  for (int32_t shots = 1; shots <= 2000; ++shots) {
    int32_t rows = Vdl_shots::numRows(shipped.parser->vocabulary(), none, shots);
    INFO(shots);
    CHECK(rows >= 1);
    CHECK(rows <= shots);
  }
}

TEST_CASE("number-and-unit readers", "[vdl_measurements]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  U_val height = Vdl_shots::newHeightFromTokens(parser.vocabulary(), listOf(u"[100 ft]"));
  REQUIRE(height.isMap());
  // The height is kept in metres, 100 x 0.3048 = 30.48, beside a text in the unit as written, with
  // the space dropped.
  CHECK(height[U_val(S::height.get())].getDoubleZ() == Approx(30.48));
  CHECK(u8(height[U_val(S::formattedHeight.get())].getArrayZ()->stringBuffer()) == "100ft");
  // The number has to come before its unit. A height that cannot be read is undefined, whereas a
  // caliber falls back to a default.
  CHECK(Vdl_shots::newHeightFromTokens(parser.vocabulary(), listOf(u"[ft 100]")).isUndefined());
  CHECK(Vdl_shots::newHeightFromTokens(parser.vocabulary(), listOf(u"[red peony]")).isUndefined());
  // With no caliber written the answer is 0.0762 m, which is 3 x 0.0254, or three inches.
  CHECK(Vdl_shots::caliberFromTokens(parser.vocabulary(), listOf(u"[red]")) == 0.0762);
  CHECK(Vdl_shots::caliberFromTokens(parser.vocabulary(), listOf(u"[3 in]")) == 0.0762);
  CHECK(std::fabs(Vdl_shots::caliberFromTokens(parser.vocabulary(), listOf(u"[75 mm]")) - 0.075) < 1e-12);
  CHECK(Vdl_shots::caliberFromTokens(parser.vocabulary(), listOf(u"[in 3]")) == 0.0762);
  // Prefire is rounded to hundredths: 2.346 becomes 2.35.
  CHECK(Vdl_shots::prefireFromTokens(parser.vocabulary(), listOf(u"[2.346 prefire]")).doublePermissiveZ() == 2.35);
  CHECK(Vdl_shots::prefireFromTokens(parser.vocabulary(), listOf(u"[3 prefire]")).doublePermissiveZ() == 3.0);
  CHECK(Vdl_shots::prefireFromTokens(parser.vocabulary(), listOf(u"[prefire]")).isUndefined());
}

TEST_CASE("the piece's duration", "[vdl_measurements]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  // Shots, rows and chain are inputs, worked out by the caller beforehand. A written duration is
  // held to 0 to 600 s. Otherwise one row of 10 shots lasts for its 9 gaps, a chain of 5 for its 4
  // delays, but 3 rows last 3 full row durations. A piece with none of these gives -1.
  struct Case {
    const char16_t* tokens;
    int32_t shots, rows;
    bool chain;
    double duration;
    bool explicitGiven, interval;
  } cases[] = {
      {u"[80 s]", 1, 1, false, 80.0, true, false},
      {u"[800 s]", 1, 1, false, 600.0, true, false},
      {u"[-3 s]", 1, 1, false, 0.0, true, false},
      {u"[cake]", 10, 1, false, 9 * parser.vocabulary().instantaneousShotDurationDefault(), false, true},
      {u"[cake 3 row]", 10, 3, false, 3 * parser.vocabulary().rowDurationDefault(), false, true},
      {u"[chain]", 5, 1, true, 4 * parser.vocabulary().chainDelayBetweenShotsDefault(), false, false},
      {u"[chain]", 1, 1, true, 0.0, false, false},
      {u"[red peony]", 1, 1, false, -1.0, false, false},
  };
  for (const Case& c : cases) {
    INFO(u8(c.tokens));
    // Both outputs start with a wrong value, a symbol and the opposite of the expected flag, so
    // the call has to write them even when it finds no duration.
    U_val explicitDuration = U_val(S::red.get());
    bool interval = !c.interval;
    CHECK(Vdl_shots::durationFromTokens(parser.vocabulary(), listOf(c.tokens), c.shots, c.rows, c.chain,
                                        &explicitDuration, &interval) == c.duration);
    CHECK(interval == c.interval);
    if (c.explicitGiven) {
      // The explicit duration carries the limited value, not the written one: 600 for [800 s].
      CHECK(explicitDuration.doublePermissiveZ() == c.duration);
    } else {
      CHECK(explicitDuration.isUndefined());
    }
  }
  // The outputs may be absent.
  CHECK(Vdl_shots::durationFromTokens(parser.vocabulary(), listOf(u"[80 s]"), 1, 1, false, nullptr, nullptr) == 80.0);
  CHECK(Vdl_shots::fanSpreadDegreesFromTokens(parser.vocabulary(), listOf(u"[cake]")) ==
        parser.vocabulary().cakeFanFullSpreadDegreesDefault());
  // Unlike the fan spread, a shot duration has no default, so a caller must handle undefined.
  CHECK(Vdl_shots::shotDurationFromTokens(parser.vocabulary(), listOf(u"[cake]")).isUndefined());
}

TEST_CASE("duration rules that need words the shipped vocabulary lacks", "[vdl_measurements]") {
  // Each word here carries just the property under test, so a result can be traced to one rule.
  // The word x has two, for the removal at the end.
  auto parser = parserOn(
      u"{[SYSTEM_PROPERTIES {[instantaneousShotDurationDefault 1.0] [cakeFanFullSpreadDegreesDefault 60.0]}]"
      u" [salvo {[allAtOnce true]}] [fountain {[continuousDuration 30]}] [deg {[isAngle true]}]"
      u" [sec {[isShotDuration true]}] [tubes {[isShotProxy true]}] [x {[isAngle true] [isShotDuration true]}]}");
  bool interval = true;
  // An allAtOnce word gives 0 s for 10 shots, where a [cake] of 10 in one row takes nine gaps. The
  // interval flag starts true and must be cleared.
  CHECK(Vdl_shots::durationFromTokens(parser->vocabulary(), listOf(u"[salvo]"), 10, 1, false, nullptr, &interval) ==
        0.0);
  CHECK_FALSE(interval);
  CHECK(Vdl_shots::durationFromTokens(parser->vocabulary(), listOf(u"[fountain]"), 1, 1, false, nullptr, &interval) ==
        30.0);
  CHECK(Vdl_shots::fanSpreadDegreesFromTokens(parser->vocabulary(), listOf(u"[90 deg]")) == 90.0);
  // An angle stops at a full circle, 360, and a negative shot duration is raised to 0.
  CHECK(Vdl_shots::fanSpreadDegreesFromTokens(parser->vocabulary(), listOf(u"[900 deg]")) == 360.0);
  CHECK(Vdl_shots::shotDurationFromTokens(parser->vocabulary(), listOf(u"[2 sec]")).doublePermissiveZ() == 2.0);
  CHECK(Vdl_shots::shotDurationFromTokens(parser->vocabulary(), listOf(u"[-2 sec]")).doublePermissiveZ() == 0.0);
  bool cake = false, candle = false, chain = false;
  int32_t shots = 0;
  U_symbol* missing = nullptr;
  // A word marked isShotProxy counts as shot does: 36 tubes make a cake of 36 shots.
  Vdl_shots::classifyPiece(parser->vocabulary(), &cake, &candle, &chain, &shots, &missing, listOf(u"[36 tubes]"));
  CHECK(cake);
  CHECK(shots == 36);
  U_val tokens = listOf(u"[1 x red 2 x]");
  // The list is changed in place. Both x tokens go, while the numbers beside them stay.
  Vdl_shots::removeTokensWithProperty(parser->vocabulary(), tokens, U::internSymbol(u"isAngle"));
  CHECK(shown(tokens) == "[1 red 2]");
}
