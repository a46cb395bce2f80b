// The script session's selection operations over the show's represented
// events, on a show of real sessions: each leaves the undo history as it was
// and touches no other kind.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "session/session_test_support.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// An app double whose factory builds real sessions, so that the selection code under test runs
// against real tables and not against stubs.
struct RealSessionsApp : RecordingApp {
  // The static_casts on the results of editSessionOfTable in these tests rely on this override:
  // the sessions it makes are of the class Vey_editSession.
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    made.push_back(new Vey_editSession(params));
    return made.back();
  }
  std::vector<Vey_editSession*> made;  // owned by the show
};

// A show of real sessions whose script table holds the rows (unselected).
struct ShowWithEvents {
  // The show is built with this app's address, so the app is declared first and is destroyed after
  // the show.
  RealSessionsApp app;
  std::unique_ptr<Vey_show> show;
  Vey_editSession* script = nullptr;
  explicit ShowWithEvents(const char16_t* rows) {
    show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
    script = static_cast<Vey_editSession*>(show->tables().editSessionOfTable(S::script.get()));
    // Stops the test here when the show has no script session, before the next line uses the
    // pointer.
    REQUIRE(script);
    REQUIRE(script->addRows(U::read(rows).getArrayZ(), false) == Ok);
  }
  // Ends the show, and with it the sessions it owns, while the app is still whole. The script
  // pointer dangles from here on and must not be used.
  ~ShowWithEvents() { show.reset(); }
  K_rowStoreApi* store() { return script->table()->rowStore(); }
  U_map* row(uint32_t i) { return storedRow(store(), i); }
  // The tests name rows by their index in the store, while some selection operations take a sid.
  // This gives the sid of the row at an index.
  int32_t sid(uint32_t i) { return storedRowSid(store(), i); }
  void select(std::initializer_list<uint32_t> indexes) { selectStoredRows(store(), indexes); }
  std::string selected() { return selectedStoredRows(store()); }
  // The operation's result; the undo history keeps its length.
  template <class Op>
  int run(Op op) {
    // The count is taken just before the operation, so the steps that adding rows may have left do
    // not matter. The result goes back to the caller, which checks it separately, so one failure
    // does not hide the other.
    int undoSteps = store()->numUndoSteps();
    int result = op();
    CHECK(store()->numUndoSteps() == undoSteps);
    return result;
  }
};

// Rows 0 to 4 have whole times and no flags and are represented. Row 5 at 1500 is hidden by its
// flags and row 6 at 2000.5 has a fractional time. Both lie between 1000 and 3000, so an operation
// that looked at the time alone would wrongly take them.
const char16_t* kTimes =
    u"[{[actionTime 500]} {[actionTime 1000]} {[actionTime 2999]} {[actionTime 3000]} {[actionTime 4000]}"
    u" {[actionTime 1500] [addressFlags 2]} {[actionTime 2000.5]}]";

}  // namespace

TEST_CASE("Events in a time span join the selection", "[session][selection]") {
  ShowWithEvents f(kTimes);
  // Row 0 at 500 lies before the span. It is still selected afterwards, which shows that the
  // operation adds to the selection and does not replace it.
  f.select({0});
  // The start is included and the end is not: 1000 and 2999 join, while row 3 at exactly 3000
  // stays out.
  CHECK(f.run([&] { return f.script->selection().selectEventsInTimeRange(1000, 3000); }) == Ok);
  // A hidden event and one without a whole-millisecond time are not represented.
  CHECK(f.selected() == "0 1 2");
  // An end of -1 leaves the span open, so the events at 3000 and 4000 both join.
  CHECK(f.run([&] { return f.script->selection().selectEventsInTimeRange(3000, -1); }) == Ok);
  CHECK(f.selected() == "0 1 2 3 4");
}

