// The table model: rows filtered by the phrase and assembled by the
// template's forms, the sort state, the table's own evaluator and its
// bindings, the filter text indexes; the columns from a template, the user's
// column state and the column name table.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/k_test_support.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_filter.h"
#include "k/table/k_linked_rows.h"
#include "k/table/k_table.h"
#include "k/table/k_table_self_tests.h"
#include "k/text/k_translate.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A table released at the end of the test, with its template and rows read
// from value text.
struct Table {
  // The initializer runs for both constructors, so the destructor has a table to release however
  // the helper was built.
  K_table* t = new K_table();
  Table() = default;
  // The template goes in before the rows. A null rows text leaves the store empty, for tests that
  // build their rows in code or look at the columns alone.
  Table(const char16_t* tableTemplate, const char16_t* rows) {
    setTemplate(tableTemplate);
    if (rows) addRows(rows);
  }
  ~Table() {
    if (t) t->release();
  }
  // The arrow reaches the table's own methods, the dot reaches the helper's: t->setTableTemplate
  // takes a map, while t.setTemplate takes value text and checks it.
  K_table* operator->() { return t; }
  void setTemplate(const char16_t* text) {
    U_val v = U::read(text);
    // REQUIRE ends the test here when the text does not read as a map, so getMapZ below is not
    // reached with another kind of value.
    REQUIRE(v.isMap());
    t->setTableTemplate(v.getMapZ());
  }
  void addRows(const char16_t* text) {
    U_val rows = U::read(text);
    REQUIRE(rows.isArray());
    // Rows added this way arrive selected, so tests that count or report selections clear the
    // selection first.
    t->rowStore()->addRows(nullptr, rows.getArrayZ());
  }
};

// The values at the key of the shown rows, in their text form.
std::string column(K_table* table, const char16_t* key) {
  // The array is the table's own and is not released here. A null result and an empty one both
  // give the empty string.
  U_array* rows = table->assembledRows();
  std::string out;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_val v = rows->mapAtIndexZ(i)->valAtKey(U::internSymbol(key));
    // The stringified text is a new array that this function has to release. Texts keep their
    // quotes in this form, numbers have none: "apple" comes out with quotes, 7 without.
    U_array* text = U::newStringifiedText(v);
    out += (i ? " " : "") + u8(text->stringBuffer());
    U_array::release(text);
  }
  return out;
}

std::string textOf(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  std::string out = u8(text->stringBuffer());
  U_array::release(text);
  return out;
}

// The text of a text value; "<none>" for another value.
std::string plainText(const U_val& v) {
  // A text is held either as a plain wide string or as a string array, and both are accepted.
  // Whatever else comes, undefined included, yields a null pointer and so the marker.
  const char16_t* text = v.isWcs() || (v.isArray() && v.getArrayZ()->isString()) ? v.getWcsPermissive() : nullptr;
  return text ? u8(text) : std::string("<none>");
}

// The column texts of a filter text index (after its header).
std::vector<std::string> indexTexts(U_array* index) {
  std::vector<std::string> out;
  const char16_t* units = index->stringBuffer();
  // Unit 0 holds the number of columns, unit 1 is not read here, and from unit 2 on there is one
  // start offset for each column, followed by the texts.
  const uint32_t n = units[0];
  for (uint32_t j = 0; j < n; ++j) {
    uint32_t from = units[2 + j];
    // A text ends two units before the next one starts, and the last runs to the end of the index.
    // With starts 4 and 11, the first text is units 4 to 8, five characters such as "apple".
    uint32_t to = j + 1 < n ? uint32_t(units[3 + j]) - 2 : index->stringLength();
    out.push_back(u8(std::u16string(units + from, units + to).c_str()));
  }
  return out;
}

// [keepPassing rows phrase texts]: keeps the rows that pass the phrase,
// parsed against the column keys bound to orderedKeys_, tested with the
// filter text indexes given.
void keepPassing(U_array* args, const U_val&, U_evaluator* ev) {
  U_array* rows = args->valAtIndex(0).getArrayZ();
  // An argument that is not an array means no text indexes, which is passed on as null.
  U_array* texts = args->valAtIndex(2).isArray() ? args->valAtIndex(2).getArrayZ() : nullptr;
  U_array *filter = nullptr, *group = nullptr, *keys = nullptr, *reversals = nullptr;
  // The parse hands back up to four new arrays. The filter itself is the one used here, but the
  // other three belong to this function as well and are released with it below.
  K_filter::formattedRowFilter(&filter, &group, &keys, &reversals, args->valAtIndex(1).getWcsPermissive(),
                               ev->lookupArray(S::orderedKeys_.get()), nullptr, nullptr, false);
  // The rows are thinned in place, so the array given as the first argument is also the result set
  // at the end. The filter must stay alive until this call returns.
  K_filter::keepRowsPassingFilter(rows, filter, texts);
  for (U_array* a : {filter, group, keys, reversals})
    if (a) U_array::release(a);
  ev->setValue(U_val(rows));
}

// The initial phrase "blue" occurs only in the first row's b, "blueberry", so a fresh table with
// these rows shows one row until the phrase changes.
constexpr char16_t kFruit[] = u"{[initialFilterPhrase \"blue\"] [tableColumns [{[propertyKey a]} {[propertyKey b]}]]}";
constexpr char16_t kFruitRows[] = u"[{[a \"apple\"] [b \"blueberry\"]} {[a \"anvil\"] [b \"baseball\"]}]";

}  // namespace

TEST_CASE("table: the filter phrase chooses the rows shown", "[table]") {
  Table t(kFruit, kFruitRows);
  // The phrase is found in column b while column a is read, which shows that a match in one column
  // keeps the whole row.
  CHECK(column(t.t, u"a") == "\"apple\"");
  CHECK(t->setFilterPhrase(u"anv") == Ok);
  CHECK(column(t.t, u"a") == "\"anvil\"");
  CHECK(t->setFilterPhrase(u"") == Ok);
  CHECK(column(t.t, u"a") == "\"apple\" \"anvil\"");
  // An empty phrase is valid and shows all rows; a null phrase is refused with 1.
  CHECK(t->setFilterPhrase(nullptr) == 1);
  // Each assembly moves the count; reading again without a change does not.
  int count = 0;
  U_array* rows = nullptr;
  REQUIRE(t->assembledRowsAndCount(&rows, &count) == Ok);
  int again = 0;
  t->assembledRowsAndCount(&rows, &again);
  // Two reads with no change between them must report one count, since a caller can compare counts
  // to learn whether the rows were assembled again.
  CHECK(again == count);
  t->setFilterPhrase(u"base");
  t->assembledRowsAndCount(&rows, &again);
  // The new phrase alone does not assemble; the read after it does, and that moves the count by
  // exactly one.
  CHECK(again == count + 1);
  // The shown rows stand for the store's own maps: linked copies of them.
  CHECK(K_linkedRows::originalOf(rows->mapAtIndexZ(0)) == t->rowStore()->rows()->mapAtIndexZ(1));
}

TEST_CASE("table: filter text indexes", "[table]") {
  Table t(kFruit, kFruitRows);
  U_val indexes = t->filterTextIndexes();
  REQUIRE(indexes.isArray());
  // There is one index for each stored row, not for each shown one: the initial phrase hides the
  // second row, yet its texts are here.
  REQUIRE(indexes.getArrayZ()->length() == 2);
  CHECK((indexTexts(indexes.getArrayZ()->arrayAtIndexZ(0)) == std::vector<std::string>{"apple", "blueberry"}));
  CHECK((indexTexts(indexes.getArrayZ()->arrayAtIndexZ(1)) == std::vector<std::string>{"anvil", "baseball"}));

  SECTION("texts are lower-cased, offsets stay within 16 bits") {
    // A note of 100,000 characters still filters by its first part, and the
    // next column keeps its own text.
    std::u16string note(100000, u'x');
    // Five characters replace five, so the note keeps its length of 100,000, and the capital M
    // lets the lower-casing show.
    note.replace(0, 5, u"Magic");
    Table big(u"{[tableColumns [{[propertyKey n]} {[propertyKey m]}]]}", nullptr);
    // The row is built in code because its cell is far too long to write as value text.
    U_val rows = U_val::newArray({U_val::newMap()});
    U_map* row = rows.getArrayZ()->mapAtIndexZ(0);
    row->setAtKey(U::internSymbol(u"n"), U_val::newText(note.c_str()));
    row->setAtKey(U::internSymbol(u"m"), U_val::newText(u"Short"));
    big->rowStore()->addRows(nullptr, rows.getArrayZ());
    U_val bigIndexes = big->filterTextIndexes();
    std::vector<std::string> texts = indexTexts(bigIndexes.getArrayZ()->arrayAtIndexZ(0));
    REQUIRE(texts.size() == 2);
    // A column's text is cut at 1,024 units, so one long note cannot use up the offsets the later
    // columns need.
    CHECK(texts[0].size() == 1024);
    CHECK(texts[0].compare(0, 5, "magic") == 0);
    CHECK(texts[1] == "short");
    big->setFilterPhrase(u"magic");
    CHECK(big->assembledRows()->length() == 1);
    // This phrase is found in the second column alone, so it passes only if that column's offset
    // is right despite the long text before it.
    big->setFilterPhrase(u"short");
    CHECK(big->assembledRows()->length() == 1);
  }
  SECTION("columns that would take an index past 65,535 units are left empty") {
    std::u16string columns = u"{[tableColumns [";
    // Seventy columns c0 to c69 are written as template text; the loop further down builds the
    // same keys for the cells.
    for (int j = 0; j < 70; ++j) columns += u"{[propertyKey c" + U_string::fromUtf8String(std::to_string(j)) + u"]} ";
    columns += u"]]}";
    Table wide(columns.c_str(), nullptr);
    U_val rows = U_val::newArray({U_val::newMap()});
    // Each cell is longer than the 1,024 units an index keeps, so every column asks for the
    // largest share it can have.
    std::u16string cell(1100, u'z');
    for (int j = 0; j < 70; ++j)
      rows.getArrayZ()->mapAtIndexZ(0)->setAtKey(
          U::internSymbol((u"c" + U_string::fromUtf8String(std::to_string(j))).c_str()), U_val::newText(cell.c_str()));
    wide->rowStore()->addRows(nullptr, rows.getArrayZ());
    U_val wideIndexes = wide->filterTextIndexes();
    U_array* index = wideIndexes.getArrayZ()->arrayAtIndexZ(0);
    CHECK(index->stringLength() <= 65535);
    std::vector<std::string> texts = indexTexts(index);
    REQUIRE(texts.size() == 70);
    CHECK(texts[0].size() == 1024);
    // The header takes 2 + 70 = 72 units. Sixty-three full texts with two units between them take
    // 63 * 1024 + 62 * 2 = 64,636, which ends at 64,708. A 64th would reach 65,734, past 65,535,
    // so column 62 is the last full one.
    CHECK(texts[62].size() == 1024);
    CHECK(texts[69].empty());
    const char16_t* units = index->stringBuffer();
    // A start that had wrapped around 16 bits would be smaller than the one before it. The empty
    // columns at the end need valid starts too, because the reader computes each end from the next
    // start.
    for (uint32_t j = 1; j < 70; ++j) CHECK(int(units[2 + j]) >= int(units[1 + j]));
  }
  SECTION("a column function that is not bound shows the value's text, logged once") {
    // The capture is set up before the table exists, so a log line written while the texts are
    // made cannot be missed.
    LogCapture log;
    Table f(
        u"{[tableColumns [{[propertyKey a] [filterTextFuncName noSuchFormatter]} {[propertyKey b] "
        u"[filterTextFuncName noSuchFormatter]}]]}",
        kFruitRows);
    U_val texts = f->filterTextIndexes();
    CHECK((indexTexts(texts.getArrayZ()->arrayAtIndexZ(1)) == std::vector<std::string>{"anvil", "baseball"}));
    size_t seen = 0;
    // Occurrences are counted by searching again from one character past the last hit. Two columns
    // and two rows make four cells that need the function, but its name may appear in the log
    // once.
    for (size_t at = log.text().find("noSuchFormatter"); at != std::string::npos;
         at = log.text().find("noSuchFormatter", at + 1))
      ++seen;
    CHECK(seen == 1);
  }
}

