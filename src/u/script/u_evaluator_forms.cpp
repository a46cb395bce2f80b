// The control forms: progn, and, or, cond and doTimes, and the built-ins that
// run the machine's own passes (eval, macroExpand1, macroExpand) or show a
// closure's source. Each receives its argument forms unevaluated and drives
// their evaluation one form at a time through frames; a form that needs no
// frame of its own (a number, a symbol) is evaluated in place.
#include "u/script/u_evaluator_builtins.h"
#include "u/script/u_evaluator_heads.h"
#include "u/script/u_evaluator_maps.h"
#include "u/script/u_evaluator_symbols.h"

using namespace U_builtins;
using U_evaluatorHeads::integerFormAtOnce;

namespace {

// Forms are arrays of values as a rule; any other storage is read the slow way.
U_val elementOf(const U_array* a, uint32_t i) {
  if (a->kind() != U_array::KindValues) return a->elementAsValue(i);
  U_val v;
  U_evaluatorMaps::assignCopy(v, argAt(a, i));
  return v;
}

int intAt(const U_array* datum, uint32_t i) { return argAt(datum, i).u_.i; }

// doTimes body forms evaluated in place within one step, so that a loop of
// plain values still returns to the host between steps.
constexpr int kInlineBudget = 4096;

}  // namespace

namespace {

// A new list of the n values from at on, in value storage at its size.
U_array* newListOf(const U_val* at, uint32_t n) {
  auto* list = new U_array;
  list->toValueStorage();
  list->reserve(n);
  U_val* slots = list->valueSlots();
  for (uint32_t i = 0; i < n; ++i) new (&slots[i]) U_val(at[i]);
  list->commitLength(n);
  return list;
}

}  // namespace

U_val U_builtins::newDatum(std::initializer_list<U_val> values) {
  return U_val(false, newListOf(values.begin(), static_cast<uint32_t>(values.size())));
}

// ---- progn --------------------------------------------------------------------------

void U_builtins::progn(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 0) {
    ev->setValue(U_val());
    return;
  }
  // The argument array is the form's own: it serves as the list of forms
  // still to evaluate.
  evalProgn(ev->value_, U_val(args), ev);
}

// The last form is evaluated under this frame too: it is not in tail position.
void U_builtins::evalProgn(U_val&, const U_val& datum, U_evaluator* ev) {
  U_array* rest = datum.u_.array;
  while (rest->length() > 0) {
    U_val form = elementOf(rest, 0);
    rest->popFront();
    if (!ev->evalUnder(evalProgn, datum, form)) return;
  }
}

// ---- and, or -------------------------------------------------------------------------

namespace {

// Datum [arguments, index of the form whose value the register holds].
void continueLogical(U_val& value, const U_val& datum, U_evaluator* ev, bool isAnd, U_stepFunction self) {
  U_array* d = datum.u_.array;
  U_array* args = argAt(d, 0).u_.array;
  uint32_t i = static_cast<uint32_t>(intAt(d, 1));
  for (;;) {
    bool goOn = isAnd ? !isFalseish(value) : isFalseish(value);
    if (i + 1 >= args->length() || !goOn) return;
    ++i;
    U_val form = elementOf(args, i);
    setIntAt(d, 1, static_cast<int>(i));
    if (!ev->evalUnder(self, datum, form)) return;
  }
}

void evalAnd(U_val& value, const U_val& datum, U_evaluator* ev) { continueLogical(value, datum, ev, true, evalAnd); }
void evalOr(U_val& value, const U_val& datum, U_evaluator* ev) { continueLogical(value, datum, ev, false, evalOr); }

void beginLogical(U_array* args, U_evaluator* ev, bool isAnd) {
  if (args->length() == 0) {
    ev->setValue(U_val(isAnd));
    return;
  }
  U_stepFunction self = isAnd ? evalAnd : evalOr;
  U_val datum = newDatum({U_val(args), U_val(0)});
  if (ev->evalUnder(self, datum, argAt(args, 0))) self(ev->value_, datum, ev);
}

}  // namespace

void U_builtins::andForm(U_array* args, const U_val&, U_evaluator* ev) { beginLogical(args, ev, true); }
void U_builtins::orForm(U_array* args, const U_val&, U_evaluator* ev) { beginLogical(args, ev, false); }

