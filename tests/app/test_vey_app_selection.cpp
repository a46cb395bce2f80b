// The application's selection commands on a show of real sessions, reached
// through the interfaces scripts call: each finds its table, forwards its
// options to the table's selection operation and answers ok, error or a
// count; none of them records an undo step.
#include <catch.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "session/session_test_support.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindModels;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

using Command = std::function<U_val(U_array*)>;

// Tests send commands in through the script interfaces and read the outcome straight from the row
// stores, so a check compares what a script asked for with what the table then holds.
struct SelectionFixture : appWindowsTest::AppFixture {
  SelectionFixture() : AppFixture(true) {}
  template <class Api>
  Api* a(const char16_t* name) {
    // The lookup is by name, and REQUIRE ends the test on null, so the command lambdas below can
    // call through the result without a check of their own.
    Api* found = api<Api>(name);
    REQUIRE(found);
    return found;
  }
  // The commands by name, as the interfaces answer them.
  U_val run(const std::string& verb, const char16_t* rest = u"[]") {
    // args holds the array that r points at, so it has to stay in scope until the command has
    // returned.
    U_val args = U::read(rest);
    REQUIRE(args.isArray());
    U_array* r = args.getArrayZ();
    // The list is rebuilt on each call, but an interface is looked up only when its own lambda
    // runs. A missing interface therefore fails just the tests that name its command.
    const std::vector<std::pair<std::string, Command>> commands = {
        {"selectSimilar",
         [&](U_array* x) { return a<K_selectSimilarApi>(u"selectSimilarApi")->selectSimilarForScript(x); }},
        {"selectAllAtPosition",
         [&](U_array* x) {
           return a<K_selectAllAtPositionApi>(u"selectAllAtPositionApi")->selectAllAtPositionForScript(x);
         }},
        {"selectAllAtModel",
         [&](U_array* x) { return a<K_selectAllAtModelApi>(u"selectAllAtModelApi")->selectAllAtModelForScript(x); }},
        {"invertSelectionOfEvents",
         [&](U_array* x) {
           return a<K_invertSelectionOfEventsApi>(u"invertSelectionOfEventsApi")->invertSelectionOfEventsForScript(x);
         }},
        {"selectGroupSubtreeNoFilter",
         [&](U_array* x) {
           return a<K_selectGroupSubtreeNoFilterApi>(u"selectGroupSubtreeNoFilterApi")
               ->selectGroupSubtreeNoFilterForScript(x);
         }},
        {"selectMissingChainRows",
         [&](U_array* x) {
           return a<K_selectMissingChainRowsApi>(u"selectMissingChainRowsApi")->selectMissingChainRowsForScript(x);
         }},
        {"unselectChainRows",
         [&](U_array* x) { return a<K_unselectChainRowsApi>(u"unselectChainRowsApi")->unselectChainRowsForScript(x); }},
        {"numSelectedFlights",
         [&](U_array* x) {
           return a<K_numSelectedFlightsApi>(u"numSelectedFlightsApi")->numSelectedFlightsForScript(x);
         }},
        {"numSelectedFlightsOrChains",
         [&](U_array* x) {
           return a<K_numSelectedFlightsOrChainsApi>(u"numSelectedFlightsOrChainsApi")
               ->numSelectedFlightsOrChainsForScript(x);
         }},
        {"numRepresentedSelectedEvents",
         [&](U_array* x) {
           return a<K_numRepresentedSelectedEventsApi>(u"numRepresentedSelectedEventsApi")
               ->numRepresentedSelectedEventsForScript(x);
         }},
        {"numRepresentedSelectedPositions",
         [&](U_array* x) {
           return a<K_numRepresentedSelectedPositionsApi>(u"numRepresentedSelectedPositionsApi")
               ->numRepresentedSelectedPositionsForScript(x);
         }},
        {"selectAllRepresentedEvents",
         [&](U_array* x) {
           return a<K_selectAllRepresentedEventsApi>(u"selectAllRepresentedEventsApi")
               ->selectAllRepresentedEventsForScript(x);
         }},
        {"selectAllRepresentedPositions",
         [&](U_array* x) {
           return a<K_selectAllRepresentedPositionsApi>(u"selectAllRepresentedPositionsApi")
               ->selectAllRepresentedPositionsForScript(x);
         }},
        {"selectIfUnselected",
         [&](U_array* x) {
           return a<K_selectIfUnselectedApi>(u"selectIfUnselectedApi")->selectIfUnselectedForScript(x);
         }},
        {"selectIfUnselectedAndSelectGroupsNoFilter",
         [&](U_array* x) {
           return a<K_selectIfUnselectedAndSelectGroupsNoFilterApi>(u"selectIfUnselectedAndSelectGroupsNoFilterApi")
               ->selectIfUnselectedAndSelectGroupsNoFilterForScript(x);
         }},
        {"selectAll", [&](U_array* x) { return a<K_selectAllApi>(u"selectAllApi")->selectAllForScript(x); }},
        {"unselectAll", [&](U_array* x) { return a<K_unselectAllApi>(u"unselectAllApi")->unselectAllForScript(x); }},
        {"tableOperation",
         [&](U_array* x) { return a<K_tableOperationApi>(u"tableOperationApi")->tableOperationForScript(x); }},
        {"convertBoxToRowSelection",
         [&](U_array* x) {
           return a<K_convertBoxToRowSelectionApi>(u"convertBoxToRowSelectionApi")
               ->convertBoxToRowSelectionForScript(x);
         }},
    };
    // Names are compared exactly and the first match answers at once. A misspelt verb falls
    // through to FAIL instead of passing as an error answer from the application.
    for (const auto& [name, command] : commands)
      if (name == verb) return command(r);
    FAIL("no command " << verb);
    // FAIL throws, so this return is there only to give the function a value on its last path.
    return U_val();
  }
  // Works only once a show is active, so a test has to call newShow before it adds, selects or
  // reads rows. The cast then narrows the table's session to the edit session, and either step
  // ends the test if it yields null.
  Vey_editSession* session(int kind) {
    Vey_show* show = app->activeShow();
    REQUIRE(show);
    auto* s = dynamic_cast<Vey_editSession*>(show->tables().session(kind));
    REQUIRE(s);
    return s;
  }
  // The store is fetched anew through the active show each time, so the helpers below don't depend
  // on a pointer kept from before a command ran.
  K_rowStoreApi* store(int kind) { return session(kind)->table()->rowStore(); }
  // The rows of the text, the i-th at the i-th position name (names such as
  // A-1 do not read as symbols).
  void add(int kind, const char16_t* rows, std::initializer_list<const char16_t*> positions) {
    U_val read = U::read(rows);
    REQUIRE(read.isArray());
    // i walks the rows in step with the names, so there must be at least as many rows as names. A
    // row past the last name is added without a position from here.
    uint32_t i = 0;
    for (const char16_t* name : positions)
      read.getArrayZ()->mapAtIndexZ(i++)->setAtKey(U_val(S::position.get()), U_val(U::internSymbol(name)));
    // A failed addition stops the test here, because the checks that follow refer to rows by index
    // and would otherwise report misleading selections.
    REQUIRE(session(kind)->addRows(read.getArrayZ(), false) == Ok);
  }
  // Rows are given by stored index, counted from 0, and selected() answers in the same terms:
  // indexes joined by spaces, or an empty string when nothing is selected.
  void select(int kind, std::initializer_list<uint32_t> indexes) { selectStoredRows(store(kind), indexes); }
  std::string selected(int kind) { return selectedStoredRows(store(kind)); }
  // The click commands take a row's sid while the expected selections are written as indexes, so
  // tests go through this to turn one into the other.
  int32_t sidAt(int kind, uint32_t i) { return storedRowSid(store(kind), i); }
  // The script table's store is asked, yet additions to the positions table count as well: the
  // select-all test expects two more steps after addShowRows, which adds once to each table.
  int undoSteps() { return store(KindScript)->numUndoSteps(); }
};

