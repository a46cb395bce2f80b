// The census of OpenGL objects that finds leaked or lost ones: for each kind
// of object, the ids OpenGL knows (probeGlIds) and the live holders the
// renderer keeps (listGlHolders), both written into one census map under
// gl_object_names and gl_smartptr_infos, keyed by the kind's name (the
// OpenGL query function's, such as "glIsTexture").
//
// Every holder class keeps a process-wide registry: a weak reference to each
// holder made, in creation order, with a count of the entries. Listing the
// holders drops the entries of holders that are gone. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <string>

#include "u/value/u_val.h"

// What a census lists of one holder: its OpenGL id and its handle name.
class K_glHolder {
 public:
  virtual ~K_glHolder() = default;
  virtual uint32_t glId() const = 0;
  virtual const char16_t* handleName() const = 0;
};

class K_glHolderRegistry {
 public:
  // Enters the holder at the end of the list.
  void add(const std::shared_ptr<const K_glHolder>& holder);
  // Entries, the dead ones not yet dropped included.
  size_t count() const { return count_; }
  // Calls the function with every live holder, in creation order; dead
  // entries are unlinked and counted off.
  void forEachLive(const std::function<void(const K_glHolder&)>& function);

 private:
  std::list<std::weak_ptr<const K_glHolder>> entries_;
  size_t count_ = 0;
};

namespace K {

// Asks the query about ids 1, 2, 3 ... and stops after 100 misses in a row;
// the ids it answered true for go into gl_object_names under the kind.
void probeGlIds(U_map* census, const char16_t* kindName, const std::function<bool(uint32_t)>& query);
// The registry's live holders as {id handle_name size} maps (size 0) into
// gl_smartptr_infos under the kind.
void listGlHolders(U_map* census, const char16_t* kindName, K_glHolderRegistry& registry);

// The kinds of OpenGL objects a census counts, in its order, by the names of
// their query functions.
constexpr const char16_t* kGlObjectKinds[] = {u"glIsBuffer", u"glIsFramebuffer", u"glIsProgram",    u"glIsQuery",
                                              u"glIsShader", u"glIsTexture",     u"glIsVertexArray"};
constexpr size_t kNumGlObjectKinds = std::size(kGlObjectKinds);
// The process's registry of the holders of one kind (an index into
// kGlObjectKinds): the renderer enters its GL handles there.
K_glHolderRegistry& glHolderRegistry(size_t kind);

}  // namespace K
