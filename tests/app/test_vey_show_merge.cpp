// Imported show tables meeting an open show: the last action time of the
// imported script, the show's own parts and positions kept, cues at one of its
// position tags sent to every position carrying it, and the whole merge
// through the show-file loader.
#include <catch.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "app/application/shows/vey_show_merge.h"
#include "app/application/vey_app.h"
#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "k/files/k_file.h"
#include "k/table/k_row_store_api.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

using appWindowsTest::AppFixture;
using Cells = std::vector<std::vector<std::string>>;

// Tab-separated rows, one a line.
U_val rowsOf(const char16_t* text) { return U_val(false, K_file::newCsvFromText(text, K_file::CsvTab, false)); }

// Turns a table into plain nested vectors so that a whole table can be compared in one check. A
// null table gives no rows, a null row gives an empty row, and a cell without text becomes "<not
// text>", which keeps it distinct from an empty cell.
Cells cellsOf(const U_array* table) {
  Cells out;
  for (uint32_t r = 0; table && r < table->length(); ++r) {
    U_array* row = table->arrayAtIndexZ(r);
    std::vector<std::string> cells;
    for (uint32_t c = 0; row && c < row->length(); ++c) {
      const char16_t* text = K_file::fieldText(row->valAtIndex(c));
      cells.push_back(text ? U_string::toUtf8String(text) : "<not text>");
    }
    out.push_back(cells);
  }
  return out;
}

