// Table editing: the edit cell's commit, the box copy, cut, delete and
// paste, on plain rows and on synthetic rows (several stored rows shown as
// one) beside a tally row that stands for no stored row; undo and redo of
// each action as one step; the clipboard text's cells never shifting.
#include <catch.hpp>

#include <algorithm>
#include <string>

#include "k/k_test_support.h"
#include "k/platform/k_null_platform.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_table.h"
#include "k/table/k_table_self_tests.h"
#include "table/table_host.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

// COL2 is hidden but still takes column index 1, so the tests address COL3 as column 2. A box
// skips the hidden column, while a copy of whole rows includes it.
constexpr char16_t kThree[] =
    u"{[tableColumns [{[name \"COL1\"] [propertyKey COL1]} {[name \"COL2\"] [propertyKey COL2] [visible false]} "
    u"{[name \"COL3\"] [propertyKey COL3]}]]}";
// The cells are bare words, which print as a1. Text that is typed or pasted prints as #["a1"], so
// the expected strings also show which cells an edit has written.
constexpr char16_t kThreeRows[] = u"[{[COL1 a1] [COL2 a2] [COL3 a3]} {[COL1 b1] [COL2 b2] [COL3 b3]}]";
constexpr char16_t kConsolidated[] =
    u"{[assemblyForm [groupByCol1 table_]] [tableColumns [{[name \"COL1\"] [propertyKey COL1]} {[name \"COL2\"] "
    u"[propertyKey COL2] [visible false]} {[name \"COL3\"] [propertyKey COL3]}]]}";
// Both rows share COL1 and differ in COL3, so they group into one synthetic row with no COL3,
// shown as "same1 undefined", followed by a tally of 1.
constexpr char16_t kSameRows[] = u"[{[COL1 same1] [COL2 a2] [COL3 a3]} {[COL1 same1] [COL2 b2] [COL3 b3]}]";

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The stringified text is a new array owned here, so its characters are copied into the result
// before it is released.
std::string shownText(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  std::string out = u8(text->stringBuffer());
  U_array::release(text);
  return out;
}

// Switches groupByCol1 from first-seen order to sorted order. It is shared by the whole file, so a
// test that sets it must set it back, or later groupings come out sorted too.
bool sortGroups = false;

// [groupByCol1 rows]: the rows (in place) become one synthetic row per
// COL1 value, in first-seen order, showing COL1 and, when all its rows
// agree, COL3; then a tally row (no sid, no originals) whose COL3 counts the
// groups.
void groupByCol1(U_array* args, const U_val&, U_evaluator* ev) {
  U_array* rows = args->valAtIndex(0).isArray() ? args->valAtIndex(0).getArrayZ() : nullptr;
  if (!rows) return;
  // The result is built in the same array that came in, so the clone keeps the input rows
  // available once setLength(0) has emptied it.
  U_val source(false, rows->newClone());
  rows->setLength(0);
  U_array* all = source.getArrayZ();
  std::vector<U_val> keys;
  for (uint32_t i = 0; i < all->length(); ++i) {
    U_val key = all->mapAtIndexZ(i)->valAtKey(sym(u"COL1"));
    bool seen = false;
    for (const U_val& k : keys) seen = seen || U_val::equalDeep(k, key);
    if (!seen) keys.push_back(key);
  }
  // The keys sort by their printed form, so a text such as #["m"] comes before a bare word such as
  // red, because '#' sorts below letters.
  if (sortGroups)
    std::sort(keys.begin(), keys.end(), [](const U_val& a, const U_val& b) { return shownText(a) < shownText(b); });
  for (const U_val& key : keys) {
    U_val originals = U_val::newArray();
    U_val col3;
    bool agree = true;
    for (uint32_t i = 0; i < all->length(); ++i) {
      U_map* row = all->mapAtIndexZ(i);
      if (!U_val::equalDeep(row->valAtKey(sym(u"COL1")), key)) continue;
      U_val c = row->valAtKey(sym(u"COL3"));
      // An empty originals array marks the first row of the group, which supplies the COL3 value
      // to compare with. The push below must therefore come after this check. A group of one row
      // always agrees.
      if (originals.getArrayZ()->length() == 0) col3 = c;
      else if (!U_val::equalDeep(c, col3)) agree = false;
      originals.getArrayZ()->pushMap(row);
    }
    U_val synthetic = U_val::newMap({sym(u"COL1"), key, S::k_originals.get(), originals});
    // When the rows differ the key is left out altogether, so the cell reads as undefined and not
    // as an empty text.
    if (agree) synthetic.getMapZ()->setAtKey(U_val(sym(u"COL3")), col3);
    rows->push(synthetic);
  }
  // The tally is added even when there are no groups, so an emptied table still shows one row,
  // with a count of 0.
  rows->push(U_val::newMap({sym(u"COL1"), U_val::newText(u"tally"), sym(u"COL3"), U_val(int32_t(keys.size()))}));
  ev->setValue(U_val(rows));
}

