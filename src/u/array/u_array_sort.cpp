// The merge sort of arrays and the keyed sorts built on it. The sort is
// top-down and stable: halves already in order cost one comparison and move
// nothing, a two-element range is swapped directly, and a tie takes the left
// element. Its working state belongs to the call, so a comparator may itself
// sort (another array) without disturbing the sort that called it. The
// comparator is trusted for nothing but its sign: an inconsistent one still
// yields a permutation, and no index leaves the range being sorted.
//
// The sort arranges positions, not values: each element is read once, the
// comparisons see those readings (and, for the keyed sorts, the values the
// element maps hold at the keys, found once per element rather than once per
// comparison), and the array is rearranged at the end. The comparisons are
// the ones an element-moving merge sort would make, in the same sequence.
// Keyed sorts whose cells are all numbers, in the default order or its
// reverse, compare nothing: they sort number codes (see numberCode), which
// gives the same stable order.
#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "u/value/u_comparator.h"
#include "u/value/u_val.h"

namespace {

// Sorts order (indexes of the elements as read) so that after(x, y), true when
// element x must follow element y, holds for no pair left in place.
template <class After>
class OrderSort {
 public:
  OrderSort(uint32_t count, After after) : order_(count), work_(count), after_(after) {
    for (uint32_t i = 0; i < count; ++i) order_[i] = i;
  }

  const std::vector<uint32_t>& run() {
    if (order_.size() >= 2) sortRange(0, static_cast<uint32_t>(order_.size()) - 1);
    return order_;
  }

 private:
  std::vector<uint32_t> order_;
  std::vector<uint32_t> work_;
  After after_;

  bool after(uint32_t i, uint32_t j) { return after_(order_[i], order_[j]); }

  void sortRange(uint32_t lo, uint32_t hi) {
    if (lo >= hi) return;
    uint32_t mid = lo + (hi - lo) / 2;  // (lo + hi) / 2 without the overflow
    sortRange(lo, mid);
    sortRange(mid + 1, hi);
    merge(lo, mid, hi);
  }

  void merge(uint32_t lo, uint32_t mid, uint32_t hi) {
    if (!after(mid, mid + 1)) return;
    if (lo + 1 == hi) {
      std::swap(order_[lo], order_[hi]);
      return;
    }
    uint32_t i = lo, j = mid + 1, out = lo;
    while (i <= mid && j <= hi) work_[out++] = order_[after(i, j) ? j++ : i++];
    while (i <= mid) work_[out++] = order_[i++];
    while (j <= hi) work_[out++] = order_[j++];
    for (uint32_t k = lo; k <= hi; ++k) order_[k] = work_[k];
  }
};

// The elements as valAtIndex reads them, one copy each.
std::vector<U_val> readElements(const U_array* array) {
  std::vector<U_val> values(array->length());
  for (uint32_t i = 0; i < array->length(); ++i) values[i] = array->valAtIndex(i);
  return values;
}

// Stores the readings back in the sorted order.
void writeInOrder(U_array* array, std::vector<U_val>& values, const std::vector<uint32_t>& order) {
  for (uint32_t p = 0; p < order.size(); ++p)
    if (order[p] != p) array->setAtIndex(p, std::move(values[order[p]]));
}

template <class After>
void sortElements(U_array* array, After after) {
  std::vector<U_val> values = readElements(array);
  auto byIndex = [&](uint32_t x, uint32_t y) { return after(values[x], values[y]); };
  OrderSort<decltype(byIndex)> sorter(array->length(), byIndex);
  writeInOrder(array, values, sorter.run());
}

// The value every element holds at each key, found once: cells[e * keys + k]
// points into element e's map, or at undefined when e is not a map, the key
// is not a map key or the map lacks it. The array's maps keep the slots in
// place while native comparators run.
class KeyCells {
 public:
  KeyCells(const std::vector<U_val>& elements, const U_array* keys)
      : numKeys_(keys->length()), cells_(elements.size() * numKeys_, &undefined_), isMap_(elements.size()) {
    std::vector<U_mapKey> mapKeys(numKeys_);
    std::vector<bool> valid(numKeys_);
    for (uint32_t k = 0; k < numKeys_; ++k) valid[k] = U_mapKey::fromVal(keys->elementAsValue(k), &mapKeys[k]);
    for (size_t e = 0; e < elements.size(); ++e) {
      if (!elements[e].isMap()) continue;
      isMap_[e] = true;
      const U_map* m = elements[e].u_.map;
      for (uint32_t k = 0; k < numKeys_; ++k) {
        const U_mapSlot* slot = valid[k] ? m->findSlot(mapKeys[k]) : nullptr;
        if (slot) cells_[e * numKeys_ + k] = &slot->value;
      }
    }
  }

