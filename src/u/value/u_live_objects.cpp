// The registry of live native objects: a count per pair of object and handler.
// Objects may be released on any thread, so the registry takes a lock.
#include "u/value/u_live_objects.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace {

using Pair = std::pair<uintptr_t, uintptr_t>;

std::mutex& registryLock() {
  static auto* lock = new std::mutex;  // never destroyed: maps may die during exit
  return *lock;
}
std::map<Pair, uint32_t>& registry() {
  static auto* counts = new std::map<Pair, uint32_t>;
  return *counts;
}
Pair pairOf(const void* object, const void* api) {
  return {reinterpret_cast<uintptr_t>(object), reinterpret_cast<uintptr_t>(api)};
}

}  // namespace

void U::registerLiveObject(const void* object, const void* api) {
  if (!object || !api) return;
  std::lock_guard<std::mutex> hold(registryLock());
  ++registry()[pairOf(object, api)];
}

void U::unregisterLiveObject(const void* object, const void* api) {
  std::lock_guard<std::mutex> hold(registryLock());
  auto it = registry().find(pairOf(object, api));
  if (it == registry().end()) return;
  if (--it->second == 0) registry().erase(it);
}

bool U::isLiveObject(const void* object, const void* api) {
  if (!object || !api) return false;
  std::lock_guard<std::mutex> hold(registryLock());
  return registry().count(pairOf(object, api)) != 0;
}

void U::forgetLiveObject(const void* object) {
  if (!object) return;
  std::lock_guard<std::mutex> hold(registryLock());
  uintptr_t key = reinterpret_cast<uintptr_t>(object);
  auto& counts = registry();
  for (auto it = counts.lower_bound({key, 0}); it != counts.end() && it->first.first == key;) it = counts.erase(it);
}
