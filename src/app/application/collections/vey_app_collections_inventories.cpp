// The network inventories in the application: applying the service's list
// of inventory structures (created, refreshed or removed by name), loading
// My effects from its cached text, the collection the parts window shows by
// default, the preferred inventory's assortment rule and an order's quotas
// applied to the active show.
//
// A collection holding unsaved edits is never replaced by what the service
// sent: it is left as it is, logged, and named in the kept list so that the
// caller can tell the user.
#include <memory>
#include <set>
#include <string_view>

#include "app/application/collections/vey_app_collections.h"
#include "app/application/vey_app.h"
#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_files.h"
#include "app/collections/vey_parts_registry.h"
#include "app/show/vey_show.h"
#include "k/files/k_file.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The answer may be of another type or undefined when the map lacks the key, so callers test its
// type before they use it.
U_val entry(const U_val& map, U_symbol* key) { return U_val::access(U_val(), map, U_val(key)); }

// Says whether an element can be applied: a map with a symbol for its name and a blob that reads
// as text. The loader takes the map and the name out of the element without testing them again, so
// those checks must stay here.
bool structureReads(const U_val& element) {
  if (!element.isMap() || !entry(element, S::name.get()).isSymbol()) return false;
  U_val blob = entry(element, S::blobData.get());
  // A symbol is refused before the text is read. An empty text passes this test and is dealt with
  // when its rows are read.
  return !blob.isSymbol() && blob.getWcsPermissive() != nullptr;
}

// The rows of an inventory text (header first), read for one load: their
// cells point into the object rather than holding a text each. Null for none.
std::unique_ptr<K_file::CsvViews> rowsOfText(const U_val& text) {
  const char16_t* wcs = text.getWcsPermissive();
  if (!wcs) return nullptr;
  auto views = std::make_unique<K_file::CsvViews>(wcs, K_file::CsvTab, false);
  // An object without rows is dropped here, so a caller that gets a non-null answer can read row 0
  // without a length check.
  return views->rows() && views->rows()->length() > 0 ? std::move(views) : nullptr;
}

// Rows keyed by anything but the part number would not be the collection's
// rows: such a text is not loaded.
bool keyedByPartNumber(U_array* rows) {
  // Needs at least one row, which rowsOfText guarantees. A header that is no array, or is empty,
  // leaves the first cell undefined and the answer is false.
  U_val header = rows->elementAsValue(0);
  U_val first = header.isArray() && header.length() > 0 ? header.at(U_val(0)) : U_val();
  const char16_t* name = first.getWcsPermissive();
  // The comparison is exact: a first column headed "PartNumber" or " partNumber" is refused.
  return name && std::u16string_view(name) == u"partNumber";
}

// Adds a name to the caller's kept list. The list becomes an array at the first kept name, so it
// stays as the caller passed it when nothing was kept; a null pointer means the caller does not
// want the names.
void noteKept(U_val* kept, const U_val& name) {
  if (!kept) return;
  if (!kept->isArray()) *kept = U_val::newArray();
  kept->push(name);
}

}  // namespace

// Called after a collection's rows were replaced and after quotas were applied. Does nothing while
// there is no registry or the registry has no parts files.
void Vey_appCollections::refreshCollectionScriptBases() {
  if (partsRegistry_ && partsRegistry_->partsFiles()) partsRegistry_->partsFiles()->refreshCollectionScriptBases();
}

// Returns 1 both for a text that cannot be loaded and for a collection kept because of unsaved
// edits; the name added to outKeptUnsaved tells the second case from the first.
int Vey_appCollections::loadMyEffectsFromText(const U_val& text, U_val* outKeptUnsaved) {
  auto* mine = dynamic_cast<Vey_effectCollection*>(myEffects_.get());
  // Held until the function returns, because the row cells point into this object while the
  // collection takes them over.
  std::unique_ptr<K_file::CsvViews> rows = rowsOfText(text);
  if (!mine || !rows) return 1;
  if (!keyedByPartNumber(rows->rows())) {
    U_LOG(u"cached my effects text does not start with partNumber: not loaded");
    return 1;
  }
  // Tested after the text was found loadable, so a bad text is not reported as a kept collection.
  if (mine->hasUnsavedChanges()) {
    U_LOG(u"my effects hold unsaved changes: kept as they are");
    noteKept(outKeptUnsaved, U_val::newText(u"My Effects"));
    return 1;
  }
  mine->replaceRowsAsSaved(rows->rows());
  refreshCollectionScriptBases();
  // Comes after the rows are in place, since a collection whose table is empty is not selected.
  autoSelectCollection(Vey_auxParts::kMyEffectsId);
  return Ok;
}

