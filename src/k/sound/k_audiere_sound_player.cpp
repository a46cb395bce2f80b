// The concrete sound player over the engine's sources, voices and devices.
#include "k/sound/k_audiere_sound_player.h"

#include <algorithm>

#include "k/platform/k_timer_api.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

// The longest recording pathname kept, in UTF-16 units.
constexpr size_t kMaxRecordingPathname = 2047;

// Keeps two tables, of sound sources and of voices, and hands out 1-based numbers into them, 0
// standing for none. The first loadSound, or record, goes through openDevice, which sizes the
// tables; later calls look a number up with sourceAt or slotAt and change a voice under the
// mixer's lock, because the output's thread may be using it. A recording puts a file device in
// place of the live one and has to begin before the tables exist; its clock moves only with
// advanceRecording. The object counts its references and deletes itself with the last.
double speedFromPitch(double pitch) {
  double p = std::clamp(pitch, -1.0, 1.0);
  return p >= 0 ? 1 + p : 1 + p / 2;
}

// Undoes speedFromPitch, which maps pitch -1 to 1 onto speed 0.5 to 2 with a straight line on each
// side of 0: pitch -0.5 gives speed 0.75, and (0.75 - 1) * 2 is -0.5 again.
double pitchFromSpeed(double speed) { return speed >= 1 ? speed - 1 : (speed - 1) * 2; }

}  // namespace

K_audiereSoundPlayer::K_audiereSoundPlayer(K_timerApi* timer) : timer_(timer) {
  if (timer_) timer_->retain();
}

K_audiereSoundPlayer::~K_audiereSoundPlayer() {
  // Has to come first, while device_ still owns the file device that recordingDevice_ points to.
  if (recording_ && !finalized_) finalizeRecording();
  if (tablesMade_ && device_) {
    // The engine's lock keeps the output's thread off the voices while they
    // go; no pause is needed before the sources follow.
    auto guard = lockMixer();
    for (VoiceSlot& slot : voices_)
      if (slot.voice) {
        slot.voice->setPlaying(false);
        device_->mixer().remove(slot.voice.get());
      }
  }
  // The guard above has ended with its block, so the mixer is not destroyed while locked. The
  // device goes first, then the voices, then the sources that streaming voices point into.
  device_.reset();
  voices_.clear();
  sounds_.clear();
  if (timer_) timer_->release();
}

void K_audiereSoundPlayer::release() {
  if (--referenceCount_ == 0) delete this;
}

void K_audiereSoundPlayer::retain() { ++referenceCount_; }

uint32_t K_audiereSoundPlayer::nowMs() {
  // A recording's time is the amount of sound rendered, however long the rendering takes.
  if (recording_) return recordedMs_;
  // Going through 64 bits lets the count wrap after about 49.7 days, where a direct conversion of
  // too large a double would be undefined.
  return timer_ ? uint32_t(uint64_t(timer_->elapsedSeconds() * 1000)) : 0;
}

std::unique_lock<std::mutex> K_audiereSoundPlayer::lockMixer() {
  // Without a device there is no mixer to guard, and the empty lock lets callers go on unchanged.
  return device_ ? device_->mixer().lock() : std::unique_lock<std::mutex>();
}

int K_audiereSoundPlayer::openDevice() {
  // For a recording, record has already put the file device in place.
  if (!recording_) {
    device_ = K_soundDevices::open("", {});
    if (!device_) device_ = K_soundDevices::open("null", {});
    if (!U::runningTests) U_LOG(u"audio device_name ~p", U_string::fromUtf8String(device_->name()).c_str());
  }
  if (tablesMade_) return 1;
  // The starting values of 1 and the max below leave each table at least one slot whatever limit
  // answers.
  int32_t voiceCount = 1, soundCount = 1;
  limit(1, &voiceCount);
  limit(2, &soundCount);
  voices_.assign(size_t(std::max(voiceCount, 1)), VoiceSlot());
  sounds_.resize(size_t(std::max(soundCount, 1)));
  tablesMade_ = true;
  return 0;
}

K_soundSource* K_audiereSoundPlayer::sourceAt(int32_t sound) {
  if (sound < 1 || size_t(sound) > sounds_.size()) return nullptr;
  return sounds_[size_t(sound) - 1].get();
}

