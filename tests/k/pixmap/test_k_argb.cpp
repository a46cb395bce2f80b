// Colour values: building them from bytes and greys, and reading the
// hexadecimal colour texts of style sheets.
#include <catch.hpp>

#include <cmath>
#include <limits>

#include "k/pixmap/k_argb.h"

// Pins the colour helpers to exact results: parsing texts, packing and splitting channels,
// blending, scaling and gradients, with colours laid out as 0xAARRGGBB. Table cases preset the
// output to a pattern, so a parser that writes before it fails is caught. Most arithmetic is
// compared as whole integers, so a change of rounding in a helper shows up here even when the
// colour looks the same.
TEST_CASE("Hexadecimal colour texts", "[pixmap][colour]") {
  struct Case {
    const char16_t* text;
    int status;
    uint32_t argb, rgb;
  };
  // Three digits are doubled, so f80 becomes ff 88 00. A space after the digits is accepted, one
  // before them is not. "-12" and "-12345" have the accepted lengths of three and six, so it is
  // the sign that gets them refused.
  const Case cases[] = {
      {u"f80", 0, 0xffff8800, 0x00ff8800},
      {u"ff8800", 0, 0xffff8800, 0x00ff8800},
      {u"a06", 0, 0xffaa0066, 0x00aa0066},
      {u"ABCDEF", 0, 0xffabcdef, 0x00abcdef},
      {u"000", 0, 0xff000000, 0},
      {u"0ff ", 0, 0xff00ffff, 0x0000ffff},
      {u"ff88", 1, 0, 0},
      {u"", 1, 0, 0},
      {u"12345", 1, 0, 0},
      {u"1234567", 1, 0, 0},
      {u"-12", 1, 0, 0},
      {u"-12345", 1, 0, 0},
      {u"xyz", 1, 0, 0},
      {u"12g", 1, 0, 0},
      {u" 123", 1, 0, 0},
      {u"12.3", 1, 0, 0},
  };
  for (const Case& c : cases) {
    INFO(c.status);
    uint32_t argb = 0x5a5a5a5a, rgb = 0x5a5a5a5a;
    CHECK(argbFromHexText(&argb, c.text) == c.status);
    CHECK(rgbFromHexText(&rgb, c.text) == c.status);
    CHECK(argb == (c.status ? 0x5a5a5a5au : c.argb));
    CHECK(rgb == (c.status ? 0x5a5a5a5au : c.rgb));
  }
  uint32_t untouched = 7;
  CHECK(argbFromHexText(&untouched, nullptr) == 1);
  CHECK(untouched == 7);
}

