// The addressing pass over one group's rows.
#include "app/addressing/vey_addressing_pass.h"

#include <algorithm>
#include <string>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/vey_addressing_rules.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "k/table/k_linked_rows.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_symbols.h"

using Vey_functions::moduleOfRailNumber;
using Vey_functions::railPinKey;
using Vey_functions::slatOfRailNumber;

namespace Vey_addressing {

namespace {

// Pins tried on a rail of a template without a pin limit.
constexpr int32_t kUnlimitedPinSearch = 1 << 20;

// Counts the dashes in a rail address template; a null text gives 0. The count decides how rails
// advance: two dashes mean module and slat, one means module only, and none means a single rail
// for the whole pass.
int dashesOf(const char16_t* t) {
  int n = 0;
  for (; t && *t; ++t) n += *t == u'-';
  return n;
}
// Null and the tx_empty symbol both count as no value, so callers need one test for both.
bool isNone(U_symbol* s) { return !s || s == S::tx_empty.get(); }
bool intAt(U_map* row, U_symbol* key, int32_t* out) { return row && row->valAtKey(key).intPermissive(out) == Ok; }
// An empty text is blank too, since all_of holds for an empty range.
bool isBlank(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
}
// A module spans a hundred rail numbers, so 345 goes to 400, and 300 also goes to 400, never to
// itself.
uint32_t nextModuleRail(uint32_t rail) { return (rail / 100 + 1) * 100; }

// One pass over p's rows. The cursor, usage maps and counters belong to the caller and are changed
// through p_, so what one group uses is seen by the next; just the candidate list and
// singleRailFull_ belong to the pass.
class Pass {
 public:
  // Dereferences p at once, so address() tests it before it builds a Pass. dashes_ is taken here
  // and does not follow a later change of the template.
  Pass(const Vey_firingCatalogue& catalogue, AddressingParams* p)
      : catalogue_(catalogue), p_(*p), dashes_(dashesOf(p->railAddressTemplate)) {}

  void run();

 private:
  // What findOpenRail found. With openFound false the address comes from the cursor instead.
  struct Search {
    bool openFound = false;
    uint32_t openRail = 0;
    int32_t openPin = 0;
  };

  // The cursor: references to the caller's rail and pin, so an assignment to rail() or pin()
  // carries over to the next group.
  uint32_t& rail() { return *p_.currentRail; }
  int32_t& pin() { return *p_.currentPin; }
  // Looks up without inserting. Null means that no row has been noted there yet, or that the entry
  // is not a map.
  U_map* firstRowAt(const std::map<uint32_t, U_val>& m, uint32_t key) {
    auto found = m.find(key);
    return found == m.end() || !found->second.isMap() ? nullptr : found->second.getMapZ();
  }
  bool isFollower(U_map* row, int32_t* outLeader);
  bool isRowToAddress(U_map* row);
  bool outOfSpace();
  bool findOpenRail(uint32_t a, U_map* row, RackList* working, bool filter, int32_t chainCount, int32_t tiltCount,
                    Search* out);
  bool findFreePin(int32_t* start, uint32_t railNumber, RackList* list, bool filter, U_map* row, int32_t chainCount,
                   int32_t tiltCount);
  bool findPinOnCurrentRail(RackList* working, bool filter, U_map* row, int32_t chainCount, int32_t tiltCount);
  void advanceRail();
  void recordAddressResult(const RackList& list, U_map* row, uint32_t railNumber, int32_t pinNumber, bool noAddress,
                           bool follower, double size, bool withoutRacks);
  void recordSkippedRow(U_map* row);
  // From the candidate at index from on.
  void addressFollowers(U_map* a, size_t from, uint32_t railNumber, int32_t pinNumber, int32_t leaderSid);
  int32_t countChainMatches(U_array* chain, U_map* row);
  int32_t countChainTilts(U_array* chain);
  bool isEffectRow(U_map* row, bool* outFired, double* outSize);
  // The limit is exclusive and a negative one means no limit: with 300, rail 299 passes and 300
  // fails. Widening to 64 bits keeps large unsigned rails from turning negative in the comparison.
  bool belowLimit(uint32_t railNumber) const { return p_.railLimit < 0 || int64_t(railNumber) < p_.railLimit; }

  // The row is not flagged and stands at one of the pass's positions.
  bool isRowOfPass(U_map* row) const;
  void collectCandidates();

