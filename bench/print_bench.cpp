// Times printing the script table of a 10,000-event show: as CSV (target
// under 0.5 s), as an XLSX workbook (under 2 s) and as PDF pages on Letter
// landscape (at least 20 pages a second). The files go to a scratch folder
// under /tmp, removed at the end; the platform is the headless one with the
// desktop's PDF back end, and opens no file.
//   corvel_print_bench
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "print_bench_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace printBench;

namespace {

constexpr int kEvents = 10000;

}  // namespace

int main() {
  Bench bench("corvel_print_bench");
  const std::string& folder = bench.folder;
  {
    Vey_show show(&bench.app, 0, 0, nullptr);
    auto* script = static_cast<Vey_editSession*>(show.tables().session(Vey_tables::KindScript));
    U_val rows = U_val::newArray();
    for (int i = 0; i < kEvents; ++i) {
      U_map* row = new U_map;
      row->setAtKey(S::actionTime.get(), U_val(1000 + 250 * i));
      row->setAtKey(S::partNumber.get(), U_val(numbered(u"PN-", i % 40)));
      row->setAtKey(S::position.get(), U_val(numbered(u"P", i % 3 + 1)));
      rows.getArrayZ()->push(U_val(false, row));
    }
    check(script->addRows(rows.getArrayZ(), false) == Ok, "adding the events");
    script->assembledRows();

    auto path = [&](const char* name) { return U_string::fromUtf8String(folder + "/" + name); };
    Clock::time_point t = Clock::now();
    check(script->printing().printTable(path("script.csv").c_str(), 3, S::utf8NoBom.get(), S::csv.get(), nullptr) == Ok,
          "csv");
    std::printf("csv: %.3f s (target 0.5 s)\n", secondsSince(t));
    t = Clock::now();
    check(script->printing().printTable(path("script.xlsx").c_str(), 3, nullptr, S::xlsx.get(), nullptr) == Ok, "xlsx");
    std::printf("xlsx: %.3f s (target 2 s)\n", secondsSince(t));
    U_val blueprint = U::read(u"{[pageOrientation landscape]}");
    t = Clock::now();
    check(
        script->printing().printTable(path("script.pdf").c_str(), 3, nullptr, S::pdf.get(), blueprint.getMapZ()) == Ok,
        "pdf");
    const double seconds = secondsSince(t);
    const int pages = (kEvents + 25) / 26;
    std::printf("pdf: %d pages in %.3f s, %.1f pages a second (target 20)\n", pages, seconds, pages / seconds);
  }
  return 0;
}