TEST_CASE("Greys of a unit number round halves up", "[pixmap][colour]") {
  struct Case {
    double v;
    uint32_t grey;
  };
  // 0.5 * 255 = 127.5 goes up to 128 (0x80), and 0.2 * 255 = 51 is 0x33. Values outside 0 to 1 are
  // clamped, and NaN gives black.
  const Case cases[] = {{0, 0x000000},
                        {0.5, 0x808080},
                        {1, 0xffffff},
                        {0.2, 0x333333},
                        {-3, 0},
                        {7, 0xffffff},
                        {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    INFO(c.v);
    CHECK(grayRgbFromUnit(c.v) == c.grey);
    CHECK(grayArgbFromUnit(c.v) == (0xff000000u | c.grey));
  }
}

TEST_CASE("Colours from bytes", "[pixmap][colour]") {
  CHECK(makeArgb(1, 2, 3, 4) == 0x04010203u);
  // Channels keep their low eight bits and are not clamped: 257 becomes 01 and -1 becomes ff.
  CHECK(makeArgb(256 + 1, -1, 0, 255) == 0xff01ff00u);
  CHECK(argbAlpha(0x80123456u) == 0x80u);
  CHECK(argbAlpha(0x00ffffffu) == 0u);
}

TEST_CASE("Colour channels and arithmetic", "[pixmap][colour]") {
  CHECK(makeRgb(1, 2, 3) == 0x00010203u);
  CHECK(makeArgb(257, -1, 2, 511) == 0xFF01FF02u);
  CHECK(argbRed(0x12345678u) == 0x34u);
  CHECK(argbGreen(0x12345678u) == 0x56u);
  CHECK(argbBlue(0x12345678u) == 0x78u);
  CHECK(argbRgbPart(0x12345678u) == 0x00345678u);
  CHECK(opaqueArgb(0x00345678u) == 0xFF345678u);
  CHECK(argbWithAlpha(0x12345678u, 0x9A) == 0x9A345678u);
  CHECK(argbMaxChannel(0xFF102030u) == 0x30u);
  // Source alpha 0 leaves the destination, 255 gives (255 src + dst) >> 8.
  CHECK(blendArgbOver(0x00FFFFFFu, 0x80102030u) == 0x80102030u);
  // Red is (65025 + 32) >> 8 = 254, green (32640 + 64) >> 8 = 127 and blue 96 >> 8 = 0, so even an
  // opaque source lands just below its own value. The alpha is the destination's.
  CHECK(blendArgbOver(0xFFFF8000u, 0x40204060u) ==
        (0x40000000u | ((255u * 255 + 0x20) >> 8) << 16 | ((255u * 0x80 + 0x40) >> 8) << 8 | ((0x60u) >> 8)));
  // The weight counts in 256ths: 255 * 128 >> 8 = 127 (0x7F), and only 256 gives the first
  // colour's channels in full. The alpha comes from the second colour.
  CHECK(mixArgb(0xFFFFFFFFu, 0x11000000u, 128) == 0x117F7F7Fu);
  CHECK(mixArgb(0xFF204060u, 0x00000000u, 256) == 0x00204060u);
  CHECK(addArgbSaturated(0xFFF01020u, 0x22203040u) == 0x22FF4060u);
  // Half of 0xFF adds 0x80 here, giving 0x81 on top of 0x01, where mixArgb made 0x7F of the same
  // half.
  CHECK(addArgbScaled(0xFFFF8000u, 0x33010203u, 128) == 0x33814203u);
  // Halves go up, so 0x01 * 0.5 stays 0x01, and products above 255 stop at 0xFF. The alpha is not
  // scaled.
  CHECK(scaleArgbRgb(0x80FF8001u, 0.5) == 0x80804001u);
  CHECK(scaleArgbRgb(0x80FF8001u, 3.0) == 0x80FFFF03u);
  CHECK(argbScaledBy(0x80FF8040u, 128) == 0x80804020u);
  CHECK(rgbScaledBy(0x80FF8040u, 128) == 0x00804020u);
  glm::vec4 f = argbToFloat4(0x80FF0033u);
  CHECK(f.r == 1.0f);
  CHECK(f.g == 0.0f);
  CHECK(f.b == Approx(0.2f));
  CHECK(f.a == Approx(128.0f / 255.0f));
  CHECK(argbFromFloats(1, 0.5, 0, 1) == 0xFFFF8000u);
  // Inputs are clamped to 0 to 1 and NaN counts as 0; the fourth argument is the alpha, 0.2 * 255
  // = 0x33.
  CHECK(argbFromFloats(2, -1, std::nan(""), 0.2) == 0x33FF0000u);
}

TEST_CASE("Hexadecimal colours with alpha", "[pixmap][colour]") {
  struct Case {
    const char16_t* text;
    int status;
    uint32_t argb;
  };
  // The alpha digits come first: 8f80 is 88 FF 88 00. Three and six digits, which argbFromHexText
  // takes, are refused here.
  const Case cases[] = {
      {u"8f80", 0, 0x88FF8800u},
      {u"80ff8800", 0, 0x80FF8800u},
      {u"FFFFFFFF", 0, 0xFFFFFFFFu},
      {u"f80", 1, 0},
      {u"ff8800", 1, 0},
      {u"123456789", 1, 0},
      {u"-8f80", 1, 0},
      {u"8f8x", 1, 0},
  };
  for (const Case& c : cases) {
    INFO(c.status);
    uint32_t argb = 0x5a5a5a5a;
    CHECK(argbFromHexTextWithAlpha(&argb, c.text) == c.status);
    CHECK(argb == (c.status ? 0x5a5a5a5au : c.argb));
  }
  // "ff88" is no six- or three-digit colour and leaves the output.
  uint32_t out = 1;
  CHECK(argbFromHexText(&out, u"ff88") == 1);
  CHECK(out == 1);
}

TEST_CASE("Colour gradients run from the first colour towards the second", "[pixmap][colour]") {
  uint32_t two[2] = {0, 0};
  fillArgbGradient(two, 2, 0x80102030u, 0xFFFFFFFFu);
  CHECK(two[0] == 0x80102030u);
  // The last pixel is mixed at weight 255 of 256, so the gradient stops just short of its second
  // colour. A single pixel gets the middle weight, 128.
  CHECK(two[1] == mixArgb(0xFFFFFFFFu, 0x80102030u, 255));
  CHECK(two[1] != 0xFFFFFFFFu);
  uint32_t one = 0;
  fillArgbGradient(&one, 1, 0xFF000000u, 0xFFFFFFFFu);
  CHECK(one == mixArgb(0xFFFFFFFFu, 0xFF000000u, 128));
  uint32_t five[5] = {};
  fillArgbGradient(five, 5, 0x00000000u, 0x00FF0000u);
  // The weight 255 * k / 4 is cut to an integer before it is multiplied: k = 1 gives 63, and 63 *
  // 255 >> 8 = 62.
  for (int k = 0; k < 5; ++k) CHECK(argbRed(five[k]) == uint32_t((255 * k / 4 * 255) >> 8));
  uint32_t untouched = 9;
  fillArgbGradient(&untouched, 0, 1, 2);
  CHECK(untouched == 9);
}
