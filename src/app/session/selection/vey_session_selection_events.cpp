// The selection operations of the script session that walk the show's
// represented events: a time span, inversion, all events, similar events,
// a group's subtree, events down from the first selected one and the missing
// members of selected chains. Script rows the show does not represent keep
// their selection. Like every selection change, none records an undo step.
#include "app/session/selection/vey_session_selection.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

using Events = std::vector<Vey_representedEvent*>;

// Gives null when the event's row value is not a map.
U_map* rowOf(const Vey_representedEvent* e) { return e->row.isMap() ? e->row.getMapZ() : nullptr; }
bool isSelected(const Vey_representedEvent* e) { return K_rowStoreApi::isPlainRowSelected(rowOf(e)); }

// A sid set handed to the store in one call; nothing happens when empty.
struct SidSet {
  // The set owns its map from construction to destruction, which frees the early returns below
  // from releasing it. Copying is disabled because two copies would release the same map.
  U_map* map = new U_map;
  ~SidSet() { U_map::release(map); }
  SidSet() = default;
  SidSet(const SidSet&) = delete;
  SidSet& operator=(const SidSet&) = delete;
  // Adding a sid twice keeps one entry with the later value, so the map's length counts distinct
  // sids.
  void add(int32_t sid, bool value = true) { map->setAtKey(sid, U_val(value)); }
  bool empty() const { return map->length() == 0; }
};

// True when the row's group array begins with every element of the path.
bool groupBeginsWith(U_map* row, U_array* path) {
  U_array* group = row->arrayAtKey(S::n_group.get());
  uint32_t length = path ? path->length() : 0;
  // A null or empty path matches every row, even one without a group. This is how the group
  // operations work when the table has no edit group.
  if (length == 0) return true;
  // The path [A, B] accepts the groups [A, B] and [A, B, C] but not [A], which is shorter than the
  // path.
  if (!group || group->length() < length) return false;
  for (uint32_t i = 0; i < length; ++i)
    if (!(group->valAtIndex(i) == path->valAtIndex(i))) return false;
  return true;
}

// The unselected events of the chains (chain number to true) join the
// selection, leaving box mode.
int selectChainMembers(Vey_show* show, K_table* table, U_map* chains) {
  if (!show) return 1;
  const Events* events = nullptr;
  Vey_show::EventsView view(show, &events, nullptr);
  if (view.status() != Ok) return 1;
  SidSet sids;
  for (const Vey_representedEvent* e : *events) {
    U_val chain = rowOf(e)->valAtKey(S::chainRef.get());
    // The key is checked before the lookup because an event without a chain has no usable
    // chainRef. Events already selected are left out, so a complete chain produces no change.
    if (U_map::isValidKey(chain) && chains->containsKey(chain) && !isSelected(e)) sids.add(e->sid);
  }
  // This goes through the table, not the row store as in the other operations here, because the
  // box has to be left as well.
  if (!sids.empty()) table->applySelectionMap(sids.map);
  return Ok;
}

}  // namespace

int Vey_sessionSelection::selectEventsInTimeRange(int32_t from, int32_t to) {
  if (s_.kind() != Vey_tables::KindScript || !s_.show()) return 1;
  K_tableChangeScope scope(s_.table());
  const Events* events = nullptr;
  Vey_show::EventsView view(s_.show(), &events, nullptr);
  if (view.status() != Ok) return 1;
  SidSet sids;
  // From 100 to 200 takes events at 100 and 199 but not at 200. With -1 as the end, everything
  // from 100 on is taken.
  for (const Vey_representedEvent* e : *events)
    if (!isSelected(e) && from <= e->actionTime && (to == -1 || e->actionTime < to)) sids.add(e->sid);
  if (!sids.empty()) s_.rowStore()->setRowsWithSidsSelected(sids.map, true);
  return Ok;
}

int Vey_sessionSelection::invertSelectionOfEvents() {
  if (s_.kind() != Vey_tables::KindScript || !s_.show()) return 1;
  K_tableChangeScope scope(s_.table());
  const Events* events = nullptr;
  Vey_show::EventsView view(s_.show(), &events, nullptr);
  if (view.status() != Ok) return 1;
  SidSet selected, unselected;
  // Both sets are complete before the store is touched. Reading the flags again between the two
  // calls would find the newly selected events selected and unselect them once more.
  for (const Vey_representedEvent* e : *events) (isSelected(e) ? selected : unselected).add(e->sid);
  if (!unselected.empty()) s_.rowStore()->setRowsWithSidsSelected(unselected.map, true);
  if (!selected.empty()) s_.rowStore()->setRowsWithSidsSelected(selected.map, false);
  return Ok;
}

