// The table and filter built-ins called as scripts call them: their
// argument checks and messages, a table object that lost its table, the sort
// and rows of a table, and the filter-phrase machinery on plain row arrays.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/dom/k_platform_script_functions.h"
#include "k/table/k_table.h"
#include "script_case_support.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// An evaluator with the built-in table; t names a new table.
struct Scripts {
  // Given back with release() in the destructor; copying is deleted so that it is released once.
  U_evaluator* ev = new U_evaluator();

  Scripts() {
    installPlatformScriptFunctions(ev);
    // Each Scripts starts with its own empty table, so no sort, rows or template carry over
    // between tests.
    bind(u"t", K_table::newTableValue());
  }
  ~Scripts() { ev->release(); }
  Scripts(const Scripts&) = delete;
  Scripts& operator=(const Scripts&) = delete;

  void bind(const char16_t* name, const U_val& value) { ev->setVariable(U::internSymbol(name), value, false); }
  // Gives direct access to the table behind t, for set-up and checks that scripts have no call for
  // here. The pointer is borrowed, so t must stay bound while it is used. If t is no longer a
  // table object, the REQUIRE ends the test.
  K_table* table() {
    void* object = nullptr;
    const U_val* t = ev->boundValue(U::internSymbol(u"t"));
    REQUIRE(U_map::getObjectPointerOfType(t->getMapZ(), S::table.get(), &object) == Ok);
    return static_cast<K_table*>(object);
  }

  // Gives the value itself and not its text, for tests that compare arrays by identity or bind the
  // result again. It does not report a failed evaluation, so use run() where an error message is
  // expected.
  U_val value(const char16_t* text) {
    U_val out;
    ev->evaluateText(&out, text);
    return out;
  }

  std::string run(const char16_t* text) { return scriptAnswer(ev, text); }
};

using Case = ScriptCase;

void checkCases(Scripts& s, const std::vector<Case>& cases) { checkScriptCases(s.ev, cases); }

}  // namespace

TEST_CASE("table built-ins: calls of another shape stop the evaluation", "[k][script][table]") {
  Scripts s;
  // The cases vary the number of arguments and their kinds. A sort has to be an array of two
  // arrays, so '[a [true]] is refused for its first half, and a plain map such as {[a 1]} does not
  // pass as a table. The messages are compared word for word, including which functions say
  // "Wrong" and which say "Bad".
  checkCases(s,
             {
                 {u"[tableSort]", "!Wrong arguments to tableSort()."},
                 {u"[tableSort 1]", "!Wrong arguments to tableSort()."},
                 {u"[tableSort t t]", "!Wrong arguments to tableSort()."},
                 {u"[tableSort {[a 1]}]", "!Wrong arguments to tableSort()."},
                 {u"[setTableSort t '[a [true]]]", "!Wrong arguments to setTableSort()."},
                 {u"[setTableSort t '[[a] [true]] 3]", "!Wrong arguments to setTableSort()."},
                 {u"[setTableSort t 5]", "!Wrong arguments to setTableSort()."},
                 {u"[setTableSort 5 '[[a] [true]]]", "!Wrong arguments to setTableSort()."},
                 {u"[setTableRows t]", "!Wrong arguments to setTableRows()."},
                 {u"[setTableRows t {[a 1]}]", "!Wrong arguments to setTableRows()."},
                 {u"[setTableRows '[] '[]]", "!Wrong arguments to setTableRows()."},
                 {u"[setTableColumnsVisible]", "!Bad arguments to setTableColumnsVisible()."},
                 {u"[setColumnPropertiesToTableTemplateInitialColumnProperties 3]",
                  "!Bad arguments to setColumnPropertiesToTableTemplateInitialColumnProperties()."},
                 {u"[setSortToTableTemplateInitialSort t t]", "!Bad arguments to setSortToTableTemplateInitialSort()."},
                 {u"[filterTextIndexes]", "!Bad arguments to filterTextIndexes()."},
                 {u"[filterFromFilterPhrase \"a = x\"]", "!Bad arguments to filterFromFilterPhrase()."},
                 {u"[filterFromFilterPhrase \"a = x\" 4]", "!Bad arguments to filterFromFilterPhrase()."},
                 {u"[filterFromFilterPhrase \"a = x\" '[a] 4]", "!Bad arguments to filterFromFilterPhrase()."},
                 {u"[filterMaps '[{[a 1]}]]", "!Bad arguments to filterMaps()."},
                 {u"[filterMaps '[{[a 1]}] 1]", "!Bad arguments to filterMaps()."},
                 {u"[filterMaps 1 '[]]", "!Bad arguments to filterMaps()."},
                 {u"[filterMaps '[{[a 1]}] '[] '[] 4]", "!Bad arguments to filterMaps()."},
             });
}

