// What the dispatchers of the capability verbs share (the dispatchers
// themselves are generated from data/builtins.txt into k_builtin_table.cpp).
#pragma once

class U_evaluator;

namespace K_dispatch {

// The failure answer of a verb: the value becomes the symbol error and the
// evaluation goes on.
void answerError(U_evaluator* ev);

}  // namespace K_dispatch
