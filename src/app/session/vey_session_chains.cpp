// Chains and groups of the script's events: binding the selected events into
// one chain and breaking it, putting them into a group one level below the
// edit group, dissolving and renaming that level, entering a group, and the
// answers about the selection and the consolidation in force. Each change is
// one setRowsProps (one undo step) followed by a rebuild of the rows.
#include <cstdint>
#include <set>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/addressing/vey_table_phrase.h"
#include "app/session/vey_edit_session.h"
#include "app/session/vey_undo_step_scope.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_names.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"
#include "vdl/descriptions/vdl_descriptions.h"

namespace {

using Events = std::vector<Vey_representedEvent*>;

U_map* rowOf(const Vey_representedEvent* e) { return e->row.isMap() ? e->row.getMapZ() : nullptr; }

// The rows and their new props, written in one setRowsProps.
struct PathEdits {
  // The two arrays run in parallel: the props at an index belong to the row at the same index, so
  // add pushes to both together. Methods collect all their edits here and write once at the end,
  // so a return before write leaves every row's props as they were.
  U_val rows = U_val::newArray(), props = U_val::newArray();
  void add(U_map* row, const U_val& props1) {
    rows.getArrayZ()->pushMap(row);
    props.getArrayZ()->push(props1);
  }
  bool empty() const { return rows.getArrayZ()->length() == 0; }
  void write(K_rowStoreApi* store, K_table* table) {
    // With nothing collected, no undo step is opened and the table is not invalidated, so an
    // operation that finds nothing to change leaves both alone.
    if (empty()) return;
    Vey_undoStepScope step(store);
    store->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false);
    table->invalidate(1, true, false);
  }
};

// An empty or missing path is written as an undefined value, not as an empty array. When
// breakApartGroup takes the last level from [a], the empty path that remains reaches the row as
// undefined.
U_val groupProps(U_array* path) {
  return U_val::newMap(S::n_group.get(), path && path->length() ? U_val(path) : U_val());
}

// The edit group path of the table (borrowed), or null at top level.
U_array* editGroupOf(K_table* table) {
  U_array* group = nullptr;
  if (table->filterEditGroup(&group) != Ok) return nullptr;
  return group;
}

uint32_t lengthOf(U_array* a) { return a ? a->length() : 0; }

// The represented event of the sid (borrowed from the view), or null.
const Vey_representedEvent* eventWithSid(const Events* events, int32_t sid) {
  // A linear search. The event belongs to the view that supplied the vector, so use it before that
  // EventsView goes out of scope and copy out what is needed later, as editGroup does with the
  // group symbol.
  for (const Vey_representedEvent* e : *events)
    if (e->sid == sid) return e;
  return nullptr;
}

// A row without a chainRef that intStrict can read counts as unchained. eventSelectionMetrics
// reads the same key with doublePermissive, so the two need not agree about a value that is not an
// integer.
bool integerChain(U_map* row, int32_t* out) { return row->valAtKey(S::chainRef.get()).intStrict(out) == Ok; }

}  // namespace

// ---- Chains ------------------------------------------------------------------------------

int Vey_editSession::combineAsChain() {
  U_val selected(false, selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  // Tests whether the selection is one chain already: each row needs an integer chain equal to the
  // first row's. Chains 4 and 4 return Ok without an edit; 4 and 5, or 4 and an unchained row, go
  // on to a new number.
  bool oneChain = true;
  int32_t first = 0;
  for (uint32_t i = 0; i < rows->length() && oneChain; ++i) {
    int32_t chain = 0;
    U_map* row = rows->mapAtIndexZ(i);
    if (!row || !integerChain(row, &chain) || (i > 0 && chain != first)) oneChain = false;
    if (i == 0) first = chain;
  }
  if (oneChain) return Ok;
  // The numbers in use are gathered from the row store, not from the selection or the rows the
  // table shows, so that the new chain does not join events outside the selection. The selected
  // rows' present numbers count as used too.
  U_val used = U_val::newMap();
  U_array* stored = rowStore_->rows();
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    int32_t chain = 0;
    U_map* row = stored->mapAtIndexZ(i);
    if (row && integerChain(row, &chain)) used.getMapZ()->setAtKey(chain, U_val(true));
  }
  const int32_t next = Vey_functions::firstFreeIndex(used.getMapZ());
  PathEdits edits;
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i)) edits.add(row, U_val::newMap(S::chainRef.get(), U_val(next)));
  edits.write(rowStore_, tableView_);
  return Ok;
}

