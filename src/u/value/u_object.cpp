// Native objects in maps: the registry of maps that the attach path gave an
// object, the object map operations, the copy and release steps, and the way
// from a value to an object's interfaces.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "u/value/u_live_objects.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

struct Attached {
  void* object;
  U_objectApi* api;  // null for a map made without one
};

// Map -> what the attach path gave it, in one block of open-addressed slots
// (linear probing, at most three quarters full): every node of a document
// is asked for its layout object on each structure pass, and a lookup here
// reads one slot where a node-based table chased three pointers. A removal
// shifts the entries after it back into the gap, so that no search meets a
// tombstone. Entries move when the table grows or an entry is removed: a
// pointer to one holds until the next change to the table.
class Registry {
 public:
  bool empty() const { return count_ == 0; }

  Attached* find(const U_map* m) {
    if (count_ == 0) return nullptr;
    for (size_t at = home(m);; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.map == m) return &slot.attached;
      if (!slot.map) return nullptr;
    }
  }

  void set(const U_map* m, Attached attached) {
    if (Attached* there = find(m)) {
      *there = attached;
      return;
    }
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    size_t at = home(m);
    while (slots_[at].map) at = (at + 1) & mask_;
    slots_[at] = Slot{m, attached};
    ++count_;
  }

  void erase(const U_map* m) {
    if (count_ == 0) return;
    size_t gap = home(m);
    while (slots_[gap].map != m) {
      if (!slots_[gap].map) return;
      gap = (gap + 1) & mask_;
    }
    // Each entry after the gap, up to the next empty slot, moves into the
    // gap unless its home lies cyclically in (gap, at].
    for (size_t at = (gap + 1) & mask_; slots_[at].map; at = (at + 1) & mask_) {
      const size_t want = home(slots_[at].map);
      const bool staysPut = gap < at ? (gap < want && want <= at) : (gap < want || want <= at);
      if (staysPut) continue;
      slots_[gap] = slots_[at];
      gap = at;
    }
    slots_[gap] = Slot{};
    --count_;
  }

 private:
  struct Slot {
    const U_map* map = nullptr;
    Attached attached{nullptr, nullptr};
  };

  // Map records lie a fixed stride apart: a multiplicative hash spreads them.
  size_t home(const U_map* m) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(m) >> 4) * 0x9E3779B97F4A7C15ull >> shift_);
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    const size_t size = old.empty() ? 64 : old.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    for (const Slot& slot : old) {
      if (!slot.map) continue;
      size_t at = home(slot.map);
      while (slots_[at].map) at = (at + 1) & mask_;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  size_t mask_ = 0;
  unsigned shift_ = 64;
};

// Never freed: maps may die during exit, after static destructors ran. Used
// only by the thread that owns the values.
Registry& registry() {
  static auto* attached = new Registry;
  return *attached;
}

void forget(const U_map* m) {
  Attached* a = registry().find(m);
  if (!a) return;
  if (a->api) U::unregisterLiveObject(a->object, a->api);
  registry().erase(m);
}

void remember(const U_map* m, void* object, U_objectApi* api) {
  forget(m);
  if (!object) return;
  registry().set(m, Attached{object, api});
  if (api) U::registerLiveObject(object, api);
}

// The registration of the map, when its entries still name what was
// registered and its object pointer entry holds pointer (read by the
// caller); null for a map that was never attached and for a forged pair.
const Attached* attachedWith(const U_map* m, void* pointer) {
  Attached* a = registry().find(m);
  if (!a || pointer != a->object) return nullptr;
  void* p = nullptr;
  if (a->api && (m->getPointerAtKey(U::objectApiKey(), &p) != Ok || p != a->api)) return nullptr;
  return a;
}

// The same, reading the object pointer entry.
const Attached* attachedTo(const U_map* m) {
  if (registry().empty()) return nullptr;
  void* p = nullptr;
  if (m->getPointerAtKey(U::objectPointerKey(), &p) != Ok) return nullptr;
  return attachedWith(m, p);
}

// A carried object: registered with both an object and an interface.
bool carries(const U_map* m, Attached* out) {
  const Attached* a = attachedTo(m);
  if (!a || !a->api) return false;
  *out = *a;
  return true;
}

U_val pointerValue(const void* p) { return U_val(const_cast<void*>(p)); }

}  // namespace

// ---- Keys ----------------------------------------------------------------------------

U_symbol* U::objectTypeKey() { return S::u_objectType; }
U_symbol* U::objectPointerKey() { return S::u_objectPointer; }
U_symbol* U::objectApiKey() { return S::u_objectApi; }

