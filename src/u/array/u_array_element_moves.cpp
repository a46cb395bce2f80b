// Array elements that move others: inserting before an index, removing the
// first element or one at an index, removing undefined elements, reversing.
#include <cstring>
#include <new>
#include <utility>

#include "u/array/u_array_typed_slots.h"
#include "u/value/u_val.h"

namespace {

// Exchanges two slots of any kind bit for bit: values keep their references.
void swapSlots(U_array* a, uint32_t i, uint32_t j) {
  size_t sz = U_array::slotSize(a->kind());
  char* base = static_cast<char*>(a->rawSlots());
  char tmp[sizeof(U_val)];
  char* x = base + size_t(a->slotOf(i)) * sz;
  char* y = base + size_t(a->slotOf(j)) * sz;
  std::memcpy(tmp, x, sz);
  std::memcpy(x, y, sz);
  std::memcpy(y, tmp, sz);
}

// Moves elements index..length-1 one place up into the slot after the last,
// which must exist; the slot of index is left for the caller to fill (in value
// storage it holds an undefined value).
void shiftUp(U_array* a, uint32_t index) {
  uint32_t n = a->length();
  if (a->kind() == U_array::KindValues) {
    U_val* v = a->valueSlots();
    new (&v[a->slotOf(n)]) U_val(std::move(v[a->slotOf(n - 1)]));
    for (uint32_t i = n - 1; i > index; --i) v[a->slotOf(i)] = std::move(v[a->slotOf(i - 1)]);
    return;
  }
  for (uint32_t i = n; i > index; --i) swapSlots(a, i, i - 1);
}

template <class T>
void insertTyped(U_array* a, uint32_t index, T x, void (U_array::*pushFront)(T), void (U_array::*set)(uint32_t, T)) {
  using Slots = U_typedSlots<T>;
  if (index == 0) {
    (a->*pushFront)(x);
  } else if (index >= a->length()) {
    (a->*set)(index, x);
  } else if (a->kind() == Slots::kind) {
    a->reserveForIndex(a->length());
    shiftUp(a, index);
    Slots::slots(a)[a->slotOf(index)] = x;
    a->commitLength(a->length() + 1);
  } else {
    a->insertAtIndex(index, Slots::asValue(x));
  }
}

}  // namespace

// ---- Inserting -----------------------------------------------------------------------

void U_array::insertAtIndex(uint32_t index, const U_val& v) {
  if (index == 0) {
    pushFront(v);
    return;
  }
  if (index >= length_) {
    setAtIndex(index, v);
    return;
  }
  U_val copy(v);  // v may be one of this array's own elements
  toValueStorage();
  reserveForIndex(length_);
  shiftUp(this, index);
  valueSlots()[slotOf(index)] = std::move(copy);
  ++length_;
}

void U_array::insertAtIndexByte(uint32_t index, uint8_t b) {
  insertTyped<uint8_t>(this, index, b, &U_array::pushFrontByte, &U_array::setByteAtIndex);
}
void U_array::insertAtIndexInt(uint32_t index, int32_t i) {
  insertTyped<int32_t>(this, index, i, &U_array::pushFrontInt, &U_array::setIntAtIndex);
}
void U_array::insertAtIndexDouble(uint32_t index, double d) {
  insertTyped<double>(this, index, d, &U_array::pushFrontDouble, &U_array::setDoubleAtIndex);
}
void U_array::insertAtIndexPointer(uint32_t index, void* p) {
  insertTyped<void*>(this, index, p, &U_array::pushFrontPointer, &U_array::setPointerAtIndex);
}
void U_array::insertAtIndexArray(uint32_t index, U_array* a) { insertAtIndex(index, U_val(a)); }
void U_array::insertAtIndexMap(uint32_t index, U_map* m) { insertAtIndex(index, U_val(m)); }
void U_array::insertAtIndexSymbol(uint32_t index, U_symbol* s) { insertAtIndex(index, U_val(s)); }
void U_array::insertAtIndexWcs(uint32_t index, const char16_t* wcs) { insertAtIndex(index, U_val(wcs)); }
void U_array::insertAtIndexBool(uint32_t index, bool b) { insertAtIndex(index, U_val(b)); }

// ---- Removing ---------------------------------------------------------------------------

void U_array::popFront() {
  if (length_ == 0) return;
  if (!buffer_) {  // a storage-less length has no slots to free
    --length_;
    return;
  }
  // The element is released last, once the array is consistent again.
  U_val doomed;
  if (kind_ == KindValues) doomed = std::move(valueSlots()[start_]);
  --length_;
  if (length_ == 0) {
    freeStorage();
    kind_ = KindNone;
    return;
  }
  start_ = start_ + 1 == capacity_ ? 0 : start_ + 1;
  if (kind_ == KindText) toValueStorage();  // its first unit is gone: no longer a text
}

int U_array::removeAtIndex(uint32_t index) {
  if (index >= length_) return 0;
  if (!buffer_) {
    --length_;
    return 1;
  }
  if (kind_ == KindText) toValueStorage();
  U_val doomed;
  if (kind_ == KindValues) {
    U_val* v = valueSlots();
    doomed = std::move(v[slotOf(index)]);
    for (uint32_t i = index; i + 1 < length_; ++i) v[slotOf(i)] = std::move(v[slotOf(i + 1)]);
  } else {
    for (uint32_t i = index; i + 1 < length_; ++i) swapSlots(this, i, i + 1);
  }
  setLength(length_ - 1);
  return 1;
}

int U_array::removeIfUndefined() {
  if (kind_ != KindValues || !buffer_) return 0;
  U_val* v = valueSlots();
  uint32_t kept = 0;
  for (uint32_t i = 0; i < length_; ++i) {
    U_val& e = v[slotOf(i)];
    if (e.isUndefined()) continue;
    if (i != kept) v[slotOf(kept)] = std::move(e);
    ++kept;
  }
  if (kept < length_) setLength(kept);
  return 0;
}

// ---- Reversing ----------------------------------------------------------------------------

int U_array::reverse() {
  if (kind_ == KindText) return 1;
  if (!buffer_) return 0;
  for (uint32_t i = 0; i < length_ / 2; ++i) swapSlots(this, i, length_ - 1 - i);
  return 0;
}

int U_array::reverseString() {
  if (kind_ != KindText || !buffer_) return 1;
  for (uint32_t i = 0; i < (length_ - 1) / 2; ++i) swapSlots(this, i, length_ - 2 - i);
  return 0;
}
