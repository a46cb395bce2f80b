// addRacks on a show of shells and the generic effects' racks: the error,
// warning and removal texts, what is removed and added, and one undo step
// for the whole call.
#include <catch.hpp>

#include <string>

#include "app/edit/vey_add_commands.h"
#include "app/edit/vey_add_racks_command.h"
#include "collections/collections_fixture.h"
#include "edit_test_support.h"

using namespace editTest;
using Vey_tables::KindLayout;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

struct RacksFixture : collectionsTest::CollectionsFixture {
  RacksFixture() : host(app) {}
  RecordingHost host;
  U_val run(const char16_t* rest) {
    U_val a = args(rest);
    return Vey_addRacksCommand::addRacks(&host, a.getArrayZ());
  }
  // The generic effects' row of the part number.
  U_map* genericPart(const char* number) {
    U_array* rows = collectionsTest::rowsOf(generic()->editSession());
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      if (U_symbol* p = rows->mapAtIndexZ(i)->symbolAtKey(S::partNumber.get()); p && u8(p->name_) == number)
        return rows->mapAtIndexZ(i);
    FAIL("no generic part " << number);
    return nullptr;
  }
  // Shells of the part (three 3" ones unless told) at the position of the
  // index.
  void addShells(uint32_t position, const char* number = "G004", int32_t count = 3) {
    selectStoredRows(storeOf(app, KindPositions), {position});
    U_val rest = U_val::newArray({U_val(genericPart(number)), U_val(count)});
    REQUIRE(isOk(Vey_addCommands::addEvent(&host, rest.getArrayZ())));
  }
  int undoSteps() { return storeOf(app, KindScript)->numUndoSteps(); }
  // The text of a text answer; the readable form of any other.
  std::string answer(const char16_t* rest) {
    U_val v = run(rest);
    return v.getWcsPermissive() && !v.isSymbol() ? u8(v.getWcsPermissive()) : stringified(v);
  }
};

}  // namespace

TEST_CASE("Edit commands: addRacks reports, removes and adds as one undo step", "[app][edit]") {
  RacksFixture f;
  REQUIRE(f.newShow());
  Vey_app* app = f.app;
  addRows(app, KindPositions, u"[{[coordinates [0.0 0.0 0.0]]} {[coordinates [30.0 0.0 0.0]]}]", {u"P-1", u"P-2"});
  f.addShells(0);
  const uint32_t events = rowCount(app, KindScript);
  REQUIRE(events == 3);

  // Racks are there: no error, and every shell finds a tube.
  CHECK(f.run(u"[:getErrorMessage]").isUndefined());
  CHECK(f.run(u"[:getWarningMessage]").isUndefined());
  // None is selected in the effects window.
  CHECK(f.answer(u"[:usingSelected :getErrorMessage]") == "||No racks are selected in Effects window.");

  // Three racks no event uses, at the second position.
  selectStoredRows(storeOf(app, KindPositions), {1});
  U_val three = args(u"[3]");
  REQUIRE(isOk(Vey_addCommands::addRack(&f.host, three.getArrayZ())));
  const uint32_t racks = rowCount(app, KindLayout);
  REQUIRE(racks == 3);
  int steps = f.undoSteps();
  CHECK(f.answer(u"[:remove :getWarningMessage]") == "||Racks to be removed {{3}}.\nContinue?");
  CHECK(rowCount(app, KindLayout) == racks);
  CHECK(f.undoSteps() == steps);
  // Removed for real, one step.
  CHECK(isOk(f.run(u"[:remove]")));
  CHECK(rowCount(app, KindLayout) == 0);
  CHECK(f.undoSteps() == steps + 1);

  // The plain call adds the racks the shells need and brings the layout up.
  steps = f.undoSteps();
  f.host.log.clear();
  const std::string answer = f.answer(u"[]");
  const uint32_t added = rowCount(app, KindLayout);
  REQUIRE(added > 0);
  CHECK(answer == "||Total racks added: {{" + std::to_string(added) + "}}");
  CHECK(f.host.log == std::vector<std::string>{"activate layout layoutScriptParts"});
  CHECK(f.undoSteps() == steps + 1);
  // One undo takes every added rack away.
  REQUIRE(storeOf(app, KindScript)->undoOrRedo(false) == Ok);
  CHECK(rowCount(app, KindLayout) == 0);
}

