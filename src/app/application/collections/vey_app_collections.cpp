// How the application looks after its effect collections: which ids name
// one, the part numbers they hold, changed parts carried into my effects
// and the shows, the show's use taken from a collection's stock, the
// show's usage table, and the values of the show's parts filter.
#include <climits>
#include <optional>

#include "app/application/collections/vey_app_collections.h"
#include "app/application/vey_app.h"
#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_registry.h"
#include "app/core/vey_app_factories.h"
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
#include "k/files/k_file_text.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_filter.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Only the reference is kept, so the application must outlive this object. Until
// makeEffectCollections runs, the collections and the registry are null, and the accessors answer
// accordingly.
Vey_appCollections::Vey_appCollections(Vey_app& app) : app_(app) {}

Vey_appCollections::~Vey_appCollections() = default;

// The registry is made first and even without a collection factory, so partsRegistry() is set in
// either case while genericEffects() and myEffects() may stay null.
void Vey_appCollections::makeEffectCollections() {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  partsRegistry_ = std::make_unique<Vey_partsRegistry>(&app_.face(), this);
  if (!factories.effectCollection) return;
  K_platformApi* platform = app_.platform();
  U_val hidden = app_.face().perUserSettingValue(S::defaultAuxPartsHiddenColumns.get());
  // This pointer is taken from the setting's value above, which stays in scope until both
  // collections have been made with it.
  U_array* hiddenColumns = hidden.isArray() ? hidden.getArrayZ() : nullptr;
  genericEffects_ = factories.effectCollection(&app_.face(), Vey_auxParts::KindGenericEffects, true,
                                               Vey_auxParts::kGenericEffectsId, hiddenColumns);
  if (genericEffects_) {
    activePartsCollection_ = genericEffects_.get();
    // Set before my effects are made, because their factory call is given the active collection's
    // id.
    activePartsCollectionId_ = 1;
    if (app_.translationTable()) genericEffects_->setTranslationTable(app_.translationTable());
    // The shipped effects; without the file the collection starts empty.
    const char16_t* folder = platform ? platform->appDirectoryPath() : nullptr;
    if (folder) {
      std::u16string pathname(folder);
      // A folder with or without a closing slash gives the same path: "app" and "app/" both lead
      // to "app/translations/generic_effects.txt".
      if (!pathname.empty() && pathname.back() != u'/') pathname += u'/';
      pathname += u"translations/generic_effects.txt";
      // The rows belong to this function, which releases them whether or not there was anything to
      // load; a null result is skipped.
      if (U_array* rows = K_fileText::newCsvFromFile(*platform, pathname.c_str(), 0, false, true)) {
        if (rows->length() > 0) genericEffects_->loadRows(rows);
        U_array::release(rows);
      }
    }
  }
  myEffects_ = factories.effectCollection(&app_.face(), Vey_auxParts::KindMyEffects, false, activePartsCollectionId_,
                                          hiddenColumns);
  if (myEffects_ && app_.translationTable()) myEffects_->setTranslationTable(app_.translationTable());
}

// The order matters: the borrowed pointer to the active collection is cleared before any
// collection goes, and the registry, which reaches the generic effects and my effects through this
// host, is destroyed while both still exist. The active id keeps its value.
int Vey_appCollections::releaseAuxParts() {
  activePartsCollection_ = nullptr;
  partsRegistry_.reset();
  genericEffects_.reset();
  myEffects_.reset();
  return Ok;
}

// Ids of files and inventories are positions counted from the first id of their range. With two
// effects files open, 4 and 5 are valid and 6 is not, though it lies in the range. The range test
// comes first, so the difference is not negative when it is cast to size_t.
bool Vey_appCollections::isValidPartsCollectionId(int32_t id, bool needsShow) {
  if (isGenericEffectsCollectionId(id) || isMyEffectsCollectionId(id)) return true;
  if (isActiveShowEffectsCollectionId(id)) return !needsShow || app_.activeShow();
  if (!partsRegistry_) return false;
  if (isPartsFileCollectionId(id))
    return size_t(id - Vey_auxParts::kFirstEffectsFileId) < partsRegistry_->effectsFiles().size();
  if (isNetworkInventoryCollectionId(id))
    return size_t(id - Vey_auxParts::kFirstNetworkInventoryId) < partsRegistry_->networkInventories().size();
  return false;
}

// The map serves as a set: a part number held by several collections sets the same key again and
// appears once. The generic effects are left out, so a number found only there is missing from the
// result.
U_val Vey_appCollections::partNumbersOfAllCollections() {
  U_val out = U_val::newMap();
  std::vector<Vey_auxParts*> collections;
  if (myEffects_) collections.push_back(myEffects_.get());
  if (partsRegistry_) {
    for (const auto& file : partsRegistry_->effectsFiles()) collections.push_back(file.get());
    for (const auto& inventory : partsRegistry_->networkInventories()) collections.push_back(inventory.get());
  }
  for (Vey_auxParts* collection : collections) {
    // A collection may have no part number map, and then adds nothing.
    U_map* numbers = collection ? collection->partNumberMap() : nullptr;
    if (!numbers) continue;
    for (U_mapIterator it = numbers->begin(); !it.atEnd(); it.next()) out.getMapZ()->setAtKey(it.getKey(), U_val(true));
  }
  return out;
}

