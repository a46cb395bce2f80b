// Clearing addresses and tube assignments of the script's events, and
// selecting the events that lack a tube.
#include <catch.hpp>

#include <string>

#include "app/show/vey_table_templates.h"
#include "session/real_show_fixture.h"

using Vey_tables::KindLayout;
using Vey_tables::KindScript;

namespace {

// The third event has a rack but no tube and no address, which makes it the half-assigned case in
// the tests below.
const char16_t* kAddressed =
    u"[{[actionTime 0] [universe u1] [section s1] [moduleType m] [railAddress \"1\"] [pinAddress \"2\"] [rack 1] [tube "
    u"1]}"
    u" {[actionTime 0] [universe u1] [section s1] [moduleType m] [railAddress \"1\"] [pinAddress \"3\"] [rack 2] [tube "
    u"2]}"
    u" {[actionTime 0] [rack 1]}]";

}  // namespace

TEST_CASE("Clearing tube assignments of the selected events only", "[session][tubes]") {
  RealShow f;
  f.add(KindScript, kAddressed);
  f.select(KindScript, {1});
  const int steps = f.undoSteps();
  // The third flag covers rack and tube, and the last one limits the clearing to selected rows.
  // With the first two false the pin addresses stay.
  REQUIRE(f.session(KindScript)->racks().clearAddressFieldsOfAllRows(false, false, true, true) == Ok);
  CHECK(f.column(KindScript, "rack") == "1 undefined 1");
  // The third tube was undefined from the start; its rack 1 in the line above shows that the row
  // was left alone.
  CHECK(f.column(KindScript, "tube") == "1 undefined undefined");
  CHECK(f.column(KindScript, "pinAddress") == "\"2\" \"3\" undefined");
  CHECK(f.selected(KindScript) == "1");
  CHECK(f.undoSteps() == steps + 1);
}

TEST_CASE("Clearing every address field of every event", "[session][tubes]") {
  RealShow f;
  f.add(KindScript, kAddressed);
  REQUIRE(f.session(KindScript)->racks().clearAddressFieldsOfAllRows(true, true, true, false) == Ok);
  for (const char* key : {"universe", "section", "moduleType", "rack", "tube"}) {
    INFO(key);
    CHECK(f.column(KindScript, key) == "undefined undefined undefined");
  }
  // Empty texts, not undefined.
  CHECK(f.column(KindScript, "railAddress") == "#[\"\"] #[\"\"] #[\"\"]");
  // The third event had no pin address, yet it gets an empty text as well. The undo below brings
  // back undefined for it, not the empty text.
  CHECK(f.column(KindScript, "pinAddress") == "#[\"\"] #[\"\"] #[\"\"]");
  REQUIRE(f.undo() == Ok);
  CHECK(f.column(KindScript, "pinAddress") == "\"2\" \"3\" undefined");
}

TEST_CASE("Clearing the tube assignments of given rows and of selected racks", "[session][tubes]") {
  RealShow f;
  f.add(KindScript, kAddressed);
  SECTION("given rows, which become selected") {
    U_val rows = U_val::newArray({U_val(storedRow(f.store(KindScript), 0))});
    REQUIRE(f.session(KindScript)->racks().clearTubeAssignmentsOfRows(rows.getArrayZ()) == Ok);
    // Only the given row loses its rack. The third event is on rack 1 too but keeps it, because
    // rows are matched here and not racks.
    CHECK(f.column(KindScript, "rack") == "undefined 2 1");
    CHECK(f.selected(KindScript) == "0");
  }
  SECTION("the events on the racks selected in the layout") {
    f.add(KindLayout, u"[{[rack 1]} {[rack 2]} {[rack 3]}]");
    // Indexes 0 and 2 are racks 1 and 3. Rack 1 holds the first and third events, rack 3 holds
    // none, and the event on the unselected rack 2 keeps its tube.
    f.select(KindLayout, {0, 2});
    REQUIRE(f.session(KindScript)->racks().clearTubeAssignmentsOfSelectedRacks() == Ok);
    CHECK(f.column(KindScript, "rack") == "undefined 2 undefined");
    CHECK(f.column(KindScript, "tube") == "undefined 2 undefined");
    CHECK(f.selected(KindScript).empty());
  }
}

TEST_CASE("Events without a rack or a tube join the selection", "[session][tubes]") {
  RealShow f;
  f.add(KindScript, kAddressed);
  // These become rows 3 and 4: one with a tube but no rack, and one with both.
  f.add(KindScript, u"[{[actionTime 0] [tube 5]} {[actionTime 0] [rack 4] [tube 5]}]");
  f.select(KindScript, {0});
  const int steps = f.undoSteps();
  REQUIRE(f.session(KindScript)->racks().selectEventsWithoutTubeAssignment() == Ok);
  // Row 0 has both but was selected before, so it stays. Row 2 lacks a tube and row 3 a rack,
  // while rows 1 and 4 lack nothing.
  CHECK(f.selected(KindScript) == "0 2 3");
  // Selecting alone adds no undo step.
  CHECK(f.undoSteps() == steps);
}
