// Chains and groups of the script's events: binding the selected events into
// one chain and breaking it, putting them into a group one level below the
// edit group, dissolving and renaming that level, entering a group, and the
// answers about the selection and the consolidation in force. Each change is
// one setRowsProps (one undo step) followed by a rebuild of the rows.
#include <cstdint>
#include <set>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/addressing/vey_table_phrase.h"
#include "app/session/chains/vey_session_chains.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/core/vey_undo_step_scope.h"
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

// Null when the event holds no map; callers skip such an event instead of failing the whole
// operation.
U_map* rowOf(const Vey_representedEvent* e) { return e->row.isMap() ? e->row.getMapZ() : nullptr; }

// The rows and their new props, written in one setRowsProps.
struct PathEdits {
  // The two arrays grow together in add, so entry i of props is the change for entry i of rows.
  // Filling one without the other would give rows the wrong props.
  U_val rows = U_val::newArray(), props = U_val::newArray();
  void add(U_map* row, const U_val& props1) {
    rows.getArrayZ()->pushMap(row);
    props.getArrayZ()->push(props1);
  }
  bool empty() const { return rows.getArrayZ()->length() == 0; }
  void write(K_rowStoreApi* store, K_table* table) {
    // Leaving before the scope opens means that a command with nothing to change records no undo
    // step and causes no rebuild.
    if (empty()) return;
    Vey_undoStepScope step(store);
    store->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false);
    table->invalidate(1, true, false);
  }
};

// A null or empty path is written as undefined, not as an empty array, so a row taken out of its
// last group looks the same as one that was never in a group.
U_val groupProps(U_array* path) {
  return U_val::newMap(S::n_group.get(), path && path->length() ? U_val(path) : U_val());
}

// The edit group path of the table (borrowed), or null at top level.
U_array* editGroupOf(K_table* table) {
  // A table that reports no edit group and one whose query fails both end up as null here, which
  // lengthOf turns into depth 0, that is, top level.
  U_array* group = nullptr;
  if (table->filterEditGroup(&group) != Ok) return nullptr;
  return group;
}

uint32_t lengthOf(U_array* a) { return a ? a->length() : 0; }

// The represented event of the sid (borrowed from the view), or null.
const Vey_representedEvent* eventWithSid(const Events* events, int32_t sid) {
  // A linear search by sid. The pointer is good for as long as the caller's EventsView lives, so
  // callers take what they need from it inside that scope.
  for (const Vey_representedEvent* e : *events)
    if (e->sid == sid) return e;
  return nullptr;
}

// On false the number in *out has no meaning; callers test the result before they use it.
bool integerChain(U_map* row, int32_t* out) { return row->valAtKey(S::chainRef.get()).intStrict(out) == Ok; }

}  // namespace

// ---- Chains ------------------------------------------------------------------------------

