// The evaluator machine: the object's life, the continuation stack and its
// frames, stepping, nested evaluations, error recording and the evaluation
// of values and applications. Expansion passes are in u_evaluator_expand.cpp,
// environments and lookups in u_evaluator_env.cpp.
#include "u/script/u_evaluator.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>

#include "u/value/u_storage_limit.h"

#include "u/script/u_evaluator_builtins.h"
#include "u/script/u_evaluator_heads.h"
#include "u/script/u_evaluator_lists.h"
#include "u/script/u_evaluator_maps.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/text/u_reader.h"

using namespace U_evaluatorHeads;
using U_evaluatorLists::takeList;

namespace {

U_val& slotAt(U_array* a, uint32_t i) { return a->valueSlots()[a->slotOf(i)]; }

constexpr uint32_t kSpareArgumentsCapacity = U_evaluator::kSpareArgumentsCapacity;

// A list handed back after use: kept for takeList only when nothing else
// holds it, its slots are laid out as takeList hands them out and
// there is room for it; its values are let go now either way. A list that
// nothing else holds lets its values go one by one before it goes itself,
// so that the last reference of one of them (a step's datum holding a let's
// environment, say) is freed at once rather than through the flat queue
// (U_array::free takes that way for a list whose values do not all outlive
// it).
[[gnu::always_inline]] inline void handBackList(U_evaluator* ev, U_array* a) {
  if (a->refCount() != 1 || a->kind() != U_array::KindValues || !a->hasStorage() ||
      a->physicalLength() > kSpareArgumentsCapacity || a->slotOf(0) != 0) {
    U_array::release(a);
    return;
  }
  U_val* slots = a->valueSlots();
  uint32_t n = a->length();
  a->commitLength(0);
  // Slots beyond the length are not read again: only what owns something
  // is let go.
  for (uint32_t i = 0; i < n; ++i) {
    int32_t tag = slots[i].tag_;
    if (!U_val::isCountedTag(tag)) continue;
    // Maps and arrays (nearly every counted value here) in line.
    if (tag == U_val::TagArray) {
      U_array::release(slots[i].u_.array);
    } else if (tag == U_val::TagMap) {
      U_map::release(slots[i].u_.map);
    } else {
      slots[i].release();
    }
  }
  // Letting the values go may have run code that kept lists of its own.
  if (ev->numSpareArguments_ >= U_evaluator::kMaxSpareArguments) {
    U_array::release(a);  // empty: freed at once
    return;
  }
  ev->spareArguments_[ev->numSpareArguments_++] = a;
}

// newWorkingCopy of a form's n elements laid one after another.
[[gnu::always_inline]] inline U_array* newWorkingCopyOf(U_evaluator* ev, const U_val* from, uint32_t n) {
  U_array* copy = takeList(ev->spareArguments_, ev->numSpareArguments_, n + 1);
  U_val* slots = copy->valueSlots();
  new (&slots[0]) U_val(0);
  for (uint32_t i = 0; i < n; ++i) new (&slots[i + 1]) U_val(from[i]);
  copy->commitLength(n + 1);
  return copy;
}

// [slot f a1 ... an] with the slot 0: one level of the form, which itself is
// never changed, so quoted forms and closure bodies stay shared.
U_array* newWorkingCopy(U_evaluator* ev, U_array* form) {
  uint32_t n = form->length();
  if (form->kind() == U_array::KindValues) {
    if (const U_val* from = contiguousValues(form)) return newWorkingCopyOf(ev, from, n);
  }
  U_array* copy = takeList(ev->spareArguments_, ev->numSpareArguments_, n + 1);
  U_val* slots = copy->valueSlots();
  new (&slots[0]) U_val(0);
  if (form->kind() == U_array::KindValues) {
    U_val* ring = form->valueSlots();
    for (uint32_t i = 0; i < n; ++i) new (&slots[i + 1]) U_val(ring[form->slotOf(i)]);
  } else {
    for (uint32_t i = 0; i < n; ++i) new (&slots[i + 1]) U_val(form->elementAsValue(i));
  }
  copy->commitLength(n + 1);
  return copy;
}

// [slot f a1 ... an] becomes [a1 ... an], the argument list of the call, and
// f is handed back: the values move down in place, so that the list keeps
// the layout the machine gives its lists (see takeArguments) and can be kept
// for reuse after the call.
[[gnu::always_inline]] inline U_val takeSlotAndHead(U_array* copy) {
  uint32_t n = copy->length();
  U_val* v = copy->kind() == U_array::KindValues ? const_cast<U_val*>(contiguousValues(copy)) : nullptr;
  if (!v || v != copy->valueSlots() || n < 2) {
    U_val head = n >= 2 ? copy->elementAsValue(1) : U_val();
    copy->popFront();
    copy->popFront();
    return head;
  }
  U_val head(std::move(v[1]));
  for (uint32_t i = 2; i < n; ++i) new (&v[i - 2]) U_val(std::move(v[i]));
  copy->commitLength(n - 2);
  return head;
}

void dropCollecting(U_val& v) {
  v.releaseCollecting();
  v.tag_ = U_val::TagUndefined;
}

}  // namespace

