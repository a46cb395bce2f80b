// Renaming the selected positions, one name or a numbered series, with the
// events and layout items that name them following, as one undo step; and
// what new rows need: numbered names free in a keyed table, free reference
// numbers and free places on the site.
#include "app/session/rows/vey_row_naming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// Names are made in a buffer of this many code units, terminator included.
constexpr uint32_t kNameBuffer = 50;
// A series that finds no free name in this many candidates gives up.
constexpr int32_t kMaxCandidates = 100000;

using Freed = std::unordered_set<U_symbol*>;

// The sign is left out of the count and 0 has one digit. 10000 goes through four divisions and
// gives 5.
uint32_t digitsOf(int64_t n) {
  uint32_t d = 1;
  for (n = n < 0 ? -n : n; n >= 10; n /= 10) ++d;
  return d;
}

// The number written with at least width digits (1 to 4), zeros in front.
std::u16string numberText(int64_t number, int32_t width) {
  char digits[32];
  // The precision in the format pads with zeros but does not cut: 7 at width 2 gives 07, 123 at
  // width 2 stays 123. A width of 0 is raised to 1.
  std::snprintf(digits, sizeof digits, "%.*lld", int(std::clamp(width, 1, 4)), static_cast<long long>(number));
  return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

// A plain scan over the rows. A null array holds nothing, and entries that are not maps are passed
// over.
bool heldByAssigned(U_array* assigned, U_symbol* key, const U_val& value) {
  for (uint32_t i = 0; assigned && i < assigned->length(); ++i)
    if (U_map* row = assigned->mapAtIndexZ(i); row && row->valAtKey(key) == value) return true;
  return false;
}

// The names given so far in a series: the assigned rows' values at the key,
// or a set of them when the caller keeps one.
struct Assigned {
  U_array* rows = nullptr;
  // When this set is given, rows is not looked at, so a caller uses one or the other.
  const Freed* names = nullptr;
};

// Free when the store's key index does not hold the name (or cannot say),
// no assigned row has it, or it belongs to a row being renamed.
bool nameIsFree(U_symbol* name, K_rowStoreApi* store, const Assigned& assigned, U_symbol* key, const Freed* freed) {
  const U_val value(name);
  // The names given in this series are tested before the freed ones. A freed name that an earlier
  // row has just received must count as taken, or two rows would end up with the same name.
  if (assigned.names ? assigned.names->count(name) > 0 : heldByAssigned(assigned.rows, key, value)) return false;
  if (freed && freed->count(name)) return true;
  bool held = false;
  // Without a store, or when the lookup fails, the name counts as free, so a failing index cannot
  // send the caller through every candidate.
  return !store || store->hasRowWithKey(value, &held) != Ok || !held;
}

// The prefix cut at a whole character so that it and reserve code units fit.
std::u16string fittedPrefix(const char16_t* prefix, uint32_t reserve) {
  std::u16string p(prefix ? prefix : u"");
  // With 2 code units reserved, 47 of the 49 usable ones are left for the prefix. The comparison
  // comes first because the subtraction is unsigned and would wrap for a large reserve.
  const uint32_t room = kNameBuffer - 1 > reserve ? kNameBuffer - 1 - reserve : 0;
  if (p.size() <= room) return p;
  uint32_t cut = room;
  // A trailing high surrogate would split a character.
  if (cut > 0 && p[cut - 1] >= 0xD800 && p[cut - 1] <= 0xDBFF) --cut;
  return p.substr(0, cut);
}

// Tries the bare prefix first, unless told not to, then counts upwards from number until
// nameIsFree accepts a candidate. Null means that no candidate fitted and was free.
U_symbol* numberedName(const char16_t* prefix, bool skipBare, const Assigned& assigned, int32_t number, int32_t width,
                       K_rowStoreApi* store, U_symbol* key, const Freed* freed) {
  // Room is kept for the wider of the padding and the first number itself: number 1 at width 2
  // keeps 2 units, number 12345 keeps 5.
  const uint32_t reserve = std::max<uint32_t>(uint32_t(std::clamp(width, 1, 4)), digitsOf(number));
  const std::u16string stem = fittedPrefix(prefix, reserve);
  // The bare name is tried only if nothing was cut off the prefix, since a shortened stem would be
  // a different name from the one asked for.
  if (!skipBare && !stem.empty() && std::u16string(prefix ? prefix : u"") == stem) {
    U_symbol* bare = U::internSymbol(stem.c_str());
    if (nameIsFree(bare, store, assigned, key, freed)) return bare;
  }
  for (int32_t tries = 0; tries < kMaxCandidates; ++tries) {
    // The sum is made in 64 bits, so a start near the top of int32_t does not overflow. Later
    // numbers may outgrow the reserve: a stem of 47 units fits 99 but not 100.
    const std::u16string name = stem + numberText(int64_t(number) + tries, width);
    // A candidate that does not fit is skipped.
    if (name.size() >= kNameBuffer) continue;
    // Names are interned before the test because the freed and given sets compare symbols by
    // pointer, not by text.
    U_symbol* candidate = U::internSymbol(name.c_str());
    if (nameIsFree(candidate, store, assigned, key, freed)) return candidate;
  }
  return nullptr;
}

bool isTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Null and text of nothing but blanks both come out empty, which renamePosition relies on for its
// empty-name test. Blanks inside the name stay.
std::u16string trimmedName(const char16_t* text) {
  std::u16string t(text ? text : u"");
  size_t b = 0, e = t.size();
  while (b < e && isTrimmed(t[b])) ++b;
  while (e > b && isTrimmed(t[e - 1])) --e;
  return t.substr(b, e - b);
}

// The defaults describe a name taken as it stands, with counting from 1 and no padding as the
// fallback.
struct Series {
  std::u16string prefix;
  int32_t number = 1;
  int32_t width = 0;
};

// The prefix, first number and width a typed name gives n rows.
Series seriesOf(const std::u16string& name, int64_t n) {
  Series s;
  s.prefix = name;
  // A single row keeps its typed name whole, digits included. If Pos-7 is taken, the numbers are
  // added behind it and the next candidate is Pos-71. An empty name for several rows leaves just
  // the numbers 1, 2, 3.
  if (n <= 1 || name.empty()) return s;
  size_t k = 0;
  while (k < name.size() && name[name.size() - 1 - k] >= u'0' && name[name.size() - 1 - k] <= u'9') ++k;
  bool hyphen = false;
  if (k == 0) {
    hyphen = true;
    // Without typed digits the row count sets the width: Bar for 12 rows becomes Bar-01 to Bar-12,
    // and for 100 rows it starts at Bar-001.
    s.width = Vey_rowNaming::numberWidthForCount(n);
  } else {
    // Typed digits set both the start and the width: Pos-007 gives prefix Pos-, number 7 and width
    // 3, so the next name is Pos-008.
    s.prefix = name.substr(0, name.size() - k);
    s.width = int32_t(std::min<size_t>(k, 4));
    // Past 10000 the value counts as 10000, however many digits follow.
    int64_t value = 0;
    // The test on value stops the loop at the latest one digit after 10000 is passed, so a long
    // run of digits cannot overflow.
    for (size_t i = name.size() - k; i < name.size() && value <= 10000; ++i) value = value * 10 + (name[i] - u'0');
    s.number = int32_t(std::min<int64_t>(value, 10000));
  }
  if (hyphen) {
    const char16_t last = s.prefix.empty() ? 0 : s.prefix.back();
    // A prefix that already ends in a separator gets no hyphen: a name ending in an underscore is
    // followed directly by the number.
    if (last != u' ' && last != u'-' && last != u'.' && last != u'_') s.prefix += u'-';
  }
  return s;
}

// Null stands for a row whose position is missing or not a symbol. renamePosition carries that
// null along as "had no name".
U_symbol* positionOf(U_map* row) {
  U_val v = row->valAtKey(S::position.get());
  return v.isSymbol() ? v.getSymbolZ() : nullptr;
}

// Reads elements 0 and 2 and ignores the height in element 1. x and z are to be used only when the
// result is true, which also means that both are finite.
bool coordinatesOf(const U_val& v, double* x, double* z) {
  U_array* a = v.isArray() ? v.getArrayZ() : nullptr;
  if (!a || a->length() < 3) return false;
  return a->valAtIndex(0).doublePermissive(x) == Ok && a->valAtIndex(2).doublePermissive(z) == Ok &&
         std::isfinite(*x) && std::isfinite(*z);
}

}  // namespace

