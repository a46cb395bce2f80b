// The layout, aiming and timeline drags, and what every drag edit shares:
// one undo record per call, nothing written for nothing selected or values
// that are not finite, and results that depend only on the stored rows, so
// that undoing a call and making it again (or making it with a growing
// offset after each undo) ends where one call ends.
#include <catch.hpp>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/show/vey_table_templates.h"
#include "session/geometry_test_support.h"

using Vey_tables::KindLayout;
using Vey_tables::KindModels;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;
using Vey_tables::KindSongs;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

// The flag picks the crop end over the crop start. A moving crop start takes the start time along,
// so the song stays in place: from 2000 and 1000, an offset of -5000 can go back only 1000 before
// the start time reaches 0. An offset of 3000 stops at the crop end 4000, which puts the start
// time at 3000. The limit bounds the crop end from above; its default is large enough to stay out
// of the way.
int crop(Vey_editSession* s, int32_t offset, bool end, int32_t limit = 100000) {
  return s->viewEdits().dragSelectedCrop(offset, end, sym("cropStart"), sym("cropEnd"), sym("startTime"), limit);
}
// A positive offset shortens a fade-out and lengthens a fade-in: 1000 with an offset of 1500 gives
// 0 for the first, while the second stops at the limit. A missing duration starts from 0.
int fade(Vey_editSession* s, int32_t offset, bool out, int32_t limit = 100000) {
  return s->viewEdits().dragSelectedFade(offset, out, sym("fadeInDuration"), sym("fadeOutDuration"), limit);
}

}  // namespace

