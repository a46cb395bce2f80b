// The effect collection's life, titles, pathname and name, saved state, the
// bindings its table assembles with, and the stock-location quantities of a
// network inventory. Change batches and reports are in
// vey_collection_changes.cpp.
#include "app/collections/vey_effect_collection.h"

#include "app/session/columns/vey_session_columns.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_table_templates.h"
#include "k/files/k_file.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_char.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Each counter holds the id the next collection of its kind will take: the constructor uses the
// value and then adds one. From a start of 4, the first effects file becomes 4 and the second 5.
// The increments take no lock, so collections must be created on the UI thread.
int32_t gNextEffectsFileId = Vey_auxParts::kFirstEffectsFileId;
int32_t gNextNetworkInventoryId = Vey_auxParts::kFirstNetworkInventoryId;
int32_t gNextSerial = 0;

// A new text of the translated text (the text itself without a table).
std::u16string localized(Vey_appApi* app, const char16_t* text) {
  // newLocalized hands over an array that has to be released here. The string copies its buffer
  // first, so the result does not depend on the array. If there is no application or no buffer,
  // the text comes back as written, with its leading "||".
  U_array* translated = app ? app->newLocalized(text) : nullptr;
  std::u16string out = translated && translated->stringBuffer() ? translated->stringBuffer() : text;
  if (translated) U_array::release(translated);
  return out;
}

// The last component of a pathname (either separator).
std::u16string lastComponent(const std::u16string& path) {
  // "shows/may/a.txt" gives "a.txt". A path without a separator is returned whole, and one that
  // ends in a separator gives an empty text.
  size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Reads one number of a [qoh available] pair. A null pair, an index past its end and a value that
// is not a number all count as 0, so the summing code can add without checking first.
double realAt(U_array* pair, uint32_t index) {
  double d = 0;
  if (!pair || index >= pair->length() || pair->valAtIndex(index).doublePermissive(&d) != Ok) return 0;
  return d;
}

}  // namespace

// Only looks at the counter; the id is taken when a collection is constructed.
int32_t Vey_effectCollection::nextIdOfKind(int kind) {
  if (kind == KindEffectsFile) return gNextEffectsFileId;
  if (kind == KindNetworkInventory) return gNextNetworkInventoryId;
  return 0;
}

// Other kinds are ignored and the value is not checked. It has to lie in the kind's id range,
// because title() chooses its wording by that range, and a value below ids already taken would
// hand those ids out again.
void Vey_effectCollection::setNextIdOfKind(int kind, int32_t next) {
  if (kind == KindEffectsFile) gNextEffectsFileId = next;
  if (kind == KindNetworkInventory) gNextNetworkInventoryId = next;
}

int32_t Vey_effectCollection::nextSerial() { return gNextSerial; }

