// Built-in self-tests of the table model: the phrase choosing rows, rows
// added in steps, the sort from templates, phrases and the text indexes, the
// initial phrase of the first template only, column names translated for
// phrases, and undo and redo through the table. Each answers the number of
// checks that failed (0: passed); a failing check logs what it expected.
#include "k/table/k_table_self_tests.h"
#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace U_selfTest;

namespace {

// A new table with the template and the rows read from value text.
K_table* newTable(const char16_t* tableTemplate, const char16_t* rows) {
  auto* table = new K_table();
  U_val t = U::read(tableTemplate);
  if (t.isMap()) table->setTableTemplate(t.getMapZ());
  U_val r = rows ? U::read(rows) : U_val();
  if (r.isArray()) table->rowStore()->addRows(nullptr, r.getArrayZ());
  return table;
}

// The shown rows' values at the key, in value text, joined by spaces.
std::u16string shown(K_table* table, const char16_t* key) {
  std::u16string out;
  U_array* rows = table->assembledRows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_array* text = U::newStringifiedText(rows->mapAtIndexZ(i)->valAtKey(U::internSymbol(key)));
    out += (i ? u" " : u"") + std::u16string(text->stringBuffer());
    U_array::release(text);
  }
  return out;
}

int expectShown(K_table* table, const char16_t* key, const char16_t* expected, const char16_t* label) {
  return expect(shown(table, key) == expected, label);
}

int expectValueText(const U_val& v, const char16_t* expected, const char16_t* label) {
  return expectNewText(U::newStringifiedText(v), expected, label);
}

constexpr char16_t kFruit[] = u"{[initialFilterPhrase \"blue\"] [tableColumns [{[propertyKey a]} {[propertyKey b]}]]}";
constexpr char16_t kFruitRows[] = u"[{[a apple] [b blueberry]} {[a anvil] [b baseball]}]";

}  // namespace

