// The OpenGL object census: ids probed from OpenGL and the holders' registries.
#include "k/platform/desktop/k_gl_census.h"

#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// How many ids in a row OpenGL must deny before probing stops.
constexpr int kMissesBeforeStop = 100;

// The census's map under the section key, made when missing.
U_map* censusSection(U_map* census, U_symbol* section) {
  U_map* map = nullptr;
  // An existing section is reused, so the lists of several kinds collect in one map.
  if (census->getMapAtKey(U_val(section), &map) == Ok) return map;
  map = new U_map();
  census->setAtKey(section, U_val(false, map));
  return map;
}

}  // namespace

void K_glHolderRegistry::add(const std::shared_ptr<const K_glHolder>& holder) {
  // Only a weak reference is kept, so being registered does not keep a holder alive.
  entries_.push_back(holder);
  ++count_;
}

void K_glHolderRegistry::forEachLive(const std::function<void(const K_glHolder&)>& function) {
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    // lock() holds the object for the length of the call, so it cannot be destroyed while the
    // function uses it.
    if (std::shared_ptr<const K_glHolder> holder = entry->lock()) {
      function(*holder);
      ++entry;
    } else {
      // erase() gives the next entry, so the loop goes on without an increment; the count drops
      // along with the entry.
      entry = entries_.erase(entry);
      --count_;
    }
  }
}

void K::probeGlIds(U_map* census, const char16_t* kindName, const std::function<bool(uint32_t)>& query) {
  if (!census || !kindName || !query) return;
  U_array* ids = new U_array();
  int misses = 0;
  // Id 0 never names an object in OpenGL. If only 1, 2 and 5 exist, probing ends after id 105. An
  // id that follows a gap of 100 or more is not found.
  for (uint32_t id = 1; misses < kMissesBeforeStop; ++id) {
    if (query(id)) {
      ids->pushInt(static_cast<int32_t>(id));
      misses = 0;
    } else {
      ++misses;
    }
  }
  censusSection(census, S::gl_object_names.get())->setAtKey(U::internSymbol(kindName), U_val(false, ids));
}

void K::listGlHolders(U_map* census, const char16_t* kindName, K_glHolderRegistry& registry) {
  if (!census || !kindName) return;
  U_array* infos = new U_array();
  // The list is entered before it is filled, so a kind without live holders still appears, with an
  // empty list.
  censusSection(census, S::gl_smartptr_infos.get())->setAtKey(U::internSymbol(kindName), U_val(false, infos));
  registry.forEachLive([infos](const K_glHolder& holder) {
    infos->push(U_val::newMap({U_val(S::id.get()), U_val(static_cast<int>(holder.glId())), U_val(S::handle_name.get()),
                               U_val::newText(holder.handleName() ? holder.handleName() : u""), U_val(S::size.get()),
                               U_val(0)}));
  });
}

K_glHolderRegistry& K::glHolderRegistry(size_t kind) {
  static K_glHolderRegistry registries[kNumGlObjectKinds];
  // The kind indexes the array directly, so it must be below kNumGlObjectKinds.
  U_VERIFY(kind < kNumGlObjectKinds);
  return registries[kind];
}