// The symbol test comes first because a command may also answer a count or undefined, and neither
// of those may pass as error or ok.
bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }
bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }

// Positions, B-1 and five events: two at A-1 at one time (a
// flight), a chain of two at A-2, one at B-1.
void addShowRows(SelectionFixture& f) {
  // These become position rows 0 (A-1), 1 (A-2) and 2 (B-1), the indexes that the expected strings
  // in the tests below refer to.
  f.add(KindPositions, u"[{[coordinates [0.0 0.0 0.0]]} {[coordinates [10.0 0.0 0.0]]} {[coordinates [20.0 0.0 0.0]]}]",
        {u"A-1", u"A-2", u"B-1"});
  // Events 0 and 1 share A-1 and time 1000. Events 2 and 3 are tied by chainRef 1 although their
  // times differ, 2000 and 2500. Event 4 stands alone at B-1.
  f.add(KindScript,
        u"[{[actionTime 1000]} {[actionTime 1000]} {[actionTime 2000] [chainRef 1]} {[actionTime 2500] [chainRef 1]}"
        u" {[actionTime 3000]}]",
        {u"A-1", u"A-1", u"A-2", u"A-2", u"B-1"});
  // Clearing both tables gives each test an empty selection to start from, whatever the additions
  // left selected.
  f.store(KindPositions)->unselectAllRows();
  f.store(KindScript)->unselectAllRows();
}

}  // namespace