int Vey_sessionChains::combineAsChain() {
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  // Tests whether every selected row carries the same integer chainRef. Rows with 4, 4, 4 pass; 4,
  // 4, 5 or 4, none fail. A single chained row also passes, so it keeps its number. The first row
  // sets the number that the later ones are compared with.
  bool oneChain = true;
  int32_t first = 0;
  for (uint32_t i = 0; i < rows->length() && oneChain; ++i) {
    int32_t chain = 0;
    U_map* row = rows->mapAtIndexZ(i);
    if (!row || !integerChain(row, &chain) || (i > 0 && chain != first)) oneChain = false;
    if (i == 0) first = chain;
  }
  if (oneChain) return Ok;
  // Numbers are collected from all stored rows, not just the selected ones, so the new chain can't
  // merge with one outside the selection. The selected rows' own numbers count as used too: rows
  // outside the selection may still carry them.
  U_val used = U_val::newMap();
  U_array* stored = core_.rowStore()->rows();
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    int32_t chain = 0;
    U_map* row = stored->mapAtIndexZ(i);
    if (row && integerChain(row, &chain)) used.getMapZ()->setAtKey(chain, U_val(true));
  }
  const int32_t next = Vey_functions::firstFreeIndex(used.getMapZ());
  PathEdits edits;
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i)) edits.add(row, U_val::newMap(S::chainRef.get(), U_val(next)));
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// Works row by row, not chain by chain: members of the same chain that are not selected keep their
// chainRef.
int Vey_sessionChains::breakApartChain() {
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  PathEdits edits;
  // One map serves all the rows. Rows without an integer chainRef are not added, so an
  // externalDelay on an unchained row stays as it is.
  const U_val cleared =
      U_val::newMap({S::chainRef.get(), U_val(), S::externalDelay.get(), U_val(), S::chainDeviceVdl.get(), U_val()});
  for (uint32_t i = 0; i < rows->length(); ++i) {
    int32_t chain = 0;
    U_map* row = rows->mapAtIndexZ(i);
    if (row && integerChain(row, &chain)) edits.add(row, cleared);
  }
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// ---- Groups ------------------------------------------------------------------------------

int Vey_sessionChains::newGroupPathWithGroup(U_array** out, U_array* path, U_array* editGroup, U_symbol* name) {
  // Nothing is written to *out for a bad name. On success the caller owns the new array and must
  // release it.
  if (!name || !K_string::isPlainSymbolText(name->name_)) return 1;
  U_array* result = new U_array;
  const uint32_t n = lengthOf(path), e = lengthOf(editGroup);
  // The name goes in where the row's path leaves the edit group. Path [a, b, c] with edit group
  // [a] and name n gives [a, n, b, c]; with edit group [a, x] the result is the same, since the
  // shared part ends after a. A null path has length 0, so the loops don't touch it and the result
  // is just [n].
  uint32_t common = 0;
  while (common < n && common < e && path->valAtIndex(common) == editGroup->valAtIndex(common)) ++common;
  for (uint32_t i = 0; i < common; ++i) result->push(path->valAtIndex(i));
  result->push(U_val(name));
  for (uint32_t i = common; i < n; ++i) result->push(path->valAtIndex(i));
  *out = result;
  return Ok;
}

int Vey_sessionChains::combineAsGroup(U_symbol* name) {
  if (!name || !K_string::isPlainSymbolText(name->name_) || !core_.show()) return 1;
  U_array* editGroup = editGroupOf(core_.table());
  // Edits are gathered while the view is open and written after its block ends, so the store
  // doesn't change under the event pointers borrowed from the view. It also means that an early
  // return leaves every row as it was.
  PathEdits edits;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(core_.show(), &events, nullptr);
    if (view.status() != Ok) return 1;
    for (const Vey_representedEvent* e : *events) {
      U_map* row = rowOf(e);
      if (!row || !K_rowStoreApi::isPlainRowSelected(row)) continue;
      U_array* path = nullptr;
      if (newGroupPathWithGroup(&path, row->arrayAtKey(S::n_group.get()), editGroup, name) != Ok) return 1;
      edits.add(row, groupProps(path));
      // The props hold their own reference to the path by now, so the local one is given up here.
      U_array::release(path);
    }
  }
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

int Vey_sessionChains::combineAsGroupNamed(const U_val& name) {
  // Other kinds of value, such as numbers, are refused and not turned into a group name.
  const char16_t* text = name.isSymbol() || name.isArray() || name.isWcs() ? name.getWcsPermissive() : nullptr;
  U_symbol* symbol = nullptr;
  if (!text || K_string::readLowerCasePlainSymbol(text, &symbol) != Ok) return 1;
  return combineAsGroup(symbol);
}

int Vey_sessionChains::breakApartGroup(int32_t sid) {
  if (core_.kind() != Vey_tables::KindScript) return 1;
  // Both branches change the selection first, and the loop below then works on whatever is
  // selected. The wider selection stays afterwards, even when no path changes.
  if (sid == -1) {
    core_.selection().selectGroupsOfSelectedEvents();
  } else if (core_.selection().selectGroupSubtree(sid) != Ok) {
    return 1;
  }
  U_array* editGroup = editGroupOf(core_.table());
  const uint32_t e = lengthOf(editGroup);
  // Read from the store after the selection was widened; taken earlier, it would miss the group's
  // other members.
  U_val selected(false, core_.rowStore()->newSelectedRows());
  U_array* rows = selected.getArrayZ();
  PathEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    U_array* path = row->arrayAtKey(S::n_group.get());
    const uint32_t n = lengthOf(path);
    if (n == 0) {
      // A stored path that is empty yet defined is brought to undefined here; a row that is
      // already undefined needs no edit.
      if (row->valAtKey(S::n_group.get()).isDefined()) edits.add(row, groupProps(nullptr));
      continue;
    }
    uint32_t common = 0;
    while (common < n && common < e && path->valAtIndex(common) == editGroup->valAtIndex(common)) ++common;
    // A path wholly within the edit group has no level below it to lose.
    if (common == n) continue;
    // Drops the one level at index common and keeps those below it: path [a, b, c] in edit group
    // [a] becomes [a, c]. At top level [b] becomes empty, which groupProps stores as undefined.
    U_val next = U_val::newArray();
    for (uint32_t j = 0; j < n; ++j)
      if (j != common) next.getArrayZ()->push(path->valAtIndex(j));
    edits.add(row, groupProps(next.getArrayZ()));
  }
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

int Vey_sessionChains::editGroup(int32_t sid) {
  if (core_.kind() != Vey_tables::KindScript || !core_.show()) return 1;
  core_.columns().clearAppliedBlueprint();
  core_.selection().selectGroupSubtree(sid);
  U_symbol* group = nullptr;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(core_.show(), &events, nullptr);
    if (view.status() != Ok) return 1;
    const Vey_representedEvent* e = eventWithSid(events, sid);
    if (!e || !e->group) return 1;
    // The symbol is copied out because e must not be used once the view has closed.
    group = e->group;
  }
  // Builds a separate array, as the current edit group is borrowed from the table. Edit group [a]
  // and an event in group b give [a, b].
  U_val path = U_val::newArray();
  if (U_array* current = editGroupOf(core_.table()))
    for (uint32_t i = 0; i < current->length(); ++i) path.getArrayZ()->push(current->valAtIndex(i));
  path.getArrayZ()->push(U_val(group));
  Vey_phraseChange change;
  change.replaceEditGroup = true;
  change.editGroup = path.getArrayZ();
  U_array* phrase = nullptr;
  // The edit group is part of the table phrase, so entering a group means building a new phrase
  // from the current text with that part replaced, then setting it. The filter text is split out
  // of the same phrase to keep the input in step with it.
  if (core_.currentTablePhrase(&phrase, core_.tableEditor().tablePhraseText(), change) == Ok && phrase) {
    U_array* filter = nullptr;
    if (splitFilterSortEditGroup(phrase->stringBuffer(), nullptr, &filter, nullptr) != Ok) filter = nullptr;
    core_.tableEditor().setTablePhrase(phrase->stringBuffer(), false);
    // A phrase without a filter, or one that can't be split, empties the input.
    if (core_.dom() && core_.filterInputNode()) core_.setFilterInputText(filter ? filter->stringBuffer() : u"");
    U::releaseArray(&filter);
    U::releaseArray(&phrase);
  }
  core_.playSound(S::expand.get());
  core_.table()->invalidate(1, true, false);
  return Ok;
}