TEST_CASE("Edit commands: addRacks without a collection to take racks from", "[app][edit]") {
  RacksFixture f;
  REQUIRE(f.newShow());
  // The per-show collection holds no racks.
  f.app->collections()->setActivePartsCollection(nullptr, 2);
  CHECK(f.answer(u"[:getErrorMessage]") == u8(Vey_addRacksCommand::kNoRacks));
  // No collection at all: error.
  f.app->collections()->setActivePartsCollection(nullptr, 1);
  CHECK(isError(f.run(u"[]")));
  CHECK(isError(f.run(u"[:removeAndAdd]")));
  U_val racks = U_val::newArray();
  CHECK(f.app->selection()->collectRackParts(racks.getArrayZ(), false) == 1);
  f.app->collections()->setActivePartsCollection(f.generic(), 1);
  CHECK(f.app->selection()->collectRackParts(racks.getArrayZ(), false) == Ok);
  CHECK(racks.getArrayZ()->length() >= 4);
}

TEST_CASE("Edit commands: addRacks tells of the devices no rack takes", "[app][edit]") {
  RacksFixture f;
  REQUIRE(f.newShow());
  Vey_app* app = f.app;
  addRows(app, KindPositions, u"[{[coordinates [0.0 0.0 0.0]]}]", {u"P-1"});
  f.addShells(0);
  // Two 12" shells: no generic rack takes them.
  f.addShells(0, "G026", 2);
  REQUIRE(rowCount(app, KindScript) == 5);
  const int steps = f.undoSteps();
  const std::string warning = f.answer(u"[:getWarningMessage]");
  CHECK(warning.rfind("||Because of the matching requirements, {{2}} devices will remain without racks.", 0) == 0);
  const std::string details = f.answer(u"[:getDetailsMessage]");
  CHECK_FALSE(details.empty());
  CHECK(details != "undefined");
  const std::string preflight = f.answer(u"[:getPreflightMessage]");
  CHECK(preflight.rfind("||Choosing from all racks in the Effects window, this operation will add:", 0) == 0);
  // Reports change nothing.
  CHECK(rowCount(app, KindLayout) == 0);
  CHECK(f.undoSteps() == steps);
  // The leftovers become the script's selection.
  CHECK(f.run(u"[:selectLeftovers]").isUndefined());
  U_array* rows = storeOf(app, KindScript)->rows();
  std::string leftovers;
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (K_rowStoreApi::isPlainRowSelected(rows->mapAtIndexZ(i)))
      leftovers += u8(rows->mapAtIndexZ(i)->symbolAtKey(S::partNumber.get())->name_) + " ";
  CHECK(leftovers == "G026 G026 ");
  // Racking the unracked events adds the rack of the 3" shells. Matching
  // gives the events no tubes, so no event refers to the new rack yet and
  // a removal counts it as unused.
  CHECK(f.answer(u"[:forUnrackedEvents]") == "||Total racks added: {{1}}");
  CHECK(rowCount(app, KindLayout) == 1);
  CHECK(f.answer(u"[:remove :getWarningMessage]") == "||Racks to be removed {{1}}.\nContinue?");
  // Limited to the selected positions: none while P-1 is not selected.
  storeOf(app, KindPositions)->unselectAllRows();
  CHECK(f.answer(u"[:remove :forSelectedPositions :getWarningMessage]") == "||Racks to be removed {{0}}.\nContinue?");
  selectStoredRows(storeOf(app, KindPositions), {0});
  CHECK(f.answer(u"[:remove :forSelectedPositions :getWarningMessage]") == "||Racks to be removed {{1}}.\nContinue?");
  CHECK(rowCount(app, KindLayout) == 1);
}
