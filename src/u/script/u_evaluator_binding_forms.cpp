// The forms that make and change bindings: let, lambda with the application
// of closures, setq and setf. A closure's tail call to itself reuses its
// activation's environment only when nothing else can see that environment;
// otherwise it gets a fresh one, and in both cases no frame is added.
#include "u/script/u_evaluator_builtins.h"
#include "u/script/u_evaluator_heads.h"
#include "u/script/u_evaluator_maps.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_intern.h"
#include "u/value/u_object_api.h"

using namespace U_builtins;

namespace {

// Forms are arrays of values as a rule; any other storage is read the slow way.
U_val elementOf(const U_array* a, uint32_t i) {
  return a->kind() == U_array::KindValues ? argAt(a, i) : a->elementAsValue(i);
}
int intAt(const U_array* datum, uint32_t i) { return argAt(datum, i).u_.i; }

bool isBinding(const U_val& v) {
  return isApplication(v) && v.u_.array->length() == 2 && v.u_.array->elementAsValue(0).isSymbol();
}

// Binding i of a let's bindings, when both are arrays of values laid one
// after another and the binding is [symbol form]: its two elements, read in
// place. Null otherwise: the caller reads the binding the general way.
const U_val* pairAt(const U_array* bindings, uint32_t i) {
  if (bindings->kind() != U_array::KindValues) return nullptr;
  const U_val& b = argAt(bindings, i);
  if (!b.isArray() || b.u_.array->kind() != U_array::KindValues || b.u_.array->length() != 2) return nullptr;
  const U_val* pair = U_evaluatorMaps::contiguousValues(b.u_.array);
  return pair && pair[0].isSymbol() ? pair : nullptr;
}

// Beyond the end of an array, setf extends it with undefined by at most this
// many elements: a stray index must not allocate gigabytes.
constexpr uint32_t kMaxSetfGap = 65536;

}  // namespace

// ---- setq under a body's frame -------------------------------------------------------------

namespace {

void storeVariable(U_evaluator* ev, U_symbol* symbol, const U_val& value, bool release);

// evalUnder(then, datum, form) for a form [setq symbol valueForm] whose head
// reads as the setq built-in: what the machine does for it (valueAtOnce
// refuses setq, evalUnderRead pushes the frame (then, datum), evalResolved
// calls setq one native level deeper with the argument list [symbol
// valueForm], setq evaluates valueForm under the frame (evalSetqBody,
// argument list) and stores its value), but without the frames and the
// argument list when the value comes at once: nothing then runs but pure
// work and the store, which no frame can observe. False, nothing done, for
// any other form; else *now is what evalUnder would give.
bool setqUnder(U_evaluator* ev, U_stepFunction then, const U_val& datum, const U_val& form, bool* now) {
  using namespace U_evaluatorHeads;
  if (!form.isArray()) return false;
  U_array* f = form.u_.array;
  if (f->length() != 3 || f->kind() != U_array::KindValues) return false;
  const U_val* e = contiguousValues(f);
  if (!e || e[0].tag_ != U_val::TagSymbol || e[0].u_.sym != S::setq.get() || !e[1].isSymbol()) return false;
  if (ev->hasError_ || ev->nativeDepth_ >= U_evaluator::kMaxNativeDepth) return false;
  U_evaluator::Callee head;
  if (!ev->resolveHead(e[0], &head) || !(head.roles & U::RoleNative) ||
      head.pointer != U::functionPointerValue(U_builtins::setq) || head.evalArgs || isPure(head))
    return false;
  U_val hold(form);  // the body holds the form, and code may let the body go
  U_symbol* symbol = e[1].u_.sym;
  U_val valueForm(e[2]);
  U_evaluator::Callee inner;
  ++ev->nativeDepth_;
  bool atOnce = ev->valueAtOnce(valueForm, 0, &inner);
  --ev->nativeDepth_;
  if (atOnce) {
    // setq's evalUnder gives false on an error, and stores nothing.
    *now = !ev->hasError_;
    if (*now) storeVariable(ev, symbol, ev->value_, false);
    return true;
  }
  // The value form needs frames: from here on as the machine goes on.
  uint32_t mark = ev->stack_ ? ev->stack_->length() : 0;
  ev->pushFrame(then, datum, ev->env_);
  U_val list = newDatum({U_val(symbol), valueForm});
  ++ev->nativeDepth_;
  bool valueNow = ev->evalUnderRead(U_builtins::evalSetqBody, list, valueForm, inner);
  if (valueNow) U_builtins::evalSetqBody(ev->value_, list, ev);
  --ev->nativeDepth_;
  if (ev->hasError_ || ev->stack_->length() != mark + 4) {
    *now = false;
    return true;
  }
  ev->resumeOwnFrame();
  *now = true;
  return true;
}

}  // namespace

// ---- let ----------------------------------------------------------------------------------

