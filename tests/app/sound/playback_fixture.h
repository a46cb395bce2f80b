// What the tests of soundtrack import and show playback share: a headless
// platform that answers file questions from the disk and makes recording
// sound players, an interface-sound player that notes what it is asked to
// play, and the application made on an evaluator with a recording sound
// player bound, its importer and playback installed.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/model/vey_asset_cache.h"
#include "app/show/vey_show.h"
#include "app/sound/vey_playback_songs.h"
#include "app/sound/vey_song_import.h"
#include "app_windows_fixture.h"
#include "k/files/k_posix_files.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_job.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace playbackTest {

namespace fs = std::filesystem;

// A headless platform with the file questions the importer asks answered
// from the disk, an active window the test sets, and recording players.
class FilePlatform : public appWindowsTest::WindowsPlatform {
 public:
  bool fileExists(const char16_t* pathname) override { return K_posix::fileExists(pathname); }
  int fileSize(int32_t* out, const char16_t* pathname) override { return K_posix::fileSize(out, pathname); }
  int deleteFile(const char16_t* pathname) override { return K_posix::deleteFile(pathname); }
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
  // As the desktop platform's: a player of its own, set recording by whoever
  // asked for it.
  K_soundPlayerApi* createSoundPlayer() override { return refusePlayers ? nullptr : new K_audiereSoundPlayer(nullptr); }
  bool refusePlayers = false;
  // The timers armed and not killed yet.
  int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double seconds) override {
    const int status = WindowsPlatform::setTimer(outTimerId, handler, seconds);
    if (status == Ok) armed.insert(*outTimerId);
    return status;
  }
  int killTimer(uint32_t timerId) override {
    armed.erase(timerId);
    return Ok;
  }
  std::set<uint32_t> armed;
  // The desktop's clock: the script functions' job waits read it.
  int nowSeconds(double* out) override {
    if (out) *out = U::nowSeconds();
    return Ok;
  }
  // The application folder, where the firework samples are.
  const char16_t* appDirectoryPath() override { return appFolder.c_str(); }
  // The folders the desktop was asked to show, noted instead.
  int openFolder(U_evaluator*, U_array* arguments) override {
    const char16_t* folder =
        arguments && arguments->length() ? arguments->elementAsValue(0).getWcsPermissive() : nullptr;
    openedFolders.push_back(folder ? folder : u"");
    return Ok;
  }
  std::vector<std::u16string> openedFolders;
  std::u16string appFolder = U_string::fromUtf8String(K_folders::applicationFolder());
};

// Notes every interface sound it is asked to play.
class NotingUiSounds : public K_uiSoundPlayerApi {
 public:
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(sound);
    return Ok;
  }
  bool uiSoundsDisabled() override { return disabled; }
  int setUiSoundsDisabled(bool value) override {
    disabled = value;
    return Ok;
  }
  size_t count(U_symbol* sound) const { return size_t(std::count(played.begin(), played.end(), sound)); }
  std::vector<U_symbol*> played;
  bool disabled = false;
};

inline std::string text(const U_val& v) {
  if (v.isUndefined()) return "<undefined>";
  return U_string::toUtf8String(U_val(false, U::newStringifiedText(v)).stringOrArrayStringBuffer());
}
inline std::string expected(const char16_t* source) { return text(U::read(source)); }
inline std::string u8(const std::u16string& s) { return U_string::toUtf8String(s.c_str()); }
inline std::vector<uint8_t> fileBytes(const std::u16string& path) { return K_soundSelfTest::readBytes(path); }

inline fs::path cacheFolder() {
  return fs::path(U_string::toUtf8String(Vey_assetCache::pathname(u"x").getWcsPermissive())).parent_path();
}

inline std::vector<std::string> cacheNames() {
  std::vector<std::string> out;
  if (!fs::exists(cacheFolder())) return out;
  for (const auto& e : fs::directory_iterator(cacheFolder())) out.push_back(e.path().filename().string());
  return out;
}

