// The dice bag: the generator and the shuffled table, and the shape of every
// kind of draw over complete passes of the table.
#include <catch.hpp>

#include <array>

#include "k/platform/support/k_dice_bag.h"

namespace {
constexpr uint32_t kSize = K_diceBag::kTableSize;
}

TEST_CASE("The generator gives the sequence its constants define", "[diceBag]") {
  // state = state × 214013 + 2531011, answering bits 16 to 30: from seed 1.
  K_diceBag::Generator g(1);
  // The first value by hand: 1 × 214013 + 2531011 = 2745024, and shifted right by 16 bits that is
  // 41.
  const uint32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (uint32_t e : expected) CHECK(g.next() == e);
  K_diceBag::Generator wraps(0xFFFFFFFFu);
  // Unsigned arithmetic wraps at 2^32, so this seed acts as -1: the state becomes 2531011 - 214013
  // = 2316998 and the draw is 35.
  uint32_t state = 0xFFFFFFFFu * 214013u + 2531011u;
  CHECK(wraps.next() == ((state >> 16) & 32767u));
}

TEST_CASE("The table is 64 copies of every byte, shuffled in three passes", "[diceBag]") {
  // The shuffle written out again from its description.
  std::array<uint8_t, kSize> table;
  for (uint32_t j = 0; j < kSize; ++j) table[j] = static_cast<uint8_t>(j % 256);
  // The state is set once, outside the passes, so the second and third pass go on with the same
  // sequence. Restarting it would give another table.
  uint32_t state = 1;
  for (int pass = 0; pass < 3; ++pass)
    for (uint32_t k = 0; k < kSize; ++k) {
      state = state * 214013u + 2531011u;
      uint32_t r = (state >> 16) & 32767u;
      // The partner is drawn from the whole table, not only from the part still ahead. The largest
      // draw, 32767, scales to 16383.5 and is cut to 16383, the last entry.
      std::swap(table[k], table[static_cast<uint32_t>(r * (1.0 / 32768.0) * kSize)]);
    }
  int counts[256] = {};
  int mismatches = 0;
  for (uint32_t n = 0; n < kSize; ++n) {
    int b = K_diceBag::nthRandomByte(n);
    ++counts[b];
    if (b != table[n]) ++mismatches;
  }
  CHECK(mismatches == 0);
  for (int c : counts) CHECK(c == 64);
  // Not the identity: the shuffle happened.
  int inPlace = 0;
  for (uint32_t n = 0; n < kSize; ++n) inPlace += K_diceBag::nthRandomByte(n) == int(n % 256);
  // Chance alone leaves about 16384 / 256 = 64 bytes in place, so 200 is a wide margin, while an
  // unshuffled table would give 16384.
  CHECK(inPlace < 200);
}

TEST_CASE("Indexes wrap at the table size", "[diceBag]") {
  for (uint32_t n : {0u, 1u, 5000u, kSize - 1}) {
    CHECK(K_diceBag::nthRandomByte(n) == K_diceBag::nthRandomByte(n + kSize));
    CHECK(K_diceBag::nthRandomByte(n) == K_diceBag::nthRandomByte(n + 7 * kSize));
    // These draws use two neighbouring bytes each, 2n and 2n + 1, so they repeat after half the
    // table.
    CHECK(K_diceBag::nthBellCurve(n) == K_diceBag::nthBellCurve(n + kSize / 2));
    CHECK(K_diceBag::nthHalfBellCurve(n) == K_diceBag::nthHalfBellCurve(n + kSize / 2));
  }
  // The largest index is entry 16383.
  CHECK(K_diceBag::nthRandomByte(0xFFFFFFFFu) == K_diceBag::nthRandomByte(kSize - 1));
}

TEST_CASE("chance compares the byte with the rounded threshold", "[diceBag]") {
  int half = 0, quarter = 0;
  for (uint32_t n = 0; n < kSize; ++n) {
    CHECK_FALSE(K_diceBag::chance(0.0, n));
    CHECK(K_diceBag::chance(1.0, n));
    half += K_diceBag::chance(0.5, n);
    quarter += K_diceBag::chance(0.25, n);
    CHECK(K_diceBag::chance(0.5, n) == (K_diceBag::nthRandomByte(n) < 128));
  }
  // Each byte value occurs 64 times in a pass. Chance 0.5 accepts the 128 values below 128, giving
  // 128 × 64 = 8192, and 0.25 accepts 64 values, giving 4096.
  CHECK(half == 8192);
  CHECK(quarter == 4096);
}

TEST_CASE("nthRandomIntBelow is exactly uniform for every range from 1 to 256", "[diceBag]") {
  for (int range = 1; range <= 256; ++range) {
    uint32_t p = 1;
    while (p < uint32_t(range)) p *= 2;
    // p is the smallest power of two not below the range. A draw masks a byte with p - 1 and skips
    // results outside the range, so one pass yields range × kSize / p draws. Range 3 has p = 4:
    // 12288 draws, 4096 of each value.
    const uint32_t draws = range * kSize / p;
    std::vector<uint32_t> counts(range, 0);
    uint32_t n = 0;
    bool inRange = true;
    for (uint32_t i = 0; i < draws; ++i) {
      // n is both the start and the place to go on from, so skipped bytes are not used again by
      // the next draw.
      int v = K_diceBag::nthRandomIntBelow(range, n, &n);
      if (v < 0 || v >= range) inRange = false;
      else ++counts[v];
    }
    INFO("range " << range);
    CHECK(inRange);
    // The exact counts hold only if the draws fit into a single pass of the table.
    CHECK(n <= kSize);
    bool even = true;
    for (uint32_t c : counts) even = even && c == kSize / p;
    CHECK(even);
  }
}

