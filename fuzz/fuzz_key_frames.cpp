// libFuzzer target for the camera's key frames read from a show tables
// text: the input is the text's bytes, read with each fallback encoding;
// whatever it holds, the key frames' times stay in the show's range, and
// the camera path of the first reading is sampled and evaluated without a
// fault. (A path may last a day, sampled in 10 ms steps: sampling it for
// every encoding would take the sanitised build beyond the time limit,
// and the sampling does not depend on the encoding.)
#include <cstdint>
#include <cstdlib>

#include "app/show/camera/vey_camera_interpolator.h"
#include "u/text/u_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int encoding = U_string::EncodingDetect; encoding <= U_string::EncodingCodePage1252; ++encoding) {
    Vey_cameraInterpolator camera;
    if (camera.setKeyFramesFromCsv(data, size, encoding) != Ok) std::abort();
    for (uint32_t i = 0; i < camera.keyFrameCount(); ++i)
      if (camera.keyFrame(i)->keyFrameTime > Vey_cameraInterpolator::kMaxKeyFrameTimeMs) std::abort();
    if (encoding != U_string::EncodingDetect) continue;
    U_dvec3 eye, lookAt;
    for (int32_t t : {-1, 0, 50, 1000, 60000, 86400000, 2147483647}) camera.evaluate(t, &eye, &lookAt);
  }
  return 0;
}