TEST_CASE("Layout and timeline drags", "[session][geometry]") {
  TerrainShow f;
  struct Case {
    const char* what;
    int kind;
    const char16_t* row;
    std::function<int(Vey_editSession*)> call;
    const char* key;
    // The text of one key in row 0 after the call. Headings are kept within half a turn, so 170 +
    // 20 becomes -170 and 0 - 190 becomes 170. Snapping sends the half in -3.5 upwards, to -3.
    const char* expected;
  } cases[] = {
      {"a heading past 180 wraps", KindLayout, u"[{[rack 1] [rackAngle [170.0 0.0 0.0]]}]",
       [](Vey_editSession* s) { return s->viewEdits().rotateSelectedRackAngles(20, 0, 0, false); }, "rackAngle",
       "[-170.0 0.0 0.0]"},
      {"snap rounds all three to whole degrees", KindLayout, u"[{[rack 1] [rackAngle [10.4 -3.5 0.2]]}]",
       [](Vey_editSession* s) { return s->viewEdits().rotateSelectedRackAngles(0, 0, 0, true); }, "rackAngle",
       "[10.0 -3.0 0.0]"},
      {"a malformed rack angle counts as none", KindLayout, u"[{[rack 1] [rackAngle [1 2]]}]",
       [](Vey_editSession* s) { return s->viewEdits().rotateSelectedRackAngles(0, -190, 0, false); }, "rackAngle",
       "[0.0 170.0 0.0]"},
      {"a rack moves by the offset, rounded", KindLayout, u"[{[rack 1] [coordinates [1.0 0.0 2.0]]}]",
       [](Vey_editSession* s) {
         // Coordinates are rounded to hundredths after the addition: 1.125 becomes 1.13 and 1.996
         // becomes 2.0.
         return s->viewEdits().translateSelectedBy({0.125, 0, -0.004}, true);
       },
       "coordinates", "[1.13 0.0 2.0]"},
      {"a rack turns about a pivot", KindLayout, u"[{[rack 1] [coordinates [12.0 0.0 5.0]]}]",
       [](Vey_editSession* s) {
         // The rack lies 10 along x from the pivot. A quarter turn about the vertical carries (10,
         // 0, 0) to (0, 0, -10), and adding the pivot (2, 0, 5) gives (2, 0, -5).
         return s->viewEdits().rotateSelectedAboutPivot(90, {2, 0, 5}, {0, 1, 0}, true, true);
       },
       "coordinates", "[2.0 0.0 -5.0]"},
      {"the turned rack's angle", KindLayout, u"[{[rack 1] [coordinates [12.0 0.0 5.0]]}]",
       [](Vey_editSession* s) {
         // The same turn also changes the rack's own heading. The row has no angle, so it starts
         // from zero and ends at 90.
         return s->viewEdits().rotateSelectedAboutPivot(90, {2, 0, 5}, {0, 1, 0}, true, true);
       },
       "rackAngle", "[90.0 0.0 0.0]"},
      {"a crop start before time 0 stops there", KindSongs,
       u"[{[songRef 1] [cropStart 2000] [cropEnd 9000] [startTime 1000]}]",
       [](Vey_editSession* s) { return crop(s, -5000, false); }, "cropStart", "1000"},
      {"... and its start time is 0", KindSongs, u"[{[songRef 1] [cropStart 2000] [cropEnd 9000] [startTime 1000]}]",
       [](Vey_editSession* s) { return crop(s, -5000, false); }, "startTime", "0"},
      {"a crop start moves up to the crop end", KindSongs,
       u"[{[songRef 1] [cropStart 2000] [cropEnd 4000] [startTime 1000]}]",
       [](Vey_editSession* s) { return crop(s, 3000, false); }, "cropStart", "4000"},
      {"... the song staying in place", KindSongs, u"[{[songRef 1] [cropStart 2000] [cropEnd 4000] [startTime 1000]}]",
       [](Vey_editSession* s) { return crop(s, 3000, false); }, "startTime", "3000"},
      {"a crop end stops at the crop start", KindSongs, u"[{[songRef 1] [cropStart 2000] [cropEnd 4000]}]",
       [](Vey_editSession* s) { return crop(s, -9000, true); }, "cropEnd", "2000"},
      {"a crop end stops at the limit", KindSongs, u"[{[songRef 1] [cropStart 2000] [cropEnd 4000]}]",
       [](Vey_editSession* s) { return crop(s, 9000, true, 6000); }, "cropEnd", "6000"},
      {"a fade-out shrinks to 0", KindSongs, u"[{[songRef 1] [fadeOutDuration 1000]}]",
       [](Vey_editSession* s) { return fade(s, 1500, true); }, "fadeOutDuration", "0"},
      {"a fade-in grows up to the limit", KindSongs, u"[{[songRef 1] [fadeInDuration 1000]}]",
       [](Vey_editSession* s) { return fade(s, 1500, false, 2000); }, "fadeInDuration", "2000"},
      {"a missing fade-in counts as 0", KindSongs, u"[{[songRef 1]}]",
       [](Vey_editSession* s) { return fade(s, 300, false); }, "fadeInDuration", "300"},
      {"pan coming to 0 is undefined", KindScript, u"[{[actionTime 0] [pan 10] [tilt -10]}]",
       [](Vey_editSession* s) {
         // A sum of 0 is stored as no value at all, so a row that was aimed and brought back looks
         // like one that never was.
         return s->viewEdits().offsetSelectedPanTiltSpin({-10, 10, 0});
       },
       "pan", "undefined"},
      {"tilt coming to 0 is undefined", KindScript, u"[{[actionTime 0] [pan 10] [tilt -10]}]",
       [](Vey_editSession* s) {
         return s->viewEdits().offsetSelectedPanTiltSpin({-10, 10, 0});
       },
       "tilt", "undefined"},
      {"aiming rounds to hundredths", KindScript, u"[{[actionTime 0] [pan 10]}]",
       [](Vey_editSession* s) {
         // 10 + 0.125 is 10.125, which rounds to 10.13.
         return s->viewEdits().offsetSelectedPanTiltSpin({0.125, 0, 2});
       },
       "pan", "10.13"},
      {"an effect takes a position", KindScript, u"[{[actionTime 0] [position A]}]",
       [](Vey_editSession* s) { return s->viewEdits().setPositionOfSelected(sym("B")); }, "position", "B"},
  };
  for (const Case& c : cases) {
    // Catch runs the test case again for each section, so each case starts with a new show and its
    // row is the only one of its kind.
    SECTION(c.what) {
      f.add(c.kind, c.row);
      f.select(c.kind, {0});
      // Taken after the selection, so that the one step expected below is the edit's own.
      const int before = f.store(c.kind)->numUndoSteps();
      REQUIRE(c.call(f.session(c.kind)) == Ok);
      CHECK(f.store(c.kind)->numUndoSteps() == before + 1);
      CHECK(f.value(c.kind, 0, c.key) == c.expected);
    }
  }
}