inline std::string archivalNameOf(const std::vector<uint8_t>& bytes) {
  return U_string::toUtf8String(Vey_assetCache::filename(u"audio", bytes.data(), uint32_t(bytes.size()))->name_);
}

// What a poll hands out, owned.
struct Polled {
  bool finished = false;
  U_val success, error, progress;
};
inline Polled poll(K_job& job) {
  Polled out;
  U_map *s = nullptr, *e = nullptr, *p = nullptr;
  job.poll(&out.finished, &s, &e, &p);
  if (s) out.success = U_val(false, s);
  if (e) out.error = U_val(false, e);
  if (p) out.progress = U_val(false, p);
  return out;
}

// The application (windowless unless asked) with the importer and the
// playback, a recording sound player as its output, and the noting
// interface sounds bound as uiSoundPlayer_.
struct Fixture {
  K_soundSelfTest::ScratchFolder scratch;
  FilePlatform* platform = new FilePlatform();
  K_audiereSoundPlayer* player = nullptr;
  NotingUiSounds uiSounds;
  U_evaluator ev;
  Vey_app* app = nullptr;
  explicit Fixture(bool noWindow = true) {
    fs::remove_all(cacheFolder());
    player = K_soundSelfTest::newRecordingPlayer(scratch.file("out.raw"));
    REQUIRE(player);
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
    ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
    U_map* bound = U_map::newObjectMap(S::soundPlayerApi.get(), static_cast<K_soundPlayerApi*>(player), nullptr);
    ev.setVariable(S::soundPlayer_.get(), U_val(false, bound), false);
    U_map* ui = U_map::newObjectMap(S::uiSoundPlayerApi.get(), static_cast<K_uiSoundPlayerApi*>(&uiSounds), nullptr);
    ev.setVariable(S::uiSoundPlayer_.get(), U_val(false, ui), false);
    Vey_appFactories& factories = Vey_appFactories::installed();
    saved = factories.audioImporter;
    savedPlayback = factories.playback;
    installAppAudioImporter(factories);
    installAppPlayback(factories);
    U_val args = U_val::newArray({});
    if (noWindow) args.push(U_val(S::noWindow.get()));
    U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* object = nullptr;
    if (map.isMap() && U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok)
      app = static_cast<Vey_app*>(object);
    factories.audioImporter = saved;
    factories.playback = savedPlayback;
    REQUIRE(app);
  }
  ~Fixture() {
    if (U_array* windows = ev.lookupArray(S::appWindows_.get()))
      while (windows->length() > 0) windows->removeAtIndex(0);
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    ev.setVariable(S::soundPlayer_.get(), U_val(), false);
    ev.setVariable(S::uiSoundPlayer_.get(), U_val(), false);
    player->release();
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
    fs::remove_all(cacheFolder());
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;
  Vey_show* newShow() {
    U_val rest = U::read(u"[]");
    app->shows()->newShow(rest.getArrayZ());
    return app->activeShow();
  }
  std::shared_ptr<K_job> job(const std::u16string& path) {
    U_val args = U_val::newArray({U_val::newText(path.c_str())});
    return app->createJob(S::kw_loadSong.get(), args.getArrayZ());
  }
  std::u16string write(const char* name, const std::string& bytes) {
    std::u16string path = scratch.file(name);
    std::ofstream(u8(path), std::ios::binary) << bytes;
    return path;
  }
  std::function<std::unique_ptr<K_jobServiceApi>(Vey_app*)> saved;
  std::function<std::unique_ptr<Vey_playbackApi>()> savedPlayback;
  // Imports the file into the active show: its archival name, or null.
  U_symbol* import(const std::u16string& path) {
    auto j = job(path);
    if (!j || j->start(U_val()) != Ok) return nullptr;
    Polled out;
    for (int i = 0; i < 1000 && !out.finished; ++i) out = poll(*j);
    if (!out.success.isMap()) return nullptr;
    return Vey_assetCache::filename(u"audio", fileBytes(path).data(), uint32_t(fileBytes(path).size()));
  }
};

}  // namespace playbackTest
