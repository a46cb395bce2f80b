// K_table: life, template, bindings and store, the update pipeline (filter,
// rows, extension and assembly forms), the sort state and the filter text
// indexes.
#include "k/table/k_table.h"

#include <cstring>

#include "k/table/k_linked_rows.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_function_map.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A filter text index holds 16-bit offsets: a column text is cut at this
// many units, and a column that would take the index past 65,535 units is
// left empty, so that no offset wraps.
constexpr uint32_t kMaxColumnTextUnits = 1024;
constexpr uint32_t kMaxIndexUnits = 65535;

// Takes over the caller's reference to the new array. The old array is released first, so the new
// one must not be the held array itself.
void replaceArray(U_array** holder, U_array* with) {
  U::releaseArray(holder);
  *holder = with;
}

// Searches the nested lists of the form itself; a symbol that is used only inside a function the
// form calls is not found.
bool formMentions(const U_val& form, U_symbol* symbol) {
  return form.isArray() && form.getArrayZ()->containsDeep(U_val(symbol));
}

// [tableFilterTextIndexes]: the filter text indexes of the table the
// function was defined for.
void tableFilterTextIndexesFunction(U_array*, const U_val& config, U_evaluator* ev) {
  // The config value is the plain table pointer given in the constructor; without one the script
  // gets an undefined value.
  auto* table = static_cast<K_table*>(config.isPointer() ? config.u_.ptr : nullptr);
  ev->setValue(table ? table->filterTextIndexes() : U_val());
}

}  // namespace

// ---- Life ----------------------------------------------------------------------

K_table::K_table(U_array* commandQueue) : commandQueue_(commandQueue) {
  ownRowStore_ = new K_rowStoreApi();
  rowStore_ = ownRowStore_;
  evaluator_ = new U_evaluator();
  evaluator_->definePlatformFunctions();
  // The pointer is not counted. It stays valid because the table owns this evaluator and lets go
  // of it in its destructor.
  evaluator_->defineFunctionWithConfig(S::tableFilterTextIndexes.get(), tableFilterTextIndexesFunction, true,
                                       U_val(static_cast<void*>(this)));
  filterPhrase_ = U_array::newEmptyString();
  rowFilter_ = new U_array;
  sortReversals_ = new U_array;
  sortCompareFuncNames_ = new U_array;
  filterTextIndexes_ = new U_array;
  columnNameTable_ = new U_map;
  hiddenColumns_ = new U_array;
  isButtonsOverrides_ = new U_array;
  userColumnWidths_ = new U_array;
  userColumnOrder_ = new U_array;
  scriptObject_ = U_map::newObjectMap(S::table.get(), this, &interfaces_);
}

void K_table::release() {
  if (--refCount_ == 0) delete this;
}

// The order matters: the evaluator's variables and the store go while the table's arrays still
// exist, and the script object loses its pointer before it is released, so that scripts still
// holding the map cannot reach a deleted table.
K_table::~K_table() {
  // The forms' variables may hold arrays that reach the table.
  for (U_symbol* s : {S::table_.get(), S::filter_.get(), S::orderedKeys_.get(), S::sortProperties_.get(),
                      S::sortReversals_.get(), S::sortCompareFunctions_.get()})
    evaluator_->setVariable(s, U_val(), false);
  U::releaseMap(&tableBindings_);
  // Only an outside store was retained by setRowStore; the table's own store carries just its
  // creation reference, released on the next line.
  if (rowStore_ != ownRowStore_) rowStore_->release();
  ownRowStore_->release();
  rowStore_ = ownRowStore_ = nullptr;
  U_map::setObjectPointer(scriptObject_, nullptr);
  U::releaseMap(&scriptObject_);
  evaluator_->release();
  evaluator_ = nullptr;
  storeRows_ = U_val();
  uiSoundPlayer_ = U_val();
  consolidationColumns_ = U_val();
  for (U_array** a : {&filterPhrase_,          &rowFilter_,
                      &filterEditGroup_,       &sortProperties_,
                      &sortReversals_,         &sortCompareFuncNames_,
                      &sortCompareFunctions_,  &filterTextIndexes_,
                      &columnNames_,           &columnKeys_,
                      &templateVisible_,       &columnEditable_,
                      &templateIsButtons_,     &templateWidths_,
                      &formatFuncNames_,       &filterTextFuncNames_,
                      &editableTextFuncNames_, &readFuncNames_,
                      &compareFuncNames_,      &selectorColumnKeys_,
                      &selectorColumnIndexes_, &columnShown_,
                      &columnIsButtons_,       &columnWidths_,
                      &columnOrderPos_,        &orderedColumns_,
                      &columnAssembledPos_,    &assembledColumns_,
                      &hiddenColumns_,         &isButtonsOverrides_,
                      &userColumnWidths_,      &userColumnOrder_,
                      &assembledRows_})
    U::releaseArray(a);
  U::releaseMap(&tableTemplate_);
  U::releaseMap(&translationTable_);
  U::releaseMap(&columnNameTable_);
}