namespace {

// Datum [config, arguments, index, new environment].
enum LetSlot : uint32_t { LetConfig, LetArgs, LetIndex, LetEnv };

// The datum as newDatum makes it, [config, arguments, -1, environment], the
// environment's reference taken over; a list the machine kept for reuse when
// it has one (the step that lets the datum go last hands it back).
U_array* newLetDatum(U_evaluator* ev, const U_val& config, U_array* args, U_val&& env) {
  U_array* list = ev->takeArguments(4);
  U_val* slots = list->valueSlots();
  new (&slots[LetConfig]) U_val(config);
  new (&slots[LetArgs]) U_val(args);
  new (&slots[LetIndex]) U_val(-1);
  new (&slots[LetEnv]) U_val(std::move(env));
  list->commitLength(4);
  return list;
}

// The let is over: nothing reads its datum again (no frame of it is left on
// the stack, and its step or let itself only lets it go). The argument list
// is let go now, while the datum still holds the environment and the
// configuration: the list is the one value the datum may hold the last
// reference to (the list the machine made for the call), and a datum whose
// values all outlive it is freed at once rather than through the queue of
// frees (see U::freeFlat). A list the datum held last (the let went on in
// later steps) goes back to the machine for the next application. The
// environment stays current, held by the register of the current
// environment as well.
void finishLet(U_array* d, U_evaluator* ev) {
  U_val& args = mutableAt(d, LetArgs);
  if (!args.isArray()) return;
  U_array* list = args.u_.array;
  args.tag_ = U_val::TagUndefined;
  ev->handBackArguments(list);
}

// Binds binding i's symbol, read from the bindings as they are now (the
// code its init form ran may have changed them), to the value.
void bindInit(U_map* env, U_array* bindings, uint32_t i, const U_val& value) {
  if (const U_val* pair = i < bindings->length() ? pairAt(bindings, i) : nullptr) {
    bindSymbol(env, pair[0].u_.sym, value);
    return;
  }
  // A binding changed into something else binds nothing.
  U_array* binding = bindings->arrayAtIndexZ(i);
  if (U_symbol* symbol = binding ? binding->symbolAtIndexZ(0) : nullptr) bindSymbol(env, symbol, value);
}

void beginLetBody(const U_val& datum, U_evaluator* ev) {
  U_array* d = datum.u_.array;
  U_array* args = argAt(d, LetArgs).u_.array;
  ev->setEnvironment(argAt(d, LetEnv).u_.map);
  if (args->length() == 2) {
    ev->evalValue(argAt(args, 1));
    return;
  }
  setIntAt(d, LetIndex, 0);
  evalLetBody(ev->value_, datum, ev);
}

}  // namespace

void U_builtins::let(U_array* args, const U_val& config, U_evaluator* ev) {
  if (args->length() < 2) {
    ev->raise(U_val(args), u"Wrong number of args to let.");
    return;
  }
  const U_val& bindings = argAt(args, 0);
  if (!isApplication(bindings)) {
    ev->raise(U_val(args), u"Missing bindings in let.");
    return;
  }
  U_array* list = bindings.u_.array;
  if (list->length() > 0 && !pairAt(list, 0) && !isBinding(list->elementAsValue(0))) {
    ev->raise(U_val(args), u"First binding format wrong in let.");
    return;
  }
  U_val env(false, ev->newEnvironment(ev->env_));
  // Index -1: no binding evaluated yet.
  U_array* d = newLetDatum(ev, config, args, std::move(env));
  {
    U_val datum(false, d);
    evalLetBindings(ev->value_, datum, ev);
    datum.tag_ = U_val::TagUndefined;
  }
  // A let that ran to its end here leaves its datum to nothing else.
  ev->handBackArguments(d);
}

// The register holds the value of binding i's init form (none for i = -1).
// Init forms run in the outer environment: they never see the let's own
// bindings.
void U_builtins::evalLetBindings(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_array* d = datum.u_.array;
  U_array* args = argAt(d, LetArgs).u_.array;
  U_array* bindings = argAt(args, 0).u_.array;
  U_map* env = argAt(d, LetEnv).u_.map;
  int i = intAt(d, LetIndex);
  if (i >= 0) bindInit(env, bindings, static_cast<uint32_t>(i), value);
  for (;;) {
    if (i + 1 >= static_cast<int>(bindings->length())) {
      beginLetBody(datum, ev);
      return;
    }
    ++i;
    if (const U_val* pair = pairAt(bindings, static_cast<uint32_t>(i))) {
      setIntAt(d, LetIndex, i);
      // What evalUnder does, with the binding read once when the value
      // comes at once: only pure work ran, which changes no form.
      U_evaluator::Callee head;
      if (ev->valueAtOnce(pair[1], 0, &head)) {
        if (ev->hasError_) return;
        bindSymbol(env, pair[0].u_.sym, ev->value_);
        continue;
      }
      // Held: the code that runs may let the bindings go.
      U_val init(pair[1]);
      bool now = ev->evalUnderRead(evalLetBindings, datum, init, head);
      if (!now) return;
      bindInit(env, bindings, static_cast<uint32_t>(i), ev->value_);
      continue;
    }
    U_val binding = elementOf(bindings, i);
    if (!isBinding(binding)) {
      ev->raise(U_val(args), u"Binding format wrong in let.");
      return;
    }
    setIntAt(d, LetIndex, i);
    if (!ev->evalUnder(evalLetBindings, datum, binding.u_.array->elementAsValue(1))) return;
    bindInit(env, bindings, static_cast<uint32_t>(i), ev->value_);
  }
}

// Index k: the body form to run next (argument k + 1); the register holds
// the value of the form before. The last form runs under this frame too.
void U_builtins::evalLetBody(U_val&, const U_val& datum, U_evaluator* ev) {
  U_array* d = datum.u_.array;
  U_array* args = argAt(d, LetArgs).u_.array;
  uint32_t numBody = args->length() - 1;
  for (;;) {
    uint32_t k = static_cast<uint32_t>(intAt(d, LetIndex));
    if (k >= numBody) {
      finishLet(d, ev);
      return;
    }
    U_val form = argAt(args, 1 + k);
    setIntAt(d, LetIndex, static_cast<int>(k + 1));
    bool now;
    if (!setqUnder(ev, evalLetBody, datum, form, &now)) now = ev->evalUnder(evalLetBody, datum, form);
    if (!now) return;
  }
}

