// The registry of effect collections: lookups by id, new and closed effects
// files, the active and the effect chooser's collection, the part lookup by
// precedence, the update of a show's own parts from the collections, the
// rack part lists with their versions, and the form selectors' choices.
#include "app/collections/vey_parts_registry.h"

#include <string>

#include "app/collections/vey_effect_chooser_rows.h"
#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_files.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/session/vey_session_face.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The row of the part number in the collection, or null.
U_map* rowIn(Vey_auxParts* collection, U_symbol* partNumber) {
  // A null collection or part number gives null, so callers may pass the host's collections
  // straight in without first checking that they exist.
  U_map* parts = collection && partNumber ? collection->partNumberMap() : nullptr;
  return parts ? parts->mapAtKey(partNumber) : nullptr;
}

// The array is borrowed from the row store. A missing session, table or store gives null, which
// appendUniqueRowsOfPartType takes as no rows.
U_array* rowsOf(Vey_editSessionApi* session) {
  K_table* table = session ? session->table() : nullptr;
  return table && table->rowStore() ? table->rowStore()->rows() : nullptr;
}

// The translated text, interned so that it outlives the call.
const char16_t* internedTranslation(Vey_appApi* app, const char16_t* text) {
  // Without a translation the text itself is interned. The translated array is released below, so
  // the pointer returned has to be the symbol's name and never the array's buffer.
  U_array* translated = app ? app->newLocalized(text) : nullptr;
  U_symbol* symbol = U::internSymbol(translated && translated->stringBuffer() ? translated->stringBuffer() : text);
  if (translated) U_array::release(translated);
  return symbol->name_;
}

}  // namespace

// Both helpers receive this while the registry is still being built: the collection lists are
// declared after them and do not exist yet, so the helpers' constructors must not use them.
Vey_partsRegistry::Vey_partsRegistry(Vey_appApi* app, Vey_partsRegistryHost* host)
    : app_(app),
      host_(host),
      partsFiles_(std::make_unique<Vey_partsFiles>(app, host, this)),
      effectChooserRows_(std::make_unique<Vey_effectChooserRows>(app, host, this)) {}

// The filled rows are keyed by raw collection pointers and go before the collections. The explicit
// clears also destroy the collections while the two helpers still exist. The destructor has to be
// defined here, where the helper types are complete, because the header only declares them.
Vey_partsRegistry::~Vey_partsRegistry() {
  filledRows_.clear();
  effectsFiles_.clear();
  networkInventories_.clear();
}

// Both ends of the range belong to it. The test looks at the number alone, so a true result does
// not mean that such a collection is open.
bool Vey_partsRegistry::isEffectsFileId(int32_t id) {
  return id >= Vey_auxParts::kFirstEffectsFileId && id <= Vey_auxParts::kLastEffectsFileId;
}

bool Vey_partsRegistry::isNetworkInventoryId(int32_t id) {
  return id >= Vey_auxParts::kFirstNetworkInventoryId && id <= Vey_auxParts::kLastNetworkInventoryId;
}

// The pointers are borrowed and stay good only until a collection is closed or removed, so the
// vector should not be kept across such a call.
std::vector<Vey_auxParts*> Vey_partsRegistry::allCollections() {
  std::vector<Vey_auxParts*> out;
  for (Vey_auxParts* c : {host_->genericCollection(), host_->myEffectsCollection()})
    if (c) out.push_back(c);
  for (auto& c : effectsFiles_) out.push_back(c.get());
  for (auto& c : networkInventories_) out.push_back(c.get());
  return out;
}

// Null for a null collection, and also for a session that is not a Vey_sessionFace, so each caller
// checks the result.
Vey_sessionFace* Vey_partsRegistry::sessionOf(Vey_auxParts* collection) {
  return collection ? dynamic_cast<Vey_sessionFace*>(collection->editSession()) : nullptr;
}

// ---- Lookups by id -------------------------------------------------------------------

