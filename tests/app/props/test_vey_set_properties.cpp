// The write-back of the property panels on a real show: coordinates and
// angles rebuilt per row from the components a panel leaves alone, the
// pairs that write nothing, position renames with their references, and a
// write that cannot finish leaving nothing behind.
#include <catch.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "app/props/vey_set_properties.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"

using namespace editTest;
using Vey_tables::KindLayout;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// The constructor adds no rows itself, so a test that needs them calls newShow before it reads a
// column, a sid or the undo count. Writes go through the script command, while results are read
// back in two ways: as stored row values and as the text a panel shows.
struct SetFixture : appWindowsTest::AppFixture {
  SetFixture() : AppFixture(true) { ev.definePlatformFunctions(); }
  // The rest is spliced in behind corvel_ and carries the panel kind, a sid or -1 for the selected
  // rows, the pairs and an option. What evaluateText itself returns is not looked at, so a refusal
  // has to be read from the returned value.
  U_val run(const std::u16string& rest) {
    U_val out;
    std::u16string text = u"[setProperties corvel_ " + rest + u"]";
    ev.evaluateText(&out, text.c_str());
    return out;
  }
  // The expected texts of the tests rest on the rows added here: the positions A-1, A-2 and B-1 at
  // x 0, 10 and 20, and five events that refer to them.
  void newShow() {
    REQUIRE(app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
    addShowRows(app);
  }
  K_rowStoreApi* positions() { return storeOf(app, KindPositions); }
  // Counted on the positions store alone. A rename that also changes events and racks is still
  // expected to add one step here.
  int undoSteps() { return positions()->numUndoSteps(); }
  // The stored value of the key of each row of the kind, "|" between rows.
  std::string column(int kind, U_symbol* key) {
    std::string out;
    U_array* rows = storeOf(app, kind)->rows();
    // A store without a row array gives the empty text instead of a null access.
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      const U_val v = rows->mapAtIndexZ(i)->valAtKey(key);
      // A symbol is written by its bare name and other values as stringified, so names read
      // A-1|A-2|B-1 while coordinates keep their brackets, as in [0.0 12.0 0.0].
      out += (i ? "|" : "") + (v.isSymbol() ? u8(v.getSymbolZ()->name_) : stringified(v));
    }
    return out;
  }
  // The same, sorted: the layout keeps its racks in an order of its own.
  std::string sortedColumn(int kind, U_symbol* key) {
    std::vector<std::string> parts;
    // The bar added at the end closes the last part, so the loop needs no case for it: A-2|A-1
    // becomes A-2|A-1|, is cut into A-2 and A-1, and comes back as A-1|A-2.
    std::string all = column(kind, key) + "|", out;
    for (size_t at; (at = all.find('|')) != std::string::npos; all.erase(0, at + 1)) parts.push_back(all.substr(0, at));
    std::sort(parts.begin(), parts.end());
    // The separator depends on out having content. Empty values sort to the front and therefore
    // leave no bar in the result.
    for (const std::string& p : parts) out += (out.empty() ? "" : "|") + p;
    return out;
  }
  // The panel's text of the key for the row at the index.
  std::string shown(uint32_t index, const char16_t* key, const char16_t* option) {
    // Sid, key and option stand in the same order as in the command's text. The option decides
    // whether a key such as x is read as a component of the stored coordinates.
    U_val request = U_val::newArray(
        {U_val(storedRowSid(positions(), index)), U_val(U::internSymbol(key)), U_val(U::internSymbol(option))});
    const U_val text = sessionOf(app, KindPositions)->properties().propertyValueEditableText(request.getArrayZ());
    // An answer that holds no text becomes a question mark, which differs from an empty text and
    // fails against an expected number.
    return text.getWcsPermissive() ? u8(text.getWcsPermissive()) : "?";
  }
  // Rows 0 and 1 with a bar between them, so that a test can compare the two halves.
  std::string angles() { return shown(0, u"angle", u":none") + "|" + shown(1, u"angle", u":none"); }
  std::u16string sidOf(uint32_t index) {
    // A sid in decimal is plain ASCII, so widening it character by character gives valid UTF-16.
    const std::string s = std::to_string(storedRowSid(positions(), index));
    return std::u16string(s.begin(), s.end());
  }
  // A failed undo ends the test here, because the comparisons that follow it would say nothing.
  void undo() { REQUIRE(sessionOf(app, KindPositions)->table()->undo() == Ok); }
};

}  // namespace

