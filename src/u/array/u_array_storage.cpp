// Array storage: the ring buffer, its growth, default fill, the conversions
// between storage kinds, length changes, the primitive stores, copying and
// release.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "u/array/u_array_blocks.h"
#include "u/value/u_flat_free.h"
#include "u/value/u_storage_limit.h"
#include "u/value/u_val.h"

namespace {

// Capacities are 32-bit; nothing may grow past 2^31 slots.
constexpr uint64_t kMaxSlots = uint64_t(1) << 31;

// Requests up to this size are under every limit: they go straight to the
// pool (an argument list, a short text).
constexpr uint64_t kSmallSlotBytes = 4096;

[[gnu::noinline]] void* allocCheckedSlots(uint64_t n, size_t slotSize) {
  if (n > kMaxSlots) U::refuseStorage(__FILE__, __LINE__, u"U_array: more than 2^31 slots requested: ", double(n));
  size_t bytes = static_cast<size_t>(n) * slotSize;
  U::checkScriptAllocation(__FILE__, __LINE__, bytes, u"U_array: no memory for an array of this many bytes: ");
  void* p = U_arrayBlocks::take(bytes + (n == 0 ? 1 : 0));
  if (!p) U::refuseStorage(__FILE__, __LINE__, u"U_array: no memory for an array of this many bytes: ", double(bytes));
  return p;
}

inline void* allocSlots(uint64_t n, size_t slotSize) {
  if (n * slotSize - 1 < kSmallSlotBytes) {
    if (void* p = U_arrayBlocks::take(static_cast<size_t>(n * slotSize))) return p;
  }
  return allocCheckedSlots(n, slotSize);
}

}  // namespace

size_t U_array::slotSize(Kind k) {
  // By kind, none first: a read of a table rather than a chain of tests.
  static constexpr uint8_t kSizes[] = {
      0, sizeof(U_val), sizeof(char16_t), 1, sizeof(double), sizeof(void*), sizeof(int32_t)};
  static_assert(
      KindValues == 1 && KindText == 2 && KindBytes == 3 && KindReals == 4 && KindPointers == 5 && KindInts == 6,
      "the sizes follow the kinds");
  return uint32_t(k) < sizeof(kSizes) ? kSizes[k] : 0;
}

// ---- Construction and lifetime ---------------------------------------------

U_array::U_array(std::initializer_list<U_val> values) {
  for (const U_val& v : values) setAtIndex(length_, v);
}
U_array::U_array(U_map* map) { setAtIndex(0, U_val(map)); }
U_array::U_array(const uint8_t* bytes, uint32_t count) { setBytes(bytes, count); }
U_array::U_array(const char16_t* wcs) {
  setEmptyString();
  appendWcs(wcs);
}
U_array::U_array(int a) { setIntAtIndex(0, a); }
U_array::U_array(int a, int b) : U_array(a) { setIntAtIndex(1, b); }
U_array::U_array(int a, int b, int c) : U_array(a, b) { setIntAtIndex(2, c); }
U_array::U_array(int a, int b, int c, int d) : U_array(a, b, c) { setIntAtIndex(3, d); }
U_array::U_array(double a) { setDoubleAtIndex(0, a); }
U_array::U_array(double a, double b) : U_array(a) { setDoubleAtIndex(1, b); }
U_array::U_array(double a, double b, double c) : U_array(a, b) { setDoubleAtIndex(2, c); }
U_array::U_array(double a, double b, double c, double d) : U_array(a, b, c) { setDoubleAtIndex(3, d); }
U_array::U_array(U_array* a) { setAtIndex(0, U_val(a)); }
U_array::U_array(U_array* a, U_array* b) : U_array(a) { setAtIndex(1, U_val(b)); }
U_array::U_array(U_array* a, U_array* b, U_array* c, U_array* d) : U_array(a, b) {
  setAtIndex(2, U_val(c));
  setAtIndex(3, U_val(d));
}

U_array::U_array(const U_array& other)
    : refCount_(1), length_(other.length_), start_(other.start_), capacity_(0), kind_(other.kind_) {
  if (other.buffer_) copyStorageFrom(other);
}

// The source may live inside this array's own elements, so the copy is made
// before the old elements are released.
U_array& U_array::operator=(const U_array& other) {
  if (this == &other) return *this;
  U_array copy(other);
  freeStorage();
  length_ = copy.length_;
  start_ = copy.start_;
  capacity_ = copy.capacity_;
  kind_ = copy.kind_;
  buffer_ = copy.buffer_;
  copy.buffer_ = nullptr;
  copy.capacity_ = 0;
  copy.length_ = 0;
  copy.kind_ = KindNone;
  return *this;
}