U_val K_table::newTableValue() {
  auto* table = new K_table();
  // The map takes over the creator's reference.
  return U_val(false, U_map::newObjectMap(S::table.get(), table, &table->interfaces_));
}

U_val K_table::newScriptObject() {
  // The new map gives back a reference when it goes, as in newTableValue, so the table has to be
  // retained once for it.
  retain();
  return U_val(false, U_map::newObjectMap(S::table.get(), this, &interfaces_));
}

// ---- Template, translation, bindings, store -----------------------------

void K_table::setTableTemplate(U_map* tableTemplate) {
  U::releaseMap(&tableTemplate_);
  // A deep copy, so later edits of the caller's map do not reach the table. The flags below are
  // worked out from this copy and hold until the next template.
  tableTemplate_ = tableTemplate ? tableTemplate->newCloneDeep() : nullptr;
  assemblyUsesFilterTexts_ = hasAssemblyForm_ = extensionUsesSort_ = assemblyUsesSort_ = false;
  if (tableTemplate_) {
    U_val extension = tableTemplate_->valAtKey(S::extensionForm.get());
    extensionUsesSort_ = formMentions(extension, S::sortProperties_.get());
    U_val assembly = tableTemplate_->valAtKey(S::assemblyForm.get());
    if (assembly.isArray()) {
      hasAssemblyForm_ = true;
      assemblyUsesSort_ = formMentions(assembly, S::sortProperties_.get());
      assemblyUsesFilterTexts_ = formMentions(assembly, S::tableFilterTextIndexes.get());
    }
  }
  // Set before the initial sort is applied below, because setSort calls updateTemplate to get the
  // new column keys and compare functions.
  rowsStale_ = templateStale_ = true;
  if (!columnsInitialised_) columnsStale_ = columnsInitialised_ = true;
  // The initial sort and phrase are applied here on the first call only, so that setting a
  // template again does not in itself throw away the current phrase.
  if (!initialSortApplied_) {
    initialSortApplied_ = true;
    setSortToTemplateInitialSort();
  }
  if (!initialFilterApplied_) {
    initialFilterApplied_ = true;
    setFilterPhraseToTemplateInitial();
  }
}

void K_table::setTranslationTable(U_map* translationTable) {
  U::releaseMap(&translationTable_);
  translationTable_ = translationTable ? translationTable->newClone() : nullptr;
  columnNamesStale_ = displayStale_ = columnOfFoldedNameStale_ = true;
}

void K_table::setTableBindings(U_map* bindings) {
  U::releaseMap(&tableBindings_);
  // The bindings are only noted here; updateRows puts them into the evaluator just before the
  // extension form runs.
  tableBindings_ = bindings ? bindings->newClone() : nullptr;
  bindingsPending_ = true;
}

int K_table::setRowStore(K_rowStoreApi* store) {
  if (!store) store = ownRowStore_;
  if (store != rowStore_) {
    // The new store is retained before the old one is released. The table's own store is left out
    // of both, as it lives as long as the table.
    if (store != ownRowStore_) store->retain();
    if (rowStore_ != ownRowStore_) rowStore_->release();
    rowStore_ = store;
  }
  // Change counts start at 0 and differ from store to store, so two stores may show the same
  // count. The value -1 makes updateRows take the new store's rows whatever its count is.
  seenDataChangeCount_ = -1;
  return Ok;
}

