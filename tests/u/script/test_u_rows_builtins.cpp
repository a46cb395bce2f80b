// The built-ins a table of rows leans on (maps of rows by key, valueAt,
// setf into maps and arrays, format, pushEnd) and the global environment's
// remembered slots: results, errors and step counts a script can see.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

namespace {

std::u16string symbolName(const char* prefix, int n) {
  std::string s = prefix + std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

TEST_CASE("a global read and set through remembered slots sees every store while the globals grow", "[u_evaluator]") {
  U_evaluator ev;
  REQUIRE(evalOn(ev, u"[setq rowsCounter 0]").error.empty());
  for (int n = 1; n <= 400; ++n) {
    INFO("round " << n);
    EvalOutcome o = evalOn(ev, u"[setq rowsCounter [+ rowsCounter 1]]");
    REQUIRE(o.error.empty());
    REQUIRE(o.value == std::to_string(n));
    // New globals land in the buckets of the global environment, so the
    // nodes holding earlier ones fill up and move their slots.
    std::u16string name = symbolName("rowsGlobal", n);
    ev.globalEnv_->setAtKey(U::internSymbol(name.c_str()), U_val(n));
  }
  CHECK(evalOn(ev, u"rowsCounter").value == "400");
  CHECK(evalOn(ev, u"[+ rowsGlobal1 rowsGlobal400]").value == "401");
}
