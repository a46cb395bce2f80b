// Composite descriptions, effect text, description facts and the translation
// table, on small dictionaries and on the shipped vocabulary.
#include "vdl/descriptions/vdl_descriptions.h"
#include "vdl/parse/vdl_parse.h"
#include "vdl/vdl_functions.h"
#include "vdl/vocabulary/vdl_translation_table.h"
#include "vdl_test_support.h"

namespace {

// Runs the description, effect-text and translation-table functions on short inputs and compares
// what they give with exact strings. Most cases take a vocabulary from an inline dictionary or
// from the shipped parser, read a token list from text, pass both to a function and print the
// result through text or shown. Functions that rewrite a token list do so in place, so the lambdas
// around them read a fresh list for each call. In the table case the cell formats are made from
// the table built just before, so the expected colours follow from the expected rows.
std::string text(const U_val& v) { return u8(v.stringOrArrayStringBuffer()); }

// The texts of a table row, each ended by "|".
std::string cells(const U_val& row) {
  std::string out;
  // An empty cell still adds its bar, so the column count stays visible: "blue|---|bleu|---|||" is
  // six cells with the last two empty.
  for (uint32_t i = 0; i < row.length(); ++i) out += text(row[int(i)]) + "|";
  return out;
}

// The out symbol starts as "untouched", so the returned text shows both the status and whether the
// call wrote a result. A success reads like "0 blue peony", a refusal "1 untouched".
std::string part(int n, const char16_t* description) {
  U_symbol* out = U::internSymbol(u"untouched");
  int status = Vdl_descriptions::nthCompositeDescriptionPart(&out, n, description);
  return std::to_string(status) + " " + u8(out->name_);
}

}  // namespace

TEST_CASE("chain words and composite parts", "[vdl_composite]") {
  // The words match in several languages, in either case and at either end of the text. In the
  // seventh text the two characters C3 AE are the UTF-8 bytes of the single character EE before
  // it, so the same word is also found when its bytes were taken as characters.
  for (const char16_t* chain : {u"red peony chain", u"Rote Kette", u"CADENA roja", u"\u0426\u0435\u043F\u044C",
                                u"\u0446\u0435\u043F\u044C", u"cha\u00EEne rouge", u"cha\u00C3\u00AEne", u"FLT"}) {
    INFO(u8(chain));
    CHECK(Vdl_descriptions::descriptionImpliesChain(chain));
  }
  CHECK_FALSE(Vdl_descriptions::descriptionImpliesChain(u"red peony"));
  CHECK_FALSE(Vdl_descriptions::descriptionImpliesChain(u""));
  // Long texts are read whole.
  std::u16string longText(5000, u'x');
  // The plain long text must fail first: it shows that length alone does not give true, so the
  // next line passes because of the word that starts after 5001 characters.
  CHECK_FALSE(Vdl_descriptions::descriptionImpliesChain(longText.c_str()));
  CHECK(Vdl_descriptions::descriptionImpliesChain((longText + u" chain").c_str()));

  // Parts are counted from 0 and split at the plus. The chain word is cut out wherever it stands,
  // while the case of the remaining words is kept.
  CHECK(part(1, u"red peony + blue peony chain") == "0 blue peony");
  CHECK(part(0, u"chain red peony") == "0 red peony");
  CHECK(part(0, u"Red Peony + Blue") == "0 Red Peony");
  // An index past the end gives the last part: 7 asked of three parts yields green.
  CHECK(part(7, u"red + blue + green") == "0 green");
  // With no words in the part asked for, the status is 1 and the out symbol keeps its old value,
  // so a caller has to test the status before using it. The trailing plus below leaves part 1
  // empty in the same way.
  CHECK(part(0, u"") == "1 untouched");
  CHECK(part(1, u"red + ") == "1 untouched");
}