// The steps depend on each other. The session is given dataMap_ as its state map, so the map must
// be filled before the session is made, and the bindings ask the session for its consolidation
// box, so they come after it.
Vey_effectCollection::Vey_effectCollection(Vey_appApi* app, int kind, bool ownIdIsActive, int32_t activeId,
                                           U_array* hiddenColumns) {
  // 1. Kind, flags, serial and id; the application and its platform.
  kind_ = kind;
  // Serials run through all kinds together, while ids are numbered per kind. The two built-in
  // collections have fixed ids and use up no counter.
  serial_ = gNextSerial++;
  switch (kind) {
    case KindGenericEffects: id_ = kGenericEffectsId; break;
    case KindMyEffects: id_ = kMyEffectsId; break;
    case KindNetworkInventory: id_ = gNextNetworkInventoryId++; break;
    case KindEffectsFile: id_ = gNextEffectsFileId++; break;
    default: id_ = 0; break;
  }
  app_ = app;
  platform_ = app ? app->platform() : nullptr;
  selectedLocations_ = new U_map();

  // 2. The change counts and the data map with its history and part numbers.
  changeCounts_ = new U_map();
  // This map is shared state: the session receives it as its state map, and partNumberMap() reads
  // the part numbers back out of it. The collection keeps a raw pointer, which the destructor
  // releases.
  dataMap_ = new U_map();
  dataMap_->setAtKey(S::undoStack.get(), U_val::newArray());
  dataMap_->setAtKey(S::redoStack.get(), U_val::newArray());
  dataMap_->setAtKey(S::undoState.get(), U_val(S::doingForTheFirstTime.get()));
  // Row sids are handed out from this value, starting at 1. replacePart in the part commands uses
  // -1 for a row that has no sid.
  dataMap_->setAtKey(S::nextSid.get(), U_val(1));
  dataMap_->setAtKey(S::partNumbers.get(), U_val::newMap());

  // 3. The parts-table session, owned by this collection.
  Vey_editSessionParams params;
  params.app = app;
  params.partsCollection = static_cast<Vey_auxParts*>(this);
  params.partsSource = id_;
  params.stateMap = dataMap_;
  params.kind = Vey_tables::KindParts;
  params.rowsKey = S::auxParts.get();
  params.selectionCountKey = S::numSelectedAuxParts.get();
  // The same key under which the empty map was stored above, so the session's key index and
  // partNumberMap() are one map.
  params.keyIndexMapKey = S::partNumbers.get();
  params.keyProperty = S::partNumber.get();
  // The window state is read once here; refreshView passes the current state on again later.
  params.detached = app && app->isWindowTypeDetached(S::parts.get());
  params.appWindowType = app ? app->appWindowType() : nullptr;
  params.byteArgument = 1;
  // partsSource above is this collection's own id in both cases; this argument is the id treated
  // as active. A new collection 5 made while 2 is active passes 5 with ownIdIsActive and 2 without
  // it.
  params.partsSourceArgument = ownIdIsActive ? id_ : activeId;
  session_ = Vey_sessionFace::newSession(params);

  // 4. and 5. The script basis, then the bindings.
  scriptBasisRows_ = U_val::newArray();
  quotaParts_ = U_val::newMap();
  // Needs the session and both script basis values in place, since it reads all of them into the
  // bindings map.
  rebuildBindings();

  // 6. The hidden columns, and the whole table marked for rebuilding.
  if (hiddenColumns) session_->columns().setHiddenColumnsAndWidths(hiddenColumns, nullptr);
  session_->table()->invalidate(0, true, false);
}

Vey_effectCollection::~Vey_effectCollection() {
  // The session goes first because it was given dataMap_ and a pointer to this collection; both
  // must still be whole while it shuts down.
  session_.reset();
  U::releaseMap(&dataMap_);
  U::releaseMap(&changeCounts_);
  U::releaseMap(&selectedLocations_);
  collectedQuantities_ = U_val();
  locationQuantities_ = U_val();
  scriptBasisRows_ = U_val();
  quotaParts_ = U_val();
}

// ---- Vey_auxParts ----------------------------------------------------------------------

Vey_editSessionApi* Vey_effectCollection::editSession() { return session_.get(); }

bool Vey_effectCollection::hasUnsavedChanges() { return session_->hasUnsavedChanges(); }

// The id alone decides the wording. For an id outside the known ones the buffer is left untouched,
// so callers put a terminator in it beforehand. The capitalised flag affects only the two built-in
// collections.
void Vey_effectCollection::title(char16_t* buffer, size_t capacity, bool capitalised) {
  if (!buffer || capacity == 0) return;
  std::u16string text;
  bool known = true;
  if (id_ == kMyEffectsId) {
    text = localized(app_, capitalised ? u"||My Effects" : u"||My effects");
  } else if (id_ == kGenericEffectsId) {
    text = localized(app_, capitalised ? u"||Generic Effects" : u"||Generic effects");
  } else if (id_ >= kFirstEffectsFileId && id_ <= kLastEffectsFileId) {
    text = hasPathname_ ? lastComponent(pathname_) : localized(app_, u"||Unnamed effects file");
  } else if (id_ >= kFirstNetworkInventoryId && id_ <= kLastNetworkInventoryId) {
    text = name_ ? std::u16string(name_->name_) : localized(app_, u"||Unnamed network inventory");
  } else {
    known = false;
  }
  if (!known) return;
  // Cuts the text to fit and keeps one unit for the terminator: "alpha.txt" with a capacity of 5
  // becomes "alph".
  size_t n = std::min(text.size(), capacity - 1);
  text.copy(buffer, n);
  buffer[n] = 0;
}

