// Times the parts import on a generated table of 100,000 rows (mixed
// headers, durations in SSFF, prefires in tenths, half the rows without a
// size): the analysis and preparation of the whole table, then the
// completion of 10,000 rows from their descriptions (as the import job does
// it, rows of one parse text sharing its template, and with every row's text
// read afresh). Prints the medians of RUNS runs (default 3) against their
// targets, 1 s and 12 s; RUNS is at most 4 (each run completes rows of its
// own). With
// "million", imports a file of a million short rows through the import job
// instead and prints the process's peak memory against its 1 GB target.
//   corvel_parts_import_bench [RUNS | million]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/partsimport/vey_import_analysis.h"
#include "app/partsimport/vey_import_completion.h"
#include "app/partsimport/vey_import_parts_job.h"
#include "app/partsimport/vey_import_table.h"
#include "app/partsimport/vey_import_units.h"
#include "bench_timing.h"
#include "k/win32/k_win32_platform.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"

namespace {

using namespace Vey_partsImport;

const char16_t* const kEffects[] = {u"red peony", u"25 shot comet cake", u"green crossette", u"blue mine",
                                    u"gold willow"};

U_val text(const std::u16string& s) { return U_val::newText(s.c_str(), int(s.size())); }

U_val generatedTable(int rows) {
  U_val table = U_val::newArray();
  table.push(U_val::newArray(
      {text(u"Item code"), text(u"CALIBRE"), text(u"PFT"), text(u"DUR"), text(u"Effect Name"), text(u"Supplier")}));
  for (int i = 0; i < rows; ++i) {
    const std::string digits = std::to_string(100000 + i);
    const std::u16string number = u"P" + std::u16string(digits.begin(), digits.end());
    const std::string ssff = std::to_string(100 * (1 + i % 9) + i % 30);
    const std::string pft = std::to_string(10 + i % 40);
    table.push(
        U_val::newArray({text(number), text(i % 2 ? u"" : u"3\""), text(std::u16string(pft.begin(), pft.end())),
                         text(std::u16string(ssff.begin(), ssff.end())), text(kEffects[i % 5]), text(u"supplier")}));
  }
  return table;
}

// Real files; the job's pauses are not waited.
class QuickPlatform : public K_win32Platform {
 public:
  void sleep(int) override {}
};

// The job's view of an application that keeps no settings and draws no
// icons.
class BenchJobHost : public Vey_importJobHost {
 public:
  K_platformApi* platformApi = nullptr;
  Vdl_builder* parser = nullptr;
  std::u16string translatedColumnName(const char16_t* name) override {
    std::u16string text(name);
    return text.starts_with(u"||") ? text.substr(2) : text;
  }
  int32_t countRowsWithPartNumbers(int32_t, const std::vector<U_symbol*>&) override { return 0; }
  K_platformApi* platform() override { return platformApi; }
  Vdl_builder* builder() override { return parser; }
  U_val perUserSetting(U_symbol*) override { return U_val(); }
  void setPerUserSetting(U_symbol*, const U_val&) override {}
  bool rendererReadyForIcons() override { return false; }
  void requestIcon(const char16_t*, double, double, double, double, int32_t) override {}
};

// The process's peak resident memory so far (the kernel's VmHWM).
double peakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// A million rows "P<n>,1" under "Part Number,QTY", read, analysed and
// completed by the import job up to its prepared table.
int millionRows() {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("parts_import_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".csv");
  {
    std::ofstream out(path, std::ios::binary);
    out << "Part Number,QTY\n";
    for (int i = 0; i < 1000000; ++i) out << "P" << i << ",1\n";
  }
  QuickPlatform platform;
  Vdl_builder builder;
  builder.init(&platform);
  auto host = std::make_shared<BenchJobHost>();
  host->platformApi = &platform;
  host->parser = &builder;
  const double before = peakMegabytes();
  uint32_t rows = 0;
  const auto started = std::chrono::steady_clock::now();
  {
    const std::u16string name = path.u16string();
    ImportPartsJob job(host, ImportKindParts, name.c_str(), 0, 0);
    bool finished = job.errorResult().isMap() || job.start(U_val()) != 0;
    while (!finished) {
      U_map *success = nullptr, *error = nullptr, *progress = nullptr;
      job.poll(&finished, &success, &error, &progress);
      for (U_map* m : {error, progress})
        if (m) U_val owned(false, m);
      if (success) {
        U_val done(false, success);
        U_val table = success->valAtKey(S::preparedCsv.get());
        rows = table.isArray() ? table.getArrayZ()->length() - 1 : 0;
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::filesystem::remove(path);
  std::printf(
      "import of 1,000,000 short rows: %u rows in %.1f s, peak memory %.0f MB (%.0f MB before the job; "
      "target 1024 MB)\n",
      rows, seconds, peakMegabytes(), before);
  return rows == 1000000 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool million = argc > 1 && std::string(argv[1]) == "million";
  const int runs = argc > 1 && !million ? std::clamp(std::atoi(argv[1]), 1, 4) : 3;
  if (million) return millionRows();
  K_platformApi* platform = newWin32Platform();
  if (!platform) return 1;
  {
    Vdl_builder builder;
    builder.init(platform);
    U_val prepared;
    ImportAnalysis analysis;
    const double prepareMs = benchTiming::medianMs(runs, [&](int) {
      prepared = generatedTable(100000);
      analysis = ImportAnalysis();
      ImportAnalysisArgs args;
      analyzeCsvForImport(nullptr, args, &prepared, &analysis);
      U_array* rows = prepared.getArrayZ();
      int32_t units = UnitsGuess;
      guessDurationUnits(&units, rows, analysis.info.durationColumn, UnitsGuess);
      convertPrefireColumn(rows, analysis.info.pftColumn, analysis.info.internalDelayColumn, UnitsGuess);
      convertDurationColumn(rows, analysis.info.durationColumn, units, UnitsGuess);
    });
    ImportCompletionArgs completion;
    completion.keyColumns = analysis.keyColumns;
    completion.info = &analysis.info;
    // As the import job completes them: rows of one parse text share its
    // template. Each run starts with none read, on rows not completed yet.
    int32_t reads = 0;
    const double completeMs = benchTiming::medianMs(runs, [&](int run) {
      ImportTemplates templates;
      completion.templates = &templates;
      for (uint32_t r = 1; r <= 10000; ++r)
        completeRowFromDescription(importRow(prepared.getArrayZ(), uint32_t(run) * 10000 + r), builder, completion);
      reads = templates.reads();
    });
    // Every row's text read afresh: the cost of 10,000 different texts.
    completion.templates = nullptr;
    const double afreshMs = benchTiming::medianMs(runs, [&](int run) {
      for (uint32_t r = 1; r <= 10000; ++r)
        completeRowFromDescription(importRow(prepared.getArrayZ(), uint32_t(runs + run) * 10000 + r), builder,
                                   completion);
    });
    std::printf("analysis and preparation of 100,000 rows: %.1f ms (target 1000 ms)\n", prepareMs);
    std::printf("completion of 10,000 rows: %.1f ms (%d parse texts read; target 12000 ms)\n", completeMs, reads);
    std::printf("completion of 10,000 rows, each text read afresh: %.1f ms\n", afreshMs);
  }
  K_platformApi::releasePlatform(&platform);
  return 0;
}