TEST_CASE("table: an assembly form filters with the text indexes", "[table]") {
  // The form receives the rows as table_ and returns the ones to show. The phrase in it names the
  // column by its key b, not by its shown name bname.
  Table t(
      u"{[assemblyForm [keepPassing table_ \"b = baseball\" [tableFilterTextIndexes]]] [tableColumns "
      u"[{[name \"aname\"] [propertyKey a]} {[name \"bname\"] [propertyKey b]}]]}",
      kFruitRows);
  // The function is defined before column() asks for the rows, which is when the form has to find
  // it in the table's evaluator.
  t->evaluator()->defineFunction(U::internSymbol(u"keepPassing"), keepPassing, true);
  CHECK(column(t.t, u"a") == "\"anvil\"");
  CHECK(u8(t->translatedColumnName(U::internSymbol(u"b"))) == "bname");
}

// The form a template writes: the built-ins filterFromFilterPhrase and
// filterMaps over the table's rows and its filter text indexes.
TEST_CASE("table: an assembly form filters with filterMaps", "[table]") {
  Table t(
      u"{[assemblyForm [filterMaps table_ [filterFromFilterPhrase \"b = baseball\" orderedKeys_] "
      u"[tableFilterTextIndexes]]] [tableColumns [{[name \"aname\"] [propertyKey a]} {[name \"bname\"] "
      u"[propertyKey b]}]]}",
      kFruitRows);
  CHECK(column(t.t, u"a") == "\"anvil\"");
  // The replaced template brings a form whose phrase matches no row. The result must be an empty
  // array and not null, since its length is read straight away.
  t.setTemplate(
      u"{[assemblyForm [filterMaps table_ [filterFromFilterPhrase \"b = nothing\" orderedKeys_] "
      u"[tableFilterTextIndexes]]] "
      u"[tableColumns [{[propertyKey a]} {[propertyKey b]}]]}");
  CHECK(t->assembledRows()->length() == 0);
}

TEST_CASE("table: a phrase without a sort of its own keeps the sorted rows and their texts", "[table]") {
  // The extension sorts: each phrase without a sort sets the template's
  // again, which must not sort the rows and make their filter texts again
  // when it is the sort they already have.
  Table t(
      u"{[initialSort [[b a] [false false]]] [extensionForm [sortMaps table_ sortProperties_ "
      u"sortCompareFunctions_ sortReversals_]] [tableColumns [{[propertyKey a]} {[propertyKey b]}]]}",
      u"[{[a \"x1\"] [b 2]} {[a \"x2\"] [b 1]} {[a \"y3\"] [b 3]}]");
  // The template sorts by b and then a, giving x2, x1, y3 for b = 1, 2, 3. The phrase then drops
  // y3.
  t->setFilterPhrase(u"x");
  CHECK(column(t.t, u"a") == "\"x2\" \"x1\"");
  // These two pointers are kept to be compared by identity: an array that was made again would
  // have equal contents and could not be told apart by its text.
  U_array* texts = t->filterTextIndexesArray();
  U_array* sorted = t->storeRows();
  REQUIRE(texts);
  t->setFilterPhrase(u"x1");
  CHECK(column(t.t, u"a") == "\"x1\"");
  CHECK(t->filterTextIndexesArray() == texts);
  CHECK(t->storeRows() == sorted);
  // A sort of its own sorts again, and so does the way back to the
  // template's.
  t->setFilterPhrase(u"sort( -b )");
  // Descending b gives 3, 2, 1 and so y3, x1, x2. The phrase has a sort but no filter words, so y3
  // is shown again.
  CHECK(column(t.t, u"a") == "\"y3\" \"x1\" \"x2\"");
  t->setFilterPhrase(u"x");
  CHECK(column(t.t, u"a") == "\"x2\" \"x1\"");
  // So does a new sort pair.
  CHECK(t->setSortPair(U::read(u"[[a b] [true false]]")) == Ok);
  // Descending a gives y3, x2, x1, and the phrase x still in force drops y3. The shown order
  // equals the one before, so the ascending pair that follows is what proves the new pair is used.
  CHECK(column(t.t, u"a") == "\"x2\" \"x1\"");
  CHECK(t->setSortPair(U::read(u"[[a b] [false false]]")) == Ok);
  CHECK(column(t.t, u"a") == "\"x1\" \"x2\"");
}

TEST_CASE("table: sort state from templates and phrases", "[table]") {
  const char16_t* rows = u"[{[a 1] [b 2]} {[a 2] [b 1]}]";
  // This form hands sortMaps no reversals, so for tables built with it the reversal flags show in
  // the sort pair but not in the order of the rows.
  const char16_t* form = u"[assemblyForm [progn [sortMaps table_ sortProperties_ sortCompareFunctions_]]]";
  std::u16string first = std::u16string(u"{[initialSort [[b a] [false false]]] ") + form +
                         u" [tableColumns [{[propertyKey a]} {[propertyKey b]}]]}";
  // Catch runs the whole test case afresh for each section, so every section below starts from
  // this table sorted by b.
  Table t(first.c_str(), rows);
  CHECK(column(t.t, u"a") == "2 1");
  CHECK(textOf(t->newSortPair()) == "[[b a] [false false]]");

  SECTION("a later template's initial sort") {
    std::u16string second = std::u16string(u"{[initialSort [[a b] [false false]]] ") + form +
                            u" [tableColumns [{[propertyKey a]} {[propertyKey b]}]]}";
    t.setTemplate(second.c_str());
    // The sort is taken from the new template by this explicit call. Ascending a then gives 1 2
    // where ascending b gave 2 1.
    t->setSortToTemplateInitialSort();
    CHECK(column(t.t, u"a") == "1 2");
  }
  SECTION("reverseCompare columns sort descending") {
    std::u16string reversed = std::u16string(u"{[initialSort [[a b] [false false]]] ") + form +
                              u" [tableColumns [{[propertyKey a] [compareFuncName reverseCompare]} "
                              u"{[propertyKey b] [compareFuncName reverseCompare]}]]}";
    Table r(reversed.c_str(), rows);
    // The reversal flags are false here, so the descending order comes from the columns' compare
    // function alone.
    CHECK(column(r.t, u"a") == "2 1");
  }
  SECTION("reversals, and a pair without them") {
    // Unlike the shared form, this one passes sortReversals_ on, so here the flags do turn the
    // order of the rows.
    Table r(
        u"{[initialSort [[a b] [true true]]] [assemblyForm [progn [sortMaps table_ sortProperties_ "
        u"sortCompareFunctions_ sortReversals_]]] [tableColumns [{[propertyKey a]} {[propertyKey b]}]]}",
        rows);
    CHECK(column(r.t, u"a") == "2 1");
    CHECK(textOf(r->newSortPair()) == "[[a b] [true true]]");
    // A pair may leave out the reversals. They are filled in as false, one for each key, instead
    // of keeping the true flags of the sort before.
    CHECK(r->setSortPair(U::read(u"[[a b]]")) == Ok);
    CHECK(textOf(r->newSortPair()) == "[[a b] [false false]]");
    CHECK(column(r.t, u"a") == "1 2");
    // The outer list must hold a list of keys first. A flat list of keys, an undefined value and
    // null arrays are refused, each with 1.
    CHECK(r->setSortPair(U::read(u"[a b]")) == 1);
    CHECK(r->setSortPair(U_val()) == 1);
    CHECK(r->setSort(nullptr, nullptr) == 1);
  }
  SECTION("a phrase's sort, sid last, and back to the template's") {
    t->setFilterPhrase(u"sort( a )");
    CHECK(column(t.t, u"a") == "1 2");
    // The phrase names a alone; sid is added as the last key, which gives rows with an equal a a
    // fixed order.
    CHECK(textOf(t->newSortPair()) == "[[a sid] [false false]]");
    t->setFilterPhrase(u"sort( -a )");
    // The rows are assembled before the pair is read, as column() did for the phrase above. The
    // minus sign becomes true in the reversals and leaves the key itself bare.
    t->assembledRows();
    CHECK(textOf(t->newSortPair()) == "[[a sid] [true false]]");
    // With no sort in the phrase, the template's sort comes back in place of the last phrase's.
    t->setFilterPhrase(u"");
    CHECK(column(t.t, u"a") == "2 1");
    CHECK(textOf(t->newSortPair()) == "[[b a] [false false]]");
  }
  SECTION("phrase parts") {
    U_val keys, reversals, group;
    // The parser returns just what the phrase says: no sid is added at this level. For "b -a" the
    // keys are b and a, and the second reversal is true.
    REQUIRE(t->phraseOps().sortFromFilterPhrase(u"x // sort( b -a )", &keys, &reversals) == Ok);
    CHECK(textOf(keys) == "[b a]");
    CHECK(textOf(reversals) == "[false true]");
    // The same three values receive the new results, so a part left over from the call before
    // would show in the checks.
    REQUIRE(t->phraseOps().editGroupAndSortFromFilterPhrase(u"editGroup( g1 g2 ) sort( a )", &group, &keys,
                                                            &reversals) == Ok);
    CHECK(textOf(group) == "[g1 g2]");
    CHECK(textOf(keys) == "[a]");
    CHECK(t->phraseOps().sortFromFilterPhrase(nullptr, &keys, &reversals) == 1);
  }
}

