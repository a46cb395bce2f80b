// The shape painter: its kernel, the shapes of each kind on small pixmaps,
// the shapes it refuses, the alpha mask, the image sizes it makes, and the
// 3D view's dot image.
#include <catch.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/views/vey_shape_painter.h"
#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"

namespace {

using Shape = Vey_shapePainter::Shape;

uint32_t at(const K_pixmap& p, int32_t x, int32_t y) { return *K_pixmap::pixelAt(p, x, y); }

// A pixmap of the side filled with a colour no shape paints.
K_pixmap filledPixmap(int32_t w, int32_t h) {
  K_pixmap p = K_pixmap::newPixmap(w, h);
  K_pixmap::fill(p, 0xFF123456u);
  return p;
}

// The runs of covered pixels met along a circle round the image centre
// (counted cyclically). Where the circle's staircase of pixels meets an
// edge it may step in and out of a shape within a pixel: each point takes
// the majority of the 3.6 degrees around it.
int coveredRunsOnCircle(const K_pixmap& p, double cx, double cy, double radius) {
  const int n = 3600, half = 18;
  std::vector<bool> raw;
  for (int i = 0; i < n; ++i) {
    double a = 6.283185307179586 * i / n;
    int32_t x = int32_t(std::floor(cx + radius * std::cos(a) + 0.5));
    int32_t y = int32_t(std::floor(cy + radius * std::sin(a) + 0.5));
    raw.push_back(argbMaxChannel(at(p, x, y)) > 127);
  }
  std::vector<bool> covered;
  for (int i = 0; i < n; ++i) {
    int count = 0;
    for (int k = -half; k <= half; ++k) count += raw[(i + k + n) % n];
    covered.push_back(count > half);
  }
  int runs = 0;
  for (int i = 0; i < n; ++i)
    if (covered[i] && !covered[(i + n - 1) % n]) ++runs;
  return runs;
}

}  // namespace

TEST_CASE("The kernel has 49 symmetric samples of weight 1, largest at the centre", "[views][shapes]") {
  Vey_shapePainter painter;
  CHECK_FALSE(painter.kernelBuilt());
  painter.buildKernel();
  REQUIRE(painter.kernelBuilt());
  REQUIRE(painter.kernelCount() == 49);
  CHECK(painter.kernelRadius() == Approx(1.3));
  const Vey_shapePainter::KernelSample* k = painter.kernel();
  double sum = 0;
  for (int i = 0; i < 49; ++i) sum += k[i].weight;
  CHECK(std::fabs(sum - 1) < 1e-12);
  // The centre sample sits at 0 and outweighs every other; the grid spans
  // the radius on both sides.
  CHECK(k[24].x == 0);
  CHECK(k[24].y == 0);
  for (int i = 0; i < 49; ++i) {
    if (i != 24) CHECK(k[i].weight < k[24].weight);
    // Mirrored across both axes and the diagonal.
    int row = i / 7, col = i % 7;
    CHECK(k[i].weight == Approx(k[row * 7 + (6 - col)].weight).epsilon(1e-12));
    CHECK(k[i].weight == Approx(k[(6 - row) * 7 + col].weight).epsilon(1e-12));
    CHECK(k[i].weight == Approx(k[col * 7 + row].weight).epsilon(1e-12));
  }
  CHECK(k[0].x == Approx(-1.3));
  CHECK(k[0].y == Approx(-1.3));
  CHECK(k[48].x == Approx(1.3));
  // A second build changes nothing.
  double first = k[10].weight;
  painter.buildKernel();
  CHECK(painter.kernel()[10].weight == first);
}