// Through the flat queue, so that freeing deeply nested arrays does not recurse.
// An array without values, or a short one whose values all outlive it (an
// argument list, as a rule), starts no chain of frees and goes at once: its
// values only lose a reference each, as freeStorage would take it.
void U_array::free(U_array* a) {
  constexpr uint32_t kShort = 32;
  uint32_t count = std::min(a->length_, a->capacity_);
  if (a->kind_ == KindValues && a->buffer_) {
    U_val* values = a->valueSlots() + a->start_;
    // A short array whose values outlive it (the rule) goes at once; any
    // other goes through the flat queue.
    if (count > kShort || a->start_ + count > a->capacity_ ||
        !U::dropReferencesFreeingNothing(count, [values](uint32_t i) -> U_val& { return values[i]; })) {
      U::freeFlat(a, [](void* doomed) { delete static_cast<U_array*>(doomed); });
      return;
    }
  }
  a->giveBuffer(a->buffer_);
  U_array::operator delete(a);
}

// Every array record is one of the pool's 32-byte blocks (the evaluator's
// word on a form sits in what would be padding).
static_assert(sizeof(U_array) == 32, "an array record outgrew its block class");

void U_array::giveBuffer(void* old) const {
  if (old != inlineRoom()) U_arrayBlocks::give(old);
}

void* U_array::operator new(size_t bytes) {
  void* p = U_arrayBlocks::take(bytes);
  if (!p) throw std::bad_alloc();
  return p;
}

void U_array::operator delete(void* p) { U_arrayBlocks::give(p); }

U_array::~U_array() {
  if (buffer_) freeStorage();
}

