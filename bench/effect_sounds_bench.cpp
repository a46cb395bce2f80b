// Times the firework sounds of a busy show: 1,000 events of a 100-shot cake,
// each walked through its parse and scheduled in 3D at a place of its own,
// then the clock moved on past the last arrival. The parse itself is made once,
// before the clock starts. Prints the milliseconds; the target is under 50.
//   corvel_effect_sounds_bench [EVENTS] [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_sound_self_test_support.h"
#include "app/sound/vey_vdl_sound_player.h"
#include "k/win32/k_win32_platform.h"
#include "u/base/u_log.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"

int main(int argc, char** argv) {
  const int events = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  K_platformApi* platform = newWin32Platform();
  if (!platform) {
    std::fprintf(stderr, "no platform\n");
    return 1;
  }
  int status = 0;
  {
    Vdl_builder builder;
    builder.init(platform);
    std::shared_ptr<Vdl_parser> parser = builder.parser();
    U_val parse = parser ? parser->parse(U_val::newText(u"100 shot red peony cake 30s"), U_val()) : U_val();
    // The output only notes what reaches it; its notes are not what is timed.
    auto* output = new Vey_soundSelfTest::NotingOutput;
    output->played.reserve(size_t(events) * 400);
    Vey_soundPlayer* player = new Vey_soundPlayer;
    player->setSoundOutput(output);
    player->setPlatform(platform);
    Vey_vdlSoundPlayer walker;
    walker.setSoundPlayer(player);
    const double listener[3] = {0, 1.7, 100};
    const float identity[4] = {1, 0, 0, 0};
    // The walk logs each launch's sound infos; the log is not what is timed.
    U::setLogSink([](const char*, int) {});
    // The first round also grows the 3D player's table of pending sounds to
    // its high water; the later ones find it grown, as a show does after its
    // first busy moment.
    uint32_t base = 0;
    size_t heard = 0;
    for (int round = 0; round < rounds; ++round) {
      output->played.clear();
      auto start = std::chrono::steady_clock::now();
      player->update(base, listener, identity);
      for (int i = 0; i < events; ++i) {
        const double at[3] = {double(i % 40) * 2.5, 0, double(i / 40) * 2.0};
        walker.playEffectSounds(i * 20, parse, at, uint32_t(i) * 2654435761u, false);
      }
      auto scheduled = std::chrono::steady_clock::now();
      // One update to past the last arrival: the show's end.
      uint32_t next = 0;
      while (player->timeOfNextCreationOrPlay(&next) == 0 && next > player->clockMs())
        player->update(next + 60000, listener, identity);
      auto end = std::chrono::steady_clock::now();
      base = player->clockMs() + 1;
      heard = output->played.size();
      auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
      std::printf("round %d: %d events, %zu sounds heard: %.1f ms (scheduling %.1f ms, playing %.1f ms)\n", round + 1,
                  events, heard, ms(start, end), ms(start, scheduled), ms(scheduled, end));
    }
    U::setLogSink(U_logSink());
    if (heard == 0) status = 1;
    player->release();
    output->release();
  }
  K_platformApi* base = platform;
  K_platformApi::releasePlatform(&base);
  return status;
}
