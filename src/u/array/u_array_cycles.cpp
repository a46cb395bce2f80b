// Releases and filters of arrays that may sit in reference cycles; the
// collector that does the work walks maps and arrays alike (u_cycles.cpp).
#include "u/value/u_val.h"

void U_array::releaseCollectingCycles(U_array* a) { U::releaseCollectingCycles(a, nullptr); }

int U_array::filterExternalReferences() { return U::filterExternalReferences(this); }
