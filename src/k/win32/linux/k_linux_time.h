// Pausing the calling thread.
#pragma once

namespace K_linux {

// Sleeps the whole time even when signals interrupt it; 0 or less returns at
// once.
void sleepMilliseconds(int milliseconds);

}  // namespace K_linux
