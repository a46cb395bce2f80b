// Deleting, cutting, duplicating and pasting on a show of real sessions:
// what refers to a deleted or copied row follows it, each operation is one
// undo step, and duplication leaves the system clipboard alone.
#include <catch.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "app/show/vey_table_templates.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindLayout;
using Vey_tables::KindModels;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// The callers keep the array in a local while they use getArrayZ, which hands out a pointer and
// not a value. An empty list gives an empty array, the form for an operation without options.
U_val args(std::initializer_list<U_val> values) { return U_val::newArray(values); }
U_val keyword(const char* name) { return U_val(U::internSymbolFromChars(name)); }

// Two models, a position on each and an event at each position.
struct ModelsShow : RealShow {
  // Row order matters, since the tests select by index: row 0 of each table belongs to the chain
  // model 1, position A, event at 0, and row 1 to model 2, position B, event at 100. A fresh show
  // therefore reads "models 1 2 | positions A B on 1 2 | events at A B".
  ModelsShow() {
    add(KindModels, u"[{[modelRef 1]} {[modelRef 2]}]");
    add(KindPositions, u"[{[position A] [modelRef 1]} {[position B] [modelRef 2]}]");
    add(KindScript, u"[{[position A] [actionTime 0]} {[position B] [actionTime 100]}]");
  }
  std::string state() {
    return "models " + column(KindModels, "modelRef") + " | positions " + column(KindPositions, "position") + " on " +
           column(KindPositions, "modelRef") + " | events at " + column(KindScript, "position");
  }
  // As state, in an order undo keeps.
  std::string sortedState() {
    // A row that undo restores can come back at the end of its table, as the rack test shows with
    // "2 1", so states before and after an undo are compared in this form.
    return "models " + sortedColumn(KindModels, "modelRef") + " | positions " +
           sortedColumn(KindPositions, "position") + " on " + sortedColumn(KindPositions, "modelRef") +
           " | events at " + sortedColumn(KindScript, "position");
  }
};

std::string clipboardText(K_platformApi* platform) {
  char16_t* text = platform->newClipboardWcs();
  std::string out = text ? u8(text) : "<none>";
  delete[] text;
  return out;
}

}  // namespace