// ---- Numbers and names -------------------------------------------------------------------

int32_t Vey_rowNaming::numberWidthForCount(int64_t n) { return n < 100 ? 2 : n < 1000 ? 3 : 4; }

// With no keyed session the name is checked against the assigned rows alone.
U_symbol* Vey_rowNaming::uniqueNumberedName(const char16_t* prefix, bool skipBare, U_array* assigned, int32_t number,
                                            int32_t width, Vey_editSession* keyed, U_symbol* key) {
  return numberedName(prefix, skipBare, Assigned{assigned, nullptr}, number, width, keyed ? keyed->rowStore() : nullptr,
                      key, nullptr);
}

U_val Vey_rowNaming::valuesAtKey(U_array* rows, U_symbol* key) {
  U_val out = U_val::newArray();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    // A missing row still adds an undefined value, so that entry i of the result belongs to row i.
    // renamePosition pairs old and new names by that index.
    out.getArrayZ()->push(row ? row->valAtKey(key) : U_val());
  }
  return out;
}

int32_t Vey_rowNaming::firstFreeNumberAt(U_array* assigned, U_symbol* key) {
  return firstFreeNumber(assigned, s_.rowStore(), key);
}

// Counts up from 1 past the numbers of the assigned rows and those in the store's key index. With
// 1 and 2 assigned and 3 stored, the result is 4.
int32_t Vey_rowNaming::firstFreeNumber(U_array* assigned, K_rowStoreApi* store, U_symbol* key) {
  std::set<int64_t> taken;
  for (uint32_t i = 0; assigned && i < assigned->length(); ++i) {
    U_map* row = assigned->mapAtIndexZ(i);
    double v = 0;
    // A fraction blocks its whole part, so 2.7 takes 2. Values that are not finite are left out
    // because they have no integer to convert to.
    if (row && row->valAtKey(key).doublePermissive(&v) == Ok && std::isfinite(v)) taken.insert(int64_t(std::trunc(v)));
  }
  for (int32_t i = 1; i < INT32_MAX; ++i) {
    if (taken.count(i)) continue;
    bool held = false;
    // As with names, a missing store or a failed lookup makes the number free.
    if (!store || store->hasRowWithKey(U_val(i), &held) != Ok || !held) return i;
  }
  return INT32_MAX;
}