int Vey_effectCollection::updateWindowContent(K_domApi* document) { return session_->updateWindowContent(document); }

void Vey_effectCollection::refreshView() {
  // The session's window is shown in the app window, or in the parts
  // window of its own, while this collection is the active one.
  if (app_)
    session_->attachWindow(app_->isWindowTypeDetached(S::parts.get()), app_->appWindowType(), true,
                           app_->activePartsCollectionId());
  // Runs without an application too. When there is one, the window has been attached above, so the
  // selector and the window are refreshed for the current placement.
  session_->updateCollectionSelector();
  session_->refreshWindow();
}

void Vey_effectCollection::setTranslationTable(U_map* table) { session_->table()->setTranslationTable(table); }

int Vey_effectCollection::loadRows(U_array* rows) {
  if (!rows) return 1;
  int status = 1;
  {
    // The batch keeps the loaded rows from being reported as edits. The inner block closes it
    // before the undo history and the modified flag are reset below.
    ChangeBatch batch(this);
    status = session_->addRows(rows, false);
  }
  // Loading is not an edit: the user must not be able to undo it, and the rows count as saved.
  session_->table()->rowStore()->clearUndoStack();
  session_->setModified(false);
  unsavedNoticed_ = false;
  return status;
}

// Borrowed from the data map; callers must not release it.
U_map* Vey_effectCollection::partNumberMap() { return dataMap_ ? dataMap_->mapAtKey(S::partNumbers.get()) : nullptr; }

int Vey_effectCollection::dataChangeCount() { return session_->dataChangeCount(); }

void Vey_effectCollection::clearSelection() { session_->unselectAll(); }

// ---- Titles and names ------------------------------------------------------------------

U_val Vey_effectCollection::newTitleWithUnsavedMark(bool capitalised, bool withMark) {
  char16_t buffer[1000];
  // title() may write nothing, and the text is read from the buffer right after, so it has to
  // start out terminated.
  buffer[0] = 0;
  title(buffer, 1000, capitalised);
  std::u16string text = buffer;
  if (withMark && hasUnsavedChanges()) text += u" *";
  return U_val::newText(text.c_str());
}

// Looks at the pathname and name only. My effects without either counts as untitled, even though
// title() has a fixed text for it.
bool Vey_effectCollection::isUntitled() const { return !hasPathname_ && !name_; }

U_val Vey_effectCollection::pathnameOrName() const {
  if (hasPathname_) return U_val::newText(pathname_.c_str());
  if (name_) return U_val::newText(name_->name_);
  return U_val();
}

int Vey_effectCollection::setPathname(const char16_t* pathname) {
  if (pathname) {
    // The returned buffer is allocated with new[] and belongs to this method. Without a platform
    // no absolute pathname can be made, which ends in 1 like a failed conversion.
    char16_t* absolute = platform_ ? K_pathname::newAbsolutePathname(*platform_, pathname) : nullptr;
    if (!absolute) return 1;
    // Both sides are absolute, so a relative spelling of the pathname already held also counts as
    // the same and causes no redraw.
    bool same = hasPathname_ && pathname_ == absolute;
    if (!same) pathname_ = absolute;
    // Freed before the early return, so both ways out release it.
    delete[] absolute;
    if (same) return Ok;
    hasPathname_ = true;
  } else {
    if (!hasPathname_) return Ok;
    hasPathname_ = false;
    pathname_.clear();
  }
  invalidateWindowsAndMenus();
  return Ok;
}

