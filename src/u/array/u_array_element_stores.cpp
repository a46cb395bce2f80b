// Array elements, storing: the set family beyond the five primitive stores,
// clearing and overwriting, adding at the end and in front, adding when
// absent, adding copies, extending at either end and prepending bytes.
#include <new>
#include <vector>

#include "u/array/u_array_typed_slots.h"
#include "u/value/u_storage_limit.h"
#include "u/value/u_val.h"

namespace {

// Room for count more elements after the last, growing at most once.
void reserveForMore(U_array* a, uint32_t count) {
  uint64_t end = uint64_t(a->length()) + count;
  if (end > UINT32_MAX)
    U::refuseStorage(__FILE__, __LINE__, u"U_array: more than 2^32 - 1 elements requested: ", double(end));
  if (a->physicalLength() < end) a->reserveForIndex(static_cast<uint32_t>(end - 1));
}

}  // namespace

// ---- The set family ------------------------------------------------------------

// The temporary value holds a reference while the store takes its own, so the
// array ends with exactly one more reference.
void U_array::setArrayAtIndex(uint32_t index, U_array* a) { setAtIndex(index, U_val(a)); }
void U_array::setMapAtIndex(uint32_t index, U_map* m) { setAtIndex(index, U_val(m)); }
void U_array::setSymbolAtIndex(uint32_t index, U_symbol* s) { setAtIndex(index, U_val(s)); }
void U_array::setWcsAtIndex(uint32_t index, const char16_t* wcs) { setAtIndex(index, U_val(wcs)); }
void U_array::setBoolAtIndex(uint32_t index, bool b) { setAtIndex(index, U_val(b)); }

void U_array::clearAtIndex(uint32_t index, bool collect) {
  if (collect && index < length_ && kind_ == KindValues && buffer_) {
    // Out of the slot before collecting, so the collector never meets it here.
    U_val old(std::move(valueSlots()[slotOf(index)]));
    old.releaseCollecting();
    old.tag_ = U_val::TagUndefined;
  }
  setAtIndex(index, U::undefinedValue);
}

void U_array::overwriteAtIndex(uint32_t index, const U_val& v) {
  U_val copy(v);
  toValueStorage();
  if (index >= length_) {
    setAtIndex(index, copy);
    return;
  }
  U_val& slot = valueSlots()[slotOf(index)];
  // The reference filter has already accounted for the map or array held
  // here: only a shared-object box is ours to free.
  if (slot.isSharedPtr()) delete slot.u_.box;
  slot.tag_ = U_val::TagUndefined;
  slot = std::move(copy);
}

// ---- Adding in front ------------------------------------------------------------

// Makes room for one element before the first and returns its (dead) slot;
// the caller writes it and raises the length. Nothing moves.
uint32_t U_array::openFrontSlot(U_array* a) {
  if (a->length_ >= a->capacity_) a->reserveForIndex(a->length_);
  a->start_ = a->start_ == 0 ? a->capacity_ - 1 : a->start_ - 1;
  return a->start_;
}

// Kind rule of the int, real and pointer members (the byte member settles a
// storage-less array first): only an empty array takes the typed kind.
template <class T>
void U_array::pushFrontTyped(U_array* a, T x) {
  using Slots = U_typedSlots<T>;
  if (a->kind_ == U_array::KindNone && a->length_ == 0) a->kind_ = Slots::kind;
  if (a->kind_ != Slots::kind) {
    a->pushFront(Slots::asValue(x));
    return;
  }
  uint32_t s = openFrontSlot(a);
  Slots::slots(a)[s] = x;
  ++a->length_;
}

void U_array::pushFront(const U_val& v) {
  U_val copy(v);  // v may be one of this array's own elements
  toValueStorage();
  uint32_t s = openFrontSlot(this);
  new (&valueSlots()[s]) U_val(std::move(copy));
  ++length_;
}

void U_array::pushFrontByte(uint8_t b) {
  if (kind_ == KindNone) {
    kind_ = KindBytes;
    if (length_ > 0) {
      reserveForIndex(length_ - 1);
      fillDefaults();
    }
  }
  pushFrontTyped(this, b);
}

