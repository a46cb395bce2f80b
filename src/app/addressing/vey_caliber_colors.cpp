// Caliber classes, their colours and rack icons, and text colours.
#include "app/addressing/vey_caliber_colors.h"

#include <cmath>

#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

namespace Vey_functions {

namespace {

// clang-format off
// The lower bound of each class above 0, in metres. The bound of class 8 is
// 0.19 taken at single precision.
constexpr double kClassLowerBounds[kCaliberClassCount - 1] = {
    0.049, 0.057, 0.07, 0.09, 0.115, 0.14, 0.16, 0.1899999976158142, 0.216};

struct ClassColors {
  uint32_t fill, outline, light;
};
constexpr ClassColors kClassColors[kCaliberClassCount] = {
    {0xffc6d9f1, 0x9cbde4, 0xffe3ecf8},
    {0xfff1c6d1, 0xda99ab, 0xfff8e3e8},
    {0xffc6cdf1, 0x9ca8e4, 0xffe3e6f8},
    {0xfff6f5c0, 0xc6c384, 0xfffbfae0},
    {0xffc6f1ee, 0x99dad6, 0xffe3f8f7},
    {0xfff5d8c1, 0xe1b492, 0xfffaece0},
    {0xffc9f1c6, 0x9fda99, 0xffe4f8e3},
    {0xffdcc6f1, 0xb999da, 0xffeee3f8},
    {0xffe8dcce, 0xcebba6, 0xfff4eee7},
    {0xffd3dae3, 0xaeb8c6, 0xffe9edf1},
};

// Darkest first.
constexpr uint32_t kClassPalette[kCaliberClassCount][4] = {
    {0x222946, 0x313855, 0x626986, 0xb7c4fb},
    {0x4b1d20, 0x5a2c2f, 0x8b5d60, 0xfeaab0},
    {0x322d3b, 0x413c4a, 0x726d7b, 0xe9dffc},
    {0x4d460a, 0x5c5519, 0x837c14, 0xf5e825},
    {0x253f42, 0x344e51, 0x657f82, 0xbdeef3},
    {0x563311, 0x654220, 0x967351, 0xffc389},
    {0x444b1d, 0x535a2c, 0x848b5d, 0xf2feaa},
    {0x3f2931, 0x4e3840, 0x7f6971, 0xfed2e2},
    {0x363b2d, 0x454a3c, 0x767b6d, 0xf3fee1},
    {0x514836, 0x605745, 0x8c8371, 0xfcebcb},
};

constexpr const char16_t* kRackIcons[kCaliberClassCount] = {
    u"textures/rack_icon_blue.png",   u"textures/rack_icon_red.png",    u"textures/rack_icon_indigo.png",
    u"textures/rack_icon_yellow.png", u"textures/rack_icon_teal.png",   u"textures/rack_icon_orange.png",
    u"textures/rack_icon_green.png",  u"textures/rack_icon_purple.png", u"textures/rack_icon_beige.png",
    u"textures/rack_icon_gray.png",
};

constexpr uint32_t kTextColors[kCaliberClassCount] = {
    0x324691, 0x91321e, 0x911478, 0x919132, 0x329191, 0x916e1e, 0x509132, 0x913291, 0x91877d, 0x8c8c8c};
// clang-format on

int modulo10(int caliberClass) {
  return ((caliberClass % kCaliberClassCount) + kCaliberClassCount) % kCaliberClassCount;
}

}  // namespace

int caliberClassIndex(double caliberMeters) {
  if (std::isnan(caliberMeters)) return 0;
  int c = 0;
  while (c < kCaliberClassCount - 1 && caliberMeters >= kClassLowerBounds[c]) ++c;
  return c;
}

int caliberClassColors(double caliberMeters, uint32_t* fill, uint32_t* outline, uint32_t* light) {
  return caliberClassColorsByIndex(caliberClassIndex(caliberMeters), fill, outline, light);
}

int caliberClassColorsByIndex(int caliberClass, uint32_t* fill, uint32_t* outline, uint32_t* light) {
  if (caliberClass < 0 || caliberClass >= kCaliberClassCount) return 1;
  const ClassColors& c = kClassColors[caliberClass];
  *fill = c.fill;
  *outline = c.outline;
  *light = c.light;
  return 0;
}

int caliberClassReportColors(int caliberClass, uint32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = kClassPalette[modulo10(caliberClass)][i];
  return 0;
}

int caliberClassReportColorHex(char16_t* buffer, size_t capacity, int caliberClass, int slot) {
  if (!buffer || capacity < 7) return 1;
  int s = slot >= 0 && slot <= 2 ? slot : 3;
  return U_string::formatHex(buffer, capacity, kClassPalette[modulo10(caliberClass)][s], 6, 1);
}

U_symbol* rackIconTexture(int caliberClass) {
  // Interned once, on first use.
  static U_symbol* icons[kCaliberClassCount] = {};
  int c = modulo10(caliberClass);
  if (!icons[c]) icons[c] = U::internSymbol(kRackIcons[c]);
  return icons[c];
}

int colorForText(uint32_t* out, const char16_t* text) {
  uint32_t value = 0;
  for (const char16_t* p = text; p && *p; ++p) value = (value << 2) + (uint32_t(*p) & 3u);
  *out = kTextColors[value % kCaliberClassCount];
  return 0;
}

}  // namespace Vey_functions
