// The operations every sound player shares: streams, the key bookkeeping,
// the waveform of a stream and the volume law.
#include "k/sound/k_sound_player_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "u/base/u_base.h"
#include "u/value/u_val.h"

namespace {

// 1.2^16 − 1, the divisor of the volume law, worked out once.
const double kVolumeDivisor = std::pow(1.2, 16) - 1;

// Handle 131075 is voice 2 × 65536 + sound 3. Shifting as unsigned in voiceOf keeps a set top bit
// from spreading into the voice number.
int32_t soundOf(int32_t handle) { return handle & 0xFFFF; }
int32_t voiceOf(int32_t handle) { return int32_t(uint32_t(handle) >> 16); }

uint32_t roundHalfUp(double x) { return uint32_t(std::floor(x + 0.5)); }

// The longest sound played by key (interface and firework samples).
constexpr uint32_t kLongestKeyedSoundMs = 60000;

}  // namespace

K_soundPlayerApi::~K_soundPlayerApi() {
  // The concrete player has closed its device and freed its sounds and
  // voices already: the entries go without calling back.
  beingDestroyed_ = true;
  keys_.clear();
}

double K_soundPlayerApi::amplitudeScaleFromVolume(double volume) {
  volume = std::min(volume, 1.0);
  // Written as a negated test so that NaN also gives 0.
  if (!(volume >= 0.01)) return 0;
  // Volume 0.5 gives (1.2^8 − 1) / (1.2^16 − 1), about 0.189.
  return std::clamp((std::pow(1.2, 16 * volume) - 1) / kVolumeDivisor, 0.0, 1.0);
}

double K_soundPlayerApi::volumeFromAmplitudeScale(double amplitude) {
  amplitude = std::clamp(amplitude, 0.0, 1.0);
  // Multiplying by 0.0625 divides by the 16 of the exponent, and the + 1 makes amplitude 0 give
  // the logarithm of 1, so volume 0.
  return std::clamp(std::log(amplitude * kVolumeDivisor + 1) / std::log(1.2) * 0.0625, 0.0, 1.0);
}

int K_soundPlayerApi::setLimit(int kind, int32_t value) {
  if (kind < 1 || kind > 6) return 1;
  limits_[kind - 1] = value;
  return 0;
}

int K_soundPlayerApi::limit(int kind, int32_t* value) const {
  if (kind < 1 || kind > 6) return 1;
  *value = limits_[kind - 1];
  return 0;
}

int K_soundPlayerApi::soundLengthMs(int32_t sound, uint32_t* ms) {
  int64_t frames = 0;
  int32_t rate = 0;
  if (soundLengthFrames(sound, &frames) || soundSampleRate(sound, &rate) || rate <= 0) return 1;
  *ms = roundHalfUp(double(frames) * 1000 / rate);
  return 0;
}

// ---- Streams ----

void K_soundPlayerApi::buildKeys() {
  // The limits are copied once; a later setLimit no longer changes the values taken here.
  if (keysBuilt_) return;
  keysBuilt_ = true;
  streamLimit_ = limits_[2];
  // With the default limits there is room for 150 − 50 = 100 different keys, sharing at most 170 −
  // 50 = 120 keyed voices.
  int32_t capacity = std::max(0, limits_[0] - limits_[2]);
  voicesPerKeyLimit_ = std::max(0, limits_[3]);
  simultaneousLimit_ = limits_[4];
  keyedVoicesMax_ = limits_[1] - limits_[2];
  // keys_ is not resized again before destruction, so pointers to its entries stay valid.
  keys_.assign(size_t(capacity), KeyEntry());
  for (KeyEntry& e : keys_) {
    e.voices.reserve(size_t(voicesPerKeyLimit_));
    e.startFrames.reserve(size_t(voicesPerKeyLimit_));
  }
}

int32_t K_soundPlayerApi::openStream(const char16_t* pathname) {
  buildKeys();
  if (openStreams_ == streamLimit_) return 0;
  int32_t sound = loadSound(pathname);
  if (!sound) return 0;
  int32_t voice = openVoice(sound, true);
  if (!voice) {
    unloadSound(sound);
    return 0;
  }
  ++openStreams_;
  return sound + voice * 65536;
}

