// The show clipboard commands on a real show: copies of several tables as
// marked lines, pastes back with their offsets and filters, deletion with
// what refers to the deleted rows, duplication into flights, and
// clipboards left by other programs.
#include <catch.hpp>

#include <string>

#include "app/clipboard/vey_clipboard_commands.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"

using namespace editTest;
using Vey_tables::KindParts;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;
namespace C = Vey_clipboardCommands;

namespace {

// The base class is built first, so app is ready when host takes it. The helpers keep the parsed
// arguments in a local variable for the whole call, because the commands get a plain pointer to
// the array.
struct ClipboardFixture : appWindowsTest::AppFixture {
  ClipboardFixture() : AppFixture(true), host(app) {}
  RecordingHost host;
  void newShow() { REQUIRE(app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0); }
  // Read from the script's store. The tests take the number before a command and expect exactly
  // one more after it, even when the command changes several tables.
  int undoSteps() { return storeOf(app, KindScript)->numUndoSteps(); }
  void setClipboard(const std::u16string& text) { REQUIRE(platform->setClipboardText(text.c_str()) == Ok); }
  // The platform returns a new array that the caller has to free. A null result reads as an empty
  // string, so the tests cannot tell the two apart.
  std::string clipboard() {
    char16_t* text = platform->newClipboardWcs();
    std::string out = text ? u8(text) : "";
    delete[] text;
    return out;
  }
  U_val copy(const char16_t* rest) {
    U_val a = args(rest);
    return C::copy(&host, platform, a.getArrayZ());
  }
  U_val paste(const char16_t* rest) {
    U_val a = args(rest);
    return C::paste(&host, platform, a.getArrayZ());
  }
  U_val del(const char16_t* rest) {
    U_val a = args(rest);
    return C::del(&host, a.getArrayZ());
  }
  // Replaces the selection of this one table and leaves the others alone. As the selection table
  // 10 gathers from several tables, tests call it with an empty list to clear those that should
  // not take part.
  void select(int kind, std::initializer_list<uint32_t> indexes) {
    K_rowStoreApi* store = storeOf(app, kind);
    store->unselectAllRows();
    for (uint32_t i : indexes) REQUIRE(store->selectRow(store->rows()->mapAtIndexZ(i)) == Ok);
  }
  // The show's events with parts P1 and P2 and the per-show parts P1, P2
  // and P3.
  void addPartsAndEvents() {
    addShowRows(app);
    U_val parts = U::read(u"[{[partNumber P1]} {[partNumber P2]} {[partNumber P3]}]");
    REQUIRE(sessionOf(app, KindParts)->addRows(parts.getArrayZ(), false) == Ok);
    // With no part selected, the parts that turn up in a copy can only come from the events that
    // use them.
    storeOf(app, KindParts)->unselectAllRows();
    U_array* rows = storeOf(app, KindScript)->rows();
    // Written straight into the row maps and not through the session. The interned symbols match
    // the part numbers added above, which is how a copy finds the parts of an event.
    rows->mapAtIndexZ(0)->setAtKey(U_val(S::partNumber.get()), U_val(U::internSymbol(u"P1")));
    rows->mapAtIndexZ(1)->setAtKey(U_val(S::partNumber.get()), U_val(U::internSymbol(u"P2")));
  }
};

// Joins the first cell of each row with blanks, which for marked lines is the marker. A row that
// is no array shows as ?, and an answer that is no array gives an empty string.
std::string firstCells(const U_val& rows) {
  std::string out;
  for (uint32_t i = 0; rows.isArray() && i < rows.getArrayZ()->length(); ++i) {
    U_array* row = rows.getArrayZ()->arrayAtIndexZ(i);
    out += (out.empty() ? "" : " ") + std::string(row ? u8(row->valAtIndex(0).getWcsPermissive()) : "?");
  }
  return out;
}

}  // namespace

TEST_CASE("Clipboard commands: the song start a paste passes on", "[app][clipboard]") {
  struct Case {
    C::PasteTimes times;
    int32_t expected;
  };
  // The results, worked out: 10000 - 62000 = -52000 when the second time is used; 60000 - 62000 =
  // -2000 when the sixth field puts the first time in place of 10000; 10000 - 60000 = -50000 when
  // the fifth field turns the second time off. Without a first time nothing is subtracted,
  // although 62000 is there, and 10000 passes unchanged. In the last case the first time is taken
  // from itself, giving 0.
  for (const Case& c : {Case{{true, 60000, true, 62000, true, false, 10000}, -52000},
                        Case{{true, 60000, true, 62000, true, true, 10000}, -2000},
                        Case{{true, 60000, true, 62000, false, false, 10000}, -50000},
                        Case{{false, 0, true, 62000, true, false, 10000}, 10000},
                        Case{{true, 60000, false, 0, false, true, 10000}, 0}}) {
    CHECK(C::pasteSongStart(c.times) == c.expected);
  }
}

