// Searching arrays from the front: by equal value, by text, by a tester, by
// the value at a key of element maps and by the first element of rows.
#include "u/value/u_tester.h"
#include "u/value/u_val.h"
#include "u/value/u_value_at_key.h"

namespace {

bool sameUnits(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    // Comparing before looking for the end means that texts of different length part at the
    // shorter one's terminator: ab and abc differ at unit 2, 0 against c, and nothing beyond is
    // read.
    if (*a != *b) return false;
    if (*a == 0) return true;
  }
}

// The value elements a values array holds, or null for other storage.
const U_val* valueElement(const U_array* a, uint32_t i) {
  // slotOf turns the index into a storage slot, so valueSlots must not be indexed with i directly.
  // The pointer leads into the array's own storage.
  return a->kind() == U_array::KindValues ? &a->valueSlots()[a->slotOf(i)] : nullptr;
}

}  // namespace

int U_array::indexOf(const U_val& v) const {
  // Reads through valAtIndex, so the search works for each storage kind.
  for (uint32_t i = 0; i < length_; ++i)
    if (U_val::equalShallow(valAtIndex(i), v)) return static_cast<int>(i);
  return -1;
}

int U_array::getIndexOf(const U_val& v, int* out) const {
  int i = indexOf(v);
  // When nothing is found, out keeps what the caller put there.
  if (i < 0) return 1;
  *out = i;
  return Ok;
}

int U_array::indexOfWcs(const char16_t* wcs) const {
  if (!wcs || kind_ != KindValues) return -1;
  for (uint32_t i = 0; i < length_; ++i) {
    const U_val* e = valueElement(this, i);
    const char16_t* text = nullptr;
    // A text may be stored as a bare wide text or as a string array; both are compared by their
    // characters, so either form matches.
    if (e->isWcs()) text = e->u_.wcs;
    else if (e->isArray() && e->u_.array->isString()) text = e->u_.array->stringBuffer();
    if (text && sameUnits(text, wcs)) return static_cast<int>(i);
  }
  return -1;
}

int U_array::findFirstIndex(U_testerApi* tester) const {
  if (!tester) return -1;
  for (uint32_t i = 0; i < length_; ++i)
    if (tester->test(valAtIndex(i))) return static_cast<int>(i);
  return -1;
}

U_val U_array::findFirst(U_testerApi* tester) const {
  int i = findFirstIndex(tester);
  // Undefined can mean no match or a matching element that is itself undefined; findFirstIndex
  // tells the two apart.
  return i < 0 ? U_val() : valAtIndex(static_cast<uint32_t>(i));
}

U_val U_array::findLast(U_testerApi* tester) const {
  int i = findLastIndex(tester);
  return i < 0 ? U_val() : valAtIndex(static_cast<uint32_t>(i));
}

int U_array::findMapWithValueAtKey(const U_val& key, const U_val& value, U_map** out) const {
  if (kind_ != KindValues) return 1;
  for (uint32_t i = 0; i < length_; ++i) {
    const U_val* e = valueElement(this, i);
    // Elements that are not maps are skipped. The map found is handed out without a retain, so it
    // still belongs to the array.
    if (e->isMap() && U_val::equalShallow(U::valueAtKeyOf(*e, key), value)) {
      *out = e->u_.map;
      return Ok;
    }
  }
  return 1;
}

int U_array::getIndexOfRowStartingWith(const U_val& value, uint32_t* out) const {
  if (kind_ != KindValues) return 1;
  for (uint32_t i = 0; i < length_; ++i) {
    const U_val* e = valueElement(this, i);
    if (e->isArray() && U_val::equalShallow(e->u_.array->valAtIndex(0), value)) {
      *out = i;
      return Ok;
    }
  }
  return 1;
}

int U_array::getRowStartingWith(const U_val& value, U_array** out) const {
  uint32_t i = 0;
  if (getIndexOfRowStartingWith(value, &i) != Ok) return 1;
  *out = valueElement(this, i)->u_.array;
  return Ok;
}
