// Addressing a show of real sessions through the show's addressing face:
// the run reads the script, layout, positions and parts of the tables,
// writes its results into the script as one undo step, and one undo puts
// every row back.
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_addressing_run.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/session/vey_show_addressing.h"
#include "app/show/vey_table_templates.h"
#include "session/real_show_fixture.h"
#include "session/six_shells_rows.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindLayout;
using Vey_tables::KindParts;
using Vey_tables::KindPerShowSettings;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// Six shells at posa, straight up, and one rack of five tubes at posa and at
// posb; shells need no rack larger than their own size.
struct SixShells : RealShow {
  Vey_firingCatalogue catalogue;
  // The base class is built before the members, so show and app already exist when this
  // initialiser uses them.
  Vey_showAddressing addressing{show.get(), &app};
  SixShells() {
    for (const auto& [kind, rows] : SixShellsRows::tables()) add(kind, rows.c_str());
    // The setting is written through the session, and the first test reads it back through
    // perShowSetting. A failure here ends the test before any addressing is tried.
    REQUIRE(
        session(KindPerShowSettings)->setPerShowSettingRow(S::defaultModuleType.get(), U_val(S::fireone_fm.get())) ==
        Ok);
  }
};

}  // namespace

TEST_CASE("A real show's tables as the addressing sees them", "[session][addressing]") {
  SixShells f;
  Vey_showAddressing& a = f.addressing;
  CHECK(a.scriptRows()->length() == 6);
  CHECK(a.positionRows()->length() == 2);
  U_array* layout = nullptr;
  int layoutCount = -1;
  CHECK(a.layoutRowsAndChangeCount(&layout, &layoutCount) == Ok);
  CHECK(layout->length() == 2);
  REQUIRE(a.partsMap());
  CHECK(a.partsMap()->mapAtKey(U::internSymbol(u"r100")));
  CHECK(a.perShowSetting(S::defaultModuleType.get()).getSymbolZ() == S::fireone_fm.get());
  CHECK(a.perShowSetting(U::internSymbol(u"noSuchSetting")).isUndefined());

  SECTION("phrases split into their clauses") {
    Vey_addressing::PhraseClauses clauses;
    // The text before "//" is the filter and each named clause after it goes to its own field,
    // without the spaces around it. A clause that is not in the phrase, here pin, stays empty.
    CHECK(a.splitFilterBarPhrase(u"posa // sort( eventTime ) module( position angleComposite )", &clauses) == Ok);
    CHECK(u8(clauses.filter) == "posa");
    CHECK(u8(clauses.sort) == "eventTime");
    CHECK(u8(clauses.module) == "position angleComposite");
    CHECK(clauses.pin.empty());
    U_val keys, flags;
    CHECK(a.sortFromFilterPhrase(u"sort( eventTime )", &keys, &flags) == Ok);
    CHECK(keys.length() == 1);
  }
  SECTION("a filter that does not read passes every row") {
    // The unclosed brackets cannot be read as a filter, so all six shells come back instead of
    // none or an error.
    U_val all(false, a.newScriptRowsPassingFilter(u"(((("));
    CHECK(all.length() == 6);
  }
  SECTION("the script's change count moves with a write, which is one undo step") {
    U_array* rows = nullptr;
    int before = -1, after = -1;
    a.scriptRowsAndChangeCount(&rows, &before);
    int steps = a.numUndoSteps();
    U_val first = U_val::newArray({rows->valAtIndex(0)});
    // The properties go with the rows by index: one map for the one row given. The other five
    // shells keep an undefined pinAddress.
    U_val props = U::read(u"[{[pinAddress \"07\"]}]");
    CHECK(a.setScriptRowsProps(first.getArrayZ(), props.getArrayZ(), false) == Ok);
    a.scriptRowsAndChangeCount(&rows, &after);
    // Only a difference is asked for, not a step of one, since a single write may move the count
    // further.
    CHECK(after != before);
    CHECK(a.numUndoSteps() == steps + 1);
    CHECK(f.column(KindScript, "pinAddress") == "\"07\" undefined undefined undefined undefined undefined");
  }
}

TEST_CASE("Addressing a real show fills the racks' tubes and undoes in one step", "[session][addressing]") {
  SixShells f;
  std::string before = f.column(KindScript, "pinAddress");
  int steps = f.addressing.numUndoSteps();
  Vey_addressing::RunOptions options;
  // Nothing stands before "//", so the phrase filters no shells out.
  options.phrase = u" // pin( actionTime ) module( position angleComposite )";
  auto run = Vey_addressing::newAddressingRun(f.catalogue, &f.addressing, options);
  REQUIRE(run);
  // The run works in slices and answers 0 while there is more to do. Any other answer ends the
  // loop, so wroteResults has to tell whether it succeeded.
  while (run->run() == 0) {}
  REQUIRE(run->wroteResults());
  // The run's own writes must not count as a change of the show.
  CHECK_FALSE(run->showChanged());
  CHECK(f.column(KindScript, "pinAddress") == "#[\"01\"] #[\"02\"] #[\"03\"] #[\"04\"] #[\"05\"] #[\"06\"]");
  // The rack at posa has five tubes for six shells. The sixth still gets pin 06 but neither rack
  // nor tube, and the rack at posb is not used for it. Tubes count from 0, pins from 01.
  CHECK(f.column(KindScript, "rack") == "1000 1000 1000 1000 1000 undefined");
  CHECK(f.column(KindScript, "tube") == "0 1 2 3 4 undefined");
  CHECK(f.addressing.numUndoSteps() == steps + 1);
  CHECK(f.undo() == Ok);
  // Pins, racks and tubes were written as one step, so a single undo has to restore them all.
  CHECK(f.column(KindScript, "pinAddress") == before);
  CHECK(f.column(KindScript, "rack") == "undefined undefined undefined undefined undefined undefined");
}