TEST_CASE("Clipboard commands: without a show every command answers error", "[app][clipboard]") {
  ClipboardFixture f;
  // The clipboard holds a good table, so the errors below come from the absent show and not from
  // having nothing to paste.
  f.setClipboard(u"##scriptHeader\tactionTime\n##scriptRow\t1000\n");
  for (const char16_t* rest : {u"[10]", u"[script]", u"[1]"}) {
    INFO(u8(rest));
    CHECK(isError(f.copy(rest)));
    CHECK(isError(f.paste(rest)));
    CHECK(isError(f.del(rest)));
    U_val a = args(rest);
    CHECK(isError(C::duplicate(&f.host, f.platform, a.getArrayZ())));
    CHECK(isError(C::duplicateIntoFlights(&f.host, a.getArrayZ())));
  }
}

TEST_CASE("Clipboard commands: a show copy writes marked lines of the selected rows", "[app][clipboard]") {
  ClipboardFixture f;
  f.newShow();
  f.addPartsAndEvents();
  f.setClipboard(u"left by another program");
  // Nothing selected: the clipboard is emptied.
  CHECK(isOk(f.copy(u"[10]")));
  CHECK(f.clipboard().empty());

  f.select(KindScript, {0, 1});
  // With :noClipboard the rows come back as an array of arrays of cells and are not written out as
  // text, so the markers can be checked cell by cell.
  U_val rows = f.copy(u"[1 :noBox :noClipboard]");
  REQUIRE(rows.isArray());
  CHECK(firstCells(rows) == "##scriptHeader ##scriptRow ##scriptRow ##partsHeader ##partsRow ##partsRow");
  // The parts the events use, and no other.
  std::string lines;
  // All cells are joined into one text, with a bar after each, so that a part number is found in
  // whatever column it stands.
  for (uint32_t i = 0; i < rows.getArrayZ()->length(); ++i)
    for (uint32_t j = 0; j < rows.getArrayZ()->arrayAtIndexZ(i)->length(); ++j)
      lines += u8(rows.getArrayZ()->arrayAtIndexZ(i)->valAtIndex(j).getWcsPermissive()) + "|";
  CHECK(lines.find("P3") == std::string::npos);
  CHECK(lines.find("P1") != std::string::npos);

  // To the clipboard: the same lines, tab-separated.
  CHECK(isOk(f.copy(u"[10]")));
  std::string text = f.clipboard();
  CHECK(text.rfind("##scriptHeader\t", 0) == 0);
  // The newline in front proves that the marker starts a line, and the tab behind it that cells
  // follow.
  CHECK(text.find("\n##partsRow\t") != std::string::npos);
  // The script table's selection in box mode is copied as one table.
  sessionOf(f.app, KindScript)->table()->setBoxActive(true);
  // Without :noBox an active box decides the form of the copy: the rows carry no ## markers, so a
  // paste would see a plain table.
  U_val box = f.copy(u"[1 :noClipboard]");
  CHECK(firstCells(box).find("##") == std::string::npos);
}

TEST_CASE("Clipboard commands: copy and paste back are one undo step each", "[app][clipboard]") {
  ClipboardFixture f;
  f.newShow();
  f.addPartsAndEvents();
  f.select(KindScript, {0, 1});
  REQUIRE(isOk(f.copy(u"[10]")));
  const uint32_t before = rowCount(f.app, KindScript);
  const int steps = f.undoSteps();
  CHECK(isOk(f.paste(u"[10]")));
  CHECK(rowCount(f.app, KindScript) == before + 2);
  // Two events were added but the undo count rises by one, so a single undo takes back the whole
  // paste.
  CHECK(f.undoSteps() == steps + 1);
  // Pasted again with only positions asked for: the events stay.
  f.select(KindPositions, {0});
  f.select(KindScript, {});
  REQUIRE(isOk(f.copy(u"[10]")));
  // Counted after the copy, so that the comparison covers the paste alone.
  const uint32_t positions = rowCount(f.app, KindPositions);
  const uint32_t events = rowCount(f.app, KindScript);
  CHECK(isOk(f.paste(u"[10 :positionsOnly]")));
  CHECK(rowCount(f.app, KindPositions) == positions + 1);
  CHECK(rowCount(f.app, KindScript) == events);
}

