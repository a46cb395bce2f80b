// The mixer of the sound engine: voices playing sound sources, summed into
// 16-bit stereo at 44,100 frames per second. A voice either streams its own
// source (decoded in blocks as it plays) or plays samples decoded once into
// memory, which every buffered voice of a source shares. Each voice has an
// amplitude, a pan (left × min(1, 1 − p), right × min(1, 1 + p)) and a speed
// of 0.5 to 2; the source's rate and the speed are met by linear
// interpolation, and the 32-bit sums are clipped, never wrapped.
//
// The voice table is under one mutex: the output device's thread mixes while
// the UI thread changes voices. Callers hold lock() around every change; mix
// takes it itself.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "k/sound/k_sound_source.h"

class K_soundVoice {
 public:
  // A voice streaming the source, which it reads but does not own.
  explicit K_soundVoice(K_soundSource* streamed);
  // A buffered voice over a source's whole samples.
  K_soundVoice(std::shared_ptr<const std::vector<int16_t>> samples, int channels, int rate);

  bool streaming() const { return streamed_ != nullptr; }
  bool seekable() const { return !streamed_ || streamed_->seekable(); }
  int64_t lengthFrames() const { return length_; }
  bool playing() const { return playing_; }
  void setPlaying(bool on) { playing_ = on; }
  int64_t position() const { return int64_t(position_); }
  // Moves to the frame (clamped to the length); false when a streamed source
  // cannot seek.
  bool setPosition(int64_t frame);

  double amplitude = 1;
  double pan = 0;
  double speed = 1;

  // Adds frames of this voice into the stereo sums; stops the voice (back at
  // its start) when its source ends.
  void mixInto(int32_t* sums, int frames);

 private:
  // Makes frames f and f + 1 (when there is one) readable in block_; false
  // past the end.
  bool ensureFrames(int64_t f);
  void frameAt(int64_t f, int32_t* left, int32_t* right) const;
  void finish();

  K_soundSource* streamed_ = nullptr;
  std::shared_ptr<const std::vector<int16_t>> samples_;
  const int16_t* data_ = nullptr;  // buffered: every frame; streamed: block_
  int channels_ = 1;
  int rate_ = 44100;
  int64_t length_ = 0;
  double position_ = 0;
  bool playing_ = false;
  std::vector<int16_t> block_;
  int64_t blockStart_ = 0;
  int64_t blockEnd_ = 0;
};

class K_soundMixer {
 public:
  static constexpr int kRate = 44100;

  std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }
  // Under lock(): the voices mixed.
  void add(const std::shared_ptr<K_soundVoice>& voice);
  void remove(const K_soundVoice* voice);

  // Mixes frames of 16-bit stereo (left, right) into out and advances every
  // playing voice.
  void mix(int16_t* out, int frames);

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<K_soundVoice>> voices_;
  std::vector<int32_t> sums_;
};