// What a nested evaluation puts aside of the one it interrupts.
struct U_evaluator::Saved {
  U_array* stack;
  U_map* env;
  U_val value;
  U_val errorForm;
  U_val errorMessage;
  bool hasError;
  bool expanded;
  int32_t stepping;
  int32_t nativeDepth;
};

// ---- Life of the object ------------------------------------------------------------

U_evaluator::U_evaluator() { init(); }

U_evaluator::~U_evaluator() {
  if (liveness_ == kLiveMark) teardown();
}

void U_evaluator::init() {
  numEnvironmentsCreated_ = 0;
  U_map* global = newEnvironment(nullptr);
  U::defineArithmeticBuiltins(global);
  U::defineCoreBuiltins(global);
  if (env_) U_map::release(env_);
  if (globalEnv_) U_map::release(globalEnv_);
  env_ = global;
  globalEnv_ = global;
  global->refCount_++;
  if (cycleCandidates_) U_array::release(cycleCandidates_);
  cycleCandidates_ = new U_array;
  cycleCandidates_->push(U_val(global));
}

void U_evaluator::release() {
  if (--refCount_ > 0) return;
  teardown();
  delete this;
}

void U_evaluator::teardown() {
  clear();
  liveness_ = kDeadMark;
  errorMessage_ = U_val();
  errorForm_ = U_val();
  value_ = U_val();
}

void U_evaluator::clear() {
  dropSpareArguments();
  dropCollecting(errorForm_);
  if (!cycleCandidates_) cycleCandidates_ = new U_array;
  if (stack_) {
    cycleCandidates_->push(U_val(false, stack_));
    stack_ = nullptr;
  }
  hasError_ = false;
  expanded_ = false;
  value_ = U_val();
  for (U_map** env : {&env_, &globalEnv_}) {
    if (!*env) continue;
    keepForCycleCollection(*env);
    U_map::release(*env);
    *env = nullptr;
  }
  U_val candidates(false, cycleCandidates_);
  cycleCandidates_ = nullptr;
  dropCollecting(candidates);
}

int U_evaluator::collectGarbage() {
  setEnvironment(globalEnv_);
  return cycleCandidates_ ? cycleCandidates_->filterExternalReferences() : 1;
}

void U::deleteEvaluator(U_evaluator*& ev) {
  if (!ev) return;
  U_evaluator* doomed = ev;
  ev = nullptr;
  doomed->release();
}

void U::resetOwnedEvaluator(U_evaluator*& ev) { deleteEvaluator(ev); }

// ---- Errors -------------------------------------------------------------------------

void U_evaluator::setError(const U_val& form, const U_val& message) {
  if (hasError_) return;
  errorForm_ = form;
  errorMessage_ = message;
  hasError_ = true;
}

void U_evaluator::raise(const U_val& form, const char16_t* message) {
  setError(form, U_val(message));
  value_ = U_val();
}

const char16_t* U_evaluator::errorText() {
  if (!hasError_) return u"";
  if (errorMessage_.isSymbol()) return errorMessage_.u_.sym->name_;
  const char16_t* text = errorMessage_.stringOrArrayStringBuffer();
  return text ? text : u"";
}

// ---- Frames -------------------------------------------------------------------------

void U_evaluator::pushFrameGrowing(U_stepFunction function, const U_val& datum, U_map* env) {
  U_val held(datum);
  placeFrame(growStack(), function, std::move(held), env);
}

