// Random bytes from the kernel's generator (getrandom), for ids that must
// not repeat between runs or machines. Never a seeded generator: two runs
// started in the same microsecond still differ.
#pragma once

#include <cstddef>

namespace Os {

// Fills the buffer: 0, or the error number (the buffer is then not to be
// used). Waits, at boot only, until the generator is seeded.
int randomBytes(void* buffer, size_t length);

}  // namespace Os
