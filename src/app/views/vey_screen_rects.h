// The screen rectangles of a render scene's rect2ds lists on their way to
// the renderer. The views build them as shares of the canvas measured from
// the top (pos the top-left corner, rect the size); the renderer's 2D pass
// places them in pixels of the viewport from its bottom left. Also the 3D
// canvas's host seen as the canvas the text overlay measures.
#pragma once

#include <cstdint>

#include "k/platform/k_canvas_api.h"
#include "u/value/u_val.h"

class K_renderContext3dApi;

// The 3D host as the text overlay measures it: its size in pixels.
class Vey_hostCanvas : public K_canvasApi {
 public:
  explicit Vey_hostCanvas(K_renderContext3dApi* host) : host_(host) {}
  int canvasSize(int32_t* w, int32_t* h) override;

 private:
  K_renderContext3dApi* host_;
};

namespace Vey_screenRects {

// Each rectangle of the array, shares of a w x h canvas from the top, in
// pixels from the bottom left. Each is turned over as well (a negative
// height), so that the texture's first row comes out on top. Entries
// without two-number pos and rect are left as they are.
void placeInPixels(const U_val& rects, int32_t w, int32_t h);
// placeInPixels on every array of a rect2ds map.
void placeAllInPixels(const U_val& rect2ds, int32_t w, int32_t h);

}  // namespace Vey_screenRects
