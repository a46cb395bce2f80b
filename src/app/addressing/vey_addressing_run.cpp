// Whole-show addressing runs: set-up, groups and their order, and the steps.
#include "app/addressing/vey_addressing_run.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/addressing/racks/vey_tube_geometry.h"
#include "app/addressing/vey_address_template.h"
#include "app/addressing/vey_addressing_locked.h"
#include "app/addressing/vey_addressing_pass.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "k/text/k_names.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_addressing {

namespace {

bool isNone(U_symbol* s) { return !s || s == S::tx_empty.get(); }
U_symbol* orEmpty(U_symbol* s) { return s ? s : S::tx_empty.get(); }
std::u16string nameOf(U_symbol* s) { return s ? std::u16string(s->name_) : std::u16string(); }
std::u16string textOf(const U_val& v) {
  const char16_t* t = v.isUndefined() ? nullptr : v.getWcsPermissive();
  return t ? std::u16string(t) : std::u16string();
}
U_map* mapAt(U_array* a, uint32_t i) {
  U_val v = a->valAtIndex(i);
  return v.isMap() ? v.getMapZ() : nullptr;
}
// The copy is a new array, so sorting it leaves the order of the source array alone.
U_val copyOf(U_array* a) {
  U_val out = U_val::newArray();
  for (uint32_t i = 0; a && i < a->length(); ++i) out.push(a->valAtIndex(i));
  return out;
}
bool arrayHolds(const U_val& a, U_symbol* s) {
  for (uint32_t i = 0; a.isArray() && i < a.length(); ++i)
    if (a.getArrayZ()->valAtIndex(i).toSymbol() == s) return true;
  return false;
}
// Empty fields are kept, so that a field's index does not shift: "a####b" splits into "a", "" and
// "b". A null key gives one empty part.
std::vector<std::u16string> splitKey(U_symbol* key) {
  std::vector<std::u16string> parts;
  std::u16string name = nameOf(key);
  size_t start = 0;
  for (;;) {
    size_t at = name.find(u"##", start);
    parts.push_back(name.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
    if (at == std::u16string::npos) break;
    start = at + 2;
  }
  return parts;
}
std::u16string decimal(int64_t n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}
U_symbol* symbolOrEmpty(const std::u16string& text) { return U::internSymbol(text.c_str()); }

// The sort keys and descending flags of a sort clause; false when the clause
// does not read.
bool sortKeysOfClause(ShowApi* show, const std::u16string& clause, U_val* keys, U_val* flags) {
  std::u16string phrase = u"sort( " + clause + u" )";
  return show->sortFromFilterPhrase(phrase.c_str(), keys, flags) == Ok && keys->isArray();
}

// Rows sorted as the clause says (eventTime without keys); left as they are
// when the clause does not read or the table has no comparison functions.
void sortRowsForAddressing(ShowApi* show, U_array* rows, const std::u16string& clause) {
  U_val keys, flags;
  if (!sortKeysOfClause(show, clause, &keys, &flags)) return;
  // A clause that reads but names no keys, such as an empty one, falls back to event time.
  if (keys.length() == 0) {
    rows->sortAtKey(U_val(S::eventTime.get()));
    return;
  }
  U_val functions = show->sortFunctions(keys.getArrayZ());
  if (!functions.isArray()) return;
  // Sorting by sid first gives sortMaps the same starting order whatever order the rows arrived
  // in.
  rows->sortAtKey(U_val(S::sid.get()));
  rows->sortMaps(keys.getArrayZ(), functions.getArrayZ(), flags.isArray() ? flags.getArrayZ() : nullptr);
}

}  // namespace

// ---- Group keys ---------------------------------------------------------------------------------

U_symbol* addressingGroupKey(const GroupAttributes& g) {
  // The key has seven fields joined by "##", in the order that parseAddressingGroupKey reads them.
  // Interning makes equal groups share one symbol, so groups are compared by pointer. A group that
  // is not tied to a position has "~" in the fourth field.
  std::u16string key = nameOf(g.universe) + u"##" + nameOf(g.controller) + u"##" + nameOf(g.section) + u"##" +
                       (g.position ? nameOf(g.position) : u"~") + u"##" + textOf(g.startModule) + u"##" +
                       nameOf(g.blueprint) + u"##" + nameOf(g.moduleType);
  return U::internSymbol(key.c_str());
}

// The position field is not handed back, and out->position keeps its value. A key with fewer than
// seven fields is refused before anything is written to out.
int parseAddressingGroupKey(U_symbol* key, GroupAttributes* out) {
  std::vector<std::u16string> parts = splitKey(key);
  if (parts.size() < 7) return 1;
  out->universe = symbolOrEmpty(parts[0]);
  out->controller = symbolOrEmpty(parts[1]);
  out->section = symbolOrEmpty(parts[2]);
  out->startModule = parts[4].empty() ? U_val() : U_val::newText(parts[4].c_str());
  out->blueprint = symbolOrEmpty(parts[5]);
  out->moduleType = symbolOrEmpty(parts[6]);
  return Ok;
}

// Groups that differ in nothing but their position get the same result. orderGroups uses it as the
// family that keeps such groups together.
U_symbol* addressingGroupKeyWithoutPosition(U_symbol* key) {
  std::vector<std::u16string> parts = splitKey(key);
  if (parts.size() < 7) return key;
  parts[3] = u"~";
  std::u16string joined;
  for (size_t i = 0; i < parts.size(); ++i) joined += (i ? u"##" : u"") + parts[i];
  return U::internSymbol(joined.c_str());
}

// run() compares this key from one group to the next to decide whether the used addresses still
// apply, and files the highest module under it. A null universe or controller gets a placeholder
// name.
U_symbol* universeControllerKey(U_symbol* universe, U_symbol* controller) {
  std::u16string key = (universe ? nameOf(universe) : nameOf(S::nullUniverse.get())) + u"##" +
                       (controller ? nameOf(controller) : nameOf(S::nullControllerType.get()));
  return U::internSymbol(key.c_str());
}

// ---- Clauses and texts --------------------------------------------------------------------------------

void readAddressingClauses(const std::u16string& pin, const std::u16string& slat, const std::u16string& module,
                           const std::u16string& rack, U_map* translationTable, U_array* columnKeys,
                           AddressingClauses* out) {
  // Words are read lower-cased: each stands for the key of that spelling.
  static const std::pair<const char16_t*, U_symbol*> kExtraWords[] = {
      {u"chainnochain", S::chainNoChain.get()},
      {u"angleplusminuszero", S::anglePlusMinusZero.get()},
      {u"anglecomposite", S::angleComposite.get()},
      {u"flightornot", S::flightOrNot.get()},
      {u"angleornot", S::angleOrNot.get()},
      {u"rackpartnumber", S::rackPartNumber.get()},
      {u"rackcategory", S::rackCategory.get()},
      {u"rackcustompartfield", S::rackCustomPartField.get()},
      {u"rackcustomrackfield", S::rackCustomRackField.get()},
      {u"racktype", S::rackType.get()},
      {u"rackcluster", S::rackCluster.get()},
  };
  std::map<U_symbol*, U_symbol*> standsFor;
  U_val known = U_val::newArray(), extra = U_val::newArray(), rackExtra = U_val::newArray();
  for (uint32_t i = 0; columnKeys && i < columnKeys->length(); ++i) {
    U_symbol* key = columnKeys->valAtIndex(i).toSymbol();
    if (!key) continue;
    std::u16string lower = nameOf(key);
    for (char16_t& c : lower)
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    U_symbol* word = U::internSymbol(lower.c_str());
    // emplace keeps the first column key when two differ only in case, whereas the extra words
    // below are assigned and so override a column of the same spelling.
    standsFor.emplace(word, key);
    known.push(U_val(word));
  }
  for (auto [word, key] : kExtraWords) {
    U_symbol* w = U::internSymbol(word);
    standsFor[w] = key;
    extra.push(U_val(w));
    rackExtra.push(U_val(w));
  }
  // A rack clause may also name module, slat and pin. They get no entry in standsFor here, so
  // without a column of that name they come back as they are.
  for (U_symbol* w : {S::module.get(), S::slat.get(), S::pin.get()}) rackExtra.push(U_val(w));
  auto read = [&](const std::u16string& clause, bool numbers, const U_val& words, U_val* keys,
                  std::vector<int32_t>* found) {
    U_array* raw = nullptr;
    K_string::newPropertyKeyArrayFromString(clause.c_str(), translationTable, known.getArrayZ(), numbers,
                                            words.getArrayZ(), &raw);
    U_val rawVal(false, raw);
    *keys = U_val::newArray();
    for (uint32_t i = 0; i < raw->length(); ++i) {
      U_val v = raw->valAtIndex(i);
      // Numbers in a clause are limits, not keys: they are collected apart and do not reach the
      // key list.
      if (v.isInt()) {
        if (found) found->push_back(v.getIntZ());
        continue;
      }
      U_symbol* s = v.toSymbol();
      auto it = standsFor.find(s);
      keys->push(U_val(it == standsFor.end() ? s : it->second));
    }
  };
  std::vector<int32_t> numbers;
  read(pin, true, extra, &out->pinKeys, &numbers);
  // The last number of a pin clause counts: 4 followed by 8 gives 8 rows per pin.
  if (!numbers.empty()) out->pinNumber = numbers.back();
  numbers.clear();
  read(slat, true, extra, &out->slatKeys, &numbers);
  if (!numbers.empty()) out->pinsNumber = numbers.back();
  numbers.clear();
  read(module, true, extra, &out->moduleKeys, &numbers);
  // The module clause is read after the slat clause, so its first number replaces the pins per
  // rail given there. Its second number is the slats per module.
  if (numbers.size() > 0) out->pinsNumber = numbers[0];
  if (numbers.size() > 1) out->slatsNumber = numbers[1];
  read(rack, false, rackExtra, &out->rackKeys, nullptr);
}

std::u16string countedNamesText(ShowApi* show, const std::vector<U_symbol*>& names) {
  if (names.empty()) return u"0";
  auto shown = [&](U_symbol* s) {
    std::u16string name = nameOf(s);
    // all_of is true for an empty name as well, so a missing name and one made of blanks are both
    // shown as the translated word for blank.
    bool blank = std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
    return blank ? show->translate(u"||blank") : name;
  };
  // Three names give "3 (A, B, C)".
  std::u16string text = decimal(int64_t(names.size())) + u" (";
  for (size_t i = 0; i < names.size(); ++i) text += (i ? u", " : u"") + shown(names[i]);
  return text + u")";
}

// ---- Creating a run ------------------------------------------------------------------------------

std::unique_ptr<Run> newAddressingRun(const Vey_firingCatalogue& catalogue, ShowApi* show, const RunOptions& options) {
  std::unique_ptr<Run> run(new Run(catalogue, show));
  Run& r = *run;
  r.translationTable_ = U_val(false, show->newTranslationTableCopy());
  r.columnKeys_ = U_val(false, show->newColumnKeysCopy());
  r.ignoreRowSettings_ = options.ignoreRowSettings;
  r.forcedBlueprint_ = options.forcedBlueprint;
  r.noBackfilling_ = options.noBackfilling;
  // The summary starts as an error and is replaced at the end of finish(), so a run that is not
  // completed, or whose results are not written because the show changed, still reports an error.
  r.summary_ = U_val(S::error.get());
  r.hasPhrase_ = options.phrase != nullptr;
  U_array* all = show->scriptRows();

  // Rows: the selected range passing the phrase's filter; the rest is kept
  // apart, as its addresses stay taken.
  r.otherRows_ = U_val::newArray();
  if (!r.hasPhrase_) {
    r.rows_ = copyOf(all);
  } else {
    show->splitFilterBarPhrase(options.phrase, &r.phrase_);
    // The range defaults to the whole script. A first sid that is not found leaves the start at 0,
    // and a last sid that is not found leaves the end at the last row.
    uint32_t first = 0, end = all ? all->length() : 0;
    if (all && (options.firstSelectedSid != -1 || options.lastSelectedSid != -1)) {
      for (uint32_t i = 0; i < all->length(); ++i) {
        int32_t sid = 0;
        U_map* row = mapAt(all, i);
        if (row && row->valAtKey(S::sid.get()).intPermissive(&sid) == Ok && sid == options.firstSelectedSid) {
          first = i;
          break;
        }
      }
      // The search for the last sid starts at the first selected row, so the end cannot come
      // before the start.
      for (uint32_t i = first; i < all->length(); ++i) {
        int32_t sid = 0;
        U_map* row = mapAt(all, i);
        if (row && row->valAtKey(S::sid.get()).intPermissive(&sid) == Ok && sid == options.lastSelectedSid) {
          end = i + 1;
          break;
        }
      }
    }
    U_val passing(false, show->newScriptRowsPassingFilter(r.phrase_.filter.c_str()));
    // The filter hands back rows of its own, which are matched to the script's rows by sid.
    std::set<int32_t> passingSids;
    for (uint32_t i = 0; passing.isArray() && i < passing.length(); ++i) {
      int32_t sid = 0;
      U_map* row = mapAt(passing.getArrayZ(), i);
      if (row && row->valAtKey(S::sid.get()).intPermissive(&sid) == Ok) passingSids.insert(sid);
    }
    r.rows_ = U_val::newArray();
    U_val later = U_val::newArray();
    // Together the two loops put each script row into exactly one of rows_ and otherRows_. A row
    // lost here would have its address given out a second time.
    for (uint32_t i = 0; all && i < all->length(); ++i) {
      if (i < first) r.otherRows_.push(all->valAtIndex(i));
      else if (i >= end) later.push(all->valAtIndex(i));
    }
    for (uint32_t i = first; all && i < end; ++i) {
      int32_t sid = 0;
      U_map* row = mapAt(all, i);
      bool passes = row && row->valAtKey(S::sid.get()).intPermissive(&sid) == Ok && passingSids.count(sid);
      (passes ? r.rows_ : later).push(all->valAtIndex(i));
    }
    for (uint32_t i = 0; i < later.length(); ++i) r.otherRows_.push(later.getArrayZ()->valAtIndex(i));
    // The sort comes after the range was cut out, because the range is defined by the script's own
    // order.
    sortRowsForAddressing(show, r.rows_.getArrayZ(), r.phrase_.sort);
  }

  // Racks used by rows outside the run are not offered to it.
  U_array* layout = nullptr;
  int changeCount = 0;
  show->layoutRowsAndChangeCount(&layout, &changeCount);
  // A rack that holds a row outside the run is left out entirely, even if it has free tubes.
  std::set<int32_t> foreignRacks;
  for (uint32_t i = 0; i < r.otherRows_.length(); ++i) {
    int32_t rack = 0;
    U_map* row = mapAt(r.otherRows_.getArrayZ(), i);
    if (row && row->valAtKey(S::rack.get()).intPermissive(&rack) == Ok) foreignRacks.insert(rack);
  }
  r.racks_ = U_val::newArray();
  for (uint32_t i = 0; layout && i < layout->length(); ++i) {
    int32_t rack = 0;
    U_map* row = mapAt(layout, i);
    if (!row) continue;
    if (row->valAtKey(S::rack.get()).intPermissive(&rack) == Ok && foreignRacks.count(rack)) continue;
    r.racks_.push(layout->valAtIndex(i));
  }
  // This is settled before removeFullRacks runs below. A layout whose racks are all full therefore
  // still runs with racks in use, instead of being addressed as if it had none.
  r.hasRacks_ = r.racks_.length() > 0;

  // Defaults.
  auto setting = [&](U_symbol* name) { return show->perShowSetting(name).toSymbol(); };
  // With a phrase the universe, section and blueprint defaults are empty; the default module type
  // below is read from the show in both cases.
  r.defaultUniverse_ = r.hasPhrase_ ? S::tx_empty.get() : orEmpty(setting(S::defaultUniverse.get()));
  r.defaultSection_ = r.hasPhrase_ ? S::tx_empty.get() : orEmpty(setting(S::defaultSection.get()));
  r.defaultBlueprint_ = r.hasPhrase_ ? S::tx_empty.get() : orEmpty(setting(S::defaultAddressingBlueprint.get()));
  U_symbol* defaultModuleType = setting(S::defaultModuleType.get());
  r.defaultModuleType_ = orEmpty(defaultModuleType);
  r.customControllerType_ = setting(S::customModuleControllerType.get());
  U_val custom = show->perShowSetting(S::customModuleRailAddressTemplate.get());
  if (custom.getWcsPermissive()) r.customRailAddressTemplate_ = U_val::newText(custom.getWcsPermissive());

  // The starting address.
  if (defaultModuleType) {
    // templateOf reads the default module type and the custom template, so both must be set before
    // this point.
    const char16_t* t = r.templateOf(defaultModuleType);
    if (options.startingRailText) {
      // The text is tried as a full rail address first and as a module alone second. If neither
      // reads, the starting rail keeps its initial value.
      uint32_t rail = 0;
      if (Vey_functions::readRailNumber(options.startingRailText, t, &rail) == Ok ||
          Vey_functions::readModuleRailNumber(options.startingRailText, t, &rail) == Ok)
        r.startRail_ = rail;
    }
    int32_t pin = 0;
    if (options.startingPinText && Vey_functions::readPinNumber(options.startingPinText, t, &pin) == Ok)
      r.startPin_ = pin;
  }

  // Groups of the positions in use.
  std::set<U_symbol*> positionsInUse;
  bool withoutPosition = false;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* row = mapAt(all, i);
    if (!row) continue;
    U_symbol* position = row->symbolAtKey(S::position.get());
    if (isNone(position)) withoutPosition = true;
    else positionsInUse.insert(position);
  }
  // This list runs parallel to groups_: addMember appends to both at once and orderGroups reads
  // them by the same index. The first member of a group decides its direction.
  std::vector<std::pair<U_symbol*, bool>> descending;
  auto addMember = [&](U_symbol* key, bool down, const U_val& member) {
    auto found = std::find_if(r.groups_.begin(), r.groups_.end(), [&](const auto& g) { return g.first == key; });
    if (found == r.groups_.end()) {
      r.groups_.push_back({key, {}});
      descending.push_back({key, down});
      found = r.groups_.end() - 1;
    }
    found->second.push_back(member);
  };
  U_array* positions = show->positionRows();
  for (uint32_t i = 0; positions && i < positions->length(); ++i) {
    U_map* row = mapAt(positions, i);
    if (!row || !positionsInUse.count(row->symbolAtKey(S::position.get()))) continue;
    GroupAttributes g;
    bool down = false;
    r.groupOfPositionRow(row, &g, &down);
    addMember(addressingGroupKey(g), down, U_val(true, row));
  }
  // Rows without a position form a member of their own, keyed by nullPosition, with the show's
  // defaults in place of a position row's settings.
  if (withoutPosition) {
    GroupAttributes g;
    g.universe = r.defaultUniverse_;
    g.controller = const_cast<Vey_firingCatalogue&>(catalogue).controllerTypeOfModuleType(r.defaultModuleType_,
                                                                                          r.customControllerType_);
    g.section = r.defaultSection_;
    g.blueprint = r.defaultBlueprint_;
    g.moduleType = r.defaultModuleType_;
    addMember(addressingGroupKey(g), false, U_val(S::nullPosition.get()));
  }
  r.orderGroups(descending);