TEST_CASE("cake words of the vocabulary in a description", "[vdl_composite]") {
  // Terms of several words are stored with underscores but have to match texts written with
  // spaces. The candle entry is there to show that being in the vocabulary is not enough: the
  // entry must carry impliesCake.
  auto parser = parserOn(
      u"{[cake {[impliesCake true]}] [roman_candle {[impliesCandle true]}] "
      u"[multi_shot_cake {[impliesCake true]}]}");
  CHECK(Vdl_descriptions::descriptionImpliesCake(parser->vocabulary(), u"10 Shot CAKE"));
  CHECK(Vdl_descriptions::descriptionImpliesCake(parser->vocabulary(), u"a multi shot cake"));
  CHECK_FALSE(Vdl_descriptions::descriptionImpliesCake(parser->vocabulary(), u"roman candle"));
  CHECK_FALSE(Vdl_descriptions::descriptionImpliesCake(parser->vocabulary(), u""));
  std::u16string longText(3000, u'x');
  CHECK(Vdl_descriptions::descriptionImpliesCake(parser->vocabulary(), (longText + u" cake").c_str()));
}

TEST_CASE("tube labels given to the parts", "[vdl_composite]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  // The list is changed in place and then printed. The status is 0 even when the labels are left
  // alone, so only the printed list tells whether something was added.
  auto labelled = [&](const char16_t* tokens, const char16_t* letters) {
    U_val list = U::read(tokens);
    CHECK(Vdl_descriptions::addTubeLabelsToParts(parser.vocabulary(), list, letters) == 0);
    return shown(list);
  };
  // Letters are handed out in part order, a to the first part and b to the one after the plus. The
  // closing count and row words belong to no part and stay as they are.
  CHECK(labelled(u"[red peony + blue peony 3 row 1 ab]", u"ab") == "[a red peony + b blue peony 3 row 1 ab]");
  CHECK(labelled(u"[red peony]", u"a") == "[a red peony]");
  CHECK(labelled(u"[red peony + blue peony]", u"") == "[red peony + blue peony]");
  // One part that already has its label stops the labelling of the whole list: red peony gets no a
  // although that letter is free.
  CHECK(labelled(u"[red peony + b blue peony row 1 ab]", u"ab") == "[red peony + b blue peony row 1 ab]");
  auto completed = [&](const char16_t* tokens, const char16_t* letters) {
    U_val list = U::read(tokens);
    CHECK(Vdl_descriptions::addMissingTubeLabelParts(parser.vocabulary(), list, letters) == 0);
    return shown(list);
  };
  // Three letters for two parts: c gets a new placeholder part, put in before "3 row 1 abc" so
  // that the count and row words stay last.
  CHECK(completed(u"[a red peony + b blue peony 3 row 1 abc]", u"abc") ==
        "[a red peony + b blue peony + c placeholder 3 row 1 abc]");
  // Here the number of parts matches the letters, so the unlabelled part takes the free letter b
  // and no placeholder is added. With one part and two letters, as below, both happen: red peony
  // becomes a, and b gets a placeholder.
  CHECK(completed(u"[a red peony + blue peony]", u"ab") == "[a red peony + b blue peony]");
  CHECK(completed(u"[red peony]", u"ab") == "[a red peony + b placeholder]");
  // No row descriptions give an empty text, not an undefined value.
  CHECK(Vdl_descriptions::newTubeLabelLettersFromRowDescriptions(U_val::newArray()).stringOrArrayStringBuffer() ==
        std::u16string());
}

TEST_CASE("the letters that never label a part", "[vdl_composite]") {
  // The two loops use opposite flags on purpose. These letters are refused even with true, the
  // setting that lets c through, and the next group is accepted even with false, the setting that
  // refuses c.
  for (char16_t c : std::u16string(u"lmstvwxzLMSTVWXZ")) CHECK(Vdl_functions::isNotTubeLabelLetter(c, true));
  for (char16_t c : std::u16string(u"abefghijknopqruyAB")) CHECK_FALSE(Vdl_functions::isNotTubeLabelLetter(c, false));
  // The answer for c depends on the flag: refused with false, accepted with true. D is checked
  // with false, which shows that capitals are treated the same way there.
  CHECK(Vdl_functions::isNotTubeLabelLetter(u'c', false));
  CHECK(Vdl_functions::isNotTubeLabelLetter(u'D', false));
  CHECK_FALSE(Vdl_functions::isNotTubeLabelLetter(u'c', true));
}

