// The constants of the evaluator's vocabulary (see u_evaluator_symbols.h).
#include "u/script/u_evaluator_symbols.h"

namespace ES {
#define U_EVALUATOR_SYMBOL_DEFINE(id, name) constinit U_symbolConstant id(name);
U_EVALUATOR_SYMBOLS(U_EVALUATOR_SYMBOL_DEFINE)
#undef U_EVALUATOR_SYMBOL_DEFINE
}  // namespace ES
