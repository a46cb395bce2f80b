// The show's ground: the terrain's height under a point, raised by the tops
// of placed models, and rays against the models and the default model.
#include "app/show/vey_show.h"

namespace {

// Rays for heights start this high above the ground.
constexpr double kRayStartHeight = 10000.0;
// The lowest ground a floored height reports.
constexpr double kFloorHeight = -0.5;

}  // namespace

int Vey_show::surfaceHeightAt(double* outHeight, U_dvec3* outNormal, double x, double z, bool floor, bool terrainOnly,
                              const std::vector<Vey_representedModel*>* models, bool hitTest) {
  // The fixed start height is passed with useStartHeight false, and the null pointer means that
  // callers of this form do not learn which model was hit.
  return surfaceHeightAtImpl(outHeight, outNormal, nullptr, x, kRayStartHeight, z, floor, terrainOnly, false, models,
                             hitTest);
}

int Vey_show::surfaceHeightAtImpl(double* outHeight, U_dvec3* outNormal, int* outModelSid, double x, double startHeight,
                                  double z, bool floor, bool terrainOnly, bool useStartHeight,
                                  const std::vector<Vey_representedModel*>* models, bool hitTest) {
  double height = 0;
  double normal[3] = {0, 1, 0};
  // Terrain is required: without it, or where it has no height at x, z, the call fails before any
  // model is tried and leaves the outputs untouched.
  if (!terrain_ || terrain_->heightAt(&height, normal, x, z) != Ok) return 1;
  int modelSid = -1;
  if (!terrainOnly) {
    const U_dvec3 origin{x, useStartHeight ? startHeight : kRayStartHeight, z};
    int sid = -1, modelRef = -1;
    U_dvec3 hit, hitNormal;
    // A model counts only where its surface lies above the terrain. With terrain at 3, a hit at 2
    // is ignored and the model sid stays -1.
    if (modelSurfaceUnderRay(&sid, &modelRef, &hit, &hitNormal, origin, {0, -1, 0}, models, hitTest) == Ok &&
        hit.y > height) {
      height = hit.y;
      modelSid = sid;
    }
  }
  U_dvec3 n{normal[0], normal[1], normal[2]};
  // Flooring replaces the whole answer, not just the height: a surface at -2 reports -0.5, the up
  // normal and no model.
  if (floor && height < kFloorHeight) {
    height = kFloorHeight;
    n = U_dvec3::up();
    modelSid = -1;
  }
  *outHeight = height;
  if (outNormal) *outNormal = n;
  if (outModelSid) *outModelSid = modelSid;
  return Ok;
}

int Vey_show::modelSurfaceUnderRay(int* outSid, int* outModelRef, U_dvec3* outHit, U_dvec3* outNormal,
                                   const U_dvec3& origin, const U_dvec3& direction,
                                   const std::vector<Vey_representedModel*>* models, bool hitTest) {
  // A null list and a list without any hit both end in 1, so callers can treat them alike.
  if (!models) return 1;
  const Vey_representedModel* nearest = nullptr;
  double nearestDistance = 0;
  U_dvec3 nearestHit, nearestNormal;
  for (const Vey_representedModel* model : *models) {
    if (!model->modelName) continue;
    // The shared pointer keeps the mesh list alive for the length of this model's ray test.
    std::shared_ptr<Vey_meshList> meshes = modelMeshByModelName(model->modelName);
    U_dvec3 hit, normal;
    if (!meshes || meshes->rayTest(&hit, &normal, origin, direction, model->point, model->rotation, 1.0, hitTest) != Ok)
      continue;
    // Squared distances order the hits just as true distances would, without a square root.
    const double distance = (hit - origin).lengthSquared();
    // A later hit wins only when strictly nearer.
    if (!nearest || distance < nearestDistance) {
      nearest = model;
      nearestDistance = distance;
      nearestHit = hit;
      nearestNormal = normal;
    }
  }
  // Outputs are written only after this point. The sid, model reference and hit pointers must not
  // be null; the normal may be.
  if (!nearest) return 1;
  *outSid = nearest->sid;
  *outModelRef = nearest->modelRef;
  *outHit = nearestHit;
  if (outNormal) *outNormal = nearestNormal;
  return Ok;
}

int Vey_show::defaultModelHit(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction) {
  std::shared_ptr<Vey_loadedModelResource> resource = modelResourceByName(defaultModelFilename_);
  // A missing resource and one without meshes both count as no hit.
  if (!resource || !resource->meshList) return 1;
  // The default model is tested unmoved and unrotated at the origin, so the ray must be given in
  // the model's own coordinates.
  return resource->meshList->rayTest(outHit, outNormal, origin, direction, U_dvec3::zero(), U_fori::identity(), 1.0,
                                     false);
}