U_array* U_evaluator::growStack() {
  U_array* s = stack_;
  if (!s) s = stack_ = new U_array;
  uint32_t n = s->length();
  s->toValueStorage();
  if (s->slotOf(0) == 0 && n + 4 <= s->physicalLength()) return s;
  // Checked only when the stack grows: a runaway recursion ends in an
  // error long before it takes the machine's memory.
  if (n / 4 >= U::kMaxEvaluationFrames)
    U::refuseStorage(__FILE__, __LINE__, u"the evaluation stack is full at this many frames: ", double(n / 4));
  uint32_t capacity = s->physicalLength();
  uint32_t wanted = capacity < 16 ? 64 : capacity * 2;
  s->reserve(wanted < n + 4 ? n + 4 : wanted);
  return s;
}

namespace {

// Room for a frame's four slots taken off a stack laid out otherwise than
// pushFrame keeps it.
struct FrameScratch {
  alignas(U_val) unsigned char bytes[4 * sizeof(U_val)];
};

// Pops the top frame off the stack's length: its four slots are then the
// caller's to move out or let go. Null on a stack without a frame.
[[gnu::always_inline]] inline U_val* popTopSlots(U_array* s, FrameScratch& scratch) {
  if (!s || s->length() < 4 || s->kind() != U_array::KindValues) return nullptr;
  uint32_t n = s->length() - 4;
  s->commitLength(n);
  // The stack as pushFrame keeps it: from slot 0 on, one frame after another.
  if (s->slotOf(0) == 0) [[likely]]
    return s->valueSlots() + n;
  // Any other layout: the four values move bit for bit into the scratch.
  U_val* out = reinterpret_cast<U_val*>(scratch.bytes);
  for (uint32_t k = 0; k < 4; ++k) {
    const U_val& from = slotAt(s, n + k);
    U_val* to = new (&out[k]) U_val();
    to->u_ = from.u_;
    to->tag_ = from.tag_;
  }
  return out;
}

// The popped frame's parts: the datum (into a value that holds nothing) and
// the frame's reference to its environment pass to the caller; the step
// function and the reserved slot are raw pointers as a rule, which own
// nothing.
[[gnu::always_inline]] inline void takeFrame(U_val* top, U_stepFunction* function, U_val* datum, U_map** env) {
  U_val& f = top[0];
  U_val& d = top[1];
  U_val& e = top[2];
  U_val& r = top[3];
  *function = f.isPointer() ? reinterpret_cast<U_stepFunction>(f.u_.ptr) : nullptr;
  datum->u_ = d.u_;
  datum->tag_ = d.tag_;
  if (e.isMap()) {
    *env = e.u_.map;
  } else {
    *env = nullptr;
    e.release();
  }
  if (!f.isPointer()) f.release();
  if (!r.isPointer()) r.release();
}

}  // namespace

bool U_evaluator::popFrame(U_stepFunction* function, U_val* datum, U_map** env) {
  FrameScratch scratch;
  U_val* top = popTopSlots(stack_, scratch);
  if (!top) return false;
  datum->release();
  takeFrame(top, function, datum, env);
  return true;
}

void U_evaluator::topFrameDatum(U_val* out) const {
  U_stepFunction f;
  const U_val* datum;
  U_map* env;
  *out = peekFrame(&f, &datum, &env) ? *datum : U_val();
}

// A popped frame holds a reference to its environment: it becomes the current
// one (the old one released), or the reference is dropped when it already is.
[[gnu::always_inline]] inline void U_evaluator::enterEnv(U_map* env) {
  if (env != env_) {
    U_map* old = env_;
    env_ = env;
    if (old) U_map::release(old);
  } else if (env) {
    U_map::release(env);
  }
}

// ---- Running --------------------------------------------------------------------------

void U_evaluator::abandonStack() {
  if (!stack_) return;
  if (stack_->length() == 0) return;  // an empty stack is simply reused
  if (!cycleCandidates_) cycleCandidates_ = new U_array;
  cycleCandidates_->push(U_val(false, stack_));
  stack_ = nullptr;
}

void U_evaluator::start(const U_val& expression) {
  if (stepping_ > 0) {
    // Restarting from inside a step would pull the frames from under the
    // step that runs now; nested work goes through evaluate instead.
    raise(expression, u"An evaluation cannot be started from inside one of its own steps.");
    return;
  }
  hasError_ = false;
  expanded_ = false;
  value_ = expression;
  U_stepFunction initial = nullptr;
  switch (mode_) {
    case ModeMacroExpand1: initial = U::initialMacroExpand1; break;
    case ModeMacroExpand: initial = U::initialMacroExpand; break;
    case ModeMacroExpandAndEval: initial = U::initialMacroExpandAndEval; break;
    case ModeEval: initial = U::initialEval; break;
    default: break;
  }
  // After memory ran out, the first frame of the next command may find none
  // either: that command fails as its steps would, and the program goes on.
  U::holdStorageReserve();
  try {
    U_storageRefusalScope scope;
    abandonStack();
    if (!stack_) stack_ = new U_array;
    if (initial) pushFrame(initial, U_val(), globalEnv_);
  } catch (const U_storageRefused& refused) {
    failForStorage(expression, refused.what, refused.amount);
  } catch (const std::bad_alloc&) {
    U::releaseStorageReserve();
    failForStorage(expression, u"no memory left", 0);
  }
}

