// Event grouping: cutting event rows into ordered groups by position, time
// and angles, into flights (events fired together from one position) and
// into chains. The rows are shared with the table, never changed; every
// result is a new array of new arrays.
#include <cmath>
#include <cstdint>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/session/chains/vey_event_grouping.h"
#include "app/session/core/vey_session_core.h"
#include "u/array/u_array.h"
#include "u/value/u_comparator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

// The criteria of a strategy, in its priority order.
enum Criterion { Position, Time, Angles };

// The keys of the sort orders, in priority order.
enum SortKey { KeyPan, KeyTilt, KeyPosition, KeyTime };

// One named sort, keyed from most to least significant; kStrategyOrders refers to it by its
// letter.
struct SortOrder {
  char name;
  SortKey keys[4];
  // Slots a shorter list leaves unset are zero, which is KeyPan, so count must equal the number of
  // keys written or the sort would gain or lose a key.
  int count;
};

// clang-format off
const SortOrder kSortOrders[] = {
  {'A', {KeyPan, KeyTilt}, 2},
  {'B', {KeyPan, KeyTilt, KeyPosition}, 3},
  {'C', {KeyPan, KeyTilt, KeyTime}, 3},
  {'D', {KeyPosition}, 1},
  {'E', {KeyPosition, KeyPan, KeyTilt}, 3},
  {'F', {KeyPosition, KeyPan, KeyTilt, KeyTime}, 4},
  {'G', {KeyPosition, KeyTime, KeyPan, KeyTilt}, 4},
  {'H', {KeyTime}, 1},
  {'I', {KeyTime, KeyPan, KeyTilt}, 3},
  {'J', {KeyTime, KeyPan, KeyTilt, KeyPosition}, 4},
  {'K', {KeyTime, KeyPosition, KeyPan, KeyTilt}, 4},
};
// clang-format on

// A flag condition: 'i' the criterion ignored, 'c' considered, '-' either.
struct StrategyRow {
  // 1 to 4; also the one-based row of kPriorities, so the two tables must keep the same numbering.
  int strategy;
  char position, time, angles;
  char order;
};

// Which sort order a strategy uses under the ignore flags; the first row
// that matches holds. A row with two alternatives ("angles ignored or times
// considered") is written as two rows.
// clang-format off
const StrategyRow kStrategyOrders[] = {
  {1, 'i', 'c', '-', 'I'},
  {1, 'i', 'i', 'c', 'A'},
  {1, 'i', 'i', 'i', 'G'},
  {1, 'c', '-', 'i', 'G'},
  {1, 'c', 'c', '-', 'G'},
  {1, 'c', 'i', 'c', 'F'},
  {2, 'i', '-', 'c', 'C'},
  {2, 'i', 'c', 'i', 'H'},
  {2, 'i', 'i', 'i', 'F'},
  {2, 'c', 'i', '-', 'F'},
  {2, 'c', '-', 'c', 'F'},
  {2, 'c', 'c', 'i', 'G'},
  {3, 'i', 'c', '-', 'J'},
  {3, '-', 'c', 'c', 'J'},
  {3, 'c', 'c', 'i', 'K'},
  {3, '-', 'i', 'c', 'B'},
  {3, 'c', 'i', 'i', 'D'},
  {3, 'i', 'i', 'i', 'J'},
  {4, '-', 'c', 'i', 'K'},
  {4, 'c', 'c', '-', 'K'},
  {4, 'i', 'c', 'c', 'J'},
  {4, 'c', 'i', '-', 'E'},
  {4, 'i', 'i', 'c', 'A'},
  {4, 'i', 'i', 'i', 'K'},
};
// clang-format on

const Criterion kPriorities[4][3] = {
    {Position, Time, Angles}, {Position, Angles, Time}, {Time, Angles, Position}, {Time, Position, Angles}};