  r.results_ = U_val::newArray();
  r.resultRows_ = U_val::newArray();
  r.chainLeaders_ = U_val(false, Vey_functions::newChainLeaderSidMap(all));
  r.chainRows_ = U_val(false, Vey_functions::newChainRowsMap(all));
  r.troublePositions_ = U_val::newMap();

  // Racks.
  U_map* parts = show->partsMap();
  // The maps and capacities below are built from racks_, so full racks must be gone before then.
  removeFullRacks(r.racks_.getArrayZ());
  r.rackClusters_ = U_val::newMap();
  r.rackRowsMap_ = U_val::newMap();
  for (uint32_t i = 0; i < r.racks_.length(); ++i) {
    U_map* row = mapAt(r.racks_.getArrayZ(), i);
    int32_t rack = 0, cluster = 0;
    if (!row || row->valAtKey(S::rack.get()).intPermissive(&rack) != Ok) continue;
    row->intAtKeyPermissive(S::clusterRef.get(), &cluster);
    // A rack without a cluster reference is entered with cluster 0, which the rack rules read as
    // no cluster.
    r.rackClusters_.setAtKey(U_val(rack), U_val(cluster));
    r.rackRowsMap_.setAtKey(U_val(rack), U_val(true, row));
  }
  r.clusterAngleCapacity_ =
      U_val(false, Vey_functions::newRackTubeAnglesMap(r.racks_.getArrayZ(), r.rackClusters_.getMapZ(), parts));
  r.rackAngleCapacity_ = U_val(false, Vey_functions::newRackKindSignMap(r.racks_.getArrayZ(), parts));
  r.rackTubes_ = U_val(false, Vey_racks::newRackInfoFromRows(r.racks_.getArrayZ(), parts));