void U_evaluator::step() {
  if (stepping_ > 0) return;
  U_stepFunction function;
  U_val datum;
  U_map* env;
  FrameScratch scratch;
  U_val* top = popTopSlots(stack_, scratch);
  if (!top) return;
  takeFrame(top, &function, &datum, &env);
  enterEnv(env);
  if (!function) return;
  ++stepping_;
  activationsLeft_ = kActivationsPerStep;
  try {
    U_storageRefusalScope scope;
    function(value_, datum, this);
  } catch (const U_storageRefused& refused) {
    failForStorage(datum, refused.what, refused.amount);
  } catch (const std::bad_alloc&) {
    U::releaseStorageReserve();
    failForStorage(datum, u"no memory left", 0);
  } catch (const U_scriptInterrupted&) {
    failUnwound(datum, U_val(u"interrupted"));
  }
  --stepping_;
  // A datum list that nothing but this step holds any more (a working copy,
  // a form's own datum) is kept for the next application's (see
  // newWorkingCopy).
  if (datum.isArray() && datum.u_.array->refCount() == 1) {
    U_array* copy = datum.u_.array;
    datum.tag_ = U_val::TagUndefined;
    handBackList(this, copy);
  }
}

// The evaluation ends with the error, and the frames it held are let go at
// once: a runaway recursion's millions of frames are not kept until the next
// command.
void U_evaluator::failForStorage(const U_val& form, const char16_t* what, double amount) {
  // The text is built in place, and only its copy into a value asks for
  // memory (the reserve given back by the refusal is there for it); without
  // even that, the message is a text of the program's own.
  char16_t text[200];
  size_t n = 0;
  auto put = [&](const char16_t* part) {
    for (; part && *part && n + 1 < std::size(text); ++part) text[n++] = *part;
  };
  put(u"Out of memory: ");
  put(what);
  if (amount > 0) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", amount);
    for (const char* d = digits; *d && n + 1 < std::size(text); ++d) text[n++] = char16_t(*d);
  }
  text[n] = 0;
  U_val message;
  try {
    U_storageRefusalScope scope;
    message = U_val::newText(text);
  } catch (...) {
    message = U_val(u"Out of memory");
  }
  failUnwound(form, message);
}

void U_evaluator::failUnwound(const U_val& form, const U_val& message) {
  // The refusal unwound the natives past their own clean-up. A step begins
  // with no native work under it (a nested evaluation starts from a native
  // depth of 0 too, see saveEvaluation); the loops of tail calls it ran are
  // gone, and one of an outer evaluation puts its own state back when it
  // ends.
  nativeDepth_ = 0;
  tailLoop_ = TailLoop();
  tailPending_ = false;
  tailBody_ = U_val();
  setError(form, message);
  value_ = U_val();
  dropStack();
}

// The failed evaluation's frames go at once, so that what they held is
// memory again for the next command; cycles among them are collected when
// memory allows, and stay for the evaluator's end when it does not.
void U_evaluator::dropStack() {
  if (!stack_ || stack_->length() == 0) return;
  U_array* doomed = stack_;
  stack_ = nullptr;
  U_array::releaseCollectingCycles(doomed);
}

void U_evaluator::runToCompletion() {
  ++completing_;
  while (!isDone()) step();
  --completing_;
  if (hasError_) value_ = U_val();
}

void U_evaluator::saveEvaluation(Saved* saved) {
  saved->stack = stack_;
  stack_ = nullptr;
  saved->env = env_;
  if (env_) env_->refCount_++;
  saved->value = std::move(value_);
  saved->errorForm = std::move(errorForm_);
  saved->errorMessage = std::move(errorMessage_);
  saved->hasError = hasError_;
  saved->expanded = expanded_;
  saved->stepping = stepping_;
  saved->nativeDepth = nativeDepth_;
  hasError_ = false;
  expanded_ = false;
  stepping_ = 0;
  nativeDepth_ = 0;
}

