// Small predicates kept beside interning: function maps and the two
// environment switches.
#include <cstdlib>
#include <cstring>

#include "u/value/u_intern.h"

bool U::isFunctionMap(const U_map* map) {
  if (!map) return false;
  // Looked up on the first call only; symbols are never freed, so the kept pointer stays good.
  static U_symbol* const funcPointer = U::internSymbol(u"U_funcPointer");
  const U_mapSlot* s = map->findSlot(U_mapKey(static_cast<const U_symbol*>(funcPointer)));
  // The kind is checked before u_.ptr is read; a stored null pointer does not count.
  return s && s->value.isPointer() && s->value.u_.ptr != nullptr;
}

namespace {
bool switchIsOn(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable gives null, which strcmp must not receive; "true" or "10" reads as off.
  return v && std::strcmp(v, "1") == 0;
}
}  // namespace

bool U::isAdminMode() { return switchIsOn("CORVEL3D_ADMIN_MODE"); }
bool U::isQuorvMode() { return switchIsOn("CORVEL3D_QUORV_MODE"); }
