// The read-eval-print loop: the main loop of the interactive and the console
// program. It asks the platform for commands, evaluates each one step by step
// on the application's evaluator and writes the result to standard output.
// It drives the platform, so it lives beside it rather than in the value
// library under it.
#pragma once

#include "u/value/u_val.h"

class K_platformApi;

namespace U {

// Runs until the quit symbol (interned from quitName) is taken off the queue
// or the platform's pump returns without queuing a command. The platform,
// the evaluator and the queue stay the caller's.
void repl(K_platformApi* platform, U_evaluator* ev, U_array* commandQueue, const char16_t* quitName);

// The history variables !, !!, ... !!!!!!!! of the global environment: the
// latest result and the seven before it.
void shiftReplHistory(U_map* globalEnv, const U_val& result);
void clearReplHistory(U_map* env);

// The command a console queues for a line whose first form is followed by
// more text: the loop writes "Read error: text after the expression." and
// runs nothing of the line. Its name holds a control character, so that no
// typed text reads as it.
U_symbol* textAfterExpressionCommand();

}  // namespace U