TEST_CASE("A position needs a name", "[session][geometry]") {
  TerrainShow f;
  f.add(KindScript, u"[{[actionTime 0] [position A]}]");
  f.select(KindScript, {0});
  // A null position is refused with 1 and does not clear the position already stored.
  CHECK(f.session(KindScript)->viewEdits().setPositionOfSelected(nullptr) == 1);
  CHECK(f.value(KindScript, 0, "position") == "A");
}

TEST_CASE("Events a timeline move lands on are removed", "[session][geometry]") {
  TerrainShow f;
  Vey_editSession* s = f.session(KindScript);
  U_val removed = U_val::newArray();
  // Starting from -1 makes a count of 0 distinguishable from one that was not written.
  int32_t count = -1;
  // The rows as the timeline leaves them after moving the selected ones
  // by the offset; the sets hold the selected rows' times before it.
  const int32_t offset = 1000;
  SECTION("an effect moved onto an unselected empty event removes that event") {
    // The effect is given at 2000, where it stands after a move from 1000. The empty event there
    // is in its way, while the one at 5000 must survive.
    f.add(KindScript, u"[{[actionTime 2000] [partNumber p1]} {[actionTime 2000]} {[actionTime 5000]}]");
    f.select(KindScript, {0});
    REQUIRE(s->viewEdits().removeEventsOverwrittenByMove(removed.getArrayZ(), &count, {1000}, {1000}, offset) == Ok);
    CHECK(count == 1);
    // The array receives the unselected event that was removed. It does not have to agree with the
    // count, as the next section shows.
    CHECK(removed.length() == 1);
    CHECK(f.column(KindScript, "actionTime") == "2000 5000");
    CHECK(f.column(KindScript, "partNumber") == "p1 undefined");
  }
  SECTION("an empty event moved onto an unselected effect removes the moved one") {
    f.add(KindScript, u"[{[actionTime 2000]} {[actionTime 3000] [partNumber p1]}]");
    // The empty event moved from 2000 to 3000.
    f.store(KindScript)->rows()->mapAtIndexZ(0)->setAtKey(S::actionTime.get(), U_val(3000));
    f.select(KindScript, {0});
    // The second set is empty in this section, where the moved row has no part; it holds 1000
    // where an effect moved.
    REQUIRE(s->viewEdits().removeEventsOverwrittenByMove(removed.getArrayZ(), &count, {2000}, {}, offset) == Ok);
    CHECK(count == 1);
    // The row removed is the moved one itself, so it is counted but does not appear in the array.
    CHECK(removed.length() == 0);
    CHECK(f.column(KindScript, "partNumber") == "p1");
  }
  SECTION("an effect moved with a selected empty event at its time removes the empty one") {
    f.add(KindScript, u"[{[actionTime 2000] [partNumber p1]} {[actionTime 2000]} {[actionTime 9000]}]");
    // Both rows moved together and still share a time. Being selected does not protect the empty
    // one: the effect wins.
    f.select(KindScript, {0, 1});
    REQUIRE(s->viewEdits().removeEventsOverwrittenByMove(removed.getArrayZ(), &count, {1000}, {1000}, offset) == Ok);
    CHECK(count == 1);
    CHECK(f.column(KindScript, "actionTime") == "2000 9000");
    CHECK(f.column(KindScript, "partNumber") == "p1 undefined");
  }
  SECTION("a move onto nothing removes nothing, as one step") {
    f.add(KindScript, u"[{[actionTime 2000] [partNumber p1]} {[actionTime 4000]}]");
    f.select(KindScript, {0});
    // Unlike the refused edits further down, this call answers Ok and records a step even when it
    // removes nothing.
    const int before = f.store(KindScript)->numUndoSteps();
    REQUIRE(s->viewEdits().removeEventsOverwrittenByMove(removed.getArrayZ(), &count, {1000}, {1000}, offset) == Ok);
    CHECK(count == 0);
    CHECK(f.count(KindScript) == 2);
    CHECK(f.store(KindScript)->numUndoSteps() == before + 1);
  }
}

