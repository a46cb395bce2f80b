// Quoting, construction and value access: the quote forms (also the names
// the reader's backquote and accessor forms call), valueAt, and the array and
// map constructors. Maps built from script values never take the keys that
// make a map stand for a native object.
#include "u/script/u_evaluator_builtins.h"
#include "u/script/u_evaluator_heads.h"
#include "u/script/u_evaluator_maps.h"
#include "u/value/u_object_api.h"

using namespace U_builtins;

void U_builtins::quote(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 0) return ev->setValue(U_val());
  ev->setValue(argAt(args, 0));
}

void U_builtins::valueAt(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() != 2) {
    ev->raise(U_val(args), u"Wrong number of args to array or map reference.");
    return;
  }
  const U_val& container = argAt(args, 0);
  const U_val& key = argAt(args, 1);
  if (container.isArray()) {
    int index;
    if (key.intPermissive(&index) != Ok) {
      ev->raise(U_val(args), u"Bad index in array reference.");
      return;
    }
    U_array* a = container.u_.array;
    // An element of value storage is read in place (args holds the array).
    if (a->kind() == U_array::KindValues && index >= 0 && uint32_t(index) < a->length())
      return U_evaluatorMaps::assignCopy(ev->value_, argAt(a, static_cast<uint32_t>(index)));
    ev->setValue(index < 0 ? U_val() : a->valAtIndex(static_cast<uint32_t>(index)));
    return;
  }
  if (container.isMap()) {
    const U_map* m = container.u_.map;
    const U_mapSlot* slot;
    if (key.isSymbol() && key.u_.sym) {
      // A column of a row, as a rule: one pass over a small map's slots.
      slot = U_evaluatorMaps::findSymbol(m, key.u_.sym);
    } else if (key.isInt()) {
      slot = m->findSlot(U_mapKey(key.u_.i));
    } else {
      U_mapKey k;
      if (!U_mapKey::fromVal(key, &k)) {
        ev->raise(U_val(args), u"Bad key in map reference.");
        return;
      }
      slot = m->findSlot(k);
    }
    if (slot) return U_evaluatorMaps::assignCopy(ev->value_, slot->value);
    ev->setValue(U_val());
    return;
  }
  ev->raise(U_val(args), u"Reference to datum that is not an array or map.");
}

void U_builtins::array(U_array* args, const U_val&, U_evaluator* ev) {
  // Arguments in value storage are the array: the list itself is answered,
  // laid out as a copy of it would be. The evaluator lets go of a list that
  // is still held after the call and takes a new one for the next.
  if (args->length() > 0 && args->kind() == U_array::KindValues) return ev->setValue(U_val(args));
  U_val result(false, new U_array);
  for (uint32_t i = 0; i < args->length(); ++i) result.u_.array->push(argAt(args, i));
  ev->setValue(result);
}

// An array argument is spliced in (a text gives its code units, its
// terminating 0 included); any other argument is one element.
void U_builtins::concat(U_array* args, const U_val&, U_evaluator* ev) {
  U_val result(false, new U_array);
  U_array* out = result.u_.array;
  // The result is made once and rarely grows afterwards: its buffer is sized
  // to the elements rather than to the growth room of pushes (a short result
  // would otherwise take a block of several times its size).
  uint64_t total = 0;
  for (uint32_t i = 0; i < args->length(); ++i) {
    const U_val& a = argAt(args, i);
    total += a.isArray() ? a.u_.array->length() : 1;
  }
  if (total > 0 && total <= (uint64_t(1) << 31)) {
    out->toValueStorage();
    out->reserve(static_cast<uint32_t>(total));
  }
  for (uint32_t i = 0; i < args->length(); ++i) {
    const U_val& a = argAt(args, i);
    if (a.isArray()) {
      U_array* part = a.u_.array;
      for (uint32_t j = 0; j < part->length(); ++j) out->push(part->elementAsValue(j));
    } else {
      out->push(a);
    }
  }
  ev->setValue(result);
}

namespace {

// Ok and the key when v is a [key value] pair a script may store.
bool pairOf(const U_val& v, U_val* key, U_val* value) {
  if (!isApplication(v) || v.u_.array->length() != 2) return false;
  if (!scriptMapKey(v.u_.array->elementAsValue(0), key)) return false;
  *value = v.u_.array->elementAsValue(1);
  return true;
}

// Whether a non-null symbol key is one that object maps reserve. Their names
// all begin "u_object" (U::isReservedObjectKey), so a first unit other than
// 'u', as almost every key has, settles it without the call.
inline bool isReservedSymbolKey(const U_val& key) {
  return key.u_.sym->name_[0] == u'u' && U::isReservedObjectKey(key);
}

// The key of a pair in value storage whose key is an int or a symbol a
// script may store; null for any other pair.
inline const U_val* simplePairKey(const U_val& pair) {
  if (!pair.isArray() || pair.u_.array->kind() != U_array::KindValues || pair.u_.array->length() != 2) return nullptr;
  const U_val& key = argAt(pair.u_.array, 0);
  if (key.isInt()) return &key;
  return key.isSymbol() && key.u_.sym && !isReservedSymbolKey(key) ? &key : nullptr;
}

// That key as the map searches for it.
U_mapKey mapKeyOf(const U_val& key) {
  return key.isInt() ? U_mapKey(key.u_.i) : U_mapKey(static_cast<const U_symbol*>(key.u_.sym));
}

// A row of a few simple pairs with distinct keys (the common map literal)
// goes straight into the new map's inline slots in argument order, as
// storing them one by one would leave them. False, with nothing stored,
// for any other argument list.
bool appendDistinctPairs(U_array* args, U_map* m) {
  const uint32_t n = args->length();
  if (n == 0 || n > U_map::kInlineSlots || m->length() != 0) return false;
  U_mapKey keys[U_map::kInlineSlots];
  for (uint32_t i = 0; i < n; ++i) {
    const U_val* key = simplePairKey(argAt(args, i));
    if (!key) return false;
    keys[i] = mapKeyOf(*key);
    for (uint32_t j = 0; j < i; ++j)
      if (keys[j].kind == keys[i].kind && keys[j].bits == keys[i].bits) return false;
  }
  // Valid, distinct keys in an empty node with room for all of them.
  for (uint32_t i = 0; i < n; ++i) m->inlineNode_.appendInRoom(keys[i], argAt(argAt(args, i).u_.array, 1));
  m->count_ = n;
  return true;
}

}  // namespace