TEST_CASE("table: bindings live in the table's own evaluator", "[table]") {
  U_val bindings = U::read(u"{[a 1] [c {[grape 1000]}]}");
  // The form makes two kinds of assignment: one to a bound name and one into a map that a bound
  // name refers to. The checks below tell their effects apart.
  Table t(u"{[assemblyForm [progn [setf a 5] [setf c.grape 777]]] [tableColumns [{[propertyKey x]}]]}", u"[{[x 1]}]");
  t->setTableBindings(bindings.getMapZ());
  t->assembledRows();
  // Assigning a rebinds the name inside the evaluator, so the caller's map keeps its 1.
  CHECK(bindings.getMapZ()->valAtKey(U::internSymbol(u"a")).getIntZ() == 1);
  // The evaluator and the caller's map share the one map under c, so a write into it is seen from
  // both sides.
  CHECK(bindings.getMapZ()->mapAtKey(U::internSymbol(u"c"))->valAtKey(U::internSymbol(u"grape")).getIntZ() == 777);
  U_evaluator* other = new U_evaluator();
  // An unbound name gives a null pointer. A new evaluator knowing nothing of a shows that the
  // bindings are not global.
  CHECK(other->boundValue(U::internSymbol(u"a")) == nullptr);
  other->release();
  const U_val* a = t->evaluator()->boundValue(U::internSymbol(u"a"));
  REQUIRE(a);
  CHECK(a->getIntZ() == 5);
}

TEST_CASE("table: stores, rows and life", "[table]") {
  SECTION("no template, then gone") {
    // The table is made by hand because the helper insists on a template that reads as a map, and
    // null is the case wanted here.
    K_table* t = new K_table();
    t->setTableTemplate(nullptr);
    CHECK(t->numColumns() == 0);
    CHECK(t->assembledRows()->length() == 0);
    t->release();
  }
  SECTION("a store of another owner is held while shown") {
    K_rowStoreApi* store = new K_rowStoreApi();
    Table t(kFruit, nullptr);
    t->setRowStore(store);
    // The test gives up its own reference at once. The table's hold keeps the store alive, and
    // that is what makes the use of the pointer just below valid.
    store->release();
    U_val rows = U::read(kFruitRows);
    store->addRows(nullptr, rows.getArrayZ());
    CHECK(column(t.t, u"a") == "\"apple\"");
    // With the table's hold gone too, the store pointer must not be used after this call. The
    // table goes on without a store and shows an empty list.
    t->setRowStore(nullptr);
    CHECK(t->assembledRows()->length() == 0);
  }
  SECTION("replaceRows: one undo step, nothing selected") {
    Table t(u"{[tableColumns [{[propertyKey a]}]]}", u"[{[a 1]} {[a 2]}]");
    // The steps are counted relative to a start value, since adding the first rows is a step of
    // its own.
    const int steps = t->rowStore()->numUndoSteps();
    U_val rows = U::read(u"[{[a 7]}]");
    CHECK(t->replaceRows(rows.getArrayZ()) == Ok);
    CHECK(column(t.t, u"a") == "7");
    CHECK(t->rowStore()->numUndoSteps() == steps + 1);
    CHECK(t->rowStore()->numSelectedRows() == 0);
    // False asks for undo. One call must bring back both old rows, so the removal and the addition
    // have to be recorded as a single step.
    CHECK(t->rowStore()->undoOrRedo(false) == Ok);
    CHECK(column(t.t, u"a") == "1 2");
  }
  SECTION("rows found by sid, selected rows") {
    Table t(kFruit, kFruitRows);
    // The initial phrase would hide the second row, which the search by sid needs to find among
    // the shown rows.
    t->setFilterPhrase(u"");
    // The 9 is neither a valid index here nor a default, so the check below proves that the call
    // wrote its result.
    uint32_t at = 9;
    CHECK(t->findAssembledRowWithSid(2, &at) == Ok);
    CHECK(at == 1);
    CHECK(t->findAssembledRowWithSid(-1, &at) == 1);
    CHECK(t->findAssembledRowWithSid(77, &at) == 1);
    // Both rows count as selected although nothing here selected them, because adding rows selects
    // them.
    CHECK(t->numSelectedAssembledRows() == 2);
    // The result is the store's own map and not the linked copy that the assembled rows hold.
    CHECK(t->firstSelectedStoreRow() == t->rowStore()->rows()->mapAtIndexZ(0));
  }
  SECTION("the script object carries the table") {
    U_val value = K_table::newTableValue();
    REQUIRE(value.isMap());
    void* object = nullptr;
    // The pointer is asked for under the type table, so a map carrying an object of another type
    // could not be mistaken for it.
    CHECK(U_map::getObjectPointerOfType(value.getMapZ(), S::table.get(), &object) == Ok);
    CHECK(object != nullptr);
  }
}

TEST_CASE("row store: a linked copy stands for its stored row", "[table][linked]") {
  Table t(u"{[tableColumns [{[propertyKey a]}]]}", u"[{[a 1]} {[a 3]} {[a 2]}]");
  K_rowStoreApi* store = t->rowStore();
  // The added rows are selected, and the sections below count selections from zero.
  store->unselectAllRows();
  // The text of the whole store, taken before and after, shows changes in any property of a stored
  // row, the selection flag included.
  auto storedText = [&] { return textOf(U_val(store->rows())); };
  const std::string before = storedText();
  // The value takes over the new array without adding a reference, so nothing has to release it by
  // hand.
  U_val copies(false, K_linkedRows::newCopies(store->rows()));
  REQUIRE(copies.getArrayZ()->length() == 3);
  U_map* copy = copies.getArrayZ()->mapAtIndexZ(1);
  U_map* original = store->rows()->mapAtIndexZ(1);
  REQUIRE(K_linkedRows::originalOf(copy) == original);
  // Null marks a row that is no copy, so a stored row can be told from a linked one.
  CHECK(K_linkedRows::originalOf(original) == nullptr);
  // The copy carries no selection flag of its own; a second flag could drift away from the one on
  // the stored row.
  CHECK(copy->valAtKey(S::k_localSelected.get()).isUndefined());
  CHECK(storedText() == before);

  SECTION("selecting a copy selects its stored row") {
    CHECK(store->setRowSelected(copy, true) == Ok);
    CHECK(store->numSelectedRows() == 1);
    CHECK(K_rowStoreApi::isRowSelected(original));
    CHECK(K_rowStoreApi::isRowSelected(copy));
    CHECK(K_rowStoreApi::isPlainRowSelected(copy));
    CHECK(K_rowStoreApi::hasRowSelectionFlag(copy));
    // Selecting through the copy still writes no flag on it. The checks above found the selection
    // by following the copy to its stored row.
    CHECK(copy->valAtKey(S::k_localSelected.get()).isUndefined());
    U_val sids = U_val::newMap();
    CHECK(K_rowStoreApi::addSidsWithSelection(sids.getMapZ(), true, copy) == Ok);
    CHECK(sids.getMapZ()->length() == 1);
  }
  SECTION("changing a copy changes its stored row, undoably") {
    U_val props = U::read(u"{[a 0]}");
    // The 1 goes with a change that did happen, so it must not be read as the refusal that 1
    // stands for in many other calls here.
    CHECK(store->setRowProps(copy, props.getMapZ(), false) == 1);
    CHECK(original->valAtKey(U::internSymbol(u"a")) == U_val(0));
    // The copy is not refreshed: it keeps the 3 it was made with while its stored row now has 0.
    CHECK(copy->valAtKey(U::internSymbol(u"a")) == U_val(3));
    CHECK(store->undoOrRedo(false) == Ok);
    // The compared text includes selection flags, and the one it is compared with was taken with
    // nothing selected.
    store->unselectAllRows();
    CHECK(storedText() == before);
  }
  SECTION("removing a copy removes its stored row") {
    U_val gone = U_val::newArray({U_val(copy)});
    CHECK(store->removeRows(gone.getArrayZ()) == 1);
    CHECK(store->rows()->length() == 2);
    // The stored rows were 1, 3, 2 and the copy stood for the 3, so the others remain in store
    // order.
    CHECK(column(t.t, u"a") == "1 2");
  }
  SECTION("adding a copy adds a plain row of its own") {
    U_val again = U_val::newArray({U_val(copy)});
    CHECK(store->addRows(nullptr, again.getArrayZ()) == Ok);
    REQUIRE(store->rows()->length() == 4);
    U_map* added = store->rows()->mapAtIndexZ(3);
    CHECK_FALSE(added->containsKey(S::k_originals.get()));
    // The new row gets a sid of its own. With the sid of its source, two stored rows would answer
    // to one number.
    CHECK(added->valAtKey(S::sid.get()) != original->valAtKey(S::sid.get()));
    CHECK(K_rowStoreApi::isRowSelected(added));
  }
  SECTION("a consolidated row of copies keeps them as its originals") {
    // A consolidated row is a map with its originals under k_originals; here those originals are
    // themselves linked copies.
    U_val merged = U_val::newMap(S::k_originals.get(), copies);
    U_map* row = merged.getMapZ();
    CHECK(K_rowStoreApi::numSelectedOriginals(row) == 0);
    U_val rows = U_val::newArray({merged});
    // One row is passed in and three stored rows become selected, because the call goes through
    // the originals to the stored rows behind them.
    CHECK(store->setRowsSelected(rows.getArrayZ(), true) == Ok);
    CHECK(store->numSelectedRows() == 3);
    CHECK(K_rowStoreApi::isRowFullySelected(row));
    // The answer is the copy as it stands in the originals, not the stored row that holds the
    // flag.
    CHECK(K_rowStoreApi::firstSelectedOriginalRow(row) == copies.getArrayZ()->mapAtIndexZ(0));
  }
}

