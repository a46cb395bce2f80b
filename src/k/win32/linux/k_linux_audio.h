// The sound card through SDL2: 16-bit stereo at 44,100 frames per second,
// filled on SDL's own thread by a function the caller gives. SDL chooses its
// driver (SDL_AUDIODRIVER picks one: "dummy" where there is no sound card).
#pragma once

#include <cstdint>
#include <string>

namespace K_linuxAudio {

// Fills frames of interleaved left and right samples.
using Fill = void (*)(void* context, int16_t* stereo, int frames);

struct Output;

// An output that plays at once, or null when SDL opens no device (error then
// holds SDL's reason).
Output* open(Fill fill, void* context, std::string* error);
// Stops the output; the fill function is not called after it returns.
void close(Output* output);
// The name of the driver in use ("pulseaudio", "alsa", "dummy" ...).
std::string driverName(const Output* output);

}  // namespace K_linuxAudio