// ---- cond -----------------------------------------------------------------------------

namespace {

// Element i of a clause, read in place when the clause holds values (as every
// form the reader makes does), else copied into *spare. The clauses are the
// argument list of this application, which nothing but the form reads.
[[gnu::always_inline]] inline const U_val& clauseElement(const U_array* clause, uint32_t i, U_val* spare) {
  if (clause->kind() == U_array::KindValues) return argAt(clause, i);
  *spare = clause->elementAsValue(i);
  return *spare;
}

// A form that is its own value (neither a symbol nor an application), as a
// clause test like true is: its value needs no lookup and no frame.
[[gnu::always_inline]] inline bool isLiteral(const U_val& form) {
  return form.tag_ != U_val::TagSymbol && !isApplication(form);
}

// A clause held while its last form is evaluated (the evaluation may begin
// with code that lets the clauses go): the count is taken and given back in
// line.
struct HeldClause {
  U_array* clause;
  explicit HeldClause(U_array* c) : clause(c) { clause->retain(); }
  ~HeldClause() { U_array::release(clause); }
  HeldClause(const HeldClause&) = delete;
  HeldClause& operator=(const HeldClause&) = delete;
};

// The clauses of a cond: read where they lie, in the application's form
// (held by the machine while cond runs) or in the argument list, until the
// first frame; from then on in the datum's own list, since the code that
// runs under a frame may change anything else.
struct Clauses {
  const U_val* at;
  uint32_t n;
  U_array* list;  // the argument list, or null until the datum makes one
};

// Datum [clauses, packed (clause, position)]. Goes on from element pos of
// clause c: evaluates it first when evaluate is set, else the register holds
// its value. The last form of the chosen clause is evaluated in the caller's
// continuation. Forms whose value comes at once need no frame, so the datum
// is made only for the first form that needs one (datum undefined until then).
[[gnu::always_inline]] inline void runCond(U_val& datum, Clauses clauses, uint32_t c, uint32_t pos, bool evaluate,
                                           U_evaluator* ev) {
  // Holds an element of a clause stored otherwise than as values until the
  // next is read.
  U_val spare;
  for (;;) {
    U_array* cl = clauses.at[c].u_.array;
    if (evaluate) {
      if (pos > 0 && pos + 1 == cl->length()) {
        // Held: the clause holds the form, and the evaluation may begin
        // with code that lets the clauses go.
        HeldClause held(cl);
        ev->evalValue(clauseElement(cl, pos, &spare));
        return;
      }
      const U_val& form = clauseElement(cl, pos, &spare);
      if (isLiteral(form)) {
        U_evaluatorMaps::assignCopy(ev->value_, form);
      } else {
        U_evaluator::Callee head;
        if (!ev->valueAtOnce(form, 0, &head)) {
          if (datum.isUndefined()) {
            U_array* list = clauses.list;
            if (list) {
              list->retain();
            } else {
              list = newListOf(clauses.at, clauses.n);
            }
            datum = newDatum({U_val(false, list), U_val(0)});
            clauses = Clauses{&argAt(list, 0), clauses.n, list};
          }
          setIntAt(datum.u_.array, 1, U::packIndexPair(c, pos));
          if (!ev->evalUnderRead(U_builtins::evalCond, datum, form, head)) return;
        }
      }
    }
    evaluate = true;
    if (pos == 0 && isFalseish(ev->value_)) {
      if (c + 1 >= clauses.n) {
        ev->setValue(U_val(false));
        return;
      }
      ++c;
    } else {
      if (pos + 1 >= cl->length()) return;  // the register is the result
      ++pos;
    }
  }
}

bool isClause(const U_val& v) {
  return isApplication(v) && v.u_.array->length() > 0 && v.u_.array->length() <= U_evaluator::kMaxApplicationLength;
}

// Goes on from element pos of clause c, as runCond, with a datum of its own
// (made when needed).
[[gnu::noinline]] void runCondFrom(Clauses clauses, uint32_t c, uint32_t pos, U_evaluator* ev) {
  U_val datum;
  runCond(datum, clauses, c, pos, true, ev);
}

// Element pos of clause c is the first form whose value valueAtOnce refused
// (head as it read it): from here on the clauses go the way of runCond.
[[gnu::noinline]] void condUnderFrame(Clauses clauses, uint32_t c, uint32_t pos, const U_val& form,
                                      const U_evaluator::Callee& head, U_evaluator* ev) {
  U_array* list = clauses.list;
  if (list) {
    list->retain();
  } else {
    list = newListOf(clauses.at, clauses.n);
  }
  U_val datum = newDatum({U_val(false, list), U_val(U::packIndexPair(c, pos))});
  if (!ev->evalUnderRead(U_builtins::evalCond, datum, form, head)) return;
  runCond(datum, Clauses{&argAt(list, 0), clauses.n, list}, c, pos, false, ev);
}

// The frame a cond run as the body of an activation continues under: pushed
// only when the evaluation first needs frames or raises an error (see
// U_builtins::condBeforeFrame). Until then only pure work runs (valueAtOnce,
// the reads of variables and heads), which no frame can observe.
struct DeferredFrame {
  U_stepFunction step;
  const U_val* datum;
  bool pushed;
};

[[gnu::always_inline]] inline void pushDeferred(U_evaluator* ev, DeferredFrame* defer) {
  if (!defer || defer->pushed) return;
  defer->pushed = true;
  ev->pushFrame(defer->step, *defer->datum, ev->env_);
}

// The last form of the chosen clause, whose value is the cond's, under a
// frame not pushed yet: a value, a variable, a quote or an integer
// operation on integers comes without the frame, as the machine would
// compute it under the frame; anything else pushes the frame and goes on as
// evalValue would, with the head read here.
[[gnu::noinline]] void evalLastDeferred(U_evaluator* ev, U_array* cl, const U_val& form, DeferredFrame* defer) {
  using namespace U_evaluatorHeads;
  if (!needsFrames(form)) {
    setImmediate(ev, form);
    return;
  }
  // Held: the clause holds the form, and the evaluation may begin with code
  // that lets the clauses go.
  HeldClause held(cl);
  U_array* f = form.u_.array;
  const U_val* elements = nullptr;
  U_evaluator::Callee head;
  if (readApplicationHead(ev, f, &elements, &head)) {
    const uint32_t n = f->length();
    if ((head.roles & U::RoleNative) &&
        (applyIntegerOperation(ev, head, elements, n) || applyQuote(ev, head, elements, n)))
      return;
    pushDeferred(ev, defer);
    ev->evalResolved(f, head);
    return;
  }
  pushDeferred(ev, defer);
  ev->evalValue(form);
}

// A clause test [op a b] whose head is the symbol the test before read
// (headSymbol, what it named in *head), when the two arguments are integers
// at once: the register gets what valueAtOnce would give (after the checks
// it makes before it reads the head, in the same order), without the head
// read again. Nothing but pure work runs between the tests cond reads at
// once, and pure work changes no binding, so the same symbol names the same
// callee, borrowed from the same slots. False, nothing done, otherwise.
[[gnu::always_inline]] inline bool integerTestAgain(U_evaluator* ev, const U_val& form, const U_symbol* headSymbol,
                                                    const U_evaluator::Callee& head) {
  using namespace U_evaluatorHeads;
  if (!form.isArray() || ev->hasError_) return false;
  const U_array* f = form.u_.array;
  if (f->length() != 3 || f->kind() != U_array::KindValues) return false;
  const U_val* e = contiguousValues(f);
  if (!e || e[0].tag_ != U_val::TagSymbol || e[0].u_.sym != headSymbol) return false;
  return isPure(head) && applyIntegerOperation(ev, head, e, 3);
}

// ---- Ladders of tests ----------------------------------------------------------------
//
// A cond whose tests compare one variable with numbers clause after clause,
// [[< n 100] ...] [[< n 1000] ...] ..., as a classification does: once a
// test has read its head (see integerTestAgain) and the variable, the tests
// after it that come out false are passed in one tight loop. Nothing but
// pure work runs between the tests, and pure work changes no binding, so
// the head symbol names the same comparison and the variable's slot is the
// one a search would find, holding the same value.
struct Ladder {
  const U_symbol* head = nullptr;  // null: no ladder
  uint8_t operation = U::IntegerNone;
  const U_symbol* variable = nullptr;  // null: numbers only
  const U_val* value = nullptr;        // the variable's binding
};

[[gnu::always_inline]] inline bool isComparison(uint8_t operation) {
  return operation >= U::IntegerEqual && operation <= U::IntegerGreaterOrEqual;
}

// What the comparison gives for the two integers, as setIntegerResult
// computes it.
template <uint8_t kOperation>
[[gnu::always_inline]] inline bool compareIntegers(int32_t a, int32_t b) {
  uint32_t bits = 0;
  int32_t tag;
  U_evaluatorHeads::integerResultOf(kOperation, a, b, &bits, &tag);
  return bits != 0;
}

// The ladder of a test [op x y] (its elements e) just read with the head
// kept (head symbol op): none unless op is a pure comparison that evaluates
// its arguments, as integerTestAgain reads it; the variable is the first of
// x and y that is a symbol, bound as immediateValue finds it (none for a
// keyword or an unbound one).
[[gnu::always_inline]] inline Ladder ladderOf(const U_evaluator* ev, const U_val* e, const U_evaluator::Callee& head) {
  Ladder ladder;
  if (ev->hasError_ || !U_evaluatorHeads::isPure(head) || !head.evalArgs || !isComparison(head.integerOperation))
    return ladder;
  ladder.head = e[0].u_.sym;
  ladder.operation = head.integerOperation;
  for (uint32_t i = 1; i < 3; ++i) {
    if (e[i].tag_ != U_val::TagSymbol) continue;
    const U_symbol* symbol = e[i].u_.sym;
    if (symbol && !U::isKeyword(symbol)) {
      if (const U_mapSlot* slot = U_evaluatorMaps::findBinding(symbol, ev->env_)) {
        ladder.variable = symbol;
        ladder.value = &slot->value;
      }
    }
    break;
  }
  return ladder;
}

// An argument of a test on the ladder: an int, or the variable bound to
// one (what integerArgument gives); else null.
[[gnu::always_inline]] inline const U_val* ladderInteger(const U_val& form, const U_symbol* variable,
                                                         const U_val* value) {
  if (form.tag_ == U_val::TagInt) return &form;
  if (form.tag_ == U_val::TagSymbol && value && form.u_.sym == variable && value->tag_ == U_val::TagInt) return value;
  return nullptr;
}

// passFalseTests for one comparison.
template <uint8_t kOperation>
uint32_t passFalseTestsOf(const U_val* at, uint32_t n, uint32_t c, const Ladder& ladder) {
  const U_symbol* head = ladder.head;
  const U_symbol* variable = ladder.variable;
  const U_val* value = ladder.value;
  for (; c < n; ++c) {
    const U_array* cl = at[c].u_.array;
    if (cl->kind() != U_array::KindValues) break;
    const U_val* e = U_evaluatorMaps::contiguousValues(cl);
    if (!e || e[0].tag_ != U_val::TagArray) break;
    const U_array* f = e[0].u_.array;
    if (f->length() != 3 || f->kind() != U_array::KindValues) break;
    const U_val* t = U_evaluatorMaps::contiguousValues(f);
    if (!t || t[0].tag_ != U_val::TagSymbol || t[0].u_.sym != head) break;
    const U_val* x = ladderInteger(t[1], variable, value);
    const U_val* y = x ? ladderInteger(t[2], variable, value) : nullptr;
    if (!y || compareIntegers<kOperation>(x->u_.i, y->u_.i)) break;
  }
  return c;
}

// Passes the clauses from c on (checked by beginCond) whose tests are
// [head x y] on the ladder, each x and y an int or the variable bound to
// one, and come out false, as integerTestAgain would read them one after
// another: the register is left false when any is passed. The first clause
// not passed (n when all are).
[[gnu::noinline]] uint32_t passFalseTests(const U_val* at, uint32_t n, uint32_t c, const Ladder& ladder,
                                          U_evaluator* ev) {
  uint32_t from = c;
  switch (ladder.operation) {
    case U::IntegerEqual: c = passFalseTestsOf<U::IntegerEqual>(at, n, c, ladder); break;
    case U::IntegerNotEqual: c = passFalseTestsOf<U::IntegerNotEqual>(at, n, c, ladder); break;
    case U::IntegerLess: c = passFalseTestsOf<U::IntegerLess>(at, n, c, ladder); break;
    case U::IntegerLessOrEqual: c = passFalseTestsOf<U::IntegerLessOrEqual>(at, n, c, ladder); break;
    case U::IntegerGreater: c = passFalseTestsOf<U::IntegerGreater>(at, n, c, ladder); break;
    case U::IntegerGreaterOrEqual: c = passFalseTestsOf<U::IntegerGreaterOrEqual>(at, n, c, ladder); break;
    default: return c;
  }
  if (c != from) {
    // What setIntegerResult leaves for a false comparison.
    U_evaluatorHeads::setRegisterBits(ev, 0, U_val::TagBool);
  }
  return c;
}

// The clauses of beginCond (checked already) from the first on, read in
// place as long as their forms' values come at once; kKeepHeads: the tests
// keep the head they read for the tests after them (see integerTestAgain).
template <bool kKeepHeads>
[[gnu::always_inline]] inline void readClauses(const U_val* at, uint32_t n, U_array* list, U_evaluator* ev,
                                               DeferredFrame* defer) {
  // The head the last test read (see integerTestAgain), while only pure
  // work has run; null symbol for none.
  [[maybe_unused]] U_evaluator::Callee kept;
  const U_symbol* headSymbol = nullptr;
  // The tests after the one that kept the head, passed while false.
  [[maybe_unused]] Ladder ladder;
  for (uint32_t c = 0;;) {
    U_array* cl = at[c].u_.array;
    const U_val* e = cl->kind() == U_array::KindValues ? U_evaluatorMaps::contiguousValues(cl) : nullptr;
    if (!e) {
      pushDeferred(ev, defer);
      runCondFrom(Clauses{at, n, list}, c, 0, ev);
      return;
    }
    // Pure work and literals until the last form: nothing changes the clause.
    const uint32_t len = cl->length();
    for (uint32_t pos = 0;; ++pos) {
      const U_val& form = e[pos];
      if (pos > 0 && pos + 1 == len) {
        if (defer && !defer->pushed) {
          evalLastDeferred(ev, cl, form, defer);
          return;
        }
        // Held: the clause holds the form, and the evaluation may begin
        // with code that lets the clauses go.
        HeldClause held(cl);
        ev->evalValue(form);
        return;
      }
      if (isLiteral(form)) {
        U_evaluatorMaps::assignCopy(ev->value_, form);
      } else if (kKeepHeads && pos == 0 && headSymbol && integerTestAgain(ev, form, headSymbol, kept)) {
      } else if (integerFormAtOnce(ev, form, kKeepHeads && pos == 0 ? &kept : nullptr)) {
        // An integer test read in one pass (what valueAtOnce gives).
        if constexpr (kKeepHeads) {
          if (pos == 0) {
            const U_val* test = U_evaluatorMaps::contiguousValues(form.u_.array);
            headSymbol = test[0].u_.sym;
            ladder = ladderOf(ev, test, kept);
          }
        }
      } else {
        U_evaluator::Callee head;
        if (!ev->valueAtOnce(form, 0, &head)) {
          pushDeferred(ev, defer);
          condUnderFrame(Clauses{at, n, list}, c, pos, form, head, ev);
          return;
        }
        if constexpr (kKeepHeads) {
          // A test's head read as a symbol's is kept for the tests after it.
          if (pos == 0 && head.resolved) {
            const U_val* test = U_evaluatorMaps::contiguousValues(form.u_.array);
            headSymbol = test[0].tag_ == U_val::TagSymbol ? test[0].u_.sym : nullptr;
            kept = head;
            ladder = headSymbol && form.u_.array->length() == 3 ? ladderOf(ev, test, kept) : Ladder();
          }
        }
      }
      if (pos == 0 && isFalseish(ev->value_)) break;
      if (pos + 1 >= len) return;  // the register is the result
    }
    ++c;
    if constexpr (kKeepHeads) {
      if (ladder.head) c = passFalseTests(at, n, c, ladder, ev);
    }
    if (c >= n) {
      ev->setValue(U_val(false));
      return;
    }
  }
}

// cond over clauses that lie one after another; list is the argument list
// they are in, or null for the form's own elements. Clauses of values laid
// one after another (as the reader makes them) are read here in place as
// long as their forms' values come at once; the first form that needs
// frames, and any other clause, go on in runCond. A deferred frame (null
// for none) is pushed before anything but pure work runs.
// kKeepHeads: the tests keep the head they read for the tests after them
// (see integerTestAgain), for a cond of more than two clauses, which may
// test with one head again and again ([[< n 100] ...] [[< n 1000] ...]);
// see beginCondOf.
template <bool kKeepHeads>
void beginCond(const U_val* at, uint32_t n, U_array* list, U_evaluator* ev, DeferredFrame* defer) {
  if (n == 0) {
    ev->setValue(U_val(false));
    return;
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (!isClause(at[i])) {
      pushDeferred(ev, defer);
      ev->raise(list ? U_val(list) : U_val(false, newListOf(at, n)), u"Wrong format of cond clause.");
      return;
    }
  }
  readClauses<kKeepHeads>(at, n, list, ev, defer);
}

[[gnu::always_inline]] inline void beginCondOf(const U_val* at, uint32_t n, U_array* list, U_evaluator* ev,
                                               DeferredFrame* defer) {
  if (n > 2) {
    beginCond<true>(at, n, list, ev, defer);
  } else {
    beginCond<false>(at, n, list, ev, defer);
  }
}

}  // namespace

