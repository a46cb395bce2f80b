// A GDI window's boxes, painted through a recording target: one rectangle
// for a uniform border, bands for differing sides, the border styles, when
// corners are rounded, the gradient kinds, the clip, and a background image.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/platform/k_canvas_api.h"
#include "k/win32/k_win32_box_painter.h"

namespace {

// Pads to eight digits, so a zero alpha shows: 0x00C0C0C0 becomes "00C0C0C0", which no expected
// "FFC0C0C0" can match.
std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// Every call as one line of text.
class RecordingTarget : public K_win32BoxTarget {
 public:
  // Kept in call order, since the order of painting is what most of the tests compare.
  std::vector<std::string> calls;
  int boxClip(int32_t x, int32_t y, int32_t w, int32_t h) override { return add("clip", x, y, w, h); }
  int boxUnclip() override {
    calls.push_back("unclip");
    return 0;
  }
  int boxFillColor(uint32_t argb) override {
    calls.push_back("fill " + hex(argb));
    return 0;
  }
  // Written as first colour, second colour, position, size, and the direction last.
  int boxFillGradient(uint32_t c1, uint32_t c2, glm::ivec2 p, glm::ivec2 s, int32_t direction) override {
    calls.push_back("gradient " + hex(c1) + " " + hex(c2) + " " + std::to_string(p.x) + " " + std::to_string(p.y) +
                    " " + std::to_string(s.x) + " " + std::to_string(s.y) + " " + std::to_string(direction));
    return 0;
  }
  int boxPen(uint32_t argb, int32_t width) override {
    calls.push_back("pen " + hex(argb) + " " + std::to_string(width));
    return 0;
  }
  int boxRectangle(int32_t x, int32_t y, int32_t w, int32_t h) override { return add("rectangle", x, y, w, h); }
  int boxFillRect(int32_t x, int32_t y, int32_t w, int32_t h) override { return add("fillRect", x, y, w, h); }
  // The second fill colour has no name and is left out of the line, so a test here cannot tell
  // which one the painter passed.
  int boxRoundedBox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, uint32_t c1, uint32_t, int32_t direction,
                    uint32_t border, int32_t width) override {
    calls.push_back("rounded " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                    std::to_string(h) + " r" + std::to_string(r) + " " + hex(c1) + " d" + std::to_string(direction) +
                    " " + hex(border) + " " + std::to_string(width));
    return 0;
  }
  // Only a position is passed; the two zeros fill up the four numbers that add writes, hence
  // "image 6 7 0 0".
  int boxBackgroundImage(glm::ivec2 p) override { return add("image", p.x, p.y, 0, 0); }
  int boxCanvas(K_canvasApi*, glm::ivec2 p) override { return add("canvas", p.x, p.y, 0, 0); }

 private:
  // Returns 0 like the other calls, which lets the helper below expect 0 from the painter as a
  // whole.
  int add(const char* name, int32_t a, int32_t b, int32_t c, int32_t d) {
    calls.push_back(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
                    " " + std::to_string(d));
    return 0;
  }
};

constexpr uint32_t kGrey = 0xFFC0C0C0;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;

// A box of 100 x 20 at (5, 6), borders 1 of black, style 1 on every side,
// a grey background, the clip around everything.
K_borderRenderOp box() {
  K_borderRenderOp op;
  op.position = {5, 6};
  op.size = {100, 20};
  // The sides count clockwise from the top: 0 top, 1 right, 2 bottom, 3 left. The band tests
  // depend on this order.
  for (int i = 0; i < 4; ++i) {
    op.borderWidths[i] = 1;
    op.borderColors[i] = kBlack;
  }
  op.cornerColor = kBlack;
  // One byte per side, side 0 in the lowest. In 0x01000101 byte 2 is zero, which is the bottom.
  op.borderStyles = 0x01010101;
  op.backgroundColor = kGrey;
  op.clipPosition = {0, 0};
  // Large enough to hold the box, so no clip or unclip call turns up unless a test shrinks it.
  op.clipSize = {1000, 1000};
  return op;
}

std::vector<std::string> paint(const K_borderRenderOp& op, bool imageCanvas = false,
                               const K_win32BoxImage& image = K_win32BoxImage()) {
  // A new target for each call, so the lists of two paints never run together.
  RecordingTarget target;
  CHECK(K_win32BoxPainter::paint(&target, op, imageCanvas, image) == 0);
  return target.calls;
}