// [readNoX text option]: text starting with "x" is refused.
void readNoX(U_array* args, const U_val&, U_evaluator* ev) {
  // A missing text is refused as well. The error symbol returned here is what makes a commit fail
  // and a paste skip the cell.
  const char16_t* t = args->valAtIndex(0).getWcsPermissive();
  if (!t || t[0] == u'x') ev->setValue(U_val(S::error.get()));
  else ev->setValue(U_val::newText(t));
}

// Counts the sounds played.
struct Sounds : U_objectApi, K_uiSoundPlayerApi {
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    // The cast matters because the class has two bases: the pointer handed out as void* must point
    // at the player base, not at the start of the object.
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
  int playUiSound(U_symbol* sound, const U_val&) override {
    // Each name is followed by a space, so comparing the whole string checks the order and the
    // number of sounds as well as their names.
    played += shownText(U_val(sound)) + " ";
    return Ok;
  }
  std::string played;
};

// A table host with a clipboard of its own. The constructor registers the grouping function,
// clears the selection and notes the undo count, so each test starts with nothing selected and
// steps() at 0.
struct Editing : TableHost {
  K_platformHolder<K_nullPlatform> clipboardPlatform{K_nullPlatform::create()};
  int baseSteps = 0;
  Editing(const char16_t* tableTemplate, const char16_t* rows) : TableHost(tableTemplate, rows) {
    table->evaluator()->defineFunction(sym(u"groupByCol1"), groupByCol1, true);
    table->rowStore()->unselectAllRows();
    baseSteps = table->rowStore()->numUndoSteps();
  }
  // Undo steps recorded since the rows came in.
  int steps() { return table->rowStore()->numUndoSteps() - baseSteps; }
  // Sets one corner first, then the cursor corner, inside one change scope. Columns count hidden
  // ones too, and rows are indexes into the shown rows, so on grouped tables a row may be
  // synthetic or the tally.
  void box(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    K_tableChangeScope scope(table);
    table->setBoxActive(true);
    table->setBoxCell(c0, r0, true);
    table->setBoxCursorCell(c1, r1);
  }
  std::string copied(U_array* options = nullptr) {
    U_val out;
    REQUIRE(table->copy(&out, clipboardPlatform.get(), options) == Ok);
    char16_t* clip = clipboardPlatform->newClipboardWcs();
    std::string text = clip ? u8(clip) : "<none>";
    delete[] clip;
    return text;
  }
  // COL1 and COL3 of every shown row.
  std::string shownRows() {
    std::string out;
    // The assembled rows may be null, which gives an empty string. They include synthetic and
    // tally rows, unlike the row store's rows read by storedRows.
    U_array* rows = table->assembledRows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_map* r = rows->mapAtIndexZ(i);
      out += (i ? " | " : "") + shownText(r->valAtKey(sym(u"COL1"))) + " " + shownText(r->valAtKey(sym(u"COL3")));
    }
    return out;
  }
  // COL1 and COL3 of every stored row.
  std::string storedRows() {
    std::string out;
    U_array* rows = table->rowStore()->rows();
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_map* r = rows->mapAtIndexZ(i);
      out += (i ? " | " : "") + shownText(r->valAtKey(sym(u"COL1"))) + " " + shownText(r->valAtKey(sym(u"COL3")));
    }
    return out;
  }
  U_val paste(const char16_t* text, bool commas = false) {
    U_val args = U_val::newArray();
    // With no text argument the paste takes its text from the clipboard platform, which is how the
    // cut and paste test brings its cells back.
    if (text) args.getArrayZ()->push(U_val::newText(text));
    if (commas) args.getArrayZ()->pushSymbol(S::kw_allowCommaSeparation.get());
    return table->pasteBox(clipboardPlatform.get(), args.getArrayZ());
  }
  // Places the edit cell and makes it active before committing, since commitText takes only the
  // text and works on the current column and row. The result is true only for the ok symbol.
  bool commit(int32_t column, int32_t row, const char16_t* text) {
    table->cellEdit().setColumn(column);
    table->cellEdit().setRow(row);
    table->cellEdit().setActive(true);
    return table->cellEdit().commitText(text).getSymbolZ() == S::ok.get();
  }
};

}  // namespace

