// Big-map workloads: fill maps of every key kind and check them back, for the
// tests and the speed measurement.
#include <algorithm>

#include "u/base/u_log.h"
#include "u/value/u_intern.h"

namespace {

constexpr uint32_t kMaxExerciseCount = 100000;

const char16_t* const kTexts[4] = {u"BANANA", u"APPLE", u"GRAPE", u"ORANGE"};

U_symbol* fruit(uint32_t i) {
  static U_symbol* const symbols[4] = {U::internSymbol(u"banana"), U::internSymbol(u"apple"), U::internSymbol(u"grape"),
                                       U::internSymbol(u"orange")};
  return symbols[i % 4];
}

struct Entry {
  U_mapKey key;
  U_val value;
};

// The entry number o of a map with multiplier l. All arithmetic is modulo
// 2^32, as the workload was defined.
Entry entryFor(uint32_t o, uint32_t l) {
  uint32_t t = o * l, m = l * l + o, h = std::max(l * l, l + 4);
  if (l <= t && t < l + 4) return {U_mapKey(kTexts[t % 4]), U_val(kTexts[m % 4])};
  if (h < t && t < h + 4) return {U_mapKey(static_cast<const U_symbol*>(fruit(t))), U_val(fruit(m))};
  uint32_t d = (l % 16) * (l % 16) + 1;
  if ((o / d) % 4 != 0) return {U_mapKey(static_cast<int32_t>(t)), U_val(static_cast<int32_t>(m))};
  return {U_mapKey(reinterpret_cast<const void*>(uintptr_t(t))), U_val(reinterpret_cast<void*>(uintptr_t(m)))};
}

void storeEntry(U_map* map, const Entry& e, uint32_t o) {
  switch (e.key.kind) {
    case U_mapKey::KindWcs: map->setAtKey(e.key.wcs(), e.value); break;
    case U_mapKey::KindSymbol: map->setAtKey(e.key.symbol(), e.value); break;
    case U_mapKey::KindInt: map->setAtKey(static_cast<int32_t>(e.key.bits), e.value); break;
    default: {
      void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(e.key.bits));
      if (o % 2 == 0) map->setAtKey(p, e.value);
      else map->setAtKey(U_val(p), e.value);
    }
  }
}

// Texts and symbols must come back as the very pointers stored; an integer
// may come back as a real with the same integer part.
bool sameValue(const U_val& got, const U_val& want) {
  if (want.isInt()) {
    int32_t i = 0;
    return got.isNumber() && got.intPermissive(&i) == Ok && i == want.u_.i;
  }
  return got.tag_ == want.tag_ && got.u_.bits == want.u_.bits;
}

bool sameKey(const U_val& got, const U_mapKey& want) {
  U_mapKey k;
  return U_mapKey::fromVal(got, &k) && k.kind == want.kind && k.bits == want.bits;
}

bool checkInOrder(U_map* map, uint32_t count, uint32_t l) {
  U_mapIterator it = map->begin();
  for (uint32_t i = 0; i < count; ++i) {
    Entry e = entryFor(i, l);
    if (it.atEnd() || !sameKey(it.getKey(), e.key) || !sameValue(it.getValue(), e.value)) return false;
    const U_mapSlot* s = map->findSlot(e.key);
    if (!s || !sameValue(s->value, e.value)) return false;
    it.next();
  }
  return it.atEnd();
}

bool checkLookups(U_map* map, uint32_t count, uint32_t l) {
  for (uint32_t i = 0; i < count; ++i)
    if (!map->findSlot(entryFor(i & ~uint32_t(0xF0), l).key)) return false;
  return true;
}

}  // namespace

int U_map::exerciseBigMap(uint32_t seed, uint32_t count, bool fill, U_map** place, U_map* check, bool lookupOnly) {
  if (count > kMaxExerciseCount) return 1;
  uint32_t l = seed % 100;
  if (l == 0) l = 1;
  U_map* map = check;
  if (fill) {
    map = new U_map;
    for (uint32_t i = 0; i < count; ++i) storeEntry(map, entryFor(i, l), i);
  } else {
    if (!map || map->length() != count) return 1;
    bool ok = lookupOnly ? checkLookups(map, count, l) : checkInOrder(map, count, l);
    if (!ok) return 1;
  }
  if (fill && map->length() != count) {
    release(map);
    return 1;
  }
  if (place) *place = fill ? map : nullptr;
  else if (fill) release(map);
  return Ok;
}

int U_map::exerciseBigMaps(uint32_t limit, int step, bool printDots, uint32_t repeats) {
  if (step < 1) return 1;
  for (uint64_t d = 1; d - 1 < limit; d += static_cast<uint64_t>(step)) {
    uint32_t seed = static_cast<uint32_t>(d);
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(d * d, kMaxExerciseCount));
    U_map* map = nullptr;
    if (exerciseBigMap(seed, n, true, &map, nullptr, false) != Ok) return 1;
    bool ok = exerciseBigMap(seed, n, false, nullptr, map, false) == Ok;
    for (uint32_t r = 0; ok && r < repeats; ++r) ok = exerciseBigMap(seed, n, false, nullptr, map, true) == Ok;
    U_map* clone = map->newClone();
    ok = ok && exerciseBigMap(seed, n, false, nullptr, clone, false) == Ok;
    release(clone);
    release(map);
    if (!ok) return 1;
    if (printDots) U::writeConsole(u".");
  }
  return Ok;
}