namespace K_tableSelfTests {

int testBasics() {
  int failures = 0;
  K_table* table = newTable(kFruit, kFruitRows);
  failures += expectShown(table, u"a", u"apple", u"the initial phrase shows apple only");
  table->setFilterPhrase(u"anv");
  failures += expectShown(table, u"a", u"anvil", u"anv shows anvil only");
  table->setFilterPhrase(u"");
  failures += expectShown(table, u"a", u"apple anvil", u"the empty phrase shows both in store order");
  failures += expectInt(table->setFilterPhrase(nullptr), 1, u"a null phrase is refused");
  failures += expectInt(int(table->numColumns()), 2, u"two columns");
  table->release();

  table = new K_table();
  table->setTableTemplate(nullptr);
  failures += expectInt(int(table->assembledRows()->length()), 0, u"no template: an empty table");
  table->release();
  return failures;
}

int testPushRows() {
  int failures = 0;
  K_table* table = newTable(u"{[tableColumns [{[propertyKey n]}]]}", nullptr);
  int count = 0;
  U_array* rows = nullptr;
  for (int step = 1; step <= 3; ++step) {
    U_val more = U_val::newArray({U_val::newMap(U::internSymbol(u"n"), U_val(step))});
    U_val added;
    table->addRows(more.getArrayZ(), &added);
    failures += expectInt(added.isArray() ? int(added.getArrayZ()->length()) : 0, 1, u"one row added a step");
    int before = count;
    table->assembledRowsAndCount(&rows, &count);
    failures += expectInt(int(rows->length()), step, u"the shown rows grow with each step");
    if (step > 1) failures += expectInt(count, before + 1, u"each step is a new assembly");
  }
  failures += expectShown(table, u"n", u"1 2 3", u"in the order added");
  table->assembledRowsAndCount(&rows, &count);
  int again = 0;
  table->assembledRowsAndCount(&rows, &again);
  failures += expectInt(again, count, u"reading again assembles nothing");
  const int steps = table->rowStore()->numUndoSteps();
  U_val replacement = U::read(u"[{[n 9]} {[n 8]}]");
  table->replaceRows(replacement.getArrayZ());
  failures += expectShown(table, u"n", u"9 8", u"replaced rows");
  failures += expectInt(table->rowStore()->numUndoSteps(), steps + 1, u"the replacement is one undo step");
  failures += expectInt(table->rowStore()->numSelectedRows(), 0, u"and leaves nothing selected");
  table->release();
  return failures;
}

int testSort() {
  int failures = 0;
  K_table* table = newTable(
      u"{[initialSort [[b a] [false false]]] [assemblyForm [progn [sortMaps table_ sortProperties_ "
      u"sortCompareFunctions_ sortReversals_]]] [tableColumns [{[propertyKey a]} {[propertyKey b]}]]}",
      u"[{[a 1] [b 2]} {[a 2] [b 1]}]");
  failures += expectShown(table, u"a", u"2 1", u"the initial sort by b");
  failures += expectValueText(table->newSortPair(), u"[[b a] [false false]]", u"the template's sort pair");
  table->setSortPair(U::read(u"[[a b] [true true]]"));
  failures += expectShown(table, u"a", u"2 1", u"descending by a");
  table->setSortPair(U::read(u"[[a b]]"));
  failures += expectValueText(table->newSortPair(), u"[[a b] [false false]]", u"a pair without reversals");
  failures += expectShown(table, u"a", u"1 2", u"ascending by a");
  table->setFilterPhrase(u"sort( -b )");
  failures += expectShown(table, u"a", u"1 2", u"the phrase's sort");
  failures += expectValueText(table->newSortPair(), u"[[b sid] [true false]]", u"with sid last");
  failures += expectInt(table->setSortPair(U::read(u"[a]")), 1, u"a pair without a key array is refused");
  table->release();
  return failures;
}

int testFilter() {
  int failures = 0;
  K_table* table = newTable(kFruit, kFruitRows);
  U_val indexes = table->filterTextIndexes();
  U_array* first = indexes.isArray() ? indexes.getArrayZ()->arrayAtIndexZ(0) : nullptr;
  std::u16string text = first ? std::u16string(first->stringBuffer(), first->stringLength()) : u"";
  failures += expect(text.find(u"blueberry") != std::u16string::npos, u"the index holds the row's texts");
  failures += expectInt(text.size() > 0 ? text[0] : 0, 2, u"and starts with the column count");
  table->setFilterPhrase(u"b = baseball");
  failures += expectShown(table, u"a", u"anvil", u"a column term");
  table->setFilterPhrase(u"-blue");
  failures += expectShown(table, u"a", u"anvil", u"an excluded word");
  table->setFilterPhrase(u"apple || anvil");
  failures += expectShown(table, u"a", u"apple anvil", u"alternatives");
  table->release();
  return failures;
}

int testTemplateFilter() {
  int failures = 0;
  K_table* table = newTable(kFruit, kFruitRows);
  failures += expect(std::u16string(table->filterPhrase()) == u"blue", u"the first template's phrase is taken");
  U_val second = U::read(
      u"{[initialFilterPhrase \"anv\"] [initialSort [[a]]] [tableColumns [{[propertyKey a]} {[propertyKey b]}]]}");
  table->setTableTemplate(second.getMapZ());
  failures += expectShown(table, u"a", u"apple", u"a later template's phrase is not");
  failures += expectValueText(table->newSortPair(), u"[[a] [false]]", u"but its sort is, with the phrase parsed again");
  table->setFilterPhraseToTemplateInitial();
  failures += expectShown(table, u"a", u"anvil", u"unless asked for");
  table->release();
  return failures;
}

int testTranslationTable() {
  int failures = 0;
  U_val phrases = U::read(u"{[\"||Column A\" \"Colonne A\"] [\"||Column B\" \"Colonne B\"]}");
  U_map* translations = K_translate::newTranslationTable(phrases.getMapZ());
  K_table* table = newTable(
      u"{[tableColumns [{[name \"||Column A\"] [propertyKey a]} {[name \"||Column B\"] "
      u"[propertyKey b] [readFuncName readOptionalDouble]}]]}",
      u"[{[a apple] [b 50]} {[a \"5\"] [b 150]}]");
  table->setTranslationTable(translations);
  U_map::release(translations);
  table->setFilterPhrase(u"Colonne A = 5");
  failures += expectShown(table, u"b", u"150", u"a translated name");
  table->setFilterPhrase(u"colonne b < 100");
  failures += expectShown(table, u"b", u"50", u"lower-cased");
  table->setFilterPhrase(u"Colonne B = 150 || Colonne A += app");
  failures += expectShown(table, u"b", u"50 150", u"in alternatives");
  const char16_t* name = table->translatedColumnName(U::internSymbol(u"a"));
  failures += expect(name && std::u16string(name) == u"Colonne A", u"the column's translated name");
  table->release();
  return failures;
}

int testUndo() {
  int failures = 0;
  K_table* table = newTable(kFruit, kFruitRows);
  table->setFilterPhrase(u"");
  failures += expectInt(table->redo(), 1, u"nothing to redo");
  U_val more = U::read(u"[{[a avocado] [b banana]}]");
  table->addRows(more.getArrayZ(), nullptr);
  failures += expectShown(table, u"a", u"apple anvil avocado", u"a row added");
  failures += expectInt(table->undo(), Ok, u"the addition undoes");
  failures += expectShown(table, u"a", u"apple anvil", u"the row is gone");
  failures += expectInt(table->redo(), Ok, u"and redoes");
  failures += expectShown(table, u"a", u"apple anvil avocado", u"the row is back");
  table->undo();
  table->undo();
  failures += expectInt(int(table->assembledRows()->length()), 0, u"the first addition undone too");
  failures += expectInt(table->undo(), 1, u"nothing more to undo");
  table->release();
  return failures;
}

}  // namespace K_tableSelfTests

K_REGISTER_TABLE_SELF_TEST(testBasics);
K_REGISTER_TABLE_SELF_TEST(testPushRows);
K_REGISTER_TABLE_SELF_TEST(testSort);
K_REGISTER_TABLE_SELF_TEST(testFilter);
K_REGISTER_TABLE_SELF_TEST(testTemplateFilter);
K_REGISTER_TABLE_SELF_TEST(testTranslationTable);
K_REGISTER_TABLE_SELF_TEST(testUndo);