void U_array::destroy() {
  if (kind_ == KindValues && buffer_) {
    U_val* slots = valueSlots();
    for (uint32_t i = 0; i < length_; ++i) {
      U_val& v = slots[slotOf(i)];
      if (v.tag_ == U_val::TagSharedPtr) delete v.u_.box;
      v.tag_ = U_val::TagUndefined;
    }
  }
  giveBuffer(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
  length_ = 0;
  start_ = 0;
  kind_ = KindNone;
  delete this;
}

U_array* U_array::newValuesWithRoom(uint32_t n) {
  const size_t bytes = sizeof(U_array) + size_t(n) * sizeof(U_val);
  if (n == 0 || bytes > U_arrayBlocks::kLargestPooledBytes) {
    auto* a = new U_array;
    a->kind_ = KindValues;
    if (n == 0) return a;
    try {
      a->reserve(n);
    } catch (...) {
      // A refused block (a read past its budget) must not leave the record.
      U_array::release(a);
      throw;
    }
    return a;
  }
  // The record and its slots in one block (see inlineRoom); the slots take
  // whatever the block's class holds beyond the record.
  const size_t usable = U_arrayBlocks::usableBytes(bytes);
  void* block = U_arrayBlocks::take(usable);
  if (!block) throw std::bad_alloc();
  auto* a = ::new (block) U_array;
  a->buffer_ = const_cast<void*>(a->inlineRoom());
  a->capacity_ = static_cast<uint32_t>((usable - sizeof(U_array)) / sizeof(U_val));
  a->kind_ = KindValues;
  return a;
}

// ---- Storage management ----------------------------------------------------

// A first buffer (a new text, argument list or row) is the common case and
// takes the short way; moving live elements is kept out of line.
void U_array::reserve(uint32_t n) {
  if (kind_ == KindNone) return;
  if (__builtin_expect(buffer_ != nullptr, 0)) return regrow(n);
  buffer_ = allocSlots(n, slotSize(kind_));
  start_ = 0;
  capacity_ = n;
}

void U_array::regrow(uint32_t n) {
  size_t sz = slotSize(kind_);
  if (n > capacity_ && uint64_t(capacity_) * sz > kSmallSlotBytes && n <= kMaxSlots && growLargeInPlace(n, sz)) return;
  char* fresh = static_cast<char*>(allocSlots(n, sz));
  // Move the live elements into slots 0..length-1 in element order; values
  // move bit for bit, so reference counts stay as they are.
  uint32_t count = std::min(length_, capacity_);
  uint32_t first = std::min(count, capacity_ - start_);
  char* old = static_cast<char*>(buffer_);
  std::memcpy(fresh, old + size_t(start_) * sz, size_t(first) * sz);
  std::memcpy(fresh + size_t(first) * sz, old, size_t(count - first) * sz);
  giveBuffer(buffer_);
  buffer_ = fresh;
  start_ = 0;
  capacity_ = n;
}

// A large buffer (an array that grows by pushes to many elements) is resized
// rather than copied: the allocator moves its pages, so neither the old
// elements are copied nor fresh pages touched for them, at every doubling.
// Only when the elements lie in one run from the start slot (they then move
// down to slot 0, as reserve leaves them); false, nothing changed, when the
// buffer cannot be resized so.
bool U_array::growLargeInPlace(uint32_t n, size_t sz) {
  uint32_t count = std::min(length_, capacity_);
  if (count > capacity_ - start_ || hasInlineStorage()) return false;
  size_t bytes = size_t(n) * sz;
  U::checkScriptAllocation(__FILE__, __LINE__, bytes, u"U_array: no memory for an array of this many bytes: ");
  void* grown = U_arrayBlocks::resizeLarge(buffer_, bytes);
  if (!grown) return false;
  char* slots = static_cast<char*>(grown);
  if (start_ != 0) std::memmove(slots, slots + size_t(start_) * sz, size_t(count) * sz);
  buffer_ = grown;
  start_ = 0;
  capacity_ = n;
  return true;
}

void U_array::relayFromSlot(uint32_t slot) {
  if (!buffer_ || capacity_ == 0) return;
  reserve(capacity_);  // elements in slots 0..length-1
  slot %= capacity_;
  if (slot == 0) return;
  // Slots are plain bytes here: values move bit for bit, counts unchanged.
  char* bytes = static_cast<char*>(buffer_);
  size_t total = size_t(capacity_) * slotSize(kind_);
  std::rotate(bytes, bytes + total - size_t(slot) * slotSize(kind_), bytes + total);
  start_ = slot;
}

void U_array::reserveForIndex(uint32_t index) {
  if (index < capacity_) return;
  uint64_t cap = capacity_;
  uint64_t c = cap == 1 ? 10 : (cap < 256 ? 4 * cap : 2 * cap);
  if (c <= index) {
    uint64_t n = uint64_t(index) + 1;
    c = n == 1 ? 10 : (n < 256 ? 4 * n : 2 * n);
  }
  if (cap == 0 && index != 0) c = uint64_t(index) + 1;
  if (c > kMaxSlots) {
    if (uint64_t(index) + 1 > kMaxSlots)
      U::refuseStorage(__FILE__, __LINE__, u"U_array: index beyond 2^31 slots: ", static_cast<double>(index));
    c = kMaxSlots;
  }
  reserve(static_cast<uint32_t>(c));
}

namespace {

void writeDefault(U_array* a, uint32_t slot) {
  switch (a->kind()) {
    case U_array::KindValues: new (&a->valueSlots()[slot]) U_val(); break;
    case U_array::KindText: a->textSlots()[slot] = u'?'; break;
    case U_array::KindBytes: a->byteSlots()[slot] = 0xFF; break;
    case U_array::KindReals: a->doubleSlots()[slot] = -1.0; break;
    case U_array::KindPointers: a->pointerSlots()[slot] = nullptr; break;
    case U_array::KindInts: a->intSlots()[slot] = -1; break;
    default: break;
  }
}

}  // namespace

void U_array::extendToIndex(uint32_t index) {
  if (index < length_) return;
  if (capacity_ == 0) {
    length_ = index + 1;
    return;
  }
  while (length_ <= index) {
    writeDefault(this, slotOf(length_));
    ++length_;
  }
}

void U_array::fillDefaults() {
  for (uint32_t i = 0; i < length_; ++i) writeDefault(this, i);
}

U_val U_array::elementAsValue(uint32_t i) const {
  uint32_t s = slotOf(i);
  switch (kind_) {
    case KindValues: return valueSlots()[s];
    case KindText: return U_val(static_cast<int>(static_cast<uint16_t>(textSlots()[s])));
    case KindBytes: return U_val(static_cast<int>(byteSlots()[s]));
    case KindReals: return U_val(doubleSlots()[s]);
    case KindPointers: return U_val(pointerSlots()[s]);
    case KindInts: return U_val(static_cast<int>(intSlots()[s]));
    default: return U_val();
  }
}

// ---- Conversions -------------------------------------------------------------

void U_array::convertToValueStorage() {
  if (buffer_) {
    U_val* fresh = static_cast<U_val*>(allocSlots(capacity_, sizeof(U_val)));
    for (uint32_t i = 0; i < length_; ++i) new (&fresh[slotOf(i)]) U_val(elementAsValue(i));
    giveBuffer(buffer_);
    buffer_ = fresh;
  }
  kind_ = KindValues;
  if (capacity_ < length_) {
    // A storage-less length becomes real: every element undefined.
    reserveForIndex(length_ - 1);
    fillDefaults();
  }
}

namespace {

double valueAsReal(const U_val& v) {
  if (v.isInt()) return v.u_.i;
  if (v.isDouble()) return v.u_.d;
  return -1.0;
}
int32_t valueAsInt(const U_val& v) {
  if (v.isInt()) return v.u_.i;
  if (v.isDouble()) return U::truncateDoubleToInt(v.u_.d);
  return -1;
}
void* valueAsPointer(const U_val& v) { return v.isPointer() ? v.u_.ptr : nullptr; }

}  // namespace

template <class T, class F>
void U_array::toTypedStorage(U_array* a, Kind kind, F convert) {
  uint32_t n = a->length_;
  T* fresh = static_cast<T*>(allocSlots(n, sizeof(T)));
  for (uint32_t i = 0; i < n; ++i) fresh[i] = convert(a->valueSlots()[a->slotOf(i)]);
  a->freeStorage();
  a->buffer_ = fresh;
  a->start_ = 0;
  a->capacity_ = n;
  a->length_ = n;
  a->kind_ = kind;
}

void U_array::toDoubleStorage() { toTypedStorage<double>(this, KindReals, valueAsReal); }
void U_array::toIntStorage() { toTypedStorage<int32_t>(this, KindInts, valueAsInt); }
void U_array::toPointerStorage() { toTypedStorage<void*>(this, KindPointers, valueAsPointer); }

// ---- Length ------------------------------------------------------------------

void U_array::setLength(uint32_t n) {
  if (n == length_) return;
  if (n > length_) {
    if (buffer_ && n > capacity_) reserveForIndex(n - 1);
    if (kind_ != KindValues && kind_ != KindNone) toValueStorage();
    extendToIndex(n - 1);
    return;
  }
  if (kind_ == KindValues) releaseRange(n, length_);
  length_ = n;
  if (n == 0) {
    freeStorage();
    kind_ = KindNone;
  } else if (kind_ == KindText) {
    toValueStorage();  // the terminating 0 is gone: no longer a text
  }
}

void U_array::releaseRange(uint32_t from, uint32_t to) {
  if (kind_ != KindValues || !buffer_) return;
  for (uint32_t i = from; i < to && i < length_; ++i) {
    // Move the element out first: its release may run arbitrary destructors.
    U_val doomed(std::move(valueSlots()[slotOf(i)]));
  }
}

// Detaches the buffer before releasing the elements, so that whatever their
// release does sees a consistent, empty array.
void U_array::freeStorage() {
  void* old = buffer_;
  uint32_t oldStart = start_, oldCap = capacity_, oldLen = length_;
  Kind oldKind = kind_;
  buffer_ = nullptr;
  capacity_ = 0;
  start_ = 0;
  if (old && oldKind == KindValues) {
    U_val* slots = static_cast<U_val*>(old);
    for (uint32_t i = 0; i < oldLen && i < oldCap; ++i) {
      uint32_t s = oldStart + i;
      if (s >= oldCap) s -= oldCap;
      slots[s].release();
    }
  }
  giveBuffer(old);
}

void U_array::copyStorageFrom(const U_array& other) {
  size_t sz = slotSize(other.kind_);
  buffer_ = allocSlots(other.capacity_, sz);
  capacity_ = other.capacity_;
  start_ = other.start_;
  uint32_t count = std::min(other.length_, other.capacity_);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t s = other.slotOf(i);
    if (other.kind_ == KindValues) new (&valueSlots()[s]) U_val(other.valueSlots()[s]);
    else std::memcpy(static_cast<char*>(buffer_) + s * sz, static_cast<const char*>(other.buffer_) + s * sz, sz);
  }
}

