// Points from values, coordinate texts in metres, and frame counts split
// into timecode fields (see vey_show_functions.h).
#include "app/show/vey_show_functions.h"

#include <cmath>
#include <string>

#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace Vey_showFunctions {

int pointFromVal(U_dvec3* out, const U_val& value) {
  if (!value.isArray() || value.getArrayZ()->isString() || value.length() != 3) return 1;
  double xyz[3];
  for (uint32_t i = 0; i < 3; ++i) {
    U_val element = value[U_val(int(i))];
    if (!element.isNumber()) return 1;
    xyz[i] = element.doublePermissiveZ();
  }
  *out = {xyz[0], xyz[1], xyz[2]};
  return Ok;
}

U_dvec3 newPointFromVal(const U_val& value) {
  U_dvec3 point;
  if (pointFromVal(&point, value) != Ok) point = U_dvec3::zero();
  return point;
}

namespace {

// The text without surrounding brackets and with each number's "m" unit
// dropped, so that the number reader sees bare numbers.
std::u16string withoutBracketsAndUnits(const char16_t* text) {
  std::u16string s(text);
  size_t first = s.find_first_not_of(u" \t");
  size_t last = s.find_last_not_of(u" \t");
  if (first != std::u16string::npos && s[first] == u'[' && last > first && s[last] == u']')
    s = s.substr(first + 1, last - first - 1);
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    bool afterDigit = i > 0 && ((s[i - 1] >= u'0' && s[i - 1] <= u'9') || s[i - 1] == u'.');
    bool endsWord = i + 1 == s.size() || s[i + 1] == u' ' || s[i + 1] == u'\t';
    if ((s[i] == u'm' || s[i] == u'M') && afterDigit && endsWord) continue;
    out.push_back(s[i]);
  }
  return out;
}

}  // namespace

U_val readStandardCoordinatesMeters(const U_val& text, const U_val& mode) {
  U_dvec3 point;
  if (pointFromVal(&point, text) == Ok) return text;
  const char16_t* wcs = text.getWcsPermissive();
  if (!wcs || U_string::isAllWhitespace(wcs)) return U_val();
  std::u16string bare = withoutBracketsAndUnits(wcs);
  double x = 0, y = 0, z = 0;
  if (K_string::readTripleDoubleCommaPermissive(&x, &y, &z, bare.c_str()) != Ok)
    return mode.isSymbol() && mode.getSymbolZ() == S::kw_errorIfInvalid.get() ? U_val(S::error.get()) : U_val();
  return U_val::newArray({U_val(x), U_val(y), U_val(z)});
}

int framesToSmpte(uint32_t* h, uint32_t* m, uint32_t* s, uint32_t* f, int timeBase, int64_t frames) {
  if (timeBase != 1) return 1;
  constexpr int64_t kFps = 30;
  if (frames < 0) frames = 0;
  int64_t seconds = frames / kFps;
  *f = uint32_t(frames % kFps);
  *s = uint32_t(seconds % 60);
  *m = uint32_t(seconds / 60 % 60);
  *h = uint32_t(seconds / 3600);
  return Ok;
}

int msToTimeUnitCount(int64_t* out, int32_t ms, int unit) {
  if (unit != 1) return 1;
  *out = K_string::framesFromMs30(ms);
  return Ok;
}

uint32_t scaleArgbRgb(uint32_t argb, double factor) {
  uint32_t out = argb & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    double scaled = std::round(double((argb >> shift) & 0xFF) * factor);
    scaled = scaled < 0 ? 0 : scaled > 255 ? 255 : scaled;
    out |= uint32_t(scaled) << shift;
  }
  return out;
}

}  // namespace Vey_showFunctions
