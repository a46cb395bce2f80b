// Position groups: "@" symbols carried in the tags of positions rows. Names
// are made and normalised here, groups are created, deleted, renamed and
// updated from the positions table's selection (each one undo step), a group
// is made automatically for the positions effects were just added at, and the
// group information the script tables consolidate with is rebuilt when the
// positions table changed.
#include <algorithm>
#include <cstring>

#include "app/show/vey_show.h"
#include "app/show/vey_show_text.h"
#include "k/table/k_row_store_api.h"
#include "k/text/k_ranges.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// "@" is not in the list, so one typed by the user survives and positionGroupNameText can see it.
// The hyphen is absent too, because generated names such as @2x-pos-01-02 use it.
constexpr char16_t kRemovedFromGroupNames[] = u" \"\\()<>#[],.'`{}|";

K_rowStoreApi* positionsStore(Vey_editSessionApi* session) { return session->rowStore(); }

// Gives an empty text rather than null for a missing row or position, so callers can build a
// std::u16string from it directly.
const char16_t* positionText(U_map* row) {
  U_symbol* position = row ? row->symbolAtKey(S::position.get()) : nullptr;
  return position ? position->name_ : u"";
}

// Accepts a null row. The callers of tagsWithout and the renaming loop rely on this test to drop
// null rows before they dereference them.
bool tagsHold(U_map* row, U_symbol* group) {
  U_array* tags = row ? row->arrayAtKey(S::tags.get()) : nullptr;
  return tags && tags->indexOf(U_val(group)) >= 0;
}

// A copy of the row's tags without the group; undefined (the key removed)
// when nothing is left.
U_val tagsWithout(U_map* row, U_symbol* group) {
  // The row must not be null. The tags are copied into a new array, so the row's own array stays
  // as it is until the store applies the change; every occurrence of the group is dropped.
  U_array* tags = row->arrayAtKey(S::tags.get());
  U_array* kept = new U_array;
  for (uint32_t i = 0; tags && i < tags->length(); ++i)
    if (!(tags->valAtIndex(i) == U_val(group))) kept->push(tags->valAtIndex(i));
  if (kept->length() == 0) {
    U_array::release(kept);
    return U_val();
  }
  return U_val(false, kept);
}

// Appends without looking for a duplicate, so the caller must know that the row lacks the group.
// createPositionGroup knows it because the group is new, updatePositionGroup because it tests
// tagsHold first.
U_val tagsWith(U_map* row, U_symbol* group) {
  U_array* tags = row->arrayAtKey(S::tags.get());
  U_array* more = tags ? tags->newClone() : new U_array;
  more->pushSymbol(group);
  return U_val(false, more);
}

// Collects the rows to change and their new tags, then sets them in one
// undoable step.
struct TagChanges {
  // The two arrays run in parallel: props element i holds the new tags of rows element i. add()
  // pushes to both, which keeps them aligned.
  U_val rows = U_val::newArray();
  U_val props = U_val::newArray();
  void add(U_map* row, const U_val& tags) {
    rows.getArrayZ()->pushMap(row);
    props.getArrayZ()->push(U_val::newMap(S::tags.get(), tags));
  }
  int apply(K_rowStoreApi* store) {
    // With nothing collected the store is not called at all, and that counts as success. Otherwise
    // success means the store reported more than zero.
    if (rows.getArrayZ()->length() == 0) return Ok;
    return store->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false) > 0 ? Ok : 1;
  }
};

U_val successText(const char16_t* format, const U_val& a) { return U_val(false, U::format(format, a)); }
U_val successText(const char16_t* format, const U_val& a, const U_val& b) {
  return U_val(false, U::format(format, a, b));
}

// The next suffix of a new group name: "" a b ... z z0 z1 ...
std::u16string nextSuffix(const std::u16string& suffix, int* counter) {
  // Single letters step up to z, and from there the counter takes over: "y" gives "z", "z" gives
  // "z0" and "z0" gives "z1". The counter belongs to the caller, must start at 0 and must be kept
  // between calls.
  if (suffix.empty()) return u"a";
  if (suffix.size() == 1 && suffix[0] != u'z') return std::u16string(1, char16_t(suffix[0] + 1));
  U_array* text = U::format(u"z~p", *counter);
  ++*counter;
  std::u16string next = text->stringBuffer();
  U_array::release(text);
  return next;
}

}  // namespace

