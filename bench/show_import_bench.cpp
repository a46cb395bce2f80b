// Times two show imports into the application object, each up to the loaded
// show: a generated cue CSV of 10,000 cues (300 distinct descriptions,
// chains of three, fan angles, 40 positions without coordinates) and a
// generated hbs file of 10,000 launched items. Prints the medians of RUNS
// runs (default 3) against their target of 5 s each.
//   corvel_show_import_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/show/vey_show.h"
#include "app/vey_app.h"
#include "bench_timing.h"
#include "k/win32/k_win32_platform.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

const char* const kColors[] = {"Red", "Green", "Blue", "Gold", "Silver", "Purple", "White", "Orange", "Lemon", "Aqua"};
const char* const kKinds[] = {"Peony", "Chrysanthemum", "Willow", "Crossette", "Palm",
                              "Comet", "Mine",          "Ring",   "Strobe",    "Crackle"};
const char* const kSizes[] = {"2\"\"", "3\"\"", "4\"\""};

// 300 descriptions: ten colours, ten kinds, three sizes.
std::string description(int i) {
  const int d = i % 300;
  return std::string(kColors[d % 10]) + " " + kKinds[(d / 10) % 10];
}

std::string cueCsv() {
  std::string csv = "Event Time,Effect Name,Caliber,Number Of Devices,Chain,Tilt,Position\n";
  for (int i = 0; i < 10000;) {
    const std::string time = std::to_string(i / 4) + "." + std::to_string((i % 4) * 25);
    const std::string position = (i % 3 ? "L" : "R") + std::to_string(i % 40);
    const std::string size = kSizes[(i / 300) % 3];
    if (i % 50 == 0 && i + 3 <= 10000) {
      // A chain of three, one row.
      csv += time + ",\"" + description(i) + " + " + description(i + 1) + " + " + description(i + 2) + "\",\"" + size +
             "\",3,,," + position + "\n";
      i += 3;
    } else if (i % 50 == 10 && i + 5 <= 10000) {
      // A fan of five angles, one row.
      csv += time + ",\"" + description(i) + "\",\"" + size + "\",1,,30-15-0-15-30," + position + "\n";
      i += 5;
    } else {
      csv += time + ",\"" + description(i) + "\",\"" + size + "\",1,,," + position + "\n";
      i += 1;
    }
  }
  return csv;
}

std::string hbsText() {
  std::string text = "(script (appData (launchPositions";
  for (int p = 0; p < 40; ++p)
    text += " (\"P" + std::to_string(p) + "\" " + std::to_string(p) + " (" + std::to_string(p * 3) + ".0 0.0 -50.0))";
  text += ")) (launches";
  for (int group = 0; group < 1000; ++group) {
    text += " (" + std::to_string(1800 + group * 300);
    for (int k = 0; k < 10; ++k) {
      const int i = group * 10 + k;
      text += " (sobInstance (launchPosId " + std::to_string(i % 40) + ") (variation (:name \"" + description(i) +
              "\") (:category shells) (:caliber \"0.076 3\\\"\")))";
    }
    text += ")";
  }
  return text + "))";
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("show_import_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::error_code made;
  if (!std::filesystem::create_directories(folder, made)) return 1;
  const std::string csvPath = (folder / "cues.csv").string();
  const std::string hbsPath = (folder / "show.hbs").string();
  if (!writeFile(csvPath, cueCsv()) || !writeFile(hbsPath, hbsText())) return 1;
  K_platformApi* platform = newWin32Platform();
  if (!platform) return 1;
  U_evaluator ev;
  ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(platform)), false);
  int failures = 0;
  {
    Vey_app app(&ev, true);
    auto importOnce = [&](const std::string& path) {
      U_val args = U_val::newArray({U_val(S::kw_importShow.get()),
                                    U_val::newArray({U_val::newText(U_string::fromUtf8String(path).c_str()), U_val(0)}),
                                    U_val(S::kw_importSettings.get()), U::read(u"[[angleConvention guess]]")});
      U_val answer = app.importExportOperationForScript(args.getArrayZ());
      if (!answer.isSymbol() || answer.getSymbolZ() != S::ok.get() || !app.activeShow()) ++failures;
      if (Vey_show* show = app.activeShow()) app.removeShow(show->instanceNumber());
    };
    const double csvMs = benchTiming::medianMs(runs, [&](int) { importOnce(csvPath); });
    const double hbsMs = benchTiming::medianMs(runs, [&](int) { importOnce(hbsPath); });
    std::printf("cue CSV of 10,000 cues into a loaded show: %.1f ms (target 5000 ms)\n", csvMs);
    std::printf("hbs file of 10,000 items into a loaded show: %.1f ms (target 5000 ms)\n", hbsMs);
  }
  K_platformApi::releasePlatform(&platform);
  std::error_code removed;
  std::filesystem::remove_all(folder, removed);
  if (failures) std::fprintf(stderr, "%d imports failed\n", failures);
  return failures ? 1 : 0;
}
