// The edit commands that forward to one session operation: without a show
// every command answers error; each command reads its arguments into the
// values its row passes, whatever their order or repetition; the target
// finders; and a few calls on a real show.
#include <catch.hpp>

#include <string>

#include "app/edit/vey_add_commands.h"
#include "app/edit/vey_edit_forwarding.h"
#include "app/edit/vey_edit_targets.h"
#include "app_windows_fixture.h"
#include "collections/collections_fixture.h"
#include "edit_test_support.h"

using namespace editTest;
using Vey_editForwarding::Operation;
using Vey_tables::KindModels;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;
using Vey_tables::KindSongs;

namespace {

// The answer of a script line, the built-ins bound.
std::string answerOf(U_evaluator& ev, const std::u16string& text) {
  U_val out;
  ev.evaluateText(&out, text.c_str());
  return stringified(out);
}

}  // namespace

TEST_CASE("Edit commands: without an active show every one answers error and nothing is made", "[app][edit]") {
  appWindowsTest::AppFixture f(true);
  REQUIRE(f.app);
  f.ev.definePlatformFunctions();
  // clang-format off
  const char16_t* const calls[] = {
      u"[adjustTimes corvel_ :tenths]", u"[alignAtEarliest corvel_ :latest]", u"[reverseOrder corvel_]",
      u"[randomizeOrder corvel_ :grouping true]", u"[spreadOutEvenly corvel_ 2.0]", u"[stretchTotalDuration corvel_ 4.0]",
      u"[spreadOutBasedOnEffectDurations corvel_]", u"[alignNearlyEqualTimes corvel_ 0.1]",
      u"[spreadOutAccelerating corvel_]", u"[spreadOutWithEaseInOut corvel_]", u"[applyAngleOperation corvel_ :mirror]",
      u"[fanOut corvel_]", u"[makeIntoSequence corvel_]", u"[makeFlightsIntoFansFormFields corvel_]",
      u"[makeIntoFanFormFields corvel_ :wave]", u"[breakApartChain corvel_]", u"[combineAsChain corvel_]",
      u"[breakApartGroup corvel_ 1]", u"[editGroup corvel_ 1]", u"[removeModels corvel_]",
      u"[removePositions corvel_]", u"[removeSongs corvel_]", u"[renamePosition corvel_ \"Z\"]",
      u"[formattedSelectionMetric corvel_ :timeOperationDuration]",
      u"[addEvent corvel_ 2]", u"[addEvent corvel_ :chooseEffect]", u"[addRack corvel_ 1]", u"[addRacks corvel_]",
      u"[addRacks corvel_ :remove :getWarningMessage]", u"[addBlueprint corvel_ 1]",
      u"[addModelInstance corvel_ \"m.skp\" \"Model\"]", u"[addSongInstance corvel_ \"s.wav\" \"Song\"]",
      u"[selectAll corvel_ 10]", u"[unselectAll corvel_ 10]", u"[numRepresentedSelectedEvents corvel_]",
      u"[selectBoxOrRowIfUnselected corvel_ 'script :cell {[x 1] [y 0]}]", u"[selectIfUnselected corvel_ :position 1]",
  };
  // clang-format on
  for (const char16_t* call : calls) {
    INFO(u8(call));
    CHECK(answerOf(f.ev, call) == "error");
  }
  CHECK(f.app->shows()->numShows() == 0);
  CHECK(f.app->selection()->editSessionByNumber(1, true) == nullptr);
  // addPosition shows its message instead, and answers what the box answers.
  RecordingHost host(f.app);
  host.dialogAnswer = U_val(S::cancel.get());
  U_val rest = args(u"[2]");
  f.ev.setValue(U_val());
  Vey_addCommands::addPosition(&host, &f.ev, rest.getArrayZ());
  CHECK(host.log == std::vector<std::string>{"message ||Please create a show and try again."});
  U_val answer;
  f.ev.getValue(&answer);
  CHECK(stringified(answer) == "cancel");
}