// Cuts the text to the buffer, lowers it, removes the listed characters and makes sure of a
// leading "@". Thus "Front Row" becomes "front row", then "frontrow", then "@frontrow". Any result
// other than Ok means there is no usable name in out.
int Vey_show::positionGroupNameText(char16_t* out, size_t capacity, const char16_t* text) {
  if (!text) return 1;
  char16_t lowered[kGroupNameCapacity];
  char16_t cut[kGroupNameCapacity];
  Vey_showText::copyCutWhole(cut, kGroupNameCapacity, text);
  if (U_string::toLowerCaseUnicode(lowered, kGroupNameCapacity, cut) != Ok) return 1;
  // The first slot is reserved for the "@". The cleaned text is written after it, so adding the
  // prefix just moves the start of the name back by one, with no shifting.
  char16_t kept[kGroupNameCapacity + 1];
  kept[0] = u'@';
  size_t n = U_string::removeWchars(kept + 1, kGroupNameCapacity, lowered, kRemovedFromGroupNames);
  // Nothing but removed characters was given, as in " (.,) ", and a bare "@" must not become a
  // group.
  if (n == 0) return 1;
  const char16_t* name = kept + 1;
  if (name[0] != u'@') {
    name = kept;
    ++n;
  }
  // By now n includes an added "@". The last slot is needed for the terminator, so a name that
  // fills the buffer fails here instead of losing its end.
  if (n > kGroupNameCapacity - 1) return 1;
  return U_string::copyWcs(out, capacity, name);
}

// The name is built from the number of rows and the first two positions in sorted order; further
// positions only count. Sorting is done on a clone, so the caller's rows keep their order.
U_val Vey_show::newPositionGroupName(U_array* rows, U_map* groupsMap) {
  U_array* sorted = rows ? rows->newClone() : new U_array;
  sorted->sortAtKey(U_val(S::position.get()));
  uint32_t n = sorted->length();
  std::u16string first = n >= 1 ? positionText(sorted->mapAtIndexZ(0)) : u"";
  std::u16string second = n >= 2 ? positionText(sorted->mapAtIndexZ(1)) : u"";
  U_array::release(sorted);
  if (n >= 2) {
    // Drops from the second name what it shares with the first. For "pos-01" and "pos-02" the scan
    // stops at digits = 4, the stem "pos-" matches and second becomes "02", giving 2x-pos-01-02.
    // For "foo-01" and "pos-02" the stems differ and both stay whole. A second name made up of
    // digits has no stem and stays whole too.
    size_t digits = second.size();
    while (digits > 0 && second[digits - 1] >= u'0' && second[digits - 1] <= u'9') --digits;
    // The stem up to and including the last non-digit, shared with first.
    if (digits > 0 && first.compare(0, digits, second, 0, digits) == 0) second = second.substr(digits);
  }
  std::u16string suffix;
  int counter = 0;
  for (;;) {
    U_array* candidate = n >= 2   ? U::format(u"~px-~p-~p~p", int(n), first.c_str(), second.c_str(), suffix.c_str())
                         : n == 1 ? U::format(u"~px-~p~p", int(n), first.c_str(), suffix.c_str())
                                  : U::format(u"~px~p", int(n), suffix.c_str());
    char16_t name[kGroupNameCapacity];
    // A name too long to normalise still takes the suffix, so that the loop
    // moves on when "@error" is a group already.
    if (positionGroupNameText(name, kGroupNameCapacity, candidate->stringBuffer()) != Ok) {
      std::u16string error = u"@error" + suffix;
      U_string::copyWcs(name, kGroupNameCapacity, error.c_str());
    }
    U_array::release(candidate);
    // The lookup uses the normalised symbol, since that is the form in which createPositionGroup
    // stores a group; comparing the raw candidate would miss it. Without a map the first candidate
    // is taken.
    U_symbol* symbol = U::internSymbol(name);
    if (!groupsMap || !groupsMap->containsKey(symbol)) return U_val::newText(name);
    suffix = nextSuffix(suffix, &counter);
  }
}

