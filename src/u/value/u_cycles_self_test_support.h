// The case tables of the reference-cycle self-tests, run for arrays and maps
// alike: each case builds a graph of objects whose ends are traced, releases
// or filters them step by step and checks exactly which objects survive.
#pragma once

#include "u/value/u_val.h"

namespace U_cycleSelfTest {

// The cases of collecting releases, once per kind letter of runKinds ('a'
// array, 'p' map keyed by addresses, 'i' map keyed by ints); the number of
// failed checks.
int runCycleCases(const char* runKinds);
// The same for the cases of the reference filter of arrays.
int runFilterCases(const char* runKinds);

}  // namespace U_cycleSelfTest
