// SMPTE timecodes: a time as the label of its nearest frame plus the signed
// remainder in milliseconds, and such texts read back at each rate.
#include <cmath>

#include "k/text/k_time_text.h"
#include "u/text/u_char.h"
#include "u/text/u_short_text.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"

namespace K_string {

namespace {

constexpr char16_t kPlus = u'\uFF0B';   // FULLWIDTH PLUS SIGN
constexpr char16_t kMinus = u'\uFF0D';  // FULLWIDTH HYPHEN-MINUS
constexpr size_t kWorkUnits = 32;       // what a reader looks at, terminator included

// The two conversions must belong to the same rate, because formatSmpte measures the remainder
// with timeOf against the frame that frameOf chose. Only formatting calls them; readSmpte looks at
// fps alone and does its own arithmetic.
struct Rate {
  int32_t (*frameOf)(int32_t ms);
  int64_t (*timeOf)(int64_t frames);  // 64 bits: see formatSmpte
  uint32_t fps;                       // 0: 29.97 drop-frame
};

constexpr Rate kRate24 = {framesFromMs24, msFromFrames24Wide, 24};
constexpr Rate kRate25 = {framesFromMs25, msFromFrames25Wide, 25};
constexpr Rate kRate2997 = {framesFromMs2997, msFromFrames2997Wide, 0};
constexpr Rate kRate30 = {framesFromMs30, msFromFrames30Wide, 30};

void appendLabel(U_shortText* text, const Rate& rate, int32_t frame) {
  uint64_t hours = 0;
  uint32_t minutes = 0, seconds = 0, frames = 0;
  // An fps of 0 has to be caught here, since a drop-frame label skips numbers and cannot come from
  // a plain division by a rate.
  if (rate.fps) U_string::splitTicks(frame, rate.fps, &hours, &minutes, &seconds, &frames);
  else U_string::splitDropFrameTimecode(frame, &hours, &minutes, &seconds, &frames);
  // Hours appear only when they are not 0, while minutes and seconds always do: one second at 25
  // fps is "00:01;00". The reader accepts the shorter form because it fills its fields from the
  // right.
  if (hours) {
    text->appendDigits(hours, 2);
    text->append(u':');
  }
  text->appendDigits(minutes, 2);
  text->append(u':');
  text->appendDigits(seconds, 2);
  text->append(u';');
  text->appendDigits(frames, 2);
}

// The magnitude is labelled; a negative time gets a leading '-'.
int formatSmpte(char16_t* buffer, size_t capacity, int32_t ms, int displayMode, const Rate& rate) {
  // Widened before the sign is dropped, because the magnitude of -2147483648 does not fit 32
  // signed bits.
  const int64_t signedMs = ms;
  const uint32_t m = static_cast<uint32_t>(signedMs < 0 ? -signedMs : signedMs);
  // The frame of the largest magnitude (2^31 ms) still fits an int at every
  // rate, but its time may not: the remainder is taken in 64 bits.
  const int32_t frame = rate.frameOf(static_cast<int32_t>(std::min<uint32_t>(m, INT32_MAX)));
  // Negative when the nearest frame lies after the time. At 25 fps 1030 ms is nearest to frame 26,
  // at 1040 ms, so the label 00:01;01 is followed by a fullwidth minus and 10. For -2147483648 at
  // 24 fps the clamped time gives frame 51539608 at 2147483667 ms, and the remainder is -19.
  const int64_t remainder = int64_t(m) - rate.timeOf(frame);
  U_shortText text;
  if (signedMs < 0) text.append(u'-');
  appendLabel(&text, rate, frame);
  if (displayMode != 0 && !(displayMode == 1 && remainder == 0)) {
    text.append(remainder < 0 ? kMinus : kPlus);
    text.appendDigits(static_cast<uint64_t>(remainder < 0 ? -remainder : remainder), 2);
  }
  return text.copyIntoBuffer(buffer, capacity);
}

// What may follow the frames field: the end of the text, a blank, or an ASCII or fullwidth sign
// that opens the remainder. Anything else, such as a letter or a further separator, makes the
// parser fail.
bool isSeparatorEnd(char16_t c) {
  return c == 0 || U_char::isWhitespace(c) || c == u'+' || c == u'-' || c == kPlus || c == kMinus;
}

// A field: digits without a sign (a sign would wrap into a huge count).
bool scanField(const char16_t* p, uint32_t* value, const char16_t** end) {
  const char16_t* q = p;
  // Blanks are passed over first so that a sign standing behind them is found as well.
  q = U_string::skipWhitespace(q);
  if (*q == u'-' || *q == u'+') return false;
  const int32_t v = U_char::fastWcstoi(p, end);
  // An end that has not moved means there was no number, so an empty field fails instead of
  // counting as 0. The test for a negative value protects the unsigned conversion that follows.
  if (*end == p || v < 0) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

// Time of a frame count plus remainder, when it fits a time.
int finish(int32_t* ms, double frameTime, int64_t remainder) {
  // The frame time is rounded to whole milliseconds before the remainder is added. Frame 25 at 24
  // fps lies at 1041.67 ms, which becomes 1042, and a remainder of -2 gives 1040.
  const double total = std::floor(frameTime + 0.5) + static_cast<double>(remainder);
  // The range is tested while the total is still a double, because converting a value outside the
  // int range is undefined. Written as a negated condition, the test rejects NaN too.
  if (!(total >= INT32_MIN && total <= INT32_MAX)) return 1;
  *ms = static_cast<int32_t>(total);
  return Ok;
}

int readSmpte(int32_t* ms, const char16_t* text, const Rate& rate) {
  if (!text) return 1;
  bool hasSemicolon = false;
  for (const char16_t* p = text; *p; ++p) hasSemicolon |= *p == u';';
  // Without a ';' the text is no timecode, so the rate plays no part in how it is read.
  if (!hasSemicolon) return readMsTimeFormatGeneral(ms, text);
  uint32_t h = 0, m = 0, s = 0, f = 0;
  int32_t r = 0;
  if (parseHHColonMMColonSSSemicolonFFOptionalPlusRemainder(text, &h, &m, &s, &f, &r) != Ok) return 1;
  if (rate.fps == 0) {
    int64_t frames = 0;
    // The status can be ignored because the call only fails with strict. A skipped label is read
    // as the next real one: "1:00;00" becomes frame 1800, which at 1001/30 ms a frame is 60060 ms.
    framesFromDropFrameLabel(&frames, h, m, s, f, false);
    return finish(ms, static_cast<double>(frames) * 33.36666666666667, r);
  }
  const double frames = static_cast<double>(framesFromHmsf(h, m, s, f, rate.fps));
  // A frame lasts exactly 40 ms at 25 fps, so whole-number arithmetic is exact here; the other two
  // rates have repeating fractions and leave the rounding to finish.
  if (rate.fps == 25) return finish(ms, static_cast<double>(static_cast<int64_t>(frames) * 1000 / 25), r);
  return finish(ms, frames * (rate.fps == 24 ? 41.666666666666664 : 33.333333333333336), r);
}

}  // namespace

int formatSmpte24Fps(char16_t* b, size_t c, int32_t ms, int mode) { return formatSmpte(b, c, ms, mode, kRate24); }
int formatSmpte25Fps(char16_t* b, size_t c, int32_t ms, int mode) { return formatSmpte(b, c, ms, mode, kRate25); }
int formatSmpte2997FpsDropFrame(char16_t* b, size_t c, int32_t ms, int mode) {
  return formatSmpte(b, c, ms, mode, kRate2997);
}
int formatSmpte30Fps(char16_t* b, size_t c, int32_t ms, int mode) { return formatSmpte(b, c, ms, mode, kRate30); }
int formatSmpte24FpsFrameOnly(char16_t* b, size_t c, int32_t ms) { return formatSmpte(b, c, ms, 0, kRate24); }
int formatSmpte25FpsFrameOnly(char16_t* b, size_t c, int32_t ms) { return formatSmpte(b, c, ms, 0, kRate25); }
int formatSmpte2997FpsDropFrameFrameOnly(char16_t* b, size_t c, int32_t ms) {
  return formatSmpte(b, c, ms, 0, kRate2997);
}
int formatSmpte30FpsFrameOnly(char16_t* b, size_t c, int32_t ms) { return formatSmpte(b, c, ms, 0, kRate30); }

int parseHHColonMMColonSSSemicolonFFOptionalPlusRemainder(const char16_t* text, uint32_t* hours, uint32_t* minutes,
                                                          uint32_t* seconds, uint32_t* frames, int32_t* remainder) {
  if (!text) return 1;
  bool hasSemicolon = false;
  for (const char16_t* p = text; *p; ++p) hasSemicolon |= *p == u';';
  if (!hasSemicolon) return 1;
  text = U_string::skipWhitespace(text);
  char16_t copy[kWorkUnits];
  size_t n = 0, separators = 0;
  for (; n + 1 < kWorkUnits && text[n]; ++n) {
    // Both separators become ':' so that the field loop has one kind to count. Input beyond 31
    // units is cut off, which leaves room for the terminator.
    copy[n] = text[n] == u';' ? u':' : text[n];
    separators += copy[n] == u':';
  }
  copy[n] = 0;
  if (separators < 1 || separators > 3) return 1;
  uint32_t fields[4] = {0, 0, 0, 0};
  const size_t count = separators + 1;
  const char16_t* p = copy;
  for (size_t i = 0; i < count; ++i) {
    const char16_t* end = nullptr;
    // Fields are aligned to the right, so the last one is always the frames. "1:02;03" has three
    // fields, which land in slots 1 to 3, and the hours stay 0.
    if (!scanField(p, &fields[4 - count + i], &end)) return 1;
    p = end;
    if (i + 1 < count) {
      if (!*p) return 1;
      ++p;
    }
  }
  if (!isSeparatorEnd(*p)) return 1;
  p = U_string::skipWhitespace(p);
  // The sign is taken off here because fullwidth signs are allowed too, and the product is formed
  // in 64 bits so that negating cannot overflow.
  int64_t sign = 1;
  if (*p == u'+' || *p == kPlus) ++p;
  else if (*p == u'-' || *p == kMinus) sign = -1, ++p;
  const int64_t r = sign * U_char::fastWcstoi(p, nullptr);
  *hours = fields[0];
  *minutes = fields[1];
  *seconds = fields[2];
  *frames = fields[3];
  // Only -2^31 has no positive mirror; it stays the most negative remainder.
  *remainder = static_cast<int32_t>(std::max<int64_t>(r, INT32_MIN));
  return Ok;
}

int framesFromDropFrameLabel(int64_t* frameCount, uint32_t h, uint32_t m, uint32_t s, uint32_t f, bool strict) {
  // Drop-frame leaves out labels 0 and 1 at the start of each minute except every tenth, so
  // 1:00;00 and 1:00;01 do not exist but 10:00;00 does.
  if (m % 10 != 0 && s == 0 && f < 2) {
    if (strict) return 1;
    f = 2;
  }
  *frameCount = int64_t(h) * 107892 + int64_t(m / 10) * 17982 + int64_t(m % 10) * 1798 + int64_t(s) * 30 + f;
  // A minute that drops labels has 1798 frames, ten minutes have 1800 + 9 * 1798 = 17982, and an
  // hour has six times that, 107892. Label 1:00;02 gives 1798 + 2 = 1800, directly after 0:59;29
  // at 1799.
  return Ok;
}

int readSmpte24Fps(int32_t* ms, const char16_t* text) { return readSmpte(ms, text, kRate24); }
int readSmpte25Fps(int32_t* ms, const char16_t* text) { return readSmpte(ms, text, kRate25); }
int readSmpte2997FpsDropFrame(int32_t* ms, const char16_t* text) { return readSmpte(ms, text, kRate2997); }
int readSmpte30Fps(int32_t* ms, const char16_t* text) { return readSmpte(ms, text, kRate30); }

const char16_t* findZeroRemainder(const char16_t* text) {
  if (!text) return nullptr;
  // Only the first fullwidth plus is examined. The tests run left to right and stop at a mismatch,
  // so nothing past the terminator is read.
  for (const char16_t* p = text; *p; ++p)
    if (*p == kPlus) return p[1] == u'0' && p[2] == u'0' ? p : nullptr;
  return nullptr;
}

}  // namespace K_string
