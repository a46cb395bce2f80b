// The vocabulary on small dictionaries, through a parser: settings, compound
// terms, nominal colours, cake terms; the builder without a platform.
#include <filesystem>

#include "k/files/k_app_folders.h"
#include "vdl_test_support.h"

namespace {

// Interning gives one pointer per name, so the settings test can compare symbols with a plain ==.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("a builder without a platform makes no parser", "[vdl_builder]") {
  Vdl_builder builder;
  CHECK(builder.parser() == nullptr);
  // A nonzero result means failure, and the builder is left as it was: still no parser, and an
  // undefined properties map rather than an empty one.
  CHECK(builder.init(nullptr) == 1);
  CHECK(builder.parser() == nullptr);
  CHECK(builder.newVdlPropsMap().isUndefined());
}

TEST_CASE("setVdlProps with none on a fresh parser does nothing", "[vdl_parser]") {
  Vdl_parser parser(nullptr);
  CHECK(parser.setVdlProps(nullptr) == 0);
  CHECK(parser.vocabulary().vdlProps() == nullptr);
  CHECK(parser.vocabulary().chainLengthDefault() == 0);
  CHECK(parser.vocabulary().tailPhraseDefault() == nullptr);
  // Before any dictionary is set, even the default system record is undefined. The 26 letter
  // labels checked below do not depend on a dictionary.
  CHECK(parser.vocabulary().systemRecord(Vdl_vocabulary::SystemDefault).isUndefined());
  CHECK(parser.vocabulary().letterLabels() != nullptr);
  CHECK(parser.vocabulary().letterLabels()->length() == 26);
}

// A value of the wrong kind is no error: the setting keeps its initial value, so the text "3"
// gives 0 and the symbol x gives 0.0. Fractions for a whole-number setting are cut toward zero,
// not rounded down: 3.9 gives 3 and -2.7 gives -2. A whole number is accepted for a real setting,
// 2 as 2.0.
TEST_CASE("settings are read permissively by kind", "[vdl_parser]") {
  struct Case {
    const char16_t* properties;
    int32_t chainLength;
    double rowDuration;
    const char16_t* tipAnimation;  // null: none
    bool hasTailPhrase;
    bool hasCurve;
  } cases[] = {
      {u"[chainLengthDefault 3.9] [rowDurationDefault 2] [tipAnimationDefault fade] [tailPhraseDefault [gold tail]] "
       u"[shellSizeShellHeightCurveTable [0.05 60 0.1 120]]",
       3, 2.0, u"fade", true, true},
      {u"[chainLengthDefault \"3\"] [rowDurationDefault x] [tipAnimationDefault \"fade\"] "
       u"[tailPhraseDefault \"gold tail\"] [shellSizeShellHeightCurveTable 5]",
       0, 0.0, nullptr, false, false},
      {u"[chainLengthDefault -2.7] [rowDurationDefault 0.25]", -2, 0.25, nullptr, false, false},
      {u"", 0, 0.0, nullptr, false, false},
  };
  for (const Case& c : cases) {
    INFO(u8(c.properties));
    // The row with empty properties still gets a SYSTEM_PROPERTIES record, just one with nothing
    // in it.
    std::u16string text = u"{[SYSTEM_PROPERTIES {" + std::u16string(c.properties) + u"}]}";
    auto parser = parserOn(text.c_str());
    CHECK(parser->vocabulary().chainLengthDefault() == c.chainLength);
    CHECK(parser->vocabulary().rowDurationDefault() == c.rowDuration);
    CHECK(parser->vocabulary().tipAnimationDefault() == (c.tipAnimation ? sym(c.tipAnimation) : nullptr));
    CHECK((parser->vocabulary().tailPhraseDefault() != nullptr) == c.hasTailPhrase);
    CHECK((parser->vocabulary().shellSizeShellHeightCurveTable() != nullptr) == c.hasCurve);
  }
  // Without SYSTEM_PROPERTIES every setting keeps its initial value.
  auto bare = parserOn(u"{[red {[isTipColor true]}]}");
  CHECK(bare->vocabulary().cakeOrCandleNumShotsDefault() == 0);
  CHECK(bare->vocabulary().particleSizeDurationCurveTable() == nullptr);
}

