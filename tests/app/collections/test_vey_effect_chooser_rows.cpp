// The effect chooser's rows: the show's own parts first (last inserted on
// top), then the chosen collection's, each part once and never a rack; the
// window of rows, the header, and when rows count as up to date.
#include <catch.hpp>

#include "app/application/menus/vey_app_session_menus.h"
#include "app/collections/vey_effect_chooser_rows.h"
#include "app/popups/vey_transient_windows.h"
#include "k/api/k_capability_apis.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "parts_files_fixture.h"
#include "popups/popups_fixture.h"
#include "u/value/u_val_build.h"

using namespace partsFilesTest;

namespace {

struct ChooserFixture : PartsFilesFixture {
  Vey_show* show = nullptr;
  int32_t fileId = 0;
  ChooserFixture() {
    show = newShow();
    for (const char16_t* number : {u"B", u"A", u"C"}) putOwn(show, number, (std::u16string(u"own ") + number).c_str());
    fileId = newFile(false);
    Vey_auxParts* file = byId(fileId);
    for (const char16_t* number : {u"A", u"D"}) put(file, number, (std::u16string(u"file ") + number).c_str());
    U_val rack = typedPart(u"R", u"a rack", S::rack.get());
    REQUIRE(sessionOf(file)->addPart(rack.getMapZ(), false, true) == Ok);
    chooserSelect(fileId);
  }
  // One rows callback of the effect chooser with the map.
  void callback(U_val& map) { app->testAndUpdateFormattedRows(0, map.getMapZ()); }
  U_val request(int32_t scroll, int32_t rows, const char16_t* filter = u"") {
    return U_val::newMap(
        {S::scrollPosY, U_val(scroll), S::rectY, U_val(rows), S::customFilterString, U_val::newText(filter)});
  }
  static std::vector<std::string> ids(const U_val& map) {
    std::vector<std::string> out;
    U_val list = map.getMapZ()->valAtKey(S::assembledRowIds.get());
    for (uint32_t i = 0; list.isArray() && i < list.length(); ++i) out.push_back(u8(list[int(i)].getSymbolZ()->name_));
    return out;
  }
  static U_val rows(const U_val& map) { return map.getMapZ()->valAtKey(S::formattedRows.get()); }
};

using Ids = std::vector<std::string>;

// The session menus in the factory table before the application is made:
// they tell which collection ids the chooser may list.
struct SessionMenusFirst {
  SessionMenusFirst() { installSessionMenus(Vey_appFactories::installed()); }
};
struct ChooserWithMenusFixture : SessionMenusFirst, ChooserFixture {};

}  // namespace

TEST_CASE("Effect chooser rows: the show's parts first, each part once, never a rack", "[app][effectChooser]") {
  ChooserFixture f;
  f.show->partsFacetFilter().notePartInserted(sym(u"B"));
  f.show->partsFacetFilter().notePartInserted(sym(u"A"));
  U_val map = f.request(0, 100);
  f.callback(map);
  // A and B by their last insertion, then the never-inserted C, then the
  // file's D; the file's A and its rack R are not listed.
  CHECK(ChooserFixture::ids(map) == (Ids{"A", "B", "C", "D"}));
  CHECK(map.getMapZ()->valAtKey(S::numAssembledRows.get()) == U_val(4));
  U_val rows = ChooserFixture::rows(map);
  REQUIRE(rows.length() == 5);
  for (uint32_t r = 0; r < rows.length(); ++r) CHECK(rows[int(r)].length() == 15);
  // The header names the columns; the part number is the second column.
  CHECK(text(rows[0][1]) == "Part Number");
  CHECK(text(rows[1][1]) == "A");
  CHECK(text(rows[1][6]) == "own A");
  CHECK(text(rows[4][1]) == "D");
  CHECK(text(rows[4][6]) == "file D");
  CHECK(map.getMapZ()->valAtKey(S::generation.get()).isInt());
  // The filter text is the show's from now on.
  CHECK(text(f.show->partsFacetFilter().chooserFilterText).empty());
}

