// How the application looks after its effect collections: which ids name
// one, the part numbers they hold, the show's use taken from a collection's
// stock, and the show's usage table.
#include "app/collections/vey_parts_registry.h"
#include "app/props/vey_usage_csv.h"
#include "app/show/vey_aux_parts.h"
#include "app/show/vey_show.h"
#include "app/vey_app.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// The generic and personal ids pass without a look at whether their collection is loaded.
// needsShow matters only for the show's own collection.
bool Vey_app::isValidPartsCollectionId(int32_t id, bool needsShow) {
  if (isGenericEffectsCollectionId(id) || isMyEffectsCollectionId(id)) return true;
  if (isActiveShowEffectsCollectionId(id)) return !needsShow || activeShow_;
  if (!partsRegistry_) return false;
  // File and inventory ids are consecutive from their first id, so the difference is an index:
  // with three files, first + 2 passes and first + 3 does not. An id below the first would wrap to
  // a huge size_t and fail the same test.
  if (isPartsFileCollectionId(id))
    return size_t(id - Vey_auxParts::kFirstEffectsFileId) < partsRegistry_->effectsFiles().size();
  if (isNetworkInventoryCollectionId(id))
    return size_t(id - Vey_auxParts::kFirstNetworkInventoryId) < partsRegistry_->networkInventories().size();
  return false;
}

// The map serves as a set: a part number held by several collections appears once, with the value
// true. The generic effects and the show's own collection are not gathered.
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
  if (!activeShow_) return U_val(S::error.get());
  U_symbol* arrangement = S::kw_designScriptParts.get();
  if (appWindowType_ == S::layout.get())
    arrangement = isWindowTypeDetached(S::script.get()) ? S::layoutScriptParts.get() : S::layoutParts.get();
  activateWindowType(S::parts.get(), arrangement);
  // The id is read after the parts window is activated, so it names the collection current at that
  // point. The activation stays in effect even when the id is then refused.
  const int32_t id = activePartsCollectionId();
  // Only the personal collection and parts files can have stock taken from them; generic, show and
  // network inventory ids answer error.
  if (!isMyEffectsCollectionId(id) && !isPartsFileCollectionId(id)) return U_val(S::error.get());
  U_val message;
  activeShow_->subtractUsedFromAvailable(&message, id, preflight);
  return message;
}

U_val Vey_app::usageCsv(bool perDevice, bool breakApartAssortments, int32_t collectionId) {
  if (!activeShow_) return U_val(S::error.get());
  U_val usage = activeShow_->partUsageRows(perDevice);
  // collectionId is used only for this step. Usage that is not an array skips it and is returned
  // as it came.
  if (breakApartAssortments && usage.isArray()) {
    U_val assortments = activeShow_->findAssortments(collectionId);
    usage = Vey_usageCsv::breakApartAssortments(usage.getArrayZ(),
                                                assortments.isArray() ? assortments.getArrayZ() : nullptr);
  }
  U_LOG(u"usage csv = ~p", usage);
  return usage;
}
