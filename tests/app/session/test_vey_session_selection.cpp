// The selection operations of the edit session on its own table: each runs in
// one change scope (counted by the table) and leaves the undo history as it
// was.
#include <catch.hpp>

#include <memory>
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "session/session_test_support.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// Counts the outermost change scopes: each is one notification of the view.
class CountingTable : public K_table {
 public:
  int scopes = 0;
  void enterChangeScope(K_tableChangeScope* scope) override {
    if (depth_++ == 0) ++scopes;
    K_table::enterChangeScope(scope);
  }
  void leaveChangeScope(K_tableChangeScope* scope) override {
    K_table::leaveChangeScope(scope);
    --depth_;
  }

 private:
  int depth_ = 0;
};

// A session of the kind with the rows, all unselected.
struct Fixture {
  RecordingApp app;
  U_val dataMap = U_val::newMap();
  CountingTable* table = new CountingTable;
  std::unique_ptr<Vey_editSession> session;

  Fixture(int kind, const U_val& rows) {
    Vey_editSessionParams p = sessionParamsOfKind(&app, dataMap.getMapZ(), kind);
    session = std::make_unique<Vey_editSession>(p, table);
    REQUIRE(session->addRows(rows.getArrayZ(), false) == Ok);
  }
  K_rowStoreApi* store() { return table->rowStore(); }
  U_map* row(uint32_t i) { return storedRow(store(), i); }
  int32_t sid(uint32_t i) { return storedRowSid(store(), i); }
  void select(std::initializer_list<uint32_t> indexes) { selectStoredRows(store(), indexes); }
  std::string selected() { return selectedStoredRows(store()); }
};

// Runs the operation and checks that it notified the view at most once and
// recorded no undo step.
template <class Op>
int run(Fixture& f, Op op) {
  int undoSteps = f.store()->numUndoSteps();
  f.table->scopes = 0;
  int result = op();
  CHECK(f.table->scopes <= 1);
  CHECK(f.store()->numUndoSteps() == undoSteps);
  return result;
}

U_val fiveEvents() {
  return U::read(
      u"[{[actionTime 1000]} {[actionTime 2000]} {[actionTime 3000]} {[actionTime 4000]} {[actionTime 5000]}]");
}

U_val clickArgs(int32_t sid, bool single) {
  U_val args = U_val::newArray();
  if (single) args.getArrayZ()->push(U_val(S::kw_singleSelected.get()));
  args.getArrayZ()->push(U_val(S::kw_sid.get()));
  args.getArrayZ()->push(U_val(sid));
  return args;
}

}  // namespace

TEST_CASE("A click selects the row unless it is part of the selection", "[session][selection]") {
  Fixture f(KindScript, fiveEvents());
  SECTION("a row of a multi-selection keeps the multi-selection") {
    f.select({1, 2});
    CHECK(run(f, [&] { return f.session->selection().selectIfUnselected(clickArgs(f.sid(2), false).getArrayZ()); }) ==
          Ok);
    CHECK(f.selected() == "1 2");
    CHECK(f.table->scopes == 1);
  }
  SECTION("an unselected row becomes the only selected row") {
    f.select({1, 2});
    CHECK(run(f, [&] { return f.session->selection().selectIfUnselected(clickArgs(f.sid(4), false).getArrayZ()); }) ==
          Ok);
    CHECK(f.selected() == "4");
    CHECK(f.table->scopes == 1);
  }
  SECTION("with a box around the sid, every row of the box") {
    f.select({4});
    f.table->setBoxCell(0, 1, true);
    f.table->setBoxCursorCell(0, 3);
    f.table->setBoxActive(true);
    CHECK(run(f, [&] { return f.session->selection().selectIfUnselected(clickArgs(f.sid(2), false).getArrayZ()); }) ==
          Ok);
    CHECK(f.selected() == "1 2 3");
    CHECK_FALSE(f.table->hasBox());
  }
  SECTION("a box not holding the sid is left for the row alone") {
    f.table->setBoxCell(0, 0, true);
    f.table->setBoxCursorCell(0, 1);
    f.table->setBoxActive(true);
    CHECK(run(f, [&] { return f.session->selection().selectIfUnselected(clickArgs(f.sid(3), false).getArrayZ()); }) ==
          Ok);
    CHECK(f.selected() == "3");
  }
  SECTION("a sid no row has answers 1, after the single selection cleared it") {
    f.select({1, 2});
    CHECK(run(f, [&] { return f.session->selection().selectIfUnselected(clickArgs(9999, false).getArrayZ()); }) == 1);
    CHECK(f.selected() == "1 2");
    CHECK(run(f, [&] { return f.session->selection().selectIfUnselected(clickArgs(9999, true).getArrayZ()); }) == 1);
    CHECK(f.selected().empty());
  }
  SECTION("no sid in the arguments answers 1") {
    U_val args = U::read(u"[:sid]");
    CHECK(run(f, [&] { return f.session->selection().selectIfUnselected(args.getArrayZ()); }) == 1);
    CHECK(f.session->selection().selectIfUnselected(nullptr) == 1);
  }
}

