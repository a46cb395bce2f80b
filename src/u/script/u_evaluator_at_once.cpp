// Forms whose value comes without a frame: values, variables and
// applications of pure built-ins to such forms, evaluated at once.
#include <new>

#include "u/script/u_evaluator_heads.h"

using namespace U_evaluatorHeads;

namespace {

// The argument list of a pure application at a nesting depth: the machine's
// own list for that depth, emptied when the call is over and kept unless the
// call left it shared or laid out otherwise (then it is let go, and the next
// application at that depth makes a new one). Pure built-ins never start
// evaluations, so a depth's list is free whenever an application at that
// depth begins.
struct PureArguments {
  U_array*& own;
  U_array* args;

  PureArguments(U_evaluator* ev, int32_t depth, uint32_t n) : own(ev->pureArguments_[depth]), args(own) {
    if (!args || args->physicalLength() < n) args = own = fresh(args, n);
  }
  // A list with room for n in place of the old one (null for none), which
  // is let go: made once per depth, as a rule.
  [[gnu::noinline, gnu::cold]] static U_array* fresh(U_array* old, uint32_t n) {
    if (old) U_array::release(old);
    U_array* a = new U_array;
    a->toValueStorage();
    a->reserve(n < 4 ? 4 : n);
    return a;
  }
  [[gnu::always_inline]] ~PureArguments() {
    U_array* a = args;
    const U_val* slots = a->kind() == U_array::KindValues ? contiguousValues(a) : nullptr;
    if (a->refCount() != 1 || slots != a->valueSlots()) {
      own = nullptr;
      U_array::release(a);
      return;
    }
    uint32_t n = a->length();
    a->commitLength(0);
    for (uint32_t i = 0; i < n; ++i) {
      const U_val& v = slots[i];
      if (v.holdsCount()) const_cast<U_val&>(v).release();
    }
  }
  PureArguments(const PureArguments&) = delete;
  PureArguments& operator=(const PureArguments&) = delete;
};

using Callee = U_evaluator::Callee;

// The register's value moved into a value that holds nothing yet (undefined,
// as one just made), the register left undefined: a move in line.
[[gnu::always_inline]] inline void takeRegister(U_val& into, U_evaluator* ev) {
  U_val& from = ev->value_;
  into.u_ = from.u_;
  into.tag_ = from.tag_;
  from.tag_ = U_val::TagUndefined;
}

// The heads read in one evaluation at once, by symbol. Nothing that runs in
// it changes a binding or the current environment (pure built-ins change no
// map and start no evaluation), so a symbol read once names the same callee,
// borrowed from the same slots, until the evaluation is over: [map [array 'a
// x] [array 'b y]] reads array and quote once each. One entry per symbol key
// bit (U_symbol::keyBitIndex_), taken by the first symbol read with that bit;
// a later one with the same bit is read each time. Entries never change once
// made, so a callee found here stays valid while more are added.
struct HeadsRead {
  static constexpr uint32_t kSize = 32;
  // Room for a callee that no constructor fills before it is wanted.
  union Slot {
    Callee callee;
    Slot() {}
  };
  uint32_t used = 0;  // bit i: entry i is made
  // The environments from the current one outward up to the first in the
  // bucket phase (the global one, as a rule), read once when the first
  // nested head is: the key bits of them all, and that first one (null when
  // the chain ends before). A symbol none of them has the bit of is bound
  // where a search from that environment finds it: the search from the
  // current one would pass each of them by. Known only when each of them
  // is an environment as the machine makes it (isParentFirst).
  bool chainRead = false;
  bool chainKnown = false;
  uint32_t chainBits = 0;
  const U_map* chainBase = nullptr;
  const U_symbol* symbols[kSize];
  Slot callees[kSize];
};

void readChain(const U_evaluator* ev, HeadsRead& heads) {
  heads.chainRead = true;
  uint32_t bits = 0;
  const U_map* env = ev->env_;
  // An environment the machine made is in the inline phase (going to
  // buckets clears the flag): the phase is read only of any other.
  for (uint32_t depth = 0; env; ++depth) {
    if (!isParentFirst(env)) {
      if (env->numBuckets_ != 0) break;
      return;
    }
    if (depth == kMaxChainRead) return;
    // The link onward as findBinding takes it from a node without the bit.
    const U_mapNode& node = env->inlineNode_;
    bits |= node.keyBits_;
    const U_val& parent = node.slots_[0].value;
    env = parent.tag_ == U_val::TagMap ? parent.u_.map : nullptr;
  }
  heads.chainBits = bits;
  heads.chainBase = env;
  heads.chainKnown = true;
}

// resolveHead for the outermost head of an evaluation at once: the same
// reads (see resolveSymbolHead). When they pass the whole chain of
// environments up to the first in the bucket phase (none has the head's
// bit, each is one the machine made), *base gets that one and *baseBits
// the key bits of those passed, so that the chain need not be read again
// for the heads nested in the form (see chainPassed); else both are left
// as they are.
[[gnu::always_inline]] inline bool readOuterHead(const U_evaluator* ev, const U_val& headForm, Callee* out,
                                                 const U_map** base, uint32_t* baseBits) {
  if (needsFrames(headForm)) return false;
  out->resolved = true;
  if (!headForm.isSymbol()) {
    out->value = &headForm;
    if (headForm.isMap()) decodeFunction(headForm.u_.map, out);
    return true;
  }
  const U_symbol* symbol = headForm.u_.sym;
  if (!symbol || U::isKeyword(symbol)) {
    out->value = nullptr;
    return true;
  }
  const uint32_t keyBit = uint32_t(1) << symbol->keyBitIndex_;
  const U_map* at = ev->env_;
  if (!at) {
    out->value = nullptr;
    return true;
  }
  uint32_t depth = 0;
  uint32_t bits = 0;
  // An environment the machine made is in the inline phase (going to
  // buckets clears the flag): its phase is read only for any other.
  for (;; ++depth) {
    const U_mapNode& node = at->inlineNode_;
    if (!isParentFirst(at)) {
      if (at->numBuckets_ == 0) break;
      *base = at;
      *baseBits = bits;
      out->value = resolveHeadInBuckets(symbol, at, out);
      return true;
    }
    bits |= node.keyBits_;
    if ((node.keyBits_ & keyBit) || depth == kMaxChainRead) break;
    const U_val& parent = node.slots_[0].value;
    if (parent.tag_ != U_val::TagMap) {
      out->value = nullptr;
      return true;
    }
    at = parent.u_.map;
  }
  out->value = resolveHeadPastBit(symbol, at, out, depth);
  return true;
}

// The chain as readChain reads it, from the current environment up to base,
// which readOuterHead passed just now with these key bits (nothing changed
// it since: only pure work ran).
inline void chainPassed(const U_map* base, uint32_t bits, HeadsRead& heads) {
  heads.chainRead = true;
  heads.chainKnown = true;
  heads.chainBits = bits;
  heads.chainBase = base;
}

// The callee of a symbol head from its entry (HeadMemo) for the
// environment base, in the bucket phase, where the chain of environments
// ends: true when the entry holds (the checks of resolveHeadInBuckets: the
// same slot of the same environment, holding the same function map whose
// function slot holds the same function), with *out filled in full.
[[gnu::always_inline]] inline bool calleeFromEntry(const U_symbol* symbol, const U_map* base, Callee* out) {
  const HeadMemo* held = heldHeadMemo(symbol, base);
  if (!held) return false;
  const HeadMemo& e = *held;
  const U_mapSlot* slots = e.slot->value.u_.map->inlineNode_.slots_;
  const U_val& evalArgs = slots[e.evalArgsAt].value;
  out->value = &e.slot->value;
  out->pointer = e.pointer;
  out->config = &slots[e.configAt].value;
  out->roles = e.roles;
  out->integerOperation = e.integerOperation;
  out->evalArgs = !(evalArgs.isBool() && !evalArgs.u_.b);
  out->resolved = true;
  return true;
}

// The slot that binds the symbol (its key and key bit) in the environments
// from the current one up to base, which is not searched: those with the
// bit are searched past their first slot. Null when none binds it.
inline const U_mapSlot* bindingInChain(const U_evaluator* ev, const U_map* base, uint64_t key, uint32_t keyBit) {
  for (const U_map* env = ev->env_; env != base;) {
    const U_mapSlot* found;
    if (stepThrough(env, found, key, keyBit)) return found;
  }
  return nullptr;
}

// resolveHead into a callee that holds nothing yet, with the binding read
// through the chain: out, or null when the head form is itself an
// application. Out of line, so that the evaluation that calls it from
// several places stays small enough for the compiler to keep its own hot
// paths inline.
//
// A symbol is bound where findBinding finds it from the current
// environment (see resolveSymbolHead). When the chain is known, the
// environments of it that have the symbol's key bit (the parent key's,
// which all of them have, as a rule) are searched past their first slot;
// a symbol none of them holds is bound where a search from the end of the
// chain finds it, from the symbol's entry when that holds.
//
// The reads that the symbol's entry does not give (a binding found in the
// chain, an entry made again, any head but a symbol) are apart from the
// common one, out of the way of the code that runs on every evaluation.
[[gnu::noinline, gnu::cold]] const Callee* resolveIntoAfresh(const U_evaluator* ev, const U_val& headForm, Callee* out,
                                                             HeadsRead& heads) {
  if (headForm.tag_ == U_val::TagSymbol) {
    const U_symbol* symbol = headForm.u_.sym;
    if (symbol && !symbol->keyword_) {
      if (!heads.chainRead) readChain(ev, heads);
      const uint64_t key = symbolBits(symbol);
      if (heads.chainKnown && key != parentKeyBitsMemo) {
        const uint32_t keyBit = uint32_t(1) << symbol->keyBitIndex_;
        const U_map* base = heads.chainBase;
        if (const U_mapSlot* found = (heads.chainBits & keyBit) ? bindingInChain(ev, base, key, keyBit) : nullptr) {
          new (out) Callee();
          out->resolved = true;
          out->value = decodedBinding(found, out);
          return out;
        }
        if (base && calleeFromEntry(symbol, base, out)) return out;
        new (out) Callee();
        out->resolved = true;
        out->value = base ? resolveSymbolHead(symbol, base, out) : nullptr;
        return out;
      }
      new (out) Callee();
      out->resolved = true;
      out->value = resolveSymbolHead(symbol, ev->env_, out);
      return out;
    }
  }
  new (out) Callee();
  if (needsFrames(headForm)) return nullptr;
  out->resolved = true;
  if (headForm.isSymbol()) return out;  // null or a keyword: no value
  out->value = &headForm;
  if (headForm.isMap()) decodeFunction(headForm.u_.map, out);
  return out;
}

[[gnu::noinline]] const Callee* resolveInto(const U_evaluator* ev, const U_val& headForm, Callee* out,
                                            HeadsRead& heads) {
  if (headForm.tag_ == U_val::TagSymbol) {
    const U_symbol* symbol = headForm.u_.sym;
    if (symbol && !symbol->keyword_) {
      if (!heads.chainRead) readChain(ev, heads);
      const uint64_t key = symbolBits(symbol);
      const U_map* base = heads.chainBase;
      if (heads.chainKnown && base && key != parentKeyBitsMemo) {
        const uint32_t keyBit = uint32_t(1) << symbol->keyBitIndex_;
        const bool bound = (heads.chainBits & keyBit) && bindingInChain(ev, base, key, keyBit);
        if (!bound && calleeFromEntry(symbol, base, out)) return out;
      }
    }
  }
  return resolveIntoAfresh(ev, headForm, out, heads);
}

// The head of an application as resolveHead reads it: from the table for a
// symbol read already, else read now (into the table when its entry is free,
// else into *spare). Null when the head form is itself an application.
[[gnu::always_inline]] inline const Callee* readHead(const U_evaluator* ev, const U_val& headForm, HeadsRead& heads,
                                                     HeadsRead::Slot* spare) {
  if (headForm.tag_ == U_val::TagSymbol && headForm.u_.sym) {
    const U_symbol* symbol = headForm.u_.sym;
    uint32_t i = symbol->keyBitIndex_ & (HeadsRead::kSize - 1);
    uint32_t bit = uint32_t(1) << i;
    if (heads.used & bit) {
      if (heads.symbols[i] == symbol) return &heads.callees[i].callee;
    } else {
      heads.symbols[i] = symbol;
      heads.used |= bit;
      return resolveInto(ev, headForm, &heads.callees[i].callee, heads);
    }
  }
  return resolveInto(ev, headForm, &spare->callee, heads);
}

// [op x y] at depth computed in one pass when op is read where the chain of
// environments ends (no environment of the chain has its key bit) from its
// entry (HeadMemo), as a pure built-in with an integer operation that
// evaluates its arguments, and x and y are integers, variables bound to
// integers or such forms themselves that give integers ([logAnd [* i 7919]
// 65535]): true with what applyAtOnce gives for it (an int or a bool) in
// *bits and *tag. False, with nothing done, for anything else and where
// applyAtOnce would refuse f (or a form in it); applyAtOnce then reads it.
// A form found not to be such an operation for its own head or arguments is
// marked (kHintNotInteger) and not read so again until it computes as one.
[[gnu::noinline]] bool integerTreeAtOnce(U_evaluator* ev, U_array* f, int32_t depth, HeadsRead& heads, uint32_t* bits,
                                         int32_t* tag) {
  if (depth >= U_evaluator::kMaxPureNesting || ev->hasError_) return false;
  const U_val* e = contiguousValues(f);
  if (!e || e[0].tag_ != U_val::TagSymbol) return false;
  const U_symbol* op = e[0].u_.sym;
  if (!op || op->keyword_) return false;
  if (!heads.chainRead) readChain(ev, heads);
  if (!heads.chainKnown || !heads.chainBase || (heads.chainBits & (uint32_t(1) << op->keyBitIndex_)) ||
      symbolBits(op) == parentKeyBitsMemo)
    return false;
  bool other = false;
  if (const HeadMemo* head = integerHeadIn(op, heads.chainBase, &other)) {
    int32_t v[2];
    uint32_t k = 1;
    for (; k < 3; ++k) {
      const U_val& a = e[k];
      if (a.tag_ == U_val::TagInt) {
        v[k - 1] = a.u_.i;
      } else if (needsFrames(a)) {
        // Only an integer from a nested form is taken (a truth value is
        // the built-in's to refuse or not).
        uint32_t nestedBits;
        int32_t nestedTag;
        if (!mayBeIntegerForm(a.u_.array) ||
            !integerTreeAtOnce(ev, a.u_.array, depth + 1, heads, &nestedBits, &nestedTag) || nestedTag != U_val::TagInt)
          return false;
        v[k - 1] = static_cast<int32_t>(nestedBits);
      } else if (const U_val* x = integerValueOf(ev, a, &other)) {
        v[k - 1] = x->u_.i;
      } else {
        break;
      }
    }
    if (k == 3) return integerResultOf(head->integerOperation, v[0], v[1], bits, tag);
  }
  if (other) f->setEvaluatorHint(f->evaluatorHint() | kHintNotInteger);
  return false;
}

// The same into the register, for an argument f at depth.
[[gnu::always_inline]] inline bool integerArgumentAtOnce(U_evaluator* ev, U_array* f, int32_t depth, HeadsRead& heads) {
  uint32_t bits;
  int32_t tag;
  if (!mayBeIntegerForm(f) || !integerTreeAtOnce(ev, f, depth, heads, &bits, &tag)) return false;
  setRegisterBits(ev, bits, tag);
  return true;
}

// The x of [quote x] nested at depth, where it lies, when the form's head
// is the quote built-in, read as applyAtOnce reads it (the same checks
// before its head, the head through the table): what quote would give, to
// be copied where the value goes. Null, with nothing done but the head
// read, for anything else, which applyAtOnce then reads its own way. Forms
// of two elements are never integer operations, so nothing is passed by:
// quote forms (the column of a row in [valueAt row 'name], the key of a
// map's pair) are the commonest argument nested in another application,
// and skip the general call and the register.
[[gnu::always_inline]] inline const U_val* quotedAtOnce(U_evaluator* ev, const U_array* f, int32_t depth,
                                                        HeadsRead& heads) {
  if (f->length() != 2 || f->kind() != U_array::KindValues || depth >= U_evaluator::kMaxPureNesting || ev->hasError_)
    return nullptr;
  const U_val* e = contiguousValues(f);
  if (!e || e[0].tag_ != U_val::TagSymbol) return nullptr;
  HeadsRead::Slot spare;
  const Callee* head = readHead(ev, e[0], heads, &spare);
  if (!head || !isPure(*head) || head->pointer != U::functionPointerValue(U_builtins::quote) || head->evalArgs)
    return nullptr;
  return &e[1];
}

// True when the application at once of this element (a form that needs
// frames) at this depth is refused before anything of it is computed: the
// checks the evaluation makes first, in the same order, in the same
// environment. The element is read only.
bool refusedAtOnce(const U_evaluator* ev, const U_val& element, int32_t depth, HeadsRead& heads) {
  if (depth >= U_evaluator::kMaxPureNesting) return true;
  const U_array* f = element.u_.array;
  uint32_t n = f->length();
  if (n == 0 || n > U_evaluator::kMaxApplicationLength || f->kind() != U_array::KindValues) return true;
  const U_val* elements = contiguousValues(f);
  if (!elements) return true;
  HeadsRead::Slot spare;
  const Callee* head = readHead(ev, elements[0], heads, &spare);
  return !head || !isPure(*head);
}

bool applyAtOnce(U_evaluator* ev, U_array* f, int32_t depth, HeadsRead& heads);

// The argument the form's hint names, its other bits kept.
inline void setArgumentHint(U_array* f, uint32_t i) {
  f->setEvaluatorHint((f->evaluatorHint() & ~kHintArgumentMask) | i);
}

// After argument i of f (element, at depth) was refused: the hint names it
// when the refusal is the element's own (not one deeper in it, nor an
// error). Out of line: refusals are rare next to the applications made.
[[gnu::noinline, gnu::cold]] void hintRefusedArgument(U_evaluator* ev, U_array* f, uint32_t i, const U_val& element,
                                                      int32_t depth, HeadsRead& heads) {
  if (!ev->hasError_ && refusedAtOnce(ev, element, depth, heads)) setArgumentHint(f, i);
}

// [map [array k1 v1] ... [array kn v-n]] at depth, the map's head read and
// its hint checked: the map made from the pairs' values without making the
// pair arrays, which nothing but map would see (array is pure, and map
// only reads them). 1 when done, 0 when refused (as the evaluation of the
// arrays would be refused: the same depths, the same order, the same hints
// left), -1 with nothing computed when the arguments are not such pairs.
int applyMapOfPairs(U_evaluator* ev, const U_val* elements, uint32_t n, int32_t depth, HeadsRead& heads) {
  constexpr uint32_t kMaxPairs = U_map::kInlineSlots;
  const uint32_t numPairs = n - 1;
  if (numPairs == 0 || numPairs > kMaxPairs || depth + 1 >= U_evaluator::kMaxPureNesting) return -1;
  const U_val* pairs[kMaxPairs];
  void* const arrayFunction = U::functionPointerValue(U_builtins::array);
  for (uint32_t i = 0; i < numPairs; ++i) {
    const U_val& element = elements[i + 1];
    if (!needsFrames(element)) return -1;
    const U_array* pair = element.u_.array;
    if (pair->length() != 3 || pair->kind() != U_array::KindValues) return -1;
    const U_val* at = contiguousValues(pair);
    if (!at) return -1;
    HeadsRead::Slot spare;
    const Callee* head = readHead(ev, at[0], heads, &spare);
    if (!head || head->pointer != arrayFunction || !isPure(*head) || !head->evalArgs) return -1;
    pairs[i] = at;
  }
  // Room for as many keys and values as there are pairs, made and let go
  // here.
  struct Values {
    union {
      U_val at[kMaxPairs];
    };
    uint32_t made;
    explicit Values(uint32_t n) : made(n) {
      for (uint32_t i = 0; i < n; ++i) new (&at[i]) U_val();
    }
    ~Values() {
      for (uint32_t i = 0; i < made; ++i) at[i].~U_val();
    }
  } keyRoom(numPairs), valueRoom(numPairs);
  U_val* keys = keyRoom.at;
  U_val* values = valueRoom.at;
  for (uint32_t i = 0; i < numPairs; ++i) {
    for (uint32_t j = 1; j < 3; ++j) {
      const U_val& form = pairs[i][j];
      U_val& into = j == 1 ? keys[i] : values[i];
      if (!needsFrames(form)) {
        if (const U_val* v = immediateValue(ev, form)) assignCopy(into, *v);
      } else if (const U_val* x = quotedAtOnce(ev, form.u_.array, depth + 2, heads)) {
        new (&into) U_val(*x);  // into holds nothing yet
      } else if (integerArgumentAtOnce(ev, form.u_.array, depth + 2, heads) ||
                 applyAtOnce(ev, form.u_.array, depth + 2, heads)) {
        takeRegister(into, ev);
      } else {
        if (j == 2) hintRefusedArgument(ev, elements[i + 1].u_.array, 2, form, depth + 2, heads);
        return 0;
      }
    }
  }
  // A key map refuses is the general path's error to raise.
  return U_builtins::mapOfPairs(keys, values, numPairs, &ev->value_) ? 1 : 0;
}

// An error a pure built-in raised in an application at once: the general
// path raises it again, with its frames. The error's form and message (the
// argument list, as a rule) are let go with it: kept, they would hold the
// arguments' values and keep the depth's list from being used again.
[[gnu::noinline, gnu::cold]] void dropPureError(U_evaluator* ev) {
  ev->hasError_ = false;
  ev->value_ = U_val();
  ev->errorForm_ = U_val();
  ev->errorMessage_ = U_val();
}

// The arguments and the call of the application f at once, its head read
// already (pure) and its integer and quote forms taken: false when an
// argument needs frames or the built-in raised an error.
//
// The form's hint (U_array::evaluatorHint) names an argument whose own
// application was refused last time after the arguments before it had been
// computed, as [format "~p is ~p" [valueAt row 'name] [classify n]] is when
// classify is a closure. When that argument would be refused again now
// (refusedAtOnce, in the same environment), the whole application is refused
// before anything is computed: the arguments before it are pure, so they
// could not have changed that, and the general path computes them once
// instead of twice. The check reads the form as it is now, so a hint left on
// a form that was edited, or on an array that now lies where another was,
// costs one check and is dropped; a binding that became pure makes the check
// fail the same way.
bool applyArguments(U_evaluator* ev, U_array* f, const U_val* elements, uint32_t n, int32_t depth, const Callee& head,
                    HeadsRead& heads) {
  if (uint32_t hint = f->evaluatorHint(); hint != 0) {
    uint32_t i = hint & kHintArgumentMask;
    if (i != 0 && i < n && head.evalArgs && needsFrames(elements[i]) &&
        refusedAtOnce(ev, elements[i], depth + 1, heads))
      return false;
    if (i != 0) f->setEvaluatorHint(hint & ~kHintArgumentMask);
  }
  if (head.pointer == U::functionPointerValue(U_builtins::map) && head.evalArgs) {
    int made = applyMapOfPairs(ev, elements, n, depth, heads);
    if (made >= 0) return made == 1;
  }
  // An integer built-in's two arguments are computed first on their own:
  // two integers ([logAnd [* i 7919] 1023]) give what the built-in would
  // give without an argument list or a call.
  // Their room is made only here: they are made where computed, and either
  // hold integers (nothing to let go) or are moved into the argument list
  // below, so only a refusal between the two lets one go.
  union Computed {
    U_val value;
    Computed() {}
    ~Computed() {}
  } computed[2];
  uint32_t numComputed = 0;
  if (head.integerOperation != U::IntegerNone && n == 3 && head.evalArgs) {
    for (uint32_t i = 1; i < 3; ++i) {
      const U_val& element = elements[i];
      U_val* into = &computed[i - 1].value;
      if (!needsFrames(element)) {
        const U_val* v = immediateValue(ev, element);
        new (into) U_val(v ? *v : kUndefinedValue);
      } else if (integerArgumentAtOnce(ev, element.u_.array, depth + 1, heads) ||
                 applyAtOnce(ev, element.u_.array, depth + 1, heads)) {
        new (into) U_val();
        takeRegister(*into, ev);
      } else {
        if (i > 1) {
          computed[0].value.~U_val();
          hintRefusedArgument(ev, f, i, element, depth + 1, heads);
        }
        return false;
      }
    }
    if (computed[0].value.tag_ == U_val::TagInt && computed[1].value.tag_ == U_val::TagInt &&
        setIntegerResult(ev, head.integerOperation, computed[0].value.u_.i, computed[1].value.u_.i)) {
      clearNotIntegerMark(f);
      return true;
    }
    numComputed = 2;
  }
  PureArguments lease(ev, depth, n - 1);
  U_array* a = lease.args;
  for (uint32_t i = 1; i < n; ++i) {
    const U_val& element = elements[i];
    U_val* slot = a->valueSlots() + (i - 1);
    if (i <= numComputed) {
      new (slot) U_val(std::move(computed[i - 1].value));
    } else if (!head.evalArgs) {
      new (slot) U_val(element);
    } else if (needsFrames(element)) {
      if (const U_val* x = quotedAtOnce(ev, element.u_.array, depth + 1, heads)) {
        new (slot) U_val(*x);
      } else if (integerArgumentAtOnce(ev, element.u_.array, depth + 1, heads) ||
                 applyAtOnce(ev, element.u_.array, depth + 1, heads)) {
        new (slot) U_val(std::move(ev->value_));
      } else {
        // Worth a hint only when arguments were computed before it, and
        // only when the refusal is the element's own (not one deeper in it).
        if (i > 1) hintRefusedArgument(ev, f, i, element, depth + 1, heads);
        return false;
      }
    } else {
      constructImmediate(ev, element, slot);
    }
    a->commitLength(i);
  }
  ++ev->nativeDepth_;
  // Borrowed: a pure built-in changes no map.
  reinterpret_cast<U_nativeFunction>(head.pointer)(a, head.config ? *head.config : kUndefinedValue, ev);
  --ev->nativeDepth_;
  if (ev->hasError_) {
    dropPureError(ev);
    return false;
  }
  return true;
}

// An application nested in one evaluated at once, its head read through the
// table.
bool applyAtOnce(U_evaluator* ev, U_array* f, int32_t depth, HeadsRead& heads) {
  if (ev->hasError_ || depth >= U_evaluator::kMaxPureNesting) return false;
  uint32_t n = f->length();
  if (n == 0 || n > U_evaluator::kMaxApplicationLength || f->kind() != U_array::KindValues) return false;
  const U_val* elements = contiguousValues(f);
  if (!elements) return false;
  HeadsRead::Slot spare;
  // Borrowed: nothing below changes a binding before the call, and the
  // call needs only the function and its configuration.
  const Callee* head = readHead(ev, elements[0], heads, &spare);
  if (!head || !isPure(*head)) return false;
  // These read the form before they set the register.
  if (applyIntegerOperation(ev, *head, elements, n)) {
    clearNotIntegerMark(f);
    return true;
  }
  if (applyQuote(ev, *head, elements, n)) return true;
  return applyArguments(ev, f, elements, n, depth, *head, heads);
}

// applyArguments for the form valueAtOnce reads, with its own table of the
// heads nested in it. The form may live only in the register, which the
// evaluation sets: it is held until the end (the forms nested in it are its
// elements). Out of line, so that valueAtOnce, which most forms leave
// early, stays small.
[[gnu::noinline]] bool applyOutermost(U_evaluator* ev, U_array* f, const U_val* elements, uint32_t n, int32_t depth,
                                      const Callee& head, const U_map* base, uint32_t baseBits) {
  HeadsRead heads;
  if (base) chainPassed(base, baseBits, heads);
  U_val hold(f);
  return applyArguments(ev, f, elements, n, depth, head, heads);
}

}  // namespace

bool U_evaluator::valueAtOnce(const U_val& form, int32_t depth, Callee* headOut) {
  if (!needsFrames(form)) {
    setImmediate(this, form);
    return true;
  }
  if (hasError_ || depth >= kMaxPureNesting) return false;
  U_array* f = form.u_.array;
  uint32_t n = f->length();
  if (n == 0 || n > kMaxApplicationLength || f->kind() != U_array::KindValues) return false;
  const U_val* elements = contiguousValues(f);
  if (!elements) return false;
  Callee local;
  Callee& head = headOut ? *headOut : local;
  // The outermost head is read straight into the caller's callee (the
  // general path goes on with it when this is refused); heads nested in it
  // go through the table, with the chain its read passed.
  const U_map* base = nullptr;
  uint32_t baseBits = 0;
  if (!readOuterHead(this, elements[0], &head, &base, &baseBits) || !isPure(head)) return false;
  // These read the form before they set the register.
  if (applyIntegerOperation(this, head, elements, n)) {
    clearNotIntegerMark(f);
    return true;
  }
  if (applyQuote(this, head, elements, n)) return true;
  return applyOutermost(this, f, elements, n, depth, head, base, baseBits);
}
