// Vey_appCollections: the application's effect collections. It holds the
// generic effects, my effects and the registry of the effects files and
// network inventories, knows which collection the parts window shows, and
// is the registry's host. Beside that, the upkeep across collections (which
// ids name one, the part numbers they hold, changed parts carried into my
// effects and the open shows, the show's use taken from a collection's
// stock, the usage table, the values of the show's parts filter) and the
// network inventories (applied by name from the service's structures, my
// effects loaded from the cached text, the preferred inventory's assortment
// rule, an order's quotas applied to the active show). The application
// makes the collections once its windows and settings stand
// (makeEffectCollections) and hands the service out (Vey_app::collections()).
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/collections/vey_parts_registry.h"
#include "app/show/parts/vey_aux_parts.h"
#include "u/value/u_val.h"

class K_domApi;
class K_table;
class U_array;
class U_evaluator;
class U_map;
struct U_symbol;
class Vey_app;
class Vey_editSessionApi;
class Vey_show;

class Vey_appCollections final : public Vey_partsRegistryHost {
 public:
  explicit Vey_appCollections(Vey_app& app);
  ~Vey_appCollections() override;
  Vey_appCollections(const Vey_appCollections&) = delete;
  Vey_appCollections& operator=(const Vey_appCollections&) = delete;

  // The registry, the generic effects (their shipped rows loaded) and my
  // effects made; the generic effects are the active collection.
  void makeEffectCollections();
  // A release step of the teardown: the effect collections.
  int releaseAuxParts();

  // ---- The collections
  Vey_auxParts* genericEffects() const { return genericEffects_.get(); }
  Vey_auxParts* myEffects() const { return myEffects_.get(); }
  // The effects files, network inventories and the part commands across
  // all collections (null before the collections are made).
  Vey_partsRegistry* partsRegistry() const { return partsRegistry_.get(); }
  // Every collection: the generic effects, my effects, the effects files,
  // the network inventories.
  std::vector<Vey_auxParts*> partsCollections() {
    return partsRegistry_ ? partsRegistry_->allCollections() : std::vector<Vey_auxParts*>();
  }
  // The open parts collection, and the id of the collection the parts
  // window shows (1 the generic effects, 2 the show's own).
  Vey_auxParts* activePartsCollection() const { return activePartsCollection_; }
  int32_t activePartsCollectionId() const { return activePartsCollectionId_; }
  void setActivePartsCollection(Vey_auxParts* collection, int32_t id) {
    activePartsCollection_ = collection;
    activePartsCollectionId_ = id;
  }
  // The parts collection ids by what they name: 1 the generic effects, 2 the
  // active show's own effects, 3 my effects, 4 to 1000003 effects files,
  // 1000004 to 2000003 network inventories.
  static bool isGenericEffectsCollectionId(int32_t id) { return id == Vey_auxParts::kGenericEffectsId; }
  static bool isActiveShowEffectsCollectionId(int32_t id) { return id == Vey_auxParts::kPerShowEffectsId; }
  static bool isMyEffectsCollectionId(int32_t id) { return id == Vey_auxParts::kMyEffectsId; }
  static bool isPartsFileCollectionId(int32_t id) {
    return id >= Vey_auxParts::kFirstEffectsFileId && id <= Vey_auxParts::kLastEffectsFileId;
  }
  static bool isNetworkInventoryCollectionId(int32_t id) {
    return id >= Vey_auxParts::kFirstNetworkInventoryId && id <= Vey_auxParts::kLastNetworkInventoryId;
  }
  // The generic effects' part numbers to their rows (borrowed; null without
  // the collection or its rows), and whether my effects have unsaved changes.
  U_map* genericPartNumbers() { return genericEffects_ ? genericEffects_->partNumberMap() : nullptr; }
  bool myEffectsHasUnsavedChanges() { return myEffects_ && myEffects_->hasUnsavedChanges(); }
  Vey_auxParts* partsCollectionById(int32_t id) {
    return partsRegistry_ ? partsRegistry_->partsCollectionById(id) : nullptr;
  }
  Vey_editSessionApi* partsSessionById(int32_t id) {
    return partsRegistry_ ? partsRegistry_->partsSessionById(id) : nullptr;
  }
  K_table* partsTableById(int32_t id) { return partsRegistry_ ? partsRegistry_->partsTableById(id) : nullptr; }
  // The layout palette's rack lists and their versions (1 without the
  // collections).
  int rackParts(int32_t showId, U_array** outGeneric, int32_t* outGenericVersion, U_array** outOther,
                int32_t* outOtherVersion) {
    return partsRegistry_ ? partsRegistry_->rackParts(showId, outGeneric, outGenericVersion, outOther, outOtherVersion)
                          : 1;
  }

