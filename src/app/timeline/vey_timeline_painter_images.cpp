// Vey_timelinePainter: the small images the layers stamp: the 40 event dots (four
// states by ten caliber classes) made for one image height, and the cursor
// cap and the two unplaced-row marks made for one band height. Each is made
// on first use by the shape painter and kept until the height changes.
#include <cmath>

#include "app/addressing/vey_caliber_colors.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_painter.h"
#include "u/base/u_base.h"

// In C++ the remainder keeps the sign of the dividend, so a negative class is shifted back into 0
// to 9: -3 gives -3, then 7. Callers may therefore pass any integer, as the song painter does with
// a song reference plus 5.
void Vey_timelinePainter::paletteOf(int caliberClass, uint32_t out[4]) {
  int c = caliberClass % 10;
  if (c < 0) c += 10;
  Vey_functions::caliberClassReportColors(c, out);
}

Vey_shapePainter* Vey_timelinePainter::painter() { return &ownPainter_; }

// This leaves dotCacheHeight_ alone, so a caller that empties the cache for a new height must
// record that height itself.
void Vey_timelinePainter::freeDots() {
  for (int i = 0; i < kDotSlots; ++i) {
    K_pixmap::freePixmap(&dots_[i]);
    dotValid_[i] = false;
  }
}

// The band of -1 makes the next makeMarkImages call build the marks again.
void Vey_timelinePainter::freeMarks() {
  for (K_pixmap& m : marks_) K_pixmap::freePixmap(&m);
  marksBand_ = -1;
}

// The slot is emptied and marked invalid before anything is painted, so a failure leaves it empty
// and the next stamp of that dot tries again.
int Vey_timelinePainter::makeDotImage(int slot, Vey_shapePainter* maker, int height, int state, int caliberClass) {
  if (slot < 0 || slot >= kDotSlots || !maker) return 1;
  K_pixmap::freePixmap(&dots_[slot]);
  dotValid_[slot] = false;
  const int cls = ((caliberClass % 10) + 10) % 10;
  // The size grows more slowly than the class number. At height 200, class 0 gives 5 pixels and
  // class 9 gives 28.
  const int s = int(std::floor(std::pow(cls + 1, 0.75) * height * 0.025 + 0.5));
  uint32_t palette[4];
  paletteOf(cls, palette);
  Vey_shapePainter::Shape shapes[4] = {Vey_shapePainter::Shape(s), Vey_shapePainter::Shape(s),
                                       Vey_shapePainter::Shape(s), Vey_shapePainter::Shape(s)};
  int count = 0;
  if (state == 2) {
    shapes[0].type = 1, shapes[0].inner = 0.3400000035762787, shapes[0].outer = 0.46, shapes[0].colour = 0x00800000u;
    count = 1;
  } else {
    shapes[0].type = 3, shapes[0].outer = 0.55, shapes[0].colour = palette[0];
    shapes[1].type = 6, shapes[1].inner = 0.02, shapes[1].outer = 0.35, shapes[1].colour = palette[1];
    shapes[1].segments = 12, shapes[1].phase = 0.314159265359;
    shapes[2].type = 1, shapes[2].outer = 0.06, shapes[2].colour = 0xFF808080u;
    count = 3;
    if (state == 1 || state == 3) {
      shapes[3].type = 1, shapes[3].inner = 0.38, shapes[3].outer = 0.46, shapes[3].colour = 0x00808080u;
      count = 4;
    }
  }
  if (maker->makeShapeImage(&dots_[slot], shapes, count) != Ok) return 1;
  dotValid_[slot] = true;
  return Ok;
}

void Vey_timelinePainter::makeMarkImages() {
  const int band = timeline_->metrics().bandHeight;
  if (marksBand_ == band) return;
  freeMarks();
  Vey_shapePainter* maker = painter();
  auto disc = [&](K_pixmap* out, int side, double radius, uint32_t colour) {
    Vey_shapePainter::Shape shape(side);
    shape.type = 1;
    shape.outer = radius;
    shape.colour = colour;
    shape.alphaMask = 1;
    // A side that rounds to 0 makes no image and leaves the mark as freeMarks left it.
    if (side >= 1) maker->makeShapeImage(out, &shape, 1);
  };
  disc(&marks_[0], int(std::floor(band * 0.5 + 0.5)), 0.5, 0xFFFFFFFFu);
  // The integer division rounds the side down to an even number: a band of 23 gives 6.9, rounded
  // to 7, then 6.
  const int mark = int(std::floor(band * 0.3 + 0.5)) / 2 * 2;
  disc(&marks_[1], mark, 0.4, 0x0079674Au);
  disc(&marks_[2], mark, 0.4, 0x00CCCCCCu);
  marksBand_ = band;
}

void Vey_timelinePainter::stampEventDot(const K_pixmap& img, int x, int y, int state, int caliberClass) {
  if (state < 0 || state > 3) return;
  const int cls = ((caliberClass % 10) + 10) % 10;
  // State 3 of class 9 lands in slot 39, the last one. The state check above keeps the index
  // inside the array.
  const int slot = state + 4 * cls;
  // One cache serves one image height, so stamping alternately into images of two heights would
  // rebuild the dots at each change.
  if (dotCacheHeight_ != img.height_) {
    freeDots();
    dotCacheHeight_ = img.height_;
  }
  if (!dotValid_[slot] && makeDotImage(slot, painter(), img.height_, state, cls) != Ok) return;
  const K_pixmap& dot = dots_[slot];
  K_pixmap::drawTo(dot, img, x - dot.width_ / 2, y - dot.height_ / 2, 2);
}
