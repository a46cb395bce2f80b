// Show arithmetic: chains of event rows, firing times, part-type classes,
// part rows and prices, rack angle capacities, tube address lists, angle
// values, free numbers and cell values.
#include "app/addressing/vey_show_arithmetic.h"

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "app/addressing/racks/vey_rack_description.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

double numberAt(U_map* row, U_symbol* key) {
  double x = 0;
  if (row) row->doubleAtKeyPermissive(key, &x);
  return x;
}
// The row of an array element, or null for any other value.
U_map* rowAt(U_array* rows, uint32_t i) {
  U_val v = rows->valAtIndex(i);
  return v.isMap() ? v.getMapZ() : nullptr;
}
// Strict, so the sid maps below pass over a row whose chainRef or sid is not an integer;
// firstRowOfEachChain and addRowsByChainRef accept whatever is a valid map key.
bool intAt(U_map* row, U_symbol* key, int32_t* out) {
  if (!row) return false;
  U_val v = row->valAtKey(key);
  return v.intStrict(out) == Ok;
}
U_val newValueArray() { return U_val::newArray(); }

}  // namespace

// ---- Chains ------------------------------------------------------------------------

int compareByActionTimeThenSid(U_map* a, U_map* b) {
  double ta = numberAt(a, S::actionTime.get()), tb = numberAt(b, S::actionTime.get());
  if (ta != tb) return ta < tb ? -1 : 1;
  double sa = numberAt(a, S::sid.get()), sb = numberAt(b, S::sid.get());
  if (sa != sb) return sa < sb ? -1 : 1;
  return 0;
}

// Keeps the lowest row so far of each chain in the map and replaces it only by one that compares
// lower. Rows already in the map compete too, so several arrays can be fed in one after another.
// With sid 7 and sid 5 both at time 2000, sid 5 ends up as the leader.
void firstRowOfEachChain(U_array* rows, U_map* into) {
  if (!rows || !into) return;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rowAt(rows, i);
    if (!row || !row->containsKey(S::chainRef.get()) || !row->containsKey(S::sid.get())) continue;
    U_val chain = row->valAtKey(S::chainRef.get());
    if (!U_map::isValidKey(chain)) continue;
    U_val current = into->valAtKey(chain);
    if (current.isMap() && compareByActionTimeThenSid(row, current.getMapZ()) >= 0) continue;
    into->setAtKey(chain, U_val(row));
  }
}

void addRowsByChainRef(U_array* rows, U_map* into) {
  if (!rows || !into) return;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rowAt(rows, i);
    if (!row || !row->containsKey(S::chainRef.get())) continue;
    U_val chain = row->valAtKey(S::chainRef.get());
    if (!U_map::isValidKey(chain)) continue;
    U_val list = into->getOrSetAtKey(chain, newValueArray());
    list.push(U_val(row));
  }
}

U_map* newChainRowsMap(U_array* rows) {
  U_map* map = new U_map();
  addRowsByChainRef(rows, map);
  return map;
}

// Works in two passes, since a row can come before its leader: first the leaders by chain, then
// each row's sid to its leader's. Chain 4 with sid 11 at 1000 and sid 12 at 1500 gives 11 to 11
// and 12 to 11.
U_map* newChainLeaderSidMap(U_array* rows) {
  U_map* leaders = new U_map();
  U_map* out = new U_map();
  firstRowOfEachChain(rows, leaders);
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rowAt(rows, i);
    int32_t chain = 0, sid = 0, leaderSid = 0;
    if (!intAt(row, S::chainRef.get(), &chain) || !intAt(row, S::sid.get(), &sid)) continue;
    U_map* leader = leaders->mapAtKey(chain);
    if (leader && intAt(leader, S::sid.get(), &leaderSid)) out->setAtKey(sid, U_val(leaderSid));
  }
  U_map::release(leaders);
  return out;
}

void splitChainLeadersAndFollowers(U_array* rows, U_array** outLeaders, U_array** outFollowers) {
  U_val leaders = newValueArray(), followers = newValueArray();
  U_map* leaderOf = newChainLeaderSidMap(rows);
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_val row = rows->valAtIndex(i);
    int32_t sid = 0, leader = 0;
    // Only a row led by another row is a follower; everything else, elements that are not rows
    // included, goes to the leaders, so no element is lost.
    bool follower = row.isMap() && intAt(row.getMapZ(), S::sid.get(), &sid) &&
                    leaderOf->intAtKeyPermissive(sid, &leader) == Ok && leader != sid;
    (follower ? followers : leaders).push(row);
  }
  U_map::release(leaderOf);
  *outLeaders = leaders.getArrayZ();
  leaders.getArrayZ()->retain();
  *outFollowers = followers.getArrayZ();
  followers.getArrayZ()->retain();
}