int Vey_sessionSelection::selectAllRepresentedEvents(bool invertIfAllSelected) {
  if (s_.kind() != Vey_tables::KindScript || !s_.show()) return 1;
  K_tableChangeScope scope(s_.table());
  const Events* events = nullptr;
  Vey_show::EventsView view(s_.show(), &events, nullptr);
  if (view.status() != Ok) return 1;
  // This is also true for a show without events, but then the loop below finds nothing to change
  // and the store is not called.
  bool allSelected = std::all_of(events->begin(), events->end(), isSelected);
  bool wanted = !(invertIfAllSelected && allSelected);
  SidSet changes;
  // With two of three events selected and inversion asked for, wanted is true and one sid is
  // added. A second call finds all three selected, so wanted is false and all three are
  // unselected.
  for (const Vey_representedEvent* e : *events)
    if (isSelected(e) != wanted) changes.add(e->sid, wanted);
  if (!changes.empty()) s_.rowStore()->applySelectionMap(changes.map);
  return Ok;
}

// The first pass over the events finds which properties the selected ones have in common; the
// second looks for unselected events with the same values.
int Vey_sessionSelection::selectSimilarEvents() {
  if (s_.kind() != Vey_tables::KindScript || !s_.show()) return 1;
  K_tableChangeScope scope(s_.table());
  const Events* events = nullptr;
  Vey_show::EventsView view(s_.show(), &events, nullptr);
  if (view.status() != Ok) return 1;
  // The properties compared, in order, and whether they agree over the
  // selected events; the group always counts.
  struct Property {
    U_symbol* key;
    bool agrees;
  };
  // Each property counts as shared until a selected event differs. With a single selected event
  // nothing can differ, so a similar event must match it in all six.
  Property properties[] = {{S::partNumber.get(), true}, {S::position.get(), true}, {S::actionTime.get(), true},
                           {S::pan.get(), true},        {S::tilt.get(), true},     {S::n_group.get(), true}};
  U_map* reference = nullptr;
  for (const Vey_representedEvent* e : *events) {
    if (!isSelected(e)) continue;
    // The first selected event in the view's order becomes the reference. Comparing the others
    // with it alone is enough, since events that equal the reference in a property also equal each
    // other.
    if (!reference) {
      reference = rowOf(e);
      continue;
    }
    for (Property& p : properties)
      if (p.agrees && U_val::compare(rowOf(e)->valAtKey(p.key), reference->valAtKey(p.key)) != 0) p.agrees = false;
  }
  // Without a selected event there is nothing to be similar to; that is success with no change.
  if (!reference) return Ok;
  SidSet sids;
  for (const Vey_representedEvent* e : *events) {
    if (isSelected(e)) continue;
    bool similar = true;
    // Two selected events with the same part but different positions make the part count and the
    // position not. The group is compared even when the selected events disagree on it, so matches
    // come only from the reference event's group.
    for (const Property& p : properties)
      if ((p.agrees || p.key == S::n_group.get()) &&
          U_val::compare(rowOf(e)->valAtKey(p.key), reference->valAtKey(p.key)) != 0)
        similar = false;
    if (similar) sids.add(e->sid);
  }
  if (!sids.empty()) s_.rowStore()->setRowsWithSidsSelected(sids.map, true);
  return Ok;
}

// Finds the event that names the subgroup, builds the full group path to it, and then sets each
// stored row's selection by whether its group begins with that path.
int Vey_sessionSelection::selectGroupSubtree(int32_t sid) {
  if (s_.kind() != Vey_tables::KindScript || !s_.show()) return 1;
  K_tableChangeScope scope(s_.table());
  const Events* events = nullptr;
  Vey_show::EventsView view(s_.show(), &events, nullptr);
  if (view.status() != Ok || events->empty()) return 1;
  const Vey_representedEvent* target = nullptr;
  for (const Vey_representedEvent* e : *events)
    if (e->sid == sid) target = e;
  // The fallback runs only when no event had the sid; the test on target makes it stop at the
  // first selected event.
  for (const Vey_representedEvent* e : *events)
    if (!target && isSelected(e)) target = e;
  if (!target || !target->group) return 1;
  // The path is a new array, so adding the subgroup does not change the table's own edit group.
  // Edit group [A, B] and an event in subgroup C give [A, B, C]; without an edit group the path is
  // just [C].
  U_array* path = new U_array;
  U_array* editGroup = nullptr;
  if (s_.table()->filterEditGroup(&editGroup) == Ok && editGroup)
    for (uint32_t i = 0; i < editGroup->length(); ++i) path->push(editGroup->valAtIndex(i));
  path->push(U_val(target->group));
  SidSet changes;
  // The loop goes over the stored rows rather than the events, so rows the filter hides are judged
  // too and lose their selection when they lie outside the subtree. Rows without an integer sid
  // are skipped.
  U_array* rows = s_.rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t rowSid = 0;
    if (!row || row->valAtKey(S::sid.get()).intStrict(&rowSid) != Ok) continue;
    // Deeper rows belong to the subtree: with the path [A, B, C] the row in [A, B, C, D] is wanted
    // as well.
    bool wanted = groupBeginsWith(row, path);
    if (K_rowStoreApi::isPlainRowSelected(row) != wanted) changes.add(rowSid, wanted);
  }
  U_array::release(path);
  if (!changes.empty()) s_.rowStore()->applySelectionMap(changes.map);
  return Ok;
}