void U_evaluator::restoreEvaluation(Saved* saved) {
  abandonStack();
  if (stack_) U_array::release(stack_);
  stack_ = saved->stack;
  setEnvironment(saved->env);
  if (saved->env) U_map::release(saved->env);
  value_ = std::move(saved->value);
  errorForm_ = std::move(saved->errorForm);
  errorMessage_ = std::move(saved->errorMessage);
  hasError_ = saved->hasError;
  expanded_ = saved->expanded;
  stepping_ = saved->stepping;
  nativeDepth_ = saved->nativeDepth;
}

U_val& U_evaluator::evaluate(U_val* out, const U_val& expression) {
  return evaluateReportingError(out, expression, nullptr);
}

U_val& U_evaluator::evaluateReportingError(U_val* out, const U_val& expression, U_val* error) {
  retain();
  auto noteError = [&] {
    if (error) *error = hasError_ ? U_val::newText(errorText()) : U_val();
  };
  // A failed evaluation is over; one still running is put aside.
  bool nested = stepping_ > 0 || !isDone();
  U_val result;
  if (!nested) {
    start(expression);
    runToCompletion();
    result = value_;
    noteError();
  } else if (nestedEvaluations_ >= kMaxNestedEvaluations) {
    raise(expression, u"Evaluations nested too deeply.");
    if (error) *error = U_val::newText(u"Evaluations nested too deeply.");
  } else {
    U_val held(expression);  // may live only in the register put aside
    Saved saved;
    saveEvaluation(&saved);
    ++nestedEvaluations_;
    start(held);
    runToCompletion();
    result = value_;
    noteError();
    --nestedEvaluations_;
    restoreEvaluation(&saved);
  }
  *out = std::move(result);
  release();
  return *out;
}

U_val& U_evaluator::evaluateText(U_val* out, const char16_t* text) { return evaluate(out, U::read(text)); }

U_val& U_evaluator::evaluateFormat(U_val* out, const char16_t* format, const U_val& arg) {
  U_val expression;
  U::readFormat(&expression, format, arg);
  return evaluate(out, expression);
}

// ---- Initial steps ----------------------------------------------------------------------

void U::initialEval(U_val& value, const U_val&, U_evaluator* ev) { ev->evalValue(value); }
void U::initialMacroExpand1(U_val& value, const U_val&, U_evaluator* ev) {
  ev->beginExpansionPass();
  ev->macroExpand1Value(value);
}
void U::initialMacroExpand(U_val& value, const U_val&, U_evaluator* ev) { ev->macroExpandValue(value); }
void U::initialMacroExpandAndEval(U_val& value, const U_val&, U_evaluator* ev) { ev->macroExpandAndEvalValue(value); }

// ---- Evaluating values and applications ------------------------------------------------

// Begins an application. A head that needs no frames is read once and the
// application goes on from what it names; anything else goes on from a
// working copy on the stack. Inline in evalValue, which begins nearly every
// application.
[[gnu::always_inline]] inline void U_evaluator::evalArray(U_array* form) {
  const U_val* elements;
  Callee callee;
  if (!readApplicationHead(this, form, &elements, &callee)) {
    evalWithFrames(form, nullptr);
    return;
  }
  if (isCondHead(callee)) {
    // What evalResolved does for cond, without its checks for other
    // heads: its clauses are read where they lie until it needs a frame.
    U_val hold(form);  // form may live only in the register
    ++nativeDepth_;
    U_builtins::condOnForm(elements + 1, form->length() - 1, this);
    --nativeDepth_;
    return;
  }
  evalResolved(form, callee);
}

void U_evaluator::evalValue(const U_val& v) {
  switch (v.tag_) {
    case U_val::TagSymbol: setImmediate(this, v); return;
    case U_val::TagArray:
      if (isApplicationArray(v.u_.array)) {
        evalArray(v.u_.array);
        return;
      }
      break;
    default: break;
  }
  value_ = v;
}