TEST_CASE("table built-ins: a table object without its table answers undefined", "[k][script][table]") {
  Scripts s;
  // A table object whose table went: the map no longer carries it.
  U_val gone = K_table::newTableValue();
  // Takes the table out of the map but leaves the map itself in place. It still passes the
  // argument check as a table object, which is why the calls below answer undefined and do not
  // stop with a message.
  gone.getMapZ()->releaseObject();
  s.bind(u"gone", gone);
  // Apart from the lost table these calls are well formed, so undefined can be put down to the
  // table alone.
  checkCases(s, {
                    {u"[tableSort gone]", "undefined"},
                    {u"[setTableSort gone '[[a] [true]]]", "undefined"},
                    {u"[setTableRows gone '[{[a 1]}]]", "undefined"},
                    {u"[setTableColumnsVisible gone]", "undefined"},
                    {u"[setColumnPropertiesToTableTemplateInitialColumnProperties gone]", "undefined"},
                    {u"[setSortToTableTemplateInitialSort gone]", "undefined"},
                    {u"[filterTextIndexes gone]", "undefined"},
                    {u"[filterFromFilterPhrase \"a = x\" '[a] gone]", "undefined"},
                });
}

TEST_CASE("table built-ins: a table's sort, rows and columns", "[k][script][table]") {
  // Catch runs the test case again from the top for each section, so every section gets a new
  // evaluator and a new table and may change them freely.
  Scripts s;
  SECTION("a new table from the built-in") {
    U_val made = s.value(u"[table]");
    void* object = nullptr;
    REQUIRE(made.isMap());
    CHECK(U_map::getObjectPointerOfType(made.getMapZ(), S::table.get(), &object) == Ok);
    CHECK(object != nullptr);
    // An unsorted table answers two empty lists, keys and flags, and not undefined.
    CHECK(s.run(u"[tableSort [table]]") == "[[] []]");
  }
  SECTION("the sort set is the sort read, as copies") {
    CHECK(s.run(u"[setTableSort t '[[a b] [true false]]]") == "[[a b] [true false]]");
    CHECK(s.run(u"[tableSort t]") == "[[a b] [true false]]");
    // Both answers are held at once, so their arrays cannot share an address by reuse. Different
    // pointers then prove that each call makes a copy, and that changing an answer does not reach
    // the table's sort.
    U_val first = s.value(u"[tableSort t]");
    U_val second = s.value(u"[tableSort t]");
    CHECK(first.getArrayZ() != second.getArrayZ());
  }
  SECTION("the template's initial sort comes back") {
    s.table()->setTableTemplate(U::read(u"{[initialSort [[b] [true]]] [tableColumns [{[propertyKey b]}]]}").getMapZ());
    // Sets a sort that differs from the template's, so that [[b] [true]] below must come from the
    // reset and cannot be left over from setting the template.
    s.run(u"[setTableSort t '[[a] [false]]]");
    CHECK(s.run(u"[setSortToTableTemplateInitialSort t]") == "true");
    CHECK(s.run(u"[tableSort t]") == "[[b] [true]]");
  }
  SECTION("rows replaced as one undo step") {
    s.run(u"[setTableRows t '[{[a 1]} {[a 2]}]]");
    // The second row selected: the undo must give it back selected and the
    // first one not, each row exactly as it was.
    K_rowStoreApi* store = s.table()->rowStore();
    REQUIRE(store->selectRow(s.table()->storeRows()->mapAtIndexZ(1)) == Ok);
    // Taken after the selection is made, so the state compared after the undo is the one that
    // directly preceded the replacement.
    const std::string before = stringified(U_val(s.table()->storeRows()));
    CHECK(s.run(u"[setTableRows t '[{[a 7]}]]") == "[{[a 7]}]");
    CHECK(s.table()->storeRows()->length() == 1);
    // The selection goes with the replaced rows; the new row does not inherit it.
    CHECK(store->numSelectedRows() == 0);
    // One undo must bring back the rows and the selection together. If the replacement were
    // recorded as several steps, a single call would stop at a state in between and the checks
    // below would fail.
    CHECK(store->undoOrRedo(false) == Ok);
    CHECK(stringified(U_val(s.table()->storeRows())) == before);
    CHECK(store->numSelectedRows() == 1);
  }
  SECTION("columns shown again and taken again from the template") {
    s.table()->setTableTemplate(U::read(u"{[tableColumns [{[propertyKey a]} {[propertyKey b]}]]}").getMapZ());
    // Columns are counted from 0, so this hides b.
    s.table()->setColumnVisible(1, false);
    CHECK(s.run(u"[setTableColumnsVisible t]") == "true");
    // Starts out false so that the final check can pass only if isColumnVisible wrote true.
    bool visible = false;
    CHECK(s.table()->isColumnVisible(1, &visible) == Ok);
    CHECK(visible);
    CHECK(s.run(u"[setColumnPropertiesToTableTemplateInitialColumnProperties t]") == "true");
  }
  SECTION("the filter text indexes, one a row") {
    s.table()->setTableTemplate(U::read(u"{[tableColumns [{[propertyKey a]}]]}").getMapZ());
    // The two rows set here must give exactly two index entries, the pairing filterMaps relies on.
    s.run(u"[setTableRows t '[{[a \"Kiwi\"]} {[a \"Lime\"]}]]");
    CHECK(s.run(u"[length [filterTextIndexes t]]") == "2");
  }
}