int K_table::replaceRows(U_array* rows) {
  K_tableChangeScope scope(this);
  int before = rowStore_->numUndoSteps();
  // removeRows shortens the store's live array, so it is given a clone to work through.
  U_array* all = rowStore_->rows()->newClone();
  rowStore_->removeRows(all);
  U::releaseArray(&all);
  if (rows) rowStore_->addRows(nullptr, rows);
  // Removing and adding push one undo record each. With rows given, pushed is 2 and the two are
  // merged, so one undo brings the old rows back; with null rows there is just the removal and
  // nothing to merge.
  int pushed = rowStore_->numUndoSteps() - before;
  if (pushed > 1) rowStore_->combineUndoSteps(uint32_t(pushed));
  // addRows leaves its rows selected, while replaced content is to start without a selection.
  rowStore_->unselectAllRows();
  return Ok;
}

int K_table::addRows(U_array* rows, U_val* out) {
  rowStore_->addRows(out, rows);
  leaveBox();
  input_.setInteractionMode(0);
  return Ok;
}

void K_table::setName(const char16_t* name) {
  uint32_t n = 0;
  // At most 99 units are copied and a terminating zero follows, so tableName_ needs room for 100.
  // A name of 120 units keeps its first 99; a null name becomes empty.
  for (; name && name[n] && n < 99; ++n) tableName_[n] = name[n];
  tableName_[n] = 0;
}

// ---- Rows --------------------------------------------------------------------

U_array* K_table::assembledRows() {
  update();
  // The array is borrowed. When nothing filters or assembles, the linked store rows themselves are
  // handed out, without a second copy.
  return rowsAssembled_ ? assembledRows_ : storeRowsArray();
}

int K_table::assembledRowsAndCount(U_array** rows, int* count) {
  // The rows are asked for before the count is read, because update may rebuild them and move
  // assemblyCount_.
  U_array* shown = assembledRows();
  if (rows) *rows = shown;
  if (count) *count = assemblyCount_;
  return Ok;
}

U_array* K_table::storeRows() {
  updateRows();
  return storeRowsArray();
}

int K_table::findAssembledRowWithSid(int32_t sid, uint32_t* out) {
  // The sid -1 stands for no row and is refused before the rows are brought up to date.
  if (sid == -1) return 1;
  U_array* rows = assembledRows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    bool has = false;
    U_map* row = rows->mapAtIndexZ(i);
    // A synthetic row is found under the sid of each of its originals: a shown row that covers
    // sids 4 and 7 answers to both. The index is the row's place in the assembled rows.
    if (row && K_rowStoreApi::rowHasSid(row, sid, &has) == Ok && has) {
      if (out) *out = i;
      return Ok;
    }
  }
  return 1;
}

U_map* K_table::firstSelectedStoreRow() {
  // Reads the store's own rows in store order, not the linked copies, so a selected row is found
  // even when the filter hides it.
  U_array* rows = rowStore_->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (row && row->valAtKey(S::k_localSelected.get()).isTruthy()) return row;
  }
  return nullptr;
}

int K_table::numSelectedAssembledRows() {
  U_array* rows = assembledRows();
  int n = 0;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    // A synthetic row counts once as soon as one of its originals is selected, so this number can
    // differ from the store's count of selected rows.
    if (row && K_rowStoreApi::isRowSelected(row)) ++n;
  }
  return n;
}

// ---- Update pipeline ---------------------------------------------------------

void K_table::sendEvent(const U_val& event, U_val* answer) {
  // Without a handler the answer stays as the caller set it; update relies on this to read an
  // unanswered question as false.
  if (!callbackHandler_) return;
  U_val out;
  callbackHandler_->handleCallback(&out, tableId_, S::table.get(), event);
  if (answer) *answer = out;
}