  // ---- Upkeep across the collections (vey_app_collections.cpp)
  // True for 1 and 3; 2 unless a show is needed and none is active; an
  // effects file's or network inventory's id while it is open.
  bool isValidPartsCollectionId(int32_t id, bool needsShow);
  // A new map of every part number (key, value true) of my effects, the
  // effects files and the network inventories.
  U_val partNumbersOfAllCollections();
  // The parts window comes forward; then, while my effects or an effects
  // file is active, the show's use is taken from the collection's available
  // quantities (the show's message, or error for any other collection or
  // without a show).
  U_val subtractUsedFromAvailable(bool preflight);
  // The active show's usage rows (per device when asked), assortments of
  // the collection broken apart when asked; logged; error without a show.
  U_val usageCsv(bool perDevice, bool breakApartAssortments, int32_t collectionId);
  // The changed parts (part number to row) added to or updated in my
  // effects as one batch, then in the open shows that hold them; my effects
  // come up in the effects window when anything was added or updated.
  // Always 0.
  int updateMyEffects(U_map* parts);
  // Every open show's own parts that the map holds take its rows' part
  // columns (filled in from their descriptions), the show's quota and stock
  // columns kept; one undo step per show that changed.
  void updatePerShowEffectsOfAllShows(U_map* parts);
  // The value toggled in the column's term of the show's parts filter (see
  // Vey_partsFacetFilter::toggleColumnValue), one more filter change
  // counted, its phrase text recomputed and the handler's document (may be
  // null) invalidated. 0, or 1 without a show.
  int togglePartsColumnFilter(K_domApi* handlerDocument, Vey_show* show, U_symbol* columnKey, const U_val& value,
                              bool addValue, bool keepOthers);
  // The open effect chooser's custom selector of the column (of the active
  // show's parts table): its facet takes or gives up the value (shiftHeld
  // keeps the values chosen before), or takes every value when the value is
  // undefined; the chooser shows the rows again. 1 without an open effect
  // chooser, for a column that is no facet, or a value that cannot change.
  int setChooserCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld);

  // ---- Network inventories (vey_app_collections_inventories.cpp)
  // The service's inventory structures applied by name: a checking pass
  // (1, nothing changed, for an element that is no map with a name symbol
  // and a blobData text), then inventories refreshed or created and those
  // no longer named removed; 0. An inventory with unsaved edits is kept as
  // it is and its name appended to *outKeptUnsaved (an array made when
  // needed; null: not told).
  int networkInventoryStructure(U_array* structures, U_val* outKeptUnsaved);
  // My effects take the rows of the cached inventory text as saved rows; 1,
  // nothing changed, without rows or with unsaved edits (then "My Effects"
  // is appended to *outKeptUnsaved).
  int loadMyEffectsFromText(const U_val& text, U_val* outKeptUnsaved);
  // The parts window shows the collection unless an inventory was chosen
  // by itself before: my effects only when nothing was, a network inventory
  // only when it is its own company's master inventory; none without rows.
  void autoSelectCollection(int32_t id);
  // The collection last selected by the application itself (0: none yet).
  int32_t autoSelectedCollectionId() const { return autoSelectedCollectionId_; }
  // The property of the inventory of the preferred id (a network
  // inventory's, else the first master inventory): 0 and *out, or 1 when
  // none is found or the property is not
  // breakApartAndRecombineAssortmentQuantities.
  int preferredNetworkInventory(U_symbol* property, U_val* out, int32_t preferredId);
  // The preferred inventory's assortment rule for an order's quotas
  // (assortments broken apart when unset).
  bool breakApartAndRecombineAssortmentQuantities();
  // An order's quota rows (header first) become the active show's quotas,
  // assortments broken apart or not as the preferred inventory says; the
  // collections then take the show's quotas again. ok, or error without an
  // active show or when the rows do not read as quotas.
  U_val applyOrderQuotas(U_array* quotaRows);
  // Every collection takes the active show's script rows and quotas again.
  void refreshCollectionScriptBases();
  // loadCachedNetworkPartsForScript: the synchronisation manager's cached
  // inventories broadcast again; error without the manager.
  U_val loadCachedNetworkPartsForScript(U_array* rest);

  // ---- Vey_partsRegistryHost
  Vey_auxParts* genericCollection() override { return genericEffects_.get(); }
  Vey_auxParts* myEffectsCollection() override { return myEffects_.get(); }
  Vey_auxParts* activeCollection() override { return activePartsCollection_; }
  void setActiveCollection(Vey_auxParts* collection, int32_t id) override { setActivePartsCollection(collection, id); }
  std::unique_ptr<Vey_auxParts> makeCollection(int kind, bool ownIdIsActive, int32_t activeId,
                                               U_array* hiddenColumns) override;
  U_map* currentTranslationTable() override;
  void storePerUserSetting(U_symbol* key, const U_val& value) override;
  void refreshViews() override;
  void bringPartsWindowForward() override;
  void bringAppWindowForward() override;
  void showMessageBox(U_evaluator* evaluator, const char16_t* text) override;
  void lastTableExport(U_symbol** format, U_symbol** encoding, U_symbol** lineEnding) override;
  void setLastTableExport(U_symbol* format, U_symbol* encoding, U_symbol* lineEnding) override;
  int openEffectChooser(U_symbol* context, const U_val& filter) override;
  void effectChooserCollectionChanged(int32_t id) override;

 private:
  Vey_app& app_;
  std::unique_ptr<Vey_auxParts> genericEffects_;
  std::unique_ptr<Vey_auxParts> myEffects_;
  std::unique_ptr<Vey_partsRegistry> partsRegistry_;
  Vey_auxParts* activePartsCollection_ = nullptr;
  int32_t activePartsCollectionId_ = 1;
  int32_t autoSelectedCollectionId_ = 0;
};