namespace {

// Takes the element's map unchecked, so the element must have passed structureReads.
void copyInventoryFlags(Vey_effectCollection* inventory, const U_val& element) {
  U_map* map = element.getMapZ();
  inventory->setInventoryFlags(map->boolAtKey(S::isOwnCompany.get()), map->boolAtKey(S::isMasterInventory.get()));
  inventory->setCountChainsAs1(map->boolAtKey(S::count_chains_as_1.get()));
  inventory->setBreakApartAssortments(map->boolAtKey(S::break_apart_assortments.get()));
}

void loadInventory(Vey_effectCollection* inventory, const U_val& element, U_array* rows) {
  inventory->replaceRowsAsSaved(rows);
  U_val quantities = entry(element, S::locationQuantities.get());
  // Location quantities are optional. When the element carries no map of them, the inventory is
  // not told to change those it has.
  if (quantities.isMap()) inventory->setLocationQuantities(quantities.getMapZ());
  // Comes last so that setting the quantities cannot leave the inventory marked as edited; it
  // would then be kept as unsaved when the next list arrives.
  inventory->markSaved();
}

}  // namespace

// Takes the list as the full set of inventories: names it knows are refreshed, new names are
// created, and earlier inventories whose names were not noted are removed. Returns 1 with nothing
// changed when an element does not read; single inventories that are skipped or kept do not change
// the Ok.
int Vey_appCollections::networkInventoryStructure(U_array* structures, U_val* outKeptUnsaved) {
  if (!structures || !partsRegistry_) return 1;
  // A snapshot taken before anything is created. Lookup by name and the removal at the end both
  // walk it, so inventories made by this call are not removed for being absent from seen, and
  // removal does not alter the list being walked.
  std::vector<Vey_effectCollection*> preExisting;
  for (const auto& inventory : partsRegistry_->networkInventories())
    if (auto* collection = dynamic_cast<Vey_effectCollection*>(inventory.get())) preExisting.push_back(collection);
  auto byName = [&preExisting](U_symbol* name) -> Vey_effectCollection* {
    for (Vey_effectCollection* inventory : preExisting)
      if (inventory->name() == name) return inventory;
    return nullptr;
  };
  std::set<U_symbol*> seen;
  int32_t preferredId = 0;
  // Pass 0 checks and logs every element, pass 1 applies them. With three elements of which the
  // last is malformed, pass 0 returns before the first two have touched a collection.
  for (int pass = 0; pass < 2; ++pass) {
    const bool applying = pass == 1;
    for (uint32_t i = 0; i < structures->length(); ++i) {
      U_val element = structures->elementAsValue(i);
      if (!structureReads(element)) return 1;
      // The texts go before the deep copy: copying them only to drop them
      // would double the load's work.
      U_val outline(false, element.getMapZ()->newClone());
      outline.setAtKey(S::blobData.get(), U_val());
      outline.setAtKey(S::locationQuantities.get(), U_val());
      U_LOG(u"network inventory structure ~p", outline);
      if (!applying) continue;
      std::unique_ptr<K_file::CsvViews> rows = rowsOfText(entry(element, S::blobData.get()));
      // A text without rows does not put its name in seen, so an earlier inventory of that name is
      // among those removed below.
      if (!rows) continue;
      U_symbol* name = entry(element, S::name.get()).getSymbolZ();
      Vey_effectCollection* inventory = byName(name);
      if (!keyedByPartNumber(rows->rows())) {
        U_LOG(u"network inventory ~p: its text does not start with partNumber; skipped", U_val(name));
        // Noting the name keeps an earlier inventory with its old rows: a text with the wrong key
        // column is no reason to remove it.
        seen.insert(name);
        continue;
      }
      if (inventory) {
        // Noted before the unsaved test, so that an inventory kept for its edits also escapes the
        // removal.
        seen.insert(name);
        if (inventory->hasUnsavedChanges()) {
          U_LOG(u"network inventory ~p holds unsaved changes: kept as it is", U_val(name));
          noteKept(outKeptUnsaved, U_val(name));
          continue;
        }
      } else {
        int32_t id = 0;
        // If no collection can be made, this element is passed over and the rest of the list still
        // applies.
        if (partsRegistry_->newPartsCollection(false, &id, true, true) != Ok) continue;
        inventory = dynamic_cast<Vey_effectCollection*>(partsCollectionById(id));
        if (!inventory) continue;
        inventory->setName(name);
      }
      copyInventoryFlags(inventory, element);
      loadInventory(inventory, element, rows->rows());
      refreshCollectionScriptBases();
      // The last inventory in list order that is both own company and master wins. Skipped and
      // kept ones do not get this far and so are not put forward.
      if (inventory->isOwnCompany() && inventory->isMasterInventory()) preferredId = inventory->collectionId();
    }
  }
  // The parts window leaves a removed inventory before it goes.
  for (Vey_effectCollection* inventory : preExisting)
    if (!seen.count(inventory->name())) partsRegistry_->removeNetworkInventory(inventory);
  // Waits until the removals are done and all rows are loaded. An id of 0 means no inventory
  // qualified.
  if (preferredId) autoSelectCollection(preferredId);
  app_.invalidateMenus();
  return Ok;
}