  const Vey_firingCatalogue& catalogue_;
  AddressingParams& p_;
  const int dashes_;
  // The last pin search on a template without '-' found nothing.
  bool singleRailFull_ = false;
  // The rows of the pass in group and member order, those it can never
  // address left out; made once per pass. The follower search after each
  // addressed row walks these instead of rebuilding every group's member
  // list, which made a show-sized run quadratic in its rows.
  std::vector<U_val> memberLists_;  // holds the candidates' rows
  std::vector<U_map*> candidates_;
};

// A leader is mapped to its own sid. With 7 mapped to 5 and 5 to 5, row 7 is a follower and row 5
// is not, though outLeader is set to 5 for both. A row without a sid or without an entry is no
// follower, and outLeader then stays untouched.
bool Pass::isFollower(U_map* row, int32_t* outLeader) {
  int32_t sid = 0, leader = 0;
  if (!p_.chainLeaders || !intAt(row, S::sid.get(), &sid)) return false;
  if (p_.chainLeaders->intAtKeyPermissive(sid, &leader) != Ok) return false;
  if (outLeader) *outLeader = leader;
  return leader != sid;
}

bool Pass::isRowOfPass(U_map* row) const {
  int32_t flags = 0;
  if (intAt(row, S::addressFlags.get(), &flags) && (flags & 1)) return false;
  U_val position = row->valAtKey(S::position.get());
  // A row without a usable position is looked up under nullPosition, so it takes part just when
  // the caller lists that symbol among the positions.
  if (!U_map::isValidKey(position)) position = U_val(S::nullPosition.get());
  return p_.positions && p_.positions->containsKey(position);
}

// Only the handled sids change while a pass runs; the rest of the test is
// made once, by collectCandidates.
bool Pass::isRowToAddress(U_map* row) {
  // A row without a valid sid cannot be found in handledSids and so still counts as open. The test
  // is repeated at each visit because addressFollowers may have handled a row that the main loop
  // has yet to reach.
  U_val sid = row->valAtKey(S::sid.get());
  return !(p_.handledSids && U_map::isValidKey(sid) && p_.handledSids->containsKey(sid));
}

// candidates_ holds bare pointers; the rows of synthetic entries are reached through the lists in
// memberLists_, so the two are cleared and filled together.
void Pass::collectCandidates() {
  memberLists_.clear();
  candidates_.clear();
  // Every pass of a run looks at every row: a plain row is its own member,
  // held by the rows, and gets no list of its own.
  for (uint32_t g = 0; p_.rows && g < p_.rows->length(); ++g) {
    const U_val entry = p_.rows->valAtIndex(g);
    if (isOwnMemberRow(entry)) {
      if (isRowOfPass(entry.getMapZ())) candidates_.push_back(entry.getMapZ());
      continue;
    }
    memberLists_.emplace_back(false, newMemberRows(entry, p_.memberSortKeys));
    U_array* list = memberLists_.back().getArrayZ();
    for (uint32_t r = 0; r < list->length(); ++r) {
      U_map* row = list->valAtIndex(r).getMapZ();
      if (isRowOfPass(row)) candidates_.push_back(row);
    }
  }
}

// Tells whether the cursor has left the usable range. It may enter one module beyond the highest
// used: with highestModule 3, module 4 is allowed and 5 is not. moduleLimit is exclusive, so 5
// allows modules 0 to 4, and a negative one sets no limit.
bool Pass::outOfSpace() {
  const uint64_t module = moduleOfRailNumber(rail());
  const uint64_t highest = uint64_t(*p_.highestModule + 1);  // -1 counts below every module
  if (module > highest) return true;
  if (module == 0 && pin() > 2000) return true;
  if (dashes_ == 0 && singleRailFull_) return true;
  return p_.moduleLimit >= 0 && int64_t(module) >= p_.moduleLimit;
}

// Returns whether the part type is an effect; outFired gets the separate fired test, which decides
// whether racks are filtered for the row. A row without a part passes a null type to both tests.
bool Pass::isEffectRow(U_map* row, bool* outFired, double* outSize) {
  U_map* part = partOfRow(p_, row, outSize);
  U_symbol* partType = part ? part->symbolAtKey(S::partType.get()) : nullptr;
  if (outFired) *outFired = Vey_rackDescriptions::isFiredEffectPartType(partType);
  return Vey_rackDescriptions::isEffectPartType(partType);
}

// Finds the first free pin from *start upwards, raised to lowestPin, with pinsPerRail as exclusive
// end. With *start 0, lowestPin 0 and pins 0 and 1 taken, *start becomes 2. On failure both *start
// and the rack list keep their values.
bool Pass::findFreePin(int32_t* start, uint32_t railNumber, RackList* list, bool filter, U_map* row, int32_t chainCount,
                       int32_t tiltCount) {
  const int32_t end = p_.pinsPerRail < 0 ? kUnlimitedPinSearch : p_.pinsPerRail;
  for (int32_t i = *start < p_.lowestPin ? p_.lowestPin : *start; i < end; ++i) {
    if (p_.usage->pinRow.count(railPinKey(railNumber, uint32_t(i)))) continue;
    // On the rail where the run starts, pins before the start pin are not handed out.
    if (railNumber == p_.startRail && i < p_.startPin) continue;
    if (filter && list) {
      // Narrowing works on a copy for each pin, so racks ruled out by one pin are still there for
      // the next. A pin counts as free only if some rack remains, and just then does the list
      // shrink.
      RackList narrowed = *list;
      keepRacksUsableAtAddress(p_, &narrowed, PinKind, uint32_t(i), row);
      keepRacksWithRoom(p_, &narrowed, p_.pinChangeKeys, chainCount, tiltCount);
      if (narrowed.empty()) continue;
      *list = narrowed;
    }
    *start = i;
    return true;
  }
  return false;
}

// Tries the rails opened so far, in the order they were opened, and takes the first that passes
// the slat and module rules and has a free pin. Rails beyond the cursor are skipped, and earlier
// ones too when noBackfilling is set. The cursor does not move: the address goes to out, and
// working changes only on success.
bool Pass::findOpenRail(uint32_t a, U_map* row, RackList* working, bool filter, int32_t chainCount, int32_t tiltCount,
                        Search* out) {
  RackList trial = *working;
  for (uint32_t e : *p_.openRails) {
    // The previous rail's checks may have removed racks from trial. Comparing sizes is enough as
    // long as the checks only remove racks and never swap them.
    if (trial.size() != working->size()) trial = *working;
    if (!(e == a || (e < a && !p_.noBackfilling))) continue;
    auto used = p_.usage->railUseCount.find(e);
    if ((used == p_.usage->railUseCount.end() ? 0 : used->second) == p_.pinsPerRail) continue;
    RuleCheck check;
    check.candidates = &trial;
    check.filter = filter;
    check.chainCount = chainCount;
    check.tiltCount = tiltCount;
    if (p_.templateHasSlats) {
      check.kind = SlatKind;
      check.number = slatOfRailNumber(e);
      if (!passesChangeOfRules(p_, firstRowAt(p_.usage->railFirstRow, e), row, p_.slatChangeKeys, check)) continue;
    }
    if (p_.templateHasModule) {
      check.kind = ModuleKind;
      check.number = moduleOfRailNumber(e);
      if (!passesChangeOfRules(p_, firstRowAt(p_.usage->moduleFirstRow, moduleOfRailNumber(e)), row,
                               p_.moduleChangeKeys, check))
        continue;
    }
    // Without backfilling the current rail is searched from the cursor's pin on, so gaps before it
    // stay empty. Otherwise the search starts at 0, which findFreePin raises to lowestPin.
    int32_t start = p_.noBackfilling && e == a ? pin() : 0;
    if (findFreePin(&start, e, &trial, filter, row, chainCount, tiltCount)) {
      *working = trial;
      out->openFound = true;
      out->openRail = e;
      out->openPin = start;
      return true;
    }
  }
  return false;
}

// Moves the cursor to the next rail and its first pin. With three slats in a module, rail 101 goes
// to 102 and 102 goes to 200. With one dash each step opens a new module, so 100 goes to 200.
void Pass::advanceRail() {
  if (dashes_ == 2) {
    // A module is full after its last slat, and at the latest after the
    // hundredth: one more would be the next module's first slat without the
    // change-of rules having opened it.
    if (int64_t(slatOfRailNumber(rail())) + 1 < Vey_functions::slatsWithinRailNumber(p_.slatsPerModule)) rail() += 1;
    else rail() = nextModuleRail(rail());
  } else if (dashes_ == 1) {
    rail() = nextModuleRail(rail());
  } else {
    return;
  }
  pin() = 0;
}

// Searches from the cursor on and, unlike findOpenRail, moves it to the pin found. It tests pins
// and racks only; the change-of rules are left to run().
bool Pass::findPinOnCurrentRail(RackList* working, bool filter, U_map* row, int32_t chainCount, int32_t tiltCount) {
  singleRailFull_ = false;
  int32_t start = pin();
  if (findFreePin(&start, rail(), working, filter, row, chainCount, tiltCount)) {
    pin() = start;
    return true;
  }
  // A template without a dash has no other rail to go to. The flag makes outOfSpace() report the
  // end, which run() needs to tell this failure from a found pin.
  if (dashes_ == 0) {
    singleRailFull_ = true;
    return false;
  }
  // Space is tested before the step, so the cursor can land just outside and still find a pin
  // there: from module 4 into 5 with highestModule 3. The caller therefore has to ask outOfSpace()
  // again after a success.
  while (!outOfSpace()) {
    advanceRail();
    start = pin();
    if (findFreePin(&start, rail(), working, filter, row, chainCount, tiltCount)) {
      pin() = start;
      return true;
    }
  }
  return false;
}

// Gives a row that is not an effect an empty address. Keys with an empty value are added only for
// columns the row already has, so applying the result does not create new ones. No sid is marked
// and no counter changes.
void Pass::recordSkippedRow(U_map* row) {
  U_val result = U_val::newMap();
  for (U_symbol* key : {S::universe.get(), S::section.get(), S::moduleType.get()})
    if (row->containsKey(key)) result.setAtKey(key, U_val());
  result.setAtKey(S::railAddress.get(), U_val::newText(u""));
  result.setAtKey(S::pinAddress.get(), U_val::newText(u""));
  result.setAtKey(S::rack.get(), U_val());
  result.setAtKey(S::tube.get(), U_val());
  // results and resultRows are parallel lists: each push to one needs a push to the other, or
  // Request::applyResults refuses them all.
  p_.results->push(result);
  p_.resultRows->push(U_val(true, row));
}

// Writes the result of one row in one of three ways: failed, with both texts "error"; addressed
// without a rack, which counts in noRackCount and marks the position as trouble; or addressed and
// put into a tube of the first rack in the list that is fit to take it, as placeInFirstRack
// decides.
void Pass::recordAddressResult(const RackList& list, U_map* row, uint32_t railNumber, int32_t pinNumber, bool noAddress,
                               bool follower, double size, bool withoutRacks) {
  U_val sid = row->valAtKey(S::sid.get());
  // The sid is marked before the outcome is known, so a failed row is not tried again by later
  // groups that share handledSids.
  if (p_.handledSids && U_map::isValidKey(sid)) p_.handledSids->setAtKey(sid, U_val(true));
  U_val position = row->valAtKey(S::position.get());
  auto markTrouble = [&] {
    if (p_.troublePositions && U_map::isValidKey(position)) p_.troublePositions->setAtKey(position, U_val(true));
  };
  // A pin alone is not enough: a rail at or above the rail limit also makes the row an error.
  const bool failed = pinNumber == -1 || noAddress || !belowLimit(railNumber);
  std::u16string railText = u"error", pinText = u"error";
  if (failed) {
    ++*p_.errorCount;
    markTrouble();
  } else {
    catalogue_.formatAssignedAddress(p_.section, p_.moduleType, p_.defaultControllerType, p_.railAddressTemplate,
                                     railNumber, pinNumber, &railText, &pinText);
    // Followers share their leader's pin without using up its row allowance, so they are left out
    // of both counts. addressFollowers compares pinUseCount with maxRowsPerPin.
    if (!follower) {
      ++p_.usage->pinUseCount[railPinKey(railNumber, uint32_t(pinNumber))];
      ++p_.usage->railUseCount[railNumber];
    }
    if (withoutRacks) ++*p_.noRackCount;
  }
  U_val result = U_val::newMap();
  // Writes a set symbol always, but an absent one only as an empty value over a column the row
  // already has.
  auto put = [&](U_symbol* key, U_symbol* value) {
    if (!isNone(value)) result.setAtKey(key, U_val(value));
    else if (row->containsKey(key)) result.setAtKey(key, U_val());
  };
  put(S::universe.get(), p_.universe);
  put(S::section.get(), p_.section);
  put(S::moduleType.get(), p_.moduleType);
  // A failed row has no module of its own, so it must not set a module's type.
  if (!failed)
    p_.usage->moduleModuleType[moduleOfRailNumber(railNumber)] = isNone(p_.moduleType) ? nullptr : p_.moduleType;
  result.setAtKey(S::railAddress.get(), U_val::newText(isBlank(railText) ? u"" : railText.c_str()));
  result.setAtKey(S::pinAddress.get(), U_val::newText(isBlank(pinText) ? u"" : pinText.c_str()));
  U_val rack, tube;
  if (!failed && withoutRacks) {
    markTrouble();
  } else if (!failed) {
    int32_t r = 0, t = 0;
    // If no place is found, rack and tube stay empty while the rail and pin just assigned are
    // kept.
    if (placeInFirstRack(&p_, list, row, size, railNumber, pinNumber, &r, &t) == Ok) {
      rack = U_val(r);
      tube = U_val(t);
    }
  }
  result.setAtKey(S::rack.get(), rack);
  result.setAtKey(S::tube.get(), tube);
  p_.results->push(result);
  p_.resultRows->push(U_val(true, row));
}

// Counts the chain's rows that match this one in pan, tilt, spin, size and each rack constraint
// key, the row itself included. In a chain of four where two others match, the result is 3. A null
// chain gives 0.
int32_t Pass::countChainMatches(U_array* chain, U_map* row) {
  int32_t n = 0;
  for (uint32_t i = 0; chain && i < chain->length(); ++i) {
    U_val v = chain->valAtIndex(i);
    if (!v.isMap()) continue;
    U_map* other = v.getMapZ();
    if (other == row) {
      ++n;
      continue;
    }
    bool same = U_val::compare(other->valAtKey(S::pan.get()), row->valAtKey(S::pan.get())) == 0 &&
                U_val::compare(other->valAtKey(S::tilt.get()), row->valAtKey(S::tilt.get())) == 0 &&
                U_val::compare(other->valAtKey(S::spin.get()), row->valAtKey(S::spin.get())) == 0 &&
                U_val::compare(other->valAtKey(S::size.get()), row->valAtKey(S::size.get())) == 0;
    for (uint32_t k = 0; same && p_.rackConstraintKeys && k < p_.rackConstraintKeys->length(); ++k) {
      U_val key = p_.rackConstraintKeys->valAtIndex(k);
      // An entry that is not a valid key is passed over as equal, so it cannot separate two rows.
      same = !U_map::isValidKey(key) || U_val::compare(other->valAtKey(key), row->valAtKey(key)) == 0;
    }
    n += same;
  }
  return n;
}

// Counts the different tilts in the chain after rounding to whole numbers: 44.6, 45.4 and 50 give
// 2, since the first two both become 45. An entry that is not a map counts as tilt 0.
int32_t Pass::countChainTilts(U_array* chain) {
  std::vector<int32_t> tilts;
  for (uint32_t i = 0; chain && i < chain->length(); ++i) {
    U_val v = chain->valAtIndex(i);
    double tilt = 0;
    if (v.isMap()) v.getMapZ()->doubleAtKeyPermissive(S::tilt.get(), &tilt);
    // Adding 0.5 before floor rounds halves upwards for negative tilts too: -10.5 becomes -10,
    // where a plain cast after the addition would already turn -10.7 into -10.
    const int32_t whole = int32_t(std::floor(tilt + 0.5));
    if (std::find(tilts.begin(), tilts.end(), whole) == tilts.end()) tilts.push_back(whole);
  }
  return int32_t(tilts.size());
}

// Puts further rows on the pin just given to a. With a leaderSid it takes that leader's followers,
// whatever their time; with -1 it takes rows outside all chains that have a's event time. The row
// a itself drops out through handledSids, which recordAddressResult has already marked.
void Pass::addressFollowers(U_map* a, size_t from, uint32_t railNumber, int32_t pinNumber, int32_t leaderSid) {
  const U_val time = a->valAtKey(S::eventTime.get());
  const uint64_t key = railPinKey(railNumber, uint32_t(pinNumber));
  for (size_t c = from; c < candidates_.size(); ++c) {
    U_map* row = candidates_[c];
    if (!isRowToAddress(row)) continue;
    int32_t leader = 0;
    const bool follower = isFollower(row, &leader);
    const bool chained = p_.chainLeaders && p_.chainLeaders->containsKey(row->valAtKey(S::sid.get()));
    if (leaderSid == -1 ? chained : !(follower && leader == leaderSid)) continue;
    // Without backfilling the first row with another time ends the search, which counts on
    // candidates standing in time order. With backfilling the scan goes on to the end.
    if (!follower && U_val::compare(row->valAtKey(S::eventTime.get()), time) != 0) {
      if (p_.noBackfilling) return;
      continue;
    }
    bool fired = false;
    double size = 0;
    // A row that is not an effect gets its empty result from the pass.
    if (!isEffectRow(row, &fired, &size) && !p_.addressNonEffects) continue;
    RackList candidates = candidateRacksForRow(p_, row);
    // The first check may strip racks from candidates, so the retry without the rack filter needs
    // an untouched list.
    RackList spare = candidates;
    // Tests the row against a on three levels: pin, slat, then module. A level the template lacks
    // is left out, and the first refusal ends the test.
    auto shares = [&](RackList* racks, bool filter) {
      RuleCheck check;
      check.candidates = racks;
      check.filter = filter;
      check.follower = follower;
      // Only rows that are not followers are held to maxRowsPerPin; a chain stays together however
      // long it is.
      if (!follower) {
        auto used = p_.usage->pinUseCount.find(key);
        check.count = used == p_.usage->pinUseCount.end() ? 0 : used->second;
        check.max = p_.maxRowsPerPin;
      }
      check.kind = PinKind;
      check.number = uint32_t(pinNumber);
      if (!passesChangeOfRules(p_, a, row, p_.pinChangeKeys, check)) return false;
      // The row allowance belongs to the pin alone, so it is taken out before the slat and module
      // checks reuse the record.
      check.count = check.max = -1;
      if (p_.templateHasSlats) {
        check.kind = SlatKind;
        check.number = slatOfRailNumber(railNumber);
        if (!passesChangeOfRules(p_, a, row, p_.slatChangeKeys, check)) return false;
      }
      if (p_.templateHasModule) {
        check.kind = ModuleKind;
        check.number = moduleOfRailNumber(railNumber);
        if (!passesChangeOfRules(p_, a, row, p_.moduleChangeKeys, check)) return false;
      }
      return true;
    };
    if (shares(&candidates, p_.useRacks && fired)) {
      if (!follower) ++*p_.addressedCount;
      recordAddressResult(candidates, row, railNumber, pinNumber, false, follower, size, false);
      continue;
    }
    // A follower never gets a pin of its own: it shares without a rack or becomes an error. A row
    // outside chains that cannot share gets no result here and waits for its own turn in run().
    if (follower) {
      if (p_.useRacks && shares(&spare, false))
        recordAddressResult(spare, row, railNumber, pinNumber, false, true, size, true);
      else recordAddressResult(candidates, row, railNumber, -1, true, true, size, false);
      continue;
    }
    // Without backfilling a refused row also stops the sharing, so that no later row slips onto
    // this pin ahead of it.
    if (p_.noBackfilling && leaderSid == -1) return;
  }
}

// For each open candidate it looks first in rails already opened, then from the cursor on, records
// the address and lets other rows join the pin. If racks are in use and both searches fail, the
// two are repeated without racks before the row becomes an error.
void Pass::run() {
  removeFullRacks(p_.racks);
  collectCandidates();
  for (size_t c = 0; c < candidates_.size(); ++c) {
    U_map* row = candidates_[c];
    if (!isRowToAddress(row)) continue;
    bool fired = false;
    double size = 0;
    const bool effect = isEffectRow(row, &fired, &size);
    if (!p_.addressNonEffects && !effect) {
      recordSkippedRow(row);
      continue;
    }
    int32_t chainCount = 0, tiltCount = 0, leader = 0, sid = 0;
    // Followers are passed over here; addressFollowers gives them their result once the leader has
    // a pin.
    if (isFollower(row, &leader)) continue;
    // The row must be its own leader and have a chainRef, the key to its chain's rows. The call
    // also fills sid, which addressFollowers is given further down.
    const bool leads = intAt(row, S::sid.get(), &sid) && p_.chainLeaders &&
                       p_.chainLeaders->intAtKeyPermissive(sid, &leader) == Ok && leader == sid &&
                       row->containsKey(S::chainRef.get());
    if (leads) {
      U_array* chain = p_.chainRows ? p_.chainRows->arrayAtKey(row->valAtKey(S::chainRef.get())) : nullptr;
      chainCount = countChainMatches(chain, row);
      tiltCount = countChainTilts(chain);
    }
    const RackList candidates = candidateRacksForRow(p_, row);
    RackList working = candidates;
    ++*p_.attemptedCount;
    // Kept for two uses: the second try starts from the same place as the first, and a row that
    // finds no space leaves the cursor where it was.
    const uint32_t railBefore = rail();
    const int32_t pinBefore = pin();
    const bool useRacksBefore = p_.useRacks;
    Search search;
    bool secondRan = false;
    for (int pass = 0; pass < (useRacksBefore ? 2 : 1); ++pass) {
      if (pass == 1) {
        // The rule functions read useRacks from the shared record, so it is switched off there for
        // the second try and has to be restored after the loop for the next row.
        p_.useRacks = false;
        secondRan = true;
        rail() = railBefore;
        pin() = pinBefore;
        working = candidates;
      }
      const bool filter = p_.useRacks && fired;
      search = Search();
      if (findOpenRail(rail(), row, &working, filter, chainCount, tiltCount, &search)) break;
      bool settled = false;
      bool found = findPinOnCurrentRail(&working, filter, row, chainCount, tiltCount);
      // The pin found still has to pass the rules against the first row of its rail and of its
      // module. A slat refusal moves on one rail; a module refusal skips the whole module, since
      // its other slats would be compared with the same first row.
      while (found && !outOfSpace()) {
        RuleCheck check;
        check.candidates = &working;
        check.filter = filter;
        check.chainCount = chainCount;
        check.tiltCount = tiltCount;
        check.kind = SlatKind;
        check.number = slatOfRailNumber(rail());
        if (p_.templateHasSlats &&
            !passesChangeOfRules(p_, firstRowAt(p_.usage->railFirstRow, rail()), row, p_.slatChangeKeys, check)) {
          advanceRail();
        } else if (!p_.templateHasModule) {
          settled = true;
          break;
        } else {
          check.kind = ModuleKind;
          check.number = moduleOfRailNumber(rail());
          if (passesChangeOfRules(p_, firstRowAt(p_.usage->moduleFirstRow, moduleOfRailNumber(rail())), row,
                                  p_.moduleChangeKeys, check)) {
            settled = true;
            break;
          }
          rail() = nextModuleRail(rail());
          pin() = 0;
        }
        // Racks dropped for the refused rail may fit the next one, so the search there starts from
        // the full list.
        if (working.size() != candidates.size()) working = candidates;
        found = findPinOnCurrentRail(&working, filter, row, chainCount, tiltCount);
      }
      if (settled) break;
    }
    p_.useRacks = useRacksBefore;

    uint32_t railNumber = 0;
    int32_t pinNumber = -1;
    const bool full = outOfSpace();
    if (full) {
      if (search.openFound) {
        railNumber = search.openRail;
        pinNumber = search.openPin;
      }
    } else {
      // With space left and no open rail, the search has settled on the cursor: a failed one
      // always leaves outOfSpace() true.
      if (search.openFound) {
        railNumber = search.openRail;
        pinNumber = search.openPin;
      } else {
        railNumber = rail();
        pinNumber = pin();
        if (belowLimit(railNumber))
          openRail(p_.openRails, p_.railAddressTemplate, p_.slatsPerModule, railNumber, nullptr);
      }
      if (belowLimit(railNumber)) {
        // This marks the pin as taken. The cursor is not moved past it, because the next row's
        // search skips pins found in pinRow.
        noteUsedAddress(p_.usage, p_.moduleType, railNumber, pinNumber, U_val(true, row));
        ++*p_.addressedCount;
      }
    }
    recordAddressResult(working, row, railNumber, pinNumber, pinNumber == -1, false, size, secondRan);
    ++*p_.handledCount;
    if (full) {
      rail() = railBefore;
      pin() = pinBefore;
    }
    // Raising highestModule is what lets outOfSpace() admit another module: once 4 is in use, the
    // cursor may enter 5.
    if (pinNumber != -1) {
      *p_.highestModule = std::max<int64_t>(*p_.highestModule, moduleOfRailNumber(railNumber));
      // A leader searches from the first candidate, as its followers may stand before it. Other
      // rows search from their own index, since those before have had their turn.
      if (leads) addressFollowers(row, 0, railNumber, pinNumber, sid);
      else addressFollowers(row, c, railNumber, pinNumber, -1);
    }
  }
}

}  // namespace

// Does nothing if one of the tested pointers is null. The counters attemptedCount, handledCount,
// addressedCount, errorCount and noRackCount are written without a test, so the caller has to set
// them as well.
int address(const Vey_firingCatalogue& catalogue, AddressingParams* p) {
  if (!p || !p->usage || !p->currentRail || !p->currentPin || !p->highestModule || !p->openRails || !p->results ||
      !p->resultRows)
    return 0;
  Pass(catalogue, p).run();
  return 0;
}

void removeFullRacks(U_array* racks) {
  (void)racks;
  if (!U::runningTests) U_LOG(u"please implement removeFullRacks()");
}

bool isOwnMemberRow(const U_val& entry) {
  if (!entry.isMap()) return false;
  U_map* row = entry.getMapZ();
  // A table's linked copy is one row with its derived columns.
  return !row->arrayAtKey(S::k_originals.get()) || K_linkedRows::originalOf(row);
}

// The array is new and passes to the caller; collectCandidates hands it to memberLists_.
U_array* newMemberRows(const U_val& entry, U_array* sortKeys) {
  U_array* out = new U_array();
  if (!entry.isMap()) return out;
  U_map* row = entry.getMapZ();
  U_array* originals = row->arrayAtKey(S::k_originals.get());
  // originals cannot be null in this branch, because isOwnMemberRow is true for a map without that
  // list. Members that are not maps are dropped, so collectCandidates may take each as a row.
  if (!isOwnMemberRow(entry)) {
    for (uint32_t i = 0; i < originals->length(); ++i)
      if (originals->valAtIndex(i).isMap()) out->push(originals->valAtIndex(i));
    if (sortKeys) out->sortAtKeysLexicographic(sortKeys);
  } else {
    out->push(entry);
  }
  return out;
}

void openRail(std::vector<uint32_t>* openRails, const char16_t* templateText, int32_t slatsPerModule, uint32_t rail,
              std::map<uint32_t, bool>* modulesSeen) {
  const uint32_t module = moduleOfRailNumber(rail);
  // With modulesSeen, only the first rail of a module opens anything; later ones return at once.
  if (modulesSeen) {
    if ((*modulesSeen)[module]) return;
    (*modulesSeen)[module] = true;
  }
  // Keeps each rail once and in order of opening, which is the order findOpenRail tries them in.
  auto add = [&](uint32_t r) {
    if (std::find(openRails->begin(), openRails->end(), r) == openRails->end()) openRails->push_back(r);
  };
  // With four slats in a module, rail 201 opens 201, 202 and 203 but not the earlier 200. A
  // negative slat count opens just the rail itself.
  if (dashesOf(templateText) == 2 && slatsPerModule >= 0) {
    const int64_t slats = Vey_functions::slatsWithinRailNumber(slatsPerModule);
    for (int64_t s = slatOfRailNumber(rail); s < slats; ++s) add(module * 100 + uint32_t(s));
  } else {
    add(rail);
  }
}

// emplace leaves an existing entry alone, so the change-of rules keep comparing with the first row
// however often an address is noted. The module type is likewise set only with the module's first
// row.
void noteUsedAddress(AddressUsage* usage, U_symbol* moduleType, uint32_t rail, int32_t pin, const U_val& row) {
  usage->pinRow.emplace(railPinKey(rail, uint32_t(pin)), row);
  usage->railFirstRow.emplace(rail, row);
  const uint32_t module = moduleOfRailNumber(rail);
  if (usage->moduleFirstRow.emplace(module, row).second)
    usage->moduleModuleType[module] = isNone(moduleType) ? nullptr : moduleType;
}

// Keeps the pointer and not a copy, so the text has to outlive the record. Both flags follow from
// the dashes, and a slat template always has a module as well.
void AddressingParams::setTemplate(const char16_t* templateText) {
  railAddressTemplate = templateText;
  const int dashes = dashesOf(templateText);
  templateHasSlats = dashes == 2;
  templateHasModule = dashes >= 1;
}

// Only ever raises the value. With the cursor on rail 0 and rails 500 and 501 open it becomes at
// least 5, so outOfSpace() admits modules up to 6.
void AddressingParams::raiseHighestModule() {
  if (!highestModule) return;
  if (currentRail) *highestModule = std::max<int64_t>(*highestModule, moduleOfRailNumber(*currentRail));
  for (uint32_t r : openRails ? *openRails : std::vector<uint32_t>())
    *highestModule = std::max<int64_t>(*highestModule, moduleOfRailNumber(r));
}

}  // namespace Vey_addressing
