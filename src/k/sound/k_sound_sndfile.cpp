// The libsndfile decoder of sound sources: WAV, FLAC, OGG, MP3 and the other
// formats libsndfile reads, delivered as 16-bit frames.
#include <sndfile.h>

#include "k/sound/k_sound_source.h"

namespace {

// Wraps an open libsndfile handle as a sound source and owns it until destruction. The constructor
// copies the format from the file's header, while seek and read keep position_ in step with the
// decoder, counting in frames, not single samples.
class SndfileSource : public K_soundSource {
 public:
  SndfileSource(SNDFILE* file, const SF_INFO& info) : file_(file) {
    channels_ = info.channels;
    rate_ = info.samplerate;
    lengthFrames_ = info.frames;
    seekable_ = info.seekable != 0;
    bytesPerSample_ = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 ? 1 : 2;
  }
  ~SndfileSource() override { sf_close(file_); }

  bool seek(int64_t frame) override {
    if (frame < 0 || frame > lengthFrames_) return false;
    // Lets a source that cannot seek still be rewound to 0 before its first read, as wholeSamples
    // needs.
    if (frame == position_) return true;
    if (!seekable_ || sf_seek(file_, frame, SF_SEEK_SET) < 0) return false;
    position_ = frame;
    return true;
  }

  int64_t read(int16_t* out, int64_t frames) override {
    if (frames <= 0) return 0;
    sf_count_t n = sf_readf_short(file_, out, frames);
    if (n < 0) n = 0;
    position_ += n;
    return n;
  }

 private:
  SNDFILE* file_;
};

}  // namespace

std::unique_ptr<K_soundSource> newSndfileSoundSource(const std::string& utf8Path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(utf8Path.c_str(), SFM_READ, &info);
  if (!file) return nullptr;
  // No source owns the handle yet, so a rejected file must be closed here.
  if (!K_soundSource::plausibleFormat(info.channels, info.samplerate) || info.frames <= 0) {
    sf_close(file);
    return nullptr;
  }
  return std::make_unique<SndfileSource>(file, info);
}
