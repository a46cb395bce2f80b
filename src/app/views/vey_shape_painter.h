// Vey_shapePainter: small square images of anti-aliased discs, rings, soft
// glows, stars and toothed rings (the timeline's event dots and marks, the
// 3D view's trajectory dots). A shape is drawn by coverage: each pixel near
// it is sampled with a fixed 7 x 7 Blackman-windowed sinc kernel, and the
// shape's colour is added to the pixel in proportion to the covered weight.
//
// Shape types: 1 solid ring (a disc when the inner radius is 0), 2 ring
// fading outwards, 3 the same with a squared fade, 4 ring fading inwards,
// 5 star (a solid inner disc with spokes), 6 toothed ring (a solid inner disc
// with teeth out to the outer radius). Radii and centres are shares of the
// image side. UI thread only.
#pragma once

#include <cstdint>

#include "k/pixmap/k_pixmap.h"

class Vey_shapePainter {
 public:
  struct Shape {
    int32_t type = 1;
    double inner = 0;  // shares of the image side
    double outer = 0.6;
    double centreX = 0.5;
    double centreY = 0.5;
    uint32_t colour = 0xFFFF8050u;
    uint32_t colour2 = 0xFFFF8050u;  // kept with the shape, not drawn
    uint32_t background = 0xFF000000u;
    int32_t size = 0;  // image side in pixels (the first shape's counts)
    uint8_t alphaMask = 0;
    int32_t segments = 0;
    double phase = 0;  // radians, 0 to 2 pi

    Shape() = default;
    explicit Shape(int32_t side) : size(side) {}
  };

  struct KernelSample {
    double x, y, weight;
  };

  // Sides a shape image may have.
  static constexpr int32_t kMinImageSide = 1;
  static constexpr int32_t kMaxImageSide = 4096;

  // A new size x size pixmap of the shapes (the first one's size), which the
  // caller frees. 1, and no pixmap, without shapes or for a side outside 1
  // to 4096.
  int makeShapeImage(K_pixmap* out, const Shape* shapes, int32_t count);
  // Fills the pixmap with the first shape's background and, when it is
  // square and larger than 1 pixel, draws the shapes into it; then applies
  // the brightness power and, when the first shape asks for it, turns the
  // image into an alpha mask of that shape's colour. 1 without shapes.
  int drawShapes(const K_pixmap& pixmap, const Shape* shapes, int32_t count);

  // The 3D view's trajectory dots, 64 x 64: a white disc (radius 0.25 at
  // (0.3, 0.7)) and a white ring (radii 4/23 and 0.25 at (0.7, 0.3)) as an
  // alpha mask on black; the dots pick one by their texture coordinates.
  int makeTrajectoryDotImage(K_pixmap* out);

  // Built on first use; the samples lie on a square grid around 0 and their
  // weights sum to 1.
  void buildKernel();
  bool kernelBuilt() const { return kernelBuilt_ != 0; }
  double kernelRadius() const { return kernelRadius_; }
  int32_t kernelCount() const { return kernelCount_; }
  const KernelSample* kernel() const { return kernel_; }

  double brightnessPower_ = 1.0;

 private:
  // One shape in pixels; refused shapes draw nothing.
  void drawShape(const K_pixmap& pixmap, const Shape& shape, double cx, double cy, double inner, double outer,
                 uint32_t colour);

  uint8_t kernelBuilt_ = 0;
  double kernelRadius_ = 0;
  int32_t kernelSide_ = 7;
  int32_t kernelCount_ = 49;
  double kernelSpread_ = 0.1;
  KernelSample kernel_[49] = {};
};
