// Token lists beyond the self-tests: translation passes and their bound, the
// reader's nesting limit, and the token-list operations of the clause
// parsers, on small vocabularies of the tests' own.
#include <string>

#include "vdl/shots/vdl_shots.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl_test_support.h"

namespace {

// REQUIRE ends the test case when the text does not read as a list, so a slip in a literal is not
// mistaken for a result. Each call reads a new list, which matters because several operations
// below change their argument in place.
U_val listOf(const char16_t* text) {
  U_val list = U::read(text);
  REQUIRE(list.isArray());
  return list;
}

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("translation: several words, none, rows and language tags", "[vdl_tokens]") {
  auto parser = parserOn(
      u"{[pair {[translation [red blue]]}] [nothing {[translation []]}] [rouge {[language french] [translation red]}]"
      u" [hue {[translation rouge]}] [reword {[translation red] [reformulation true]}]"
      u" [expand {[translation blue] [reformulation true] [isVdlExpansion true]}]"
      u" [row {[impliesRemainingTokensAreRowDescriptionAndNotToBeTranslated true]}]}");
  // tagged says whether words carrying a language are translated: with false, hue still becomes
  // rouge, but rouge stays. mode picks among the reformulation words: 0 translates both reword and
  // expand, 1 neither, 2 and 7 only expand, which is marked isVdlExpansion. In the last two rows
  // the word after row decides: before 1 the second pair is left alone, before red it is
  // translated.
  struct Case {
    const char16_t* list;
    bool tagged;
    int mode;
    const char* expected;
  } cases[] = {
      {u"[pair peony]", true, 0, "[red blue peony]"},
      {u"[nothing peony nothing]", true, 0, "[peony]"},
      {u"[hue]", true, 0, "[red]"},
      {u"[hue]", false, 0, "[rouge]"},
      {u"[rouge]", false, 0, "[rouge]"},
      {u"[reword expand]", true, 0, "[red blue]"},
      {u"[reword expand]", true, 1, "[reword expand]"},
      {u"[reword expand]", true, 2, "[reword blue]"},
      {u"[reword expand]", true, 7, "[reword blue]"},
      {u"[pair row 1 pair]", true, 0, "[red blue row 1 pair]"},
      {u"[pair row red pair]", true, 0, "[red blue row red red blue]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.list) << " mode " << c.mode);
    U_val tokens = listOf(c.list);
    Vdl_tokens::translateTokens(parser->vocabulary(), tokens, c.tagged, c.mode);
    CHECK(shown(tokens) == c.expected);
  }
}

TEST_CASE("translations that lead back stop after a bounded number of passes", "[vdl_tokens]") {
  // Such a vocabulary fails the loader's checks; a parser given it directly
  // must still come back, with one ERROR line.
  struct Case {
    const char16_t* dictionary;
    const char16_t* list;
  } cases[] = {
      {u"{[p {[translation q]}] [q {[translation p]}]}", u"[p red]"},
      {u"{[p {[translation p]}]}", u"[p]"},
      {u"{[p {[translation [p p p p p p p p]]}]}", u"[p]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.dictionary));
    auto parser = parserOn(c.dictionary);
    // The capture starts once the parser is made, so nothing logged while making it can count as
    // the one ERROR line.
    LogCapture log;
    U_val tokens = listOf(c.list);
    Vdl_tokens::translateTokens(parser->vocabulary(), tokens, true, 0);
    // The longest translation here has eight words, so one pass over a list of at most
    // kMaxTranslatedTokens gives at most eight times that many.
    CHECK(tokens.length() <= 8 * Vdl_tokens::kMaxTranslatedTokens);
    size_t first = log.text().find("ERROR");
    // Without a first match, first + 1 would wrap round to 0 and the next search would start over,
    // so this has to end the case.
    REQUIRE(first != std::string::npos);
    CHECK(log.text().find("ERROR", first + 1) == std::string::npos);
  }
  // A chain that ends takes as many passes as it is long, well inside the bound.
  auto parser = parserOn(u"{[a1 {[translation a2]}] [a2 {[translation a3]}] [a3 {[translation done]}]}");
  LogCapture log;
  U_val tokens = listOf(u"[a1]");
  Vdl_tokens::translateTokens(parser->vocabulary(), tokens, true, 0);
  CHECK(shown(tokens) == "[done]");
  CHECK(!log.contains("ERROR"));
}

TEST_CASE("a description nested beyond the reader's limit tokenises to the empty list", "[vdl_tokens]") {
  PlatformScope scope;
  Vdl_builder builder;
  REQUIRE(builder.init(scope.platform) == 0);
  std::u16string brackets(100000, u'[');
  CHECK(shown(Vdl_tokens::newTokenList(builder.parser()->vocabulary(), false, brackets.c_str(), U_val(), true, 0)) ==
        "[]");
  CHECK(shown(Vdl_tokens::newTokenList(builder.parser()->vocabulary(), true, brackets.c_str(), U_val(), true, 0)) ==
        "[]");
  // A stray closing bracket costs the whole text: not even the red before it is kept.
  CHECK(shown(Vdl_tokens::newTokenList(builder.parser()->vocabulary(), false, u"red ] peony", U_val(), true, 0)) ==
        "[]");
  // The consumed-words map is filled through the whole pipeline.
  U_val consumed = U_val::newMap();
  // Only the words that were joined into another term are recorded: gold and tip went into
  // gold_tip, while red stands as itself and is absent from the map.
  CHECK(shown(Vdl_tokens::newTokenList(builder.parser()->vocabulary(), false, u"Red Gold Tip", consumed, true, 0)) ==
        "[red gold_tip]");
  CHECK(shown(consumed) == "{[gold true] [tip true]}");
  CHECK(shown(Vdl_tokens::newTokenList(builder.parser()->vocabulary(), false, u"1 Inch Rouge Pivoine", U_val(), true,
                                       0)) == "[1 in red peony]");
  // With the fifth argument false the words of other languages stay as written, yet "and" still
  // turns into the plus term.
  CHECK(shown(Vdl_tokens::newTokenList(builder.parser()->vocabulary(), false, u"rouge and bleu", U_val(), false, 0)) ==
        "[rouge + bleu]");
}

TEST_CASE("to-words of other languages are kept", "[vdl_tokens]") {
  auto parser = parserOn(
      u"{[to {[isTo true]}] [zu {[isTo true] [language german]}] [en {[isTo true] [language "
      u"english]}]}");
  // Of the neighbouring to-words only the pair "to en" shrinks, and it loses en, which is tagged
  // english. Each pair with the german zu keeps both words.
  U_val tokens = listOf(u"[red to zu zu to en blue to]");
  Vdl_tokens::fixToTo(parser->vocabulary(), tokens);
  CHECK(shown(tokens) == "[red to zu zu to blue to]");
}

TEST_CASE("token-list operations of the clause parsers", "[vdl_tokens]") {
  auto parser = parserOn(
      u"{[shell_shot {[isShotToken true] [minSubShots 3]}] [to {[isTo true]}] [report {[impliesReport true]}]"
      u" [salute {[saluteConvertsTo report]}] [twice {[numTimes 2]}] [red {[isTipColor true]}]"
      u" [gold {[isTrailColor true] [convertsToTipColor yellow]}] [flash {[flashColor white]}]"
      u" [tail {[impliesTrail true]}] [drip {[clauseScopeImpliesFountainParticlesLeavePassiveTrails false]}]"
      u" [palm {[prependPhrase [gold tail to]]}] [bang {[isReportExtra true]}] [ash {[isCharcoalTrailColor true]}]}");
  // The extraction returns the matching tokens, repeats included, and takes them out of the list
  // it was given; the order of the rest stays.
  U_val tokens = listOf(u"[shell_shot red shell_shot gold]");
  CHECK(shown(Vdl_tokens::newExtractedTokensWithProperty(parser->vocabulary(), tokens, sym(u"isShotToken"))) ==
        "[shell_shot shell_shot]");
  CHECK(shown(tokens) == "[red gold]");

  // The 7 is a sentinel. Status 0 means a token had the property and value was set; status 1 means
  // none had it and value is left as it was, which the second call shows.
  U_val value = U_val(7);
  CHECK(Vdl_tokens::getFirstPropertyValue(parser->vocabulary(), &value, listOf(u"[red shell_shot]"),
                                          sym(u"minSubShots")) == 0);
  CHECK(shown(value) == "3");
  value = U_val(7);
  CHECK(Vdl_tokens::getFirstPropertyValue(parser->vocabulary(), &value, listOf(u"[red 3]"), sym(u"minSubShots")) == 1);
  CHECK(shown(value) == "7");
  CHECK(Vdl_tokens::firstPropertyValue(parser->vocabulary(), listOf(u"[red]"), sym(u"minSubShots")).isUndefined());

  // The count starts at the given index, and the phrase there is counted even if it is a report.
  // From 2 it takes the report at 2 and the red at 3, then stops at the report at 4, giving 2. An
  // index past the end gives 0, and a list without a report is counted to its end.
  U_val phrases = listOf(u"[[red] [red] [report] [red] [report]]");
  CHECK(Vdl_tokens::numPhrasesBeforeReport(parser->vocabulary(), phrases, 0) == 2);
  CHECK(Vdl_tokens::numPhrasesBeforeReport(parser->vocabulary(), phrases, 2) == 2);
  CHECK(Vdl_tokens::numPhrasesBeforeReport(parser->vocabulary(), phrases, 3) == 1);
  CHECK(Vdl_tokens::numPhrasesBeforeReport(parser->vocabulary(), phrases, 5) == 0);
  CHECK(Vdl_tokens::numPhrasesBeforeReport(parser->vocabulary(), listOf(u"[[red] [red]]"), 0) == 2);

  // Salute turns into report only where the clause has both a count and a further word: [salute
  // twice] alone keeps its salute.
  U_val clauses = listOf(u"[[salute twice] [salute] [salute twice red]]");
  Vdl_tokens::convertCountedSalutes(parser->vocabulary(), clauses);
  CHECK(shown(clauses) == "[[salute twice] [salute] [report twice red]]");

  // The property of drip has the value false and still makes the clause imply a trail, so testing
  // that value for truth would not do.
  CHECK(Vdl_tokens::clauseImpliesTrail(parser->vocabulary(), listOf(u"[drip]")));
  CHECK(Vdl_tokens::clauseImpliesTrail(parser->vocabulary(), listOf(u"[red tail]")));
  CHECK_FALSE(Vdl_tokens::clauseImpliesTrail(parser->vocabulary(), listOf(u"[red]")));

  phrases = listOf(u"[[gold red] [] [gold]]");
  Vdl_tokens::convertToTipColors(parser->vocabulary(), phrases);
  CHECK(shown(phrases) == "[[yellow red] [] [yellow]]");

  CHECK(shown(Vdl_tokens::newTipTrailAndReportTokens(parser->vocabulary(),
                                                     listOf(u"[3 red tail gold report flash to bang ash]"))) ==
        "[red gold report flash bang ash]");

  // The prependPhrase of palm goes in front before the cut: [gold tail to red palm to report]
  // splits at its to-words into three phrases. The clause itself must come back unchanged.
  U_val clause = listOf(u"[red palm to report]");
  CHECK(shown(Vdl_tokens::newPhrasesFromClauseTokens(parser->vocabulary(), clause)) ==
        "[[gold tail] [red palm] [report]]");
  CHECK(shown(clause) == "[red palm to report]");
}

TEST_CASE("shot descriptions are cut at plus words only for pieces of several shots", "[vdl_tokens]") {
  PlatformScope scope;
  Vdl_builder builder;
  REQUIRE(builder.init(scope.platform) == 0);
  Vdl_parser& parser = *builder.parser();
  U_val tokens = listOf(u"[red peony + blue comet +]");
  // One shot: the comet after the peony makes it rise.
  CHECK(shown(Vdl_shots::newShotPartsFromShotTokens(parser.vocabulary(), tokens, false, false, false)) ==
        "[{[tokens [red peony + blue comet +]] [shot_category rising]}]");
  // The trailing plus leaves an empty last piece, which still becomes a part. Its category depends
  // on the flags alone: rising with the first one set, shell with the last one set.
  CHECK(shown(Vdl_shots::newShotPartsFromShotTokens(parser.vocabulary(), tokens, true, false, false)) ==
        "[{[tokens [red peony]] [shot_category shell]} {[tokens [blue comet]] [shot_category rising]} "
        "{[tokens []] [shot_category rising]}]");
  CHECK(shown(Vdl_shots::newShotPartsFromShotTokens(parser.vocabulary(), tokens, false, false, true)) ==
        "[{[tokens [red peony]] [shot_category shell]} {[tokens [blue comet]] [shot_category rising]} "
        "{[tokens []] [shot_category shell]}]");
  // Words outside the vocabulary have no effect on the category.
  CHECK(Vdl_shots::nominalShotCategoryFromShotTokens(parser.vocabulary(), listOf(u"[pony banana 3]"), true) ==
        S::rising.get());
  CHECK(Vdl_shots::nominalShotCategoryFromShotTokens(parser.vocabulary(), listOf(u"[pony banana 3]"), false) ==
        S::shell.get());
  // The slash is overwritten by an i, so the text keeps its length and can be changed in its own
  // buffer. A w inside a word, as in aw/b, is no match, and a capital W keeps its case.
  std::u16string text = u"w/x aw/b W/y w/";
  Vdl_tokens::convertWSlashToWi(text.data());
  CHECK(u8(text.c_str()) == "wix aw/b Wiy wi");
}
