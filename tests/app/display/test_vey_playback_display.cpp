// Playing a show in the application object with its window on the display:
// a song imported by the import job and placed at 0 s starts playing when
// playOrPause :play is given with the app window in front, the show time
// runs on the application's own tick timer, and :pause stops the song.
// Sound goes to SDL's dummy driver.
#include <catch.hpp>

#include <memory>
#include <string>

#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/model/vey_asset_cache.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_resources.h"
#include "app/sound/vey_playback_songs.h"
#include "app/sound/vey_song_import.h"
#include "k/platform/k_job.h"
#include "k/sound/k_sound_player_api.h"
#include "k/sound/k_sound_self_test_support.h"
#include "k/win32/display/display_test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The evaluator with the platform, the sound player it makes, a command
// queue and a window list, and the application (its importer and playback
// installed) made on it with its window.
struct WindowedApp {
  DisplayPlatform platform;
  U_evaluator ev;
  K_soundPlayerApi* player = nullptr;
  Vey_app* app = nullptr;
  Vey_appFactories saved = Vey_appFactories::installed();
  WindowedApp() {
    player = platform.createSoundPlayer();
    REQUIRE(player);
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(&platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
    ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
    ev.setVariable(S::soundPlayer_.get(), U_val(false, U_map::newObjectMap(S::soundPlayerApi.get(), player, nullptr)),
                   false);
    Vey_appFactories& factories = Vey_appFactories::installed();
    installAppAudioImporter(factories);
    installAppPlayback(factories);
    U_val args = U_val::newArray({});
    U_val map = Vey_app::createAndRegister(&platform, &ev, args.getArrayZ());
    void* object = nullptr;
    if (map.isMap() && U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok)
      app = static_cast<Vey_app*>(object);
    REQUIRE(app);
  }
  ~WindowedApp() {
    if (U_array* windows = ev.lookupArray(S::appWindows_.get()))
      while (windows->length() > 0) windows->removeAtIndex(0);
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    ev.setVariable(S::soundPlayer_.get(), U_val(), false);
    player->release();
    Vey_appFactories::installed() = saved;
  }
  U_val playOrPause(const char16_t* options) {
    U_val rest = U::read(options);
    return app->sound()->playOrPauseForScript(rest.getArrayZ());
  }
};

bool streamPlaying(K_soundPlayerApi* player, int32_t stream) {
  bool playing = false;
  return player->isStreamPlaying(stream, &playing) == Ok && playing;
}

}  // namespace

TEST_CASE("a show plays its song in the application with its window", "[display][playback]") {
  requireDisplay();
  K_soundSelfTest::ScratchFolder scratch;
  const std::u16string wav = scratch.file("song.wav");
  REQUIRE(K_soundSelfTest::writeTone(wav, 330, 12000, 6000));
  WindowedApp w;
  REQUIRE(w.app->appWindow());
  U_val none = U::read(u"[]");
  w.app->shows()->newShow(none.getArrayZ());
  Vey_show* show = w.app->activeShow();
  REQUIRE(show);

  // The song imported by the job, then placed at 0 s.
  U_val jobArgs = U_val::newArray({U_val::newText(wav.c_str())});
  std::shared_ptr<K_job> job = w.app->createJob(S::kw_loadSong.get(), jobArgs.getArrayZ());
  REQUIRE(job);
  REQUIRE(job->start(U_val()) == Ok);
  bool finished = false;
  for (int i = 0; i < 100 && !finished; ++i) {
    U_map *success = nullptr, *error = nullptr, *progress = nullptr;
    job->poll(&finished, &success, &error, &progress);
    U_val held[3] = {U_val(false, success), U_val(false, error), U_val(false, progress)};
    REQUIRE_FALSE(error);
  }
  REQUIRE(finished);
  const std::vector<uint8_t> bytes = K_soundSelfTest::readBytes(wav);
  U_symbol* archival = Vey_assetCache::filename(u"audio", bytes.data(), uint32_t(bytes.size()));
  REQUIRE(show->addSongInstance(wav.c_str(), archival) == Ok);
  const std::vector<Vey_representedSong*>* songs = nullptr;
  int generation = 0;
  REQUIRE(show->representedSongs(&songs, &generation) == Ok);
  REQUIRE(songs->size() == 1);
  CHECK((*songs)[0]->startTime == 0);
  Vey_loadedAudioResource* audio = show->songAudioResource((*songs)[0]->songName);
  REQUIRE(audio);
  const int32_t stream = int32_t(audio->soundHandle);
  REQUIRE(stream != 0);

  // The app window in front, showing the design view.
  K_windowApi* window = w.app->appWindow();
  window->setVisible(true);
  REQUIRE(w.platform.waitFor([&] {
    w.platform.activateWindow(window);
    return w.platform.activeWindow() == window;
  }));
  REQUIRE(w.app->effectiveAppWindowType() == S::design.get());

  REQUIRE(w.playOrPause(u"[:play]") == U_val(S::ok.get()));
  CHECK(w.app->face().isPlaying());
  CHECK(w.app->tickTimerArmed());
  // Within a second the stream plays and the show's time has moved on.
  CHECK(
      w.platform.waitFor([&] { return streamPlaying(w.player, stream) && w.app->playback()->showTimeMs() > 0; }, 1.0));
  CHECK(streamPlaying(w.player, stream));
  CHECK(w.app->playback()->showTimeMs() > 0);

  REQUIRE(w.playOrPause(u"[:pause]") == U_val(S::ok.get()));
  CHECK_FALSE(w.app->face().isPlaying());
  CHECK_FALSE(streamPlaying(w.player, stream));
}
