// New texts out of existing ones: a range of a wide text, a slice of a text
// array, the pieces of a text cut at a pattern, the concatenation of an array
// of texts, and an array without repeated elements. Sources never change,
// except that a text array is made contiguous to be read.
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "u/value/u_val.h"

namespace {

// Texts never reach 2^31 units (the arrays' slot limit).
constexpr uint64_t kMaxUnits = (uint64_t(1) << 31) - 1;

uint32_t wcsLength(const char16_t* s) {
  uint32_t n = 0;
  if (s)
    while (n < kMaxUnits && s[n]) ++n;
  return n;
}

bool hasText(const U_array* a) { return a->kind() == U_array::KindText && a->hasStorage() && a->length() > 0; }

// Stores a new text of the units at the end of result, which alone holds it.
void pushPiece(U_array* result, std::u16string_view units) {
  U_array* piece = U_array::newEmptyString();
  piece->appendWcs(units.data(), uint32_t(units.size()));
  result->pushArray(piece);
  U_array::release(piece);
}

U_array* splitUnits(std::u16string_view text, const char16_t* pattern, bool dropEmpty) {
  auto* result = new U_array;
  std::u16string_view cut(pattern ? pattern : u"", wcsLength(pattern));
  if (cut.empty()) {
    if (!(dropEmpty && text.empty())) pushPiece(result, text);
    return result;
  }
  size_t from = 0;
  for (size_t at; (at = text.find(cut, from)) != std::u16string_view::npos; from = at + cut.size())
    if (!(dropEmpty && at == from)) pushPiece(result, text.substr(from, at - from));
  if (!(dropEmpty && from == text.size())) pushPiece(result, text.substr(from));
  return result;
}

// The units of a text element of newConcatStrings; false for any other
// element.
bool elementUnits(const U_val& e, const char16_t** units, uint32_t* count) {
  if (e.isWcs() && e.u_.wcs) {
    *units = e.u_.wcs;
    *count = wcsLength(e.u_.wcs);
    return true;
  }
  if (e.isArray() && hasText(e.u_.array)) {
    *units = e.u_.array->stringBuffer();
    *count = e.u_.array->stringLength();
    return true;
  }
  return false;
}

// The keys already met by newUniqueStrings. The map borrows wide-text keys,
// and a text here may live in an array's storage, so texts are kept as
// copies beside it.
class SeenKeys {
 public:
  SeenKeys() : keys_(new U_map) {}
  ~SeenKeys() { U_map::release(keys_); }
  SeenKeys(const SeenKeys&) = delete;
  SeenKeys& operator=(const SeenKeys&) = delete;

  // True when the element counts as a repeat; records its key otherwise.
  // Elements that cannot be keys are never repeats.
  bool seenBefore(const U_val& e) {
    if (e.isArray() && hasText(e.u_.array)) return !texts_.insert(std::u16string(e.u_.array->stringBuffer())).second;
    if (e.isWcs() && e.u_.wcs) return !texts_.insert(std::u16string(e.u_.wcs)).second;
    U_mapKey key;
    if (!U_mapKey::fromVal(e, &key)) return false;
    if (keys_->findSlot(key)) return true;
    keys_->setAtKey(e, U_val(true));
    return false;
  }

 private:
  U_map* keys_;
  std::unordered_set<std::u16string> texts_;
};

}  // namespace

// ---- Ranges and slices -------------------------------------------------------------

U_array* U_array::newStringFromWcsRange(const char16_t* wcs, uint32_t start, uint32_t end) {
  U_array* result = newEmptyString();
  if (!wcs || start >= end) return result;
  // A start past the terminator must not be read at.
  for (uint32_t i = 0; i < start; ++i)
    if (!wcs[i]) return result;
  uint32_t n = 0;
  while (n < end - start && wcs[start + n]) ++n;
  result->appendWcs(wcs + start, n);
  return result;
}

U_array* U_array::newSliceString(uint32_t start, uint32_t end) {
  if (!hasText(this) || start >= stringLength()) return newEmptyString();
  return newStringFromWcsRange(stringBuffer(), start, end);
}

// ---- Splitting ---------------------------------------------------------------------

U_array* U_array::newSplitString(const char16_t* pattern, bool dropEmpty) {
  if (!hasText(this)) return new U_array;
  return splitUnits(std::u16string_view(stringBuffer(), stringLength()), pattern, dropEmpty);
}

U_array* U_array::newSplitString(const char16_t* wcs, const char16_t* pattern, bool dropEmpty) {
  return splitUnits(std::u16string_view(wcs ? wcs : u"", wcsLength(wcs)), pattern, dropEmpty);
}

// ---- Concatenating -----------------------------------------------------------------

// Measures every piece first so that the result is allocated once.
U_array* U_array::newConcatStrings() {
  if (length_ == 0) return newEmptyString();
  if (kind_ != KindValues || !buffer_) return nullptr;
  uint64_t total = 0;
  for (uint32_t i = 0; i < length_; ++i) {
    const char16_t* units;
    uint32_t count;
    if (!elementUnits(valueSlots()[slotOf(i)], &units, &count)) return nullptr;
    total += count;
  }
  if (total >= kMaxUnits) return nullptr;  // no text can hold it
  U_array* result = newEmptyString();
  if (total == 0) return result;
  result->reserveForIndex(uint32_t(total));
  char16_t* out = result->textSlots();
  uint32_t at = 0;
  for (uint32_t i = 0; i < length_; ++i) {
    const char16_t* units;
    uint32_t count;
    elementUnits(valueSlots()[slotOf(i)], &units, &count);
    std::memcpy(out + at, units, size_t(count) * sizeof(char16_t));
    at += count;
  }
  out[at] = 0;
  result->length_ = at + 1;
  return result;
}

// ---- Removing repeats --------------------------------------------------------------

U_array* U_array::newUniqueStrings(U_array* array) {
  auto* result = new U_array;
  result->toValueStorage();
  if (!array) return result;
  SeenKeys seen;
  for (uint32_t i = 0; i < array->length_; ++i) {
    U_val e = array->valAtIndex(i);
    if (!seen.seenBefore(e)) result->push(e);
  }
  return result;
}