// ---- lambda and closures ------------------------------------------------------------

void U_builtins::lambda(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 0 || !isApplication(argAt(args, 0))) {
    ev->raise(U_val(args), u"Wrong number of args or formals to lambda.");
    return;
  }
  U_val body = args->length() > 1 ? argAt(args, 1) : U_val();
  U_val record(false, U::newClosureConfig(ev->env_, body, argAt(args, 0).u_.array));
  U_val f;
  U::newFunctionMap(&f, record, U::evalLambda);
  ev->setValue(f);
}

void U::evalLambdaBody(U_val&, const U_val&, U_evaluator*) {}

namespace {

// True when the top frame is the running activation of a closure with this
// body (compared by identity); *topEnv is then that frame's environment.
[[gnu::always_inline]] inline bool runsBody(const U_evaluator* ev, const U_val& body, U_map** topEnv) {
  U_stepFunction top;
  const U_val* topDatum;
  return body.isArray() && ev->peekFrame(&top, &topDatum, topEnv) && top == U::evalLambdaBody && topDatum->isArray() &&
         topDatum->u_.array == body.u_.array;
}

// The elements of an array of values laid out one after another (as the
// reader and the machine make formals and argument lists) in *out, null for
// none; false for any other layout.
[[gnu::always_inline]] inline bool valuesOf(const U_array* a, const U_val** out) {
  if (a->length() == 0) {
    *out = nullptr;
    return true;
  }
  *out = a->kind() == U_array::KindValues ? U_evaluatorMaps::contiguousValues(a) : nullptr;
  return *out != nullptr;
}

// True when the formals are plain symbols, each named once, fewer than a
// node holds, and formals and arguments lie one after another: each formal is
// then a new key of a fresh activation, appended without a search. *f and
// *values are their elements.
[[gnu::always_inline]] inline bool plainFormals(const U_array* formals, const U_array* args, const U_val** f,
                                                const U_val** values) {
  uint32_t n = formals->length();
  if (n >= U_mapNode::kNumSlots || !valuesOf(formals, f) || !valuesOf(args, values)) return false;
  const U_val* at = *f;
  const U_symbol* rest = ES::rest.get();
  const uint64_t parent = U_evaluatorMaps::parentKeyBits();
  for (uint32_t i = 0; i < n; ++i) {
    if (!at[i].isSymbol() || at[i].u_.sym == rest || U_evaluatorMaps::symbolBits(at[i].u_.sym) == parent) return false;
    for (uint32_t j = 0; j < i; ++j)
      if (at[j].u_.sym == at[i].u_.sym) return false;
  }
  return true;
}

// Writes the n formals from slot on, as appends would put them (formal i
// takes argument i, undefined when missing), into slots that hold nothing:
// the key bits of the formals.
[[gnu::always_inline]] inline uint32_t writeFormals(U_mapSlot* slot, const U_val* f, uint32_t n, const U_val* values,
                                                    uint32_t numArgs) {
  uint32_t bound = n < numArgs ? n : numArgs;
  uint32_t bits = 0;
  for (uint32_t i = 0; i < n; ++i, ++slot) {
    const U_symbol* sym = f[i].u_.sym;
    if (i < bound) {
      new (&slot->value) U_val(values[i]);
    } else {
      new (&slot->value) U_val();
    }
    slot->key = U_evaluatorMaps::symbolBits(sym);
    slot->kindAndLink = uint32_t(U_mapKey::KindSymbol) << U_mapSlot::kLinkBits;
    bits |= uint32_t(1) << sym->keyBitIndex_;
  }
  return bits;
}

// Appends the n plain formals, bound to the arguments, where the node has
// room for them after its entries (the caller checked it does).
[[gnu::always_inline]] inline void appendFormalsInRoom(U_map* env, const U_val* f, uint32_t n, const U_val* values,
                                                       uint32_t numArgs) {
  U_mapNode& node = env->inlineNode_;
  node.keyBits_ |= writeFormals(node.slots_ + node.used_, f, n, values, numArgs);
  node.used_ = static_cast<uint16_t>(node.used_ + n);
  U_map::numSlotsUsed += n;
  env->count_ += n;
}

// A new activation whose parent is defining, with its formals bound, made
// in one pass when the formals are plain (see plainFormals) and fit the new
// map's inline room after the parent: as newEnvironment makes it and
// bindFresh binds it, the parent in slot 0 and formal i in slot i + 1. Null,
// with nothing made, in any other case.
[[gnu::always_inline]] inline U_map* newActivationOf(U_evaluator* ev, U_map* defining, const U_array* formals,
                                                     const U_array* args, uint32_t n) {
  const U_val* f;
  const U_val* values;
  if (n >= U_map::kInlineSlots || !plainFormals(formals, args, &f, &values)) return nullptr;
  // What newEnvironment and bindFresh do, without the calls between.
  U_map* env = U_map::newRecycled();
  U_evaluatorMaps::placeParentFirst(env, defining);
  appendFormalsInRoom(env, f, n, values, args->length());
  ++ev->numEnvironmentsCreated_;
  return env;
}

[[gnu::noinline]] U_map* newActivation(U_evaluator* ev, U_map* defining, const U_array* formals, const U_array* args) {
  const uint32_t n = formals->length();
  // Out of line: the tail calls that rebind in place keep their path short.
  // One formal (most closures) with the count known, so that the loops
  // over formals fold away.
  if (n == 1) return newActivationOf(ev, defining, formals, args, 1);
  return newActivationOf(ev, defining, formals, args, n);
}

// Binding in a fresh activation (its parent in slot 0 and nothing else) when
// the formals are plain (see plainFormals). False, with the environment
// untouched, in any other case, which U::bindParameters takes.
[[gnu::always_inline]] inline bool bindFresh(U_map* env, const U_array* formals, const U_array* args) {
  uint32_t n = formals->length();
  uint32_t numArgs = args->length();
  const U_val* f;
  const U_val* values;
  if (!plainFormals(formals, args, &f, &values)) return false;
  U_mapNode& node = env->inlineNode_;
  uint32_t bound = n < numArgs ? n : numArgs;
  if (node.used_ + n <= node.capacity_) {
    // Symbol keys after the parent's in the room there is.
    appendFormalsInRoom(env, f, n, values, numArgs);
    return true;
  }
  for (uint32_t i = 0; i < bound; ++i) U_evaluatorMaps::appendNewSymbol(node, f[i].u_.sym, values[i]);
  for (uint32_t i = bound; i < n; ++i) U_evaluatorMaps::appendNewSymbol(node, f[i].u_.sym, U_val());
  env->count_ += n;
  return true;
}

// Binding again in the activation of a tail call where each formal is where
// the fresh binding put it: formal i in slot i + 1, after the parent (so no
// formal is named twice, and none is rest, which is refused here). Each value
// is replaced in place. False, with the environment untouched, in any other
// case, which U::bindParameters takes.
[[gnu::always_inline]] inline bool rebindInPlace(U_map* env, const U_array* formals, const U_array* args) {
  uint32_t n = formals->length();
  uint32_t numArgs = args->length();
  U_mapNode& node = env->inlineNode_;
  const U_val* f;
  const U_val* values;
  if (env->numBuckets_ != 0 || n >= node.used_ || !valuesOf(formals, &f) || !valuesOf(args, &values)) return false;
  const U_symbol* rest = ES::rest.get();
  U_mapSlot* slots = node.slots_ + 1;
  for (uint32_t i = 0; i < n; ++i) {
    if (!f[i].isSymbol() || f[i].u_.sym == rest ||
        !U_evaluatorMaps::isSymbolSlot(slots[i], U_evaluatorMaps::symbolBits(f[i].u_.sym)))
      return false;
  }
  uint32_t bound = n < numArgs ? n : numArgs;
  for (uint32_t i = 0; i < bound; ++i) U_evaluatorMaps::assignCopy(slots[i].value, values[i]);
  for (uint32_t i = bound; i < n; ++i) slots[i].value = U_val();
  return true;
}

// Evaluates the body of an activation, whose environment is current, as
// evalValue would under the frame (evalLambdaBody, body, environment),
// without holding the form again: a cond body is applied to its clauses in
// place as evalResolved applies it. deferred: that frame is not pushed yet,
// and is pushed only when the evaluation needs frames or may raise; before
// that only pure work runs (reads of variables and heads, valueAtOnce),
// which no frame can observe. A body whose value comes at once (a variable,
// a quote, a cond whose tests and chosen form come at once, as the leaves
// of a recursion do) then needs no frame at all, and none is pushed and
// taken back. A deferred frame needs room on the stack (hasFrameRoom).
void evalBody(U_evaluator* ev, const U_val& body, bool deferred) {
  using namespace U_evaluatorHeads;
  if (!needsFrames(body)) {
    setImmediate(ev, body);
    return;
  }
  U_array* form = body.u_.array;
  const U_val* elements = nullptr;
  U_evaluator::Callee head;
  if (!readApplicationHead(ev, form, &elements, &head)) {
    if (deferred) ev->pushFrame(U::evalLambdaBody, body, ev->env_);
    ev->evalValue(body);
    return;
  }
  const uint32_t n = form->length();
  if (isCondHead(head)) {
    ++ev->nativeDepth_;
    if (deferred) {
      U_builtins::condBeforeFrame(elements + 1, n - 1, U::evalLambdaBody, body, ev);
    } else {
      U_builtins::condOnForm(elements + 1, n - 1, ev);
    }
    --ev->nativeDepth_;
    return;
  }
  // What evalResolved does first for a built-in.
  if ((head.roles & U::RoleNative) &&
      (applyIntegerOperation(ev, head, elements, n) || applyQuote(ev, head, elements, n)))
    return;
  if (deferred) ev->pushFrame(U::evalLambdaBody, body, ev->env_);
  ev->evalResolved(form, head);
}

// Whether two values are the same array (a body is compared by identity).
[[gnu::always_inline]] inline bool sameArray(const U_val& a, const U_val& b) {
  return a.tag_ == U_val::TagArray && b.tag_ == U_val::TagArray && a.u_.array == b.u_.array;
}

// The bodies tail calls leave to a loop (see runBody), each at the native
// depth its call would have run it at; then the loop's own depth again.
// The slot of the pending body keeps holding the body that runs, so that a
// tail call that leaves this very body again (a loop of tail calls of one
// closure) finds it there and needs no count more (see runTailBody); when
// the loop ends, the slot holds none again.
[[gnu::noinline]] void runBodiesLeft(U_evaluator* ev, int32_t depth) {
  U_val body;
  do {
    ev->tailPending_ = false;
    if (!sameArray(body, ev->tailBody_)) U_evaluatorMaps::assignCopy(body, ev->tailBody_);
    if (ev->hasError_) break;
    ev->nativeDepth_ = ev->tailDepth_;
    evalBody(ev, body, false);
  } while (ev->tailPending_);
  ev->tailBody_ = U_val();
  ev->nativeDepth_ = depth;
}

// Runs the body of a tail call that no loop takes, then each body a later
// tail call leaves to it (see U_evaluator::TailLoop): the first tail call
// under a frame starts the loop for the ones after it, so that an
// activation whose body makes none (most) pays nothing for it. The frame
// on top is the body's. When a refusal of storage unwinds the machine,
// U_evaluator::failForStorage puts the loop state back.
void runBody(U_evaluator* ev, const U_val& body) {
  U_evaluator::TailLoop outer = ev->tailLoop_;
  ev->tailLoop_ = U_evaluator::TailLoop{ev->stack_, ev->numFrames()};
  int32_t depth = ev->nativeDepth_;
  evalBody(ev, body, false);
  if (ev->tailPending_) runBodiesLeft(ev, depth);
  ev->tailLoop_ = outer;
}

// The body of a tail call, whose environment is current: left to the loop
// whose frame is on top (everything native between it and this call has
// only its own clean-up left, or it would have pushed a frame), else run
// here. The frame on top holds the body (it is the datum runsBody found).
void runTailBody(U_evaluator* ev, const U_val& body) {
  const U_evaluator::TailLoop& loop = ev->tailLoop_;
  if (loop.stack && loop.stack == ev->stack_ && loop.frames == ev->numFrames() && !ev->tailPending_ && !ev->hasError_) {
    // No body is pending: the slot holds none, or the body the loop runs
    // now (see runBodiesLeft), which a loop of tail calls leaves again.
    if (!sameArray(ev->tailBody_, body)) U_evaluatorMaps::assignCopy(ev->tailBody_, body);
    ev->tailPending_ = true;
    ev->tailDepth_ = ev->nativeDepth_;
    return;
  }
  runBody(ev, body);
}

}  // namespace

