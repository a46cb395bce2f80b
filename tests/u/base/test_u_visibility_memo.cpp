// The importer's visibility memo.
#include <catch.hpp>

#include "u/base/u_visibility_memo.h"

// The second callback for h1 would return false, yet the stored true comes back: three lookups
// make only two calls.
TEST_CASE("visibility memo computes once per handle", "[u_visibility_memo]") {
  int calls = 0;
  int h1 = 0, h2 = 0;
  CHECK(U::memoElementVisible(&h1, [&] {
    ++calls;
    return true;
  }));
  CHECK(U::memoElementVisible(&h1, [&] {
    ++calls;
    return false;
  }));
  CHECK_FALSE(U::memoElementVisible(&h2, [&] {
    ++calls;
    return false;
  }));
  CHECK(calls == 2);
}