namespace {

// One operation with an offset that a drag grows.
struct Drag {
  const char* what;
  int kind;
  const char16_t* rows;
  // The number is the whole movement since the drag began, not the distance since the last call.
  // Each entry turns it into its own offsets or angles.
  std::function<int(TerrainShow&, double)> call;
};

std::vector<Drag> drags() {
  // The entries outlive this function, so they capture this helper and the identity below by
  // value; references would dangle once the vector is returned.
  auto session = [](TerrainShow& f, int kind) { return f.session(kind); };
  const U_fori none = U_fori::identity();
  return {
      {"moving models", KindModels,
       u"[{[modelRef 1] [coordinates [-30.0 1.3 0.0]]} {[modelRef 2] [coordinates [-25.0 9.0 1.0]]}]",
       [=](TerrainShow& f, double d) {
         return session(f, KindModels)->viewEdits().moveSelectedModelsBy({d, 0, d / 2}, true, true);
       }},
      {"moving positions", KindPositions,
       u"[{[position A] [coordinates [-30.0 1.0 0.0]]} {[position B] [coordinates [1.0 2.0 3.0]] [modelRef 2]}]",
       [=](TerrainShow& f, double d) {
         return session(f, KindPositions)
             ->viewEdits()
             .moveSelectedPositionsBy({d, -d / 4, 0}, true, true, true, nullptr);
       }},
      {"rotating positions", KindPositions, u"[{[position A] [coordinates [-30.0 1.0 0.0]] [angle [5.0 0.0 0.0]]}]",
       [=](TerrainShow& f, double d) {
         // The pivot lies 10 from the position, so the turn changes both where it stands and its
         // angle. At the full offset of 5 it is 35 degrees.
         return session(f, KindPositions)
             ->viewEdits()
             .rotateSelected(d * 7, 1, 0.0, 0.0, {-20, 1, 0}, {0, 1, 0}, true, true, true, false, 0, {}, none, nullptr);
       }},
      {"dropping positions", KindPositions,
       u"[{[position A] [coordinates [-30.0 1.0 0.0]]} {[position B] [coordinates [-31.0 6.0 0.0]]}]",
       [=](TerrainShow& f, double d) {
         // The drag runs from the place of position A to a point moved along x and z, and both
         // positions are selected for it.
         return session(f, KindPositions)
             ->viewEdits()
             .dropSelectedPositionsOnSurface({-30, 1, 0}, {-30 + d, 1, d}, none, none, {}, none, 0, {0, 1, 0});
       }},
      {"reseating", KindPositions, u"[{[position A] [coordinates [-30.0 8.0 0.0]]}]",
       [=](TerrainShow& f, double d) {
         // The point stays fixed, and the growing offset goes into the third argument.
         return session(f, KindPositions)->viewEdits().reseatOnGroundNear(-30, 0, 1 + d, false);
       }},
      {"translating racks", KindLayout, u"[{[rack 1] [coordinates [1.0 0.0 2.0]]}]",
       [=](TerrainShow& f, double d) {
         return session(f, KindLayout)->viewEdits().translateSelectedBy({d, 0, -d}, true);
       }},
      {"turning racks about a pivot", KindLayout, u"[{[rack 1] [coordinates [1.0 0.0 2.0]] [rackAngle [10 0 0]]}]",
       [=](TerrainShow& f, double d) {
         return session(f, KindLayout)->viewEdits().rotateSelectedAboutPivot(d * 11, {0, 0, 0}, {0, 1, 0}, true, true);
       }},
      {"turning rack angles", KindLayout, u"[{[rack 1] [rackAngle [170 0 0]]}]",
       [=](TerrainShow& f, double d) {
         // The stored heading is close to the wrap: 170 + 45 = 215 becomes -145. Snapping is on,
         // so an offset of 3.5 rounds on the way, and a result built on an earlier one would
         // drift.
         return session(f, KindLayout)->viewEdits().rotateSelectedRackAngles(d * 9, d, 0, true);
       }},
      {"aiming", KindScript, u"[{[actionTime 0] [pan 10]}]",
       [=](TerrainShow& f, double d) {
         return session(f, KindScript)->viewEdits().offsetSelectedPanTiltSpin({d, -d, 0});
       }},
      {"cropping", KindSongs, u"[{[songRef 1] [cropStart 2000] [cropEnd 9000] [startTime 1000]}]",
       [=](TerrainShow& f, double d) { return crop(session(f, KindSongs), int32_t(d * -400), false); }},
      {"fading", KindSongs, u"[{[songRef 1] [fadeOutDuration 3000]}]",
       [=](TerrainShow& f, double d) { return fade(session(f, KindSongs), int32_t(d * 300), true); }},
  };
}

}  // namespace

