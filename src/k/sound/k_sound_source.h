// K_soundSource: a sound file opened for reading, whatever its format: its
// channels, rate, sample format, length in frames, and reads of interleaved
// 16-bit frames from a position that can be moved. The format is found by the
// file's extension and then by its content; libsndfile reads what it knows
// (WAV, FLAC, OGG, MP3 and their kin) and FFmpeg's decoders the rest.
// Decoding a whole source once into memory gives the samples buffered voices
// share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class K_soundSource {
 public:
  // The source of the file at the UTF-8 pathname, or null when no decoder
  // reads it (the reason is logged unless the self-test runner runs).
  static std::unique_ptr<K_soundSource> open(const std::string& utf8Path);

  virtual ~K_soundSource() = default;
  int channels() const { return channels_; }
  int rate() const { return rate_; }
  // 1 for files of 8-bit unsigned samples, 2 for every other sample format.
  int bytesPerSample() const { return bytesPerSample_; }
  int64_t lengthFrames() const { return lengthFrames_; }
  bool seekable() const { return seekable_; }
  int64_t position() const { return position_; }

  // Moves to the frame (0 to length); false when the decoder cannot.
  virtual bool seek(int64_t frame) = 0;
  // Reads up to frames frames of interleaved 16-bit samples; the number read
  // (0 at the end or on a decoding error).
  virtual int64_t read(int16_t* out, int64_t frames) = 0;

  // Every frame, decoded once and kept: the samples buffered voices of this
  // source share. Null when the source cannot be read whole or is larger than
  // the read budget allows. Moves the read position.
  std::shared_ptr<const std::vector<int16_t>> wholeSamples();

  // The checks every decoder's result must pass: 1 to 8 channels, 1 kHz to
  // 384 kHz.
  static bool plausibleFormat(int channels, int rate);

 protected:
  int channels_ = 0;
  int rate_ = 0;
  int bytesPerSample_ = 2;
  int64_t lengthFrames_ = 0;
  bool seekable_ = false;
  int64_t position_ = 0;

 private:
  std::shared_ptr<const std::vector<int16_t>> whole_;
};

// The decoders, each answering null when it cannot read the file.
std::unique_ptr<K_soundSource> newSndfileSoundSource(const std::string& utf8Path);
std::unique_ptr<K_soundSource> newFfmpegSoundSource(const std::string& utf8Path);