TEST_CASE("Clipboard commands: pasted events replace the one selected empty event at the cursor", "[app][clipboard]") {
  ClipboardFixture f;
  f.newShow();
  U_val empty = U::read(u"[{[actionTime 0]}]");
  REQUIRE(sessionOf(f.app, KindScript)->addRows(empty.getArrayZ(), false) == Ok);
  REQUIRE(storeOf(f.app, KindScript)->selectRow(storeOf(f.app, KindScript)->rows()->mapAtIndexZ(0)) == Ok);
  // The time is given as text in the table's own format. The count of one row below shows that the
  // event took the place of the empty one instead of being added beside it.
  f.setClipboard(u"##scriptHeader\tactionTime\tpartNumber\n##scriptRow\t00.01.000\tP1\n");
  CHECK(isOk(f.paste(u"[1]")));
  U_array* rows = storeOf(f.app, KindScript)->rows();
  REQUIRE(rows->length() == 1);
  CHECK(rows->mapAtIndexZ(0)->valAtKey(S::partNumber.get()).getSymbolZ() == U::internSymbol(u"P1"));
}

TEST_CASE("Clipboard commands: an empty or hostile clipboard loses nothing of the show", "[app][clipboard]") {
  ClipboardFixture f;
  f.newShow();
  f.addPartsAndEvents();
  const uint32_t events = rowCount(f.app, KindScript);
  f.setClipboard(u"");
  CHECK(isError(f.paste(u"[1]")));
  CHECK(rowCount(f.app, KindScript) == events);
  std::u16string many = u"##scriptHeader\tactionTime\n";
  for (int i = 0; i < 100000; ++i) many += u"##scriptRow\n";
  // The texts are, in turn: markers run together with no usable header, a time of 1 << 20
  // (1048576) digits that no integer can hold, an unknown column with a control character as its
  // cell, and 100000 rows without any cell.
  for (const std::u16string& text :
       {std::u16string(u"##scriptRow##scriptHeader\n##partsRow\n"),
        u"##scriptHeader\tactionTime\n##scriptRow\t" + std::u16string(1 << 20, u'9') + u"\n",
        std::u16string(u"##positionsHeader\tno such column\r\n##positionsRow\t\x0001\r\n"), many}) {
    f.setClipboard(text);
    U_val answer = f.paste(u"[10]");
    // Either answer will do for such input. What must hold is that the paste returns and that the
    // rows already in the show are still there, which is why the counts are compared with >=.
    CHECK((isOk(answer) || isError(answer)));
    CHECK(rowCount(f.app, KindScript) >= events);
    CHECK(rowCount(f.app, KindPositions) >= 3);
  }
}

TEST_CASE("Clipboard commands: delete deletes or detaches what refers to the rows", "[app][clipboard]") {
  ClipboardFixture f;
  f.newShow();
  addShowRows(f.app);
  // Named table: the events at the deleted position stay without it.
  f.select(KindPositions, {0});
  CHECK(isOk(f.del(u"[positions]")));
  CHECK(rowCount(f.app, KindPositions) == 2);
  CHECK(rowCount(f.app, KindScript) == 5);
  // The menu refresh is the last thing the host is told, after the rows have changed.
  CHECK(f.host.log.back() == "invalidateMenus");
  // The selection table: the events at the deleted position go with it.
  f.select(KindScript, {});
  f.select(KindPositions, {0});
  const int steps = f.undoSteps();
  CHECK(isOk(f.del(u"[10]")));
  CHECK(rowCount(f.app, KindPositions) == 1);
  CHECK(rowCount(f.app, KindScript) == 3);
  CHECK(f.undoSteps() == steps + 1);
  CHECK(isError(f.del(u"[99]")));
}

