// The macro functions that the expansion pass calls before evaluation: they
// check the shape of a form, report shape errors, and give a copy of the form
// with its parts expanded (if gives a new cond form). A form handed to a
// macro is never changed: every level that changes is copied first.
#include "u/script/u_evaluator_builtins.h"
#include "u/script/u_evaluator_symbols.h"

using namespace U_builtins;

namespace {

U_array* newCopy(const U_val& v) { return new U_array(*v.u_.array); }
U_array* datumArray(const U_val& datum) { return datum.u_.array; }
int intAt(const U_array* d, uint32_t i) { return argAt(d, i).u_.i; }

bool isBinding(const U_val& v) {
  return isApplication(v) && v.u_.array->length() == 2 && v.u_.array->elementAsValue(0).isSymbol();
}

}  // namespace

// ---- The default: every argument expanded --------------------------------------------

// Datum [form copy, index].
void U::macroExpandArgs(U_array* form, const U_val&, U_evaluator* ev) {
  if (form->length() <= 1) {
    ev->setValue(U_val(form));
    return;
  }
  U_val copy(false, new U_array(*form));
  U_val datum = newDatum({copy, U_val(0)});
  if (ev->expandElements(copy.u_.array, 1, UINT32_MAX, expandArgs, datum, 1)) ev->setValue(copy);
}

void U_builtins::expandArgs(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_array* d = datumArray(datum);
  U_val copy = argAt(d, 0);
  uint32_t i = static_cast<uint32_t>(intAt(d, 1));
  copy.u_.array->setAtIndex(i, value);
  if (ev->expandElements(copy.u_.array, i + 1, UINT32_MAX, expandArgs, datum, 1)) ev->setValue(copy);
}

// ---- if ------------------------------------------------------------------------------

void U_builtins::macroIf(U_array* form, const U_val&, U_evaluator* ev) {
  uint32_t n = form->length();
  if (n != 3 && n != 4) {
    ev->raise(U_val(form), u"Wrong number of args to if.");
    return;
  }
  U_val result = newDatum({U_val(ES::cond.get()), newDatum({form->elementAsValue(1), form->elementAsValue(2)})});
  if (n == 4) result.u_.array->push(newDatum({U_val(true), form->elementAsValue(3)}));
  ev->noteExpansion();
  ev->setValue(result);
}

// ---- cond ------------------------------------------------------------------------------

namespace {

// Datum [form copy, clause index, element index]. Clause copies are made as
// the walk reaches them.
void expandCondFrom(const U_val& datum, U_evaluator* ev, uint32_t c, uint32_t i) {
  U_array* d = datumArray(datum);
  U_array* copy = argAt(d, 0).u_.array;
  for (; c < copy->length(); ++c, i = 0) {
    if (i == 0) copy->setAtIndex(c, U_val(false, newCopy(copy->elementAsValue(c))));
    setIntAt(d, 1, static_cast<int>(c));
    if (!ev->expandElements(copy->arrayAtIndexZ(c), i, UINT32_MAX, expandCond, datum, 2)) return;
  }
  ev->setValue(argAt(d, 0));
}

}  // namespace

void U_builtins::macroCond(U_array* form, const U_val&, U_evaluator* ev) {
  uint32_t n = form->length();
  for (uint32_t c = 1; c < n; ++c) {
    U_val clause = form->elementAsValue(c);
    if (!isApplication(clause) || clause.u_.array->length() == 0) {
      ev->raise(U_val(form), u"Bad format of cond clause.");
      return;
    }
  }
  if (n <= 1) {
    ev->setValue(U_val(form));
    return;
  }
  U_val datum = newDatum({U_val(false, new U_array(*form)), U_val(1), U_val(0)});
  expandCondFrom(datum, ev, 1, 0);
}

void U_builtins::expandCond(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_array* d = datumArray(datum);
  uint32_t c = static_cast<uint32_t>(intAt(d, 1));
  uint32_t i = static_cast<uint32_t>(intAt(d, 2));
  argAt(d, 0).u_.array->arrayAtIndexZ(c)->setAtIndex(i, value);
  expandCondFrom(datum, ev, c, i + 1);
}

// ---- let -------------------------------------------------------------------------------