bool U::isTailCall(const U_evaluator* ev, const U_evaluator::Callee& callee) {
  if (!callee.config || !callee.config->isArray()) return false;
  U_array* record = callee.config->u_.array;
  if (record->length() < 2 || record->kind() != U_array::KindValues) return false;
  U_map* topEnv;
  return runsBody(ev, argAt(record, 1), &topEnv);
}

namespace {

// Whether the stack has room for one more frame where pushFrame puts it
// (values from slot 0 on, four free slots after its length): a frame pushed
// into that room cannot fail for storage.
[[gnu::always_inline]] inline bool hasFrameRoom(const U_evaluator* ev) {
  const U_array* s = ev->stack_;
  return s && s->kind() == U_array::KindValues && s->slotOf(0) == 0 && s->length() + 4 <= s->physicalLength();
}

// Applies the closure whose record holds defining, body and formals; the
// caller holds the record (or the body), and no script code runs before the
// body is held by its frame or by the tail loop's slot.
[[gnu::always_inline]] inline void applyClosure(U_array* args, U_map* defining, const U_val& body, U_array* formals,
                                                U_evaluator* ev) {
  if (!defining || !formals) {
    ev->raise(U_val(args), u"Lambda function misconfigured.");
    return;
  }
  U_map* topEnv = nullptr;
  bool tail = runsBody(ev, body, &topEnv);
  if (tail && topEnv == ev->env_ && ev->env_->refCount_ == 2 && U_evaluatorMaps::parentOf(ev->env_) == defining) {
    // The running activation of this very closure, seen by nothing but the
    // frame below and the register of the current environment: rebind in it.
    if (!rebindInPlace(ev->env_, formals, args)) U::bindParameters(ev->env_, formals, args);
    runTailBody(ev, body);
    return;
  }
  // Held so that a frame the full stack refuses does not keep the new
  // environment alive; let go before the body runs, so that the frame and the
  // register are its only holders (the tail test above counts on that).
  U_map* made = newActivation(ev, defining, formals, args);
  U_val held(false, made ? made : ev->newEnvironment(defining));
  U_map* env = held.getMapZ();
  // Else made just now by newEnvironment: the parent in slot 0, nothing else.
  if (!made && !bindFresh(env, formals, args)) U::bindParameters(env, formals, args);
  if (tail) {
    ev->setEnvironment(env);
    held = U_val();
    runTailBody(ev, body);
    return;
  }
  uint32_t mark = ev->numFrames();
  --ev->activationsLeft_;
  // With room for the body's frame, pushing it later cannot fail: it waits
  // until the body first needs frames (see evalBody).
  const bool deferred = hasFrameRoom(ev);
  if (!deferred) ev->pushFrame(U::evalLambdaBody, body, env);
  // The new environment becomes the current one with the reference held
  // here (a new map is never the current one already).
  U_map* old = ev->env_;
  ev->env_ = env;
  held.tag_ = U_val::TagUndefined;
  if (old) U_map::release(old);
  // The frame (or the caller, until the frame is pushed) holds the body;
  // its evaluation reads the form before any code runs.
  evalBody(ev, body, deferred);
  // A body whose value came at once after its frame was pushed leaves that
  // frame on top: the step that would run it only makes its environment
  // current, so that happens now. (Without the frame, the environment is
  // current already.)
  if (!ev->hasError_ && ev->numFrames() == mark + 1) ev->resumeOwnFrame();
}

// A record stored otherwise than as closures make it: read the slow way,
// the body held here.
[[gnu::noinline]] void applyUnpackedClosure(U_array* args, const U_val& config, U_evaluator* ev) {
  U_map* defining;
  U_val body;
  U_array* formals;
  U::unpackClosureConfig(config, &defining, &body, &formals);
  applyClosure(args, defining, body, formals, ev);
}

}  // namespace