void K_table::update() {
  // The filter comes before the rows: a phrase may carry a sort, and setSort marks the rows stale
  // when the extension form uses it. The other way round the rows would be derived with the old
  // sort.
  updateFilter();
  updateRows();
  bool clauses = rowFilter_ && K_filter::hasClauses(rowFilter_);
  bool assembled = clauses;
  if (hasAssemblyForm_) {
    assembled = true;
    // The handler may say that the assembly form would do nothing just now; the table then
    // assembles only if the filter has clauses. This is asked on every update, as the answer may
    // change without anything here being stale.
    if (callbackHandler_) {
      U_val vacuous;
      sendEvent(U_val(S::assemblyFormIsVacuous.get()), &vacuous);
      if (vacuous.isTruthy()) assembled = clauses;
    }
  }
  // Switching between assembled rows and plain store rows changes what is shown even when the rows
  // and filter did not move.
  if (assembled != rowsAssembled_) {
    rowsAssembled_ = assembled;
    assemblyStale_ = true;
  }
  if (!assemblyStale_) return;
  if (assembled) {
    // The filter and the assembly form work in place on this clone, so storeRows_ stays whole for
    // the next assembly with another phrase. The member owns the array; the local name only
    // borrows it.
    U_array* rows = storeRowsArray() ? storeRowsArray()->newClone() : new U_array;
    replaceArray(&assembledRows_, rows);
    if (filterNeedsTexts_ || assemblyUsesFilterTexts_) updateFilterTextIndexes();
    if (rowFilter_ && rowFilter_->length() > 0) {
      // Text index i belongs to store row i, so the indexes are passed on only if there are as
      // many of them as rows and the filter reads texts.
      bool parallel = filterTextIndexes_ && filterTextIndexes_->length() == rows->length();
      K_filter::keepRowsPassingFilter(rows, rowFilter_, filterNeedsTexts_ && parallel ? filterTextIndexes_ : nullptr);
    }
    U_val form = tableTemplate_ ? tableTemplate_->valAtKey(S::assemblyForm.get()) : U_val();
    // The form's result is not used: what counts is what it does to the array bound to table_. It
    // gets the rows that passed the filter.
    if (form.isDefined()) {
      evaluator_->setVariable(S::table_.get(), U_val(rows), false);
      evaluator_->setVariable(S::filter_.get(), U_val(rowFilter_), false);
      evaluator_->setVariable(S::orderedKeys_.get(), U_val(columnKeys_), false);
      if (assemblyUsesSort_) bindSortVariables();
      U_val result;
      U_val error;
      evaluator_->evaluateReportingError(&result, form, &error);
    }
  } else {
    U::releaseArray(&assembledRows_);
  }
  displayStale_ = true;
  assemblyStale_ = false;
  // Moves with each rebuild, so a caller that keeps the count from assembledRowsAndCount can tell
  // whether the rows were assembled again.
  ++assemblyCount_;
}

void K_table::updateRows() {
  // A selection change alone does not move this count and so does not derive the rows again. The
  // array test covers the first run.
  int32_t c = rowStore_->dataChangeCount();
  if (c != seenDataChangeCount_ || !storeRows_.isArray()) {
    seenDataChangeCount_ = c;
    rowsStale_ = true;
  }
  // Pending bindings have to be in the evaluator before the extension form reads them, and new
  // values make rows derived with the old ones stale.
  if (bindingsPending_) {
    applyBindings();
    bindingsPending_ = false;
    rowsStale_ = true;
  }
  if (!rowsStale_) return;
  if (callbackHandler_) sendEvent(U_val(S::testAndUpdateEvaluatorBindingDependencies.get()));
  // The extension derives its columns, and sorts, on fresh linked copies of
  // the stored rows: what is shown, printed or exported never writes into
  // the show's rows or their order, and each derivation starts from the
  // rows' own values. A store without a rows array has none to copy.
  U_array* stored = rowStore_->rows();
  storeRows_ = stored ? U_val(false, K_linkedRows::newCopies(stored)) : U_val();
  U_val form = tableTemplate_ ? tableTemplate_->valAtKey(S::extensionForm.get()) : U_val();
  // As with the assembly form, the work is done on the array bound to table_ and the result is not
  // used.
  if (form.isDefined()) {
    evaluator_->setVariable(S::table_.get(), storeRows_, false);
    if (extensionUsesSort_) bindSortVariables();
    U_val result;
    U_val error;
    evaluator_->evaluateReportingError(&result, form, &error);
  }
  rowsStale_ = false;
  // What is built from these rows goes stale with them: the text indexes run parallel to them, and
  // the assembly starts from a clone of them.
  filterTextIndexesStale_ = assemblyStale_ = true;
}