Vey_auxParts* Vey_partsRegistry::partsCollectionById(int32_t id) {
  if (id == Vey_auxParts::kGenericEffectsId) return host_->genericCollection();
  // A show's own parts live in the show's tables and not in a collection. Callers that accept this
  // id must handle it themselves, as selectParts and partsSessionById do.
  if (id == Vey_auxParts::kPerShowEffectsId) return nullptr;
  if (id == Vey_auxParts::kMyEffectsId) return host_->myEffectsCollection();
  for (auto& c : effectsFiles_)
    if (c->collectionId() == id) return c.get();
  for (auto& c : networkInventories_)
    if (c->collectionId() == id) return c.get();
  return nullptr;
}

Vey_editSessionApi* Vey_partsRegistry::partsSessionById(int32_t id) {
  if (id == Vey_auxParts::kPerShowEffectsId) {
    Vey_show* show = app_->activeShow();
    return show ? show->tables().session(Vey_tables::KindParts) : nullptr;
  }
  // Only this function and partsTableById, which calls it, read 0 as the generic effects;
  // partsCollectionById has no such rule.
  Vey_auxParts* c = partsCollectionById(id == 0 ? Vey_auxParts::kGenericEffectsId : id);
  return c ? c->editSession() : nullptr;
}

K_table* Vey_partsRegistry::partsTableById(int32_t id) {
  Vey_editSessionApi* session = partsSessionById(id);
  return session ? session->table() : nullptr;
}

// ---- New and closed collections --------------------------------------------------------

int Vey_partsRegistry::newPartsCollection(bool select, int32_t* outId, bool inheritFilter, bool networkInventory) {
  const int kind = networkInventory ? Vey_auxParts::KindNetworkInventory : Vey_auxParts::KindEffectsFile;
  // Past the end of its range an id would name a collection of the other
  // kind (or none a command can reach): no collection is made.
  const int32_t last = networkInventory ? Vey_auxParts::kLastNetworkInventoryId : Vey_auxParts::kLastEffectsFileId;
  // The last id itself may still be given out: a next id equal to last passes, and last + 1 is
  // refused before anything is made.
  if (Vey_effectCollection::nextIdOfKind(kind) > last) return 1;
  Vey_auxParts* active = host_->activeCollection();
  U_val phrase;
  // The phrase is taken before the new collection is made and selected, because afterwards the
  // active collection may be the new one. An empty phrase counts as none. When the parts window
  // shows the show's own parts there is no active collection to ask, so the show's parts session
  // is asked instead.
  if (inheritFilter) {
    Vey_sessionFace* from = sessionOf(active);
    if (from && from->tableEditor().tablePhraseText() && from->tableEditor().tablePhraseText()[0])
      phrase = U_val::newText(from->tableEditor().tablePhraseText());
    if (!phrase.isDefined() && app_->activePartsCollectionId() == Vey_auxParts::kPerShowEffectsId &&
        app_->activeShow()) {
      auto* own = dynamic_cast<Vey_sessionFace*>(app_->activeShow()->tables().session(Vey_tables::KindParts));
      if (own && own->tableEditor().tablePhraseText() && own->tableEditor().tablePhraseText()[0])
        phrase = U_val::newText(own->tableEditor().tablePhraseText());
    }
  }
  // A setting that is not an array is passed on as null, meaning that no list of hidden columns is
  // given.
  U_val hidden = app_->perUserSettingValue(S::defaultAuxPartsHiddenColumns.get());
  std::unique_ptr<Vey_auxParts> made = host_->makeCollection(kind, select, active ? active->collectionId() : 0,
                                                             hidden.isArray() ? hidden.getArrayZ() : nullptr);
  // Leaving here changes nothing in the registry, since the lists are only touched further down.
  if (!made) return 1;
  // The raw pointer stays good after the move into the list: the unique_ptr moves, the collection
  // does not, even when the vector grows later.
  Vey_auxParts* collection = made.get();
  if (U_map* table = host_->currentTranslationTable()) collection->setTranslationTable(table);
  (networkInventory ? networkInventories_ : effectsFiles_).push_back(std::move(made));
  // This has to follow the push into the list, because selectParts finds the collection by its id
  // there and would otherwise answer error.
  if (select) selectParts(collection->collectionId());
  if (phrase.isDefined())
    if (Vey_sessionFace* session = sessionOf(collection))
      session->tableEditor().setTablePhrase(phrase.stringOrArrayStringBuffer(), true);
  app_->invalidateMenus();
  if (outId) *outId = collection->collectionId();
  return Ok;
}