TEST_CASE("Vey_app selection: every command answers error without an active show", "[app][selection]") {
  // No show is created in this test, and that is the condition under test.
  SelectionFixture f;
  REQUIRE(f.app);
  struct Case {
    const char* verb;
    const char16_t* rest;
  };
  // Several of these argument lists answer ok once a show with rows exists, for example
  // [:positions] for selectSimilar and [10] for selectAll, so there the error comes from the
  // absent show and not from the arguments.
  const Case cases[] = {
      {"selectSimilar", u"[:positions]"},
      {"selectSimilar", u"[script]"},
      {"selectAllAtPosition", u"[]"},
      {"selectAllAtModel", u"[]"},
      {"invertSelectionOfEvents", u"[]"},
      {"selectGroupSubtreeNoFilter", u"[1]"},
      {"selectMissingChainRows", u"[]"},
      {"unselectChainRows", u"[]"},
      {"numSelectedFlights", u"[]"},
      {"numSelectedFlightsOrChains", u"[]"},
      {"numRepresentedSelectedEvents", u"[]"},
      {"numRepresentedSelectedPositions", u"[]"},
      {"selectAllRepresentedEvents", u"[]"},
      {"selectAllRepresentedPositions", u"[]"},
      {"selectIfUnselected", u"[:position 1]"},
      {"selectIfUnselectedAndSelectGroupsNoFilter", u"[:event 1]"},
      {"convertBoxToRowSelection", u"[script]"},
      {"tableOperation", u"[script :sortByThisColumn :cell {[x 1] [y -1]}]"},
      {"selectAll", u"[1]"},
      {"selectAll", u"[10]"},
      {"selectAll", u"[:down]"},
      {"unselectAll", u"[1]"},
  };
  for (const Case& c : cases) {
    // All commands share one CHECK, so the verb is attached to tell which of them failed.
    INFO(c.verb);
    CHECK(isError(f.run(c.verb, c.rest)));
  }
}