TEST_CASE("table editing: box copy and the rows copy", "[table][edit]") {
  Editing e(kThree, kThreeRows);
  // The box reaches row 2 although the last row is 1. The copy stops at the last shown row and
  // gives just b3.
  e.box(2, 1, 2, 2);
  CHECK(e.table->copyUsesBox(nullptr));
  CHECK(e.copied() == "b3\n");
  U_val noBox = U::read(u"[:noBox]");
  CHECK_FALSE(e.table->copyUsesBox(noBox.getArrayZ()));
  // With the box ignored the copy falls back to the selected rows. None are selected, so the text
  // is empty and has no header line either.
  CHECK(e.copied(noBox.getArrayZ()) == "");
  e.table->selectAll();
  // An active box takes precedence over selected rows, so it has to be left before the row copy
  // can be checked.
  e.table->leaveBox();
  CHECK(e.copied() == "COL1\tCOL2\tCOL3\na1\ta2\ta3\nb1\tb2\tb3\n");
  e.table->unselectAll();
  CHECK(e.copied() == "");

  SECTION("a box as a value, over both shown columns") {
    e.box(0, 0, 2, 1);
    U_val out;
    U_val options = U::read(u"[:noClipboard]");
    // A null platform is accepted here because the option keeps the copy away from the clipboard.
    // The cells come back as texts, one inner array per row, without hidden COL2.
    REQUIRE(e.table->copy(&out, nullptr, options.getArrayZ()) == Ok);
    CHECK(shownText(out) == "[[#[\"a1\"] #[\"a3\"]] [#[\"b1\"] #[\"b3\"]]]");
  }
  SECTION("tabs and line breaks inside cells become spaces") {
    U_map* row = e.table->rowStore()->rows()->mapAtIndexZ(0);
    U_val props = U_val::newMap({sym(u"COL3"), U_val::newText(u"x\ty\nz\rw")});
    U_array* list = new U_array;
    list->push(props);
    U_array* rows = new U_array;
    rows->pushMap(row);
    // The rows and the property maps are parallel arrays, one map per row. The test created both
    // arrays and releases them after the call.
    e.table->rowStore()->setRowsProps(rows, list, false);
    U_array::release(list);
    U_array::release(rows);
    e.box(2, 0, 2, 0);
    // The tab, the line feed and the carriage return each become one space. Left as they are, they
    // would split the cell and shift the ones after it.
    CHECK(e.copied() == "x y z w\n");
    e.table->leaveBox();
    e.table->selectAll();
    CHECK(e.copied() == "COL1\tCOL2\tCOL3\na1\ta2\tx y z w\nb1\tb2\tb3\n");
  }
}

TEST_CASE("table editing: committing the edit cell", "[table][edit]") {
  Editing e(kThree, kThreeRows);
  CHECK(e.commit(2, 1, u"apple"));
  CHECK(e.storedRows() == "a1 a3 | b1 #[\"apple\"]");
  CHECK(e.steps() == 1);
  // The same text again changes nothing and records nothing.
  CHECK(e.commit(2, 1, u"apple"));
  CHECK(e.steps() == 1);
  // Columns 5 and -1 and rows 7 and -1 lie outside the three columns and two rows, and each commit
  // must be refused.
  for (auto [column, row] : {std::pair{5, 0}, {-1, 0}, {2, 7}, {2, -1}}) CHECK_FALSE(e.commit(column, row, u"x"));

  SECTION("a refused text answers error, plays the error sound and changes nothing") {
    Editing r(
        u"{[tableColumns [{[name \"a\"] [propertyKey a] [readFuncName readNoX]} {[name \"b\"] [propertyKey b] "
        u"[editable false]}]]}",
        u"[{[a good] [b 1]}]");
    r.table->evaluator()->defineFunction(sym(u"readNoX"), readNoX, true);
    Sounds sounds;
    U_val player = U_val::newObjectMap(S::uiSoundPlayerApi, &sounds, &sounds);
    r.table->setUiSoundPlayer(player);
    CHECK_FALSE(r.commit(0, 0, u"xbad"));
    CHECK(sounds.played == "errorDialogOpen ");
    CHECK(shownText(r.table->rowStore()->rows()->mapAtIndexZ(0)->valAtKey(sym(u"a"))) == "good");
    CHECK(r.commit(0, 0, u"fine"));
    CHECK_FALSE(r.commit(1, 0, u"2"));  // not editable
    // The table outlives the sounds object, which is declared after it and so destroyed first. The
    // player is taken out here so that the table is not left holding a pointer to it.
    r.table->setUiSoundPlayer(U_val());
  }
}