  const U_val& at(uint32_t element, uint32_t key) const { return *cells_[size_t(element) * numKeys_ + key]; }
  bool isMap(uint32_t element) const { return isMap_[element]; }
  uint32_t numKeys() const { return numKeys_; }

 private:
  static inline const U_val undefined_;
  uint32_t numKeys_;
  std::vector<const U_val*> cells_;
  std::vector<bool> isMap_;
};

// Sorts element maps by their cells; compareAt(x, y, k) orders elements x and
// y by key k. requireMaps: a pair in which either side is not a map ties.
template <class CompareAt>
void sortCells(U_array* array, std::vector<U_val>& values, const KeyCells& cells, bool requireMaps,
               CompareAt compareAt) {
  auto after = [&](uint32_t x, uint32_t y) {
    if (requireMaps && !(cells.isMap(x) && cells.isMap(y))) return false;
    for (uint32_t k = 0; k < cells.numKeys(); ++k) {
      int r = compareAt(cells.at(x, k), cells.at(y, k), k);
      if (r != 0) return r > 0;
    }
    return false;
  };
  OrderSort<decltype(after)> sorter(array->length(), after);
  writeInOrder(array, values, sorter.run());
}

template <class CompareAt>
void sortByCells(U_array* array, const U_array* keys, bool requireMaps, CompareAt compareAt) {
  std::vector<U_val> values = readElements(array);
  KeyCells cells(values, keys);
  sortCells(array, values, cells, requireMaps, compareAt);
}

// ---- Keys that are all numbers ------------------------------------------------
//
// Under the default order numbers compare as reals (an int and a real too),
// -0 equals 0, and NaN follows every number and equals itself. numberCode
// maps a number to an unsigned code in that same order, so that cells that
// are all numbers sort by plain integer comparisons. The order is total and
// has no side effects: any stable sort gives the one result the merge sort
// gives, and no one can tell which pairs were compared.

uint64_t numberCode(const U_val& v) {
  double d = v.isInt() ? double(v.u_.i) : v.u_.d;
  if (std::isnan(d)) return UINT64_MAX;
  if (d == 0.0) return uint64_t(1) << 63;  // -0 as 0
  uint64_t bits = std::bit_cast<uint64_t>(d);
  return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}

// An int column codes its ints alone: the same order in fewer bits, so that
// the keys pack into fewer bytes to sort by.
uint64_t intCode(int32_t i) { return uint64_t(static_cast<uint32_t>(i) ^ 0x80000000u); }

// The codes of the cells of an array in value storage, key by key
// (codes[k * count + e]), when every element is a map holding a number at
// every key; false otherwise. The elements are read where they lie: nothing
// runs between this reading and the rearranging, so they cannot change.
// The key's slot in the map, as U_map::findSlot finds it; a row of a few
// columns (no buckets) is read in one pass over its inline node for a key
// that is not a text.
inline const U_mapSlot* cellOf(const U_map* m, const U_mapKey& key) {
  if (m->numBuckets_ != 0 || key.kind == U_mapKey::KindWcs || key.kind == U_mapKey::KindNone || key.isNull())
    return m->findSlot(key);
  const U_mapNode& node = m->inlineNode_;
  for (uint32_t i = 0; i < node.used_; ++i)
    if (node.slots_[i].key == key.bits && node.slots_[i].kind() == key.kind) return &node.slots_[i];
  return nullptr;
}

bool numberCodesInPlace(const U_array* array, const U_array* keys, std::vector<uint64_t>* codes) {
  const uint32_t count = array->length(), numKeys = keys->length();
  std::vector<U_mapKey> mapKeys(numKeys);
  for (uint32_t k = 0; k < numKeys; ++k)
    if (!U_mapKey::fromVal(keys->elementAsValue(k), &mapKeys[k])) return false;
  std::vector<const U_val*> cells(size_t(count) * numKeys);
  std::vector<bool> allInts(numKeys, true);
  const U_val* slots = array->valueSlots();
  for (uint32_t e = 0; e < count; ++e) {
    const U_val& element = slots[array->slotOf(e)];
    if (!element.isMap()) return false;
    for (uint32_t k = 0; k < numKeys; ++k) {
      const U_mapSlot* slot = cellOf(element.u_.map, mapKeys[k]);
      if (!slot || !slot->value.isNumber()) return false;
      cells[size_t(k) * count + e] = &slot->value;
      if (!slot->value.isInt()) allInts[k] = false;
    }
  }
  codes->resize(cells.size());
  for (uint32_t k = 0; k < numKeys; ++k) {
    const U_val* const* column = cells.data() + size_t(k) * count;
    uint64_t* out = codes->data() + size_t(k) * count;
    if (allInts[k]) {
      for (uint32_t e = 0; e < count; ++e) out[e] = intCode(column[e]->u_.i);
    } else {
      for (uint32_t e = 0; e < count; ++e) out[e] = numberCode(*column[e]);
    }
  }
  return true;
}

struct CodeRecord {
  uint64_t code;
  uint32_t element;
};

// Sorts the records stably by code. Long runs go by bytes, least significant
// first, with no pass for a byte that every record shares; short ones by
// comparisons.
void sortByCode(std::vector<CodeRecord>& records) {
  constexpr size_t kRadixFrom = 512;
  if (records.size() < kRadixFrom) {
    std::stable_sort(records.begin(), records.end(),
                     [](const CodeRecord& a, const CodeRecord& b) { return a.code < b.code; });
    return;
  }
  uint64_t all = ~uint64_t(0), any = 0;
  for (const CodeRecord& r : records) all &= r.code, any |= r.code;
  const uint64_t varying = all ^ any;
  std::vector<CodeRecord> moved(records.size());
  for (int shift = 0; shift < 64; shift += 8) {
    if (((varying >> shift) & 0xFF) == 0) continue;
    uint32_t count[256] = {};
    for (const CodeRecord& r : records) ++count[(r.code >> shift) & 0xFF];
    uint32_t next = 0;
    for (uint32_t& c : count) next += std::exchange(c, next);
    for (const CodeRecord& r : records) moved[count[(r.code >> shift) & 0xFF]++] = r;
    records.swap(moved);
  }
}

// The order of the elements by their codes, keys in turn: a stable sort by
// the last key, then by each key before it, is the stable sort by all keys.
// When the ranges of all keys' codes fit in 64 bits together, one sort by
// the packed codes, the first key in the high bits, does it.
std::vector<uint32_t> orderByCodes(const std::vector<uint64_t>& codes, uint32_t count, uint32_t numKeys) {
  std::vector<CodeRecord> records(count);
  for (uint32_t e = 0; e < count; ++e) records[e].element = e;
  std::vector<uint64_t> lowest(numKeys);
  std::vector<int> widths(numKeys);
  int totalWidth = 0;
  for (uint32_t k = 0; k < numKeys; ++k) {
    const uint64_t* column = codes.data() + size_t(k) * count;
    uint64_t lo = UINT64_MAX, hi = 0;
    for (uint32_t e = 0; e < count; ++e) lo = std::min(lo, column[e]), hi = std::max(hi, column[e]);
    lowest[k] = lo;
    widths[k] = std::bit_width(hi - lo);
    totalWidth += widths[k];
  }
  const bool packed = totalWidth <= 64;
  if (packed) {
    for (uint32_t e = 0; e < count; ++e) {
      uint64_t code = 0;
      for (uint32_t k = 0; k < numKeys; ++k) {
        // A shift by 64 is undefined: a key of width 64 is the only key.
        if (widths[k] < 64) code <<= widths[k];
        code |= codes[size_t(k) * count + e] - lowest[k];
      }
      records[e].code = code;
    }
    sortByCode(records);
  }
  for (uint32_t k = numKeys; !packed && k-- > 0;) {
    const uint64_t* column = codes.data() + size_t(k) * count;
    for (CodeRecord& r : records) r.code = column[r.element];
    sortByCode(records);
  }
  std::vector<uint32_t> order(count);
  for (uint32_t p = 0; p < count; ++p) order[p] = records[p].element;
  return order;
}

// Moves the elements of an array in value storage into the order given.
void rearrangeInPlace(U_array* array, const std::vector<uint32_t>& order) {
  U_val* slots = array->valueSlots();
  std::vector<U_val> moved;
  moved.reserve(order.size());
  for (uint32_t e = 0; e < order.size(); ++e) moved.emplace_back(std::move(slots[array->slotOf(e)]));
  for (uint32_t p = 0; p < order.size(); ++p) slots[array->slotOf(p)] = std::move(moved[order[p]]);
}

// Sorts element maps by their cells: by codes when the array is in value
// storage, every cell is a number and each key's order is the default one or
// its reverse (descending[k]), else by compareAt as sortByCells does.
template <class CompareAt>
void sortByCellsOrCodes(U_array* array, const U_array* keys, bool requireMaps, const std::vector<bool>& descending,
                        CompareAt compareAt) {
  std::vector<uint64_t> codes;
  if (keys->length() > 0 && array->kind() == U_array::KindValues && numberCodesInPlace(array, keys, &codes)) {
    for (uint32_t k = 0; k < keys->length(); ++k) {
      if (!descending[k]) continue;
      uint64_t* column = codes.data() + size_t(k) * array->length();
      for (uint32_t e = 0; e < array->length(); ++e) column[e] = ~column[e];
    }
    return rearrangeInPlace(array, orderByCodes(codes, array->length(), keys->length()));
  }
  std::vector<U_val> values = readElements(array);
  KeyCells cells(values, keys);
  sortCells(array, values, cells, requireMaps, compareAt);
}

bool isSortable(U_array::Kind k) { return k != U_array::KindNone && k != U_array::KindText && k != U_array::KindBytes; }

// A typed array that a move turned into values goes back to its own storage.
void restoreKind(U_array* a, U_array::Kind original) {
  if (a->kind() == original) return;
  switch (original) {
    case U_array::KindReals: a->toDoubleStorage(); break;
    case U_array::KindPointers: a->toPointerStorage(); break;
    case U_array::KindInts: a->toIntStorage(); break;
    default: break;
  }
}

}  // namespace