TEST_CASE("Set properties: what is refused", "[app][props][setProperties]") {
  SetFixture f;
  // The request is well formed; what it lacks is an open show.
  CHECK(isError(f.run(u":position -1 '[[y \"12\"]] :reconstructCoordinates")));
  f.newShow();
  // Read after newShow, so that steps left by adding the rows do not count as changes made by the
  // refused calls.
  const int steps = f.undoSteps();
  // Nothing selected; an unknown row; another panel; no pairs.
  for (const char16_t* bad : {u":position -1 '[[y \"12\"]]", u":position", u":position 999999 '[[y \"12\"]]",
                              u":camera -1 '[[y \"12\"]]", u"3 -1 '[[y \"12\"]]"}) {
    INFO(u8(bad));
    CHECK(isError(f.run(bad)));
  }
  // With a row selected, -1 now names something to write. The refusals below therefore come from
  // the pairs: none given, a plain text, and a map where an array is expected.
  selectStoredRows(f.positions(), {0});
  for (const char16_t* bad : {u":position -1", u":position -1 \"y 12\"", u":position -1 '{[y \"12\"]}"}) {
    INFO(u8(bad));
    CHECK(isError(f.run(bad)));
  }
  // None of the eight refused calls since the count was read may leave an undo step.
  CHECK(f.undoSteps() == steps);
}

TEST_CASE("Set properties: coordinates from their components", "[app][props][setProperties]") {
  SetFixture f;
  f.newShow();
  // The six numbers all differ, so a component taken from the wrong row or the wrong axis shows up
  // in the checks. Writing by sid needs no selection.
  REQUIRE(isOk(f.run(u":position " + f.sidOf(0) + u" '[[coordinates \"1.0 2.0 3.0\"]]")));
  REQUIRE(isOk(f.run(u":position " + f.sidOf(1) + u" '[[coordinates \"4.0 5.0 6.0\"]]")));
  const std::string before = f.column(KindPositions, S::coordinates.get());
  INFO(before);
  selectStoredRows(f.positions(), {0, 1});
  // Counted after the two writes that set the rows up, so the difference below belongs to the
  // panel writes alone.
  const int steps = f.undoSteps();
  // Each row keeps its own x and z: the unchanged marker, a missing and a
  // blank component alike.
  CHECK(isOk(f.run(u":position -1 '[[x \"undefined\"] [y \"12\"]] :reconstructCoordinates")));
  // Row 0 was 1 2 3. The marker keeps x, the z that is not in the pairs stays too, and y alone
  // becomes 12.
  CHECK(f.shown(0, u"x", u":deconstructCoordinates") + " " + f.shown(0, u"y", u":deconstructCoordinates") + " " +
            f.shown(0, u"z", u":deconstructCoordinates") ==
        "1.0 12.0 3.0");
  CHECK(f.shown(1, u"x", u":deconstructCoordinates") + " " + f.shown(1, u"y", u":deconstructCoordinates") + " " +
            f.shown(1, u"z", u":deconstructCoordinates") ==
        "4.0 12.0 6.0");
  // Rebuilding the coordinates must not disturb the names of the same rows.
  CHECK(f.column(KindPositions, S::position.get()) == "A-1|A-2|B-1");
  // The pairs need not follow the axis order: here z comes before y. Both blank text and the #< >
  // spelling of the marker leave the component alone, so row 1 goes from 4 12 6 to 4 7 6.
  CHECK(isOk(f.run(u":position -1 '[[x \" \"] [z #<\"undefined\">] [y \"7\"]] :reconstructCoordinates")));
  CHECK(f.shown(1, u"x", u":deconstructCoordinates") + " " + f.shown(1, u"y", u":deconstructCoordinates") + " " +
            f.shown(1, u"z", u":deconstructCoordinates") ==
        "4.0 7.0 6.0");
  // One undo step each, restoring every row.
  CHECK(f.undoSteps() == steps + 2);
  // Two undos answer the two panel writes and bring back 1 2 3 and 4 5 6, not the coordinates the
  // rows had when the show was made.
  f.undo();
  f.undo();
  CHECK(f.column(KindPositions, S::coordinates.get()) == before);
  // Without the option the components are no columns: nothing is written.
  CHECK(isOk(f.run(u":position -1 '[[y \"12\"]]")));
  CHECK(f.column(KindPositions, S::coordinates.get()) == before);
}

