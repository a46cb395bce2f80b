// K_soundPlayerApi: the one interface every sound goes through. Streams (a
// song played and positioned to the millisecond) are addressed by a handle
// holding the sound in its low 16 bits and the voice in its high 16 bits;
// keyed sounds (interface and firework samples) are fired by an interned
// path symbol, with voices reused per key, a 33-ms start throttle and limits
// on what plays at once. Volume is 0 to 1, perceptual, turned into an
// amplitude by (1.2^(16 v) − 1) / (1.2^16 − 1); pan is −1 (left) to 1; pitch
// −1 (half speed) to 1 (double); times are milliseconds. Every operation
// answers 0 for success and 1 for failure, or 0 for none where it gives a
// handle or index.
//
// This class does the streams, the key bookkeeping, the waveform of a stream
// and the volume law once for every player; a concrete player (the only one
// is K_audiereSoundPlayer) gives the loading, the voices and the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct U_symbol;

class K_soundPlayerApi {
 public:
  /* 0 */ virtual void release() = 0;
  /* 1 */ virtual void retain() = 0;
  /* 2 */ virtual int32_t openStream(const char16_t* pathname);
  /* 3 */ virtual int closeStream(int32_t handle);
  /* 4 */ virtual int streamLengthMs(int32_t handle, uint32_t* ms);
  /* 5 */ virtual int playStream(int32_t handle);
  /* 6 */ virtual int stopStream(int32_t handle);
  /* 7 */ virtual int setStreamVolume(int32_t handle, double volume);
  /* 8 */ virtual int streamVolume(int32_t handle, double* volume);
  /* 9 */ virtual int isStreamPlaying(int32_t handle, bool* playing);
  /* 10 */ virtual int setStreamPositionMs(int32_t handle, uint32_t ms);
  /* 11 */ virtual int streamPositionMs(int32_t handle, uint32_t* ms);
  /* 12 */ virtual int setStreamPan(int32_t handle, double pan);
  /* 13 */ virtual int streamPan(int32_t handle, double* pan);
  /* 14 */ virtual int setStreamPitch(int32_t handle, double pitch);
  /* 15 */ virtual int streamPitch(int32_t handle, double* pitch);
  /* 16 */ virtual int streamWaveform(int32_t handle, uint32_t firstBin, double binsPerSecond, uint8_t* bytes,
                                      uint32_t binCount);
  /* 17 */ virtual int playSound(U_symbol* key, double volume, double pitch, double pan, int32_t voicesPerKey);
  /* 18 */ virtual int playingVoiceCountOfKey(U_symbol* key, int32_t* count);
  /* 19 */ virtual int stopVoices(uint32_t kindMask);
  /* 20 */ virtual uint32_t nowMs() = 0;
  /* 21 */ virtual int32_t loadSound(const char16_t* pathname) = 0;
  /* 22 */ virtual int unloadSound(int32_t sound) = 0;
  /* 23 */ virtual int soundLengthFrames(int32_t sound, int64_t* frames) = 0;
  /* 24 */ virtual int soundSampleRate(int32_t sound, int32_t* rate) = 0;
  /* 25 */ virtual int setSoundPosition(int32_t sound, int64_t frame) = 0;
  /* 26 */ virtual int soundPosition(int32_t sound, int64_t* frame) = 0;
  /* 27 */ virtual int readSoundFrames(int32_t sound, int64_t frames, int64_t* framesRead, void* buffer,
                                       int64_t bufferBytes, int32_t channels, int32_t bytesPerSample) = 0;
  /* 28 */ virtual int soundFormat(int32_t sound, int32_t* channels, int32_t* rate, int32_t* bytesPerSample) = 0;
  /* 29 */ virtual int stopVoicesOfKind(uint32_t kindMask) = 0;
  /* 30 */ virtual int32_t openVoice(int32_t sound, bool streaming) = 0;
  /* 31 */ virtual int closeVoice(int32_t voice) = 0;
  /* 32 */ virtual int playVoice(int32_t voice) = 0;
  /* 33 */ virtual int stopVoice(int32_t voice) = 0;
  /* 34 */ virtual int setVoiceVolume(int32_t voice, double volume) = 0;
  /* 35 */ virtual int voiceVolume(int32_t voice, double* volume) = 0;
  /* 36 */ virtual int isVoicePlaying(int32_t voice, bool* playing) = 0;
  /* 37 */ virtual int isVoiceSeekable(int32_t voice, bool* seekable) = 0;
  /* 38 */ virtual int setVoicePosition(int32_t voice, int64_t frame) = 0;
  /* 39 */ virtual int voicePosition(int32_t voice, int64_t* frame) = 0;
  /* 40 */ virtual int setVoicePan(int32_t voice, double pan) = 0;
  /* 41 */ virtual int voicePan(int32_t voice, double* pan) = 0;
  /* 42 */ virtual int setVoicePitch(int32_t voice, double pitch) = 0;
  /* 43 */ virtual int voicePitch(int32_t voice, double* pitch) = 0;
  /* 44 */ virtual int voiceSound(int32_t voice, int32_t* sound, bool* isStream) = 0;
  /* 45 */ virtual int rebindVoice(int32_t voice, int32_t sound, bool streaming) = 0;
  /* 46 */ virtual int suspendVoice(int32_t voice) = 0;
  /* 47 */ virtual int resumeVoice(int32_t voice) = 0;
  /* 48 */ virtual ~K_soundPlayerApi();

