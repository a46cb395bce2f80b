// The show's render object over a render model (see
// vey_render_model_object.h).
#include "app/application/scene/vey_render_model_object.h"

#include "app/model/vey_loaded_mesh_list.h"
#include "render/models/k_render_model.h"

// Accepts only the mapped kind of mesh list, builds one render model from it, and afterwards asks
// that model for entries at each placement with flags and brightness chosen per call.
std::shared_ptr<Vey_renderObject> Vey_renderModelObject::newFromMeshList(const Vey_meshList& meshes) {
  const auto* loaded = dynamic_cast<const Vey_loadedMeshList*>(&meshes);
  if (!loaded) return nullptr;
  return std::make_shared<Vey_renderModelObject>(newRenderModel(loaded->loadedMesh()));
}

U_val Vey_renderModelObject::newRenderProxy(const U_dvec3& point, const U_fori& rotation, double scale,
                                            bool notHighlighted, const U_val& passThrough) {
  double brightness = 1;
  // Sets 1 again in case the failed read wrote to the variable.
  if (passThrough.doublePermissive(&brightness) != 0) brightness = 1;
  int flags = kRenderModelLit;
  if (!notHighlighted) {
    flags |= kRenderModelPolygonOffset;
    // Pass-through 0.5 gives 1.0 when highlighted, 0.5 when not.
    brightness *= 2;
  }
  return model_->triangle3dEntries(point, rotation, scale, flags, brightness);
}
