// Vey_soundPlayer: the fireworks heard from their places on the site. A
// sound request (a sound type, a secondary type, a calibre, a duration, a
// position and a time) becomes one or more plays of built-in samples, chosen
// from the 76 rows of the firework sample table by type and calibre, and
// scheduled on a K_3dSoundPlayer, which delays them by their travel,
// attenuates and pans them, and hands them to the output player.
//
// The clock is the time given to the last update: the application drives it
// with its own milliseconds, a recording with the recorded ones. Random
// choices draw from the dice bag at a counter reset from each request's
// seed, so a show sounds the same every time it plays or renders.
//
// Reference-counted (one reference at creation). UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class K_3dSoundPlayer;
class K_platformApi;
class K_soundPlayerApi;
struct U_symbol;

class Vey_soundPlayer {
 public:
  static constexpr int kSampleCount = 76;
  // The most plays one repeated request schedules: one per 50 ms for ten
  // minutes. A duration read from a description has no bound of its own.
  static constexpr int32_t kMaxRepeatedPlays = 12000;

  // A row of the sample table (src/app/sound/data/firework_samples.txt).
  struct SampleRow {
    std::u16string file;  // relative to the application folder
    double pitch = 0;
    double pitchVariation = 0;
    double gainOffset = 0;
    double volumeVariation = 0;
    int32_t voicesPerKey = -1;
  };
  // The 76 rows, read once.
  static const std::vector<SampleRow>& sampleTable();

  // Master volume 1, its 3D player made, the samples marked for loading.
  Vey_soundPlayer();
  Vey_soundPlayer(const Vey_soundPlayer&) = delete;
  Vey_soundPlayer& operator=(const Vey_soundPlayer&) = delete;

  void retain() { ++referenceCount_; }
  // Drops a reference; the last one destroys the player.
  void release();

  // Retains the output (null allowed), releasing the old one, and hands it
  // to the 3D player; the samples load again on the next play or update.
  int setSoundOutput(K_soundPlayerApi* output);
  // The platform that resolves the sample files in the application folder.
  int setPlatform(K_platformApi* platform);
  int setMasterVolume(double volume);
  double masterVolume() const { return masterVolume_; }
  int setNoTravelDelay(bool flag);
  int listenerPose(double position[3], float orientation[4]) const;
  // Drops every scheduled sound; what the output plays already plays on.
  int stopAll();
  // Loads the samples when marked (1 when that fails), places the listener
  // and moves the clock to timeMs, advancing the 3D player when it moved on.
  int update(uint32_t timeMs, const double position[3], const float orientation[4]);
  // The clock plus the 3D player's wait; 1 when nothing is pending.
  int timeOfNextCreationOrPlay(uint32_t* ms) const;
  // Plays at clock + relativeMs. A negative relativeMs plays at the clock,
  // or nothing (status 0) with skipLate set.
  int playEffectSound(int32_t relativeMs, U_symbol* soundType, U_symbol* secondaryType, double calibreMm,
                      double durationSeconds, const double position[3], bool skipLate, uint32_t seed);
  // The rows of the sound type at timeMs; 0 after playing, also for a
  // silent secondary type (nothing plays); 1 for a sound type not known, or
  // without an output or a platform.
  int playTypedSound(U_symbol* soundType, U_symbol* secondaryType, double calibreMm, double durationSeconds,
                     const double position[3], uint32_t timeMs, uint32_t seed);

  uint32_t clockMs() const { return clock_; }
  int32_t referenceCount() const { return referenceCount_; }
  // The key (the interned pathname) and the 3D player's definition index of
  // a row once loaded; null and 0 before, or for a row out of range.
  U_symbol* sampleKey(int row) const;
  int32_t sampleDefinition(int row) const;
  K_3dSoundPlayer& threeD() { return *threeD_; }

  // ---- Self-tests (vey_sound_player_self_tests.cpp) ----
  static int testBasics();
  static int testTimeOfNextCreationOrPlay();

 protected:
  // Through release only.
  virtual ~Vey_soundPlayer();

 private:
  struct Slot {
    U_symbol* key = nullptr;
    int32_t definition = 0;
  };

  int loadSamples();
  int play(int row, const double position[3], double volume, uint32_t timeMs);
  int playSized(int baseRow, int count, double smallestMm, double calibreMm, double lowGain, double highGain,
                double scale, const double position[3], uint32_t timeMs);
  int playRandom(int baseRow, int count, double volume, const double position[3], uint32_t timeMs);
  int playRepeated(int row, uint32_t sampleMs, double volume, double durationSeconds, const double position[3],
                   uint32_t timeMs);
  int drawBelow(int range);

  int32_t referenceCount_ = 1;
  Slot slots_[kSampleCount];
  double masterVolume_ = 1.0;
  uint32_t randomCounter_ = 0;
  uint32_t clock_ = 0;
  std::shared_ptr<K_3dSoundPlayer> threeD_;
  K_soundPlayerApi* output_ = nullptr;
  K_platformApi* platform_ = nullptr;
  bool samplesNeedLoading_ = true;
};
