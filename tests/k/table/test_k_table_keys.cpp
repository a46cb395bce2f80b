// The table's keys: moving the row selection, the box and the edit cell
// with the arrows, pages, Home and End, Tab and Enter; typing that starts an
// edit; Escape, the loss of focus and the wheel; a commit the column refuses
// keeping the edit cell open.
#include <catch.hpp>

#include <string>

#include "k/k_test_support.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_table.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

enum : int32_t { kTab = 9, kEnter = 13, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36 };
enum : int32_t { kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kF2 = 113, kDelete = 46 };

// [readNoX text option]: a text starting with "x" is refused.
void readNoX(U_array* args, const U_val&, U_evaluator* ev) {
  // A value without text gives a null pointer, which is refused too; it must be tested before the
  // first letter is read. Refusing means setting the symbol error as the evaluator's result.
  const char16_t* t = args->valAtIndex(0).getWcsPermissive();
  if (!t || t[0] == u'x') ev->setValue(U_val(S::error.get()));
  else ev->setValue(U_val::newText(t));
}

// Ten rows n0 … n9 of three columns: name, kind (refuses "x…") and a
// column that cannot be edited; five rows shown with the header.
struct Keys {
  K_table* t = new K_table();
  explicit Keys(int n = 10) {
    U_val tmpl = U::read(
        u"{[tableColumns [{[name \"name\"] [propertyKey name]} {[name \"kind\"] [propertyKey kind] [readFuncName "
        u"readNoX]} {[name \"fixed\"] [propertyKey fixed] [editable false]}]]}");
    REQUIRE(tmpl.isMap());
    t->setTableTemplate(tmpl.getMapZ());
    // The template knows the reader only by its name, so the function has to exist in the table's
    // own evaluator before a commit on kind needs it.
    t->evaluator()->defineFunction(U::internSymbol(u"readNoX"), readNoX, true);
    U_val rows = U_val::newArray();
    for (int i = 0; i < n; ++i) {
      std::u16string name = u"n" + std::u16string(1, char16_t(u'0' + i));
      rows.getArrayZ()->push(
          U_val::newMap({U::internSymbol(u"name"), U_val::newText(name.c_str()), U::internSymbol(u"kind"),
                         U_val::newText(u"k"), U::internSymbol(u"fixed"), U_val(i)}));
    }
    t->rowStore()->addRows(nullptr, rows.getArrayZ());
    t->rowStore()->unselectAllRows();
    // The header takes one of the five, leaving four data rows: with ten rows the last scroll
    // place is 10 - 4 = 6, which the End cases check.
    t->setTableRectY(5);
  }
  ~Keys() { t->release(); }
  Keys(const Keys&) = delete;
  Keys& operator=(const Keys&) = delete;

  // Takes positions among the shown rows and adds them to what is already selected. lastIndicated
  // may name a row that is not selected, or be -1 for none; the keys then start from the first or
  // last selected row.
  void select(std::initializer_list<int> rows, int lastIndicated) {
    for (int r : rows) t->rowStore()->selectRow(t->assembledRows()->mapAtIndexZ(uint32_t(r)));
    t->setLastIndicatedAssembledRow(lastIndicated, false);
  }
  void box(int32_t column, int32_t row) {
    t->setBoxCell(column, row, true);
    t->setBoxActive(true);
  }
  int key(int32_t code, bool shift = false, bool control = false, const U_val& value = U_val()) {
    return t->keys().specialKeyDown(code, value, shift, control);
  }
  int key(int32_t code, const char16_t* value) { return key(code, false, false, U_val::newText(value)); }
  // The selected shown rows, "2 3".
  std::string selected() {
    std::string out;
    U_array* rows = t->assembledRows();
    for (uint32_t i = 0; i < rows->length(); ++i)
      if (K_rowStoreApi::isRowSelected(rows->mapAtIndexZ(i))) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out;
  }
  // "column row" of the box's anchor and cursor, or "off".
  std::string box() {
    if (!t->hasBox()) return "off";
    int32_t c0, r0, c1, r1;
    t->boxAnchorCell(&c0, &r0);
    t->boxCursorCell(&c1, &r1);
    std::string out = std::to_string(c0) + " " + std::to_string(r0);
    if (c1 != c0 || r1 != r0) out += " - " + std::to_string(c1) + " " + std::to_string(r1);
    return out;
  }
  std::string edit() {
    if (!t->cellEdit().active()) return "off";
    return std::to_string(t->cellEdit().column()) + " " + std::to_string(t->cellEdit().row()) + " \"" +
           u8(t->cellEdit().initialText().getWcsPermissive()) + "\"";
  }
  std::string cell(const char16_t* key, int row) {
    // Reads the stored row, not the shown one; the two indexes agree here because the cases
    // neither filter nor sort. An undefined value gives an empty string and one without text gives
    // ?, so a wrong kind of value cannot pass for an emptied cell.
    U_val v = t->rowStore()->rows()->mapAtIndexZ(uint32_t(row))->valAtKey(U::internSymbol(key));
    if (v.isUndefined()) return "";
    return v.getWcsPermissive() ? u8(v.getWcsPermissive()) : "?";
  }
};

}  // namespace

