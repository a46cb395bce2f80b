// The sound self-tests' folder, tone files, recordings and measures.
#include "k/sound/k_sound_self_test_support.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "k/sound/k_audiere_sound_player.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

// Builds the sound tests' input and measures their output. writeTone assembles a WAV file in
// memory through put, which appends the low bytes of a value in little-endian order; recordTone
// plays such a file on a recording player and hands the finished recording to readBytes and
// samplesOf. peakOf and upwardCrossings then reduce the interleaved stereo samples to a level and
// a cycle count. The files live in a ScratchFolder, which must outlast the players that use them.
void put(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

std::filesystem::path pathOf(const std::u16string& pathname) {
  return std::filesystem::path(U_string::toUtf8String(pathname.c_str(), pathname.size()));
}

}  // namespace

K_soundSelfTest::ScratchFolder::ScratchFolder() {
  // Keeps two folders apart even when they are made within one tick of the clock.
  static std::atomic<uint32_t> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("corvel-sound-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

K_soundSelfTest::ScratchFolder::~ScratchFolder() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::u16string K_soundSelfTest::ScratchFolder::file(const char* name) const {
  return U_string::fromUtf8String((path_ / name).string());
}

bool K_soundSelfTest::writeTone(const std::u16string& pathname, double hz, double peak, uint32_t ms, int rate,
                                int channels, int bits) {
  // The product needs 64 bits: at 44100 Hz it passes 32 bits after about 97 seconds. 300 ms gives
  // 13230 frames.
  uint32_t frames = uint32_t(uint64_t(ms) * uint64_t(rate) / 1000);
  uint32_t bytesPerSample = uint32_t(bits / 8);
  uint32_t dataBytes = frames * uint32_t(channels) * bytesPerSample;
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data chunk's header make 36.
  put(out, dataBytes + 36, 4);
  out += "WAVEfmt ";
  put(out, 16, 4);
  put(out, 1, 2);
  put(out, uint32_t(channels), 2);
  put(out, uint32_t(rate), 4);
  put(out, uint32_t(rate) * uint32_t(channels) * bytesPerSample, 4);
  put(out, uint32_t(channels) * bytesPerSample, 2);
  put(out, uint32_t(bits), 2);
  out += "data";
  put(out, dataBytes, 4);
  for (uint32_t f = 0; f < frames; ++f) {
    double s = peak * std::sin(2 * M_PI * hz * f / rate);
    for (int c = 0; c < channels; ++c) {
      // 8-bit WAV samples are unsigned around 128, so a peak of 8000 becomes 31 + 128 = 159;
      // 16-bit samples are signed.
      if (bits == 8) put(out, uint32_t(std::lrint(s / 256) + 128), 1);
      else put(out, uint32_t(uint16_t(int16_t(std::lrint(s)))), 2);
    }
  }
  std::ofstream file(pathOf(pathname), std::ios::binary);
  file.write(out.data(), std::streamsize(out.size()));
  // Flushing first lets a failed write of buffered bytes show in the answer.
  return bool(file.flush());
}

std::vector<uint8_t> K_soundSelfTest::readBytes(const std::u16string& pathname) {
  std::ifstream file(pathOf(pathname), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<int16_t> K_soundSelfTest::samplesOf(const std::vector<uint8_t>& bytes, size_t skip) {
  std::vector<int16_t> samples;
  // Low byte first: 0x34 0x12 gives 0x1234. An odd last byte is dropped.
  for (size_t i = skip; i + 1 < bytes.size(); i += 2) samples.push_back(int16_t(bytes[i] | (bytes[i + 1] << 8)));
  return samples;
}

K_audiereSoundPlayer* K_soundSelfTest::newRecordingPlayer(const std::u16string& pathname) {
  auto* player = new K_audiereSoundPlayer(nullptr);
  if (player->record(pathname.c_str()) == 0) return player;
  player->release();
  return nullptr;
}

std::vector<int16_t> K_soundSelfTest::recordTone(const ScratchFolder& folder, const std::u16string& tone, double volume,
                                                 double pan, double pitch, uint32_t ms) {
  std::u16string out = folder.file("tone-recording.raw");
  K_audiereSoundPlayer* player = newRecordingPlayer(out);
  if (!player) return {};
  int32_t voice = 0, sound = player->loadSound(tone.c_str());
  if (sound) voice = player->openVoice(sound, false);
  // The chain stops at the first failure. Volume, pan and pitch are set before the voice starts,
  // so they hold from the first recorded sample.
  bool ok = voice && player->setVoiceVolume(voice, volume) == 0 && player->setVoicePan(voice, pan) == 0 &&
            player->setVoicePitch(voice, pitch) == 0 && player->playVoice(voice) == 0 &&
            player->advanceRecording(ms) == 0 && player->finalizeRecording() == 0;
  player->release();
  if (!ok) return {};
  return samplesOf(readBytes(out), 0);
}

int K_soundSelfTest::peakOf(const std::vector<int16_t>& stereo, int channel) {
  int peak = 0;
  // Widened to int first, so that -32768 gives 32768.
  for (size_t i = size_t(channel); i < stereo.size(); i += 2) peak = std::max(peak, std::abs(int(stereo[i])));
  return peak;
}

int K_soundSelfTest::upwardCrossings(const std::vector<int16_t>& stereo, int channel) {
  int n = 0;
  // Starts at the second frame because it looks one frame back. A wave beginning at 0 counts one
  // less than its cycles: three give 2.
  for (size_t i = size_t(channel) + 2; i < stereo.size(); i += 2)
    if (stereo[i - 2] < 0 && stereo[i] >= 0) ++n;
  return n;
}

int K_soundSelfTest::check(bool holds, const char16_t* owner, const char16_t* what) {
  if (holds) return 0;
  U_LOG(u"~p: ~p", owner, what);
  return 1;
}