bool U::isReservedObjectKey(const U_val& key) {
  if (!key.isSymbol()) return false;
  static constexpr char16_t kPrefix[] = u"u_object";
  const char16_t* name = key.u_.sym->name_;
  for (size_t i = 0; kPrefix[i]; ++i)
    if (name[i] != kPrefix[i]) return false;
  return true;
}

// ---- Making and attaching ------------------------------------------------------------

U_map* U_map::newObjectMap(U_symbol* type, void* object, U_objectApi* api) {
  U_map* m = new U_map;
  m->attachObject(type, object, api);
  return m;
}

U_val U_val::newObjectMap(U_symbol* type, void* object, U_objectApi* api) {
  return U_val(false, U_map::newObjectMap(type, object, api));
}

U_map* U_map::newObjectMapWithoutApi(U_symbol* type, void* object) {
  U_map* m = new U_map;
  m->setAtKey(U::objectTypeKey(), U_val(type));
  m->setAtKey(U::objectPointerKey(), pointerValue(object));
  remember(m, object, nullptr);
  return m;
}

// A map holds its object once: attaching the object it already carries tells
// the object nothing, and attaching another one first lets the old one go.
int U_map::attachObject(U_symbol* type, void* object, U_objectApi* api) {
  Attached old{};
  bool hadOld = carries(this, &old);
  bool same = hadOld && old.object == object && old.api == api;
  if (hadOld && !same) releaseObject();
  setAtKey(U::objectTypeKey(), U_val(type));
  setAtKey(U::objectPointerKey(), pointerValue(object));
  setAtKey(U::objectApiKey(), pointerValue(api));
  remember(this, object, api);
  if (api && object && !same) api->objectAttached(this, object);
  return 0;
}

int U_map::setObjectPointer(U_map* map, void* object) {
  if (!map) return 1;
  const Attached* registered = attachedTo(map);
  U_objectApi* api = registered ? registered->api : nullptr;
  bool wasAttached = registered != nullptr;
  map->setAtKey(U::objectPointerKey(), pointerValue(object));
  if (!object) {
    forget(map);
  } else if (wasAttached) {
    remember(map, object, api);  // the owner replaced its object
  }
  return 0;
}

// ---- Reading --------------------------------------------------------------------------

int U_map::getObjectPointer(void** out) const {
  void* p = nullptr;
  if (getPointerAtKey(U::objectPointerKey(), &p) != Ok) return 1;
  if (p && !attachedWith(this, p)) return 1;
  *out = p;
  return Ok;
}

int U_map::getObjectApi(U_objectApi** out) const {
  void* p = nullptr;
  if (getPointerAtKey(U::objectApiKey(), &p) != Ok) return 1;
  if (p) {
    const Attached* a = attachedTo(this);
    if (!a || a->api != p) return 1;
  }
  *out = static_cast<U_objectApi*>(p);
  return Ok;
}

int U_map::getObjectPointerOfType(const U_map* map, U_symbol* type, void** out) {
  if (!map || !type || map->symbolAtKey(U::objectTypeKey()) != type) return 1;
  return map->getObjectPointer(out);
}

bool U_map::isApiObject(const U_map* map) {
  Attached a;
  return map && map->symbolAtKey(U::objectTypeKey()) && carries(map, &a);
}

// A map may outlive its object (one that went while scripts held its map):
// such a pair is no longer live and is never asked.
void* U::apiFromObjectMap(const U_map* map, U_symbol* interfaceName) {
  Attached a;
  if (!map || !carries(map, &a) || !U::isLiveObject(a.object, a.api)) return nullptr;
  return a.api->queryInterface(interfaceName, const_cast<U_map*>(map), a.object);
}

int U::getApiFromObjectMap(void** out, const U_map* map, U_symbol* interfaceName) {
  void* api = apiFromObjectMap(map, interfaceName);
  if (!api) return 1;
  *out = api;
  return Ok;
}

// ---- Copy and release -------------------------------------------------------------------

void U_map::copyObjectFrom(const U_map& source) {
  const Attached* registered = attachedTo(&source);
  if (!registered) return;  // a forged pair stays inert in the copy
  Attached from = *registered;
  if (!from.api) {
    remember(this, from.object, nullptr);
    return;
  }
  void* newObject = nullptr;
  U_objectApi* newApi = nullptr;
  // An object that is gone is not asked: the copy carries nothing.
  if (!U::isLiveObject(from.object, from.api) || from.api->copyObject(this, from.object, &newObject, &newApi) != Ok) {
    newObject = nullptr;
    newApi = nullptr;
  }
  if (newObject != from.object) setAtKey(U::objectPointerKey(), pointerValue(newObject));
  if (newApi != from.api) setAtKey(U::objectApiKey(), pointerValue(newApi));
  if (newObject && newApi) remember(this, newObject, newApi);
}

