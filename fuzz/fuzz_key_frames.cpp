// libFuzzer target for the camera's key frames read from a show tables
// text: the input is the text's bytes, read with each fallback encoding;
// whatever it holds, the key frames' times stay in the show's range, and
// the camera path of the first reading is sampled and evaluated without a
// fault. The path is simulated in 10 ms steps up to the last key frame: a
// day-long path takes the sanitised build seconds, so the fuzzer samples
// paths of up to ten minutes (a step does not depend on the length, and the
// interpolator's unit test samples a day-long path), and only for the first
// encoding, as the sampling does not depend on it.
#include <cstdint>
#include <cstdlib>

#include "app/show/camera/vey_camera_interpolator.h"
#include "u/text/u_string.h"

namespace {

constexpr uint32_t kLongestSampledMs = 10 * 60 * 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int encoding = U_string::EncodingDetect; encoding <= U_string::EncodingCodePage1252; ++encoding) {
    Vey_cameraInterpolator camera;
    if (camera.setKeyFramesFromCsv(data, size, encoding) != Ok) std::abort();
    for (uint32_t i = 0; i < camera.keyFrameCount(); ++i)
      if (camera.keyFrame(i)->keyFrameTime > Vey_cameraInterpolator::kMaxKeyFrameTimeMs) std::abort();
    if (encoding != U_string::EncodingDetect) continue;
    if (camera.keyFrameCount() && camera.keyFrame(camera.keyFrameCount() - 1)->keyFrameTime > kLongestSampledMs)
      continue;
    U_dvec3 eye, lookAt;
    for (int32_t t : {-1, 0, 50, 1000, 60000, 86400000, 2147483647}) camera.evaluate(t, &eye, &lookAt);
  }
  return 0;
}