TEST_CASE("a new dictionary drops the tables borrowed from the old one", "[vdl_parser]") {
  Vdl_parser parser(nullptr);
  U_val first =
      U::read(u"{[SYSTEM_PROPERTIES {[tailPhraseDefault [gold tail]] [particleSizeDurationCurveTable [0 1 1 2]]}]}");
  parser.setVdlProps(first.getMapZ());
  CHECK(parser.vocabulary().tailPhraseDefault() != nullptr);
  // The test gives up its own hold on the first dictionary here, so a table pointer carried over
  // to the second one could outlive its data.
  first = U_val();
  // SYSTEM_PROPERTIES is present but empty, so a missing setting has to reset the old value, not
  // merely leave it untouched.
  U_val second = U::read(u"{[SYSTEM_PROPERTIES {}]}");
  parser.setVdlProps(second.getMapZ());
  CHECK(parser.vocabulary().tailPhraseDefault() == nullptr);
  CHECK(parser.vocabulary().particleSizeDurationCurveTable() == nullptr);
}

TEST_CASE("the compound-term table", "[vdl_parser]") {
  SECTION("longest tails first, later keys first among equals") {
    // Each key splits at its first underscore: red_peony_with_tail goes under red with the tail
    // [peony with tail], followed by the full key. Three words come before one, and dahlia
    // precedes peony because red_dahlia stands later in the dictionary. A lookup that stops at the
    // first match therefore finds the longest term. Plain red has no tail and adds nothing.
    auto parser = parserOn(u"{[red_peony {}] [red_dahlia {}] [red_peony_with_tail {}] [blue_peony {}] [red {}]}");
    CHECK(shown(U_val(parser->vocabulary().compoundTermTable())) ==
          "{[red [[peony with tail] red_peony_with_tail dahlia red_dahlia peony red_peony]] "
          "[blue [peony blue_peony]]}");
  }
  SECTION("keys not in lower case are reported and still compounded") {
    LogCapture log;
    // The message shows the key as written, while head, tail and full key all enter the table in
    // lower case.
    auto parser = parserOn(u"{[Red_peony {[x 1]}]}");
    CHECK(log.contains("ERROR: Apparently not fully in lower case: Red_peony != red_peony; line = {[x 1]}"));
    CHECK(shown(U_val(parser->vocabulary().compoundTermTable())) == "{[red [peony red_peony]]}");
  }
  SECTION("one-word keys, a trailing underscore, system and test terms add nothing") {
    LogCapture log;
    // The last two keys contain both capitals and underscores, so they would be compounded and
    // reported if their prefixes did not exclude them.
    auto parser = parserOn(u"{[peony_ {}] [peony {}] [SYSTEM_is_Shell {}] [test_Abc_d {}]}");
    CHECK(shown(U_val(parser->vocabulary().compoundTermTable())) == "{}");
    CHECK(!log.contains("ERROR"));
  }
  SECTION("unexpanded, as written to a file") {
    // The shorter key comes first here, yet [glitter tail] leads: length decides before dictionary
    // order. Unexpanded entries hold the tails alone, without the full keys.
    U_val dictionary = U::read(u"{[gold_tail {}] [gold_glitter_tail {}]}");
    U_map* table = Vdl_vocabulary::newCompoundTermTable(nullptr, dictionary.getMapZ(), nullptr);
    CHECK(shown(U_val(table)) == "{[gold [[glitter tail] tail]]}");
    // The caller owns the returned table and must release it.
    U_map::release(table);
  }
}

