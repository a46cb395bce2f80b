// The SDL2 sound output.
#include "k/win32/linux/k_linux_audio.h"

#include <SDL2/SDL.h>

struct K_linuxAudio::Output {
  SDL_AudioDeviceID device = 0;
  Fill fill = nullptr;
  void* context = nullptr;
  std::string driver;
};

namespace {

void callback(void* userdata, Uint8* stream, int len) {
  auto* output = static_cast<K_linuxAudio::Output*>(userdata);
  output->fill(output->context, reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace

K_linuxAudio::Output* K_linuxAudio::open(Fill fill, void* context, std::string* error) {
  // SDL's audio brings up its event loop, which by default takes SIGINT and
  // SIGTERM for a quit event in a queue this program never reads: once a
  // sound had played, the program no longer ended on either.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  auto* output = new Output;
  output->fill = fill;
  output->context = context;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = callback;
  want.userdata = output;
  output->device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (output->device == 0) {
    if (error) *error = SDL_GetError();
    delete output;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  output->driver = driver ? driver : "";
  SDL_PauseAudioDevice(output->device, 0);
  return output;
}

void K_linuxAudio::close(Output* output) {
  if (!output) return;
  SDL_CloseAudioDevice(output->device);
  delete output;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string K_linuxAudio::driverName(const Output* output) { return output ? output->driver : ""; }