TEST_CASE("table keys: the arrows move the row selection", "[table]") {
  Keys k;
  SECTION("Down moves on from the last indicated selected row") {
    k.select({2, 3, 6}, 3);
    k.key(kDown);
    CHECK(k.selected() == "4");
    CHECK(k.t->lastIndicatedAssembledRow() == 4);
    // The current row is the smaller of the target and the first selected.
    CHECK(k.t->currentRow() == 2);
  }
  SECTION("without a last indicated selected row, Down goes from the last and Up from the first") {
    // Row 8 is not selected and so is no starting point: Down takes the last selected row, 6, and
    // goes to 7.
    k.select({2, 3, 6}, 8);
    k.key(kDown);
    CHECK(k.selected() == "7");
    // Row 7 is still selected from the step before, so three rows are; Up starts from the first,
    // 2, and leaves only 1.
    k.select({2, 5}, -1);
    k.key(kUp);
    CHECK(k.selected() == "1");
  }
  SECTION("Shift extends the selection and shrinks it back") {
    k.select({2, 3}, 3);
    k.key(kDown, true);
    CHECK(k.selected() == "2 3 4");
    k.key(kUp, true);
    CHECK(k.selected() == "2 3");
    CHECK(k.t->currentRow() == 2);
  }
  SECTION("the moves stop at the ends") {
    k.select({9}, 9);
    k.key(kDown);
    CHECK(k.selected() == "9");
    k.key(kHome);
    CHECK(k.selected() == "0");
    // From row 0 a page goes 5 rows on, the full height with the header counted, not the four data
    // rows shown.
    k.key(kPageDown);
    CHECK(k.selected() == "5");
    k.key(kEnd);
    CHECK(k.selected() == "9");
    CHECK(k.t->firstVisibleRow() == 6);
  }
}

TEST_CASE("table keys: with nothing selected a key selects where the user is", "[table]") {
  struct Case {
    int32_t current, key;
    const char* selected;
  };
  // With a current row an arrow selects that row and does not step from it. Without one (-1), Page
  // Down and End pick the last row and the other keys listed the first.
  const Case cases[] = {
      {3, kDown, "3"},    {3, kUp, "3"},        {-1, kDown, "0"}, {-1, kUp, "0"},
      {-1, kPageUp, "0"}, {-1, kPageDown, "9"}, {-1, kEnd, "9"},  {-1, kHome, "0"},
  };
  for (const Case& c : cases) {
    INFO("current " << c.current << " key " << c.key);
    Keys k;
    k.t->setCurrentCell(0, c.current);
    k.key(c.key);
    CHECK(k.selected() == c.selected);
    CHECK(k.box() == "off");
  }
  // No rows: nothing to select.
  Keys empty(0);
  empty.key(kDown);
  CHECK(empty.selected().empty());
}