// The first pass notes each leader's time and the second subtracts it, so a follower may stand
// before its leader. A leader at 1000 and a follower at 1500 give 0 and 500. A chain whose leader
// has no actionTime gets no offsets.
U_map* newChainOffsetsMap(U_array* rows) {
  U_map* leaderOf = newChainLeaderSidMap(rows);
  U_map* leaderTimes = new U_map();
  U_map* out = new U_map();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rowAt(rows, i);
    int32_t chain = 0, sid = 0, leader = 0;
    if (!intAt(row, S::chainRef.get(), &chain) || !intAt(row, S::sid.get(), &sid)) continue;
    if (leaderOf->intAtKeyPermissive(sid, &leader) == Ok && leader == sid && row->containsKey(S::actionTime.get()))
      leaderTimes->setAtKey(chain, row->valAtKey(S::actionTime.get()));
  }
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rowAt(rows, i);
    int32_t chain = 0, sid = 0;
    double leaderTime = 0;
    if (!intAt(row, S::chainRef.get(), &chain) || !intAt(row, S::sid.get(), &sid)) continue;
    if (leaderTimes->doubleAtKeyPermissive(chain, &leaderTime) != Ok) continue;
    U_val t = row->valAtKey(S::actionTime.get());
    // An integer time and a whole leader time keep the offset an integer; 1500 against 1000.5
    // gives the real 499.5. The integer difference is taken in 64 bits before it is narrowed.
    if (t.isInt() && leaderTime == std::floor(leaderTime))
      out->setAtKey(sid, U_val(int32_t(int64_t(t.getIntZ()) - int64_t(leaderTime))));
    else out->setAtKey(sid, U_val(numberAt(row, S::actionTime.get()) - leaderTime));
  }
  U_map::release(leaderOf);
  U_map::release(leaderTimes);
  return out;
}

// ---- Times ----------------------------------------------------------------------------

int fireTimeFromActionTime(int32_t* out, U_map* row, int32_t delay, bool skipExternal) {
  double actionTime = 0;
  if (!row || row->doubleAtKeyPermissive(S::actionTime.get(), &actionTime) != Ok) return 1;
  // Summed as a double, so large delays cannot overflow an int. An actionTime of 5000 with delay
  // 1200 and externalDelay 300 gives 3500; an actionTime of 1000 gives 0.
  double total = delay;
  double external = 0;
  if (!skipExternal && row->doubleAtKeyPermissive(S::externalDelay.get(), &external) == Ok) total += external;
  *out = total >= actionTime ? 0 : U::truncateDoubleToInt(actionTime - total);
  return Ok;
}

int msFromDurationAndDurationTimeUnit(int32_t* out, const U_val& value, int unit) {
  // Indexed by unit; entry 0 is a filler that the range test below keeps from being used. 2.5 in
  // unit 1 gives 2500, 12 in unit 2 gives 1200.
  static constexpr double kFactors[] = {0, 1000, 100, 10, 1};
  double x = 0;
  if (value.doublePermissive(&x) != Ok || !(x >= 0) || unit < 1 || unit > 4) return 1;
  const double ms = std::floor(x * kFactors[unit] + 0.5);
  // Must come before the cast, as converting a double beyond the range of int32_t is undefined.
  if (ms > double(INT32_MAX)) return 1;
  *out = int32_t(ms);
  return Ok;
}

// ---- Part types ------------------------------------------------------------------------