// With condition 'c' and ignored false, both sides of the last comparison are false, so the
// condition holds; with 'i' it holds only when ignored is true.
bool matches(char condition, bool ignored) { return condition == '-' || (condition == 'i') == ignored; }

// The angles flag comes before the times flag here, while a table row has time before angles. All
// three are bools, so a swapped call would still compile. Strategy 1 with nothing ignored passes
// over its first four rows and stops at the fifth, order G: position, time, pan, tilt.
char sortOrderFor(int strategy, bool ignorePositions, bool ignoreAngles, bool ignoreTimes) {
  for (const StrategyRow& row : kStrategyOrders)
    if (row.strategy == strategy && matches(row.position, ignorePositions) && matches(row.time, ignoreTimes) &&
        matches(row.angles, ignoreAngles))
      return row.order;
  // The table covers all eight flag combinations for strategies 1 to 4, so only another strategy
  // number gets here.
  return 'K';
}

// Positions through the order map: a mapped position becomes its order value,
// so it sorts before any unmapped one (a symbol).
class PositionOrder : public U_comparatorApi {
 public:
  // The map is borrowed and may be null; positions then compare as they are.
  explicit PositionOrder(U_map* orderMap) : orderMap_(orderMap) {}
  int compare(const U_val& a, const U_val& b) override { return U_val::compare(mapped(a), mapped(b)); }

 private:
  U_val mapped(const U_val& position) const {
    // The key is checked first because a row's position may be missing or of a type that cannot be
    // a map key.
    if (orderMap_ && U_map::isValidKey(position) && orderMap_->containsKey(position))
      return orderMap_->valAtKey(position);
    return position;
  }
  U_map* orderMap_;
};

// Anything that is not a number counts as 0, so a row without a pan sorts and groups with the rows
// whose pan is 0.
double numberOf(const U_val& v) { return v.isNumber() ? v.doublePermissiveZ() : 0.0; }