int Vey_sessionSelection::selectEventsDown() {
  // No show is needed here, because the walk uses the table's shown rows instead of the show's
  // events.
  if (s_.kind() != Vey_tables::KindScript) return 1;
  K_tableChangeScope scope(s_.table());
  // No row has index -1, so without a box only a selected original can start the run.
  int32_t boxFirst = -1;
  if (s_.table()->hasBox()) {
    int32_t left = 0, width = 0, height = 0;
    s_.table()->boxBounds(&left, &boxFirst, &width, &height);
  }
  U_array* shown = s_.assembledRows();
  U_array* originals = new U_array;
  std::vector<U_map*> ordered;
  bool on = false;
  SidSet sids;
  for (uint32_t i = 0; shown && i < shown->length(); ++i) {
    U_map* row = shown->mapAtIndexZ(i);
    if (!row) continue;
    // The box's first row starts the run with all its originals, selected or not. If a selected
    // original comes earlier in display order, the run starts there instead.
    if (int32_t(i) == boxFirst) on = true;
    originals->setLength(0);
    K_rowStoreApi::appendOriginalRows(originals, row);
    ordered.clear();
    // The originals of one shown row are put in time order first, because the run may start in the
    // middle of a merged row and "down" then means later in time.
    for (uint32_t j = 0; j < originals->length(); ++j)
      if (U_map* original = originals->mapAtIndexZ(j)) ordered.push_back(original);
    // Stored rows carry no event time: originals go by effect time, then sid.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](U_map* a, U_map* b) { return Vey_functions::compareByActionTimeThenSid(a, b) < 0; });
    for (U_map* original : ordered) {
      bool selected = K_rowStoreApi::isPlainRowSelected(original);
      // Once on, the run stays on for all later rows. If a merged row holds the sids 4, 7 and 9 in
      // that order and only 7 is selected, 9 is added and 4 is not.
      if (selected) on = true;
      int32_t sid = 0;
      if (on && !selected && original->valAtKey(S::sid.get()).intStrict(&sid) == Ok) sids.add(sid);
    }
  }
  U_array::release(originals);
  if (!sids.empty()) s_.rowStore()->setRowsWithSidsSelected(sids.map, true);
  return Ok;
}

// Collects the chain numbers of the selected rows, then lets selectChainMembers add the unselected
// events of those chains. There is no test of the session's kind.
int Vey_sessionSelection::selectMissingChainRows() {
  K_tableChangeScope scope(s_.table());
  U_array* selected = s_.rowStore()->newSelectedRows();
  if (!selected) return 1;
  U_map* chains = new U_map;
  for (uint32_t i = 0; i < selected->length(); ++i) {
    U_val chain = selected->mapAtIndexZ(i)->valAtKey(S::chainRef.get());
    if (U_map::isValidKey(chain)) chains->setAtKey(chain, U_val(true));
  }
  U_array::release(selected);
  // Without a chain among the selected rows the answer is Ok before the show is looked at, so a
  // missing show is a failure only when there are chains to complete.
  int status = chains->length() > 0 ? selectChainMembers(s_.show(), s_.table(), chains) : Ok;
  U_map::release(chains);
  return status;
}

