// Runs code against a registry of built-in self-tests of the test's own
// choosing, with the log captured: the runners see only the given
// registrations, in the given order, and the program's own come back after.
#pragma once

#include <string>
#include <vector>

#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"

template <class F>
std::string withRegistry(const std::vector<U_unitTest*>& tests, F fn) {
  U_unitTest* savedFirst = U_unitTest::first_;
  U_unitTest* savedLast = U_unitTest::last_;
  U_unitTest::first_ = U_unitTest::last_ = nullptr;
  for (U_unitTest* t : tests) {
    t->next_ = nullptr;
    if (U_unitTest::last_) U_unitTest::last_->next_ = t;
    else U_unitTest::first_ = t;
    U_unitTest::last_ = t;
  }
  std::string log;
  U::setLogSink([&](const char* b, int n) { log.append(b, size_t(n)); });
  fn();
  U::setLogSink(U_logSink());
  U_unitTest::first_ = savedFirst;
  U_unitTest::last_ = savedLast;
  return log;
}