// ---- Primitive stores ----------------------------------------------------------

namespace {

// Makes room for a store at index: grows for index and fills a gap with the
// kind's default.
void prepareSlot(U_array* a, uint32_t index) {
  if (index >= a->length()) {
    a->reserveForIndex(index);
    if (index > a->length()) a->extendToIndex(index - 1);
  }
}

}  // namespace

void U_array::setAtIndex(uint32_t index, const U_val& v) {
  U_val copy(v);  // v may be one of this array's own elements
  toValueStorage();
  prepareSlot(this, index);
  U_val* slot = &valueSlots()[slotOf(index)];
  if (index == length_) {
    new (slot) U_val(std::move(copy));
    ++length_;
  } else {
    *slot = std::move(copy);
  }
}

void U_array::setByteAtIndex(uint32_t index, uint8_t b) {
  bool asBytes;
  if (kind_ == KindNone) {
    kind_ = KindBytes;
    if (length_ > 0) {
      reserveForIndex(length_ - 1);
      fillDefaults();
    }
    asBytes = true;
  } else {
    asBytes = kind_ == KindBytes && index <= length_;
  }
  if (!asBytes) {
    setAtIndex(index, U_val(static_cast<int>(b)));
    return;
  }
  prepareSlot(this, index);
  byteSlots()[slotOf(index)] = b;
  if (index == length_) ++length_;
}

