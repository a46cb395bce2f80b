// Vey_meshList: a model's triangle meshes as the show reads them (the ray
// tests of its ground heights and picking), and Vey_meshListLoader, which
// maps the cached mesh-list file of a model.
//
// The loader's contract: a file that cannot be mapped, whose tag is wrong,
// that is shorter than its header, or whose stored offsets (with the size of
// what they point at) reach past its end, fails to load; a loaded mesh list
// never reads outside its mapping. The mapping lives as long as the last
// shared reference to the mesh list.
#pragma once

#include <memory>

#include "u/math/u_math.h"

class Vey_meshList {
 public:
  // The ray (origin, direction: any non-zero length) against the meshes
  // placed at the point with the rotation and the uniform scale: Ok with the
  // hit nearest to the origin and the normal of its triangle turned to face
  // the ray; 1 when nothing is hit. hitTest asks for the geometry meant for
  // picking where a mesh list keeps one apart from what it draws.
  virtual int rayTest(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction,
                      const U_dvec3& point, const U_fori& rotation, double scale, bool hitTest) const = 0;
  // The box around the vertices of all the meshes, in the list's own
  // coordinates: Ok, or 1 for a list without vertices.
  virtual int bounds(U_dvec3* outMin, U_dvec3* outMax) const = 0;
  virtual ~Vey_meshList() = default;
};

class Vey_meshListLoader {
 public:
  // Maps the cached mesh-list file (see the contract above): Ok and the mesh
  // list, else 1 with *out untouched.
  virtual int loadMmap(const char16_t* pathname, std::shared_ptr<Vey_meshList>* out) = 0;
  virtual ~Vey_meshListLoader() = default;
};