void U_builtins::cond(U_array* args, const U_val&, U_evaluator* ev) {
  const U_val* at = args->length() > 0 ? &argAt(args, 0) : nullptr;
  if (at && !U_evaluatorMaps::contiguousValues(args)) {
    // Laid out otherwise (never as the machine makes them): a list that is.
    U_val copy(false, new U_array);
    for (uint32_t i = 0; i < args->length(); ++i) copy.u_.array->push(argAt(args, i));
    beginCondOf(&argAt(copy.u_.array, 0), copy.u_.array->length(), copy.u_.array, ev, nullptr);
    return;
  }
  beginCondOf(at, args->length(), args, ev, nullptr);
}

void U_builtins::condOnForm(const U_val* clauses, uint32_t n, U_evaluator* ev) {
  beginCondOf(clauses, n, nullptr, ev, nullptr);
}

namespace U_builtins {

// condOnForm as the body of an activation whose environment is current and
// whose frame (step, datum, that environment) is not pushed yet: the frame
// is pushed when the evaluation first needs frames or raises an error, and
// not at all when every form it evaluates comes at once. The datum must be
// held by the caller until then.
void condBeforeFrame(const U_val* clauses, uint32_t n, U_stepFunction step, const U_val& datum, U_evaluator* ev) {
  DeferredFrame defer{step, &datum, false};
  beginCondOf(clauses, n, nullptr, ev, &defer);
}

}  // namespace U_builtins

