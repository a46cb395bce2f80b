// Releases that collect reference cycles among maps and arrays.
//
// Stand-in until the cycle collector lands: the collecting release drops the
// reference plainly. A garbage cycle the value closed therefore stays
// allocated (it leaks, as with a plain release); nothing is freed early.
#include "u/u_val.h"

void U_val::releaseCollecting() { release(); }