void U::evalLambda(U_array* args, const U_val& config, U_evaluator* ev) {
  // The caller holds the configuration: the record's fields are read where
  // they lie.
  U_array* record = config.isArray() ? config.u_.array : nullptr;
  const U_val* fields = record && record->kind() == U_array::KindValues && record->length() >= 3
                            ? U_evaluatorMaps::contiguousValues(record)
                            : nullptr;
  if (!fields) {
    applyUnpackedClosure(args, config, ev);
    return;
  }
  applyClosure(args, fields[0].isMap() ? fields[0].u_.map : nullptr, fields[1],
               fields[2].isArray() ? fields[2].u_.array : nullptr, ev);
}

// ---- setq ---------------------------------------------------------------------------

namespace {

// Binds the symbol where it is bound, else globally; the result is the value.
void storeVariable(U_evaluator* ev, U_symbol* symbol, const U_val& value, bool release) {
  if (!release && !value.isMap() && !value.isArray()) {
    // A variable bound already takes the value in its slot. (The value may
    // be the register's own.)
    if (U_mapSlot* slot = const_cast<U_mapSlot*>(U_evaluatorMaps::findBinding(symbol, ev->env_))) {
      U_evaluatorMaps::assignCopy(slot->value, value);
      if (&value != &ev->value_) U_evaluatorMaps::assignCopy(ev->value_, value);
      return;
    }
  }
  U_val v(value);
  U_map* found = U::findBindingEnvironment(symbol, ev->env_);
  U_map* target = found ? found : ev->globalEnv_;
  if (!target) {
    ev->setValue(v);
    return;
  }
  if (v.isMap() || v.isArray()) ev->keepForCycleCollection(target);
  if (release && found) target->clearAtKey(symbol, true);
  target->setAtKey(symbol, v);
  ev->setValue(v);
}

}  // namespace