// ---- Renaming ----------------------------------------------------------------------------

int Vey_rowNaming::renamePosition(const char16_t* typedName) {
  if (s_.kind() != Vey_tables::KindPositions) return 1;
  U_val selected(false, s_.selectedRows());
  U_array* chosen = selected.getArrayZ();
  if (!chosen || chosen->length() == 0) return 1;
  std::vector<std::pair<U_map*, U_symbol*>> rows;
  for (uint32_t i = 0; i < chosen->length(); ++i)
    if (U_map* row = chosen->mapAtIndexZ(i)) rows.emplace_back(row, positionOf(row));
  // Counts the entries that really are rows, so the series width does not depend on stray entries
  // in the selection.
  const int64_t n = int64_t(rows.size());
  if (n == 0) return 1;
  const std::u16string name = trimmedName(typedName);
  if (name.empty() && n == 1) return 1;
  const Series series = seriesOf(name, n);
  // Names are compared by code unit, so Pos-10 comes before Pos-2. Rows without a name sort first
  // as empty text, and the stable sort keeps equal ones in selection order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    const std::u16string x(a.second ? a.second->name_ : u""), y(b.second ? b.second->name_ : u"");
    return x < y;
  });

  // The new names first, with the renamed rows' own names free for each
  // other: a series that cannot be named changes nothing.
  Freed freed;
  for (const auto& r : rows)
    if (r.second) freed.insert(r.second);
  Freed given;
  U_val newNames = U_val::newArray(), oldNames = U_val::newArray();
  U_val renamed = U_val::newArray(), tempProps = U_val::newArray(), finalProps = U_val::newArray();
  for (const auto& r : rows) {
    // Every row starts again at the same first number and passes over what is in given. With
    // several rows the bare name is skipped, so that each of them gets a number.
    U_symbol* next = numberedName(series.prefix.c_str(), n > 1, Assigned{nullptr, &given}, series.number, series.width,
                                  s_.rowStore(), S::position.get(), &freed);
    // Leaving here is harmless to the table because nothing has been written to the store yet.
    if (!next) return 1;
    given.insert(next);
    renamed.getArrayZ()->pushMap(r.first);
    oldNames.getArrayZ()->push(r.second ? U_val(r.second) : U_val());
    // The rows pass through temporary names first. When Pos-02 and Pos-03 become Pos-03 and
    // Pos-04, the first would otherwise take a name that the second still holds in the store.
    const std::u16string temp = u"_temp_" + std::u16string(r.second ? r.second->name_ : u"");
    tempProps.getArrayZ()->push(U_val::newMap(S::position.get(), U_val(U::internSymbol(temp.c_str()))));
    finalProps.getArrayZ()->push(U_val::newMap(S::position.get(), U_val(next)));
  }

  {
    // Both scopes last until the end of this block, so the two writes and the following of
    // references in the other sessions happen inside them.
    Vey_undoStepScope step(s_.rowStore());
    K_tableChangeScope scope(s_.table());
    s_.rowStore()->setRowsProps(renamed.getArrayZ(), tempProps.getArrayZ(), false);
    s_.rowStore()->setRowsProps(renamed.getArrayZ(), finalProps.getArrayZ(), false);
    // References follow the rows that had a name; an event without a
    // position stays without one.
    U_val stored = valuesAtKey(renamed.getArrayZ(), S::position.get());
    // The new names are read back from the rows after the write, so references get what the rows
    // now hold. The two arrays are filled in step, one new name for each old one.
    U_val named = U_val::newArray();
    for (uint32_t i = 0; i < oldNames.getArrayZ()->length(); ++i) {
      if (!oldNames.getArrayZ()->valAtIndex(i).isSymbol()) continue;
      named.getArrayZ()->push(oldNames.getArrayZ()->valAtIndex(i));
      newNames.getArrayZ()->push(stored.getArrayZ()->valAtIndex(i));
    }
    oldNames = named;
    // A session that has no sibling of a kind simply has no references of that kind to update.
    for (int kind : {Vey_tables::KindScript, Vey_tables::KindLayout})
      if (Vey_editSession* other = s_.rowInsertion().siblingSession(kind))
        other->properties().replaceValuesAtKey(oldNames.getArrayZ(), newNames.getArrayZ(), S::position.get());
    s_.table()->invalidate(1, true, false);
  }
  return Ok;
}