int Vey_partsRegistry::closeActiveEffectsFile() {
  Vey_auxParts* active = host_->activeCollection();
  // Both the pointer and the id are checked: the active collection may be the generic effects or
  // an inventory, which this must not close.
  if (!active || !isEffectsFileId(app_->activePartsCollectionId())) return 1;
  size_t index = 0;
  while (index < effectsFiles_.size() && effectsFiles_[index].get() != active) ++index;
  if (index == effectsFiles_.size()) return 1;
  // The successor is picked while the closed file is still in the list, so index + 1 is the next
  // one. With files A, B and C, closing B selects C, and closing C selects the generic effects.
  if (index + 1 < effectsFiles_.size()) selectParts(effectsFiles_[index + 1]->collectionId());
  else selectParts(Vey_auxParts::kGenericEffectsId);
  // Nothing may point at the closed collection once it is gone.
  if (host_->activeCollection() == active) host_->setActiveCollection(nullptr, Vey_auxParts::kGenericEffectsId);
  // The cache entry goes with its collection. A later collection could be allocated at the same
  // address and would then meet the old entry.
  filledRows_.erase(active);
  // This destroys the collection, so active must not be used below.
  effectsFiles_.erase(effectsFiles_.begin() + std::ptrdiff_t(index));
  app_->invalidateMenus();
  return Ok;
}

int Vey_partsRegistry::removeNetworkInventory(Vey_auxParts* inventory) {
  // The pointer is only compared until it is found in the list, so a null or unknown one is never
  // followed.
  auto it = networkInventories_.begin();
  while (it != networkInventories_.end() && it->get() != inventory) ++it;
  if (!inventory || it == networkInventories_.end()) return 1;
  if (host_->activeCollection() == inventory) selectParts(Vey_auxParts::kGenericEffectsId);
  // selectParts changes nothing when there is no generic collection. The inventory would then
  // still be active, so it is taken out directly.
  if (host_->activeCollection() == inventory) host_->setActiveCollection(nullptr, Vey_auxParts::kGenericEffectsId);
  // The id is read from the inventory, so this has to run before the erase. Otherwise the chooser
  // would keep an id that finds no collection.
  if (effectChooserPartsId_ == inventory->collectionId()) effectChooserSelectParts(Vey_auxParts::kGenericEffectsId);
  filledRows_.erase(inventory);
  networkInventories_.erase(it);
  app_->invalidateMenus();
  return Ok;
}

int Vey_partsRegistry::clearSelections() {
  if (Vey_show* show = app_->activeShow()) show->tables().refreshAllTables();
  if (Vey_auxParts* active = host_->activeCollection()) active->clearSelection();
  return Ok;
}

// An unknown id answers error and leaves the active collection as it was. The per-show id is
// accepted even without an active show and goes to the host with a null collection.
U_val Vey_partsRegistry::selectParts(int32_t id) {
  Vey_auxParts* collection = nullptr;
  if (id != Vey_auxParts::kPerShowEffectsId) {
    collection = partsCollectionById(id);
    if (!collection) return U_val(S::error.get());
  }
  host_->setActiveCollection(collection, id);
  host_->refreshViews();
  app_->invalidateMenus();
  return U_val(S::ok.get());
}

U_val Vey_partsRegistry::effectChooserSelectParts(int32_t id) {
  bool taken = false;
  // These two ids are taken without asking whether the collection exists. The per-show id needs an
  // active show, the other positive ids need a collection in the registry, and zero or a negative
  // id is refused.
  if (id == Vey_auxParts::kGenericEffectsId || id == Vey_auxParts::kMyEffectsId) taken = true;
  else if (id == Vey_auxParts::kPerShowEffectsId) taken = app_->activeShow() != nullptr;
  else if (id > 0) taken = partsCollectionById(id) != nullptr;
  if (taken) effectChooserPartsId_ = id;
  // An open chooser draws its rows again, whatever was taken.
  host_->effectChooserCollectionChanged(effectChooserPartsId_);
  // The answer is ok even when the id was refused; effectChooserPartsId tells which one is in
  // force.
  return U_val(S::ok.get());
}