void U_builtins::setq(U_array* args, const U_val&, U_evaluator* ev) {
  uint32_t n = args->length();
  if (n < 2 || !argAt(args, 0).isSymbol()) {
    ev->raise(U_val(args), u"Missing symbol in setq.");
    return;
  }
  if (n > 3) {
    ev->raise(U_val(args), u"Too many arguments in setq.");
    return;
  }
  U_val datum(args);
  if (ev->evalUnder(evalSetqBody, datum, argAt(args, 1))) evalSetqBody(ev->value_, datum, ev);
}

void U_builtins::evalSetqBody(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_array* args = datum.u_.array;
  if (args->length() == 2) {
    storeVariable(ev, argAt(args, 0).u_.sym, value, false);
    return;
  }
  U_val next = newDatum({value, datum});
  if (ev->evalUnder(evalSetqBody2, next, argAt(args, 2))) evalSetqBody2(ev->value_, next, ev);
}

void U_builtins::evalSetqBody2(U_val& value, const U_val& datum, U_evaluator* ev) {
  bool release = value.isTruthy();
  U_array* d = datum.u_.array;
  U_val v = argAt(d, 0);
  U_array* args = argAt(d, 1).u_.array;
  storeVariable(ev, argAt(args, 0).u_.sym, v, release);
}

// ---- setf -----------------------------------------------------------------------------