void K_table::applyBindings() {
  if (!tableBindings_) return;
  for (U_mapIterator it = tableBindings_->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    // Symbols are set and none is cleared: a variable from an earlier bindings map keeps its value
    // when the new map does not name it. Keys that are not symbols are passed over.
    if (key.isSymbol()) evaluator_->setVariable(key.getSymbolZ(), it.getValue(), false);
  }
}

void K_table::updateFilter() {
  // Reading the phrase needs the column keys and the table of column names, so both are brought up
  // to date before the phrase is looked at.
  updateTemplate();
  updateColumnNameTable();
  if (!filterPhraseStale_) return;
  U_array *rowFilter = nullptr, *editGroup = nullptr, *keys = nullptr, *reversals = nullptr;
  K_filter::formattedRowFilter(&rowFilter, &editGroup, &keys, &reversals, filterPhrase_->stringBuffer(), columnKeys_,
                               columnNameTable_, this, true);
  replaceArray(&rowFilter_, rowFilter ? rowFilter : new U_array);
  // An empty group is kept as null, which is how filterEditGroup knows to answer 1.
  if (editGroup && editGroup->length() == 0) U::releaseArray(&editGroup);
  replaceArray(&filterEditGroup_, editGroup);
  if (keys && keys->length() > 0) {
    // The sid goes last as a tie-breaker, so rows equal in the phrase's keys still have a fixed
    // order. The flags are padded to match: keys [a b] with flags [true] become [a b sid] with
    // [true false false].
    keys->pushSymbol(S::sid.get());
    if (!reversals) reversals = new U_array;
    while (reversals->length() + 1 < keys->length()) reversals->pushBool(false);
    reversals->pushBool(false);
    setSort(keys, reversals);
  } else {
    // A changed phrase without a sort of its own goes back to the template's sort, replacing one
    // set through setSort before.
    setSortToTemplateInitialSort();
  }
  U::releaseArray(&keys);
  U::releaseArray(&reversals);
  filterNeedsTexts_ = K_filter::rowFilterUsesRowTexts(rowFilter_);
  filterPhraseStale_ = false;
}

// ---- Filter and sort ---------------------------------------------------------

int K_table::setFilterPhrase(const char16_t* phrase) {
  if (!phrase) return 1;
  if (std::u16string_view(phrase) != std::u16string_view(filterPhrase_->stringBuffer())) {
    filterPhrase_->setWcs(phrase);
    // The phrase is only marked here and read at the next update, so several changes in a row cost
    // one reading. An equal phrase marks nothing.
    filterPhraseStale_ = assemblyStale_ = true;
  }
  return Ok;
}

const char16_t* K_table::filterPhrase() const { return filterPhrase_->stringBuffer(); }

void K_table::setFilterPhraseToTemplateInitial() {
  const char16_t* phrase = tableTemplate_ ? tableTemplate_->wcsAtKey(S::initialFilterPhrase.get()) : nullptr;
  // A template without an initial phrase leaves the present one as it is.
  if (!phrase) return;
  filterPhrase_->setWcs(phrase);
  filterPhraseStale_ = assemblyStale_ = true;
}

U_array* K_table::rowFilter() {
  updateFilter();
  return rowFilter_;
}

int K_table::filterEditGroup(U_array** out) {
  updateFilter();
  if (!filterEditGroup_) return 1;
  if (out) *out = filterEditGroup_;
  return Ok;
}

