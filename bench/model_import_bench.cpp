// Times the model import on a model of the tests' fake reader: 200 groups of
// one face of 500 triangles each, over 20 textured materials (64 x 64 PNG
// textures), written into the folder given (default /tmp) with a per-user
// folder of its own there. Prints the whole import's milliseconds and its
// longest step, and the preflight apart (the fake reader reads its whole
// description there). Targets: within 3 s, no step over 100 ms.
//   corvel_model_import_bench [FOLDER]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/vey_model_loader.h"
#include "fake_model_reader.h"
#include "k/files/k_posix_files.h"
#include "k/platform/k_platform_api.h"
#include "k/util/k_fireworks_util.h"
#include "u/text/u_string.h"

namespace {

class DiskPlatform : public K_platformApi {
 public:
  int newRandomSeed() override { return 1; }
  bool fileExists(const char16_t* pathname) override { return K_posix::fileExists(pathname); }
  int fileSize(int32_t* out, const char16_t* pathname) override { return K_posix::fileSize(out, pathname); }
  std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) override {
    return K_posix::mmapFile(pathname, length, readOnly);
  }
};

class Accepting : public Vey_modelReceiver {
 public:
  int receiveModel(U_symbol*) override { return 0; }
};

std::string description(const std::string& folder) {
  std::string materials, groups;
  std::vector<uint8_t> pixels(64 * 64 * 4);
  for (int m = 0; m < 20; ++m) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + size_t(m) * 31);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    const std::string png = "tex" + std::to_string(m) + ".png";
    writePngFile(U_string::fromUtf8String(folder + "/" + png).c_str(), 64, 64, pixels.data(), true);
    materials +=
        "{[name \"m" + std::to_string(m) + "\"] [type Textured] [color [200 180 160 255]] [texture \"" + png + "\"]}";
  }
  for (int g = 0; g < 200; ++g) {
    std::string points, normals, uvqs, triangles;
    // A strip of 500 triangles over 502 points, at the group's own place.
    for (int p = 0; p < 502; ++p) {
      const int x = g * 3000 + (p / 2) * 10, y = (p % 2) * 10;
      points += "[" + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(g) + "]";
      normals += "[0 0 1]";
      uvqs += "[" + std::to_string(p / 2) + " " + std::to_string(p % 2) + " 1]";
    }
    for (int t = 0; t < 500; ++t)
      triangles += "[" + std::to_string(t) + " " + std::to_string(t + 1) + " " + std::to_string(t + 2) + "]";
    groups += "{[material " + std::to_string(g % 20) + "] [entities {[faces [{[points [" + points + "]] [normals [" +
              normals + "]] [uvqs [" + uvqs + "]] [triangles [" + triangles + "]]}]]}]}";
  }
  return "{[materials [" + materials + "]] [entities {[groups [" + groups + "]]}]}";
}

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = std::string(argc > 1 ? argv[1] : "/tmp") + "/corvel_model_import_bench";
  std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "/user'").c_str());
  setenv("CORVEL3D_USER_DIR", (folder + "/user").c_str(), 1);
  const std::string path = folder + "/site.fake";
  std::ofstream(path, std::ios::binary) << "corvel fake model 1\n" << description(folder);

  DiskPlatform* platform = new DiskPlatform();
  FakeModelReader reader;
  const auto began = std::chrono::steady_clock::now();
  double longest = 0, preflight = 0;
  int steps = 0, longestStep = 0;
  {
    LoadModelJob job(platform, &reader, std::make_unique<Accepting>(), U_string::fromUtf8String(path).c_str());
    preflight = msSince(began);
    job.start(U_val());
    while (!job.isFinished()) {
      const auto step = std::chrono::steady_clock::now();
      job.step();
      const double ms = msSince(step);
      if (ms > longest) longest = ms, longestStep = steps + 1;
      ++steps;
    }
    if (job.errorResult().isDefined()) {
      std::printf("import failed: %s\n", job.errorResult().toStdString().c_str());
      return 1;
    }
  }
  std::printf(
      "100000 triangles, 20 textured materials: %.1f ms (the preflight, which reads the description, %.1f ms) "
      "in %d steps, longest step (number %d) %.1f ms\n",
      msSince(began), preflight, steps, longestStep, longest);
  K_platformApi* p = platform;
  K_platformApi::releasePlatform(&p);
  return 0;
}