// Selects a collection by default at most once per kind: My effects while nothing was
// auto-selected, then a network inventory, which may take over from My effects. Once a network
// inventory was chosen, later calls return at once, so a refreshed list does not move the user's
// selection.
void Vey_appCollections::autoSelectCollection(int32_t id) {
  if (isNetworkInventoryCollectionId(autoSelectedCollectionId_)) return;
  Vey_auxParts* collection = partsCollectionById(id);
  auto* inventory = dynamic_cast<Vey_effectCollection*>(collection);
  if (!inventory || !partsRegistry_) return;
  K_table* table = partsTableById(id);
  // An empty collection is not selected and not recorded, so a later call can still choose it once
  // it has rows.
  if (!table || !table->rowStore() || table->rowStore()->rows()->length() == 0) return;
  if (isMyEffectsCollectionId(id)) {
    if (autoSelectedCollectionId_ != 0) return;
  } else if (!isNetworkInventoryCollectionId(id) || !inventory->isOwnCompany() || !inventory->isMasterInventory()) {
    return;
  }
  partsRegistry_->selectParts(id);
  autoSelectedCollectionId_ = id;
}

// Reads a property of the inventory with preferredId, or of the first master inventory when that
// id is no network inventory's. A network id that matches nothing does not fall back to the
// master. Returns 1 and leaves out untouched when no inventory is found or the property is not the
// assortment rule.
int Vey_appCollections::preferredNetworkInventory(U_symbol* property, U_val* out, int32_t preferredId) {
  if (!isNetworkInventoryCollectionId(preferredId)) preferredId = 0;
  Vey_effectCollection* found = nullptr;
  if (partsRegistry_) {
    for (const auto& each : partsRegistry_->networkInventories()) {
      auto* inventory = dynamic_cast<Vey_effectCollection*>(each.get());
      if (!inventory) continue;
      if (preferredId ? inventory->collectionId() == preferredId : inventory->isMasterInventory()) {
        U_LOG(preferredId ? u"found preferredNetworkInventoryPartsId" : u"found default networkInventory");
        found = inventory;
        break;
      }
    }
  }
  if (!found || property != S::breakApartAndRecombineAssortmentQuantities.get()) return 1;
  char16_t title[512];
  // Ends the buffer at once, so the log line reads an empty title if title() writes nothing.
  title[0] = 0;
  found->title(title, 512, false);
  U_LOG(u"use_parts ~p breakApartAndRecombineAssortmentQuantities ~p", U_val::newText(title),
        U_val(found->breakApartAssortments()));
  if (out) *out = U_val(found->breakApartAssortments());
  return Ok;
}

// The rule for the active collection when that is a network inventory, otherwise for the first
// master inventory. With no inventory to ask, the answer is true.
bool Vey_appCollections::breakApartAndRecombineAssortmentQuantities() {
  const int32_t preferredId = isNetworkInventoryCollectionId(activePartsCollectionId_) ? activePartsCollectionId_ : 0;
  U_val flag;
  if (preferredNetworkInventory(S::breakApartAndRecombineAssortmentQuantities.get(), &flag, preferredId) != Ok)
    return true;
  return flag.isBool() && flag.getBoolZ();
}

U_val Vey_appCollections::applyOrderQuotas(U_array* quotaRows) {
  Vey_show* show = app_.activeShow();
  if (!show || !quotaRows) return U_val(S::error.get());
  // Derived just as breakApartAndRecombineAssortmentQuantities derives it, so that the assortment
  // rule and the quotas refer to the same inventory.
  const int32_t preferredId = isNetworkInventoryCollectionId(activePartsCollectionId_) ? activePartsCollectionId_ : 0;
  const bool breakApart = breakApartAndRecombineAssortmentQuantities();
  // A failure must not read as applied: the show's quotas then stay.
  if (show->parts().applyQuotasCsv(quotaRows, breakApart, false, preferredId) != Ok) return U_val(S::error.get());
  refreshCollectionScriptBases();
  return U_val(S::ok.get());
}

// Answers the error symbol when there is no sync manager or its broadcast gives an undefined
// value, so a script always gets a defined answer.
U_val Vey_appCollections::loadCachedNetworkPartsForScript(U_array*) {
  Vey_syncManagerApi* syncManager = app_.syncManager();
  if (!syncManager) return U_val(S::error.get());
  U_val answer = syncManager->broadcastBlobs();
  return answer.isDefined() ? answer : U_val(S::error.get());
}
