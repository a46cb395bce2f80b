// The native objects alive in this process that maps may carry. A map read
// back from text (printed by another process or an earlier run) names a real
// object only when the pair of object and handler is registered here; any
// other pair of pointers is taken for stale and never dereferenced.
#pragma once

namespace U {

// Object and handler as a map carries them (u_objectPointer, u_objectApi).
// Registering a pair twice counts it twice; each unregister drops one.
void registerLiveObject(const void* object, const void* api);
void unregisterLiveObject(const void* object, const void* api);
bool isLiveObject(const void* object, const void* api);

}  // namespace U