class NumberOrder : public U_comparatorApi {
 public:
  int compare(const U_val& a, const U_val& b) override {
    double x = numberOf(a), y = numberOf(b);
    // Compared rather than subtracted: a difference such as 0.5 would become 0 as an int and make
    // two different angles look equal.
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

// Used for times. It compares the stored values in full, while sameBy compares whole milliseconds:
// 1000.2 and 1000.9 are ordered here but count as one time there.
class ValueOrder : public U_comparatorApi {
 public:
  int compare(const U_val& a, const U_val& b) override { return U_val::compare(a, b); }
};

// Sorts the rows (stably) by the named order.
void sortRows(U_array* rows, char order, U_map* positionOrderMap) {
  const SortOrder* found = nullptr;
  for (const SortOrder& o : kSortOrders)
    if (o.name == order) found = &o;
  // An unknown letter leaves the rows in the order they came in.
  if (!found || !rows) return;
  PositionOrder positions(positionOrderMap);
  NumberOrder numbers;
  ValueOrder values;
  // The two arrays run in parallel: comparator i belongs to key i, so each case below must push to
  // both. The comparators are locals held by pointer, which is enough because the sort finishes
  // before this function returns.
  U_array keys, comparators;
  for (int i = 0; i < found->count; ++i) {
    switch (found->keys[i]) {
      case KeyPan:
        keys.push(U_val(S::pan.get()));
        comparators.pushPointer(static_cast<U_comparatorApi*>(&numbers));
        break;
      case KeyTilt:
        keys.push(U_val(S::tilt.get()));
        comparators.pushPointer(static_cast<U_comparatorApi*>(&numbers));
        break;
      case KeyPosition:
        keys.push(U_val(S::position.get()));
        comparators.pushPointer(static_cast<U_comparatorApi*>(&positions));
        break;
      case KeyTime:
        keys.push(U_val(S::actionTime.get()));
        comparators.pushPointer(static_cast<U_comparatorApi*>(&values));
        break;
    }
  }
  rows->sortAtKeys(&keys, &comparators);
}

// Whole milliseconds, truncated towards zero; 0 when missing.
int64_t wholeTime(U_map* row) {
  // 1999.9 gives 1999, and a row without a time falls together with the rows at time 0.
  U_val v = row->valAtKey(S::actionTime.get());
  return v.isNumber() ? static_cast<int64_t>(std::trunc(v.doublePermissiveZ())) : 0;
}
// Rows without a position share the one empty position.
U_symbol* positionOf(U_map* row) {
  U_val v = row->valAtKey(S::position.get());
  return v.isSymbol() ? v.getSymbolZ() : nullptr;
}
double angleOf(U_map* row, U_symbol* key) { return numberOf(row->valAtKey(key)); }

// Whether two rows agree on one criterion. Positions compare by symbol identity, and angles
// exactly, without tolerance. All of pan, tilt and spin must agree, so a difference in spin alone
// separates two rows.
bool sameBy(Criterion c, U_map* a, U_map* b) {
  switch (c) {
    case Position: return positionOf(a) == positionOf(b);
    case Time: return wholeTime(a) == wholeTime(b);
    case Angles:
      return angleOf(a, S::pan.get()) == angleOf(b, S::pan.get()) &&
             angleOf(a, S::tilt.get()) == angleOf(b, S::tilt.get()) &&
             angleOf(a, S::spin.get()) == angleOf(b, S::spin.get());
  }
  return false;
}

U_map* rowAt(U_array* rows, uint32_t i) { return rows->mapAtIndexZ(i); }

// Cuts the rows into runs of equal values of the criterion (every row its
// own group when there is no criterion) and appends them to the list.
void appendRuns(U_array* rows, const Criterion* criterion, U_array* groups) {
  // Always the last group in the list. Only adjacent rows are compared, so equal rows must already
  // stand together; the caller sorts first. Times 1000, 1000, 2000 cut by Time give groups of two
  // and one; without a criterion they give three groups.
  U_array* group = nullptr;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rowAt(rows, i);
    if (!row) continue;
    if (!group || !criterion || !sameBy(*criterion, rowAt(group, group->length() - 1), row)) {
      group = new U_array;
      groups->pushArray(group);
      // The list keeps the group alive from here on, so the pointer stays usable after our own
      // reference is released.
      U_array::release(group);
    }
    group->pushMap(row);
  }
}

// True for no rows or a single row, so such a criterion is never chosen for the cut.
bool allEqualBy(Criterion c, U_array* rows) {
  for (uint32_t i = 1; i < rows->length(); ++i)
    if (rowAt(rows, 0) && rowAt(rows, i) && !sameBy(c, rowAt(rows, 0), rowAt(rows, i))) return false;
  return true;
}

// The working rows: a sortable copy of the rows, or of the leaders when the
// chains stay whole (the followers then come out separately).
U_array* newWorkingRows(U_array* rows, bool allAsLeaders, U_array** outFollowers) {
  *outFollowers = nullptr;
  // The sort reorders its array in place; working on a copy leaves the caller's array in its own
  // order. The caller releases the returned array and the followers.
  if (allAsLeaders) {
    U_array* copy = new U_array;
    for (uint32_t i = 0; i < rows->length(); ++i) copy->push(rows->valAtIndex(i));
    return copy;
  }
  U_array* leaders = nullptr;
  Vey_functions::splitChainLeadersAndFollowers(rows, &leaders, outFollowers);
  return leaders;
}

// Sorts the working rows, then cuts them by a single criterion. The strategy must be 1 to 4
// because it indexes kPriorities. The caller owns the result, which is empty for null or empty
// rows.
U_array* groupWithStrategy(int strategy, U_array* rows, bool ignorePositions, bool ignoreAngles, bool ignoreTimes,
                           bool allAsLeaders, const U_val& positionOrderMap) {
  U_array* groups = new U_array;
  if (!rows || rows->length() == 0) return groups;
  U_array* followers = nullptr;
  U_array* working = newWorkingRows(rows, allAsLeaders, &followers);
  sortRows(working, sortOrderFor(strategy, ignorePositions, ignoreAngles, ignoreTimes),
           positionOrderMap.isMap() ? positionOrderMap.getMapZ() : nullptr);
  // The first criterion in priority order that is neither ignored nor the same for all working
  // rows. With strategy 1, three rows at one position and times 1000, 1000, 2000 skip Position and
  // are cut by Time. If none qualifies, it stays null and each row becomes its own group.
  const Criterion* deciding = nullptr;
  for (const Criterion& c : kPriorities[strategy - 1]) {
    bool ignored = c == Position ? ignorePositions : (c == Time ? ignoreTimes : ignoreAngles);
    if (!ignored && !allEqualBy(c, working)) {
      deciding = &c;
      break;
    }
  }
  appendRuns(working, deciding, groups);
  // Followers join after the cut, so they land in their leader's group whatever their own time,
  // position or angles, and have no say in the choice of criterion.
  if (followers) Vey_eventGrouping::addChainFollowersToGroups(followers, groups);
  U_array::release(working);
  if (followers) U_array::release(followers);
  return groups;
}

}  // namespace

