// The registered self-tests of deep operations, native objects and big
// arrays are in the registry and pass.
#include <catch.hpp>

#include <string>

#include "test_support.h"
#include "u/base/u_unit_test.h"

TEST_CASE("the self-tests of deep operations are registered and pass", "[u_deep]") {
  const char16_t* names[] = {
      u"U_array::testNewCloneDeep()", u"U_map::testNewCloneDeep()", u"U_map::testApplySubstitutionsDeep()",
      u"U_map::testApiObjects()",     u"U_val::testRound()",        u"U_array::testBigArrays()"};
  for (const char16_t* name : names) {
    INFO(u8(name));
    const U_unitTest* found = nullptr;
    for (const U_unitTest* t = U_unitTest::first_; t; t = t->next_)
      if (std::u16string(t->name_) == name) found = t;
    REQUIRE(found);
    CHECK(found->function_() == 0);
  }
}
