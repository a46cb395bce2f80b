// Change-of rules, rack filters and tube placement of the addressing pass.
#include "app/addressing/vey_addressing_rules.h"

#include <cmath>

#include "app/addressing/racks/vey_rack_description.h"
#include "app/addressing/racks/vey_rack_layout.h"
#include "app/addressing/racks/vey_tube_geometry.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "u/math/u_math.h"
#include "u/value/u_symbols.h"

using namespace Vey_rackDescriptions;
using Vey_racks::mapOrNull;

namespace Vey_addressing {

namespace {

// A null row and a missing key both read as 0, because x starts at 0. The comparison words below
// therefore treat an absent angle like an angle of 0.
double numberAt(U_map* row, U_symbol* key) {
  double x = 0;
  if (row) row->doubleAtKeyPermissive(key, &x);
  return x;
}
int sign(double x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }
bool intAt(U_map* row, U_symbol* key, int32_t* out) { return row && row->valAtKey(key).intPermissive(out) == Ok; }
bool sameValue(const U_val& a, const U_val& b) { return U_val::compare(a, b) == 0; }
// A null key list counts as empty, so rack constraints that were not given constrain nothing.
bool keysHold(U_array* keys, U_symbol* word) {
  for (uint32_t i = 0; keys && i < keys->length(); ++i)
    if (keys->valAtIndex(i).toSymbol() == word) return true;
  return false;
}
U_symbol* wordOfKind(int kind) {
  switch (kind) {
    case PinKind: return S::pin.get();
    case SlatKind: return S::slat.get();
    case ModuleKind: return S::module.get();
    default: return nullptr;
  }
}
// Null covers a missing rack row, a missing parts map and a part number that cannot serve as a
// key. The rack filters and placeInRack take null as a rack they cannot use.
U_map* partOfRack(const AddressingParams& p, U_map* rackRow) {
  if (!rackRow || !p.parts) return nullptr;
  U_val number = rackRow->valAtKey(S::partNumber.get());
  return U_map::isValidKey(number) ? p.parts->mapAtKey(number) : nullptr;
}
// 0 doubles as "in no cluster", which is why the filters below test for it before they compare
// clusters or add up their room.
int32_t clusterOf(const AddressingParams& p, int32_t rack) {
  int32_t cluster = 0;
  if (p.rackClusters) p.rackClusters->intAtKeyPermissive(rack, &cluster);
  return cluster;
}
U_array* tubesOf(const AddressingParams& p, int32_t rack) {
  return p.rackTubes ? p.rackTubes->arrayAtKey(rack) : nullptr;
}
// Tubes of the rack no row holds yet.
int32_t freeTubesOfRack(const AddressingParams& p, int32_t rack) {
  // A rack without tube records has no free tube. A rack without an occupancy entry has had no
  // tube taken, so its whole tube list counts.
  U_array* tubes = tubesOf(p, rack);
  if (!tubes) return 0;
  if (!p.rackUsage) return int32_t(tubes->length());
  auto found = p.rackUsage->occupancy.find(rack);
  if (found == p.rackUsage->occupancy.end()) return int32_t(tubes->length());
  int32_t n = 0;
  // Occupancy may be shorter than the tube list, and tubes past its end are free. With 6 tubes and
  // 4 entries of which 2 are defined, n becomes 4.
  for (uint32_t i = 0; i < tubes->length(); ++i)
    if (i >= found->second.size() || found->second[i].isUndefined()) ++n;
  return n;
}
// Up, for an event whose angles are all 0; else from its pan and tilt.
U_dvec3 eventDirection(U_map* event) {
  // Spin takes part in the test for all zeros but not in the direction, which is worked out from
  // pan and tilt alone.
  double pts[3];
  Vey_functions::panTiltSpinTripleFromRow(event, pts);
  if (pts[0] == 0 && pts[1] == 0 && pts[2] == 0) return U_dvec3{0, 1, 0};
  U_dvec3 d;
  U_math::directionFromPanTiltDegrees(d, pts[0], pts[1]);
  return d;
}
U_dvec3 tubeDirectionOf(U_map* tube) {
  return U_dvec3{numberAt(tube, S::x.get()), numberAt(tube, S::y.get()), numberAt(tube, S::z.get())};
}

// Whether the rows agree on every key: comparison words as they say, other
// keys by value; keys the caller skips count as agreeing.
template <class Skip>
bool rowsAgree(U_map* a, U_map* b, U_array* keys, Skip skipped);

}  // namespace

// ---- Comparison words --------------------------------------------------------------------------

bool sameAngles(U_map* a, U_map* b) {
  // The comparison is exact: 45 and 45.001 differ here, whereas tubeDirectionMismatch accepts
  // directions that are nearly equal.
  double x[3], y[3];
  Vey_functions::panTiltSpinTripleFromRow(a, x);
  Vey_functions::panTiltSpinTripleFromRow(b, y);
  return x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
}

bool sameAngledness(U_map* a, U_map* b) {
  // Pan is left out: rows with pan 0 and pan 90 agree as long as tilt and spin do.
  return (numberAt(a, S::tilt.get()) == 0) == (numberAt(b, S::tilt.get()) == 0) &&
         (numberAt(a, S::spin.get()) == 0) == (numberAt(b, S::spin.get()) == 0);
}

bool samePlusMinusZero(U_map* a, U_map* b) {
  double x[3], y[3];
  Vey_functions::panTiltSpinTripleFromRow(a, x);
  Vey_functions::panTiltSpinTripleFromRow(b, y);
  // Tilts of -20 and -45 agree, while -20 and 0 do not.
  return sign(x[0]) == sign(y[0]) && sign(x[1]) == sign(y[1]) && sign(x[2]) == sign(y[2]);
}

bool sameFlightness(U_map* a, U_map* b) {
  // Counts 0 and 1 fall on the same side, 1 and 2 on different sides.
  return (numberAt(a, S::flightCount.get()) <= 1) == (numberAt(b, S::flightCount.get()) <= 1);
}

int compareByWord(U_symbol* key, U_map* a, U_map* b, bool* outSame) {
  // The presence of chainRef is compared, not its value, so rows of two different chains agree.
  // For a key that is no comparison word, outSame keeps what the caller put there.
  if (key == S::chainNoChain.get()) *outSame = a->containsKey(S::chainRef.get()) == b->containsKey(S::chainRef.get());
  else if (key == S::anglePlusMinusZero.get()) *outSame = samePlusMinusZero(a, b);
  else if (key == S::angleOrNot.get()) *outSame = sameAngledness(a, b);
  else if (key == S::flightOrNot.get()) *outSame = sameFlightness(a, b);
  else if (key == S::angleComposite.get()) *outSame = sameAngles(a, b);
  else return 1;
  return Ok;
}

// The result serves two callers: keepRacksMatchingNeighbour compares racks by the key returned,
// and passesChangeOfRules takes a non-null result as the sign that a word concerns racks and not
// the two rows.
U_symbol* rowKeyOfRackKey(U_symbol* word) {
  if (word == S::rack.get()) return S::rack.get();
  if (word == S::rackPartNumber.get()) return S::partNumber.get();
  if (word == S::rackCategory.get()) return S::category.get();
  if (word == S::rackCustomPartField.get()) return S::customPartField.get();
  if (word == S::rackCustomRackField.get()) return S::customRackField.get();
  if (word == S::rackCluster.get()) return S::rackCluster.get();
  if (word == S::rackType.get()) return S::rackType.get();
  return nullptr;
}

namespace {

template <class Skip>
bool rowsAgree(U_map* a, U_map* b, U_array* keys, Skip skipped) {
  // With a null or empty key list the loop does not run and the rows agree: a rule without keys
  // separates no rows.
  for (uint32_t i = 0; keys && i < keys->length(); ++i) {
    U_val keyVal = keys->valAtIndex(i);
    U_symbol* key = keyVal.isSymbol() ? keyVal.getSymbolZ() : nullptr;
    bool same = true;
    // Comparison words are settled before the skip test, so a caller's skip function has no say
    // over them.
    if (key && compareByWord(key, a, b, &same) == Ok) {
      if (!same) return false;
      continue;
    }
    if ((key && skipped(key)) || !U_map::isValidKey(keyVal)) continue;
    if (!sameValue(a->valAtKey(keyVal), b->valAtKey(keyVal))) return false;
  }
  return true;
}

}  // namespace

// ---- Change-of rules ----------------------------------------------------------------------------

bool passesChangeOfRules(const AddressingParams& p, U_map* previous, U_map* row, U_array* keys,
                         const RuleCheck& check) {
  // A count above the limit (locked rows may already exceed it) is full too.
  if (check.count != -1 && check.max != -1 && check.count >= check.max) return false;
  auto skipped = [&](U_symbol* key) {
    // A chain fires over time from one pin; rack words act through the racks.
    return (key == S::eventTime.get() && check.follower) || rowKeyOfRackKey(key);
  };
  // With no previous row there is nothing to compare, but the rack filters below still run, since
  // even the first row on a free address needs a rack that can take it.
  if (previous && !rowsAgree(previous, row, keys, skipped)) return false;
  if (!check.filter || !p.rackUsage || !check.candidates) return true;
  // The filters narrow the caller's own list. The copy lets a failed check hand back the full
  // list, so that the next address is judged against the same racks as this one.
  RackList saved = *check.candidates;
  keepRacksUsableAtAddress(p, check.candidates, check.kind, check.number, row);
  keepRacksMatchingNeighbour(p, check.candidates, previous, keys);
  // Room is checked last because the cluster sum in keepRacksWithRoom counts the racks still in
  // the list. Run earlier, it would count tubes of racks that the other two filters rule out.
  keepRacksWithRoom(p, check.candidates, keys, check.chainCount, check.tiltCount);
  if (!check.candidates->empty()) return true;
  *check.candidates = saved;
  return false;
}

bool rowFitsRackRow(U_map* first, U_map* row, U_array* keys) {
  if (!first || !row) return true;
  // pin, slat and module act in keepRacksUsableAtAddress.
  return rowsAgree(first, row, keys,
                   [](U_symbol* key) { return key == S::pin.get() || key == S::slat.get() || key == S::module.get(); });
}

void keepRacksUsableAtAddress(const AddressingParams& p, RackList* list, int kind, uint32_t number, U_map* row) {
  U_symbol* word = wordOfKind(kind);
  if (!word || !list) return;
  const bool constrained = keysHold(p.rackConstraintKeys, word);
  double size = 0;
  // The size is needed for the trial placement of sequential racks below; a row without a part has
  // size 0.
  partOfRow(p, row, &size);
  RackList kept;
  for (U_map* rackRow : *list) {
    U_map* part = partOfRack(p, rackRow);
    int32_t rack = 0;
    if (!part || !rackRow->valAtKey(S::rack.get()).isInt()) continue;
    rack = rackRow->valAtKey(S::rack.get()).getIntZ();
    // For these racks the pin decides which tube may be used, so a trial placement with this pin
    // tells whether a tube is left for it. It runs with checkOnly set, which returns before the
    // usage records are written; that is what makes the const_cast acceptable here.
    if (kind == PinKind && isSequentialOrRowLength(part, true, true)) {
      int32_t r = 0, t = 0;
      if (placeInRack(const_cast<AddressingParams*>(&p), rackRow, row, size, true, -1, -1, int32_t(number), &r, &t,
                      nullptr) != Ok)
        continue;
    }
    if (constrained && p.rackUsage) {
      auto first = p.rackUsage->firstRow.find(rack);
      // A rack that has no first row yet is not bound to an address and passes. The first row
      // placed in it sets the pin, slat and module that later rows are held to.
      if (first != p.rackUsage->firstRow.end()) {
        U_map* firstRow = first->second.getMapZ();
        int32_t value = 0;
        bool fits = false;
        // A rail address is read as module times 100 plus slat: 1203 gives slat 3 and module 12. A
        // first row stored without the address in question does not fit, and the rack is dropped.
        if (kind == PinKind) fits = intAt(firstRow, S::pinAddress.get(), &value) && uint32_t(value) == number;
        else if (intAt(firstRow, S::railAddress.get(), &value))
          fits = (kind == SlatKind ? uint32_t(value) % 100 : uint32_t(value) / 100) == number;
        if (!fits) continue;
      }
    }
    kept.push_back(rackRow);
  }
  *list = kept;
}

void keepRacksMatchingNeighbour(const AddressingParams& p, RackList* list, U_map* previous, U_array* keys) {
  std::vector<U_symbol*> rowKeys;
  for (uint32_t i = 0; keys && i < keys->length(); ++i)
    if (U_symbol* k = rowKeyOfRackKey(keys->valAtIndex(i).toSymbol())) rowKeys.push_back(k);
  if (rowKeys.empty() || !previous || !list) return;
  U_map* neighbour = nullptr;
  int32_t sid = 0;
  // The neighbour is the rack the previous row went into, found by the sid that placeInRack
  // recorded.
  if (p.rackUsage && intAt(previous, S::sid.get(), &sid)) {
    auto found = p.rackUsage->rackOfSid.find(sid);
    if (found != p.rackUsage->rackOfSid.end()) neighbour = mapOrNull(found->second);
  }
  int32_t neighbourRack = 0;
  U_map* neighbourPart = partOfRack(p, neighbour);
  if (!neighbour || !intAt(neighbour, S::rack.get(), &neighbourRack) || !neighbourPart) {
    // Without a known neighbour rack no candidate can be shown to match. The empty list makes
    // passesChangeOfRules fail, and that function then restores the candidates.
    list->clear();
    return;
  }
  RackList kept;
  for (U_map* rackRow : *list) {
    int32_t rack = 0;
    bool rackKnown = intAt(rackRow, S::rack.get(), &rack);
    bool agrees = true;
    for (U_symbol* key : rowKeys) {
      if (key == S::rack.get()) agrees = rackKnown && rack == neighbourRack;
      else if (key == S::rackCluster.get()) {
        // Two racks that are both in cluster 0 do not agree, as 0 is no shared cluster.
        int32_t cluster = clusterOf(p, neighbourRack);
        agrees = cluster != 0 && rackKnown && cluster == clusterOf(p, rack);
      } else if (key == S::category.get() || key == S::customPartField.get()) {
        // These two fields belong to the rack's part, while the remaining words are compared on
        // the rack rows themselves.
        U_map* part = partOfRack(p, rackRow);
        agrees = part && sameValue(part->valAtKey(key), neighbourPart->valAtKey(key));
      } else agrees = sameValue(rackRow->valAtKey(key), neighbour->valAtKey(key));
      if (!agrees) break;
    }
    if (agrees) kept.push_back(rackRow);
  }
  *list = kept;
}

void keepRacksWithRoom(const AddressingParams& p, RackList* list, U_array* keys, int32_t chainCount,
                       int32_t tiltCount) {
  bool byRack = false, byCluster = false;
  for (uint32_t i = 0; keys && i < keys->length(); ++i) {
    U_symbol* k = rowKeyOfRackKey(keys->valAtIndex(i).toSymbol());
    byRack = byRack || k == S::rack.get();
    byCluster = byCluster || k == S::rackCluster.get();
  }
  if ((!byRack && !byCluster) || !list) return;
  // Cluster room is added up over the list as it came in, so the sum does not depend on which
  // racks this loop has already dropped.
  const RackList counted = *list;
  RackList kept;
  for (U_map* rackRow : *list) {
    int32_t rack = 0;
    if (!intAt(rackRow, S::rack.get(), &rack)) {
      // Without a rack number neither tubes nor cluster can be looked up, so the rack is kept
      // untested.
      kept.push_back(rackRow);
      continue;
    }
    if (!tubesOf(p, rack)) continue;
    if (byRack) {
      // When the rack word is set a chain has to fit into one rack: a chain of 5 drops a rack with
      // 4 free tubes. Counts of 1 or less are not tested here.
      if (chainCount > 1 && freeTubesOfRack(p, rack) < chainCount) continue;
      int32_t capacity = 0;
      if (p.rackAngleCapacity) p.rackAngleCapacity->intAtKeyPermissive(rack, &capacity);
      // Both sides are compared unsigned, so a negative capacity becomes a very large number and
      // passes. A capacity that is not recorded stays 0 and fails for a tiltCount above 1.
      if (tiltCount > 1 && uint32_t(capacity) < uint32_t(tiltCount)) continue;
    }
    const int32_t cluster = clusterOf(p, rack);
    if (byCluster && cluster != 0) {
      // Here the chain may spread over the cluster: with 3 and 4 free tubes in its two racks, a
      // chain of 5 passes, although the rack test above would refuse both racks.
      if (chainCount > 1 && freeTubesInCluster(p, cluster, counted) < chainCount) continue;
      int32_t capacity = 0;
      if (p.clusterAngleCapacity) p.clusterAngleCapacity->intAtKeyPermissive(cluster, &capacity);
      if (tiltCount > 1 && uint32_t(capacity) < uint32_t(tiltCount)) continue;
    }
    kept.push_back(rackRow);
  }
  *list = kept;
}

int32_t freeTubesInCluster(const AddressingParams& p, int32_t cluster, const RackList& racks) {
  int32_t n = 0;
  for (U_map* rackRow : racks) {
    int32_t rack = 0;
    if (intAt(rackRow, S::rack.get(), &rack) && clusterOf(p, rack) == cluster) n += freeTubesOfRack(p, rack);
  }
  return n;
}

// ---- Racks and tubes --------------------------------------------------------------------------------

U_map* partOfRow(const AddressingParams& p, U_map* row, double* outSizeMeters) {
  U_map* part = nullptr;
  if (row && p.parts) Vey_functions::partRowOfRow(&part, row, p.parts);
  *outSizeMeters = part ? Vey_racks::sizeMetersOfPart(part) : 0;
  return part;
}

RackList candidateRacksForRow(const AddressingParams& p, U_map* row) {
  RackList out;
  double size = 0;
  U_map* part = partOfRow(p, row, &size);
  U_symbol* partType = part ? part->symbolAtKey(S::partType.get()) : nullptr;
  if (!isFiredEffectPartType(partType) || !p.racks) return out;
  U_val position = row->valAtKey(S::position.get());
  for (uint32_t i = 0; i < p.racks->length(); ++i) {
    U_map* rackRow = mapOrNull(p.racks->valAtIndex(i));
    int32_t rack = 0;
    if (!rackRow || !rackRow->valAtKey(S::rack.get()).isInt()) continue;
    rack = rackRow->valAtKey(S::rack.get()).getIntZ();
    if (!sameValue(rackRow->valAtKey(S::position.get()), position)) continue;
    if (p.rackUsage) {
      auto first = p.rackUsage->firstRow.find(rack);
      // An unused rack has no first row and skips this test; a used one accepts rows that agree
      // with its first row on the rack-constraint keys.
      if (first != p.rackUsage->firstRow.end() && !rowFitsRackRow(first->second.getMapZ(), row, p.rackConstraintKeys))
        continue;
    }
    U_map* rackPart = partOfRack(p, rackRow);
    if (!rackPart) continue;
    const char16_t* description = descriptionOfPart(rackPart);
    if (!partTypeFitsRackPartType(partType, rackPartTypeFromDescription(description))) continue;
    // The rack part's own size counts only when it has no description. Otherwise the sizes of its
    // tubes decide, in placeInRack.
    if (!*description && !sizesCompatible(size, Vey_racks::sizeMetersOfPart(rackPart))) continue;
    if (!sameSymbol(row->symbolAtKey(S::rackType.get()), rackRow->symbolAtKey(S::rackType.get()))) continue;
    // The trial uses an empty row-length record, so length already used up does not rule a rack
    // out at this stage. Tubes that are taken still do, because placeInRack reads occupancy from
    // the pass.
    Vey_racks::RowUsage empty;
    int32_t r = 0, t = 0;
    if (placeInRack(const_cast<AddressingParams*>(&p), rackRow, row, size, true, -1, -1, -1, &r, &t, &empty) != Ok)
      continue;
    out.push_back(rackRow);
  }
  return out;
}

int placeInRack(AddressingParams* p, U_map* rackRow, U_map* row, double size, bool checkOnly, int64_t rail, int32_t pin,
                int32_t sequentialPin, int32_t* outRack, int32_t* outTube, Vey_racks::RowUsage* usage) {
  int32_t rack = 0;
  U_map* part = partOfRack(*p, rackRow);
  if (!rackRow || !intAt(rackRow, S::rack.get(), &rack) || !part) return 1;
  const int32_t numTubes = Vey_racks::numTubesOfPart(part);
  U_array* tubes = tubesOf(*p, rack);
  if (numTubes <= 0 || !tubes) return 1;
  Vey_racks::RowUsage none;
  // A null usage stands for the pass's own row-length record when there is one; the empty record
  // is used only when the pass keeps no rack usage.
  if (!usage) usage = p->rackUsage ? &p->rackUsage->rowUsage : &none;
  const char16_t* description = descriptionOfPart(part);
  const bool rowLength = hasRowLength(description);
  std::vector<U_val>* occupancy = nullptr;
  if (p->rackUsage) {
    auto found = p->rackUsage->occupancy.find(rack);
    if (found != p->rackUsage->occupancy.end()) occupancy = &found->second;
  }
  for (uint32_t i = 0; i < uint32_t(numTubes); ++i) {
    // Tubes are tried from index 0 upward and the first one that meets the tests is taken.
    if (!tubeFitsSequentialOrder(description, uint32_t(numTubes), sequentialPin, i)) continue;
    if (rowLength && !Vey_racks::fitsInRowLength(description, *usage, rack, i, size)) continue;
    if (occupancy && i < occupancy->size() && (*occupancy)[i].isDefined()) continue;
    U_map* tube = i < tubes->length() ? mapOrNull(tubes->valAtIndex(i)) : nullptr;
    if (!tube) continue;
    double tubeSizeMeters = 0;
    tube->doubleAtKeyPermissive(S::compatibleSizeMeters.get(), &tubeSizeMeters);
    if (!sizesCompatible(size, tubeSizeMeters)) continue;
    // This has to stay the last test: without checkOnly it fixes the angles of an adjustable
    // group, and an event that failed a later test would leave the group turned for nothing.
    if (tubeDirectionMismatch(tube, row, rackRow, checkOnly) != Ok) continue;
    *outRack = rack;
    *outTube = int32_t(i);
    if (checkOnly || !p->rackUsage) return Ok;
    RackUsage& racks = *p->rackUsage;
    std::vector<U_val>& taken = racks.occupancy[rack];
    if (taken.size() < uint32_t(numTubes)) taken.resize(uint32_t(numTubes));
    Vey_racks::addToRowLength(description, usage, rack, i, size);
    // The rack's first row is kept as a clone because it must carry the rail and pin being given
    // now, without writing them into the row itself. keepRacksUsableAtAddress and rowFitsRackRow
    // compare later rows with it.
    if (!racks.firstRow.count(rack)) {
      U_val copy(false, row->newClone());
      copy.getMapZ()->setAtKey(S::railAddress.get(), rail < 0 ? U_val() : U_val(int32_t(rail)));
      copy.getMapZ()->setAtKey(S::pinAddress.get(), pin < 0 ? U_val() : U_val(pin));
      racks.firstRow[rack] = copy;
    }
    taken[i] = U_val(true, row);
    int32_t sid = 0;
    // keepRacksMatchingNeighbour finds the rack of a previous row through this entry.
    if (intAt(row, S::sid.get(), &sid)) racks.rackOfSid[sid] = U_val(true, rackRow);
    return Ok;
  }
  return 1;
}

int placeInFirstRack(AddressingParams* p, const RackList& candidates, U_map* row, double size, int64_t rail,
                     int32_t pin, int32_t* outRack, int32_t* outTube) {
  for (U_map* rackRow : candidates) {
    U_map* part = partOfRack(*p, rackRow);
    // The pin is passed on only for a rack part that ties tubes to pins; -1 lets other racks take
    // their first suitable tube.
    const int32_t sequential = part && isSequentialOrRowLength(part, true, false) ? pin : -1;
    if (placeInRack(p, rackRow, row, size, false, rail, pin, sequential, outRack, outTube, nullptr) == Ok) return Ok;
  }
  return 1;
}

// The tests mirror those of placeInRack for one given tube, but taking the tube updates occupancy
// and row length alone; firstRow and rackOfSid stay as they were.
int placeInRackTube(AddressingParams* p, int32_t rack, uint32_t tube, U_map* event, U_map* rackRow,
                    const char16_t* description, int32_t numTubes, int32_t pin, bool checkOnly) {
  if (!event || !rackRow || !description) return 1;
  if (!sameSymbol(event->symbolAtKey(S::rackType.get()), rackRow->symbolAtKey(S::rackType.get()))) return 1;
  double size = 0;
  U_map* part = partOfRow(*p, event, &size);
  if (!part ||
      !partTypeFitsRackPartType(part->symbolAtKey(S::partType.get()), rackPartTypeFromDescription(description)))
    return 1;
  if (isSequential(description) && pin != -1 &&
      !tubeFitsSequentialOrder(description, uint32_t(numTubes < 0 ? 0 : numTubes), pin, tube))
    return 1;
  if (!p->rackUsage) return 1;
  RackUsage& racks = *p->rackUsage;
  if (!Vey_racks::fitsInRowLength(description, racks.rowUsage, rack, tube, size)) return 1;
  U_array* tubes = tubesOf(*p, rack);
  if (!tubes) return 1;
  auto found = racks.occupancy.find(rack);
  if (found != racks.occupancy.end() && tube < found->second.size() && found->second[tube].isDefined()) return 1;
  U_map* record = tube < tubes->length() ? mapOrNull(tubes->valAtIndex(tube)) : nullptr;
  if (!record) return 1;
  double tubeSizeMeters = 0;
  record->doubleAtKeyPermissive(S::compatibleSizeMeters.get(), &tubeSizeMeters);
  if (!sizesCompatible(size, tubeSizeMeters)) return 1;
  if (tubeDirectionMismatch(record, event, rackRow, checkOnly) != Ok) return 1;
  if (checkOnly) return Ok;
  std::vector<U_val>& taken = racks.occupancy[rack];
  // The list must reach the tube even if the tube count is unknown: 12 tubes and tube 4 give 12
  // entries, a count of -1 and tube 4 give 5.
  if (taken.size() <= tube) taken.resize(std::max<size_t>(tube + 1, size_t(numTubes < 0 ? 0 : numTubes)));
  taken[tube] = U_val(true, event);
  Vey_racks::addToRowLength(description, &racks.rowUsage, rack, tube, size);
  return Ok;
}

int tubeDirectionMismatch(U_map* tube, U_map* event, U_map* rackRow, bool checkOnly) {
  // A tube without a recorded direction accepts an event of whatever angles.
  if (!tube || !tube->containsKey(S::x.get())) return Ok;
  const U_dvec3 e = eventDirection(event);
  const U_dvec3 t = tubeDirectionOf(tube);
  U_val group = tube->valAtKey(S::angleGroupRotationRec.get());
  if (!group.isArray()) {
    if (!Vey_racks::pointsNearlyEqual(e, t)) return 1;
    // A vertical direction is the same for each pan, so for cake tubes the pan is compared with
    // the rack heading separately, within 0.1 degrees.
    if (!isNotCakeRackPartType(tube->symbolAtKey(S::compatiblePartType.get())) && Vey_racks::isVerticalDirection(e))
      return U_math::anglesWithinDegrees(numberAt(event, S::pan.get()), numberAt(tube, S::rackHeading.get()), 0.1) ? Ok
                                                                                                                   : 1;
    return Ok;
  }
  U_fori rotation = U_fori::identity();
  const bool turned =
      rackRow && Vey_functions::quaternionFromVal(&rotation, rackRow->valAtKey(S::rackAngle.get())) == Ok;
  // Group angles are relative to the rack. The conjugate of the rack's rotation takes a direction
  // out of the show's frame into the rack's; an unturned rack needs no change.
  auto intoRack = [&](const U_dvec3& d) {
    U_dvec3 out = d;
    if (turned) U_math::rotateByQuaternion(d, rotation.conjugate(), out);
    return out;
  };
  double pitch = 0, roll = 0;
  // The group already has its angles, so the tube's direction is adjusted in the rack's frame,
  // turned back and compared with the event. Later events must match these angles and cannot
  // change them.
  if (Vey_racks::angleGroupAngles(group, &pitch, &roll) == Ok) {
    U_dvec3 d = intoRack(t);
    Vey_racks::applyAngleGroupAdjustment(&d, pitch, roll);
    if (turned) U_math::rotateByQuaternion(d, rotation, d);
    return Vey_racks::pointsNearlyEqual(d, e) ? Ok : 1;
  }
  const U_dvec3 eRack = intoRack(e), tRack = intoRack(t);
  // The group is still free: kind 1 is solved for roll alone, kind 2 for pitch alone, kind 3 for
  // both. If no angle brings the tube onto the event, the tube does not fit.
  switch (Vey_racks::angleGroupKind(group)) {
    case 1:
      if (Vey_racks::postMultipliedRollRadiansThatMakesDirectionsNearlyEqual(tRack, eRack, &roll) != Ok) return 1;
      break;
    case 2:
      if (Vey_racks::preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(&pitch, tRack, 0, eRack) != Ok) return 1;
      break;
    case 3:
      if (U_math::pitchRollRadiansFromDirection(eRack, pitch, roll) != Ok) return 1;
      break;
    default: return Ok;
  }
  // A trial must leave the group free, or a mere check would bind it to an event that may end up
  // elsewhere.
  if (!checkOnly) Vey_racks::setAngleGroupAngles(group, pitch, roll);
  return Ok;
}

}  // namespace Vey_addressing