int Vey_sessionChains::popEditGroup() {
  if (core_.kind() != Vey_tables::KindScript) return 1;
  U_array* current = editGroupOf(core_.table());
  const uint32_t n = lengthOf(current);
  if (n == 0) return 1;
  core_.columns().clearAppliedBlueprint();
  U_val path = U_val::newArray();
  // Copies all but the last level: [a, b] gives [a], and [a] gives an empty path, which is top
  // level. The check above ensures that n is at least 1.
  for (uint32_t i = 0; i + 1 < n; ++i) path.getArrayZ()->push(current->valAtIndex(i));
  Vey_phraseChange change;
  change.replaceEditGroup = true;
  change.editGroup = path.getArrayZ();
  U_array* phrase = nullptr;
  // Fails before the phrase, the sound or the rebuild, so the table stays in its group.
  if (core_.currentTablePhrase(&phrase, core_.tableEditor().tablePhraseText(), change) != Ok || !phrase) return 1;
  U_array* filter = nullptr;
  if (splitFilterSortEditGroup(phrase->stringBuffer(), nullptr, &filter, nullptr) != Ok) filter = nullptr;
  core_.tableEditor().setTablePhrase(phrase->stringBuffer(), false);
  if (core_.dom() && core_.filterInputNode()) core_.setFilterInputText(filter ? filter->stringBuffer() : u"");
  U::releaseArray(&filter);
  U::releaseArray(&phrase);
  core_.playSound(S::collapse.get());
  core_.table()->invalidate(1, true, false);
  return Ok;
}