TEST_CASE("Vey_app selection: positions, similar names and the click selection", "[app][selection]") {
  SelectionFixture f;
  // The new show has to be the active one, since session() reads activeShow() for everything that
  // follows.
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f);
  // Taken after the rows are added, because additions do record undo steps. The comparison at the
  // end then covers the selection commands alone.
  const int steps = f.undoSteps();
  f.select(KindPositions, {0});
  CHECK(isOk(f.run("selectSimilar", u"[:positions]")));
  // From A-1 alone the selection grows to A-2, whose name shares the letter A. B-1 at index 2
  // stays out.
  CHECK(f.selected(KindPositions) == "0 1");
  CHECK(f.run("numRepresentedSelectedPositions").getIntZ() == 2);
  // All, then none when all are selected and inverting is asked.
  CHECK(isOk(f.run("selectAllRepresentedPositions")));
  CHECK(f.selected(KindPositions) == "0 1 2");
  CHECK(isOk(f.run("selectAllRepresentedPositions", u"[:invertIfAllSelected]")));
  CHECK(f.selected(KindPositions).empty());
  // A click on a row of a multi-selection keeps it; :singleSelected leaves
  // the row alone.
  f.select(KindPositions, {0, 2});
  const std::string sid2 = std::to_string(f.sidAt(KindPositions, 2));
  // Widening char by char is enough because the sid's text holds ASCII digits. The closing bracket
  // is left off so that the second call can append its option to the same form.
  const std::u16string click = u"[:position " + std::u16string(sid2.begin(), sid2.end());
  CHECK(isOk(f.run("selectIfUnselected", (click + u"]").c_str())));
  // Row 2 already belongs to the selection, so the plain click changes nothing. With the option,
  // the next call drops row 0 and keeps row 2.
  CHECK(f.selected(KindPositions) == "0 2");
  CHECK(isOk(f.run("selectIfUnselected", (click + u" :singleSelected]").c_str())));
  CHECK(f.selected(KindPositions) == "2");
  struct Bad {
    const char* what;
    const char16_t* rest;
  };
  for (const Bad& b :
       {Bad{"no item", u"[]"}, Bad{"an item no table has", u"[:rack 1]"},
        Bad{"a sid that is not an integer", u"[:position \"1\"]"},
        Bad{"a table symbol in place of an item", u"[positions 1]"}, Bad{"a sid no row has", u"[:position 99999]"}}) {
    // The failing forms share one CHECK, so the description identifies the one that did not answer
    // error.
    INFO(b.what);
    CHECK(isError(f.run("selectIfUnselected", b.rest)));
  }
  // Similar events are asked of the script table only.
  CHECK(isError(f.run("selectSimilar", u"[positions]")));
  // The colon matters: the keyword :positions was accepted at the start of the test, while the
  // plain symbol is refused just above. An empty list, which says nothing about what to match, is
  // refused too.
  CHECK(isError(f.run("selectSimilar", u"[]")));
  CHECK(isError(f.run("convertBoxToRowSelection", u"[positions]")));  // no box
  CHECK(isError(f.run("convertBoxToRowSelection", u"[nothing]")));
  // The selection changed several times since steps was read, and the count must still be the
  // same.
  CHECK(f.undoSteps() == steps);
}

