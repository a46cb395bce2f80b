// Importing effects from a table file on the display: safeAddPartsFile on a
// file of 2,000 rows, its open dialog and its summary form answered from
// lists, reads the rows behind a window titled "Progress" whose bar, seen
// a few seconds in, has left the start of its track and not reached its
// end; the effects collection then holds the 2,000 rows. The screenshot is
// kept as parts_import_progress.png in the build folder for a person to
// look at.
#include <catch.hpp>

#include <fstream>
#include <memory>
#include <string>

#include "app/application/importers/vey_app_parts_importer.h"
#include "app/application/startup/vey_script_startup.h"
#include "app/application/vey_app.h"
#include "app/collections/vey_collections_install.h"
#include "app/core/vey_app_factories.h"
#include "app/show/parts/vey_aux_parts.h"
#include "k/dialog/k_dialog_operations.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/files/k_file_dialogs.h"
#include "k/k_test_support.h"
#include "k/platform/k_user_input_provider.h"
#include "k/win32/display/display_test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr long kFill = 0x2f6fc0;

std::string windowTitled(const char* title) {
  std::string found = commandOutput(std::string("xdotool search --onlyvisible --name '^") + title + "$' 2>/dev/null");
  return found.substr(0, found.find('\n'));
}

// The importer and the effect collections in the factory table while the
// application is made and lives.
struct ImportFactories {
  Vey_appFactories saved = Vey_appFactories::installed();
  ImportFactories() {
    installAppPartsImporter(Vey_appFactories::installed());
    Vey_effectCollections::install(Vey_appFactories::installed());
  }
  ~ImportFactories() { Vey_appFactories::installed() = saved; }
  ImportFactories(const ImportFactories&) = delete;
  ImportFactories& operator=(const ImportFactories&) = delete;
};

}  // namespace

TEST_CASE("Importing effects shows its progress window while the rows are read", "[display][import]") {
  requireDisplay();
  ImportFactories factories;
  DisplayPlatform platform;
  auto files = std::make_shared<K_scriptedFileDialogs>();
  auto inputs = std::make_shared<K_scriptedUserInputs>();
  platform.services().fileDialogs = files;
  platform.services().userInputs = inputs;
  U_evaluator ev;
  ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(&platform))), false);
  installPlatformScriptFunctions(&ev, &platform);
  K_dialog::installOperations();
  ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
  ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
  Vey_app* app = nullptr;
  {
    U_val args = U_val::newArray({U_val(S::noWindow.get())});
    U_val map = Vey_app::createAndRegister(&platform, &ev, args.getArrayZ());
    void* object = nullptr;
    REQUIRE(map.isMap());
    REQUIRE(U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok);
    app = static_cast<Vey_app*>(object);
  }
  Vey::apply_script_functions(&ev, &platform);
  Vey_auxParts* mine = app->collections()->partsCollectionById(Vey_auxParts::kMyEffectsId);
  REQUIRE(mine);

  const std::string folder = newScratchFolder();
  const std::string path = folder + "/effects.csv";
  {
    std::ofstream out(path, std::ios::binary);
    out << "Item code,Effect Description,DUR\n";
    for (int i = 0; i < 2000; ++i) out << "A" << i << ",red peony,0105\n";
  }
  files->queueAnswer(U_string::fromUtf8String(path), 0);
  inputs->queueAnswer(U::read(u"[[durationUnits ssff]]"));

  ev.start(U::read(u"[safeAddPartsFile corvel_ 3]"));
  // The wait goes on one evaluator step per turn of the loop, as in the
  // running program.
  auto stepped = [&](auto condition) {
    return platform.waitFor([&] {
      if (!ev.isDone()) ev.step();
      return condition();
    });
  };
  std::string id;
  const double start = U::nowSeconds();
  REQUIRE(stepped([&] { return !(id = windowTitled("Progress")).empty() && U::nowSeconds() - start > 3.0; }));
  REQUIRE_FALSE(ev.isDone());
  for (int i = 0; i < 5; ++i) ev.step();
  platform.settle();
  Screenshot shot = screenshot("parts_import_progress");
  REQUIRE(shot.width > 0);
  command("cp " + shot.path + " parts_import_progress.png");
  INFO("screenshot kept as parts_import_progress.png");

  const std::string info = commandOutput("xwininfo -id " + id);
  auto field = [&](const char* label) {
    size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::string(label).size());
  };
  const int x0 = field("Absolute upper-left X:"), y0 = field("Absolute upper-left Y:");
  const int width = field("Width:"), height = field("Height:");
  REQUIRE(width > 0);
  REQUIRE(height > 0);
  // The bar: of the rows with a white track, the one with the most fill (the
  // focused Cancel button's outline has the fill's colour too), measured
  // along that one row.
  int fill = 0, track = 0, barRow = -1;
  for (int y = y0; y < y0 + height; ++y) {
    int f = 0, white = 0;
    for (int x = x0; x < x0 + width; ++x) {
      const long colour = shot.at(x, y);
      f += colour == kFill;
      white += colour == 0xffffff;
    }
    if (white > 100 && f > fill) fill = f, track = f + white, barRow = y;
  }
  INFO(fill << " of " << track << " pixels of the bar's row " << barRow << " filled");
  REQUIRE(barRow >= 0);
  CHECK(fill > 0.02 * track);
  CHECK(fill < track);

  // The rest of the rows, many evaluator steps a turn; the job pauses 20 ms
  // a batch of five, so this takes seconds on a quiet machine and more on a
  // shared one.
  REQUIRE(platform.waitFor(
      [&] {
        for (int i = 0; i < 200 && !ev.isDone(); ++i) ev.step();
        return ev.isDone();
      },
      4 * kDisplayWaitSeconds));
  U_val answer;
  ev.getValue(&answer);
  CHECK(answer.isSymbol());
  CHECK((answer.isSymbol() && answer.getSymbolZ() == S::ok.get()));
  U_map* numbers = mine->partNumberMap();
  REQUIRE(numbers);
  CHECK(numbers->length() == 2000);
  CHECK(numbers->valAtKey(U::internSymbol(u"A1999")).isDefined());
  CHECK(windowTitled("Progress").empty());

  ev.setVariable(S::corvel_.get(), U_val(), false);
  ev.setVariable(S::apply_script_functions_listener.get(), U_val(), false);
  ev.collectGarbage();
}
