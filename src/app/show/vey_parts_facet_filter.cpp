// Building the parts facet filter from the parts table, and its column
// values toggled by the application.
#include "app/show/vey_parts_facet_filter.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "app/show/parts/vey_parts_choice_terms.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_filter.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

// The facets the parts chooser offers, in the order it shows them.
constexpr char16_t kFacetColumns[] = u"[size color subtype manufacturer category]";

// Compares pointers, not names, so both sides must hold the same interned symbols.
bool holdsSymbol(U_array* symbols, U_symbol* symbol) {
  for (uint32_t i = 0; i < symbols->length(); ++i)
    if (symbols->symbolAtIndexZ(i) == symbol) return true;
  return false;
}

// The filter-phrase operations over a parts table (see
// vey_parts_choice_terms.h).
class TableFilterPhrases final : public K_filterPhraseApi {
 public:
  explicit TableFilterPhrases(K_table* table) : table_(table) {}
  U_val newAllChoicesTerm(U_symbol* columnKey) override {
    return Vey_partsChoiceTerms::newAllChoicesTerm(table_, columnKey);
  }
  // The column's distinct shown texts among the rows that pass the phrase,
  // each as a [text text] choice, in text order.
  int newChoiceList(U_val* out, U_symbol* columnKey, U_array* phrase) override {
    uint32_t column = 0;
    if (!out || !columnKey || !phrase || table_->columnIndexOfKey(columnKey, &column) != Ok) return 1;
    // The phrase is a single clause, while the table's filter call takes a list of clauses, hence
    // the wrapping array.
    U_val filter = U_val::newArray({U_val(true, phrase)});
    U_val rows(false, table_->phraseOps().newRowsPassingFilter(filter.getArrayZ()));
    if (!rows.isArray()) return 1;
    // The set both removes duplicates and sorts, by UTF-16 code unit: rows showing Red, Blue, Red
    // give [Blue Blue] and [Red Red].
    std::set<std::u16string> texts;
    for (uint32_t i = 0; i < rows.getArrayZ()->length(); ++i) {
      U_map* row = rows.getArrayZ()->valAtIndex(i).isMap() ? rows.getArrayZ()->mapAtIndexZ(i) : nullptr;
      // The formatted text is collected rather than the stored value, so values that are shown
      // alike become one choice. Rows that are not maps and empty texts add nothing.
      const U_val shown = row ? table_->formattedCellValue(row, column, row->valAtKey(columnKey)) : U_val();
      const char16_t* text = shown.getWcsPermissive();
      if (text && *text) texts.insert(text);
    }
    U_val choices = U_val::newArray();
    for (const std::u16string& text : texts) {
      const U_val t(U::internString(text.c_str()));
      choices.push(U_val::newArray({t, t}));
    }
    *out = choices;
    return Ok;
  }
  // A plain table has no defaults to offer, so a column whose choices cannot be computed ends up
  // with an empty list.
  U_val newDefaultChoiceList(U_symbol*) override { return U_val::newArray(); }

 private:
  K_table* table_;
};

}  // namespace

namespace Vey_partsChoiceTerms {

// Writes the term as phrase text, the column's word followed by (all), and lets the table's own
// parser turn it into a term, so its form matches that of parsed phrases. The result is undefined
// unless parsing yields exactly one clause holding exactly one array term.
U_val newAllChoicesTerm(K_table* table, U_symbol* key) {
  if (!table || !key) return U_val();
  U_val text = U_val::newText(u"");
  K_filter::appendFilterWord(text.getArrayZ(), key->name_, false);
  text.getArrayZ()->appendWcs(u"(all)");
  U_array* clauses = nullptr;
  if (table->phraseOps().formattedRowFilterOfPhrase(&clauses, text.getArrayZ()->stringBuffer()) != Ok) return U_val();
  // parsed takes over the clauses, so the early return below needs no release of its own.
  U_val parsed(false, clauses);
  U_array* clause = clauses && clauses->length() == 1 ? clauses->arrayAtIndexZ(0) : nullptr;
  if (!clause || clause->length() != 1 || !clause->valAtIndex(0).isArray()) return U_val();
  return clause->valAtIndex(0);
}

// The returned object borrows the table and must not outlive it.
std::unique_ptr<K_filterPhraseApi> newTableFilterPhrases(K_table* table) {
  return table ? std::make_unique<TableFilterPhrases>(table) : nullptr;
}

}  // namespace Vey_partsChoiceTerms

namespace {

// The session's filter-phrase operations, or its table's when it offers none
// (held by *owned).
K_filterPhraseApi* phraseOperations(Vey_editSessionApi* partsSession, std::unique_ptr<K_filterPhraseApi>* owned) {
  // A result from the session leaves *owned empty; otherwise the pointer is valid only as long as
  // the caller keeps *owned. The fallback needs a parts session with a table, and anything else
  // gives null.
  if (K_filterPhraseApi* api = partsSession->filterPhraseApi()) return api;
  if (partsSession->kind() != Vey_tables::KindParts || !partsSession->table()) return nullptr;
  *owned = Vey_partsChoiceTerms::newTableFilterPhrases(partsSession->table());
  return owned->get();
}

int64_t rowChangesOf(Vey_editSessionApi* partsSession) {
  K_table* table = partsSession ? partsSession->table() : nullptr;
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  // Without a row store the count stays at -1, so refreshChoiceLists then rebuilds only when the
  // generation moves.
  return store ? store->dataChangeCount() : -1;
}

// One list per key: its choices under the terms, its default list when they
// cannot be computed; empty lists without operations.
U_val newChoiceLists(K_filterPhraseApi* api, U_array* keys, U_array* terms) {
  U_array* lists = new U_array;
  U_val out(false, lists);
  for (uint32_t i = 0; i < keys->length(); ++i) {
    U_symbol* key = keys->symbolAtIndexZ(i);
    U_val choices;
    if (!api) {
      choices = U_val(false, new U_array);
    } else if (api->newChoiceList(&choices, key, terms) != Ok) {
      // A failed call's result is replaced, and a list is pushed in every case, so list i always
      // belongs to key i.
      choices = api->newDefaultChoiceList(key);
    }
    lists->push(choices);
  }
  return out;
}

}  // namespace

