// Text and byte arrays. A text is an array of UTF-16 code units whose last
// element is a terminating 0 counted in the length. Once an element store has
// turned a text into value storage, the append and prepend operations keep
// treating it as text: units become int elements and the last element plays
// the terminator. Byte arrays carry raw data with no terminator.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "u/array/u_array_blocks.h"
#include "u/value/u_storage_limit.h"
#include "u/value/u_val.h"

namespace {

// Arrays never grow past 2^31 slots. Checking the new length up front keeps
// the 32-bit index arithmetic below from wrapping into a too-small buffer.
constexpr uint64_t kMaxLength = uint64_t(1) << 31;

void checkRoom(uint32_t length, uint64_t extra) {
  if (uint64_t(length) + extra > kMaxLength)
    U::refuseStorage(__FILE__, __LINE__, u"U_array: text or bytes would exceed 2^31 elements: ",
                     static_cast<double>(uint64_t(length) + extra));
}

// Units before the first 0, at most max; a null text is the empty text.
template <class Unit>
uint32_t unitsBeforeZero(const Unit* s, uint64_t max) {
  uint32_t n = 0;
  if (s)
    while (n < max && n < kMaxLength && s[n]) ++n;
  return n;
}

// 8-bit characters are Latin-1: 0x80..0xFF map to U+0080..U+00FF.
inline char16_t widen(char16_t u) { return u; }
inline char16_t widen(char c) { return static_cast<unsigned char>(c); }

// True when [src, src + bytes) shares memory with the array's buffer. Such a
// source would be overwritten, moved or freed by the operation, so callers
// copy it first. Compared as integers: the pointers may be unrelated.
bool overlapsStorage(const U_array* a, const void* src, size_t bytes) {
  if (!a->hasStorage() || !src || bytes == 0) return false;
  auto s = reinterpret_cast<uintptr_t>(src);
  auto b = reinterpret_cast<uintptr_t>(a->rawSlots());
  return s < b + size_t(a->physicalLength()) * U_array::slotSize(a->kind()) && b < s + bytes;
}

// Points src at a private copy when the array's own storage holds it.
template <class Unit>
void detachSource(const U_array* a, const Unit*& src, uint32_t n, std::vector<Unit>& copy) {
  if (!overlapsStorage(a, src, size_t(n) * sizeof(Unit))) return;
  copy.assign(src, src + n);
  src = copy.data();
}

template <class Unit>
void appendToText(U_array* a, const Unit* src, uint32_t n) {
  uint32_t at = a->length() - 1;  // the old terminator
  a->reserveForIndex(at + n);
  char16_t* slots = a->textSlots();
  const uint32_t first = a->slotOf(at);
  if (uint64_t(first) + n < a->physicalLength()) {
    // The units and the terminator lie in one run of the ring.
    if constexpr (std::is_same_v<Unit, char16_t>) {
      if (n > 0) std::memcpy(slots + first, src, size_t(n) * sizeof(char16_t));
    } else {
      for (uint32_t i = 0; i < n; ++i) slots[first + i] = widen(src[i]);
    }
    slots[first + n] = 0;
  } else {
    for (uint32_t i = 0; i < n; ++i) slots[a->slotOf(at + i)] = widen(src[i]);
    slots[a->slotOf(at + n)] = 0;
  }
  a->commitLength(a->length() + n);
}

template <class Unit>
void appendToValues(U_array* a, const Unit* src, uint32_t n) {
  uint32_t at = a->length() - 1;  // the element playing the terminator
  a->reserveForIndex(at + n);
  // The replaced element is let go only at the end: it may own the source.
  U_val replaced(std::move(a->valueSlots()[a->slotOf(at)]));
  U_val* slots = a->valueSlots();
  for (uint32_t i = 0; i < n; ++i) new (&slots[a->slotOf(at + i)]) U_val(static_cast<int>(widen(src[i])));
  new (&slots[a->slotOf(at + n)]) U_val(0);
  a->commitLength(at + n + 1);
}

// Appends exactly n units and a terminator, reading nothing past n.
template <class Unit>
void appendUnits(U_array* a, const Unit* src, uint32_t n) {
  std::vector<Unit> copy;
  detachSource(a, src, n, copy);
  if (a->length() == 0) a->setEmptyString();
  if (a->kind() != U_array::KindText && a->kind() != U_array::KindValues) a->toValueStorage();
  checkRoom(a->length(), n);
  if (a->kind() == U_array::KindText) appendToText(a, src, n);
  else appendToValues(a, src, n);
}

// Emptying may free the buffer or the elements that hold the source, so a
// source they may own is copied first.
template <class Unit>
void setUnits(U_array* a, const Unit* src, uint32_t n) {
  std::vector<Unit> copy;
  if (a->kind() == U_array::KindValues && n > 0) {
    copy.assign(src, src + n);
    src = copy.data();
  } else {
    detachSource(a, src, n, copy);
  }
  a->setEmptyString();
  appendUnits(a, src, n);
}

}  // namespace

