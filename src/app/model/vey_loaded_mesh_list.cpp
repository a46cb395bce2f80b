// The show's mesh lists over loaded mesh-list files (see
// vey_loaded_mesh_list.h).
#include "app/model/vey_loaded_mesh_list.h"

#include "render/models/k_render_model.h"
#include "render/models/mesh_mmap.h"

// Answers ray and bounds queries for a loaded mesh list, and makes such lists from mapped files.
// Scale is handled by moving the ray rather than the mesh.
int Vey_loadedMeshList::rayTest(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction,
                                const U_dvec3& point, const U_fori& rotation, double scale, bool) const {
  // Written this way so that NaN is refused along with zero and negative scales, before the
  // division.
  if (!(scale > 0)) return 1;
  // Scaling about the placement point: the ray's origin shrinks towards it,
  // its direction keeps its way.
  const U_dvec3 scaledOrigin = point + (origin - point) * (1 / scale);
  // With the point at 0 and scale 2, an origin at 10 becomes 5, and a hit at 1 goes back out to 2.
  U_dvec3 hit, normal;
  if (intersectRayWithModel(&hit, &normal, scaledOrigin, direction, loaded_, point, rotation, false) != 0) return 1;
  // Turns the normal to face the ray's origin, whichever side was hit.
  if (normal.dot(direction) > 0) normal = -normal;
  *outHit = point + (hit - point) * scale;
  *outNormal = normal;
  return 0;
}

int Vey_loadedMeshList::bounds(U_dvec3* outMin, U_dvec3* outMax) const {
  bool anyVertex = false;
  for (uint32_t i = 0; i < loaded_->meshCount() && !anyVertex; ++i) anyVertex = loaded_->mesh(i).vertexCount > 0;
  // Without vertices there is no box, and the outputs stay untouched.
  if (!anyVertex) return 1;
  double horizontal = 0, vertical = 0;
  U_dvec3 centre;
  // The extents are used as half sizes about the centre, one for both x and z, so the box is
  // square in plan.
  meshListExtents(loaded_, &horizontal, &vertical, &centre);
  *outMin = {centre.x - horizontal, centre.y - vertical, centre.z - horizontal};
  *outMax = {centre.x + horizontal, centre.y + vertical, centre.z + horizontal};
  return 0;
}

int Vey_loadedMeshListLoader::loadMmap(const char16_t* pathname, std::shared_ptr<Vey_meshList>* out) {
  std::shared_ptr<mesh::LoadedMesh> loaded;
  if (mesh::LoadedMesh::load_mmap(platform_, pathname, &loaded) != 0) return 1;
  *out = std::make_shared<Vey_loadedMeshList>(std::move(loaded));
  return 0;
}