int Vey_editSession::breakApartChain() {
  U_val selected(false, selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  PathEdits edits;
  // The delay and the device text are cleared in the same edit as chainRef; otherwise they would
  // stay behind on a row that no longer has a chain.
  const U_val cleared =
      U_val::newMap({S::chainRef.get(), U_val(), S::externalDelay.get(), U_val(), S::chainDeviceVdl.get(), U_val()});
  for (uint32_t i = 0; i < rows->length(); ++i) {
    int32_t chain = 0;
    U_map* row = rows->mapAtIndexZ(i);
    if (row && integerChain(row, &chain)) edits.add(row, cleared);
  }
  edits.write(rowStore_, tableView_);
  return Ok;
}

// ---- Groups ------------------------------------------------------------------------------

int Vey_editSession::newGroupPathWithGroup(U_array** out, U_array* path, U_array* editGroup, U_symbol* name) {
  // The name goes in right after the levels the path shares with the edit group, and deeper levels
  // stay below it. Path [a b c] in edit group [a] with name x has common 1 and gives [a x b c]; [a
  // d] against [a b] gives [a x d]; a null path gives [x]. On Ok the caller owns the new array and
  // must release it; on 1 *out is not written.
  if (!name || !K_string::isPlainSymbolText(name->name_)) return 1;
  U_array* result = new U_array;
  const uint32_t n = lengthOf(path), e = lengthOf(editGroup);
  uint32_t common = 0;
  while (common < n && common < e && path->valAtIndex(common) == editGroup->valAtIndex(common)) ++common;
  for (uint32_t i = 0; i < common; ++i) result->push(path->valAtIndex(i));
  result->push(U_val(name));
  for (uint32_t i = common; i < n; ++i) result->push(path->valAtIndex(i));
  *out = result;
  return Ok;
}

int Vey_editSession::combineAsGroup(U_symbol* name) {
  if (!name || !K_string::isPlainSymbolText(name->name_) || !show_) return 1;
  U_array* editGroup = editGroupOf(tableView_);
  PathEdits edits;
  {
    // The block closes the view over the events before edits.write changes their rows.
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (view.status() != Ok) return 1;
    for (const Vey_representedEvent* e : *events) {
      U_map* row = rowOf(e);
      if (!row || !K_rowStoreApi::isPlainRowSelected(row)) continue;
      U_array* path = nullptr;
      // One refusal abandons the whole operation before the write, so the selection is not left
      // partly grouped.
      if (newGroupPathWithGroup(&path, row->arrayAtKey(S::n_group.get()), editGroup, name) != Ok) return 1;
      edits.add(row, groupProps(path));
      U_array::release(path);
    }
  }
  edits.write(rowStore_, tableView_);
  return Ok;
}

int Vey_editSession::combineAsGroupNamed(const U_val& name) {
  const char16_t* text = name.isSymbol() || name.isArray() || name.isWcs() ? name.getWcsPermissive() : nullptr;
  U_symbol* symbol = nullptr;
  if (!text || K_string::readLowerCasePlainSymbol(text, &symbol) != Ok) return 1;
  return combineAsGroup(symbol);
}

int Vey_editSession::breakApartGroup(int32_t sid) {
  if (kind_ != Vey_tables::KindScript) return 1;
  // A sid of -1 means the groups of the events already selected; another sid selects that group's
  // subtree. Both work by changing the row selection, so the selected rows must be fetched after
  // this step.
  if (sid == -1) {
    selectGroupsOfSelectedEvents();
  } else if (selectGroupSubtree(sid) != Ok) {
    return 1;
  }
  U_array* editGroup = editGroupOf(tableView_);
  const uint32_t e = lengthOf(editGroup);
  U_val selected(false, rowStore_->newSelectedRows());
  U_array* rows = selected.getArrayZ();
  PathEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_array* path = row->arrayAtKey(S::n_group.get());
    const uint32_t n = lengthOf(path);
    if (n == 0) {
      if (row->valAtKey(S::n_group.get()).isDefined()) edits.add(row, groupProps(nullptr));
      continue;
    }
    uint32_t common = 0;
    while (common < n && common < e && path->valAtIndex(common) == editGroup->valAtIndex(common)) ++common;
    // A path wholly within the edit group has no level below it to lose.
    if (common == n) continue;
    // Drops the first level below the shared part and moves deeper ones up. In edit group [a], [a
    // b c] has common 1 and becomes [a c]. At top level [b] becomes empty, which groupProps writes
    // as undefined.
    U_val next = U_val::newArray();
    for (uint32_t j = 0; j < n; ++j)
      if (j != common) next.getArrayZ()->push(path->valAtIndex(j));
    edits.add(row, groupProps(next.getArrayZ()));
  }
  edits.write(rowStore_, tableView_);
  return Ok;
}