// ---- Looking parts up ------------------------------------------------------------------

Vey_auxParts* Vey_partsRegistry::firstOwnMasterHolding(U_symbol* partNumber, U_map** outRow) {
  // The first inventory in list order that is both own and master and holds the part wins. *outRow
  // is written only on a hit.
  for (auto& c : networkInventories_)
    if (c->isOwnCompany() && c->isMasterInventory())
      if (U_map* row = rowIn(c.get(), partNumber)) {
        *outRow = row;
        return c.get();
      }
  return nullptr;
}

int Vey_partsRegistry::lookupPart(U_symbol* partNumber, U_map** outRow, int32_t* outId) {
  if (!partNumber) return 1;
  auto found = [&](Vey_auxParts* c, U_map* row) {
    if (outRow) *outRow = row;
    if (outId) *outId = c->collectionId();
    return Ok;
  };
  // Each step below returns at its first hit, so the order of the steps is the precedence. A
  // collection tried as the active one may be tried again in a later step, which costs a lookup
  // but cannot change the result.
  const int32_t activeId = app_->activePartsCollectionId();
  Vey_auxParts* active = host_->activeCollection();
  // 1. and 2. The active collection.
  if (active) {
    if (activeId == Vey_auxParts::kGenericEffectsId || activeId == Vey_auxParts::kMyEffectsId ||
        isEffectsFileId(activeId)) {
      if (U_map* row = rowIn(active, partNumber)) return found(active, row);
    } else if (isNetworkInventoryId(activeId)) {
      U_map* row = nullptr;
      // An own inventory that is not a master is never read itself: the masters answer for it. If
      // they lack the part, the search goes on with the effects files. A part that only this
      // inventory holds therefore ends in 1, since the last step takes other companies'
      // inventories only.
      if (active->isOwnCompany() && !active->isMasterInventory()) {
        if (Vey_auxParts* master = firstOwnMasterHolding(partNumber, &row)) return found(master, row);
      } else if ((row = rowIn(active, partNumber))) {
        return found(active, row);
      }
    }
  }
  // 3. Every effects file.
  for (auto& c : effectsFiles_)
    if (U_map* row = rowIn(c.get(), partNumber)) return found(c.get(), row);
  // 4. The own company's master inventories.
  U_map* row = nullptr;
  // The row goes into a local first, so that the caller's outputs stay untouched until something
  // is found.
  if (Vey_auxParts* master = firstOwnMasterHolding(partNumber, &row)) return found(master, row);
  // 5. and 6. My effects, then the generic effects.
  for (Vey_auxParts* c : {host_->myEffectsCollection(), host_->genericCollection()})
    if (U_map* r = rowIn(c, partNumber)) return found(c, r);
  // 7. Other companies' inventories.
  for (auto& c : networkInventories_)
    if (!c->isOwnCompany())
      if (U_map* r = rowIn(c.get(), partNumber)) return found(c.get(), r);
  return 1;
}

U_map* Vey_partsRegistry::effectChooserPartRow(const U_val& value) {
  U_symbol* number = value.isSymbol() ? value.getSymbolZ() : nullptr;
  Vey_show* show = app_->activeShow();
  // With an active show its own parts give the final answer, even when that is null; the chooser's
  // collection is consulted only when no show is active.
  if (show && number) {
    U_map* own = show->tables().partNumbersMap();
    return own ? own->mapAtKey(number) : nullptr;
  }
  // For the per-show id partsCollectionById gives null, and rowIn turns that into no row.
  return number ? rowIn(partsCollectionById(effectChooserPartsId_), number) : nullptr;
}

int Vey_partsRegistry::selectActivePartsRowBySid(int32_t sid) {
  Vey_editSessionApi* session = nullptr;
  if (app_->activePartsCollectionId() == Vey_auxParts::kPerShowEffectsId) {
    if (!app_->activeShow()) return 1;
    session = app_->activeShow()->tables().session(Vey_tables::KindParts);
  } else {
    Vey_auxParts* active = host_->activeCollection();
    if (!active) return 1;
    session = active->editSession();
  }
  K_table* table = session ? session->table() : nullptr;
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  U_map* row = nullptr;
  // A missing table or store and an unknown sid all end here, before the change scope is opened.
  if (!store || store->findRowWithSid(sid, &row) != Ok) return 1;
  // The scope must be open before the selection changes and stays open until the function returns,
  // so the whole change falls within it.
  K_tableChangeScope scope(table);
  return store->setRowSelected(row, true) >= 0 ? Ok : 1;
}

