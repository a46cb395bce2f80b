// The pixel viewer's canvas: the zoom steps, painting through the canvas's
// pixels and placing the store in them.
#include <algorithm>

#include "k/dom/k_dom_api.h"
#include "k/edit/k_pixel_edit_session.h"
#include "k/edit/k_pixel_store.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

// clang-format off
// The zoom steps as num / den: no 5/1 and no 10/1.
constexpr int32_t kScales[K_pixelEditSession::kScaleSteps][2] = {
    {1, 16}, {1, 8}, {1, 4}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 1}, {8, 1}, {12, 1}, {16, 1}};
// clang-format on

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Where the image starts along one side: centred when it fits, else from
// its edge (or further to follow the pan) without a gap at the far end.
int64_t placement(int64_t scaled, int64_t room, int64_t pan) {
  return scaled > room ? std::max(pan, room - scaled) : (room - scaled) / 2;
}

}  // namespace

void K_pixelEditSession::scaleOfIndex(int32_t index, int32_t* num, int32_t* den) {
  index = std::clamp(index, 0, kScaleSteps - 1);
  *num = kScales[index][0];
  *den = kScales[index][1];
}

void K_pixelEditSession::scaledSize(int64_t width, int64_t height, int32_t index, int64_t* outWidth,
                                    int64_t* outHeight) {
  int32_t num = 1, den = 1;
  scaleOfIndex(index, &num, &den);
  *outWidth = num * width / den;
  *outHeight = num * height / den;
}

int K_pixelEditSession::stepScaleIndex(int32_t d) {
  int64_t c = int64_t(scaleIndex_) + d;
  if (d > 0) c = std::min<int64_t>(c, kScaleSteps - 1);
  else if (int64_t(scaleIndex_) < -int64_t(d)) c = 0;
  if (c == scaleIndex_) return 1;
  scaleIndex_ = int32_t(c);
  canvasPainted_ = false;
  if (dom_) {
    if (canvasElement_) dom_->invalidateNode(canvasElement_);
    dom_->invalidate();
  }
  return Ok;
}

U_val K_pixelEditSession::incrementScaleIndexForScript(U_array* rest) {
  U_val step = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  if (!step.isInt()) return U_val(S::error.get());
  const int64_t d = std::clamp<int64_t>(step.getIntZ(), -kScaleSteps, kScaleSteps);
  return stepScaleIndex(int32_t(d)) == Ok ? U_val(S::ok.get()) : U_val(S::error.get());
}

void K_pixelEditSession::drawPixels(const K_pixmap& target) const {
  K_pixmap::fill(target, kWhite);
  const K_pixelStore* store = K_pixelStore::ofMap(pixelStore_);
  if (!store) return;
  const K_pixmap& pixels = store->pixmap();
  int64_t w = 0, h = 0;
  scaledSize(pixels.width_, pixels.height_, scaleIndex_, &w, &h);
  const int64_t x = placement(w, target.width_, panX_);
  const int64_t y = placement(h, target.height_, panY_);
  int32_t num = 1, den = 1;
  scaleOfIndex(scaleIndex_, &num, &den);
  // The scaled image is at most 16 x 16,384 wide, so its corner fits 32 bits.
  K_pixmap::drawScaledTo(pixels, target, int32_t(x), int32_t(y), num, den);
}

void K_pixelEditSession::paintCanvas(K_canvasApi* canvas) {
  int32_t size[2] = {0, 0};
  canvas->canvasSize(&size[0], &size[1]);
  K_pixmap target;
  if (canvas->lockPixels(&target) != Ok) return;
  if (!target.pixels_) {
    canvas->unlockPixels(&target);
    return;
  }
  drawPixels(target);
  canvas->unlockPixels(&target);
  canvasSize_[0] = size[0];
  canvasSize_[1] = size[1];
  canvasPainted_ = true;
}