U_val Vey_appCollections::subtractUsedFromAvailable(bool preflight) {
  if (!app_.activeShow()) return U_val(S::error.get());
  // The arrangement depends on the window in front: the layout window takes layoutScriptParts when
  // the script window is detached and layoutParts otherwise; any other window type takes
  // designScriptParts.
  U_symbol* arrangement = S::kw_designScriptParts.get();
  if (app_.face().appWindowType() == S::layout.get())
    arrangement = app_.isWindowTypeDetached(S::script.get()) ? S::layoutScriptParts.get() : S::layoutParts.get();
  app_.activateWindowType(S::parts.get(), arrangement);
  // The id is read only after the parts window has been activated, so a collection that is turned
  // away here has still brought that window forward.
  const int32_t id = activePartsCollectionId();
  if (!isMyEffectsCollectionId(id) && !isPartsFileCollectionId(id)) return U_val(S::error.get());
  U_val message;
  app_.activeShow()->parts().subtractUsedFromAvailable(&message, id, preflight);
  return message;
}

U_val Vey_appCollections::usageCsv(bool perDevice, bool breakApartAssortments, int32_t collectionId) {
  if (!app_.activeShow()) return U_val(S::error.get());
  U_val usage = app_.activeShow()->parts().partUsageRows(perDevice);
  // The assortments are searched for only when they are to be broken apart. A search that gives no
  // array is passed on as null, and usage that is no array is returned unchanged.
  if (breakApartAssortments && usage.isArray()) {
    U_val assortments = app_.activeShow()->parts().findAssortments(collectionId);
    usage = Vey_usageCsv::breakApartAssortments(usage.getArrayZ(),
                                                assortments.isArray() ? assortments.getArrayZ() : nullptr);
  }
  U_LOG(u"usage csv = ~p", usage);
  return usage;
}

// Without an edit session for my effects nothing happens at all, and the open shows are not
// updated either.
int Vey_appCollections::updateMyEffects(U_map* parts) {
  Vey_editSessionApi* session = myEffects_ ? myEffects_->editSession() : nullptr;
  if (!parts || !session) return Ok;
  int changed = 0;
  {
    // One batch: my effects do not report these rows back as their own
    // changes.
    std::optional<Vey_effectCollection::ChangeBatch> batch;
    // The batch belongs to Vey_effectCollection, so a collection of another type takes the rows
    // without one.
    if (auto* mine = dynamic_cast<Vey_effectCollection*>(myEffects_.get())) batch.emplace(mine);
    for (U_mapIterator it = parts->begin(); !it.atEnd(); it.next()) {
      U_map* row = nullptr;
      // An entry whose value is no map is passed over, and only rows that addPart accepts are
      // counted.
      if (it.getMapValue(&row) == Ok && row && session->addPart(row, false, true) == Ok) ++changed;
    }
  }
  // The batch has ended with its block before the shows are updated. They are updated even when my
  // effects accepted no row, whereas the selection below changes only when at least one was
  // accepted.
  updatePerShowEffectsOfAllShows(parts);
  if (changed > 0 && partsRegistry_) partsRegistry_->selectParts(Vey_auxParts::kMyEffectsId);
  return Ok;
}

void Vey_appCollections::updatePerShowEffectsOfAllShows(U_map* parts) {
  if (!parts) return;
  for (Vey_show* show : app_.shows()->list()) {
    // A null show gives a null session, and the cast answers null for that as well as for a
    // session of another type, so one test skips all these cases.
    auto* session = dynamic_cast<Vey_sessionCore*>(show ? show->tables().session(Vey_tables::KindParts) : nullptr);
    if (!session) continue;
    // The rows the show holds take the parts' columns, their descriptions'
    // fields filled in as the collections' updates fill them; the quota and
    // stock columns stay the show's, and a show takes no part it does not
    // hold.
    int32_t count = 0;
    session->parts().updatePartRowsFromMap(parts, &count, nullptr, nullptr, nullptr, true, false);
  }
}

int Vey_appCollections::togglePartsColumnFilter(K_domApi* handlerDocument, Vey_show* show, U_symbol* columnKey,
                                                const U_val& value, bool addValue, bool keepOthers) {
  if (!show) return 1;
  Vey_editSessionApi* parts = show->tables().session(Vey_tables::KindParts);
  show->partsFacetFilter().toggleColumnValue(parts ? parts->table() : nullptr, columnKey, value, addValue, keepOthers);
  // Called for its effect and not for its result: the phrase text is worked out again, after the
  // toggle so that it follows the new choice.
  show->partsFilterPhrase();
  if (handlerDocument) handlerDocument->invalidate();
  return Ok;
}

