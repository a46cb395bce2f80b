// The selection commands that do more than forward: select all by table
// number (10: the first table that represents rows), the click on a cell,
// the locations of a network inventory, and the tables an undo step
// unselects first.
#include <catch.hpp>

#include <string>

#include "app/collections/vey_effect_collection.h"
#include "app/edit/vey_edit_selection.h"
#include "app_windows_fixture.h"
#include "collections/collections_fixture.h"
#include "edit_test_support.h"
#include "k/api/k_capability_apis.h"

using namespace editTest;
using Vey_tables::KindModels;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

struct SelectFixture : appWindowsTest::AppFixture {
  SelectFixture() : AppFixture(true) { ev.definePlatformFunctions(); }
  U_val run(const char16_t* verb, const char16_t* rest) {
    U_val out;
    std::u16string text = std::u16string(u"[") + verb + u" corvel_ " + rest + u"]";
    ev.evaluateText(&out, text.c_str());
    return out;
  }
  std::string selected(int kind) { return selectedStoredRows(storeOf(app, kind)); }
};

}  // namespace

TEST_CASE("Edit commands: selectAll by table number", "[app][edit][selection]") {
  SelectFixture f;
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  // Without events, 10 selects the first table that represents rows: the
  // positions.
  addRows(f.app, KindPositions, u"[{[coordinates [0.0 0.0 0.0]]} {[coordinates [10.0 0.0 0.0]]}]", {u"A-1", u"A-2"});
  CHECK(isOk(f.run(u"selectAll", u"10")));
  CHECK(f.selected(KindPositions) == "0 1");
  addRows(f.app, KindScript, u"[{[actionTime 1000]} {[actionTime 2000]} {[actionTime 3000]}]",
          {u"A-1", u"A-1", u"A-2"});
  storeOf(f.app, KindPositions)->unselectAllRows();
  CHECK(isOk(f.run(u"selectAll", u"10")));
  CHECK(f.selected(KindScript) == "0 1 2");
  CHECK(f.selected(KindPositions).empty());
  // 1 with invert while everything is selected: nothing stays selected.
  CHECK(isOk(f.run(u"selectAll", u"1 :invertIfAllSelected")));
  CHECK(f.selected(KindScript).empty());
  // :sid with :singleSelected leaves the one row.
  selectStoredRows(storeOf(f.app, KindScript), {0, 1});
  const std::string sid = std::to_string(storedRowSid(storeOf(f.app, KindScript), 2));
  const std::u16string rest = u"1 :singleSelected :sid " + std::u16string(sid.begin(), sid.end());
  CHECK(isOk(f.run(u"selectAll", rest.c_str())));
  CHECK(f.selected(KindScript) == "2");
  // The models table takes the plain select-all, with its invert.
  addRows(f.app, KindModels, u"[{[modelName M1] [modelRef 1]} {[modelName M2] [modelRef 2]}]", {});
  CHECK(isOk(f.run(u"selectAll", u"4 :invertIfAllSelected")));
  CHECK(f.selected(KindModels) == "0 1");
  CHECK(isOk(f.run(u"selectAll", u"4 :invertIfAllSelected")));
  CHECK(f.selected(KindModels).empty());
  // Numbers that name no table, and 10 is no selectAll target of its own.
  CHECK(isError(f.run(u"selectAll", u"11")));
  CHECK(isError(f.run(u"selectAll", u"0")));
  // unselectAll takes the table holding the selection.
  storeOf(f.app, KindScript)->unselectAllRows();
  selectStoredRows(storeOf(f.app, KindPositions), {1});
  CHECK(isOk(f.run(u"unselectAll", u"10")));
  CHECK(f.selected(KindPositions).empty());
  CHECK(isError(f.run(u"unselectAll", u"10")));
  // A selected position clicked again keeps the others.
  selectStoredRows(storeOf(f.app, KindPositions), {0, 1});
  const std::string p = std::to_string(storedRowSid(storeOf(f.app, KindPositions), 1));
  CHECK(isOk(f.run(u"selectIfUnselected", (u":position " + std::u16string(p.begin(), p.end())).c_str())));
  CHECK(f.selected(KindPositions) == "0 1");
}