// A show of its own: parts A, positions P1 and P2 tagged front and P3
// untagged.
struct MergeFixture : AppFixture {
  // Set by the loader in the constructor; the tests pass it to the merge functions as the show to
  // compare against.
  Vey_show* show = nullptr;
  MergeFixture() : AppFixture(true) {
    U_val rows = rowsOf(
        u"##partsHeader\tpartNumber\tdescription\n##partsRow\tA\tred peony\n"
        u"##positionsHeader\tposition\ttags\n##positionsRow\tP1\tfront\n##positionsRow\tP2\tfront\n"
        u"##positionsRow\tP3\t\n");
    // The fourth argument marks the rows as a show's own text, and the false at the end keeps them
    // from being merged into an active show.
    REQUIRE(app->shows()->loadShowFile(u"", rows.getArrayZ(), &show, true, 0, false) == Ok);
    REQUIRE(show);
  }
  // The stored rows' values of the key, as texts, sorted.
  std::vector<std::string> stored(int kind, U_symbol* key) {
    // A missing row or value is kept as an empty text, so the result has one entry per stored row
    // and a stray row shows up in the comparison.
    std::vector<std::string> out;
    U_array* rows = show->tables().session(kind)->rowStore()->rows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      U_symbol* value = row ? row->symbolAtKey(key) : nullptr;
      out.push_back(value ? U_string::toUtf8String(value->name_) : "");
    }
    // Sorting makes the checks independent of the order in which the merge stores its rows.
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace

// Action times are read as seconds and answered in whole milliseconds, so 43.86 becomes 43860.
// Status 1 means that no time was found.
TEST_CASE("Show merge: the last action time of an imported script", "[app][showMerge]") {
  MergeFixture f;
  struct Case {
    const char* what;
    const char16_t* text;
    int status;
    int32_t ms;
  } cases[] = {
      {"the largest of the rows",
       u"##scriptHeader\tpartNumber\tactionTime\n##scriptRow\tA\t12.5\n##scriptRow\tB\t43.86\n", Ok, 43860},
      {"in any order, the header in any case", u"##scriptHeader\tACTIONtime\n##scriptRow\t43.86\n##scriptRow\t12.5\n",
       Ok, 43860},
      {"other tables passed over",
       u"##partsHeader\tactionTime\n##partsRow\t99\n##scriptHeader\tactionTime\n"
       u"##scriptRow\t3\n",
       Ok, 3000},
      {"a cell that does not read is passed over", u"##scriptHeader\tactionTime\n##scriptRow\tsoon\n##scriptRow\t2\n",
       Ok, 2000},
      {"no cell reads", u"##scriptHeader\tactionTime\n##scriptRow\tsoon\n", 1, 0},
      {"no script rows", u"##partsHeader\tpartNumber\n##partsRow\tA\n", 1, 0},
      {"a script row before any header", u"##scriptRow\t12.5\n##scriptHeader\tactionTime\n##scriptRow\t13\n", 1, 0},
      {"a header without an action time", u"##scriptHeader\tpartNumber\n##scriptRow\tA\n", 1, 0},
      {"markers compare with case", u"##ScriptHeader\tactionTime\n##scriptRow\t5\n", 1, 0},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_val rows = rowsOf(c.text);
    // A value that no case expects: after status 1 it must still be -7, which shows that the
    // output is written only on success.
    int32_t ms = -7;
    CHECK(lastScriptActionTimeMs(&ms, rows.getArrayZ(), f.show) == c.status);
    CHECK(ms == (c.status == Ok ? c.ms : -7));
  }
}

TEST_CASE("Show merge: parts the show already has are dropped", "[app][showMerge]") {
  MergeFixture f;
  // The part number is the second column here, so it has to be found by its header. Besides A,
  // which the show has, the row with an empty number and the row too short to have one are dropped
  // too.
  U_val parts = rowsOf(u"description\tpartNumber\nred\tA\nblue\tB\nnone\t\nshort\n");
  CHECK(dropPartsAlreadyInShow(parts.getArrayZ(), f.show) == Ok);
  CHECK((cellsOf(parts.getArrayZ()) == Cells{{"description", "partNumber"}, {"blue", "B"}}));

  // Without a part-number column no row is kept; an empty table answers 1.
  U_val unnamed = rowsOf(u"description\nred\n");
  CHECK(dropPartsAlreadyInShow(unnamed.getArrayZ(), f.show) == Ok);
  CHECK((cellsOf(unnamed.getArrayZ()) == Cells{{"description"}}));
  U_val empty = U_val::newArray();
  CHECK(dropPartsAlreadyInShow(empty.getArrayZ(), f.show) == 1);
}

TEST_CASE("Show merge: imported positions meet the show's positions and tags", "[app][showMerge]") {
  MergeFixture f;
  SECTION("a tag's cues go to every position carrying it; known names stay; new positions are kept") {
    // FRONT differs from the show's tag "front" only in case and still counts as that tag. P3 is
    // already a position of the show, so of the three rows just NEW is left.
    U_val positions = rowsOf(u"position\tcoordinates\nFRONT\t0,0,0\nP3\t1,0,0\nNEW\t2,0,0\n");
    // Two of the five cues name FRONT, and two positions carry that tag, so the table grows by two
    // rows to seven.
    U_val script =
        rowsOf(u"actionTime\tposition\tpartNumber\n1\tFRONT\tA\n2\tP3\tA\n3\tFRONT\tB\n4\tNEW\tA\n5\tfront\tA\n");
    CHECK(mergeImportedPositions(positions.getArrayZ(), script.getArrayZ(), f.show) == Ok);
    CHECK((cellsOf(positions.getArrayZ()) == Cells{{"position", "coordinates"}, {"NEW", "2,0,0"}}));
    // Each FRONT row becomes one at P1 in place and a copy at P2 at the end;
    // "front" is not the imported name and stays as it is.
    CHECK((cellsOf(script.getArrayZ()) == Cells{{"actionTime", "position", "partNumber"},
                                                {"1", "P1", "A"},
                                                {"2", "P3", "A"},
                                                {"3", "P1", "B"},
                                                {"4", "NEW", "A"},
                                                {"5", "front", "A"},
                                                {"1", "P2", "A"},
                                                {"3", "P2", "B"}}));
  }
  SECTION("without script rows the positions are still merged") {
    // P1 is dropped as a known name and Front as a tag. The blank line becomes a row with an empty
    // name, which matches neither and stays.
    U_val positions = rowsOf(u"position\nP1\nFront\n\nNEW\n");
    CHECK(mergeImportedPositions(positions.getArrayZ(), nullptr, f.show) == Ok);
    CHECK((cellsOf(positions.getArrayZ()) == Cells{{"position"}, {""}, {"NEW"}}));
  }
  SECTION("an empty table or one without a position header answers 1 and changes nothing") {
    U_val unnamed = rowsOf(u"coordinates\n0,0,0\n");
    // FRONT would be rewritten to P1 if the merge went ahead, so finding it unchanged shows that
    // the script is left alone as well.
    U_val script = rowsOf(u"position\nFRONT\n");
    CHECK(mergeImportedPositions(unnamed.getArrayZ(), script.getArrayZ(), f.show) == 1);
    CHECK((cellsOf(unnamed.getArrayZ()) == Cells{{"coordinates"}, {"0,0,0"}}));
    CHECK((cellsOf(script.getArrayZ()) == Cells{{"position"}, {"FRONT"}}));
    U_val empty = U_val::newArray();
    CHECK(mergeImportedPositions(empty.getArrayZ(), script.getArrayZ(), f.show) == 1);
  }
}

TEST_CASE("Show merge: rows merged into the active show through the loader", "[app][showMerge]") {
  MergeFixture f;
  // Counted before the merge, to show afterwards that no second show was opened.
  const uint32_t shows = f.app->shows()->numShows();
  U_val rows = rowsOf(
      u"##partsHeader\tpartNumber\tdescription\n##partsRow\tA\tother peony\n##partsRow\tB\tblue comet\n"
      u"##positionsHeader\tposition\n##positionsRow\tFRONT\n##positionsRow\tP1\n##positionsRow\tNEW\n"
      u"##scriptHeader\tactionTime\tpartNumber\tposition\n##scriptRow\t1\tA\tFRONT\n##scriptRow\t200\tB\tNEW\n");
  Vey_show* into = nullptr;
  // The last argument asks for a merge into the active show, so the loader hands back the
  // fixture's show through the pointer.
  REQUIRE(f.app->shows()->loadShowFile(u"", rows.getArrayZ(), &into, false, 0, true) == Ok);
  CHECK(into == f.show);
  CHECK(f.app->shows()->numShows() == shows);
  // A comes in both the show and the import, yet is stored once.
  CHECK((f.stored(Vey_tables::KindParts, S::partNumber.get()) == std::vector<std::string>{"A", "B"}));
  CHECK((f.stored(Vey_tables::KindPositions, S::position.get()) == std::vector<std::string>{"NEW", "P1", "P2", "P3"}));
  // Two imported cues give three rows: the one at FRONT becomes one at P1 and one at P2, the one
  // at NEW stays single.
  CHECK((f.stored(Vey_tables::KindScript, S::position.get()) == std::vector<std::string>{"NEW", "P1", "P2"}));
  // The show's duration now covers the last cue and a minute after it.
  CHECK(f.show->settings().durationMs() == 260000);

  // A later merge whose cues end sooner leaves the duration alone.
  U_val sooner = rowsOf(u"##scriptHeader\tactionTime\tpartNumber\n##scriptRow\t5\tA\n");
  REQUIRE(f.app->shows()->loadShowFile(u"", sooner.getArrayZ(), &into, false, 0, true) == Ok);
  // These rows alone would need 5000 + 60000 = 65000 ms. The merge may lengthen the duration but
  // does not shorten it.
  CHECK(f.show->settings().durationMs() == 260000);
}

TEST_CASE("Show merge: an imported script sets a new show's duration", "[app][showMerge]") {
  AppFixture f(true);
  U_val rows = rowsOf(u"##scriptHeader\tactionTime\tpartNumber\n##scriptRow\t30\tA\n##scriptRow\t90.5\tB\n");
  Vey_show* show = nullptr;
  REQUIRE(f.app->shows()->loadShowFile(u"", rows.getArrayZ(), &show, false, 0, false) == Ok);
  REQUIRE(show);
  // The larger time counts: 90.5 s is 90500 ms, and the added minute makes 150500.
  CHECK(show->settings().durationMs() == 150500);
  // Rows from a show text keep the default when they set none.
  Vey_show* second = nullptr;
  // The same rows are loaded again with just the fourth argument changed, so the different
  // duration comes from that flag and not from the cues.
  REQUIRE(f.app->shows()->loadShowFile(u"", rows.getArrayZ(), &second, true, 0, false) == Ok);
  CHECK(second->settings().durationMs() == 120000);
}
