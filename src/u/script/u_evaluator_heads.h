// What the machine reads of an application before it runs it: the value of a
// form that needs no frame, the head's function map decoded (through a memo
// of the maps called lately), and the integer operations and quote it
// computes without calling the built-in. Shared by the machine's source files.
#pragma once

#include <algorithm>

#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_builtins.h"
#include "u/script/u_evaluator_maps.h"

namespace U_builtins {
// What map gives for n [key value] pairs of two values each (as array makes
// them), into *out; false, *out untouched, where map raises "Wrong format of
// map properties." (a key a script may not store). u_evaluator_quote.cpp.
bool mapOfPairs(const U_val* keys, const U_val* values, uint32_t n, U_val* out);
}  // namespace U_builtins

namespace U_evaluatorHeads {

using namespace U_evaluatorMaps;

[[gnu::always_inline]] inline bool isApplicationArray(const U_array* a) {
  return a->kind() != U_array::KindText && a->kind() != U_array::KindBytes;
}

inline const U_val kUndefinedValue;

// Where the value of a form that needs no frame lies: a symbol's binding (a
// keyword is itself) or the form; null for an unbound symbol (undefined).
[[gnu::always_inline]] inline const U_val* immediateValue(const U_evaluator* ev, const U_val& form) {
  if (form.tag_ != U_val::TagSymbol || U::isKeyword(form.u_.sym)) return &form;
  const U_mapSlot* s = findBinding(form.u_.sym, ev->env_);
  return s ? &s->value : nullptr;
}

// That value into a slot that holds nothing.
[[gnu::always_inline]] inline void constructImmediate(const U_evaluator* ev, const U_val& form, U_val* slot) {
  if (const U_val* v = immediateValue(ev, form)) {
    new (slot) U_val(*v);
  } else {
    new (slot) U_val();
  }
}

// The same into the register.
[[gnu::always_inline]] inline void setImmediate(U_evaluator* ev, const U_val& form) {
  if (const U_val* v = immediateValue(ev, form)) {
    assignCopy(ev->value_, *v);
  } else {
    ev->value_ = U_val();
  }
}

[[gnu::always_inline]] inline bool needsFrames(const U_val& form) {
  return form.isArray() && isApplicationArray(form.u_.array);
}

inline constexpr uint8_t kPureNative = U::RoleNative | U::RolePure;

// A pure built-in that receives its argument forms (quoting) gets them as
// they are; any other gets their values.
inline bool isPure(const U_evaluator::Callee& c) { return (c.roles & kPureNative) == kPureNative; }

// The entries of the function maps called lately, decoded, by the map's
// address: where its three keys sit in its inline node, the function it held
// and that function's roles. A hit is taken only after the keys are found at
// those places again and the function slot still holds that very function,
// so neither a script editing the map (setf) nor another map made later at
// the same address can be given stale entries: what is read is the map's own
// slots, and the roles belong to the function pointer whatever map holds it.
struct CalleeMemo {
  const U_map* map;
  // The map's functionSerial when it has one: the keys are where they were
  // (see U_map::functionSerial), and only the function slot is read again.
  uint64_t serial;
  void* pointer;
  uint8_t pointerAt;
  uint8_t evalArgsAt;
  uint8_t configAt;
  uint8_t highestAt;
  uint8_t roles;
  uint8_t integerOperation;
};
// Two entries per set, the last one made first, so that two function maps
// called by turns do not keep putting each other out.
constexpr uint32_t kCalleeMemoBits = 8;
inline thread_local constinit CalleeMemo calleeMemo[1u << kCalleeMemoBits][2]{};

inline CalleeMemo* calleeMemoSetOf(const U_map* m) {
  return calleeMemo[(reinterpret_cast<uintptr_t>(m) * 0x9E3779B97F4A7C15ull) >> (64 - kCalleeMemoBits)];
}

inline void fillCallee(U_evaluator::Callee* out, void* pointer, uint8_t roles, uint8_t integerOperation,
                       const U_val& evalArgs, const U_val* config) {
  out->pointer = pointer;
  out->roles = roles;
  out->integerOperation = integerOperation;
  out->evalArgs = !(evalArgs.isBool() && !evalArgs.u_.b);
  out->config = config;
}

// The entry's decoding when it is the map's and still holds (see CalleeMemo).
[[gnu::always_inline]] inline bool decodeFromMemo(const CalleeMemo& e, const U_map* m, U_evaluator::Callee* out) {
  if (e.map != m || m->numBuckets_ != 0) return false;
  const U_mapNode& node = m->inlineNode_;
  const U_mapSlot* s = node.slots_;
  const FunctionKeyBits& keys = functionKeyBits;
  if ((e.serial != 0 && m->functionSerial() == e.serial) ||
      (e.highestAt < node.used_ && isSymbolSlot(s[e.pointerAt], keys.pointer) &&
       isSymbolSlot(s[e.evalArgsAt], keys.evalArgs) && isSymbolSlot(s[e.configAt], keys.config))) {
    const U_val& p = s[e.pointerAt].value;
    if (p.isPointer() && p.u_.ptr == e.pointer) {
      fillCallee(out, e.pointer, e.roles, e.integerOperation, s[e.evalArgsAt].value, &s[e.configAt].value);
      return true;
    }
  }
  return false;
}

// Where a decoding found a function map's three entries in its inline node
// (known false when it did not read them there).
struct FunctionPlaces {
  bool known = false;
  uint8_t pointerAt = 0;
  uint8_t evalArgsAt = 0;
  uint8_t configAt = 0;
};

[[gnu::always_inline]] inline FunctionPlaces decodeFunction(const U_map* m, U_evaluator::Callee* out) {
  CalleeMemo* set = calleeMemoSetOf(m);
  for (uint32_t k = 0; k < 2; ++k)
    if (decodeFromMemo(set[k], m, out))
      return FunctionPlaces{true, set[k].pointerAt, set[k].evalArgsAt, set[k].configAt};
  FunctionSlots fs = functionSlots(m);
  void* pointer = pointerOf(fs);
  uint8_t roles = U::nativeRoles(pointer);
  uint8_t integerOperation = pointer ? U::integerOperationOf(pointer) : U::IntegerNone;
  out->pointer = pointer;
  out->roles = roles;
  out->integerOperation = integerOperation;
  out->evalArgs = evaluatesArguments(fs);
  out->config = fs.config ? &fs.config->value : nullptr;
  if (pointer && fs.evalArgs && fs.config && m->numBuckets_ == 0) {
    const U_mapSlot* base = m->inlineNode_.slots_;
    ptrdiff_t highest = std::max({fs.pointer - base, fs.evalArgs - base, fs.config - base});
    auto at = [base](const U_mapSlot* slot) { return static_cast<uint8_t>(slot - base); };
    if (highest < m->inlineNode_.used_ && highest <= UINT8_MAX) {
      if (set[0].map != m) set[1] = set[0];
      set[0] = CalleeMemo{m,
                          m->functionSerial(),
                          pointer,
                          at(fs.pointer),
                          at(fs.evalArgs),
                          at(fs.config),
                          static_cast<uint8_t>(highest),
                          roles,
                          integerOperation};
      return FunctionPlaces{true, at(fs.pointer), at(fs.evalArgs), at(fs.config)};
    }
  }
  return FunctionPlaces{};
}

// ---- Heads bound where the chain of environments ends ---------------------------
//
// A head like + or a program's own function is bound in the global
// environment, which is in the bucket phase, and read there on nearly every
// application. Its slot and the decoding of the function map the slot holds
// are kept together in one entry per symbol, so that one read gives both.
// The slot is taken as findRemembered takes it (the environment's buckets as
// they were: U_map::rememberedLayoutEpoch; a key once stored keeps its slot); the
// decoding only while the slot holds a map with the same functionSerial (no
// other map of the process has it, so a map made later at the same address is
// never taken for it; its keys stay where they were read) whose function slot
// still holds the same function. What a script may change (the slot's value
// by setq, the map's entries by setf) is read again each time.
struct HeadMemo {
  const U_symbol* symbol;
  const U_map* env;
  const U_mapSlot* slot;
  uint64_t serial;
  void* pointer;
  uint32_t epoch;
  uint8_t pointerAt;
  uint8_t evalArgsAt;
  uint8_t configAt;
  uint8_t roles;
  uint8_t integerOperation;
};
constexpr uint32_t kHeadMemoSize = 256;
inline thread_local constinit HeadMemo headMemo[kHeadMemoSize]{};

// The read when the entry does not hold: the binding as findBinding finds it
// from env (in the bucket phase), the function map it holds decoded, and the
// entry made again when the binding is env's own and the map has a serial.
[[gnu::noinline]] inline const U_val* resolveHeadAfresh(const U_symbol* symbol, const U_map* env,
                                                        U_evaluator::Callee* out, HeadMemo& e) {
  const U_mapSlot* own = findInBuckets(env, symbol);
  const U_mapSlot* s = own ? own : findBinding(symbol, env);
  if (!s) return nullptr;
  const U_val& v = s->value;
  if (!v.isMap()) return &v;
  const U_map* m = v.u_.map;
  FunctionPlaces at = decodeFunction(m, out);
  if (own && at.known && m->functionSerial() != 0 && m->numBuckets_ == 0 && out->pointer) {
    e = HeadMemo{symbol,
                 env,
                 own,
                 m->functionSerial(),
                 out->pointer,
                 U_map::rememberedLayoutEpoch,
                 at.pointerAt,
                 at.evalArgsAt,
                 at.configAt,
                 out->roles,
                 out->integerOperation};
  }
  return &v;
}

// Far beyond the nesting of any program's environments: the reads of heads
// walk the machine's environments this far at most, and leave a longer
// chain (a circle, say) to findBinding.
constexpr uint32_t kMaxChainRead = 64;

// A symbol head's binding in env (in the bucket phase) as findBinding finds
// it from there, with the function map it holds decoded into *out: from the
// symbol's entry when it holds for env (see HeadMemo), else read afresh.
[[gnu::always_inline]] inline const U_val* resolveHeadInBuckets(const U_symbol* symbol, const U_map* at,
                                                                U_evaluator::Callee* out) {
  HeadMemo& e = headMemo[symbol->hash_ & (kHeadMemoSize - 1)];
  if (e.symbol == symbol && e.env == at && e.epoch == U_map::rememberedLayoutEpoch) {
    const U_val& v = e.slot->value;
    if (v.tag_ == U_val::TagMap) {
      const U_map* m = v.u_.map;
      // The same map as when the entry was made (no other has its serial),
      // which had its small node then: going to buckets changes the epoch,
      // so it has it still.
      if (m->functionSerial() == e.serial) {
        const U_mapSlot* slots = m->inlineNode_.slots_;
        const U_val& p = slots[e.pointerAt].value;
        if (p.isPointer() && p.u_.ptr == e.pointer) {
          fillCallee(out, e.pointer, e.roles, e.integerOperation, slots[e.evalArgsAt].value, &slots[e.configAt].value);
          return &v;
        }
      }
    }
  }
  return resolveHeadAfresh(symbol, at, out, e);
}

// A head's binding found in an environment's slot: its value, with the
// function map it holds decoded into *out.
[[gnu::always_inline]] inline const U_val* decodedBinding(const U_mapSlot* found, U_evaluator::Callee* out) {
  if (found->value.isMap()) decodeFunction(found->value.u_.map, out);
  return &found->value;
}

// The read of resolveSymbolHead (below) from the environment at where its
// pass stopped: one the machine made whose key bits have the symbol's (the
// parent key's bit, which all of them have, as a rule), or any other map.
// The machine's environments are searched past their first slot, one after
// another, up to the first in the bucket phase, where the entry gives both
// as above; any other chain, and the parent key, go to findBinding.
// Out of line: the reads of heads the bits let pass stay small.
[[gnu::noinline]] inline const U_val* resolveHeadPastBit(const U_symbol* symbol, const U_map* at,
                                                         U_evaluator::Callee* out, uint32_t depth) {
  const uint64_t key = symbolBits(symbol);
  const uint32_t keyBit = uint32_t(1) << symbol->keyBitIndex_;
  if (key != parentKeyBitsMemo) {
    for (; at && at->numBuckets_ == 0; ++depth) {
      if (!isParentFirst(at) || depth >= kMaxChainRead) break;
      const U_mapSlot* found;
      if (stepThrough(at, found, key, keyBit)) return decodedBinding(found, out);
    }
    if (!at) return nullptr;
    if (at->numBuckets_ != 0) {
      return resolveHeadInBuckets(symbol, at, out);
    }
  }
  const U_mapSlot* s = findBinding(symbol, at);
  if (s && s->value.isMap()) decodeFunction(s->value.u_.map, out);
  return s ? &s->value : nullptr;
}

// A symbol head's binding from env as findBinding finds it (null when
// unbound), with the function map it holds decoded into *out: the
// environments the machine made that do not hold the symbol (their key bits
// tell) are passed by their first slot up to the first in the bucket phase,
// where the entry gives both. Any other chain goes on in resolveHeadPastBit.
[[gnu::always_inline]] inline const U_val* resolveSymbolHead(const U_symbol* symbol, const U_map* env,
                                                             U_evaluator::Callee* out) {
  const uint32_t keyBit = uint32_t(1) << symbol->keyBitIndex_;
  const U_map* at = env;
  if (!at) return nullptr;
  uint32_t depth = 0;
  // An environment the machine made is in the inline phase (going to
  // buckets clears the flag): the phase is read only of any other.
  for (;; ++depth) {
    const U_mapNode& node = at->inlineNode_;
    if (!isParentFirst(at)) {
      if (at->numBuckets_ != 0) return resolveHeadInBuckets(symbol, at, out);
      break;
    }
    if ((node.keyBits_ & keyBit) || depth == kMaxChainRead) break;
    const U_val& parent = node.slots_[0].value;
    if (parent.tag_ != U_val::TagMap) return nullptr;
    at = parent.u_.map;
  }
  return resolveHeadPastBit(symbol, at, out, depth);
}

// The value of an argument form that needs no frame when that is an integer
// (a number, or a variable bound to one), else null.
[[gnu::always_inline]] inline const U_val* integerArgument(const U_evaluator* ev, const U_val& form) {
  const U_val* v = immediateValue(ev, form);
  return v && v->tag_ == U_val::TagInt ? v : nullptr;
}

// What the built-in with this integer operation gives for the two integers,
// into the register; false, with nothing done, for no such operation. The
// result is an int or a bool, which owns nothing: it is written as the
// payload and the tag (as U_val's constructors write them), without a value
// made and let go on the way.
// What the built-in with this integer operation gives for the two integers:
// its payload and tag (an int or a bool) in *bits and *tag; false, with
// nothing set, for no such operation.
[[gnu::always_inline]] inline bool integerResultOf(uint8_t operation, int32_t a, int32_t b, uint32_t* bitsOut,
                                                   int32_t* tagOut) {
  auto ua = static_cast<uint32_t>(a);
  auto ub = static_cast<uint32_t>(b);
  uint32_t bits;
  int32_t tag = U_val::TagBool;
  switch (operation) {
    case U::IntegerAdd: bits = ua + ub, tag = U_val::TagInt; break;
    case U::IntegerSubtract: bits = ua - ub, tag = U_val::TagInt; break;
    case U::IntegerMultiply: bits = ua * ub, tag = U_val::TagInt; break;
    case U::IntegerEqual: bits = a == b; break;
    case U::IntegerNotEqual: bits = a != b; break;
    case U::IntegerLess: bits = a < b; break;
    case U::IntegerLessOrEqual: bits = a <= b; break;
    case U::IntegerGreater: bits = a > b; break;
    case U::IntegerGreaterOrEqual: bits = a >= b; break;
    case U::IntegerLogAnd: bits = ua & ub, tag = U_val::TagInt; break;
    case U::IntegerLogIor: bits = ua | ub, tag = U_val::TagInt; break;
    case U::IntegerLogXor: bits = ua ^ ub, tag = U_val::TagInt; break;
    default: return false;
  }
  *bitsOut = bits;
  *tagOut = tag;
  return true;
}

// A value that owns nothing (an int or a bool: its payload and tag) into
// the register, as U_val's constructors write it, without a value made and
// let go on the way.
[[gnu::always_inline]] inline void setRegisterBits(U_evaluator* ev, uint32_t bits, int32_t tag) {
  U_val& r = ev->value_;
  if (r.holdsCount()) r = U_val();
  r.u_.bits = bits;
  r.tag_ = tag;
}

[[gnu::always_inline]] inline bool setIntegerResult(U_evaluator* ev, uint8_t operation, int32_t a, int32_t b) {
  uint32_t bits;
  int32_t tag;
  if (!integerResultOf(operation, a, b, &bits, &tag)) return false;
  setRegisterBits(ev, bits, tag);
  return true;
}

// [op a b] for a built-in with an integer operation whose two arguments are
// integers at once: the register gets what the built-in would give. False,
// with nothing done, for anything else.
[[gnu::always_inline]] inline bool applyIntegerOperation(U_evaluator* ev, const U_evaluator::Callee& head,
                                                         const U_val* elements, uint32_t n) {
  if (head.integerOperation == U::IntegerNone || n != 3 || !head.evalArgs) return false;
  const U_val* x = integerArgument(ev, elements[1]);
  if (!x) return false;
  const U_val* y = integerArgument(ev, elements[2]);
  if (!y) return false;
  return setIntegerResult(ev, head.integerOperation, x->u_.i, y->u_.i);
}

// [quote x ...] read by the machine: x itself (undefined for [quote]), as
// quote gives. The form must be held by the caller.
[[gnu::always_inline]] inline bool applyQuote(U_evaluator* ev, const U_evaluator::Callee& head, const U_val* elements,
                                              uint32_t n) {
  if (head.pointer != U::functionPointerValue(U_builtins::quote) || head.evalArgs) return false;
  if (n > 1) {
    assignCopy(ev->value_, elements[1]);
  } else {
    ev->value_ = U_val();
  }
  return true;
}

// ---- Integer forms read in one pass ---------------------------------------------
//
// The bits of a form's U_array::evaluatorHint word: bits 0-15 name an
// argument of it that was refused (see applyArguments), and
// kHintNotInteger marks a form that integerFormAtOnce found of its shape
// but not an integer operation on integers, so that it is not read twice
// the next time (the general path reads it again and clears the mark when
// it computes it as one). Any value is safe: every bit is a guess that the
// form as it is now is checked against.
constexpr uint32_t kHintArgumentMask = 0xFFFF;
constexpr uint32_t kHintNotInteger = uint32_t(1) << 16;

// The symbol's head entry (HeadMemo) for the environment at, in the bucket
// phase, when it holds: the same slot of the same environment, holding the
// same function map whose function slot holds the same function. Null when
// it does not.
[[gnu::always_inline]] inline const HeadMemo* heldHeadMemo(const U_symbol* symbol, const U_map* at) {
  const HeadMemo& e = headMemo[symbol->hash_ & (kHeadMemoSize - 1)];
  if (e.symbol != symbol || e.env != at || e.epoch != U_map::rememberedLayoutEpoch) return nullptr;
  const U_val& v = e.slot->value;
  if (v.tag_ != U_val::TagMap) return nullptr;
  const U_map* m = v.u_.map;
  if (m->functionSerial() != e.serial) return nullptr;
  const U_val& p = m->inlineNode_.slots_[e.pointerAt].value;
  if (!p.isPointer() || p.u_.ptr != e.pointer) return nullptr;
  return &e;
}

// The head entry of a symbol bound in the environment at (in the bucket
// phase) when it holds (see HeadMemo) for a pure built-in with an integer
// operation that evaluates its arguments; null when it does not hold.
// *other is set when the entry holds for a head that is not such a built-in.
[[gnu::always_inline]] inline const HeadMemo* integerHeadIn(const U_symbol* op, const U_map* at, bool* other) {
  const HeadMemo* held = heldHeadMemo(op, at);
  if (!held) return nullptr;
  const HeadMemo& e = *held;
  const U_val& evalArgs = e.slot->value.u_.map->inlineNode_.slots_[e.evalArgsAt].value;
  if (e.integerOperation == U::IntegerNone || (e.roles & kPureNative) != kPureNative ||
      (evalArgs.isBool() && !evalArgs.u_.b)) {
    *other = true;
    return nullptr;
  }
  return &e;
}

// A form computed as an integer operation just now: integerFormAtOnce may
// read it so again.
[[gnu::always_inline]] inline void clearNotIntegerMark(U_array* f) {
  if (uint32_t hint = f->evaluatorHint(); hint & kHintNotInteger) f->setEvaluatorHint(hint & ~kHintNotInteger);
}

// Whether [op x y] may be an integer form for integerFormAtOnce: an array of
// values of three elements not marked otherwise (kHintNotInteger).
[[gnu::always_inline]] inline bool mayBeIntegerForm(const U_array* f) {
  return f->length() == 3 && f->kind() == U_array::KindValues && !(f->evaluatorHint() & kHintNotInteger);
}

// The value of an argument of an integer form when it is an integer (a
// number, or a variable bound to one: integerArgument), else null with
// *other set when it is something else for sure.
[[gnu::always_inline]] inline const U_val* integerValueOf(const U_evaluator* ev, const U_val& form, bool* other) {
  if (form.tag_ == U_val::TagInt) return &form;
  const U_val* v = immediateValue(ev, form);
  if (v && v->tag_ == U_val::TagInt) return v;
  *other = true;
  return nullptr;
}

// [op x y] (elements e of the form f, mayBeIntegerForm) whose head is a
// symbol bound where the chain of environments ends (the global
// environment: op is a built-in) to a pure built-in with an integer
// operation that evaluates its arguments, and whose arguments are
// integers or variables bound to integers: the register gets what
// valueAtOnce gives for it, with the head's binding taken from its entry
// (HeadMemo) and no callee filled. False, with nothing done, for anything
// else (valueAtOnce then reads the form its own way): an environment on
// the way whose key bits have op's (a local binding may shadow it), or
// that the machine did not make, an entry that does not hold. A form found
// not to be an integer operation on integers is marked (kHintNotInteger).
// *kept (when given) gets what integerTestAgain reads of the head.
[[gnu::always_inline]] inline bool integerOperationAtOnce(U_evaluator* ev, U_array* f, const U_val* e,
                                                          U_evaluator::Callee* kept) {
  if (e[0].tag_ != U_val::TagSymbol) return false;
  const U_symbol* op = e[0].u_.sym;
  if (!op || op->keyword_) return false;
  // Up to the first environment in the bucket phase, none may hold op.
  const uint32_t opBit = uint32_t(1) << op->keyBitIndex_;
  const U_map* env = ev->env_;
  if (!env) return false;
  // An environment the machine made is in the inline phase (going to
  // buckets clears the flag): the phase is read only of any other.
  for (uint32_t depth = 0;; ++depth) {
    const U_mapNode& node = env->inlineNode_;
    if (!isParentFirst(env)) {
      if (env->numBuckets_ != 0) break;
      return false;
    }
    if ((node.keyBits_ & opBit) || depth == kMaxChainRead) return false;
    const U_val& parent = node.slots_[0].value;
    if (parent.tag_ != U_val::TagMap) return false;
    env = parent.u_.map;
  }
  bool other = false;
  const HeadMemo* head = integerHeadIn(op, env, &other);
  if (head) {
    const U_val* x = integerValueOf(ev, e[1], &other);
    if (x) {
      const U_val* y = integerValueOf(ev, e[2], &other);
      if (y) {
        if (kept) {
          kept->roles = head->roles;
          kept->integerOperation = head->integerOperation;
          kept->evalArgs = true;
        }
        return setIntegerResult(ev, head->integerOperation, x->u_.i, y->u_.i);
      }
    }
  }
  if (other) f->setEvaluatorHint(f->evaluatorHint() | kHintNotInteger);
  return false;
}

// The same for a form as it comes (a clause's test, say): false, with
// nothing done, for anything but such a form.
[[gnu::always_inline]] inline bool integerFormAtOnce(U_evaluator* ev, const U_val& form, U_evaluator::Callee* kept) {
  if (form.tag_ != U_val::TagArray || ev->hasError_) return false;
  U_array* f = form.u_.array;
  if (!mayBeIntegerForm(f)) return false;
  const U_val* e = contiguousValues(f);
  return e && integerOperationAtOnce(ev, f, e, kept);
}

// The elements of an application and its head, read as the machine reads
// them before it goes on in evalResolved: false when it would go on from a
// working copy instead (the native depth used up, a form too long or laid
// out otherwise, a head that is itself an application).
[[gnu::always_inline]] inline bool readApplicationHead(const U_evaluator* ev, const U_array* form,
                                                       const U_val** elements, U_evaluator::Callee* head) {
  const uint32_t n = form->length();
  return ev->nativeDepth_ < U_evaluator::kMaxNativeDepth && n > 0 && n <= U_evaluator::kMaxApplicationLength &&
         form->kind() == U_array::KindValues && (*elements = contiguousValues(form)) &&
         ev->resolveHead((*elements)[0], head);
}

// A head that is the cond built-in, which the machine applies to a form's
// clauses where they lie.
[[gnu::always_inline]] inline bool isCondHead(const U_evaluator::Callee& head) {
  return (head.roles & U::RoleNative) && head.pointer == U::functionPointerValue(U_builtins::cond) && !head.evalArgs;
}

}  // namespace U_evaluatorHeads

[[gnu::always_inline]] inline bool U_evaluator::resolveHead(const U_val& headForm, Callee* out) const {
  if (U_evaluatorHeads::needsFrames(headForm)) return false;
  out->resolved = true;
  const U_val* head = &headForm;
  if (headForm.isSymbol()) {
    const U_symbol* symbol = headForm.u_.sym;
    out->value = symbol && !U::isKeyword(symbol) ? U_evaluatorHeads::resolveSymbolHead(symbol, env_, out) : nullptr;
    return true;
  }
  out->value = head;
  if (head->isMap()) U_evaluatorHeads::decodeFunction(head->u_.map, out);
  return true;
}
