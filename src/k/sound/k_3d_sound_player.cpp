// Sounds in 3D: scheduling, travel, attenuation and pan.
#include "k/sound/k_3d_sound_player.h"

#include <algorithm>
#include <cmath>

#include "k/platform/support/k_dice_bag.h"
#include "k/sound/k_sound_player_api.h"
#include "u/math/u_math_scalar.h"

namespace {

// Seconds a sound takes per metre: 1 / 340.29 m/s.
constexpr double kSecondsPerMetre = 0.0029386699579770194;

}  // namespace

// Keeps the scheduled sounds in a table of reusable slots, a null key marking a free one, and
// hands each to the output when the clock reaches its start plus its travel time. playSoundDef
// draws the variations and files the sound through schedule; advance moves the clock, plays what
// has arrived and rebuilds the next event and the pending count, which schedule keeps current in
// between. Travel, gain and pan come from the listener's pose at each advance, so a moving
// listener affects sounds already under way. The output is held by one reference, given up on
// replacement and here.
K_3dSoundPlayer::~K_3dSoundPlayer() {
  if (output_) output_->release();
}

int K_3dSoundPlayer::setOutput(K_soundPlayerApi* player) {
  // Retained before the old one is released, so setting the same player again cannot drop its last
  // reference.
  if (player) player->retain();
  if (output_) output_->release();
  output_ = player;
  return 0;
}

int K_3dSoundPlayer::setListener(const double position[3], const float orientation[4]) {
  std::copy(position, position + 3, listener_);
  std::copy(orientation, orientation + 4, orientation_);
  return 0;
}

int K_3dSoundPlayer::listener(double position[3], float orientation[4]) const {
  std::copy(listener_, listener_ + 3, position);
  std::copy(orientation_, orientation_ + 4, orientation);
  return 0;
}

int K_3dSoundPlayer::setNoTravelDelay(bool flag) {
  noTravelDelay_ = flag;
  return 0;
}

int K_3dSoundPlayer::addSoundDef(int32_t* index, U_symbol* key, double pitch, double pitchVariation,
                                 double volumeVariation, int32_t voicesPerKey) {
  if (!key) return 1;
  int32_t slot = 0;
  while (slot < definitionCount_ && definitions_[slot].key) ++slot;
  if (slot == kMaxDefinitions) return 1;
  if (slot == definitionCount_) ++definitionCount_;
  definitions_[slot] = Definition{key, pitch, pitchVariation, volumeVariation, voicesPerKey};
  *index = slot + 1;
  return 0;
}

int K_3dSoundPlayer::playSoundDef(int32_t index, const double position[3], double volume, uint32_t delayMs) {
  if (index < 1 || index > definitionCount_ || !definitions_[index - 1].key) return 1;
  const Definition& d = definitions_[index - 1];
  // Both draws are made even when the variations are 0, so the counter moves by two for each play;
  // the first sways the volume, the second the pitch.
  double r1 = K_diceBag::nthRandomDouble(randomCounter_++);
  double r2 = K_diceBag::nthRandomDouble(randomCounter_++);
  double pitch = std::clamp(d.pitch + r2 * d.pitchVariation, -1.0, 1.0);
  double gain = std::max(volume, 0.0) * (1 - r1 * d.volumeVariation);
  schedule(d.key, position, pitch, gain, d.voicesPerKey, delayMs);
  return 0;
}

