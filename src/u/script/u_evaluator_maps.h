// Reads of the small maps the evaluator works on all the time: function maps
// and environments. Such maps keep their few entries in the map's inline
// node, so one pass over it finds every key wanted; maps in the bucket phase
// go through the map's own search.
#pragma once

#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_val.h"

namespace U_evaluatorMaps {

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

// A missing or non-boolean U_funcEvalArgs counts as true.
inline bool evaluatesArguments(const FunctionSlots& f) {
  return !(f.evalArgs && f.evalArgs->value.isBool() && !f.evalArgs->value.u_.b);
}

inline U_val configOf(const FunctionSlots& f) { return f.config ? f.config->value : U_val(); }

inline void* pointerOf(const FunctionSlots& f) {
  return f.pointer && f.pointer->value.isPointer() ? f.pointer->value.u_.ptr : nullptr;
}

}  // namespace U_evaluatorMaps