// The edit input reaches the table through the object interface its map
// carries: the two slots after the shared five.
TEST_CASE("table editing: the edit cell's slots of the table's object interface", "[table][edit]") {
  U_val value = K_table::newTableValue();
  U_map* map = value.getMapZ();
  void* object = nullptr;
  REQUIRE(U_map::getObjectPointerOfType(map, S::table.get(), &object) == Ok);
  K_table* table = static_cast<K_table*>(object);
  U_objectApi* api = nullptr;
  REQUIRE(map->getObjectApi(&api) == Ok);
  // This check is what makes the downcast on the next line valid: the pointer from the map must be
  // the table's own interface object.
  REQUIRE(api == static_cast<U_objectApi*>(&table->interfaces()));
  auto* slots = static_cast<K_tableObjectApi*>(api);

  CHECK(slots->setEditCellBackupText(u"before edit") == U_val(S::ok.get()));
  CHECK(u8(table->cellEdit().backupText().getWcsPermissive()) == "before edit");
  // A null text is refused and the old text stays.
  CHECK(slots->setEditCellBackupText(nullptr) == U_val(S::error.get()));
  CHECK(u8(table->cellEdit().backupText().getWcsPermissive()) == "before edit");
  CHECK(slots->setEditCellBackupText(u"") == U_val(S::ok.get()));
  // An empty backup text is a real value and must stay distinct from having no backup text.
  CHECK(table->cellEdit().backupText().isDefined());
  CHECK(u8(table->cellEdit().backupText().getWcsPermissive()) == "");

  // Any nonzero flag means focus, as 7 shows. The second 0 checks that a focus already set can be
  // cleared again.
  for (auto [flag, focus] : {std::pair{0, false}, {1, true}, {0, false}, {7, true}}) {
    CHECK(slots->setEditCellFocusFlag(flag) == U_val(S::ok.get()));
    CHECK(table->cellEdit().focus() == focus);
  }
}

