// Fitting text into a measure, shared by every back end: a first estimate
// from the font's widest character, doubling while the prefix fits, a binary
// search once it does not, and with wrapping a break moved back to a word's
// start (a few code points at most) with the whitespace before it not drawn.
// Widths are compared with the ink end; code points count surrogate pairs
// once.
#include <cmath>

#include "k/dom/k_dom_renderer_api.h"
#include "u/text/u_char.h"

namespace {

bool isPair(const char16_t* text, int32_t at, int32_t count) {
  return at + 1 < count && U_char::isHighSurrogate(text[at]) && U_char::isLowSurrogate(text[at + 1]);
}

// The units of the first codePoints code points of the count units (fewer
// when the text ends), and how many code points that is.
int32_t unitsOfCodePoints(const char16_t* text, int32_t count, int64_t codePoints, int32_t* outCodePoints) {
  int32_t unit = 0, n = 0;
  while (n < codePoints && unit < count) {
    unit += isPair(text, unit, count) ? 2 : 1;
    ++n;
  }
  *outCodePoints = n;
  return unit;
}

// The start of the code point that ends just before the unit index.
int32_t previousCodePoint(const char16_t* text, int32_t at) {
  if (at >= 2 && U_char::isLowSurrogate(text[at - 1]) && U_char::isHighSurrogate(text[at - 2])) return at - 2;
  return at - 1;
}

}  // namespace

int K_domRendererApi::numCodePointsFittingInMeasure(double measure, bool wrap, U_symbol* font, const char16_t* text,
                                                    int32_t count, K_textFit* out) {
  if (!text || !out || count < 0) return 1;
  K_fontMetrics metrics;
  if (fontMetrics(font, &metrics) != Ok) return 1;
  int32_t total = 0;
  unitsOfCodePoints(text, count, INT64_MAX, &total);
  int64_t k = total;
  if (metrics.maxCharWidth != 0) {
    double estimate = std::floor(2 * measure / metrics.maxCharWidth);
    k = estimate < 0 ? 0 : estimate > total ? total : static_cast<int64_t>(estimate);
  }

  // Grow while the prefix fits.
  int32_t fitCodePoints = 0, lastUnits = -1;
  int32_t failCodePoints = -1;
  K_textMeasure m;
  while (true) {
    int32_t cps = 0;
    int32_t units = unitsOfCodePoints(text, count, k, &cps);
    if (textMeasurements(font, text, units, &m) != Ok) return 1;
    if (m.inkEnd > measure) {
      failCodePoints = cps;
      break;
    }
    if (units == count || units == lastUnits) {
      *out = K_textFit{cps, units, units, units, m};
      return Ok;
    }
    lastUnits = units;
    fitCodePoints = cps;
    k = 2 * k + 1;
  }

  // The largest prefix that fits, between the last fit and the first miss.
  int32_t lo = fitCodePoints, hi = failCodePoints;
  while (hi - lo > 1) {
    int32_t mid = lo + (hi - lo) / 2, cps = 0;
    int32_t units = unitsOfCodePoints(text, count, mid, &cps);
    K_textMeasure probe;
    if (textMeasurements(font, text, units, &probe) != Ok) return 1;
    (probe.inkEnd <= measure ? lo : hi) = mid;
  }
  int32_t codePoints = 0;
  int32_t t = unitsOfCodePoints(text, count, lo, &codePoints);
  K_textMeasure fit;
  if (t > 0 && textMeasurements(font, text, t, &fit) != Ok) return 1;

  if (!wrap || t < 1) {
    *out = K_textFit{codePoints, t, t, t, fit};
    return Ok;
  }
  int32_t breakAt = t;
  if (!U_char::isWhitespace(text[t - 1]) && t < count && !U_char::isWhitespace(text[t])) {
    int32_t maxSteps = std::min(10, codePoints / 2);
    int32_t at = t;
    for (int32_t step = 1; step <= maxSteps && at > 0; ++step) {
      at = previousCodePoint(text, at);
      if (at > 0 && U_char::isWhitespace(text[at - 1])) {
        breakAt = at;
        codePoints -= step;
        break;
      }
    }
  }
  int32_t drawn = breakAt;
  while (drawn > 0 && U_char::isWhitespace(text[drawn - 1])) {
    --drawn;
    --codePoints;
  }
  if (drawn != t) {
    fit = K_textMeasure();
    if (drawn > 0 && textMeasurements(font, text, drawn, &fit) != Ok) return 1;
  }
  int32_t consumed = breakAt;
  while (consumed < count && U_char::isWhitespace(text[consumed])) ++consumed;
  *out = K_textFit{codePoints, drawn, consumed, t, fit};
  return Ok;
}
