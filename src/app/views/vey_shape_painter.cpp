// The shape painter: its filter kernel, the coverage of each shape type and
// the colour added by coverage.
#include "app/views/vey_shape_painter.h"

#include <algorithm>
#include <cmath>

#include "k/pixmap/k_argb.h"

namespace {

// Draws shapes by testing the pixels around them and adding colour in proportion to coverage, so
// overlapping shapes brighten each other. makeShapeImage checks the side, makes the pixmap and
// passes it to drawShapes, which fills the background, scales the shares to pixels and runs
// drawShape for each shape. The kernel has to be built before drawShape, which takes both its
// samples and its reach from it.
constexpr double kTwoPi = 6.283185307179586;
// The largest phase a shape may have (2 pi as the callers write it).
constexpr double kMaxPhase = 6.28318530718;

// The angle of the offset (dx, dy) from a centre, turned back by the phase
// and folded into one segment of angle e: [0, e).
double angleInSegment(double dx, double dy, double phase, double e) {
  // The negated dx puts angle 0 to the left of the centre. With 4 segments e is pi/2: the offset
  // (0, 1) has the angle pi/2, which at phase 0 folds to 0 and so lies on a segment direction.
  double a = std::atan2(dy, -dx);
  if (a < 0) a += kTwoPi;
  a -= phase;
  if (a < 0) a += kTwoPi;
  return std::fmod(a, e);
}

// The angular distance to the nearest segment direction, from an angle
// folded into [0, e).
double distanceToNearestDirection(double folded, double e) { return std::min(folded, e - folded); }

// Adds colour x coverage to red, green and blue, each capped at 255; the
// alpha stays. Truncated, with a hair of slack so that a coverage summed to
// 1 up to rounding adds the whole colour.
uint32_t addByCoverage(uint32_t pixel, uint32_t colour, double coverage) {
  uint32_t out = pixel & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    double v = double((pixel >> shift) & 0xFFu) + double((colour >> shift) & 0xFFu) * coverage;
    v = std::floor(v + 1e-9);
    out |= uint32_t(std::clamp(v, 0.0, 255.0)) << shift;
  }
  return out;
}

}  // namespace

void Vey_shapePainter::buildKernel() {
  if (kernelBuilt_) return;
  // A spread of 0 to 1 maps to a radius of 1 to 4 pixels; 0.1 gives 1.3.
  double r = kernelSpread_ < 0 ? 1.0 : kernelSpread_ > 1 ? 4.0 : kernelSpread_ * 3 + 1;
  int32_t n = kernelSide_;
  // kernel_ has room for 49 samples, and only an odd side puts a sample at the centre.
  if (n <= 0 || n % 2 == 0 || n * n > 49) return;
  int32_t h = (n - 1) / 2;
  double length = n + 3;
  double sum = 0;
  kernelCount_ = n * n;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      double d = std::sqrt(double((j - h) * (j - h) + (i - h) * (i - h)));
      // The limit of sin(2 pi 0.12 d) / d at d = 0, where the window is 1; it avoids dividing by
      // zero.
      double w = kTwoPi * 0.12;
      if (d >= 1e-6) {
        double c = d + length / 2;
        double window = 0.42 - 0.5 * std::cos(kTwoPi * c / length) + 0.08 * std::cos(2 * kTwoPi * c / length);
        w = window * std::sin(kTwoPi * 0.12 * d) / d;
      }
      kernel_[i * n + j] = {(j - h) * r / h, (i - h) * r / h, w};
      sum += w;
    }
  }
  // With a sum of 1 a wholly covered pixel adds the full colour. The corner samples weigh slightly
  // below 0, so partial sums can leave 0 to 1; drawShape drops those not above 0 and addByCoverage
  // caps the rest.
  if (sum > 1e-6)
    for (int32_t k = 0; k < kernelCount_; ++k) kernel_[k].weight /= sum;
  kernelRadius_ = r;
  kernelBuilt_ = 1;
}

int Vey_shapePainter::makeShapeImage(K_pixmap* out, const Shape* shapes, int32_t count) {
  if (!out || !shapes || count < 1) return 1;
  int32_t side = shapes[0].size;
  if (side < kMinImageSide || side > kMaxImageSide) return 1;
  buildKernel();
  K_pixmap image = K_pixmap::newPixmap(side, side);
  if (!image.pixels_) return 1;
  drawShapes(image, shapes, count);
  *out = image;
  return 0;
}

int Vey_shapePainter::makeTrajectoryDotImage(K_pixmap* out) {
  Shape shapes[2] = {Shape(64), Shape(64)};
  for (Shape& s : shapes) {
    s.colour = 0xFFFFFFFFu;
    s.alphaMask = 1;
    s.outer = 0.25;
  }
  // In pixels the centres are 36.2 apart and each shape reaches 16 + 1.3, so no pixel takes colour
  // from both.
  shapes[0].centreX = 0.3, shapes[0].centreY = 0.7;
  shapes[1].inner = 4.0 / 23;
  shapes[1].centreX = 0.7, shapes[1].centreY = 0.3;
  return makeShapeImage(out, shapes, 2);
}

