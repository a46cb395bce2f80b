// Row insertion on a show of real sessions: text tables in, stored rows out,
// through the fix-ups of each kind (times, placement at selected positions,
// chains, groups, unique names and references, coordinates nudged apart),
// and the answers to text that does not fit.
#include <catch.hpp>

#include <string>
#include <utility>
#include <vector>

#include "app/show/vey_table_templates.h"
#include "k/files/k_file.h"
#include "k/table/k_table.h"
#include "session/real_show_fixture.h"
#include "u/math/u_math.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindLayout;
using Vey_tables::KindModels;
using Vey_tables::KindPerShowSettings;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

struct Flags {
  bool shiftToTime = false;
  bool place = false;
  bool adjust = false;
  int32_t timeMs = 0;
  int32_t songStart = 0;
};

int insert(Vey_editSession* s, U_array* table, const Flags& f) {
  return s->rowInsertion().insertRows(table, false, false, f.shiftToTime, f.place, false, nullptr, f.songStart,
                                      f.timeMs, nullptr, false, false, f.adjust, false);
}

// The cells of the header's column named key in the table, one blank between.
std::string cells(U_array* table, const char16_t* key) {
  U_array* header = table->arrayAtIndexZ(0);
  int32_t at = -1;
  for (uint32_t i = 0; i < header->length(); ++i)
    if (std::u16string(header->valAtIndex(i).getWcsPermissive()) == key) at = int32_t(i);
  if (at < 0) return "<none>";
  std::string out;
  for (uint32_t r = 1; r < table->length(); ++r)
    out += (r > 1 ? " " : "") + u8(table->arrayAtIndexZ(r)->valAtIndex(uint32_t(at)).getWcsPermissive());
  return out;
}

struct Case {
  const char* what;
  int kind;
  const char16_t* positions;  // rows of the positions table, or null
  std::vector<uint32_t> selectedPositions;
  const char16_t* stored;  // rows of the kind's own table (maps or text), or null
  const char16_t* editGroupPhrase;
  const char16_t* text;
  Flags flags;
  // Stored columns after the insertion (key, values in store order).
  std::vector<std::pair<const char*, std::string>> columns;
  // Cells of the inserted text table after its fix-ups (header text, cells).
  std::vector<std::pair<const char16_t*, std::string>> textCells;
};

}  // namespace