int Vey_editSession::editGroup(int32_t sid) {
  if (kind_ != Vey_tables::KindScript || !show_) return 1;
  clearAppliedBlueprint();
  selectGroupSubtree(sid);
  U_symbol* group = nullptr;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (view.status() != Ok) return 1;
    const Vey_representedEvent* e = eventWithSid(events, sid);
    if (!e || !e->group) return 1;
    group = e->group;
  }
  // The current path is borrowed from the table, so it is copied and the copy extended: in edit
  // group [a], entering group b gives [a b]. The copy must outlive currentTablePhrase, because
  // change.editGroup is a bare pointer into it.
  U_val path = U_val::newArray();
  if (U_array* current = editGroupOf(tableView_))
    for (uint32_t i = 0; i < current->length(); ++i) path.getArrayZ()->push(current->valAtIndex(i));
  path.getArrayZ()->push(U_val(group));
  PhraseChange change;
  change.replaceEditGroup = true;
  change.editGroup = path.getArrayZ();
  U_array* phrase = nullptr;
  // The phrase is rebuilt from the present text with the edit group replaced, then split again so
  // that the input shows only the filter part. A failed split leaves filter null and the input
  // empty. The phrase's buffer is read until setTablePhrase returns, so it is released last.
  if (currentTablePhrase(&phrase, tablePhraseText(), change) == Ok && phrase) {
    U_array* filter = nullptr;
    if (splitFilterSortEditGroup(phrase->stringBuffer(), nullptr, &filter, nullptr) != Ok) filter = nullptr;
    setTablePhrase(phrase->stringBuffer(), false);
    if (dom_ && filterInputNode()) setFilterInputText(filter ? filter->stringBuffer() : u"");
    U::releaseArray(&filter);
    U::releaseArray(&phrase);
  }
  playSound(S::expand.get());
  tableView_->invalidate(1, true, false);
  return Ok;
}