TEST_CASE("Set properties: angles from their components", "[app][props][setProperties]") {
  SetFixture f;
  f.newShow();
  REQUIRE(isOk(f.run(u":position " + f.sidOf(0) + u" '[[h \"10\"] [p \"20\"] [r \"30\"]] :reconstructAngle")));
  REQUIRE(isOk(f.run(u":position " + f.sidOf(1) + u" '[[h \"40\"] [p \"50\"] [r \"60\"]] :reconstructAngle")));
  // The components are kept as the panel shows them after the write, because the angle is stored
  // as a whole and its parts are worked out again on reading. The test thus does not depend on 20
  // coming back with the same digits.
  const std::string h0 = f.shown(0, u"h", u":deconstructAngle"), p0 = f.shown(0, u"p", u":deconstructAngle");
  const std::string h1 = f.shown(1, u"h", u":deconstructAngle"), p1 = f.shown(1, u"p", u":deconstructAngle");
  const std::string r0 = f.shown(0, u"r", u":deconstructAngle");
  INFO(h0 << " " << p0 << " " << h1 << " " << p1);
  // Guards the checks below: if both rows showed the same h, a value copied from one row to the
  // other would go unnoticed.
  CHECK(h0 != h1);
  selectStoredRows(f.positions(), {0, 1});
  // Only r is given, so h and p have to be taken from the row being written: 10 20 30 turns into
  // 10 20 45, and 40 50 60 into 40 50 45.
  CHECK(isOk(f.run(u":position -1 '[[r \"45\"]] :reconstructAngle")));
  CHECK(f.shown(0, u"h", u":deconstructAngle") == h0);
  CHECK(f.shown(0, u"p", u":deconstructAngle") == p0);
  CHECK(f.shown(1, u"h", u":deconstructAngle") == h1);
  CHECK(f.shown(1, u"p", u":deconstructAngle") == p1);
  CHECK(f.shown(0, u"r", u":deconstructAngle") == f.shown(1, u"r", u":deconstructAngle"));
  // Equal r in both rows is not enough by itself; this shows that the write changed row 0.
  CHECK(f.shown(0, u"r", u":deconstructAngle") != r0);

  // Each panel's components against the angle text written directly.
  struct Case {
    // The components go to row 0 with the option and the angle text to row 1 without it. The
    // expected texts have 0.0 where p or r is blank beside a given h, so a blank here stands for
    // zero, whereas a blank coordinate keeps the row's own value.
    const char16_t* components;
    const char16_t* angle;
  };
  for (const Case& c :
       {Case{u"[h \"\"] [p \"\"] [r \"30\"]", u"30"}, Case{u"[h \"10\"] [p \"\"] [r \"\"]", u"10 0.0 0.0"},
        Case{u"[h \"10\"] [p \" \"] [r \"5\"]", u"10 0.0 5"}}) {
    INFO(u8(c.components));
    REQUIRE(isOk(f.run(u":position " + f.sidOf(1) + u" '[[angle \"" + c.angle + u"\"]]")));
    REQUIRE(isOk(f.run(u":position " + f.sidOf(0) + u" '[" + c.components + u"] :reconstructAngle")));
    const std::string both = f.angles();
    // The joined text is cut at its first bar, and the half of row 0 must equal the half of row 1.
    CHECK(both.substr(0, both.find('|')) == both.substr(both.find('|') + 1));
  }
}