using Calls = std::vector<std::string>;

}  // namespace

TEST_CASE("A uniform border is one rectangle with its pen and the background brush", "[gdi][box]") {
  CHECK((paint(box()) == Calls{"fill FFC0C0C0", "pen FF000000 1", "rectangle 5 6 100 20"}));
  K_borderRenderOp none = box();
  for (int i = 0; i < 4; ++i) none.borderWidths[i] = 0;
  CHECK((paint(none) == Calls{"fill FFC0C0C0", "fillRect 5 6 100 20"}));
  // With alpha 0 the background is not painted at all, and with no border either the list stays
  // empty.
  none.backgroundColor = 0x00C0C0C0;
  CHECK(paint(none).empty());
}

TEST_CASE("Sides that differ are bands, later sides over earlier ones", "[gdi][box]") {
  K_borderRenderOp op = box();
  // The corner colour stays black, so it now differs from the red left side and the 1 x 1 corner
  // square is painted last.
  op.borderColors[3] = kRed;
  // The right band starts at 5 + 100 - 1 = 104 and the bottom one at 6 + 20 - 1 = 25. One black
  // fill serves top, right and bottom; the colour is set again only where it changes.
  CHECK((paint(op) == Calls{"fill FFC0C0C0", "fillRect 5 6 100 20", "fill FF000000", "fillRect 5 6 100 1",
                            "fillRect 104 6 1 20", "fillRect 5 25 100 1", "fill FFFF0000", "fillRect 5 6 1 20",
                            "fill FF000000", "fillRect 5 6 1 1"}));
  SECTION("the corner square only when its colour differs from the left side's") {
    op.cornerColor = kRed;
    Calls calls = paint(op);
    CHECK(calls.back() == "fillRect 5 6 1 20");
  }
  SECTION("a side of style 0 has no band: 0x01000101 leaves out the bottom") {
    op.borderStyles = 0x01000101;
    CHECK((paint(op) == Calls{"fill FFC0C0C0", "fillRect 5 6 100 20", "fill FF000000", "fillRect 5 6 100 1",
                              "fillRect 104 6 1 20", "fill FFFF0000", "fillRect 5 6 1 20", "fill FF000000",
                              "fillRect 5 6 1 1"}));
  }
  SECTION("bands are opaque whatever the colours' alpha, wide ones cut to the box") {
    // Alpha 00 comes out as FF, and the width of 50 is cut to the box's height of 20. The first
    // two calls are the background, so the top band's are at 2 and 3.
    op.borderColors[0] = 0x00112233;
    op.borderWidths[0] = 50;
    Calls calls = paint(op);
    CHECK(calls[2] == "fill FF112233");
    CHECK(calls[3] == "fillRect 5 6 100 20");
  }
}

TEST_CASE("Corners are rounded only for styles 0, all 2 or all 3", "[gdi][box]") {
  K_borderRenderOp op = box();
  // A radius alone is not enough: with style 1 on each side the box stays a plain rectangle.
  op.radius = 4;
  CHECK((paint(op) == Calls{"fill FFC0C0C0", "pen FF000000 1", "rectangle 5 6 100 20"}));
  for (uint32_t styles : {0u, 0x02020202u, 0x03030303u}) {
    op.borderStyles = styles;
    // One call does fill and border together; direction -1 goes with a box that has no gradient.
    CHECK((paint(op) == Calls{"rounded 5 6 100 20 r4 FFC0C0C0 d-1 FF000000 1"}));
  }
  // One side of another style is enough to lose the rounding, and more than one call shows it, as
  // a rounded box takes just one.
  op.borderStyles = 0x02020203;
  CHECK(paint(op).size() > 1);
}