// Nested heads are walked without recursion.
void U_evaluator::evalWithFrames(U_array* form, const U_val* head) {
  U_val hold(form);  // form may live only in the register
  // A head read already: nothing ran since, so its value is what a second
  // evaluation would give.
  bool headKnown = head && head->isDefined();
  for (;;) {
    uint32_t n = form->length();
    if (n == 0) {
      raise(hold, u"Evaluating empty expression.");
      return;
    }
    if (n > kMaxApplicationLength) {
      raise(hold, u"Application too long.");
      return;
    }
    U_array* copy = newWorkingCopy(this, form);
    pushFrame(U::evalExpr, U_val(false, copy), env_);
    if (headKnown) {
      assignCopy(value_, *head);
      return;
    }
    const U_val& headForm = slotAt(copy, 1);
    if (headForm.isArray() && isApplicationArray(headForm.u_.array)) {
      hold = headForm;
      form = hold.u_.array;
      continue;
    }
    evalValue(headForm);
    return;
  }
}

namespace {

// An argument list from takeArguments (once taken), handed back when the
// scope ends.
struct ArgumentsLease {
  U_evaluator* ev;
  U_array* args = nullptr;

  explicit ArgumentsLease(U_evaluator* e) : ev(e) {}
  void take(uint32_t n) { args = takeList(ev->spareArguments_, ev->numSpareArguments_, n); }
  [[gnu::always_inline]] ~ArgumentsLease() {
    if (args) handBackList(ev, args);
  }
  ArgumentsLease(const ArgumentsLease&) = delete;
  ArgumentsLease& operator=(const ArgumentsLease&) = delete;
};

// The working copy of an application whose elements before index i have been
// evaluated already: [slot f a1 ... an] with their values, the rest forms
// (elements, the form's n elements laid one after another). The values move
// out of the argument list (values[k] is element k + 1; none for i = 1),
// which is left empty.
U_array* newPartialCopy(U_evaluator* ev, const U_val* elements, uint32_t n, const U_val& head, U_array* values,
                        uint32_t i) {
  U_array* copy = takeList(ev->spareArguments_, ev->numSpareArguments_, n + 1);
  U_val* slots = copy->valueSlots();
  new (&slots[0]) U_val(U::packIndexPair(i, i));
  new (&slots[1]) U_val(head);
  if (i > 1) {
    U_val* known = values->valueSlots();
    for (uint32_t k = 1; k < i; ++k) new (&slots[k + 1]) U_val(std::move(known[k - 1]));
    values->commitLength(0);
  }
  for (uint32_t k = i; k < n; ++k) new (&slots[k + 1]) U_val(elements[k]);
  copy->commitLength(n + 1);
  return copy;
}

}  // namespace

void U_evaluator::dropSpareArguments() {
  while (numSpareArguments_ > 0) U_array::release(spareArguments_[--numSpareArguments_]);
  for (U_array*& a : pureArguments_) {
    if (!a) continue;
    U_array* doomed = a;
    a = nullptr;
    U_array::release(doomed);
  }
}

[[gnu::always_inline]] inline bool U_evaluator::evalUnderHead(U_stepFunction then, const U_val& datum,
                                                              const U_val& form, const Callee& head) {
  uint32_t mark = stack_ ? stack_->length() : 0;
  if (hasFrameRoom()) [[likely]] {
    // pushFrame's work in line: every evaluation under a frame begins here.
    U_array* s = stack_;
    U_val* slots = s->valueSlots() + s->length();
    new (&slots[0]) U_val(reinterpret_cast<void*>(then));
    new (&slots[1]) U_val(datum);
    new (&slots[2]) U_val(env_);
    new (&slots[3]) U_val(static_cast<void*>(nullptr));
    s->commitLength(s->length() + 4);
  } else {
    pushFrameGrowing(then, datum, env_);
  }
  if (nativeDepth_ < kMaxNativeDepth) {
    evalResolved(form.u_.array, head);
  } else {
    evalWithFrames(form.u_.array, head.value);
  }
  if (hasError_ || stack_->length() != mark + 4) return false;
  dropOwnFrame();
  return true;
}

[[gnu::always_inline]] inline bool U_evaluator::evalUnderRefused(U_stepFunction then, const U_val& datum,
                                                                 const U_val& form, const Callee& head) {
  return head.resolved ? evalUnderHead(then, datum, form, head) : evalUnderUnread(then, datum, form);
}

