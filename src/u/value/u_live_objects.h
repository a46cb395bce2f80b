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
// The object is going: every pair it makes is dropped at once, so that the
// maps that still carry it name nothing (their own unregistering later finds
// nothing to drop). An object that scripts may outlive calls it from its
// destructor.
void forgetLiveObject(const void* object);

}  // namespace U
