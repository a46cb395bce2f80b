// K_3dSoundPlayer: sounds placed in the 3D scene, handed to a sound player
// when their sound reaches the listener. A sound leaves its place at its
// start time and travels at 340.29 m/s (unless the no-travel-delay flag is
// set); it arrives quieter with distance (full up to 10 m, silent from
// 2000 m) and panned by the listener's heading. Up to 100 sound definitions
// (a key, a pitch and its variation, a volume variation, voices per key)
// are played by index; the variations draw from the dice bag, two draws a
// play, so a show sounds the same every time. The clock is the player's
// own: the milliseconds it has been advanced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class K_soundPlayerApi;
struct U_symbol;

class K_3dSoundPlayer {
 public:
  static constexpr int kMaxDefinitions = 100;

  K_3dSoundPlayer() = default;
  K_3dSoundPlayer(const K_3dSoundPlayer&) = delete;
  K_3dSoundPlayer& operator=(const K_3dSoundPlayer&) = delete;
  virtual ~K_3dSoundPlayer();

  // Releases the old output and retains the new one (null allowed).
  int setOutput(K_soundPlayerApi* player);
  // Position in metres; orientation a unit quaternion (w, x, y, z).
  int setListener(const double position[3], const float orientation[4]);
  int listener(double position[3], float orientation[4]) const;
  int setNoTravelDelay(bool flag);
  // Stores a definition in the first free slot and gives its 1-based index;
  // 1 for a null key or when all 100 slots are used.
  int addSoundDef(int32_t* index, U_symbol* key, double pitch, double pitchVariation, double volumeVariation,
                  int32_t voicesPerKey);
  // Schedules one voice of a definition at the position, leaving delay ms
  // from now; 1 for index 0, an index past the definitions or a free slot.
  int playSoundDef(int32_t index, const double position[3], double volume, uint32_t delayMs);
  // Moves the clock on and plays what has reached the listener; 1 without
  // an output.
  int advance(uint32_t ms);
  // Milliseconds until the next pending start or arrival (0 when it has
  // passed); 1 when nothing is pending.
  int timeUntilNextCreationOrPlay(uint32_t* ms) const;
  int clearScheduled();

  uint32_t elapsedMs() const { return elapsed_; }
  uint32_t randomCounter() const { return randomCounter_; }
  void setRandomCounter(uint32_t counter) { randomCounter_ = counter; }

  // ---- Self-tests (k_3d_sound_player_self_tests.cpp) ----
  static int testFast3DSequence();
  static int testBasics();
  static int testHighResolution3DSequence();

 private:
  struct Definition {
    U_symbol* key = nullptr;
    double pitch = 0;
    double pitchVariation = 0;
    double volumeVariation = 0;
    int32_t voicesPerKey = 0;
  };
  struct Scheduled {
    U_symbol* key = nullptr;
    double position[3] = {0, 0, 0};
    double pitch = 0;
    double volume = 0;
    int32_t voicesPerKey = 0;
    uint32_t startMs = 0;
  };

  void schedule(U_symbol* key, const double position[3], double pitch, double volume, int32_t voicesPerKey,
                uint32_t delayMs);

  bool noTravelDelay_ = false;
  std::vector<Scheduled> scheduled_;
  size_t slotCount_ = 0;
  size_t highWater_ = 0;
  size_t freeHint_ = 0;
  uint32_t pending_ = 0;
  uint32_t nextEventMs_ = 0xFFFFFFFFu;
  uint32_t elapsed_ = 0;
  Definition definitions_[kMaxDefinitions];
  int32_t definitionCount_ = 0;
  K_soundPlayerApi* output_ = nullptr;
  double listener_[3] = {0, 0, 0};
  float orientation_[4] = {1, 0, 0, 0};
  uint32_t randomCounter_ = 0;
};