U_array* Vey_eventGrouping::groupEvents(U_array* rows, int strategy, bool ignorePositions, bool ignoreAngles,
                                        bool ignoreTimes, bool allAsLeaders, const U_val& positionOrderMap) {
  // Null means an unknown strategy; having no rows gives an empty array instead.
  if (strategy < 1 || strategy > 4) return nullptr;
  return groupWithStrategy(strategy, rows, ignorePositions, ignoreAngles, ignoreTimes, allAsLeaders, positionOrderMap);
}

// This and the next three functions fix the strategy whose kPriorities row lists the criteria in
// the order of the function's name.
U_array* Vey_eventGrouping::groupEventsByPositionTimeAngles(U_array* rows, bool ignorePositions, bool ignoreAngles,
                                                            bool ignoreTimes, bool allAsLeaders,
                                                            const U_val& positionOrderMap) {
  return groupWithStrategy(1, rows, ignorePositions, ignoreAngles, ignoreTimes, allAsLeaders, positionOrderMap);
}

U_array* Vey_eventGrouping::groupEventsByPositionAnglesTime(U_array* rows, bool ignorePositions, bool ignoreAngles,
                                                            bool ignoreTimes, bool allAsLeaders,
                                                            const U_val& positionOrderMap) {
  return groupWithStrategy(2, rows, ignorePositions, ignoreAngles, ignoreTimes, allAsLeaders, positionOrderMap);
}

U_array* Vey_eventGrouping::groupEventsByTimeAnglesPosition(U_array* rows, bool ignorePositions, bool ignoreAngles,
                                                            bool ignoreTimes, bool allAsLeaders,
                                                            const U_val& positionOrderMap) {
  return groupWithStrategy(3, rows, ignorePositions, ignoreAngles, ignoreTimes, allAsLeaders, positionOrderMap);
}

U_array* Vey_eventGrouping::groupEventsByTimePositionAngles(U_array* rows, bool ignorePositions, bool ignoreAngles,
                                                            bool ignoreTimes, bool allAsLeaders,
                                                            const U_val& positionOrderMap) {
  return groupWithStrategy(4, rows, ignorePositions, ignoreAngles, ignoreTimes, allAsLeaders, positionOrderMap);
}