// What the steps of evalExpr would do for such a form, in the same order
// (head first, then the arguments left to right) and in the same
// environment, but in one go as far as the arguments' values come at once.
// At the first argument that needs frames the application goes on from a
// working copy that holds the values found so far (pure work, which nothing
// can tell from the steps that would have done it).
void U_evaluator::evalResolved(U_array* form, const Callee& callee) {
  if (!(callee.roles & U::RoleNative)) {
    evalWithFrames(form, callee.value);
    return;
  }
  uint32_t n = form->length();
  const U_val* elements = contiguousValues(form);
  if (!elements) {
    evalWithFrames(form, callee.value);
    return;
  }
  if (activationsLeft_ <= 0 && callee.pointer == U::functionPointerValue(U::evalLambda) &&
      !(topStepIs(U::evalLambdaBody) && U::isTailCall(this, callee))) {
    // This step has made its activation: the call goes on from a frame, as
    // evalWithFrames puts it there with the head known (the form is not
    // empty nor too long, and its elements are copied before the register
    // that may hold it takes the head).
    pushFrame(U::evalExpr, U_val(false, newWorkingCopyOf(this, elements, n)), env_);
    assignCopy(value_, *callee.value);
    return;
  }
  if (applyIntegerOperation(this, callee, elements, n)) return;
  U_val hold(form);  // form may live only in the register
  if (applyQuote(this, callee, elements, n)) return;
  if (callee.pointer == U::functionPointerValue(U_builtins::cond) && !callee.evalArgs) {
    // Its clauses are read where they lie until it needs a frame.
    ++nativeDepth_;
    U_builtins::condOnForm(elements + 1, n - 1, this);
    --nativeDepth_;
    return;
  }
  // Taken once the first argument's value is known: an application whose
  // first argument needs frames goes on from a working copy without one.
  ArgumentsLease lease(this);
  // A closure's arguments are, as a rule, arithmetic on its variables
  // ([- n 1], [+ acc 2]): such a form is computed in one pass through the
  // head's entry (integerFormAtOnce, which gives what valueAtOnce gives or
  // nothing), before the general reading at once.
  const bool closure = callee.pointer == U::functionPointerValue(U::evalLambda);
  for (uint32_t i = 1; i < n; ++i) {
    const U_val& element = elements[i];
    if (callee.evalArgs && needsFrames(element)) {
      Callee inner;
      if (!(closure && integerFormAtOnce(this, element, nullptr)) && !valueAtOnce(element, 0, &inner)) {
        U_val copy(false, newPartialCopy(this, elements, n, *callee.value, lease.args, i));
        // The element is read where it lies: the form, held here, keeps it.
        ++nativeDepth_;
        bool now = evalUnderRefused(U::evalExpr, copy, element, inner);
        --nativeDepth_;
        if (now) continueHeld(copy, i);
        return;
      }
      if (i == 1) lease.take(n - 1);
      new (lease.args->valueSlots() + (i - 1)) U_val(std::move(value_));
    } else {
      if (i == 1) lease.take(n - 1);
      U_val* slot = lease.args->valueSlots() + (i - 1);
      if (!callee.evalArgs) {
        new (slot) U_val(element);
      } else {
        constructImmediate(this, element, slot);
      }
    }
    lease.args->commitLength(i);
  }
  if (n == 1) lease.take(0);
  U_array* a = lease.args;
  // Held: the call may change the map that holds it.
  U_val config;
  if (callee.config) assignCopy(config, *callee.config);
  ++nativeDepth_;
  reinterpret_cast<U_nativeFunction>(callee.pointer)(a, config, this);
  --nativeDepth_;
}

void U_evaluator::resumeOwnFrame() { dropOwnFrame(); }

void U_evaluator::dropOwnFrame() {
  FrameScratch scratch;
  U_val* top = popTopSlots(stack_, scratch);
  if (!top) return;
  U_val& e = top[2];
  U_map* env = e.isMap() ? e.u_.map : nullptr;
  if (!env) e.release();
  if (!top[0].isPointer()) top[0].release();
  if (!top[3].isPointer()) top[3].release();
  enterEnv(env);
  top[1].release();
}

bool U_evaluator::evalUnder(U_stepFunction then, const U_val& datum, const U_val& form) {
  Callee head;
  if (valueAtOnce(form, 0, &head)) return !hasError_;
  return evalUnderRefused(then, datum, form, head);
}

bool U_evaluator::evalUnderUnread(U_stepFunction then, const U_val& datum, const U_val& form) {
  uint32_t mark = stack_ ? stack_->length() : 0;
  pushFrame(then, datum, env_);
  evalValue(form);
  if (hasError_ || stack_->length() != mark + 4) return false;
  dropOwnFrame();
  return true;
}

bool U_evaluator::evalUnderRead(U_stepFunction then, const U_val& datum, const U_val& form, const Callee& head) {
  return evalUnderRefused(then, datum, form, head);
}

