// How the application looks after its effect collections: which ids name
// one, the part numbers they hold, changed parts carried into my effects
// and the shows, the show's use taken from a collection's stock, the
// show's usage table, and the values of the show's parts filter.
#include <climits>
#include <optional>

#include "app/application/vey_app.h"
#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_registry.h"
#include "app/popups/vey_transient_windows.h"
#include "app/props/vey_usage_csv.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/parts/vey_parts_choice_terms.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_dom_api.h"
#include "k/table/k_filter.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

bool Vey_app::isValidPartsCollectionId(int32_t id, bool needsShow) {
  if (isGenericEffectsCollectionId(id) || isMyEffectsCollectionId(id)) return true;
  if (isActiveShowEffectsCollectionId(id)) return !needsShow || activeShow();
  if (!partsRegistry_) return false;
  if (isPartsFileCollectionId(id))
    return size_t(id - Vey_auxParts::kFirstEffectsFileId) < partsRegistry_->effectsFiles().size();
  if (isNetworkInventoryCollectionId(id))
    return size_t(id - Vey_auxParts::kFirstNetworkInventoryId) < partsRegistry_->networkInventories().size();
  return false;
}

U_val Vey_app::partNumbersOfAllCollections() {
  U_val out = U_val::newMap();
  std::vector<Vey_auxParts*> collections;
  if (myEffects_) collections.push_back(myEffects_.get());
  if (partsRegistry_) {
    for (const auto& file : partsRegistry_->effectsFiles()) collections.push_back(file.get());
    for (const auto& inventory : partsRegistry_->networkInventories()) collections.push_back(inventory.get());
  }
  for (Vey_auxParts* collection : collections) {
    U_map* numbers = collection ? collection->partNumberMap() : nullptr;
    if (!numbers) continue;
    for (U_mapIterator it = numbers->begin(); !it.atEnd(); it.next()) out.getMapZ()->setAtKey(it.getKey(), U_val(true));
  }
  return out;
}

U_val Vey_app::subtractUsedFromAvailable(bool preflight) {
  if (!activeShow()) return U_val(S::error.get());
  U_symbol* arrangement = S::kw_designScriptParts.get();
  if (appWindowType() == S::layout.get())
    arrangement = isWindowTypeDetached(S::script.get()) ? S::layoutScriptParts.get() : S::layoutParts.get();
  activateWindowType(S::parts.get(), arrangement);
  const int32_t id = activePartsCollectionId();
  if (!isMyEffectsCollectionId(id) && !isPartsFileCollectionId(id)) return U_val(S::error.get());
  U_val message;
  activeShow()->subtractUsedFromAvailable(&message, id, preflight);
  return message;
}

U_val Vey_app::usageCsv(bool perDevice, bool breakApartAssortments, int32_t collectionId) {
  if (!activeShow()) return U_val(S::error.get());
  U_val usage = activeShow()->partUsageRows(perDevice);
  if (breakApartAssortments && usage.isArray()) {
    U_val assortments = activeShow()->findAssortments(collectionId);
    usage = Vey_usageCsv::breakApartAssortments(usage.getArrayZ(),
                                                assortments.isArray() ? assortments.getArrayZ() : nullptr);
  }
  U_LOG(u"usage csv = ~p", usage);
  return usage;
}

int Vey_app::updateMyEffects(U_map* parts) {
  Vey_editSessionApi* session = myEffects_ ? myEffects_->editSession() : nullptr;
  if (!parts || !session) return Ok;
  int changed = 0;
  {
    // One batch: my effects do not report these rows back as their own
    // changes.
    std::optional<Vey_effectCollection::ChangeBatch> batch;
    if (auto* mine = dynamic_cast<Vey_effectCollection*>(myEffects_.get())) batch.emplace(mine);
    for (U_mapIterator it = parts->begin(); !it.atEnd(); it.next()) {
      U_map* row = nullptr;
      if (it.getMapValue(&row) == Ok && row && session->addPart(row, false, true) == Ok) ++changed;
    }
  }
  updatePerShowEffectsOfAllShows(parts);
  if (changed > 0 && partsRegistry_) partsRegistry_->selectParts(Vey_auxParts::kMyEffectsId);
  return Ok;
}

void Vey_app::updatePerShowEffectsOfAllShows(U_map* parts) {
  if (!parts) return;
  for (Vey_show* show : shows_.list()) {
    auto* session = dynamic_cast<Vey_sessionCore*>(show ? show->session(Vey_tables::KindParts) : nullptr);
    if (!session) continue;
    // The rows the show holds take the parts' columns, their descriptions'
    // fields filled in as the collections' updates fill them; the quota and
    // stock columns stay the show's, and a show takes no part it does not
    // hold.
    int32_t count = 0;
    session->parts().updatePartRowsFromMap(parts, &count, nullptr, nullptr, nullptr, true, false);
  }
}

int Vey_app::togglePartsColumnFilter(K_domApi* handlerDocument, Vey_show* show, U_symbol* columnKey, const U_val& value,
                                     bool addValue, bool keepOthers) {
  if (!show) return 1;
  Vey_editSessionApi* parts = show->session(Vey_tables::KindParts);
  show->partsFacetFilter().toggleColumnValue(parts ? parts->table() : nullptr, columnKey, value, addValue, keepOthers);
  show->partsFilterPhrase();
  if (handlerDocument) handlerDocument->invalidate();
  return Ok;
}

int Vey_app::setChooserCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld) {
  Vey_show* show = activeShow();
  U_symbol* context = transients_ && transients_->chooserOpen() ? transients_->chooserContext() : nullptr;
  if (!show || (context != S::chooseEffectForEvent.get() && context != S::chooseEffectAndInsertEvent.get())) return 1;
  Vey_editSessionApi* parts = show->session(Vey_tables::KindParts);
  K_table* table = parts ? parts->table() : nullptr;
  U_symbol* key = nullptr;
  if (!table || column < 0 || table->columnKeyAt(uint32_t(column), &key) != Ok || !key) return 1;
  Vey_partsFacetFilter& facets = show->partsFacetFilter();
  U_array* terms = facets.phrase.isArray() ? facets.phrase.getArrayZ() : nullptr;
  int status = 1;
  if (value.isDefined()) {
    status = facets.toggleColumnValue(table, key, value, add, shiftHeld);
  } else if (terms) {
    // Every value: the facet's list goes back to its all-choices term.
    U_val filter = U_val::newArray({facets.phrase});
    U_array* term = K_filter::findColumnTerm(filter.getArrayZ(), key, uint32_t(column));
    U_val all = Vey_partsChoiceTerms::newAllChoicesTerm(table, key);
    for (uint32_t i = 0; term && all.isArray() && i < terms->length() && status != Ok; ++i)
      if (terms->valAtIndex(i).isArray() && terms->arrayAtIndexZ(i) == term) {
        terms->setAtIndex(i, all);
        status = Ok;
      }
    if (status == Ok) facets.bumpGeneration();
  }
  if (status != Ok) return 1;
  show->partsFilterPhrase();
  transients_->invalidateChooser();
  return Ok;
}