bool isPartType(U_symbol* t) {
  return t && (t == S::cake.get() || t == S::candle.get() || t == S::shell.get() || t == S::ground.get() ||
               t == S::other_effect.get() || t == S::flame.get() || t == S::rocket.get() || t == S::mine.get() ||
               t == S::comet.get() || t == S::single_shot.get());
}
bool isKnownPartType(U_symbol* t) {
  return isPartType(t) || (t && (t == S::not_an_effect.get() || t == S::rack.get()));
}
// Decides by exclusion, so null and unknown symbols count as aimable; test isPartType first where
// that matters.
bool isAimablePartType(U_symbol* t) {
  return !(t == S::cake.get() || t == S::rack.get() || t == S::flame.get() || t == S::other_effect.get() ||
           t == S::not_an_effect.get());
}
bool isCakeOrCandle(U_symbol* t) { return t && (t == S::cake.get() || t == S::candle.get()); }
bool isRackPartType(U_symbol* t) { return t && t == S::rack.get(); }
bool isOtherFlameOrNonEffect(U_symbol* t) {
  return t && (t == S::other_effect.get() || t == S::flame.get() || t == S::not_an_effect.get());
}
// Only the whole part of a real chainRef counts: 0.7 is unchained, 1.2 is chained. A chainRef that
// is not a number means unchained.
bool isNonEffectOrChained(U_symbol* t, const U_val& chainRef) {
  if (t && (t == S::other_effect.get() || t == S::not_an_effect.get())) return true;
  if (chainRef.isInt()) return chainRef.getIntZ() != 0;
  if (chainRef.isDouble()) return std::trunc(chainRef.getDoubleZ()) != 0;
  return false;
}
// single_shot shares Candles; ground, rocket, flame and other_effect have no category of their own
// and fall through to Other, as null does.
U_symbol* categoryFromPartType(U_symbol* t) {
  if (!t) return S::Other.get();
  if (t == S::shell.get()) return S::Shells.get();
  if (t == S::cake.get()) return S::Cakes.get();
  if (t == S::candle.get() || t == S::single_shot.get()) return S::Candles.get();
  if (t == S::mine.get()) return S::Mines.get();
  if (t == S::comet.get()) return S::Comets.get();
  return S::Other.get();
}

// ---- Rows and parts ---------------------------------------------------------------------

int partRowOfRow(U_map** out, U_map* row, U_map* partsByNumber) {
  if (!row || !partsByNumber) return 1;
  U_val number = row->valAtKey(S::partNumber.get());
  if (number.isUndefined() || !U_map::isValidKey(number)) return 1;
  U_map* part = partsByNumber->mapAtKey(number);
  if (!part) {
    // Part numbers are symbols in the parts map; a text names the same part.
    U_symbol* symbol = number.toSymbol();
    part = symbol ? partsByNumber->mapAtKey(symbol) : nullptr;
  }
  if (!part) return 1;
  *out = part;
  return Ok;
}

// Keys are symbols whatever form the part number had in its row, which is what the second lookup
// in partRowOfRow relies on. Of two rows with one part number the later wins.
U_map* newPartsByPartNumberMap(U_array* partRows) {
  U_map* map = new U_map();
  for (uint32_t i = 0; partRows && i < partRows->length(); ++i) {
    U_map* row = rowAt(partRows, i);
    U_symbol* number = row ? row->valAtKey(S::partNumber.get()).toSymbol() : nullptr;
    if (number) map->setAtKey(number, U_val(row));
  }
  return map;
}

int unitPriceOfPart(double* out, U_map* part, bool wholePart) {
  double price = 0;
  if (!part || part->doubleAtKeyPermissive(S::stdPrice.get(), &price) != Ok) return 1;
  // Stays 1 when the row names no count, so the price is left whole, as it is for 0 or less. A
  // stdPrice of 30 with 6 devices gives 5.
  int32_t devices = 1;
  part->intAtKeyPermissive(S::numDevices.get(), &devices);
  if (!wholePart && devices > 1) price /= devices;
  *out = price;
  return Ok;
}

// A rack whose part cannot be found gets no entry, so callers must allow for a missing key. When a
// rack number repeats, the last row with a part decides.
U_map* newRackKindSignMap(U_array* rackRows, U_map* partsByNumber) {
  U_map* out = new U_map();
  for (uint32_t i = 0; rackRows && i < rackRows->length(); ++i) {
    U_map* row = rowAt(rackRows, i);
    int32_t rack = 0;
    U_map* part = nullptr;
    if (!intAt(row, S::rack.get(), &rack) || partRowOfRow(&part, row, partsByNumber) != Ok) continue;
    out->setAtKey(rack, U_val(Vey_rackDescriptions::hasAdjustableAngles(part) ? -1 : 1));
  }
  return out;
}