  // What the show holds now: the results are written only over the same rows.
  show->scriptRowsAndChangeCount(&layout, &r.scriptChangeCount_);
  show->layoutRowsAndChangeCount(&layout, &r.layoutChangeCount_);
  return run;
}

Run::~Run() = default;

const char16_t* Run::templateOf(U_symbol* moduleType) const {
  return catalogue_.railAddressTemplate(customRailAddressTemplate_.getWcsPermissive(),
                                        isNone(defaultModuleType_) ? nullptr : defaultModuleType_, moduleType, true);
}

void Run::clausesOfBlueprint(U_symbol* blueprint, PhraseClauses* out) {
  // With a phrase, one set of clauses applies to the whole run and the blueprint is not looked at.
  if (hasPhrase_) {
    *out = phrase_;
    return;
  }
  *out = PhraseClauses();
  U_array* rows = show_->blueprintRows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = mapAt(rows, i);
    // The first row with this blueprint is used. A blueprint that is not found leaves the clauses
    // empty.
    if (!row || row->symbolAtKey(S::blueprint.get()) != blueprint) continue;
    out->sort = textOf(row->valAtKey(S::sort.get()));
    out->pin = textOf(row->valAtKey(S::pinIncrementsOnChangeOf.get()));
    out->slat = textOf(row->valAtKey(S::railSlatIncrementsOnChangeOf.get()));
    out->module = textOf(row->valAtKey(S::railModuleIncrementsOnChangeOf.get()));
    out->rck = textOf(row->valAtKey(S::rackConstraints.get()));
    return;
  }
}

