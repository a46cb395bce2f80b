// The platform's raster image service, its image cache and the caret
// blinker of its GDI windows: the key of an image computed, the requests
// handed to the provider.
#include "k/dom/k_insertion_point.h"
#include "k/win32/k_win32_gdi_image_drawer.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_raster_image_provider.h"

// The provider is made on first use and owned by the platform's shared pointer. The plain pointer
// handed out should not be kept across resetRasterImageProvider, which puts another provider in
// its place.
K_win32RasterImageProvider* K_win32Platform::rasterImageProvider() {
  if (!rasterImageProvider_) rasterImageProvider_ = std::make_shared<K_win32RasterImageProvider>(this);
  return rasterImageProvider_.get();
}

K_win32GdiImageDrawer* K_win32Platform::imageDrawer() {
  if (!imageDrawer_) imageDrawer_ = std::make_shared<K_win32GdiImageDrawer>(this);
  return imageDrawer_.get();
}

K_insertionPoint* K_win32Platform::insertionPoint() {
  if (!insertionPoint_) {
    // The caret blinker is attached to the platform once, as it is made; later calls hand out the
    // same one.
    insertionPoint_ = std::make_shared<K_insertionPoint>();
    insertionPoint_->attach(this);
  }
  return insertionPoint_.get();
}

int K_win32Platform::rasterImage(const U_val& image, const U_val&, glm::ivec2 requestedSize, K_pixmap** outImage,
                                 bool* outHasAlpha, const U_val& drawingContext) {
  // An image that yields no key is refused with 1 before the provider is asked, so outImage and
  // outHasAlpha stay as the caller left them.
  U_symbol* key = K_win32GdiImageDrawer::cacheLineKey(image);
  if (!key) return 1;
  return rasterImageProvider()->rasterImage(image, key, requestedSize, outImage, outHasAlpha, drawingContext);
}

int K_win32Platform::rasterImageSize(const U_val& image, glm::ivec2* outSize) {
  return rasterImageProvider()->rasterImageSize(image, outSize);
}

int K_win32Platform::resetRasterImageProvider() {
  rasterImageProvider_ = std::make_shared<K_win32RasterImageProvider>(this);
  return 0;
}

void K_win32Platform::forgetRasterImages(const U_val& name) {
  // Forgetting never makes a provider: without one there is nothing to forget.
  if (name.isSymbol() && rasterImageProvider_) rasterImageProvider_->forgetRasterImage(name.getSymbolZ());
}