TEST_CASE("Set properties: values that write nothing", "[app][props][setProperties]") {
  SetFixture f;
  f.newShow();
  selectStoredRows(f.positions(), {0, 1});
  const std::string names = f.column(KindPositions, S::position.get());
  const std::string coordinates = f.column(KindPositions, S::coordinates.get());
  const int steps = f.undoSteps();
  // Numbers, maps, arrays and the unchanged marker are no edits.
  for (const char16_t* pairs :
       {u"[[coordinates 5]]", u"[[coordinates {[x 1]}]]", u"[[coordinates [1 2 3]]]", u"[[position \"undefined\"]]",
        u"[[position #<\"undefined\">]]", u"[[coordinates]]", u"[3 \"x\"]"}) {
    INFO(u8(pairs));
    // The quote is put in front here, so the table holds bare lists. The answer is ok although
    // nothing is stored: success does not mean that something was written.
    CHECK(isOk(f.run(u":position -1 '" + std::u16string(pairs))));
    CHECK(f.column(KindPositions, S::position.get()) == names);
    CHECK(f.column(KindPositions, S::coordinates.get()) == coordinates);
  }
  // Seven accepted calls without an effect must not fill the undo history with empty steps.
  CHECK(f.undoSteps() == steps);
  // A pair that does not read is skipped; the others are still written.
  CHECK(isOk(f.run(u":position -1 '[[coordinates \"nowhere\"] [x \"2\"]] :reconstructCoordinates")));
  // The unreadable coordinates come first in the list, and the x behind them still reaches both
  // selected rows.
  CHECK(f.shown(0, u"x", u":deconstructCoordinates") == "2.0");
  CHECK(f.shown(1, u"x", u":deconstructCoordinates") == "2.0");
  // A boolean is handed on, but the session reads only texts and symbols:
  // it is skipped like a value that does not read, and a boolean name is
  // no rename.
  const std::string renamed = f.column(KindPositions, S::position.get());
  CHECK(isOk(f.run(u":position -1 '[[position true] [coordinates false] [x \"3\"]] :reconstructCoordinates")));
  CHECK(f.column(KindPositions, S::position.get()) == renamed);
  CHECK(f.shown(0, u"x", u":deconstructCoordinates") == "3.0");
  CHECK(f.shown(1, u"x", u":deconstructCoordinates") == "3.0");
}

TEST_CASE("Set properties: position renames carry their references", "[app][props][setProperties]") {
  SetFixture f;
  f.newShow();
  // Racks 1 and 3 stand at A-1 and rack 2 at A-2. A rename of A-1 thus has two racks and two
  // events to carry along, with others beside them that must stay.
  addRows(f.app, KindLayout, u"[{[rack 1]} {[rack 2]} {[rack 3]}]", {u"A-1", u"A-2", u"A-1"});
  const std::string events = f.column(KindScript, S::position.get());
  const std::string racks = f.sortedColumn(KindLayout, S::position.get());
  // The sections spell out names in full, so the starting rows are pinned first; with other rows
  // their failures would mislead.
  REQUIRE(events == "A-1|A-1|A-2|A-2|B-1");
  REQUIRE(racks == "A-1|A-1|A-2");
  const int steps = f.undoSteps();

  SECTION("a free name moves the events and racks along, as one undo step") {
    // The rename and the new x travel in one call, which is why a single undo step has to cover
    // both.
    CHECK(isOk(f.run(u":position " + f.sidOf(0) + u" '[[position \"P9\"] [x \"3\"]] :reconstructCoordinates")));
    CHECK(f.column(KindPositions, S::position.get()) == "P9|A-2|B-1");
    CHECK(f.column(KindScript, S::position.get()) == "P9|P9|A-2|A-2|B-1");
    // Racks 1 and 3 now read P9, which sorts behind the A-2 of rack 2.
    CHECK(f.sortedColumn(KindLayout, S::position.get()) == "A-2|P9|P9");
    CHECK(f.shown(0, u"x", u":deconstructCoordinates") == "3.0");
    CHECK(f.undoSteps() == steps + 1);
    // Undone through the positions session, yet the events and the racks must return as well.
    f.undo();
    CHECK(f.column(KindPositions, S::position.get()) == "A-1|A-2|B-1");
    CHECK(f.column(KindScript, S::position.get()) == events);
    CHECK(f.sortedColumn(KindLayout, S::position.get()) == racks);
    CHECK(f.shown(0, u"x", u":deconstructCoordinates") == "0.0");
  }
  SECTION("the own name asks for nothing") {
    // The name equals the row's present one, so it is neither refused as taken nor carried to the
    // references.
    CHECK(isOk(f.run(u":position " + f.sidOf(0) + u" '[[position #<\"A-1\">]]")));
    CHECK(f.column(KindScript, S::position.get()) == events);
    CHECK(f.sortedColumn(KindLayout, S::position.get()) == racks);
  }
  SECTION("a taken name keeps the position, its references and its other fields") {
    for (const char16_t* taken : {u"\"A-2\"", u"#<\"B-1\">"}) {
      INFO(u8(taken));
      // The x pair stands before the rename on purpose: writing pair by pair would already have
      // stored 3 when the taken name is found. The unchanged x of 0.0 below shows that the row is
      // refused as a whole.
      CHECK(isError(
          f.run(u":position " + f.sidOf(0) + u" '[[x \"3\"] [position " + taken + u"]] :reconstructCoordinates")));
      CHECK(f.column(KindPositions, S::position.get()) == "A-1|A-2|B-1");
      CHECK(f.column(KindScript, S::position.get()) == events);
      CHECK(f.sortedColumn(KindLayout, S::position.get()) == racks);
      CHECK(f.shown(0, u"x", u":deconstructCoordinates") == "0.0");
      CHECK(f.undoSteps() == steps);
    }
  }
  SECTION("only the first of several selected positions takes the name") {
    selectStoredRows(f.positions(), {0, 1});
    // Two positions cannot share P9. The second keeps A-2 and the call still succeeds, unlike one
    // that asks for a name taken beforehand.
    CHECK(isOk(f.run(u":position -1 '[[position \"P9\"]]")));
    CHECK(f.column(KindPositions, S::position.get()) == "P9|A-2|B-1");
    // The events of A-2 stay with A-2, since that position was not renamed.
    CHECK(f.column(KindScript, S::position.get()) == "P9|P9|A-2|A-2|B-1");
    CHECK(f.sortedColumn(KindLayout, S::position.get()) == "A-2|P9|P9");
  }
}

