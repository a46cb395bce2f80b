// Voices and their mixing.
#include "k/sound/k_sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Adds the playing voices into 32-bit stereo sums and clips the result to 16 bits. For each output
// frame mixInto has ensureFrames make the source frame readable, takes it through frameAt and
// interpolates towards the next one. A streamed voice reads its source through a sliding block,
// while a buffered voice points straight at shared samples. Voice state is guarded by the mixer's
// mutex, which mix takes itself and other callers must already hold.
constexpr int64_t kBlockFrames = 4096;

int16_t clip(int32_t s) { return int16_t(std::clamp<int32_t>(s, -32768, 32767)); }

}  // namespace

K_soundVoice::K_soundVoice(K_soundSource* streamed)
    : streamed_(streamed),
      channels_(streamed->channels()),
      rate_(streamed->rate()),
      length_(streamed->lengthFrames()) {}

K_soundVoice::K_soundVoice(std::shared_ptr<const std::vector<int16_t>> samples, int channels, int rate)
    : samples_(std::move(samples)), channels_(channels), rate_(rate) {
  data_ = samples_->data();
  length_ = int64_t(samples_->size() / size_t(channels_));
}

bool K_soundVoice::setPosition(int64_t frame) {
  frame = std::clamp<int64_t>(frame, 0, length_);
  if (streamed_ && !streamed_->seekable() && frame != int64_t(position_)) return false;
  // Only the voice's own position moves here; a streamed source is sought later, when ensureFrames
  // finds the frame outside its block.
  position_ = double(frame);
  return true;
}

bool K_soundVoice::ensureFrames(int64_t f) {
  if (f >= length_) return false;
  if (!streamed_) return true;
  // Interpolation needs f + 1 as well: with a block of frames 0 to 4095, f = 4095 refills it,
  // keeping 1 frame and asking for 4095 more.
  bool haveNext = f + 1 < blockEnd_ || blockEnd_ >= length_;
  if (f >= blockStart_ && f < blockEnd_ && haveNext) return true;
  size_t ch = size_t(channels_);
  block_.resize(size_t(kBlockFrames) * ch);
  int64_t keep = 0;
  // Streaming on from the block's end keeps its last frames and reads on; a
  // jump (a new position, or the source read by someone else) seeks.
  if (f >= blockStart_ && f < blockEnd_ && streamed_->position() == blockEnd_) {
    keep = blockEnd_ - f;
    std::memmove(block_.data(), block_.data() + size_t(f - blockStart_) * ch, size_t(keep) * ch * 2);
  } else if (streamed_->position() != f && !streamed_->seek(f)) {
    return false;
  }
  int64_t n = streamed_->read(block_.data() + size_t(keep) * ch, kBlockFrames - keep);
  blockStart_ = f;
  blockEnd_ = f + keep + n;
  // A source shorter than it said ends where its samples end.
  if (n == 0 && keep == 0) {
    length_ = f;
    return false;
  }
  if (n == 0) length_ = blockEnd_;
  data_ = block_.data() - size_t(blockStart_) * ch;
  return true;
}

void K_soundVoice::frameAt(int64_t f, int32_t* left, int32_t* right) const {
  const int16_t* p = data_ + size_t(f) * size_t(channels_);
  *left = p[0];
  *right = channels_ > 1 ? p[1] : p[0];
}

void K_soundVoice::finish() {
  playing_ = false;
  position_ = 0;
  // The emptied block makes the next play fetch frame 0 afresh, seeking if need be.
  blockStart_ = blockEnd_ = 0;
}

void K_soundVoice::mixInto(int32_t* sums, int frames) {
  double p = std::clamp(pan, -1.0, 1.0);
  // At amplitude 1, pan 0.5 gives left 0.5 and right 1: panning only lowers the far side.
  double gainLeft = amplitude * std::min(1.0, 1 - p);
  double gainRight = amplitude * std::min(1.0, 1 + p);
  // A 22050 Hz source at speed 1 advances 0.5 source frames per output frame.
  double step = std::clamp(speed, 0.5, 2.0) * rate_ / K_soundMixer::kRate;
  double pos = position_;
  for (int i = 0; i < frames; ++i) {
    int64_t f = int64_t(pos);
    if (!ensureFrames(f)) {
      finish();
      return;
    }
    int32_t l0, r0, l1, r1;
    frameAt(f, &l0, &r0);
    double t = pos - double(f);
    double left = l0, right = r0;
    if (t > 0 && f + 1 < length_) {
      frameAt(f + 1, &l1, &r1);
      left += (l1 - l0) * t;
      right += (r1 - r0) * t;
    }
    sums[2 * i] += int32_t(std::lrint(left * gainLeft));
    sums[2 * i + 1] += int32_t(std::lrint(right * gainRight));
    pos += step;
  }
  position_ = pos;
  // Stops at once, so playing() is already false after the call that used up the source.
  if (int64_t(pos) >= length_) finish();
}

void K_soundMixer::add(const std::shared_ptr<K_soundVoice>& voice) { voices_.push_back(voice); }

void K_soundMixer::remove(const K_soundVoice* voice) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const auto& v) { return v.get() == voice; }),
                voices_.end());
}

void K_soundMixer::mix(int16_t* out, int frames) {
  std::lock_guard<std::mutex> guard(mutex_);
  sums_.assign(size_t(frames) * 2, 0);
  for (const auto& voice : voices_)
    if (voice->playing()) voice->mixInto(sums_.data(), frames);
  for (size_t i = 0; i < sums_.size(); ++i) out[i] = clip(sums_[i]);
}