TEST_CASE("Vey_app selection: events at positions, flights, chains and counts", "[app][selection]") {
  SelectionFixture f;
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f);
  const int steps = f.undoSteps();
  // The events at the selected positions.
  f.select(KindPositions, {0});
  // The selected position is row 0, A-1, and events 0 and 1 are the ones placed there. The
  // selection is read from one table and made in the other.
  CHECK(isOk(f.run("selectAllAtPosition")));
  CHECK(f.selected(KindScript) == "0 1");
  CHECK(f.run("numRepresentedSelectedEvents").getIntZ() == 2);
  // Two events at one position and one time make a single flight, so this is 1 where the event
  // count above is 2.
  CHECK(f.run("numSelectedFlights").getIntZ() == 1);
  CHECK(f.run("numSelectedFlightsOrChains").getIntZ() == 1);
  // Inverting {0, 1} among five events leaves 2, 3 and 4.
  CHECK(isOk(f.run("invertSelectionOfEvents")));
  CHECK(f.selected(KindScript) == "2 3 4");
  // One chain row: the rest of its chain joins; then every chain row goes.
  f.select(KindScript, {2});
  // One member of a two-row chain counts as nothing. Once the command below has brought in row 3
  // the chain is complete and the same count answers 1.
  CHECK(f.run("numSelectedFlightsOrChains").getIntZ() == 0);
  CHECK(isOk(f.run("selectMissingChainRows")));
  CHECK(f.selected(KindScript) == "2 3");
  CHECK(f.run("numSelectedFlightsOrChains").getIntZ() == 1);
  CHECK(isOk(f.run("unselectChainRows")));
  // Rows 2 and 3 were the whole selection and both carry chainRef 1, so nothing remains after they
  // are dropped.
  CHECK(f.selected(KindScript).empty());
  // Similar events of the script table: the same position and time.
  f.select(KindScript, {0});
  CHECK(isOk(f.run("selectSimilar", u"[script]")));
  // Row 1 joins row 0 because both are at A-1 and time 1000. The other three events differ in
  // both.
  CHECK(f.selected(KindScript) == "0 1");
  // Down from the first selected event; all, and none when inverting.
  f.select(KindScript, {2});
  CHECK(isOk(f.run("selectAllRepresentedEvents", u"[:down]")));
  // Row 2 is the first selected event, so the range runs from it through the last row and takes in
  // B-1's event as well as the chain.
  CHECK(f.selected(KindScript) == "2 3 4");
  CHECK(isOk(f.run("selectAllRepresentedEvents")));
  CHECK(f.selected(KindScript) == "0 1 2 3 4");
  // This clears because the call before it left all five events selected, so the two calls have to
  // stay in this order.
  CHECK(isOk(f.run("selectAllRepresentedEvents", u"[:invertIfAllSelected]")));
  CHECK(f.selected(KindScript).empty());
  // A click on an event widened to its groups (none here: the event alone).
  const std::string sid4 = std::to_string(f.sidAt(KindScript, 4));
  const std::u16string rest = u"[:event " + std::u16string(sid4.begin(), sid4.end()) + u"]";
  CHECK(isOk(f.run("selectIfUnselectedAndSelectGroupsNoFilter", rest.c_str())));
  // The selection was empty before the click, so row 4 is added as the only one.
  CHECK(f.selected(KindScript) == "4");
  // The item keyword is present but no sid follows it, which is an error and not a click on
  // nothing.
  CHECK(isError(f.run("selectIfUnselectedAndSelectGroupsNoFilter", u"[:event]")));
  // No subgroup under the edit group: the subtree command fails.
  CHECK(isError(f.run("selectGroupSubtreeNoFilter", u"[]")));
  // The models table has no selected model: the positions selection clears.
  f.select(KindPositions, {1});
  CHECK(isOk(f.run("selectAllAtModel")));
  CHECK(f.selected(KindPositions).empty());
  CHECK(f.undoSteps() == steps);
}