TEST_CASE("Shapes drawn on small pixmaps", "[views][shapes]") {
  struct Case {
    const char* name;
    int32_t width, height;
    std::function<std::vector<Shape>()> shapes;
    std::function<void(const K_pixmap&)> check;
  };
  const std::vector<Case> cases = {
      {"a non-square target gets only the background", 16, 12,
       [] {
         Shape s(16);
         s.background = 0xFF203040u;
         s.outer = 0.5;
         s.colour = 0xFFFFFFFFu;
         return std::vector<Shape>{s};
       },
       [](const K_pixmap& p) {
         for (int32_t y = 0; y < 12; ++y)
           for (int32_t x = 0; x < 16; ++x) REQUIRE(at(p, x, y) == 0xFF203040u);
       }},
      {"a one-pixel target gets only the background", 1, 1,
       [] {
         Shape s(1);
         s.background = 0xFF010203u;
         return std::vector<Shape>{s};
       },
       [](const K_pixmap& p) { CHECK(at(p, 0, 0) == 0xFF010203u); }},
      {"a disc of radius 0.5 has a solid centre and soft edges", 16, 16,
       [] {
         Shape s(16);
         s.outer = 0.5;
         s.colour = 0xFFFFFFFFu;
         return std::vector<Shape>{s};
       },
       [](const K_pixmap& p) {
         CHECK(at(p, 8, 8) == 0xFFFFFFFFu);
         CHECK(at(p, 0, 0) == 0xFF000000u);
         // Along the row through the centre: full inside the radius less
         // the kernel's reach, nothing beyond it plus the reach, and the
         // edge climbing between.
         CHECK(argbRed(at(p, 8 + 6, 8)) == 255);
         CHECK(argbRed(at(p, 8 - 6, 8)) == 255);
         uint32_t rim = argbRed(at(p, 15, 8));  // 7 pixels out, 1 inside the radius
         CHECK(rim > 0);
         CHECK(rim < 255);
         uint32_t corner = argbRed(at(p, 14, 14));  // 8.5 out, inside the reach of the edge
         CHECK(corner > 0);
         CHECK(corner < 128);
         CHECK(argbRed(at(p, 15, 15)) == 0);  // 9.9 out, past radius + reach
         // The alpha of the background stays.
         CHECK(argbAlpha(at(p, 15, 8)) == 255);
       }},
      {"a toothed ring of 12 segments has 12 teeth turned by the phase", 64, 64,
       [] {
         Shape s(64);
         s.type = 6;
         s.inner = 0.2;
         s.outer = 0.45;
         s.segments = 12;
         s.phase = 0.314159265359;
         s.colour = 0xFFFFFFFFu;
         return std::vector<Shape>{s};
       },
       [](const K_pixmap& p) {
         CHECK(coveredRunsOnCircle(p, 32, 32, 64 * 0.325) == 12);
         CHECK(at(p, 32, 32) == 0xFFFFFFFFu);  // solid inside the inner radius
         // A tooth points along the phase (angles run from -x, y down):
         // at 0.314 the direction is (-cos, sin); half a segment on lies a gap.
         double r = 64 * 0.38, on = 0.314159265359, off = on + 3.14159265358979 / 12;
         auto pixelAtAngle = [&](double angle) {
           return argbRed(at(p, int32_t(std::floor(32 - r * std::cos(angle) + 0.5)),
                             int32_t(std::floor(32 + r * std::sin(angle) + 0.5))));
         };
         CHECK(pixelAtAngle(on) > 200);
         CHECK(pixelAtAngle(off) < 50);
       }},
      {"a star of 5 spokes crosses 5 runs between the radii", 128, 128,
       [] {
         Shape s(128);
         s.type = 5;
         s.inner = 0.06;
         s.outer = 0.48;
         s.segments = 5;
         s.colour = 0xFFFFFFFFu;
         return std::vector<Shape>{s};
       },
       [](const K_pixmap& p) {
         CHECK(coveredRunsOnCircle(p, 64, 64, 128 * 0.2) == 5);
         CHECK(at(p, 64, 64) == 0xFFFFFFFFu);
       }},
      {"a glow fades outwards, an inward ring the other way", 64, 64,
       [] {
         Shape glow(64), inward(64);
         glow.type = 2, glow.outer = 0.25, glow.centreX = 0.25, glow.colour = 0xFFFFFFFFu;
         inward.type = 4, inward.outer = 0.25, inward.centreX = 0.75, inward.colour = 0xFFFFFFFFu;
         return std::vector<Shape>{glow, inward};
       },
       [](const K_pixmap& p) {
         // Radius 16: not supersampled; the glow is brightest near its
         // centre, the inward ring near its rim.
         CHECK(argbRed(at(p, 17, 32)) > argbRed(at(p, 16 + 12, 32)));
         CHECK(argbRed(at(p, 48 + 1, 32)) < argbRed(at(p, 48 + 12, 32)));
         CHECK(argbRed(at(p, 16 + 8, 32)) == 127);  // u = 0.5, truncated
         CHECK(argbRed(at(p, 16, 32 + 17)) == 0);
       }},
      {"a squared glow is dimmer than the plain one at the same distance", 64, 64,
       [] {
         Shape plain(64), squared(64);
         plain.type = 2, plain.outer = 0.25, plain.centreX = 0.25, plain.colour = 0xFFFFFFFFu;
         squared.type = 3, squared.outer = 0.25, squared.centreX = 0.75, squared.colour = 0xFFFFFFFFu;
         return std::vector<Shape>{plain, squared};
       },
       [](const K_pixmap& p) {
         CHECK(argbRed(at(p, 16 + 8, 32)) == 127);
         CHECK(argbRed(at(p, 48 + 8, 32)) == 63);  // u squared = 0.25
       }},
      {"colours add up, saturated, per channel", 16, 16,
       [] {
         Shape a(16), b(16);
         a.outer = b.outer = 0.5;
         a.colour = 0xFFC08000u;
         b.colour = 0xFF80FF10u;
         return std::vector<Shape>{a, b};
       },
       [](const K_pixmap& p) { CHECK(at(p, 8, 8) == 0xFFFFFF10u); }},
      {"with alphaMask the image is the first shape's colour with coverage as alpha", 16, 16,
       [] {
         Shape s(16);
         s.outer = 0.5;
         s.colour = 0xFF3366CCu;
         s.alphaMask = 1;
         return std::vector<Shape>{s};
       },
       [](const K_pixmap& p) {
         for (int32_t y = 0; y < 16; ++y)
           for (int32_t x = 0; x < 16; ++x) REQUIRE(argbRgbPart(at(p, x, y)) == 0x3366CCu);
         CHECK(argbAlpha(at(p, 8, 8)) == 255);
         CHECK(argbAlpha(at(p, 0, 0)) == 0);
         uint32_t rim = argbAlpha(at(p, 15, 8));
         CHECK(rim > 0);
         CHECK(rim < 255);
       }},
  };
  for (const Case& c : cases) {
    SECTION(c.name) {
      Vey_shapePainter painter;
      K_pixmap p = filledPixmap(c.width, c.height);
      std::vector<Shape> shapes = c.shapes();
      REQUIRE(painter.drawShapes(p, shapes.data(), int32_t(shapes.size())) == 0);
      c.check(p);
      K_pixmap::freePixmap(&p);
    }
  }
}

