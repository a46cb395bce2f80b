// What the firework and interface sound tests share: a platform whose
// application folder is a scratch folder, an output that notes every sound
// it is asked to play instead of playing it, and the row of the firework
// table a noted sound came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "k/platform/k_platform_api.h"
#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"

class Vey_soundPlayer;
struct U_symbol;

namespace Vey_soundSelfTest {

// A platform that knows only its application folder.
class FolderPlatform : public K_platformApi {
 public:
  explicit FolderPlatform(std::u16string folder) : folder_(std::move(folder)) {}
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_;
};

struct Played {
  U_symbol* key;
  double volume, pitch, pan;
  int32_t voicesPerKey;
  uint32_t atMs;
};

// Notes what reaches it, at the time the test gives it.
class NotingOutput : public K_audiereSoundPlayer {
 public:
  NotingOutput() : K_audiereSoundPlayer(nullptr) {}
  int playSound(U_symbol* key, double volume, double pitch, double pan, int32_t voicesPerKey) override {
    played.push_back({key, volume, pitch, pan, voicesPerKey, atMs});
    return 0;
  }
  std::vector<Played> played;
  uint32_t atMs = 0;
};

// The rows of the firework table that a sound with this key and pitch can
// come from, when the 3D player's dice counter stood at counter as it was
// scheduled (each play draws the volume first and the pitch second).
std::vector<int> rowsOf(const Vey_soundPlayer& player, U_symbol* key, double pitch, uint32_t counter);

// A firework sound player on a noting output, over a scratch application
// folder; both are released with it.
struct PlayerFixture {
  PlayerFixture();
  ~PlayerFixture();
  PlayerFixture(const PlayerFixture&) = delete;
  PlayerFixture& operator=(const PlayerFixture&) = delete;
  K_soundSelfTest::ScratchFolder folder;
  FolderPlatform platform{folder.file("")};
  NotingOutput* output = new NotingOutput;
  Vey_soundPlayer* player;
};

}  // namespace Vey_soundSelfTest