TEST_CASE("text written from tokens", "[vdl_composite]") {
  // The three flags are, in order, English words for the joining tokens, capitals at word starts,
  // and short unit signs after numbers.
  auto written = [](const char16_t* tokens, bool english, bool capitalise, bool units) {
    return text(Vdl_descriptions::newTextFromTokens(U::read(tokens), english, capitalise, units));
  };
  // The litdapos piece becomes d' and is joined to the next word without a space. Capitalising
  // skips the d and raises the letter after the apostrophe, so the result is d'Or.
  CHECK(written(u"[pluie_litdapos_or]", false, true, false) == "Pluie d'Or");
  CHECK(written(u"[rojo_lity_azul]", false, true, false) == "Rojo y Azul");
  // With the units flag "3 in" closes up to the inch sign, and without it the words stay as they
  // were read.
  CHECK(written(u"[3 in 50 shot]", false, false, true) == "3\" 50 shot");
  CHECK(written(u"[3 in 50 shot]", false, false, false) == "3 in 50 shot");
  // The joining word is written as And even though capitalise is false, so its capital comes with
  // the English flag. Without that flag the same token gives y.
  CHECK(written(u"[red lity blue]", true, false, false) == "red And blue");
  CHECK(written(u"[red lity blue]", false, false, false) == "red y blue");
  CHECK(written(u"[red wi blue pistil]", false, true, false) == "Red w/ Blue Pistil");
  // Several rules meet here: the term with "of" inside takes hyphens instead of spaces, dur is
  // written in capitals, and the seconds sign closes up to its number.
  CHECK(written(u"[shell_of_shells dur 2.5 s]", false, true, true) == "Shell-Of-Shells DUR 2.5s");
  CHECK(written(u"[litdapos_artifice]", false, true, false) == "d'Artifice");
  CHECK(written(u"[]", false, true, true).empty());
}

TEST_CASE("effect text of a token list", "[vdl_composite]") {
  ShippedParser shipped;
  Vdl_builder& builder = shipped.builder;
  U_val tokens = U::read(u"[10 shot red peony a + blue peony b cake]");
  // Without rearrange the tokens keep their order, so the labels stay behind their parts and cake
  // stays at the end.
  CHECK(text(builder.newEffectTextFromTokens(tokens, {.englishWords = true, .capitalise = true})) ==
        "10 Shot Red Peony A + Blue Peony B Cake");
  // The shot count comes in as the lead text.
  U_val parts = U::read(u"[red peony a + blue peony b cake]");
  // Traced through the options: the lead text comes first, the cake token moves up behind it, each
  // label moves from behind its part to the front in brackets, and the tail text closes the line.
  CHECK(text(builder.newEffectTextFromTokens(parts, {.englishWords = true,
                                                     .capitalise = true,
                                                     .separatePiece = true,
                                                     .rearrange = true,
                                                     .tidyParts = true,
                                                     .leadText = u"10 Shot",
                                                     .tailText = u"Chain",
                                                     .bracketLabels = true,
                                                     .cakeTokenFirst = true})) ==
        "10 Shot Cake (a) Red Peony + (b) Blue Peony Chain");
  // The caller's list is left as it was.
  CHECK(shown(parts) == "[red peony a + blue peony b cake]");
  // The second and third texts are put ahead of the parts, and since the list has no cake token
  // the given one is added at the end. The part that is a bare label brings in the word
  // placeholder, which lands before the plus.
  CHECK(text(builder.newEffectTextFromTokens(U::read(u"[red peony a + b]"),
                                             {.separatePiece = true,
                                              .rearrange = true,
                                              .secondText = u"two",
                                              .thirdText = u"three",
                                              .missingCakeToken = U::internSymbol(u"cake")})) ==
        "two three red peony a placeholder + b cake");
}