int Vey_shapePainter::drawShapes(const K_pixmap& pixmap, const Shape* shapes, int32_t count) {
  if (!shapes || count < 1) return 1;
  K_pixmap::fill(pixmap, shapes[0].background);
  int32_t side = pixmap.width_;
  if (pixmap.width_ != pixmap.height_ || side <= 1) return 0;
  buildKernel();
  for (int32_t i = 0; i < count; ++i) {
    const Shape& s = shapes[i];
    // Mask shapes are drawn white, so that brightness records coverage until toAlphaMask brings in
    // the first shape's colour.
    drawShape(pixmap, s, s.centreX * side, s.centreY * side, s.inner * side, s.outer * side,
              s.alphaMask ? 0xFFFFFFFFu : s.colour);
  }
  K_pixmap::applyBrightnessPower(pixmap, brightnessPower_);
  if (shapes[0].alphaMask) K_pixmap::toAlphaMask(pixmap, shapes[0].colour);
  return 0;
}

void Vey_shapePainter::drawShape(const K_pixmap& pixmap, const Shape& shape, double cx, double cy, double x, double a,
                                 uint32_t colour) {
  const int32_t type = shape.type, s = shape.segments;
  const double phase = shape.phase;
  // The negated comparisons also refuse NaN.
  if (!(phase >= 0 && phase <= kMaxPhase) || !(x <= a) || x < 0 || a < 0) return;
  if (type < 1 || type > 6 || (type == 6 && s == 0) || s < 0) return;
  // From an outer radius of 8 pixels the fading types 2 to 4 use the pixel's own distance alone
  // instead of 49 samples.
  const bool supersampled = type == 1 || type == 5 || type == 6 || a < 8;
  const double e = s == 0 ? kTwoPi : kTwoPi / s;
  // The angle at which a tangent of the inner disc, drawn from a tooth's tip at radius a, touches
  // the disc.
  const double alpha = a > 0 ? std::acos(std::clamp(x / a, -1.0, 1.0)) : 0;
  const double width = a - x;
  const double reach = a + kernelRadius_;
  const double x2 = x * x, a2 = a * a;

  int32_t left = std::max(0, int32_t(std::floor(cx - reach)));
  int32_t top = std::max(0, int32_t(std::floor(cy - reach)));
  int32_t right = std::min(pixmap.width_ - 1, int32_t(std::ceil(cx + reach)));
  int32_t bottom = std::min(pixmap.height_ - 1, int32_t(std::ceil(cy + reach)));
  for (int32_t py = top; py <= bottom; ++py) {
    for (int32_t px = left; px <= right; ++px) {
      const double t = std::hypot(px - cx, py - cy);
      if (t >= reach) continue;
      const double u = width > 0 ? (a - t) / width : 0;
      double b = 0;
      if (supersampled) {
        for (int32_t k = 0; k < kernelCount_; ++k) {
          const double dx = px - kernel_[k].x - cx, dy = py - kernel_[k].y - cy;
          const double E = dx * dx + dy * dy;
          const double w = kernel_[k].weight;
          switch (type) {
            case 1:
              // The inner bound is inclusive, so an inner radius of 0 keeps the centre and gives a
              // full disc.
              if (x2 <= E && E < a2) b += w;
              break;
            case 2:
              if (x2 < E && E < a2) b += w * u;
              break;
            case 3:
              if (x2 < E && E < a2) b += w * u * u;
              break;
            case 4:
              if (x2 < E && E < a2 && width > 0) b += w * (t - x) / width;
              break;
            case 5:
              if (E < x2) {
                b += w;
              } else if (E < a2 && E > 0) {
                double spoke = distanceToNearestDirection(angleInSegment(dx, dy, phase, e), e);
                // sin(spoke) * t is the distance from the spoke's axis, so a spoke is 2x wide and
                // fades outwards by u.
                if (std::sin(spoke) * t < x) b += w * u;
              }
              break;
            case 6:
              if (E < x2) {
                b += w;
              } else if (E < a2 && E > 0) {
                double h = distanceToNearestDirection(angleInSegment(dx, dy, phase, e), e);
                // The tooth's edge is that tangent: at h = 0 it reaches a, at h = alpha only x.
                // With x = 10 and a = 20 alpha is 60 degrees, and at h = 30 the tooth ends at
                // 11.5.
                if (h < alpha && std::cos(alpha - h) * t < x) b += w;
              }
              break;
          }
        }
      } else if (x2 < t * t && t * t < a2) {
        // Here t lies strictly between x and a, so width is above 0.
        b = type == 2 ? u : type == 3 ? u * u : (t - x) / width;
      }
      if (b > 0) {
        uint32_t* p = K_pixmap::pixelAt(pixmap, px, py);
        *p = addByCoverage(*p, colour, b);
      }
    }
  }
}
