// Collecting releases gathered into one collection (u_cycles.cpp).
#pragma once

// While one is open, collecting releases only take their references aside;
// when the outermost closes, all of them are released as one collection.
// Letting go of many holders that reach the same large graph (the tables of a
// show, each with an evaluator whose variables reach the show's rows) then
// walks that graph once instead of once per holder. What is freed is the
// same, only later; nested scopes add to the outermost one.
class U_deferredCycleCollection {
 public:
  U_deferredCycleCollection();
  ~U_deferredCycleCollection();
  U_deferredCycleCollection(const U_deferredCycleCollection&) = delete;
  U_deferredCycleCollection& operator=(const U_deferredCycleCollection&) = delete;

 private:
  bool outermost_;
};