TEST_CASE("facts of a description's tokens", "[vdl_composite]") {
  // Red is a tip colour, gold a trail colour and pastel just implies a colour, which gives the
  // colour choice three ranks to decide between. The French and Spanish words carry no colour
  // property themselves and must be followed through their translation.
  auto parser = parserOn(
      u"{[SYSTEM_PROPERTIES {[subtypeTranslations {[cake {[french G\u00E2teau]}] [mine {[french Mine_fr]}]}]}] "
      u"[red {[isTipColor true]}] [gold {[isTrailColor true]}] [pastel {[impliedNominalColor pink]}] "
      u"[rouge {[language french] [translation red]}] [or {[language french] [translation gold]}] "
      u"[rojo {[language spanish] [translation red]}] [azul {[language spanish] [translation blue]}] "
      u"[mine {[subtype mine]}] [mina {[language spanish] [translation mine]}] [english_word {[language english]}]}");
  auto tokens = [](const char16_t* t) { return U::read(t); };
  // Hides the helper of the same name from the support header: this one gives the bare symbol, not
  // a value wrapping it.
  auto sym = [](const char16_t* t) { return U::internSymbol(t); };
  // English is the answer when there is nothing to count.
  CHECK(u8(Vdl_descriptions::languageGuessFromTokens(parser->vocabulary(), tokens(u"[]"))->name_) == "english");
  CHECK(u8(Vdl_descriptions::languageGuessFromTokens(parser->vocabulary(), tokens(u"[english_word red]"))->name_) ==
        "english");
  // Two Spanish words against two French ones: the tie goes to the language met first, here
  // Spanish through rojo. The next check swaps the order and gets French.
  CHECK(u8(Vdl_descriptions::languageGuessFromTokens(parser->vocabulary(), tokens(u"[rojo rouge azul or]"))->name_) ==
        "spanish");
  CHECK(u8(Vdl_descriptions::languageGuessFromTokens(parser->vocabulary(), tokens(u"[rouge rojo or azul]"))->name_) ==
        "french");
  // The count outweighs the order: rouge comes first, but two Spanish words beat one French word.
  CHECK(u8(Vdl_descriptions::languageGuessFromTokens(parser->vocabulary(), tokens(u"[rouge rojo azul]"))->name_) ==
        "spanish");

  // A tip colour wins over a trail colour even when it comes later in the list.
  CHECK(u8(Vdl_descriptions::colorFromTokens(parser->vocabulary(), tokens(u"[gold red]"), sym(u"english"))->name_) ==
        "red");
  CHECK(u8(Vdl_descriptions::colorFromTokens(parser->vocabulary(), tokens(u"[gold]"), sym(u"english"))->name_) ==
        "gold");
  // A real trail colour also wins over an implied one. The implied colour is used when neither of
  // the others is present, as in the next check.
  CHECK(u8(Vdl_descriptions::colorFromTokens(parser->vocabulary(), tokens(u"[pastel gold]"), sym(u"english"))->name_) ==
        "gold");
  CHECK(u8(Vdl_descriptions::colorFromTokens(parser->vocabulary(), tokens(u"[pastel]"), sym(u"english"))->name_) ==
        "pink");
  // The translations rank the words, gold as trail and red as tip, but the result is the word in
  // the language asked for.
  CHECK(u8(Vdl_descriptions::colorFromTokens(parser->vocabulary(), tokens(u"[or rouge]"), sym(u"french"))->name_) ==
        "rouge");
  // No colour gives Other with a capital, unlike the subtype fallback below, which is written in
  // lower case.
  CHECK(u8(Vdl_descriptions::colorFromTokens(parser->vocabulary(), tokens(u"[mine]"), sym(u"english"))->name_) ==
        "Other");

  // Red has no subtype, so the last argument serves as fallback and is then looked up in the
  // subtype translations.
  CHECK(u8(Vdl_descriptions::subtypeFromTokens(parser->vocabulary(), tokens(u"[red]"), sym(u"french"), sym(u"cake"))
               ->name_) == "G\xC3\xA2teau");
  // Cake has an entry but no English text, so its own name is returned. Shell in the next check
  // has no entry and ends as other.
  CHECK(u8(Vdl_descriptions::subtypeFromTokens(parser->vocabulary(), tokens(u"[red]"), sym(u"english"), sym(u"cake"))
               ->name_) == "cake");
  CHECK(u8(Vdl_descriptions::subtypeFromTokens(parser->vocabulary(), tokens(u"[red]"), sym(u"english"), sym(u"shell"))
               ->name_) == "other");
  // The subtype of a token comes before the fallback: mine wins over cake. The check after this
  // one reaches the same subtype through the translation of mina.
  CHECK(
      u8(Vdl_descriptions::subtypeFromTokens(parser->vocabulary(), tokens(u"[red mine]"), sym(u"french"), sym(u"cake"))
             ->name_) == "Mine_fr");
  CHECK(u8(Vdl_descriptions::subtypeFromTokens(parser->vocabulary(), tokens(u"[mina]"), sym(u"english"), sym(u"cake"))
               ->name_) == "mine");
}