void U_builtins::evalCond(U_val&, const U_val& datum, U_evaluator* ev) {
  U_val d(datum);
  uint32_t c, pos;
  U::unpackIndexPair(intAt(d.u_.array, 1), &c, &pos);
  U_array* list = argAt(d.u_.array, 0).u_.array;
  runCond(d, Clauses{&argAt(list, 0), list->length(), list}, c, pos, false, ev);
}

// ---- doTimes ----------------------------------------------------------------------------

namespace {

// Datum [config, arguments, count, iteration, body index, loop environment].
enum DoTimesSlot : uint32_t { DtConfig, DtArgs, DtCount, DtIteration, DtBody, DtEnv };

bool isLoopSpec(const U_val& v) {
  if (!isApplication(v)) return false;
  U_array* spec = v.u_.array;
  return (spec->length() == 2 || spec->length() == 3) && spec->elementAsValue(0).isSymbol();
}

void finishDoTimes(U_array* args, U_evaluator* ev) {
  U_array* spec = argAt(args, 0).u_.array;
  if (spec->length() == 3) {
    ev->evalValue(spec->elementAsValue(2));
  } else {
    ev->setValue(U_val());
  }
}

void evalDoTimesBody(U_val& value, const U_val& datum, U_evaluator* ev);

}  // namespace

