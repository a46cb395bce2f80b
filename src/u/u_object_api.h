// U_objectApi: the interface through which a map that carries a native object
// (under u_objectType, u_objectPointer and u_objectApi) tells that object it
// was attached, copied or dropped, and asks it for its capability interfaces.
#pragma once

#include "u/u_val.h"

class U_objectApi {
 public:
  // Asked when a map carrying the object is copied (map is the copy): Ok after
  // writing the object and interface the copy is to carry, 1 when the object
  // cannot be copied (nothing written).
  virtual int copyObject(U_map* map, void* object, void** newObject, U_objectApi** newApi) {
    (void)map, (void)object, (void)newObject, (void)newApi;
    return 1;
  }
  // The map no longer carries the object. The answer is not used.
  virtual int releaseObject(U_map* map, void* object) {
    (void)map, (void)object;
    return 0;
  }
  // The object was attached to the map. The answer is not used.
  virtual int objectAttached(U_map* map, void* object) {
    (void)map, (void)object;
    return 0;
  }
  // The object's implementation of the interface named by the symbol, or null.
  virtual void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) {
    (void)interfaceName, (void)map, (void)object;
    return nullptr;
  }
  virtual ~U_objectApi() = default;
};
