// Macro expansion on the evaluator's stack: one pass over a form, repeated
// passes until no macro asks for another, and expansion followed by
// evaluation. A pass walks the whole tree, calling every macro it meets once.
// Sub-forms that expand at once are handled in place; the others continue
// under a frame, and past a fixed native depth the walk itself continues
// from a frame, so deeply nested forms cannot exhaust the native stack.
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_heads.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_function_map.h"
#include "u/value/u_intern.h"

namespace {

U_val& slotAt(U_array* a, uint32_t i) { return a->valueSlots()[a->slotOf(i)]; }

using U_evaluatorHeads::isApplicationArray;

// Values whose expansion is the value itself without looking at anything.
bool expandsToItself(const U_val& v) {
  return !v.isArray() || !isApplicationArray(v.u_.array) || v.u_.array->length() == 0;
}

U_array* newWorkingCopy(U_array* form) {
  auto* copy = new U_array;
  copy->push(U_val(0));
  copy->extend(form);
  return copy;
}

U_val configOf(const U_map* f) {
  const U_mapSlot* s = f->findSlot(U_mapKey(static_cast<const U_symbol*>(ES::U_funcConfig.get())));
  return s ? s->value : U_val();
}

bool evaluatesArguments(const U_map* f) {
  const U_mapSlot* s = f->findSlot(U_mapKey(static_cast<const U_symbol*>(ES::U_funcEvalArgs.get())));
  return !(s && s->value.isBool() && !s->value.u_.b);
}

// Continues an expansion that was too deep to continue natively.
void resumeExpansion(U_val&, const U_val& datum, U_evaluator* ev) { ev->macroExpand1Value(datum); }

void discardTopFrame(U_evaluator* ev) {
  U_stepFunction f;
  U_val datum;
  U_map* env;
  if (ev->popFrame(&f, &datum, &env) && env) U_map::release(env);
}

}  // namespace

void U_evaluator::macroExpand1Value(const U_val& v) {
  if (expandsToItself(v)) {
    value_ = v;
    return;
  }
  if (nativeDepth_ >= kMaxNativeDepth) {
    pushFrame(resumeExpansion, v, env_);
    return;
  }
  ++nativeDepth_;
  macroExpand1Array(v.u_.array);
  --nativeDepth_;
}

void U_evaluator::beginExpansionPass() {
  expansionElements_ = 0;
  expansionRepeated_ = 0;
  if (!expansionSeen_.empty()) std::unordered_set<const U_array*>().swap(expansionSeen_);
}

bool U_evaluator::chargeExpansion(const U_array* form) {
  uint32_t n = form->length();
  expansionElements_ += n;
  if (expansionElements_ <= kExpansionWatchElements) return true;
  if (expansionSeen_.insert(form).second) return true;
  expansionRepeated_ += n;
  return expansionRepeated_ <= kMaxRepeatedExpansionElements;
}

void U_evaluator::macroExpand1Array(U_array* form) {
  U_val hold(form);
  uint32_t n = form->length();
  if (n == 0) {
    value_ = hold;
    return;
  }
  if (n > kMaxApplicationLength) {
    raise(hold, u"Application too long.");
    return;
  }
  // Every form a pass reaches is copied, by the pass or by its macro.
  if (!chargeExpansion(form)) {
    raise(hold, u"Expansion too large.");
    return;
  }
  U_val head = form->elementAsValue(0);
  bool expandArguments = false;
  if (head.isSymbol()) {
    U_val f;
    lookup(&f, head.u_.sym);
    if (f.isMap()) {
      bool present;
      if (U_macroFunction macro = macroFunctionOf(f.u_.map, &present)) {
        macro(form, configOf(f.u_.map), this);
        return;
      }
      if (present) {
        raise(hold, u"Null function pointer.");
        return;
      }
      expandArguments = n > 1 && U::isFunctionMap(f.u_.map) && evaluatesArguments(f.u_.map);
    } else {
      expandArguments = f.isUndefined() && n > 1;
    }
  } else if (head.isArray() && isApplicationArray(head.u_.array)) {
    expandArguments = true;
  }
  if (!expandArguments) {
    value_ = hold;
    return;
  }
  if (head.isArray() && n == 1) {
    pushFrame(U::macroExpand1NestedExpr, U_val(false, new U_array(*form)), env_);
    macroExpand1Value(head);
    return;
  }
  U_val copy(false, newWorkingCopy(form));
  continueExpansion(copy.u_.array, 1);
}

