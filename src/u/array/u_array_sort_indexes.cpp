// Reordering an array by a parallel array of keys: the keys are taken as
// reals or as texts, the (index, key) pairs are sorted by key, and the
// resulting permutation moves every element once, in its own storage.
#include <cstring>
#include <numeric>
#include <vector>

#include "u/value/u_key_sort.h"
#include "u/value/u_val.h"

namespace {

enum class KeyKind { Numbers, Texts, Unordered };

// The text of a value key: a wide text (null reads as empty) or a text array.
const char16_t* textKey(const U_val& v) {
  if (v.isWcs()) return v.u_.wcs ? v.u_.wcs : u"";
  if (v.isArray() && v.u_.array->isString()) return v.u_.array->stringBuffer();
  return nullptr;
}

// One rule for every key of a values array, decided by the first key: ints,
// reals, symbols (by name) or texts; anything else, or a key that breaks the
// rule, leaves the keys unordered.
KeyKind valueKeys(const U_array* keys, std::vector<double>* numbers, std::vector<const char16_t*>* texts) {
  uint32_t n = keys->length();
  U_val::Tag first = keys->valAtIndex(0).tag();
  for (uint32_t i = 0; i < n; ++i) {
    U_val k = keys->valAtIndex(i);
    switch (first) {
      case U_val::TagInt:
      case U_val::TagDouble:
        if (k.tag() != first) return KeyKind::Unordered;
        (*numbers)[i] = k.isInt() ? double(k.u_.i) : k.u_.d;
        break;
      case U_val::TagSymbol:
        if (!k.isSymbol()) return KeyKind::Unordered;
        (*texts)[i] = k.u_.sym->name_;
        break;
      default: {
        const char16_t* t = textKey(k);
        if (!t) return KeyKind::Unordered;
        (*texts)[i] = t;
      }
    }
  }
  return first == U_val::TagInt || first == U_val::TagDouble ? KeyKind::Numbers : KeyKind::Texts;
}

KeyKind readKeys(const U_array* keys, std::vector<double>* numbers, std::vector<const char16_t*>* texts) {
  uint32_t n = keys->length();
  switch (keys->kind()) {
    case U_array::KindReals:
      for (uint32_t i = 0; i < n; ++i) (*numbers)[i] = keys->doubleSlots()[keys->slotOf(i)];
      return KeyKind::Numbers;
    case U_array::KindInts:
      for (uint32_t i = 0; i < n; ++i) (*numbers)[i] = keys->intSlots()[keys->slotOf(i)];
      return KeyKind::Numbers;
    case U_array::KindValues: return valueKeys(keys, numbers, texts);
    default: return KeyKind::Unordered;
  }
}

// Element i becomes the former element order[i].
void permute(U_array* a, const std::vector<uint64_t>& order) {
  uint32_t n = a->length();
  if (a->kind() == U_array::KindValues) {
    std::vector<U_val> former(n);
    for (uint32_t i = 0; i < n; ++i) former[i] = std::move(a->valueSlots()[a->slotOf(i)]);
    for (uint32_t i = 0; i < n; ++i) a->valueSlots()[a->slotOf(i)] = std::move(former[order[i]]);
    return;
  }
  size_t size = U_array::slotSize(a->kind());
  char* slots = static_cast<char*>(a->rawSlots());
  std::vector<char> former(size_t(n) * size);
  for (uint32_t i = 0; i < n; ++i) std::memcpy(&former[i * size], slots + a->slotOf(i) * size, size);
  for (uint32_t i = 0; i < n; ++i) std::memcpy(slots + a->slotOf(i) * size, &former[order[i] * size], size);
}

}  // namespace

int U_array::sortByIndexes(const U_array* keys) {
  if (!keys || keys->length() != length_) return 1;
  if (kind_ == KindText) return 1;
  if (length_ == 0) return Ok;
  std::vector<double> numbers(length_);
  std::vector<const char16_t*> texts(length_);
  KeyKind keyKind = readKeys(keys, &numbers, &texts);
  if (keyKind == KeyKind::Unordered) return 1;
  // Storage-less elements are all undefined: any order leaves them the same.
  if (kind_ == KindNone || !buffer_) return Ok;
  std::vector<uint64_t> order(length_);
  std::iota(order.begin(), order.end(), uint64_t(0));
  if (keyKind == KeyKind::Numbers) U::sortWordsByDoubleKeys(order.data(), numbers.data(), length_);
  else U::sortWordsByWcsKeys(order.data(), texts.data(), length_);
  permute(this, order);
  return Ok;
}