void U_array::prependUnits(U_array* a, const char16_t* src, uint32_t n) {
  if (a->length_ == 0) {
    a->appendWcs(src, n);
    return;
  }
  if (n == 0) return;
  std::vector<char16_t> copy;
  detachSource(a, src, n, copy);
  if (a->kind_ != U_array::KindText && a->kind_ != U_array::KindValues) a->toValueStorage();
  checkRoom(a->length_, n);
  a->reserveForIndex(a->length_ + n - 1);
  a->start_ = a->start_ >= n ? a->start_ - n : a->start_ + a->capacity_ - n;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t slot = a->slotOf(i);
    if (a->kind_ == U_array::KindText) a->textSlots()[slot] = src[i];
    else new (&a->valueSlots()[slot]) U_val(static_cast<int>(src[i]));
  }
  a->length_ += n;
}

namespace {

// The four units written as two-unit escapes; every other unit passes as is.
struct Escape {
  char16_t unit;
  char16_t letter;
};
constexpr Escape kEscapes[] = {{u'"', u'"'}, {u'\\', u'\\'}, {u'\n', u'n'}, {u'\t', u't'}};

char16_t escapeLetter(char16_t unit) {
  for (const Escape& e : kEscapes)
    if (e.unit == unit) return e.letter;
  return 0;
}

// Collects the texts of a value for U_array::appendStringsOf.
class TextGatherer {
 public:
  TextGatherer(U_array* target, const char16_t* separator) : target_(target) {
    uint32_t n = unitsBeforeZero(separator, kMaxLength);
    separator_.assign(separator ? separator : u"", n);  // a copy: the target may hold it
  }

  // The text may lie in the target's own storage, which the separator's
  // append can move: it is copied before anything is written.
  void addText(const char16_t* text, uint32_t n) {
    std::vector<char16_t> copy;
    detachSource(target_, text, n, copy);
    if (!first_ && !separator_.empty()) target_->appendWcs(separator_.data(), uint32_t(separator_.size()));
    target_->appendWcs(text, n);
    first_ = false;
  }

  void addTextArray(U_array* text) {
    const char16_t* units = text->stringBuffer();
    addText(units, text->stringLength());
  }

  // Walks nested value arrays without recursion; an array already on the
  // path (a reference cycle) is not entered again.
  void walk(U_array* root) {
    std::vector<std::pair<U_array*, uint32_t>> path{{root, 0}};
    while (!path.empty()) {
      auto& [array, next] = path.back();
      if (next >= array->length()) {
        path.pop_back();
        continue;
      }
      const U_val& e = array->valueSlots()[array->slotOf(next++)];
      if (e.isWcs() && e.u_.wcs) addText(e.u_.wcs, unitsBeforeZero(e.u_.wcs, kMaxLength));
      else if (e.isArray() && e.u_.array->kind() == U_array::KindText) addTextArray(e.u_.array);
      else if (e.isArray() && e.u_.array->kind() == U_array::KindValues && !onPath(path, e.u_.array))
        path.emplace_back(e.u_.array, 0);
    }
  }

 private:
  static bool onPath(const std::vector<std::pair<U_array*, uint32_t>>& path, const U_array* a) {
    for (const auto& frame : path)
      if (frame.first == a) return true;
    return false;
  }

  U_array* target_;
  std::u16string separator_;
  bool first_ = true;
};

template <class T>
T* contiguousSlots(U_array* a, U_array::Kind kind) {
  if (a->kind() != kind || !a->hasStorage()) return nullptr;
  if (a->slotOf(0) != 0) a->reserve(a->physicalLength());
  return static_cast<T*>(a->rawSlots());
}

}  // namespace

// ---- Reading and setting a text ------------------------------------------------

