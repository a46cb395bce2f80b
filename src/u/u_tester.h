// Predicate functors: how callers hand a condition to the array searches.
#pragma once

#include "u/u_val.h"

class U_testerApi {
 public:
  virtual ~U_testerApi() = default;
  // True to accept. The searches offer a copy of each element in their order
  // and stop at the first one accepted.
  virtual bool test(const U_val& value) = 0;
};
