// Times saving a large show to its .vey archive and opening it again: EVENTS
// events (default 10,000) at 50 positions with 300 parts, blueprints,
// settings, camera keys and two 5 MB songs, in the application with a
// headless platform. Prints the archive's size and the best of three runs of
// each: the save, and the open until the show is active with every table
// loaded.
//   corvel_show_file_bench [EVENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/model/vey_asset_cache.h"
#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "bench_show_tables.h"
#include "k/files/k_file.h"
#include "os/os_files.h"
#include "u/text/u_string.h"

namespace {

namespace fs = std::filesystem;

using benchShowTables::num;

// A song's audio in the asset cache, registered with the show.
void addSong(Vey_show* show, int index) {
  std::vector<uint8_t> audio(5u << 20);
  std::mt19937 random(uint32_t(index + 1));
  for (uint8_t& b : audio) b = uint8_t(random());
  U_symbol* name = Vey_assetCache::filename(u"audio", audio.data(), uint32_t(audio.size()));
  std::string path = U_string::toUtf8String(Vey_assetCache::pathname(name->name_).getWcsPermissive());
  Os::makeFolders(path.substr(0, path.rfind('/')), 0755);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(audio.data(), 1, audio.size(), out) != audio.size()) std::exit(1);
  std::fclose(out);
  std::vector<uint8_t> wave(300000, uint8_t(index * 40));
  if (show->addSongAsset(name->name_, 300000, wave.data(), uint32_t(wave.size())) == Ok)
    show->setSongArchivalName(U::internSymbol((u"Song" + num(index)).c_str()), name);
  else std::fprintf(stderr, "song %d was not registered; timing without it\n", index);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  fs::path folder = fs::temp_directory_path() / ("corvel_show_file_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  setenv("CORVEL3D_USER_DIR", folder.c_str(), 1);
  int status = 0;
  {
    appWindowsTest::AppFixture f(true);
    Vey_show* show = nullptr;
    U_val rows = benchShowTables::tablesRows(events, true);
    if (f.app->shows()->loadShowFile(u"", rows.getArrayZ(), &show, true, 0, false) != Ok || !show) return 1;
    addSong(show, 0);
    addSong(show, 1);
    const std::string path = (folder / "bench.vey").string();
    U_val saveArgs = U_val::newArray({U_val::newText(U_string::fromUtf8String(path).c_str())});
    U_val openArgs = U_val::newArray({U_val::newText(U_string::fromUtf8String(path).c_str())});
    auto* save = f.api<K_saveShowApi>(u"saveShowApi");
    auto* open = f.api<K_openShowApi>(u"openShowApi");
    double bestSave = 1e9, bestOpen = 1e9;
    for (int run = 0; run < 3; ++run) {
      f.app->shows()->setActiveShow(show);
      auto start = std::chrono::steady_clock::now();
      U_val saved = save->saveShowForScript(saveArgs.getArrayZ());
      bestSave = std::min(bestSave, secondsSince(start));
      start = std::chrono::steady_clock::now();
      U_val opened = open->openShowForScript(openArgs.getArrayZ());
      bestOpen = std::min(bestOpen, secondsSince(start));
      if (!saved.isSymbol() || saved.getSymbolZ() != S::ok.get() || !opened.isSymbol() ||
          opened.getSymbolZ() != S::ok.get())
        status = 1;
      // Timed only when the opened show has both songs back.
      U_val songs = f.app->activeShow()->songAssetsList();
      if (!songs.isArray() || songs.getArrayZ()->length() != 2) {
        std::fprintf(stderr, "the opened show has not got both songs\n");
        status = 1;
      }
      if (f.app->activeShow() != show) f.app->shows()->removeShow(f.app->activeShow()->instanceNumber());
    }
    std::printf("%d events: archive %ju bytes\n", events, uintmax_t(fs::file_size(path)));
    std::printf("save: %.3f s, open: %.3f s (best of 3)\n", bestSave, bestOpen);
  }
  fs::remove_all(folder);
  return status;
}