TEST_CASE("Clipboard commands: duplicate into flights", "[app][clipboard]") {
  ClipboardFixture f;
  f.newShow();
  addShowRows(f.app);
  f.select(KindScript, {0});
  // A flight of 1 or 0 leaves nothing to copy, a negative interval and a symbol in place of the
  // number are no valid input. Each answers error and the show keeps its 5 events.
  for (const char16_t* rest : {u"[:devicesPerFlightOrChain 1]", u"[:devicesPerFlightOrChain 0]",
                               u"[:devicesPerFlightOrChain 3 :timeInterval -0.5]", u"[:devicesPerFlightOrChain x]"}) {
    INFO(u8(rest));
    U_val a = args(rest);
    CHECK(isError(C::duplicateIntoFlights(&f.host, a.getArrayZ())));
    CHECK(rowCount(f.app, KindScript) == 5);
  }
  // A large request is carried out rather than refused: exactly kMaxFlightCopies new events are
  // added to the 5, in one undo step.
  U_val many = args(u"[:devicesPerFlightOrChain 500 :timeInterval 0.5]");
  const int steps = f.undoSteps();
  CHECK(isOk(C::duplicateIntoFlights(&f.host, many.getArrayZ())));
  CHECK(rowCount(f.app, KindScript) == 5 + C::kMaxFlightCopies);
  CHECK(f.undoSteps() == steps + 1);
  // duplicate by table symbol and by number.
  f.select(KindScript, {0});
  U_val bySymbol = args(u"[script]");
  CHECK(isOk(C::duplicate(&f.host, f.platform, bySymbol.getArrayZ())));
  // One selected event gives one copy, hence 6 where the count before was 5.
  CHECK(rowCount(f.app, KindScript) == 6 + C::kMaxFlightCopies);
}

TEST_CASE("Clipboard commands: cut copies, then deletes or detaches", "[app][clipboard]") {
  ClipboardFixture f;
  f.newShow();
  addShowRows(f.app);
  // Positions locked in place: neither cut nor delete changes anything.
  REQUIRE(f.app->activeShow()->settings().setPerShowSetting(S::positionsLockedInPlace.get(), U_val(true)) == Ok);
  REQUIRE(f.app->activeShow()->settings().positionsLockedInPlace());
  f.select(KindPositions, {0});
  f.setClipboard(u"kept");
  // The keyword asks for an error when the positions are locked. A cut has to test this before it
  // copies, or the clipboard would already have lost its text "kept" when the error comes.
  U_val lockedCut = args(u"[positions :errorIfConflictsWithPositionsLockedInPlace]");
  CHECK(isError(C::cut(&f.host, f.platform, lockedCut.getArrayZ())));
  CHECK(isError(f.del(u"[positions :errorIfConflictsWithPositionsLockedInPlace]")));
  CHECK(rowCount(f.app, KindPositions) == 3);
  CHECK(f.clipboard() == "kept");
  REQUIRE(f.app->activeShow()->settings().setPerShowSetting(S::positionsLockedInPlace.get(), U_val(false)) == Ok);

  // The selection table: the position and its two events go to the
  // clipboard and out of the show.
  f.select(KindScript, {});
  f.select(KindPositions, {0});
  const int steps = f.undoSteps();
  U_val selection = args(u"[10]");
  CHECK(isOk(C::cut(&f.host, f.platform, selection.getArrayZ())));
  CHECK(rowCount(f.app, KindPositions) == 2);
  CHECK(rowCount(f.app, KindScript) == 3);
  // The copying half of a cut adds no undo step, and the deletion in two tables adds one.
  CHECK(f.undoSteps() == steps + 1);
  std::string text = f.clipboard();
  CHECK(text.find("##positionsRow\t") != std::string::npos);
  CHECK(text.find("##scriptRow\t") != std::string::npos);
  // And back.
  CHECK(isOk(f.paste(u"[10]")));
  CHECK(rowCount(f.app, KindPositions) == 3);
  CHECK(rowCount(f.app, KindScript) == 5);

  // A named table: the events at the cut position stay, without it.
  f.select(KindScript, {});
  f.select(KindPositions, {0});
  // Naming the table limits the cut to its own rows. The same position cut through table 10 above
  // took its two events along.
  U_val named = args(u"[positions]");
  CHECK(isOk(C::cut(&f.host, f.platform, named.getArrayZ())));
  CHECK(rowCount(f.app, KindPositions) == 2);
  CHECK(rowCount(f.app, KindScript) == 5);
}