// An empty slot is refused like a number out of range, so callers may use slot->voice without a
// test of their own.
K_audiereSoundPlayer::VoiceSlot* K_audiereSoundPlayer::slotAt(int32_t voice) {
  if (voice < 1 || size_t(voice) > voices_.size() || !voices_[size_t(voice) - 1].voice) return nullptr;
  return &voices_[size_t(voice) - 1];
}

// ---- Sounds ----

int32_t K_audiereSoundPlayer::loadSound(const char16_t* pathname) {
  if (!tablesMade_) openDevice();
  if (!pathname) return 0;
  auto free = std::find_if(sounds_.begin(), sounds_.end(), [](const auto& s) { return !s; });
  if (free == sounds_.end()) return 0;
  // Opened before the lock is taken, so that a slow file does not hold up the output.
  std::unique_ptr<K_soundSource> source = K_soundSource::open(U_string::toUtf8String(pathname));
  if (!source) return 0;
  auto guard = lockMixer();
  *free = std::move(source);
  return int32_t(free - sounds_.begin()) + 1;
}

int K_audiereSoundPlayer::unloadSound(int32_t sound) {
  if (!sourceAt(sound)) return 1;
  // A bound voice blocks unloading even when it is stopped, since a streaming voice keeps a plain
  // pointer to the source.
  for (const VoiceSlot& slot : voices_)
    if (slot.voice && slot.sound == sound) return 1;
  auto guard = lockMixer();
  sounds_[size_t(sound) - 1].reset();
  return 0;
}

int K_audiereSoundPlayer::soundLengthFrames(int32_t sound, int64_t* frames) {
  K_soundSource* source = sourceAt(sound);
  if (!source) return 1;
  *frames = source->lengthFrames();
  return 0;
}

int K_audiereSoundPlayer::soundSampleRate(int32_t sound, int32_t* rate) {
  K_soundSource* source = sourceAt(sound);
  if (!source) return 1;
  *rate = source->rate();
  return 0;
}

int K_audiereSoundPlayer::setSoundPosition(int32_t sound, int64_t frame) {
  K_soundSource* source = sourceAt(sound);
  // An empty sound is refused because the clamp's upper bound would be -1, below its lower one.
  if (!source || source->lengthFrames() == 0) return 1;
  auto guard = lockMixer();
  return source->seek(std::clamp<int64_t>(frame, 0, source->lengthFrames() - 1)) ? 0 : 1;
}

int K_audiereSoundPlayer::soundPosition(int32_t sound, int64_t* frame) {
  K_soundSource* source = sourceAt(sound);
  if (!source) return 1;
  auto guard = lockMixer();
  *frame = source->position();
  return 0;
}

int K_audiereSoundPlayer::readSoundFrames(int32_t sound, int64_t frames, int64_t* framesRead, void* buffer,
                                          int64_t bufferBytes, int32_t channels, int32_t bytesPerSample) {
  // The caller has to name the source's own format, as nothing is converted to another; 1000
  // frames of 16-bit stereo need a buffer of 4000 bytes.
  K_soundSource* source = sourceAt(sound);
  if (!source || !buffer || frames < 0 || channels != source->channels() ||
      bytesPerSample != source->bytesPerSample() || bufferBytes < int64_t(bytesPerSample) * frames * channels)
    return 1;
  auto guard = lockMixer();
  if (bytesPerSample == 2) {
    *framesRead = source->read(static_cast<int16_t*>(buffer), frames);
    return 0;
  }
  // 8-bit files are read as the unsigned bytes they hold.
  std::vector<int16_t> wide(size_t(frames) * size_t(channels));
  int64_t n = source->read(wide.data(), frames);
  auto* out = static_cast<uint8_t*>(buffer);
  // The high byte is moved from signed to unsigned: -32768 becomes 0, 0 becomes 128 and 32512
  // becomes 255. Only the frames really read are written.
  for (size_t i = 0; i < size_t(n) * size_t(channels); ++i) out[i] = uint8_t((wide[i] >> 8) + 128);
  *framesRead = n;
  return 0;
}

