// Sampling another thread's stack: a signal sent to that thread (tgkill)
// interrupts it, and the handler walks its own stack from the interrupted
// context into a record prepared beforehand, allocating nothing. One sample
// at a time in the process; the thread that asks waits a bounded time, so a
// thread that cannot run its handler (blocked with the signal masked, or
// stopped) never keeps the asker waiting for ever.
#pragma once

#include <cstdint>

namespace K_linux {

enum class SampleResult {
  Done,
  // The thread did not answer within the time (or has gone).
  NoAnswer,
  // The signal could not be sent, or a late sample is still being written.
  Refused,
};

// The signal that asks a thread for its stack.
int samplingSignal();

// Installs the signal's handler now rather than on the first sample (a crash
// report samples from a signal handler): false when the system refused.
bool prepareThreadSampler();

// Walks the thread (a kernel thread id of this process) into out, at most
// capacity addresses (up to 64), the interrupted instruction first.
SampleResult sampleThreadStack(int threadId, uint64_t* out, int capacity, int* count, int timeoutMilliseconds);

}  // namespace K_linux