void K_3dSoundPlayer::schedule(U_symbol* key, const double position[3], double pitch, double volume,
                               int32_t voicesPerKey, uint32_t delayMs) {
  // The slots below freeHint_ are all taken, so the search can begin there; advance frees slots
  // and therefore sets it back to 0.
  size_t i = freeHint_;
  while (i < slotCount_ && scheduled_[i].key) ++i;
  if (i == slotCount_) {
    if (slotCount_ == scheduled_.size()) {
      size_t grown = scheduled_.empty() ? 1 : scheduled_.size() * 2;
      scheduled_.reserve(grown);
      scheduled_.resize(grown);
    }
    ++slotCount_;
    highWater_ = std::max(highWater_, slotCount_);
  }
  // Taken only after the table has grown, since growing may move its elements.
  Scheduled& s = scheduled_[i];
  s.key = key;
  std::copy(position, position + 3, s.position);
  s.pitch = pitch;
  s.volume = volume;
  s.voicesPerKey = voicesPerKey;
  // With the clock at 200 and a delay of 50 the start is 251; the extra millisecond keeps even an
  // undelayed sound waiting for a later advance.
  s.startMs = elapsed_ + delayMs + 1;
  freeHint_ = i + 1;
  nextEventMs_ = std::min(nextEventMs_, s.startMs);
  ++pending_;
}

int K_3dSoundPlayer::advance(uint32_t ms) {
  if (!output_) return 1;
  double w = orientation_[0], x = orientation_[1], y = orientation_[2], z = orientation_[3];
  // The listener's own x axis turned into scene coordinates; the identity orientation gives (1, 0,
  // 0).
  const double right[3] = {1 - 2 * y * y - 2 * z * z, 2 * (x * y + w * z), 2 * (x * z - w * y)};
  elapsed_ += ms;
  nextEventMs_ = 0xFFFFFFFFu;
  uint32_t pending = 0;
  size_t lastUsed = 0;
  for (size_t i = 0; i < slotCount_; ++i) {
    Scheduled& s = scheduled_[i];
    if (!s.key) continue;
    double d[3] = {s.position[0] - listener_[0], s.position[1] - listener_[1], s.position[2] - listener_[2]};
    double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    uint32_t travel = noTravelDelay_ ? 0 : uint32_t(std::floor(distance * kSecondsPerMetre * 1000 + 0.5));
    uint32_t arrival = s.startMs + travel;
    // Also counts a slot that is played below, so the table shrinks past it one advance later.
    lastUsed = i + 1;
    if (arrival > elapsed_) {
      // A sound that has not left yet next needs attention at its start, one under way at its
      // arrival.
      if (s.startMs > elapsed_ && s.startMs < nextEventMs_) nextEventMs_ = s.startMs;
      else if (arrival < nextEventMs_) nextEventMs_ = arrival;
      ++pending;
      continue;
    }
    // Stands in for a sound at the listener, where dividing by the distance would fail; it gives
    // pan 0 while the right axis is level.
    double direction[3] = {0, 1, 0};
    if (distance >= 1e-6)
      for (int k = 0; k < 3; ++k) direction[k] = d[k] / distance;
    double gain = U_math::interpPow(10, 2000, 1, 0, distance, 0.5);
    double pan = std::clamp(direction[0] * right[0] + direction[1] * right[1] + direction[2] * right[2], -1.0, 1.0);
    U_symbol* key = s.key;
    // Freed before the hand-over, so the sound goes out once whatever playSound answers.
    s.key = nullptr;
    output_->playSound(key, gain * s.volume, s.pitch, pan, s.voicesPerKey);
  }
  freeHint_ = 0;
  pending_ = pending;
  slotCount_ = lastUsed;
  return 0;
}

int K_3dSoundPlayer::timeUntilNextCreationOrPlay(uint32_t* ms) const {
  if (pending_ == 0 || nextEventMs_ == 0xFFFFFFFFu) return 1;
  *ms = nextEventMs_ > elapsed_ ? nextEventMs_ - elapsed_ : 0;
  return 0;
}

// Keeps the table's memory, the definitions, the clock and the random counter; sounds already
// handed to the output are not touched.
int K_3dSoundPlayer::clearScheduled() {
  for (size_t i = 0; i < slotCount_; ++i) scheduled_[i].key = nullptr;
  slotCount_ = freeHint_ = 0;
  pending_ = 0;
  nextEventMs_ = 0xFFFFFFFFu;
  return 0;
}
