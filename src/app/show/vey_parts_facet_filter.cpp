// Building the parts facet filter from the parts table.
#include "app/show/vey_parts_facet_filter.h"

#include "app/show/vey_edit_session_api.h"

#include "u/text/u_reader.h"
#include "u/value/u_map.h"

namespace {

// The facets the parts chooser offers, in the order it shows them.
constexpr char16_t kFacetColumns[] = u"[size color subtype manufacturer category]";

bool holdsSymbol(U_array* symbols, U_symbol* symbol) {
  for (uint32_t i = 0; i < symbols->length(); ++i)
    if (symbols->symbolAtIndexZ(i) == symbol) return true;
  return false;
}

}  // namespace

void Vey_partsFacetFilter::build(Vey_editSessionApi* partsSession) {
  U_val facets = U::read(kFacetColumns);
  U_VERIFY(facets.isArray());
  U_array* keys = partsSession->table()->newColumnKeysCopy();
  columnKeys = U_val(false, keys);
  U_array* terms = new U_array;
  phrase = U_val(false, terms);
  U_array* lists = new U_array;
  choiceLists = U_val(false, lists);
  K_filterPhraseApi* api = partsSession->filterPhraseApi();

  U_array* facetArray = facets.getArrayZ();
  for (uint32_t i = 0; api && i < facetArray->length(); ++i) {
    U_symbol* facet = facetArray->symbolAtIndexZ(i);
    if (facet && holdsSymbol(keys, facet)) terms->push(api->newAllChoicesTerm(facet));
  }
  for (uint32_t i = 0; i < keys->length(); ++i) {
    U_symbol* key = keys->symbolAtIndexZ(i);
    U_val choices;
    if (!api) {
      choices = U_val(false, new U_array);
    } else if (api->newChoiceList(&choices, key, terms) != Ok) {
      choices = api->newDefaultChoiceList(key);
    }
    lists->push(choices);
  }
}

void Vey_partsFacetFilter::notePartInserted(U_symbol* partNumber) {
  if (!partNumber) return;
  if (!insertedParts.isMap()) insertedParts = U_val::newMap();
  insertedParts.getMapZ()->setAtKey(partNumber, U_val(++insertionCounter));
}

int32_t Vey_partsFacetFilter::lastInsertion(U_symbol* partNumber) const {
  if (!partNumber || !insertedParts.isMap()) return 0;
  U_val value = insertedParts.getMapZ()->valAtKey(partNumber);
  return value.isInt() ? value.getIntZ() : 0;
}
