// Releases that may free a reference cycle. Until the cycle collector exists
// they are plain releases.
#include "u/u_val.h"

void U_val::releaseCollecting() { release(); }