int Vey_effectCollection::setName(U_symbol* name) {
  // Compares pointers, not texts. A null name removes the current one.
  if (name == name_) return Ok;
  name_ = name;
  invalidateWindowsAndMenus();
  return Ok;
}

// Titles and the unsaved mark depend on the pathname, the name and the saved state. The setters
// call this only after a real change, so repeated calls with the same value cost no redraw.
void Vey_effectCollection::invalidateWindowsAndMenus() {
  if (!app_) return;
  app_->invalidateWindows();
  app_->invalidateMenus();
}

// ---- Saved state -----------------------------------------------------------------------

int Vey_effectCollection::markSaved() {
  // Already saved: neither the flag nor the windows are touched.
  if (!session_->hasUnsavedChanges()) return Ok;
  session_->setModified(false);
  unsavedNoticed_ = false;
  invalidateWindowsAndMenus();
  return Ok;
}

int Vey_effectCollection::replaceRowsAsSaved(U_array* rows) {
  // An empty list is refused before the batch opens, so a failed read cannot wipe the rows.
  if (!rows || rows->length() == 0) return 1;
  int status = 1;
  {
    ChangeBatch batch(this);
    status = session_->addRows(rows, true);
  }
  // The earlier undo steps refer to rows that have just been replaced. markSaved then invalidates
  // windows and menus only if the session still reports unsaved changes.
  session_->table()->rowStore()->clearUndoStack();
  markSaved();
  return status;
}

// The counterpart of markSaved: only the step from saved to modified invalidates the windows, so a
// run of edits does so once.
int Vey_effectCollection::markModified() {
  if (session_->hasUnsavedChanges()) return Ok;
  session_->setModified(true);
  unsavedNoticed_ = false;
  invalidateWindowsAndMenus();
  return Ok;
}

// ---- Bindings ----------------------------------------------------------------------------

U_map* Vey_effectCollection::newConsolidatedRows() {
  // The map returned at the end belongs to the caller; rebuildBindings releases it after passing
  // it on.
  U_evaluator* ev = app_ ? app_->evaluator() : nullptr;
  // Looks up a script function by name. A missing evaluator or function binds an undefined value
  // and does not drop the key, so the order of the keys stays the same.
  auto function = [ev](const U_symbolConstant& name) {
    U_map* f = ev ? ev->lookupMap(name.get()) : nullptr;
    return f ? U_val(f) : U_val();
  };
  U_map* bindings = new U_map();
  bindings->setAtKey(S::consolidateNonScriptRows.get(), function(S::consolidateNonScriptRows));
  bindings->setAtKey(S::partsConsolidationParms_.get(), U_val(session_->consolidationBox()));
  bindings->setAtKey(S::scriptBasisRows_.get(), scriptBasisRows_);
  bindings->setAtKey(S::intrinsicPropertiesPartsMap_.get(), U_val(partNumberMap()));
  bindings->setAtKey(S::perUserSettings_.get(), U_val(app_ ? app_->perUserSettingsMap() : nullptr));
  // May do the summing now and, when no location is selected, mark them all as selected. The key
  // is added only for a defined result.
  U_val collected = collectedQuantities();
  if (collected.isDefined()) bindings->setAtKey(S::collectedLocationQuantitiesMap_.get(), collected);
  bindings->setAtKey(S::quotaPartsMap_.get(), quotaParts_);
  bindings->setAtKey(S::corvelApp_.get(), U_val(app_ ? app_->scriptObjectMap() : nullptr));
  bindings->setAtKey(S::extendParts.get(), function(S::extendParts));
  bindings->setAtKey(S::formatQuoteSymbolLocalized.get(), function(S::formatQuoteSymbolLocalized));
  // The one key here bound to a function of another name: the table asks for formatInsertButton
  // and gets formatInsertButtonSpecial.
  bindings->setAtKey(S::formatInsertButton.get(), function(S::formatInsertButtonSpecial));
  return bindings;
}