TEST_CASE("Set properties: a write that stops part way", "[app][props][setProperties]") {
  SetFixture f;
  f.newShow();
  RecordingHost host(f.app);
  const std::string coordinates = f.column(KindPositions, S::coordinates.get());
  const int steps = f.undoSteps();
  // The complete argument list of the command. Its -1 does not choose the rows here, as nothing is
  // selected in this test; the separate list of sids does.
  const U_val pairs = args(u"[:position -1 [[y \"12\"] [position \"P9\"]] :reconstructCoordinates]");
  auto sids = [&](std::initializer_list<int32_t> list) {
    U_val out = U_val::newArray();
    for (int32_t sid : list) out.getArrayZ()->push(U_val(sid));
    return out;
  };
  // Both sids are read before any write, so the later lists do not depend on what the stopped
  // writes did.
  const int32_t first = storedRowSid(f.positions(), 0), second = storedRowSid(f.positions(), 1);
  // The second row has gone by the time it is written: the first row's
  // change, its rename with the references, goes back and the answer says
  // so.
  U_val stopped = sids({first, 999999, second});
  CHECK(isError(Vey_setProperties::setPropertiesOfSids(&host, KindPositions, stopped.getArrayZ(), pairs.getArrayZ())));
  CHECK(f.column(KindPositions, S::coordinates.get()) == coordinates);
  CHECK(f.column(KindPositions, S::position.get()) == "A-1|A-2|B-1");
  CHECK(f.column(KindScript, S::position.get()) == "A-1|A-1|A-2|A-2|B-1");
  // The changes taken back must leave no step behind, or the next undo would appear to do nothing.
  CHECK(f.undoSteps() == steps);
  // Stopped at the first, nothing was changed at all.
  U_val none = sids({999999, first});
  CHECK(isError(Vey_setProperties::setPropertiesOfSids(&host, KindPositions, none.getArrayZ(), pairs.getArrayZ())));
  CHECK(f.column(KindPositions, S::coordinates.get()) == coordinates);
  CHECK(f.undoSteps() == steps);
  // Every row there: one step.
  U_val all = sids({first, second});
  CHECK(isOk(Vey_setProperties::setPropertiesOfSids(&host, KindPositions, all.getArrayZ(), pairs.getArrayZ())));
  // Rows 0 and 1 keep their own x of 0 and 10 and take y 12, while the third row is not listed and
  // stays as it was.
  CHECK(f.column(KindPositions, S::coordinates.get()) == "[0.0 12.0 0.0]|[10.0 12.0 0.0]|[20.0 0.0 0.0]");
  // Both rows were handed the name P9, and again the first alone takes it.
  CHECK(f.column(KindPositions, S::position.get()) == "P9|A-2|B-1");
  CHECK(f.undoSteps() == steps + 1);
}