namespace {

// Datum [form copy, bindings copy, binding index, body index, scratch].
enum LetSlot : uint32_t { LmForm, LmBindings, LmBinding, LmBody, LmScratch };

void expandLetBodyFrom(const U_val& datum, U_evaluator* ev, uint32_t i) {
  U_array* d = datumArray(datum);
  U_array* copy = argAt(d, LmForm).u_.array;
  if (ev->expandElements(copy, i, UINT32_MAX, U_builtins::expandLetBody, datum, LmBody)) ev->setValue(argAt(d, LmForm));
}

void expandLetBindingsFrom(const U_val& datum, U_evaluator* ev, uint32_t b) {
  U_array* d = datumArray(datum);
  U_array* bindings = argAt(d, LmBindings).u_.array;
  for (; b < bindings->length(); ++b) {
    U_val binding = bindings->elementAsValue(b);
    if (!isBinding(binding)) {
      ev->raise(argAt(d, LmForm), u"Binding format wrong in let().");
      return;
    }
    bindings->setAtIndex(b, U_val(false, newCopy(binding)));
    setIntAt(d, LmBinding, static_cast<int>(b));
    if (!ev->expandElements(bindings->arrayAtIndexZ(b), 1, 2, U_builtins::expandLetBindings, datum, LmScratch)) return;
  }
  expandLetBodyFrom(datum, ev, 2);
}

}  // namespace

void U_builtins::macroLet(U_array* form, const U_val&, U_evaluator* ev) {
  if (form->length() <= 2) {
    ev->raise(U_val(form), u"Wrong number of args to let.");
    return;
  }
  U_val bindings = form->elementAsValue(1);
  if (!isApplication(bindings)) {
    ev->raise(U_val(form), u"Missing bindings in let.");
    return;
  }
  if (bindings.u_.array->length() > 0 && !isBinding(bindings.u_.array->elementAsValue(0))) {
    ev->raise(U_val(form), u"First binding format wrong in let.");
    return;
  }
  U_val copy(false, new U_array(*form));
  U_val bindingsCopy(false, newCopy(bindings));
  copy.u_.array->setAtIndex(1, bindingsCopy);
  U_val datum = newDatum({copy, bindingsCopy, U_val(0), U_val(0), U_val(0)});
  expandLetBindingsFrom(datum, ev, 0);
}

void U_builtins::expandLetBindings(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_array* d = datumArray(datum);
  uint32_t b = static_cast<uint32_t>(intAt(d, LmBinding));
  argAt(d, LmBindings).u_.array->arrayAtIndexZ(b)->setAtIndex(1, value);
  expandLetBindingsFrom(datum, ev, b + 1);
}

void U_builtins::expandLetBody(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_array* d = datumArray(datum);
  uint32_t i = static_cast<uint32_t>(intAt(d, LmBody));
  argAt(d, LmForm).u_.array->setAtIndex(i, value);
  expandLetBodyFrom(datum, ev, i + 1);
}

// ---- lambda ------------------------------------------------------------------------------

namespace {

// "": the formals are bindable; otherwise the message that says why not.
const char16_t* checkFormals(U_array* formals) {
  U_symbol* rest = ES::rest.get();
  uint32_t n = formals->length();
  for (uint32_t i = 0; i < n; ++i) {
    U_symbol* s = formals->symbolAtIndexZ(i);
    if (s == rest) {
      U_symbol* after = formals->symbolAtIndexZ(i + 1);
      if (i + 2 != n || !after || after == rest) return u"Unbindable value for rest in formals of lambda.";
      return u"";
    }
    if (!U::isBindableFormal(s)) return u"Unbindable value in formals of lambda.";
  }
  return u"";
}

void finishLambda(const U_val& datum, U_evaluator* ev) {
  U_array* d = datumArray(datum);
  ev->setValue(newDatum({U_val(ES::lambda.get()), argAt(d, 0), argAt(d, 1)}));
}

}  // namespace

