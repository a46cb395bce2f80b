// Times the show export as tables on a large show: EVENTS events (default
// 10,000) at 50 positions with 300 parts, addressed on Cobra rails, exported
// as the combined tables text, the generic firing CSV and the show-director
// XLSX workbook (its dialog answered by a scripted provider), in the
// application with a headless platform. Prints the median of five runs of
// each and the written file's size.
//   corvel_show_export_bench [EVENTS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "bench_timing.h"
#include "k/files/k_file_dialogs.h"
#include "k/platform/k_platform_services.h"
#include "u/text/u_string.h"

namespace {

namespace fs = std::filesystem;

// Every cell goes in as text, numbers and coordinates too, so the loader has to parse each one as
// it would a cell of a tables file.
U_val row(std::initializer_list<std::u16string> cells) {
  U_val out = U_val::newArray();
  for (const std::u16string& cell : cells) out.getArrayZ()->push(U_val::newText(cell.c_str()));
  return out;
}

std::u16string num(long n) { return U_string::fromUtf8String(std::to_string(n)); }

// Builds the show as tables text already split into rows. A "##...Header" row names the columns,
// and the rows under it match them by place alone, so a column added to a header needs a cell at
// the same place in each of its rows. Positions and parts come ahead of the script rows that refer
// to them by name.
U_val tablesRows(int events) {
  U_val rows = U_val::newArray();
  U_array* r = rows.getArrayZ();
  r->push(row({u"##positionsHeader", u"position", u"coordinates"}));
  for (int i = 0; i < 50; ++i) r->push(row({u"##positionsRow", u"Pos" + num(i), num(i * 3) + u",0," + num(-i)}));
  r->push(row({u"##partsHeader", u"partNumber", u"description", u"duration"}));
  for (int i = 0; i < 300; ++i)
    r->push(row({u"##partsRow", u"PN-" + num(i), u"3\" red peony with gold tail", num(2500 + i)}));
  r->push(row(
      {u"##scriptHeader", u"actionTime", u"partNumber", u"position", u"moduleType", u"railAddress", u"pinAddress"}));
  // Ten events to the second and eighteen pins to the rail, so no two events share an address.
  // Event 25 gets time "3.5", part PN-25, position Pos25, rail 2 and pin 8.
  for (int i = 0; i < events; ++i)
    r->push(row({u"##scriptRow", num(1 + i / 10) + u"." + num(i % 10), u"PN-" + num(i % 300), u"Pos" + num(i % 50),
                 u"cobra_18m_100ths", num(1 + i / 18), num(1 + i % 18)}));
  return rows;
}

// Symbols are compared by pointer; an answer of another type counts as a failure.
bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }

}  // namespace

int main(int argc, char** argv) {
  const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  // The process id keeps two runs at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("corvel_show_export_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  // Set before the fixture starts the application, so that the folder is already in place for
  // whatever reads it at startup.
  setenv("CORVEL3D_USER_DIR", folder.c_str(), 1);
  int status = 0;
  {
    appWindowsTest::AppFixture f(true);
    auto dialogs = std::make_shared<K_scriptedFileDialogs>();
    f.platform->services().fileDialogs = dialogs;
    Vey_show* show = nullptr;
    U_val rows = tablesRows(events);
    if (f.app->shows()->loadShowFile(u"", rows.getArrayZ(), &show, true, 0, false) != Ok || !show) return 1;
    auto* exportShow = f.api<K_exportShowApi>(u"exportShowApi");
    auto path = [&](const char* name) {
      return U_val::newText(U_string::fromUtf8String((folder / name).string()).c_str());
    };
    // The paths in args carry no extension, while file is the finished name with it, used
    // afterwards to find the size. A kind with dialog set passes no path and gets it from the
    // queued answer.
    struct Kind {
      const char* name;
      const char* file;
      U_val args;
      bool dialog;
    };
    const Kind kinds[] = {
        {"combined text", "combined.txt", U_val::newArray({path("combined"), U_val(S::txt.get())}), false},
        {"generic CSV", "generic.csv", U_val::newArray({path("generic"), U_val(S::kw_corvelGeneric.get())}), false},
        {"show-director XLSX", "director.xlsx", U_val::newArray({U_val(S::kw_showDirectorXlsx.get())}), true},
    };
    for (const Kind& k : kinds) {
      // The five runs export the same loaded show to the same path, so the size printed below is
      // that of the last file written.
      const double ms = benchTiming::medianMs(5, [&](int) {
        // One answer is queued for each run, ahead of the export that asks for it.
        if (k.dialog) dialogs->queueAnswer(U_string::fromUtf8String((folder / "director").string()));
        // A failed export only marks the status, so the other kinds are still timed and printed.
        if (!isOk(exportShow->exportShowForScript(U_val(k.args).getArrayZ()))) status = 1;
      });
      const fs::path written = folder / k.file;
      // file_size throws for a missing file, so an export that wrote nothing is printed as 0 bytes
      // instead.
      std::printf("%d events, %s: %.3f s (median of 5), %ju bytes\n", events, k.name, ms / 1000,
                  uintmax_t(fs::exists(written) ? fs::file_size(written) : 0));
    }
  }
  fs::remove_all(folder);
  if (status != 0) std::fprintf(stderr, "an export did not answer ok\n");
  return status;
}
