// Array elements, reading: the getters by type, their status forms, the
// pointer getters, the read at an index given as a value, and the searches
// from the end.
#include <cmath>

#include "u/value/u_tester.h"
#include "u/value/u_val.h"

namespace {

// Elements of a storage-less length have no slots: they are missing.
bool present(const U_array* a, uint32_t index) { return index < a->length() && a->hasStorage(); }

// The value element at index, or null when the element is missing or the
// array is not value storage.
const U_val* valueElement(const U_array* a, uint32_t index) {
  // The kind is tested first because valueSlots is meaningful only in value storage; in the other
  // kinds the same buffer holds plain units or numbers.
  if (a->kind() != U_array::KindValues || !present(a, index)) return nullptr;
  // The pointer leads into the array's own buffer, so it must not be kept across a call that
  // stores, removes or grows.
  return &a->valueSlots()[a->slotOf(index)];
}

}  // namespace

// A missing element and a stored undefined value look the same here; getValAtIndex tells them
// apart by its status.
U_val U_array::valAtIndex(uint32_t index) const {
  if (!present(this, index)) return U::undefinedValue;
  return elementAsValue(index);
}

// On 1 the caller's value is left as it was.
int U_array::getValAtIndex(uint32_t index, U_val* out) const {
  if (!present(this, index)) return 1;
  *out = elementAsValue(index);
  return Ok;
}

// Numbers convert across kinds: a real is truncated, a text unit is read unsigned, and a value
// decides for itself whether it converts. The closing zero of a text is an element too, so index 3
// of "dog" gives 0 with Ok.
int U_array::getIntAtIndex(uint32_t index, int* out) const {
  if (!present(this, index)) return 1;
  uint32_t s = slotOf(index);
  switch (kind_) {
    case KindValues: return valueSlots()[s].intPermissive(out);
    case KindText: *out = static_cast<uint16_t>(textSlots()[s]); return Ok;
    case KindBytes: *out = byteSlots()[s]; return Ok;
    case KindInts: *out = intSlots()[s]; return Ok;
    case KindReals: *out = U::truncateDoubleToInt(doubleSlots()[s]); return Ok;
    default: return 1;  // pointers
  }
}

// The preset -1 comes back when nothing is written, so a caller that must tell it from a stored -1
// needs getIntAtIndex.
int U_array::intAtIndex(uint32_t index) const {
  int result = -1;
  getIntAtIndex(index, &result);
  return result;
}

int U_array::getDoubleAtIndex(uint32_t index, double* out) const {
  if (!present(this, index)) return 1;
  uint32_t s = slotOf(index);
  switch (kind_) {
    case KindValues: return valueSlots()[s].doublePermissive(out);
    case KindText: *out = static_cast<uint16_t>(textSlots()[s]); return Ok;
    case KindBytes: *out = byteSlots()[s]; return Ok;
    case KindInts: *out = intSlots()[s]; return Ok;
    case KindReals: *out = doubleSlots()[s]; return Ok;
    default: return 1;
  }
}

double U_array::doubleAtIndex(uint32_t index) const {
  double result = -1.0;
  getDoubleAtIndex(index, &result);
  return result;
}

// Wider than the numeric getters: a pointer has a truth value here, and a value element of any
// type gives Ok.
int U_array::getBoolAtIndex(uint32_t index, bool* out) const {
  if (!present(this, index)) return 1;
  uint32_t s = slotOf(index);
  switch (kind_) {
    case KindValues: *out = valueSlots()[s].isTruthy(); break;
    case KindText: *out = textSlots()[s] != 0; break;
    case KindBytes: *out = byteSlots()[s] != 0; break;
    case KindInts: *out = intSlots()[s] != 0; break;
    // NaN != 0.0 is true in C++, so without the second test a NaN would read as true.
    case KindReals: *out = doubleSlots()[s] != 0.0 && !std::isnan(doubleSlots()[s]); break;
    case KindPointers: *out = pointerSlots()[s] != nullptr; break;
    default: return 1;
  }
  return Ok;
}

bool U_array::boolAtIndex(uint32_t index) const {
  bool result = false;
  getBoolAtIndex(index, &result);
  return result;
}

// No conversion: element 1 of an int array fails here, while getBoolAtIndex answers true for it.
int U_array::getBoolAtIndexStrict(uint32_t index, bool* out) const {
  const U_val* v = valueElement(this, index);
  if (!v || !v->isBool()) return 1;
  *out = v->u_.b;
  return Ok;
}

// Only byte storage answers; a small number held in another kind gives 1 even if it would fit a
// byte.
int U_array::getByteAtIndex(uint32_t index, uint8_t* out) const {
  if (kind_ != KindBytes || !present(this, index)) return 1;
  *out = byteSlots()[slotOf(index)];
  return Ok;
}