// Expands the elements of the working copy from element i on; then the head
// when it is a form, else the copy without its slot is the expansion.
void U_evaluator::continueExpansion(U_array* copy, uint32_t i) {
  U_val held(copy);
  uint32_t numElements = copy->length() - 1;
  for (; i < numElements; ++i) {
    const U_val& e = slotAt(copy, i + 1);
    if (expandsToItself(e)) continue;
    slotAt(copy, 0).u_.i = U::packIndexPair(i, i);
    uint32_t mark = stack_ ? stack_->length() : 0;
    pushFrame(U::macroExpand1Expr, held, env_);
    macroExpand1Value(U_val(e));
    if (hasError_ || stack_->length() != mark + 4) return;
    discardTopFrame(this);
    slotAt(copy, i + 1) = std::move(value_);
  }
  copy->popFront();
  const U_val& head = slotAt(copy, 0);
  if (head.isArray() && isApplicationArray(head.u_.array)) {
    pushFrame(U::macroExpand1NestedExpr, held, env_);
    macroExpand1Value(U_val(head));
    return;
  }
  value_ = held;
}

void U::macroExpand1Expr(U_val& value, const U_val& datum, U_evaluator* ev) {
  U_array* copy = datum.u_.array;
  uint32_t low, high;
  U::unpackIndexPair(slotAt(copy, 0).u_.i, &low, &high);
  slotAt(copy, low + 1) = std::move(value);
  ev->continueExpansion(copy, low + 1);
}

void U::macroExpand1NestedExpr(U_val& value, const U_val& datum, U_evaluator*) {
  U_array* form = datum.u_.array;
  form->setAtIndex(0, value);
  value = datum;
}

// ---- Repeated passes -------------------------------------------------------------------

void U_evaluator::macroExpandValue(const U_val& v) {
  U_val hold(v);
  beginExpansionPass();
  pushFrame(U::macroExpandIterate, U_val(expanded_), env_);
  expanded_ = false;
  macroExpand1Value(hold);
}

void U_evaluator::macroExpandAndEvalValue(const U_val& v) {
  U_val hold(v);
  beginExpansionPass();
  pushFrame(U::macroExpandAndEvalIterate, U_val(expanded_), env_);
  expanded_ = false;
  macroExpand1Value(hold);
}

void U::macroExpandIterate(U_val& value, const U_val& datum, U_evaluator* ev) {
  if (ev->expanded_) {
    ev->expanded_ = false;
    ev->beginExpansionPass();
    ev->pushFrame(U::macroExpandIterate, datum, ev->env_);
    ev->macroExpand1Value(U_val(value));
    return;
  }
  ev->expanded_ = datum.isBool() && datum.u_.b;
}

void U::macroExpandAndEvalIterate(U_val& value, const U_val& datum, U_evaluator* ev) {
  if (ev->expanded_) {
    ev->expanded_ = false;
    ev->beginExpansionPass();
    ev->pushFrame(U::macroExpandAndEvalIterate, datum, ev->env_);
    ev->macroExpand1Value(U_val(value));
    return;
  }
  ev->expanded_ = datum.isBool() && datum.u_.b;
  ev->evalValue(U_val(value));
}

// ---- Expanding the elements of an array in place ---------------------------------------

bool U_evaluator::expandElements(U_array* target, uint32_t i, uint32_t end, U_stepFunction then, const U_val& datum,
                                 uint32_t indexAt) {
  U_val heldTarget(target);
  U_val heldDatum(datum);
  for (; i < end && i < target->length(); ++i) {
    U_val e = target->elementAsValue(i);
    if (expandsToItself(e)) continue;
    datum.u_.array->setAtIndex(indexAt, U_val(static_cast<int>(i)));
    uint32_t mark = stack_ ? stack_->length() : 0;
    pushFrame(then, heldDatum, env_);
    macroExpand1Value(e);
    if (hasError_ || stack_->length() != mark + 4) return false;
    discardTopFrame(this);
    target->setAtIndex(i, value_);
  }
  return true;
}