void U_array::sort(U_comparatorApi* comparator) {
  Kind original = kind_;
  if (!isSortable(original) || length_ < 2) return;
  if (comparator) {
    sortElements(this, [comparator](const U_val& a, const U_val& b) { return comparator->compare(a, b) > 0; });
  } else {
    sortElements(this, [](const U_val& a, const U_val& b) { return U_val::compare(a, b) > 0; });
  }
  restoreKind(this, original);
}

void U_array::sortByNumericValue() {
  U_comparator0 c = U_comparator0::compareNumericText();
  sort(&c);
}

namespace {

// The keyed sorts, restored to their storage kind afterwards as
// U_array::sort does.
template <class Sort>
void sortKeyed(U_array* array, Sort sortCellsOf) {
  U_array::Kind original = array->kind();
  if (!isSortable(original) || array->length() < 2) return;
  sortCellsOf(array);
  restoreKind(array, original);
}

int compareValues(const U_val& a, const U_val& b, uint32_t) { return U_val::compare(a, b); }

// By the values at the keys in the default order, ascending.
void sortInDefaultOrder(U_array* array, const U_array* keys, bool requireMaps) {
  sortKeyed(array, [&](U_array* a) {
    sortByCellsOrCodes(a, keys, requireMaps, std::vector<bool>(keys->length()), compareValues);
  });
}

}  // namespace