TEST_CASE("Vey_app selection: select all by table number or symbol", "[app][selection]") {
  SelectionFixture f;
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  // Only positions: the table that represents rows is the positions table.
  f.add(KindPositions, u"[{[coordinates [0.0 0.0 0.0]]} {[coordinates [10.0 0.0 0.0]]}]", {u"A-1", u"A-2"});
  f.store(KindPositions)->unselectAllRows();
  // Read before addShowRows runs further down, which is why the final check expects this value
  // plus two.
  const int steps = f.undoSteps();
  CHECK(isOk(f.run("selectAll", u"[10]")));
  CHECK(f.selected(KindPositions) == "0 1");
  // 3 names the positions table directly. Both of its rows are selected by the call above, so the
  // option clears them.
  CHECK(isOk(f.run("selectAll", u"[3 :invertIfAllSelected]")));
  CHECK(f.selected(KindPositions).empty());
  addShowRows(f);
  // With events, 10 is the script table.
  CHECK(isOk(f.run("selectAll", u"[10]")));
  CHECK(f.selected(KindScript) == "0 1 2 3 4");
  // Only the script table was selected: the positions, cleared just before, must still be empty.
  CHECK(f.selected(KindPositions).empty());
  // 1 is the script table's own number. Its five events are all selected at this point, so the
  // option empties the selection.
  CHECK(isOk(f.run("selectAll", u"[1 :invertIfAllSelected]")));
  CHECK(f.selected(KindScript).empty());
  // The symbol script reaches the same table as the number 1 does.
  CHECK(isOk(f.run("selectAll", u"[script]")));
  CHECK(f.selected(KindScript) == "0 1 2 3 4");
  // With this option the select command clears the table instead.
  CHECK(isOk(f.run("selectAll", u"[script :unselectAll]")));
  CHECK(f.selected(KindScript).empty());
  // A click form: exactly the row of the sid.
  f.select(KindScript, {0, 1});
  const std::string sid3 = std::to_string(f.sidAt(KindScript, 3));
  // Row 3 lies outside the current selection {0, 1}, so :singleSelected has to remove both of
  // those and add row 3.
  const std::u16string click = u"[1 :sid " + std::u16string(sid3.begin(), sid3.end()) + u" :singleSelected]";
  CHECK(isOk(f.run("selectAll", click.c_str())));
  CHECK(f.selected(KindScript) == "3");
  // Down from the first selected event, whatever table is named.
  f.select(KindScript, {2});
  // The number 3 stands for positions, yet the range is taken in the script table, from event 2 to
  // the end.
  CHECK(isOk(f.run("selectAll", u"[3 :down]")));
  CHECK(f.selected(KindScript) == "2 3 4");
  // The plain select-all of the stored rows' table (the models table is empty).
  CHECK(isOk(f.run("selectAll", u"[4 :invertIfAllSelected]")));
  CHECK(isOk(f.run("selectAll", u"[3 :allOriginalsFromAssembled]")));
  // The two additions passed five position rows, with A-1 and A-2 in both of them, and the
  // expected selection is three rows, 0 to 2.
  CHECK(f.selected(KindPositions) == "0 1 2");
  // Only the positions are cleared. The script selection 2 3 4 from the :down call has to survive
  // this, because the [10] call below looks for it.
  CHECK(isOk(f.run("unselectAll", u"[3]")));
  CHECK(f.selected(KindPositions).empty());
  // 0 and 11 lie just outside the numbers used above, a number given as text is not taken as one,
  // and nothing is no table's symbol.
  for (const char16_t* bad : {u"[]", u"[0]", u"[11]", u"[\"1\"]", u"[nothing]"}) {
    INFO(u8(bad));
    CHECK(isError(f.run("selectAll", bad)));
  }
  // 10: the table holding the selection (the script's), then none.
  CHECK(isOk(f.run("unselectAll", u"[10]")));
  CHECK(f.selected(KindScript).empty());
  // The call above removed the last selection, so 10 no longer finds a table holding one and the
  // answer turns to error.
  CHECK(isError(f.run("unselectAll", u"[10]")));
  // selectAll accepted this symbol, whereas unselectAll answers error to it.
  CHECK(isError(f.run("unselectAll", u"[script]")));
  CHECK(f.undoSteps() == steps + 2);  // the two additions of rows alone
}

