// The native functions, macro functions and step functions behind the
// evaluator's built-ins, for the one table that defines them in order
// (u_bindings.cpp), and small helpers the built-ins share.
#pragma once

#include "u/script/u_evaluator.h"

namespace U_builtins {

// ---- Special forms (u_evaluator_forms.cpp, u_evaluator_binding_forms.cpp) ----
void progn(U_array* args, const U_val& config, U_evaluator* ev);
void cond(U_array* args, const U_val& config, U_evaluator* ev);
// cond applied by the machine to the n clause forms of an application it
// holds, as cond would be with a list of them.
void condOnForm(const U_val* clauses, uint32_t n, U_evaluator* ev);
// condOnForm as the body of an activation whose frame (step, datum, the
// current environment) is pushed only once the evaluation needs frames.
void condBeforeFrame(const U_val* clauses, uint32_t n, U_stepFunction step, const U_val& datum, U_evaluator* ev);
void orForm(U_array* args, const U_val& config, U_evaluator* ev);
void andForm(U_array* args, const U_val& config, U_evaluator* ev);
void doTimes(U_array* args, const U_val& config, U_evaluator* ev);
void eval(U_array* args, const U_val& config, U_evaluator* ev);
void macroExpand1(U_array* args, const U_val& config, U_evaluator* ev);
void macroExpand(U_array* args, const U_val& config, U_evaluator* ev);
void source(U_array* args, const U_val& config, U_evaluator* ev);
void let(U_array* args, const U_val& config, U_evaluator* ev);
void lambda(U_array* args, const U_val& config, U_evaluator* ev);
void setq(U_array* args, const U_val& config, U_evaluator* ev);
void setf(U_array* args, const U_val& config, U_evaluator* ev);

// ---- Macro functions (u_evaluator_macros.cpp) ----
void macroIf(U_array* form, const U_val& config, U_evaluator* ev);
void macroCond(U_array* form, const U_val& config, U_evaluator* ev);
void macroLet(U_array* form, const U_val& config, U_evaluator* ev);
void macroLambda(U_array* form, const U_val& config, U_evaluator* ev);
void macroExpandArg2(U_array* form, const U_val& config, U_evaluator* ev);
void macroDoTimes(U_array* form, const U_val& config, U_evaluator* ev);

// ---- Step functions with labels ----
void evalProgn(U_val& value, const U_val& datum, U_evaluator* ev);
void evalCond(U_val& value, const U_val& datum, U_evaluator* ev);
void evalLetBindings(U_val& value, const U_val& datum, U_evaluator* ev);
void evalLetBody(U_val& value, const U_val& datum, U_evaluator* ev);
void evalSetqBody(U_val& value, const U_val& datum, U_evaluator* ev);
void evalSetqBody2(U_val& value, const U_val& datum, U_evaluator* ev);
void evalSetfBody1(U_val& value, const U_val& datum, U_evaluator* ev);
void evalSetfBody2(U_val& value, const U_val& datum, U_evaluator* ev);
void evalSetfBody3(U_val& value, const U_val& datum, U_evaluator* ev);
void evalSetfBody4(U_val& value, const U_val& datum, U_evaluator* ev);
void expandArgs(U_val& value, const U_val& datum, U_evaluator* ev);
void expandArg2(U_val& value, const U_val& datum, U_evaluator* ev);
void expandLambda(U_val& value, const U_val& datum, U_evaluator* ev);
void expandLetBindings(U_val& value, const U_val& datum, U_evaluator* ev);
void expandLetBody(U_val& value, const U_val& datum, U_evaluator* ev);
void expandCond(U_val& value, const U_val& datum, U_evaluator* ev);

// ---- Quoting, construction and value access (u_evaluator_quote.cpp) ----
void quote(U_array* args, const U_val& config, U_evaluator* ev);
void valueAt(U_array* args, const U_val& config, U_evaluator* ev);
void array(U_array* args, const U_val& config, U_evaluator* ev);
void concat(U_array* args, const U_val& config, U_evaluator* ev);
void map(U_array* args, const U_val& config, U_evaluator* ev);
void mapFromArray(U_array* args, const U_val& config, U_evaluator* ev);

// ---- Arithmetic (u_bindings_arithmetic.cpp): / and div share it ----
void divide(U_array* args, const U_val& config, U_evaluator* ev);

// ---- Helpers ----
// Element i of an argument array (i below its length). Argument arrays are
// working copies, so their elements are values.
inline const U_val& argAt(const U_array* args, uint32_t i) { return args->valueSlots()[args->slotOf(i)]; }
inline U_val& mutableAt(U_array* a, uint32_t i) { return a->valueSlots()[a->slotOf(i)]; }
// An int into a datum's slot. The forms' counters and indices hold ints, so
// the new one goes in over the old one without the release an assignment
// would make of what was there.
inline void setIntAt(U_array* datum, uint32_t i, int v) {
  U_val& slot = mutableAt(datum, i);
  if (slot.tag_ == U_val::TagInt) {
    slot.u_.bits = static_cast<uint32_t>(v);
    return;
  }
  slot = U_val(v);
}
// An array the evaluator treats as an application (not text, not bytes).
inline bool isApplication(const U_val& v) {
  return v.isArray() && v.u_.array->kind() != U_array::KindText && v.u_.array->kind() != U_array::KindBytes;
}
// Only undefined and false are false to the control forms.
inline bool isFalseish(const U_val& v) { return v.isFalseOrUndefined(); }
// A datum array of the given values (one reference, held by the value).
U_val newDatum(std::initializer_list<U_val> values);
// Keys a script may store into a map: valid keys other than the reserved
// native-object keys; a wide text is interned so that it stays valid.
bool scriptMapKey(const U_val& key, U_val* out);
// env->setAtKey(symbol, value), with one search of a small map: the value
// replaces the one in the symbol's slot, or the key is appended after it.
void bindSymbol(U_map* env, U_symbol* symbol, const U_val& value);

}  // namespace U_builtins