void U_array::pushFrontInt(int32_t i) { pushFrontTyped(this, i); }
void U_array::pushFrontDouble(double d) { pushFrontTyped(this, d); }
void U_array::pushFrontPointer(void* p) { pushFrontTyped(this, p); }
void U_array::pushFrontArray(U_array* a) { pushFront(U_val(a)); }
void U_array::pushFrontMap(U_map* m) { pushFront(U_val(m)); }
void U_array::pushFrontSymbol(U_symbol* s) { pushFront(U_val(s)); }
void U_array::pushFrontWcs(const char16_t* wcs) { pushFront(U_val(wcs)); }
void U_array::pushFrontBool(bool b) { pushFront(U_val(b)); }

// ---- Adding when absent ------------------------------------------------------------

// Whether an equal element exists does not depend on the direction of the
// search.
void U_array::pushNewInt(int32_t i) {
  if (lastIndexOf(U_val(static_cast<int>(i))) < 0) pushInt(i);
}
void U_array::pushFrontNewInt(int32_t i) {
  if (lastIndexOf(U_val(static_cast<int>(i))) < 0) pushFrontInt(i);
}
void U_array::pushNewMap(U_map* m) {
  U_val v(m);
  if (lastIndexOf(v) < 0) push(v);
}

// ---- Adding copies -----------------------------------------------------------------

namespace {

void pushValueCopies(U_array* a, uint32_t count, const U_val& v) {
  if (count == 0) return;
  U_val copy(v);  // v may be one of the array's own elements
  a->toValueStorage();
  reserveForMore(a, count);
  for (uint32_t k = 0; k < count; ++k) new (&a->valueSlots()[a->slotOf(a->length() + k)]) U_val(copy);
  a->commitLength(a->length() + count);
}

}  // namespace

template <class T>
void U_array::pushTypedCopies(U_array* a, uint32_t count, T x) {
  using Slots = U_typedSlots<T>;
  if (count == 0) return;
  if (a->kind_ == U_array::KindNone && a->length_ == 0) a->kind_ = Slots::kind;
  if (a->kind_ != Slots::kind) {
    pushValueCopies(a, count, Slots::asValue(x));
    return;
  }
  reserveForMore(a, count);
  T* slots = Slots::slots(a);
  for (uint32_t k = 0; k < count; ++k) slots[a->slotOf(a->length_ + k)] = x;
  a->length_ += count;
}

void U_array::pushCopies(uint32_t count, const U_val& v) { pushValueCopies(this, count, v); }
void U_array::pushCopies(uint32_t count, uint8_t b) { pushTypedCopies(this, count, b); }
void U_array::pushCopies(uint32_t count, int32_t i) { pushTypedCopies(this, count, i); }
void U_array::pushCopies(uint32_t count, double d) { pushTypedCopies(this, count, d); }
void U_array::pushCopies(uint32_t count, void* p) { pushTypedCopies(this, count, p); }
void U_array::pushCopies(uint32_t count, const char16_t* wcs) { pushValueCopies(this, count, U_val(wcs)); }

// ---- Extending and prepending ------------------------------------------------------

// The count is taken first, so an array extended by itself doubles.
void U_array::extend(const U_array* other) {
  if (!other) return;
  uint32_t n = other->length_;
  for (uint32_t i = 0; i < n; ++i) setAtIndex(length_, other->valAtIndex(i));
}

void U_array::extendFront(const U_array* other) {
  if (!other) return;
  uint32_t n = other->length_;
  for (uint32_t i = n; i-- > 0;) pushFront(other->valAtIndex(i));
}

void U_array::prependBytes(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return;
  if (length_ == 0) {
    setBytes(bytes, count);
    return;
  }
  // The bytes may lie in this array's own buffer, which growing frees.
  std::vector<uint8_t> copy;
  auto at = reinterpret_cast<uintptr_t>(bytes);
  auto buf = reinterpret_cast<uintptr_t>(buffer_);
  if (kind_ == KindBytes && at + count > buf && at < buf + capacity_) {
    copy.assign(bytes, bytes + count);
    bytes = copy.data();
  }
  if (kind_ != KindBytes && kind_ != KindValues) toValueStorage();
  reserveForMore(this, count);
  // length >= 1 and length + count <= capacity, so count < capacity.
  start_ = start_ >= count ? start_ - count : start_ + capacity_ - count;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t s = slotOf(k);
    if (kind_ == KindBytes) byteSlots()[s] = bytes[k];
    else new (&valueSlots()[s]) U_val(static_cast<int>(bytes[k]));
  }
  length_ += count;
}