int K_audiereSoundPlayer::soundFormat(int32_t sound, int32_t* channels, int32_t* rate, int32_t* bytesPerSample) {
  K_soundSource* source = sourceAt(sound);
  if (!source) return 1;
  *channels = source->channels();
  *rate = source->rate();
  *bytesPerSample = source->bytesPerSample();
  return 0;
}

// ---- Voices ----

std::shared_ptr<K_soundVoice> K_audiereSoundPlayer::newVoice(int32_t sound, bool streaming) {
  K_soundSource* source = sourceAt(sound);
  if (!source || !device_) return nullptr;
  // A source that cannot seek is streamed even if the caller asked otherwise. A streaming voice
  // works on the source itself, the other kind on the samples of the whole sound.
  if (streaming || !source->seekable()) return std::make_shared<K_soundVoice>(source);
  auto samples = source->wholeSamples();
  if (!samples) return nullptr;
  return std::make_shared<K_soundVoice>(samples, source->channels(), source->rate());
}

// The mask's bit 1 picks streaming voices and bit 2 those played from memory, so 3 stops both.
// Stopped voices keep their slots.
int K_audiereSoundPlayer::stopVoicesOfKind(uint32_t kindMask) {
  auto guard = lockMixer();
  for (VoiceSlot& slot : voices_)
    if (slot.voice && (uint32_t(slot.kind) & kindMask)) slot.voice->setPlaying(false);
  return 0;
}

int32_t K_audiereSoundPlayer::openVoice(int32_t sound, bool streaming) {
  auto free = std::find_if(voices_.begin(), voices_.end(), [](const VoiceSlot& s) { return !s.voice; });
  if (free == voices_.end()) return 0;
  auto guard = lockMixer();
  std::shared_ptr<K_soundVoice> voice = newVoice(sound, streaming);
  if (!voice) return 0;
  device_->mixer().add(voice);
  free->voice = voice;
  // Asked of the voice and not taken from the argument, as newVoice may have chosen streaming by
  // itself.
  free->kind = voice->streaming() ? 1 : 2;
  free->sound = sound;
  return int32_t(free - voices_.begin()) + 1;
}

int K_audiereSoundPlayer::closeVoice(int32_t voice) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  auto guard = lockMixer();
  slot->voice->setPlaying(false);
  // The mixer is given the bare pointer, so this has to happen while the slot still holds the
  // voice.
  device_->mixer().remove(slot->voice.get());
  *slot = VoiceSlot();
  return 0;
}

int K_audiereSoundPlayer::playVoice(int32_t voice) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  auto guard = lockMixer();
  slot->voice->setPlaying(true);
  return 0;
}

int K_audiereSoundPlayer::stopVoice(int32_t voice) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  auto guard = lockMixer();
  slot->voice->setPlaying(false);
  return 0;
}

int K_audiereSoundPlayer::setVoiceVolume(int32_t voice, double volume) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  auto guard = lockMixer();
  slot->voice->amplitude = amplitudeScaleFromVolume(volume);
  return 0;
}

int K_audiereSoundPlayer::voiceVolume(int32_t voice, double* volume) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  *volume = volumeFromAmplitudeScale(slot->voice->amplitude);
  return 0;
}

int K_audiereSoundPlayer::isVoicePlaying(int32_t voice, bool* playing) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  auto guard = lockMixer();
  *playing = slot->voice->playing();
  return 0;
}

int K_audiereSoundPlayer::isVoiceSeekable(int32_t voice, bool* seekable) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  *seekable = slot->voice->seekable();
  return 0;
}

int K_audiereSoundPlayer::setVoicePosition(int32_t voice, int64_t frame) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  auto guard = lockMixer();
  int64_t length = slot->voice->lengthFrames();
  if (!slot->voice->seekable() || length == 0) return 1;
  // In a sound of 1000 frames, a request for -5 goes to frame 0 and one for 5000 to frame 999.
  return slot->voice->setPosition(std::clamp<int64_t>(frame, 0, length - 1)) ? 0 : 1;
}

int K_audiereSoundPlayer::voicePosition(int32_t voice, int64_t* frame) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot || !slot->voice->seekable()) return 1;
  auto guard = lockMixer();
  *frame = slot->voice->position();
  return 0;
}