int Vey_editSession::popEditGroup() {
  if (kind_ != Vey_tables::KindScript) return 1;
  U_array* current = editGroupOf(tableView_);
  const uint32_t n = lengthOf(current);
  // At top level there is nothing to leave. The test comes before clearAppliedBlueprint, so a call
  // refused here keeps the applied blueprint.
  if (n == 0) return 1;
  clearAppliedBlueprint();
  U_val path = U_val::newArray();
  for (uint32_t i = 0; i + 1 < n; ++i) path.getArrayZ()->push(current->valAtIndex(i));
  PhraseChange change;
  change.replaceEditGroup = true;
  change.editGroup = path.getArrayZ();
  U_array* phrase = nullptr;
  if (currentTablePhrase(&phrase, tablePhraseText(), change) != Ok || !phrase) return 1;
  U_array* filter = nullptr;
  if (splitFilterSortEditGroup(phrase->stringBuffer(), nullptr, &filter, nullptr) != Ok) filter = nullptr;
  setTablePhrase(phrase->stringBuffer(), false);
  if (dom_ && filterInputNode()) setFilterInputText(filter ? filter->stringBuffer() : u"");
  U::releaseArray(&filter);
  U::releaseArray(&phrase);
  playSound(S::collapse.get());
  tableView_->invalidate(1, true, false);
  return Ok;
}

int Vey_editSession::renameGroup(int32_t sid, const char16_t* name) {
  if (kind_ != Vey_tables::KindScript || !show_ || !K_string::isPlainSymbolText(name)) return 1;
  U_symbol* symbol = U::internSymbol(name);
  if (selectGroupSubtree(sid) != Ok) return 1;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(show_, &events, nullptr);
    if (view.status() != Ok) return 1;
    const Vey_representedEvent* e = eventWithSid(events, sid);
    if (!e || !e->group) return 1;
  }
  const uint32_t n = lengthOf(editGroupOf(tableView_));
  U_val selected(false, rowStore_->newSelectedRows());
  U_array* rows = selected.getArrayZ();
  PathEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_array* path = row ? row->arrayAtKey(S::n_group.get()) : nullptr;
    // The level renamed is the one at index n, just below the edit group, so a path needs more
    // than n levels. In edit group [a], n is 1 and the name x turns [a b c] into [a x c]. Only the
    // length is compared: the loop counts on the selected paths starting with the edit group's
    // levels.
    if (lengthOf(path) <= n) continue;
    U_val next = U_val::newArray();
    for (uint32_t j = 0; j < path->length(); ++j) next.getArrayZ()->push(j == n ? U_val(symbol) : path->valAtIndex(j));
    edits.add(row, groupProps(next.getArrayZ()));
  }
  edits.write(rowStore_, tableView_);
  return Ok;
}

int Vey_editSession::nonNullEffectiveGroupSignature(U_symbol** out, int32_t sid) {
  if (kind_ != Vey_tables::KindScript || !show_) return 1;
  const Events* events = nullptr;
  Vey_show::EventsView view(show_, &events, nullptr);
  if (view.status() != Ok) return 1;
  const Vey_representedEvent* e = eventWithSid(events, sid);
  if (!e) return 1;
  if (out) *out = e->group;
  return Ok;
}

U_val Vey_editSession::newEditGroupProperties(bool withEditGroup) {
  U_val props = U_val::newMap();
  // The result is an empty map at top level or when the caller wants no edit group. Otherwise the
  // path is copied, so that the props do not share the table's own array.
  U_array* group = withEditGroup ? editGroupOf(tableView_) : nullptr;
  if (group && group->length()) {
    U_val copy = U_val::newArray();
    for (uint32_t i = 0; i < group->length(); ++i) copy.getArrayZ()->push(group->valAtIndex(i));
    props.getMapZ()->setAtKey(S::n_group.get(), copy);
  }
  return props;
}

// ---- Answers -----------------------------------------------------------------------------