// Starts the filter over: takes the table's current column keys, gives each offered facet an (all)
// term and computes the choice lists under those terms. The session and its table must exist, as
// neither is tested here.
void Vey_partsFacetFilter::build(Vey_editSessionApi* partsSession) {
  U_val facets = U::read(kFacetColumns);
  U_VERIFY(facets.isArray());
  U_array* keys = partsSession->table()->newColumnKeysCopy();
  columnKeys = U_val(false, keys);
  U_array* terms = new U_array;
  // phrase holds the array from here on; terms points at the same one, so the pushes below fill
  // the phrase.
  phrase = U_val(false, terms);
  std::unique_ptr<K_filterPhraseApi> tableOperations;
  K_filterPhraseApi* api = phraseOperations(partsSession, &tableOperations);

  U_array* facetArray = facets.getArrayZ();
  for (uint32_t i = 0; api && i < facetArray->length(); ++i) {
    U_symbol* facet = facetArray->symbolAtIndexZ(i);
    // Facets the table has no column for are skipped: with only size and color present, the phrase
    // gets two terms. Without operations it stays empty.
    if (facet && holdsSymbol(keys, facet)) terms->push(api->newAllChoicesTerm(facet));
  }
  choiceLists = newChoiceLists(api, keys, terms);
  // These two stamps record which rows and which phrase the lists were made from;
  // refreshChoiceLists compares them to decide whether the lists are still current.
  choicesRowChanges = rowChangesOf(partsSession);
  choicesGeneration = generation;
}

// Returns true only when the lists were rebuilt. False covers both lists that are still current
// and a filter that cannot be refreshed, such as one not yet built.
bool Vey_partsFacetFilter::refreshChoiceLists(Vey_editSessionApi* partsSession) {
  if (!partsSession || !partsSession->table() || !columnKeys.isArray() || !phrase.isArray()) return false;
  const int64_t rowChanges = rowChangesOf(partsSession);
  // The choices depend on the rows and on the phrase, so a move of either stamp calls for a
  // rebuild.
  if (choiceLists.isArray() && rowChanges == choicesRowChanges && generation == choicesGeneration) return false;
  std::unique_ptr<K_filterPhraseApi> tableOperations;
  K_filterPhraseApi* api = phraseOperations(partsSession, &tableOperations);
  choiceLists = newChoiceLists(api, columnKeys.getArrayZ(), phrase.getArrayZ());
  choicesRowChanges = rowChanges;
  choicesGeneration = generation;
  return true;
}

int Vey_partsFacetFilter::toggleColumnValue(K_table* partsTable, U_symbol* columnKey, const U_val& value, bool addValue,
                                            bool keepOthers) {
  // The phrase is edited in place, so the array itself shows no sign of a change; the generation
  // is what lets the next refresh notice it. The bump comes before the checks, so calls that
  // return 1 make it too.
  bumpGeneration();
  if (!partsTable || !phrase.isArray()) return 1;
  // The phrase is the first and only clause of a row filter; its terms
  // change in place.
  U_val filter = U_val::newArray({phrase});
  return K_filter::toggleColumnValueFilter(filter.getArrayZ(), partsTable, columnKey, value, addValue, keepOthers);
}

U_val Vey_partsFacetFilter::recomputePhraseText(K_table* partsTable) {
  U_array* text = nullptr;
  if (partsTable && phrase.isArray() && phrase.getArrayZ()->length() > 0) {
    U_val filter = U_val::newArray({phrase});
    // Resetting text on failure keeps whatever the call may have left there from being stored; the
    // phrase text then becomes empty.
    if (partsTable->phraseOps().reconstructedFilterPhrase(&text, filter.getArrayZ(), false) != Ok) text = nullptr;
  }
  phraseText = text ? U_val(false, text) : U_val::newText(u"");
  return phraseText;
}

U_val Vey_show::partsFilterPhrase() {
  Vey_editSessionApi* parts = tables_.session(Vey_tables::KindParts);
  // Without a parts session the table is null, which stores and returns an empty text.
  return partsFacetFilter_.recomputePhraseText(parts ? parts->table() : nullptr);
}

void Vey_partsFacetFilter::notePartInserted(U_symbol* partNumber) {
  if (!partNumber) return;
  if (!insertedParts.isMap()) insertedParts = U_val::newMap();
  // The counter is raised before it is stored, so numbers start at 1 and 0 is left to mean never
  // inserted. Inserting a part again overwrites its number: after A, B, A, part A has 3 and B has
  // 2.
  insertedParts.getMapZ()->setAtKey(partNumber, U_val(++insertionCounter));
}

int32_t Vey_partsFacetFilter::lastInsertion(U_symbol* partNumber) const {
  if (!partNumber || !insertedParts.isMap()) return 0;
  U_val value = insertedParts.getMapZ()->valAtKey(partNumber);
  return value.isInt() ? value.getIntZ() : 0;
}
