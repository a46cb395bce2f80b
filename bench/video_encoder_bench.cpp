// The movie writer against the ffmpeg program: 300 frames of 1280 x 720 at
// 30 fps with 10 s of stereo sound, encoded by K_videoEncoder and by ffmpeg
// at the same settings (H.264 at the same bit rate, twelve-frame groups,
// YUV420P, AAC at the same bit rate, the index at the front). The same frames
// are made for both (ffmpeg reads them raw from a pipe); the times and their
// ratio are printed, and the target is a ratio of at most 1.5.
//   corvel_video_encoder_bench [FOLDER]   (default /tmp)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "k/win32/k_video_encoder.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 30, kFrames = 300;
constexpr int kVideoBitRate = 4000000, kAudioBitRate = 128000;

void putLe(std::string* s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
}

void writeWav(const std::string& path, double seconds) {
  const int rate = 44100;
  const uint32_t frames = uint32_t(seconds * rate), dataSize = frames * 4;
  std::string s = "RIFF";
  putLe(&s, 36 + dataSize, 4);
  s += "WAVEfmt ";
  for (uint32_t v : {16u, 1u | (2u << 16), uint32_t(rate), uint32_t(rate * 4), 4u | (16u << 16)}) putLe(&s, v, 4);
  s += "data";
  putLe(&s, dataSize, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    int16_t left = int16_t(6000 * std::sin(2 * M_PI * 440.0 * i / rate));
    int16_t right = int16_t(6000 * std::sin(2 * M_PI * 660.0 * i / rate));
    putLe(&s, uint16_t(left), 2);
    putLe(&s, uint16_t(right), 2);
  }
  std::ofstream(path, std::ios::binary) << s;
}

// A moving gradient with a bright square: something for the encoder to do.
void makeFrame(int n, std::vector<uint8_t>* rgb) {
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = rgb->data() + size_t(y) * kWidth * 3;
    for (int x = 0; x < kWidth; ++x) {
      bool square = std::abs(x - (n * 4) % kWidth) < 60 && std::abs(y - kHeight / 2) < 60;
      row[3 * x] = square ? 255 : uint8_t(x + n);
      row[3 * x + 1] = square ? 240 : uint8_t(y - n);
      row[3 * x + 2] = square ? 200 : uint8_t((x ^ y) + 2 * n);
    }
  }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const std::string wav = folder + "/corvel_video_bench.wav";
  const std::string ours = folder + "/corvel_video_bench_ours.mp4";
  const std::string theirs = folder + "/corvel_video_bench_ffmpeg.mp4";
  writeWav(wav, 10.0);
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);

  auto start = std::chrono::steady_clock::now();
  std::shared_ptr<K_videoEncoder> encoder;
  if (K_videoEncoder::create(&encoder, U_val::newTextFromUtf8(ours.c_str()), kFps, kVideoBitRate, kAudioBitRate, kWidth,
                             kHeight, U_val::newTextFromUtf8(wav.c_str())) != 0) {
    std::fprintf(stderr, "the encoder could not be set up\n");
    return 1;
  }
  for (int n = 0; n < kFrames; ++n) {
    makeFrame(n, &rgb);
    if (encoder->addFrame(rgb.data()) != 0) return 1;
  }
  if (encoder->finish() != 0) return 1;
  const double oursSeconds = secondsSince(start);

  const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(kWidth) + "x" +
                              std::to_string(kHeight) + " -r " + std::to_string(kFps) + " -i - -i '" + wav +
                              "' -c:v libx264 -b:v " + std::to_string(kVideoBitRate) +
                              " -g 12 -pix_fmt yuv420p -c:a aac -b:a " + std::to_string(kAudioBitRate) +
                              " -movflags +faststart '" + theirs + "'";
  start = std::chrono::steady_clock::now();
  FILE* pipe = popen(command.c_str(), "w");
  if (!pipe) return 1;
  for (int n = 0; n < kFrames; ++n) {
    makeFrame(n, &rgb);
    if (std::fwrite(rgb.data(), 1, rgb.size(), pipe) != rgb.size()) break;
  }
  if (pclose(pipe) != 0) {
    std::fprintf(stderr, "ffmpeg failed\n");
    return 1;
  }
  const double theirSeconds = secondsSince(start);
  std::printf("K_videoEncoder %.2f s, ffmpeg %.2f s, ratio %.2f (target at most 1.5)\n", oursSeconds, theirSeconds,
              oursSeconds / theirSeconds);
  return 0;
}
