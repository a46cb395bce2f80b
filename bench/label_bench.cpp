// Times printing 1,000 labels of a script table on sheets of 3 by 10
// labels (34 Letter pages; target under 5 s). The files go to a scratch
// folder under /tmp, removed at the end; the platform is the headless one
// with the desktop's PDF back end, and opens no file.
//   corvel_label_bench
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
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kLabels = 1000;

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
      (std::filesystem::temp_directory_path() / ("corvel_label_bench_" + std::to_string(std::random_device()())))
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
    for (int i = 0; i < kLabels; ++i) {
      U_map* row = new U_map;
      row->setAtKey(S::actionTime.get(), U_val(1000 + 250 * i));
      row->setAtKey(S::partNumber.get(), U_val(numbered(u"PN-", i % 40)));
      row->setAtKey(S::position.get(), U_val(numbered(u"P", i % 3 + 1)));
      row->setAtKey(S::tilt.get(), U_val(double(i % 7) - 3));
      rows.getArrayZ()->push(U_val(false, row));
    }
    check(script->addRows(rows.getArrayZ(), false) == Ok, "adding the events");
    script->assembledRows();
    U_val blueprint = U::read(
        u"{[labelMeasurements [3 10 66.675 25.4 4.2333 13.4055 11.9944 2.0 2.0 2.0 0.6 0.6 0.12 0.25 0.5 0.25 0.1 "
        u"0.1 0.2]] [labelDesign [partNumber boldBlackTextOnWhite position angleBasedColors actionTime "
        u"countBasedColors tilt sizeBasedColors]]}");
    const std::u16string path = U_string::fromUtf8String(folder + "/labels.pdf");
    Clock::time_point t = Clock::now();
    check(script->printLabelPages(path.c_str(), blueprint.getMapZ()) == Ok, "labels");
    std::printf("labels: %d labels on %d pages in %.3f s (target 5 s)\n", kLabels, (kLabels + 29) / 30,
                secondsSince(t));
  }
  app.evaluator_ = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