TEST_CASE("Gradient kinds and their directions", "[gdi][box]") {
  struct Case {
    int32_t kind;
    glm::ivec2 size;
    std::string gradient;
  };
  // Kinds 2 and 3 darken the background by 1/8 and 1/16 across the longer side.
  const Case cases[] = {
      {0, {50, 200}, "gradient FFC0C0C0 FF123456 5 6 50 200 0"},
      {1, {50, 200}, "gradient FFC0C0C0 FF123456 5 6 50 200 1"},
      {2, {50, 200}, "gradient FFC0C0C0 FFA8A8A8 5 6 50 200 0"},
      {2, {200, 50}, "gradient FFC0C0C0 FFA8A8A8 5 6 200 50 1"},
      {3, {200, 50}, "gradient FFC0C0C0 FFB4B4B4 5 6 200 50 1"},
      {4, {200, 50}, "gradient FFC0C0C0 FFA8A8A8 5 6 200 50 0"},
      {5, {50, 200}, "gradient FFC0C0C0 FFA8A8A8 5 6 50 200 1"},
  };
  // The darkened colours, worked out: C0 is 192; less 1/8 it is 168, A8, and less 1/16 it is 180,
  // B4. Kinds 2 and 3 take direction 0 for a tall box and 1 for a wide one, while 4 and 5 keep 0
  // and 1 whatever the shape.
  for (const Case& c : cases) {
    K_borderRenderOp op = box();
    op.fillType = c.kind;
    // Shows up for kinds 0 and 1 alone; the other kinds compute their second colour from the
    // background.
    op.secondColor = 0xFF123456;
    op.size = c.size;
    INFO("kind " << c.kind);
    CHECK(paint(op).front() == c.gradient);
  }
  K_borderRenderOp op = box();
  // A kind outside 0 to 5 falls to a fill of colour 0, not to the box's grey.
  op.fillType = 9;
  CHECK(paint(op).front() == "fill 00000000");
}

TEST_CASE("A box reaching outside the clip is clipped; a background image is drawn over the fill", "[gdi][box]") {
  K_borderRenderOp op = box();
  op.clipPosition = {0, 0};
  // The box reaches to 5 + 100 = 105, past the clip's right edge at 50, so the whole painting is
  // put between clip and unclip.
  op.clipSize = {50, 50};
  Calls calls = paint(op);
  CHECK(calls.front() == "clip 0 0 50 50");
  CHECK(calls.back() == "unclip");

  K_canvasApi canvas;
  op = box();
  op.canvas = &canvas;
  K_win32BoxImage image;
  image.ready = true;
  // Relative to the box: 5 + 1 = 6 and 6 + 1 = 7. At 98 x 18 the image stays inside the box and
  // needs no clip of its own.
  image.position = {1, 1};
  image.size = {98, 18};
  calls = paint(op, true, image);
  CHECK(calls[0] == "fill FFC0C0C0");
  CHECK(calls[1] == "fillRect 5 6 100 20");
  CHECK(calls[2] == "image 6 7 0 0");
  SECTION("an image that covers the box leaves the fill out") {
    image.coversBox = true;
    CHECK(paint(op, true, image)[0] == "image 6 7 0 0");
  }
  SECTION("an image larger than the box is clipped to it") {
    // The image now spans 5 - 10 = -5 to 195, while the box spans 5 to 105. The clip is the box
    // itself and encloses just the image call.
    image.position = {-10, 0};
    image.size = {200, 20};
    calls = paint(op, true, image);
    CHECK(calls[2] == "clip 5 6 100 20");
    CHECK(calls[3] == "image -5 6 0 0");
    CHECK(calls[4] == "unclip");
  }
  SECTION("another canvas paints itself") {
    // With the image flag false the image record is ignored: the canvas is called at the box's own
    // corner, with no fill before it.
    calls = paint(op, false, image);
    CHECK(calls[0] == "canvas 5 6 0 0");
  }
}

TEST_CASE("Inner borders lie just inside the outer ones", "[gdi][box]") {
  K_borderRenderOp op = box();
  for (int i = 0; i < 4; ++i) {
    op.innerBorderWidths[i] = 2;
    // Alpha 0 again, painted as FF like the outer bands.
    op.innerBorderColors[i] = 0x0000FF00;
  }
  Calls calls = paint(op);
  // Inside the border of 1 lies a box of 98 x 18 at (6, 7). Its right band starts at 6 + 98 - 2 =
  // 102 and its bottom one at 7 + 18 - 2 = 23.
  CHECK((calls == Calls{"fill FFC0C0C0", "pen FF000000 1", "rectangle 5 6 100 20", "fill FF00FF00", "fillRect 6 7 98 2",
                        "fillRect 102 7 2 18", "fillRect 6 23 98 2", "fillRect 6 7 2 18"}));
}