TEST_CASE("Effect chooser rows: the first cell is the part's icon, as its table draws it", "[app][effectChooser]") {
  ChooserFixture f;
  U_val map = f.request(0, 100);
  f.callback(map);
  REQUIRE(ChooserFixture::ids(map) == (Ids{"A", "B", "C", "D"}));
  U_val rows = ChooserFixture::rows(map);
  REQUIRE(rows.length() == 5);
  // The header's icon column has no name: a text all the same.
  REQUIRE(rows[0][0].getWcsPermissive());
  CHECK(text(rows[0][0]).empty());
  // Each data row's first cell is the element the parts table itself gives
  // (A to C the show's own, D the file's), not its texts flattened to
  // nothing; the cells after it stay texts.
  Vey_editSessionApi* own = f.show->tables().session(Vey_tables::KindParts);
  struct Case {
    uint32_t row;
    Vey_editSessionApi* session;
  } cases[] = {{1, own}, {2, own}, {3, own}, {4, sessionOf(f.byId(f.fileId))}};
  for (const Case& c : cases) {
    INFO("row " << c.row);
    U_val cell = rows[int(c.row)][0];
    REQUIRE(cell.isArray());
    REQUIRE_FALSE(cell.getArrayZ()->isString());
    const std::string shown = stringified(cell);
    CHECK(shown.rfind("[td [class {[insertButton true]}] [span [class {[insertButtonIconContainer true]}] "
                      "[span [class {[insertButtonIcon true]}] [style {[backgroundImageData ",
                      0) == 0);
    // The parts have descriptions: an effect icon, not a stand-in.
    CHECK(shown.find("textures/") == std::string::npos);
    K_table* table = c.session->table();
    U_map* part = nullptr;
    // The table's own row of the part (it holds the columns the table
    // derives, the icon among them).
    U_array* shownRows = table->storeRows();
    for (uint32_t i = 0; i < shownRows->length() && !part; ++i)
      if (U_map* r = shownRows->mapAtIndexZ(i);
          r && text(r->valAtKey(S::partNumber.get())) == text(rows[int(c.row)][1]))
        part = r;
    REQUIRE(part);
    CHECK(shown == stringified(table->formattedCellValueForKey(part, S::insertButton.get(), -1, false)));
    CHECK(rows[int(c.row)][1].getWcsPermissive());
  }
}

TEST_CASE("Effect chooser rows: the window, the header and the filter", "[app][effectChooser]") {
  ChooserFixture f;
  struct Case {
    int32_t scroll, rows;
    const char16_t* filter;
    Ids ids;
    uint32_t formatted;  // rows written, the header included
    const char* first;   // the part number of the first data row
  } cases[] = {
      {0, 1, u"", {}, 1, ""},                      // the header alone
      {0, 0, u"", {}, 0, ""},                      // nothing
      {1, 3, u"", {"A", "B", "C", "D"}, 3, "B"},   // data rows 1 and 2
      {3, 10, u"", {"A", "B", "C", "D"}, 2, "D"},  // past the end
      {0, 10, u"file", {"A", "D"}, 3, "A"},        // the show's A fails: the file's A is listed
      {0, 10, u"own", {"A", "B", "C"}, 4, "A"},
  };
  for (const Case& c : cases) {
    INFO("scroll " << c.scroll << " rows " << c.rows << " filter " << u8(c.filter));
    U_val map = f.request(c.scroll, c.rows, c.filter);
    f.callback(map);
    CHECK(ChooserFixture::ids(map) == c.ids);
    CHECK(map.getMapZ()->valAtKey(S::numAssembledRows.get()) == U_val(int32_t(c.ids.size())));
    U_val rows = ChooserFixture::rows(map);
    REQUIRE(rows.length() == c.formatted);
    if (c.formatted > 1) CHECK(text(rows[1][1]) == c.first);
    CHECK(text(f.show->partsFacetFilter().chooserFilterText) == u8(c.filter));
  }
}

