// Walking a thread's stack into return addresses (libunwind): the calling
// thread's own, or the one a signal interrupted, from the context its handler
// receives. The walk reads only the stack and the unwind tables; from a
// handler it allocates nothing.
#pragma once

#include <cstdint>

namespace K_linux {

// The calling thread: the address in the caller of this function first, then
// the return addresses outward; at most capacity. Answers the count.
int walkCurrentStack(uint64_t* out, int capacity);
// From the context of an SA_SIGINFO handler (its third argument): the
// interrupted instruction first, then the return addresses outward.
// Async-signal-safe.
int walkStackFromContext(void* signalContext, uint64_t* out, int capacity);

}  // namespace K_linux