TEST_CASE("Refused shapes leave the pixmap as the background made it", "[views][shapes]") {
  struct Case {
    const char* name;
    std::function<void(Shape&)> change;
  };
  const std::vector<Case> cases = {
      {"inner above outer", [](Shape& s) { s.inner = 0.4, s.outer = 0.3; }},
      {"a negative outer radius", [](Shape& s) { s.inner = -0.2, s.outer = -0.1; }},
      {"a negative inner radius", [](Shape& s) { s.inner = -0.1; }},
      {"a phase below 0", [](Shape& s) { s.phase = -0.01; }},
      {"a phase above 2 pi", [](Shape& s) { s.phase = 6.2832; }},
      {"a phase that is not a number", [](Shape& s) { s.phase = std::nan(""); }},
      {"a toothed ring of 0 segments", [](Shape& s) { s.type = 6, s.segments = 0; }},
      {"an unknown type", [](Shape& s) { s.type = 7; }},
  };
  for (const Case& c : cases) {
    SECTION(c.name) {
      Vey_shapePainter painter;
      // The background comes from a shape that draws nothing (radius 0).
      Shape background(16), refused(16);
      background.outer = 0;
      background.background = 0xFF0A0B0Cu;
      refused.colour = 0xFFFFFFFFu;
      c.change(refused);
      Shape shapes[] = {background, refused};
      K_pixmap p = filledPixmap(16, 16);
      REQUIRE(painter.drawShapes(p, shapes, 2) == 0);
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) REQUIRE(at(p, x, y) == 0xFF0A0B0Cu);
      K_pixmap::freePixmap(&p);
    }
  }
  // A phase of exactly 2 pi, as callers write it, is still drawn.
  Vey_shapePainter painter;
  Shape s(16);
  s.outer = 0.5;
  s.phase = 6.28318530718;
  s.colour = 0xFFFFFFFFu;
  K_pixmap p = filledPixmap(16, 16);
  REQUIRE(painter.drawShapes(p, &s, 1) == 0);
  CHECK(at(p, 8, 8) == 0xFFFFFFFFu);
  K_pixmap::freePixmap(&p);
}