// ---- Keeping a show's own parts in line ----------------------------------------------------

int Vey_partsRegistry::updatePerShowEffects(Vey_show* show, int32_t* outCount, bool dryRun) {
  // The count is set first, so the early return for a show without a parts session reports 0
  // together with Ok.
  if (outCount) *outCount = 0;
  auto* parts = show ? dynamic_cast<Vey_sessionFace*>(show->tables().session(Vey_tables::KindParts)) : nullptr;
  if (!parts) return Ok;
  // Both maps are shared by all the runs below. The seen map carries from one source to the next
  // which numbers were already met, so the order of the runs decides whose values a part takes.
  U_val updated = U_val::newMap(), seen = U_val::newMap();
  U_map* own = show->tables().partNumbersMap();
  auto run = [&](Vey_auxParts* source) {
    U_map* rows = source ? source->partNumberMap() : nullptr;
    if (!rows || !own) return;
    U_map* filled = filledRowsOf(source);
    // Completes one row on demand. The suggested fields go into a clone, so the collection's own
    // row is not altered, and the clone is kept for the next request, after a dry run too.
    auto complete = [&](U_symbol* number, U_map* row) {
      U_val kept = filled->valAtKey(number);
      if (kept.isMap()) return kept;
      U_val copy(false, row->newClone());
      show->parts().fillSuggestedPartFields(copy.getMapZ());
      filled->setAtKey(number, copy);
      return copy;
    };
    // The count of a single source is not used. The total is the length of the updated map, so a
    // key entered by two sources counts once.
    int32_t count = 0;
    parts->parts().updatePartRowsFromMap(rows, &count, nullptr, updated.getMapZ(), seen.getMapZ(),
                                         Vey_sessionParts::PartCompletion(complete), dryRun);
  };
  const int32_t activeId = app_->activePartsCollectionId();
  Vey_auxParts* active = host_->activeCollection();
  Vey_auxParts* generic = host_->genericCollection();
  Vey_auxParts* mine = host_->myEffectsCollection();
  // 1. The generic effects or my effects when active.
  if (activeId == Vey_auxParts::kGenericEffectsId) run(generic);
  else if (activeId == Vey_auxParts::kMyEffectsId) run(mine);
  // 2. The active file or inventory (an own non-master one stands for its
  // master).
  if (active && active != generic && active != mine) {
    if (isNetworkInventoryId(activeId) && active->isOwnCompany() && !active->isMasterInventory()) {
      // Only the first own master stands in for the active inventory. It comes round again in the
      // loop over masters below, where the shared seen map applies. The rows of an own non-master
      // inventory are never used as a source.
      for (auto& c : networkInventories_)
        if (c->isOwnCompany() && c->isMasterInventory()) {
          run(c.get());
          break;
        }
    } else {
      run(active);
    }
  }
  // 3. to 6. The rest in order.
  for (auto& c : effectsFiles_)
    if (c.get() != active) run(c.get());
  for (auto& c : networkInventories_)
    if (c.get() != active && c->isOwnCompany() && c->isMasterInventory()) run(c.get());
  // My effects come before the generic effects, so a part held by both takes the values of my
  // effects. The one that is active has already had its turn.
  for (Vey_auxParts* c : {mine, generic})
    if (c && c != active) run(c);
  for (auto& c : networkInventories_)
    if (c.get() != active && !c->isOwnCompany()) run(c.get());
  if (outCount) *outCount = int32_t(updated.getMapZ()->length());
  return Ok;
}

