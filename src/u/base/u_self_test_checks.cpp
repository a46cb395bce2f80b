// Failure lines of the plain self-test checks: numbers print in full so that
// an off-by-one and a wrong sign are told apart at a glance.
#include "u/base/u_test_check.h"

#include <cmath>

#include "u/base/u_log.h"

int testCheck(bool ok, const char16_t* what) {
  if (ok) return 0;
  U_LOG(u"\n\ntestCheck() fail: ~p\n", U_val(what));
  return 1;
}

int testInt(int64_t was, int64_t expected, const char16_t* what) {
  if (was == expected) return 0;
  U_LOG(u"\n\ntestInt() fail: ~p\nwas      = ~p\nexpected = ~p\n", U_val(what), U_val(static_cast<double>(was)),
        U_val(static_cast<double>(expected)));
  return 1;
}

int testReal(double was, double expected, const char16_t* what) {
  if (was == expected || (std::isnan(was) && std::isnan(expected))) return 0;
  U_LOG(u"\n\ntestReal() fail: ~p\nwas      = ~p\nexpected = ~p\n", U_val(what), U_val(was), U_val(expected));
  return 1;
}

int testSame(const U_val& was, const U_val& expected, const char16_t* what) {
  if (U_val::equalShallow(was, expected)) return 0;
  U_LOG(u"\n\ntestSame() fail: ~p\nwas      = ~s\nexpected = ~s\n", U_val(what), was, expected);
  return 1;
}
