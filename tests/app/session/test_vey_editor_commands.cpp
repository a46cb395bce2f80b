// The editors' command tables: each timing row calls the member, with the
// code, that its built-in called before the table; every row is reachable
// (its built-in by the registry, or its menu item in the menu bar) and its
// name clashes with no application command of its own; and the application
// command runs a row on the active show.
#include <catch.hpp>

#include <functional>
#include <set>
#include <string>

#include "app/appcommand/vey_app_commands.h"
#include "app/application/menus/vey_app_session_menus.h"
#include "app/application/registry/vey_app_registry.h"
#include "app/core/vey_app_factories.h"
#include "app/edit/vey_edit_forwarding.h"
#include "app/menus/vey_session_menus.h"
#include "app/session/chains/vey_session_chains.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/session/vey_editor_commands.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"
#include "session/timing_test_support.h"
#include "u/value/u_intern.h"

using namespace editTest;

namespace {

// The times of four selected events at three positions, in store order.
const char16_t kRows[] =
    u"[{[actionTime 1000] [position A]} {[actionTime 1500] [position A]} {[actionTime 2200] [position B]}"
    u" {[actionTime 4000] [position C]}]";

std::string answerOf(U_evaluator& ev, const std::u16string& text) {
  U_val out;
  ev.evaluateText(&out, text.c_str());
  return stringified(out);
}

}  // namespace

TEST_CASE("Editor commands: each timing row calls the member its built-in called", "[session][timing]") {
  // The retiming codes and flags each command passed to retimeSelectedEvents.
  struct Retime {
    const char16_t* verb;
    const char16_t* rest;
    int code;
    bool grouping, align;
  };
  // clang-format off
  const Retime retimes[] = {
      {u"alignAtEarliest", u"[]",                                    5, false, false},
      {u"alignAtEarliest", u"[:eventTimes]",                         6, false, false},
      {u"alignAtEarliest", u"[:latest]",                             7, false, false},
      {u"alignAtEarliest", u"[:latest :eventTimes]",                 8, false, false},
      {u"alignAtEarliest", u"[:eventTimes 3 :latest :eventTimes]",   8, false, false},
      {u"alignAtEarliest", u"[:alignToSnapToFps :latest]",           7, false, true},
      {u"reverseOrder",    u"[]",                                    1, true,  false},
      {u"reverseOrder",    u"[:alignToSnapToFps :alignToSnapToFps]", 1, true,  true},
      {u"randomizeOrder",  u"[]",                                    2, false, false},
      {u"randomizeOrder",  u"[:grouping true]",                      2, true,  false},
      {u"randomizeOrder",  u"[:alignToSnapToFps :grouping true]",    2, true,  true},
      {u"randomizeOrder",  u"[:grouping 1]",                         2, false, false},
      {u"randomizeOrder",  u"[:grouping :alignToSnapToFps]",         2, false, true},
      {u"randomizeOrder",  u"[:grouping]",                           2, false, false},
  };
  // clang-format on
  for (const Retime& c : retimes) {
    INFO(u8(c.verb) << " " << u8(c.rest));
    const Vey_editorCommand* command = Vey_editorCommands::find(c.verb);
    REQUIRE(command);
    CHECK(command->kind == Vey_tables::KindScript);
    TimingShow byRow(kRows), byCall(kRows);
    byRow.setting(u"timelineSnapToFps", u"30");
    byCall.setting(u"timelineSnapToFps", u"30");
    byRow.selectAll();
    byCall.selectAll();
    const std::string before = byRow.times();
    U_val rest = args(c.rest);
    const U_val answer = command->run(*byRow.script(), rest.getArrayZ());
    const int status =
        byCall.script()->timing().retimeSelectedEvents(c.code, U_val(0.0), 10.0, nullptr, c.grouping, 1, c.align);
    CHECK(isOk(answer) == (status == Ok));
    CHECK(byRow.times() == byCall.times());
    // Aligning and reversing move these events; the shuffle may not.
    if (c.code != 2) CHECK(byRow.times() != before);
  }
  // The spreading modes each passed to spreadOutSelectedEvents with the
  // whole arguments.
  struct Spread {
    const char16_t* verb;
    const char16_t* rest;
    int code;
  };
  // clang-format off
  const Spread spreads[] = {
      {u"spreadOutEvenly",                 u"[2.0]",   3},
      {u"stretchTotalDuration",            u"[2.0]",   4},
      {u"spreadOutBasedOnEffectDurations", u"[\"0.5\"]", 9},
      {u"alignNearlyEqualTimes",           u"[0.6]",   12},
      {u"spreadOutAccelerating",           u"[]",      13},
      {u"spreadOutWithEaseInOut",          u"[]",      14},
  };
  // clang-format on
  for (const Spread& c : spreads) {
    INFO(u8(c.verb) << " " << u8(c.rest));
    const Vey_editorCommand* command = Vey_editorCommands::find(c.verb);
    REQUIRE(command);
    TimingShow byRow(kRows), byCall(kRows);
    byRow.selectAll();
    byCall.selectAll();
    const std::string before = byRow.times();
    U_val rest = args(c.rest);
    const U_val answer = command->run(*byRow.script(), rest.getArrayZ());
    const U_val called = byCall.script()->timing().spreadOutSelectedEvents(c.code, rest.getArrayZ());
    CHECK(stringified(answer) == stringified(called));
    CHECK(isOk(answer));
    CHECK(byRow.times() == byCall.times());
    CHECK(byRow.times() != before);
  }
  // The members that take the whole arguments, and their answers.
  SECTION("adjustTimes") {
    TimingShow byRow(u"[{[actionTime 1040]} {[actionTime 2960]}]"),
        byCall(u"[{[actionTime 1040]} {[actionTime 2960]}]");
    byRow.selectAll();
    byCall.selectAll();
    U_val rest = args(u"[:alignToResolution :eventTimes :tenths]");
    const U_val answer = Vey_editorCommands::find(u"adjustTimes")->run(*byRow.script(), rest.getArrayZ());
    CHECK(stringified(answer) == stringified(byCall.script()->timing().adjustTimes(rest.getArrayZ())));
    CHECK(stringified(answer) == "2");
    CHECK(byRow.times() == "1000 3000");
    CHECK(byRow.times() == byCall.times());
  }
  SECTION("formattedSelectionMetric") {
    TimingShow show(kRows);
    show.selectAll();
    U_val rest = args(u"[:timeOperationDuration]");
    const U_val answer = Vey_editorCommands::find(u"formattedSelectionMetric")->run(*show.script(), rest.getArrayZ());
    CHECK(u8(answer.getWcsPermissive()) == "3.0");
    U_val none = args(u"[]");
    CHECK(isError(Vey_editorCommands::find(u"formattedSelectionMetric")->run(*show.script(), none.getArrayZ())));
  }
  SECTION("makeIntoSequence") {
    TimingShow byRow(kRows), byCall(kRows);
    byRow.selectAll();
    byCall.selectAll();
    U_val rest = args(u"[:timeInterval 0.5]");
    const U_val answer = Vey_editorCommands::find(u"makeIntoSequence")->run(*byRow.script(), rest.getArrayZ());
    CHECK(isOk(answer) == (byCall.script()->timing().makeIntoSequence(rest.getArrayZ()) == Ok));
    CHECK(byRow.times() == byCall.times());
  }
}