int Vey_sessionChains::renameGroup(int32_t sid, const char16_t* name) {
  if (core_.kind() != Vey_tables::KindScript || !core_.show() || !K_string::isPlainSymbolText(name)) return 1;
  U_symbol* symbol = U::internSymbol(name);
  if (core_.selection().selectGroupSubtree(sid) != Ok) return 1;
  {
    const Events* events = nullptr;
    Vey_show::EventsView view(core_.show(), &events, nullptr);
    if (view.status() != Ok) return 1;
    // The event serves just to confirm that the sid stands in a group below the edit level. The
    // renaming itself goes through the rows selected above.
    const Vey_representedEvent* e = eventWithSid(events, sid);
    if (!e || !e->group) return 1;
  }
  // The depth of the edit group is also the index of the level to rename. In edit group [a], n is
  // 1, and [a, b, c] becomes [a, name, c].
  const uint32_t n = lengthOf(editGroupOf(core_.table()));
  U_val selected(false, core_.rowStore()->newSelectedRows());
  U_array* rows = selected.getArrayZ();
  PathEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_array* path = row ? row->arrayAtKey(S::n_group.get()) : nullptr;
    // Paths that end at or above the edit level have no entry at index n. This also skips null
    // rows and rows without a path, whose length is 0.
    if (lengthOf(path) <= n) continue;
    U_val next = U_val::newArray();
    for (uint32_t j = 0; j < path->length(); ++j) next.getArrayZ()->push(j == n ? U_val(symbol) : path->valAtIndex(j));
    edits.add(row, groupProps(next.getArrayZ()));
  }
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

int Vey_sessionChains::nonNullEffectiveGroupSignature(U_symbol** out, int32_t sid) {
  if (core_.kind() != Vey_tables::KindScript || !core_.show()) return 1;
  const Events* events = nullptr;
  Vey_show::EventsView view(core_.show(), &events, nullptr);
  if (view.status() != Ok) return 1;
  const Vey_representedEvent* e = eventWithSid(events, sid);
  if (!e) return 1;
  // A caller may pass null for out just to learn whether the event exists.
  if (out) *out = e->group;
  return Ok;
}

U_val Vey_sessionChains::newEditGroupProperties(bool withEditGroup) {
  U_val props = U_val::newMap();
  U_array* group = withEditGroup ? editGroupOf(core_.table()) : nullptr;
  if (group && group->length()) {
    // Copied so that the returned map doesn't share its array with the table. With no edit group
    // the key is left out of the map altogether.
    U_val copy = U_val::newArray();
    for (uint32_t i = 0; i < group->length(); ++i) copy.getArrayZ()->push(group->valAtIndex(i));
    props.getMapZ()->setAtKey(S::n_group.get(), copy);
  }
  return props;
}

// ---- Answers -----------------------------------------------------------------------------

U_val Vey_sessionChains::eventSelectionMetrics() {
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows) return U_val();
  // Sets, so each chain counts once however many of its events are selected: chains 3, 3, 5 and
  // one unchained row give numEvents 4 and numChainRefs 2.
  std::set<double> chains, factoryChains;
  U_map* parts = core_.show() ? core_.show()->tables().partNumbersMap() : nullptr;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    double chain = 0;
    // Chain 0 counts as no chain here. Skipped rows still count in numEvents, which is the plain
    // number of selected rows.
    if (!row || row->valAtKey(S::chainRef.get()).doublePermissive(&chain) != Ok || chain == 0) continue;
    chains.insert(chain);
    U_val partNumber = row->valAtKey(S::partNumber.get());
    U_map* part = parts && partNumber.isSymbol() ? parts->mapAtKey(partNumber) : nullptr;
    if (!part) continue;
    const char16_t* text = part->valAtKey(S::vdl.get()).getWcsPermissive();
    // Starts as true so that a missing vdl text counts as blank, like one of spaces and tabs; the
    // description is then judged in its place.
    bool blank = true;
    for (const char16_t* c = text; c && *c && blank; ++c) blank = *c == u' ' || *c == u'\t';
    if (blank) text = part->valAtKey(S::description.get()).getWcsPermissive();
    // One event whose part's text implies a chain is enough to count its whole chain.
    if (text && Vdl_descriptions::descriptionImpliesChain(text)) factoryChains.insert(chain);
  }
  return U_val::newMap({S::numEvents.get(), U_val(int32_t(rows->length())), S::numChainRefs.get(),
                        U_val(int32_t(chains.size())), S::numChainRefsWithFactoryChainPartNumbers.get(),
                        U_val(int32_t(factoryChains.size()))});
}