TEST_CASE("durations of descriptions and chains", "[vdl_composite]") {
  ShippedParser shipped;
  Vdl_builder& builder = shipped.builder;
  CHECK(builder.chainDurationOfShots(0) == 0);
  // The default delay is counted once per shot, so four shots make four delays and not the three
  // gaps between them.
  CHECK(builder.chainDurationOfShots(4) == Approx(4 * shipped.parser->vocabulary().chainDelayBetweenShotsDefault()));
  U_val description = U_val::newText(u"25 shot red peony cake 20s");
  U_val parsed =
      shipped.parser->parse(description, U_val::newMap({S::caliber.get(), U_val(0.05), S::height.get(), U_val()}));
  // The expected value is read from a full parse of the same text, so the short way through the
  // builder must agree with it exactly. The number may be stored as an int or as a double, hence
  // the two getters.
  U_val nominal = parsed[U_val(S::piece_info.get())][U_val(S::nominalDuration.get())];
  REQUIRE(nominal.isNumber());
  double expected = nominal.isInt() ? nominal.getIntZ() : nominal.getDoubleZ();
  CHECK(builder.nominalDurationOfDescription(0.05, description, U_val()) == expected);
  // Keeps the comparison above from passing on two zeros.
  CHECK(expected > 0);
}

TEST_CASE("the translation table of a small dictionary", "[vdl_translation]") {
  auto parser = parserOn(
      u"{[SYSTEM_PROPERTIES {[subtypeTranslations {[fountain {[french Fontaine]}]}]}] "
      u"[red {[isTipColor true] [video \"red.mp4\"]}] [blue {[isTipColor true] [sameAsLanguages german]}] "
      u"[cake {[impliesCake true] [subtype cake]}] [gerbe {[subtype fountain]}] "
      u"[fnt {[impliesRowFiringPatterns true]}] [fan {[impliesRowFiringPatterns true]}] [ft {[heightMeters 0.3]}] "
      u"[row {[isRow true]}] [scarlet {[language english] [translation red]}] "
      u"[rouge {[language french] [translation red]}] [rot {[language german] [translation red]}] "
      u"[rouge_bleu {[language french] [translation [red blue]]}] [torte {[language german] [translation cake]}] "
      u"[crimson {[translation red]}] [bleu {[language french] [translation blue]}]}");
  // Starts at -1 so that a count which was not written cannot pass for a real one.
  int errors = -1;
  U_val table = Vdl_translationTable::newLanguageTranslationTableCsv(parser->vocabulary(), false, &errors);
  // The language columns come from the dictionary: it has French and German words but no Spanish
  // ones, so there is no Spanish column.
  CHECK(cells(table[0]) == "VDL|english|french|german|video|notes|");
  std::string rows;
  // Row 0 is the header. In the other rows "---" means that the word serves as it is, as for blue
  // in German through sameAsLanguages, while an empty cell means that a translation is lacking. An
  // English synonym is written before the term itself, as in "scarlet, red".
  for (uint32_t i = 1; i < table.length(); ++i) rows += cells(table[int(i)]) + "\n";
  // Two translations put rouge_bleu in no row; the correction term crimson
  // and the do-not-translate terms get none either.
  CHECK(rows ==
        "blue|---|bleu|---|||\n"
        "cake|---||torte|||\n"
        "fan (firing pattern)|---|||||\n"
        "fountain (subtype)|---|fontaine||||\n"
        "gerbe|---|||||\n"
        "rack (subtype)|---|||||\n"
        "red|scarlet, red|rouge|rot|red.mp4||\n");
  // torte lacks the cake word of its translation: two rules broken.
  CHECK(errors == 2);

  U_val formats = Vdl_translationTable::newTranslationTableCellFormats(table);
  const char* u = "undefined";
  std::string video = "{[backgroundColor 12591136]}", notes = "{[backgroundColor 12615712]}";
  // These mark the lacking translations, one colour per language column. The cake row has no
  // French and gets the first, the fountain row has no German and gets the second, and the fan row
  // gets both. A cell with "---" counts as filled. The video column works the other way round: it
  // is coloured where it has content, as for red.
  std::string first = "{[backgroundColor 16769152]}", second = "{[backgroundColor 16761056]}";
  auto row = [](std::initializer_list<std::string> parts) {
    std::string out = "[";
    for (const std::string& p : parts) out += (out.size() > 1 ? " " : "") + p;
    return out + "]";
  };
  const std::string expected[] = {
      row({u, u, u, u, video, notes}),  row({u, u, u, u, u, u}),      row({u, u, first, u, u, u}),
      row({u, u, first, second, u, u}), row({u, u, u, second, u, u}), row({u, u, first, second, u, u}),
      row({u, u, first, second, u, u}), row({u, u, u, u, video, u}),
  };
  // One header and seven terms. The length has to hold before the loop indexes eight rows.
  REQUIRE(formats.length() == 8);
  for (int i = 0; i < 8; ++i) CHECK(shown(formats[i]) == expected[i]);
}

