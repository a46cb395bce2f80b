// Times one playback tick of a large show in the application with a
// headless platform: EVENTS events (default 10,000) of 100 effects with
// descriptions over 30 minutes, and 20 one-second songs with streams of their
// own, on a recording sound player that is never advanced. Prints the median
// of 500 ticks 10 ms apart with nothing due (the target is under 1 ms), and
// the median of 50 ticks with 100 effects due at once, each cued with its
// parse from the warm parse cache (the target is under 10 ms); and the
// median of 500 whole ticks of the (windowless) application while it plays
// (under 2 ms).
//   corvel_playback_bench [EVENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/model/vey_asset_cache.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_resources.h"
#include "app/show/vey_table_templates.h"
#include "app/sound/vey_playback_songs.h"
#include "bench_app_support.h"
#include "bench_descriptions.h"
#include "bench_rows.h"
#include "bench_timing.h"
#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "k/table/k_row_store_api.h"
#include "k/win32/k_win32_platform.h"
#include "render/definitions/vey_particle_services.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void addRows(Vey_show* show, U_symbol* table, const U_val& rows) {
  Vey_editSessionApi* session = show->tables().editSessionOfTable(table);
  if (!session || session->rowStore()->addRows(nullptr, rows.getArrayZ()) != Ok) {
    std::fprintf(stderr, "could not add the rows of %s\n", U_string::toUtf8String(table->name_).c_str());
    std::exit(1);
  }
  session->rowStore()->unselectAllRows();
}

}  // namespace

int main(int argc, char** argv) {
  const int events = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
  K_soundSelfTest::ScratchFolder scratch;
  const std::string folder = U_string::toUtf8String(scratch.file("user").c_str());
  fs::create_directories(folder);
  setenv("CORVEL3D_USER_DIR", folder.c_str(), 1);

  K_platformApi* platform = newWin32Platform();
  if (!platform) {
    std::fprintf(stderr, "no platform\n");
    return 1;
  }
  installParticleServices(platform->services());
  const std::vector<std::u16string> descriptions = readDescriptions(platform, nullptr);
  if (descriptions.empty() || !platform->parseCache()) {
    std::fprintf(stderr, "no descriptions or no parse cache\n");
    return 1;
  }
  K_audiereSoundPlayer* player = K_soundSelfTest::newRecordingPlayer(scratch.file("out.raw"));
  K_soundSelfTest::HandClock clock;
  int status = 0;
  {
    U_evaluator ev;
    ev.setVariable(
        S::soundPlayer_.get(),
        U_val(false, U_map::newObjectMap(S::soundPlayerApi.get(), static_cast<K_soundPlayerApi*>(player), nullptr)),
        false);
    installAppPlayback(Vey_appFactories::installed());
    Vey_app* app = newWindowlessBenchApp(platform, ev);
    if (!app) return 1;
    app->setClock(&clock);
    U_val none = U_val::newArray();
    app->shows()->newShow(none.getArrayZ());
    Vey_show* show = app->activeShow();
    show->settings().setPerShowSetting(S::durationMs.get(), U_val(int32_t(1800000)));

    // 100 effects; the events after the first minute, but for 100 at 30 s.
    U_val parts = U_val::newArray(), rows = U_val::newArray(), songs = U_val::newArray();
    for (int i = 0; i < 100; ++i)
      parts.getArrayZ()->push(
          rowMap({{S::partNumber.get(), U_val(numbered(u"PN-", i))},
                  {S::partType.get(), U_val(U::internSymbol(u"shell"))},
                  {S::size.get(), U_val(int32_t(50000 + 10000 * (i % 15)))},
                  {S::internalDelay.get(), U_val(int32_t(1000))},
                  {S::vdl.get(), U_val(U::internSymbol(descriptions[size_t(i) % descriptions.size()].c_str()))}}));
    for (int k = 0; k < events; ++k) {
      const int32_t at = k < 100 ? 31000 : int32_t(60000 + int64_t(k) * 1740000 / events);
      rows.getArrayZ()->push(
          rowMap({{S::actionTime.get(), U_val(at)},
                  {S::partNumber.get(), U_val(numbered(u"PN-", k % 100))},
                  {S::coordinates.get(), U_val::newArray({U_val(k % 50 * 3.0), U_val(0.0), U_val(0.0)})}}));
    }
    // Twenty songs of a second each, every 90 s from 2 minutes on.
    for (int s = 0; s < 20; ++s) {
      U_symbol* archival = numbered(u"asset-audio-bench", s);
      const std::u16string path = Vey_assetCache::pathname(archival->name_).getWcsPermissive();
      fs::create_directories(fs::path(U_string::toUtf8String(path.c_str())).parent_path());
      if (!K_soundSelfTest::writeTone(path, 220 + 20 * s, 8000, 1000)) return 1;
      std::vector<uint8_t> peaks(1000, 100);
      show->addSongAsset(archival->name_, 1000, peaks.data(), uint32_t(peaks.size()));
      U_symbol* name = numbered(u"Song ", s);
      show->setSongArchivalName(name, archival);
      songs.getArrayZ()->push(rowMap({{S::songRef.get(), U_val(int32_t(s + 1))},
                                      {S::songName.get(), U_val(name)},
                                      {S::startTime.get(), U_val(int32_t(120000 + 90000 * s))},
                                      {S::duration.get(), U_val(int32_t(1000))}}));
    }
    addRows(show, S::parts.get(), parts);
    addRows(show, S::script.get(), rows);
    addRows(show, S::songs.get(), songs);

    Vey_playbackApi* playback = app->playback();
    clock.ms = 0;
    if (playback->start(true) != Ok) {
      std::fprintf(stderr, "playback did not start\n");
      return 1;
    }
    // The first tick builds the represented rows.
    clock.ms = 10;
    playback->step();
    const double idle = benchTiming::medianMs(500, [&](int i) {
      clock.ms = uint32_t(20 + 10 * i);
      playback->step();
    });
    // The whole application tick while the show plays with nothing due: the
    // show's own tick, playback, the sound listener and the refreshes (of a
    // windowless application: no design window is drawn).
    const double appTick = benchTiming::medianMs(500, [&](int i) {
      clock.ms = uint32_t(6000 + 10 * i);
      app->tick();
    });
    // 100 effects launched at 30 s: each run starts just before and ticks
    // over them; the parse cache is warm after the first.
    const double due = benchTiming::medianMs(50, [&](int) {
      playback->resync(app->nowMs(), 29995);
      clock.ms += 10;
      playback->step();
    });
    std::printf("events %d, songs 20\n", events);
    std::printf("tick, nothing due: %.3f ms (target < 1 ms)\n", idle);
    std::printf("tick, 100 effects due: %.3f ms (target < 10 ms)\n", due);
    std::printf("application tick, playing: %.3f ms (target < 2 ms)\n", appTick);
    status = idle < 1 && due < 10 && appTick < 2 ? 0 : 2;
    playback->stop();
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::soundPlayer_.get(), U_val(), false);
  }
  player->release();
  K_platformApi::releasePlatform(&platform);
  return status;
}