int Vey_sessionSelection::selectAllEventsUsingPart(U_symbol* partNumber, int32_t* outCount, bool clearFirst) {
  *outCount = 0;
  if (s_.kind() != Vey_tables::KindScript || !s_.show()) return 1;
  K_tableChangeScope scope(s_.table());
  const Events* events = nullptr;
  Vey_show::EventsView view(s_.show(), &events, nullptr);
  if (view.status() != Ok) return 1;
  // The selection is cleared only after the events could be read, so a failure up to this point
  // leaves it as it was.
  if (clearFirst) s_.rowStore()->unselectAllRows();
  // Events already selected are added too, because the set also gives the count: with five events
  // of the part, two of them selected before, the count is 5.
  SidSet sids;
  for (const Vey_representedEvent* e : *events)
    if (rowOf(e)->valAtKey(S::partNumber.get()) == U_val(partNumber)) sids.add(e->sid);
  *outCount = int32_t(sids.map->length());
  if (!sids.empty()) s_.rowStore()->setRowsWithSidsSelected(sids.map, true);
  return Ok;
}

int Vey_sessionSelection::selectAllRepresentedPositions(bool invertIfAllSelected) {
  if (s_.kind() != Vey_tables::KindPositions || !s_.show()) return 1;
  K_tableChangeScope scope(s_.table());
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  Vey_show::PositionsView view(s_.show(), &positions, nullptr);
  if (view.status() != Ok) return 1;
  auto selected = [](const Vey_representedPosition* p) {
    return K_rowStoreApi::isPlainRowSelected(p->row.isMap() ? p->row.getMapZ() : nullptr);
  };
  // Works as for the events: only positions whose state differs from the wanted one enter the map,
  // and an empty list changes nothing.
  bool wanted = !(invertIfAllSelected && std::all_of(positions->begin(), positions->end(), selected));
  SidSet changes;
  for (const Vey_representedPosition* p : *positions)
    if (selected(p) != wanted) changes.add(p->sid, wanted);
  if (!changes.empty()) s_.rowStore()->applySelectionMap(changes.map);
  return Ok;
}

int Vey_sessionSelection::selectAllAtPosition() {
  if (s_.kind() != Vey_tables::KindPositions || !s_.show()) return 1;
  // The operation reads this positions session but changes the script's, so a missing script
  // session ends it before anything is touched.
  auto* script = static_cast<Vey_editSession*>(s_.show()->tables().editSessionOfTable(S::script.get()));
  if (!script) return 1;
  // The scope belongs to the script's table, since that is the one whose rows change.
  K_tableChangeScope scope(script->table());
  // The old script selection goes first and is not restored, so when no position with a usable
  // name is selected the script ends with nothing selected.
  script->rowStore()->unselectAllRows();
  U_map* names = new U_map;
  {
    const std::vector<Vey_representedPosition*>* positions = nullptr;
    // The inner block ends this view before the events are taken; only the collected names outlive
    // it.
    Vey_show::PositionsView view(s_.show(), &positions, nullptr);
    for (const Vey_representedPosition* p : view.status() == Ok ? *positions : std::vector<Vey_representedPosition*>{})
      if (p->row.isMap() && K_rowStoreApi::isPlainRowSelected(p->row.getMapZ()) && U_map::isValidKey(p->name))
        names->setAtKey(p->name, U_val(true));
  }
  int status = Ok;
  if (names->length() > 0) {
    const Events* events = nullptr;
    Vey_show::EventsView view(s_.show(), &events, nullptr);
    if (view.status() != Ok) {
      status = 1;
    } else {
      SidSet sids;
      for (const Vey_representedEvent* e : *events) {
        U_val position = rowOf(e)->valAtKey(S::position.get());
        // Events are matched by their row's position value against the names collected above; an
        // event without a usable position is never looked up.
        if (!isSelected(e) && U_map::isValidKey(position) && names->containsKey(position)) sids.add(e->sid);
      }
      if (!sids.empty()) script->rowStore()->setRowsWithSidsSelected(sids.map, true);
    }
  }
  U_map::release(names);
  return status;
}

