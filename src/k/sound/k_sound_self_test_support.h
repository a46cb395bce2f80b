// What the sound players' self-tests share: a scratch folder, tone files the
// tests make themselves, a clock the test sets by hand, and recordings read
// back as samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "k/platform/k_timer_api.h"

class K_audiereSoundPlayer;

namespace K_soundSelfTest {

// A fresh folder under the system's temporary folder, removed with the
// object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // The pathname of a file in the folder, as internal text.
  std::u16string file(const char* name) const;

 private:
  std::filesystem::path path_;
};

// A WAV file of a sine tone: frequency, peak, length, rate, channels and 8
// or 16 bits. False when it cannot be written.
bool writeTone(const std::u16string& pathname, double hz, double peak, uint32_t ms, int rate = 44100, int channels = 1,
               int bits = 16);
// The file's bytes (empty when it cannot be read).
std::vector<uint8_t> readBytes(const std::u16string& pathname);
// The 16-bit samples of a raw recording, or those after a 44-byte header.
std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes, size_t skip);

// A recording player writing to the pathname; null when it cannot record.
K_audiereSoundPlayer* newRecordingPlayer(const std::u16string& pathname);
// Records ms of one tone file played at the volume, pan and pitch, and
// answers the interleaved stereo samples; empty on any failure.
std::vector<int16_t> recordTone(const ScratchFolder& folder, const std::u16string& tone, double volume, double pan,
                                double pitch, uint32_t ms);

// The largest absolute sample of a channel (0 left, 1 right).
int peakOf(const std::vector<int16_t>& stereo, int channel);
// Upward zero crossings of a channel.
int upwardCrossings(const std::vector<int16_t>& stereo, int channel);

// A clock that stands where the test puts it.
class HandClock : public K_timerApi {
 public:
  void release() override {}
  void retain() override {}
  void reset() override { ms = 0; }
  double elapsedSeconds() override { return ms * 0.001; }
  uint32_t ms = 0;
};

// Logs "~p: ~p" with the owner and what failed when the condition fails;
// answers 0 when it holds, 1 when not.
int check(bool holds, const char16_t* owner, const char16_t* what);

}  // namespace K_soundSelfTest
