// Built-in self-tests of the dice bag: the shape of each kind of draw over
// whole runs of indexes. Each answers 0 when every expectation holds, else logs
// what differed and answers 1.
#include "k/platform/support/k_dice_bag.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_val.h"

namespace {

// Runs each kind of draw over a fixed run of indexes and compares counts with limits. Since a draw
// depends on its index alone, a limit that holds once holds in every run, and no test needs a seed
// or a tolerance for luck. The checks answer 1 on failure, so a chain of them joined by || stops
// at the first failure and logs just that one. The macros at the end register each test by name.
constexpr uint32_t kSize = K_diceBag::kTableSize;

// How many of the draws fell below 1/3, in the middle third and at or above 2/3
// of the unit range.
struct Thirds {
  int low = 0, middle = 0, high = 0;

  void add(double x) {
    // The limits lie just under the true thirds, so bytes 85 (85 / 255 = 0.33333) and 170
    // (0.66667) fall clearly into the upper group even after rounding in a scaled draw.
    if (x < 0.3333) ++low;
    else if (x < 0.6666) ++middle;
    else ++high;
  }
};

int expect(bool holds, const char16_t* what, const Thirds& t) {
  if (holds) return 0;
  U_LOG(u"K_diceBag: ~p fails with thirds ~p ~p ~p", what, t.low, t.middle, t.high);
  return 1;
}

// For checks inside a loop: the index is logged so that the failing draw can be repeated by
// itself.
int expectAt(bool holds, const char16_t* what, uint32_t n) {
  if (holds) return 0;
  U_LOG(u"K_diceBag: ~p fails at index ~p", what, double(n));
  return 1;
}

}  // namespace

int K_diceBag::testBellCurve() {
  Thirds t;
  // Indexes n and n + 8192 name the same pair, so the full run counts each pair twice; the
  // proportions are unaffected.
  for (uint32_t n = 0; n < kSize; ++n) {
    double x = nthBellCurve(n);
    if (expectAt(x >= 0 && x <= 1, u"bell curve within [0, 1]", n)) return 1;
    t.add(x);
  }
  // With independent bytes about 22% would fall in each outer third and 56% in the middle, so
  // twice an outer third stays below the middle. 1638.4 is a tenth of the 16384 draws.
  return expect(2 * t.low < t.middle, u"fewer than half as many below a third", t) ||
         expect(2 * t.high < t.middle, u"fewer than half as many above two thirds", t) ||
         expect(t.low >= 1638.4 && t.high >= 1638.4, u"a tenth in each outer third", t);
}

int K_diceBag::testNthRandomDoubleInRange() {
  Thirds t;
  for (uint32_t n = 0; n < 2048; ++n) {
    double x = nthRandomDoubleInRange(n, 20, 30);
    if (expectAt(x >= 20 && x <= 30, u"draw within [20, 30]", n)) return 1;
    // Brings the draw back to the unit range, which is what the thirds are counted in.
    t.add((x - 20) / 10);
  }
  // From a fifth to a half of the 2048 draws; an even split would be about 683.
  auto fair = [](int count) { return count >= 409.6 && count <= 1024; };
  return expect(fair(t.low) && fair(t.middle) && fair(t.high), u"each third of [20, 30] fairly often", t) ||
         expectAt(nthRandomDoubleInRange(7, 5, 5) == 5, u"an empty range", 7) ||
         expectAt(nthRandomDoubleInRange(9, 0, 255) == nthRandomByte(9), u"the range [0, 255] gives the byte", 9);
}

int K_diceBag::testHalfBellCurve() {
  Thirds t;
  for (uint32_t n = 0; n < 2048; ++n) {
    double x = nthHalfBellCurve(n);
    if (expectAt(x >= 0 && x <= 1, u"half bell curve within [0, 1]", n)) return 1;
    t.add(x);
  }
  // The smaller of two even draws falls into the thirds as 5 : 3 : 1, about 1138, 683 and 228 of
  // 2048. The limits of 1.5 times, 3 times, a fifth and a tenth leave room below that.
  return expect(t.low >= 1.5 * t.middle, u"1.5 times as many below a third as in the middle", t) ||
         expect(t.low >= 3 * t.high, u"3 times as many below a third as above two thirds", t) ||
         expect(t.middle >= 409.6 && t.high >= 204.8, u"enough in the middle and top thirds", t);
}

int K_diceBag::testChance() {
  int half = 0;
  for (uint32_t n = 0; n < kSize; ++n) {
    if (expectAt(!chance(0, n), u"chance 0 is never true", n) ||
        expectAt(chance(1, n), u"chance 1 is always true", n) ||
        expectAt(chance(0.5, n) == (nthRandomByte(n) < 128), u"chance 0.5 is true for the bytes below 128", n))
      return 1;
    half += chance(0.5, n);
  }
  // 128 byte values lie below 128, each 64 times in the table: 8192.
  if (half == 8192) return 0;
  U_LOG(u"K_diceBag: chance 0.5 was true ~p times of 16384, expected 8192", half);
  return 1;
}

// The table's shape, the wrap of indexes and the smallest ranges of integer
// draws.
int K_diceBag::testBasics() {
  int counts[256] = {};
  for (uint32_t n = 0; n < kSize; ++n) {
    int b = nthRandomByte(n);
    if (expectAt(b >= 0 && b <= 255, u"a byte", n) ||
        expectAt(nthRandomByte(n + kSize) == b, u"n and n + 16384 give the same byte", n) ||
        expectAt(nthRandomDouble(n) == b / 255.0, u"the double is the byte / 255", n))
      return 1;
    // Safe as an index because the check above has already returned for a byte outside 0 to 255.
    ++counts[b];
  }
  for (int value = 0; value < 256; ++value)
    if (counts[value] != 64) {
      U_LOG(u"K_diceBag: byte ~p appears ~p times in the table, expected 64", value, counts[value]);
      return 1;
    }
  uint32_t next = 0;
  // Range 0 is raised to 1, whose mask is 0: the first byte gives 0 and is accepted, so the next
  // index is 101.
  if (expectAt(nthRandomIntBelow(0, 100, &next) == 0 && next == 101, u"range 0 gives 0 and uses one byte", 100))
    return 1;
  // Range 2 masks with 1: every byte is usable, so no draw is skipped.
  next = 0;
  int ones = 0;
  for (uint32_t k = 0; k < kSize; ++k) {
    // Kept apart because the call overwrites next, while the checks still need the index that was
    // drawn.
    uint32_t at = next;
    int value = nthRandomIntBelow(2, at, &next);
    if (expectAt(next == at + 1 && value == (nthRandomByte(at) & 1), u"range 2 is the low bit", at)) return 1;
    ones += value;
  }
  // Half of the byte values are odd, so a single pass over the table must give 8192 ones.
  if (ones != kSize / 2) {
    U_LOG(u"K_diceBag: range 2 gave ~p ones of 16384, expected 8192", ones);
    return 1;
  }
  // 1000 is lowered to 256, whose mask 255 keeps the whole byte. The null pointer also covers the
  // call without a next index.
  return expectAt(nthRandomIntBelow(1000, 5, nullptr) == nthRandomByte(5), u"ranges above 256 count as 256", 5);
}

U_REGISTER_SELF_TEST(K_diceBag, testBellCurve);
U_REGISTER_SELF_TEST(K_diceBag, testNthRandomDoubleInRange);
U_REGISTER_SELF_TEST(K_diceBag, testHalfBellCurve);
U_REGISTER_SELF_TEST(K_diceBag, testChance);
U_REGISTER_SELF_TEST(K_diceBag, testBasics);
