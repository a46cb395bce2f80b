// U_objectApi: the interface through which a map that carries a native object
// (under u_objectType, u_objectPointer and u_objectApi) tells that object it
// was attached, copied or dropped, and asks it for its capability interfaces;
// and the ways native code reaches an object from a value.
//
// A map carries an object only when the object came to it through the attach
// path (U_map::newObjectMap, U_map::attachObject, or a copy the object agreed
// to): the attach path registers the map, and every reader here checks that
// registration. Pointers stored under the reserved keys any other way (a
// script, a text read back, a merge) name nothing: no operation of an object
// is ever called through them.
#pragma once

#include "u/value/u_val.h"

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

namespace U {

// The carried object's implementation of the interface, or null (also for a
// null map, a map that carries nothing and a forged pair). Adds no reference.
void* apiFromObjectMap(const U_map* map, U_symbol* interfaceName);
// Ok and the interface when apiFromObjectMap finds one; else 1, *out untouched.
int getApiFromObjectMap(void** out, const U_map* map, U_symbol* interfaceName);
template <class T>
int getApiFromObjectMap(T** out, const U_map* map, U_symbol* interfaceName) {
  void* api = apiFromObjectMap(map, interfaceName);
  if (!api) return 1;
  *out = static_cast<T*>(api);
  return Ok;
}

// Logs the type of every map reachable from the map (through map values and
// array elements, each map or array once) that carries an object, "UNNAMED
// APIOBJECT" for one without a type symbol, and returns their number. It
// visits at most limit maps and arrays (a walk that would need more stops
// there, logs so and returns what it counted) and never throws: -1, logged,
// when there is no memory for its tables.
constexpr size_t kCountApiObjectsLimit = size_t(1) << 18;
int countApiObjects(const U_map* map, size_t limit = kCountApiObjectsLimit);

// True for the keys only the attach path may store: the symbols whose names
// begin with "u_object". The reader and the evaluator refuse to store them,
// and the deep merges and substitutions leave them alone.
bool isReservedObjectKey(const U_val& key);

// The three keys of an object map.
U_symbol* objectTypeKey();
U_symbol* objectPointerKey();
U_symbol* objectApiKey();

}  // namespace U