// True when some tag is carried by every candidate and by no other position. Such a tag must be on
// the first candidate, so the tags of that row are the only ones worth counting.
bool Vey_show::positionsFormExistingGroup(U_array* candidates, U_array* allRows) {
  uint32_t n = candidates ? candidates->length() : 0;
  if (n == 0) return false;
  U_array* firstTags = candidates->mapAtIndexZ(0) ? candidates->mapAtIndexZ(0)->arrayAtKey(S::tags.get()) : nullptr;
  if (!firstTags) return false;
  std::vector<std::pair<U_val, uint32_t>> counts;
  for (uint32_t t = 0; t < firstTags->length(); ++t) {
    U_val tag = firstTags->valAtIndex(t);
    uint32_t count = 0;
    for (uint32_t i = 0; i < n; ++i) {
      U_array* tags = candidates->mapAtIndexZ(i) ? candidates->mapAtIndexZ(i)->arrayAtKey(S::tags.get()) : nullptr;
      if (tags && tags->indexOf(tag) >= 0) ++count;
    }
    counts.emplace_back(tag, count);
  }
  // A position outside the candidates that carries a tag spoils it.
  std::vector<std::u16string> names;
  // Candidates are recognised by position text, not by row pointer, so the two arrays may hold
  // different row objects for the same position.
  for (uint32_t i = 0; i < n; ++i) names.emplace_back(positionText(candidates->mapAtIndexZ(i)));
  for (uint32_t r = 0; allRows && r < allRows->length(); ++r) {
    U_map* row = allRows->mapAtIndexZ(r);
    if (!row || std::find(names.begin(), names.end(), std::u16string(positionText(row))) != names.end()) continue;
    U_array* tags = row->arrayAtKey(S::tags.get());
    // A spoiled tag gets 0, which can never equal n because n is at least 1 here. With two
    // candidates both tagged t1 and t2 and an outsider tagged t2, the counts 2 and 2 become 2 and
    // 0, and t1 still makes the result true.
    for (auto& [tag, count] : counts)
      if (tags && tags->indexOf(tag) >= 0) count = 0;
  }
  for (const auto& entry : counts)
    if (entry.second == n) return true;
  return false;
}

// Groups have no table of their own: this map from tag to member rows is gathered anew from the
// positions rows at each call, so it reflects the tags as they are now. Any symbol tag becomes a
// key, with or without a leading "@".
U_val Vey_show::positionGroupsMap() {
  U_val groups = U_val::newMap();
  U_array* rows = tables_.session(Vey_tables::KindPositions)->rowStore()->rows();
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_map* row = rows->mapAtIndexZ(r);
    U_array* tags = row ? row->arrayAtKey(S::tags.get()) : nullptr;
    for (uint32_t t = 0; tags && t < tags->length(); ++t) {
      U_symbol* tag = tags->symbolAtIndexZ(t);
      if (!tag) continue;
      U_array* members = groups.getMapZ()->arrayAtKey(tag);
      // The array is put into the map while still empty and filled afterwards through members,
      // which relies on the map holding this same array.
      if (!members) {
        members = new U_array;
        groups.getMapZ()->setAtKey(tag, U_val(false, members));
      }
      members->pushMap(row);
    }
  }
  return groups;
}

// Without outMatching only the sorted names are made. With it, the group whose members are exactly
// the selected positions is looked up as well, and null is stored when there is none.
U_val Vey_show::positionGroupNames(U_symbol** outMatching) {
  U_val groups = positionGroupsMap();
  U_val names = U_val::newArray();
  for (U_mapIterator it = groups.getMapZ()->begin(); !it.atEnd(); it.next()) names.getArrayZ()->push(it.getKey());
  names.getArrayZ()->sort();
  if (!outMatching) return names;
  *outMatching = nullptr;
  U_array* selected = tables_.session(Vey_tables::KindPositions)->rowStore()->newSelectedRows();
  std::vector<std::u16string> selectedNames;
  for (uint32_t i = 0; i < selected->length(); ++i) selectedNames.emplace_back(positionText(selected->mapAtIndexZ(i)));
  U_array::release(selected);
  for (U_mapIterator it = groups.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_array* members = it.getValue().isArray() ? it.getValue().getArrayZ() : nullptr;
    // The length test is what makes the match exact: a group of two positions inside a selection
    // of three would otherwise pass, as each of its members is selected.
    if (!members || members->length() != selectedNames.size()) continue;
    bool all = true;
    for (uint32_t i = 0; all && i < members->length(); ++i)
      all = std::find(selectedNames.begin(), selectedNames.end(),
                      std::u16string(positionText(members->mapAtIndexZ(i)))) != selectedNames.end();
    if (all) {
      *outMatching = it.getKey().getSymbolZ();
      break;
    }
  }
  return names;
}