TEST_CASE("Drag edits depend only on the stored rows", "[session][geometry]") {
  for (const Drag& drag : drags()) {
    SECTION(drag.what) {
      TerrainShow f;
      f.add(drag.kind, drag.rows);
      const uint32_t n = f.count(drag.kind);
      // The whole table is selected, so entries with two rows also cover how rows move together.
      f.store(drag.kind)->unselectAllRows();
      for (uint32_t i = 0; i < n; ++i) f.store(drag.kind)->selectRow(f.row(drag.kind, i));
      const std::string start = f.rowsText(drag.kind);
      const int before = f.store(drag.kind)->numUndoSteps();

      REQUIRE(drag.call(f, 5) == Ok);
      CHECK(f.store(drag.kind)->numUndoSteps() == before + 1);
      const std::string once = f.rowsText(drag.kind);
      // A drag that changed nothing would pass the undo and repeat checks below without proving
      // anything.
      CHECK(once != start);
      REQUIRE(f.session(drag.kind)->table()->undo() == Ok);
      CHECK(f.rowsText(drag.kind) == start);
      // The first call has been undone, so the same call has to end in the same text. A value
      // remembered from the first run instead of read from the rows would show here.
      REQUIRE(drag.call(f, 5) == Ok);
      CHECK(f.rowsText(drag.kind) == once);

      // A gesture: each step undoes the previous one and applies the
      // whole movement again.
      REQUIRE(f.session(drag.kind)->table()->undo() == Ok);
      // The last offset has to be the 5 used above, or the final rows could not be compared with
      // the single call. It is also the one step that is not undone.
      for (double d : {1.0, 2.0, 3.5, 5.0}) {
        REQUIRE(drag.call(f, d) == Ok);
        if (d != 5.0) REQUIRE(f.session(drag.kind)->table()->undo() == Ok);
      }
      CHECK(f.rowsText(drag.kind) == once);
      // Four calls were made and three undone, so the whole gesture leaves one record, and one
      // undo takes the user back to the start.
      CHECK(f.store(drag.kind)->numUndoSteps() == before + 1);
    }
  }
}

