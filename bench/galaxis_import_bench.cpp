// Times the import of a full-size Galaxis show file (version 2.6: 15,000 cue
// records of 70 lines, every one in use, and the position blocks, about
// 1,050,000 lines): written to a temporary folder, then read as show rows
// (decoded, turned into table text, split and rearranged into show
// columns). Prints the file's lines, the rows read and the wall time of the
// best of RUNS runs (default 3).
//   corvel_galaxis_import_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/app/addressing/galaxis_files.h"
#include "app/addressing/vey_import_readers.h"
#include "k/platform/k_platform_api.h"
#include "u/text/u_string.h"

namespace {

// The platform base alone: files read from the disk.
class FilePlatform : public K_platformApi {};

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  GalaxisFile file;
  for (int i = 0; i < 15000; ++i) {
    std::u16string position = u"Pos" + GalaxisFile::digits(i % 1000);
    file.cues.push_back(GalaxisFile::cue(i + 1, position, GalaxisFile::digits(1 + i % 999)));
  }
  for (int p = 0; p < 1000; ++p) {
    GalaxisPosition position{u"Pos" + GalaxisFile::digits(p), {}, {}, p % 360, p * 1000, 0, -p * 500};
    position.devices[0] = 1 + p % 999;
    position.types[0] = 6 + p % 4;
    file.positions.push_back(position);
  }
  file.hazards.assign(1000, u"B");
  std::u16string text = file.text();
  size_t lines = 0;
  for (char16_t c : text) lines += c == u'\n';

  std::string folder = (std::filesystem::temp_directory_path() / "corvel_galaxis_bench").string();
  std::filesystem::create_directories(folder);
  std::string path = folder + "/show.gs2";
  {
    std::string bytes = U_string::toUtf8String(text.c_str(), text.size());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::u16string widePath(path.begin(), path.end());

  K_platformApi* platform = new FilePlatform();
  Vey_functions::Vey_importSources sources;
  double best = 1e9;
  uint32_t rows = 0;
  for (int run = 0; run < runs; ++run) {
    Vey_functions::ImportResult result;
    auto start = std::chrono::steady_clock::now();
    int status = Vey_functions::readImportFile(platform, sources, widePath.c_str(), 0, Vey_functions::ImportShowRows,
                                               nullptr, false, &result);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
      std::printf("import failed\n");
      return 1;
    }
    rows = result.rows.length();
    best = std::min(best, seconds);
  }
  std::printf("lines %zu, rows %u (header included), best of %d: %.3f s\n", lines, rows, runs, best);
  std::filesystem::remove_all(folder);
  K_platformApi::releasePlatform(&platform);
  return 0;
}
