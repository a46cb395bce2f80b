// Sound players the platform makes play on the sound card through SDL (its
// dummy driver here, which plays at the pace of a real card), fall back to
// the null device when SDL has no usable driver, and leave the program's
// end on SIGTERM and SIGINT as it was.
#include <catch.hpp>

#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "child_process.h"
#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "k/win32/k_win32_platform.h"

namespace {

// Plays a 200 ms tone on a new player of the platform and answers whether
// it was playing at first and how long it took to stop (or -1 when it did
// not within 2 s), with the device's name.
struct PlayResult {
  bool startedPlaying = false;
  int stoppedAfterMs = -1;
  std::string device;
};

PlayResult playTone(K_win32Platform& platform) {
  K_soundSelfTest::ScratchFolder folder;
  std::u16string tone = folder.file("tone.wav");
  REQUIRE(K_soundSelfTest::writeTone(tone, 440, 4000, 200));
  auto* player = static_cast<K_audiereSoundPlayer*>(platform.createSoundPlayer());
  REQUIRE(player);
  PlayResult result;
  int32_t sound = player->loadSound(tone.c_str());
  int32_t voice = player->openVoice(sound, false);
  REQUIRE(voice);
  result.device = player->deviceName();
  player->playVoice(voice);
  auto start = std::chrono::steady_clock::now();
  player->isVoicePlaying(voice, &result.startedPlaying);
  for (;;) {
    bool playing = true;
    player->isVoicePlaying(voice, &playing);
    int ms =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (!playing) {
      result.stoppedAfterMs = ms;
      break;
    }
    if (ms > 2000) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  player->release();
  return result;
}

}  // namespace

TEST_CASE("A 200 ms sound on the default device plays and then stops", "[sound]") {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  K_win32Platform platform(-1, -1);
  PlayResult r = playTone(platform);
  CHECK(r.device == "dummy");
  CHECK(r.startedPlaying);
  CHECK(r.stoppedAfterMs >= 150);
  CHECK(r.stoppedAfterMs <= 1000);
}

TEST_CASE("Without a usable SDL driver the player uses the null device", "[sound]") {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  K_win32Platform platform(-1, -1);
  PlayResult r = playTone(platform);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  CHECK(r.device == "null");
  CHECK(r.startedPlaying);
  CHECK(r.stoppedAfterMs >= 150);
  CHECK(r.stoppedAfterMs <= 1000);
}

TEST_CASE("While the sound card is open, SIGTERM and SIGINT still end the program", "[sound]") {
  // SDL's audio would otherwise take both signals for a quit event nobody
  // reads, and a program asked to end by its session kept running.
  for (int signal : {SIGTERM, SIGINT}) {
    INFO("signal " << signal);
    ChildResult result = runInChild([signal] {
      // As a program started in the foreground has them.
      std::signal(SIGTERM, SIG_DFL);
      std::signal(SIGINT, SIG_DFL);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      K_win32Platform platform(-1, -1);
      K_soundSelfTest::ScratchFolder folder;
      std::u16string tone = folder.file("tone.wav");
      if (!K_soundSelfTest::writeTone(tone, 440, 4000, 200)) std::_Exit(7);
      // Loading a sound opens the card; the player keeps it open.
      auto* player = static_cast<K_audiereSoundPlayer*>(platform.createSoundPlayer());
      if (!player || player->loadSound(tone.c_str()) == 0) std::_Exit(6);
      if (std::string(player->deviceName()) != "dummy") std::_Exit(6);
      std::raise(signal);
      // Reached only when the signal did not end the process.
      std::_Exit(5);
    });
    INFO("exit status " << (WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1) << "; " << result.err);
    CHECK((WIFSIGNALED(result.status) && WTERMSIG(result.status) == signal));
  }
}
