// Built-in self-tests of the shipped vocabulary's translation table (it guards
// the vocabulary: a line fault or a broken rule between its terms fails it)
// and of the tube-label letters of row descriptions.
#include "k/files/k_xlsx_writer.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_unit_test.h"
#include "vdl/descriptions/vdl_descriptions.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_self_test_support.h"
#include "vdl/vdl_shipped_vocabulary.h"
#include "vdl/vocabulary/vdl_translation_table.h"
#include "vdl/vocabulary/vdl_vocabulary_check.h"

using Vdl_selfTest::valueOf;

// Every stage adds to one failure count, so a single run reports as many faults as it can. The
// table is built only once a parser exists, and its rule errors are counted before it is written
// out as a workbook.
int Vdl_parser::testNewLanguageTranslationTableCsv() {
  K_platformApi* platform = Vdl_shippedVocabulary::newPlatform();
  // newPlatform has already logged the reason, so a bare count of 1 is enough here.
  if (!platform) return 1;
  int failures = 0;
  {
    // The inner block ends the life of the builder, the parser and the tables before the platform
    // they were made with is released.
    Vdl_builder builder;
    builder.init(platform);
    std::shared_ptr<Vdl_parser> parser = builder.parser();
    failures += U_selfTest::expect(parser != nullptr, u"a parser");
    int faults = 0;
    failures += U_selfTest::expectInt(checkVdlPropsLines(platform, u"app/vdl_props.txt", true, &faults), Ok,
                                      u"the vocabulary's lines read");
    // Conflicts count singly: 3 faults log one line and add 3 failures, whatever the read status
    // was.
    if (faults) {
      U_LOG(u"ERROR: ~p term conflicts in vdl_props.txt", U_val(faults));
      failures += faults;
    }
    if (parser) {
      // Nothing here reads the returned map, so it is released at once.
      U_map::release(Vdl_vocabulary::newCompoundTermTable(platform, parser->vocabulary().vdlProps(),
                                                          u"temp/vdl_props_compound_tokens.txt"));
      int errors = 0;
      U_val table = Vdl_translationTable::newLanguageTranslationTableCsv(parser->vocabulary(), false, &errors);
      failures += U_selfTest::expectInt(errors, 0, u"ERROR lines of the vocabulary's rules");
      U_val formats = Vdl_translationTable::newTranslationTableCellFormats(table);
      U_val pathname = Vdl_vocabulary::newByProductPathname(platform, u"temp/vdl_translation_table.xlsx");
      U_val options = U_val::newMap(S::cellFormatArray.get(), formats);
      // The && keeps an undefined pathname from reaching the writer.
      failures +=
          U_selfTest::expect(pathname.isDefined() && K_xlsx::writeXlsxFile(platform, pathname.getWcsPermissive(),
                                                                           table.getArrayZ(), options.getMapZ()) == Ok,
                             u"the translation table written");
    }
  }
  K_platformApi::releasePlatform(&platform);
  return failures;
}

U_REGISTER_SELF_TEST(Vdl_parser, testNewLanguageTranslationTableCsv);

// Letters are expected once each, in order of first appearance, and entries without usable labels
// are passed over. In the third case ba gives b and a, the number 7 gives nothing, and dab adds d:
// bad, not the sorted abd.
int Vdl_parser::testNewReferencedLabelsFromRowDescriptions() {
  struct Case {
    const char16_t* rows;
    const char16_t* letters;
  } cases[] = {
      {u"[]", u""},
      {u"[{[rows [1]] [tubeLabels abab]} {[rows [2]] [tubeLabels \"cba\"]}]", u"abc"},
      {u"[{[rows [1]] [tubeLabels ba]} {[rows [2]]} {[rows [3]] [tubeLabels 7]} {[tubeLabels dab]}]", u"bad"},
      {u"[3 {[tubeLabels c]}]", u"c"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_val letters = Vdl_descriptions::newTubeLabelLettersFromRowDescriptions(valueOf(c.rows));
    failures += testWcscmp(letters.stringOrArrayStringBuffer(), c.letters);
  }
  return failures;
}

U_REGISTER_SELF_TEST(Vdl_parser, testNewReferencedLabelsFromRowDescriptions);