// ---- Columns ---------------------------------------------------------------------

// ---- Columns ---------------------------------------------------------------------

namespace {

constexpr char16_t kThree[] =
    u"{[tableColumns [{[name \"COL1\"] [propertyKey COL1]} {[name \"COL2\"] [propertyKey COL2] [visible false]} "
    u"{[name \"COL3\"] [propertyKey COL3]}]]}";
constexpr char16_t kThreeRows[] = u"[{[COL1 a1] [COL2 a2] [COL3 a3]} {[COL1 b1] [COL2 b2] [COL3 b3]}]";

// The names of the displayed columns, empty for an empty slot.
std::vector<std::string> header(K_table* table) {
  std::vector<std::string> out;
  U_array* slots = table->assembledColumns();
  for (uint32_t i = 0; i < slots->length(); ++i) {
    // A slot holds a column index into the template's entries, or a negative number when no column
    // fills it.
    int32_t column = slots->valAtIndex(i).getIntZ();
    U_symbol* key = nullptr;
    out.push_back(column >= 0 && table->columnKeyAt(uint32_t(column), &key) == Ok ? u8(table->translatedColumnName(key))
                                                                                  : std::string());
  }
  return out;
}

// A null array gives an empty list, so a missing result fails the comparison and does not crash
// the test.
std::vector<int> ints(U_array* a) {
  std::vector<int> out;
  for (uint32_t i = 0; a && i < a->length(); ++i) out.push_back(a->valAtIndex(i).getIntZ());
  return out;
}

}  // namespace

TEST_CASE("table columns: displayed columns from the template and the user", "[table][columns]") {
  Table t(kThree, kThreeRows);
  // The width is given in columns here: two slots for the two visible columns.
  t->setTableRectX(2);
  t->markColumnsStale();
  CHECK((header(t.t) == std::vector<std::string>{"COL1", "COL3"}));

  SECTION("a later template keeps the derived visibility until the columns are marked") {
    t.setTemplate(
        u"{[tableColumns [{[name \"COL1\"] [propertyKey COL1]} {[name \"COL2\"] [propertyKey COL2]} "
        u"{[name \"COL3\"] [propertyKey COL3]}]]}");
    t->setTableRectX(3);
    // Neither the now visible COL2 nor the third slot shows up yet. Both wait for
    // markColumnsStale, after which the columns are derived again.
    CHECK((header(t.t) == std::vector<std::string>{"COL1", "COL3"}));
    t->markColumnsStale();
    CHECK((header(t.t) == std::vector<std::string>{"COL1", "COL2", "COL3"}));
  }
  SECTION("slots beyond the shown columns, and a scroll past them") {
    t->setTableRectX(4);
    t->markColumnsStale();
    // Slots name columns by their place in the template, so the hidden COL2 leaves a gap from 0 to
    // 2. Slots left over hold -1.
    CHECK((ints(t->assembledColumns()) == std::vector<int>{0, 2, -1, -1}));
    t->setScrollPosX(1);
    t->markColumnsStale();
    // The scroll counts shown columns: 1 skips column 0 and brings column 2 to the front. The list
    // keeps its four slots.
    CHECK((ints(t->assembledColumns()) == std::vector<int>{2, -1, -1, -1}));
    t->setScrollPosX(2);
    t->markColumnsStale();
    CHECK((ints(t->assembledColumns()) == std::vector<int>{-1, -1, -1, -1}));
  }
  SECTION("hidden by the user, shown again") {
    CHECK(t->hideColumnWithKey(U::internSymbol(u"COL3")) == Ok);
    // Hiding by key takes effect without marking the columns stale, and it leaves an empty slot
    // behind.
    CHECK((header(t.t) == std::vector<std::string>{"COL1", ""}));
    CHECK(t->hideColumnWithKey(U::internSymbol(u"nothing")) == 1);
    t->unhideAllColumns();
    // Unhiding undoes the user's choice alone. COL2 stays hidden because the template says so.
    CHECK((header(t.t) == std::vector<std::string>{"COL1", "COL3"}));
    CHECK(t->setColumnVisible(3, true) == 1);
  }
}

TEST_CASE("table columns: defaults of the template's entries", "[table][columns]") {
  // The entries mix usable and unusable settings: a fractional width, a width given as text, a
  // number for visible, and an entry that is not a map at all.
  Table t(
      u"{[tableColumns [{[propertyKey a] [width 1.5]} {[propertyKey b] [width \"70\"] [visible 1]} "
      u"{[propertyKey c] [width 70]} 5]]}",
      nullptr);
  double width = 0;
  bool visible = false;
  // Of the three widths only the integer 70 is taken; 1.5 and the text "70" fall back to 100.
  CHECK((t->columnWidth(0, &width) == Ok && width == 100));
  CHECK((t->columnWidth(1, &width) == Ok && width == 100));
  CHECK((t->columnWidth(2, &width) == Ok && width == 70));
  CHECK((t->isColumnVisible(1, &visible) == Ok && visible));
  // The 5 still counts as a column, so the entries after a bad one would keep their indexes, but
  // it has no key to return.
  CHECK(t->numColumns() == 4);
  U_symbol* key = nullptr;
  CHECK(t->columnKeyAt(3, &key) == 1);
  CHECK(t->columnWidth(4, &width) == 1);
  uint32_t index = 0;
  CHECK((t->columnIndexOfKey(U::internSymbol(u"c"), &index) == Ok && index == 2));
  CHECK(t->columnIndexOfKey(U::internSymbol(u"z"), &index) == 1);
}

TEST_CASE("table columns: selectors, sort columns, widths and the scroll range", "[table][columns]") {
  Table t(
      u"{[initialSort [[b a]]] [tableColumns [{[propertyKey a] [canBeSelector true]} {[propertyKey b] "
      u"[compareFuncName reverseCompare]} {[propertyKey c] [compareFuncName noSuchCompare]}]]}",
      nullptr);
  CHECK(t->isSelectorColumnKey(U::internSymbol(u"a")));
  CHECK_FALSE(t->isSelectorColumnKey(U::internSymbol(u"b")));
  CHECK(t->isSelectorColumnIndex(0));
  CHECK_FALSE(t->isSelectorColumnIndex(1));
  uint32_t first = 9;
  // The first key of the initial sort is b, which is column 1. The 9 set before proves that the
  // call wrote the index.
  CHECK((t->firstSortColumnIndex(&first) == Ok && first == 1));
  U_val keys = U::read(u"[b sid]");
  U_array* functions = t->newSortCompareFunctions(keys.getArrayZ());
  REQUIRE(functions);
  // No column has the key sid, yet it gets a compare function too. The list must match the keys
  // one for one.
  CHECK(functions->length() == 2);
  U_array::release(functions);
  U_val unknown = U::read(u"[c]");
  // A compare function that is not defined makes the whole list null, so there is no shorter list
  // out of step with the keys.
  CHECK(t->newSortCompareFunctions(unknown.getArrayZ()) == nullptr);

  // The range is the number of columns less the slots: 3 before a width is set, then 2 with one
  // slot.
  CHECK(t->maxScrollPosX() == 3);
  t->setTableRectX(1);
  CHECK(t->maxScrollPosX() == 2);
  CHECK(t->setColumnWidth(1, 55.5) == Ok);
  CHECK(t->setColumnWidth(3, 55.5) == 1);
  // Assembling derives the widths from the template again, so the 55.5 set by hand is gone
  // afterwards.
  t->assembledColumns();
  double width = 0;
  CHECK((t->columnWidth(1, &width) == Ok && width == 100));  // the template's width
  U_val order(false, t->newColumnOrderCopy());
  CHECK(textOf(order) == "[0 1 2]");
  t->setColumnVisible(0, false);
  CHECK(textOf(U_val(t->columnShown())) == "[false true true]");
  // This shows the hidden column for now and leaves the user's choice stored; marking the columns
  // stale brings the choice back below.
  t->showAllColumns();
  CHECK(textOf(U_val(t->columnShown())) == "[true true true]");
  t->markColumnsStale();
  CHECK(textOf(U_val(t->columnShown())) == "[false true true]");
}

