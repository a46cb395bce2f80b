// The layout node's life: construction for a node, copies with a node map,
// release by the node map.
#include "k/dom/k_nob.h"

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_layout.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "u/value/u_symbols.h"

namespace {
// Creates, copies and destroys layout nodes in step with the node maps that carry them, and counts
// those alive. A copy starts from the constructor without a map and then takes over fields one by
// one, so a new field must be added to copyObject if copies are to keep it. Release deletes the
// object and then clears the map's pointers to it.
int32_t gLiveNobs = 0;
}

K_nob::K_nob(K_domApi* dom, U_map* node) : node_(node), dom_(dom) {
  ++gLiveNobs;
  style_ = dom ? dom->baseStyle() : K_nobStyle::defaults(K_styleUnits());
  tag_ = node ? node->symbolAtKey(S::tag.get()) : S::tx_hash_hash_anonymous.get();
  if (node && tag_ == S::tx_hash_hash_text.get()) text_ = node->valAtKey(S::data.get());
}

K_nob::~K_nob() {
  --gLiveNobs;
  // Taken by reference because releaseNode receives the address of the stored pointer.
  for (U_map*& generated : generatedNodes_) K_domApi::releaseNode(&generated);
  // Entries may be null, which delete accepts. children_ is left alone because those nodes belong
  // to their own maps.
  for (K_nob* block : anonymousBlocks_) delete block;
  freeLineBoxes(lineBoxes_);
  if (layer_ && dom_ && dom_->renderer()) dom_->renderer()->releaseTransformation(layer_);
  if (canvas_) canvas_->release();
}

int32_t K_nob::liveCount() { return gLiveNobs; }

K_nob* K_nob::of(const U_map* node) {
  void* object = nullptr;
  // The lookup asks for the type nob, so a map carrying another kind of object gives null and the
  // cast below stays valid.
  if (!node || U_map::getObjectPointerOfType(node, S::nob, &object) != Ok) return nullptr;
  return static_cast<K_nob*>(object);
}

int K_nob::copyObject(U_map* map, void* object, void** newObject, U_objectApi** newApi) {
  (void)object;
  // Checked before anything is allocated, so a failed call leaves no copy behind.
  if (!newObject || !newApi) return 1;
  // The null node makes the constructor mark the copy as anonymous and read no text; the node,
  // tag, style and text are then set from this object.
  K_nob* copy = new K_nob(dom_, nullptr);
  copy->node_ = map;
  copy->tag_ = tag_;
  copy->style_ = style_;
  copy->parentOrigin_[0] = parentOrigin_[0], copy->parentOrigin_[1] = parentOrigin_[1];
  copy->positioned_ = positioned_;
  for (int i = 0; i < 4; ++i) {
    copy->marginBox_[i] = marginBox_[i];
    copy->contentBox_[i] = contentBox_[i];
    copy->paddingBox_[i] = paddingBox_[i];
    copy->borderBox_[i] = borderBox_[i];
    copy->usedBorderWidths_[i] = usedBorderWidths_[i];
    copy->paintedRect_[i] = paintedRect_[i];
    copy->paintedClipRect_[i] = paintedClipRect_[i];
  }
  for (int i = 0; i < 5; ++i) copy->usedBorderColors_[i] = usedBorderColors_[i];
  copy->usedBorderStyles_ = usedBorderStyles_;
  copy->layerPosition_[0] = layerPosition_[0], copy->layerPosition_[1] = layerPosition_[1];
  copy->layerTransformAngle_ = layerTransformAngle_;
  copy->layerTransformScale_ = layerTransformScale_;
  copy->layerTransformFlag_ = layerTransformFlag_;
  copy->paintDirty_ = paintDirty_;
  copy->paintedTransformAngle_ = paintedTransformAngle_;
  copy->paintedTransformScale_ = paintedTransformScale_;
  copy->everPainted_ = everPainted_;
  copy->text_ = text_;
  if (canvas_ && dom_ && dom_->platform()) copy->canvas_ = dom_->platform()->createCanvas();
  *newObject = copy;
  *newApi = copy;
  return Ok;
}

int K_nob::releaseObject(U_map* map, void* object) {
  if (!object) return 1;
  // The object deleted may be this one, so the code after it uses only the map and no members.
  delete static_cast<K_nob*>(object);
  if (map) {
    map->setAtKey(U::objectPointerKey(), U_val(static_cast<void*>(nullptr)));
    map->setAtKey(U::objectApiKey(), U_val(static_cast<void*>(nullptr)));
  }
  return Ok;
}

int K_nob::objectAttached(U_map*, void*) { return Ok; }

void* K_nob::queryInterface(U_symbol*, U_map*, void*) { return nullptr; }
