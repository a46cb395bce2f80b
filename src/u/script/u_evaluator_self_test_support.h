// Tables of expressions for the evaluator's self-tests: each case is run
// through the harness (or, for failing expressions, on an evaluator of its
// own), and every mismatch is logged with the test's name.
#pragma once

#include <initializer_list>

#include "u/value/u_val.h"

namespace U_evaluatorSelfTest {

struct Case {
  const char16_t* expression;
  const char16_t* expected;  // the readable form of the result
};

struct ErrorCase {
  const char16_t* expression;
  const char16_t* message;  // the first error the evaluation raises
};

// The number of cases that did not give what they expect.
int runCases(const char16_t* test, std::initializer_list<Case> cases);
int runErrorCases(const char16_t* test, std::initializer_list<ErrorCase> cases);

}  // namespace U_evaluatorSelfTest
