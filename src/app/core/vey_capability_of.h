// Vey_capabilityOf: the capability (a K_...Api interface) a script object
// map answers for an interface name, or null when the map holds no object
// or the object does not answer the name.
#pragma once

#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

template <class Api>
Api* Vey_capabilityOf(U_map* map, U_symbol* name) {
  U_objectApi* api = nullptr;
  void* object = nullptr;
  if (!map || map->getObjectApi(&api) != Ok || !api || map->getObjectPointer(&object) != Ok || !object) return nullptr;
  return static_cast<Api*>(api->queryInterface(name, map, object));
}