TEST_CASE("Nothing selected or values that are not finite write nothing", "[session][geometry]") {
  const U_fori none = U_fori::identity();
  TerrainShow f;
  f.add(KindPositions, u"[{[position A] [coordinates [1.0 2.0 3.0]]}]");
  f.add(KindModels, u"[{[modelRef 1] [coordinates [1.0 2.0 3.0]]}]");
  f.add(KindLayout, u"[{[rack 1] [coordinates [1.0 0.0 2.0]]}]");
  f.add(KindScript, u"[{[actionTime 0] [pan 10]}]");
  f.add(KindSongs, u"[{[songRef 1] [cropStart 10]}]");
  Vey_editSession* positions = f.session(KindPositions);
  Vey_editSession* layout = f.session(KindLayout);
  struct Case {
    const char* what;
    int kind;
    // The calls capture by reference, which holds because they run inside this test case while the
    // show and the sessions exist.
    std::function<int()> call;
    bool needsSelection;  // false: refused even with the row selected
  } cases[] = {
      {"moving models", KindModels,
       [&] {
         // The arguments of the cases marked true are valid, so the missing selection is the only
         // reason for a refusal.
         return f.session(KindModels)->viewEdits().moveSelectedModelsBy({1, 0, 0}, 1, 1);
       },
       true},
      {"moving positions", KindPositions,
       [&] {
         return positions->viewEdits().moveSelectedPositionsBy({1, 0, 0}, 1, 1, 1, {});
       },
       true},
      {"rotating", KindPositions,
       [&] {
         return positions->viewEdits().rotateSelected(9, 0, {}, {}, {}, {0, 1, 0}, 0, 0, 1, 0, 0, {}, none, {});
       },
       true},
      {"dropping", KindPositions,
       [&] {
         return positions->viewEdits().dropSelectedPositionsOnSurface({}, {1, 0, 0}, none, none, {}, none, 0,
                                                                      {0, 1, 0});
       },
       true},
      {"translating", KindLayout,
       [&] {
         return layout->viewEdits().translateSelectedBy({1, 0, 0}, true);
       },
       true},
      {"turning about a pivot", KindLayout,
       [&] {
         return layout->viewEdits().rotateSelectedAboutPivot(9, {}, {0, 1, 0}, true, true);
       },
       true},
      {"turning rack angles", KindLayout, [&] { return layout->viewEdits().rotateSelectedRackAngles(9, 0, 0, true); },
       true},
      {"aiming", KindScript,
       [&] {
         return f.session(KindScript)->viewEdits().offsetSelectedPanTiltSpin({1, 0, 0});
       },
       true},
      {"a position", KindScript, [&] { return f.session(KindScript)->viewEdits().setPositionOfSelected(sym("A")); },
       true},
      {"cropping", KindSongs, [&] { return crop(f.session(KindSongs), 5, false); }, true},
      {"fading", KindSongs, [&] { return fade(f.session(KindSongs), 5, false); }, true},
      {"a NaN offset", KindModels,
       [&] {
         // One component that is not finite is enough to refuse the whole edit, even where the
         // others are plain zeros. Otherwise the NaN would spread into the stored coordinates.
         return f.session(KindModels)->viewEdits().moveSelectedModelsBy({kNaN, 0, 0}, 1, 1);
       },
       false},
      {"an infinite offset", KindPositions,
       [&] {
         return positions->viewEdits().moveSelectedPositionsBy({0, kInf, 0}, 0, 0, 1, {});
       },
       false},
      {"a NaN angle", KindPositions,
       [&] {
         return positions->viewEdits().rotateSelected(kNaN, 1, 0.0, 0.0, {}, {0, 1, 0}, 0, 0, 1, 0, 0, {}, none, {});
       },
       false},
      {"a NaN gizmo heading", KindPositions,
       [&] {
         // The angle itself is finite here. The headings of the gizmo are checked as well, since
         // they are separate inputs to the rotation.
         return positions->viewEdits().rotateSelected(9, 1, kNaN, 0.0, {}, {0, 1, 0}, 0, 0, 1, 0, 0, {}, none, {});
       },
       false},
      {"an infinite pivot", KindPositions,
       [&] {
         // The headings are left out here, so the pivot is the only value that is not finite.
         return positions->viewEdits().rotateSelected(9, 0, {}, {}, {kInf, 0, 0}, {0, 1, 0}, 0, 0, 1, 0, 0, {}, none,
                                                      {});
       },
       false},
      {"a NaN axis", KindLayout,
       [&] {
         return layout->viewEdits().rotateSelectedAboutPivot(9, {}, {0, kNaN, 0}, true, true);
       },
       false},
      {"a zero axis", KindLayout,
       [&] {
         // A zero axis is finite but has no direction to turn about, so it is refused like a NaN
         // one.
         return layout->viewEdits().rotateSelectedAboutPivot(9, {}, {0, 0, 0}, true, true);
       },
       false},
      {"a NaN drop point", KindPositions,
       [&] {
         return positions->viewEdits().dropSelectedPositionsOnSurface({}, {kNaN, 0, 0}, none, none, {}, none, 0,
                                                                      {0, 1, 0});
       },
       false},
      {"a NaN increment", KindLayout, [&] { return layout->viewEdits().rotateSelectedRackAngles(0, kNaN, 0, true); },
       false},
      {"an infinite aim", KindScript,
       [&] {
         // Pan and tilt get no change, so accepting those two and skipping the third would still
         // leave a record; the call as a whole must answer 1.
         return f.session(KindScript)->viewEdits().offsetSelectedPanTiltSpin({0, 0, kInf});
       },
       false},
  };
  for (const Case& c : cases) {
    SECTION(c.what) {
      // A case that needs a selection runs without one. The others select the row, which leaves
      // the bad value as the reason for the refusal.
      if (c.needsSelection) f.store(c.kind)->unselectAllRows();
      else f.select(c.kind, {0});
      const std::string before = f.rowsText(c.kind);
      const int steps = f.store(c.kind)->numUndoSteps();
      CHECK(c.call() == 1);
      // An edit that writes nothing must not leave an empty record either, or the user's next undo
      // would appear to do nothing.
      CHECK(f.store(c.kind)->numUndoSteps() == steps);
      CHECK(f.rowsText(c.kind) == before);
    }
  }
}