TEST_CASE("Effect chooser rows: up to date, or built again", "[app][effectChooser]") {
  ChooserFixture f;
  // The chooser counts as open for the up-to-date test.
  std::vector<popupsTest::Opening> openings;
  f.app->transients()->setOpeners(std::make_unique<popupsTest::RecordingOpeners>(&openings));
  REQUIRE(f.app->openEffectChooser(S::chooseEffectAndInsertEvent.get(), U_val::newText(u"")) == Ok);
  U_val map = f.request(0, 10);
  f.callback(map);
  REQUIRE(ChooserFixture::ids(map) == (Ids{"A", "B", "C", "D"}));

  // The same inputs again leave the map as it is.
  map.getMapZ()->setAtKey(S::formattedRows.get(), U_val());
  f.callback(map);
  CHECK(ChooserFixture::rows(map).isUndefined());

  // Another collection alone rebuilds: the generic effects.
  f.chooserSelect(1);
  f.callback(map);
  CHECK(ChooserFixture::rows(map).isArray());
  CHECK(ChooserFixture::ids(map).size() > 4);
  CHECK(ChooserFixture::ids(map)[3] != "D");

  // 4,096 edits of the show's parts between two callbacks, the row as it
  // was at the end: the low 12 bits of the change count are what they were,
  // and the rows are built again all the same.
  map.getMapZ()->setAtKey(S::formattedRows.get(), U_val());
  f.callback(map);
  REQUIRE(ChooserFixture::rows(map).isUndefined());
  K_rowStoreApi* store = f.show->tables().session(Vey_tables::KindParts)->table()->rowStore();
  const int before = store->dataChangeCount();
  U_map* row = store->rows()->mapAtIndexZ(0);
  U_val original = row->valAtKey(S::description.get());
  for (int i = 0; i < 4095; ++i) {
    U_val props = U_val::newMap({S::description, U_val(sym(i % 2 ? u"one" : u"two"))});
    REQUIRE(store->setRowProps(row, props.getMapZ(), false) == 1);
  }
  U_val props = U_val::newMap({S::description, original});
  REQUIRE(store->setRowProps(row, props.getMapZ(), false) == 1);
  REQUIRE(store->dataChangeCount() - before == 4096);
  f.callback(map);
  CHECK(ChooserFixture::rows(map).isArray());
}

TEST_CASE("Effect chooser rows: a file chosen after an earlier one closed", "[app][effectChooser]") {
  ChooserFixture f;
  // File 4 is the fixture's; file 5 comes next and 4 is closed.
  const int32_t second = f.newFile(false);
  f.put(f.byId(second), u"E", u"second E");
  REQUIRE(f.selectParts(f.fileId) == U_val(S::ok.get()));
  REQUIRE(isSym(f.op(u"[:close]"), S::ok));
  REQUIRE_FALSE(f.byId(f.fileId));
  f.chooserSelect(second);
  CHECK(f.registry->effectChooserPartsId() == second);
  U_val map = f.request(0, 10);
  f.callback(map);
  CHECK(ChooserFixture::ids(map) == (Ids{"A", "B", "C", "E"}));
  // Without a show the chooser gets nothing.
  U_val rest = U::read(u"[]");
  f.base.api<K_closeShowApi>(u"closeShowApi")->closeShowForScript(rest.getArrayZ());
  U_val none = f.request(0, 10);
  if (!f.app->activeShow()) {
    f.callback(none);
    CHECK(ChooserFixture::rows(none).isUndefined());
  }
}

TEST_CASE("Effect chooser: replacing a part opens it with the show's filter", "[app][effectChooser]") {
  ChooserFixture f;
  std::vector<popupsTest::Opening> openings;
  f.app->transients()->setOpeners(std::make_unique<popupsTest::RecordingOpeners>(&openings));
  // The chooser lists what effectChooserSelectParts chose, and draws again.
  CHECK(f.app->transients()->chooserCollectionId() == f.fileId);
  U_val map = f.request(0, 10, u"peony");
  f.callback(map);
  U_val answer = f.replacePart(U::read(u"[:chooseEffectForEvent]"));
  CHECK(isSym(answer, S::ok));
  REQUIRE(openings.size() == 1);
  CHECK(openings[0].kind == "chooser");
  CHECK(text(popupsTest::option(openings[0].options, u"initialFilterPhrase")) == "peony");
  CHECK(f.app->transients()->chooserContext() == S::chooseEffectForEvent.get());
  // One chooser at a time: the second is refused.
  CHECK(isSym(f.replacePart(U::read(u"[:chooseEffectForEvent]")), S::error));
}