// Every check comes before the first change, so a refusal leaves the table as it was. Failure is
// the error symbol and success a text array, a difference autoCreatePositionGroup relies on.
U_val Vey_show::createPositionGroup(const char16_t* name) {
  char16_t normalised[kGroupNameCapacity];
  if (!name || positionGroupNameText(normalised, kGroupNameCapacity, name) != Ok) return U_val(S::error.get());
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  K_rowStoreApi* store = positionsStore(session);
  if (store->numSelectedRows() == 0) return U_val(S::error.get());
  U_symbol* group = U::internSymbol(normalised);
  U_val groups = positionGroupsMap();
  // An existing name is refused, so creating cannot add members to a group that is already there;
  // updatePositionGroup does that.
  if (groups.getMapZ()->containsKey(group)) return U_val(S::error.get());
  U_array* selected = store->newSelectedRows();
  int count = int(selected->length());
  {
    // The inner block ends the change scope before the menus are invalidated. The other group
    // edits follow the same pattern.
    K_tableChangeScope scope(session->table());
    TagChanges changes;
    for (uint32_t i = 0; i < selected->length(); ++i)
      changes.add(selected->mapAtIndexZ(i), tagsWith(selected->mapAtIndexZ(i), group));
    changes.apply(store);
  }
  U_array::release(selected);
  app_->invalidateMenus();
  return successText(u"||Success!\nPosition group '{{~p}}' created with {{~p}} positions.", group, count);
}

// Since a group exists only as a tag, taking the tag off every row that holds it is the whole
// deletion. The positions themselves stay.
U_val Vey_show::deletePositionGroup(U_symbol* group) {
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  {
    K_tableChangeScope scope(session->table());
    TagChanges changes;
    U_array* rows = session->rowStore()->rows();
    for (uint32_t r = 0; rows && r < rows->length(); ++r)
      if (U_map* row = rows->mapAtIndexZ(r); tagsHold(row, group)) changes.add(row, tagsWithout(row, group));
    changes.apply(session->rowStore());
  }
  app_->invalidateMenus();
  return successText(u"||Success!\nPosition group '{{~p}}' deleted.", group);
}

U_val Vey_show::renamePositionGroup(U_symbol* group, const char16_t* newName) {
  char16_t normalised[kGroupNameCapacity];
  if (!newName || positionGroupNameText(normalised, kGroupNameCapacity, newName) != Ok) return U_val(S::error.get());
  U_symbol* renamed = U::internSymbol(normalised);
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  {
    K_tableChangeScope scope(session->table());
    TagChanges changes;
    U_array* rows = session->rowStore()->rows();
    for (uint32_t r = 0; rows && r < rows->length(); ++r) {
      U_map* row = rows->mapAtIndexZ(r);
      if (!tagsHold(row, group)) continue;
      // The replacement is made in a clone, at the same index, so the order of the tags is kept
      // and the row's own array is not edited behind the store's back.
      U_array* tags = row->arrayAtKey(S::tags.get())->newClone();
      for (uint32_t t = 0; t < tags->length(); ++t)
        if (tags->symbolAtIndexZ(t) == group) tags->setSymbolAtIndex(t, renamed);
      changes.add(row, U_val(false, tags));
    }
    changes.apply(session->rowStore());
  }
  app_->invalidateMenus();
  return successText(u"||Success!\nPosition group '{{~p}}' renamed to '{{~p}}'.", group, renamed);
}

// Makes the membership equal to the selection. With A and B in the group and B and C selected, A
// loses the tag, C gains it and B is not touched. An empty selection is refused, as it would strip
// the tag from every member and so end the group.
U_val Vey_show::updatePositionGroup(U_symbol* group) {
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  K_rowStoreApi* store = session->rowStore();
  if (!group || store->numSelectedRows() == 0) return U_val(S::error.get());
  {
    K_tableChangeScope scope(session->table());
    TagChanges changes;
    U_array* rows = store->rows();
    for (uint32_t r = 0; rows && r < rows->length(); ++r) {
      U_map* row = rows->mapAtIndexZ(r);
      if (!row) continue;
      bool selected = row->boolAtKey(S::k_localSelected.get());
      bool holds = tagsHold(row, group);
      if (!selected && holds) changes.add(row, tagsWithout(row, group));
      if (selected && !holds) changes.add(row, tagsWith(row, group));
    }
    changes.apply(store);
  }
  app_->invalidateMenus();
  return successText(u"||Success!\nPosition group '{{~p}}' updated.", group);
}