TEST_CASE("nthRandomIntBelow clamps its range and says where to go on", "[diceBag]") {
  uint32_t next = 0;
  CHECK(K_diceBag::nthRandomIntBelow(0, 100, &next) == 0);
  // A range of 0 or less is treated as 1, but the draw still uses up one entry.
  CHECK(next == 101);
  CHECK(K_diceBag::nthRandomIntBelow(-5, 100, &next) == 0);
  CHECK(K_diceBag::nthRandomIntBelow(1, 7, nullptr) == 0);
  // Above 256 counts as 256: the byte itself.
  CHECK(K_diceBag::nthRandomIntBelow(1000, 9, &next) == K_diceBag::nthRandomByte(9));
  CHECK(next == 10);
  // Range 3 uses mask 3 and skips the bytes whose low bits are 3.
  next = 0;
  uint32_t expectedNext = 0;
  int expected = 0;
  do {
    expected = K_diceBag::nthRandomByte(expectedNext) & 3;
    ++expectedNext;
  } while (expected == 3);
  CHECK(K_diceBag::nthRandomIntBelow(3, 0, &next) == expected);
  CHECK(next == expectedNext);
}

TEST_CASE("Real draws stay in their ranges", "[diceBag]") {
  int thirds[3] = {};
  for (uint32_t n = 0; n < 2048; ++n) {
    double d = K_diceBag::nthRandomDouble(n);
    // Dividing by 255 rather than 256 makes both ends reachable: byte 0 gives 0.0 and byte 255
    // gives 1.0.
    CHECK(d == K_diceBag::nthRandomByte(n) / 255.0);
    double r = K_diceBag::nthRandomDoubleInRange(n, 20, 30);
    CHECK(r >= 20.0);
    CHECK(r <= 30.0);
    ++thirds[r < 20 + 10 / 3.0 ? 0 : r < 20 + 20 / 3.0 ? 1 : 2];
  }
  for (int t : thirds) {
    // The limits are 20% and 50% of the 2048 draws; an even spread would give about 683 for each
    // third.
    CHECK(t >= 409.6);
    CHECK(t <= 1024);
  }
  double lowest = 1, highest = 0;
  for (uint32_t n = 0; n < kSize; ++n) {
    lowest = std::min(lowest, K_diceBag::nthRandomDouble(n));
    highest = std::max(highest, K_diceBag::nthRandomDouble(n));
  }
  CHECK(lowest == 0.0);
  CHECK(highest == 1.0);
}

TEST_CASE("The bell curve gathers around the middle", "[diceBag]") {
  int low = 0, middle = 0, high = 0;
  for (uint32_t n = 0; n < kSize; ++n) {
    double v = K_diceBag::nthBellCurve(n);
    int a = K_diceBag::nthRandomByte(2 * (n % (kSize / 2)));
    int b = K_diceBag::nthRandomByte(2 * (n % (kSize / 2)) + 1);
    int m = std::min(a & 127, b & 127);
    // The top bit of a picks the side and the smaller of the two seven-bit parts the distance from
    // the middle. With a = 200 and b = 10, m is min(72, 10) = 10 and the result is 0.5 + 10 / 254,
    // about 0.539. Taking the smaller one favours short distances.
    CHECK(v == ((a & 128) ? 0.5 + m / 254.0 : 0.5 - m / 254.0));
    CHECK(v >= 0.0);
    CHECK(v <= 1.0);
    ++(v < 0.3333 ? low : v < 0.6666 ? middle : high);
  }
  CHECK(low * 2 < middle);
  CHECK(high * 2 < middle);
  // The tails may be thin but not empty: 1638.4 is 10% of the 16384 draws.
  CHECK(low >= 1638.4);
  CHECK(high >= 1638.4);
}

TEST_CASE("The half bell curve falls from 0 to 1", "[diceBag]") {
  int low = 0, middle = 0, high = 0;
  for (uint32_t n = 0; n < 2048; ++n) {
    double v = K_diceBag::nthHalfBellCurve(n);
    int a = K_diceBag::nthRandomByte(2 * n), b = K_diceBag::nthRandomByte(2 * n + 1);
    // The smaller of two bytes leans towards 0: 200 and 51 give 51 / 255 = 0.2.
    CHECK(v == std::min(a, b) / 255.0);
    ++(v < 0.3333 ? low : v < 0.6666 ? middle : high);
  }
  // For the smaller of two even draws the thirds hold about 5/9, 3/9 and 1/9, here roughly 1138,
  // 683 and 228 of 2048, which leaves room in each of these limits.
  CHECK(low >= 1.5 * middle);
  CHECK(low >= 3 * high);
  CHECK(middle >= 409.6);
  CHECK(high >= 204.8);
}
