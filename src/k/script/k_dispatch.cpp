// The failure answer the dispatchers of the capability verbs share.
#include "k/script/k_dispatch.h"

#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

void K_dispatch::answerError(U_evaluator* ev) { ev->setValue(U_val(S::error.get())); }