TEST_CASE("Edit commands: each forwarding command passes its row's values", "[app][edit]") {
  struct Case {
    const char16_t* verb;
    const char16_t* rest;
    Operation operation;
    int kind, code;
  };
  // The commands of the timing, chains and choreography editors go to their
  // command tables instead (tests/app/session/test_vey_editor_commands.cpp).
  // clang-format off
  const Case cases[] = {
      {u"applyAngleOperation", u"[:invert :mirror]",          Operation::AngleOperation, KindScript, 1},
      {u"applyAngleOperation", u"[:straighten]",              Operation::AngleOperation, KindScript, 3},
      {u"applyAngleOperation", u"[:tilt5Clockwise]",          Operation::AngleOperation, KindScript, 7},
      {u"applyAngleOperation", u"[:tilt5CounterClockwise]",   Operation::AngleOperation, KindScript, 8},
      {u"applyAngleOperation", u"[]",                         Operation::AngleOperation, KindScript, 0},
      {u"removeModels",     u"[]",        Operation::DeleteSelected,   KindModels,    0},
      {u"removePositions",  u"[:detachChildren]", Operation::DeleteSelected, KindPositions, 0},
      {u"removeSongs",      u"[]",        Operation::DeleteSelected,   KindSongs,     0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.verb) << " " << u8(c.rest));
    U_val rest = args(c.rest);
    Vey_editForwarding::Call call;
    REQUIRE(Vey_editForwarding::readCall(c.verb, rest.getArrayZ(), &call) == Ok);
    CHECK(call.operation == c.operation);
    CHECK(call.kind == c.kind);
    CHECK(call.code == c.code);
    CHECK(call.args == rest.getArrayZ());
  }
  struct Other {
    const char16_t* verb;
    const char16_t* rest;
    bool onlyCakes, sideways, wave;
    int32_t groupId;
  };
  for (const Other& o : {Other{u"applyAngleOperation", u"[:rotateCakes180]", true, false, false, -1},
                         Other{u"makeIntoFanFormFields", u"[:wave :sideways]", false, true, true, -1},
                         Other{u"makeIntoFanFormFields", u"[]", false, false, false, -1},
                         Other{u"breakApartGroup", u"[7]", false, false, false, 7},
                         Other{u"breakApartGroup", u"[]", false, false, false, -1},
                         Other{u"editGroup", u"[\"7\"]", false, false, false, -1},
                         Other{u"editGroup", u"[12 :x]", false, false, false, 12}}) {
    INFO(u8(o.verb) << " " << u8(o.rest));
    U_val rest = args(o.rest);
    Vey_editForwarding::Call call;
    REQUIRE(Vey_editForwarding::readCall(o.verb, rest.getArrayZ(), &call) == Ok);
    CHECK(call.onlyCakes == o.onlyCakes);
    CHECK(call.sideways == o.sideways);
    CHECK(call.wave == o.wave);
    CHECK(call.groupId == o.groupId);
  }
  // The new name is required; an unknown verb has no row.
  Vey_editForwarding::Call call;
  U_val none = args(u"[]");
  CHECK(Vey_editForwarding::readCall(u"renamePosition", none.getArrayZ(), &call) == 1);
  U_val number = args(u"[3]");
  CHECK(Vey_editForwarding::readCall(u"renamePosition", number.getArrayZ(), &call) == 1);
  U_val name = args(u"[\"Z-1\"]");
  REQUIRE(Vey_editForwarding::readCall(u"renamePosition", name.getArrayZ(), &call) == Ok);
  CHECK(u8(call.text) == "Z-1");
  CHECK(call.kind == KindPositions);
  CHECK(Vey_editForwarding::readCall(u"copy", none.getArrayZ(), &call) == 1);
  CHECK_FALSE(Vey_editForwarding::isForwardingVerb(u"undo"));
  // A command of an editor's table forwards, with no call of its own to read.
  CHECK(Vey_editForwarding::isForwardingVerb(u"alignAtEarliest"));
  CHECK(Vey_editForwarding::readCall(u"alignAtEarliest", none.getArrayZ(), &call) == 1);
}

