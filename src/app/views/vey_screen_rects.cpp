// Screen rectangles from shares of the canvas to the renderer's pixels.
#include "app/views/vey_screen_rects.h"

#include "k/platform/k_render_context_3d_api.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Measures the 3D host for the text overlay, answering 1 without a host, and turns rectangle lists
// from shares of the canvas into pixels. The results overwrite the same pos and rect keys, so a
// list must pass through only once: a second pass would scale its pixels again.
int Vey_hostCanvas::canvasSize(int32_t* w, int32_t* h) { return host_ ? host_->pixelSize(w, h) : 1; }

void Vey_screenRects::placeInPixels(const U_val& rects, int32_t w, int32_t h) {
  if (!rects.isArray()) return;
  for (uint32_t i = 0; i < rects.length(); ++i) {
    const U_val rect = rects[U_val(int(i))];
    const U_val pos = U_val::access(U_val(), rect, U_val(S::pos.get()));
    const U_val size = U_val::access(U_val(), rect, U_val(S::rect.get()));
    if (!pos.isArray() || !size.isArray() || pos.length() < 2 || size.length() < 2) continue;
    const double x = pos[U_val(0)].doublePermissiveZ() * w, top = pos[U_val(1)].doublePermissiveZ() * h;
    const double width = size[U_val(0)].doublePermissiveZ() * w, height = size[U_val(1)].doublePermissiveZ() * h;
    // On a 200 x 100 canvas, pos (0.25, 0.1) with rect (0.5, 0.2) becomes (50, 90) with (100,
    // -20), running from 90 down to 70.
    rect.setAtKey(U_val(S::pos.get()), U_val::newArray({U_val(x), U_val(double(h) - top)}));
    rect.setAtKey(U_val(S::rect.get()), U_val::newArray({U_val(width), U_val(-height)}));
  }
}

void Vey_screenRects::placeAllInPixels(const U_val& rect2ds, int32_t w, int32_t h) {
  if (!rect2ds.isMap()) return;
  for (U_mapIterator it = rect2ds.getMapZ()->begin(); !it.atEnd(); it.next()) placeInPixels(it.getValue(), w, h);
}
