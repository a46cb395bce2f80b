// The application the menus' script-function tests run their commands in:
// a headless platform whose waiting dialogs, message boxes and file dialogs
// are answered from lists, with the tree's script functions evaluated as at
// start-up, and a small show to work on.
#pragma once

#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/application/menus/vey_app_session_menus.h"
#include "app/application/startup/vey_script_startup.h"
#include "app/core/vey_app_factories.h"
#include "app/core/vey_gui_services.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"
#include "k/dialog/k_dialog_operations.h"
#include "k/files/k_file_dialogs.h"
#include "k/k_test_support.h"
#include "k/platform/k_platform_services.h"
#include "k/platform/k_user_input_provider.h"

namespace menuScripts {

using namespace editTest;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

// The session menus installed in the application's factory table for the
// fixture's life, when asked for (the menu tests look at the refreshed bar).
struct SessionMenusInstalled {
  bool installed;
  explicit SessionMenusInstalled(bool withMenus) : installed(withMenus) {
    if (installed) installSessionMenus(Vey_appFactories::installed());
  }
  ~SessionMenusInstalled() {
    if (installed) Vey_appFactories::installed() = Vey_appFactories();
  }
};

// An application on a headless platform whose waiting dialogs and message
// boxes are answered from a list, with the tree's script functions
// evaluated as at start-up.
struct ScriptedApp : SessionMenusInstalled {
  appWindowsTest::AppFixture f{true};
  std::shared_ptr<K_scriptedUserInputs> answers = std::make_shared<K_scriptedUserInputs>();
  std::shared_ptr<K_scriptedFileDialogs> files = std::make_shared<K_scriptedFileDialogs>();

  Vey_guiServices* services = nullptr;

  // The globals and the script functions as start-up makes them, from the
  // tree's application folder.
  explicit ScriptedApp(bool withMenus = false) : SessionMenusInstalled(withMenus) {
    REQUIRE(f.app);
    const std::string root = sourceTreeFile("");
    REQUIRE(!root.empty());
    f.platform->appDirectory = wide(root.substr(0, root.size() - 1));
    f.platform->realFiles = true;
    K_dialog::installOperations();
    f.platform->services().userInputs = answers;
    f.platform->services().fileDialogs = files;
    LogCapture log;
    Vey::init_script_globals(&f.ev, f.platform, false, &services);
    REQUIRE_FALSE(log.contains("not evaluated"));
    REQUIRE_FALSE(log.contains("failed"));
    U_val fan;
    f.ev.lookup(&fan, U::internSymbol(u"safeMakeIntoFan"));
    REQUIRE(fan.isDefined());
  }
  // The environments of the commands' calls hold the application map in
  // cycles of their own: they go before the application does.
  ~ScriptedApp() {
    // The evaluator keeps the form of its last error (which may hold the
    // application) until the next error: one of plain numbers takes its
    // place, so that the application does not outlive the fixture's
    // platform inside that form.
    if (f.ev.hasError()) {
      U_val none;
      f.ev.evaluateText(&none, u"[valueAt 0 0]");
    }
    f.ev.setVariable(S::corvel_.get(), U_val(), false);
    f.ev.setVariable(S::apply_script_functions_listener.get(), U_val(), false);
    f.ev.collectGarbage();
    delete services;
  }
  // Three positions and twelve events, four at each position, a second
  // apart; nothing selected.
  // The first events may be given other times (the later ones then follow
  // from 6000 on).
  void addShow(const std::vector<int>& firstTimes = {}) {
    REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
    addRows(f.app, KindPositions,
            u"[{[coordinates [0.0 0.0 0.0]]} {[coordinates [10.0 0.0 0.0]]} {[coordinates [20.0 0.0 0.0]]}]",
            {u"P-1", u"P-2", u"P-3"});
    std::u16string events = u"[";
    std::vector<const char16_t*> positions;
    const char16_t* names[] = {u"P-1", u"P-2", u"P-3"};
    for (int i = 0; i < 12; ++i) {
      const size_t n = firstTimes.size();
      const int time = size_t(i) < n ? firstTimes[i] : n ? 1000 * (i + 3) : 1000 * (i + 1);
      events += u"{[actionTime " + wide(std::to_string(time)) + u"]} ";
      positions.push_back(names[i % 3]);
    }
    events += u"]";
    U_val rows = U::read(events.c_str());
    for (uint32_t i = 0; i < 12; ++i)
      rows.getArrayZ()->mapAtIndexZ(i)->setAtKey(U_val(S::position.get()), U_val(U::internSymbol(positions[i])));
    REQUIRE(sessionOf(f.app, KindScript)->addRows(rows.getArrayZ(), false) == Ok);
    storeOf(f.app, KindScript)->unselectAllRows();
  }
  std::string run(const char16_t* command) {
    U_val out;
    f.ev.evaluateText(&out, command);
    INFO(u8(command));
    REQUIRE_FALSE(f.ev.hasError());
    return stringified(out);
  }
  U_array* rows(int kind) { return storeOf(f.app, kind)->rows(); }
  void selectFirst(int kind, uint32_t count) {
    K_rowStoreApi* store = storeOf(f.app, kind);
    store->unselectAllRows();
    for (uint32_t i = 0; i < count; ++i) store->selectRow(rows(kind)->mapAtIndexZ(i));
  }
  int undoSteps(int kind) { return storeOf(f.app, kind)->numUndoSteps(); }
  std::string cell(int kind, uint32_t row, const U_symbolConstant& key) {
    const U_val value = rows(kind)->mapAtIndexZ(row)->valAtKey(key.get());
    return value.isSymbol() ? u8(value.getSymbolZ()->name_) : stringified(value);
  }
  std::vector<std::string> messages() const { return answers->messages(); }
};

}  // namespace menuScripts
