// The runners of the built-in self-tests: each registration run in the
// catalogue's order, its result logged, and the Catch cases after them in
// the mode that asks for them.
#include "u/text/u_test_runners.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_val.h"

namespace {

const char16_t kSeparator[] = u"-------------------------------";

// The registered pre-check: the platform's NaN and infinity tests hold.
void checkNaNAndFinite() {
  volatile double one = 1.0, zero = one - one;
  U_VERIFY(!std::isnan(one) && std::isfinite(one));
  U_VERIFY(!std::isnan(one / zero) && !std::isfinite(one / zero));
  U_VERIFY(std::isnan(zero / zero) && !std::isfinite(zero / zero));
}

}  // namespace

bool U::runSelfTests(bool all) {
  checkNaNAndFinite();
  uint32_t highest = 0;
  for (U_unitTest* t = U_unitTest::first_; t; t = t->next_)
    if (t->focus_ > highest) highest = t->focus_;
  int run = 0, failed = 0;
  for (U_unitTest* t = U_unitTest::first_; t; t = t->next_) {
    if (!all && t->focus_ != highest) continue;
    int result = t->function_();
    ++run;
    if (result != 0) {
      ++failed;
      U_LOG(u"fail ", t->name_);
    } else {
      U_LOG(u"PASS ", t->name_);
    }
  }
  U_LOG(kSeparator);
  if (failed) {
    U_LOG(u"Tests failed (", failed, u"/", run, u").");
    return false;
  }
  U_LOG(u"All tests passed (", run, u").");
  return true;
}

void U::runTests(bool all) {
  const char* mode = std::getenv("CORVEL3D_QUORV_MODE");
  bool quorv = mode && std::strcmp(mode, "1") == 0;
  U::runningTests = true;
  bool passed = U::runSelfTests(all);
  U::runningTests = false;
  if (quorv && passed) {
    U_array specs;
    if (!all) specs.setAtIndex(0, U_val(u"~[slow]"));
    U::runCatchTests(specs);
  }
}