void Run::groupOfPositionRow(U_map* row, GroupAttributes* g, bool* outDescending) {
  // When row settings are ignored, each of the position's own settings reads as absent and the
  // defaults take over.
  const bool own = !ignoreRowSettings_;
  U_symbol* universe = own ? row->symbolAtKey(S::universe.get()) : nullptr;
  g->universe = universe ? universe : defaultUniverse_;
  U_symbol* section = own ? row->symbolAtKey(S::section.get()) : nullptr;
  g->section = section ? section : defaultSection_;
  U_symbol* moduleType = own ? row->symbolAtKey(S::moduleType.get()) : nullptr;
  // A module type that the catalogue does not list falls back to the default, so that the
  // controller and template are looked up for a type it knows.
  g->moduleType =
      moduleType && catalogue_.moduleTypes()->containsKey(U_val(moduleType)) ? moduleType : defaultModuleType_;
  g->controller =
      const_cast<Vey_firingCatalogue&>(catalogue_).controllerTypeOfModuleType(g->moduleType, customControllerType_);
  U_symbol* own_blueprint = own ? row->symbolAtKey(S::addressingBlueprint.get()) : nullptr;
  // A forced blueprint comes first, then the position's own if it exists in the show, then the
  // default. With a phrase the position's own is passed over, as the clauses come from the phrase.
  if (forcedBlueprint_) g->blueprint = forcedBlueprint_;
  else if (!hasPhrase_ && own_blueprint && hasBlueprint(show_, own_blueprint)) g->blueprint = own_blueprint;
  else g->blueprint = defaultBlueprint_;
  PhraseClauses clauses;
  clausesOfBlueprint(g->blueprint, &clauses);
  AddressingClauses read;
  readAddressingClauses(clauses.pin, clauses.slat, clauses.module, clauses.rck, translationTable_.getMapZ(),
                        columnKeys_.getArrayZ(), &read);
  U_val keys, flags;
  const bool positionFirst = sortKeysOfClause(show_, clauses.sort, &keys, &flags) && keys.length() > 0 &&
                             keys.getArrayZ()->valAtIndex(0).toSymbol() == S::position.get();
  // A position gets a group of its own when rows are sorted by position first and the module also
  // changes with position: no module is then shared between positions. In other cases the position
  // stays null, and positions with equal settings are addressed together.
  g->position =
      positionFirst && arrayHolds(read.moduleKeys, S::position.get()) ? row->symbolAtKey(S::position.get()) : nullptr;
  *outDescending =
      positionFirst && flags.isArray() && flags.length() > 0 && flags.getArrayZ()->valAtIndex(0).isTruthy();
  g->startModule = own && row->valAtKey(S::startModule.get()).getWcsPermissive()
                       ? U_val::newText(row->valAtKey(S::startModule.get()).getWcsPermissive())
                       : U_val();
}

