// The parallel-key sorts: values permuted with their real or text keys.
#include <catch.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "test_support.h"
#include "u/value/u_key_sort.h"

// Checks the sorts that put an array of keys in ascending order in place and move a parallel array
// of values in step with it. Values are 32-bit ints or 64-bit words, keys are reals or wide texts.
// Equal keys keep their order: with keys 2, 1, 2, 0.5, value 10 stays ahead of 12.
TEST_CASE("sortIntsByDoubleKeys", "[keysort]") {
  struct Case {
    std::vector<int32_t> values;
    std::vector<double> keys;
    std::vector<int32_t> sortedValues;
    std::vector<double> sortedKeys;
  };
  const std::vector<Case> cases = {
      {{10, 11, 12, 13}, {2.0, 1.0, 2.0, 0.5}, {13, 11, 10, 12}, {0.5, 1.0, 2.0, 2.0}},
      {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}},
      {{1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}},
      {{7}, {3.0}, {7}, {3.0}},
      {{}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> values = c.values;
    std::vector<double> keys = c.keys;
    // The empty row passes a count of 0, where data() may be null.
    CHECK(U::sortIntsByDoubleKeys(values.data(), keys.data(), static_cast<uint32_t>(values.size())) == 0);
    CHECK(values == c.sortedValues);
    CHECK(keys == c.sortedKeys);
  }
}

TEST_CASE("a NaN key counts as in order against anything", "[keysort]") {
  // [NaN 1] stays; merging [NaN 1] with [0]: 1 > 0, then NaN is taken before 0.
  std::vector<int32_t> values = {0, 1, 2};
  std::vector<double> keys = {std::nan(""), 1.0, 0.0};
  U::sortIntsByDoubleKeys(values.data(), keys.data(), 3);
  // The keys end as NaN, 0, 1.
  CHECK((values == std::vector<int32_t>{0, 2, 1}));
  CHECK(std::isnan(keys[0]));
}

TEST_CASE("sortWordsByDoubleKeys moves whole words", "[keysort]") {
  // These words differ in their upper halves, so a sort that moved only 32 bits would lose them.
  std::vector<uint64_t> values = {0xFFFFFFFF00000001ull, 2, 0x8000000000000000ull};
  std::vector<double> keys = {3.0, -1.0, 2.0};
  U::sortWordsByDoubleKeys(values.data(), keys.data(), 3);
  CHECK((values == std::vector<uint64_t>{2, 0x8000000000000000ull, 0xFFFFFFFF00000001ull}));
}

TEST_CASE("sortIntsByWcsKeys and sortWordsByWcsKeys", "[keysort]") {
  std::vector<int32_t> values = {0, 1, 2, 3};
  std::vector<const char16_t*> keys = {u"b", u"a", u"ab", u"a"};
  U::sortIntsByWcsKeys(values.data(), keys.data(), 4);
  CHECK((values == std::vector<int32_t>{1, 3, 2, 0}));
  std::string order;
  for (const char16_t* k : keys) order += u8(k) + ",";
  CHECK(order == "a,a,ab,b,");

  // Code-unit order: upper case first, units above 0x7FFF after the rest.
  std::vector<uint64_t> words = {10, 11, 12, 13};
  std::vector<const char16_t*> texts = {u"a", u"\u00E9", u"B", u"\uFF21"};
  U::sortWordsByWcsKeys(words.data(), texts.data(), 4);
  CHECK((words == std::vector<uint64_t>{12, 10, 11, 13}));

  std::vector<int32_t> withNull = {0, 1};
  std::vector<const char16_t*> nullKeys = {u"a", nullptr};
  U::sortIntsByWcsKeys(withNull.data(), nullKeys.data(), 2);
  // A null key sorts before any text here.
  CHECK((withNull == std::vector<int32_t>{1, 0}));
}
