// K_canvasApi: a drawing surface of a given size inside a window: the canvas
// of a document's canvas element or a window's own canvas. The operations
// keep this order on every platform (a slot number is part of the contract).
// Results are Ok (0) for done and 1 for refused; the base refuses everything
// except the host-window operation (slot 16), which it accepts and ignores,
// so a platform without canvases can hand out a base canvas as an inert one.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_callbackHandlerApi;
class K_domRendererApi;
class K_pixmap;

class K_canvasApi {
 public:
  /* 0 */ virtual int canvasSize(int32_t* outWidth, int32_t* outHeight);
  // The canvas element's renderer attribute.
  /* 1 */ virtual int setRenderer(const U_val& renderer);
  // A view of the surface's pixels for drawing in place, until unlockPixels.
  /* 2 */ virtual int lockPixels(K_pixmap* outView);
  /* 3 */ virtual int unlockPixels(K_pixmap* view);
  /* 4 */ virtual int setFillColor(uint32_t argb);
  /* 5 */ virtual int fillRect(double x, double y, double width, double height);
  // A slot no canvas supports yet; kept so that the later slots keep their
  // numbers.
  /* 6 */ virtual int reservedSlot6();
  // The creator's resolution. No canvas acts on it: the desktop's takes the
  // resolution of its owner or window when it needs one.
  /* 7 */ virtual int setPixelsPerInch(double pixelsPerInch);
  /* 8 */ virtual int setTextColor(uint32_t argb);
  /* 9 */ virtual int selectFont(U_symbol* family, U_symbol* style, double sizePixels);
  /* 10 */ virtual int drawText(double x, double y, const char16_t* text);
  /* 11 */ virtual int drawTextN(double x, double y, const char16_t* text, int32_t count);
  // Three measures of the first count units of the text: two whole ones and
  // a real (their meaning is the platform's).
  /* 12 */ virtual int measureText(int32_t* outFirst, int32_t* outSecond, double* outThird, const char16_t* text,
                                   int32_t count);
  /* 13 */ virtual int setClipRect(double x, double y, double width, double height);
  /* 14 */ virtual int clearClip();
  // Drops one reference of a counted canvas; the base is not counted.
  /* 15 */ virtual int release();
  // Receives the host window (or, on a platform with OpenGL, gives up the
  // GL resources bound to the old one). The base accepts it: 0.
  /* 16 */ virtual int releaseGlResources(const U_val& hostWindow);
  /* 17 */ virtual int setCanvasType(U_symbol* type);
  /* 18 */ virtual int setCallbackHandler(int32_t id, K_callbackHandlerApi* handler);
  /* 19 */ virtual int setCanvasSize(int32_t width, int32_t height);
  /* 20 */ virtual int setOwner(K_domRendererApi* owner);
  /* 21 */ virtual ~K_canvasApi() = default;
};