TEST_CASE("table columns: order and moves", "[table][columns]") {
  Table t(kThree, kThreeRows);
  SECTION("two columns asking for one position") {
    t->setColumnOrderPos(0, 1);
    t->setColumnOrderPos(1, 1);
    // Column 0 keeps the position 1 both asked for, and column 1 takes the free place before it.
    CHECK((ints(t->orderedColumns()) == std::vector<int>{1, 0, 2}));
  }
  SECTION("a move passes over hidden columns") {
    CHECK(t->moveColumn(2, -1) == Ok);
    // One step to the left takes COL3 past the hidden COL2 and on past COL1. Stopping after COL2
    // would have changed nothing the user can see.
    CHECK((ints(t->orderedColumns()) == std::vector<int>{2, 0, 1}));
    CHECK((header(t.t) == std::vector<std::string>{"COL3", "COL1"}));
  }
  SECTION("the leftmost column moved left: nothing moves, the columns still change") {
    // The columns are assembled first so that the count read next does not include work that was
    // still waiting.
    t->assembledColumns();
    const int32_t before = t->columnsChangeCount();
    CHECK(t->moveColumn(0, -1) == Ok);
    CHECK((ints(t->orderedColumns()) == std::vector<int>{0, 1, 2}));
    CHECK(t->columnsChangeCount() == before + 1);
    CHECK(t->moveColumn(7, 1) == 1);
  }
}

TEST_CASE("table columns: filter phrases name columns by their translated names", "[table][columns]") {
  U_val phrases = U::read(u"{[\"||Column A\" \"Colonne A\"] [\"||Column B\" \"Colonne B\"]}");
  U_map* translations = K_translate::newTranslationTable(phrases.getMapZ());
  Table t(
      u"{[tableColumns [{[name \"||Column A\"] [propertyKey a]} {[name \"||Column B\"] [propertyKey b] "
      u"[readFuncName readOptionalDouble]}]]}",
      u"[{[a \"apple\"] [b 50]} {[a \"5\"] [b 150]} {[a \"kiwi\"] [b 250]}]");
  t->setTranslationTable(translations);
  // The table keeps its own reference to the translations, so the one from newTranslationTable can
  // be released as soon as they are set.
  U_map::release(translations);
  struct Case {
    const char16_t* phrase;
    const char* shown;
  };
  // The rows have b = 50, 150 and 250. In the third phrase 150 matches the row "5" and app matches
  // "apple", and they come out in store order, not in the order of the clauses. The fourth names
  // the column in lower case.
  const Case cases[] = {
      {u"Colonne A = 5", "\"5\""},
      {u"Colonne B < 100", "\"apple\""},
      {u"Colonne B = 150 || Colonne A += app", "\"apple\" \"5\""},
      {u"colonne b > 200", "\"kiwi\""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.phrase));
    t->setFilterPhrase(c.phrase);
    CHECK(column(t.t, u"a") == c.shown);
  }
  CHECK(u8(t->translatedColumnName(U::internSymbol(u"a"))) == "Colonne A");
  // A key without a column gives null here, and not a text made from the key.
  CHECK(t->newTranslatedColumnName(U::internSymbol(u"z")) == nullptr);
}

// ---- Cell text ---------------------------------------------------------------------

namespace {

// The texts the recording reader got, and how often the counting
// formatter ran.
std::vector<std::u16string> readTexts;
// Native functions receive nothing but their arguments, the middle value and the evaluator, so
// what they record is kept at namespace level and reset by the tests.
int formatCalls = 0;

void recordingReader(U_array* args, const U_val&, U_evaluator* ev) {
  const char16_t* text = args->valAtIndex(0).getWcsPermissive();
  readTexts.push_back(text ? text : u"");
  // The reader answers with the error symbol, which the test can recognize as the reader's own
  // answer coming back.
  ev->setValue(U_val(S::error.get()));
}

// The answer tells which kind of value arrived, and the counter tells whether the function ran at
// all.
void countingFormatter(U_array* args, const U_val&, U_evaluator* ev) {
  ++formatCalls;
  ev->setValue(U_val::newText(args->valAtIndex(0).isInt() ? u"int" : u"other"));
}

void failingFunction(U_array* args, const U_val&, U_evaluator* ev) { ev->raise(U_val(args), u"Refused."); }

// This overload builds a value from numbers, while the one above turns an array into numbers; the
// argument type chooses between them.
U_val ints(std::initializer_list<int> values) {
  U_val a = U_val::newArray();
  for (int v : values) a.getArrayZ()->pushInt(v);
  return a;
}

}  // namespace

TEST_CASE("cell text: sort indexes between neighbours", "[table][cells]") {
  struct Case {
    U_val previous, next;
    int step;
    const char* expected;
  };
  // Indexes compare number by number, a shorter one before its extensions, and each result lies
  // between its neighbours: [1 4 10] comes after [1] and before [1 5]. After [1 5] with step 5 the
  // last number is 5 + 1 + 5 = 11. A larger step gives a later place, so a batch of rows keeps its
  // order.
  const Case cases[] = {
      {U_val(), U_val(), 0, "[0]"},
      {U_val(), U_val(), 1, "[1]"},
      {ints({1}), U_val(), 0, "[2]"},
      {ints({1}), ints({2}), 5, "[1 5]"},
      {ints({1, 5}), ints({2}), 5, "[1 11]"},
      {ints({1}), ints({1, 5}), 10, "[1 4 10]"},
      {U_val(), ints({1, 4, 10}), 20, "[0 20]"},
  };
  for (const Case& c : cases) {
    // An undefined neighbour is passed as null, meaning there is nothing on that side.
    U_array* index = K_table::newSortIndexBetween(c.previous.isArray() ? c.previous.getArrayZ() : nullptr,
                                                  c.next.isArray() ? c.next.getArrayZ() : nullptr, c.step);
    CHECK(textOf(U_val(false, index)) == c.expected);
  }
}

TEST_CASE("cell text: what a read function receives", "[table][cells]") {
  Table t(u"{[tableColumns [{[propertyKey a] [readFuncName recordingReader]}]]}", nullptr);
  t->evaluator()->defineFunction(U::internSymbol(u"recordingReader"), recordingReader, true);
  std::u16string pairs;
  for (int i = 0; i < 10000; ++i) pairs += u"\U0001F600";  // 20,000 units, 10,000 code points
  // One a, 16,382 x and one emoji make 16,384 code points but 16,385 units, so the emoji sits
  // exactly on the limit and the tail is beyond it.
  std::u16string many = u"a" + std::u16string(16382, u'x') + u"\U0001F600" + u"tail";
  struct Case {
    std::u16string typed, received;
  };
  // Outer blanks and tabs go and a line feed becomes a space, while a carriage return inside
  // stays. The cut counts code points: 20,000 y are cut to 16,384, but the 10,000 emoji pass whole
  // although they take 20,000 units.
  const Case cases[] = {
      {u" 12 ", u"12"},
      {u"line\nfeed", u"line feed"},
      {u"\ttabbed\t", u"tabbed"},
      {u"clean", u"clean"},
      {u"carriage\rreturn", u"carriage\rreturn"},
      {pairs, pairs},
      {many, u"a" + std::u16string(16382, u'x') + u"\U0001F600"},
      {std::u16string(20000, u'y'), std::u16string(16384, u'y')},
  };
  for (const Case& c : cases) {
    readTexts.clear();
    U_val v = t->cellValueFromText(nullptr, 0, c.typed.c_str(), S::kw_errorIfInvalid.get());
    CHECK(v.getSymbolZ() == S::error.get());
    // Exactly one call is expected: a second attempt with another form of the text would show
    // here.
    REQUIRE(readTexts.size() == 1);
    CHECK(readTexts[0].size() == c.received.size());
    CHECK(readTexts[0] == c.received);
  }
}

TEST_CASE("cell text: editable and displayed texts", "[table][cells]") {
  // Column a has a function for the editable text only, b has none, k_lineNumber is not stored in
  // the row, and c fails in all three of its functions.
  Table t(
      u"{[tableColumns [{[propertyKey a] [editableTextFuncName countingFormatter]} {[propertyKey b]} "
      u"{[propertyKey k_lineNumber]} {[propertyKey c] [formatFuncName failingFunction] [editableTextFuncName "
      u"failingFunction] [readFuncName failingFunction]}]]}",
      u"[{[a 1] [b \"text\"] [c 3.5]}]");
  t->evaluator()->defineFunction(U::internSymbol(u"countingFormatter"), countingFormatter, true);
  t->evaluator()->defineFunction(U::internSymbol(u"failingFunction"), failingFunction, true);
  U_map* row = t->assembledRows()->mapAtIndexZ(0);
  // The counter is cleared after the rows are assembled, so only the calls made below are counted.
  formatCalls = 0;
  // An undefined value gives an empty text without calling the column's function, as the count
  // confirms.
  CHECK(plainText(t->formattedCellValue(row, 0, U_val())) == "");
  CHECK(formatCalls == 0);
  // Column a has no formatFuncName, so its editable text function is the one that supplies the
  // shown text.
  CHECK(plainText(t->formattedCellValue(row, 0, U_val(1))) == "int");
  CHECK(formatCalls == 1);
  CHECK(plainText(t->editableText(1, 0)) == "text");
  // The arguments are column and row in that order. Column 9 does not exist, and in the next check
  // row 5 does not; both give the error symbol.
  CHECK(t->editableText(9, 0).getSymbolZ() == S::error.get());
  CHECK(t->editableText(1, 5).getSymbolZ() == S::error.get());
  // The line number comes from the row index passed in, 4, plus one; the row itself holds no such
  // value.
  CHECK(plainText(t->formattedCellValueForKey(row, U::internSymbol(u"k_lineNumber"), 4, true)) == "5");
  CHECK(t->formattedCellValueForKey(row, U::internSymbol(u"zzz"), 0, true).isUndefined());
  // A column function that fails: the value's display text both ways out,
  // error in, one log line.
  LogCapture log;
  CHECK(plainText(t->formattedCellValueForKey(row, U::internSymbol(u"c"), 0, true)) == "3.5");
  CHECK(plainText(t->formattedCellValue(row, 3, U_val(3.5))) == "3.5");
  // The keyword asks for a default on invalid text, but a reader that raises still gives the error
  // symbol.
  CHECK(t->cellValueFromText(row, 3, u"4", S::kw_defaultIfInvalid.get()).getSymbolZ() == S::error.get());
  size_t seen = 0;
  for (size_t at = log.text().find("failingFunction"); at != std::string::npos;
       at = log.text().find("failingFunction", at + 1))
    ++seen;
  // Three calls failed above, through formatting and reading, and together they may leave one
  // mention in the log.
  CHECK(seen == 1);
}