int K_soundPlayerApi::closeStream(int32_t handle) {
  if (!handle) return 1;
  stopVoice(voiceOf(handle));
  // If the voice will not close, the stream still counts as open and its sound stays loaded.
  if (closeVoice(voiceOf(handle))) return 1;
  --openStreams_;
  unloadSound(soundOf(handle));
  return 0;
}

int K_soundPlayerApi::streamLengthMs(int32_t handle, uint32_t* ms) {
  return handle ? soundLengthMs(soundOf(handle), ms) : 1;
}
int K_soundPlayerApi::playStream(int32_t handle) { return handle ? playVoice(voiceOf(handle)) : 1; }
int K_soundPlayerApi::stopStream(int32_t handle) { return handle ? stopVoice(voiceOf(handle)) : 1; }
int K_soundPlayerApi::setStreamVolume(int32_t handle, double volume) {
  return handle ? setVoiceVolume(voiceOf(handle), volume) : 1;
}
int K_soundPlayerApi::streamVolume(int32_t handle, double* volume) {
  return handle ? voiceVolume(voiceOf(handle), volume) : 1;
}
int K_soundPlayerApi::isStreamPlaying(int32_t handle, bool* playing) {
  return handle ? isVoicePlaying(voiceOf(handle), playing) : 1;
}
int K_soundPlayerApi::setStreamPan(int32_t handle, double pan) {
  return handle ? setVoicePan(voiceOf(handle), pan) : 1;
}
int K_soundPlayerApi::streamPan(int32_t handle, double* pan) { return handle ? voicePan(voiceOf(handle), pan) : 1; }
int K_soundPlayerApi::setStreamPitch(int32_t handle, double pitch) {
  return handle ? setVoicePitch(voiceOf(handle), pitch) : 1;
}
int K_soundPlayerApi::streamPitch(int32_t handle, double* pitch) {
  return handle ? voicePitch(voiceOf(handle), pitch) : 1;
}

int K_soundPlayerApi::setStreamPositionMs(int32_t handle, uint32_t ms) {
  int32_t rate = 0;
  if (!handle || soundSampleRate(soundOf(handle), &rate)) return 1;
  return setVoicePosition(voiceOf(handle), int64_t(std::floor(double(rate) * ms * 0.001 + 0.5)));
}

int K_soundPlayerApi::streamPositionMs(int32_t handle, uint32_t* ms) {
  int32_t rate = 0;
  int64_t frames = 0;
  if (!handle || soundSampleRate(soundOf(handle), &rate) || rate <= 0 || voicePosition(voiceOf(handle), &frames))
    return 1;
  *ms = roundHalfUp(double(frames) * 1000 / rate);
  return 0;
}

int K_soundPlayerApi::streamWaveform(int32_t handle, uint32_t firstBin, double binsPerSecond, uint8_t* bytes,
                                     uint32_t binCount) {
  if (!handle || !(binsPerSecond > 0)) return 1;
  bool isPlaying = true;
  // The scan below moves the sound's own read position, so a playing stream is refused.
  if (isStreamPlaying(handle, &isPlaying) || isPlaying) return 1;
  int32_t sound = soundOf(handle), voice = voiceOf(handle);
  int64_t length = 0;
  int32_t channels = 0, rate = 0, bytesPerSample = 0;
  if (soundLengthFrames(sound, &length) || soundFormat(sound, &channels, &rate, &bytesPerSample) ||
      bytesPerSample != 2 || channels <= 0)
    return 1;
  // Bins past the end of the sound, or past what could be read, keep this 0.
  std::memset(bytes, 0, binCount);
  double framesPerBin = rate / binsPerSecond;
  int64_t start = int64_t(std::floor(firstBin * framesPerBin + 0.5));
  if (start >= length) return 0;
  int64_t remembered = 0;
  voicePosition(voice, &remembered);
  suspendVoice(voice);
  setSoundPosition(sound, start);
  // The sum is made in double, since firstBin + binCount could wrap in 32 bits.
  int64_t end = std::min(int64_t(std::floor((double(binCount) + firstBin) * framesPerBin + 0.5)), length);
  int64_t wanted = std::max<int64_t>(end - start, 0);
  std::vector<int16_t> samples(size_t(wanted) * size_t(channels));
  int64_t got = 0;
  if (wanted > 0) readSoundFrames(sound, wanted, &got, samples.data(), int64_t(samples.size()) * 2, channels, 2);
  got = std::clamp<int64_t>(got, 0, wanted);
  int64_t from = 0;
  for (uint32_t i = 0; i < binCount && got > 0; ++i) {
    // Each edge is worked out from the bin number, so rounding errors do not add up: at 110.25
    // frames per bin the edges after bin 0's start are 110, 221, 331 and 441.
    int64_t last = std::min(int64_t(std::floor((double(firstBin) + i + 1) * framesPerBin + 0.5)) - start, got);
    // A bin with no new samples measures the one sample where it begins.
    int lo = 0, hi = 0;
    if (last > from) {
      lo = 32767;
      hi = -32768;
      for (int64_t s = from * channels; s < last * channels; ++s) {
        lo = std::min<int>(lo, samples[size_t(s)]);
        hi = std::max<int>(hi, samples[size_t(s)]);
      }
      from = last;
    }
    // All channels share one range: a low of −8000 and a high of 12000 give 20000 / 256 = 78, and
    // the full 16-bit range gives 255.
    bytes[i] = uint8_t((hi - lo) / 256);
    if (last >= got) break;
  }
  resumeVoice(voice);
  setVoicePosition(voice, remembered);
  return 0;
}

