// K_win32SoundOutput: the sound card as the sound engine's default device
// (the names "" and "autodetect"), mixing on SDL's thread. The platform
// installs it before it makes sound players; without it those names give no
// device and players fall back to the null device.
#pragma once

#include <memory>

#include "k/sound/k_sound_device.h"

namespace K_win32SoundOutput {

// Registers the sound card with the engine's device table.
void install();
// The sound card's device, or null when SDL opens none.
std::unique_ptr<K_soundDevice> open();

}  // namespace K_win32SoundOutput