TEST_CASE("cell text: indirect values", "[table][cells]") {
  Table t(u"{[tableColumns [{[propertyKey a]} {[propertyKey b]}]]}", nullptr);
  struct Case {
    const char16_t* indirect;
    int status;
    const char* key;
    const char* value;
  };
  // An attribute and its value must have the same shape: one key with one value, or a list with a
  // list. A missing value counts as undefined. An unknown column, also inside a list, or a list of
  // keys with a single value is refused.
  const Case cases[] = {
      {u"{[indirectAttribute b] [indirectValue 4]}", Ok, "b", "4"},
      {u"{[indirectAttribute b]}", Ok, "b", "undefined"},
      {u"{[indirectAttribute [a b]] [indirectValue [1 2]]}", Ok, "[a b]", "[1 2]"},
      {u"{[indirectAttribute [a z]] [indirectValue [1 2]]}", 1, "k", "v"},
      {u"{[indirectAttribute [a b]] [indirectValue 1]}", 1, "k", "v"},
      {u"{[indirectAttribute z] [indirectValue 1]}", 1, "k", "v"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.indirect));
    // The two values start as k and v so that a refused case can prove it left both untouched.
    U_val key(U::internSymbol(u"k"));
    U_val value(U::internSymbol(u"v"));
    U_val map = U::read(c.indirect);
    CHECK(t->resolveIndirectCellValue(&key, &value, map.getMapZ()) == c.status);
    CHECK(textOf(key) == c.key);
    CHECK(textOf(value) == c.value);
  }
}

// Names are looked up in an index of the columns' keys and shown names:
// the first column with either wins, and a new translation or template is
// seen at once.
TEST_CASE("cell text: the first column named by key or shown name, after each change", "[table][cells]") {
  // Key and shown name cross over on purpose: column 0 is shown as Beta and column 1 has the key
  // beta, so the name BETA fits both.
  Table t(
      u"{[tableColumns [{[name \"||Beta\"] [propertyKey alpha]} {[name \"||Alpha\"] [propertyKey beta]} "
      u"{[propertyKey gamma]}]]}",
      nullptr);
  // The names are looked up through the table on each call, so the same list can be tried again
  // after the translations or the template change.
  auto indexesOf = [&](const char16_t* names) {
    U_val list = U::read(names);
    U_val indexes(false, t->newColumnIndexesFromNames(list.getArrayZ()));
    return textOf(indexes);
  };
  const char16_t* names = u"[\"alpha\" \"BETA\" \"Gamma\" \"zeta\" \"gamma \"]";
  // For alpha and BETA column 0 wins, once by key and once by shown name. Case does not matter,
  // but the trailing blank in the last name does.
  CHECK(indexesOf(names) == "[0 0 2 undefined undefined]");
  U_val phrases = U::read(u"{[\"||Beta\" \"Zeta\"]}");
  U_map* translations = K_translate::newTranslationTable(phrases.getMapZ());
  t->setTranslationTable(translations);
  U_map::release(translations);
  // Column 0 is now shown as Zeta, so zeta finds it, and BETA falls through to the key of column
  // 1.
  CHECK(indexesOf(names) == "[0 1 2 0 undefined]");
  U_val other = U::read(u"{[tableColumns [{[propertyKey gamma]} {[name \"||Alpha\"] [propertyKey delta]}]]}");
  t->setTableTemplate(other.getMapZ());
  // With the new template alpha is the shown name of column 1 and gamma is column 0. The
  // translation of Beta is still set, but no column uses it, so zeta is unknown again.
  CHECK(indexesOf(names) == "[1 undefined 0 undefined undefined]");
}

TEST_CASE("cell text: columns named by texts, rows from a CSV block", "[table][cells]") {
  U_val phrases = U::read(u"{[\"||Column A\" \"Colonne A\"]}");
  U_map* translations = K_translate::newTranslationTable(phrases.getMapZ());
  Table t(
      u"{[tableColumns [{[name \"||Column A\"] [propertyKey a]} {[propertyKey eventTime] [readFuncName "
      u"readOptionalDouble]} {[propertyKey fixed] [editable false]} {[propertyKey k] [readFuncName readInt]}]]}",
      nullptr);
  t->setTranslationTable(translations);
  U_map::release(translations);
  // The list mixes a key in another case, a translated name, an unknown name, an empty one, a
  // number, and the key a in upper case. The results keep one place for each entry, undefined
  // where nothing fits.
  U_val names = U::read(u"[\"eventtime\" \"colonne a\" \"nothing\" \"\" 5 \"A\"]");
  U_val indexes(false, t->newColumnIndexesFromNames(names.getArrayZ()));
  CHECK(textOf(indexes) == "[1 0 undefined undefined undefined 0]");
  U_val keys(false, t->newColumnKeysFromNames(names.getArrayZ()));
  CHECK(textOf(keys) == "[eventTime a undefined undefined undefined a]");

  // The first row has to name columns and be followed by another row. Names alone, a single name
  // above a value, and unknown names do not count as a heading.
  CHECK(t->csvTextStartsWithColumnNames(u"eventTime\ta\n1\t2\n", 3));
  CHECK_FALSE(t->csvTextStartsWithColumnNames(u"eventTime\ta\n", 3));
  CHECK_FALSE(t->csvTextStartsWithColumnNames(u"eventTime\n1\n", 3));
  CHECK_FALSE(t->csvTextStartsWithColumnNames(u"x\ty\n1\t2\n", 3));

  U_val csv = U::read(u"[[\"EVENTTIME\" \"fixed\" \"Colonne A\" \"k\" \"junk\"] [\"1.5\" \"no\" \"red\" \"x\" \"j\"]]");
  // The names row picks the columns and the second row becomes the stored one. Its "x" is no
  // number for the readInt column, but that does not stop the row from being added.
  REQUIRE(t->addRowsFromCsv(csv.getArrayZ(), false, false, false, nullptr, true) == Ok);
  REQUIRE(t->rowStore()->rows()->length() == 1);
  U_map* row = t->rowStore()->rows()->mapAtIndexZ(0);
  CHECK(textOf(row->valAtKey(U::internSymbol(u"eventTime"))) == "1.5");
  CHECK(plainText(row->valAtKey(U::internSymbol(u"a"))) == "red");
  // The read-only column and the name without a column are left out of the row altogether, not
  // stored as undefined.
  CHECK_FALSE(row->containsKey(U_val(U::internSymbol(u"fixed"))));
  CHECK_FALSE(row->containsKey(U_val(U::internSymbol(u"junk"))));

  U_val none = U::read(u"[[\"junk\"] [\"1\"]]");
  // A block in which no name fits a column is refused, so no empty row is added.
  CHECK(t->addRowsFromCsv(none.getArrayZ(), false, false, false, nullptr, true) == 1);
  U_val empty = U_val::newArray();
  CHECK(t->addRowsFromCsv(empty.getArrayZ(), false, false, false, nullptr, true) == 1);
  // An empty block is refused too, unless the second argument is true.
  CHECK(t->addRowsFromCsv(empty.getArrayZ(), true, false, false, nullptr, true) == Ok);
  // This call differs from the one that succeeded above in its fourth argument alone. The calls
  // below that pass true there also name the key to write to.
  CHECK(t->addRowsFromCsv(csv.getArrayZ(), false, false, true, nullptr, true) == 1);
  CHECK(t->rowStore()->rows()->length() == 1);

  // Sort indexes: appended after the last row (which has none), then
  // inserted before the selected row.
  U_symbol* order = U::internSymbol(u"order");
  U_val two = U::read(u"[[\"a\"] [\"x\"] [\"y\"]]");
  REQUIRE(t->addRowsFromCsv(two.getArrayZ(), false, true, true, order, true) == Ok);
  // The array is kept for use after the next addition as well, which relies on the store growing
  // this same array.
  U_array* rows = t->rowStore()->rows();
  REQUIRE(rows->length() == 3);
  // The row before has no sort index, so the new ones start as if without neighbours: [0] and [1].
  CHECK(textOf(rows->mapAtIndexZ(1)->valAtKey(order)) == "[0]");
  CHECK(textOf(rows->mapAtIndexZ(2)->valAtKey(order)) == "[1]");
  // The two added rows are selected, and the place of the next insertion depends on the selection,
  // so it is narrowed to the last row.
  t->rowStore()->unselectAllRows();
  t->rowStore()->selectRow(rows->mapAtIndexZ(2));
  U_val one = U::read(u"[[\"a\"] [\"between\"]]");
  REQUIRE(t->addRowsFromCsv(one.getArrayZ(), false, true, true, order, false) == Ok);
  // The new row goes between [0] and [1] and gets [0 0]. It still stands last in the store: the
  // sort index, not the store position, puts it in between.
  CHECK(textOf(rows->mapAtIndexZ(3)->valAtKey(order)) == "[0 0]");
}

// ---- View state and change scopes ------------------------------------------------