TEST_CASE("Edit commands: selectBoxOrRowIfUnselected", "[app][edit][selection]") {
  SelectFixture f;
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f.app);
  K_table* table = sessionOf(f.app, KindScript)->table();
  for (const char16_t* bad : {u"'script", u"'script :cell {[x 1]}", u"'script :cell 3", u"'nothing :cell {[x 1] [y 0]}",
                              u"'script :cell {[x 1] [y 99]}"}) {
    INFO(u8(bad));
    CHECK(isError(f.run(u"selectBoxOrRowIfUnselected", bad)));
  }
  // Column 0 selects the row alone.
  selectStoredRows(storeOf(f.app, KindScript), {0});
  CHECK(isOk(f.run(u"selectBoxOrRowIfUnselected", u"'script :cell {[x 0] [y 4]}")));
  CHECK(f.selected(KindScript) == "4");
  CHECK_FALSE(table->hasBox());
  // A selected row stays as it is.
  selectStoredRows(storeOf(f.app, KindScript), {1, 4});
  CHECK(isOk(f.run(u"selectBoxOrRowIfUnselected", u"'script :cell {[x 2] [y 4]}")));
  CHECK(f.selected(KindScript) == "1 4");
  // Another column starts a box there, the rows unselected; :rowOnly
  // selects the row instead.
  CHECK(isOk(f.run(u"selectBoxOrRowIfUnselected", u"'script :cell {[x 2] [y 2]}")));
  CHECK(f.selected(KindScript).empty());
  CHECK(table->hasBox());
  CHECK(table->isCellInBox(2, 2));
  CHECK(isOk(f.run(u"selectBoxOrRowIfUnselected", u"'script :rowOnly :cell {[x 2] [y 3]}")));
  CHECK(f.selected(KindScript) == "3");
  CHECK_FALSE(table->hasBox());
}

TEST_CASE("Edit commands: the locations of a network inventory", "[app][edit][selection]") {
  collectionsTest::CollectionsFixture f;
  const int32_t id = f.newInventory(true, true);
  auto* inventory = dynamic_cast<Vey_effectCollection*>(f.byId(id));
  REQUIRE(inventory);
  U_map* locations = inventory->selectedLocations();
  U_symbol* a = collectionsTest::sym(u"Warehouse");
  U_symbol* b = collectionsTest::sym(u"Truck");
  U_symbol* c = collectionsTest::sym(u"Shop");
  for (U_symbol* s : {a, b, c}) locations->setAtKey(U_val(s), U_val(true));
  RecordingHost host(f.app);
  auto state = [&] {
    std::string out;
    for (U_symbol* s : {a, b, c}) out += locations->valAtKey(U_val(s)).isTruthy() ? "1" : "0";
    return out;
  };
  // Without a modifier the location alone.
  CHECK(Vey_editSelection::selectLocation(&host, b) == Ok);
  CHECK(state() == "010");
  // With control held it toggles and keeps the others.
  host.modifiers = 2;
  CHECK(Vey_editSelection::selectLocation(&host, c) == Ok);
  CHECK(state() == "011");
  CHECK(Vey_editSelection::selectLocation(&host, b) == Ok);
  CHECK(state() == "001");
  host.modifiers = 0;
  CHECK(Vey_editSelection::selectLocation(&host, S::kw_all.get()) == Ok);
  CHECK(state() == "111");
  // The selection is kept as the per-user setting.
  U_val stored;
  REQUIRE(f.app->settings()->getPerUserSetting(S::selectedLocations.get(), &stored) == Ok);
  REQUIRE(stored.isMap());
  CHECK(stored.getMapZ()->valAtKey(U_val(b)).isTruthy());
  CHECK(host.log == std::vector<std::string>(4, "invalidateMenus"));
  // An inventory without both flags is none.
  inventory->setInventoryFlags(true, false);
  host.log.clear();
  CHECK(Vey_editSelection::selectLocation(&host, a) == Ok);
  CHECK(state() == "111");
  CHECK(host.log == std::vector<std::string>{"invalidateMenus"});
}

TEST_CASE("Edit commands: an undo unselects only the tables its step touches", "[app][edit][selection]") {
  SelectFixture f;
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f.app);
  // The last step changed the script; select in both tables.
  selectStoredRows(storeOf(f.app, KindPositions), {0});
  selectStoredRows(storeOf(f.app, KindScript), {1});
  CHECK(f.app->selection()->unselectTablesOfNextUndoStep(1, false) == Ok);
  CHECK(f.selected(KindScript).empty());
  CHECK(f.selected(KindPositions) == "0");
  // Adding a position is the last step now.
  addRows(f.app, KindPositions, u"[{[coordinates [40.0 0.0 0.0]]}]", {u"C-1"});
  selectStoredRows(storeOf(f.app, KindScript), {1, 2});
  selectStoredRows(storeOf(f.app, KindPositions), {1});
  CHECK(f.app->selection()->unselectTablesOfNextUndoStep(1, false) == Ok);
  CHECK(f.selected(KindPositions).empty());
  CHECK(f.selected(KindScript) == "1 2");
  // Without a parts collection kind 2 has nothing to act on.
  CHECK(f.app->selection()->unselectTablesOfNextUndoStep(2, false) == 1);
  CHECK(f.app->selection()->unselectTablesOfNextUndoStep(3, false) == 1);
}
