// The merge sort of arrays and the keyed sorts built on it. The sort is
// top-down and stable: halves already in order cost one comparison and move
// nothing, a two-element range is swapped directly, and a tie takes the left
// element. Its working state belongs to the call, so a comparator may itself
// sort (another array) without disturbing the sort that called it. The
// comparator is trusted for nothing but its sign: an inconsistent one still
// yields a permutation, and no index leaves the range being sorted.
#include <vector>

#include "u/value/u_comparator.h"
#include "u/value/u_val.h"

namespace {

class MergeSort {
 public:
  MergeSort(U_array* array, U_comparatorApi* comparator)
      : array_(array), comparator_(comparator), work_(array->length()) {}

  void run() { sortRange(0, array_->length() - 1); }

 private:
  U_array* array_;
  U_comparatorApi* comparator_;
  std::vector<U_val> work_;

  // Positive when the element at i must follow the element at j.
  bool after(uint32_t i, uint32_t j) { return comparator_->compare(array_->valAtIndex(i), array_->valAtIndex(j)) > 0; }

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
      U_val first = array_->valAtIndex(lo);
      array_->setAtIndex(lo, array_->valAtIndex(hi));
      array_->setAtIndex(hi, first);
      return;
    }
    uint32_t i = lo, j = mid + 1, out = lo;
    while (i <= mid && j <= hi) work_[out++] = array_->valAtIndex(after(i, j) ? j++ : i++);
    while (i <= mid) work_[out++] = array_->valAtIndex(i++);
    while (j <= hi) work_[out++] = array_->valAtIndex(j++);
    for (uint32_t k = lo; k <= hi; ++k) array_->setAtIndex(k, std::move(work_[k]));
    for (uint32_t k = lo; k <= hi; ++k) work_[k] = U_val();
  }
};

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
  U_comparator0 byValue = U_comparator0::compareValues();
  MergeSort(this, comparator ? comparator : &byValue).run();
  restoreKind(this, original);
}

void U_array::sortByNumericValue() {
  U_comparator0 c = U_comparator0::compareNumericText();
  sort(&c);
}

int U_array::sortAtKey(const U_val& key) {
  if (!U_map::isValidKey(key)) return 1;
  U_comparator1 c = U_comparator1::atKey(key);
  sort(&c);
  return Ok;
}

void U_array::sortAtKeysLexicographic(U_array* keys) {
  if (!keys || length_ < 2) return;
  if (keys->length() == 1) {
    U_comparator1 c = U_comparator1::atKey(keys->valAtIndex(0));
    sort(&c);
  } else {
    U_comparator1 c = U_comparator1::atKeyLexicographic(U_val(keys));
    sort(&c);
  }
}

void U_array::sortAtKeys(U_array* keys, U_array* comparators, U_array* reversals) {
  if (reversals) {
    U_comparator3 c{U_val(keys), U_val(comparators), U_val(reversals)};
    sort(&c);
  } else {
    U_comparator2 c{U_val(keys), U_val(comparators)};
    sort(&c);
  }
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
  sortAtKeys(keys, &pointers, reversals);
  return Ok;
}