namespace {

// Records the table's change events in their text form.
class EventLog : public K_callbackHandlerApi {
 public:
  int handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& event) override {
    // The answer 1 declines events about other subjects; the table's own events are answered with
    // Ok even when they are not recorded.
    if (subject != S::table.get()) return 1;
    // An event is either a bare symbol or a list that starts with one, so the name is taken from
    // both forms before it is compared.
    U_symbol* name = event.isSymbol()  ? event.getSymbolZ()
                     : event.isArray() ? event.getArrayZ()->symbolAtIndexZ(0)
                                       : nullptr;
    if (name == S::change.get() || name == S::selectionChange.get() || name == S::invalidateDomRows.get() ||
        name == S::lastIndicatedAssembledRowChange.get())
      events.push_back(textOf(event));
    *out = U_val();
    return Ok;
  }
  std::vector<std::string> events;
};

// Several events are joined with a bar, so one comparison checks their number, order and contents.
// Nothing recorded gives the empty text.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : " | ") + line;
  return out;
}

// A table of n rows {i 0} ... {i n-1} with one column, nothing selected,
// showing the header and rows display rows.
struct View : Table {
  EventLog log;
  View(int n, int displayRows) : Table(u"{[tableColumns [{[propertyKey i]}]]}", nullptr) {
    U_val rows = U_val::newArray();
    for (int i = 0; i < n; ++i) rows.getArrayZ()->push(U_val::newMap(U::internSymbol(u"i"), U_val(i)));
    t->rowStore()->addRows(nullptr, rows.getArrayZ());
    t->rowStore()->unselectAllRows();
    t->setTableRectY(displayRows);
    t->assembledRows();
    t->assembledColumns();
    // The handler is connected last, when rows and columns are assembled and the selection is
    // cleared, so the set-up leaves nothing in the log.
    t->setAssemblyCallbackHandler(&log);
  }
};

}  // namespace

TEST_CASE("change scopes: one event per outermost scope", "[table][view]") {
  // Five rows and the header fill six display rows. In the flag lists below the header is entry 0
  // and row n is entry n + 1.
  View v(5, 6);
  SECTION("nested scopes") {
    {
      K_tableChangeScope outer(v.t);
      {
        K_tableChangeScope inner(v.t);
        v->rowStore()->selectRow(v->assembledRows()->mapAtIndexZ(0));
      }
      // The end of the inner scope sends nothing; its change waits for the outer one.
      CHECK(v.log.events.empty());
      v->rowStore()->selectRow(v->assembledRows()->mapAtIndexZ(3));
    }
    // Rows 0 and 3 are entries 1 and 4, and each also flags the entry below it, 2 and 5. Both
    // selections arrive in one event.
    CHECK(joined(v.log.events) == std::string("[selectionChange [false true true false true true]]"));
  }
  SECTION("selecting one of five rows flags it and the row below") {
    {
      K_tableChangeScope scope(v.t);
      v->rowStore()->selectRow(v->assembledRows()->mapAtIndexZ(2));
    }
    // Row 2 is entry 3 and flags 4 as well. The list has five entries and not six, as nothing
    // after the last true is needed.
    CHECK(joined(v.log.events) == std::string("[selectionChange [false false false true true]]"));
  }
  SECTION("a one-cell box moved down") {
    v->setBoxActive(true);
    v->setBoxCell(0, 1, false);
    // Setting up the box may send events of its own; they are dropped so that the scope is judged
    // alone.
    v.log.events.clear();
    {
      K_tableChangeScope scope(v.t);
      v->setBoxCell(0, 2, false);
    }
    // The old cell in row 1 touches entries 2 and 3, the new one in row 2 touches 3 and 4, so 2 to
    // 4 are flagged.
    CHECK(joined(v.log.events) == std::string("[invalidateDomRows [false false true true true]]"));
  }
  SECTION("a horizontal scroll redraws every row") {
    v->setBoxActive(true);
    v->setBoxCell(0, 1, false);
    v.log.events.clear();
    {
      K_tableChangeScope scope(v.t);
      v->setBoxCell(0, 2, false);
      v->setScrollPosX(1);
    }
    // An empty list means every row. The scroll moves all the cells, so the flags for the box are
    // not sent.
    CHECK(joined(v.log.events) == std::string("[invalidateDomRows []]"));
  }
  SECTION("adding a row redraws the table") {
    {
      K_tableChangeScope scope(v.t);
      U_val rows = U::read(u"[{[i 9]}]");
      v->rowStore()->addRows(nullptr, rows.getArrayZ());
    }
    // A change of the rows themselves is sent as the bare symbol, without row flags.
    CHECK(joined(v.log.events) == std::string("change"));
  }
  SECTION("nothing changed, nothing sent; a stale display redraws every row") {
    // A display still stale from the set-up would make the empty scope below send an event, so it
    // is cleared first.
    v->clearDisplayStale();
    { K_tableChangeScope scope(v.t); }
    CHECK(joined(v.log.events) == "");
    v->invalidateDisplay(false);
    // What the call itself may send is dropped; the event wanted is the one from the scope that
    // finds the display stale.
    v.log.events.clear();
    { K_tableChangeScope scope(v.t); }
    CHECK(joined(v.log.events) == std::string("[invalidateDomRows []]"));
  }
  SECTION("every row shown: no snapshot, the whole list") {
    v->setTableRectY(0);
    v->selectAll();
    // No scope is opened by hand here: selectAll reports its own change. With all rows shown there
    // are no entries to flag, so the list is empty.
    CHECK(joined(v.log.events) == std::string("[selectionChange []]"));
  }
  SECTION("a handler changing the table again hears nothing more") {
    struct Meddler : K_callbackHandlerApi {
      K_table* table = nullptr;
      int calls = 0;
      int handleCallback(U_val*, int32_t, U_symbol*, const U_val&) override {
        // The condition stops the handler from calling itself without end if the nested change
        // were reported after all; the count would then be more than one and fail the check.
        if (++calls == 1) table->selectAll();
        return Ok;
      }
    } meddler;
    meddler.table = v.t;
    v->setAssemblyCallbackHandler(&meddler);
    v->selectAll();
    CHECK(meddler.calls == 1);
  }
}

TEST_CASE("view: selection, box and the indicated row", "[table][view]") {
  View v(5, 6);
  CHECK(v->selectAll() == Ok);
  CHECK(v->numSelectedAssembledRows() == 5);
  CHECK(v->unselectAll() == Ok);
  CHECK(v->numSelectedAssembledRows() == 0);
  // Both ends are included: rows 1, 2 and 3 become selected.
  CHECK(v->setAssembledRowsSelected(1, 3, true) == Ok);
  CHECK(v->numSelectedAssembledRows() == 3);
  CHECK(v->selectAssembledRowRange(1, 3, true) == Ok);
  // The same bounds and the same flag leave nothing selected here, so this call must not be taken
  // for another form of the one above.
  CHECK(v->numSelectedAssembledRows() == 0);
  CHECK(v->selectAssembledRowRange(0, 2, true) == Ok);
  // From an empty selection the range 0 to 2 selects two rows and not three.
  CHECK(v->numSelectedAssembledRows() == 2);
  U_val plain = U::read(u"{[i 1]}");
  // A map that is not one of the table's rows is refused, even though its contents look like a
  // row.
  CHECK(v->selectRowAt(plain.getMapZ(), 0, false) == 1);
  v.log.events.clear();
  CHECK(v->selectRowAt(v->assembledRows()->mapAtIndexZ(4), 4, true) == Ok);
  // Row 4 is indicated and this is the only event recorded, so no selectionChange goes with it.
  CHECK(joined(v.log.events) == std::string("lastIndicatedAssembledRowChange"));
  CHECK(v->lastIndicatedRow() == v->assembledRows()->mapAtIndexZ(4));
  v->clearLastIndicatedRow();
  CHECK(v->lastIndicatedRow() == nullptr);

  v->setBoxActive(true);
  v->setBoxCell(0, 1, true);
  v->setBoxCursorCell(0, 3);
  int32_t left, top, width, height;
  v->boxBounds(&left, &top, &width, &height);
  // The box spans from its first cell to the cursor cell with both included, so rows 1 to 3 give a
  // height of 3 - 1 + 1 = 3.
  CHECK((left == 0 && top == 1 && width == 1 && height == 3));
  CHECK(v->isCellInBox(0, 2));
  CHECK_FALSE(v->isCellInBox(0, 4));
  CHECK_FALSE(v->hasEditTarget());
  v->leaveBox();
  CHECK_FALSE(v->hasBox());
  v->boxBounds(&left, &top, &width, &height);
  // Without a box the position is -1 and the size 0, values no real box can have.
  CHECK((left == -1 && top == -1 && width == 0 && height == 0));
}

TEST_CASE("view: scrolling and the rows a height needs", "[table][view]") {
  View v(100, 12);
  CHECK(v->scrollRowIntoView(50, false) == Ok);
  // Twelve display rows less the header leave 11 for data. Row 50 is put in the middle of them: 50
  // - 5 = 45, showing 45 to 55.
  CHECK(v->scrollPosY() == 45);
  CHECK(v->scrollRowIntoView(50, false) == Ok);
  CHECK(v->scrollPosY() == 45);
  CHECK(v->scrollRowIntoView(48, false) == Ok);
  // Row 48 was already in view, but it is centred all the same: 48 - 5 = 43.
  CHECK(v->scrollPosY() == 43);
  View e(100, 12);
  CHECK(e->scrollRowIntoView(50, true) == Ok);
  // With true the row is brought just into view: coming from the top, 50 becomes the last shown
  // row, which makes the first one 40.
  CHECK(e->scrollPosY() == 40);
  CHECK(e->scrollRowIntoView(2, false) == Ok);
  // Centring row 2 would give -3, and the scroll stops at 0.
  CHECK(e->scrollPosY() == 0);
  // The last position shows the final 11 rows: 100 - 11 = 89. Larger requests are cut back to it,
  // and the extension set below raises the limit to 90.
  CHECK(e->maxScrollPosY() == 89);
  e->setFirstVisibleRow(500);
  CHECK(e->firstVisibleRow() == 89);
  e->setScrollRangeExtensionY(1);
  e->setFirstVisibleRow(500);
  CHECK(e->firstVisibleRow() == 90);

  struct Case {
    double height;
    bool noBar;
    int32_t rows;
  };
  const Case cases[] = {{100, false, 7}, {10, false, 1}, {20, false, 1}, {100, true, 7}, {200, false, 13}};
  for (const Case& c : cases) {
    // The result starts at 0, a count no case expects, so a call that wrote nothing would fail.
    // Heights too small for a full row still count one.
    int32_t rows = 0;
    CHECK(K_table::numVisibleRowsForHeight(&rows, c.height, 1, 2, 2, 2, 2, 10, 10, 5, 0, c.noBar) == Ok);
    CHECK(rows == c.rows);
  }
}

