// Undo and redo by table number: the show's one history whatever table its
// last step touched, an effects collection's own history, the numbers that
// name none, and the box selections left before a step.
#include <catch.hpp>

#include <string>

#include "app/props/vey_history_commands.h"
#include "app_windows_fixture.h"
#include "collections/collections_fixture.h"
#include "edit/edit_test_support.h"

using namespace editTest;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

struct HistoryFixture : appWindowsTest::AppFixture {
  HistoryFixture() : AppFixture(true) { ev.definePlatformFunctions(); }
  U_val run(const char16_t* verb, const char16_t* rest) {
    U_val out;
    std::u16string text = std::u16string(u"[") + verb + u" corvel_ " + rest + u"]";
    ev.evaluateText(&out, text.c_str());
    return out;
  }
};

// The history command called on the host, its answer.
U_val step(Vey_editHostApi* host, bool redo, const char16_t* rest) {
  U_val args = U::read(rest);
  REQUIRE(args.isArray());
  U_evaluator ev;
  if (redo) Vey_historyCommands::redo(host, &ev, args.getArrayZ());
  else Vey_historyCommands::undo(host, &ev, args.getArrayZ());
  U_val out;
  ev.getValue(&out);
  return out;
}

}  // namespace

TEST_CASE("History commands: the show's one history", "[app][props][history]") {
  HistoryFixture f;
  // Nothing to undo without a show or a collection.
  CHECK(isError(f.run(u"undo", u"")));
  CHECK(isError(f.run(u"redo", u"1")));
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f.app);
  REQUIRE(rowCount(f.app, KindScript) == 5);
  // Numbers that name no history change nothing.
  for (const char16_t* bad : {u"11", u"-1", u"\"1\""}) {
    INFO(u8(bad));
    CHECK(isError(f.run(u"undo", bad)));
  }
  CHECK(rowCount(f.app, KindScript) == 5);
  // The models number undoes the script's step: the tables share the history.
  CHECK(isOk(f.run(u"undo", u"4")));
  CHECK(rowCount(f.app, KindScript) == 0);
  CHECK(rowCount(f.app, KindPositions) == 3);
  CHECK(isOk(f.run(u"redo", u"10")));
  CHECK(rowCount(f.app, KindScript) == 5);
  // The box of another table is left before the step.
  K_table* positions = sessionOf(f.app, KindPositions)->table();
  positions->setBoxCell(1, 0, true);
  positions->setBoxActive(true);
  selectStoredRows(storeOf(f.app, KindScript), {1});
  CHECK(isOk(f.run(u"undo", u"")));
  CHECK_FALSE(positions->hasBox());
  CHECK(rowCount(f.app, KindScript) == 0);
  // 9 is the show's history while its own parts are active.
  f.app->collections()->setActivePartsCollection(nullptr, 2);
  CHECK(isOk(f.run(u"undo", u"9")));
  CHECK(rowCount(f.app, KindPositions) == 0);
  // An empty history answers error.
  CHECK(isError(f.run(u"undo", u"1")));
  CHECK(isOk(f.run(u"redo", u"3")));
  CHECK(rowCount(f.app, KindPositions) == 3);
}

TEST_CASE("History commands: an effects collection's own history", "[app][props][history]") {
  collectionsTest::CollectionsFixture f;
  RecordingHost host(f.app);
  const int32_t id = f.newFile(true);
  REQUIRE(f.app->activePartsCollectionId() == id);
  Vey_auxParts* file = f.byId(id);
  f.put(file, u"P-1", u"Red comet");
  REQUIRE(host.activePartsSession());
  REQUIRE(collectionsTest::rowsOf(host.activePartsSession())->length() == 1);
  // Without a show 0 is the collection's history; 1 needs a show.
  CHECK(isError(step(&host, false, u"[1]")));
  CHECK(Vey_historyCommands::historyKindOfTable(&host, 0) == Vey_historyCommands::kCollectionHistory);
  CHECK(isOk(step(&host, false, u"[0]")));
  CHECK(collectionsTest::rowsOf(host.activePartsSession())->length() == 0);
  CHECK(isOk(step(&host, true, u"[9]")));
  CHECK(collectionsTest::rowsOf(host.activePartsSession())->length() == 1);
  // With a show, 9 still takes the collection's history and 0 the show's.
  f.newShow();
  f.app->collections()->setActivePartsCollection(file, id);
  CHECK(Vey_historyCommands::historyKindOfTable(&host, 0) == Vey_historyCommands::kShowHistory);
  CHECK(Vey_historyCommands::historyKindOfTable(&host, 9) == Vey_historyCommands::kCollectionHistory);
  K_table* table = host.activePartsSession()->table();
  table->setBoxCell(1, 0, true);
  table->setBoxActive(true);
  CHECK(isOk(step(&host, false, u"[9]")));
  CHECK_FALSE(table->hasBox());
  CHECK(collectionsTest::rowsOf(host.activePartsSession())->length() == 0);
  // The show's own parts active: 9 is the show's history.
  f.app->collections()->setActivePartsCollection(nullptr, 2);
  CHECK(Vey_historyCommands::historyKindOfTable(&host, 9) == Vey_historyCommands::kShowHistory);
  CHECK(Vey_historyCommands::historyKindOfTable(&host, 11) == 0);
}