// Changes the bindings only. Rows are not rebuilt by this, so each caller also invalidates the
// table afterwards.
void Vey_effectCollection::rebuildBindings() {
  U_map* bindings = newConsolidatedRows();
  session_->setTableBindings(bindings);
  U::releaseMap(&bindings);
}

int Vey_effectCollection::setScriptBasis(U_array* scriptRows, U_map* quotaParts) {
  // Null is stored as undefined, unlike the empty array and map the constructor starts with.
  scriptBasisRows_ = scriptRows ? U_val(scriptRows) : U_val();
  quotaParts_ = quotaParts ? U_val(quotaParts) : U_val();
  rebuildBindings();
  session_->table()->invalidate(0, true, false);
  return Ok;
}

int Vey_effectCollection::reloadRows() {
  // Must come before the rebuild, which would otherwise bind the cached sums again. Code that
  // changes selectedLocations() needs this call for the quantities to follow.
  collectedValid_ = false;
  rebuildBindings();
  session_->table()->invalidate(0, true, false);
  return Ok;
}

int Vey_effectCollection::addPartNumbersTo(U_map* set) {
  U_map* parts = partNumberMap();
  // Only adds to the set, so one set can gather the numbers of several collections in turn.
  if (!set || !parts) return Ok;
  for (U_mapIterator it = parts->begin(); !it.atEnd(); it.next())
    if (it.getValue().isTruthy()) set->setAtKey(it.getKey(), U_val(true));
  return Ok;
}

// ---- Stock locations -------------------------------------------------------------------

int Vey_effectCollection::setLocationQuantities(U_map* locationTables) {
  if (!locationTables) return 1;
  U_LOG(u"CALLING setLocationQuantities()");
  if (locationTables->length() == 0) {
    U_LOG(u"None.");
    return Ok;
  }
  U_LOG(u"Quantities:");
  U_LOG(u"~p", U_val(locationTables));
  // Everything is parsed into a new map that replaces the old one at the end; until then the
  // previous quantities stay in place.
  U_val parsed = U_val::newMap();
  for (U_mapIterator it = locationTables->begin(); !it.atEnd(); it.next()) {
    U_val location = it.getKey();
    const char16_t* text = it.getValue().stringOrArrayStringBuffer();
    // An entry without a symbol key or a text is skipped, and the remaining locations are still
    // read.
    if (!location.isSymbol() || !text) continue;
    U_val rows(false, K_file::newCsvFromText(text, K_file::CsvTab, true));
    U_array* table = rows.isArray() ? rows.getArrayZ() : nullptr;
    U_array* header = table && table->length() > 0 ? table->arrayAtIndexZ(0) : nullptr;
    // The columns are found by their header names, so their order is free: a header of qoh,
    // partNumber, available gives qohColumn 0, numberColumn 1 and availableColumn 2. If a name
    // occurs twice, the last one counts.
    int32_t numberColumn = -1, qohColumn = -1, availableColumn = -1;
    for (uint32_t c = 0; header && c < header->length(); ++c) {
      const char16_t* cell = header->valAtIndex(c).stringOrArrayStringBuffer();
      if (!cell) continue;
      std::u16string name = cell;
      if (name == u"partNumber") numberColumn = int32_t(c);
      if (name == u"qoh") qohColumn = int32_t(c);
      if (name == u"available") availableColumn = int32_t(c);
    }
    // With one of the three columns missing, the whole location is left out. A null or empty table
    // also ends here, because its columns stay at -1, so table can be used below without a check.
    if (numberColumn < 0 || qohColumn < 0 || availableColumn < 0) continue;
    U_val parts = U_val::newMap();
    // Row 0 is the header.
    for (uint32_t r = 1; r < table->length(); ++r) {
      U_array* row = table->arrayAtIndexZ(r);
      if (!row || uint32_t(numberColumn) >= row->length()) continue;
      const char16_t* number = row->valAtIndex(uint32_t(numberColumn)).stringOrArrayStringBuffer();
      if (!number || !number[0]) continue;
      // A missing cell or one that is not a number counts as 0. The row itself stays, so a part
      // with a number but no quantities is stored as [0 0].
      auto cellNumber = [row](int32_t column) {
        double d = 0;
        const char16_t* cell =
            uint32_t(column) < row->length() ? row->valAtIndex(uint32_t(column)).stringOrArrayStringBuffer() : nullptr;
        if (!cell || K_string::readDoubleStrict(&d, cell) != Ok) d = 0;
        return d;
      };
      const double qoh = cellNumber(qohColumn), available = cellNumber(availableColumn);
      // Within one location a repeated part number replaces the earlier row; adding up happens
      // only across locations.
      parts.getMapZ()->setAtKey(U::internSymbol(number), U_val::newArray({U_val(qoh), U_val(available)}));
    }
    parsed.getMapZ()->setAtKey(location, parts);
  }
  // Stored before reloadRows, which collects the sums from it while rebuilding the bindings.
  // Locations not in the new map are gone, though their entries in selectedLocations_ remain.
  locationQuantities_ = parsed;
  reloadRows();
  return Ok;
}

