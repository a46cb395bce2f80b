// corvel_mixer_bench [SECONDS]: records SECONDS (default 60) of audio from 64
// buffered voices of four tones at mixed speeds and pans into a raw file in
// the temporary folder, on this one thread, and prints how many times faster
// than real time that was. The target is at least 20 times.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"

int main(int argc, char** argv) {
  uint32_t seconds = argc > 1 ? uint32_t(std::atoi(argv[1])) : 60;
  if (seconds == 0) seconds = 60;
  K_soundSelfTest::ScratchFolder folder;
  std::u16string tones[4];
  for (int i = 0; i < 4; ++i) {
    tones[i] = folder.file(("tone" + std::to_string(i) + ".wav").c_str());
    // Long tones at rates of their own, so every voice interpolates.
    const int rates[4] = {44100, 22050, 48000, 32000};
    if (!K_soundSelfTest::writeTone(tones[i], 220.0 * (i + 1), 2000, seconds * 1000 + 1000, rates[i], 1 + i % 2)) {
      std::fprintf(stderr, "cannot write the tones\n");
      return 1;
    }
  }
  K_audiereSoundPlayer* player = K_soundSelfTest::newRecordingPlayer(folder.file("mix.raw"));
  if (!player) {
    std::fprintf(stderr, "cannot record\n");
    return 1;
  }
  int32_t sounds[4];
  for (int i = 0; i < 4; ++i) sounds[i] = player->loadSound(tones[i].c_str());
  for (int v = 0; v < 64; ++v) {
    int32_t voice = player->openVoice(sounds[v % 4], false);
    if (!voice) {
      std::fprintf(stderr, "cannot open voice %d\n", v + 1);
      return 1;
    }
    player->setVoicePitch(voice, -1 + (v % 9) * 0.25);
    player->setVoicePan(voice, -1 + (v % 5) * 0.5);
    player->setVoiceVolume(voice, 0.5);
    player->playVoice(voice);
  }
  auto start = std::chrono::steady_clock::now();
  for (uint32_t s = 0; s < seconds * 10; ++s) player->advanceRecording(100);
  player->finalizeRecording();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  player->release();
  std::printf("%u s of 64 voices mixed in %.3f s: %.1f times real time\n", seconds, took, seconds / took);
  return 0;
}
