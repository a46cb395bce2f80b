// The self-test registry: catalogue order and focus.
#include <catch.hpp>

#include <string>
#include <vector>

#include "test_support.h"
#include "u/base/u_unit_test.h"

namespace {

// Checks the self-test catalogue and the linked list that registrations build. Constructing a
// U_unitTest links it into the list running from first_ through next_ to last_, at the place its
// catalogue index gives. Sample supplies a function to register, which these tests do not run.
struct Sample {
  static int testPass() { return 0; }
};

}  // namespace

TEST_CASE("the catalogue knows run order and focus", "[u_unit_test]") {
  CHECK(U_unitTest::catalogueIndex(u"Vey_cameraController::testBasics()") == 0);
  CHECK(U_unitTest::catalogueIndex(u"U_symbol::testBasics()") == 713);
  CHECK(U_unitTest::catalogueIndex(u"Nobody::testNothing()") == -1);
  CHECK(U_unitTest::catalogueFocus(u"U_string::testNthWcsChr()") == 2);
  CHECK(U_unitTest::catalogueFocus(u"U_char::testFastWcstod()") == 1);
  CHECK(U_unitTest::catalogueFocus(u"U_val::testBasics()") == 0);
}

TEST_CASE("registrations keep catalogue order whatever order they are made in", "[u_unit_test]") {
  // The list heads are static, so the real registrations are set aside and put back once the local
  // ones are gone. CHECK carries on after a failure, so the restore is still reached.
  U_unitTest* savedFirst = U_unitTest::first_;
  U_unitTest* savedLast = U_unitTest::last_;
  U_unitTest::first_ = U_unitTest::last_ = nullptr;
  {
    U_unitTest last(u"U_symbol::testBasics()", &Sample::testPass);
    U_unitTest unknown(u"Nobody::testNothing()", &Sample::testPass);
    U_unitTest first(u"Vey_cameraController::testBasics()", &Sample::testPass);
    U_unitTest middle(u"U_string::testNthWcsChr()", &Sample::testPass);
    std::vector<std::string> names;
    for (U_unitTest* t = U_unitTest::first_; t; t = t->next_) names.push_back(u8(t->name_));
    CHECK((names == std::vector<std::string>{"Vey_cameraController::testBasics()", "U_string::testNthWcsChr()",
                                             "U_symbol::testBasics()", "Nobody::testNothing()"}));
    // An unknown name has index -1 but goes after all the catalogued ones, not before index 0.
    CHECK(U_unitTest::last_ == &unknown);
    CHECK(middle.focus_ == 2);
  }
  U_unitTest::first_ = savedFirst;
  U_unitTest::last_ = savedLast;
}