TEST_CASE("Shape images are made only for sides of 1 to 4096 pixels", "[views][shapes]") {
  Vey_shapePainter painter;
  int32_t live = K_pixmap::liveCount();
  for (int32_t side : {0, -5, 4097, 1 << 30}) {
    INFO("side " << side);
    Shape s(side);
    K_pixmap out;
    CHECK(painter.makeShapeImage(&out, &s, 1) == 1);
    CHECK(out.pixels_ == nullptr);
    CHECK(K_pixmap::liveCount() == live);
  }
  K_pixmap out;
  Shape none(8);
  CHECK(painter.makeShapeImage(&out, &none, 0) == 1);
  CHECK(painter.makeShapeImage(nullptr, &none, 1) == 1);
  CHECK(painter.drawShapes(out, nullptr, 1) == 1);
  for (int32_t side : {1, 4096}) {
    Shape s(side);
    s.background = 0xFF445566u;
    REQUIRE(painter.makeShapeImage(&out, &s, 1) == 0);
    CHECK(out.width_ == side);
    CHECK(out.height_ == side);
    CHECK(at(out, 0, 0) == 0xFF445566u);
    K_pixmap::freePixmap(&out);
  }
  CHECK(K_pixmap::liveCount() == live);
}

TEST_CASE("The 3D view's dot image: a disc and a ring as a white alpha mask", "[views][shapes]") {
  Vey_shapePainter painter;
  K_pixmap image;
  REQUIRE(painter.makeTrajectoryDotImage(&image) == 0);
  REQUIRE(image.width_ == 64);
  REQUIRE(image.height_ == 64);
  CHECK(at(image, 19, 45) == 0xFFFFFFFFu);
  CHECK(argbAlpha(at(image, 45, 19)) == 0);
  // 13.5 pixels from the ring's centre (44.8, 19.2), between its radii of
  // 11.1 and 16: straight right and straight down.
  CHECK(argbAlpha(at(image, 58, 19)) == 255);  // 13.2 away
  CHECK(argbAlpha(at(image, 45, 33)) == 255);  // 13.8 away
  CHECK(argbAlpha(at(image, 54, 29)) == 255);  // 13.4 away, on the diagonal
  // Inside the ring's hole, short of its inner edge's soft reach.
  CHECK(argbAlpha(at(image, 45 + 8, 19)) == 0);
  CHECK(argbAlpha(at(image, 0, 0)) == 0);
  CHECK(argbRgbPart(at(image, 0, 0)) == 0xFFFFFFu);
  K_pixmap::freePixmap(&image);
}
