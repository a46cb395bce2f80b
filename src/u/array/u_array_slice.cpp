// New arrays and texts from existing ones: slices, pieces split at a
// separator, concatenations, filtered elements, element maps grouped by their
// value at a key, a map's keys or values, and elements printed and joined.
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_storage_limit.h"
#include "u/value/u_tester.h"
#include "u/value/u_val.h"

// ---- Slices and pieces -----------------------------------------------------------

U_array* U_array::newSlice(uint32_t start, uint32_t end) const {
  // An end past the length is cut back, and a start past the end gives an empty array: with length
  // 3, a slice from 5 to 9 has stop 3 and copies nothing.
  uint32_t stop = end > length_ ? length_ : end;
  U_array* out = new U_array;
  for (uint32_t i = start < stop ? start : stop; i < stop; ++i) out->push(valAtIndex(i));
  return out;
}

// n separators give n + 1 pieces, empty ones included: [1 0 2 0] split at 0 gives [[1] [2] []],
// and an empty array gives one empty piece.
U_array* U_array::newSplit(const U_val& separator) const {
  U_array* out = new U_array;
  uint32_t pieceStart = 0;
  for (uint32_t i = 0; i < length_; ++i) {
    if (!U_val::equalShallow(valAtIndex(i), separator)) continue;
    // The value takes over the new slice's reference.
    out->push(U_val(false, newSlice(pieceStart, i)));
    pieceStart = i + 1;
  }
  out->push(U_val(false, newSlice(pieceStart, length_)));
  return out;
}

// ---- Concatenation -----------------------------------------------------------------

namespace {

// The storage the parts share, texts giving ints; values when they differ.
U_array::Kind concatKind(const U_array& parts, uint64_t* total) {
  // KindNone means that no part has counted yet. Ints and a text give KindInts, ints and reals
  // give KindValues, and once it is KindValues it stays so.
  U_array::Kind kind = U_array::KindNone;
  *total = 0;
  for (uint32_t i = 0; i < parts.length(); ++i) {
    const U_array* p = parts.arrayAtIndexZ(i);
    // Empty parts are left out, so their storage kind can't force the result into values.
    if (p->length() == 0) continue;
    *total += p->length();
    U_array::Kind k = p->kind() == U_array::KindText ? U_array::KindInts : p->kind();
    // A part with a length but no storage is all undefined, which needs values; left as KindNone
    // it would look like no part at all.
    if (k == U_array::KindNone) k = U_array::KindValues;
    kind = kind == U_array::KindNone || kind == k ? k : U_array::KindValues;
  }
  return kind;
}

// Copies the part's elements into the typed slots from index at on.
void copyTyped(U_array* out, const U_array& part, uint32_t at) {
  // Needs out to have reserved typed slots of the kind concatKind chose. Source slots go through
  // slotOf, while the target is freshly made and filled from slot 0.
  for (uint32_t i = 0; i < part.length(); ++i) {
    uint32_t from = part.slotOf(i), to = at + i;
    switch (part.kind()) {
      case U_array::KindText: out->intSlots()[to] = part.textSlots()[from]; break;
      case U_array::KindInts: out->intSlots()[to] = part.intSlots()[from]; break;
      case U_array::KindReals: out->doubleSlots()[to] = part.doubleSlots()[from]; break;
      case U_array::KindPointers: out->pointerSlots()[to] = part.pointerSlots()[from]; break;
      case U_array::KindBytes: out->byteSlots()[to] = part.byteSlots()[from]; break;
      default: break;
    }
  }
}

}  // namespace

U_array* U_array::newConcatArrays() const {
  if (length_ == 0) return new U_array;
  // Other storage kinds can't hold arrays, so there is nothing to join and the answer is null, as
  // it is when any element is not an array.
  if (kind_ != KindValues) return nullptr;
  for (uint32_t i = 0; i < length_; ++i)
    if (!arrayAtIndexZ(i)) return nullptr;
  uint64_t total = 0;
  Kind kind = concatKind(*this, &total);
  // The sum is kept in 64 bits and checked here, because the cast for reserve below would drop its
  // upper half.
  if (total > UINT32_MAX)
    U::refuseStorage(__FILE__, __LINE__, u"U_array: a concatenation of more than 2^32 - 1 elements: ", double(total));
  // Held while it fills, so that a refused reserve frees it.
  U_val hold(false, new U_array);
  U_array* out = hold.u_.array;
  if (total > 0) {
    // The kind comes before reserve, because copyTyped writes straight into the typed slots and
    // relies on their being there.
    out->kind_ = kind;
    out->reserve(static_cast<uint32_t>(total));
  }
  uint32_t at = 0;
  for (uint32_t i = 0; i < length_; ++i) {
    const U_array& part = *arrayAtIndexZ(i);
    if (part.length_ == 0) continue;
    // push raises the length itself; the typed branch bypasses it and so has to set length_ by
    // hand.
    if (kind == KindValues) {
      for (uint32_t j = 0; j < part.length_; ++j) out->push(part.valAtIndex(j));
    } else {
      copyTyped(out, part, at);
      out->length_ = at + part.length_;
    }
    at += part.length_;
  }
  out->retain();  // the caller's reference; the holder's goes on return
  return out;
}