bool Run::hasBlueprint(ShowApi* show, U_symbol* blueprint) {
  U_array* rows = show->blueprintRows();
  for (uint32_t i = 0; rows && blueprint && i < rows->length(); ++i)
    if (U_map* row = mapAt(rows, i); row && row->symbolAtKey(S::blueprint.get()) == blueprint) return true;
  return false;
}

// The order is built in three levels: buckets of one universe and controller, families of groups
// that differ only in position, and the groups inside a family. run() resets the used addresses
// when the universe or controller changes, so groups that share both must follow one another.
void Run::orderGroups(const std::vector<std::pair<U_symbol*, bool>>& descending) {
  struct Group {
    U_symbol* key;
    U_symbol* family;
    std::u16string extreme;
    bool down;
  };
  std::vector<Group> groups;
  std::map<U_symbol*, std::pair<std::u16string, bool>> familyExtreme;
  for (size_t i = 0; i < groups_.size(); ++i) {
    const bool down = descending[i].second;
    std::u16string extreme;
    bool first = true;
    for (const U_val& member : groups_[i].second) {
      std::u16string name = member.isMap() ? nameOf(member.getMapZ()->symbolAtKey(S::position.get())) : u"~";
      // A group is ranked by the position name that comes first in its direction: Back and Front
      // rank as "Back" ascending and as "Front" descending. A member without a position counts as
      // "~", which follows the ASCII letters and digits.
      if (first || (down ? name > extreme : name < extreme)) extreme = name;
      first = false;
    }
    U_symbol* family = addressingGroupKeyWithoutPosition(groups_[i].first);
    groups.push_back({groups_[i].first, family, extreme, down});
    auto found = familyExtreme.find(family);
    // The family takes the best name among its groups, so it is placed where its foremost position
    // belongs.
    if (found == familyExtreme.end() || (down ? extreme > found->second.first : extreme < found->second.first))
      familyExtreme[family] = {extreme, down};
  }
  // Buckets by universe and controller, ascending by their keys' names.
  std::map<std::u16string, std::vector<size_t>> buckets;
  for (size_t i = 0; i < groups.size(); ++i) {
    GroupAttributes g, bucket;
    parseAddressingGroupKey(groups[i].key, &g);
    bucket.universe = g.universe;
    bucket.controller = g.controller;
    buckets[nameOf(addressingGroupKey(bucket))].push_back(i);
  }
  for (auto& [name, members] : buckets) {
    (void)name;
    // Families of one bucket need a single direction; one descending group is enough to turn the
    // whole bucket.
    const bool anyDown = std::any_of(members.begin(), members.end(), [&](size_t i) { return groups[i].down; });
    std::vector<U_symbol*> families;
    for (size_t i : members)
      if (std::find(families.begin(), families.end(), groups[i].family) == families.end())
        families.push_back(groups[i].family);
    // The stable sort leaves families with equal names in the order in which they were met.
    std::stable_sort(families.begin(), families.end(), [&](U_symbol* a, U_symbol* b) {
      return anyDown ? familyExtreme[a].first > familyExtreme[b].first
                     : familyExtreme[a].first < familyExtreme[b].first;
    });
    for (U_symbol* family : families) {
      std::vector<size_t> inFamily;
      for (size_t i : members)
        if (groups[i].family == family) inFamily.push_back(i);
      const bool down = familyExtreme[family].second;
      std::stable_sort(inFamily.begin(), inFamily.end(), [&](size_t a, size_t b) {
        return down ? groups[a].extreme > groups[b].extreme : groups[a].extreme < groups[b].extreme;
      });
      for (size_t i : inFamily) groupOrder_.push_back(groups[i].key);
    }
  }
}

int Run::stepCounts(uint32_t* done, uint32_t* total) const {
  *done = nextGroup_;
  *total = uint32_t(groupOrder_.size());
  return Ok;
}

int Run::progress(double* fraction, std::u16string* text) const {
  text->clear();
  // An empty run counts as complete, which also avoids dividing by zero. The result 1 means that
  // no group is left to name.
  if (groupOrder_.empty()) {
    *fraction = 1.0;
    return 1;
  }
  *fraction = double(nextGroup_) / double(groupOrder_.size());
  if (isFinished()) return 1;
  U_symbol* key = groupOrder_[nextGroup_];
  // The search cannot fail, because groupOrder_ is filled from the keys of groups_.
  auto found = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.first == key; });
  const std::vector<U_val>& members = found->second;
  // At most four members are looked at: positions A to E give "A, B, C, D...".
  for (size_t i = 0; i < members.size() && i < 4; ++i) {
    if (!members[i].isMap()) continue;
    if (!text->empty()) *text += u", ";
    *text += nameOf(members[i].getMapZ()->symbolAtKey(S::position.get()));
  }
  if (!text->empty() && members.size() > 4) *text += u"...";
  return Ok;
}

