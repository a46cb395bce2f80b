// Frees shared maps and arrays one after another rather than inside each
// other: a value nested a million deep is freed with a constant stack. While
// an object is being freed, the objects its release drops to zero wait in a
// queue that the outermost free drains before it returns, so every object is
// still freed before the release that doomed it returns. One queue per thread.
#pragma once

namespace U {
// Runs freeFn(object) now, or after the free already running on this thread.
void freeFlat(void* object, void (*freeFn)(void*));
}  // namespace U
