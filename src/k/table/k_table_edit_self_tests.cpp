// Built-in self-tests of the table on a document and of its editing: the
// element's rows and flags, KML cells from a format function, committing the
// edit cell (also into a synthetic row), the box copy, cut and paste, and
// the editable-text table. Each answers the number of checks that failed.
#include "k/dom/k_dom_api.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_table.h"
#include "k/table/k_table_self_tests.h"
#include "u/array/u_array.h"
#include "u/base/u_unit_test.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace U_selfTest;

namespace {

// COL2 is hidden, so column numbers and shown slots differ: COL3 is column 2 but slot 1. Commits
// and boxes below give column numbers, while formattedText takes slots.
constexpr char16_t kThree[] =
    u"{[tableColumns [{[name \"COL1\"] [propertyKey COL1]} {[name \"COL2\"] [propertyKey COL2] [visible false]} "
    u"{[name \"COL3\"] [propertyKey COL3]}]]}";
constexpr char16_t kThreeRows[] = u"[{[COL1 a1] [COL2 a2] [COL3 a3]} {[COL1 b1] [COL2 b2] [COL3 b3]}]";
// Both rows hold the same COL1, so the one synthetic row that oneGroup makes of them can show
// same1 for both.
constexpr char16_t kSameRows[] = u"[{[COL1 same1] [COL2 a2] [COL3 a3]} {[COL1 same1] [COL2 b2] [COL3 b3]}]";

// The caller owns the table and ends its test with release(). Null rows leave the row store empty.
// The selection is cleared last, so that a test starts with no row selected, whatever adding the
// rows did to it.
K_table* newTable(const char16_t* tableTemplate, const char16_t* rows) {
  auto* table = new K_table();
  U_val t = U::read(tableTemplate);
  if (t.isMap()) table->setTableTemplate(t.getMapZ());
  U_val r = rows ? U::read(rows) : U_val();
  if (r.isArray()) table->rowStore()->addRows(nullptr, r.getArrayZ());
  table->rowStore()->unselectAllRows();
  return table;
}

// [oneGroup rows]: the rows (in place) become one synthetic row showing
// their COL1, then a tally row that stands for no stored row.
void oneGroup(U_array* args, const U_val&, U_evaluator* ev) {
  U_array* rows = args->valAtIndex(0).isArray() ? args->valAtIndex(0).getArrayZ() : nullptr;
  if (!rows) return;
  // The clone has to be taken before setLength(0), because the rows are emptied in place and the
  // list of originals would be lost with them. The value takes over the clone's reference, so it
  // isn't released here.
  U_val originals(false, rows->newClone());
  U_array* all = originals.getArrayZ();
  rows->setLength(0);
  if (all->length() > 0) {
    U_val col1 = all->mapAtIndexZ(0)->valAtKey(U::internSymbol(u"COL1"));
    // The synthetic row has COL1 and its originals but no COL3, so its COL3 shows as empty text
    // although both stored rows have one. With no rows stored this push is skipped and the tally
    // row stands alone.
    rows->push(U_val::newMap({U::internSymbol(u"COL1"), col1, S::k_originals.get(), originals}));
  }
  // Without k_originals a commit into this row has nowhere to go, which the edit test expects to
  // be an error.
  rows->push(U_val::newMap({U::internSymbol(u"COL1"), U_val::newText(u"tally")}));
  ev->setValue(U_val(rows));
}

K_table* newSyntheticTable() {
  K_table* table = newTable(
      u"{[assemblyForm [oneGroup table_]] [tableColumns [{[name \"COL1\"] [propertyKey COL1]} {[name \"COL2\"] "
      u"[propertyKey COL2] [visible false]} {[name \"COL3\"] [propertyKey COL3]}]]}",
      kSameRows);
  // The assembly form calls oneGroup by this symbol, so the function must be defined before the
  // rows are first assembled.
  table->evaluator()->defineFunction(U::internSymbol(u"oneGroup"), oneGroup, true);
  return table;
}

// Joins what the stored rows hold under the key, with a space between rows. The notation tells the
// types apart: an untouched symbol reads a3, a committed text reads #["apple"] and a missing value
// reads undefined.
std::u16string storedText(K_table* table, const char16_t* key) {
  std::u16string out;
  U_array* rows = table->rowStore()->rows();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_array* text = U::newStringifiedText(rows->mapAtIndexZ(i)->valAtKey(U::internSymbol(key)));
    out += (i ? u" " : u"") + std::u16string(text->stringBuffer());
    U_array::release(text);
  }
  return out;
}