// A collection's rows with the fields their descriptions suggest filled
// in, by part number, filled as they are asked for. Reading a description is
// the costly part: they are kept until the collection's rows change.
U_map* Vey_partsRegistry::filledRowsOf(Vey_auxParts* source) {
  // The first request for a collection creates its entry, with undefined rows, so the test below
  // fills it in.
  FilledRows& cache = filledRows_[source];
  // A change of either mark drops all the filled rows at once, and with them the map returned
  // earlier. Callers should ask again for each run and not keep the pointer.
  if (!cache.rows.isMap() || cache.serial != source->serial() || cache.dataChangeCount != source->dataChangeCount()) {
    cache.rows = U_val::newMap();
    cache.serial = source->serial();
    cache.dataChangeCount = source->dataChangeCount();
  }
  return cache.rows.getMapZ();
}

// ---- Rack parts ----------------------------------------------------------------------------

int Vey_partsRegistry::appendUniqueRowsOfPartType(U_array* rows, U_symbol* partType, U_array* out, U_map* seen) {
  // A null argument ends the loop before its first pass, and the result is still Ok.
  for (uint32_t i = 0; rows && out && seen && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row || row->symbolAtKey(S::partType.get()) != partType) continue;
    U_symbol* number = row->symbolAtKey(S::partNumber.get());
    // A row without a part number is skipped. For racks R1, R2 and R1 again the output gets two
    // rows, and the first R1 is the one kept.
    if (!number || seen->valAtKey(number).isTruthy()) continue;
    out->push(U_val(row));
    seen->setAtKey(number, U_val(true));
  }
  return Ok;
}

int Vey_partsRegistry::refreshRackParts(int32_t showId) {
  Vey_auxParts* mine = host_->myEffectsCollection();
  Vey_show* show = nullptr;
  // The show stays null when no open show has this number; the lists are then built from the
  // collections alone.
  for (Vey_show* s : app_->openShows())
    if (s && s->instanceNumber() == showId) show = s;
  // One pair of data change count and serial for each collection, in list order. Comparing whole
  // vectors notices an edit as well as an opened or closed collection: {(4,7)} against {(5,7)} is
  // an edit, against {(4,7),(0,8)} a new file.
  auto marksOf = [](const std::vector<std::unique_ptr<Vey_auxParts>>& list) {
    std::vector<std::pair<int32_t, int32_t>> marks;
    for (auto& c : list) marks.emplace_back(c->dataChangeCount(), c->serial());
    return marks;
  };
  // Missing my effects are marked -1, while the stored mark starts at -2, so the two differ until
  // the first build.
  const int32_t myMark = mine ? mine->dataChangeCount() : -1;
  // Without a show or its parts session the stored mark is used again, so that its absence does
  // not look like a change. A switch to another show is noticed by its id.
  const int32_t showPartsMark = show && show->tables().session(Vey_tables::KindParts)
                                    ? show->tables().session(Vey_tables::KindParts)->dataChangeCount()
                                    : showPartsMark_;
  std::vector<std::pair<int32_t, int32_t>> files = marksOf(effectsFiles_), inventories = marksOf(networkInventories_);
  const bool stale = !marksKnown_ || myMark != myEffectsMark_ || files != fileMarks_ ||
                     inventories != inventoryMarks_ || showId != showIdMark_ ||
                     (show && showPartsMark != showPartsMark_);
  if (stale) {
    // A new array is filled and then put in place of the old one, so a list handed out earlier
    // does not change under its reader.
    U_val other = U_val::newArray(), seen = U_val::newMap();
    auto append = [&](Vey_editSessionApi* session) {
      appendUniqueRowsOfPartType(rowsOf(session), S::rack.get(), other.getArrayZ(), seen.getMapZ());
    };
    // The order decides which row stands for a number held more than once: my effects, then the
    // files, the inventories and last the show's own parts.
    if (mine) append(mine->editSession());
    for (auto& c : effectsFiles_) append(c->editSession());
    for (auto& c : networkInventories_) append(c->editSession());
    if (show) append(show->tables().session(Vey_tables::KindParts));
    otherRacks_ = other;
    // The version rises with every rebuild, even when the same racks come out again.
    ++otherRacksVersion_;
    marksKnown_ = true;
    myEffectsMark_ = myMark;
    fileMarks_ = files;
    inventoryMarks_ = inventories;
    showIdMark_ = showId;
    if (show) showPartsMark_ = showPartsMark;
  }
  Vey_auxParts* generic = host_->genericCollection();
  if (generic) {
    // A change in the other collections also rebuilds this list, because their part numbers decide
    // which generic racks are left out.
    if (!genericRacks_.isArray() || stale || generic->dataChangeCount() != genericRacksVersion_) {
      // A generic rack that another collection also holds is listed there.
      U_val list = U_val::newArray(), seen = U_val::newMap();
      U_array* others = otherRacks_.isArray() ? otherRacks_.getArrayZ() : nullptr;
      // The numbers of the other racks are entered as seen beforehand. With R1 among them and R1
      // and R2 in the generic effects, this list holds only R2.
      for (uint32_t i = 0; others && i < others->length(); ++i)
        if (U_symbol* n = others->mapAtIndexZ(i) ? others->mapAtIndexZ(i)->symbolAtKey(S::partNumber.get()) : nullptr)
          seen.getMapZ()->setAtKey(n, U_val(true));
      appendUniqueRowsOfPartType(rowsOf(generic->editSession()), S::rack.get(), list.getArrayZ(), seen.getMapZ());
      genericRacks_ = list;
      genericRacksVersion_ = generic->dataChangeCount();
    }
  } else if (!genericRacks_.isArray() || genericRacks_.getArrayZ()->length() > 0) {
    genericRacks_ = U_val::newArray();
    // The version rises only when the list is first made or had rows to lose; further calls
    // without generic effects leave it alone.
    ++genericRacksVersion_;
  }
  return Ok;
}