TEST_CASE("Vey_app table operations reach the table's session", "[app][selection]") {
  SelectionFixture f;
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f);
  // This pointer is used to the end of the test, which keeps the same show active throughout.
  Vey_editSession* script = f.session(KindScript);
  uint32_t position = 0, time = 0;
  // The cell's x is a column index, so both indexes are looked up by key and the test does not
  // depend on the order of the columns.
  REQUIRE(script->table()->columnIndexOfKey(S::position.get(), &position) == Ok);
  REQUIRE(script->table()->columnIndexOfKey(S::actionTime.get(), &time) == Ok);
  // The index is written as the single character '0' + x, so 3 gives [x 3]. That works for 0 to 9
  // only, which the two checks on position and time below guard.
  auto cell = [](uint32_t x) { return u" :cell {[x " + std::u16string(1, char16_t(u'0' + x)) + u"] [y -1]}"; };
  // Reads the sort back out of the table's phrase text, so the steps check what an operation left
  // in the phrase and not just its answer.
  auto sortKeys = [&] {
    U_val keys, reversals;
    REQUIRE(script->table()->phraseOps().sortFromFilterPhrase(script->tableEditor().tablePhraseText(), &keys,
                                                              &reversals) == Ok);
    std::string out;
    // When the phrase has no sort, keys is not an array, the loop is skipped and the result is the
    // empty string that the reset step expects.
    for (uint32_t i = 0; keys.isArray() && i < keys.getArrayZ()->length(); ++i) {
      // The reversals may be absent or shorter than the keys; a key without an entry there counts
      // as ascending.
      const bool down =
          reversals.isArray() && i < reversals.getArrayZ()->length() && reversals.getArrayZ()->valAtIndex(i).isTruthy();
      // Keys actionTime and position with only the first reversed come out as "-actionTime
      // position".
      out += std::string(out.empty() ? "" : " ") + (down ? "-" : "") +
             U_val(keys.getArrayZ()->symbolAtIndexZ(i)->name_).toStdString();
    }
    return out;
  };
  REQUIRE(position < 10);
  REQUIRE(time < 10);
  struct Step {
    const char* what;
    std::u16string rest;
    const char* sort;
  };
  // The steps run in order on one phrase, each building on the last: adding position keeps the
  // reversed actionTime. In the fourth step :resetSort is written first, yet the result is a sort
  // by position, so the winner is set by the command's own order and not by the order in the list.
  const Step steps[] = {
      {"sort by the cell's column", u"[script :sortByThisColumn" + cell(time) + u"]", "actionTime"},
      {"reverse it", u"[script :reverseThisColumnSort" + cell(time) + u"]", "-actionTime"},
      {"add a column to the sort", u"[script :addThisColumnToSort" + cell(position) + u"]", "-actionTime position"},
      {"the first keyword in order wins", u"[script :resetSort :sortByThisColumn" + cell(position) + u"]", "position"},
      {"reset the sort", u"[script :resetSort" + cell(position) + u"]", ""},
  };
  for (const Step& step : steps) {
    INFO(step.what);
    CHECK(isOk(f.run("tableOperation", step.rest.c_str())));
    CHECK(sortKeys() == step.sort);
  }
  // Catch runs the test from the top for each section, so both start with a new fixture and a sort
  // that has just been reset.
  SECTION("a column hidden by its number and shown again") {
    CHECK(isOk(f.run("tableOperation", (u"[script :hideColumn" + cell(position) + u"]").c_str())));
    auto shown = [&] {
      auto columns = script->columns().displayedColumns();
      return std::find(columns.begin(), columns.end(), position) != columns.end();
    };
    // The widths are fitted with the same arguments before each look at the displayed columns, so
    // the difference between the two looks comes from hiding and unhiding.
    script->columns().fitColumnWidths(1000, 10);
    CHECK_FALSE(shown());
    const std::string n = std::to_string(position);
    // Here the column is passed as a plain number with no cell, and the false after it asks for
    // the column to be shown again.
    const std::u16string unhide = u"[script :hideOrUnhideColumn " + std::u16string(n.begin(), n.end()) + u" false]";
    CHECK(isOk(f.run("tableOperation", unhide.c_str())));
    script->columns().fitColumnWidths(1000, 10);
    CHECK(shown());
  }
  SECTION("an unknown keyword answers ok and changes nothing; an unknown table answers error") {
    auto phrase = [&] {
      // The phrase text can be null, which is treated as empty so that the two readings can be
      // compared.
      return std::u16string(script->tableEditor().tablePhraseText() ? script->tableEditor().tablePhraseText() : u"");
    };
    const std::u16string before = phrase();
    CHECK(isOk(f.run("tableOperation", u"[script :sortSideways]")));
    CHECK(phrase() == before);
    // This has the same shape as a valid sort request except for the table's name, so the name is
    // what makes it fail.
    CHECK(isError(f.run("tableOperation", u"[nowhere :sortByThisColumn :cell {[x 1] [y -1]}]")));
    CHECK(isError(f.run("tableOperation", u"[]")));
  }
}