U_val Vey_editSession::eventSelectionMetrics() {
  U_val selected(false, selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows) return U_val();
  // Sets count a chain once however many events it has: a selection with chains 3, 3, 5 and one
  // unchained row gives numEvents 4 and numChainRefs 2.
  std::set<double> chains, factoryChains;
  U_map* parts = show_ ? show_->partNumbersMap() : nullptr;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    double chain = 0;
    if (!row || row->valAtKey(S::chainRef.get()).doublePermissive(&chain) != Ok || chain == 0) continue;
    chains.insert(chain);
    U_val partNumber = row->valAtKey(S::partNumber.get());
    U_map* part = parts && partNumber.isSymbol() ? parts->mapAtKey(partNumber) : nullptr;
    if (!part) continue;
    const char16_t* text = part->valAtKey(S::vdl.get()).getWcsPermissive();
    // A vdl that is missing, empty or only spaces and tabs counts as blank, and the description is
    // judged in its place. For null text the loop does not run and blank stays true.
    bool blank = true;
    for (const char16_t* c = text; c && *c && blank; ++c) blank = *c == u' ' || *c == u'\t';
    if (blank) text = part->valAtKey(S::description.get()).getWcsPermissive();
    if (text && Vdl_descriptions::descriptionImpliesChain(text)) factoryChains.insert(chain);
  }
  return U_val::newMap({S::numEvents.get(), U_val(int32_t(rows->length())), S::numChainRefs.get(),
                        U_val(int32_t(chains.size())), S::numChainRefsWithFactoryChainPartNumbers.get(),
                        U_val(int32_t(factoryChains.size()))});
}

U_val Vey_editSession::consolidation() {
  U_array* slot = tableFormatSlot();
  U_VERIFY(slot);
  return slot->length() ? slot->valAtIndex(0) : U_val();
}

bool Vey_editSession::consolidatesChains() {
  U_val c = consolidation();
  // The consolidation has two forms, a symbol or an array whose second element is the chains flag.
  // So chains and [false true] answer true, while groups, [true false] and an undefined value
  // answer false.
  if (c.isSymbol()) return c.getSymbolZ() == S::chains.get() || c.getSymbolZ() == S::groups_and_chains.get();
  return c.isArray() && c.getArrayZ()->length() > 1 && c.getArrayZ()->valAtIndex(1).isTruthy();
}

void Vey_editSession::consolidationSymbolFromFlags(U_val* out, const U_val& value) {
  U_array* a = value.isArray() ? value.getArrayZ() : nullptr;
  // A value that does not start with two booleans passes through, so a symbol stays as it is. Of
  // an array only the two flags are read: [true false] gives groups and [false false] gives
  // undefined.
  if (!a || a->length() < 2 || !a->valAtIndex(0).isBool() || !a->valAtIndex(1).isBool()) {
    *out = value;
    return;
  }
  const bool groups = a->valAtIndex(0).getBoolZ(), chains = a->valAtIndex(1).getBoolZ();
  *out = groups && chains ? U_val(S::groups_and_chains.get())
         : groups         ? U_val(S::groups.get())
         : chains         ? U_val(S::chains.get())
                          : U_val();
}

U_val Vey_editSession::validConsolidation(const U_val& value) {
  if (value.isSymbol()) {
    U_symbol* s = value.getSymbolZ();
    return s == S::groups.get() || s == S::chains.get() || s == S::groups_and_chains.get() ? value : U_val();
  }
  U_array* a = value.isArray() ? value.getArrayZ() : nullptr;
  // An array must hold two real booleans and at most one more element. [true false] passes;
  // [true], four elements or numbers used as flags come back undefined.
  if (!a || a->length() < 2 || a->length() > 3 || !a->valAtIndex(0).isBool() || !a->valAtIndex(1).isBool())
    return U_val();
  if (a->length() == 3) {
    U_array* keys = a->valAtIndex(2).isArray() ? a->valAtIndex(2).getArrayZ() : nullptr;
    // A string is an array too, so it has to be refused by name; an empty list of keys passes.
    if (!keys || keys->isString()) return U_val();
    for (uint32_t i = 0; i < keys->length(); ++i)
      if (!keys->valAtIndex(i).isSymbol()) return U_val();
  }
  return value;
}
