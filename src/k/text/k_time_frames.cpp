// Millisecond times and frame, tenth and hundredth counts: the rounding rules
// of the four timecode rates. A negative count converts as the negation of
// its magnitude, so a time and its mirror image land on mirrored frames.
#include <cmath>

#include "k/text/k_time_text.h"

namespace K_string {

namespace {

// Converts by way of the magnitude: mirroredWide strips the sign, a rate-specific rounding runs on
// the non-negative value, and the sign is put back. The 32-bit forms then pass through clampToInt,
// while the wide forms keep the 64-bit result. The exact and at-rate forms work on plain doubles
// and neither round nor clamp.
constexpr double kMsPerFrame24 = 41.666666666666664;
constexpr double kMsPerFrame2997 = 33.36666666666667;
constexpr double kMsPerFrame30 = 33.333333333333336;
// 30/1001, the reciprocal of kMsPerFrame2997; the two must change together or times and frames
// stop agreeing.
constexpr double kFramesPerMs2997 = 0.02997002997002997;

// Overflow at either end gives INT32_MIN, a marker and not the nearest bound.
int32_t clampToInt(int64_t v) { return v < INT32_MIN || v > INT32_MAX ? INT32_MIN : static_cast<int32_t>(v); }

// Applies f to the magnitude of n and gives the result n's sign.
template <class F>
int64_t mirroredWide(int64_t n, F f) {
  // f sees only non-negative values, so its rounding needs no case for negative ones.
  const int64_t r = f(n < 0 ? -n : n);
  return n < 0 ? -r : r;
}

template <class F>
int32_t mirrored(int32_t n, F f) {
  // n widens to 64 bits before it is negated, so INT32_MIN has a magnitude too.
  return clampToInt(mirroredWide(n, f));
}

int64_t roundHalfUp64(double x) {
  const double r = std::floor(x + 0.5);
  // Casting a double outside the 64-bit range is undefined, hence the bounds. NaN fails both
  // comparisons and also gives INT64_MIN.
  return r >= -9.2e18 && r <= 9.2e18 ? static_cast<int64_t>(r) : INT64_MIN;
}

}  // namespace

// Not mirrored: -2.5 becomes -2 here, where the conversions through mirrored would give -3.
int32_t roundHalfUp(double x) { return U::truncateDoubleToInt(std::floor(x + 0.5)); }

int32_t framesFromMs24(int32_t ms) {
  return mirrored(ms, [](int64_t m) { return roundHalfUp64(static_cast<double>(m) * 0.024); });
}
int32_t framesFromMs25(int32_t ms) {
  // A frame lasts 40 ms and half of it is added first: 59 ms gives 1, 60 ms gives 2, and -60 ms
  // gives -2.
  return mirrored(ms, [](int64_t m) { return (m + 20) / 40; });
}
int32_t framesFromMs2997(int32_t ms) {
  return mirrored(ms, [](int64_t m) { return roundHalfUp64(static_cast<double>(m) * kFramesPerMs2997); });
}
int32_t framesFromMs30(int32_t ms) {
  return mirrored(ms, [](int64_t m) { return roundHalfUp64(static_cast<double>(m) * 0.03); });
}
// Frame counts of the wide forms stay far below 2^52, where reals are exact.
int64_t msFromFrames24Wide(int64_t frames) {
  return mirroredWide(frames, [](int64_t f) { return roundHalfUp64(static_cast<double>(f) * kMsPerFrame24); });
}
int64_t msFromFrames25Wide(int64_t frames) {
  // Exact, as a frame is a whole number of milliseconds.
  return mirroredWide(frames, [](int64_t f) { return f * 1000 / 25; });
}
int64_t msFromFrames2997Wide(int64_t frames) {
  return mirroredWide(frames, [](int64_t f) { return roundHalfUp64(static_cast<double>(f) * kMsPerFrame2997); });
}
int64_t msFromFrames30Wide(int64_t frames) {
  return mirroredWide(frames, [](int64_t f) { return roundHalfUp64(static_cast<double>(f) * kMsPerFrame30); });
}
int32_t msFromFrames24(int32_t frames) { return clampToInt(msFromFrames24Wide(frames)); }
// 100,000,000 frames are 4,000,000,000 ms, too many for the result, so the answer is INT32_MIN.
int32_t msFromFrames25(int32_t frames) { return clampToInt(msFromFrames25Wide(frames)); }
int32_t msFromFrames2997(int32_t frames) { return clampToInt(msFromFrames2997Wide(frames)); }
int32_t msFromFrames30(int32_t frames) { return clampToInt(msFromFrames30Wide(frames)); }

double exactFramesFromMs2997(int32_t ms) { return static_cast<double>(ms) * kFramesPerMs2997; }
// The unsigned overload keeps values above INT32_MAX positive.
double exactFramesFromMs2997(uint32_t ms) { return static_cast<double>(ms) * kFramesPerMs2997; }
double exactMsFromFrames2997(int32_t frames) { return static_cast<double>(frames) * kMsPerFrame2997; }
double exactMsFromFrames2997(uint32_t frames) { return static_cast<double>(frames) * kMsPerFrame2997; }
double framesFromMsAtRate(double ms, double fps) { return ms * 0.001 * fps; }
// fps must not be zero.
double msFromFramesAtRate(double frames, double fps) { return frames * 1000.0 / fps; }

// Widens before multiplying and checks no field range: 75 seconds simply carry over. Drop-frame
// numbering is not considered, so one minute at 30 is 1800.
int64_t framesFromHmsf(uint32_t h, uint32_t m, uint32_t s, uint32_t f, uint32_t fps) {
  return int64_t(f) + int64_t(fps) * (int64_t(h) * 3600 + int64_t(m) * 60 + s);
}

int32_t tenthsFromMs(int32_t ms) {
  // 1250 ms gives 13 tenths and -1250 ms gives -13.
  return mirrored(ms, [](int64_t m) { return (m + 50) / 100; });
}
int32_t hundredthsFromMs(int32_t ms) {
  return mirrored(ms, [](int64_t m) { return (m + 5) / 10; });
}
// Widened first, so no count overflows.
int64_t msFromTenths(int32_t tenths) { return int64_t(tenths) * 100; }
int64_t msFromHundredths(int32_t hundredths) { return int64_t(hundredths) * 10; }

}  // namespace K_string