void U::evalExpr(U_val&, const U_val& datum, U_evaluator* ev) {
  U_array* copy = datum.u_.array;
  uint32_t low, high;
  U::unpackIndexPair(slotAt(copy, 0).u_.i, &low, &high);
  // The step holds the datum until it is over.
  ev->continueHeld(datum, low);
}

// The register holds the value of element i. Elements are evaluated in turn
// as long as their values come at once; an element whose evaluation needs
// steps continues from the stack.
void U_evaluator::continueApplication(U_array* copy, uint32_t i) {
  U_val held(copy);
  continueHeld(held, i);
}

void U_evaluator::continueHeld(const U_val& held, uint32_t i) {
  U_array* copy = held.u_.array;
  // The head as decoded when it was stored, good for the call as long as
  // only pure work (valueAtOnce) has run since: that changes no map, and
  // the copy holds the function map.
  Callee head;
  bool decoded = false;
  // The copy as the machine lays it out, element k in slot k, is read
  // directly; anything that ran may have laid it out otherwise.
  U_val* v = copy->slotOf(0) == 0 ? copy->valueSlots() : nullptr;
  auto at = [&v, copy](uint32_t k) -> U_val& { return v ? v[k] : slotAt(copy, k); };
  for (;;) {
    if (i == 0 && value_.isMap()) {
      decodeFunction(value_.u_.map, &head);
      decoded = true;
      if (!(head.roles & U::RoleNative)) {
        raise(held, u"Null function pointer.");
        return;
      }
      if (!head.evalArgs) {
        U_val function(std::move(value_));
        U_val config;
        if (head.config) assignCopy(config, *head.config);
        takeSlotAndHead(copy);
        reinterpret_cast<U_nativeFunction>(head.pointer)(copy, config, this);
        return;
      }
    }
    if (i == 0 && !value_.isMap()) {
      // The application cannot succeed; its error will name the head.
      const U_val& headForm = at(1);
      nonFunctionCopy_ = copy;
      nonFunctionHead_ = headForm.isSymbol() ? headForm.u_.sym : nullptr;
    }
    at(i + 1) = std::move(value_);
    if (copy->length() == i + 2) break;
    ++i;
    at(0).u_.i = U::packIndexPair(i, i);
    // Read where it lies: the copy holds it until the register's value
    // takes its place below, and whatever evaluates it holds it past any
    // change of the register.
    const U_val& form = at(i + 1);
    Callee inner;
    // A closure's integer arguments in one pass, as in evalResolved.
    const bool closure = decoded && head.pointer == U::functionPointerValue(U::evalLambda);
    if (!(closure && integerFormAtOnce(this, form, nullptr)) && !valueAtOnce(form, 0, &inner)) {
      decoded = false;
      if (!evalUnderRefused(U::evalExpr, held, form, inner)) return;
    } else if (hasError_) {
      return;
    }
    v = copy->slotOf(0) == 0 ? copy->valueSlots() : nullptr;
  }
  if (!decoded) {
    const U_val& function = at(1);
    if (function.isMap()) {
      decodeFunction(function.u_.map, &head);
    } else {
      head = Callee();
    }
    if (!(head.roles & U::RoleNative)) {
      bool map = function.isMap();
      U_symbol* name = !map && nonFunctionCopy_ == copy ? nonFunctionHead_ : nullptr;
      nonFunctionCopy_ = nullptr;
      copy->popFront();
      if (name) {
        U_val message = U_val::newText(u"Applying non-function: ");
        message.u_.array->appendWcs(name->name_);
        setError(held, message);
        value_ = U_val();
      } else {
        raise(held, map ? u"Null function pointer." : u"Applying non-function.");
      }
      return;
    }
  }
  if (head.integerOperation != U::IntegerNone && copy->length() == 4) {
    // The arguments' values are in the copy: two integers need no call.
    const U_val& a = at(2);
    const U_val& b = at(3);
    if (a.tag_ == U_val::TagInt && b.tag_ == U_val::TagInt &&
        setIntegerResult(this, head.integerOperation, a.u_.i, b.u_.i))
      return;
  }
  U_val config;
  if (head.config) assignCopy(config, *head.config);
  // Held through the call, which may change the binding that holds it.
  U_val function = takeSlotAndHead(copy);
  reinterpret_cast<U_nativeFunction>(head.pointer)(copy, config, this);
}