TEST_CASE("Editor commands: each chains and choreography row calls the member its built-in called",
          "[session][chains]") {
  struct Case {
    const char16_t* verb;
    std::function<U_val(Vey_editSession*)> call;  // what the built-in called
    const char* key;                              // the column the call changes
    bool changes;
  };
  const Case cases[] = {
      {u"combineAsChain",
       [](Vey_editSession* s) { return U_val(s->chains().combineAsChain() == Ok ? S::ok.get() : S::error.get()); },
       "chainRef", true},
      {u"breakApartChain",
       [](Vey_editSession* s) { return U_val(s->chains().breakApartChain() == Ok ? S::ok.get() : S::error.get()); },
       "chainRef", true},
      {u"fanOut",
       [](Vey_editSession* s) {
         return U_val(s->choreography().fanOut(args(u"[]").getArrayZ()) == Ok ? S::ok.get() : S::error.get());
       },
       "pan", true},
      {u"makeFlightsIntoFansFormFields",
       [](Vey_editSession* s) { return s->choreography().makeFlightsIntoFansFormFields(); }, "pan", false},
  };
  // A chain of three and two events of their own, all selected.
  const char16_t* rows =
      u"[{[actionTime 0] [position A]} {[actionTime 2000] [chainRef 1] [position B]}"
      u" {[actionTime 2100] [chainRef 1] [position B]} {[actionTime 2250] [chainRef 1] [position B]}"
      u" {[actionTime 5000] [position C]}]";
  for (const Case& c : cases) {
    INFO(u8(c.verb));
    const Vey_editorCommand* command = Vey_editorCommands::find(c.verb);
    REQUIRE(command);
    CHECK(command->kind == Vey_tables::KindScript);
    TimingShow byRow(rows), byCall(rows);
    byRow.selectAll();
    byCall.selectAll();
    const std::string before = byRow.bySid(c.key);
    U_val rest = args(u"[]");
    const U_val answer = command->run(*byRow.script(), rest.getArrayZ());
    const U_val called = c.call(byCall.script());
    CHECK(stringified(answer) == stringified(called));
    CHECK(byRow.bySid(c.key) == byCall.bySid(c.key));
    CHECK(byRow.times() == byCall.times());
    CHECK(byRow.steps() == byCall.steps());
    if (c.changes) CHECK(byRow.bySid(c.key) != before);
  }
}

