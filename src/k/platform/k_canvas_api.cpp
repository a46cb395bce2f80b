// The base canvas: refuses every drawing operation, accepts a host window.
#include "k/platform/k_canvas_api.h"

// Stands in for a canvas where a platform has none: each operation returns a fixed status and
// touches nothing. Output arguments stay unwritten, so after canvasSize, lockPixels or measureText
// a caller must check for 1 before reading them. The handler and owner pointers passed in are not
// kept, and release frees nothing.
int K_canvasApi::canvasSize(int32_t*, int32_t*) { return 1; }
int K_canvasApi::setRenderer(const U_val&) { return 1; }
int K_canvasApi::lockPixels(K_pixmap*) { return 1; }
int K_canvasApi::unlockPixels(K_pixmap*) { return 1; }
int K_canvasApi::setFillColor(uint32_t) { return 1; }
int K_canvasApi::fillRect(double, double, double, double) { return 1; }
int K_canvasApi::reservedSlot6() { return 1; }
int K_canvasApi::setPixelsPerInch(double) { return 1; }
int K_canvasApi::setTextColor(uint32_t) { return 1; }
int K_canvasApi::selectFont(U_symbol*, U_symbol*, double) { return 1; }
int K_canvasApi::drawText(double, double, const char16_t*) { return 1; }
int K_canvasApi::drawTextN(double, double, const char16_t*, int32_t) { return 1; }
int K_canvasApi::measureText(int32_t*, int32_t*, double*, const char16_t*, int32_t) { return 1; }
int K_canvasApi::setClipRect(double, double, double, double) { return 1; }
int K_canvasApi::clearClip() { return 1; }
int K_canvasApi::release() { return 1; }
// The one operation that answers Ok, so handing a new host window to an inert canvas does not look
// like a failure to the caller.
int K_canvasApi::releaseGlResources(const U_val&) { return Ok; }
int K_canvasApi::setCanvasType(U_symbol*) { return 1; }
int K_canvasApi::setCallbackHandler(int32_t, K_callbackHandlerApi*) { return 1; }
int K_canvasApi::setCanvasSize(int32_t, int32_t) { return 1; }
int K_canvasApi::setOwner(K_domRendererApi*) { return 1; }
