// The show's render object of a loaded model: the render model of its
// mesh-list file, whose placements become mesh entries of a render scene.
#pragma once

#include <memory>

#include "app/show/vey_show_resources.h"

class RenderModel;

class Vey_renderModelObject : public Vey_renderObject {
 public:
  explicit Vey_renderModelObject(std::shared_ptr<RenderModel> model) : model_(std::move(model)) {}
  // The render object of a mesh list mapped from a cache file; null for any
  // other mesh list.
  static std::shared_ptr<Vey_renderObject> newFromMeshList(const Vey_meshList& meshes);
  // The model's lit mesh entries at the placement, their brightness the
  // pass-through number (1 when it is none). A highlighted model is drawn
  // twice as bright and with polygon offset, so it shows over itself.
  U_val newRenderProxy(const U_dvec3& point, const U_fori& rotation, double scale, bool notHighlighted,
                       const U_val& passThrough) override;
  const std::shared_ptr<RenderModel>& model() const { return model_; }

 private:
  std::shared_ptr<RenderModel> model_;
};