TEST_CASE("Edit commands: the target finders", "[app][edit]") {
  collectionsTest::CollectionsFixture f;
  REQUIRE(f.app);
  CHECK(f.app->selection()->editSessionByNumber(9, false) == collectionsTest::sessionOf(f.generic()));
  Vey_show* show = f.newShow();
  REQUIRE(show);
  Vey_app* app = f.app;
  for (int kind = 1; kind <= 8; ++kind)
    CHECK(app->selection()->editSessionByNumber(kind, false) == sessionOf(app, kind));
  CHECK(app->selection()->editSessionByNumber(0, true) == nullptr);
  CHECK(app->selection()->editSessionByNumber(11, true) == nullptr);
  // 9: the active collection's session, or the show's own parts while the
  // per-show collection is active.
  CHECK(app->selection()->editSessionByNumber(9, false) == collectionsTest::sessionOf(f.generic()));
  Vey_auxParts* generic = f.generic();
  app->collections()->setActivePartsCollection(nullptr, 2);
  CHECK(app->selection()->editSessionByNumber(9, false) == sessionOf(app, Vey_tables::KindParts));
  app->collections()->setActivePartsCollection(generic, 1);
  // 10: the first of script, songs, positions and models with a selection,
  // only where allowed.
  addShowRows(app);
  CHECK(app->selection()->editSessionWithSelection() == nullptr);
  selectStoredRows(storeOf(app, KindPositions), {1});
  CHECK(app->selection()->editSessionByNumber(10, false) == nullptr);
  CHECK(app->selection()->editSessionByNumber(10, true) == sessionOf(app, KindPositions));
  selectStoredRows(storeOf(app, KindScript), {0});
  CHECK(app->selection()->editSessionWithSelection() == sessionOf(app, KindScript));
  // By symbol: the show's tables only.
  CHECK(app->selection()->showEditSessionOfTable(S::layout.get()) == sessionOf(app, Vey_tables::KindLayout));
  CHECK(app->selection()->showEditSessionOfTable(S::parts.get()) == nullptr);
  CHECK(app->selection()->showEditSessionOfTable(S::design.get()) == nullptr);
  U_val tables = args(u"[models songs layout]");
  CHECK(app->selection()->editSessionOfFirstTableNamed(tables.getArrayZ()) == sessionOf(app, KindSongs));
  U_val noTable = args(u"[layout parts]");
  CHECK(app->selection()->editSessionOfFirstTableNamed(noTable.getArrayZ()) == nullptr);
  // The first table that represents rows: the script.
  CHECK(app->selection()->firstEditSessionWithRows() == sessionOf(app, KindScript));
}

TEST_CASE("Edit commands: forwarding on the active show", "[app][edit]") {
  appWindowsTest::AppFixture f(true);
  f.ev.definePlatformFunctions();
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f.app);
  K_rowStoreApi* positions = storeOf(f.app, KindPositions);
  const int steps = positions->numUndoSteps();
  // Renaming the selected position, one undo step.
  selectStoredRows(positions, {2});
  CHECK(answerOf(f.ev, u"[renamePosition corvel_ \"Z-9\"]") == "ok");
  CHECK(u8(storedRow(positions, 2)->symbolAtKey(S::position.get())->name_) == "Z-9");
  CHECK(positions->numUndoSteps() == steps + 1);
  CHECK(answerOf(f.ev, u"[renamePosition corvel_]") == "error");
  // Aligning the selected events at the latest time: both take 3000.
  K_rowStoreApi* script = storeOf(f.app, KindScript);
  selectStoredRows(script, {0, 4});
  CHECK(answerOf(f.ev, u"[alignAtEarliest corvel_ :latest :eventTimes]") == "ok");
  int32_t t0 = 0, t4 = 0;
  storedRow(script, 0)->intAtKeyPermissive(U_val(S::actionTime.get()), &t0);
  storedRow(script, 4)->intAtKeyPermissive(U_val(S::actionTime.get()), &t4);
  CHECK(t0 == 3000);
  CHECK(t4 == 3000);
  // The metric answers a text of seconds, and needs its keyword.
  U_val metric;
  f.ev.evaluateText(&metric, u"[formattedSelectionMetric corvel_ :timeOperationDuration]");
  CHECK(u8(metric.getWcsPermissive()) == "0.0");
  CHECK(answerOf(f.ev, u"[formattedSelectionMetric corvel_]") == "error");
  // Removing the selected positions detaches their events when asked.
  selectStoredRows(positions, {0});
  CHECK(answerOf(f.ev, u"[removePositions corvel_ :detachChildren]") == "ok");
  CHECK(rowCount(f.app, KindPositions) == 2);
  CHECK(rowCount(f.app, KindScript) == 5);
}