TEST_CASE("terms kept out of translation and the table's text", "[vdl_translation]") {
  auto parser = parserOn(u"{[fnt {[impliesRowFiringPatterns true]}] [fan {[impliesRowFiringPatterns true]}]}");
  // Both firing patterns have the same property, yet fnt is kept out and fan is translated. A
  // single l or r is kept out when digits follow it, so l2 and r10 match while l and lx do not.
  // Row matches as a whole word, so rows is translated.
  for (const char16_t* term : {u"ft", u"&", u"l2", u"r10", u"row", u"fnt", u"/"}) {
    INFO(u8(term));
    CHECK(Vdl_translationTable::isDoNotTranslateTerm(parser->vocabulary(), U::internSymbol(term)));
  }
  for (const char16_t* term : {u"rows", u"l", u"fan", u"red", u"lx"}) {
    INFO(u8(term));
    CHECK_FALSE(Vdl_translationTable::isDoNotTranslateTerm(parser->vocabulary(), U::internSymbol(term)));
  }
  CHECK(text(Vdl_translationTable::translationTableText(u"wi")) == "with");
  // Underscores stay in the table's text, unlike in the text written from tokens, where they turn
  // into spaces or close up.
  CHECK(text(Vdl_translationTable::translationTableText(u"feu_litdapos_artifice")) == "feu_d'_artifice");
  // The literal prefix is dropped just for whole known words: lita gives a, but litany stays
  // whole. A comma ends a word too, as the last check shows.
  CHECK(text(Vdl_translationTable::translationTableText(u"lita")) == "a");
  CHECK(text(Vdl_translationTable::translationTableText(u"litany")) == "litany");
  CHECK(text(Vdl_translationTable::translationTableText(u"rojo lity,azul")) == "rojo y,azul");
}