// The filter a phrase makes names its columns by their index in the rows'
// filter text indexes, so the rows here come from a table with their indexes.
TEST_CASE("filter built-ins: phrases and plain row arrays", "[k][script][table]") {
  Scripts s;
  // The order of the columns matters: a gets index 0 and b index 1, and the '[a b] passed to the
  // parser below has to list them in the same order.
  s.table()->setTableTemplate(U::read(u"{[tableColumns [{[propertyKey a]} {[propertyKey b]}]]}").getMapZ());
  s.run(u"[setTableRows t '[{[a \"x\"] [b 1]} {[a \"y\"] [b 2]} {[a \"x\"] [b 3]}]]");
  // A clone, because filterMaps removes rows from the very array it is given; the table's own row
  // array is left alone.
  s.bind(u"rows", U_val(false, s.table()->storeRows()->newClone()));
  // Entry i belongs to row i of rows, so both are taken from the same table state.
  s.bind(u"texts", s.value(u"[filterTextIndexes t]"));
  SECTION("a phrase's filter keeps the rows that pass, in place") {
    // The 0 is the position of a in '[a b]. The value sought is kept both as the text "x" and as
    // the symbol x.
    CHECK(s.run(u"[filterFromFilterPhrase \"a = x\" '[a b]]") == "[[[0 = [\"x\" x]]]]");
    // Rows 1 and 3 have x in column a, so two of the three remain.
    CHECK(s.run(u"[length [filterMaps rows [filterFromFilterPhrase \"a = x\" '[a b]] texts]]") == "2");
    // Reading the variable again shows that the bound array itself shrank, not just the answer.
    CHECK(s.run(u"[length rows]") == "2");
    CHECK(stringified(s.value(u"rows")).find("[b 2]") == std::string::npos);
  }
  SECTION("no row passes: the same array, emptied") {
    CHECK(s.run(u"[filterMaps rows [filterFromFilterPhrase \"a = zebra\" '[a b]] texts]") == "[]");
    CHECK(s.run(u"rows") == "[]");
  }
  SECTION("a phrase that parses to nothing") { CHECK(s.run(u"[filterFromFilterPhrase \"\" '[a b]]") == "undefined"); }
  SECTION("a table lends its columns to the parser") {
    // The optional table argument is accepted, and for this phrase the filter is the same as one
    // made without it.
    CHECK(s.run(u"[filterFromFilterPhrase \"a = x\" '[a] t]") == "[[[0 = [\"x\" x]]]]");
  }
  SECTION("the filter texts are one a row") {
    // One text too few would be read past its end.
    U_array* fewer = s.value(u"texts").getArrayZ()->newClone();
    // Cuts a clone from three entries to two, against three rows; texts itself keeps its length.
    fewer->setLength(2);
    s.bind(u"fewer", U_val(false, fewer));
    CHECK(s.run(u"[filterMaps rows [filterFromFilterPhrase \"a = x\" '[a b]] fewer]") ==
          "!Bad arguments to filterMaps().");
    // The lengths are compared before any row is removed, so a refused call leaves all three rows.
    CHECK(s.run(u"[length rows]") == "3");
  }
}
