// The pixel store: its pixels, copies, sizes from scripts and the maps that
// carry it.
#include "k/edit/k_pixel_store.h"

#include "k/pixmap/k_argb.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Each store owns one pixmap and two history arrays, and replaces the pixmap only once its
// successor is complete, so a refused size or a failed allocation changes nothing. Script
// arguments run from newPixelStoreMapFromArgs to newPixelStoreMap, which sizes a new store and
// gives it to a map. From then on the map's calls to copyObject and releaseObject duplicate and
// end it, and ofMap leads from a value back to the store.
K_pixelStore::K_pixelStore()
    : undo_(U_val::newArray()), redo_(U_val::newArray()), undoState_(S::doingForTheFirstTime.get()) {}

K_pixelStore::~K_pixelStore() { K_pixmap::freePixmap(&pixmap_); }

bool K_pixelStore::sizeAllowed(int64_t width, int64_t height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // The side tests come first and bound the product to 2^28, so it cannot overflow. 16384 x 4096
  // is exactly 2^26 and passes; 16384 x 4097 is refused.
  return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

int K_pixelStore::resize(int64_t width, int64_t height, uint32_t colour) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (!sizeAllowed(width, height)) return 1;
  K_pixmap fresh;
  if (width > 0 && height > 0) {
    fresh = K_pixmap::newPixmap(int32_t(width), int32_t(height));
    if (!fresh.pixels_) return 1;
    K_pixmap::fill(fresh, colour);
  } else {
    // An empty store has no pixel memory but keeps its sides: 0 x 50 still reports a height of 50.
    fresh.width_ = int32_t(width);
    fresh.height_ = int32_t(height);
    fresh.stride_ = int32_t(width);
  }
  K_pixmap::freePixmap(&pixmap_);
  pixmap_ = fresh;
  clearUndoRedo();
  return Ok;
}

int K_pixelStore::setPixmap(const K_pixmap& pixmap) {
  if (!sizeAllowed(pixmap.width_, pixmap.height_)) return 1;
  K_pixmap copy = K_pixmap::newCopy(pixmap);
  // Missing pixels mean failure only when both sides are above 0; an empty pixmap has none to
  // copy.
  if (!copy.pixels_ && pixmap.width_ > 0 && pixmap.height_ > 0) return 1;
  K_pixmap::freePixmap(&pixmap_);
  pixmap_ = copy;
  return Ok;
}

void K_pixelStore::clearUndoRedo() {
  undo_ = U_val::newArray();
  redo_ = U_val::newArray();
}

int K_pixelStore::copyObject(U_map*, void*, void** newObject, U_objectApi** newApi) {
  if (!newObject || !newApi) return 1;
  auto* copy = new K_pixelStore();
  if (copy->setPixmap(pixmap_) != Ok) {
    delete copy;
    return 1;
  }
  copy->reserved0_ = reserved0_;
  copy->reserved1_ = reserved1_;
  // setPixmap leaves the histories alone, so they are cloned here; otherwise the copy would start
  // with empty ones.
  copy->undo_ = U_val(false, undo_.getArrayZ()->newClone());
  copy->redo_ = U_val(false, redo_.getArrayZ()->newClone());
  copy->undoState_ = undoState_;
  *newObject = copy;
  *newApi = copy;
  return Ok;
}

int K_pixelStore::releaseObject(U_map*, void*) {
  // No count is kept, so a pointer from ofMap must not be used after its map has let go of the
  // store.
  delete this;
  return Ok;
}

void* K_pixelStore::queryInterface(U_symbol* name, U_map*, void*) {
  // The cast must come before the conversion to void*, because each base class sits at its own
  // address within the object.
  if (name == S::drawRectApi.get()) return static_cast<K_drawRectApi*>(this);
  if (name == S::setPixelFormatApi.get()) return static_cast<K_setPixelFormatApi*>(this);
  if (name == S::setRectApi.get()) return static_cast<K_setRectApi*>(this);
  return nullptr;
}

U_val K_pixelStore::drawRectForScript(U_array*) { return K_pixelStores::unimplementedOperation(); }
U_val K_pixelStore::setPixelFormatForScript(U_array*) { return K_pixelStores::unimplementedOperation(); }
U_val K_pixelStore::setRectForScript(U_array*) { return K_pixelStores::unimplementedOperation(); }

K_pixelStore* K_pixelStore::ofMap(const U_val& value) {
  void* object = nullptr;
  if (!value.isMap() || U_map::getObjectPointerOfType(value.getMapZ(), S::pixelStore.get(), &object) != Ok)
    return nullptr;
  return static_cast<K_pixelStore*>(object);
}

// ---- Maps -------------------------------------------------------------------------------------

U_val K_pixelStores::unimplementedOperation() { return U_val(S::error.get()); }

U_val K_pixelStores::newPixelStoreMap(int64_t width, int64_t height, uint32_t colour) {
  auto* store = new K_pixelStore();
  if (store->resize(width, height, colour) != Ok) {
    delete store;
    return U_val(S::error.get());
  }
  return U_val(false, U_map::newObjectMap(S::pixelStore.get(), store, store));
}

U_val K_pixelStores::newDefaultPixelStoreMap() { return newPixelStoreMap(256, 256, K_pixelStore::kBlack); }

U_val K_pixelStores::newPixelStoreMapFromArgs(const U_array* args) {
  const uint32_t n = args ? args->length() : 0;
  U_val w = n > 0 ? args->valAtIndex(0) : U_val();
  U_val h = n > 1 ? args->valAtIndex(1) : U_val();
  const int64_t width = w.isInt() ? w.getIntZ() : 256;
  // [300] gives 300 x 300, no arguments give 256 x 256, and a first argument that is no integer
  // followed by 40 gives 256 x 40.
  const int64_t height = h.isInt() ? h.getIntZ() : w.isInt() ? width : 256;
  uint32_t colour = K_pixelStore::kBlack;
  const char16_t* text = n > 2 ? args->valAtIndex(2).getWcsPermissive() : nullptr;
  if (text && argbFromHexTextWithAlpha(&colour, text) != Ok) argbFromHexText(&colour, text);
  return newPixelStoreMap(width, height, colour);
}
