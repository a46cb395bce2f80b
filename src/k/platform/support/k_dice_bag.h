// K_diceBag: repeatable pseudo-random draws by index. Every draw reads one
// fixed shuffled table of 16384 bytes (64 copies of each byte value), so the
// n-th draw is the same number in every run and on every machine. Callers
// keep their own running index. An index means its entry modulo 16384; a pair
// index n means the entries 2 (n mod 8192) and 2 (n mod 8192) + 1.
#pragma once

#include <cstdint>

namespace K_diceBag {

constexpr uint32_t kTableSize = 16384;

// Builds the tables; every draw does it first when needed. Safe to call from
// any thread.
void init();
// The byte at n, 0 to 255.
int nthRandomByte(uint32_t n);
// The byte at n / 255, in [0, 1] with both ends included.
double nthRandomDouble(uint32_t n);
double nthRandomDoubleInRange(uint32_t n, double low, double high);
// True when the byte at n is below floor(probability × 256 + 0.5).
bool chance(double probability, uint32_t n);
// A value from 0 to range − 1 (range clamped to 1..256), exactly uniform:
// bytes are masked to the next power of two and drawn again while too big.
// *next (when given) receives the index after the last byte used.
int nthRandomIntBelow(int range, uint32_t n, uint32_t* next);
// The smaller byte of the pair at n / 255: density falling from 0 to 1.
double nthHalfBellCurve(uint32_t n);
// Gathers around 0.5: 0.5 ± (the smaller low seven bits of the pair) / 254,
// upward when the first byte's high bit is set.
double nthBellCurve(uint32_t n);

// The generator the table is shuffled with: state = state × 214013 + 2531011
// (mod 2^32), answering bits 16 to 30 of the state (0 to 32767).
struct Generator {
  uint32_t state;
  explicit Generator(uint32_t seed) : state(seed) {}
  uint32_t next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 32767u;
  }
};

}  // namespace K_diceBag

namespace K_diceBag {

// ---- Self-tests (k_dice_bag_self_tests.cpp) -------------------------------------
int testBellCurve();
int testNthRandomDoubleInRange();
int testHalfBellCurve();
int testChance();
int testBasics();

}  // namespace K_diceBag