TEST_CASE("Rows inserted as text get the fix-ups of their kind", "[session][insertion]") {
  Flags shift60;
  shift60.shiftToTime = true;
  shift60.timeMs = 60000;
  Flags shiftNegative;
  shiftNegative.shiftToTime = true;
  shiftNegative.timeMs = -4000;
  Flags place;
  place.place = true;
  Flags adjust;
  adjust.adjust = true;
  Flags songStart;
  songStart.songStart = 500;
  // clang-format off
  const Case cases[] = {
    {"events shifted to the target time", KindScript, nullptr, {}, nullptr, nullptr,
     u"actionTime\n10.000\n12.000\n15.000", shift60, {{"actionTime", "60000 62000 65000"}}, {}},
    {"a shift below 0 gives 0", KindScript, nullptr, {}, nullptr, nullptr,
     u"actionTime\n10.000\n12.000\n15.000", shiftNegative, {{"actionTime", "0 0 1000"}}, {}},
    {"an empty action time from the event time and both delays", KindScript, nullptr, {}, nullptr, nullptr,
     u"eventTime\tinternalDelay\texternalDelay\tactionTime\n1.000\t0.250\t0.100\t", {},
     {{"actionTime", "1350"}}, {{u"eventTime", "<none>"}}},
    {"one position's events placed at each of three selected positions", KindScript,
     u"[{[position A]} {[position B]} {[position C]}]", {0, 1, 2}, nullptr, nullptr,
     u"position\tactionTime\tchainRef\nA\t1.000\t5\nA\t2.000\t5", place,
     {{"position", "A A B B C C"}, {"chainRef", "5 5 1 1 2 2"}}, {}},
    {"events of different positions keep theirs", KindScript,
     u"[{[position A]} {[position B]} {[position C]}]", {2}, nullptr, nullptr,
     u"position\tactionTime\nA\t1.000\nB\t2.000", place, {{"position", "A B"}}, {}},
    {"with nothing selected, events without a position get the first", KindScript,
     u"[{[position A]} {[position B]}]", {}, nullptr, nullptr,
     u"position\tactionTime\n\t1.000\n\t2.000", place, {{"position", "A A"}}, {}},
    {"with nothing selected, an event's own position stays", KindScript,
     u"[{[position A]} {[position B]}]", {}, nullptr, nullptr,
     u"position\tactionTime\nB\t1.000", place, {{"position", "B"}}, {}},
    {"a chain number in use becomes the smallest free one", KindScript, nullptr, {},
     u"[{[actionTime 0] [chainRef 5]} {[actionTime 0] [chainRef 1]}]", nullptr,
     u"actionTime\tchainRef\n1.000\t5\n2.000\t5\n3.000\t0\n4.000\tx", {}, {}, {{u"chainRef", "2 2 0 x"}}},
    {"a pasted group goes under the edit group", KindScript, nullptr, {}, nullptr, u"// editgroup(show act1)",
     u"actionTime\tgroup\n1.000\tfan", {}, {}, {{u"group", "show act1 fan"}}},
    {"a pasted group taken under the edit group is renamed", KindScript, nullptr, {},
     u"[{[actionTime 0] [group [show act1 fan]]}]", u"// editgroup(show act1)",
     u"actionTime\tgroup\n1.000\tfan", {}, {}, {{u"group", "show act1 fan1"}}},
    {"group cells with refused characters stay", KindScript, nullptr, {},
     u"[{[actionTime 0] [group [fan]]}]", nullptr,
     u"actionTime\tgroup\n1.000\tfan\"\n1.000\t[fan]\n1.000\tfan,2", {}, {},
     {{u"group", "fan\" [fan] fan,2"}}},
    {"position names made unique", KindPositions, nullptr, {}, u"position\nP\nP(05)", nullptr,
     u"position\nP\nP\nP(05)\nQ", {}, {{"position", "P P(05) P(01) P(02) P(06) Q"}}, {}},
    {"a position on others moves 1 m along z until clear", KindPositions, nullptr, {},
     u"[{[position A] [coordinates [0.0 0.0 0.0]]} {[position B] [coordinates [0.0 0.0 1.0]]}]", nullptr,
     u"position\tcoordinates\nC\t0 0 0\nD\t0 0 0.03", adjust, {}, {{u"coordinates", "0.0 0.0 2.0 0.0 0.0 3.03"}}},
    {"racks move 0.25 m, only against racks of their position", KindLayout, nullptr, {},
     u"[{[rack 1] [position A] [coordinates [0.0 0.0 0.0]]} {[rack 2] [position B] [coordinates [0.0 0.0 0.25]]}]",
     nullptr, u"rack\tposition\tcoordinates\n5\tA\t0 0 0", adjust, {}, {{u"coordinates", "0.0 0.0 0.25"}}},
    {"free rack numbers pasted twice stay", KindLayout, nullptr, {}, u"[{[rack 7]} {[rack 1]}]", nullptr,
     u"rack\n3\n3", {}, {}, {{u"rack", "3 3"}}},
    {"taken rack numbers go past the highest", KindLayout, nullptr, {}, u"[{[rack 7]} {[rack 3]}]", nullptr,
     u"rack\n3\n3", {}, {{"rack", "7 3 8 9"}}, {}},
    {"camera key frames shifted to the target time", Vey_tables::KindCamera, nullptr, {}, nullptr, nullptr,
     u"keyFrameTime\n5.000\n7.000", shift60, {{"keyFrameTime", "60000 62000"}}, {}},
    {"songs start later by the song start and take free references", Vey_tables::KindSongs, nullptr, {},
     u"[{[songRef 1] [startTime 0]}]", nullptr, u"songRef\tstartTime\n1\t1.000", songStart,
     {{"songRef", "1 2"}, {"startTime", "0 1500"}}, {}},
    {"part numbers made unique", Vey_tables::KindParts, nullptr, {}, u"partNumber\nX1", nullptr,
     u"partNumber\nX1\nX2", {}, {{"partNumber", "X1 X1(01) X2"}}, {}},
    {"model references likewise", KindModels, nullptr, {}, u"[{[modelRef 2]}]", nullptr,
     u"modelRef\n2\n\n1", {}, {{"modelRef", "2 3 4 1"}}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    RealShow f;
    if (c.positions) f.add(KindPositions, c.positions);
    f.store(KindPositions)->unselectAllRows();
    for (uint32_t i : c.selectedPositions) f.store(KindPositions)->selectRow(storedRow(f.store(KindPositions), i));
    // Stored rows: maps in the value text form, or tab-separated text.
    if (c.stored && c.stored[0] == u'[') f.add(c.kind, c.stored);
    else if (c.stored) REQUIRE(f.session(c.kind)->addRows(textTable(c.stored).getArrayZ(), false) == Ok);
    if (c.editGroupPhrase) {
      REQUIRE(f.session(c.kind)->table()->setFilterPhrase(c.editGroupPhrase) == Ok);
      U_array* editGroup = nullptr;
      REQUIRE(f.session(c.kind)->table()->filterEditGroup(&editGroup) == Ok);
    }
    U_val table = textTable(c.text);
    const uint32_t before = f.count(c.kind);
    const int steps = f.undoSteps();
    REQUIRE(insert(f.session(c.kind), table.getArrayZ(), c.flags) == Ok);
    CHECK(f.undoSteps() == steps + 1);
    for (const auto& [key, values] : c.columns) CHECK(f.column(c.kind, key) == values);
    for (const auto& [key, values] : c.textCells) CHECK(cells(table.getArrayZ(), key) == values);
    CHECK(f.count(c.kind) > before);
  }
}

TEST_CASE("A pasted per-show setting lands before the first selected row", "[session][insertion]") {
  RealShow f;
  Vey_editSession* settings = f.session(KindPerShowSettings);
  f.add(KindPerShowSettings, u"[{[settingName a] [k_sortIndex [1]]} {[settingName b] [k_sortIndex [2]]}]");
  f.select(KindPerShowSettings, {1});
  U_val table = textTable(u"settingName\tsettingValue\nc\t1");
  REQUIRE(insert(settings, table.getArrayZ(), {}) == Ok);
  std::string shown;
  U_array* rows = settings->assembledRows();
  for (uint32_t i = 0; i < rows->length(); ++i)
    shown += nameOf(rows->mapAtIndexZ(i)->symbolAtKey(S::settingName.get())) + " ";
  CHECK(shown == "a c b ");
}

TEST_CASE("Script rows get seeds; forced seeds replace the pasted ones", "[session][insertion]") {
  RealShow f;
  Vey_editSession* script = f.session(KindScript);
  U_val kept = textTable(u"actionTime\trandomSeed\n1.000\t77\n2.000\t");
  REQUIRE(insert(script, kept.getArrayZ(), {}) == Ok);
  std::string seeds = f.column(KindScript, "randomSeed");
  CHECK(seeds.substr(0, 3) == "77 ");
  CHECK(seeds.find("undefined") == std::string::npos);
  U_val forced = textTable(u"actionTime\trandomSeed\n1.000\t77");
  REQUIRE(script->rowInsertion().insertRows(forced.getArrayZ(), false, false, false, false, true, nullptr, 0, 0,
                                            nullptr, false, false, false, false) == Ok);
  CHECK(cells(forced.getArrayZ(), u"randomSeed") != "77");
}

TEST_CASE("Rows inserted through addRows take the fix-ups", "[session][insertion]") {
  RealShow f;
  f.add(KindPositions, u"[{[position P]}]");
  U_val table = textTable(u"position\nP");
  const int steps = f.undoSteps();
  REQUIRE(f.session(KindPositions)->addRows(table.getArrayZ(), false) == Ok);
  CHECK(f.column(KindPositions, "position") == "P P(01)");
  CHECK(f.selected(KindPositions).empty());
  CHECK(f.undoSteps() == steps + 1);
}

TEST_CASE("Text that does not fit adds nothing", "[session][insertion]") {
  RealShow f;
  SECTION("a header that names no column") {
    U_val table = textTable(u"nothing\tnone\n1\t2");
    CHECK(insert(f.session(KindScript), table.getArrayZ(), {}) == 1);
    CHECK(f.count(KindScript) == 0);
  }
  SECTION("a reference or a count past the 32-bit range") {
    f.add(KindLayout, u"[{[rack 2147483647]}]");
    U_val racks = textTable(u"rack\n2147483647");
    CHECK(insert(f.session(KindLayout), racks.getArrayZ(), {}) == 1);
    CHECK(f.count(KindLayout) == 1);
    REQUIRE(f.session(KindPositions)->addRows(textTable(u"position\nP(2147483647)").getArrayZ(), false) == Ok);
    U_val names = textTable(u"position\nP(2147483647)");
    CHECK(insert(f.session(KindPositions), names.getArrayZ(), {}) == 1);
    CHECK(f.count(KindPositions) == 1);
  }
  SECTION("a cell too long for its reader is refused, not cut into another column") {
    // In rows of texts and in rows that borrow the text's units alike.
    struct Long {
      std::u16string notes;
      bool kept;
    };
    const Long longs[] = {{std::u16string(20000, u'x'), false},
                          {std::u16string(0x4001, u'x'), false},
                          {std::u16string(0x4000, u'x'), true}};
    for (const Long& l : longs) {
      for (bool borrowed : {false, true}) {
        INFO(l.notes.size() << " units, borrowed " << borrowed);
        RealShow g;
        std::u16string text = u"position\tpositionNotes\nA\t" + l.notes;
        U_val table = textTable(text.c_str());
        K_file::CsvViews views(text.c_str(), K_file::CsvTab, false);
        REQUIRE(insert(g.session(KindPositions), borrowed ? views.rows() : table.getArrayZ(), {}) == Ok);
        CHECK(g.column(KindPositions, "position") == "A");
        CHECK((g.column(KindPositions, "positionNotes") == "undefined") == !l.kept);
      }
    }
  }
  SECTION("stored positions at points that are not finite") {
    U_val stored = U_val::newArray();
    const double far = 1e308;
    for (const auto& [name, value] : {std::pair{u"A", double(NAN)}, std::pair{u"B", far}, std::pair{u"C", 0.0}})
      stored.getArrayZ()->push(
          U_val::newMap({U_val(S::position.get()), U_val(U::internSymbol(name)), U_val(S::coordinates.get()),
                         U_val::newArray({U_val(value), U_val(value), U_val(value)})}));
    REQUIRE(f.session(KindPositions)->addRows(stored.getArrayZ(), false) == Ok);
    U_val table = textTable(u"position\tcoordinates\nD\t0 0 0");
    Flags adjust;
    adjust.adjust = true;
    REQUIRE(insert(f.session(KindPositions), table.getArrayZ(), adjust) == Ok);
    CHECK(cells(table.getArrayZ(), u"coordinates") == "0.0 0.0 1.0");
  }
  SECTION("a hundred thousand rows are one undo step") {
    std::u16string text = u"actionTime\n";
    for (int i = 0; i < 100000; ++i) text += u"1.000\n";
    U_val table = textTable(text.c_str());
    const int steps = f.undoSteps();
    REQUIRE(insert(f.session(KindScript), table.getArrayZ(), {}) == Ok);
    CHECK(f.count(KindScript) == 100000);
    CHECK(f.undoSteps() == steps + 1);
    f.undo();
    CHECK(f.count(KindScript) == 0);
  }
}

TEST_CASE("Nudging a point apart", "[session][insertion]") {
  const U_dvec3 points[] = {{0, 0, 0}, {0, 0, 1}, {NAN, 0, 0}};
  U_dvec3 p{0, 0, 0};
  CHECK(Vey_rowInsertion::nudgeApart(&p, points, 3, {0, 0, 1}, 0.05) == Ok);
  CHECK(p.z == 2);
  CHECK(Vey_rowInsertion::nudgeApart(&p, points, 3, {0, 0, 0}, 0.05) == 1);
  // A distance that is not a number would never be passed: the point stays.
  U_dvec3 q{0, 0, 0};
  CHECK(Vey_rowInsertion::nudgeApart(&q, points, 3, {0, 0, 1}, NAN) == Ok);
  CHECK(q.z == 0);
  // A point that cannot get clear stops after the step limit.
  const U_dvec3 wide[] = {{0, 0, 0}};
  U_dvec3 r{0, 0, 0};
  CHECK(Vey_rowInsertion::nudgeApart(&r, wide, 1, {0, 0, 1e-300}, 1.0) == Ok);
  CHECK(r.z < 1.0);
}

TEST_CASE("A show's tables text loads into real sessions as it is", "[session][insertion]") {
  RealShow f;
  U_val text = textTable(
      u"##positionsHeader\tposition\n##positionsRow\tLeft\n##positionsRow\tRight\n"
      u"##scriptHeader\tactionTime\tposition\tchainRef\n##scriptRow\t1.000\tLeft\t5\n##scriptRow\t2.000\tRight\t5\n");
  REQUIRE(f.show->tables().loadShowTablesCsv(text.getArrayZ()) == Ok);
  CHECK(f.column(KindPositions, "position") == "Left Right");
  // No fix-ups: the chain stays as it was, no seeds are drawn (a row
  // without one has seed 0, the seed it is drawn with).
  CHECK(f.column(KindScript, "chainRef") == "5 5");
  CHECK(f.column(KindScript, "randomSeed") == "0 0");
  CHECK(f.column(KindScript, "actionTime") == "1000 2000");
  CHECK(f.selected(KindScript).empty());
}
