// Vey_cameraInterpolator: the camera path of a show's key frames. For any
// time it answers the eye and the look-at point: the look-at point moves
// linearly between key frames; the eye follows a path simulated once in
// 10 ms steps (moving around the look-at point in heading, pitch and
// distance, smoothed by a damped follower) and kept at 100 ms samples.
//
// Invariants: key frames are in time order (callers set them so) with times
// in [0, kMaxKeyFrameTimeMs]; samples_ is null or holds sampleCount_ samples
// built from the current key frames (setKeyFrame does not rebuild them, so
// callers set every key frame before the first evaluation, or clear first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

class Vey_cameraInterpolator {
 public:
  // The longest show: key-frame times are clamped into [0, this], so no time
  // read from a cell can make the path allocate or step beyond a day.
  static constexpr int64_t kMaxKeyFrameTimeMs = 86400000;
  static constexpr uint32_t kSampleMs = 100;

  enum Options : uint32_t { OptionNone = 0, OptionStop = 1, OptionOff = 2, OptionStopOff = 3 };

  struct KeyFrame {
    uint32_t keyFrameTime = 0;
    U_dvec3 cameraCoordinates;
    U_dvec3 lookAtCoordinates;
    uint32_t options = OptionNone;
  };
  struct Sample {
    U_dvec3 eye;
    uint32_t keyIndex = 0;
  };

  uint32_t keyFrameCount() const { return keyFrameCount_; }
  uint32_t sampleCount() const { return sampleCount_; }
  const KeyFrame* keyFrame(uint32_t index) const { return index < keyFrameCount_ ? &keyFrames_[index] : nullptr; }

  int setKeyFrameCount(uint32_t n);
  // The time is clamped into [0, kMaxKeyFrameTimeMs]. 1 when the index is
  // not below the count.
  int setKeyFrame(uint32_t index, int64_t timeMs, const U_dvec3& eye, const U_dvec3& lookAt, U_symbol* options);
  int clear();
  int ensureSamples();
  // 1 with no key frames, or with several but no samples.
  int evaluate(int32_t timeMs, U_dvec3* outEye, U_dvec3* outLookAt);
  int cameraAtTime(int32_t timeMs, U_dvec3* outEye, U_fori* outOrientation);
  // Show coordinates to camera coordinates.
  int viewMatrixAtTime(int32_t timeMs, glm::mat4* out);
  // The camera rows of a show tables text (bytes decoded by mark, zero bytes
  // or the fallback encoding), sorted by time; without the camera header's
  // keyFrameTime, cameraCoordinates and lookAtCoordinates, no key frames.
  int setKeyFramesFromCsv(const uint8_t* bytes, size_t length, int fallbackEncoding);

  static uint32_t optionsFromSymbol(U_symbol* options);

  // Built-in self-tests (vey_camera_self_tests.cpp).
  static int testBasics();
  static int testSetKeyFramesFromCsvBinary();

 private:
  void freeSamples();
  U_dvec3 goalEye(uint32_t i, uint32_t next, int64_t t) const;

  uint32_t keyFrameCount_ = 0;
  uint32_t sampleCount_ = 0;
  std::unique_ptr<Sample[]> samples_;
  std::unique_ptr<KeyFrame[]> keyFrames_;
};
