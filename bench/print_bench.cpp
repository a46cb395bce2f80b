// Times printing the script table of a 10,000-event show: as CSV (target
// under 0.5 s), as an XLSX workbook (under 2 s) and as PDF pages on Letter
// landscape (at least 20 pages a second). The files go to a scratch folder
// under /tmp, removed at the end; the platform is the headless one with the
// desktop's PDF back end, and opens no file.
//   corvel_print_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dom/k_platform_script_functions.h"
#include "session/print_platform_double.h"
#include "show_doubles.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kEvents = 10000;

struct PrintApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
  K_platformApi* platform() override { return printPlatform; }
  PrintPlatform* printPlatform = nullptr;
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

U_symbol* numbered(const char16_t* prefix, int n) {
  std::u16string name(prefix);
  for (char c : std::to_string(n)) name += char16_t(c);
  return U::internSymbol(name.c_str());
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n", what);
  std::exit(1);
}

}  // namespace

int main() {
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("corvel_print_bench_" + std::to_string(std::random_device()())))
          .string();
  std::error_code made;
  check(std::filesystem::create_directories(folder, made), "the scratch folder");
  K_platformHolder<PrintPlatform> platform(new PrintPlatform());
  U_evaluator evaluator;
  PrintApp app;
  app.printPlatform = platform.get();
  installPlatformScriptFunctions(&evaluator, platform.get());
  app.evaluator_ = &evaluator;
  {
    Vey_show show(&app, 0, 0, nullptr);
    auto* script = static_cast<Vey_editSession*>(show.session(Vey_tables::KindScript));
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
    check(script->printTable(path("script.csv").c_str(), 3, S::utf8NoBom.get(), S::csv.get(), nullptr) == Ok, "csv");
    std::printf("csv: %.3f s (target 0.5 s)\n", secondsSince(t));
    t = Clock::now();
    check(script->printTable(path("script.xlsx").c_str(), 3, nullptr, S::xlsx.get(), nullptr) == Ok, "xlsx");
    std::printf("xlsx: %.3f s (target 2 s)\n", secondsSince(t));
    U_val blueprint = U::read(u"{[pageOrientation landscape]}");
    t = Clock::now();
    check(script->printTable(path("script.pdf").c_str(), 3, nullptr, S::pdf.get(), blueprint.getMapZ()) == Ok, "pdf");
    const double seconds = secondsSince(t);
    const int pages = (kEvents + 25) / 26;
    std::printf("pdf: %d pages in %.3f s, %.1f pages a second (target 20)\n", pages, seconds, pages / seconds);
  }
  app.evaluator_ = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
