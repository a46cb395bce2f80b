// A value set from a symbol's binding, looked up through the chain of
// environments the evaluator walks.
#include "u/script/u_evaluator_maps.h"

int U_val::setFromBinding(U_symbol* symbol, U_map* env) {
  const U_mapSlot* s = U_evaluatorMaps::findBinding(symbol, env);
  if (!s) return 1;
  U_evaluatorMaps::assignCopy(*this, s->value);
  return Ok;
}