TEST_CASE("table keys: the box moves, grows and comes from the rows", "[table]") {
  Keys k;
  SECTION("Home and End move the box to the first and the last row") {
    k.box(1, 4);
    k.key(kHome);
    CHECK(k.box() == "1 0");
    k.key(kEnd);
    CHECK(k.box() == "1 9");
    CHECK(k.t->firstVisibleRow() == 6);
  }
  SECTION("the arrows collapse a box and move it; Shift moves its cursor") {
    k.box(0, 2);
    k.key(kDown, true);
    k.key(kRight, true);
    CHECK(k.box() == "0 2 - 1 3");
    // The collapsed box takes its column from the anchor (0) and its row from the cursor (3): 3 +
    // 1 gives 0 4. From there Right goes to 1, then 2, and the third press stays on the last
    // column.
    k.key(kDown);
    CHECK(k.box() == "0 4");
    k.key(kRight);
    k.key(kRight);
    k.key(kRight);
    CHECK(k.box() == "2 4");
    k.key(kTab, true);
    CHECK(k.box() == "1 4");
    k.key(kUp);
    CHECK(k.box() == "1 3");
    CHECK(k.selected().empty());
  }
  SECTION("Left at the first displayed slot goes to column index 0") {
    // Box positions are column indexes, not displayed slots. With column 0 hidden, column 1 is in
    // the first slot, and Left still gives 0, a column that is not on show.
    REQUIRE(k.t->setColumnVisible(0, false) == Ok);
    k.box(1, 2);
    k.key(kLeft);
    CHECK(k.box() == "0 2");
  }
  SECTION("Left or Right with rows selected makes a box of the first one") {
    k.select({3, 5}, 5);
    // Only the column comes from the current cell. The row is the first selected, 3, not the
    // current 5, and the arrow adds no step to the column.
    k.t->setCurrentCell(1, 5);
    k.key(kRight);
    CHECK(k.box() == "1 3");
    CHECK(k.selected().empty());
  }
  SECTION("Control+Right switches between the box and its row") {
    k.box(1, 2);
    // The box now spans rows 2 to 4, and it is the cursor's row, 4, that gets selected. On the way
    // back the box takes its column from the current cell, set to 2 below.
    k.t->setBoxCursorCell(1, 4);
    k.key(kRight, false, true);
    CHECK(k.selected() == "4");
    CHECK(k.box() == "off");
    k.t->setCurrentCell(2, 4);
    k.key(kLeft, false, true);
    CHECK(k.box() == "2 4");
    CHECK(k.selected().empty());
    // Control+Tab does nothing.
    k.key(kTab, false, true);
    CHECK(k.box() == "2 4");
  }
}

TEST_CASE("table keys: typing on one boxed cell starts its edit", "[table]") {
  Keys k;
  SECTION("a space starts an empty edit") {
    k.box(0, 2);
    // typedCharacter answers Ok when it takes the character and 1 when it leaves it alone. A space
    // only opens the edit; it is not put into the text.
    REQUIRE(k.t->keys().typedCharacter(' ') == Ok);
    CHECK(k.edit() == "0 2 \"\"");
    CHECK(k.box() == "off");
  }
  SECTION("a letter starts an edit holding it, the caret after it") {
    k.box(0, 2);
    REQUIRE(k.t->keys().typedCharacter('W') == Ok);
    CHECK(k.edit() == "0 2 \"W\"");
  }
  SECTION("letters typed before the edit's input is made join the edit; then the input takes them") {
    k.box(0, 2);
    REQUIRE(k.t->keys().typedCharacter('W') == Ok);
    // Typed quickly, before the next refresh makes the input: nothing lost,
    // in order, a character beyond the basic plane whole, control codes not.
    CHECK(k.t->keys().typedCharacter('o') == Ok);
    CHECK(k.t->keys().typedCharacter(0x1f386) == Ok);
    CHECK(k.t->keys().typedCharacter(8) == 1);
    CHECK(k.t->keys().typedCharacter('w') == Ok);
    // The four escaped bytes are U+1F386 in UTF-8. A hex escape runs on over the hex digits after
    // it, so the w ends the last one; a letter from a to f there would be swallowed.
    CHECK(k.edit() == "0 2 \"Wo\xf0\x9f\x8e\x86w\"");
    // The refresh that shows the input keeps it from now on, focused: a
    // character reaching the table then belongs to the input, not the edit.
    k.t->cellEdit().setInputReusable(true);
    CHECK(k.t->keys().typedCharacter('!') == 1);
    CHECK(k.edit() == "0 2 \"Wo\xf0\x9f\x8e\x86w\"");
  }
  SECTION("a character beyond the basic plane is kept whole") {
    k.box(0, 2);
    REQUIRE(k.t->keys().typedCharacter(0x1f386) == Ok);
    // The length counts UTF-16 units: 0x1f386 becomes the pair d83c df86, hence 2; one unit would
    // mean that half of the character was lost.
    CHECK(k.t->cellEdit().initialText().getArrayZ()->stringLength() == 2);
  }
  SECTION("typing is ignored on two boxed cells, without a box, on a fixed column, and for control codes") {
    k.box(0, 2);
    k.t->setBoxCursorCell(0, 3);
    CHECK(k.t->keys().typedCharacter('W') == 1);
    k.t->setBoxActive(false);
    CHECK(k.t->keys().typedCharacter('W') == 1);
    k.box(2, 2);
    CHECK(k.t->keys().typedCharacter('W') == 1);
    k.box(0, 2);
    CHECK(k.t->keys().typedCharacter(27) == 1);
    CHECK(k.t->keys().typedCharacter(127) == 1);
    CHECK(k.edit() == "off");
  }
}