TEST_CASE("the compound-term table is written to the per-user temp folder", "[vdl_parser]") {
  PlatformScope scope;
  U_val expectedPath;
  K_appFolders::newFolderPathname(*scope.platform, &expectedPath, S::appDataRoamingCorvel3d.get(),
                                  u"temp/vdl_props_compound_tokens.txt");
  // A file left by an earlier run would let the test pass without anything being written. Removing
  // a file that does not exist is no error.
  std::filesystem::remove(expectedPath.toStdString());
  U_val dictionary = U::read(u"{[gold_tail {}]}");
  U_map* table =
      Vdl_vocabulary::newCompoundTermTable(scope.platform, dictionary.getMapZ(), u"temp/vdl_props_compound_tokens.txt");
  U_map::release(table);
  std::string written = fileText(expectedPath.toStdString());
  // Reading the text back compares values, so spacing and line breaks in the file do not matter.
  CHECK(shown(U::read(written.c_str())) == "{[gold [tail]]}");
}

// A term with isTipColor or isTrailColor gets a row, and translations fill its language columns.
// The first translation wins, so rouge stays ahead of vermillon unless the later one has
// bestNominalColorTranslation. The row other exists even when the dictionary does not name it, and
// can take translations too.
TEST_CASE("the nominal-colour table", "[vdl_parser]") {
  struct Case {
    const char16_t* dictionary;
    const char* expected;
  } cases[] = {
      {u"{[red {[isTipColor true]}] [rouge {[language french] [translation red]}] "
       u"[vermillon {[language french] [translation red]}]}",
       "{[red {[english red] [french rouge]}] [other {[english Other]}]}"},
      {u"{[red {[isTipColor true]}] [rouge {[language french] [translation red]}] "
       u"[vermillon {[language french] [translation red] [bestNominalColorTranslation true]}]}",
       "{[red {[english red] [french vermillon]}] [other {[english Other]}]}"},
      {u"{[autre {[language french] [translation other]}]}", "{[other {[english Other] [french autre]}]}"},
      {u"{[light_blue {[isTrailColor true]}] [bleu_clair {[language [french] ] [translation [light_blue]]}] "
       u"[bad {[language german] [translation light_blue] [badNominalColorTranslation true]}] "
       u"[peony {[language german] [translation flower]}]}",
       "{[light_blue {[english #<\"light blue\">] [french #<\"bleu clair\">]}] [other {[english Other]}]}"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.dictionary));
    auto parser = parserOn(c.dictionary);
    // In the last row, language and translation are given as lists and still count, and
    // underscores become spaces. The german column stays out: one term is marked as a bad
    // translation, and the other translates to flower, which is no colour here.
    CHECK(shown(U_val(parser->vocabulary().nominalColorTable())) == c.expected);
  }
}

TEST_CASE("the cake-term list", "[vdl_parser]") {
  auto parser = parserOn(
      u"{[cake {[impliesCake true]}] [mine {[impliesCake false]}] "
      u"[multi_shot_cake {[impliesCake 1]}] [candle {}]}");
  // The number 1 counts as true; false and a missing impliesCake both keep a term out.
  CHECK(shown(U_val(parser->vocabulary().cakeTermList())) == "[cake #<\"multi shot cake\">]");
}

TEST_CASE("the system records are the records of the system terms", "[vdl_parser]") {
  auto parser = parserOn(u"{[SYSTEM_isShell {[isShell true] [speed 2]}]}");
  // isShell appears in first but not in product, while speed is in both, as a real number.
  // firstToken names the term that supplied isShell and has no entry for speed.
  CHECK(shown(parser->vocabulary().systemRecord(Vdl_vocabulary::SystemIsShell)) ==
        "{[product {[speed 2.0]}] [first {[isShell true] [speed 2.0]}] [firstToken {[isShell SYSTEM_isShell]}] "
        "[tokens [SYSTEM_isShell]]}");
  // The dictionary has no SYSTEM_default, yet its record is defined once a dictionary is set:
  // empty maps plus its own token.
  CHECK(shown(parser->vocabulary().systemRecord(Vdl_vocabulary::SystemDefault)) ==
        "{[product {}] [first {}] [firstToken {}] [tokens [SYSTEM_default]]}");
}