TEST_CASE("Inverting and selecting all events leave unrepresented rows", "[session][selection]") {
  ShowWithEvents f(kTimes);
  // Row 5 is selected though it is not represented. Inverting turns row 0 off and rows 1 to 4 on,
  // and leaves row 5 selected and row 6 unselected.
  f.select({0, 5});
  CHECK(f.run([&] { return f.script->selection().invertSelectionOfEvents(); }) == Ok);
  CHECK(f.selected() == "1 2 3 4 5");
  // With true the call acts as a toggle. Row 0 is unselected at this point, so all five
  // represented events become selected.
  CHECK(f.run([&] { return f.script->selection().selectAllRepresentedEvents(true); }) == Ok);
  CHECK(f.selected() == "0 1 2 3 4 5");
  // Now the five are all selected, so the same call clears them. Row 5 keeps its state and is what
  // remains.
  CHECK(f.run([&] { return f.script->selection().selectAllRepresentedEvents(true); }) == Ok);
  CHECK(f.selected() == "5");
  // Selecting through the fixture replaces the earlier selection, which is why row 5 is absent
  // from the result below. Row 6 stays selected beside the five represented events.
  f.select({6});
  CHECK(f.run([&] { return f.script->selection().selectAllRepresentedEvents(false); }) == Ok);
  CHECK(f.selected() == "0 1 2 3 4 6");
}

TEST_CASE("Similar events match what the selected ones share, and the group", "[session][selection]") {
  // Row 3 is row 2 with another group, and row 4 is row 2 with another part. Row 5 is a copy of
  // row 0, and row 6 differs from row 0 in pan alone.
  ShowWithEvents f(
      u"[{[actionTime 1000] [partNumber S1] [pan 10] [tilt 5] [group [a]]}"
      u" {[actionTime 2000] [partNumber S1] [pan 20] [tilt 6] [group [a]]}"
      u" {[actionTime 3000] [partNumber S1] [pan 30] [tilt 7] [group [a]]}"
      u" {[actionTime 3000] [partNumber S1] [pan 30] [tilt 7] [group [b]]}"
      u" {[actionTime 3000] [partNumber S2] [pan 30] [tilt 7] [group [a]]}"
      u" {[actionTime 1000] [partNumber S1] [pan 10] [tilt 5] [group [a]]}"
      u" {[actionTime 1000] [partNumber S1] [pan 11] [tilt 5] [group [a]]}]");
  SECTION("two selected differing in time, pan and tilt: the part and group decide") {
    // Rows 0 and 1 disagree on time, pan and tilt, so these drop out of the comparison. They share
    // part S1 and group a, which rows 2, 5 and 6 have too. Row 3 fails on the group and row 4 on
    // the part.
    f.select({0, 1});
    CHECK(f.run([&] { return f.script->selection().selectSimilarEvents(); }) == Ok);
    CHECK(f.selected() == "0 1 2 5 6");
  }
  SECTION("one selected: every property must match") {
    // With one event selected nothing drops out, so the copy in row 5 matches and row 6 fails on
    // pan 11 against 10.
    f.select({0});
    CHECK(f.run([&] { return f.script->selection().selectSimilarEvents(); }) == Ok);
    CHECK(f.selected() == "0 5");
  }
  SECTION("nothing selected: nothing changes") {
    CHECK(f.run([&] { return f.script->selection().selectSimilarEvents(); }) == Ok);
    CHECK(f.selected().empty());
  }
}

TEST_CASE("A group's subtree becomes the selection", "[session][selection]") {
  ShowWithEvents f(
      u"[{[actionTime 1000] [group [a b]]} {[actionTime 2000] [group [a b c]]} {[actionTime 3000] [group [a c]]}"
      u" {[actionTime 4000] [group [a]]} {[actionTime 5000]} {[actionTime 6000] [group [b]]}]");
  // The phrase makes a the edit group. Subgroups are then counted from the step below a, so a b
  // and a b c both belong to b.
  REQUIRE(f.script->table()->setFilterPhrase(u"editgroup( a )") == Ok);
  // None of these rows lies under a b, and none is left afterwards: the subtree replaces the
  // selection and does not join it.
  f.select({2, 3, 5});
  CHECK(f.run([&] { return f.script->selection().selectGroupSubtree(f.sid(0)); }) == Ok);
  CHECK(f.selected() == "0 1");
  // No subgroup under the edit group: nothing changes.
  CHECK(f.run([&] { return f.script->selection().selectGroupSubtree(f.sid(3)); }) == 1);
  CHECK(f.selected() == "0 1");
}