// ---- New rows ----------------------------------------------------------------------------

U_dvec3 Vey_rowNaming::findFreeSpotNear(const U_dvec3& centre, U_array* assigned, bool smallSite, U_array* models,
                                        bool behind, bool avoidTaken) {
  // The search runs on a square grid with this step. The offset below moves the whole grid towards
  // negative z when the spot should lie behind the centre.
  const double s = smallSite ? 4 : 20;
  const double o = behind ? (smallSite ? -3 : -8) : 0;
  std::set<std::pair<int64_t, int64_t>> taken;
  auto take = [&](const U_val& coordinates) {
    double x = 0, z = 0;
    if (!coordinatesOf(coordinates, &x, &z)) return;
    // Adding a half before the floor picks the nearest cell. With step 20, a position 29 to the
    // right of the centre gives 1.95 and so takes column 1.
    taken.emplace(int64_t(std::floor((x - centre.x) / s + 0.5)), int64_t(std::floor((z - centre.z - o) / s + 0.5)));
  };
  // When taken places do not matter, the set stays empty and the search ends at once in column 0
  // of row 0.
  if (avoidTaken) {
    for (uint32_t i = 0; assigned && i < assigned->length(); ++i)
      if (U_map* row = assigned->mapAtIndexZ(i)) take(row->valAtKey(S::coordinates.get()));
    U_array* stored = s_.rowStore()->rows();
    for (uint32_t i = 0; stored && i < stored->length(); ++i)
      if (U_map* row = stored->mapAtIndexZ(i)) take(row->valAtKey(S::coordinates.get()));
  }
  // Columns are tried from the middle outwards, in turn on the right and left. Only when all nine
  // are taken does the search move one row towards negative z.
  static constexpr int kColumns[] = {0, 1, -1, 2, -2, 3, -3, 4, -4};
  int64_t row = 0, column = 0;
  // Finitely many cells are taken, so some row of nine has a free one.
  for (bool found = false; !found; --row) {
    for (int c : kColumns)
      if (!taken.count({c, row})) {
        column = c;
        found = true;
        break;
      }
    // Leaving by this break skips the loop's own decrement, so row still names the row in which
    // the free cell was found.
    if (found) break;
  }
  // On a small site, behind a centre at x 10 and z 10, column -1 of row -1 gives x 6 and z 10 - 4
  // - 3 = 3.
  U_dvec3 spot{centre.x + double(column) * s, 0, centre.z + double(row) * s + o};
  double height = 0;
  U_dvec3 normal;
  if (s_.show()) {
    const std::vector<Vey_representedModel*>* represented = nullptr;
    // The view is declared out here so that it is still alive when the height query below uses the
    // list it supplied.
    std::optional<Vey_show::ModelsView> view;
    if (models && models->length() > 0) view.emplace(s_.show(), &represented, nullptr);
    // If the view could not be made or gave no list, the height is asked for without the models. A
    // failed or non-finite answer puts the spot at height 0.
    const bool useModels = view && view->status() == Ok && represented;
    if (s_.show()->surfaceHeightAt(&height, &normal, spot.x, spot.z, true, !useModels,
                                   useModels ? represented : nullptr, false) != Ok ||
        !std::isfinite(height))
      height = 0;
  }
  spot.y = height;
  return spot;
}

