// The parallel-key merge sort: records {value, key} sorted top-down, halves
// already in order left alone after one comparison, two-record ranges swapped
// directly, ties taking the left record so that equal keys keep their order.
#include <utility>
#include <vector>

#include "u/value/u_key_sort.h"

namespace {

template <class Value, class Key>
struct Record {
  Value value;
  Key key;
};

// Strictly after: false when either real is NaN, so such a pair stays put.
bool after(double a, double b) { return a > b; }

bool after(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    uint16_t x = static_cast<uint16_t>(*a), y = static_cast<uint16_t>(*b);
    if (x != y) return x > y;
    if (x == 0) return false;
  }
}

template <class Value, class Key>
class KeySort {
 public:
  using Rec = Record<Value, Key>;

  KeySort(Value* values, Key* keys, uint32_t count) : work_(count), scratch_(count) {
    for (uint32_t i = 0; i < count; ++i) work_[i] = Rec{values[i], keys[i]};
  }

  void sortAndWriteBack(Value* values, Key* keys) {
    uint32_t count = static_cast<uint32_t>(work_.size());
    if (count >= 2) sortRange(0, count - 1);
    for (uint32_t i = 0; i < count; ++i) {
      values[i] = work_[i].value;
      keys[i] = work_[i].key;
    }
  }

 private:
  std::vector<Rec> work_;
  std::vector<Rec> scratch_;

  void sortRange(uint32_t lo, uint32_t hi) {
    if (lo >= hi) return;
    uint32_t mid = lo + (hi - lo) / 2;  // (lo + hi) / 2 without the overflow
    sortRange(lo, mid);
    sortRange(mid + 1, hi);
    merge(lo, mid, hi);
  }

  void merge(uint32_t lo, uint32_t mid, uint32_t hi) {
    if (!after(work_[mid].key, work_[mid + 1].key)) return;
    if (lo + 1 == hi) {
      std::swap(work_[lo], work_[hi]);
      return;
    }
    uint32_t i = lo, j = mid + 1, out = lo;
    while (i <= mid && j <= hi) scratch_[out++] = after(work_[i].key, work_[j].key) ? work_[j++] : work_[i++];
    while (i <= mid) scratch_[out++] = work_[i++];
    while (j <= hi) scratch_[out++] = work_[j++];
    for (uint32_t k = lo; k <= hi; ++k) work_[k] = scratch_[k];
  }
};

template <class Value, class Key>
int sortByKeys(Value* values, Key* keys, uint32_t count) {
  if (count < 2) return 0;
  KeySort<Value, Key>(values, keys, count).sortAndWriteBack(values, keys);
  return 0;
}

}  // namespace

int U::sortIntsByDoubleKeys(int32_t* values, double* keys, uint32_t count) { return sortByKeys(values, keys, count); }
int U::sortWordsByDoubleKeys(uint64_t* values, double* keys, uint32_t count) { return sortByKeys(values, keys, count); }
int U::sortIntsByWcsKeys(int32_t* values, const char16_t** keys, uint32_t count) {
  return sortByKeys(values, keys, count);
}
int U::sortWordsByWcsKeys(uint64_t* values, const char16_t** keys, uint32_t count) {
  return sortByKeys(values, keys, count);
}
