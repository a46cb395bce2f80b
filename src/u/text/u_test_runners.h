// The runners the console program's menu and the unit-test programs call:
// the built-in self-tests, and the Catch cases in the process's one session.
#pragma once

#include "u/value/u_val.h"

namespace Catch {
class Session;
}

namespace U {

// The process's one Catch session (the framework allows one per process),
// made on first use and kept until exit.
Catch::Session& catchSession();
// Runs the Catch cases with a program's own command line (the unit-test
// programs' entry).
int runCatchMain(int argc, char* argv[]);
// How many Catch checks have failed in this process so far.
int numFailedCatchAssertions();

bool runSelfTests(bool all);
void runTests(bool all);
// Each element of specs is one test-specification argument of the Catch
// runner (a name, a pattern or a tag expression).
void runCatchTests(const U_array& specs);

}  // namespace U