namespace U_builtins {
// evalUnder for a [setf [valueAt container key] value] form that it stores
// at once (u_evaluator_binding_forms.cpp); false, nothing done, for any
// other form.
bool setfUnder(U_evaluator* ev, U_stepFunction then, const U_val& datum, const U_val& form, bool* now);
}  // namespace U_builtins

namespace {

// A form that may be one setfUnder takes: [setf place value], read in place.
// Checked here so that the other body forms pay no call for it.
[[gnu::always_inline]] inline bool mayBeSetf(const U_val& form) {
  if (form.tag_ != U_val::TagArray) return false;
  const U_array* f = form.u_.array;
  if (f->length() != 3 || f->kind() != U_array::KindValues) return false;
  const U_val* e = U_evaluatorMaps::contiguousValues(f);
  return e && e[0].tag_ == U_val::TagSymbol && e[0].u_.sym == S::setf.get();
}

// Whether any of the loop's body forms may be such a setf. Out of line, as
// setfBodyUnder is: the loop that runs every iteration stays small.
[[gnu::noinline]] bool anySetfBody(const U_array* args, int numBody) {
  for (int b = 0; b < numBody; ++b)
    if (mayBeSetf(argAt(args, 1 + b))) return true;
  return false;
}

void evalDoTimesBody(U_val& value, const U_val& datum, U_evaluator* ev);

// setfUnder for a body form of the loop (datum), when it takes it.
[[gnu::noinline]] bool setfBodyUnder(U_evaluator* ev, const U_val& datum, const U_val& form, bool* now) {
  return mayBeSetf(form) && U_builtins::setfUnder(ev, evalDoTimesBody, datum, form, now);
}

// The loop variable takes the next iteration's number. doTimes made the
// loop's environment with the variable in the slot after the parent's, so
// that slot is written in place while it still holds the variable and a
// value without a count (an int, unless the body set it to something else);
// any other way the environment has gone, the variable is bound by search.
[[gnu::always_inline]] inline void bindLoopVariable(U_map* env, U_symbol* symbol, int32_t number) {
  U_mapNode& node = env->inlineNode_;
  if (symbol && env->numBuckets_ == 0 && node.used_ > 1 &&
      U_evaluatorMaps::isSymbolSlot(node.slots_[1], U_evaluatorMaps::symbolBits(symbol))) {
    U_val& slot = node.slots_[1].value;
    if (!slot.holdsCount()) {
      slot.u_.bits = static_cast<uint32_t>(number);
      slot.tag_ = U_val::TagInt;
      return;
    }
  }
  bindSymbol(env, symbol, U_val(number));
}

// Runs body forms from (iteration, body index) on; the register holds the
// value of the body form before.
void runDoTimes(const U_val& datum, U_evaluator* ev, int iteration, int k) {
  U_array* d = datum.u_.array;
  U_array* args = argAt(d, DtArgs).u_.array;
  const U_array* spec = argAt(args, 0).u_.array;
  // The loop variable, read in place in a spec of values.
  U_symbol* symbol = spec->kind() == U_array::KindValues ? (argAt(spec, 0).isSymbol() ? argAt(spec, 0).u_.sym : nullptr)
                                                         : spec->symbolAtIndexZ(0);
  U_map* loopEnv = argAt(d, DtEnv).u_.map;
  int count = intAt(d, DtCount);
  int numBody = static_cast<int>(args->length()) - 1;
  // Whether a body form may be a setf that setfUnder stores at once, read
  // once for the iterations this step runs: the other loops pay nothing for
  // it. (Either way a form goes the general way when setfUnder does not
  // take it, so a body a script changes meanwhile is evaluated all the same.)
  const bool setfBodies = anySetfBody(args, numBody);
  for (int budget = kInlineBudget; budget > 0; --budget) {
    if (k + 1 >= numBody) {
      bindLoopVariable(loopEnv, symbol, iteration + 1);
      if (iteration + 1 >= count) {
        finishDoTimes(args, ev);
        return;
      }
      ++iteration;
      k = 0;
    } else {
      ++k;
    }
    setIntAt(d, DtIteration, iteration);
    setIntAt(d, DtBody, k);
    U_val form = argAt(args, 1 + k);
    bool now;
    if (!setfBodies || !setfBodyUnder(ev, datum, form, &now)) now = ev->evalUnder(evalDoTimesBody, datum, form);
    if (!now) return;
  }
  // Out of budget: the next step carries on from here.
  ev->pushFrame(evalDoTimesBody, datum, ev->env_);
}

void evalDoTimesBody(U_val&, const U_val& datum, U_evaluator* ev) {
  U_array* d = datum.u_.array;
  runDoTimes(datum, ev, intAt(d, DtIteration), intAt(d, DtBody));
}

void evalDoTimesCount(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_array* d = datum.u_.array;
  U_array* args = argAt(d, DtArgs).u_.array;
  int count;
  if (value.isInt()) {
    count = value.u_.i;
  } else if (value.isDouble()) {
    count = U::truncateDoubleToInt(value.u_.d);
  } else {
    ev->raise(argAt(d, DtArgs), u"Error.");
    return;
  }
  setIntAt(d, DtCount, count);
  U_map* loopEnv = argAt(d, DtEnv).u_.map;
  ev->setEnvironment(loopEnv);
  if (count <= 0) {
    finishDoTimes(args, ev);
    return;
  }
  if (args->length() == 1) {
    loopEnv->setAtKey(argAt(args, 0).u_.array->symbolAtIndexZ(0), U_val(count));
    finishDoTimes(args, ev);
    return;
  }
  // Iteration 0 begins with body form 0.
  runDoTimes(datum, ev, 0, -1);
}

}  // namespace

