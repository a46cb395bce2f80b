// The movie writer's maker, filled by the platform library that encodes.
#include "k/platform/desktop/k_video_encoder_api.h"

K_videoEncoderApi::Maker& K_videoEncoderApi::maker() {
  static Maker installed;
  return installed;
}

int K_videoEncoderApi::create(std::shared_ptr<K_videoEncoderApi>* out, const U_val& outputPath, int fps,
                              int videoBitRate, int audioBitRate, int width, int height, const U_val& soundPath) {
  if (out) out->reset();
  if (!out || !maker()) return 1;
  return maker()(out, outputPath, fps, videoBitRate, audioBitRate, width, height, soundPath);
}
