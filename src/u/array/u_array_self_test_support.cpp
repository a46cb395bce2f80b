// The big-array workload: arrays of every storage kind and of mixed values
// built, read back and copied at growing lengths. A self-test and the
// platform's speed measurement both run it.
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_intern.h"

namespace {

// What element i of an array of length n holds: one pattern for the whole
// array when n mod 16 is below 7, else a mix by i mod 8 (7 counting as 0).
enum Pattern { Pointers = 0, Ints = 1, Symbols = 2, Bools = 3, Reals = 4, Bytes = 5, WideInts = 6 };

Pattern patternOf(uint32_t n, uint32_t i) {
  uint32_t whole = n % 16;
  if (whole < 7) return static_cast<Pattern>(whole);
  uint32_t mixed = i % 8;
  return static_cast<Pattern>(mixed == 7 ? 0 : mixed);
}

U_symbol* fruit(uint32_t i) {
  static U_symbol* const apple = U::internSymbol(u"apple");
  static U_symbol* const banana = U::internSymbol(u"banana");
  return i % 2 ? banana : apple;
}

void* pointerFor(uint32_t i) { return reinterpret_cast<void*>(static_cast<uintptr_t>(i)); }
double realFor(uint32_t i) { return i * 0.1; }

void store(U_array* a, uint32_t i, Pattern p) {
  switch (p) {
    case Pointers: a->setPointerAtIndex(i, pointerFor(i)); break;
    case Ints: a->setIntAtIndex(i, static_cast<int32_t>(i)); break;
    case Symbols: a->setSymbolAtIndex(i, fruit(i)); break;
    case Bools: a->setBoolAtIndex(i, i % 2 == 0); break;
    case Reals: a->setDoubleAtIndex(i, realFor(i)); break;
    case Bytes: a->setByteAtIndex(i, static_cast<uint8_t>(i % 256)); break;
    case WideInts: a->setIntAtIndex(i, static_cast<int32_t>(i % 65536)); break;
  }
}

bool readsBack(const U_array* a, uint32_t i, Pattern p) {
  void* pointer = nullptr;
  int integer = -1;
  U_symbol* symbol = nullptr;
  bool flag = false;
  double real = -1.0;
  switch (p) {
    case Pointers: return a->getPointerAtIndex(i, &pointer) == Ok && pointer == pointerFor(i);
    case Ints: return a->getIntAtIndex(i, &integer) == Ok && integer == static_cast<int>(i);
    case Symbols: return a->getSymbolAtIndex(i, &symbol) == Ok && symbol == fruit(i);
    case Bools: return a->getBoolAtIndex(i, &flag) == Ok && flag == (i % 2 == 0);
    case Reals: return a->getDoubleAtIndex(i, &real) == Ok && real == realFor(i);
    case Bytes: return a->getIntAtIndex(i, &integer) == Ok && integer == static_cast<int>(i % 256);
    case WideInts: return a->getIntAtIndex(i, &integer) == Ok && integer == static_cast<int>(i % 65536);
  }
  return false;
}

bool holdsPatterns(const U_array* a, uint32_t n) {
  if (a->length() != n) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (!readsBack(a, i, patternOf(n, i))) return false;
  return true;
}

bool readsEveryValue(const U_array* a, uint32_t passes) {
  U_val v;
  for (uint32_t pass = 0; pass < passes; ++pass)
    for (uint32_t i = 0; i < a->length(); ++i)
      if (a->getValAtIndex(i, &v) != Ok) return false;
  return true;
}

// One length: 0 when the array and its copy hold what was stored.
int exerciseLength(uint32_t n, uint32_t readPasses) {
  U_array* a = new U_array;
  for (uint32_t i = 0; i < n; ++i) store(a, i, patternOf(n, i));
  bool ok = holdsPatterns(a, n);
  if (ok) {
    U_array* copy = a->newClone();
    ok = holdsPatterns(copy, n) && readsEveryValue(a, readPasses);
    U_array::release(copy);
  }
  U_array::release(a);
  return ok ? 0 : 1;
}

}  // namespace

// A step that is not positive would never reach the maximum: refused with 1.
int U_array::exerciseBigArray(uint32_t maxLength, int step, bool printDots, uint32_t readPasses) {
  if (maxLength > 0 && step <= 0) return 1;
  for (uint64_t s = 0; s < maxLength; s += static_cast<uint64_t>(step)) {
    if (exerciseLength(static_cast<uint32_t>(s + 1), readPasses) != 0) return 1;
    if (printDots) U::writeConsole(u".");
  }
  return 0;
}

// 39 arrays of lengths 1, 22, 43 ... 799.
int U_array::testBigArrays() { return exerciseBigArray(800, 21, false, 0); }

U_REGISTER_SELF_TEST(U_array, testBigArrays);
