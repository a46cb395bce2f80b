// K_uiSoundPlayerApi: the capability of a document's owner to play the
// user-interface sounds (hoverOn, hoverOff, ...) that input handling asks for.
// Owners answer it to the interface query uiSoundPlayerApi.
#pragma once

#include "u/value/u_val.h"

class K_uiSoundPlayerApi {
 public:
  // Status: Ok when the sound was played or queued.
  virtual int playUiSound(U_symbol* sound, const U_val& argument) = 0;
  virtual ~K_uiSoundPlayerApi() = default;
};