int Vey_appCollections::setChooserCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld) {
  Vey_show* show = app_.activeShow();
  Vey_transientWindows* transients = app_.transients();
  // A closed chooser gives a null context, which matches neither symbol below. Passing that test
  // therefore also proves that transients is not null, which the invalidateChooser call at the end
  // relies on.
  U_symbol* context = transients && transients->chooserOpen() ? transients->chooserContext() : nullptr;
  if (!show || (context != S::chooseEffectForEvent.get() && context != S::chooseEffectAndInsertEvent.get())) return 1;
  Vey_editSessionApi* parts = show->tables().session(Vey_tables::KindParts);
  K_table* table = parts ? parts->table() : nullptr;
  U_symbol* key = nullptr;
  // The order of the tests matters: a negative column must be turned away before the cast to
  // unsigned, and the key is looked at only once columnKeyAt has filled it.
  if (!table || column < 0 || table->columnKeyAt(uint32_t(column), &key) != Ok || !key) return 1;
  Vey_partsFacetFilter& facets = show->partsFacetFilter();
  U_array* terms = facets.phrase.isArray() ? facets.phrase.getArrayZ() : nullptr;
  // Starts as failure, so a phrase that is no array, a column without a term and a replacement
  // that cannot be built all end in 1 with nothing changed.
  int status = 1;
  if (value.isDefined()) {
    status = facets.toggleColumnValue(table, key, value, add, shiftHeld);
  } else if (terms) {
    // Every value: the facet's list goes back to its all-choices term.
    U_val filter = U_val::newArray({facets.phrase});
    // The search takes a whole filter, hence the array made around the phrase. The term found is
    // compared by pointer below, to learn its position among the phrase's own terms.
    U_array* term = K_filter::findColumnTerm(filter.getArrayZ(), key, uint32_t(column));
    U_val all = Vey_partsChoiceTerms::newAllChoicesTerm(table, key);
    for (uint32_t i = 0; term && all.isArray() && i < terms->length() && status != Ok; ++i)
      if (terms->valAtIndex(i).isArray() && terms->arrayAtIndexZ(i) == term) {
        // Replaced at the same index, so the other columns' terms keep their places. Setting the
        // status then ends the loop through its condition.
        terms->setAtIndex(i, all);
        status = Ok;
      }
    // This branch edits the phrase directly and not through toggleColumnValue, so it has to count
    // the filter change itself.
    if (status == Ok) facets.bumpGeneration();
  }
  if (status != Ok) return 1;
  // The phrase text is worked out before the chooser is invalidated, so that the rows shown next
  // go with the new filter.
  show->partsFilterPhrase();
  transients->invalidateChooser();
  return Ok;
}

// ---- What the registry asks of the application ---------------------------------------

std::unique_ptr<Vey_auxParts> Vey_appCollections::makeCollection(int kind, bool ownIdIsActive, int32_t activeId,
                                                                 U_array* hiddenColumns) {
  // The registry gets its collections from the same factory as makeEffectCollections and becomes
  // their owner; it must expect null when no factory is installed.
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.effectCollection
             ? factories.effectCollection(&app_.face(), kind, ownIdIsActive, activeId, hiddenColumns)
             : nullptr;
}

U_map* Vey_appCollections::currentTranslationTable() { return app_.translationTable(); }

void Vey_appCollections::storePerUserSetting(U_symbol* key, const U_val& value) {
  app_.settings()->setPerUserSetting(key, value);
}

void Vey_appCollections::refreshViews() { app_.refreshAllViews(); }

void Vey_appCollections::bringPartsWindowForward() { app_.arrangements()->activatePartsWindow(); }

void Vey_appCollections::bringAppWindowForward() { app_.arrangements()->activateAppWindow(); }

void Vey_appCollections::showMessageBox(U_evaluator* evaluator, const char16_t* text) {
  app_.showMessage(evaluator, text);
}

// All three targets are written without a test, so none may be null.
void Vey_appCollections::lastTableExport(U_symbol** format, U_symbol** encoding, U_symbol** lineEnding) {
  const Vey_textExportSettings& textExport = app_.textExportSettings();
  *format = textExport.format, *encoding = textExport.encoding, *lineEnding = textExport.lineEnding;
}

void Vey_appCollections::setLastTableExport(U_symbol* format, U_symbol* encoding, U_symbol* lineEnding) {
  // Taken by reference, so the assignments change the application's own settings, the ones
  // lastTableExport reads back.
  Vey_textExportSettings& textExport = app_.textExportSettings();
  textExport.format = format, textExport.encoding = encoding, textExport.lineEnding = lineEnding;
}

int Vey_appCollections::openEffectChooser(U_symbol* context, const U_val& filter) {
  return app_.openEffectChooser(context, filter);
}

void Vey_appCollections::effectChooserCollectionChanged(int32_t id) { app_.effectChooserCollectionChanged(id); }