TEST_CASE("Effect chooser: a chosen row's part number finds the row the chooser listed", "[app][effectChooser]") {
  ChooserWithMenusFixture f;
  std::vector<popupsTest::Opening> openings;
  f.app->transients()->setOpeners(std::make_unique<popupsTest::RecordingOpeners>(&openings));
  REQUIRE(f.app->openEffectChooser(S::chooseEffectAndInsertEvent.get(), U_val::newText(u"")) == Ok);
  struct Case {
    const char16_t* id;
    const char* description;  // of the row queued with addEvent; empty: nothing queued
  } cases[] = {{u"A", "own A"}, {u"D", "file D"}, {u"R", ""}, {u"NONE", ""}};
  for (const Case& c : cases) {
    INFO(u8(c.id));
    f.clearQueue();
    U_val data = U_val::newMap({S::command, U_val(S::chooseRow.get()), S::assembledRowId, U_val(sym(c.id))});
    U_val answer;
    REQUIRE(f.app->handleCallback(&answer, 0, S::chooser.get(), data) == Ok);
    std::vector<U_val> queued = f.commands();
    if (!*c.description) {
      CHECK(queued.empty());
      continue;
    }
    REQUIRE(queued.size() == 1);
    CHECK(ChooserFixture::verbOf(queued[0]) == "addEvent");
    U_val row = ChooserFixture::argOf(queued[0], 2);
    REQUIRE(row.isMap());
    CHECK(text(row.getMapZ()->valAtKey(S::description.get())) == c.description);
  }
}

TEST_CASE("Effect chooser rows: while one chooser stays open the rows keep their order", "[app][effectChooser]") {
  ChooserFixture f;
  std::vector<popupsTest::Opening> openings;
  f.app->transients()->setOpeners(std::make_unique<popupsTest::RecordingOpeners>(&openings));
  REQUIRE(f.app->openEffectChooser(S::chooseEffectAndInsertEvent.get(), U_val::newText(u"")) == Ok);
  U_val map = f.request(0, 10);
  f.callback(map);
  REQUIRE(ChooserFixture::ids(map) == (Ids{"A", "B", "C", "D"}));

  // C is inserted, then the file's D, which joins the show's parts: each
  // stays in the row it had, D now with the show's own row.
  f.show->partsFacetFilter().notePartInserted(sym(u"C"));
  f.putOwn(f.show, u"D", u"own D");
  f.show->partsFacetFilter().notePartInserted(sym(u"D"));
  U_val after = f.request(0, 10);
  f.callback(after);
  CHECK(ChooserFixture::ids(after) == (Ids{"A", "B", "C", "D"}));
  U_val rows = ChooserFixture::rows(after);
  REQUIRE(rows.length() == 5);
  CHECK(text(rows[4][1]) == "D");
  CHECK(text(rows[4][6]) == "own D");

  // A new filter lists anew, the last inserted on top.
  U_val filtered = f.request(0, 10, u"own");
  f.callback(filtered);
  CHECK(ChooserFixture::ids(filtered) == (Ids{"D", "C", "A", "B"}));

  // So does the next opening.
  f.app->face().closeContextMenuOrChooser();
  REQUIRE(f.app->openEffectChooser(S::chooseEffectAndInsertEvent.get(), U_val::newText(u"")) == Ok);
  U_val reopened = f.request(0, 10);
  f.callback(reopened);
  CHECK(ChooserFixture::ids(reopened) == (Ids{"D", "C", "A", "B"}));
}

TEST_CASE("Effect chooser rows: an event added to the script lists the rows again", "[app][effectChooser]") {
  ChooserFixture f;
  std::vector<popupsTest::Opening> openings;
  f.app->transients()->setOpeners(std::make_unique<popupsTest::RecordingOpeners>(&openings));
  REQUIRE(f.app->openEffectChooser(S::chooseEffectAndInsertEvent.get(), U_val::newText(u"")) == Ok);
  U_val map = f.request(0, 10);
  f.callback(map);
  REQUIRE(ChooserFixture::rows(map).isArray());
  map.getMapZ()->setAtKey(S::formattedRows.get(), U_val());
  f.callback(map);
  REQUIRE(ChooserFixture::rows(map).isUndefined());
  // The parts' Used column counts the script's events: a new event alone
  // makes the rows stale.
  K_rowStoreApi* script = f.show->tables().session(Vey_tables::KindScript)->table()->rowStore();
  U_val events = U_val::newArray({U_val::newMap({S::partNumber, U_val(sym(u"A"))})});
  U_val added;
  REQUIRE(script->addRows(&added, events.getArrayZ()) == Ok);
  f.callback(map);
  CHECK(ChooserFixture::rows(map).isArray());
}