// ---- Keyed sounds ----

bool K_soundPlayerApi::playing(int32_t voice) {
  bool on = false;
  return isVoicePlaying(voice, &on) == 0 && on;
}

K_soundPlayerApi::KeyEntry* K_soundPlayerApi::findKey(U_symbol* key) {
  // Keys are interned, so equal paths are the same pointer; slots from keysUsed_ on are not in use
  // yet.
  for (size_t i = 0; i < keysUsed_; ++i)
    if (keys_[i].key == key) return &keys_[i];
  return nullptr;
}

int32_t K_soundPlayerApi::countPlayingKeyedVoices() {
  int32_t total = 0;
  for (size_t i = 0; i < keysUsed_; ++i) {
    KeyEntry& e = keys_[i];
    // An entry found with nothing playing is marked idle and skipped until allocateVoice hands out
    // one of its voices, which saves querying those voices on every call.
    if (e.idle) continue;
    int32_t n = 0;
    for (int32_t v : e.voices)
      if (playing(v)) ++n;
    if (n == 0) e.idle = true;
    total += n;
  }
  return total;
}

int32_t K_soundPlayerApi::takeIdleVoice(int32_t sound) {
  for (size_t i = 0; i < keysUsed_; ++i) {
    KeyEntry& e = keys_[i];
    if (e.sound == sound) continue;
    for (size_t j = 0; j < e.voices.size(); ++j) {
      bool on = true;
      if (isVoicePlaying(e.voices[j], &on) != 0 || on) continue;
      int32_t voice = e.voices[j];
      // voices and startFrames are parallel lists and must lose the same index.
      e.voices.erase(e.voices.begin() + long(j));
      e.startFrames.erase(e.startFrames.begin() + long(j));
      if (rebindVoice(voice, sound, false)) return 0;
      return voice;
    }
  }
  return 0;
}

