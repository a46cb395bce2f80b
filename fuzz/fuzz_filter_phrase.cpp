// libFuzzer target for the filter-phrase language (K_filter): the first byte
// picks the options (bit 0 a value reader, bit 1 removeVacuous, bit 2 the
// French translation table, bit 3 display names), the rest is the phrase in
// UTF-8. The phrase is parsed, written back, parsed again and written again;
// a few rows are tested against each row filter, and the column edits of the
// filter bar are applied to it. Nothing may fail but by its status: every
// parse succeeds, and a row filter that parsing made always writes back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "k/table/k_filter.h"
#include "k/table/k_filter_cases.h"
#include "k/text/k_translate.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

struct Fixtures {
  U_val columns = U::read(u"[pineapple apple eventTime]");
  U_val displayNames = U::read(u"[#<\"My Pineapple\"> #<\"My Apple\"> #<\"Time\">]");
  U_val rows =
      U::read(u"[{[apple 1] [pineapple 2.5] [group [a b]]} {[apple true]} {[eventTime #[\"x\"]] [group [a]]} {}]");
  U_val texts =
      U::read(u"[[\"1\" \"2.5\" \"\"] [\"true\" \"\" \"\"] [\"\" \"\" \"x\"] [\"apple\" \"pine apple\" \"-\"]]");
  U_map* french = nullptr;
  Fixtures() {
    U_val map = U::read(u"{[\"pomme\" \"apple\"] [\"temps d'allumage\" \"eventTime\"] [\"My Apple\" \"Ma Pomme\"]}");
    french = K_translate::newTranslationTable(map.getMapZ());
  }
};

// Kept to the end of the process and never destroyed: values must not be
// freed after the value library's own thread-local state is gone.
Fixtures& fixtures() {
  static Fixtures* f = new Fixtures;
  return *f;
}

// A filter text index of the column texts, as the table builds it.
U_val rowText(U_array* list) {
  std::u16string units;
  uint32_t n = list->length();
  units.push_back(char16_t(n));
  units.push_back(char16_t(n + 2));
  std::u16string body;
  for (uint32_t i = 0; i < n; ++i) {
    if (i) body += u"\t\x7f";
    units.push_back(char16_t(n + 2 + body.size()));
    body += list->valAtIndex(i).getWcsPermissive();
  }
  units += body;
  return U_val(false, U_array::newStringFromWcsN(units.data(), uint32_t(units.size())));
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void testRows(U_array* filter) {
  Fixtures& f = fixtures();
  U_array* rows = f.rows.getArrayZ();
  U_val indexes = U_val::newArray();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_val t = rowText(f.texts.getArrayZ()->arrayAtIndexZ(i));
    indexes.push(t);
    K_filter::passesRowFilter(rows->mapAtIndexZ(i), filter, t.getArrayZ());
    K_filter::passesRowFilter(rows->mapAtIndexZ(i), filter, nullptr);
  }
  U_val copy(false, rows->newClone());
  K_filter::keepRowsPassingFilter(copy.getArrayZ(), filter, indexes.getArrayZ());
  K_filter::rowFilterUsesRowTexts(filter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  Fixtures& f = fixtures();
  uint8_t options = data[0];
  U_val phrase = U_val::newTextFromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
  U_array* columns = f.columns.getArrayZ();
  K_filterCases::TestReader testReader(columns);
  K_filterValueReader* reader = options & 1 ? &testReader : nullptr;
  bool vacuous = options & 2;
  U_map* table = options & 4 ? f.french : nullptr;
  bool displayNames = options & 8;

  U_array *filter = nullptr, *group = nullptr, *keys = nullptr, *reversals = nullptr;
  K_filter::formattedRowFilter(&filter, &group, &keys, &reversals, phrase.getWcsPermissive(), columns, table, reader,
                               vacuous);
  if (!filter || !group || !keys || !reversals) fail("a parse gave no row filter");
  testRows(filter);
  U_array* written = nullptr;
  if (K_filter::newReconstructedFilterPhraseFromParts(&written, filter, keys, reversals, columns,
                                                      f.displayNames.getArrayZ(), table, displayNames) != Ok)
    fail("a parsed row filter did not write back");
  U_array *filter2 = nullptr, *group2 = nullptr, *keys2 = nullptr, *reversals2 = nullptr;
  K_filter::formattedRowFilter(&filter2, &group2, &keys2, &reversals2, written->stringBuffer(), columns, table, reader,
                               vacuous);
  testRows(filter2);
  U_array* written2 = nullptr;
  if (K_filter::newReconstructedFilterPhraseFromParts(&written2, filter2, keys2, reversals2, columns,
                                                      f.displayNames.getArrayZ(), table, displayNames) != Ok)
    fail("a re-parsed row filter did not write back");

  // The edits of the filter bar and the selectors on the parsed row filter.
  U_val values = U::read(u"[\"3\" \"fuji\"]");
  U_symbol* apple = U::internSymbol(u"apple");
  U_array* edited = filter->newCloneDeep();
  if (edited) {
    K_filter::toggleColumnValueFilter(edited, &testReader, apple, U_val(u"fuji"), options & 16, options & 32);
    K_filter::toggleColumnValueFilter(edited, &testReader, apple, U_val(u"3"), !(options & 16), options & 32);
    for (int code = 0; code <= 9; ++code)
      K_filter::modifyRowFilterForOperation(&edited, (code + options) % 10, 1, apple, values.getArrayZ(), columns,
                                            &testReader);
    U_array* extracted = nullptr;
    U_array* remaining = nullptr;
    U_val symbols = U::read(u"[apple]");
    U_val indexes = U::read(u"[0]");
    if (K_filter::newExtractionFromRowFilterWithExtractables(&extracted, &remaining, edited, symbols.getArrayZ(),
                                                             indexes.getArrayZ()) == Ok) {
      K_filter::removeCollidingExtractables(extracted, symbols.getArrayZ(), indexes.getArrayZ());
      K_filter::appendFirstClauseTerms(remaining, extracted);
      U_array::release(extracted);
      U_array::release(remaining);
    }
    K_filter::removeVacuousValueFilterTerms(edited);
    testRows(edited);
    U_array::release(edited);
  }

  U_array::release(written2);
  U_array::release(written);
  for (U_array* a : {filter, group, keys, reversals, filter2, group2, keys2, reversals2}) U_array::release(a);
  return 0;
}