// Collects the rounded spin angles of each cluster in a set and writes the set sizes at the end:
// spins 0, 0 and 15 give 2. Racks without a cluster, or in cluster 0, are left out.
U_map* newRackTubeAnglesMap(U_array* rackRows, U_map* clusterOfRack, U_map* partsByNumber) {
  std::map<int32_t, std::set<int32_t>> angleSets;
  U_map* out = new U_map();
  for (uint32_t i = 0; rackRows && clusterOfRack && i < rackRows->length(); ++i) {
    U_map* row = rowAt(rackRows, i);
    int32_t rack = 0, cluster = 0;
    if (!intAt(row, S::rack.get(), &rack) || clusterOfRack->intAtKeyPermissive(rack, &cluster) != Ok || !cluster)
      continue;
    // Counts are written only after the loop, so an integer here is the -1 of a rack seen earlier,
    // which settles the cluster.
    if (out->valAtKey(cluster).isInt()) continue;
    U_map* part = nullptr;
    if (partRowOfRow(&part, row, partsByNumber) != Ok) continue;
    double angles[3] = {0, 0, 0};
    // A rackAngle that is not a triple leaves the three zeros, so the rack counts as untilted with
    // spin 0.
    tripleFromVal(row->valAtKey(S::rackAngle.get()), &angles[0], &angles[1], &angles[2]);
    if (Vey_rackDescriptions::hasAdjustableAngles(part) || angles[0] != 0 || angles[1] != 0) {
      out->setAtKey(cluster, U_val(-1));
      // Without this the loop at the end would overwrite the -1 with a count.
      angleSets.erase(cluster);
      continue;
    }
    angleSets[cluster].insert(U::truncateDoubleToInt(std::floor(angles[2] + 0.5)));
  }
  for (const auto& [cluster, angles] : angleSets) out->setAtKey(cluster, U_val(int32_t(angles.size())));
  return out;
}

U_val formatTubeAddressList(U_array* tubes) {
  std::u16string out, lastRail;
  for (uint32_t i = 0; tubes && i < tubes->length(); ++i) {
    if (i) out += u',';
    U_val tube = tubes->valAtIndex(i);
    if (tube.isMap()) {
      U_map* row = tube.getMapZ();
      const char16_t* pin = row->valAtKey(S::pinAddress.get()).getWcsPermissive();
      if (!pin || !*pin) {
        out += u'^';
        continue;
      }
      const char16_t* railText = row->valAtKey(S::railAddress.get()).getWcsPermissive();
      std::u16string rail = railText ? railText : u"";
      // lastRail changes only at a tube with a pin, so the marks in between do not make the rail
      // appear again: two tubes on rail 1 round an empty one give 1:5,*,6.
      if (rail != lastRail) {
        if (!rail.empty()) out += rail + u":";
        lastRail = rail;
      }
      out += pin;
    } else if (tube.isSymbol() && tube.getSymbolZ() == S::multipleDevices.get()) {
      out += u'+';
    } else {
      out += u'*';
    }
  }
  return U_val(false, U_array::newStringFromWcs(out.c_str()));
}

// The first recognised character decides and others before it are skipped, so "45 R" gives
// +magnitude.
int angleFromSlantGraphic(double* out, const char16_t* text, double magnitude) {
  for (const char16_t* p = text; p && *p; ++p) {
    switch (*p) {
      case u'/':
      case u'R':
      case u'r': *out = magnitude; return Ok;
      case u'\\':
      case u'L':
      case u'l': *out = -magnitude; return Ok;
      case u'|':
      case u'I': *out = 0; return Ok;
      default: break;
    }
  }
  return 1;
}

// ---- Points, angles and rotations -------------------------------------------------------

int pointFromVal(U_dvec3* out, const U_val& value) {
  // A text is an array too, so isString rules it out. The length has to be exactly 3, where
  // tripleFromVal accepts longer arrays and ignores the rest.
  if (!value.isArray() || value.getArrayZ()->isString() || value.length() != 3) return 1;
  double xyz[3];
  for (uint32_t i = 0; i < 3; ++i) {
    U_val element = value[U_val(int(i))];
    if (!element.isNumber()) return 1;
    xyz[i] = element.doublePermissiveZ();
  }
  *out = {xyz[0], xyz[1], xyz[2]};
  return Ok;
}

U_dvec3 newPointFromVal(const U_val& value) {
  U_dvec3 point;
  if (pointFromVal(&point, value) != Ok) point = U_dvec3::zero();
  return point;
}

U_val newArrayFromXyz(double x, double y, double z) { return U_val::newArray({U_val(x), U_val(y), U_val(z)}); }
U_val newArrayFromPoint(const U_dvec3& p) { return newArrayFromXyz(p.x, p.y, p.z); }