TEST_CASE("table keys: Enter, F2, Escape and the loss of focus", "[table]") {
  Keys k;
  SECTION("Enter on a box edits its cell; Enter commits and boxes the next row") {
    k.box(0, 3);
    k.key(kEnter);
    CHECK(k.edit() == "0 3 \"n3\"");
    k.key(kEnter, u"Wolf");
    CHECK(k.cell(u"name", 3) == "Wolf");
    CHECK(k.edit() == "off");
    CHECK(k.box() == "0 4");
  }
  SECTION("without typing starting edits, Enter edits the next row's cell") {
    k.t->setTypingStartsEdit(false);
    k.box(0, 3);
    k.key(kF2);
    k.key(kEnter, u"Wolf");
    CHECK(k.edit() == "0 4 \"n4\"");
  }
  SECTION("Enter on the edited last row leaves a one-cell box there") {
    k.t->setTypingStartsEdit(false);
    // Row 10 does not exist, so the edit cannot go on as in the section above, and the box stays
    // on the row just committed.
    REQUIRE(k.t->keys().beginEditAt(0, 9, nullptr, true) == Ok);
    k.key(kEnter, u"last");
    CHECK(k.edit() == "off");
    CHECK(k.box() == "0 9");
    CHECK(k.cell(u"name", 9) == "last");
  }
  SECTION("Shift+Enter selects the edited row") {
    REQUIRE(k.t->keys().beginEditAt(0, 5, nullptr, true) == Ok);
    k.key(kEnter, true, false, U_val::newText(u"five"));
    CHECK(k.selected() == "5");
    CHECK(k.box() == "off");
    CHECK(k.cell(u"name", 5) == "five");
  }
  SECTION("Enter with rows selected edits the first in the current column") {
    k.select({6, 7}, 7);
    k.t->setCurrentCell(1, 7);
    k.key(kEnter);
    CHECK(k.edit() == "1 6 \"k\"");
    CHECK(k.selected().empty());
  }
  SECTION("Escape discards the typing and boxes the cell") {
    k.box(0, 2);
    k.t->keys().typedCharacter('Z');
    // Escape works in steps. The first drops the typed Z and turns the edit into a box on the same
    // cell, with no current row (-1); the second takes the box away.
    k.t->keys().escape();
    CHECK(k.edit() == "off");
    CHECK(k.box() == "0 2");
    CHECK(k.cell(u"name", 2) == "n2");
    CHECK(k.t->currentRow() == -1);
    k.t->keys().escape();
    CHECK(k.box() == "off");
  }
  SECTION("losing the focus keeps the typing and boxes the cell") {
    k.box(0, 2);
    k.t->keys().typedCharacter('Z');
    CHECK_FALSE(k.t->keys().losingFocus(U_val::newText(u"Zebra")));
    CHECK(k.cell(u"name", 2) == "Zebra");
    CHECK(k.box() == "0 2");
    CHECK(k.edit() == "off");
  }
  SECTION("losing the focus without typing leaves the last edited cell alone") {
    REQUIRE(k.t->keys().beginEditAt(0, 2, nullptr, true) == Ok);
    k.t->keys().escape();
    // The edit is already closed and no text is handed in. Writing to cell 0 2 now would wipe n2.
    k.t->keys().losingFocus(U_val());
    CHECK(k.cell(u"name", 2) == "n2");
  }
  SECTION("Escape with rows selected unselects them") {
    k.select({1, 2}, 2);
    CHECK(k.t->keys().escape().getSymbolZ() == S::ok.get());
    CHECK(k.selected().empty());
    CHECK(k.t->lastIndicatedAssembledRow() == -1);
  }
}