TEST_CASE("Editor commands: every row is reachable and clashes with no other command", "[session][app]") {
  // The application's own menus, as the program makes them.
  installSessionMenus(Vey_appFactories::installed());
  struct Uninstall {
    ~Uninstall() { Vey_appFactories::installed() = Vey_appFactories(); }
  } uninstall;
  appWindowsTest::AppFixture f(true);
  REQUIRE(f.app);
  REQUIRE(f.app->menuSet());
  f.ev.definePlatformFunctions();
  U_map* object = f.app->scriptObjectMap();
  const U_val tree = f.app->menuSet()->menuTree();
  REQUIRE(tree.isArray());
  std::set<std::u16string> appCommandWords;
  for (int i = 0; i < Vey_appCommands::kNumKeywords; ++i) {
    std::u16string word = Vey_appCommands::keywordAt(i)->name_;
    appCommandWords.insert(word[0] == u':' ? word.substr(1) : word);
  }
  std::set<std::u16string> names;
  const std::vector<const Vey_editorCommand*> rows = Vey_editorCommands::all();
  REQUIRE_FALSE(rows.empty());
  for (const Vey_editorCommand* row : rows) {
    const std::u16string name = row->name;
    INFO(u8(row->name));
    // One row per name, found by its name and its keyword.
    CHECK(names.insert(name).second);
    CHECK(Vey_editorCommands::find(row->name) == row);
    CHECK(Vey_editorCommands::findKeyword(U::internSymbol((u":" + name).c_str())) == row);
    CHECK(Vey_editorCommands::findKeyword(U::internSymbol(row->name)) == nullptr);
    CHECK(appCommandWords.count(name) == 0);
    CHECK(row->kind >= Vey_tables::KindScript);
    CHECK(row->kind <= Vey_tables::kNumKinds);
    CHECK(row->run != nullptr);
    const Vey_editorMenuItem& menu = row->menu;
    if (!menu.id) {
      // A row without its own item is a built-in's: the registry answers
      // the interface of its name and the built-in is bound.
      CHECK(menu.before == nullptr);
      CHECK(f.app->queryInterface(U::internSymbol((name + u"Api").c_str()), object, f.app) != nullptr);
      CHECK(f.ev.globalEnv_->mapAtKey(U::internSymbol(row->name)) != nullptr);
      continue;
    }
    // A row with its own item: the menu bar holds it, calling
    // safeEditorCommand with the keyword and the refusal, and the item it
    // goes before is there; the first item of its id is this one.
    REQUIRE(menu.before);
    REQUIRE(menu.label);
    REQUIRE(menu.refusal);
    CHECK(std::u16string(menu.label).rfind(u"||", 0) == 0);
    U_array* item = Vey_sessionMenus::findMenuItemById(tree.getArrayZ(), U::internSymbol(menu.id));
    REQUIRE(item);
    CHECK(stringified(item->valAtIndex(4)) ==
          "[safeEditorCommand thisChoreographySession :" + u8(row->name) + " " + u8(menu.refusal) + "]");
    CHECK(u8(item->valAtIndex(0).getWcsPermissive()) == u8(menu.label));
    CHECK(Vey_sessionMenus::findMenuItemById(tree.getArrayZ(), U::internSymbol(menu.before)) != nullptr);
  }  // Every adapter that forwards finds its verb: a forwarding row, or an
  // editor table's.
  const std::vector<const char16_t*> forwarded = Vey_appRegistry::forwardedVerbs();
  CHECK(forwarded.size() > 20);
  for (const char16_t* verb : forwarded) {
    INFO(u8(verb));
    CHECK(Vey_editForwarding::isForwardingVerb(verb));
  }
}

TEST_CASE("Editor commands: the application command runs a row on the active show", "[session][app]") {
  appWindowsTest::AppFixture f(true);
  REQUIRE(f.app);
  f.ev.definePlatformFunctions();
  // No show: error.
  CHECK(answerOf(f.ev, u"[appCommand corvel_ :alignAtEarliest :latest]") == "error");
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f.app);
  K_rowStoreApi* script = storeOf(f.app, Vey_tables::KindScript);
  // Nothing selected: the command's own error.
  CHECK(answerOf(f.ev, u"[appCommand corvel_ :alignAtEarliest :latest]") == "error");
  // The options after the keyword reach the member: both events move to the
  // latest time, in one undo step.
  selectStoredRows(script, {0, 4});
  const int steps = script->numUndoSteps();
  CHECK(answerOf(f.ev, u"[appCommand corvel_ :alignAtEarliest :latest :eventTimes]") == "ok");
  int32_t t0 = 0, t4 = 0;
  storedRow(script, 0)->intAtKeyPermissive(U_val(S::actionTime.get()), &t0);
  storedRow(script, 4)->intAtKeyPermissive(U_val(S::actionTime.get()), &t4);
  CHECK(t0 == 3000);
  CHECK(t4 == 3000);
  CHECK(script->numUndoSteps() == steps + 1);
  // A value-answering member's value comes back as it is.
  CHECK(answerOf(f.ev, u"[appCommand corvel_ :formattedSelectionMetric :timeOperationDuration]") == "#[\"0.0\"]");
  // A plain symbol, or a keyword no table has, is no command.
  CHECK(answerOf(f.ev, u"[appCommand corvel_ 'alignAtEarliest]") == "error");
  CHECK(answerOf(f.ev, u"[appCommand corvel_ :noSuchEditorCommand]") == "error");
}