TEST_CASE("table editing: synthetic rows and a tally row", "[table][edit][synthetic]") {
  Editing e(kConsolidated, kSameRows);
  REQUIRE(e.shownRows() == "same1 undefined | #[\"tally\"] 1");

  SECTION("a commit writes into every original, none into the tally") {
    CHECK(e.commit(2, 0, u"apple"));
    // Both originals now hold apple, so they agree and the synthetic row shows COL3, which was
    // undefined before.
    CHECK(e.shownRows() == "same1 #[\"apple\"] | #[\"tally\"] 1");
    CHECK_FALSE(e.commit(2, 1, u"apple"));
    CHECK(e.shownRows() == "same1 #[\"apple\"] | #[\"tally\"] 1");
  }
  SECTION("cut a box, paste it back, then cut the selected rows") {
    // Row 1 of the box is the tally. The cut still answers ok and leaves the tally alone, since it
    // has no originals to write to.
    e.box(0, 0, 2, 1);
    CHECK(e.table->cut(e.clipboardPlatform.get(), nullptr).getSymbolZ() == S::ok.get());
    // The empty text reads as no value.
    CHECK(e.storedRows() == "undefined undefined | undefined undefined");
    CHECK(e.steps() == 1);
    CHECK(e.paste(nullptr).getSymbolZ() == S::ok.get());
    // COL3 of the synthetic row was blank (its rows differ): only COL1 comes back.
    CHECK(e.storedRows() == "#[\"same1\"] undefined | #[\"same1\"] undefined");
    e.table->leaveBox();
    e.table->selectAll();
    CHECK(e.table->cut(e.clipboardPlatform.get(), nullptr).getSymbolZ() == S::ok.get());
    // Cutting the selected synthetic row removes both of its stored rows. Only the tally is left,
    // now counting no groups.
    CHECK(e.shownRows() == "#[\"tally\"] 0");
  }
  SECTION("a one-cell box grows to the block, only over shown rows") {
    e.box(0, 0, 0, 0);
    // The 2 by 2 block starts at column 0 and skips hidden COL2, so q lands in COL3 and the cursor
    // ends at column 2, row 1. The line r,s falls on the tally and is dropped.
    CHECK(e.paste(u"p,q\nr,s\n", true).getSymbolZ() == S::ok.get());
    CHECK(e.storedRows() == "#[\"p\"] #[\"q\"] | #[\"p\"] #[\"q\"]");
    int32_t c = 0, r = 0;
    e.table->boxCursorCell(&c, &r);
    CHECK(c == 2);
    CHECK(r == 1);
  }
  SECTION("a smaller block fills the box") {
    e.box(0, 0, 2, 1);
    // The block is one cell wide, so dog repeats across both shown columns. Its second line falls
    // on the tally row and is not stored.
    CHECK(e.paste(u"dog\nignored1\n").getSymbolZ() == S::ok.get());
    CHECK(e.storedRows() == "#[\"dog\"] #[\"dog\"] | #[\"dog\"] #[\"dog\"]");
    CHECK(e.paste(u"dog\tmouse\nignored1\tignored2\n").getSymbolZ() == S::ok.get());
    CHECK(e.storedRows() == "#[\"dog\"] #[\"mouse\"] | #[\"dog\"] #[\"mouse\"]");
  }
  SECTION("undo leaves box mode, redo puts the fields back") {
    e.box(0, 0, 2, 1);
    CHECK(e.paste(u"dog\tmouse\n").getSymbolZ() == S::ok.get());
    CHECK(e.steps() == 1);
    CHECK(e.table->undo() == Ok);
    CHECK_FALSE(e.table->hasBox());
    // The old values return as bare words and not as texts, so undo restores the stored values
    // themselves.
    CHECK(e.storedRows() == "same1 a3 | same1 b3");
    CHECK(e.table->redo() == Ok);
    CHECK(e.storedRows() == "#[\"dog\"] #[\"mouse\"] | #[\"dog\"] #[\"mouse\"]");
  }
  SECTION("rows moved by the edit are selected, and stay so across undo and redo") {
    e.table->rowStore()->addRows(nullptr, U::read(u"[{[COL1 red] [COL2 blue] [COL3 green]}]").getArrayZ());
    // Clears the selection so that the count of 3 below can come only from the paste.
    e.table->rowStore()->unselectAllRows();
    sortGroups = true;
    // The flag is not part of the table, so changing it does not regroup anything until the
    // assembled rows are invalidated.
    e.table->invalidate(5, false, false);
    REQUIRE(e.shownRows() == "red green | same1 undefined | #[\"tally\"] 2");
    e.box(0, 0, 2, 1);
    // The row red becomes z and the two same1 rows become m. With sorting still on, m now comes
    // before z and the groups swap places, so the box no longer covers the edited cells.
    CHECK(e.paste(u"z,l\nm,n\n", true).getSymbolZ() == S::ok.get());
    sortGroups = false;
    // Editing COL1 regroups the rows: the box goes and the edited rows are
    // selected.
    CHECK(e.table->rowStore()->numSelectedRows() == 3);
    CHECK(e.table->undo() == Ok);
    CHECK(e.storedRows() == "same1 a3 | same1 b3 | red green");
    CHECK(e.table->rowStore()->numSelectedRows() == 3);
    CHECK(e.table->redo() == Ok);
    CHECK(e.storedRows() == "#[\"m\"] #[\"n\"] | #[\"m\"] #[\"n\"] | #[\"z\"] #[\"l\"]");
    CHECK(e.table->rowStore()->numSelectedRows() == 3);
  }
}