void U_builtins::doTimes(U_array* args, const U_val& config, U_evaluator* ev) {
  if (args->length() == 0 || !isLoopSpec(argAt(args, 0))) {
    ev->raise(U_val(args), u"Error.");
    return;
  }
  U_array* spec = argAt(args, 0).u_.array;
  U_val loopEnv(false, ev->newEnvironment(ev->env_));
  loopEnv.u_.map->setAtKey(spec->symbolAtIndexZ(0), U_val(0));
  U_val datum = newDatum({config, U_val(args), U_val(0), U_val(0), U_val(0), loopEnv});
  if (ev->evalUnder(evalDoTimesCount, datum, spec->elementAsValue(1))) evalDoTimesCount(ev->value_, datum, ev);
}

// ---- eval, macroExpand1, macroExpand, source ----------------------------------------------

void U_builtins::eval(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 0) {
    ev->raise(U_val(args), u"Wrong number of args to eval.");
    return;
  }
  ev->macroExpandAndEvalValue(argAt(args, 0));
}

void U_builtins::macroExpand1(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 0) {
    ev->raise(U_val(args), u"Wrong number of args to macroExpand1.");
    return;
  }
  ev->beginExpansionPass();
  ev->macroExpand1Value(argAt(args, 0));
}

void U_builtins::macroExpand(U_array* args, const U_val&, U_evaluator* ev) {
  if (args->length() == 0) {
    ev->raise(U_val(args), u"Wrong number of args to macroExpand.");
    return;
  }
  ev->macroExpandValue(argAt(args, 0));
}

void U_builtins::source(U_array* args, const U_val&, U_evaluator* ev) {
  U_map* f = args->length() == 1 && argAt(args, 0).isMap() ? argAt(args, 0).u_.map : nullptr;
  if (!f || f->symbolAtKey(S::u_name.get()) != ES::lambda.get()) {
    ev->raise(U_val(args), u"Arg to source function must be a lambda function.");
    return;
  }
  U_val config = f->valAtKey(ES::U_funcConfig.get());
  if (!config.isArray()) {
    ev->raise(U_val(args), u"Lambda function misconfigured.");
    return;
  }
  U_map* env;
  U_val body;
  U_array* formals;
  U::unpackClosureConfig(config, &env, &body, &formals);
  if (!formals) {
    ev->raise(U_val(args), u"Lambda function formals misconfigured.");
    return;
  }
  ev->setValue(newDatum({U_val(ES::lambda.get()), U_val(formals), body}));
}
