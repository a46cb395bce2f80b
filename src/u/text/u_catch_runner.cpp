// The Catch framework's implementation lives in the product: its test cases
// run from the console program's menu, and the unit-test programs share the
// same session.
#define CATCH_CONFIG_RUNNER
#include <catch.hpp>

#include <string>
#include <vector>

#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/text/u_test_runners.h"

namespace {

int failedAssertions = 0;

// Counts the failed checks of the process, so that a test that forks a child
// to run checks can tell whether any of them failed there: a CHECK does not
// end the child, and the child's own results never reach the parent's run.
struct FailureCounter : Catch::TestEventListenerBase {
  using TestEventListenerBase::TestEventListenerBase;
  void assertionStarting(Catch::AssertionInfo const&) override {}
  bool assertionEnded(Catch::AssertionStats const& stats) override {
    if (!stats.assertionResult.isOk()) ++failedAssertions;
    return false;
  }
};

}  // namespace

CATCH_REGISTER_LISTENER(FailureCounter)

int U::numFailedCatchAssertions() { return failedAssertions; }

Catch::Session& U::catchSession() {
  static Catch::Session session;
  return session;
}

int U::runCatchMain(int argc, char* argv[]) { return U::catchSession().run(argc, argv); }

void U::runCatchTests(const U_array& specs) {
  bool wasRunning = U::runningTests;
  U::runningTests = true;
  std::vector<std::string> args = {"CorvelTestRunner", "-a"};
  U_array& list = const_cast<U_array&>(specs);
  for (uint32_t i = 0; i < list.length(); ++i)
    args.push_back(list.kind() == U_array::KindNone
                       ? std::string()
                       : U_string::toUtf8String(list.elementAsValue(i).getWcsPermissive()));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  U_LOG(u"-------------------------------");
  U_LOG(u"Running catch.hpp tests");
  Catch::Session& session = U::catchSession();
  int before = U::numLiveValues();
  if (session.applyCommandLine(static_cast<int>(argv.size()), argv.data(), Catch::Session::OnUnusedOptions::Fail) == 0)
    session.run();
  int after = U::numLiveValues();
  if (after != before) U_LOG(u"leak in catch.hpp tests, ", after - before, u" uvals");
  U::runningTests = wasRunning;
}