int K_table::setSort(U_array* keys, U_array* reversals) {
  if (!keys) return 1;
  updateTemplate();
  // The same sort again (as each filter phrase without a sort of its own
  // sets the template's) leaves the sorted rows and their filter texts as
  // they are.
  auto same = [](U_array* a, U_array* b) { return a && b && U_val::equalDeep(U_val(a), U_val(b)); };
  bool changed = !same(sortProperties_, keys);
  // The keys and flags are cloned, so the caller keeps its arrays and releases them itself, as
  // updateFilter does. Null reversals mean false for every key.
  replaceArray(&sortProperties_, keys->newClone());
  U_array* flags = reversals ? reversals->newClone() : new U_array;
  if (!reversals)
    for (uint32_t i = 0; i < keys->length(); ++i) flags->pushBool(false);
  changed = changed || !same(sortReversals_, flags);
  replaceArray(&sortReversals_, flags);
  U_array* names = new U_array;
  for (uint32_t k = 0; k < keys->length(); ++k) {
    U_val key = keys->valAtIndex(k);
    // A key that is no column, such as the sid added by updateFilter, is compared with the general
    // compare function.
    U_symbol* name = S::compare.get();
    for (uint32_t i = 0; columnKeys_ && i < columnKeys_->length(); ++i)
      if (U_val::equalShallow(columnKeys_->valAtIndex(i), key)) {
        name = compareFuncNames_->symbolAtIndexZ(i);
        break;
      }
    names->pushSymbol(name);
  }
  // The names count as well: the same keys after a new template may have other compare functions,
  // and the rows then need sorting again.
  changed = changed || !same(sortCompareFuncNames_, names);
  replaceArray(&sortCompareFuncNames_, names);
  if (!changed) return Ok;
  // Only the stage whose form mentions the sort is redone. With neither form using it, the new
  // sort is kept but no rows are rebuilt.
  if (assemblyUsesSort_) assemblyStale_ = true;
  if (extensionUsesSort_) rowsStale_ = true;
  return Ok;
}

int K_table::setSortPair(const U_val& pair) {
  U_array* a = pair.isArray() ? pair.getArrayZ() : nullptr;
  U_array* keys = a ? a->arrayAtIndexZ(0) : nullptr;
  // The pair is [keys reversals], as newSortPair gives it; without keys the present sort stays.
  if (!keys) return 1;
  return setSort(keys, a->arrayAtIndexZ(1));
}

void K_table::setSortToTemplateInitialSort() {
  if (!tableTemplate_) return;
  U_array* initial = tableTemplate_->arrayAtKey(S::initialSort.get());
  U_array* keys = initial ? initial->arrayAtIndexZ(0) : nullptr;
  if (keys) setSort(keys, initial->arrayAtIndexZ(1));
}

U_val K_table::newSortPair() {
  // Both lists are clones the caller may change freely; a table without a sort gives two empty
  // lists.
  return U_val::newArray({sortProperties_ ? U_val(false, sortProperties_->newClone()) : U_val::newArray(),
                          sortReversals_ ? U_val(false, sortReversals_->newClone()) : U_val::newArray()});
}

void K_table::bindSortVariables() {
  evaluator_->setVariable(S::sortProperties_.get(), U_val(sortProperties_), false);
  evaluator_->setVariable(S::sortReversals_.get(), U_val(sortReversals_), false);
  if (!sortCompareFuncNames_) return;
  U_array* functions = new U_array;
  for (uint32_t i = 0; i < sortCompareFuncNames_->length(); ++i) {
    U_symbol* name = sortCompareFuncNames_->symbolAtIndexZ(i);
    const U_val* f = name ? evaluator_->boundValue(name) : nullptr;
    // Function i compares the values of sort key i, so the list is bound whole or not at all: one
    // name without a function leaves the earlier list and variable in place.
    if (!f || !f->isMap() || !U::isFunctionMap(f->getMapZ())) {
      U::releaseArray(&functions);
      return;
    }
    functions->push(*f);
  }
  replaceArray(&sortCompareFunctions_, functions);
  evaluator_->setVariable(S::sortCompareFunctions_.get(), U_val(functions), false);
}

