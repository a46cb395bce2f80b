// What the print benchmarks share: an application of real edit sessions on
// the headless platform with the desktop's PDF back end (it opens no file),
// with the program's column functions, and a scratch folder under /tmp that
// goes at the end.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/session/vey_edit_session.h"
#include "k/dom/k_platform_script_functions.h"
#include "session/print_platform_double.h"
#include "show_doubles.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"

namespace printBench {

struct PrintApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
  K_platformApi* platform() override { return printPlatform; }
  // The layout maps sessions ask for, when the benchmark gives a maker.
  std::function<Vey_layoutGui*(int32_t id)> makeLayoutGui;
  Vey_layoutGui* newLayoutGui(int32_t id) override {
    return makeLayoutGui ? makeLayoutGui(id) : RecordingApp::newLayoutGui(id);
  }
  PrintPlatform* printPlatform = nullptr;
};

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline U_symbol* numbered(const char16_t* prefix, int n) {
  std::u16string name(prefix);
  for (char c : std::to_string(n)) name += char16_t(c);
  return U::internSymbol(name.c_str());
}

inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n", what);
  std::exit(1);
}

// The application, its platform and evaluator, and the scratch folder of the
// benchmark's name.
struct Bench {
  std::string folder;
  K_platformHolder<PrintPlatform> platform{new PrintPlatform()};
  U_evaluator evaluator;
  PrintApp app;
  explicit Bench(const char* name) {
    folder =
        (std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(std::random_device()())))
            .string();
    std::error_code made;
    check(std::filesystem::create_directories(folder, made), "the scratch folder");
    app.printPlatform = platform.get();
    installPlatformScriptFunctions(&evaluator, platform.get());
    app.evaluator_ = &evaluator;
  }
  ~Bench() {
    app.evaluator_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;
};

}  // namespace printBench
