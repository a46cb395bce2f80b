// Predicate functors: how callers hand a condition to the array searches. A
// functor holds a plain native predicate and at most one parameter value,
// which it keeps one reference to for as long as it lives.
#pragma once

#include "u/value/u_val.h"

class U_testerApi {
 public:
  virtual ~U_testerApi() = default;
  // True to accept. The searches offer a copy of each element in their order
  // and stop at the first one accepted.
  virtual bool test(const U_val& value) = 0;
};

class U_tester0 : public U_testerApi {
 public:
  using Function = bool (*)(const U_val& value);

  explicit U_tester0(Function function) : function_(function) {}
  bool test(const U_val& value) override { return function_ && function_(value); }

 private:
  Function function_;
};

class U_tester1 : public U_testerApi {
 public:
  using Function = bool (*)(const U_val& value, const U_val& p1);

  U_tester1(Function function, const U_val& p1) : function_(function), p1_(p1) {}
  bool test(const U_val& value) override { return function_ && function_(value, p1_); }
  const U_val& parameter() const { return p1_; }

  // Elements equal to the value by U_val::equalShallow.
  static U_tester1 equals(const U_val& value) { return U_tester1(equalsRule, value); }
  // Element maps whose value at the key is equalShallow to the value (held as
  // the pair [key value]); anything that is not a map fails.
  static U_tester1 atKeyEqual(const U_val& key, const U_val& value);

  static bool equalsRule(const U_val& value, const U_val& expected);
  static bool atKeyEqualRule(const U_val& value, const U_val& keyAndValue);

 private:
  Function function_;
  U_val p1_;
};