TEST_CASE("The selection widens to the whole subgroups of its events", "[session][selection]") {
  SECTION("under an edit group: rows in the edit group itself keep their state, rows outside it are unselected") {
    ShowWithEvents f(
        u"[{[actionTime 1000] [group [a b]]} {[actionTime 2000] [group [a b c]]} {[actionTime 3000] [group [a c]]}"
        u" {[actionTime 4000] [group [a]]} {[actionTime 5000]} {[actionTime 6000] [group [b]]}"
        u" {[actionTime 7000] [group [a d]]}]");
    REQUIRE(f.script->table()->setFilterPhrase(u"editgroup( a )") == Ok);
    // Row 5's subgroup is b too: its group leaves the edit group at b.
    f.select({1, 3, 4, 5});
    // Row 1 brings in row 0 through subgroup b. Row 3 in a itself stays selected, and rows 4 and 5
    // are dropped as outside a. Rows 2 and 6 stay out, since no selected event is in c or d.
    CHECK(f.run([&] { return f.script->selection().selectGroupsOfSelectedEvents(); }) == Ok);
    CHECK(f.selected() == "0 1 3");
  }
  SECTION("without an edit group: rows without a group keep their state") {
    ShowWithEvents f(
        u"[{[actionTime 1000] [group [x]]} {[actionTime 2000] [group [x y]]} {[actionTime 3000] [group [z]]}"
        u" {[actionTime 4000]}]");
    f.select({1, 2, 3});
    // Takes row 2 out again, so rows 1 and 3 are left. Group z then has no selected event and must
    // stay unselected.
    f.script->table()->rowStore()->setSidSelected(f.sid(2), false);
    // Without an edit group the first step of the group is the subgroup. Row 1 in x y therefore
    // brings in row 0 in x, and row 3, which has no group, stays selected.
    CHECK(f.run([&] { return f.script->selection().selectGroupsOfSelectedEvents(); }) == Ok);
    CHECK(f.selected() == "0 1 3");
  }
  SECTION("a click on an unselected event selects its whole subgroup") {
    ShowWithEvents f(
        u"[{[actionTime 1000] [group [a b]]} {[actionTime 2000] [group [a b c]]} {[actionTime 3000] [group [a c]]}]");
    REQUIRE(f.script->table()->setFilterPhrase(u"editgroup( a )") == Ok);
    // Row 2 is in subgroup c. The click on row 0 drops it before widening, so the result holds the
    // rows of b and not those of c.
    f.select({2});
    CHECK(f.run([&] { return f.script->selection().selectSidIfUnselectedAndSelectGroups(f.sid(0)); }) == Ok);
    CHECK(f.selected() == "0 1");
    f.select({2});
    // The same operation with its arguments as an array, where the sid follows its keyword. Row 1
    // leads to the same subgroup b as row 0 did.
    U_val args = U_val::newArray({U_val(S::kw_sid.get()), U_val(f.sid(1))});
    CHECK(f.run([&] { return f.script->selection().selectIfUnselectedAndSelectGroups(args.getArrayZ()); }) == Ok);
    CHECK(f.selected() == "0 1");
    // A keyword with no sid after it, and further down a sid that no row has, both answer 1 and
    // leave the selection as it was.
    U_val noSid = U_val::newArray({U_val(S::kw_sid.get())});
    CHECK(f.script->selection().selectIfUnselectedAndSelectGroups(noSid.getArrayZ()) == 1);
    CHECK(f.script->selection().selectSidIfUnselectedAndSelectGroups(987654) == 1);
    CHECK(f.selected() == "0 1");
  }
}

TEST_CASE("Events down from the first selected one", "[session][selection]") {
  ShowWithEvents f(
      u"[{[actionTime 1000]} {[actionTime 2000]} {[actionTime 3000]} {[actionTime 4000]} {[actionTime 5000]}"
      u" {[actionTime 6000]}]");
  // With nothing selected there is no row to start from. That counts as success, and the selection
  // stays empty.
  CHECK(f.run([&] { return f.script->selection().selectEventsDown(); }) == Ok);
  CHECK(f.selected().empty());
  // The first selected row, 2, sets the start, and everything from there to the last row is
  // selected. That row 4 is selected too makes no difference.
  f.select({2, 4});
  CHECK(f.run([&] { return f.script->selection().selectEventsDown(); }) == Ok);
  CHECK(f.selected() == "2 3 4 5");
}