namespace {

// The n keys as simplePairKey takes them, distinct and few, with their
// values in order into the inline slots of a new map, as appending them one
// by one (appendInRoom) would leave them: the slots, the key bits, the
// same-kind flag and the counts written once. False, with nothing written,
// for any other keys.
bool fillDistinctRow(U_map* m, const U_val* keys, const U_val* values, uint32_t n) {
  if (n == 0 || n > U_map::kInlineSlots) return false;
  uint32_t kinds[U_map::kInlineSlots];
  uint64_t bits[U_map::kInlineSlots];
  for (uint32_t i = 0; i < n; ++i) {
    const U_val& key = keys[i];
    if (key.tag_ == U_val::TagInt) {
      kinds[i] = U_mapKey::KindInt;
      bits[i] = static_cast<uint32_t>(key.u_.i);
    } else if (key.tag_ == U_val::TagSymbol && key.u_.sym && !isReservedSymbolKey(key)) {
      kinds[i] = U_mapKey::KindSymbol;
      bits[i] = reinterpret_cast<uintptr_t>(key.u_.sym);
    } else {
      return false;
    }
    for (uint32_t j = 0; j < i; ++j)
      if (bits[j] == bits[i] && kinds[j] == kinds[i]) return false;
  }
  U_mapNode& node = m->inlineNode_;
  uint32_t keyBits = 0;
  bool sameKind = true;
  for (uint32_t i = 0; i < n; ++i) {
    new (&node.slots_[i]) U_mapSlot{values[i], bits[i], kinds[i] << U_mapSlot::kLinkBits};
    keyBits |= U_mapNode::keyBit(bits[i]);
    sameKind = sameKind && kinds[i] == kinds[0];
  }
  node.keyBits_ |= keyBits;
  if (!sameKind) node.flags_ &= ~U_mapNode::kSameKeyKind;
  node.used_ = static_cast<uint16_t>(n);
  U_map::numSlotsUsed += n;
  m->count_ = n;
  return true;
}

}  // namespace

bool U_builtins::mapOfPairs(const U_val* keys, const U_val* values, uint32_t n, U_val* out) {
  U_val result(false, new U_map);
  U_map* m = result.u_.map;
  if (!fillDistinctRow(m, keys, values, n)) {
    // map's own loop over pairs of two values.
    for (uint32_t i = 0; i < n; ++i) {
      const U_val& key = keys[i];
      if (key.isInt()) {
        m->setAtKey(key.u_.i, values[i]);
      } else if (key.isSymbol() && key.u_.sym && !isReservedSymbolKey(key)) {
        m->setAtKey(key.u_.sym, values[i]);
      } else {
        U_val k;
        if (!scriptMapKey(key, &k)) return false;
        m->setAtKey(k, values[i]);
      }
    }
  }
  *out = std::move(result);
  return true;
}

void U_builtins::map(U_array* args, const U_val&, U_evaluator* ev) {
  U_val result(false, new U_map);
  if (appendDistinctPairs(args, result.u_.map)) return ev->setValue(result);
  for (uint32_t i = 0; i < args->length(); ++i) {
    const U_val& pair = argAt(args, i);
    // The common pair, a symbol or int key and a value in value storage, is
    // stored from where it lies.
    if (const U_val* key = simplePairKey(pair)) {
      const U_val& value = argAt(pair.u_.array, 1);
      if (key->isInt()) {
        result.u_.map->setAtKey(key->u_.i, value);
      } else {
        result.u_.map->setAtKey(key->u_.sym, value);
      }
      continue;
    }
    U_val key, value;
    if (!pairOf(pair, &key, &value)) {
      ev->raise(U_val(args), u"Wrong format of map properties.");
      return;
    }
    result.u_.map->setAtKey(key, value);
  }
  ev->setValue(result);
}

// Every pair of an argument is checked before any of it is stored.
void U_builtins::mapFromArray(U_array* args, const U_val&, U_evaluator* ev) {
  U_val result(false, new U_map);
  for (uint32_t i = 0; i < args->length(); ++i) {
    const U_val& pairs = argAt(args, i);
    bool ok = isApplication(pairs);
    for (uint32_t j = 0; ok && j < pairs.u_.array->length(); ++j) {
      U_val key, value;
      ok = pairOf(pairs.u_.array->elementAsValue(j), &key, &value);
    }
    if (!ok) {
      ev->raise(U_val(args), u"Wrong format of map properties.");
      return;
    }
    for (uint32_t j = 0; j < pairs.u_.array->length(); ++j) {
      U_val key, value;
      pairOf(pairs.u_.array->elementAsValue(j), &key, &value);
      result.u_.map->setAtKey(key, value);
    }
  }
  ev->setValue(result);
}