char16_t* U_array::stringBuffer() { return contiguousSlots<char16_t>(this, KindText); }

void U_array::setEmptyString() {
  if (kind_ == KindNone && length_ > 0) {
    // A storage-less length sizes the buffer; its elements are dropped.
    kind_ = KindText;
    if (capacity_ < length_) {
      reserveForIndex(length_ - 1);
      fillDefaults();
    }
  } else if (kind_ != KindText) {
    setLength(0);
    kind_ = KindText;
    if (!buffer_) reserve(10);
  }
  start_ = 0;
  textSlots()[0] = 0;
  length_ = 1;
}

void U_array::setChars(const char* chars) { setUnits(this, chars, unitsBeforeZero(chars, kMaxLength)); }
void U_array::setWcs(const char16_t* wcs) { setUnits(this, wcs, unitsBeforeZero(wcs, kMaxLength)); }
void U_array::setWcs(const char16_t* wcs, uint32_t maxUnits) { setUnits(this, wcs, unitsBeforeZero(wcs, maxUnits)); }

// ---- Appending and prepending ----------------------------------------------------

void U_array::appendWcs(const char16_t* wcs) { appendWcs(wcs, unitsBeforeZero(wcs, kMaxLength)); }

void U_array::appendWcs(const char16_t* wcs, uint32_t n) {
  if (!wcs) n = 0;
  // Short appends onto a text with room: straight over the old terminator.
  // memmove, because the source may be part of this very text.
  if (kind_ == KindText && start_ == 0 && uint64_t(length_) + n <= capacity_) {
    if (n) std::memmove(textSlots() + length_ - 1, wcs, size_t(n) * sizeof(char16_t));
    textSlots()[length_ - 1 + n] = 0;
    length_ += n;
    return;
  }
  appendUnits(this, wcs, n);
}

void U_array::appendWcsUpTo(const char16_t* wcs, uint32_t maxUnits) { appendWcs(wcs, unitsBeforeZero(wcs, maxUnits)); }

void U_array::appendChars(const char* chars) { appendUnits(this, chars, unitsBeforeZero(chars, kMaxLength)); }
void U_array::appendChars(const char* chars, uint32_t n) { appendUnits(this, chars, chars ? n : 0); }
void U_array::appendCharsUpTo(const char* chars, uint32_t maxChars) {
  appendUnits(this, chars, unitsBeforeZero(chars, maxChars));
}

int U_array::appendQuotedWcs(const char16_t* wcs) {
  std::u16string escaped;
  for (const char16_t* p = wcs; p && *p; ++p) {
    char16_t letter = escapeLetter(*p);
    if (letter) escaped += u'\\';
    escaped += letter ? letter : *p;
  }
  checkRoom(length_, escaped.size());
  appendWcs(escaped.data(), static_cast<uint32_t>(escaped.size()));
  return Ok;
}

int U_array::appendTextRepeated(uint32_t count, char16_t unit) {
  if (kind_ == KindNone) setEmptyString();
  else if (kind_ != KindText) return 1;
  if (count == 0) return Ok;
  checkRoom(length_, count);
  uint32_t at = length_ - 1;
  reserveForIndex(at + count);
  for (uint32_t i = 0; i < count; ++i) textSlots()[slotOf(at + i)] = unit;
  textSlots()[slotOf(at + count)] = 0;
  length_ += count;
  return Ok;
}

int U_array::appendStringsOf(const U_val& v, const char16_t* separator) {
  if (kind_ != KindText) return 1;
  stringBuffer();
  TextGatherer gatherer(this, separator);
  if (v.isWcs()) {
    appendWcs(v.u_.wcs);
  } else if (v.isArray() && v.u_.array->kind_ == KindText) {
    gatherer.addTextArray(v.u_.array);
  } else if (v.isArray() && v.u_.array->kind_ == KindValues) {
    gatherer.walk(v.u_.array);
  }
  return Ok;
}

void U_array::prependWcs(const char16_t* wcs) { prependUnits(this, wcs, unitsBeforeZero(wcs, kMaxLength)); }
void U_array::prependWcs(const char16_t* wcs, uint32_t maxUnits) {
  prependUnits(this, wcs, unitsBeforeZero(wcs, maxUnits));
}

// ---- New texts -----------------------------------------------------------------

U_array* U_array::newEmptyString() {
  auto* a = new U_array;
  a->setEmptyString();
  return a;
}

