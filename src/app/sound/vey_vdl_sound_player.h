// Vey_vdlSoundPlayer: the sounds of one fired effect. It walks the parse of
// the effect's description (its effect-instance sequences, their effect
// definitions' launch definitions and the sound infos in their spawn info)
// and asks the firework sound player for each sound, at its delay within
// the effect. The dice of each sound's random delay and its seed come from
// the event's seed and the sound's place in the parse, so the same event
// sounds the same every time the show plays or renders.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_platformApi;
class Vey_soundPlayer;

class Vey_vdlSoundPlayer {
 public:
  // The player to play through (not owned; null plays nothing).
  void setSoundPlayer(Vey_soundPlayer* player) { player_ = player; }
  void setPlatform(K_platformApi* platform) { platform_ = platform; }
  Vey_soundPlayer* soundPlayer() const { return player_; }

  // Plays every sound of the parsed effect at the position, relativeMs from
  // the sound player's clock; 1, playing nothing, when the parse has no
  // sequences or no definitions.
  int playEffectSounds(int32_t relativeMs, const U_val& parse, const double position[3], uint32_t seed, bool skipLate);

 private:
  Vey_soundPlayer* player_ = nullptr;
  K_platformApi* platform_ = nullptr;
};
