// K_nob: the layout node that every KML node map carries as its native object
// (type nob). It keeps what scripts never see: the computed style, the child
// layout nodes, a text node's text, the boxes of the last layout and the
// state of the last paint. The node map owns it: copying the map copies it
// (operation copy), releasing the map's object deletes it (operation release).
// The back pointers to the node map and to the document are not counted.
//
// Boxes: marginBox_ is relative to parentOrigin_ (x, y, width, height); the
// content, padding and border boxes are offsets from the margin box's corner
// and their sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "k/dom/k_nob_style.h"
#include "u/value/u_object_api.h"

class K_callbackHandlerApi;
class K_canvasApi;
class K_domApi;
struct K_lineBox;

class K_nob : public U_objectApi {
 public:
  // For a node map (null for an anonymous block): the default style of the
  // document's units, the map's tag (##anonymous without a map), a text
  // node's data copied, dirty.
  K_nob(K_domApi* dom, U_map* node);
  K_nob(const K_nob&) = delete;
  K_nob& operator=(const K_nob&) = delete;
  ~K_nob() override;

  // ---- U_objectApi ---------------------------------------------------------
  // A copy for the copied map: same style, geometry, text and paint state, no
  // children, generated nodes, line boxes or layer. A canvas element's copy
  // asks the platform for a canvas of its own (each layout node releases its
  // canvas, and canvases are not shared). 1 without out-pointers.
  int copyObject(U_map* map, void* object, void** newObject, U_objectApi** newApi) override;
  // Deletes the layout node and stores null pointers under the map's
  // u_objectPointer and u_objectApi. 1 without an object.
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // The layout node a node map carries, or null.
  static K_nob* of(const U_map* node);
  // Layout nodes alive now (the leak tests count them).
  static int32_t liveCount();

  // ---- Members ---------------------------------------------------------------
  // Node maps this layout node made for display and owns (an input's spans).
  std::vector<U_map*> generatedNodes_;
  // Child layout nodes in document order; each belongs to its own node map.
  std::vector<K_nob*> children_;
  // Parallel to children_ when a run of inline children needs wrapping; owned.
  std::vector<K_nob*> anonymousBlocks_;
  uint8_t hasBlockChildren_ = 0;
  // Flags every pass reads, beside the child lists.
  uint8_t positioned_ = 0;
  uint8_t paintDirty_ = 1;
  uint8_t everPainted_ = 0;
  U_map* node_ = nullptr;
  U_symbol* tag_ = nullptr;
  void* layer_ = nullptr;
  K_lineBox* lineBoxes_ = nullptr;
  K_nob* runOwner_ = nullptr;
  K_nobStyle style_;
  K_domApi* dom_ = nullptr;
  double parentOrigin_[2] = {0, 0};
  double marginBox_[4] = {0, 0, 0, 0};
  double contentBox_[4] = {0, 0, 0, 0};
  double paddingBox_[4] = {0, 0, 0, 0};
  double borderBox_[4] = {0, 0, 0, 0};
  double usedBorderWidths_[4] = {0, 0, 0, 0};
  // The four side colours, then the colour of the border that won a collapse.
  uint32_t usedBorderColors_[5] = {0, 0, 0, 0, 0};
  uint32_t usedBorderStyles_ = 0;
  double layerPosition_[2] = {0, 0};
  double layerTransformAngle_ = 0;
  double layerTransformScale_ = 1;
  uint8_t layerTransformFlag_ = 0;
  // Device-pixel rectangles of the last paint and its transform.
  int32_t paintedRect_[4] = {0, 0, 0, 0};
  int32_t paintedClipRect_[4] = {0, 0, 0, 0};
  double paintedTransformAngle_ = 0;
  double paintedTransformScale_ = 1;
  // A text node's data (a borrowed text or a text array); undefined otherwise.
  U_val text_;
  // A canvas element's canvas; this layout node holds one reference.
  K_canvasApi* canvas_ = nullptr;
  K_callbackHandlerApi* callbackHandler_ = nullptr;
  int32_t callbackId_ = 0;
};
