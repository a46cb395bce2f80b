// The named comparison rules behind the comparator functors. Every rule ends
// in U_val::compare, the default order of values.
#include <cmath>

#include "u/text/u_reader.h"
#include "u/value/u_comparator.h"
#include "u/value/u_value_at_key.h"

namespace {

// The number a text reads as, when it is a text whose first value is a number.
bool numberOfText(const U_val& v, double* out) {
  const char16_t* text = nullptr;
  if (v.isWcs()) text = v.u_.wcs;
  else if (v.isArray() && v.u_.array->isString()) text = v.u_.array->stringBuffer();
  return text && U::readNumber(out, text) == Ok;
}

// The sign of an array against an all-zero array of its length.
int signAgainstZeros(const U_val& array) { return array.u_.array->compareLexicographicWithZeros(); }

U_comparatorApi* comparatorAt(const U_val& comparators, uint32_t i) {
  return static_cast<U_comparatorApi*>(comparators.u_.array->pointerAtIndexZ(i));
}

// Key i of both maps through comparator i; an index without a comparator
// falls back to the default order rather than following a null pointer.
int compareAtKey(const U_val& a, const U_val& b, const U_val& keys, const U_val& comparators, uint32_t i) {
  U_val key = keys.u_.array->valAtIndex(i);
  U_val x = U::valueAtKeyOf(a, key);
  U_val y = U::valueAtKeyOf(b, key);
  U_comparatorApi* c = comparatorAt(comparators, i);
  return c ? c->compare(x, y) : U_val::compare(x, y);
}

bool sameLengthArrays(const U_val& p, const U_val& q) {
  return p.isArray() && q.isArray() && p.u_.array->length() == q.u_.array->length();
}

}  // namespace

// ---- Rules without parameters -------------------------------------------------------

int U_comparator0::values(const U_val& a, const U_val& b) { return U_val::compare(a, b); }

int U_comparator0::valuesReversed(const U_val& a, const U_val& b) { return U::negatedOrder(U_val::compare(a, b)); }

int U_comparator0::numericText(const U_val& a, const U_val& b) {
  double x = 0, y = 0;
  bool numericA = numberOfText(a, &x);
  bool numericB = numberOfText(b, &y);
  if (numericA && numericB) {
    if (x < y || std::isnan(x) || std::isnan(y)) return -1;
    return x == y ? 0 : 1;
  }
  if (numericA) return 1;
  if (numericB) return -1;
  return U_val::compare(a, b);
}

int U_comparator0::undefinedAsZero(const U_val& a, const U_val& b) {
  return U_val::compare(a.isUndefined() ? U_val(0.0) : a, b.isUndefined() ? U_val(0.0) : b);
}

int U_comparator0::undefinedAsZeros(const U_val& a, const U_val& b) {
  if (a.isUndefined() && b.isArray()) return U::negatedOrder(signAgainstZeros(b));
  if (b.isUndefined() && a.isArray()) return signAgainstZeros(a);
  return U_val::compare(a, b);
}

// ---- Rules with one parameter ---------------------------------------------------------

int U_comparator1::atKeyRule(const U_val& a, const U_val& b, const U_val& key) {
  return U_val::compare(U::valueAtKeyOf(a, key), U::valueAtKeyOf(b, key));
}

int U_comparator1::atKeyReversedRule(const U_val& a, const U_val& b, const U_val& key) {
  return U::negatedOrder(atKeyRule(a, b, key));
}

int U_comparator1::atKeyLexicographicRule(const U_val& a, const U_val& b, const U_val& keys) {
  if (!keys.isArray() || !a.isMap() || !b.isMap()) return 0;
  for (uint32_t i = 0; i < keys.u_.array->length(); ++i) {
    int r = atKeyRule(a, b, keys.u_.array->valAtIndex(i));
    if (r != 0) return r;
  }
  return 0;
}

int U_comparator1::throughMapRule(const U_val& a, const U_val& b, const U_val& translation) {
  if (!translation.isMap()) return U_val::compare(a, b);
  auto translated = [&](const U_val& v) {
    U_mapKey k;
    if (!U_mapKey::fromVal(v, &k)) return v;
    const U_mapSlot* slot = translation.u_.map->findSlot(k);
    return slot ? slot->value : v;
  };
  return U_val::compare(translated(a), translated(b));
}

// ---- Rules by several keys -------------------------------------------------------------

int U_comparator2::atKeysRule(const U_val& a, const U_val& b, const U_val& keys, const U_val& comparators) {
  if (!sameLengthArrays(keys, comparators) || !a.isMap() || !b.isMap()) return 0;
  for (uint32_t i = 0; i < keys.u_.array->length(); ++i) {
    int r = compareAtKey(a, b, keys, comparators, i);
    if (r != 0) return r;
  }
  return 0;
}

int U_comparator3::atKeysReversibleRule(const U_val& a, const U_val& b, const U_val& keys, const U_val& comparators,
                                        const U_val& reversals) {
  if (!sameLengthArrays(keys, comparators) || !sameLengthArrays(keys, reversals) || !a.isMap() || !b.isMap()) return 0;
  for (uint32_t i = 0; i < keys.u_.array->length(); ++i) {
    int r = compareAtKey(a, b, keys, comparators, i);
    if (reversals.u_.array->boolAtIndex(i)) r = U::negatedOrder(r);
    if (r != 0) return r;
  }
  return 0;
}