TEST_CASE("Select all, and its inversion when all are selected", "[session][selection]") {
  Fixture f(KindScript, fiveEvents());
  SECTION("all visible selected: unselected") {
    f.select({0, 1, 2, 3, 4});
    CHECK(run(f, [&] { return f.session->selection().selectAll(true); }) == Ok);
    CHECK(f.selected().empty());
    CHECK(f.table->scopes == 1);
  }
  SECTION("one unselected: all selected") {
    f.select({0, 1, 3, 4});
    CHECK(run(f, [&] { return f.session->selection().selectAll(true); }) == Ok);
    CHECK(f.selected() == "0 1 2 3 4");
  }
  SECTION("without the inversion all stay selected") {
    f.select({0, 1, 2, 3, 4});
    CHECK(run(f, [&] { return f.session->selection().selectAll(false); }) == Ok);
    CHECK(f.selected() == "0 1 2 3 4");
  }
}

TEST_CASE("Select all leaves the rows the filter hides", "[session][selection]") {
  Fixture f(KindScript, U::read(u"[{[actionTime 1000] [partNumber redPeony]}"
                                u" {[actionTime 2000] [partNumber goldWillow]}"
                                u" {[actionTime 3000] [partNumber redComet]}]"));
  REQUIRE(f.table->setFilterPhrase(u"red") == Ok);
  REQUIRE(f.session->assembledRows()->length() == 2);
  SECTION("the hidden row stays selected when the shown ones are unselected") {
    f.select({0, 1, 2});
    CHECK(run(f, [&] { return f.session->selection().selectAll(true); }) == Ok);
    CHECK(f.selected() == "1");
  }
  SECTION("the hidden row stays unselected when the shown ones are selected") {
    CHECK(run(f, [&] { return f.session->selection().selectAll(true); }) == Ok);
    CHECK(f.selected() == "0 2");
  }
}

TEST_CASE("Box selection becomes row selection", "[session][selection]") {
  Fixture f(KindScript, fiveEvents());
  CHECK(f.session->selection().convertBoxToRowSelection() == 1);
  f.select({0});
  f.table->setBoxCell(0, 2, true);
  f.table->setBoxCursorCell(0, 3);
  f.table->setBoxActive(true);
  CHECK(run(f, [&] { return f.session->selection().convertBoxToRowSelection(); }) == Ok);
  CHECK(f.selected() == "2 3");
  CHECK_FALSE(f.table->hasBox());
  f.table->setBoxActive(true);
  CHECK(run(f, [&] { return f.session->selection().endBoxSelection(); }) == Ok);
  CHECK_FALSE(f.table->hasBox());
}

