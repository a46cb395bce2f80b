// Reads of the small maps the evaluator works on all the time: function maps
// and environments. Such maps keep their few entries in the map's inline
// node, so one pass over it finds every key wanted; maps in the bucket phase
// go through the map's own search.
#pragma once

#include <new>

#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_val.h"

namespace U_evaluatorMaps {

// Assignment of values on the machine's hot paths, inline: a count more for
// a map or an array, a plain copy of anything without one. (A copy into a
// slot that holds nothing is U_val's copy constructor, inline too.)
[[gnu::always_inline]] inline void assignCopy(U_val& to, const U_val& v) {
  // Neither holds anything with a count (ints, reals, symbols, texts...):
  // the copy is the payload and the tag, with one test for both.
  if ((((uint32_t(1) << v.tag_) | (uint32_t(1) << to.tag_)) & U_val::kCountedTags) == 0) {
    to.u_ = v.u_;
    to.tag_ = v.tag_;
    return;
  }
  if (v.tag_ == U_val::TagSharedPtr || to.tag_ == U_val::TagSharedPtr) {
    to = v;
    return;
  }
  if (v.tag_ == U_val::TagMap) ++v.u_.map->refCount_;
  if (v.tag_ == U_val::TagArray) v.u_.array->retain();
  // The old contents go after the new ones are in (see U_val::operator=);
  // only a map or an array has a count to give back.
  const U_val::Payload old = to.u_;
  const int32_t oldTag = to.tag_;
  to.u_ = v.u_;
  to.tag_ = v.tag_;
  if (oldTag == U_val::TagMap) {
    U_map::release(old.map);
  } else if (oldTag == U_val::TagArray) {
    U_array::release(old.array);
  }
}

inline uint64_t symbolBits(const U_symbol* s) { return reinterpret_cast<uintptr_t>(s); }

inline bool isSymbolSlot(const U_mapSlot& slot, uint64_t bits) {
  return slot.key == bits && slot.kind() == U_mapKey::KindSymbol;
}

inline const U_mapSlot* findSymbol(const U_map* m, const U_symbol* s) {
  if (m->numBuckets_ != 0) return m->findSlot(U_mapKey(s));
  uint64_t bits = symbolBits(s);
  const U_mapNode& node = m->inlineNode_;
  for (uint32_t i = 0; i < node.used_; ++i)
    if (isSymbolSlot(node.slots_[i], bits)) return &node.slots_[i];
  return nullptr;
}

// The entries of a function map the machine reads on every call.
struct FunctionSlots {
  const U_mapSlot* pointer = nullptr;
  const U_mapSlot* evalArgs = nullptr;
  const U_mapSlot* config = nullptr;
};

// The slot at index i when it holds the symbol key, else null. Keys are
// unique in a map and entries never move, so a hit is the key's only slot.
inline const U_mapSlot* slotIfAt(const U_mapNode& node, uint32_t i, uint64_t bits) {
  return i < node.used_ && isSymbolSlot(node.slots_[i], bits) ? &node.slots_[i] : nullptr;
}

// The three keys' bits, filled in by the first search (until then they
// match no key, so that search is the one made).
struct FunctionKeyBits {
  uint64_t pointer = 0;
  uint64_t evalArgs = 0;
  uint64_t config = 0;
};
inline constinit FunctionKeyBits functionKeyBits{};

inline FunctionSlots functionSlots(const U_map* f) {
  FunctionSlots out;
  if (f->numBuckets_ == 0) {
    // The maps the program makes (built-ins and closures) hold the three keys
    // at these places; a map a script built or changed is searched instead.
    const U_mapNode& node = f->inlineNode_;
    const FunctionKeyBits& keys = functionKeyBits;
    uint64_t pointer = keys.pointer;
    uint64_t evalArgs = keys.evalArgs;
    uint64_t config = keys.config;
    out.pointer = slotIfAt(node, 1, pointer);
    out.evalArgs = slotIfAt(node, 0, evalArgs);
    if (!out.evalArgs) out.evalArgs = slotIfAt(node, 2, evalArgs);
    out.config = slotIfAt(node, 3, config);
    if (!out.config) out.config = slotIfAt(node, 4, config);
    if (out.pointer && out.evalArgs && out.config) return out;
    out = FunctionSlots();
  }
  if (f->numBuckets_ != 0) {
    out.pointer = f->findSlot(U_mapKey(static_cast<const U_symbol*>(ES::U_funcPointer.get())));
    out.evalArgs = f->findSlot(U_mapKey(static_cast<const U_symbol*>(ES::U_funcEvalArgs.get())));
    out.config = f->findSlot(U_mapKey(static_cast<const U_symbol*>(ES::U_funcConfig.get())));
    return out;
  }
  uint64_t pointer = symbolBits(ES::U_funcPointer.get());
  uint64_t evalArgs = symbolBits(ES::U_funcEvalArgs.get());
  uint64_t config = symbolBits(ES::U_funcConfig.get());
  functionKeyBits = FunctionKeyBits{pointer, evalArgs, config};
  const U_mapNode& node = f->inlineNode_;
  for (uint32_t i = 0; i < node.used_; ++i) {
    const U_mapSlot& s = node.slots_[i];
    if (s.kind() != U_mapKey::KindSymbol) continue;
    if (s.key == pointer) out.pointer = &s;
    if (s.key == evalArgs) out.evalArgs = &s;
    if (s.key == config) out.config = &s;
  }
  return out;
}

// Element 0's slot of an array of values whose elements lie one after
// another (as in every form the reader makes), else null: element i is then
// the slot i places further.
[[gnu::always_inline]] inline const U_val* contiguousValues(const U_array* a) {
  uint32_t start = a->slotOf(0);
  return start + a->length() <= a->physicalLength() ? a->valueSlots() + start : nullptr;
}

// ---- Bindings -----------------------------------------------------------------

// Far beyond any lexical nesting a program writes: scripts can rebind
// U_parentEnv like any variable, so every walk up a chain is bounded and a
// chain that runs in a circle ends as if the symbol were unbound.
constexpr uint32_t kMaxChainLength = 100000;

// The parent key's bits, filled in at the first use.
inline constinit uint64_t parentKeyBitsMemo = 0;
inline uint64_t parentKeyBits() {
  uint64_t bits = parentKeyBitsMemo;
  if (bits == 0) bits = parentKeyBitsMemo = symbolBits(ES::U_parentEnv.get());
  return bits;
}

// The parent of an environment: the machine's own hold it in their first
// slot (U_mapNode::kParentFirst); any other is searched.
[[gnu::always_inline]] inline U_map* parentOf(const U_map* env) {
  const U_mapNode& node = env->inlineNode_;
  const U_mapSlot* p = env->numBuckets_ == 0 && (node.flags_ & U_mapNode::kParentFirst)
                           ? &node.slots_[0]
                           : findSymbol(env, ES::U_parentEnv.get());
  return p && p->value.isMap() ? p->value.u_.map : nullptr;
}

// Makes parent the link onward of a new environment (one with no entries):
// the parent key in the first slot of its inline room, as an append of the
// key would put it, and the environment flagged kParentFirst.
[[gnu::always_inline]] inline void placeParentFirst(U_map* env, U_map* parent) {
  U_mapNode& node = env->inlineNode_;
  const uint64_t key = parentKeyBits();
  U_mapSlot* slot = new (&node.slots_[0]) U_mapSlot;
  slot->key = key;
  slot->kindAndLink = uint32_t(U_mapKey::KindSymbol) << U_mapSlot::kLinkBits;
  slot->value.u_.map = parent;
  slot->value.tag_ = U_val::TagMap;
  ++parent->refCount_;
  node.keyBits_ = U_mapNode::keyBit(key);
  node.flags_ |= U_mapNode::kParentFirst;
  node.used_ = 1;
  ++U_map::numSlotsUsed;
  env->count_ = 1;
}

// Adds a symbol key the node does not hold yet: the caller knows the key is
// new and not null, and that the node has fewer than U_mapNode::kNumSlots
// entries.
[[gnu::always_inline]] inline void appendNewSymbol(U_mapNode& node, const U_symbol* key, const U_val& value) {
  if (node.used_ == node.capacity_) {
    node.appendAtKey(U_mapKey(key), value);
  } else {
    node.appendInRoom(U_mapKey(key), value);
  }
}

// Slots found in environments in the bucket phase (the global one). Slots of
// such a map stay where they are until its buckets change, and a map whose
// slots are remembered is marked so (U_map::rememberSlots) that its changes
// change U_map::rememberedLayoutEpoch; a key once stored keeps its slot, so
// a remembered slot is the one a search would find. A key found missing
// stays missing while the map's count of keys is the same (keys are never
// removed). A marked map freed changes the epoch, and one made anew at the
// same address is not marked until it is searched, so a memory of another
// map is never taken for its.
// Each symbol remembers its own last search (U_symbol::bucketSearch_), the
// parent key's included (which the global environment lacks).
[[gnu::noinline]] inline const U_mapSlot* searchInBuckets(const U_map* m, const U_symbol* symbol) {
  const U_mapSlot* s = m->findSlot(U_mapKey(symbol));
  m->rememberSlots();
  symbol->bucketSearch_ = U_symbol::BucketSearch{m, s, U_map::rememberedLayoutEpoch, m->count_};
  return s;
}

[[gnu::always_inline]] inline const U_mapSlot* findInBuckets(const U_map* m, const U_symbol* symbol) {
  const U_symbol::BucketSearch& e = symbol->bucketSearch_;
  if (e.map == m && e.epoch == U_map::rememberedLayoutEpoch && (e.slot || e.count == m->count_)) return e.slot;
  return searchInBuckets(m, symbol);
}

inline const U_mapSlot* findParentInBuckets(const U_map* m) { return findInBuckets(m, ES::U_parentEnv.get()); }

// The slot of the innermost binding of the symbol from env outward, or null:
// the walk for any chain. A small environment is read in one pass; one the
// machine made holds its parent in its first slot, so that the pass looks
// for the symbol alone.
[[gnu::noinline]] inline const U_mapSlot* findBindingFrom(const U_symbol* symbol, const U_map* env) {
  if (!symbol) return nullptr;
  const uint64_t key = symbolBits(symbol);
  const uint64_t parent = parentKeyBits();
  const uint32_t keyBit = uint32_t(1) << symbol->keyBitIndex_;
  constexpr uint32_t kSymbolKind = U_mapKey::KindSymbol;
  for (uint32_t depth = 0; env && depth < kMaxChainLength; ++depth) {
    const U_mapSlot* p = nullptr;
    if (env->numBuckets_ == 0) {
      const U_mapNode& node = env->inlineNode_;
      const U_mapSlot* s = node.slots_;
      const U_mapSlot* end = s + node.used_;
      if (!(node.keyBits_ & keyBit)) {
        // Not here: only the link onward, which the machine's environments
        // hold first.
        if (s != end && s->key == parent && s->kind() == kSymbolKind) {
          p = s;
        } else {
          for (; s != end; ++s)
            if (s->key == parent && s->kind() == kSymbolKind) p = s;
        }
      } else if (s != end && s->key == parent && key != parent && s->kind() == kSymbolKind) {
        p = s;
        for (++s; s != end; ++s)
          if (s->key == key && s->kind() == kSymbolKind) return s;
      } else {
        for (; s != end; ++s) {
          if (s->key == key) {
            if (s->kind() == kSymbolKind) return s;
          } else if (s->key == parent && s->kind() == kSymbolKind) {
            p = s;
          }
        }
      }
    } else {
      if (const U_mapSlot* s = findInBuckets(env, symbol)) return s;
      p = findParentInBuckets(env);
    }
    env = p && p->value.isMap() ? p->value.u_.map : nullptr;
  }
  return nullptr;
}

// Whether env is an environment as the machine makes it: its parent first
// (U_mapNode::kParentFirst), and so in the inline phase (a reset clears the
// flag).
[[gnu::always_inline]] inline bool isParentFirst(const U_map* env) {
  return env->inlineNode_.flags_ & U_mapNode::kParentFirst;
}

// One environment as the machine makes it (see isParentFirst): true with
// the symbol's slot in it in *found, else false with env set to the parent
// to go on with (null at the end of the chain).
[[gnu::always_inline]] inline bool stepThrough(const U_map*& env, const U_mapSlot*& found, uint64_t key,
                                               uint32_t keyBit) {
  const U_mapNode& node = env->inlineNode_;
  const U_mapSlot* s = node.slots_;
  if (node.keyBits_ & keyBit) {
    const U_mapSlot* end = s + node.used_;
    for (const U_mapSlot* f = s + 1; f != end; ++f) {
      if (f->key == key && f->kind() == U_mapKey::KindSymbol) {
        found = f;
        return true;
      }
    }
  }
  env = s->value.isMap() ? s->value.u_.map : nullptr;
  return false;
}

// The slot of the innermost binding of the symbol from env outward, or null,
// with the common steps in line: environments as the machine makes them
// (their parent first; a call's, as a rule), read one after another, then
// the global environment through its remembered slots. Any other map on the
// way goes on in the general walk, and so does a search for the parent key.
[[gnu::always_inline]] inline const U_mapSlot* findBinding(const U_symbol* symbol, const U_map* env) {
  if (!symbol || !env) return nullptr;
  // The parent key's bits as remembered, without filling them in: a map
  // flagged kParentFirst is made after they are, and until then no symbol's
  // bits are 0.
  const uint64_t key = symbolBits(symbol);
  if (key == parentKeyBitsMemo) return findBindingFrom(symbol, env);
  const uint32_t keyBit = uint32_t(1) << symbol->keyBitIndex_;
  const U_mapSlot* found = nullptr;
  // The first environment (a call's, as a rule) is read before the loop.
  if (isParentFirst(env)) {
    if (stepThrough(env, found, key, keyBit)) return found;
    if (!env) return nullptr;
    for (uint32_t depth = 1; isParentFirst(env); ++depth) {
      // A chain this long runs in a circle: the symbol is unbound.
      if (depth >= kMaxChainLength) return nullptr;
      if (stepThrough(env, found, key, keyBit)) return found;
      if (!env) return nullptr;
    }
  }
  if (env->numBuckets_ != 0) {
    if (const U_mapSlot* s = findInBuckets(env, symbol)) return s;
  }
  return findBindingFrom(symbol, env);
}

// A missing or non-boolean U_funcEvalArgs counts as true.
inline bool evaluatesArguments(const FunctionSlots& f) {
  return !(f.evalArgs && f.evalArgs->value.isBool() && !f.evalArgs->value.u_.b);
}

inline U_val configOf(const FunctionSlots& f) { return f.config ? f.config->value : U_val(); }

inline void* pointerOf(const FunctionSlots& f) {
  return f.pointer && f.pointer->value.isPointer() ? f.pointer->value.u_.ptr : nullptr;
}

}  // namespace U_evaluatorMaps
