// K_audiereSoundPlayer: the concrete sound player. It keeps its design name
// but stands on the sound engine of this folder: loaded sounds are sound
// sources, voices are the mixer's voices, and the device is the sound card
// (an output the desktop platform registers, else the null device), or the
// recording device when the player records. A recording player renders into
// its own file at the pace of advanceRecording, exactly as it would sound,
// and its clock is the recorded time; every player records into its own file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "k/sound/k_sound_device.h"
#include "k/sound/k_sound_player_api.h"

class K_timerApi;

class K_audiereSoundPlayer : public K_recordingSoundPlayerApi {
 public:
  // Retains the timer, whose elapsed seconds are the clock when not
  // recording (null: the clock stands at 0). Starts with one reference.
  explicit K_audiereSoundPlayer(K_timerApi* timer);

  void release() override;
  void retain() override;
  uint32_t nowMs() override;
  int32_t loadSound(const char16_t* pathname) override;
  int unloadSound(int32_t sound) override;
  int soundLengthFrames(int32_t sound, int64_t* frames) override;
  int soundSampleRate(int32_t sound, int32_t* rate) override;
  int setSoundPosition(int32_t sound, int64_t frame) override;
  int soundPosition(int32_t sound, int64_t* frame) override;
  int readSoundFrames(int32_t sound, int64_t frames, int64_t* framesRead, void* buffer, int64_t bufferBytes,
                      int32_t channels, int32_t bytesPerSample) override;
  int soundFormat(int32_t sound, int32_t* channels, int32_t* rate, int32_t* bytesPerSample) override;
  int stopVoicesOfKind(uint32_t kindMask) override;
  int32_t openVoice(int32_t sound, bool streaming) override;
  int closeVoice(int32_t voice) override;
  int playVoice(int32_t voice) override;
  int stopVoice(int32_t voice) override;
  int setVoiceVolume(int32_t voice, double volume) override;
  int voiceVolume(int32_t voice, double* volume) override;
  int isVoicePlaying(int32_t voice, bool* playing) override;
  int isVoiceSeekable(int32_t voice, bool* seekable) override;
  int setVoicePosition(int32_t voice, int64_t frame) override;
  int voicePosition(int32_t voice, int64_t* frame) override;
  int setVoicePan(int32_t voice, double pan) override;
  int voicePan(int32_t voice, double* pan) override;
  int setVoicePitch(int32_t voice, double pitch) override;
  int voicePitch(int32_t voice, double* pitch) override;
  int voiceSound(int32_t voice, int32_t* sound, bool* isStream) override;
  int rebindVoice(int32_t voice, int32_t sound, bool streaming) override;
  int suspendVoice(int32_t voice) override;
  int resumeVoice(int32_t voice) override;

  int finalizeRecording() override;
  int advanceRecording(uint32_t ms) override;
  int recordingState() override;
  // Before any sound is loaded: the player renders into the file at the
  // pathname from now on (16-bit stereo at 44,100 frames per second, with a
  // RIFF/WAVE header when it ends in ".wav" or ".WAV"); 1 when the player is
  // already in use or the file cannot be made.
  int record(const char16_t* pathname) override;

  // The name of the device in use ("" before the first sound or recording).
  const char* deviceName() const { return device_ ? device_->name() : ""; }

  // ---- Self-tests (k_audiere_sound_player_self_tests.cpp) ----
  static int testBasics();
  static int testWaveform();
  static int testStreamingSound();
  static int testVolumePerception();
  static int testPanPerception();
  static int testPitchShiftPerception();
  static int testRecording();

 protected:
  // Through release only.
  ~K_audiereSoundPlayer() override;

 private:
  struct VoiceSlot {
    std::shared_ptr<K_soundVoice> voice;
    int kind = 0;  // 1 stream, 2 buffered
    int32_t sound = 0;
  };

  int openDevice();
  std::unique_lock<std::mutex> lockMixer();
  K_soundSource* sourceAt(int32_t sound);
  VoiceSlot* slotAt(int32_t voice);
  std::shared_ptr<K_soundVoice> newVoice(int32_t sound, bool streaming);

  int32_t referenceCount_ = 1;
  K_timerApi* timer_;
  std::unique_ptr<K_soundDevice> device_;
  K_fileSoundDevice* recordingDevice_ = nullptr;
  bool tablesMade_ = false;
  std::vector<VoiceSlot> voices_;
  std::vector<std::unique_ptr<K_soundSource>> sounds_;
  bool recording_ = false;
  bool finalized_ = false;
  uint32_t recordedMs_ = 0;
};