U_val Vey_effectCollection::collectedQuantities() {
  collectLocationQuantities();
  return collectedQuantities_;
}

void Vey_effectCollection::collectLocationQuantities() {
  // The sums are cached until reloadRows marks them stale.
  if (collectedValid_) return;
  collectedQuantities_ = U_val();
  U_map* locations = locationQuantities_.isMap() ? locationQuantities_.getMapZ() : nullptr;
  // The first pass only finds out whether there are locations and whether one of them is selected,
  // so it stops at the first selected one.
  bool anySymbol = false, anySelected = false;
  // The default iterator stands in when there are no locations; the test of locations comes first
  // in the condition, so it is never asked for its end.
  for (U_mapIterator it = locations ? locations->begin() : U_mapIterator(); locations && !it.atEnd(); it.next()) {
    if (!it.getKey().isSymbol()) continue;
    anySymbol = true;
    if (selectedLocations_->valAtKey(it.getKey()).isTruthy()) {
      anySelected = true;
      break;
    }
  }
  // No selection counts every location.
  if (anySymbol && !anySelected)
    for (U_mapIterator it = locations->begin(); !it.atEnd(); it.next())
      if (it.getKey().isSymbol()) selectedLocations_->setAtKey(it.getKey(), U_val(true));
  // Without a location the result stays undefined and the binding is left out. With locations that
  // hold no parts it is an empty map, which is bound.
  if (anySymbol) {
    U_val sums = U_val::newMap();
    // With A holding [5 3] and B holding [2 2] for a part, the result is [7 5] when both are
    // selected and [2 2] when only B is. Selected names that are no longer among the locations add
    // nothing, since the loop runs over the locations.
    for (U_mapIterator it = locations->begin(); !it.atEnd(); it.next()) {
      if (!it.getKey().isSymbol() || !selectedLocations_->valAtKey(it.getKey()).isTruthy()) continue;
      U_map* parts = it.getValue().isMap() ? it.getValue().getMapZ() : nullptr;
      for (U_mapIterator p = parts ? parts->begin() : U_mapIterator(); parts && !p.atEnd(); p.next()) {
        U_array* pair = p.getValue().isArray() ? p.getValue().getArrayZ() : nullptr;
        U_array* sum = sums.getMapZ()->arrayAtKey(p.getKey());
        if (!sum) {
          sums.getMapZ()->setAtKey(p.getKey(), U_val::newArray({U_val(0.0), U_val(0.0)}));
          // Fetched again so that sum is the array held by the map; the two lines below change it
          // in place.
          sum = sums.getMapZ()->arrayAtKey(p.getKey());
        }
        sum->setAtIndex(0, U_val(realAt(sum, 0) + realAt(pair, 0)));
        sum->setAtIndex(1, U_val(realAt(sum, 1) + realAt(pair, 1)));
      }
    }
    collectedQuantities_ = sums;
  }
  // Set for an undefined result too, so a collection without stock does not search again at each
  // call.
  collectedValid_ = true;
}
