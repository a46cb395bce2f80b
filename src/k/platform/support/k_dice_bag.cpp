// The dice bag's tables and draws.
#include "k/platform/support/k_dice_bag.h"

#include <cmath>

#include "u/math/u_math_scalar.h"

namespace {

// Draws are looked up, not generated: one table of bytes is shuffled from a fixed seed, and a
// second one holds the bit masks for integer draws. All draws reach both through tables(), which
// builds them at first use, and byteAt wraps the index. No draw keeps state, so the caller moves
// the index on itself.
struct Tables {
  uint8_t bytes[K_diceBag::kTableSize];
  uint8_t masks[256];

  Tables() {
    for (uint32_t j = 0; j < K_diceBag::kTableSize; ++j) bytes[j] = static_cast<uint8_t>(j % 256);
    K_diceBag::Generator generator(1);
    // Swapping only moves bytes about, so each value keeps its 64 copies. The seed, the three
    // passes and the order of swaps together fix every later draw.
    for (int pass = 0; pass < 3; ++pass) {
      for (uint32_t k = 0; k < K_diceBag::kTableSize; ++k) {
        // r × 2^-15 × 16384, that is r / 2.
        uint32_t partner = generator.next() >> 1;
        // The generator answers at most 32767, so half of it is at most 16383, the last index.
        U_VERIFY(partner < K_diceBag::kTableSize);
        uint8_t t = bytes[k];
        bytes[k] = bytes[partner];
        bytes[partner] = t;
      }
    }
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t power = 1;
      U_VERIFY(U_math::ceilPowerOfTwo(&power, i + 1) == Ok);
      // Indexed by range - 1: for range 6, masks[5] is 8 - 1 = 7. The largest, 256 - 1, still fits
      // a byte.
      masks[i] = static_cast<uint8_t>(power - 1);
    }
  }
};

// Built once, on the first draw; the initialisation of a local static is
// thread-safe, so a first draw on two threads at once cannot see half a table.
const Tables& tables() {
  static const Tables built;
  return built;
}

uint8_t byteAt(uint32_t n) { return tables().bytes[n % K_diceBag::kTableSize]; }

}  // namespace

void K_diceBag::init() { tables(); }

int K_diceBag::nthRandomByte(uint32_t n) { return byteAt(n); }

double K_diceBag::nthRandomDouble(uint32_t n) { return byteAt(n) / 255.0; }

double K_diceBag::nthRandomDoubleInRange(uint32_t n, double low, double high) {
  // Multiplied before dividing, so the range 0 to 255 gives the byte itself exactly.
  return low + (high - low) * byteAt(n) / 255.0;
}

bool K_diceBag::chance(double probability, uint32_t n) {
  // Probability 1 gives 256, above every byte; 0.001 gives 0, so it is never true.
  double threshold = std::floor(probability * 256.0 + 0.5);
  return byteAt(n) < threshold;
}

int K_diceBag::nthRandomIntBelow(int range, uint32_t n, uint32_t* next) {
  if (range < 1) range = 1;
  if (range > 256) range = 256;
  const uint8_t mask = tables().masks[range - 1];
  int value = 0;
  // Range 6 keeps the low three bits and skips 6 and 7. The loop ends because the table holds
  // every byte value.
  do {
    value = byteAt(n) & mask;
    ++n;
  } while (value >= range);
  if (next) *next = n;
  return value;
}

double K_diceBag::nthHalfBellCurve(uint32_t n) {
  uint32_t i = 2 * (n % (kTableSize / 2));
  uint8_t a = byteAt(i), b = byteAt(i + 1);
  return (a < b ? a : b) / 255.0;
}

double K_diceBag::nthBellCurve(uint32_t n) {
  uint32_t i = 2 * (n % (kTableSize / 2));
  uint8_t a = byteAt(i), b = byteAt(i + 1);
  int m = (a & 127) < (b & 127) ? (a & 127) : (b & 127);
  // m / 254 is at most 0.5, which keeps the result within 0 to 1. Bytes 200 and 10 give m = 10 and
  // 0.5 + 10 / 254, about 0.539.
  return (a & 128) ? 0.5 + m / 254.0 : 0.5 - m / 254.0;
}