TEST_CASE("Clipboard commands: a paste snaps the pasted events when asked", "[app][clipboard]") {
  ClipboardFixture f;
  f.newShow();
  addShowRows(f.app);
  // At 10 frames a second a frame lasts 1000 / 10 = 100 ms, so a snapped time is a multiple of
  // 100.
  REQUIRE(f.app->activeShow()->settings().setPerShowSetting(S::timelineSnapToFps.get(), U_val(10)) == Ok);
  K_rowStoreApi* store = storeOf(f.app, KindScript);
  U_map* original = store->rows()->mapAtIndexZ(4);
  // 3234 lies off the grid on purpose (3234 % 100 = 34). If a paste snapped the selected events
  // instead of the pasted ones, this time would change and the check in the loop would catch it.
  original->setAtKey(U_val(S::actionTime.get()), U_val(3234));
  f.select(KindScript, {4});
  const std::u16string marked = u"##scriptHeader\tactionTime\tpartNumber\n##scriptRow\t0\tP5\n";
  const std::u16string plain = u"actionTime\tpartNumber\n0\tP7\n";
  struct Case {
    bool marked;
    const char16_t* rest;
    bool aligned;
  };
  // Marked lines go in through the selection table 10, plain ones through tables 1 and 5, each
  // with and without the snap keyword. The times asked for, 1234 and 5678, are both off the grid,
  // so an aligned result must come from snapping.
  for (const Case& c :
       {Case{true, u"[10 :timeMs 1234]", false}, Case{true, u"[10 :timeMs 1234 :alignToSnapToFps]", true},
        Case{false, u"[1 :timeMs 5678]", false}, Case{false, u"[5 :timeMs 5678 :alignToSnapToFps]", true}}) {
    INFO(u8(c.rest));
    f.setClipboard(c.marked ? marked : plain);
    const int steps = f.undoSteps();
    // Taken anew for each case, because the events pasted by earlier cases stay in the show.
    const uint32_t before = rowCount(f.app, KindScript);
    CHECK(isOk(f.paste(c.rest)));
    REQUIRE(rowCount(f.app, KindScript) == before + 1);
    U_array* rows = store->rows();
    // Relies on the pasted event being the last row of the store.
    if (c.aligned) CHECK(rows->mapAtIndexZ(rows->length() - 1)->valAtKey(S::actionTime.get()).getIntZ() % 100 == 0);
    CHECK(f.undoSteps() == steps + 1);
    // The selected event that was not pasted neither moves nor loses its
    // selection.
    CHECK(original->valAtKey(S::actionTime.get()).getIntZ() == 3234);
    CHECK(K_rowStoreApi::isPlainRowSelected(original));
  }
  // A table without an event time goes where it was asked.
  f.setClipboard(u"partNumber\tdescription\nP9\tRed\n");
  const uint32_t events = rowCount(f.app, KindScript);
  // The answer is not checked, just that a table of parts adds no events.
  f.paste(u"[5]");
  CHECK(rowCount(f.app, KindScript) == events);
}

TEST_CASE("Clipboard commands: cut of selected models takes their positions and events along", "[app][clipboard]") {
  ClipboardFixture f;
  f.newShow();
  addRows(f.app, Vey_tables::KindModels, u"[{[modelRef 1]} {[modelRef 2]}]", {});
  // Two positions stand on model 1 and one on model 2, and each has one event by its name. Cutting
  // model 1 must therefore take A-1 and A-2 with their events and leave one row in each of the
  // three tables.
  addRows(f.app, KindPositions,
          u"[{[coordinates [0.0 0.0 0.0]] [modelRef 1]} {[coordinates [10.0 0.0 0.0]] [modelRef 1]}"
          u" {[coordinates [20.0 0.0 0.0]] [modelRef 2]}]",
          {u"A-1", u"A-2", u"B-1"});
  addRows(f.app, KindScript, u"[{[actionTime 1000]} {[actionTime 2000]} {[actionTime 3000]}]",
          {u"A-1", u"A-2", u"B-1"});
  f.select(Vey_tables::KindModels, {0});
  const int steps = f.undoSteps();
  U_val selection = args(u"[10]");
  CHECK(isOk(C::cut(&f.host, f.platform, selection.getArrayZ())));
  CHECK(rowCount(f.app, Vey_tables::KindModels) == 1);
  CHECK(rowCount(f.app, KindPositions) == 1);
  CHECK(rowCount(f.app, KindScript) == 1);
  CHECK(f.undoSteps() == steps + 1);
  const std::string text = f.clipboard();
  const size_t models = text.find("##modelsRow\t"), positions = text.find("##positionsRow\t"),
               events = text.find("##scriptRow\t");
  // find() gives npos, the largest size_t, when a marker is absent. The order checks below could
  // then pass by accident, so each marker has to be present first.
  REQUIRE(models != std::string::npos);
  REQUIRE(positions != std::string::npos);
  REQUIRE(events != std::string::npos);
  // The tables are written in the order of reference: models, then the positions on them, then the
  // events at those positions.
  CHECK(models < positions);
  CHECK(positions < events);
  CHECK(text.find("B-1") == std::string::npos);
}
