// K_renderContext3dApi: the face a 3D canvas's host shows its owner: the
// size it draws at, its resolution, the draw parameters of the next frame,
// and the paint of its window. The operations keep this order on every
// platform. Results are Ok (0) for done and 1 for refused; the base refuses
// pixelSize, pointSize and setDrawParams.
#pragma once

#include <cstdint>

struct DrawParams;

class K_renderContext3dApi {
 public:
  /* 0 */ virtual int pixelSize(int32_t* outWidth, int32_t* outHeight);
  // The size in points: pixels x 72 / pixels per inch.
  /* 1 */ virtual int pointSize(double* outWidth, double* outHeight);
  /* 2 */ virtual double pixelsPerInch() = 0;
  // Copies the parameters; the next frame is rendered anew with them.
  /* 3 */ virtual int setDrawParams(const DrawParams& params);
  /* 4 */ virtual ~K_renderContext3dApi() = default;
  // Paints the host's window (a window handle of the platform).
  /* 5 */ virtual int paint(uint64_t window) = 0;
};