// A group with its own start module begins there and must stop before the next group's start.
// Without a readable start module the result is 1 and rail, pin and limit keep the caller's
// values.
int Run::startModuleRailRange(const U_val& startModule, U_symbol* moduleType, U_symbol* universe, U_symbol* groupKey,
                              U_symbol* defaultController, uint32_t* rail, int32_t* pin, int64_t* railLimit) {
  auto railOf = [&](const U_val& text, U_symbol* type, uint32_t* out) {
    const char16_t* t = templateOf(type);
    const char16_t* s = text.isUndefined() ? nullptr : text.getWcsPermissive();
    if (!s) return false;
    return Vey_functions::readRailNumber(s, t, out) == Ok || Vey_functions::readModuleRailNumber(s, t, out) == Ok;
  };
  uint32_t r = 0;
  if (!railOf(startModule, moduleType, &r)) return 1;
  U_symbol* controller =
      orEmpty(const_cast<Vey_firingCatalogue&>(catalogue_).controllerTypeOfModuleType(moduleType, defaultController));
  int64_t limit = -1;
  for (U_symbol* key : groupOrder_) {
    GroupAttributes g;
    if (key == groupKey || parseAddressingGroupKey(key, &g) != Ok) continue;
    // Only groups on the same universe and controller compete for these rails.
    if (g.universe != orEmpty(universe) || g.controller != controller) continue;
    uint32_t m = 0;
    // The limit is the nearest start above this one. With starts at 100, 500 and 900, the group at
    // 100 is limited by 500 and the group at 900 gets -1, no limit. An equal start sets no limit
    // either.
    if (railOf(g.startModule, g.moduleType, &m) && m > r && (limit < 0 || int64_t(m) < limit)) limit = m;
  }
  *rail = r;
  *pin = 0;
  *railLimit = limit;
  // The group jumped to a place of its own, so run() must not store where it ends: the groups
  // after it continue from the position reached before the jump.
  carryPosition_ = false;
  return Ok;
}

// The totals are added up from usage_, so this has to run before usage_ is replaced for another
// universe or controller, and once more at the end for the last one.
void Run::addUsageTotals() {
  int64_t pinSum = 0;
  bool known = true;
  for (const auto& [module, row] : usage_.moduleFirstRow) {
    if (row.isUndefined()) continue;
    ++totals_.usedModules;
    auto type = usage_.moduleModuleType.find(module);
    U_symbol* moduleType = orEmpty(type == usage_.moduleModuleType.end() ? nullptr : type->second);
    auto counted = std::find_if(totals_.modulesPerModuleType.begin(), totals_.modulesPerModuleType.end(),
                                [&](const auto& e) { return e.first == moduleType; });
    if (counted == totals_.modulesPerModuleType.end()) totals_.modulesPerModuleType.push_back({moduleType, 1});
    else ++counted->second;
    const char16_t* t = templateOf(moduleType);
    // With 64 pins per module and 32 per rail there are 2 rails; a lowest pin of 1 then leaves 64
    // - 2 = 62 usable pins.
    const int32_t pins = Vey_firingCatalogue::numPinsPerModuleFromRat(t);
    // A module without pin 0 has one pin fewer on each rail than its
    // template reads.
    const int32_t rails =
        Vey_firingCatalogue::numPinsPerRailFromRat(t) > 0 ? pins / Vey_firingCatalogue::numPinsPerRailFromRat(t) : 0;
    // One module whose pin count cannot be read makes the sum meaningless, so no unused pins are
    // added for this universe and controller.
    if (pins == -1) known = false;
    else pinSum += pins - int64_t(rails) * catalogue_.lowestPinOfModuleType(moduleType, t);
  }
  totals_.usedRails += int32_t(usage_.railFirstRow.size());
  totals_.usedPins += int32_t(usage_.pinRow.size());
  if (known) totals_.unusedPins += int32_t(pinSum - int64_t(usage_.pinRow.size()));
}

