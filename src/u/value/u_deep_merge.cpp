// Deep merges of maps and in-place substitution of leaf values. Both change
// the maps and arrays they are given, so both refuse a structure that
// contains itself before changing anything; entries under the reserved object
// keys are never merged into or substituted.
#include <utility>
#include <vector>

#include "u/value/u_deep_walk.h"
#include "u/value/u_object_api.h"

namespace {

using Entries = std::vector<std::pair<U_val, U_val>>;

// The entries as they are now: storing into a map that is also being read
// (a map merged into itself or into a map inside it) cannot disturb the walk.
Entries entriesOf(const U_map* m) {
  Entries entries;
  entries.reserve(m->length());
  for (U_mapIterator it = m->begin(); !it.atEnd(); it.next()) entries.emplace_back(it.getKey(), it.getValue());
  return entries;
}

const U_val* valueAt(const U_map* m, const U_val& key) {
  U_mapKey k;
  if (!U_mapKey::fromVal(key, &k)) return nullptr;
  const U_mapSlot* slot = m->findSlot(k);
  return slot ? &slot->value : nullptr;
}

class Merger {
 public:
  Merger() : copier_(path_, false, 0) {}
  int merge(U_map* destination, const U_map* source);

 private:
  int mergeEntry(U_map* destination, const U_val& key, const U_val& value);

  U_deep::Path path_;
  U_deep::Copier copier_;
};

int Merger::merge(U_map* destination, const U_map* source) {
  if (!path_.enter(source)) return 1;
  int status = Ok;
  for (const auto& [key, value] : entriesOf(source)) {
    if (value.isUndefined() || U::isReservedObjectKey(key)) continue;
    if ((status = mergeEntry(destination, key, value)) != Ok) break;
  }
  path_.leave(source);
  return status;
}

// A map meets a map: merged in place, so every holder of the destination's
// map sees it. Anything else replaces the destination's value by a copy.
int Merger::mergeEntry(U_map* destination, const U_val& key, const U_val& value) {
  if (value.isMap()) {
    const U_val* existing = valueAt(destination, key);
    if (existing && existing->isMap()) {
      U_val held(*existing);  // alive while merged into, whatever happens to the entry
      return merge(held.u_.map, value.u_.map);
    }
  }
  U_val copy;
  if (copier_.copyValue(value, &copy) != Ok) return 1;
  destination->setAtKey(key, copy);
  return Ok;
}

class Substituter {
 public:
  explicit Substituter(const U_map* substitutions) : substitutions_(substitutions) {}
  int inMap(U_map* m);
  int inArray(U_array* a);
  // True and the value at the leaf in the substitutions when it is a key
  // there; a substitute is not itself looked up again.
  bool substitute(const U_val& leaf, U_val* out) const;

 private:
  int inValue(const U_val& v);

  const U_map* substitutions_;
  U_deep::Path path_;
};

bool Substituter::substitute(const U_val& leaf, U_val* out) const {
  const U_val* found = substitutions_ ? valueAt(substitutions_, leaf) : nullptr;
  if (!found) return false;
  *out = *found;
  return true;
}

int Substituter::inValue(const U_val& v) { return v.isMap() ? inMap(v.u_.map) : inArray(v.u_.array); }

int Substituter::inMap(U_map* m) {
  if (!path_.enter(m)) return 1;
  int status = Ok;
  for (U_mapIterator it = m->begin(); !it.atEnd() && status == Ok; it.next()) {
    if (U::isReservedObjectKey(it.getKey())) continue;
    U_val v = it.getValue(), replacement;
    if (v.isMap() || v.isArray()) {
      status = inValue(v);
    } else if (substitute(v, &replacement)) {
      it.setValue(replacement);
    }
  }
  path_.leave(m);
  return status;
}

// Only value arrays hold values to substitute.
int Substituter::inArray(U_array* a) {
  if (a->kind() != U_array::KindValues) return Ok;
  if (!path_.enter(a)) return 1;
  int status = Ok;
  uint32_t n = a->length();
  for (uint32_t i = 0; i < n && status == Ok; ++i) {
    U_val e = a->valAtIndex(i), replacement;
    if (e.isMap() || e.isArray()) {
      status = inValue(e);
    } else if (substitute(e, &replacement)) {
      a->setAtIndex(i, replacement);
    }
  }
  path_.leave(a);
  return status;
}

}  // namespace

// ---- Merging ----------------------------------------------------------------------------

int U_map::mergeDeep(const U_map* other) {
  if (!other || U_deep::checkWalkable(U_val(const_cast<U_map*>(other))) != Ok) return 1;
  Merger merger;
  return merger.merge(this, other);
}

int U_val::mergeDeep(const U_val& other) {
  if (!isMap() || !other.isMap()) return 1;
  return u_.map->mergeDeep(other.u_.map);
}

// ---- Substituting ------------------------------------------------------------------------

int U_map::applySubstitutionsDeep(const U_map* substitutions) {
  if (U_deep::checkWalkable(U_val(this)) != Ok) return 1;
  Substituter substituter(substitutions);
  return substituter.inMap(this);
}

int U_deep::substituteInArray(U_array* a, const U_map* substitutions) {
  Substituter substituter(substitutions);
  return substituter.inArray(a);
}

int U_val::applySubstitutionsDeep(const U_val& input, const U_map* substitutions, U_val* out) {
  U_val held(input);  // out may be input itself
  int status = Ok;
  if (held.isMap()) {
    status = held.u_.map->applySubstitutionsDeep(substitutions);
  } else if (held.isArray()) {
    status = held.u_.array->applySubstitutionsDeep(substitutions);
  } else {
    U_val replacement;
    if (Substituter(substitutions).substitute(held, &replacement)) held = std::move(replacement);
  }
  *out = std::move(held);
  return status;
}