// Changes the groups in place. Each follower goes to the end of the group that holds a row with
// the same chain number, in the followers' order; one whose chain is in no group is left out.
void Vey_eventGrouping::addChainFollowersToGroups(U_array* followers, U_array* groups) {
  if (!followers || !groups || followers->length() == 0) return;
  U_map* groupOfChain = new U_map;
  for (uint32_t g = 0; g < groups->length(); ++g) {
    U_array* group = groups->arrayAtIndexZ(g);
    for (uint32_t i = 0; group && i < group->length(); ++i) {
      U_map* row = rowAt(group, i);
      int32_t chain = 0;
      // Rows without an integer chain number are not entered. Should a chain have rows in several
      // groups, the last group walked takes its followers.
      if (row && row->valAtKey(S::chainRef.get()).intStrict(&chain) == Ok) groupOfChain->setAtKey(chain, U_val(group));
    }
  }
  for (uint32_t i = 0; i < followers->length(); ++i) {
    U_map* row = rowAt(followers, i);
    int32_t chain = 0;
    if (!row || row->valAtKey(S::chainRef.get()).intStrict(&chain) != Ok) continue;
    if (U_array* group = groupOfChain->arrayAtKey(chain)) group->pushMap(row);
  }
  U_map::release(groupOfChain);
}

// A flight is two or more rows with the same whole time and position. Rows at time 1000 from
// positions P, P and Q give one flight of two; the row at Q is dropped. The caller owns the
// result.
U_array* Vey_eventGrouping::groupEventsIntoFlights(U_array* rows, bool allAsLeaders, const U_val& positionOrderMap) {
  U_array* flights = new U_array;
  if (!rows || rows->length() == 0) return flights;
  U_array* followers = nullptr;
  U_array* working = newWorkingRows(rows, allAsLeaders, &followers);
  // Order K puts time and position first, which brings the rows of a flight next to each other for
  // the walk below.
  sortRows(working, 'K', positionOrderMap.isMap() ? positionOrderMap.getMapZ() : nullptr);
  U_array* groups = new U_array;
  U_array* group = nullptr;
  for (uint32_t i = 0; i < working->length(); ++i) {
    U_map* row = rowAt(working, i);
    if (!row) continue;
    U_map* last = group ? rowAt(group, group->length() - 1) : nullptr;
    if (!last || !sameBy(Time, last, row) || !sameBy(Position, last, row)) {
      group = new U_array;
      groups->pushArray(group);
      U_array::release(group);
    }
    group->pushMap(row);
  }
  // Must come before the length test: a lone leader with two followers then counts as a flight of
  // three instead of being dropped.
  if (followers) addChainFollowersToGroups(followers, groups);
  for (uint32_t g = 0; g < groups->length(); ++g)
    if (groups->arrayAtIndexZ(g)->length() >= 2) flights->pushArray(groups->arrayAtIndexZ(g));
  // The flights array holds its own references, so the groups it took outlive this list.
  U_array::release(groups);
  U_array::release(working);
  if (followers) U_array::release(followers);
  return flights;
}

// Chains come out in order of first appearance, with their rows in input order. Chain numbers 5,
// 3, 5 and a row without one give a group of two and a group of one; the last row is left out, and
// dropSingleRowChains removes the group of one.
U_array* Vey_eventGrouping::groupEventsIntoChains(U_array* rows, bool dropSingleRowChains) {
  U_array* chains = new U_array;
  U_map* chainOf = new U_map;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rowAt(rows, i);
    int32_t chain = 0;
    if (!row || row->valAtKey(S::chainRef.get()).intStrict(&chain) != Ok) continue;
    // Looked up by number rather than compared with the previous row, so a chain's rows need not
    // be adjacent and no sort is needed.
    U_array* group = chainOf->arrayAtKey(chain);
    if (!group) {
      group = new U_array;
      chains->pushArray(group);
      chainOf->setAtKey(chain, U_val(group));
      U_array::release(group);
    }
    group->pushMap(row);
  }
  U_map::release(chainOf);
  if (!dropSingleRowChains) return chains;
  U_array* kept = new U_array;
  for (uint32_t g = 0; g < chains->length(); ++g)
    if (chains->arrayAtIndexZ(g)->length() >= 2) kept->pushArray(chains->arrayAtIndexZ(g));
  U_array::release(chains);
  return kept;
}