int expectValueText(const U_val& v, const char16_t* expected, const char16_t* label) {
  return expectNewText(U::newStringifiedText(v), expected, label);
}

int expectClipboard(K_platformApi* platform, const char16_t* expected, const char16_t* label) {
  char16_t* clip = platform->newClipboardWcs();
  int failures = expect(std::u16string(clip ? clip : u"<none>") == expected, label);
  delete[] clip;
  return failures;
}

// Columns are table columns, hidden ones counted, and rows are assembled rows from 0. The first
// pair is the box's fixed corner, the second its cursor corner; both cells belong to the box.
void setBox(K_table* table, int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
  K_tableChangeScope scope(table);
  table->setBoxActive(true);
  table->setBoxCell(c0, r0, true);
  table->setBoxCursorCell(c1, r1);
}

// Places the edit cell, makes it active and commits the text. Any answer but the symbol ok counts
// as failure, so a test can negate the result to expect an error.
bool commit(K_table* table, int32_t column, int32_t row, const char16_t* text) {
  table->cellEdit().setColumn(column);
  table->cellEdit().setRow(row);
  table->cellEdit().setActive(true);
  return table->cellEdit().commitText(text).getSymbolZ() == S::ok.get();
}

}  // namespace

namespace K_tableSelfTests {

int testEdit() {
  int failures = 0;
  K_table* table = newTable(kThree, kThreeRows);
  failures += expect(commit(table, 2, 1, u"apple"), u"the commit answers ok");
  // The first row must keep its symbol a3: the commit touches the addressed row and no other.
  failures += expect(storedText(table, u"COL3") == u"a3 #[\"apple\"]", u"COL3 of the second row is apple");
  failures += expect(!commit(table, 1, 9, u"x"), u"no such row: error");
  table->release();
  return failures;
}

int testEditCellInSyntheticRow() {
  int failures = 0;
  K_table* table = newSyntheticTable();
  failures += expect(commit(table, 2, 0, u"apple"), u"a commit into the synthetic row");
  failures += expect(storedText(table, u"COL3") == u"#[\"apple\"] #[\"apple\"]", u"both originals take the new text");
  // Counted after the successful commit, so the comparison below sees just what the refused commit
  // into the tally row adds, which must be nothing.
  const int steps = table->rowStore()->numUndoSteps();
  failures += expect(!commit(table, 2, 1, u"pear"), u"the tally row has no originals: error");
  failures += expectInt(table->rowStore()->numUndoSteps(), steps, u"and nothing is recorded");
  table->release();
  return failures;
}

int testPasteBox() {
  int failures = 0;
  K_table* table = newSyntheticTable();
  // The box spans columns 0 to 2 and both assembled rows, the synthetic one and the tally.
  setBox(table, 0, 0, 2, 1);
  const int steps = table->rowStore()->numUndoSteps();
  // The text is passed as an argument and the platform is null, so no clipboard takes part. The
  // first line fills COL1 and COL3, passing over the hidden COL2; the second falls on the tally
  // row, which has no originals to write to.
  U_val args = U_val::newArray({U_val::newText(u"dog\tmouse\nignored1\tignored2\n")});
  failures += expect(table->pasteBox(nullptr, args.getArrayZ()).getSymbolZ() == S::ok.get(), u"the paste");
  failures += expect(storedText(table, u"COL1") == u"#[\"dog\"] #[\"dog\"]", u"COL1 of both originals");
  failures += expect(storedText(table, u"COL3") == u"#[\"mouse\"] #[\"mouse\"]", u"COL3 of both originals");
  // Two cells in two originals are four writes, yet a single undo has to take them all back.
  failures += expectInt(table->rowStore()->numUndoSteps(), steps + 1, u"one undo step");
  failures += expectInt(table->undo(), Ok, u"it undoes");
  failures += expect(!table->hasBox(), u"undo leaves box mode");
  failures += expect(storedText(table, u"COL3") == u"a3 b3", u"the cells are back");
  table->leaveBox();
  failures +=
      expect(table->pasteBox(nullptr, args.getArrayZ()).getSymbolZ() == S::error.get(), u"no paste outside box mode");
  table->release();
  return failures;
}

int testNewDomTableElementAndLastDomRowFlags() {
  int failures = 0;
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_domApi dom(platform.get());
  K_table* table = newTable(kThree, kThreeRows);
  table->setTableRectX(2);
  U_array* flags = new U_array;
  int32_t count = -1, scroll = -1;
  // The call without a document must leave flags, count and scroll alone. Both numbers start at -1
  // so that the checks further down show the real call filling them in.
  failures +=
      expect(!table->newDomTableElementAndLastDomRowFlags(nullptr, flags, &count, &scroll), u"no document, no element");
  U_map* element = table->newDomTableElementAndLastDomRowFlags(&dom, flags, &count, &scroll);
  failures += expect(element != nullptr, u"an element");
  if (element) {
    failures += expect(nodeTag(element) == S::table.get(), u"a table element");
    U_map* tbody = nodeFirstChild(element);
    failures += expectInt(nodeNumChildren(tbody), 3, u"a header and two rows");
    // Child 0 is the header, so child 2 is assembled row 1, and odd counts from 0.
    failures += expect(nodeHasClass(nodeChildAt(tbody, 2), S::odd.get()), u"the second row is odd");
    // Neither column has a width, so each counts as 1.0 and gets 1 / 2 of the total.
    failures += expectValueText(nodeStyleProperty(nodeChildAt(nodeChildAt(tbody, 0), 0), S::widthFraction.get()),
                                u"0.5", u"half the width each");
    // Flags, assembly count and scroll position are those the first call left, so this refresh
    // finds nothing to rebuild and must keep the three rows.
    failures += expectInt(table->updateDomTable(&dom, element, flags, &count, &scroll), Ok, u"a refresh");
    failures += expectInt(nodeNumChildren(nodeFirstChild(element)), 3, u"the same rows");
  }
  failures += expectInt(flags->length(), 3, u"three flags");
  failures += expect(count != -1, u"an assembly count");
  failures += expectInt(scroll, 0, u"scrolled to the top");
  failures += expectInt(table->updateDomTable(&dom, nullptr, flags, &count, &scroll), 1, u"no element: 1");
  K_domApi::releaseNode(&element);
  U_array::release(flags);
  table->release();
  return failures;
}

int testKmlCells() {
  int failures = 0;
  K_table* table = newTable(
      u"{[tableColumns [{[name \"COL1\"] [propertyKey COL1] [formatFuncName formatQuoteAsKmlTdTextWithErrorClass]} "
      u"{[name \"COL2\"] [propertyKey COL2] [visible false]} {[name \"COL3\"] [propertyKey COL3]}]]}",
      kThreeRows);
  // The first inner array is the header. The COL1 cells are td arrays from the format function,
  // while COL3 has none and shows plain text.
  failures += expectValueText(table->formatTable(),
                              u"[[#[\"COL1\"] #[\"COL3\"]] [[td [class {[error true]}] #[\"a1\"]] #[\"a3\"]] [[td "
                              u"[class {[error true]}] #[\"b1\"]] #[\"b3\"]]]",
                              u"KML cells in COL1, texts in COL3");
  // Row 0 is the header, so (0, 1) is COL1 of the first data row, whose cell is a KML array and
  // not text. Slot 1 beside it is COL3.
  failures += expect(table->formattedText(0, 1).getSymbolZ() == S::error.get(), u"a KML cell is not text");
  failures += expectValueText(table->formattedText(1, 1), u"#[\"a3\"]", u"a text cell");
  table->release();
  return failures;
}

int testCopy() {
  int failures = 0;
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_table* table = newTable(kThree, kThreeRows);
  U_val out;
  // The box reaches down to row 2, but the table ends at row 1, so just one line is copied.
  setBox(table, 2, 1, 2, 2);
  table->copy(&out, platform.get(), nullptr);
  failures += expectClipboard(platform.get(), u"b3\n", u"the box copy: COL3 of the one existing row");
  table->leaveBox();
  table->selectAll();
  table->copy(&out, platform.get(), nullptr);
  // Unlike the box copy, the copy of selected rows has a header line and includes the hidden COL2.
  failures += expectClipboard(platform.get(), u"COL1\tCOL2\tCOL3\na1\ta2\ta3\nb1\tb2\tb3\n", u"the rows copy");
  table->unselectAll();
  table->copy(&out, platform.get(), nullptr);
  failures += expectClipboard(platform.get(), u"", u"nothing selected: an empty clipboard");
  table->release();
  return failures;
}

int testCut() {
  int failures = 0;
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_table* table = newSyntheticTable();
  setBox(table, 0, 0, 2, 1);
  failures += expect(table->cut(platform.get(), nullptr).getSymbolZ() == S::ok.get(), u"the box cut");
  // The tally row's text is copied with the box, though there is no stored row behind it to clear.
  // COL3 is empty in both lines, since neither assembled row has that key.
  failures += expectClipboard(platform.get(), u"same1\t\ntally\t\n", u"the cut cells on the clipboard");
  failures += expect(storedText(table, u"COL1") == u"undefined undefined", u"the synthetic row's cells cleared");
  failures += expect(table->pasteBox(platform.get(), nullptr).getSymbolZ() == S::ok.get(), u"pasted back");
  // The clipboard carries text alone, so the symbol same1 comes back as a text, in both originals.
  failures += expect(storedText(table, u"COL1") == u"#[\"same1\"] #[\"same1\"]", u"same1 again");
  table->leaveBox();
  table->selectAll();
  table->cut(platform.get(), nullptr);
  failures += expectInt(table->rowStore()->rows()->length(), 0, u"the selected rows cut");
  // With no stored rows left oneGroup makes no synthetic row but still pushes the tally.
  failures += expectInt(table->assembledRows()->length(), 1, u"the tally row stays");
  table->release();
  return failures;
}

int testNewCsvFromFormattedAssembledRows() {
  int failures = 0;
  K_table* table = newTable(
      u"{[tableColumns [{[propertyKey k_lineNumber]} {[name \"COL1\"] [propertyKey COL1]} {[name \"COL3\"] "
      u"[propertyKey COL3]}]]}",
      kThreeRows);
  U_array* csv = table->newCsvFromFormattedAssembledRows(false);
  failures += expectValueText(U_val(csv), u"[[#[\"COL1\"] #[\"COL3\"]] [#[\"a1\"] #[\"a3\"]] [#[\"b1\"] #[\"b3\"]]]",
                              u"without line numbers");
  if (csv) U_array::release(csv);
  csv = table->newCsvFromFormattedAssembledRows(true);
  // Index 2 is the second data row, after the header and row 1, so its line number is 2.
  failures += expectValueText(U_val(csv ? csv->arrayAtIndexZ(2) : nullptr), u"[#[\"2\"] #[\"b1\"] #[\"b3\"]]",
                              u"with line numbers");
  if (csv) U_array::release(csv);
  table->release();
  return failures;
}

}  // namespace K_tableSelfTests

K_REGISTER_TABLE_SELF_TEST(testEdit);
K_REGISTER_TABLE_SELF_TEST(testEditCellInSyntheticRow);
K_REGISTER_TABLE_SELF_TEST(testPasteBox);
K_REGISTER_TABLE_SELF_TEST(testNewDomTableElementAndLastDomRowFlags);
K_REGISTER_TABLE_SELF_TEST(testKmlCells);
K_REGISTER_TABLE_SELF_TEST(testCopy);
K_REGISTER_TABLE_SELF_TEST(testCut);
K_REGISTER_TABLE_SELF_TEST(testNewCsvFromFormattedAssembledRows);
