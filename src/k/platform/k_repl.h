// The read-eval-print loop: the main loop of the interactive and the console
// program. It takes commands from the console conversation, evaluates each
// one step by step on the application's evaluator and writes the result back
// to the conversation. It drives the platform, so it lives beside it rather
// than in the value library under it.
#pragma once

#include "u/script/u_evaluator.h"
#include "u/value/u_val.h"

class K_conversationApi;
class K_platformApi;

namespace U {

// Runs until the quit symbol (interned from quitName) is taken off the
// conversation's queue or the conversation's wait ends without a command.
// The platform (the clock, the pump of a long command, the session events),
// the evaluator and the conversation stay the caller's.
void repl(K_platformApi* platform, U_evaluator* ev, K_conversationApi* conversation, const char16_t* quitName);

// A step that waits for the user (a dialog's answer): while the top frame of
// a command runs one, the loop waits up to 10 ms for window input between
// its steps, from the first step on, instead of stepping flat out.
void registerWaitingStep(U_stepFunction step);
bool isWaitingStep(const U_evaluator* ev);

// The history variables !, !!, ... !!!!!!!! of the global environment: the
// latest result and the seven before it.
void shiftReplHistory(U_map* globalEnv, const U_val& result);
void clearReplHistory(U_map* env);

// The command a console queues for a line whose first form is followed by
// more text: the loop writes "Read error: text after the expression." and
// runs nothing of the line. Its name holds a control character, so that no
// typed text reads as it.
U_symbol* textAfterExpressionCommand();

// The command a console queues for a line that ends inside an open form:
// [readErrorCommand "a closing ]"]. The loop writes "Read error: a closing ]
// is missing." and runs nothing of the line. Lines that fail to read for
// another reason queue the symbol error ("Read error.").
U_symbol* readErrorCommand();

}  // namespace U
