// Reading the native function of a function map.
#include "u/value/u_function_map.h"

#include <atomic>

#include "u/value/u_intern.h"

const void* U::functionPointerOf(const U_map* map) {
  if (!map) return nullptr;
  // Looked up once and kept: symbol records are never freed, so the pointer stays good for the
  // whole process.
  static U_symbol* const funcPointer = U::internSymbol(u"U_funcPointer");
  const U_mapSlot* s = map->findSlot(U_mapKey(static_cast<const U_symbol*>(funcPointer)));
  return s && s->value.isPointer() ? s->value.u_.ptr : nullptr;
}

bool U::isFunctionMap(const U_map* map) { return functionPointerOf(map) != nullptr; }

void U_map::giveFunctionSerial() {
  // Counted across threads; 2^48 numbers outlast any process.
  static std::atomic<uint64_t> last{0};
  // fetch_add gives the previous count, so the first serial is 1. Relaxed order is enough, as only
  // the number itself must be unique.
  uint64_t serial = (last.fetch_add(1, std::memory_order_relaxed) + 1) & ((uint64_t(1) << 48) - 1);
  // The 48 bits are split 16 and 32: serial 2^32 + 5 is stored as high 1, low 5.
  functionSerialHigh_ = static_cast<uint16_t>(serial >> 32);
  functionSerialLow_ = static_cast<uint32_t>(serial);
}