TEST_CASE("Flight and chain counts of the selection", "[session][selection]") {
  Fixture f(KindScript,
            U::read(u"[{[actionTime 1000] [position A] [chainRef 1]} {[actionTime 2000] [position A] [chainRef 1]}"
                    u" {[actionTime 3000] [position B]} {[actionTime 3000] [position B]}"
                    u" {[actionTime 3000] [position B]} {[actionTime 1000] [position A]}]"));
  struct Case {
    std::initializer_list<uint32_t> rows;
    int flightsOrChains, flights, flightsChainsBroken;
  };
  const Case cases[] = {
      {{0, 1, 2, 3, 4}, 2, 2, 1}, {{0}, 0, 0, 0},    {{}, 0, 0, 0},
      {{0, 1, 5}, 1, 1, 1},       {{2, 3}, 1, 1, 1}, {{0, 5}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    f.select(c.rows);
    INFO("selected " << f.selected());
    int32_t n = -1;
    CHECK(run(f, [&] { return f.session->selection().numSelectedFlightsOrChains(&n); }) == Ok);
    CHECK(n == c.flightsOrChains);
    CHECK(run(f, [&] { return f.session->selection().numSelectedFlights(&n, false); }) == Ok);
    CHECK(n == c.flights);
    CHECK(run(f, [&] { return f.session->selection().numSelectedFlights(&n, true); }) == Ok);
    CHECK(n == c.flightsChainsBroken);
    CHECK(f.session->selection().numRepresentedSelectedRows() == int32_t(c.rows.size()));
  }
}

TEST_CASE("Chain rows leave the selection", "[session][selection]") {
  Fixture f(KindScript,
            U::read(u"[{[actionTime 1000] [chainRef 0]} {[actionTime 2000]} {[actionTime 3000] [chainRef 4]}]"));
  f.select({0, 1, 2});
  CHECK(run(f, [&] { return f.session->selection().unselectChainRows(); }) == Ok);
  CHECK(f.selected() == "1");
  CHECK(f.table->scopes == 1);
}

TEST_CASE("Events without a tube become the selection", "[session][selection]") {
  Fixture f(KindScript, U::read(u"[{[actionTime 1000] [tube 3]} {[actionTime 2000]} {[actionTime 3000] [tube \"x\"]}"
                                u" {[actionTime 4000] [tube 7]}]"));
  f.select({0, 3});
  CHECK(run(f, [&] { return f.session->selection().selectEventsMissingTubeAssignments(); }) == Ok);
  CHECK(f.selected() == "1 2");
  CHECK(f.table->scopes == 1);
}

TEST_CASE("Positions whose names share a stem", "[session][selection]") {
  const char16_t* names[] = {u"Front-1", u"Front-2", u"Front 10", u"Fronts-1", u"Front.3", u"1Front", u"12"};
  U_val rows = U_val::newArray();
  for (const char16_t* name : names)
    rows.getArrayZ()->push(U_val::newMap(S::position.get(), U_val(U::internSymbol(name))));
  Fixture f(KindPositions, rows);
  REQUIRE(f.store()->rows()->length() == 7);
  auto rowNamed = [&](const char16_t* name) {
    U_array* stored = f.store()->rows();
    for (uint32_t i = 0; i < stored->length(); ++i)
      if (stored->mapAtIndexZ(i)->valAtKey(S::position.get()) == U_val(U::internSymbol(name)))
        return stored->mapAtIndexZ(i);
    FAIL("no row " << u8(name));
    return static_cast<U_map*>(nullptr);
  };
  // The names of the selected rows, in the order above.
  auto selectedNames = [&] {
    std::string out;
    for (const char16_t* name : names) {
      if (K_rowStoreApi::isPlainRowSelected(rowNamed(name))) out += (out.empty() ? "" : ",") + u8(name);
    }
    return out;
  };
  struct Case {
    const char16_t* selected;
    const char* expected;
  };
  const Case cases[] = {
      {u"Front-1", "Front-1,Front-2,Front 10,Front.3"},
      {u"Fronts-1", "Fronts-1"},
      {u"1Front", "1Front"},
      {u"12", "12"},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    f.store()->unselectAllRows();
    if (c.selected) f.store()->selectRow(rowNamed(c.selected));
    INFO("selected " << selectedNames());
    CHECK(run(f, [&] { return f.session->selection().selectSimilarPositions(); }) == Ok);
    CHECK(selectedNames() == c.expected);
  }
}

TEST_CASE("The first selected and the boxed row, and the selected part numbers", "[session][selection]") {
  Fixture f(KindScript, U::read(u"[{[actionTime 1000] [partNumber S1]} {[actionTime 2000]}"
                                u" {[actionTime 3000] [partNumber S2]} {[actionTime 4000] [partNumber S1]}]"));
  U_map* row = nullptr;
  CHECK(f.session->selection().firstSelectedPlainRow(&row) == 1);
  CHECK(f.session->selection().firstSelectedRow() == nullptr);
  CHECK(f.session->selection().boxedRow(&row) == 1);
  f.select({2, 3, 1});
  CHECK(f.session->selection().firstSelectedPlainRow(&row) == Ok);
  CHECK(row == f.row(1));
  CHECK(f.session->selection().firstSelectedRow() == f.row(1));
  U_map* parts = f.session->selection().selectedPartNumbers();
  CHECK(parts->length() == 2);
  CHECK(parts->containsKey(U_val(U::internSymbol(u"S1"))));
  CHECK(parts->containsKey(U_val(U::internSymbol(u"S2"))));
  U_map::release(parts);
  f.table->setBoxCell(0, 2, true);
  f.table->setBoxActive(true);
  CHECK(f.session->selection().boxedRow(&row) == Ok);
  CHECK(row == f.row(2));
  CHECK(Vey_sessionSelection::rowLacksPartNumber(f.row(1)));
  CHECK_FALSE(Vey_sessionSelection::rowLacksPartNumber(f.row(0)));
  CHECK(Vey_sessionSelection::rowLacksPartNumber(U::read(u"{[partNumber \"S1\"]}").getMapZ()));
  CHECK(Vey_sessionSelection::rowLacksPartNumber(nullptr));
}

TEST_CASE("The first selected row is scrolled into view, centred", "[session][selection]") {
  std::string rows = "[";
  for (int i = 0; i < 40; ++i) rows += "{[actionTime " + std::to_string(1000 * (i + 1)) + "]} ";
  Fixture f(KindScript, U::read(U_string::fromUtf8String(rows + "]").c_str()));
  f.table->setNumVisibleRows(11);
  CHECK(f.session->selection().scrollToFirstSelectedRow() == 1);
  CHECK(f.table->scrollPosY() == 0);
  f.select({30, 35});
  CHECK(run(f, [&] { return f.session->selection().scrollToFirstSelectedRow(); }) == Ok);
  const int32_t top = f.table->scrollPosY();
  CHECK(top > 0);
  CHECK(top <= 30);
  // Row 30 stands in the middle of the rows shown, not at an edge.
  CHECK(30 - top >= 3);
  CHECK(top + 10 - 30 >= 3);
}
