// libFuzzer target for the camera's key frames read from a show tables
// text: the input is the text's bytes, read with each fallback encoding;
// whatever it holds, the camera path is then sampled and evaluated without
// a fault, and its times stay in the show's range.
#include <cstdint>
#include <cstdlib>

#include "app/show/vey_camera_interpolator.h"
#include "u/text/u_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int encoding = U_string::EncodingDetect; encoding <= U_string::EncodingCodePage1252; ++encoding) {
    Vey_cameraInterpolator camera;
    if (camera.setKeyFramesFromCsv(data, size, encoding) != Ok) std::abort();
    for (uint32_t i = 0; i < camera.keyFrameCount(); ++i)
      if (camera.keyFrame(i)->keyFrameTime > Vey_cameraInterpolator::kMaxKeyFrameTimeMs) std::abort();
    U_dvec3 eye, lookAt;
    for (int32_t t : {-1, 0, 50, 1000, 60000, 86400000, 2147483647}) camera.evaluate(t, &eye, &lookAt);
  }
  return 0;
}