int tripleFromVal(const U_val& value, double* a, double* b, double* c) {
  if (!value.isArray() || value.getArrayZ()->isString() || value.length() < 3) return 1;
  double x[3];
  for (uint32_t i = 0; i < 3; ++i)
    if (value.getArrayZ()->valAtIndex(i).doublePermissive(&x[i]) != Ok) return 1;
  *a = x[0];
  *b = x[1];
  *c = x[2];
  return Ok;
}

void panTiltSpinFromRow(U_map* row, double* pan, double* tilt, double* spin) {
  *pan = *tilt = *spin = 0;
  if (!row) return;
  row->doubleAtKeyPermissive(S::pan.get(), pan);
  row->doubleAtKeyPermissive(S::tilt.get(), tilt);
  row->doubleAtKeyPermissive(S::spin.get(), spin);
}

void panTiltSpinTripleFromRow(U_map* row, double out[3]) { panTiltSpinFromRow(row, &out[0], &out[1], &out[2]); }

int quaternionFromVal(U_fori* out, const U_val& value) {
  double h = 0, p = 0, r = 0;
  if (tripleFromVal(value, &h, &p, &r) != Ok) return 1;
  U_math::quaternionFromHprDegrees(*out, h, p, r);
  return Ok;
}

U_val newAnglesArrayFromQuaternion(const U_fori& rotation, bool hundredths) {
  double hpr[3];
  U_math::hprDegreesFromQuaternion(rotation, hpr[0], hpr[1], hpr[2]);
  // Halves go up below 0 as well: -0.125 becomes -0.12, not -0.13.
  if (hundredths)
    for (double& a : hpr) a = std::floor(a * 100 + 0.5) / 100;
  return newArrayFromXyz(hpr[0], hpr[1], hpr[2]);
}

void panTiltFromHprVal(const U_val& value, double* outPan, double* outTilt) {
  *outPan = 0;
  *outTilt = 0;
  U_fori q;
  if (quaternionFromVal(&q, value) != Ok) return;
  U_dvec3 up;
  // Straight up is the y axis. The outputs are already 0, so either early return leaves a defined
  // answer.
  U_math::rotateByQuaternion(U_dvec3{0, 1, 0}, q, up);
  double pan = 0, tilt = 0;
  if (U_math::panTiltDegreesFromDirection(up, pan, tilt) != Ok) return;
  *outPan = pan;
  *outTilt = tilt;
}

// ---- Numbers and names ------------------------------------------------------------------

int32_t firstFreeIndex(U_map* used) {
  // With 1, 2 and 4 in use the answer is 3; a null map gives 1. Nothing is marked as used, so a
  // caller taking several numbers must record each one.
  int32_t i = 1;
  while (used && used->boolAtKey(i) && i < INT32_MAX) ++i;
  return i;
}

// Numbering restarts at 1 rather than counting on from the old number: a taken Pos12 tries Pos1,
// then Pos2. The result is not entered into the map, which the caller has to do before asking for
// the next name.
U_symbol* uniqueNumberedSymbol(U_map* used, U_symbol* symbol) {
  if (!symbol || !used || !used->boolAtKey(symbol)) return symbol;
  std::u16string stem(U_val(symbol).getWcsPermissive());
  while (!stem.empty() && stem.back() >= u'0' && stem.back() <= u'9') stem.pop_back();
  for (int32_t n = 1;; ++n) {
    std::u16string name = stem;
    for (char16_t c : std::to_string(n)) name += c;
    U_symbol* candidate = U::internSymbol(name.c_str());
    if (!used->boolAtKey(candidate)) return candidate;
  }
}

// ---- Import encoding ---------------------------------------------------------------------

int encodingFromFilterIndex(int index) { return index >= 3 && index <= 6 ? index - 2 : 0; }

// ---- Cell values -------------------------------------------------------------------------

U_val newClassedCellValue(U_symbol* tag, U_symbol* className) {
  // The class name is a key with the value true, not a value itself.
  U_val classes = U_val::newMap(className, U_val(true));
  U_val attribute = U_val::newArray({U_val(S::n_class.get()), classes});
  return U_val::newArray({U_val(tag), attribute});
}

U_val newStyledCellValue(U_symbol* key, const U_val& value) {
  // Just the attribute pair, without the tag that newClassedCellValue puts in front.
  return U_val::newArray({U_val(S::style.get()), U_val::newMap(key, value)});
}

}  // namespace Vey_functions