// Text units are copied directly; other kinds go through getIntAtIndex and keep the low 16 bits,
// so 65537 becomes 1 and -1 becomes 65535.
int U_array::getWcharAtIndex(uint32_t index, char16_t* out) const {
  if (kind_ == KindText && present(this, index)) {
    *out = textSlots()[slotOf(index)];
    return Ok;
  }
  int i;
  if (getIntAtIndex(index, &i) != Ok) return 1;
  *out = static_cast<char16_t>(static_cast<uint32_t>(i) & 0xFFFF);
  return Ok;
}

// The pointer is borrowed: no reference is taken, so a caller that keeps it beyond the element's
// life must retain it. The map and symbol getters below hand out their pointers the same way.
U_array* U_array::arrayAtIndexZ(uint32_t index) const {
  const U_val* v = valueElement(this, index);
  return v && v->isArray() ? v->u_.array : nullptr;
}

int U_array::getArrayAtIndex(uint32_t index, U_array** out) const {
  const U_val* v = valueElement(this, index);
  if (!v || !v->isArray()) return 1;
  *out = v->u_.array;
  return Ok;
}

U_map* U_array::mapAtIndexZ(uint32_t index) const {
  const U_val* v = valueElement(this, index);
  return v && v->isMap() ? v->u_.map : nullptr;
}

int U_array::getMapAtIndex(uint32_t index, U_map** out) const {
  const U_val* v = valueElement(this, index);
  if (!v || !v->isMap()) return 1;
  *out = v->u_.map;
  return Ok;
}

U_symbol* U_array::symbolAtIndexZ(uint32_t index) const {
  const U_val* v = valueElement(this, index);
  return v && v->isSymbol() ? v->u_.sym : nullptr;
}

int U_array::getSymbolAtIndex(uint32_t index, U_symbol** out) const {
  const U_val* v = valueElement(this, index);
  if (!v || !v->isSymbol()) return 1;
  *out = v->u_.sym;
  return Ok;
}

// A pointer can sit in two places: in pointer storage, or as a pointer value once the array has
// moved to value storage, as when a map is pushed in front. Both must be tried.
int U_array::getPointerAtIndex(uint32_t index, void** out) const {
  if (kind_ == KindPointers && present(this, index)) {
    *out = pointerSlots()[slotOf(index)];
    return Ok;
  }
  const U_val* v = valueElement(this, index);
  if (!v || !v->isPointer()) return 1;
  *out = v->u_.ptr;
  return Ok;
}

// Null means either no pointer or a stored null pointer; only the status of getPointerAtIndex
// separates them.
void* U_array::pointerAtIndexZ(uint32_t index) const {
  void* p = nullptr;
  getPointerAtIndex(index, &p);
  return p;
}

// Null for a text array itself, whose elements are single units and not strings.
const char16_t* U_array::wcsAtIndexZ(uint32_t index) const {
  const U_val* v = valueElement(this, index);
  return v ? v->stringOrArrayStringBuffer() : nullptr;
}

int U_array::getWcsAtIndex(uint32_t index, const char16_t** out) const {
  const char16_t* wcs = wcsAtIndexZ(index);
  if (!wcs) return 1;
  *out = wcs;
  return Ok;
}

// Narrower than wcsAtIndexZ: the element must itself be a wide text value.
const char16_t* U_array::rawWcsAtIndexZ(uint32_t index) const {
  const U_val* v = valueElement(this, index);
  return v && v->isWcs() ? v->u_.wcs : nullptr;
}

// A real index is a caller's mistake, not something to round: getIntZ stops
// the program on it with the check "isInt()".
U_val U_array::valAtIntVal(const U_val& index) const { return valAtIndex(static_cast<uint32_t>(index.getIntZ())); }

// ---- Searching from the end ---------------------------------------------------

int U_array::lastIndexOf(const U_val& v) const {
  // Storage-less elements all read as undefined.
  if (!buffer_) return length_ > 0 && v.isUndefined() ? static_cast<int>(length_ - 1) : -1;
  // The test comes before the decrement, so the body sees length - 1 down to 0 and an empty array
  // never enters; a condition i >= 0 would hold forever on an unsigned index.
  for (uint32_t i = length_; i-- > 0;) {
    const U_val* slot = valueElement(this, i);
    // Value elements are compared in place; for the typed kinds a temporary value is built from
    // the slot.
    if (slot ? U_val::equalShallow(*slot, v) : U_val::equalShallow(valAtIndex(i), v)) return static_cast<int>(i);
  }
  return -1;
}

// Without storage the tester is still called, with undefined for each index. Every call goes
// through valAtIndex, which checks the range again, so an index the tester has cut off by
// shrinking the array reads as undefined.
int U_array::findLastIndex(U_testerApi* tester) const {
  if (!tester) return -1;
  for (uint32_t i = length_; i-- > 0;) {
    if (tester->test(valAtIndex(i))) return static_cast<int>(i);
  }
  return -1;
}