// ---- Filtering and grouping ----------------------------------------------------------

U_array* U_array::newFilter(U_testerApi* tester) const {
  U_array* out = new U_array;
  for (uint32_t i = 0; i < length_; ++i) {
    U_val v = valAtIndex(i);
    if (tester->test(v)) out->push(v);
  }
  return out;
}

namespace {

U_val valueAtKey(const U_map* m, const U_mapKey& key) {
  const U_mapSlot* s = m->findSlot(key);
  return s ? s->value : U_val();
}

}  // namespace

// Three maps with the values 1, 2 and 1 at the key give two groups, the first and third map
// together and the second alone. A key that can't be a map key gives null; elements that are not
// maps are passed over.
U_array* U_array::newGroupMaps(const U_val& key, bool sortByValue) const {
  U_mapKey k;
  if (!U_mapKey::fromVal(key, &k)) return nullptr;
  U_val groups(false, new U_map);
  U_val leftovers(false, new U_array);
  for (uint32_t i = 0; kind_ == KindValues && i < length_; ++i) {
    U_map* m = mapAtIndexZ(i);
    if (!m) continue;
    U_val v = valueAtKey(m, k);
    U_mapKey groupKey;
    // A value that can't serve as a map key can't name a group, so its map is collected apart.
    if (!U_mapKey::fromVal(v, &groupKey)) {
      leftovers.u_.array->pushMap(m);
      continue;
    }
    U_mapSlot* group = groups.u_.map->findSlot(groupKey);
    if (!group) {
      groups.u_.map->setAtKey(v, U_val(false, new U_array));
      // The earlier lookup gave null, so the group just added has to be looked up again.
      group = groups.u_.map->findSlot(groupKey);
    }
    group->value.u_.array->pushMap(m);
  }
  U_array* out = newFromMapValues(groups.u_.map);
  if (sortByValue) {
    // Keys and groups come from two walks over the same unchanged map, so the key at i belongs to
    // the group at i, and sorting by the keys puts the groups in order.
    U_val keys(false, newFromMapKeys(groups.u_.map));
    out->sortByIndexes(keys.u_.array);  // refuses mixed kinds and pointers
  }
  // Added after the sort, since the leftovers have no key: they stay last and do not upset the
  // pairing of keys and groups.
  if (leftovers.u_.array->length() > 0) out->push(leftovers);
  return out;
}

U_array* U_array::newFromMapKeys(const U_map* map) {
  // No map gives null, while an empty map gives an empty array.
  if (!map) return nullptr;
  U_array* out = new U_array;
  for (U_mapIterator it = map->begin(); !it.atEnd(); it.next()) out->push(it.getKey());
  return out;
}

U_array* U_array::newFromMapValues(const U_map* map) {
  if (!map) return nullptr;
  U_array* out = new U_array;
  for (U_mapIterator it = map->begin(); !it.atEnd(); it.next()) out->push(it.getValue());
  return out;
}

// ---- Joining printed elements -----------------------------------------------------------

namespace {

U_array* joinPrinted(const U_array& a, const char16_t* separator, bool displayForm, bool abbreviate, bool handles,
                     bool pretty) {
  U_writer out(displayForm, abbreviate, handles, pretty);
  for (uint32_t i = 0; i < a.length(); ++i) {
    // A printer per element: labels for repeated maps and arrays count
    // within one element only.
    U_writer element(displayForm, abbreviate, handles, pretty);
    element.print(a.valAtIndex(i));
    out.appendWcs(element.stringBuffer());
    // Separators go between elements only: three elements get two, and an empty array gives an
    // empty text.
    if (i + 1 < a.length()) out.appendWcs(separator);
  }
  return out.newText();
}

}  // namespace

U_array* U_array::newJoinPrintify(const char16_t* separator, bool abbreviate, bool handles, bool pretty) const {
  return joinPrinted(*this, separator, true, abbreviate, handles, pretty);
}

U_array* U_array::newJoinPrintifyQuote(const char16_t* separator, bool abbreviate, bool pretty) const {
  // Differs from newJoinPrintify in turning the display form off and fixing handles at false.
  return joinPrinted(*this, separator, false, abbreviate, false, pretty);
}