  // The volume law and its inverse, both limited to 0..1.
  static double amplitudeScaleFromVolume(double volume);
  static double volumeFromAmplitudeScale(double amplitude);
  // Kinds 1 to 6 (voices, sounds, streams, voices per key, keyed voices at
  // once, throttle off); 1 for another kind. Limits 1 and 2 are read when the
  // concrete player opens its device, the rest when the key bookkeeping is
  // built on the first openStream or playSound.
  int setLimit(int kind, int32_t value);
  int limit(int kind, int32_t* value) const;
  // frames × 1000 / rate, rounded half up.
  int soundLengthMs(int32_t sound, uint32_t* ms);

  // ---- Self-tests (k_sound_player_self_tests.cpp) ----
  static int testAmplitudeScaleFromVolume();
  static int testFileNotFoundTombstone();
  static int testOutputStreamResourceLimits();
  static int testRateLimiting();
  static int testMaxSimultaneous();
  static int testPerSampleSourceResourceLimits();

 protected:
  bool beingDestroyed_ = false;

 private:
  struct KeyEntry {
    U_symbol* key = nullptr;
    int32_t sound = 0;
    std::vector<int32_t> voices;
    std::vector<uint32_t> startFrames;
    uint32_t lastStartFrame = 0xFFFFFFFFu;
    uint32_t lastRequestFrame = 0xFFFFFFFFu;
    uint32_t lengthMs = 1000;
    bool idle = true;
  };

  void buildKeys();
  KeyEntry* findKey(U_symbol* key);
  int32_t countPlayingKeyedVoices();
  int32_t allocateVoice(U_symbol* key, int32_t voicesPerKey);
  int32_t takeIdleVoice(int32_t sound);
  bool playing(int32_t voice);

  int32_t limits_[6] = {150, 170, 50, 20, 50, 0};
  bool keysBuilt_ = false;
  int32_t openStreams_ = 0;
  int32_t streamLimit_ = 0;
  std::vector<KeyEntry> keys_;
  size_t keysUsed_ = 0;
  int32_t voicesPerKeyLimit_ = 0;
  int32_t simultaneousLimit_ = 0;
  int32_t keyedVoicesOpened_ = 0;
  int32_t keyedVoicesMax_ = 0;
};

// A player that can render into a file: every operation as above, with a
// clock that follows the recorded milliseconds.
class K_recordingSoundPlayerApi : public K_soundPlayerApi {
 public:
  /* 49 */ virtual int finalizeRecording() = 0;
  /* 50 */ virtual int advanceRecording(uint32_t ms) = 0;
  // 0 not recording, 1 recording, 3 finalized.
  /* 51 */ virtual int recordingState() = 0;
  /* 52 */ virtual int record(const char16_t* pathname) = 0;
};