// The registration goes before the call, so that whatever the object does to
// the map meanwhile cannot make it heard of twice. An object that is gone
// already hears nothing.
void U_map::releaseObject() {
  Attached a;
  if (!carries(this, &a)) return;
  bool live = U::isLiveObject(a.object, a.api);
  forget(this);
  if (live) a.api->releaseObject(this, a.object);
  setAtKey(U::objectPointerKey(), pointerValue(nullptr));
}

void U_map::dropObject() {
  if (registry().empty()) return;
  releaseObject();
  forget(this);
}

// ---- Counting -------------------------------------------------------------------------------

namespace {

void logCarried(const U_map* m) {
  if (U_symbol* type = m->symbolAtKey(U::objectTypeKey())) {
    U_LOG(U_val(type));
  } else {
    U_LOG(u"UNNAMED APIOBJECT");
  }
}

// The maps and arrays a count has met: an open-addressed table taken whole
// before the walk, so that the walk itself asks for no memory.
class SeenTable {
 public:
  explicit SeenTable(size_t capacity) {
    size_t slots = 1;
    while (slots < capacity * 2) slots <<= 1;
    slots_.assign(slots, nullptr);
  }
  // False when the identity was there already.
  bool insert(const void* identity) {
    const size_t mask = slots_.size() - 1;
    size_t at = (reinterpret_cast<uintptr_t>(identity) >> 4) * 0x9E3779B97F4A7C15ull & mask;
    while (slots_[at]) {
      if (slots_[at] == identity) return false;
      at = (at + 1) & mask;
    }
    slots_[at] = identity;
    return true;
  }

 private:
  std::vector<const void*> slots_;
};

// Pushes the children in reverse, so that they come off the stack in order;
// false when the stack would grow past its reserved room.
bool pushChildren(const U_val& v, std::vector<U_val>* stack) {
  size_t first = stack->size();
  if (v.isMap()) {
    for (U_mapIterator it = v.u_.map->begin(); !it.atEnd(); it.next()) {
      U_val child = it.getValue();
      if (!child.isMap() && !child.isArray()) continue;
      if (stack->size() == stack->capacity()) return false;
      stack->push_back(std::move(child));
    }
  } else if (v.u_.array->kind() == U_array::KindValues) {
    U_array* a = v.u_.array;
    for (uint32_t i = 0; i < a->length(); ++i) {
      const U_val& child = a->valueSlots()[a->slotOf(i)];
      if (!child.isMap() && !child.isArray()) continue;
      if (stack->size() == stack->capacity()) return false;
      stack->push_back(child);
    }
  }
  std::reverse(stack->begin() + static_cast<ptrdiff_t>(first), stack->end());
  return true;
}

int countWithin(const U_map* map, size_t limit) {
  SeenTable seen(limit);
  std::vector<U_val> stack;
  stack.reserve(limit);
  stack.push_back(U_val(const_cast<U_map*>(map)));
  size_t visited = 0;
  int count = 0;
  while (!stack.empty()) {
    U_val v = std::move(stack.back());
    stack.pop_back();
    const void* identity = v.isMap() ? static_cast<const void*>(v.u_.map) : v.u_.array;
    if (visited == limit) {
      U_LOG(u"countApiObjects: stopped after ~p maps and arrays, ~p objects counted",
            U_val(int32_t(std::min<size_t>(limit, INT32_MAX))), U_val(count));
      return count;
    }
    if (!seen.insert(identity)) continue;
    ++visited;
    Attached a;
    if (v.isMap() && carries(v.u_.map, &a)) {
      ++count;
      logCarried(v.u_.map);
    }
    if (!pushChildren(v, &stack)) {
      U_LOG(u"countApiObjects: stopped with more than ~p maps and arrays to visit, ~p objects counted",
            U_val(int32_t(std::min<size_t>(limit, INT32_MAX))), U_val(count));
      return count;
    }
  }
  return count;
}

}  // namespace

// Depth first in entry order, each map or array once, without recursion: the
// structure may be as deep or as cyclic as scripts made it. The count runs at
// shutdown, also after memory ran out: its tables are taken once, before the
// walk, and a walk that would outgrow them stops there.
int U::countApiObjects(const U_map* map, size_t limit) {
  if (!map || limit == 0) return 0;
  try {
    return countWithin(map, limit);
  } catch (...) {
    // No room even for the tables (or for a log line): nothing is counted,
    // and the shutdown goes on.
    try {
      U_LOG(u"countApiObjects: no memory to count the objects");
    } catch (...) {}
    return -1;
  }
}