TEST_CASE("Missing chain members join the selection", "[session][selection]") {
  ShowWithEvents f(
      u"[{[actionTime 1000] [chainRef 1]} {[actionTime 2000] [chainRef 1]} {[actionTime 3000] [chainRef 2]}"
      u" {[actionTime 4000]} {[actionTime 5000] [chainRef 1]}]");
  CHECK(f.run([&] { return f.script->selection().selectMissingChainRows(); }) == Ok);
  CHECK(f.selected().empty());
  // Row 1 belongs to chain 1 and brings in rows 0 and 4. Row 3 has no chain, so it stays selected
  // and adds nothing, and row 2 in chain 2 is left alone.
  f.select({1, 3});
  CHECK(f.run([&] { return f.script->selection().selectMissingChainRows(); }) == Ok);
  CHECK(f.selected() == "0 1 3 4");
}

TEST_CASE("The script-only selections answer 1 on another kind", "[session][selection]") {
  ShowWithEvents f(u"[{[actionTime 1000]}]");
  auto* positions = static_cast<Vey_editSession*>(f.show->tables().editSessionOfTable(S::positions.get()));
  REQUIRE(positions);
  REQUIRE(positions->addRows(U::read(u"[{[position A]} {[position B]}]").getArrayZ(), false) == Ok);
  K_rowStoreApi* store = positions->table()->rowStore();
  // One of the two positions is selected, so an inversion or a select-all that did act on this
  // session would have something to change.
  store->selectRow(store->rows()->mapAtIndexZ(0));
  // Both counts are read after the selection above, so that its own change is not taken for one
  // made by the calls below.
  int changes = store->changeCount(), undoSteps = store->numUndoSteps();
  CHECK(positions->selection().selectEventsInTimeRange(0, -1) == 1);
  CHECK(positions->selection().invertSelectionOfEvents() == 1);
  CHECK(positions->selection().selectAllRepresentedEvents(false) == 1);
  CHECK(positions->selection().selectSimilarEvents() == 1);
  CHECK(positions->selection().selectGroupSubtree(1) == 1);
  CHECK(positions->selection().selectGroupsOfSelectedEvents() == 1);
  CHECK(positions->selection().selectEventsDown() == 1);
  CHECK(store->changeCount() == changes);
  CHECK(store->numUndoSteps() == undoSteps);
}

TEST_CASE("The events of a part join the selection", "[session][selection]") {
  ShowWithEvents f(
      u"[{[actionTime 1000] [partNumber S1]} {[actionTime 2000] [partNumber S2]} {[actionTime 3000] [partNumber S1]}"
      u" {[actionTime 4000] [partNumber S1] [addressFlags 2]}]");
  // Row 1 uses S2, so its place in the first result shows that passing false adds to the
  // selection.
  f.select({1});
  // Starts at a value that is no possible count, so the 2 checked below must have been written by
  // the call.
  int32_t count = -1;
  CHECK(f.run([&] { return f.script->selection().selectAllEventsUsingPart(U::internSymbol(u"S1"), &count, false); }) ==
        Ok);
  // The count covers the part's represented events, rows 0 and 2. It leaves out the hidden row 3,
  // which also uses S1, and row 1, which was selected before.
  CHECK(count == 2);
  CHECK(f.selected() == "0 1 2");
  // Passing true replaces the selection, so rows 0 and 2 go. Row 1 is counted although it was
  // already selected.
  CHECK(f.run([&] { return f.script->selection().selectAllEventsUsingPart(U::internSymbol(u"S2"), &count, true); }) ==
        Ok);
  CHECK(count == 1);
  CHECK(f.selected() == "1");
}

