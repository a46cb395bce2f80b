// K_uiSoundPlayerApi: the capability of a document's owner to play the
// user-interface sounds (hoverOn, hoverOff, ...) that input handling asks for,
// and the switch that silences them all. Owners answer it to the interface
// query uiSoundPlayerApi.
#pragma once

#include "u/value/u_val.h"

class K_uiSoundPlayerApi {
 public:
  // Status: Ok when the sound was played or queued.
  virtual int playUiSound(U_symbol* sound, const U_val& argument) = 0;
  // Stops what is playing; 1 when the player cannot.
  virtual int stopUiSound() { return 1; }
  // The silence switch: true silences every sound. A player without one
  // answers false and refuses to set it (1).
  virtual bool uiSoundsDisabled() { return false; }
  virtual int setUiSoundsDisabled(bool) { return 1; }
  virtual ~K_uiSoundPlayerApi() = default;
};