namespace {

// The room asked for a new text of this many units, the terminator counted.
uint32_t roomAskedFor(uint32_t units) { return std::max<uint32_t>(units + 1, 10); }

// The bytes of the block that holds a new text's record and a room of
// units (at most U_array::kMaxInlineUnits): the units take whatever the
// block's class holds beyond the record.
size_t inlineTextBytes(uint32_t room) {
  return U_arrayBlocks::usableBytes(sizeof(U_array) + size_t(room) * sizeof(char16_t));
}

}  // namespace

uint32_t U_array::newStringRoom(uint32_t units) {
  const uint32_t room = roomAskedFor(units);
  if (room > kMaxInlineUnits) return room;
  return static_cast<uint32_t>((inlineTextBytes(room) - sizeof(U_array)) / sizeof(char16_t));
}

U_array* U_array::newEmptyStringWithRoom(uint32_t units) {
  checkRoom(1, units);
  const uint32_t room = roomAskedFor(units);
  U_array* a;
  if (room <= kMaxInlineUnits) {
    // The record and its units in one block (see inlineRoom).
    const size_t bytes = inlineTextBytes(room);
    void* block = U_arrayBlocks::take(bytes);
    if (!block) throw std::bad_alloc();
    a = ::new (block) U_array;
    a->buffer_ = const_cast<void*>(a->inlineRoom());
    a->capacity_ = static_cast<uint32_t>((bytes - sizeof(U_array)) / sizeof(char16_t));
    a->kind_ = KindText;
  } else {
    a = new U_array;
    a->kind_ = KindText;
    try {
      a->reserve(room);
    } catch (...) {
      // A refused block (a read past its budget) must not leave the record.
      U_array::release(a);
      throw;
    }
  }
  a->textSlots()[0] = 0;
  a->length_ = 1;
  return a;
}

U_array* U_array::newStringFromWcs(const char16_t* wcs) { return newStringFromWcsN(wcs, uint32_t(kMaxLength)); }

U_array* U_array::newStringFromWcsN(const char16_t* wcs, uint32_t maxUnits) {
  // One buffer of the right size, the units copied once.
  uint32_t n = unitsBeforeZero(wcs, maxUnits);
  U_array* a = newEmptyStringWithRoom(n);
  a->appendWcs(wcs, n);
  return a;
}

U_array* U_array::newEscapedString(const char16_t* wcs) {
  U_array* a = newEmptyString();
  a->appendQuotedWcs(wcs);
  return a;
}

// ---- Byte arrays ---------------------------------------------------------------

void U_array::setBytes(const uint8_t* bytes, uint32_t count) {
  if (!bytes || count == 0) {
    setLength(0);
    return;
  }
  std::vector<uint8_t> copy;
  detachSource(this, bytes, count, copy);
  if (kind_ == KindBytes) {
    if (capacity_ < count) {
      length_ = 0;  // nothing worth moving
      reserve(count);
    }
  } else {
    // A storage-less length sizes the buffer, as it does for any typed kind.
    uint32_t remaining = kind_ == KindNone ? length_ : 0;
    if (kind_ != KindNone) setLength(0);
    kind_ = KindBytes;
    length_ = std::max(remaining, count);
    if (capacity_ < length_) {
      reserveForIndex(length_ - 1);
      fillDefaults();
    }
  }
  start_ = 0;
  // No bytes may come as a null pointer, and an array without storage has
  // no slots: memcpy takes neither, even for a length of 0.
  if (count > 0) std::memcpy(byteSlots(), bytes, count);
  length_ = count;
}

void U_array::appendBytes(const uint8_t* bytes, uint32_t count) {
  if (!bytes || count == 0) return;
  std::vector<uint8_t> copy;
  detachSource(this, bytes, count, copy);
  if (kind_ == KindNone && length_ == 0) kind_ = KindBytes;
  else if (kind_ != KindBytes && kind_ != KindValues) toValueStorage();
  checkRoom(length_, count);
  reserveForIndex(length_ + count - 1);
  for (uint32_t i = 0; i < count; ++i, ++length_) {
    uint32_t slot = slotOf(length_);
    if (kind_ == KindBytes) byteSlots()[slot] = bytes[i];
    else new (&valueSlots()[slot]) U_val(static_cast<int>(bytes[i]));
  }
}

uint8_t* U_array::binaryBuffer() { return contiguousSlots<uint8_t>(this, KindBytes); }