// ---- Filter text indexes -------------------------------------------------------

U_val K_table::filterTextIndexes() {
  updateFilterTextIndexes();
  return U_val(filterTextIndexes_);
}

// Appends the column's filter text of the row, cut to keep the index within
// its 16-bit offsets.
void K_table::appendIndexText(U_array* index, U_map* row, uint32_t column) {
  U_val key = columnKeys_->valAtIndex(column);
  U_symbol* function = filterTextFuncNames_->symbolAtIndexZ(column);
  // A column without a text function adds nothing; updateFilterTextIndexes has already written its
  // offset, so the later columns keep their places.
  if (key.isUndefined() || !row || !function || function == S::none.get()) return;
  U_val value = row->valAtKey(key);
  if (value.isUndefined()) return;
  U_val text;
  // When the column's function fails, the value's display text is indexed in its place.
  if (callColumnFunction(function, value, U_val(row), true, &text) != Ok) text = displayTextOf(value);
  U_array* joined = U_array::newEmptyString();
  // A list of texts is joined with tabs: the parts a and b become a, tab, b. A part without text
  // still gets its tab.
  if (text.isArray() && !text.getArrayZ()->isString()) {
    U_array* parts = text.getArrayZ();
    for (uint32_t i = 0; i < parts->length(); ++i) {
      const char16_t* part = parts->valAtIndex(i).getWcsPermissive();
      if (i) joined->appendWchar(u'\t');
      if (part) joined->appendWcs(part);
    }
  } else if (const char16_t* t = text.getWcsPermissive()) {
    joined->appendWcs(t);
  }
  // Lower-cased column by column, so that the offsets stay where they are.
  joined->stringToLowerCaseUnicode();
  if (joined->stringLength() > kMaxColumnTextUnits) joined->truncateString(kMaxColumnTextUnits);  // whole characters
  // A column that does not fit is left out whole, and a shorter one after it may still fit.
  if (index->stringLength() + joined->stringLength() <= kMaxIndexUnits) index->appendWcs(joined->stringBuffer());
  U::releaseArray(&joined);
}

void K_table::updateFilterTextIndexes() {
  updateRows();
  updateFilter();
  if (!filterTextIndexesStale_) return;
  if (callbackHandler_) sendEvent(U_val(S::beginningTextIndexUpdate.get()));
  U_array* indexes = new U_array;
  U_array* rows = storeRowsArray();
  const uint32_t n = templateVisible_ ? templateVisible_->length() : 0;
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_map* row = rows->mapAtIndexZ(r);
    U_array* index = U_array::newEmptyString();
    // The head of each index is the column count n, the place n + 2 where the texts begin, and one
    // offset per column. For n = 2 and the texts red and 10 it is 2, 4, 4, 9: red starts at 4,
    // ends at 7, and two separator units follow.
    for (uint32_t i = 0; i < n + 2; ++i) index->appendWchar(u'?');
    char16_t* units = index->stringBuffer();
    units[0] = char16_t(n);
    units[1] = char16_t(n + 2);
    for (uint32_t j = 0; j < n; ++j) {
      // Tab and 0x7f together part two columns, while a tab alone parts the texts within one. The
      // limit applies here too, so that the offset written next still fits 16 bits.
      if (j > 0 && index->stringLength() + 2 <= kMaxIndexUnits) {
        index->appendWchar(u'\t');
        index->appendWchar(u'\x7f');
      }
      // The buffer is fetched anew because appending may have moved it.
      index->stringBuffer()[2 + j] = char16_t(index->stringLength());
      appendIndexText(index, row, j);
    }
    // A null row gets an index as well, with empty columns, so that indexes and rows stay
    // parallel.
    indexes->pushArray(index);
    U::releaseArray(&index);
  }
  replaceArray(&filterTextIndexes_, indexes);
  // Cleared before the closing event, so a handler that asks for the indexes then gets these and
  // starts no second build while the rows are unchanged.
  filterTextIndexesStale_ = false;
  if (callbackHandler_) sendEvent(U_val(S::endingTextIndexUpdate.get()));
}