namespace {

// Datum [arguments, container, key, value, (flag)]; each step stores the
// value of the element it waited for and goes on with the next form.
enum SetfSlot : uint32_t { SfArgs, SfContainer, SfKey, SfValue, SfFlag };

bool isAccessForm(const U_val& v) {
  if (!isApplication(v) || v.u_.array->length() != 3) return false;
  const U_array* a = v.u_.array;
  // The head read in place in an array of values, as symbolAtIndexZ reads it.
  U_symbol* head =
      a->kind() == U_array::KindValues ? (argAt(a, 0).isSymbol() ? argAt(a, 0).u_.sym : nullptr) : a->symbolAtIndexZ(0);
  return head && (head == ES::valueAt.get() || head == ES::U_valueAt.get());
}

// Stores the value at the key of the container (releasing the old element
// first when release is set); the result is the value. args is the setf's
// argument list, for the errors.
void storeValues(const U_val& args, const U_val& container, const U_val& key, const U_val& value, bool release,
                 U_evaluator* ev) {
  if (container.isMap()) {
    U_val k;
    if (!scriptMapKey(key, &k)) {
      ev->raise(args, u"Bad key for setf to map reference.");
      return;
    }
    if (release) container.u_.map->clearAtKey(k, true);
    container.u_.map->setAtKey(k, value);
    ev->setValue(value);
    return;
  }
  int index;
  if (key.intPermissive(&index) != Ok) {
    ev->raise(args, u"Bad index for setf to array reference.");
    return;
  }
  if (!container.isArray()) {
    ev->raise(args, u"Reference to datum that is not an array or map.");
    return;
  }
  U_array* a = container.u_.array;
  if (index < 0 || static_cast<uint64_t>(index) > uint64_t(a->length()) + kMaxSetfGap) {
    ev->raise(args, u"Bad index for setf to array reference.");
    return;
  }
  if (release) a->clearAtIndex(static_cast<uint32_t>(index), true);
  a->setAtIndex(static_cast<uint32_t>(index), value);
  ev->setValue(value);
}

void storeElement(U_array* d, U_evaluator* ev) {
  bool release = d->length() > SfFlag && argAt(d, SfFlag).isTruthy();
  // An int key into a map (a row's number) is always one a script may
  // store: the value goes in from where it lies, and the datum lets go
  // after.
  if (argAt(d, SfContainer).isMap() && argAt(d, SfKey).isInt() && !release) {
    const U_val& value = argAt(d, SfValue);
    argAt(d, SfContainer).u_.map->setAtKey(argAt(d, SfKey).u_.i, value);
    U_evaluatorMaps::assignCopy(ev->value_, value);
    d->setLength(0);
    return;
  }
  U_val args = argAt(d, SfArgs);
  U_val container = argAt(d, SfContainer);
  U_val key = argAt(d, SfKey);
  U_val value = argAt(d, SfValue);
  d->setLength(0);
  storeValues(args, container, key, value, release, ev);
}

// Stores the register at slot, then evaluates the form at the next slot
// under next, or stores the element when no form is left.
void continueSetf(U_val& value, const U_val& datum, U_evaluator* ev, uint32_t slot) {
  U_array* d = datum.u_.array;
  for (;;) {
    mutableAt(d, slot) = value;
    ++slot;
    if (slot >= d->length()) {
      storeElement(d, ev);
      return;
    }
    static constexpr U_stepFunction steps[] = {nullptr, U_builtins::evalSetfBody1, U_builtins::evalSetfBody2,
                                               U_builtins::evalSetfBody3, U_builtins::evalSetfBody4};
    if (!ev->evalUnder(steps[slot], datum, U_val(argAt(d, slot)))) return;
  }
}

// The form at part k (0 container, 1 key, 2 value, 3 flag) needs frames:
// the datum is made as the steps before would have left it (the values
// before, the forms from k on) and the evaluation goes on under it as
// evalUnder would have gone on (head as valueAtOnce read it).
void setfUnderFrames(U_array* args, const U_val* parts, uint32_t numParts, uint32_t k, const U_val& form,
                     const U_evaluator::Callee& head, U_evaluator* ev) {
  U_val held(form);
  U_val datum = newDatum({U_val(args), parts[0], parts[1], parts[2]});
  if (numParts == 4) datum.u_.array->push(parts[3]);
  static constexpr U_stepFunction steps[] = {U_builtins::evalSetfBody1, U_builtins::evalSetfBody2,
                                             U_builtins::evalSetfBody3, U_builtins::evalSetfBody4};
  bool now = ev->evalUnderRead(steps[k], datum, held, head);
  if (now) continueSetf(ev->value_, datum, ev, SfContainer + k);
}

// [setf [valueAt container key] value] where the container is a map and
// the key an int, both read without frames (variables or values), as the
// rows of a table are stored: the container and the key are read where
// they are bound, the value form is evaluated at once into the register,
// which is the result, and stored from there. Only pure work runs between
// the reads and the store, and it changes no binding, so the container read
// first is the one bound still. False, nothing done, for anything else; a
// value form that needs frames goes on as the general path goes on.
[[gnu::always_inline]] inline bool setfRowAtOnce(U_array* args, const U_array* access, U_evaluator* ev) {
  using namespace U_evaluatorHeads;
  if (args->length() != 2 || access->kind() != U_array::KindValues || ev->hasError_) return false;
  const U_val* e = contiguousValues(access);
  if (!e || needsFrames(e[1]) || needsFrames(e[2])) return false;
  const U_val* container = immediateValue(ev, e[1]);
  const U_val* key = immediateValue(ev, e[2]);
  if (!container || !key || !container->isMap() || !key->isInt()) return false;
  U_map* map = container->u_.map;
  const int32_t index = key->u_.i;
  const U_val& form = argAt(args, 1);
  if (!needsFrames(form)) {
    const U_val* v = immediateValue(ev, form);
    assignCopy(ev->value_, v ? *v : kUndefinedValue);
  } else {
    U_evaluator::Callee head;
    if (!ev->valueAtOnce(form, 0, &head)) {
      const U_val parts[3] = {*container, *key, form};
      setfUnderFrames(args, parts, 3, 2, form, head, ev);
      return true;
    }
    if (ev->hasError_) return true;
  }
  // A row's number into a map: always a key a script may store.
  map->setAtKey(index, ev->value_);
  return true;
}

}  // namespace

