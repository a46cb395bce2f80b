// Times the parts import on a generated table of 100,000 rows (mixed
// headers, durations in SSFF, prefires in tenths, half the rows without a
// size): the analysis and preparation of the whole table, then the
// completion of 10,000 rows from their descriptions. Prints the medians of
// RUNS runs (default 3) against their targets, 1 s and 12 s.
//   corvel_parts_import_bench [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/partsimport/vey_import_analysis.h"
#include "app/partsimport/vey_import_completion.h"
#include "app/partsimport/vey_import_table.h"
#include "app/partsimport/vey_import_units.h"
#include "bench_timing.h"
#include "k/win32/k_win32_platform.h"
#include "u/array/u_array.h"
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

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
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
    const double completeMs = benchTiming::medianMs(runs, [&](int run) {
      for (uint32_t r = 1; r <= 10000; ++r)
        completeRowFromDescription(importRow(prepared.getArrayZ(), uint32_t(run) * 10000 + r), builder, completion);
    });
    std::printf("analysis and preparation of 100,000 rows: %.1f ms (target 1000 ms)\n", prepareMs);
    std::printf("completion of 10,000 rows: %.1f ms (target 12000 ms)\n", completeMs);
  }
  K_platformApi::releasePlatform(&platform);
  return 0;
}