// The body becomes one form: [progn form ...] for several, undefined for none.
void U_builtins::macroLambda(U_array* form, const U_val&, U_evaluator* ev) {
  uint32_t n = form->length();
  U_val formals = n >= 2 ? form->elementAsValue(1) : U_val();
  if (!isApplication(formals)) {
    ev->raise(U_val(form), u"Wrong number of args or formals to lambda.");
    return;
  }
  const char16_t* problem = checkFormals(formals.u_.array);
  if (*problem) {
    ev->raise(U_val(form), problem);
    return;
  }
  U_val body;
  if (n == 3) {
    body = form->elementAsValue(2);
  } else if (n > 3) {
    body = newDatum({U_val(S::progn.get())});
    for (uint32_t i = 2; i < n; ++i) body.u_.array->push(form->elementAsValue(i));
  }
  // Datum [formals, body, index]; the body is expanded in place.
  U_val datum = newDatum({formals, body, U_val(0)});
  if (ev->expandElements(datum.u_.array, 1, 2, expandLambda, datum, 2)) finishLambda(datum, ev);
}

void U_builtins::expandLambda(U_val& value, const U_val& datum, U_evaluator* ev) {
  mutableAt(datumArray(datum), 1) = value;
  finishLambda(datum, ev);
}

// ---- setq ----------------------------------------------------------------------------------

void U_builtins::macroExpandArg2(U_array* form, const U_val&, U_evaluator* ev) {
  if (form->length() <= 2) {
    ev->raise(U_val(form), u"Missing third argument.");
    return;
  }
  U_val copy(false, new U_array(*form));
  U_val datum = newDatum({copy, U_val(0)});
  if (ev->expandElements(copy.u_.array, 2, 3, expandArg2, datum, 1)) ev->setValue(copy);
}

void U_builtins::expandArg2(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_val copy = argAt(datumArray(datum), 0);
  copy.u_.array->setAtIndex(2, value);
  ev->setValue(copy);
}

// ---- doTimes --------------------------------------------------------------------------------

namespace {

// Datum [form copy, loop specification copy, index]: the result form, then
// the count form, then the body forms; the loop symbol is never expanded.
enum DoTimesSlot : uint32_t { DmForm, DmSpec, DmIndex };

void expandDoTimesBody(U_val& value, const U_val& datum, U_evaluator* ev);
void expandDoTimesCount(U_val& value, const U_val& datum, U_evaluator* ev);

void expandDoTimesBodyFrom(const U_val& datum, U_evaluator* ev, uint32_t i) {
  U_array* d = datumArray(datum);
  if (ev->expandElements(argAt(d, DmForm).u_.array, i, UINT32_MAX, expandDoTimesBody, datum, DmIndex))
    ev->setValue(argAt(d, DmForm));
}

void expandDoTimesCountThenBody(const U_val& datum, U_evaluator* ev) {
  U_array* d = datumArray(datum);
  if (ev->expandElements(argAt(d, DmSpec).u_.array, 1, 2, expandDoTimesCount, datum, DmIndex))
    expandDoTimesBodyFrom(datum, ev, 2);
}

void expandDoTimesResult(U_val& value, const U_val& datum, U_evaluator* ev) {
  argAt(datumArray(datum), DmSpec).u_.array->setAtIndex(2, value);
  expandDoTimesCountThenBody(datum, ev);
}

void expandDoTimesCount(U_val& value, const U_val& datum, U_evaluator* ev) {
  argAt(datumArray(datum), DmSpec).u_.array->setAtIndex(1, value);
  expandDoTimesBodyFrom(datum, ev, 2);
}

void expandDoTimesBody(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_array* d = datumArray(datum);
  uint32_t i = static_cast<uint32_t>(intAt(d, DmIndex));
  argAt(d, DmForm).u_.array->setAtIndex(i, value);
  expandDoTimesBodyFrom(datum, ev, i + 1);
}

}  // namespace

void U_builtins::macroDoTimes(U_array* form, const U_val&, U_evaluator* ev) {
  U_val spec = form->length() >= 2 ? form->elementAsValue(1) : U_val();
  bool ok = isApplication(spec) && (spec.u_.array->length() == 2 || spec.u_.array->length() == 3) &&
            spec.u_.array->elementAsValue(0).isSymbol();
  if (!ok) {
    ev->raise(U_val(form), u"Error.");
    return;
  }
  U_val copy(false, new U_array(*form));
  U_val specCopy(false, newCopy(spec));
  copy.u_.array->setAtIndex(1, specCopy);
  U_val datum = newDatum({copy, specCopy, U_val(0)});
  if (ev->expandElements(specCopy.u_.array, 2, 3, expandDoTimesResult, datum, DmIndex))
    expandDoTimesCountThenBody(datum, ev);
}
