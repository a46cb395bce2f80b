// A built-in defined in an environment: its function map made, its native
// function and macro registered as callable, and its label noted for traces.
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_symbols.h"

void U_map::defineBuiltin(U_map* env, U_symbol* name, U_nativeFunction function, bool evalArgs, U_macroFunction macro,
                          const U_val& config) {
  if (!env) return;
  U_val f(false, new U_map);
  U_map* m = f.u_.map;
  m->setAtKey(ES::U_funcEvalArgs.get(), U_val(evalArgs));
  if (function) {
    U::registerNativeHandle(U::functionPointerValue(function), U::RoleNative);
    m->setAtKey(ES::U_funcPointer.get(), U_val(U::functionPointerValue(function)));
  }
  if (macro) {
    U::registerNativeHandle(U::functionPointerValue(macro), U::RoleMacro);
    m->setAtKey(ES::U_macroFuncPointer.get(), U_val(U::functionPointerValue(macro)));
  }
  m->setAtKey(S::u_name.get(), U_val(name));
  m->setAtKey(ES::U_funcConfig.get(), config);
  m->giveFunctionSerial();
  if (name) env->setAtKey(name, f);
  if (function) U::registerStepLabel(env, U::functionPointerValue(function), name);
}
