// The runners of the built-in self-tests: the lines they log, the marked
// run's focus, failures counted, and the running flag.
#include <catch.hpp>

#include <string>

#include "self_test_registry.h"
#include "test_support.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_test_runners.h"

namespace {

struct Sample {
  static int testPass() { return 0; }
  static int testFail() { return 3; }
};

U_unitTest makeTest(const char16_t* name, int (*fn)(), uint32_t focus) { return U_unitTest(focus, name, fn); }

}  // namespace

TEST_CASE("the runners' lines", "[u_unit_test]") {
  SECTION("an empty registry passes with 0 tests") {
    bool ok = false;
    std::string log = withRegistry({}, [&] { ok = U::runSelfTests(false); });
    CHECK(ok);
    CHECK(log.find("-------------------------------\n") != std::string::npos);
    CHECK(log.find(" All tests passed (0).\n") != std::string::npos);
  }
  SECTION("the marked run takes the highest focus only") {
    U_unitTest a = makeTest(u"A::testOne()", &Sample::testPass, 0);
    U_unitTest b = makeTest(u"B::testTwo()", &Sample::testPass, 5);
    U_unitTest c = makeTest(u"C::testThree()", &Sample::testPass, 0);
    std::string marked = withRegistry({&a, &b, &c}, [] { U::runSelfTests(false); });
    CHECK(marked.find("PASS A::testOne()") == std::string::npos);
    CHECK(marked.find("PASS B::testTwo()") != std::string::npos);
    CHECK(marked.find("All tests passed (1).") != std::string::npos);
    std::string all = withRegistry({&a, &b, &c}, [] { U::runSelfTests(true); });
    size_t pa = all.find("PASS A::testOne()"), pb = all.find("PASS B::testTwo()"), pc = all.find("PASS C::testThree()");
    CHECK(pa < pb);
    CHECK(pb < pc);
    CHECK(all.find("All tests passed (3).") != std::string::npos);
  }
  SECTION("every focus 0: the marked run runs everything") {
    U_unitTest a = makeTest(u"A::testOne()", &Sample::testPass, 0);
    U_unitTest b = makeTest(u"B::testTwo()", &Sample::testPass, 0);
    std::string log = withRegistry({&a, &b}, [] { U::runSelfTests(false); });
    CHECK(log.find("All tests passed (2).") != std::string::npos);
  }
  SECTION("a failure is counted and the walk goes on") {
    U_unitTest a = makeTest(u"A::testOne()", &Sample::testFail, 0);
    U_unitTest b = makeTest(u"B::testTwo()", &Sample::testPass, 0);
    bool ok = true;
    std::string log = withRegistry({&a, &b}, [&] { ok = U::runSelfTests(true); });
    CHECK_FALSE(ok);
    CHECK(log.find(" fail A::testOne()\n") != std::string::npos);
    CHECK(log.find(" PASS B::testTwo()\n") != std::string::npos);
    CHECK(log.find(" Tests failed (1/2).\n") != std::string::npos);
  }
  SECTION("runTests clears the running flag") {
    U::runningTests = true;
    withRegistry({}, [] { U::runTests(true); });
    CHECK_FALSE(U::runningTests);
  }
}