TEST_CASE("Deleting a model deals with its positions by the children mode", "[session][clipboard]") {
  struct Case {
    const char* mode;
    const char* after;
  };
  // Model 1 is deleted in each case. Without a mode the deletion runs down two levels, to position
  // A and then to the event at A. Detaching keeps A but clears its modelRef, and ignoring leaves A
  // with the reference 1 although that model is gone.
  const Case cases[] = {
      {"", "models 2 | positions B on 2 | events at B"},
      {":detachChildren", "models 2 | positions A B on undefined 2 | events at A B"},
      {":ignoreChildren", "models 2 | positions A B on 1 2 | events at A B"},
  };
  for (const Case& c : cases) {
    INFO(c.mode);
    ModelsShow f;
    const std::string before = f.sortedState();
    f.select(KindModels, {0});
    // Counted after the selection, so the difference measured below belongs to the deletion alone.
    const int steps = f.undoSteps();
    U_val a = c.mode[0] ? args({keyword(c.mode)}) : args({});
    REQUIRE(f.session(KindModels)->clipboard().deleteSelected(a.getArrayZ()) == Ok);
    CHECK(f.state() == c.after);
    // Up to three tables change, yet they share one step; otherwise a single undo could not bring
    // back the model together with its positions and events.
    CHECK(f.undoSteps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(f.sortedState() == before);
  }
}

TEST_CASE("A cascaded delete removes the child rows even where the user left a box", "[session][clipboard]") {
  ModelsShow f;
  f.select(KindModels, {0});
  K_table* events = f.session(KindScript)->table();
  K_table* positions = f.session(KindPositions)->table();
  // The box spans columns 0 to 1 and rows 0 to 1, so it also covers the rows of B. The cascade
  // must go by the references and remove whole rows of A, neither clearing the boxed cells nor
  // taking B along.
  events->interfaces().setBoxForScript(0, 0, 1, 1);
  positions->interfaces().setBoxForScript(0, 0, 1, 1);
  REQUIRE(positions->hasBox());
  U_val none = args({});
  REQUIRE(f.session(KindModels)->clipboard().deleteSelected(none.getArrayZ()) == Ok);
  CHECK(f.state() == "models 2 | positions B on 2 | events at B");
}

TEST_CASE("Deleting a position deletes its events the script's filter hides", "[session][clipboard]") {
  RealShow f;
  f.add(KindPositions, u"[{[position A]} {[position B]}]");
  f.add(KindScript, u"[{[position A] [partNumber X]} {[position A] [partNumber Y]} {[position B] [partNumber Y]}]");
  // The filter leaves one of three events visible. The second event at A is hidden and must still
  // go with its position, while the event at B is hidden too and must stay.
  REQUIRE(f.session(KindScript)->table()->setFilterPhrase(u"partNumber=X") == Ok);
  REQUIRE(f.session(KindScript)->assembledRows()->length() == 1);
  f.select(KindPositions, {0});
  U_val none = args({});
  REQUIRE(f.session(KindPositions)->clipboard().deleteSelected(none.getArrayZ()) == Ok);
  CHECK(f.column(KindPositions, "position") == "B");
  CHECK(f.column(KindScript, "position") == "B");
}

TEST_CASE("Deleting or cutting a position detaches its events", "[session][clipboard]") {
  SECTION("delete with :detachChildren") {
    ModelsShow f;
    f.select(KindPositions, {0});
    U_val a = args({keyword(":detachChildren")});
    REQUIRE(f.session(KindPositions)->clipboard().deleteSelected(a.getArrayZ()) == Ok);
    CHECK(f.state() == "models 1 2 | positions B on 2 | events at undefined B");
  }
  SECTION("cut") {
    ModelsShow f;
    f.select(KindPositions, {0});
    // Unlike deleting, cutting takes no mode: it detaches the events without being asked, again
    // within one undo step.
    const int steps = f.undoSteps();
    REQUIRE(f.session(KindPositions)->clipboard().cutPositions() == Ok);
    CHECK(f.column(KindScript, "position") == "undefined B");
    CHECK(f.undoSteps() == steps + 1);
    // The script's session holds no positions, so the call answers 1 instead of Ok.
    CHECK(f.session(KindScript)->clipboard().cutPositions() == 1);
  }
  SECTION("cutting a model detaches its positions") {
    ModelsShow f;
    f.select(KindModels, {1});
    REQUIRE(f.session(KindModels)->clipboard().cutModels() == Ok);
    CHECK(f.column(KindPositions, "modelRef") == "1 undefined");
  }
}

TEST_CASE("Deleting a rack clears the tube assignments that used it", "[session][clipboard]") {
  RealShow f;
  f.add(KindLayout, u"[{[rack 1]} {[rack 2]}]");
  // Both events are at time 0 and differ in rack and tube. Deleting rack 1 keeps the first event
  // but clears its tube 3 along with the rack, since the tube was assigned in that rack.
  f.add(KindScript, u"[{[actionTime 0] [rack 1] [tube 3]} {[actionTime 0] [rack 2] [tube 4]}]");
  f.select(KindLayout, {0});
  const int steps = f.undoSteps();
  U_val none = args({});
  REQUIRE(f.session(KindLayout)->clipboard().deleteSelected(none.getArrayZ()) == Ok);
  CHECK(f.column(KindLayout, "rack") == "2");
  CHECK(f.column(KindScript, "rack") == "undefined 2");
  CHECK(f.column(KindScript, "tube") == "undefined 4");
  CHECK(f.undoSteps() == steps + 1);
  REQUIRE(f.undo() == Ok);
  // The restored rack row is appended, hence "2 1". The script rows were changed in place and not
  // removed, so they keep their order.
  CHECK(f.column(KindLayout, "rack") == "2 1");
  CHECK(f.column(KindScript, "rack") == "1 2");
  CHECK(f.column(KindScript, "tube") == "3 4");
}

TEST_CASE("Duplicating a position duplicates its events", "[session][clipboard]") {
  RealShow f;
  K_platformApi* platform = f.app.platform();
  // A known text is put on the clipboard first, so that the comparison after the duplication shows
  // whether the operation went through the system clipboard.
  platform->setClipboardText(u"the user's text");
  f.add(KindPositions, u"position\tcoordinates\tsize\nA-1\t0 0 0\t3");
  f.add(KindScript, u"position\tactionTime\nA-1\t0\nA-1\t0.5");
  f.select(KindPositions, {0});
  const int steps = f.undoSteps();
  U_val none = args({});
  REQUIRE(f.session(KindPositions)->clipboard().duplicateSelected(none.getArrayZ()) == Ok);
  CHECK(f.column(KindPositions, "position") == "A-1 A-1(01)");
  // The copy has no angle here, so its shift of 5 runs straight along z, from 0.0 to -5.0.
  CHECK(f.column(KindPositions, "coordinates") == "[0.0 0.0 0.0] [0.0 0.0 -5.0]");
  // The script table keeps its rows sorted by time: two events at each.
  CHECK(f.tableColumn(KindScript, "position") == "A-1 A-1(01) A-1 A-1(01)");
  // Times in pasted text are seconds and stored times are milliseconds, so 0.5 becomes 500. Each
  // of the two events is copied at its own time.
  CHECK(f.tableColumn(KindScript, "actionTime") == "0 0 500 500");
  CHECK(f.selected(KindPositions) == "0 1");
  CHECK(f.undoSteps() == steps + 1);
  CHECK(clipboardText(platform) == "the user's text");
  REQUIRE(f.undo() == Ok);
  CHECK(f.count(KindPositions) == 1);
  CHECK(f.count(KindScript) == 2);
}

TEST_CASE("A duplicated position moves along its own third axis", "[session][clipboard]") {
  RealShow f;
  f.add(KindPositions, u"position\tcoordinates\tsize\tangle\nB\t1 0 0\t3\t90 0 0");
  f.select(KindPositions, {0});
  U_val none = args({});
  REQUIRE(f.session(KindPositions)->clipboard().duplicateSelected(none.getArrayZ()) == Ok);
  // Row 1, read next, exists only if the copy was really added.
  REQUIRE(f.count(KindPositions) == 2);
  U_val copy = storedRow(f.store(KindPositions), 1)->valAtKey(S::coordinates.get());
  REQUIRE(copy.isArray());
  double x = 0, y = 0, z = 0;
  REQUIRE(copy.getArrayZ()->valAtIndex(0).doublePermissive(&x) == Ok);
  REQUIRE(copy.getArrayZ()->valAtIndex(1).doublePermissive(&y) == Ok);
  REQUIRE(copy.getArrayZ()->valAtIndex(2).doublePermissive(&z) == Ok);
  // Turned a quarter about the vertical: 5 m sideways, none along z.
  CHECK(std::fabs(std::fabs(x - 1) - 5) < 1e-6);
  CHECK(std::fabs(y) < 1e-6);
  CHECK(std::fabs(z) < 1e-6);
}

TEST_CASE("Duplicating a model duplicates its positions and their events", "[session][clipboard]") {
  RealShow f;
  f.add(KindModels, u"[{[modelRef 1]}]");
  f.add(KindPositions, u"[{[position P] [modelRef 1] [coordinates [1.0 2.0 3.0]]}]");
  f.add(KindScript, u"[{[position P] [actionTime 0]}]");
  f.select(KindModels, {0});
  U_val a = args({keyword(":leaveOnlyTheCopiesSelected")});
  REQUIRE(f.session(KindModels)->clipboard().duplicateSelected(a.getArrayZ()) == Ok);
  CHECK(f.column(KindModels, "modelRef") == "1 2");
  CHECK(f.selected(KindModels) == "1");
  CHECK(f.column(KindPositions, "position") == "P P(01)");
  // The copied position refers to the copied model 2 and not to the original 1. It also keeps its
  // coordinates, unlike a position duplicated by itself, which is moved by 5.
  CHECK(f.column(KindPositions, "modelRef") == "1 2");
  CHECK(f.column(KindPositions, "coordinates") == "[1.0 2.0 3.0] [1.0 2.0 3.0]");
  CHECK(f.column(KindScript, "position") == "P P(01)");
}

TEST_CASE("Duplicated events are selected with or without their originals", "[session][clipboard]") {
  for (bool leaveOnly : {true, false}) {
    INFO(leaveOnly);
    RealShow f;
    f.add(KindScript, u"[{[actionTime 0] [chainRef 4]} {[actionTime 100]}]");
    f.select(KindScript, {0});
    U_val a = leaveOnly ? args({keyword(":leaveOnlyTheCopiesSelected")}) : args({});
    REQUIRE(f.session(KindScript)->clipboard().duplicateSelected(a.getArrayZ()) == Ok);
    CHECK(f.count(KindScript) == 3);
    // The copy is appended as row 2. Without the keyword the original, row 0, stays selected
    // beside it.
    CHECK(f.selected(KindScript) == (leaveOnly ? "2" : "0 2"));
    // The copy is a chain of its own.
    CHECK(f.column(KindScript, "chainRef") == "4 undefined 1");
  }
}

TEST_CASE("Pasting rows, into a box or as rows", "[session][clipboard]") {
  RealShow f;
  Vey_editSession* script = f.session(KindScript);
  f.add(KindScript, u"[{[actionTime 1000]}]");
  int32_t column = 0;
  // Boxes are given in assembled column positions, not keys, so the key is translated before a box
  // can be set on it.
  REQUIRE(script->table()->assembledPosOfColumnKey(S::actionTime.get(), &column) == Ok);
  SECTION("a text with column names on a one-cell box goes in as a row") {
    script->table()->interfaces().setBoxForScript(column, 0, column, 0);
    REQUIRE(script->clipboard().pasteText(u"actionTime\tpartNumber\n5.000\tX\n", true, 0, 0, true, false, false) == Ok);
    CHECK(f.column(KindScript, "actionTime") == "1000 5000");
  }
  SECTION("a text without names fills the boxed cells") {
    script->table()->interfaces().setBoxForScript(column, 0, column, 0);
    // Without column names the value replaces the boxed 1000, and no row is added. With names, as
    // in the section before, the same box does not confine the paste and a second row appears.
    REQUIRE(script->clipboard().pasteText(u"7.000\n", true, 0, 0, true, false, false) == Ok);
    CHECK(f.column(KindScript, "actionTime") == "7000");
  }
  SECTION("a paste that adds nothing answers 1") {
    CHECK(script->clipboard().pasteText(u"nothing\tnone\n1\t2\n", true, 0, 0, true, false, false) == 1);
    CHECK(f.count(KindScript) == 1);
  }
  SECTION("the earliest time of pasted events and the empty event at a time") {
    uint32_t earliest = 0;
    REQUIRE(script->clipboard().earliestEventTimeOfText(u"actionTime\n3.000\n2.000\n", 3, &earliest) == Ok);
    CHECK(earliest == 2000);
    CHECK(f.session(KindPositions)->clipboard().earliestEventTimeOfText(u"actionTime\n3.000\n", 3, &earliest) == 1);
    f.select(KindScript, {0});
    U_map* found = nullptr;
    // The selected row has a time and nothing else, which makes it an empty event. The result
    // points at the stored row itself, not at a copy, and the time must match exactly: 999 finds
    // nothing.
    REQUIRE(script->clipboard().selectedEmptyEventAtTime(&found, 1000, false) == Ok);
    CHECK(found == storedRow(f.store(KindScript), 0));
    CHECK(script->clipboard().selectedEmptyEventAtTime(&found, 999, false) == 1);
  }
}

TEST_CASE("Only the rows of keys the show lacks are kept for a whole-show paste", "[session][clipboard]") {
  RealShow f;
  U_val known = U_val::newMap();
  // The map serves as a set: its keys are the known names as symbols.
  known.getMapZ()->setAtKey(U::internSymbol(u"A"), U_val(true));
  U_val out;
  REQUIRE(f.session(KindPositions)
              ->clipboard()
              .newTextOfRowsWithUnknownKeys(&out, u"position\tsize\nA\t1\nB\t2\n", S::position.get(),
                                            known.getMapZ()) == Ok);
  CHECK(u8(out.getWcsPermissive()) == "position\tsize\nB\t2\n");
  CHECK(f.session(KindPositions)
            ->clipboard()
            .newTextOfRowsWithUnknownKeys(&out, u"position\nA\n", S::position.get(), known.getMapZ()) == 1);
  CHECK(f.session(KindPositions)
            ->clipboard()
            .newTextOfRowsWithUnknownKeys(&out, u"", S::position.get(), known.getMapZ()) == 1);
}

TEST_CASE("The earliest song start of pasted songs", "[session][clipboard]") {
  RealShow f;
  int32_t start = -1;
  // The blank line counts as a song starting at 0, which beats 2500 and 4000. Starting from -1
  // shows that the 0 was written by the call.
  REQUIRE(f.session(Vey_tables::KindSongs)
              ->clipboard()
              .earliestSongStartOfText(u"startTime\n4.000\n\n2.500\n", 3, &start) == Ok);
  CHECK(start == 0);
  REQUIRE(
      f.session(Vey_tables::KindSongs)->clipboard().earliestSongStartOfText(u"startTime\n4.000\n2.500\n", 3, &start) ==
      Ok);
  CHECK(start == 2500);
  CHECK(f.session(Vey_tables::KindSongs)->clipboard().earliestSongStartOfText(u"songName\nx\n", 3, &start) == 1);
}