TEST_CASE("view: rows that fit again are not left scrolled", "[table][view]") {
  // A table whose height is not known yet counts every row as shown, but
  // the last row's extra room (the scroll range extension) as hidden, so
  // showing the last rows scrolls it by one. When its window then says how
  // many rows fit, the rows that all fit are shown from the first.
  struct Case {
    const char* what;
    int32_t fit, scroll;
  } cases[] = {
      {"sixteen rows fit: all ten shown from the first", 16, 0},
      {"eight rows fit, six of them data rows: the scroll stays", 8, 1},
      {"a height not known yet keeps the scroll", 0, 1},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // Zero display rows stand for the height that is not known yet.
    View v(10, 0);
    v->setScrollRangeExtensionY(1);
    // Centring row 8 of 10 would scroll further, but the range ends at the extension of 1. The
    // case makes sense only from this state, hence REQUIRE.
    REQUIRE(v->scrollRowIntoView(8, false) == Ok);
    REQUIRE(v->scrollPosY() == 1);
    v->setNumVisibleRows(c.fit);
    CHECK(v->scrollPosY() == c.scroll);
  }
}

TEST_CASE("view: row flags merged, print flags, undo and redo", "[table][view]") {
  U_val flags = U::read(u"[false false false]");
  CHECK(K_table::mergeRowFlagsValue(U::read(u"[false true]"), flags.getArrayZ()) == Ok);
  // Flags are merged by position into the second list. The shorter list has no third entry, so
  // that one stays as it was.
  CHECK(textOf(flags) == "[false true false]");
  CHECK(K_table::mergeRowFlagsValue(U_val(S::all.get()), flags.getArrayZ()) == Ok);
  // Emptying the list is how "every row" is written, so after this merge single flags no longer
  // matter.
  CHECK(flags.getArrayZ()->length() == 0);
  // An empty list (every row, as a table showing all its rows sends it) too.
  flags = U::read(u"[false true false]");
  CHECK(K_table::mergeRowFlagsValue(U_val::newArray(), flags.getArrayZ()) == Ok);
  CHECK(flags.getArrayZ()->length() == 0);
  // A number is neither a list of flags nor the symbol all. It is refused, and so is a null
  // target.
  CHECK(K_table::mergeRowFlagsValue(U_val(3), flags.getArrayZ()) == 1);
  CHECK(K_table::mergeRowFlagsValue(U_val(S::all.get()), nullptr) == 1);

  View v(2, 0);
  CHECK(v->setPrintFlag(1, U_val(true)) == Ok);
  CHECK(v->printFlag(1).isTruthy());
  CHECK_FALSE(v->printFlag(0).isTruthy());
  // The view has two rows, so index 3 is out of range for setting, and reading it gives undefined.
  CHECK(v->setPrintFlag(3, U_val(true)) == 1);
  CHECK(v->printFlag(3).isUndefined());

  CHECK(v->redo() == 1);
  v.log.events.clear();
  // The rows were added in one step, and clearing the selection afterwards made none, so a single
  // undo empties the table.
  CHECK(v->undo() == Ok);
  CHECK(joined(v.log.events) == std::string("change"));
  CHECK(v->assembledRows()->length() == 0);
  CHECK(v->redo() == Ok);
  CHECK(v->assembledRows()->length() == 2);
  CHECK(v->undo() == Ok);
  // After redo and undo the one step is used up, and a further undo is refused.
  CHECK(v->undo() == 1);
}

// ---- Rows copy -----------------------------------------------------------------------

TEST_CASE("rows copy: the clipboard's text and the table of texts", "[table][copy]") {
  auto platform = K_platformHolder<K_nullPlatform>(K_nullPlatform::create());
  auto clipboard = [&] {
    // The clipboard text is a new array that has to be freed here. Null is kept apart from an
    // empty text, which the first copy below depends on.
    char16_t* clip = platform->newClipboardWcs();
    std::string text = clip ? u8(clip) : "<none>";
    delete[] clip;
    return text;
  };
  Table t(kThree, kThreeRows);
  // The added rows start out selected, and the case wanted first is a copy with nothing selected.
  t->unselectAll();
  platform->setClipboardText(u"old");
  U_val out;
  CHECK(t->copy(&out, platform.get(), nullptr) == Ok);
  // Copying nothing succeeds and still replaces the old text with an empty one.
  CHECK(clipboard() == "");
  t->selectAll();
  CHECK(t->copy(&out, platform.get(), nullptr) == Ok);
  CHECK(out.getSymbolZ() == S::ok.get());
  // The hidden COL2 is copied too. Fields are parted by tabs, and each row, the heading included,
  // ends with a line feed.
  CHECK(clipboard() == "COL1\tCOL2\tCOL3\na1\ta2\ta3\nb1\tb2\tb3\n");

  SECTION("as a value, by keys, the editable columns only") {
    U_val options = U::read(u"[:noClipboard :noLocalize :noReadOnly]");
    Table r(
        u"{[tableColumns [{[name \"X\"] [propertyKey x] [editable false]} {[name \"A\"] [propertyKey a]} "
        u"{[propertyKey k_lineNumber]}]]}",
        u"[{[a 1] [x 2]}]");
    // No platform is needed, as the options keep the copy off the clipboard and return it as a
    // value. Without them the null platform is refused below.
    REQUIRE(r->copy(&out, nullptr, options.getArrayZ()) == Ok);
    // The heading is the key a and not the shown name A, x is dropped as read-only, and the line
    // number column is left out as well. The number 1 arrives as text.
    CHECK(textOf(out) == "[[#[\"a\"]] [#[\"1\"]]]");
    CHECK(r->copy(&out, nullptr, nullptr) == 1);
  }
  SECTION("a column without values, rows as shown") {
    Table r(
        u"{[initialSort [[b]]] [assemblyForm [sortMaps table_ sortProperties_ sortCompareFunctions_]] "
        u"[tableColumns [{[name \"x\"] [propertyKey x] [editable false]} {[name \"a\"] [propertyKey a]} "
        u"{[name \"b\"] [propertyKey b]}]]}",
        u"[{[a 1] [b 2]} {[a 2] [b 1]}]");
    REQUIRE(r->copy(&out, platform.get(), nullptr) == Ok);
    // Column x has no values but keeps its place, so the rows begin with a tab. They follow the
    // sort by b, 1 before 2.
    CHECK(clipboard() == "x\ta\tb\n\t2\t1\n\t1\t2\n");
    U_val bySid = U::read(u"[:sortBySid :all]");
    REQUIRE(r->copy(&out, platform.get(), bySid.getArrayZ()) == Ok);
    // Ordered by sid, the rows come out as they were added, whatever the table shows.
    CHECK(clipboard() == "x\ta\tb\n\t1\t2\n\t2\t1\n");
  }
  SECTION("a data type column and a key filter") {
    U_val options =
        U::read(u"[:noClipboard :all :datatype \"kind\" \"row\" :filterKeyAndValuesMap COL1 {[b1 true] [a1 false]}]");
    REQUIRE(t->copy(&out, nullptr, options.getArrayZ()) == Ok);
    // The data type becomes a first column, headed "kind", with "row" in it. The filter map keeps
    // values of COL1 marked true, so b1 stays and a1 goes.
    CHECK(textOf(out) ==
          "[[#[\"kind\"] #[\"COL1\"] #[\"COL2\"] #[\"COL3\"]] [#[\"row\"] #[\"b1\"] #[\"b2\"] #[\"b3\"]]]");
  }
  SECTION("group values shortened by the edit group") {
    Table g(u"{[tableColumns [{[name \"group\"] [propertyKey group]}]]}",
            u"[{[group [g1 g2 g3]]} {[group [g1 g2]]} {[group [h1]]}]");
    g->setFilterPhrase(u"editGroup( g1 g2 )");
    U_val options = U::read(u"[:noClipboard :all :noLocalize :noFilter]");
    REQUIRE(g->copy(&out, nullptr, options.getArrayZ()) == Ok);
    // The edit group g1 g2 is cut from the front of each value: [g1 g2 g3] leaves [g3], an exact
    // match leaves an empty text, and [h1] does not start with the group and stays whole.
    CHECK(textOf(out) == "[[#[\"group\"]] [#[\"[g3]\"]] [#[\"\"]] [#[\"[h1]\"]]]");
    U_val whole = U::read(u"[:noClipboard :all :noLocalize :noEditGroupArray :noFilter]");
    REQUIRE(g->copy(&out, nullptr, whole.getArrayZ()) == Ok);
    CHECK(textOf(out) == "[[#[\"group\"]] [#[\"[g1 g2 g3]\"]] [#[\"[g1 g2]\"]] [#[\"[h1]\"]]]");
  }
}

TEST_CASE("table self-tests", "[k][table][selfTest]") {
  // Each self-test returns 0 when it passes. CHECK lets the later ones run after one has failed.
  CHECK(K_tableSelfTests::testBasics() == 0);
  CHECK(K_tableSelfTests::testPushRows() == 0);
  CHECK(K_tableSelfTests::testSort() == 0);
  CHECK(K_tableSelfTests::testFilter() == 0);
  CHECK(K_tableSelfTests::testTemplateFilter() == 0);
  CHECK(K_tableSelfTests::testTranslationTable() == 0);
  CHECK(K_tableSelfTests::testUndo() == 0);
}