// The int, real and pointer stores share one rule: an array without kind
// whose length is 0 or 1 takes the typed kind on a store at index 0; the kind
// stays while stores replace or append; anything else goes to value storage.
template <class T>
void U_array::setTyped(U_array* a, Kind kind, T* (U_array::*slots)() const, uint32_t index, T x) {
  if (a->kind_ == U_array::KindNone && a->length_ <= 1 && index == 0) {
    a->kind_ = kind;
    if (a->length_ == 1) {
      a->reserveForIndex(0);
      a->fillDefaults();
    }
  }
  if (a->kind_ != kind || index > a->length_) {
    a->setAtIndex(index, U_val(x));
    return;
  }
  prepareSlot(a, index);
  (a->*slots)()[a->slotOf(index)] = x;
  if (index == a->length_) ++a->length_;
}

void U_array::setIntAtIndex(uint32_t index, int32_t i) {
  setTyped<int32_t>(this, KindInts, &U_array::intSlots, index, i);
}
void U_array::setDoubleAtIndex(uint32_t index, double d) {
  setTyped<double>(this, KindReals, &U_array::doubleSlots, index, d);
}
void U_array::setPointerAtIndex(uint32_t index, void* p) {
  setTyped<void*>(this, KindPointers, &U_array::pointerSlots, index, p);
}

// ---- Bulk reals and typed buffers ------------------------------------------------

void U_array::setDoubles(const double* source, uint32_t count) {
  if (count == 0) {
    if (length_ != 0) setLength(0);
    return;
  }
  // The source may point into this array's own storage.
  std::vector<double> copy;
  if (buffer_ && reinterpret_cast<const char*>(source + count) > static_cast<const char*>(buffer_) &&
      reinterpret_cast<const char*>(source) < static_cast<const char*>(buffer_) + size_t(capacity_) * slotSize(kind_)) {
    copy.assign(source, source + count);
    source = copy.data();
  }
  if (kind_ == KindReals) {
    if (capacity_ < count) reserve(count);
    for (uint32_t i = 0; i < count; ++i) doubleSlots()[slotOf(i)] = source[i];
    length_ = count;
    return;
  }
  uint32_t remaining = kind_ == KindNone ? length_ : 0;
  if (kind_ != KindNone) setLength(0);
  kind_ = KindReals;
  length_ = std::max(remaining, count);
  if (capacity_ < length_) {
    reserveForIndex(length_ - 1);
    fillDefaults();
  }
  start_ = 0;
  std::memcpy(buffer_, source, size_t(count) * sizeof(double));
  length_ = count;
}

namespace {

template <class T>
T* contiguous(U_array* a, U_array::Kind kind) {
  if (a->kind() != kind || !a->hasStorage()) return nullptr;
  if (a->slotOf(0) != 0) a->reserve(a->physicalLength());
  return static_cast<T*>(a->rawSlots());
}

}  // namespace

double* U_array::doubleBuffer() { return contiguous<double>(this, KindReals); }
int32_t* U_array::intBuffer() { return contiguous<int32_t>(this, KindInts); }
void** U_array::pointerBuffer() { return contiguous<void*>(this, KindPointers); }
