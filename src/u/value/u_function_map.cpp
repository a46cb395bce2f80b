// Reading the native function of a function map.
#include "u/value/u_function_map.h"

#include "u/value/u_intern.h"

const void* U::functionPointerOf(const U_map* map) {
  if (!map) return nullptr;
  static U_symbol* const funcPointer = U::internSymbol(u"U_funcPointer");
  const U_mapSlot* s = map->findSlot(U_mapKey(static_cast<const U_symbol*>(funcPointer)));
  return s && s->value.isPointer() ? s->value.u_.ptr : nullptr;
}

bool U::isFunctionMap(const U_map* map) { return functionPointerOf(map) != nullptr; }