int Vey_sessionSelection::selectAllAtModel() {
  if (s_.kind() != Vey_tables::KindModels || !s_.show()) return 1;
  auto* positions = static_cast<Vey_editSession*>(s_.show()->tables().editSessionOfTable(S::positions.get()));
  if (!positions) return 1;
  K_tableChangeScope scope(positions->table());
  // As with positions and events, the target table is cleared first, so it ends with no selection
  // when no selected model has a number.
  positions->rowStore()->unselectAllRows();
  // The numbers of the selected models (0 and the record's "none", -1, name
  // no model).
  U_map* refs = new U_map;
  {
    const std::vector<Vey_representedModel*>* models = nullptr;
    Vey_show::ModelsView view(s_.show(), &models, nullptr);
    for (const Vey_representedModel* m : view.status() == Ok ? *models : std::vector<Vey_representedModel*>{})
      if (m->row.isMap() && K_rowStoreApi::isPlainRowSelected(m->row.getMapZ()) && m->modelRef > 0)
        refs->setAtKey(m->modelRef, U_val(true));
  }
  int status = Ok;
  if (refs->length() > 0) {
    const std::vector<Vey_representedPosition*>* list = nullptr;
    Vey_show::PositionsView view(s_.show(), &list, nullptr);
    if (view.status() != Ok) {
      status = 1;
    } else {
      SidSet sids;
      for (const Vey_representedPosition* p : *list) {
        // Positions without a map as their row cannot be matched, and those already selected need
        // no change.
        if (!p->row.isMap() || K_rowStoreApi::isPlainRowSelected(p->row.getMapZ())) continue;
        int32_t ref = 0;
        // The numbers above were stored as integers, so the position's modelRef is read as one
        // before the lookup. With models 3 and 5 selected, positions referring to 3, 3 and 8 give
        // two sids.
        if (p->row.getMapZ()->intAtKeyPermissive(U_val(S::modelRef.get()), &ref) == Ok && ref > 0 &&
            refs->containsKey(ref))
          sids.add(p->sid);
      }
      if (!sids.empty()) positions->rowStore()->setRowsWithSidsSelected(sids.map, true);
    }
  }
  U_map::release(refs);
  return status;
}

int Vey_sessionSelection::selectGroupsOfSelectedEvents() {
  if (s_.kind() != Vey_tables::KindScript || !s_.show()) return 1;
  K_tableChangeScope scope(s_.table());
  const Events* events = nullptr;
  Vey_show::EventsView view(s_.show(), &events, nullptr);
  if (view.status() != Ok) return 1;
  U_map* subgroups = new U_map;
  // Events of the same subgroup leave one entry. A selected event without a group adds none, so it
  // widens nothing.
  for (const Vey_representedEvent* e : *events)
    if (isSelected(e) && e->group) subgroups->setAtKey(U_val(e->group), U_val(true));
  U_array* editGroup = nullptr;
  // A table that cannot give its edit group is treated like one without any, which makes the first
  // element of a row's group the subgroup.
  if (s_.table()->filterEditGroup(&editGroup) != Ok) editGroup = nullptr;
  const uint32_t e = editGroup ? editGroup->length() : 0;
  SidSet changes;
  U_array* rows = s_.rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t sid = 0;
    if (!row || row->valAtKey(S::sid.get()).intStrict(&sid) != Ok) continue;
    U_array* group = row->arrayAtKey(S::n_group.get());
    const uint32_t g = group ? group->length() : 0;
    const bool beginsWithEditGroup = groupBeginsWith(row, editGroup);
    // With the edit group [A], a row in exactly [A] has no subgroup to judge it by and is skipped.
    // Without an edit group the same holds for rows that have no group.
    if ((g == 0 && e == 0) || (beginsWithEditGroup && g == e)) continue;  // keeps its selection
    // The element just past the edit group is the subgroup. With edit group [A] and B collected,
    // [A, B] and [A, B, D] are wanted, while [A, C] and [D, B] are not. Testing g > e first also
    // keeps a null or too short group from being indexed.
    const bool wanted = beginsWithEditGroup && g > e && subgroups->containsKey(group->valAtIndex(e));
    if (K_rowStoreApi::isPlainRowSelected(row) != wanted) changes.add(sid, wanted);
  }
  U_map::release(subgroups);
  if (!changes.empty()) s_.rowStore()->applySelectionMap(changes.map);
  return Ok;
}

int Vey_sessionSelection::selectSidIfUnselectedAndSelectGroups(int32_t sid) {
  // Both steps open a scope of their own on this table; the outer one holds the click and the
  // widening together as one change.
  K_tableChangeScope scope(s_.table());
  // The widening reads the selection this call leaves, so the order matters. The status returned
  // is the click's alone; the widening runs even when no row has the sid.
  const int status = selectSidIfUnselected(sid, false);
  selectGroupsOfSelectedEvents();  // other kinds have no groups to widen to
  return status;
}

int Vey_sessionSelection::selectIfUnselectedAndSelectGroups(U_array* args) {
  // Only the sid is read from the list. The keyword for a single selection, which
  // selectIfUnselected obeys, has no effect here.
  int32_t at = args ? args->indexOf(U_val(S::kw_sid.get())) : -1;
  int32_t sid = 0;
  if (at < 0 || uint32_t(at + 1) >= args->length() || args->valAtIndex(uint32_t(at + 1)).intStrict(&sid) != Ok)
    return 1;
  return selectSidIfUnselectedAndSelectGroups(sid);
}