U_val Vey_rowNaming::newPositionRow(U_array* assigned, const U_dvec3& point, bool smallSite, U_array* models,
                                    int32_t width, bool behind, bool avoidTaken) {
  // The prefix value owns the string that text points into, so it has to live until the name has
  // been made.
  U_val prefix(false, s_.app() ? s_.app()->newLocalized(u"||Pos-") : U_array::newStringFromWcs(u"Pos-"));
  const char16_t* text = prefix.getWcsPermissive();
  Vey_editSession* positions =
      s_.kind() == Vey_tables::KindPositions ? &s_ : s_.rowInsertion().siblingSession(Vey_tables::KindPositions);
  // Numbering starts at 1 and the bare prefix is not used: at width 2 the first free name may be
  // Pos-01.
  U_symbol* name = uniqueNumberedName(text ? text : u"Pos-", true, assigned, 1, width, positions, S::position.get());
  // Null models means the point is used exactly as given, and behind, avoidTaken and smallSite
  // have no effect. An empty array still starts the search, but the height is then found without
  // models.
  const U_dvec3 at = models ? findFreeSpotNear(point, assigned, smallSite, models, behind, avoidTaken) : point;
  // If no free name was found the row is still made, with an undefined position.
  return U_val::newMap({S::position.get(), name ? U_val(name) : U_val(), S::size.get(), U_val(3.0),
                        S::coordinates.get(), U_val::newArray({U_val(at.x), U_val(at.y), U_val(at.z)})});
}

// The reference number is free among the assigned rows and in the models session, whichever
// session this one is. The point is taken as given, with no search for a free spot.
U_val Vey_rowNaming::newModelRow(U_array* assigned, U_symbol* modelName, const U_dvec3& point) {
  Vey_editSession* models =
      s_.kind() == Vey_tables::KindModels ? &s_ : s_.rowInsertion().siblingSession(Vey_tables::KindModels);
  const int32_t ref = firstFreeNumber(assigned, models ? models->rowStore() : nullptr, S::modelRef.get());
  return U_val::newMap({S::modelRef.get(), U_val(ref), S::coordinates.get(),
                        U_val::newArray({U_val(point.x), U_val(point.y), U_val(point.z)}), S::modelName.get(),
                        modelName ? U_val(modelName) : U_val()});
}

// The number is set on a clone, so the caller's row keeps its own. A rack number already in the
// row is replaced, and a null row starts from an empty map.
U_val Vey_rowNaming::withFreeRackNumber(U_map* row, U_array* assigned) {
  U_val copy = row ? U_val(true, row).clone(1) : U_val::newMap();
  if (!copy.isMap()) copy = U_val::newMap();
  Vey_editSession* layout =
      s_.kind() == Vey_tables::KindLayout ? &s_ : s_.rowInsertion().siblingSession(Vey_tables::KindLayout);
  copy.getMapZ()->setAtKey(S::rack.get(),
                           U_val(firstFreeNumber(assigned, layout ? layout->rowStore() : nullptr, S::rack.get())));
  return copy;
}

U_val Vey_rowNaming::newRackNumberRow(U_array* assigned) { return withFreeRackNumber(nullptr, assigned); }