int K_audiereSoundPlayer::setVoicePan(int32_t voice, double pan) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  auto guard = lockMixer();
  slot->voice->pan = std::clamp(pan, -1.0, 1.0);
  return 0;
}

int K_audiereSoundPlayer::voicePan(int32_t voice, double* pan) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  *pan = slot->voice->pan;
  return 0;
}

int K_audiereSoundPlayer::setVoicePitch(int32_t voice, double pitch) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  auto guard = lockMixer();
  // The pitch is limited on the way in, so a voice set to 3 later reports 1.
  slot->voice->speed = speedFromPitch(pitch);
  return 0;
}

int K_audiereSoundPlayer::voicePitch(int32_t voice, double* pitch) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  *pitch = pitchFromSpeed(slot->voice->speed);
  return 0;
}

int K_audiereSoundPlayer::voiceSound(int32_t voice, int32_t* sound, bool* isStream) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  *sound = slot->sound;
  *isStream = slot->kind == 1;
  return 0;
}

int K_audiereSoundPlayer::rebindVoice(int32_t voice, int32_t sound, bool streaming) {
  VoiceSlot* slot = slotAt(voice);
  if (!slot) return 1;
  auto guard = lockMixer();
  // Made before the old voice is touched: if it fails, the slot stays as it was and goes on
  // playing.
  std::shared_ptr<K_soundVoice> fresh = newVoice(sound, streaming);
  if (!fresh) return 1;
  // The new voice keeps the old one's settings until the caller sets its own.
  fresh->amplitude = slot->voice->amplitude;
  fresh->pan = slot->voice->pan;
  fresh->speed = slot->voice->speed;
  // The voice number stays valid across the exchange, but position and playing state are not
  // carried over.
  slot->voice->setPlaying(false);
  device_->mixer().remove(slot->voice.get());
  device_->mixer().add(fresh);
  slot->voice = fresh;
  slot->kind = fresh->streaming() ? 1 : 2;
  slot->sound = sound;
  return 0;
}

// Only 0 is an error here; the number of a closed voice is accepted and does nothing.
int K_audiereSoundPlayer::suspendVoice(int32_t voice) {
  if (!voice) return 1;
  if (VoiceSlot* slot = slotAt(voice)) {
    auto guard = lockMixer();
    slot->voice->setPlaying(false);
  }
  return 0;
}

int K_audiereSoundPlayer::resumeVoice(int32_t voice) { return voice ? 0 : 1; }

// ---- Recording ----

int K_audiereSoundPlayer::record(const char16_t* pathname) {
  if (tablesMade_ || !pathname) return 1;
  std::u16string path(pathname);
  if (path.size() > kMaxRecordingPathname) path.resize(kMaxRecordingPathname);
  std::unique_ptr<K_soundDevice> device = K_soundDevices::open("file", path);
  // Nothing has changed yet at this point, so after a failure the player can still record
  // elsewhere or play live.
  if (!device) return 1;
  // Kept for advance and finish, and taken before the move below empties the local pointer;
  // device_ remains the owner.
  recordingDevice_ = static_cast<K_fileSoundDevice*>(device.get());
  device_ = std::move(device);
  // Set before openDevice, which would otherwise replace the file device with a live one.
  recording_ = true;
  openDevice();
  return 0;
}

int K_audiereSoundPlayer::advanceRecording(uint32_t ms) {
  if (!recording_ || finalized_) return 1;
  int status = recordingDevice_->advance(ms);
  // The clock moves on even when the device reports a failure, which the caller learns from the
  // status.
  recordedMs_ += ms;
  return status;
}

int K_audiereSoundPlayer::finalizeRecording() {
  if (!recording_ || finalized_) return 1;
  // Set before finish runs, so a failed finish is not tried again by a second call or by the
  // destructor.
  finalized_ = true;
  return recordingDevice_->finish();
}

// 0 before any recording, 1 while one runs, 3 once it is finalized, which is final for this
// object.
int K_audiereSoundPlayer::recordingState() { return finalized_ ? 3 : recording_ ? 1 : 0; }