// The rows given here supply the name and the test for an existing group, but createPositionGroup
// tags the selected positions. The caller must therefore have exactly these positions selected. Ok
// means a group was made; 1 means none was, for whatever reason.
int Vey_show::autoCreatePositionGroup(U_array* rows) {
  if (!rows || rows->length() < 2) return 1;
  U_val manual;
  // A missing setting allows automatic groups. A map or an array counts as yes whatever it
  // contains.
  if (settings_.perShowSettingValue(S::createPositionGroupsManually.get(), &manual) == Ok &&
      (manual.isMap() || manual.isArray() || manual.isTruthy()))
    return 1;
  Vey_editSessionApi* session = tables_.session(Vey_tables::KindPositions);
  U_array* shown = session->table()->assembledRows();
  // One shown row that fails the test is enough to go on. The flag starts as true, so a table that
  // shows no rows also ends without a group.
  bool everyRowSelectedAndPlain = true;
  for (uint32_t i = 0; shown && everyRowSelectedAndPlain && i < shown->length(); ++i) {
    U_map* row = shown->mapAtIndexZ(i);
    everyRowSelectedAndPlain = row && K_rowStoreApi::isPlainRowSelected(row);
  }
  if (everyRowSelectedAndPlain) return 1;
  if (positionsFormExistingGroup(rows, session->rowStore()->rows())) return 1;
  U_val groups = positionGroupsMap();
  U_val name = newPositionGroupName(rows, groups.getMapZ());
  U_val result = createPositionGroup(name.stringOrArrayStringBuffer());
  return result.isArray() ? Ok : 1;
}

int Vey_show::refreshPositionGroupInfoIfNeeded() {
  // Any difference in the count triggers the rebuild, so readers of the group information should
  // call this first; while the table is unchanged it costs one comparison.
  if (positionGroupInfoCount_ != tables_.session(Vey_tables::KindPositions)->dataChangeCount())
    rebuildPositionGroupInfo();
  return Ok;
}

// Builds two views of the groups: byName leads from a group to its set of positions, and byHash
// leads from the hash of such a set to the sets that have it. Both are completed before they
// replace the old ones.
int Vey_show::rebuildPositionGroupInfo() {
  U_map* byName = new U_map;
  std::vector<std::pair<U_symbol*, int32_t>> hashes;
  U_array* rows = tables_.session(Vey_tables::KindPositions)->rowStore()->rows();
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_map* row = rows->mapAtIndexZ(r);
    U_symbol* position = row ? row->symbolAtKey(S::position.get()) : nullptr;
    U_array* tags = position ? row->arrayAtKey(S::tags.get()) : nullptr;
    for (uint32_t t = 0; tags && t < tags->length(); ++t) {
      U_symbol* group = tags->symbolAtIndexZ(t);
      if (!group) continue;
      U_map* members = byName->mapAtKey(group);
      if (!members) {
        members = new U_map;
        byName->setAtKey(group, U_val(false, members));
        hashes.emplace_back(group, 0);
      }
      // A position counts once per group, even if two rows name it or a row repeats the tag.
      // Adding it to the hash again would give equal sets different hashes.
      if (members->containsKey(position)) continue;
      members->setAtKey(position, U_val(group));
      for (auto& entry : hashes)
        if (entry.first == group)
          entry.second = K_string::addElementToOrderIndependentGroupHash(entry.second, position);
    }
  }
  U_map* byHash = new U_map;
  for (const auto& [group, hash] : hashes) {
    // Different groups may share a hash, either through equal members or by collision, so each
    // hash leads to an array of sets and a reader has to compare the members.
    U_array* sets = byHash->arrayAtKey(hash);
    if (!sets) {
      sets = new U_array;
      byHash->setAtKey(hash, U_val(false, sets));
    }
    sets->pushMap(byName->mapAtKey(group));
  }
  // The outer array stays the same object and only its two slots change: 0 for the sets by hash, 1
  // for the sets by name.
  positionGroupInfo_->setAtIndex(0, U_val(false, byHash));
  positionGroupInfo_->setAtIndex(1, U_val(false, byName));
  positionGroupInfoCount_ = tables_.session(Vey_tables::KindPositions)->dataChangeCount();
  return Ok;
}