int32_t K_soundPlayerApi::allocateVoice(U_symbol* key, int32_t voicesPerKey) {
  KeyEntry* e = findKey(key);
  if (!e) {
    if (keysUsed_ == keys_.size()) return 0;
    e = &keys_[keysUsed_++];
    e->key = key;
    // A failed load leaves sound 0 in the entry, so later requests for this key give up at once
    // and do not try the file again.
    e->sound = loadSound(key->name_);
    e->lengthMs = 1000;
    if (e->sound) soundLengthMs(e->sound, &e->lengthMs);
    // A keyed sound is decoded whole into memory; one that long came from
    // somewhere else than a sample and stays a tombstone.
    if (e->sound && e->lengthMs > kLongestKeyedSoundMs) {
      U_LOG(u"~p is longer than ~p s and is not played as a sample", U_val(key->name_),
            U_val(int(kLongestKeyedSoundMs / 1000)));
      unloadSound(e->sound);
      e->sound = 0;
    }
    e->voices.clear();
    e->startFrames.clear();
    // The frame clock below cannot reach this value, so a key's first request is never taken for a
    // repeat within one frame.
    e->lastStartFrame = e->lastRequestFrame = 0xFFFFFFFFu;
  }
  if (!e->sound) return 0;
  // Milliseconds become frames of 33 ms, rounded to the nearest: 17 to 49 ms are frame 1, 50 ms is
  // frame 2.
  uint32_t now = (nowMs() + 16) / 33;
  int free = -1;
  uint32_t playingCount = 0;
  for (size_t j = 0; j < e->voices.size(); ++j) {
    if (!playing(e->voices[j])) {
      if (free < 0) free = int(j);
    } else {
      ++playingCount;
    }
  }
  uint32_t previousRequest = e->lastRequestFrame;
  // Noted even when the request is refused below, so a refused request also blocks others in its
  // frame.
  e->lastRequestFrame = now;
  // Read afresh on each request, unlike the limits copied by buildKeys.
  if (limits_[5] == 0) {
    if (now == previousRequest) return 0;
    if (playingCount > 0) {
      if (playingCount >= uint32_t(voicesPerKey)) return 0;
      // For 990 ms and 3 voices per key this is 30 / 3 = 10, so the next start must come at least
      // 11 frames after the last. A voicesPerKey of 0 has already returned, so nothing is divided
      // by 0.
      double spacing = double(e->lengthMs / 33) / double(voicesPerKey);
      if (!(double(now - e->lastStartFrame) > spacing)) return 0;
    }
  }
  e->lastStartFrame = now;
  if (free >= 0) {
    e->idle = false;
    e->startFrames[size_t(free)] = now;
    return e->voices[size_t(free)];
  }
  // Every voice of the key is busy and no more may be added, so the one started longest ago is
  // given out again: of start frames 40, 12 and 30, the second.
  if (int32_t(e->voices.size()) >= voicesPerKeyLimit_) {
    if (e->voices.empty()) return 0;
    size_t oldest = 0;
    for (size_t j = 1; j < e->startFrames.size(); ++j)
      if (e->startFrames[j] < e->startFrames[oldest]) oldest = j;
    e->idle = false;
    e->startFrames[oldest] = now;
    return e->voices[oldest];
  }
  // New voices are opened until the keyed maximum is reached; after that one is taken over from
  // another key, which leaves the number opened unchanged.
  bool fresh = keyedVoicesOpened_ != keyedVoicesMax_;
  int32_t voice = fresh ? openVoice(e->sound, false) : takeIdleVoice(e->sound);
  if (!voice) return 0;
  if (fresh) ++keyedVoicesOpened_;
  e->voices.push_back(voice);
  e->startFrames.push_back(now);
  e->idle = false;
  return voice;
}

int K_soundPlayerApi::playSound(U_symbol* key, double volume, double pitch, double pan, int32_t voicesPerKey) {
  // An inaudible volume, or NaN, counts as success and takes no voice, even with a null key.
  if (!(volume >= 0.01)) return 0;
  if (!key) return 1;
  buildKeys();
  if (countPlayingKeyedVoices() >= simultaneousLimit_) return 1;
  int32_t voice = allocateVoice(key, voicesPerKey);
  if (!voice) return 1;
  setVoiceVolume(voice, std::min(volume, 1.0));
  setVoicePitch(voice, pitch);
  setVoicePan(voice, pan);
  // A voice given out again may stand anywhere in its sound, so it goes back to the start before
  // it plays.
  setVoicePosition(voice, 0);
  playVoice(voice);
  return 0;
}

int K_soundPlayerApi::playingVoiceCountOfKey(U_symbol* key, int32_t* count) {
  int32_t n = 0;
  // A null or unknown key reports 0 voices and still succeeds.
  if (KeyEntry* e = key ? findKey(key) : nullptr)
    for (int32_t v : e->voices)
      if (playing(v)) ++n;
  *count = n;
  return 0;
}

int K_soundPlayerApi::stopVoices(uint32_t kindMask) { return stopVoicesOfKind(kindMask); }
