// Points from values, coordinate texts in metres, and frame counts split
// into timecode fields (see vey_show_functions.h).
#include "app/show/vey_show_functions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/addressing/vey_show_arithmetic.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_symbols.h"

namespace Vey_showFunctions {

namespace {

// The text without surrounding brackets and with each number's "m" unit
// dropped, so that the number reader sees bare numbers.
std::u16string withoutBracketsAndUnits(const char16_t* text) {
  std::u16string s(text);
  size_t first = s.find_first_not_of(u" \t");
  size_t last = s.find_last_not_of(u" \t");
  // Brackets go only as a pair: the first non-blank character must be '[' and a later one, the
  // last non-blank, must be ']'. A lone "[" fails last > first, and a blank text has no first
  // character at all; both are left as they are.
  if (first != std::u16string::npos && s[first] == u'[' && last > first && s[last] == u']')
    s = s.substr(first + 1, last - first - 1);
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both tests look at the input s, not at out, so an "m" already dropped cannot affect the next
    // one. "[1m 2.5m 3]" becomes "1 2.5 3", while "5 m" and "5mm" keep their letters, which stand
    // after a space or beside another letter.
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
  if (Vey_functions::pointFromVal(&point, text) == Ok) return text;
  const char16_t* wcs = text.getWcsPermissive();
  // Blank text is settled before the mode is looked at, so it gives undefined even under
  // :errorIfInvalid.
  if (!wcs || U_string::isAllWhitespace(wcs)) return U_val();
  std::u16string bare = withoutBracketsAndUnits(wcs);
  double x = 0, y = 0, z = 0;
  if (K_string::readTripleDoubleCommaPermissive(&x, &y, &z, bare.c_str()) != Ok)
    return mode.isSymbol() && mode.getSymbolZ() == S::kw_errorIfInvalid.get() ? U_val(S::error.get()) : U_val();
  return U_val::newArray({U_val(x), U_val(y), U_val(z)});
}

namespace {

// Frames per second of the SMPTE time bases 1, 3 and 4; 0 for the others.
int64_t wholeFps(int timeBase) { return timeBase == 1 ? 30 : timeBase == 3 ? 25 : timeBase == 4 ? 24 : 0; }

// Drop-frame numbering: 17982 frames in ten minutes, the first minute 1800
// frames, each of the nine others 1798 beginning at frame number 2.
constexpr int64_t kDropFramesPerHour = 107892;
// 1800 + 9 * 1798 = 17982, and six such blocks make the 107892 of an hour. The three constants
// depend on each other and must change together.
constexpr int64_t kDropFramesPerTenMinutes = 17982;
constexpr int64_t kDropFramesPerMinute = 1798;

}  // namespace

// Bases 1, 3 and 4 are split here by plain division, while base 2 goes to the drop-frame splitter.
// Hours are not wrapped at 24.
int framesToSmpte(uint32_t* h, uint32_t* m, uint32_t* s, uint32_t* f, int timeBase, int64_t frames) {
  if (frames < 0) frames = 0;
  if (timeBase == 2) {
    uint64_t hours = 0;
    U_string::splitDropFrameTimecode(frames, &hours, m, s, f);
    *h = uint32_t(hours);
    return Ok;
  }
  const int64_t fps = wholeFps(timeBase);
  // This must come before the division below, and before any output is written.
  if (fps == 0) return 1;
  // At base 3 (25 per second) 93784 frames are 3751 seconds and 9 frames, which gives 1 h, 2 min,
  // 31 s, frame 9.
  int64_t seconds = frames / fps;
  *f = uint32_t(frames % fps);
  *s = uint32_t(seconds % 60);
  *m = uint32_t(seconds / 60 % 60);
  *h = uint32_t(seconds / 3600);
  return Ok;
}

int smpteToFrames(int64_t* out, uint32_t h, uint32_t m, uint32_t s, uint32_t f, int timeBase, bool strict) {
  if (timeBase != 2) {
    const int64_t fps = wholeFps(timeBase);
    if (fps == 0) return 1;
    *out = K_string::framesFromHmsf(h, m, s, f, uint32_t(fps));
    return Ok;
  }
  // Whole hours and whole ten-minute blocks have fixed lengths, so only the minute within its
  // block (r) needs a case of its own. Minute 11 is one block and r = 1.
  int64_t count = int64_t(h) * kDropFramesPerHour + int64_t(m / 10) * kDropFramesPerTenMinutes;
  const int64_t r = m % 10;
  if (r == 0) {
    // The first minute of a block drops nothing, so its frames count straight from 0.
    count += int64_t(s) * 30 + f;
  } else if (s >= 1) {
    // The r minutes before this one hold r * 1798 + 2 frames, as the first has 1800. Numbering in
    // this minute starts at 2, which takes the same 2 off again, so neither appears in the sum.
    count += r * kDropFramesPerMinute + int64_t(s) * 30 + f;
  } else {
    // The second 0 of a dropped minute has no frames 0 and 1.
    if (f < 2 && strict) return 1;
    // Minute 1, second 0, frame 2 gives 1798 + 2 = 1800, directly after 1799 for minute 0, second
    // 59, frame 29. Without strict, frames 0 and 1 land on that same 1800.
    count += r * kDropFramesPerMinute + (f < 2 ? 2 : f);
  }
  *out = count;
  return Ok;
}

int smpteToMs(int64_t* out, uint32_t h, uint32_t m, uint32_t s, uint32_t f, int timeBase, bool strict) {
  int64_t frames = 0;
  // The limit keeps the narrowing to int32_t below exact. The time base can then serve as the unit
  // code, because smpteToFrames has already refused everything but 1 to 4.
  if (smpteToFrames(&frames, h, m, s, f, timeBase, strict) != Ok || frames > INT32_MAX) return 1;
  return timeUnitCountToMs(out, int32_t(frames), timeBase);
}

int msToSmpte(uint32_t* h, uint32_t* m, uint32_t* s, uint32_t* f, int timeBase, int32_t ms) {
  int64_t frames = 0;
  // The range check is needed because msToTimeUnitCount also accepts 5 to 7, which are units but
  // not time bases.
  if (timeBase < 1 || timeBase > 4 || msToTimeUnitCount(&frames, ms, timeBase) != Ok) return 1;
  return framesToSmpte(h, m, s, f, timeBase, frames);
}

int msToTimeUnitCount(int64_t* out, int32_t ms, int unit) {
  switch (unit) {
    case TimeUnit30Fps: *out = K_string::framesFromMs30(ms); return Ok;
    case TimeUnit2997Fps: *out = K_string::framesFromMs2997(ms); return Ok;
    case TimeUnit25Fps: *out = K_string::framesFromMs25(ms); return Ok;
    case TimeUnit24Fps: *out = K_string::framesFromMs24(ms); return Ok;
    case TimeUnitTenths: *out = K_string::tenthsFromMs(ms); return Ok;
    case TimeUnitHundredths: *out = K_string::hundredthsFromMs(ms); return Ok;
    case TimeUnitMs: *out = ms; return Ok;
    default: return 1;
  }
}

// The result is 64 bits wide because a large count of a coarse unit exceeds 32 bits: 2,147,483,647
// tenths are 214,748,364,700 ms.
int timeUnitCountToMs(int64_t* out, int32_t count, int unit) {
  switch (unit) {
    case TimeUnit30Fps: *out = K_string::msFromFrames30Wide(count); return Ok;
    case TimeUnit2997Fps: *out = K_string::msFromFrames2997Wide(count); return Ok;
    case TimeUnit25Fps: *out = K_string::msFromFrames25Wide(count); return Ok;
    case TimeUnit24Fps: *out = K_string::msFromFrames24Wide(count); return Ok;
    case TimeUnitTenths: *out = K_string::msFromTenths(count); return Ok;
    case TimeUnitHundredths: *out = K_string::msFromHundredths(count); return Ok;
    case TimeUnitMs: *out = count; return Ok;
    default: return 1;
  }
}

int64_t roundMsToTimeUnit(int64_t ms, int unit) {
  // Milliseconds return before the clamp, so negative and very large times pass unchanged for this
  // unit only.
  if (unit == TimeUnitMs) return ms;
  // For example, 1234 ms in tenths becomes 12 units and comes back as 1200. Negative times are
  // rounded as 0.
  const int32_t within = int32_t(std::clamp<int64_t>(ms, 0, INT32_MAX));
  int64_t count = 0, out = 0;
  if (msToTimeUnitCount(&count, within, unit) != Ok) return 0;
  if (timeUnitCountToMs(&out, int32_t(std::min<int64_t>(count, INT32_MAX)), unit) != Ok) return 0;
  return out;
}

int timeUnitCodeFromResolution(double resolution) {
  if (resolution == 1000) return TimeUnitMs;
  if (resolution == 30) return TimeUnit30Fps;
  // Only the double nearest to 29.97 matches; a rate computed as 30000 / 1001 gives TimeUnitNone.
  if (resolution == 29.97) return TimeUnit2997Fps;
  if (resolution == 25) return TimeUnit25Fps;
  if (resolution == 24) return TimeUnit24Fps;
  if (resolution == 10) return TimeUnitTenths;
  if (resolution == 100) return TimeUnitHundredths;
  return TimeUnitNone;
}

uint32_t scaleArgbRgb(uint32_t argb, double factor) {
  uint32_t out = argb & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    // With factor 1.5, 0x80C86400 becomes 0x80FF9600: 200 gives 300 and is cut to 255, 100 gives
    // 150, and 0 stays 0.
    double scaled = std::round(double((argb >> shift) & 0xFF) * factor);
    // The limits must be applied while the value is still a double, since converting a negative or
    // oversized double to uint32_t is undefined.
    scaled = scaled < 0 ? 0 : scaled > 255 ? 255 : scaled;
    out |= uint32_t(scaled) << shift;
  }
  return out;
}

}  // namespace Vey_showFunctions
