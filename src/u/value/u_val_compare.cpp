// Equality and ordering of values, arrays and maps.
//
// NaN: a NaN real equals no value (itself included) and orders after every
// number on either side; two NaNs order as equal. That keeps the orders total,
// so sorts and de-duplication agree with them.
#include <cmath>

#include "u/value/u_val.h"

namespace {

int cmpNum(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

template <class T>
int cmpPlain(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

int cmpText(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    uint16_t x = static_cast<uint16_t>(*a), y = static_cast<uint16_t>(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

bool isNum(const U_val& v) { return v.isNumber(); }
double asReal(const U_val& v) { return v.isInt() ? double(v.u_.i) : v.u_.d; }
bool isNaN(const U_val& v) { return v.isDouble() && std::isnan(v.u_.d); }

// The units of a text: a wide text with a pointer, or a text array.
const char16_t* textOf(const U_val& v) {
  if (v.isWcs()) return v.u_.wcs;
  if (v.isArray() && v.u_.array->kind() == U_array::KindText) return v.u_.array->stringBuffer();
  return nullptr;
}

// A null wide text reads as the empty text.
const char16_t* wcsOrEmpty(const U_val& v) { return v.u_.wcs ? v.u_.wcs : u""; }

uintptr_t sharedAddress(const U_val& v) { return reinterpret_cast<uintptr_t>(v.u_.box->object.get()); }

// Same kind, kinds whose order does not depend on flags.
int compareSameKindScalar(const U_val& a, const U_val& b) {
  switch (a.tag()) {
    case U_val::TagInt: return cmpPlain(a.u_.i, b.u_.i);
    case U_val::TagDouble: return cmpNum(a.u_.d, b.u_.d);
    case U_val::TagBool: return cmpPlain(int(a.u_.b), int(b.u_.b));
    case U_val::TagSymbol: return a.u_.sym == b.u_.sym ? 0 : cmpText(a.u_.sym->name_, b.u_.sym->name_);
    case U_val::TagWcs: return cmpText(wcsOrEmpty(a), wcsOrEmpty(b));
    case U_val::TagMap: return cmpPlain(reinterpret_cast<uintptr_t>(a.u_.map), reinterpret_cast<uintptr_t>(b.u_.map));
    case U_val::TagPointer: return cmpPlain(reinterpret_cast<uintptr_t>(a.u_.ptr), reinterpret_cast<uintptr_t>(b.u_.ptr));
    case U_val::TagSharedPtr: return cmpPlain(sharedAddress(a), sharedAddress(b));
    default: return 0;
  }
}

U_val elementAt(U_array* a, uint32_t i) {
  if (i >= a->length() || a->kind() == U_array::KindNone) return U_val();
  return a->elementAsValue(i);
}

}  // namespace

// ---- Equalities -------------------------------------------------------------------

bool U_val::equalShallow(const U_val& a, const U_val& b) {
  if (isNum(a) && isNum(b) && a.tag_ != b.tag_) return asReal(a) == asReal(b);
  if (a.tag_ != b.tag_) return false;
  switch (a.tag()) {
    case TagInt: return a.u_.i == b.u_.i;
    case TagDouble: return a.u_.d == b.u_.d;
    case TagBool: return a.u_.b == b.u_.b;
    case TagWcs: return cmpText(wcsOrEmpty(a), wcsOrEmpty(b)) == 0;
    case TagSymbol: return a.u_.sym == b.u_.sym;
    case TagMap: return a.u_.map == b.u_.map;
    case TagArray: return a.u_.array == b.u_.array;
    case TagPointer: return a.u_.ptr == b.u_.ptr;
    case TagSharedPtr: return sharedAddress(a) == sharedAddress(b);
    default: return true;
  }
}

bool U_val::equalCastingUndefinedToZero(const U_val& a, const U_val& b) {
  if (a.isUndefined() && b.isUndefined()) return true;
  if (a.isUndefined() && isNum(b)) return asReal(b) == 0.0;
  if (b.isUndefined() && isNum(a)) return asReal(a) == 0.0;
  return equalShallow(a, b);
}

bool U_val::equalDeep(const U_val& a, const U_val& b) {
  if (a.isMap() && b.isMap()) return U_map::equal(a.u_.map, b.u_.map);
  if (a.isArray() && b.isArray()) return U_array::equal(a.u_.array, b.u_.array);
  return equalShallow(a, b);
}

bool U_map::equal(const U_map* m, const U_map* n) {
  U_mapIterator i = m->begin(), j = n->begin();
  for (;; i.next(), j.next()) {
    if (i.atEnd()) return j.atEnd();
    if (j.atEnd()) return false;
    if (!U_val::equalShallow(i.getKey(), j.getKey())) return false;
    if (!U_val::equalDeep(i.getValue(), j.getValue())) return false;
  }
}

bool U_array::equal(U_array* a, U_array* b) {
  if (a->length() != b->length()) return false;
  Kind ka = a->kind(), kb = b->kind();
  bool mixedNumbers = (ka == KindReals && kb == KindInts) || (ka == KindInts && kb == KindReals);
  if (ka == KindValues || kb == KindValues || mixedNumbers) {
    for (uint32_t i = 0; i < a->length(); ++i)
      if (!U_val::equalDeep(elementAt(a, i), elementAt(b, i))) return false;
    return true;
  }
  if (ka != kb) return false;
  if (ka == KindNone) return true;
  size_t sz = slotSize(ka);
  for (uint32_t i = 0; i < a->length(); ++i) {
    const char* x = static_cast<const char*>(a->rawSlots()) + size_t(a->slotOf(i)) * sz;
    const char* y = static_cast<const char*>(b->rawSlots()) + size_t(b->slotOf(i)) * sz;
    if (std::memcmp(x, y, sz) != 0) return false;
  }
  return true;
}

bool U_val::operator==(const U_val& other) const {
  if (isNaN(*this) || isNaN(other)) return false;
  return compareWithFlags(*this, other, 3) == 0;
}

// ---- Orders ------------------------------------------------------------------------

int U_val::compare(const U_val& a, const U_val& b) {
  if (isNum(a) && isNum(b) && a.tag_ != b.tag_) return cmpNum(asReal(a), asReal(b));
  const char16_t* ta = textOf(a);
  const char16_t* tb = textOf(b);
  if (ta && tb) return cmpText(ta, tb);
  if (a.tag_ != b.tag_) return cmpPlain(a.tag_, b.tag_);
  if (a.isArray()) return U_array::compareLexicographic(a.u_.array, b.u_.array);
  return compareSameKindScalar(a, b);
}

int U_val::compareWithFlags(const U_val& a, const U_val& b, int flags) {
  if ((flags & 1) && isNum(a) && isNum(b)) return cmpNum(asReal(a), asReal(b));
  if (flags & 2) {
    const char16_t* ta = textOf(a);
    const char16_t* tb = textOf(b);
    if (ta && tb) return cmpText(ta, tb);
  }
  if (a.tag_ != b.tag_) return cmpPlain(a.tag_, b.tag_);
  if (a.isMap()) {
    int r = a.u_.map->compareKeysFrom(b.u_.map, 1, flags);
    return r != 0 ? r : b.u_.map->compareKeysFrom(a.u_.map, -1, flags);
  }
  if (a.isArray()) {
    U_array* x = a.u_.array;
    U_array* y = b.u_.array;
    for (uint32_t i = 0; i < x->length(); ++i) {
      if (i >= y->length()) return 1;
      int r = compareWithFlags(elementAt(x, i), elementAt(y, i), flags);
      if (r != 0) return r;
    }
    return x->length() < y->length() ? -1 : 0;
  }
  return compareSameKindScalar(a, b);
}

int U_map::compareKeysFrom(const U_map* other, int sign, int flags) const {
  for (U_mapIterator it = begin(); !it.atEnd(); it.next()) {
    U_mapKey key;
    if (!U_mapKey::fromVal(it.getKey(), &key)) return sign;
    const U_mapSlot* slot = other->findSlot(key);
    if (!slot) return sign;
    int r = U_val::compareWithFlags(it.getValue(), slot->value, flags);
    if (r != 0) return r;
  }
  return 0;
}

int U_val::compareNumericalInterpretingUndefinedAsZero(const U_val& a, const U_val& b, int* out) {
  if (!(isNum(a) || a.isUndefined()) || !(isNum(b) || b.isUndefined())) return 1;
  U_val x = a.isUndefined() ? U_val(0) : a;
  U_val y = b.isUndefined() ? U_val(0) : b;
  *out = (x.isInt() && y.isInt()) ? cmpPlain(x.u_.i, y.u_.i) : cmpNum(asReal(x), asReal(y));
  return Ok;
}

int U_array::compareLexicographic(U_array* a, U_array* b) {
  if (a->kind() == KindText && b->kind() == KindText) return cmpText(a->stringBuffer(), b->stringBuffer());
  uint32_t n = a->length() < b->length() ? a->length() : b->length();
  Kind k = a->kind();
  if (k == b->kind() && (k == KindInts || k == KindBytes || k == KindReals || k == KindPointers)) {
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t sa = a->slotOf(i), sb = b->slotOf(i);
      int r = 0;
      switch (k) {
        case KindInts: r = cmpPlain(a->intSlots()[sa], b->intSlots()[sb]); break;
        case KindBytes: r = cmpPlain(a->byteSlots()[sa], b->byteSlots()[sb]); break;
        case KindReals: r = cmpNum(a->doubleSlots()[sa], b->doubleSlots()[sb]); break;
        default:
          r = cmpPlain(reinterpret_cast<uintptr_t>(a->pointerSlots()[sa]), reinterpret_cast<uintptr_t>(b->pointerSlots()[sb]));
          break;
      }
      if (r != 0) return r;
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      int r = U_val::compare(elementAt(a, i), elementAt(b, i));
      if (r != 0) return r;
    }
  }
  return cmpPlain(a->length(), b->length());
}

int U_array::compareLexicographicWithZeros() {
  switch (kind()) {
    case KindNone: return 0;
    case KindInts:
      for (uint32_t i = 0; i < length(); ++i) {
        int32_t x = intSlots()[slotOf(i)];
        if (x != 0) return x < 0 ? -1 : 1;
      }
      return 0;
    case KindReals:
      for (uint32_t i = 0; i < length(); ++i) {
        double x = doubleSlots()[slotOf(i)];
        if (x != 0.0) return cmpNum(x, 0.0);
      }
      return 0;
    case KindValues:
      for (uint32_t i = 0; i < length(); ++i) {
        int r = U_val::compare(valueSlots()[slotOf(i)], U_val(0));
        if (r != 0) return r;
      }
      return 0;
    default: return 1;
  }
}

bool U_map::isBooleanSubsetOf(const U_map* other) const {
  for (U_mapIterator it = begin(); !it.atEnd(); it.next()) {
    if (it.getValue().isFalseOrUndefined()) continue;
    U_mapKey key;
    if (!U_mapKey::fromVal(it.getKey(), &key)) return false;
    const U_mapSlot* slot = other->findSlot(key);
    if (!slot || slot->value.isFalseOrUndefined()) return false;
  }
  return true;
}
