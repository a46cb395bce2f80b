// Times two show imports into the application object, each up to the loaded
// show: a generated cue CSV of 10,000 cues (300 distinct descriptions,
// chains of three, fan angles, 40 positions without coordinates) and a
// generated hbs file of 10,000 launched items. Prints the medians of RUNS
// runs (default 3), wall and processor time, against their target of 5 s
// each. With a FOLDER, the tables text of each imported show is written
// there ("cues.txt", "show.txt"), so that a change to the import can be
// checked to give the same shows.
//   corvel_show_import_bench [RUNS [FOLDER]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application/startup/vey_script_startup.h"
#include "app/application/vey_app.h"
#include "app/show/vey_show.h"
#include "bench_app_support.h"
#include "k/win32/k_win32_platform.h"
#include "u/array/u_array.h"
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

// The show's tables, one printed row a line.
bool dumpTables(Vey_show* show, const std::string& path) {
  U_val tables;
  if (show->tables().showTablesCsv(&tables, true, true, nullptr) != 0 || !tables.isArray()) return false;
  std::string text;
  U_array* rows = tables.getArrayZ();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_val line = U_val::newFormatted(u"~p", {rows->valAtIndex(i)});
    const char16_t* p = line.stringOrArrayStringBuffer();
    text += U_string::toUtf8String(p ? p : u"") + "\n";
  }
  return writeFile(path, text);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string dumpFolder = argc > 2 ? argv[2] : "";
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
  int failures = 0;
  {
    // The evaluator as the programs start it: the tables read and format
    // their cells with the built-ins and script functions of the tree.
    U_evaluator ev;
    Vey::init_script_globals(&ev, platform, false);
    Vey_app* app = newWindowlessBenchApp(platform, ev);
    if (!app) return 1;
    // The import alone is timed: the show's tables text and its removal
    // come after the clock stops.
    // The wall time and the processor time the process spent: on a shared
    // machine the second shows the import's own cost.
    struct Times {
      double wallMs = 0, cpuMs = 0;
    };
    auto importOnce = [&](const std::string& path, const char* dumpName) {
      U_val args = U_val::newArray({U_val(S::kw_importShow.get()),
                                    U_val::newArray({U_val::newText(U_string::fromUtf8String(path).c_str()), U_val(0)}),
                                    U_val(S::kw_importSettings.get()), U::read(u"[[angleConvention guess]]")});
      const auto begin = std::chrono::steady_clock::now();
      const std::clock_t cpuBegin = std::clock();
      U_val answer = app->importExportOperationForScript(args.getArrayZ());
      Times t;
      t.cpuMs = 1000.0 * double(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
      t.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      if (!answer.isSymbol() || answer.getSymbolZ() != S::ok.get() || !app->activeShow()) ++failures;
      if (!dumpFolder.empty() && app->activeShow() && !dumpTables(app->activeShow(), dumpFolder + "/" + dumpName))
        ++failures;
      if (Vey_show* show = app->activeShow()) app->shows()->removeShow(show->instanceNumber());
      return t;
    };
    auto medians = [&](const std::string& path, const char* dumpName) {
      std::vector<double> wall, cpu;
      for (int i = 0; i < runs; ++i) {
        const Times t = importOnce(path, dumpName);
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
      }
      std::sort(wall.begin(), wall.end());
      std::sort(cpu.begin(), cpu.end());
      return Times{wall[wall.size() / 2], cpu[cpu.size() / 2]};
    };
    const Times csv = medians(csvPath, "cues.txt");
    const Times hbs = medians(hbsPath, "show.txt");
    std::printf("cue CSV of 10,000 cues into a loaded show: %.1f ms, processor %.1f ms (target 5000 ms)\n", csv.wallMs,
                csv.cpuMs);
    std::printf("hbs file of 10,000 items into a loaded show: %.1f ms, processor %.1f ms (target 5000 ms)\n",
                hbs.wallMs, hbs.cpuMs);
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    ev.setVariable(S::apply_script_functions_listener.get(), U_val(), false);
    ev.collectGarbage();
  }
  K_platformApi::releasePlatform(&platform);
  std::error_code removed;
  std::filesystem::remove_all(folder, removed);
  if (failures) std::fprintf(stderr, "%d imports failed\n", failures);
  return failures ? 1 : 0;
}
