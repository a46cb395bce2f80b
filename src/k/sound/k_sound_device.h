// The devices of the sound engine, by name: "" and "autodetect" the sound
// card (an output the desktop platform registers; without one they give
// none), "null" (voices advance in real time on a thread of the device, and
// nothing is heard) and "file", the recording device, which mixes on the
// caller's thread into a file of 16-bit stereo at 44,100 frames per second,
// with a RIFF/WAVE header when the name ends in ".wav" or ".WAV".
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "k/sound/k_sound_mixer.h"

class K_soundDevice {
 public:
  virtual ~K_soundDevice() = default;
  virtual const char* name() const = 0;
  K_soundMixer& mixer() { return mixer_; }

 protected:
  K_soundMixer mixer_;
};

// The recording device: a file written at the pace of its caller.
class K_fileSoundDevice : public K_soundDevice {
 public:
  // The device writing to the pathname, or null when the file cannot be
  // created (or its header placeholder written).
  static std::unique_ptr<K_fileSoundDevice> create(const std::u16string& pathname);
  ~K_fileSoundDevice() override;
  const char* name() const override { return "file"; }

  // Mixes up to the summed milliseconds: frames int(total ms × 44100 ×
  // 0.001), in chunks of 16000. 1 when the file was lost to a write error
  // (now or before): nothing more is written then.
  int advance(uint32_t ms);
  // Writes the header (WAV files) and closes the file; 1 after a write error.
  int finish();
  bool failed() const { return failed_; }

 private:
  K_fileSoundDevice(std::FILE* file, bool wav, std::string path) : file_(file), wav_(wav), path_(std::move(path)) {}
  void fail();

  std::FILE* file_;
  bool wav_;
  std::string path_;
  bool failed_ = false;
  uint64_t totalMs_ = 0;
  uint64_t writtenFrames_ = 0;
  uint64_t dataBytes_ = 0;
  std::vector<int16_t> buffer_;
};

namespace K_soundDevices {

// What makes the sound card's device; null when it cannot be opened.
using OutputOpener = std::unique_ptr<K_soundDevice> (*)();
void setOutputOpener(OutputOpener opener);

// The device of the name: "", "autodetect", "null" or "file" (which writes
// to the recording pathname); null for another name or when it cannot be
// opened.
std::unique_ptr<K_soundDevice> open(const std::string& name, const std::u16string& recordingPathname);

}  // namespace K_soundDevices