int U_array::sortAtKey(const U_val& key) {
  if (!U_map::isValidKey(key)) return 1;
  U_array keys;
  keys.push(key);
  sortInDefaultOrder(this, &keys, false);
  return Ok;
}

void U_array::sortAtKeysLexicographic(U_array* keys) {
  if (!keys || length_ < 2) return;
  // One key orders non-maps as holding undefined; several make them tie.
  sortInDefaultOrder(this, keys, keys->length() != 1);
}

void U_array::sortAtKeys(U_array* keys, U_array* comparators, U_array* reversals) {
  // Parameters of different lengths tie every pair: nothing moves.
  if (!keys || !comparators || comparators->length() != keys->length()) return;
  if (reversals && reversals->length() != keys->length()) return;
  sortKeyed(this, [&](U_array* a) {
    sortByCells(a, keys, true, [&](const U_val& x, const U_val& y, uint32_t k) {
      auto* c = static_cast<U_comparatorApi*>(comparators->pointerAtIndexZ(k));
      int r = c ? c->compare(x, y) : U_val::compare(x, y);
      return reversals && reversals->boolAtIndex(k) ? U::negatedOrder(r) : r;
    });
  });
}

int U_array::sortMaps(U_array* keys, U_array* functions, U_array* reversals) {
  uint32_t count = functions ? functions->length() : 0;
  if (count == 0) return Ok;
  if (functions->kind() != KindValues) return 1;
  std::vector<U_comparator0> natives(count);
  U_array pointers;
  for (uint32_t i = 0; i < count; ++i) {
    U_map* function = functions->mapAtIndexZ(i);
    if (!function || U::comparatorForFunction(function, &natives[i]) != Ok) return 1;
    pointers.pushPointer(static_cast<U_comparatorApi*>(&natives[i]));
  }
  // The default order and its reverse, the commonest comparisons, can sort
  // numbers by their codes.
  bool defaultOrders = keys && keys->length() == count && (!reversals || reversals->length() == count);
  std::vector<bool> descending(count);
  for (uint32_t i = 0; defaultOrders && i < count; ++i) {
    U_comparator0::Function f = natives[i].function();
    defaultOrders = f == U_comparator0::values || f == U_comparator0::valuesReversed;
    descending[i] = (f == U_comparator0::valuesReversed) != (reversals && reversals->boolAtIndex(i));
  }
  if (!defaultOrders) {
    sortAtKeys(keys, &pointers, reversals);
    return Ok;
  }
  sortKeyed(this, [&](U_array* a) {
    sortByCellsOrCodes(a, keys, true, descending, [&](const U_val& x, const U_val& y, uint32_t k) {
      int r = natives[k].compare(x, y);
      return reversals && reversals->boolAtIndex(k) ? U::negatedOrder(r) : r;
    });
  });
  return Ok;
}
