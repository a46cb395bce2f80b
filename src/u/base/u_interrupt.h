// A request to stop the command that runs now (the user pressed Ctrl-C at
// the console while it ran). The platform sets it while pumping messages;
// the read-eval-print loop takes it between steps and ends the command. Any
// thread may set it; one flag for the whole program.
#pragma once

namespace U {
void requestInterrupt();
// True once after a request: the request is cleared.
bool takeInterruptRequest();
// The platform's look at its input for the user's request, for the times one
// long operation runs between two pumps of its messages: it calls
// requestInterrupt when it finds one. Null (the default) looks at nothing.
using InterruptPoll = void (*)();
void setInterruptPoll(InterruptPoll poll);
void pollForInterrupt();
}  // namespace U
