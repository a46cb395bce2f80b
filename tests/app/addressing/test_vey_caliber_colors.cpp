// Caliber classes at their bounds, the class colours, palette, hexadecimal
// palette texts, rack icons and text colours.
#include <catch.hpp>

#include <cmath>
#include <string>

#include "app/addressing/vey_caliber_colors.h"
#include "test_support.h"

using namespace Vey_functions;

TEST_CASE("caliber classes and their bounds", "[addressing][calibers]") {
  struct Case {
    double meters;
    int expected;
  };
  // Each bound belongs to the class above it: 0.049 is already class 1. 0.189999998 lies between
  // 0.19 in single precision (about 0.1899999976) and 0.19 in double, and must count as class 8.
  // Negative sizes and NAN fall into class 0, and class 9 has no upper end.
  const Case cases[] = {
      {0.0489, 0}, {0.049, 1}, {0.0569, 1}, {0.057, 2},      {0.07, 3},        {0.09, 4},
      {0.115, 5},  {0.14, 6},  {0.16, 7},   {0.18999999, 7}, {0.189999998, 8}, {0.19, 8},
      {0.2159, 8}, {0.216, 9}, {5.0, 9},    {-1, 0},         {NAN, 0},
  };
  for (const Case& c : cases) {
    INFO(c.meters);
    CHECK(caliberClassIndex(c.meters) == c.expected);
  }
}

TEST_CASE("class colours and palette", "[addressing][calibers]") {
  uint32_t fill = 1, outline = 2, light = 3;
  // 0.075 lies between the bounds 0.07 and 0.09, so these are the colours of class 3.
  REQUIRE(caliberClassColors(0.075, &fill, &outline, &light) == 0);
  CHECK(fill == 0xfff6f5c0);
  // The outline has a zero top byte, while fill and light carry ff there.
  CHECK(outline == 0xc6c384);
  CHECK(light == 0xfffbfae0);
  REQUIRE(caliberClassColorsByIndex(9, &fill, &outline, &light) == 0);
  CHECK(fill == 0xffd3dae3);
  CHECK(outline == 0xaeb8c6);
  CHECK(light == 0xffe9edf1);
  // A known value in all three shows that a refused index writes nothing. This lookup accepts 0 to
  // 9 only; the report colours below wrap instead.
  fill = outline = light = 7;
  CHECK(caliberClassColorsByIndex(10, &fill, &outline, &light) == 1);
  CHECK(caliberClassColorsByIndex(-1, &fill, &outline, &light) == 1);
  CHECK((fill == 7 && outline == 7 && light == 7));

  // The call gets no length, so the array must have room for the four slots.
  uint32_t palette[4] = {};
  REQUIRE(caliberClassReportColors(5, palette) == 0);
  CHECK(palette[0] == 0x563311);
  CHECK(palette[3] == 0xffc389);
  REQUIRE(caliberClassReportColors(10, palette) == 0);  // modulo 10
  CHECK(palette[0] == 0x222946);
  CHECK(palette[3] == 0xb7c4fb);
}

TEST_CASE("palette colours as hexadecimal text", "[addressing][calibers]") {
  char16_t buffer[8] = u"xxxxxxx";
  REQUIRE(caliberClassReportColorHex(buffer, 8, 0, 3) == 0);
  CHECK(u8(buffer) == "B7C4FB");
  // Seven units are the least that fit: six digits and the terminator.
  REQUIRE(caliberClassReportColorHex(buffer, 7, 13, 0) == 0);  // class 3, slot 0
  CHECK(u8(buffer) == "4D460A");
  REQUIRE(caliberClassReportColorHex(buffer, 7, 1, 9) == 0);  // any other slot is 3
  CHECK(u8(buffer) == "FEAAB0");
  // With six units the terminator has no room. The call returns 1 and the earlier text stays
  // whole, not cut short.
  CHECK(caliberClassReportColorHex(buffer, 6, 0, 3) == 1);
  CHECK(u8(buffer) == "FEAAB0");
}

TEST_CASE("rack icons by class", "[addressing][calibers]") {
  CHECK(u8(rackIconTexture(0)->name_) == "textures/rack_icon_blue.png");
  CHECK(u8(rackIconTexture(8)->name_) == "textures/rack_icon_beige.png");
  CHECK(u8(rackIconTexture(9)->name_) == "textures/rack_icon_gray.png");
  // Compares pointers: the index wraps modulo 10, and equal classes share one texture object.
  CHECK(rackIconTexture(10) == rackIconTexture(0));
  CHECK(rackIconTexture(12) == rackIconTexture(2));
}

TEST_CASE("text colours by a hash of the text", "[addressing][calibers]") {
  struct Case {
    const char16_t* text;
    uint32_t expected;
  };
  // "A" is 65 (low bits 1); "AB": 1 * 4 + 2 = 6; "ABC": 6 * 4 + 3 = 27 -> 7.
  const Case cases[] = {{u"", 0x324691}, {nullptr, 0x324691}, {u"A", 0x91321e}, {u"AB", 0x509132}, {u"ABC", 0x913291}};
  for (const Case& c : cases) {
    uint32_t color = 0;
    REQUIRE(colorForText(&color, c.text) == 0);
    CHECK(color == c.expected);
  }
  // Bits shifted out of 32 are lost: a long text still gives a colour of the list.
  std::u16string many(100, u'C');
  uint32_t color = 0;
  // The low bits of 'C' are 3, so each letter shifts in two set bits. After 16 letters all 32 bits
  // are set, and the other 84 change nothing.
  REQUIRE(colorForText(&color, many.c_str()) == 0);
  // 0xFFFFFFFF % 10 is 5.
  CHECK(color == 0x916e1e);
}