namespace U_builtins {

// evalUnder(then, datum, form) for a form [setf [valueAt container key]
// value] whose head reads as the setf built-in, where setfRowAtOnce stores
// the value at once: what the machine does for it (valueAtOnce refuses setf,
// evalUnderRead pushes the frame (then, datum), evalResolved calls setf one
// native level deeper with the argument list [place value], setf stores),
// without the frame and the argument list. Nothing runs but the reads of
// the head and the place, pure work and the store, which no frame can
// observe. A value that needs frames goes on as the machine goes on, from
// the frame (its pure work is done again there). False, nothing done, for
// any other form; else *now is what evalUnder would give. (Declared where
// doTimes uses it.)
bool setfUnder(U_evaluator* ev, U_stepFunction then, const U_val& datum, const U_val& form, bool* now) {
  using namespace U_evaluatorHeads;
  if (!form.isArray()) return false;
  U_array* f = form.u_.array;
  if (f->length() != 3 || f->kind() != U_array::KindValues) return false;
  const U_val* e = contiguousValues(f);
  if (!e || e[0].tag_ != U_val::TagSymbol || e[0].u_.sym != S::setf.get() || !isAccessForm(e[1])) return false;
  if (ev->hasError_ || ev->nativeDepth_ >= U_evaluator::kMaxNativeDepth) return false;
  U_evaluator::Callee head;
  if (!ev->resolveHead(e[0], &head) || !(head.roles & U::RoleNative) ||
      head.pointer != U::functionPointerValue(U_builtins::setf) || head.evalArgs || isPure(head))
    return false;
  U_val hold(form);  // the body holds the form, and code may let the body go
  const U_array* access = e[1].u_.array;
  const U_val* place = access->kind() == U_array::KindValues ? contiguousValues(access) : nullptr;
  if (place && !needsFrames(place[1]) && !needsFrames(place[2])) {
    const U_val* container = immediateValue(ev, place[1]);
    const U_val* key = immediateValue(ev, place[2]);
    if (container && key && container->isMap() && key->isInt()) {
      const U_val& valueForm = e[2];
      U_map* map = container->u_.map;
      const int32_t index = key->u_.i;
      bool atOnce = true;
      ++ev->nativeDepth_;
      if (!needsFrames(valueForm)) {
        const U_val* v = immediateValue(ev, valueForm);
        assignCopy(ev->value_, v ? *v : kUndefinedValue);
      } else {
        U_evaluator::Callee inner;
        atOnce = ev->valueAtOnce(valueForm, 0, &inner);
      }
      --ev->nativeDepth_;
      if (atOnce) {
        // setf gives false to evalUnder on an error, and stores nothing.
        *now = !ev->hasError_;
        if (*now) map->setAtKey(index, ev->value_);
        return true;
      }
    }
  }
  // Any other place or value: as the machine goes on.
  *now = ev->evalUnderRead(then, datum, form, head);
  return true;
}

}  // namespace U_builtins

void U_builtins::setf(U_array* args, const U_val& config, U_evaluator* ev) {
  uint32_t n = args->length();
  if (n < 2 || n > 3) {
    ev->raise(U_val(args), u"Missing arguments in setf.");
    return;
  }
  const U_val& target = argAt(args, 0);
  if (target.isSymbol()) {
    setq(args, config, ev);
    return;
  }
  if (!isAccessForm(target)) {
    ev->raise(U_val(args), u"First argument to setf must be a symbol or an array or map reference.");
    return;
  }
  U_array* access = target.u_.array;
  if (setfRowAtOnce(args, access, ev)) return;
  // The container, key, value and flag forms in turn, each in place of its
  // value once it is known. While values come at once no datum is made: at
  // the first form that needs frames it is made as the steps before would
  // have left it (the values before, the forms from there on), and the
  // evaluation goes on under it as evalUnder would have gone on.
  U_val parts[4] = {elementOf(access, 1), elementOf(access, 2), argAt(args, 1), n == 3 ? argAt(args, 2) : U_val()};
  const uint32_t numParts = n == 3 ? 4 : 3;
  for (uint32_t k = 0; k < numParts; ++k) {
    if (!U_evaluatorHeads::needsFrames(parts[k])) {
      // A value or a variable: its value in place of the form, without the
      // register between (nothing reads it before the store sets it).
      if (ev->hasError_) return;
      const U_val* v = U_evaluatorHeads::immediateValue(ev, parts[k]);
      if (v != &parts[k]) U_evaluatorMaps::assignCopy(parts[k], v ? *v : U_evaluatorHeads::kUndefinedValue);
      continue;
    }
    U_evaluator::Callee head;
    if (ev->valueAtOnce(parts[k], 0, &head)) {
      if (ev->hasError_) return;
      U_evaluatorMaps::assignCopy(parts[k], ev->value_);
      continue;
    }
    setfUnderFrames(args, parts, numParts, k, U_val(parts[k]), head, ev);
    return;
  }
  const U_val& container = parts[0];
  const U_val& key = parts[1];
  bool release = numParts == 4 && parts[3].isTruthy();
  if (container.isMap() && key.isInt() && !release) {
    // A row's number into a map: always a key a script may store.
    container.u_.map->setAtKey(key.u_.i, parts[2]);
    U_evaluatorMaps::assignCopy(ev->value_, parts[2]);
    return;
  }
  storeValues(U_val(args), container, key, parts[2], release, ev);
}

void U_builtins::evalSetfBody1(U_val& value, const U_val& datum, U_evaluator* ev) {
  continueSetf(value, datum, ev, SfContainer);
}
void U_builtins::evalSetfBody2(U_val& value, const U_val& datum, U_evaluator* ev) {
  continueSetf(value, datum, ev, SfKey);
}
void U_builtins::evalSetfBody3(U_val& value, const U_val& datum, U_evaluator* ev) {
  continueSetf(value, datum, ev, SfValue);
}
void U_builtins::evalSetfBody4(U_val& value, const U_val& datum, U_evaluator* ev) {
  continueSetf(value, datum, ev, SfFlag);
}

// ---- Map keys from scripts -------------------------------------------------------------

bool U_builtins::scriptMapKey(const U_val& key, U_val* out) {
  // Only the attach path may make a map stand for a native object.
  if (!U_map::isValidKey(key) || U::isReservedObjectKey(key)) return false;
  *out = key.isWcs() ? U_val(U::internString(key.u_.wcs)) : key;
  return true;
}
