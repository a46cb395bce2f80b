// The show's face of an imported model's mesh-list cache file: a
// Vey_meshList over a loaded (so checked) mesh::LoadedMesh, whose rays go
// through the render context's model ray test and whose box through its
// extents, and the loader that maps the cache files.
#pragma once

#include <memory>

#include "app/model/vey_mesh_list.h"

class K_platformApi;
namespace mesh {
class LoadedMesh;
}

class Vey_loadedMeshList : public Vey_meshList {
 public:
  explicit Vey_loadedMeshList(std::shared_ptr<mesh::LoadedMesh> loaded) : loaded_(std::move(loaded)) {}
  // The ray in the model placed with the uniform scale (a scale that is not
  // a positive number hits nothing); the normal faces the ray. The file
  // keeps one geometry, for drawing and picking alike.
  int rayTest(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction,
              const U_dvec3& point, const U_fori& rotation, double scale, bool hitTest) const override;
  // The box of the extents: the centre plus and minus the horizontal half
  // extent in x and z and the vertical one in y.
  int bounds(U_dvec3* outMin, U_dvec3* outMax) const override;
  const std::shared_ptr<mesh::LoadedMesh>& loadedMesh() const { return loaded_; }

 private:
  std::shared_ptr<mesh::LoadedMesh> loaded_;
};

// Maps through the platform (borrowed; it outlives the loader).
class Vey_loadedMeshListLoader : public Vey_meshListLoader {
 public:
  explicit Vey_loadedMeshListLoader(K_platformApi* platform) : platform_(platform) {}
  int loadMmap(const char16_t* pathname, std::shared_ptr<Vey_meshList>* out) override;

 private:
  K_platformApi* platform_;
};