TEST_CASE("table editing: delete and paste never touch what the user cannot see", "[table][edit]") {
  Editing e(kThree, u"[{[COL1 a1] [COL3 a3]} {[COL1 b1] [COL3 b3]} {[COL1 c1] [COL3 c3]}]");
  SECTION("delete without a box removes only the shown selected rows") {
    e.table->setFilterPhrase(u"b1");
    REQUIRE(e.table->assembledRows()->length() == 1);
    e.table->selectAll();
    // Selects a1 directly in the row store although the filter hides it. The delete must pass over
    // it and leave it selected.
    e.table->rowStore()->selectRow(e.table->rowStore()->rows()->mapAtIndexZ(0));
    CHECK(e.table->del(nullptr).getSymbolZ() == S::ok.get());
    CHECK(e.storedRows() == "a1 a3 | c1 c3");
    CHECK(K_rowStoreApi::isRowSelected(e.table->rowStore()->rows()->mapAtIndexZ(0)));
  }
  SECTION("a paste skips the fields its read function refuses") {
    Editing r(
        u"{[tableColumns [{[name \"a\"] [propertyKey a] [readFuncName readNoX]} {[name \"b\"] [propertyKey b] "
        u"[readFuncName readNoX]}]]}",
        u"[{[a a1] [b b1]} {[a a2] [b b2]}]");
    r.table->evaluator()->defineFunction(sym(u"readNoX"), readNoX, true);
    r.table->rowStore()->unselectAllRows();
    r.box(0, 0, 1, 1);
    LogCapture log;
    // One refused cell does not stop the others: xbad and xno keep a1 and b2, while good and fine
    // are stored. The paste still answers ok and reports the two skipped cells in the log.
    CHECK(r.paste(u"xbad\tgood\nfine\txno\n").getSymbolZ() == S::ok.get());
    U_array* rows = r.table->rowStore()->rows();
    CHECK(shownText(rows->mapAtIndexZ(0)->valAtKey(sym(u"a"))) == "a1");
    CHECK(shownText(rows->mapAtIndexZ(0)->valAtKey(sym(u"b"))) == "#[\"good\"]");
    CHECK(shownText(rows->mapAtIndexZ(1)->valAtKey(sym(u"a"))) == "#[\"fine\"]");
    CHECK(shownText(rows->mapAtIndexZ(1)->valAtKey(sym(u"b"))) == "b2");
    CHECK(log.text().find("2 pasted cells could not be read") != std::string::npos);
  }
  SECTION("paste errors: no box, an empty text") {
    CHECK(e.paste(u"x").getSymbolZ() == S::error.get());
    e.box(0, 0, 0, 0);
    CHECK(e.paste(u"").getSymbolZ() == S::error.get());
    // Neither failed paste may leave an undo step behind.
    CHECK(e.steps() == 0);
  }
}

TEST_CASE("table editing: huge pastes complete as one step", "[table][edit][large]") {
  Editing e(kThree, kThreeRows);
  SECTION("one line of 10 MB: the cell is cut at 16384 code points") {
    // 10u << 20 is 10,485,760 characters with no tab or line break, so the whole text is a single
    // cell.
    std::u16string line(10u << 20, u'q');
    e.box(0, 0, 0, 0);
    CHECK(e.paste(line.c_str()).getSymbolZ() == S::ok.get());
    U_val v = e.table->rowStore()->rows()->mapAtIndexZ(0)->valAtKey(sym(u"COL1"));
    REQUIRE(v.isArray());
    CHECK(v.getArrayZ()->stringLength() == 16384);
  }
  SECTION("200,000 lines into a one-cell box: the box grows to the shown rows") {
    std::u16string text;
    for (int i = 0; i < 200000; ++i) text += u"v\n";
    e.box(0, 0, 0, 0);
    CHECK(e.paste(text.c_str()).getSymbolZ() == S::ok.get());
    int32_t c = 0, r = 0;
    e.table->boxCursorCell(&c, &r);
    // Only rows 0 and 1 are shown, so the cursor stops at row 1 and the remaining lines are
    // dropped. The text is one column wide, so COL3 keeps its values.
    CHECK(r == 1);
    CHECK(e.steps() == 1);
    CHECK(e.storedRows() == "#[\"v\"] a3 | #[\"v\"] b3");
  }
}

// Runs the table's own self-tests, each of which must return 0.
TEST_CASE("table editing self-tests", "[k][table][selfTest]") {
  CHECK(K_tableSelfTests::testEdit() == 0);
  CHECK(K_tableSelfTests::testEditCellInSyntheticRow() == 0);
  CHECK(K_tableSelfTests::testPasteBox() == 0);
  CHECK(K_tableSelfTests::testNewDomTableElementAndLastDomRowFlags() == 0);
  CHECK(K_tableSelfTests::testKmlCells() == 0);
  CHECK(K_tableSelfTests::testCopy() == 0);
  CHECK(K_tableSelfTests::testCut() == 0);
  CHECK(K_tableSelfTests::testNewCsvFromFormattedAssembledRows() == 0);
}
