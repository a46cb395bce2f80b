// Colour values: building them from bytes and greys, and reading the
// hexadecimal colour texts of style sheets.
#include <catch.hpp>

#include <cmath>
#include <limits>

#include "k/pixmap/k_argb.h"

TEST_CASE("Hexadecimal colour texts", "[pixmap][colour]") {
  struct Case {
    const char16_t* text;
    int status;
    uint32_t argb, rgb;
  };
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
  CHECK(makeArgb(256 + 1, -1, 0, 255) == 0xff01ff00u);
  CHECK(argbAlpha(0x80123456u) == 0x80u);
  CHECK(argbAlpha(0x00ffffffu) == 0u);
}