// Each call addresses one group and returns 0; after the last group it returns 1 and does nothing.
// The position, the used addresses and the rack usage live in the Run and carry over from call to
// call.
int Run::run() {
  if (isFinished()) return 1;
  U_symbol* key = groupOrder_[nextGroup_];
  auto found = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.first == key; });
  const std::vector<U_val>& members = found->second;

  GroupAttributes g;
  // The members share one group key, so the first one can supply the settings for them all. A
  // member that is no map stands for rows without a position and takes the defaults.
  if (!members.empty() && members[0].isMap()) {
    bool down = false;
    groupOfPositionRow(members[0].getMapZ(), &g, &down);
  } else {
    g.universe = defaultUniverse_;
    g.section = defaultSection_;
    g.moduleType = defaultModuleType_;
    g.blueprint = defaultBlueprint_;
    g.controller = const_cast<Vey_firingCatalogue&>(catalogue_)
                       .controllerTypeOfModuleType(defaultModuleType_, customControllerType_);
  }
  const char16_t* t = templateOf(g.moduleType);
  const int32_t pinsPerModule = Vey_firingCatalogue::numPinsPerModuleFromRat(t);
  (void)pinsPerModule;

  PhraseClauses clauses;
  if (!hasPhrase_ &&
      std::find(totals_.blueprints.begin(), totals_.blueprints.end(), orEmpty(g.blueprint)) == totals_.blueprints.end())
    totals_.blueprints.push_back(orEmpty(g.blueprint));
  clausesOfBlueprint(g.blueprint, &clauses);
  AddressingClauses read;
  readAddressingClauses(clauses.pin, clauses.slat, clauses.module, clauses.rck, translationTable_.getMapZ(),
                        columnKeys_.getArrayZ(), &read);
  // Rows fired at different times must not share a pin, so eventTime is a pin key even if the
  // blueprint leaves it out. passesChangeOfRules lifts it for chain followers.
  if (!arrayHolds(read.pinKeys, S::eventTime.get())) read.pinKeys.getArrayZ()->pushFront(U_val(S::eventTime.get()));
  // Likewise a rack is held to rows of one position, whatever the rack constraints say.
  if (!arrayHolds(read.rackKeys, S::position.get())) read.rackKeys.getArrayZ()->pushFront(U_val(S::position.get()));

  // Limits; a blueprint's numbers never go beyond what the template holds.
  const int32_t maxRowsPerPin = read.pinNumber > 0 ? read.pinNumber : 999999;
  const int32_t templatePins = Vey_firingCatalogue::numPinsPerRailFromRat(t);
  int32_t pinsPerRail = read.pinsNumber > 0 ? read.pinsNumber : templatePins;
  // A blueprint may lower the template's pins but not raise them: with 32 in the template, 16
  // stays 16 and 40 becomes 32. If the template gives no count, the blueprint's number stands.
  if (templatePins > 0 && pinsPerRail > templatePins) pinsPerRail = templatePins;
  // A template without a slat part gives -1, so the clamp below does not apply.
  const int32_t templateSlats =
      Vey_functions::templateHasSlatPart(t) ? Vey_firingCatalogue::ratFieldCapacity(t, 1) : -1;
  int32_t slatsPerModule = read.slatsNumber > 0 ? read.slatsNumber : templateSlats;
  if (templateSlats > 0 && slatsPerModule > templateSlats) slatsPerModule = templateSlats;

  // Groups may have different blueprints and hence different sort clauses, so each sorts its own
  // copy of the rows.
  U_val rows = copyOf(rows_.getArrayZ());
  sortRowsForAddressing(show_, rows.getArrayZ(), clauses.sort);

  U_symbol* ucKey = universeControllerKey(isNone(g.universe) ? nullptr : g.universe, g.controller);
  CollectorScope scope;
  scope.universe = g.universe;
  scope.controller = g.controller;
  scope.defaultController = customControllerType_;
  scope.defaultUniverse = defaultUniverse_;
  scope.defaultSection = defaultSection_;
  scope.customTemplate = customRailAddressTemplate_.getWcsPermissive();
  scope.defaultModuleType = isNone(defaultModuleType_) ? nullptr : defaultModuleType_;
  scope.chainLeaders = chainLeaders_.getMapZ();
  U_val sortKeys = U_val::newArray({U_val(S::eventTime.get()), U_val(S::sid.get())});
  scope.sortKeys = sortKeys.getArrayZ();
  // The copy is taken once the scope is filled in, so that both scopes agree in everything but
  // lockedOnly. With it off, rows outside the run count as taken whether or not their address is
  // locked.
  CollectorScope others = scope;
  others.lockedOnly = false;
  // Another universe or controller has its own set of addresses, so the used ones are totalled and
  // cleared and the rail starts again. The chosen starting address applies to the first group of
  // the run; later restarts begin at rail 0 and pin 0.
  if (!started_ || ucKey != previousUcKey_) {
    if (started_) addUsageTotals();
    currentRail_ = started_ ? 0 : startRail_;
    currentPin_ = started_ ? 0 : startPin_;
    usage_ = AddressUsage();
    // The locked rows of the run are counted in ematches, while the rows outside it, read next,
    // pass null and are not counted.
    lockedAddressMaps(catalogue_, scope, rows.getArrayZ(), &usage_, &totals_.ematches);
    // Rows outside the run keep their addresses: those pins stay taken.
    lockedAddressMaps(catalogue_, others, otherRows_.getArrayZ(), &usage_, nullptr);
  } else if (handledCount_ != 0 && carryPosition_) {
    // On the same universe and controller the next group starts in a fresh module, but only if the
    // previous group handled rows and its position was carried over. Otherwise the current
    // position has not been used up.
    Vey_firingCatalogue::advanceRailToNextModule(&currentPin_, &currentRail_, t);
  }
  started_ = true;
  previousUcKey_ = ucKey;
  // The count is cleared only now, as the branch above still needed the previous group's value.
  handledCount_ = 0;

  // The pass moves these local copies, so a group with its own start module leaves the stored
  // position untouched.
  uint32_t rail = currentRail_;
  int32_t pin = currentPin_;
  int64_t railLimit = -1;
  // This must be set before the call below, which clears it when the group has its own start
  // module.
  carryPosition_ = true;
  startModuleRailRange(g.startModule, g.moduleType, g.universe, key, customControllerType_, &rail, &pin, &railLimit);

  U_val positions = U_val::newMap();
  for (const U_val& member : members)
    positions.setAtKey(member.isMap() ? U_val(member.getMapZ()->symbolAtKey(S::position.get())) : member, U_val(true));

  // The highest module is kept per universe and controller, so that a group picks up the value
  // earlier groups reached there.
  auto highestFound = highestModuleByKey_.find(ucKey);
  int64_t highest = highestFound == highestModuleByKey_.end() ? -1 : highestFound->second;
  const int64_t before = highest;
  std::vector<uint32_t> openRails =
      lockedPinsInRailRange(catalogue_, scope, rows.getArrayZ(), rail, railLimit, slatsPerModule);
  // Rails open through rows outside the run are added without duplicates and the whole list is
  // then sorted ascending.
  for (uint32_t r : lockedPinsInRailRange(catalogue_, others, otherRows_.getArrayZ(), rail, railLimit, slatsPerModule))
    if (std::find(openRails.begin(), openRails.end(), r) == openRails.end()) openRails.push_back(r);
  std::sort(openRails.begin(), openRails.end());

  int32_t errorCount = 0, noRackCount = 0;
  U_val handledSids = U_val::newMap();
  // The parameters mostly hold pointers, some to locals of this function and some to members of
  // the Run. They are good for the address() call below and must not outlive it.
  AddressingParams p;
  p.universe = g.universe;
  p.section = g.section;
  p.moduleType = g.moduleType;
  p.positions = positions.getMapZ();
  p.memberSortKeys = sortKeys.getArrayZ();
  p.maxRowsPerPin = maxRowsPerPin;
  p.addressedCount = &totals_.ematches;
  p.pinChangeKeys = read.pinKeys.getArrayZ();
  p.slatChangeKeys = read.slatKeys.getArrayZ();
  p.moduleChangeKeys = read.moduleKeys.getArrayZ();
  p.rackConstraintKeys = read.rackKeys.getArrayZ();
  p.handledCount = &handledCount_;
  p.results = results_.getArrayZ();
  p.resultRows = resultRows_.getArrayZ();
  // The handled sids are new for each group, whereas the results, result rows and trouble
  // positions are shared and grow over the whole run.
  p.handledSids = handledSids.getMapZ();
  p.chainLeaders = chainLeaders_.getMapZ();
  p.chainRows = chainRows_.getMapZ();
  p.clusterAngleCapacity = clusterAngleCapacity_.getMapZ();
  p.rackAngleCapacity = rackAngleCapacity_.getMapZ();
  p.troublePositions = troublePositions_.getMapZ();
  p.rows = rows.getArrayZ();
  p.setTemplate(t);
  p.pinsPerRail = pinsPerRail;
  p.slatsPerModule = slatsPerModule;
  p.currentRail = &rail;
  p.currentPin = &pin;
  p.attemptedCount = &attemptedCount_;
  p.usage = &usage_;
  p.highestModule = &highest;
  p.defaultControllerType = customControllerType_;
  p.racks = racks_.getArrayZ();
  p.rackTubes = rackTubes_.getMapZ();
  // Rack usage is not reset along with usage_: a tube taken for one universe stays taken for the
  // next.
  p.rackUsage = &rackUsage_;
  p.parts = show_->partsMap();
  p.rackRows = rackRowsMap_.getMapZ();
  p.openRails = &openRails;
  p.useRacks = hasRacks_;
  p.errorCount = &errorCount;
  p.noRackCount = &noRackCount;
  p.railLimit = railLimit;
  p.addressNonEffects = false;
  p.rackClusters = rackClusters_.getMapZ();
  p.startRail = startRail_;
  p.startPin = startPin_;
  p.noBackfilling = noBackfilling_;
  // A module beyond the module field, or beyond its section's share of the
  // controller's modules, would be written as another module's address.
  p.moduleLimit = Vey_firingCatalogue::moduleLimitFromRat(t);
  p.lowestPin = catalogue_.lowestPinOfModuleType(g.moduleType, t);
  const uint32_t raise = sectionModuleRaise(catalogue_, g.section, g.moduleType, customControllerType_);
  if (raise > 0) {
    // The raise of section #1 is used as the number of modules that one section holds.
    const uint32_t perSection =
        sectionModuleRaise(catalogue_, U::internSymbol(u"#1"), g.moduleType, customControllerType_);
    // The smaller limit wins: a template limit of 100 and 20 modules per section give 20. A
    // negative template limit means none, and the section's share applies.
    if (p.moduleLimit < 0 || int64_t(perSection) < p.moduleLimit) p.moduleLimit = perSection;
  }
  p.raiseHighestModule();
  address(catalogue_, &p);

  // The stored value is replaced the first time or when the pass went higher, so a group that ends
  // lower does not take it back.
  if (before == -1 || (highest != -1 && before < highest)) highestModuleByKey_[ucKey] = highest;
  // The end position becomes the start for the next group, unless this group worked in a range of
  // its own.
  if (carryPosition_) {
    currentRail_ = rail;
    currentPin_ = pin;
  }
  totals_.wiringErrors += errorCount;
  totals_.rackingErrors += noRackCount;
  if (std::find(totals_.sections.begin(), totals_.sections.end(), orEmpty(g.section)) == totals_.sections.end())
    totals_.sections.push_back(orEmpty(g.section));
  if (std::find(totals_.universes.begin(), totals_.universes.end(), orEmpty(g.universe)) == totals_.universes.end())
    totals_.universes.push_back(orEmpty(g.universe));

  // The step is counted before the test, so the results are written within the call that addresses
  // the last group.
  ++nextGroup_;
  if (isFinished()) finish();
  return 0;
}

