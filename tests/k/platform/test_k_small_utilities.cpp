// Safe division and the release-and-clear of held objects.
#include <catch.hpp>

#include "k/platform/k_release_and_clear.h"
#include "k/platform/support/k_transform2d.h"

namespace {

// A reference-counted object that counts its releases.
class Counted {
 public:
  int references = 1;
  int releases = 0;
  void release() {
    ++releases;
    --references;
  }
};

}  // namespace

TEST_CASE("safeDivide falls back below a divisor of one millionth", "[utilities]") {
  struct Case {
    double a, b, fallback, expected;
  };
  const Case cases[] = {
      {1, 0.0000005, 7, 7}, {1, -0.000001, 7, -1000000}, {1, 0.000001, 7, 1000000},
      {1, 0, 7, 7},         {1, -0.0000009, 7, 7},       {6, 3, 7, 2},
  };
  for (const Case& c : cases) {
    INFO(c.a << " / " << c.b);
    CHECK(K::safeDivide(c.a, c.b, c.fallback) == Approx(c.expected));
  }
}

TEST_CASE("releaseAndClear releases once and clears the slot", "[utilities]") {
  CHECK(K::releaseAndClear<Counted>(nullptr) == 1);
  Counted* empty = nullptr;
  CHECK(K::releaseAndClear(&empty) == 0);
  CHECK(empty == nullptr);
  Counted object;
  object.references = 2;
  Counted* slot = &object;
  CHECK(K::releaseAndClear(&slot) == 0);
  CHECK(slot == nullptr);
  CHECK(object.releases == 1);
  CHECK(object.references == 1);
  // The slot is empty now: a second call releases nothing.
  CHECK(K::releaseAndClear(&slot) == 0);
  CHECK(object.releases == 1);
}