TEST_CASE("table keys: a refused commit keeps the edit cell open with the typing", "[table]") {
  // The casts are needed because the key codes come from two enums, and the braces must hold one
  // type for the loop to deduce it.
  for (int32_t code : {int32_t(kEnter), int32_t(kTab), int32_t(kDown), int32_t(kUp), int32_t(kLeft), int32_t(kRight)}) {
    INFO("key " << code);
    Keys k;
    REQUIRE(k.t->keys().beginEditAt(1, 4, nullptr, true) == Ok);
    k.key(code, u"xray");
    CHECK(k.edit() == "1 4 \"xray\"");
    CHECK(k.cell(u"kind", 4) == "k");
    // The same key with a text the column reads goes on.
    k.key(code, u"fine");
    CHECK(k.edit() != "1 4 \"xray\"");
    CHECK(k.cell(u"kind", 4) == "fine");
  }
}

TEST_CASE("table keys: Delete empties the box's cells; the wheel scrolls by rows", "[table]") {
  Keys k;
  k.box(0, 1);
  k.key(kDelete);
  CHECK(k.cell(u"name", 1).empty());
  // Negative steps scroll down the table. From 0, -2 gives 2, and -100 stops at the maximum, 6;
  // then 3 goes back to 3, and 100 stops at 0.
  k.t->keys().wheelRows(-2);
  CHECK(k.t->firstVisibleRow() == 2);
  k.t->keys().wheelRows(-100);
  CHECK(k.t->firstVisibleRow() == k.t->maxScrollPosY());
  k.t->keys().wheelRows(3);
  CHECK(k.t->firstVisibleRow() == 3);
  k.t->keys().wheelRows(100);
  CHECK(k.t->firstVisibleRow() == 0);
}

TEST_CASE("table keys: moveSelectedRow turns the box off and moves the selection", "[table]") {
  Keys k;
  k.select({3}, 3);
  k.box(0, 1);
  k.t->setBoxActive(true);
  // The box on row 1 has no say in the target: 2 is added to the selected row 3.
  CHECK(k.t->keys().moveSelectedRow(2, false).getSymbolZ() == S::ok.get());
  CHECK(k.box() == "off");
  CHECK(k.selected() == "5");
  CHECK(k.t->input().interactionMode() == 0);
}

namespace {

// Records the interface sounds with their arguments.
struct Sounds : U_objectApi, K_uiSoundPlayerApi {
  std::string played;
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    // The class has two bases, so the cast picks the address that the caller expects behind the
    // void*; a plain this would give the start of the whole object.
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
  int playUiSound(U_symbol* sound, const U_val& argument) override {
    played += (played.empty() ? "" : " ") + u8(sound->name_);
    if (argument.isInt()) played += "(" + std::to_string(argument.getIntZ()) + ")";
    return Ok;
  }
};

}  // namespace

TEST_CASE("table keys: the sounds of the keys", "[table]") {
  Keys k;
  Sounds sounds;
  U_val player = U_val::newObjectMap(S::uiSoundPlayerApi.get(), &sounds, &sounds);
  k.t->setUiSoundPlayer(player);
  k.box(0, 2);
  // The steps build on each other: Down and Tab bring the box to 1 3, W (code 87) opens an edit
  // there, Enter stores Wolf, which kind accepts, and boxes 1 4, so Delete has a cell to empty.
  k.key(kDown);
  k.key(kTab);
  k.t->keys().typedCharacter('W');
  k.key(kEnter, u"Wolf");
  k.key(kDelete);
  CHECK(sounds.played == "cursorMovement cursorMovement character(87) enter operation");
  // sounds is destroyed before k, which was declared first, so the table must let go of the player
  // here; otherwise it would still hold one whose object is gone.
  k.t->setUiSoundPlayer(U_val());
}