int Vey_partsRegistry::rackParts(int32_t showId, U_array** outGeneric, int32_t* outGenericVersion, U_array** outOther,
                                 int32_t* outOtherVersion) {
  // The refresh must come first: the first call always builds both lists, so the arrays below
  // exist even when they are empty. They remain the registry's, and a later refresh may replace
  // them.
  refreshRackParts(showId);
  if (outGeneric) *outGeneric = genericRacks_.getArrayZ();
  if (outGenericVersion) *outGenericVersion = genericRacksVersion_;
  if (outOther) *outOther = otherRacks_.getArrayZ();
  if (outOtherVersion) *outOtherVersion = otherRacksVersion_;
  return Ok;
}

// ---- Form choices and prefixes -----------------------------------------------------------

U_val Vey_partsRegistry::partsCollectionOptions(bool includeGeneric) {
  U_val options = U_val::newArray();
  auto add = [&](int32_t id, const char16_t* label) { options.push(U_val::newArray({U_val(id), U_val(label)})); };
  if (includeGeneric) add(Vey_auxParts::kGenericEffectsId, u"||Generic effects");
  add(Vey_auxParts::kMyEffectsId, u"||My effects");
  // The show's own parts are offered only while a show is active, so the choices depend on the
  // moment of the call and should be asked for anew.
  if (app_->activeShow()) add(Vey_auxParts::kPerShowEffectsId, u"||Per-show effects");
  auto titled = [&](Vey_auxParts* c, bool withMark) {
    char16_t buffer[1000];
    // The buffer starts out as an empty string, so it can be read even if title writes nothing.
    buffer[0] = 0;
    c->title(buffer, 1000, false);
    std::u16string text = buffer;
    // Only effects files are called with the mark: one titled Tour with unsaved changes is listed
    // as "Tour *". Inventories are listed by title alone.
    if (withMark && c->hasUnsavedChanges()) text += u" *";
    // The text is a local string that ends with this call, so the option is given the interned
    // name instead.
    add(c->collectionId(), U::internSymbol(text.c_str())->name_);
  };
  for (auto& c : effectsFiles_) titled(c.get(), true);
  for (auto& c : networkInventories_) titled(c.get(), false);
  return options;
}

// The text is looked up again on each call, so a change of translation shows at the next one. The
// pointer belongs to the symbol and is not the caller's to free.
const char16_t* Vey_partsRegistry::blueprintNamePrefix() { return internedTranslation(app_, u"||Blueprint-"); }

const char16_t* Vey_partsRegistry::positionNamePrefix() { return internedTranslation(app_, u"||Pos-"); }