TEST_CASE("The positions session selects positions and the events at them", "[session][selection]") {
  ShowWithEvents f(
      u"[{[actionTime 1000] [position A]} {[actionTime 2000] [position B]} {[actionTime 3000] [position A]}"
      u" {[actionTime 4000]}]");
  auto* positions = static_cast<Vey_editSession*>(f.show->tables().editSessionOfTable(S::positions.get()));
  REQUIRE(positions);
  REQUIRE(positions->addRows(U::read(u"[{[position A]} {[position B]}]").getArrayZ(), false) == Ok);
  K_rowStoreApi* store = positions->table()->rowStore();
  // Catch runs the test case from its start for each section, so every section gets a fresh show,
  // and the checks after the last section run each time.
  int undoSteps = f.store()->numUndoSteps();
  SECTION("no selected position leaves the script table with nothing selected") {
    f.select({0, 1});
    CHECK(positions->selection().selectAllAtPosition() == Ok);
    CHECK(f.selected().empty());
  }
  SECTION("the events at the selected positions") {
    // Neither row is at position A, so both must go when the events at A, rows 0 and 2, become the
    // selection.
    f.select({1, 3});
    store->selectRow(store->rows()->mapAtIndexZ(0));
    CHECK(positions->selection().selectAllAtPosition() == Ok);
    CHECK(f.selected() == "0 2");
  }
  SECTION("all positions, then none when all were selected") {
    // One of two positions is selected, so the first call selects both. The second finds them all
    // selected and clears them.
    store->selectRow(store->rows()->mapAtIndexZ(0));
    CHECK(positions->selection().selectAllRepresentedPositions(true) == Ok);
    CHECK(store->numSelectedRows() == 2);
    CHECK(positions->selection().selectAllRepresentedPositions(true) == Ok);
    CHECK(store->numSelectedRows() == 0);
  }
  CHECK(f.store()->numUndoSteps() == undoSteps);
  // The refusal also works the other way: the script session answers 1 to the position operations,
  // and the positions session answers 1 to the one for parts.
  CHECK(f.script->selection().selectAllAtPosition() == 1);
  CHECK(f.script->selection().selectAllRepresentedPositions(false) == 1);
  int32_t count = 0;
  CHECK(positions->selection().selectAllEventsUsingPart(U::internSymbol(u"S1"), &count, true) == 1);
}

TEST_CASE("The models session selects the positions standing on its selected models", "[session][selection]") {
  ShowWithEvents f(u"[{[actionTime 1000] [position A]}]");
  auto* models = static_cast<Vey_editSession*>(f.show->tables().editSessionOfTable(S::models.get()));
  auto* positions = static_cast<Vey_editSession*>(f.show->tables().editSessionOfTable(S::positions.get()));
  REQUIRE(models);
  REQUIRE(positions);
  REQUIRE(models->addRows(U::read(u"[{[modelRef 1]} {[modelRef 2]} {[modelRef 0]}]").getArrayZ(), false) == Ok);
  // By row, the positions stand on model 1, model 2, model 1, no model and model 0.
  REQUIRE(positions->addRows(U::read(u"[{[position A] [modelRef 1]} {[position B] [modelRef 2]}"
                                     u" {[position C] [modelRef 1]} {[position D]} {[position E] [modelRef 0]}]")
                                 .getArrayZ(),
                             false) == Ok);
  K_rowStoreApi* modelStore = models->table()->rowStore();
  K_rowStoreApi* positionStore = positions->table()->rowStore();
  const int undoSteps = positionStore->numUndoSteps();
  SECTION("the positions of model 1, and no others, end up selected") {
    // Row 1 stands on model 2 and row 3 on none, so both have to be dropped when rows 0 and 2 are
    // selected.
    selectStoredRows(positionStore, {1, 3});
    selectStoredRows(modelStore, {0});
    CHECK(models->selection().selectAllAtModel() == Ok);
    CHECK(selectedStoredRows(positionStore) == "0 2");
  }
  SECTION("two models select the positions of both") {
    selectStoredRows(modelStore, {0, 1});
    CHECK(models->selection().selectAllAtModel() == Ok);
    CHECK(selectedStoredRows(positionStore) == "0 1 2");
  }
  SECTION("model 0 names no model: nothing at 0 is selected, and the positions are cleared") {
    // Position row 4 has modelRef 0 as the selected model does, yet it is not selected. Row 3,
    // selected beforehand, shows that the old selection is still cleared.
    selectStoredRows(positionStore, {3});
    selectStoredRows(modelStore, {2});
    CHECK(models->selection().selectAllAtModel() == Ok);
    CHECK(selectedStoredRows(positionStore).empty());
  }
  SECTION("no selected model clears the positions") {
    selectStoredRows(positionStore, {0, 4});
    CHECK(models->selection().selectAllAtModel() == Ok);
    CHECK(selectedStoredRows(positionStore).empty());
  }
  CHECK(positionStore->numUndoSteps() == undoSteps);
  // The operation belongs to the models session, so the positions session, whose rows it changes,
  // answers 1 just as the script session does.
  CHECK(positions->selection().selectAllAtModel() == 1);
  CHECK(f.script->selection().selectAllAtModel() == 1);
}
