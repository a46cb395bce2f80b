// K_pixelStore: a buffer of 32-bit ARGB pixels that a script value carries
// (object type pixelStore), with room for an undo history. Exactly one map
// carries a store: copying the map copies the pixels, releasing it deletes
// the store. Its three drawing interfaces answer error: drawing into a
// store is not offered.
//
// Sizes come from scripts: a side above kMaxSide or more than kMaxPixels in
// all is refused before anything is allocated, and the sizes are computed
// in 64 bits. UI thread only.
#pragma once

#include <cstdint>

#include "k/api/k_capability_apis.h"
#include "k/pixmap/k_pixmap.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class U_array;

class K_pixelStore : public U_objectApi, public K_drawRectApi, public K_setPixelFormatApi, public K_setRectApi {
 public:
  static constexpr int64_t kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = int64_t(1) << 26;
  static constexpr uint32_t kBlack = 0xFF000000u;

  K_pixelStore();
  ~K_pixelStore() override;
  K_pixelStore(const K_pixelStore&) = delete;
  K_pixelStore& operator=(const K_pixelStore&) = delete;

  // True for sides (below 0 counting as 0) the store takes.
  static bool sizeAllowed(int64_t width, int64_t height);
  // width x height pixels of the colour (a side below 0 counts as 0); the
  // undo and redo histories empty. 1, the store as it was, for a size
  // beyond the limits or memory that cannot be had.
  int resize(int64_t width, int64_t height, uint32_t colour);
  // A copy of the pixmap's visible pixels replaces the store's; 1 when it
  // cannot be had (the store as it was).
  int setPixmap(const K_pixmap& pixmap);
  const K_pixmap& pixmap() const { return pixmap_; }
  void clearUndoRedo();

  // ---- U_objectApi ----------------------------------------------------------
  int copyObject(U_map* map, void* object, void** newObject, U_objectApi** newApi) override;
  int releaseObject(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // ---- Drawing, not offered -----------------------------------------------------
  U_val drawRectForScript(U_array* rest) override;
  U_val setPixelFormatForScript(U_array* rest) override;
  U_val setRectForScript(U_array* rest) override;

  // The store a pixelStore map carries, or null.
  static K_pixelStore* ofMap(const U_val& value);

 private:
  K_pixmap pixmap_;
  int32_t reserved0_ = 0, reserved1_ = 0;
  U_val undo_;
  U_val redo_;
  U_symbol* undoState_ = nullptr;
};

namespace K_pixelStores {

// [width height colour]: width the integer args[0] (256 when absent), height
// args[1] (else the width when given, else 256), colour 8 or 4 hex digits
// with alpha, else 6 or 3 without, else opaque black. The new pixelStore
// map, or error.
U_val newPixelStoreMapFromArgs(const U_array* args);
// A new store of the size filled with the colour in a new map, or error.
U_val newPixelStoreMap(int64_t width, int64_t height, uint32_t colour);
// 256 x 256 of opaque black.
U_val newDefaultPixelStoreMap();
// What a capability operation that is not offered answers: error.
U_val unimplementedOperation();

}  // namespace K_pixelStores
