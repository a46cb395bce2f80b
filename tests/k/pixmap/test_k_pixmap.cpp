// Pixmaps: creation and the live count, views and the digest, the fills,
// lines and triangles, drawing one pixmap into another (modes, clipping,
// scaling), the alpha operations, and K_pixmap's built-in self-tests.
#include <catch.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"
#include "u/self_test_table.h"

namespace {

// The pixmap's rows as text: "#" for the colour, "." for 0, "?" otherwise.
std::vector<std::string> picture(const K_pixmap& p, uint32_t colour) {
  // Reads through pixelAt, so a view whose stride exceeds its width is pictured correctly. The "?"
  // makes a pixel of an unexpected value fail the comparison instead of passing as painted or
  // empty.
  std::vector<std::string> rows;
  for (int32_t y = 0; y < p.height_; ++y) {
    std::string row;
    for (int32_t x = 0; x < p.width_; ++x) {
      uint32_t v = *K_pixmap::pixelAt(p, x, y);
      row += v == colour ? '#' : v == 0 ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// A pixmap that frees itself.
struct Owned {
  // The record has to be freed by hand elsewhere in these tests; here the destructor does it, even
  // when a REQUIRE leaves the test early. Views made from p point into its buffer and must not
  // outlive the Owned.
  K_pixmap p;
  Owned(int32_t w, int32_t h) : p(K_pixmap::newPixmap(w, h)) {}
  ~Owned() { K_pixmap::freePixmap(&p); }
};

}  // namespace

TEST_CASE("Built-in self-tests of pixmaps", "[selfTests]") {
  // Each entry pairs a test's spelled-out name with its function, so a renamed function needs both
  // halves changed.
  static const SelfTestEntry kTests[] = {
      {u"K_pixmap::testShaFromPixmap()", &K_pixmap::testShaFromPixmap},
      {u"K_pixmap::testNewPixmapFromRawFile()", &K_pixmap::testNewPixmapFromRawFile},
      {u"K_pixmap::testConvertJpegToPixmapSimple()", &K_pixmap::testConvertJpegToPixmapSimple},
      {u"K_pixmap::testConvertPixmapToJpegChecksArguments()", &K_pixmap::testConvertPixmapToJpegChecksArguments},
      {u"K_pixmap::testConvertPixmapToJpegConvertsSimpleImage()",
       &K_pixmap::testConvertPixmapToJpegConvertsSimpleImage},
      {u"K_pixmap::testPixmapScaling()", &K_pixmap::testPixmapScaling},
      {u"K_pixmap::testPixmapJpegConversionsRoundtrip()", &K_pixmap::testPixmapJpegConversionsRoundtrip},
  };
  checkSelfTests(kTests);
}

TEST_CASE("Creating and freeing pixmaps keeps the live count", "[pixmap]") {
  // The counts below are compared with this value rather than with 0, so pixmaps alive elsewhere
  // don't matter.
  int32_t before = K_pixmap::liveCount();
  for (auto size :
       {std::pair{0, 5}, std::pair{5, -1}, std::pair{-3, -3}, std::pair{20000, 1}, std::pair{16384, 16385}}) {
    // A refused size is reported by an empty record, not by an error code. 20000 x 1 holds few
    // pixels and is still refused, so the length of a side is limited in itself.
    K_pixmap p = K_pixmap::newPixmap(size.first, size.second);
    CHECK(p.pixels_ == nullptr);
    CHECK(p.width_ == 0);
    CHECK(p.height_ == 0);
  }
  CHECK(K_pixmap::liveCount() == before);
  K_pixmap a = K_pixmap::newPixmap(3, 2);
  K_pixmap b = K_pixmap::newCopy(a);
  // A copy counts as a pixmap of its own and needs its own free. The peak is checked with >=
  // because earlier tests may have pushed it higher.
  CHECK(K_pixmap::liveCount() == before + 2);
  CHECK(K_pixmap::peakLiveCount() >= before + 2);
  CHECK(a.stride_ == 3);
  CHECK(std::vector<uint32_t>(a.pixels_, a.pixels_ + 6) == std::vector<uint32_t>(6, 0));
  K_pixmap::freePixmap(&a);
  K_pixmap::freePixmap(&a);  // an empty record frees nothing
  K_pixmap::freePixmap(&b);
  CHECK(a.pixels_ == nullptr);
  CHECK(K_pixmap::liveCount() == before);
}

TEST_CASE("Views clip to the pixmap and share its pixels", "[pixmap]") {
  Owned o(10, 6);
  struct Case {
    int32_t x, y, w, h;
    int32_t ex, ey, ew, eh;
  };
  // Clipping cuts the part outside and keeps the rest in place: x = -2 with width 5 covers -2 to
  // 2, which leaves columns 0 to 2, width 3. A rectangle that merely touches an edge, such as x =
  // 10 in a width of 10, gives an empty view.
  const Case cases[] = {
      {2, 1, 3, 2, 2, 1, 3, 2},  {-2, -1, 5, 4, 0, 0, 3, 3}, {8, 4, 5, 5, 8, 4, 2, 2},
      {10, 0, 1, 1, 0, 0, 0, 0}, {0, 6, 1, 1, 0, 0, 0, 0},   {-5, 0, 5, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    INFO(c.x << "," << c.y << " " << c.w << "x" << c.h);
    K_pixmap v = K_pixmap::clippedView(o.p, c.x, c.y, c.w, c.h);
    CHECK(v.width_ == c.ew);
    CHECK(v.height_ == c.eh);
    // The stride stays that of the parent, even for an empty view, since rows of a view are still
    // 10 pixels apart in memory.
    CHECK(v.stride_ == 10);
    if (c.ew) CHECK(v.pixels_ == o.p.pixels_ + c.ey * 10 + c.ex);
    else CHECK(v.pixels_ == nullptr);
  }
  // Row 2, column 3 is 2 x 10 + 3 = 23. Coordinates outside give the address of the first pixel
  // rather than null, so a mistaken coordinate in a test reads or writes pixel 0 without a crash.
  CHECK(K_pixmap::pixelAt(o.p, 3, 2) == o.p.pixels_ + 23);
  CHECK(K_pixmap::pixelAt(o.p, 10, 2) == o.p.pixels_);
  CHECK(K_pixmap::pixelAt(o.p, -1, 0) == o.p.pixels_);
}

TEST_CASE("The digest covers the size and the visible pixels only", "[pixmap]") {
  Owned a(100, 50), b(125, 50);
  // A SHA-1 digest is 20 bytes long, hence the fixed length.
  auto same = [](const K_sha1Digest& x, const K_sha1Digest& y) { return std::memcmp(x.words, y.words, 20) == 0; };
  CHECK_FALSE(same(K_pixmap::shaFromPixmap(a.p), K_pixmap::shaFromPixmap(b.p)));
  // Narrowing only the width leaves the stride at 125, so 25 pixels of each row lie outside the
  // view. They get a different colour next, which must not reach the digest.
  K_pixmap view = b.p;
  view.width_ = 100;
  K_pixmap::fill(K_pixmap::clippedView(b.p, 100, 0, 25, 50), 0x12345678u);
  CHECK(same(K_pixmap::shaFromPixmap(a.p), K_pixmap::shaFromPixmap(view)));
  *K_pixmap::pixelAt(a.p, 0, 0) = 7;
  CHECK_FALSE(same(K_pixmap::shaFromPixmap(a.p), K_pixmap::shaFromPixmap(view)));
  // Width and height as little-endian words, then nothing: 2 x 0 hashes 8 bytes.
  K_pixmap flat;
  flat.width_ = 2;
  flat.pixels_ = a.p.pixels_;
  flat.stride_ = 100;
  const uint8_t expected[8] = {2, 0, 0, 0, 0, 0, 0, 0};
  K_sha1Digest d;
  sha1OfBytes(expected, 8, &d);
  CHECK(same(K_pixmap::shaFromPixmap(flat), d));
  char16_t text[64];
  // The 20 bytes become 40 hex digits, and 64 units leave room for the terminator.
  CHECK(sha1DigestToWcs(text, 64, d) == 0);
  CHECK(std::u16string(text).size() == 40);
}

TEST_CASE("Fills and their modes", "[pixmap]") {
  Owned o(4, 2);
  K_pixmap::fill(o.p, 0x80102030u);
  K_pixmap::fillWithMode(o.p, 0xFF010101u, 2);
  // Mode 2 adds the colour channels and keeps the pixel's own alpha: 0x10 + 0x01 = 0x11, while
  // 0x80 stays although the colour brings 0xFF.
  CHECK(o.p.pixels_[7] == 0x80112131u);
  K_pixmap::fillWithMode(o.p, 0x00FFFFFFu, 1);
  // Mode 1 blends by the colour's alpha, here 0, so nothing changes. The unknown mode 9 below is
  // ignored as well.
  CHECK(o.p.pixels_[0] == 0x80112131u);
  K_pixmap::fillWithMode(o.p, 0x12345678u, 9);
  CHECK(o.p.pixels_[0] == 0x80112131u);
  K_pixmap::fillWithMode(o.p, 0x12345678u, 3);
  CHECK(o.p.pixels_[5] == 0x12345678u);

  Owned s(7, 1);
  // The last three arguments are width 2, offset 1 and period 3: columns 1 and 2 are painted,
  // column 3 is left, and the pattern repeats.
  K_pixmap::fillVerticalStripes(s.p, 1, 3, 2, 1, 3);
  CHECK((picture(s.p, 1) == std::vector<std::string>{".##.##."}));
  K_pixmap::fillVerticalStripes(s.p, 2, 3, 1, 0, 0);  // no period: nothing
  CHECK((picture(s.p, 1) == std::vector<std::string>{".##.##."}));

  Owned g(1, 3);
  K_pixmap::fillVerticalGradient(g.p, 0x80000000u, 0x00FFFFFFu);
  CHECK(g.p.pixels_[0] == 0x80000000u);
  CHECK(g.p.pixels_[1] == 0x807E7E7Eu);  // d = 127: (127 x 255) >> 8
  // In the last row d = 255 and (255 x 255) >> 8 = 254, so the channels end at 0xFE. The alpha is
  // that of the first colour all the way down, though the second has 0.
  CHECK(g.p.pixels_[2] == 0x80FEFEFEu);

  Owned f(1, 4);
  K_pixmap::fillFadeGradient(f.p, 0xFF808080u, 0, 1, 1);
  CHECK(f.p.pixels_[0] == 0xFF808080u);
  // Counted from the top, row 2 of 4 has faded by t = 2/4, so 0x80 falls to 0x40 while the alpha
  // stays 0xFF.
  CHECK(f.p.pixels_[2] == 0xFF404040u);
  K_pixmap::fillFadeGradient(f.p, 0xFF808080u, 0, 1, -1);
  // From the bottom: t = 3/4 - (3 - i)/4, so row 0 keeps the colour.
  CHECK(f.p.pixels_[0] == 0xFF808080u);
  // For i = 3 the formula gives t = 3/4, and a quarter of 0x80 is 0x20.
  CHECK(f.p.pixels_[3] == 0xFF202020u);

  Owned ph(16, 8);
  K_pixmap::fillPlaceholderPattern(ph.p);
  CHECK(*K_pixmap::pixelAt(ph.p, 0, 0) == 0xFFFFFF00u);
  CHECK(*K_pixmap::pixelAt(ph.p, 2, 1) == 0xFFFF0000u);
  CHECK(*K_pixmap::pixelAt(ph.p, 8, 2) == 0xFF000000u);
  CHECK(*K_pixmap::pixelAt(ph.p, 8, 4) == 0xFFFF0000u);
  CHECK(*K_pixmap::pixelAt(ph.p, 14, 4) == 0xFFFFFF00u);
}

TEST_CASE("Fills of a view touch only its pixels, each as its mode makes it", "[pixmap]") {
  // A view inside a larger pixmap (its rows a stride apart), on pixels that
  // differ, for each mode: every pixel of the view is the mode's result on
  // what was there, every pixel outside it is untouched.
  auto start = [](int32_t x, int32_t y) { return makeArgb(uint8_t(40 * x), uint8_t(200 - 25 * y), 0x90, 0x80); };
  // The expected result for one pixel, built from the single-pixel functions, against which the
  // fills over whole rows are compared. Mode 3 simply stores the colour.
  auto apply = [](uint32_t colour, uint32_t pixel, int mode) {
    return mode == 1 ? blendArgbOver(colour, pixel) : mode == 2 ? addArgbSaturated(colour, pixel) : colour;
  };
  // Stripes: width, offset and period, with offsets out of the period too.
  struct Stripes {
    int32_t width, offset, period;
  };
  // The offsets 5, -2 and 9 lie outside their periods of 4, 3 and 5 and must follow the same
  // formula as the ordinary ones.
  const Stripes stripes[] = {{1, 0, 3}, {2, 1, 3}, {3, 0, 6}, {1, 1, 6}, {2, 5, 4}, {1, -2, 3}, {4, 9, 5}};
  for (int mode : {1, 2, 3})
    for (const uint32_t colour : {0x80FF2010u, 0x00406080u, 0xFFFFFFFFu}) {
      // The round with s = -1 stands for the plain fill; the others index the stripes table.
      for (int s = -1; s < int(sizeof stripes / sizeof stripes[0]); ++s) {
        INFO("mode " << mode << ", colour " << colour << ", stripes " << s);
        Owned o(6, 5);
        for (int32_t y = 0; y < 5; ++y)
          for (int32_t x = 0; x < 6; ++x) *K_pixmap::pixelAt(o.p, x, y) = start(x, y);
        // The 4 x 3 view at (1, 1) leaves a border one pixel wide on all four sides of the 6 x 5
        // pixmap, so a row that starts too early or runs too far shows up.
        const K_pixmap view = K_pixmap::clippedView(o.p, 1, 1, 4, 3);
        if (s < 0) K_pixmap::fillWithMode(view, colour, mode);
        else K_pixmap::fillVerticalStripes(view, colour, mode, stripes[s].width, stripes[s].offset, stripes[s].period);
        for (int32_t y = 0; y < 5; ++y)
          for (int32_t x = 0; x < 6; ++x) {
            INFO("pixel " << x << ", " << y);
            const bool inView = x >= 1 && x < 5 && y >= 1 && y < 4;
            const int64_t vx = x - 1;
            // The remainder keeps the sign of its left side in C++, so a large offset can make it
            // negative, and a negative value is below the width and counts as painted. For width
            // 2, offset 5, period 4, column 0 gives (4 + 0 - 5) % 4 = -1: painted. Columns 1 and 2
            // give 0 and 1, also painted, and column 3 gives 2, left alone. Forcing the remainder
            // to be positive would change the expected picture.
            const bool painted =
                inView &&
                (s < 0 || (int64_t(stripes[s].period) + vx - stripes[s].offset) % stripes[s].period < stripes[s].width);
            CHECK(*K_pixmap::pixelAt(o.p, x, y) == (painted ? apply(colour, start(x, y), mode) : start(x, y)));
          }
      }
    }
}

TEST_CASE("Triangles", "[pixmap]") {
  Owned t(9, 5);
  // The rows shrink by two pixels at each side, 9, 5, 1, and then stop. The last argument 4 puts
  // the wide side on the top row; 0, used next, puts it on the bottom row.
  K_pixmap::fillCenteredTriangle(t.p, 1, 3, 4);
  CHECK((picture(t.p, 1) == std::vector<std::string>{"#########", "..#####..", "....#....", ".........", "........."}));
  Owned u(5, 3);
  K_pixmap::fillCenteredTriangle(u.p, 1, 3, 0);
  CHECK((picture(u.p, 1) == std::vector<std::string>{".....", "..#..", "#####"}));
  // Colour 2 is used so that a pixel drawn by mistake would appear as "?" in the picture.
  K_pixmap::fillCenteredTriangle(u.p, 2, 1, 0);  // mode 1 is no triangle mode
  CHECK((picture(u.p, 1) == std::vector<std::string>{".....", "..#..", "#####"}));
  Owned b(4, 4);
  K_pixmap::fillTriangleWideBottom(b.p, 1, 3, 2);
  CHECK((picture(b.p, 1) == std::vector<std::string>{"#...", "##..", "###.", "####"}));
  Owned w(4, 2);
  // Four columns over two rows lose two pixels per row. Here the right edge stays straight, while
  // the wide-bottom triangle above keeps its left edge.
  K_pixmap::fillTriangleWideTop(w.p, 1, 3, 1);
  CHECK((picture(w.p, 1) == std::vector<std::string>{"####", "..##"}));
}

TEST_CASE("Lines are clipped along their direction", "[pixmap]") {
  Owned o(1, 9);
  K_pixmap::drawVerticalLine(o.p, 1, 0, -3, 20, 3, 2);
  CHECK((picture(o.p, 1) == std::vector<std::string>{"#", ".", "#", ".", "#", ".", "#", ".", "#"}));
  K_pixmap::fill(o.p, 0);
  // The line covers rows 1 to 4, of which the second and the fourth are painted.
  K_pixmap::drawVerticalLine(o.p, 1, 0, 1, 4, 3, 3);
  CHECK((picture(o.p, 1) == std::vector<std::string>{".", ".", "#", ".", "#", ".", ".", ".", "."}));
  K_pixmap::fill(o.p, 0);
  // Columns -1 and 1 both lie outside a pixmap one pixel wide, so these two calls must leave it
  // empty.
  K_pixmap::drawVerticalLine(o.p, 1, -1, 0, 4, 3, 0);
  K_pixmap::drawVerticalLine(o.p, 1, 1, 0, 4, 3, 0);
  // The last argument is a length and not an end row: 5 from row 7 would reach row 11 and is cut
  // to rows 7 and 8.
  K_pixmap::setVerticalLine(o.p, 1, 0, 7, 5);
  CHECK((picture(o.p, 1) == std::vector<std::string>{".", ".", ".", ".", ".", ".", ".", "#", "#"}));
  Owned h(6, 2);
  // Starting at -2 with length 4 leaves columns 0 and 1: the clipped part uses up length instead
  // of shifting the line. Starting at column 6 or on row -1 draws nothing.
  K_pixmap::drawHorizontalLine(h.p, 1, -2, 0, 4, 3);
  K_pixmap::drawHorizontalLine(h.p, 1, 4, 1, 9, 3);
  K_pixmap::drawHorizontalLine(h.p, 1, 6, 1, 9, 3);
  K_pixmap::drawHorizontalLine(h.p, 1, 0, -1, 9, 3);
  CHECK((picture(h.p, 1) == std::vector<std::string>{"##....", "....##"}));
  // Mode 2 gives the pixel the colour's alpha.
  K_pixmap::drawHorizontalLine(h.p, 0x80010101u, 0, 0, 1, 2);
  // The pixel held 0x00000001, so blue becomes 2 and the alpha is taken from the colour. This
  // differs from fillWithMode, where mode 2 leaves the pixel's alpha alone.
  CHECK(h.p.pixels_[0] == 0x80010102u);
}

TEST_CASE("Drawing one pixmap into another", "[pixmap]") {
  Owned src(2, 2), dst(3, 3);
  src.p.pixels_[0] = 0xFF0000FFu;
  src.p.pixels_[1] = 0;
  src.p.pixels_[2] = 0x80FFFFFFu;
  src.p.pixels_[3] = 0x01020304u;
  K_pixmap::fill(dst.p, 0x40101010u);
  // At x = -1 only the source's right column lands in the target, in column 0. Mode 4 copies
  // without blending but skips zero pixels: the 0 leaves row 1 as it was, and 0x01020304 replaces
  // row 2.
  K_pixmap::drawTo(src.p, dst.p, -1, 1, 4);
  CHECK(*K_pixmap::pixelAt(dst.p, 0, 1) == 0x40101010u);  // the skipped column's zero pixel
  CHECK(*K_pixmap::pixelAt(dst.p, 0, 2) == 0x01020304u);
  K_pixmap::drawTo(src.p, dst.p, 1, 0, 1);
  CHECK(*K_pixmap::pixelAt(dst.p, 1, 0) == blendArgbOver(0xFF0000FFu, 0x40101010u));
  CHECK(*K_pixmap::pixelAt(dst.p, 2, 0) == 0x40101010u);
  K_pixmap::drawTo(src.p, dst.p, 1, 1, 2);
  // The arguments stand the other way round than for fillWithMode. The sum keeps the alpha of its
  // second argument, so here the source's alpha ends up in the target.
  CHECK(*K_pixmap::pixelAt(dst.p, 2, 2) == addArgbSaturated(0x40101010u, 0x01020304u));
  K_pixmap::drawTo(src.p, dst.p, 2, 2, 3);
  CHECK(*K_pixmap::pixelAt(dst.p, 2, 2) == 0xFF0000FFu);
  K_pixmap::drawTo(src.p, dst.p, 3, 3, 3);  // wholly outside: nothing
  K_pixmap::drawTo(src.p, dst.p, 0, 0, 5);  // no such mode: nothing
  CHECK(*K_pixmap::pixelAt(dst.p, 0, 0) == 0x40101010u);

  // With one pixel on each side, clipping and position play no part and only the arithmetic of the
  // modes is compared.
  Owned mask(1, 1), out(1, 1);
  struct Case {
    int mode;
    uint32_t amount, src, dst, expected;
  };
  // Mode 6 uses the amount as a colour and the source as its mask, and mode 7 blends the source
  // scaled by the amount. Modes 8 and 9 store a brightened source with its alpha kept: 0x20
  // becomes 0x80 with amount 2 in mode 8, and 0x20 + 0x10 = 0x30 with amount 1 in mode 9, both
  // stopping at 0xFF. Modes 10 and 11 keep the target's alpha: white at amount 128 adds (255 x
  // 128) >> 8 = 0x7F. Mode 12 draws nothing.
  const Case cases[] = {
      {6, 0xFF00FF00u, 0xFFFFFFFFu, 5, 0xFF00FF00u},
      {6, 0xFF00FF00u, 0, 5, 5},
      {7, 0, 0xFFFFFFFFu, 5, 5},
      {7, 128, 0xFFFF0000u, 0x10000000u, blendArgbOver(argbScaledBy(0xFFFF0000u, 128), 0x10000000u)},
      {8, 2, 0x80204080u, 0, 0x8080FFFFu},
      {9, 1, 0x80204080u, 0, 0x803060C0u},
      {9, 1, 0x80F00000u, 0, 0x80FF0000u},
      {10, 0, 0xFFFFFFFFu, 5, 5},
      {10, 128, 0xFFFFFFFFu, 0x00000000u, 0x007F7F7Fu},
      {11, 255, 0xFF808080u, 0x01808080u, 0x01FFFFFFu},
      {12, 255, 0xFF808080u, 5, 5},
  };
  for (const Case& c : cases) {
    INFO("mode " << c.mode);
    mask.p.pixels_[0] = c.src;
    out.p.pixels_[0] = c.dst;
    K_pixmap::drawFilteredTo(mask.p, out.p, 0, 0, c.amount, c.mode);
    CHECK(out.p.pixels_[0] == c.expected);
  }
}

TEST_CASE("The quarter-turned mask lands clockwise", "[pixmap]") {
  Owned src(3, 2), dst(4, 4);
  // The source, 3 wide and 2 high, turned into an area 2 wide and 3 high:
  //   #..        ##
  //   ##.   ->   #.
  //              ..
  src.p.pixels_[0] = 0xFFFFFFFFu;
  src.p.pixels_[3] = 0xFFFFFFFFu;
  src.p.pixels_[4] = 0xFFFFFFFFu;
  // A source pixel (x, y) lands at column 1 + (2 - 1 - y) and row x. So (0, 0) goes to column 2,
  // row 0, and (1, 1) goes to column 1, row 1.
  K_pixmap::drawFilteredRotatedTo(src.p, dst.p, 1, 0, 7);
  CHECK((picture(dst.p, 7) == std::vector<std::string>{".##.", ".#..", "....", "...."}));
  K_pixmap::fill(dst.p, 0);
  // One column further left than the target, the turned bottom row falls outside, and only the
  // source's top row remains visible in column 0.
  K_pixmap::drawFilteredRotatedTo(src.p, dst.p, -1, 0, 7);
  CHECK((picture(dst.p, 7) == std::vector<std::string>{"#...", "....", "....", "...."}));
}

TEST_CASE("Scaled drawing picks source pixels by runs", "[pixmap]") {
  CHECK(K_pixmap::testPixmapScaling() == 0);
  Owned src(3, 1), dst(8, 1);
  for (int i = 0; i < 3; ++i) src.p.pixels_[i] = uint32_t(i + 1);
  // The scale is 5/2, and source pixel i fills the columns from floor(i x 5/2) up to floor((i + 1)
  // x 5/2), that is with borders at 0, 2, 5 and 7.
  K_pixmap::drawScaledTo(src.p, dst.p, 0, 0, 5, 2);  // 7 pixels: runs 2, 3, 2
  CHECK((std::vector<uint32_t>(dst.p.pixels_, dst.p.pixels_ + 8) == std::vector<uint32_t>{1, 1, 2, 2, 2, 3, 3, 0}));
  K_pixmap::fill(dst.p, 0);
  // Clipping must not restart the runs: the first three of 1 1 2 2 2 3 3 are dropped, which leaves
  // 2 2 3 3.
  K_pixmap::drawScaledTo(src.p, dst.p, -3, 0, 5, 2);
  CHECK((std::vector<uint32_t>(dst.p.pixels_, dst.p.pixels_ + 8) == std::vector<uint32_t>{2, 2, 3, 3, 0, 0, 0, 0}));
  K_pixmap::fill(dst.p, 0);
  // A zero in either part of the scale, a start at the right edge and a start below the last row
  // must all leave the target empty.
  K_pixmap::drawScaledTo(src.p, dst.p, 0, 0, 0, 2);
  K_pixmap::drawScaledTo(src.p, dst.p, 0, 0, 2, 0);
  K_pixmap::drawScaledTo(src.p, dst.p, 8, 0, 2, 1);
  K_pixmap::drawScaledTo(src.p, dst.p, 0, 1, 2, 1);
  CHECK(std::vector<uint32_t>(dst.p.pixels_, dst.p.pixels_ + 8) == std::vector<uint32_t>(8, 0));
}

TEST_CASE("Alpha and brightness", "[pixmap]") {
  Owned a(2, 1), m(1, 1);
  a.p.pixels_[0] = 0x00804020u;
  a.p.pixels_[1] = 0xFF000000u;
  K_pixmap::toAlphaMask(a.p, 0x12FFFFFFu);
  // The new alpha comes from the old colour channels, 0x80 here, and the 0x12 of the given colour
  // is ignored. Opaque black below gets alpha 0, so the old alpha doesn't count.
  CHECK(a.p.pixels_[0] == 0x80FFFFFFu);
  CHECK(a.p.pixels_[1] == 0x00FFFFFFu);
  m.p.pixels_[0] = 0x00102030u;
  K_pixmap::takeAlphaFrom(m.p, a.p);
  // The mask pixel has alpha 0 and still yields 0x30, so it is the mask's colour that is read. The
  // factor 0.5 below halves that to 0x18.
  CHECK(a.p.pixels_[0] == 0x30FFFFFFu);
  CHECK(a.p.pixels_[1] == 0x00FFFFFFu);  // outside the overlap
  K_pixmap::takeScaledAlphaFrom(m.p, a.p, 0.5);
  CHECK(a.p.pixels_[0] == 0x18FFFFFFu);
  K_pixmap::setAlpha(0x77, a.p);
  CHECK(a.p.pixels_[1] == 0x77FFFFFFu);
  a.p.pixels_[0] = 0x00102030u;
  K_pixmap::setAlphaFromBrightness(a.p, 0x10);
  // The argument is added to the brightness: 0x30 + 0x10 = 0x40. With 0xF0 the sum for a white
  // pixel would pass 0xFF and is held there.
  CHECK(a.p.pixels_[0] == 0x40102030u);
  K_pixmap::setAlphaFromBrightness(a.p, 0xF0);
  CHECK(a.p.pixels_[1] == 0xFFFFFFFFu);
  a.p.pixels_[0] = 0x11804000u;
  a.p.pixels_[1] = 0x22000000u;
  K_pixmap::applyBrightnessPower(a.p, 2);
  // m = 128/255, k = m: the channels times 0.502, rounded half up.
  CHECK(a.p.pixels_[0] == 0x11402000u);
  // Black has m = 0 and nothing to scale, so it stays black, and its alpha is kept as for the
  // other pixel.
  CHECK(a.p.pixels_[1] == 0x22000000u);
}
