// The list of platform script functions and its installation into an
// evaluator.
#include "u/script/u_platform_functions.h"

#include "u/script/u_evaluator.h"

K_platformFunctionNode* K_platformFunctionList::append(K_platformFunctionNode* record, U_symbol* name,
                                                       U_nativeFunction function, bool evaluateArgs) {
  record->name = name;
  record->function = function;
  record->evaluateArgs = evaluateArgs;
  if (last) last->next = record;
  else first = record;
  last = record;
  return record;
}

// Both kinds bind in the current environment (the global one: installers run
// on fresh evaluators), so a second installation replaces the first's maps.
// A function with unevaluated arguments has no macro step: macro expansion
// leaves its call forms as written.
void U_evaluator::definePlatformFunctionTable() {
  for (const K_platformFunctionNode* record = K_platformFunctionList::first; record; record = record->next) {
    if (record->evaluateArgs) defineFunction(record->name, record->function, true);
    else U_map::defineBuiltin(env_, record->name, record->function, false, nullptr, U_val());
  }
}

// The built-ins bound beside the vocabulary (sleep among them) have records
// of their own in the list.
void U_evaluator::definePlatformFunctions() { definePlatformFunctionTable(); }