void Run::finish() {
  addUsageTotals();
  // Results computed over rows that have changed since the run was made
  // would overwrite the user's work: then nothing is written.
  U_array* rows = nullptr;
  int scriptCount = 0, layoutCount = 0;
  show_->scriptRowsAndChangeCount(&rows, &scriptCount);
  show_->layoutRowsAndChangeCount(&rows, &layoutCount);
  // The counts were taken when the run was created. On a mismatch the function returns early, and
  // the summary keeps its error value.
  if (scriptCount != scriptChangeCount_ || layoutCount != layoutChangeCount_) {
    showChanged_ = true;
    return;
  }
  // The number of undo steps is read before the write, so it marks the state the show had without
  // the results.
  undoStepsBeforeWrite_ = show_->numUndoSteps();
  if (resultRows_.length() > 0) {
    show_->setScriptRowsProps(resultRows_.getArrayZ(), results_.getArrayZ(), true);
    wroteResults_ = true;
  }
  show_->invalidateScriptRows();
  for (U_mapIterator it = troublePositions_.getMapZ()->begin(); !it.atEnd(); it.next())
    if (U_symbol* s = it.getKey().toSymbol()) totals_.troublePositions.push_back(s);
  summary_ = newSummary(
      show_, totals_,
      [&](U_symbol* moduleType) {
        // The custom module type has no fixed template in the catalogue's sense; it counts as
        // having one when the show's own template setting was read.
        if (moduleType == S::custom_module.get()) return customRailAddressTemplate_.getWcsPermissive() != nullptr;
        return const_cast<Vey_firingCatalogue&>(catalogue_).railAddressTemplateOfModuleType(moduleType) != nullptr;
      },
      &catalogue_);
}

}  // namespace Vey_addressing
