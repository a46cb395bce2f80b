// Phrase operations with a table's columns: the sort phrase, edit groups and
// sorts replaced, filtering on the cells of the selected rows or the box,
// the selector columns' terms moved between phrases, the rows that pass a
// phrase, and the second write-back's check.
#include <catch.hpp>

#include <string>

#include "k/k_test_support.h"
#include "k/table/k_table.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

// Fruit by kind (a selector column) and name; five rows, none selected.
constexpr char16_t kTemplate[] =
    u"{[tableColumns [{[name \"kind\"] [propertyKey kind] [canBeSelector true]} {[name \"fruit\"] [propertyKey "
    u"fruit]}]]}";
// By row number: 0 blueberry, 1 apple, 2 pear, 3 plum, 4 grape. The kinds are berry, pome, pome,
// drupe, berry. The tests below name rows by these numbers.
constexpr char16_t kRows[] =
    u"[{[kind \"berry\"] [fruit \"blueberry\"]} {[kind \"pome\"] [fruit \"apple\"]} {[kind \"pome\"] [fruit "
    u"\"pear\"]} {[kind \"drupe\"] [fruit \"plum\"]} {[kind \"berry\"] [fruit \"grape\"]}]";

// Holds the one reference to the table that new gave and releases it at the end. Copying is
// deleted because two copies would release the same reference twice.
struct Fruit {
  K_table* t = new K_table();
  Fruit() {
    U_val tmpl = U::read(kTemplate);
    REQUIRE(tmpl.isMap());
    t->setTableTemplate(tmpl.getMapZ());
    U_val rows = U::read(kRows);
    REQUIRE(rows.isArray());
    t->rowStore()->addRows(nullptr, rows.getArrayZ());
    // Leaves no row selected after the rows are added, so that a test decides the selection
    // itself; the operations below give different phrases for selected and unselected rows.
    t->rowStore()->unselectAllRows();
  }
  ~Fruit() { t->release(); }
  Fruit(const Fruit&) = delete;
  Fruit& operator=(const Fruit&) = delete;
  void select(std::initializer_list<int> rows) {
    // Rows are numbered by their place in the current view, so under a filter the same number
    // means another row.
    for (int r : rows) REQUIRE(t->selectRowAt(t->assembledRows()->mapAtIndexZ(uint32_t(r)), r, false) == Ok);
  }
};

// The text an operation handed out ("<1>" when it failed), released.
std::string taken(int status, U_array* text) {
  // On failure the array is not touched, neither read nor released, since nothing was handed out.
  if (status != Ok) return "<1>";
  // The text is copied before the release, because the buffer belongs to the array.
  std::string out = u8(text->stringBuffer());
  U_array::release(text);
  return out;
}

// The text an operation writes into its first argument ("<1>" on failure).
template <typename Operation>
std::string written(Operation operation) {
  U_array* out = nullptr;
  // The call has a statement of its own. Written as an argument next to out, it could be evaluated
  // after out was read, and the null pointer would be passed on.
  int status = operation(&out);
  return taken(status, out);
}

// The fruit of the rows, in order.
std::string fruitOf(U_array* rows) {
  // Takes over the caller's reference and releases it at the end. Pass a new array; one that the
  // table still owns has to be cloned first.
  std::string out;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_val v = rows->mapAtIndexZ(i)->valAtKey(U::internSymbol(u"fruit"));
    out += (i ? " " : "") + u8(v.getWcsPermissive());
  }
  U_array::release(rows);
  return out;
}

// Asks for a cell operation alone: the edit group and the sort are left as they stand, and no
// values are given. In the tests below 1 filters on the cells, 2 replaces the column's term, 3
// clears the phrase and 4 excludes. Operation 0 with -1 for column and row just writes the phrase
// back.
std::string modified(K_table* t, const char16_t* phrase, int operation, int32_t column, int32_t row) {
  U_array* out = nullptr;
  int status = t->phraseOps().newModifiedFilterPhrase(&out, phrase, false, nullptr, false, nullptr, nullptr, operation,
                                                      column, row, nullptr, nullptr, false);
  return taken(status, out);
}

}  // namespace

TEST_CASE("table phrases: the sort phrase holds the text between its brackets", "[table]") {
  // This call returns the array itself instead of a status, so Ok is supplied by hand. The text
  // goes between the brackets as it is, minus sign and order kept.
  U_array* text = K_tablePhraseOps::newSortFilterPhrase(u"fruit -kind");
  CHECK(taken(Ok, text) == "sort( fruit -kind )");
}

TEST_CASE("table phrases: the edit group and the sort are replaced as asked", "[table]") {
  Fruit f;
  // The cases hold bare pointers into these two values, so both must live until the loop is over.
  U_val g1 = U::read(u"[g3]");
  U_val empty = U_val::newArray();
  struct Case {
    const char16_t* phrase;
    U_array* group;
    const char* expected;
  };
  // A null group and an empty one both take the edit group away, and a group with entries replaces
  // the old one or is added where there was none. The expected text has editgroup in lower case
  // because the phrase is written anew, not patched.
  const Case cases[] = {
      {u"plum // editGroup( g1 g2 )", empty.getArrayZ(), "plum"},
      {u"plum // editGroup( g1 g2 )", nullptr, "plum"},
      {u"plum // editGroup( g1 g2 )", g1.getArrayZ(), "plum // editgroup( g3 )"},
      {u"plum", g1.getArrayZ(), "plum // editgroup( g3 )"},
      {u"plum", empty.getArrayZ(), "plum"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.phrase));
    U_array* out = nullptr;
    int status = f.t->phraseOps().newModifiedFilterPhrase(&out, c.phrase, true, c.group, false, nullptr, nullptr, 0, -1,
                                                          -1, nullptr, nullptr, false);
    CHECK(taken(status, out) == c.expected);
  }
  // The sort: copies of the arguments, or none.
  U_val keys = U::read(u"[kind]");
  // Reversals pair with the keys by position, so true beside kind becomes -kind.
  U_val reversals = U::read(u"[true]");
  U_array* out = nullptr;
  REQUIRE(f.t->phraseOps().newModifiedFilterPhrase(&out, u"plum // sort( fruit )", false, nullptr, true,
                                                   keys.getArrayZ(), reversals.getArrayZ(), 0, -1, -1, nullptr, nullptr,
                                                   false) == Ok);
  CHECK(taken(Ok, out) == "plum // sort( -kind )");
  // Asking for a sort with no keys removes the one in the phrase.
  REQUIRE(f.t->phraseOps().newModifiedFilterPhrase(&out, u"plum // sort( fruit )", false, nullptr, true, nullptr,
                                                   nullptr, 0, -1, -1, nullptr, nullptr, false) == Ok);
  CHECK(taken(Ok, out) == "plum");
  // Without a phrase nothing is written; the table's own phrase stays.
  CHECK(f.t->phraseOps().newModifiedFilterPhrase(&out, nullptr, true, nullptr, false, nullptr, nullptr, 0, -1, -1,
                                                 nullptr, nullptr, false) == 1);
  // Failure leaves nothing to release, so out is not passed to taken here.
  CHECK(std::u16string(f.t->filterPhrase()).empty());
}

TEST_CASE("table phrases: an operation filters on the cells it was asked on", "[table]") {
  Fruit f;
  SECTION("a selected row takes every selected row's text") {
    f.select({0, 2, 3});
    // Row 2 is one of the selected rows, so the texts of all three are collected, in view order.
    // Several values are written in brackets.
    std::string phrase = modified(f.t, u"", 1, 1, 2);
    CHECK(phrase == "fruit( blueberry pear plum )");
    // Feeding the phrase back proves that it finds the very rows it was made from. The widening by
    // iterators suits ASCII text only.
    REQUIRE(f.t->setFilterPhrase(std::u16string(phrase.begin(), phrase.end()).c_str()) == Ok);
    CHECK(fruitOf(f.t->assembledRows()->newClone()) == "blueberry pear plum");
  }
  SECTION("an unselected row takes its own cell") {
    f.select({0, 2});
    // Row 1 is outside the selection, so rows 0 and 2 have no part in the phrase. A single value
    // is written with an equals sign instead of brackets.
    CHECK(modified(f.t, u"", 1, 1, 1) == "fruit = apple");
  }
  SECTION("an unselected cell in the box takes the box's rows") {
    REQUIRE(f.t->setBoxCell(1, 1, true) == Ok);
    // The anchor is at row 1 and the cursor at row 3, both in column 1, so the box covers rows 1
    // to 3 and the asked row 2 lies inside it.
    f.t->setBoxCursorCell(1, 3);
    f.t->setBoxActive(true);
    CHECK(modified(f.t, u"", 1, 1, 2) == "fruit( apple pear plum )");
  }
  SECTION("the operations replace, exclude, compare and clear") {
    CHECK(modified(f.t, u"fruit = plum", 2, 1, 1) == "fruit = apple");
    CHECK(modified(f.t, u"fruit = plum", 4, 1, 1) == "fruit != apple");
    // Clearing drops the terms of both columns, not just those of the column it was asked on.
    CHECK(modified(f.t, u"fruit = plum kind = pome", 3, 1, 1) == "");
  }
  // The table has columns 0 and 1, so 7 finds no key, and the phrase comes back unchanged instead
  // of failing.
  SECTION("a column without a key collects nothing") { CHECK(modified(f.t, u"plum", 1, 7, 1) == "plum"); }
  SECTION("the values replace the terms of their column") {
    // Values can also be given directly with their column's key; then no cell operation, column or
    // row is needed.
    U_val values = U::read(u"[\"drupe\"]");
    U_array* out = nullptr;
    REQUIRE(f.t->phraseOps().newModifiedFilterPhrase(&out, u"kind = pome", false, nullptr, false, nullptr, nullptr, 0,
                                                     -1, -1, values.getArrayZ(), U::internSymbol(u"kind"),
                                                     false) == Ok);
    CHECK(taken(Ok, out) == "kind = drupe");
  }
  // The table's own view is never changed by the operations.
  CHECK(f.t->filterPhrase() != nullptr);
}

TEST_CASE("table phrases: a second write-back that differs is kept and reported", "[table]") {
  Fruit f;
  // A column whose display name is another column's key reads back as that
  // column: written with display names, the term changes column.
  U_val tmpl =
      U::read(u"{[tableColumns [{[name \"fruit\"] [propertyKey kind]} {[name \"name\"] [propertyKey fruit]}]]}");
  f.t->setTableTemplate(tmpl.getMapZ());
  U_array *clauses = nullptr, *pass1 = nullptr;
  // Does the first pass by hand, phrase to clauses and clauses to text with display names, to know
  // what the log should hold.
  REQUIRE(f.t->phraseOps().formattedRowFilterOfPhrase(&clauses, u"kind = pome") == Ok);
  REQUIRE(f.t->phraseOps().reconstructedFilterPhrase(&pass1, clauses, true) == Ok);
  U_array::release(clauses);
  std::string first = taken(Ok, pass1);
  // Starts after the passes above, so what it catches comes from the one call below.
  LogCapture log;
  U_array* out = nullptr;
  REQUIRE(f.t->phraseOps().newModifiedFilterPhrase(&out, u"kind = pome", false, nullptr, false, nullptr, nullptr, 0, -1,
                                                   -1, nullptr, nullptr, true) == Ok);
  std::string second = taken(Ok, out);
  // The later text is what the caller gets; the difference is logged and does not make the call
  // fail.
  CHECK(second != first);
  CHECK(log.contains("WARNING: reconstructed filterPhrase produces different filter"));
  CHECK(log.contains("kind = pome"));
  // The first pass appears under two labels, as the filter and as the phrase read back, and both
  // must show the same text.
  CHECK(log.contains("filterPass1 = " + first));
  CHECK(log.contains("reconstructedPhrasePass1 = " + first));
  CHECK(log.contains("reconstructedPhrasePass2 = " + second));
}

TEST_CASE("table phrases: a stable phrase logs nothing", "[table]") {
  Fruit f;
  LogCapture log;
  // Operation 0 changes nothing, so the phrase must survive being read and written and stay equal
  // to itself.
  CHECK(modified(f.t, u"kind = pome || plum", 0, -1, -1) == "kind = pome || plum");
  CHECK_FALSE(log.contains("WARNING"));
}

TEST_CASE("table phrases: the rows passing a phrase come from the whole store", "[table]") {
  Fruit f;
  // Hides all rows but plum. The lists below still hold the others, so the rows are taken from the
  // store and not from the view.
  REQUIRE(f.t->setFilterPhrase(u"plum") == Ok);
  CHECK(fruitOf(f.t->phraseOps().newRowsPassingFilterPhrase(u"kind = pome")) == "apple pear");
  // A bare word is looked for in each column: grape passes because its kind is berry, not through
  // its name.
  CHECK(fruitOf(f.t->phraseOps().newRowsPassingFilterPhrase(u"berry")) == "blueberry grape");
  // A phrase that does not parse passes every row; so does a vacuous list.
  CHECK(fruitOf(f.t->phraseOps().newRowsPassingFilterPhrase(nullptr)) == "blueberry apple pear plum grape");
  CHECK(fruitOf(f.t->phraseOps().newRowsPassingFilterPhrase(u"kind( all )")) == "blueberry apple pear plum grape");
  U_array* clauses = nullptr;
  // Either side of the bars is enough: plum passes by its kind and grape by the bare word.
  REQUIRE(f.t->phraseOps().formattedRowFilterOfPhrase(&clauses, u"kind = drupe || grape") == Ok);
  CHECK(fruitOf(f.t->phraseOps().newRowsPassingFilter(clauses)) == "plum grape");
  // Filtering leaves the clauses with the caller, who releases them.
  U_array::release(clauses);
  CHECK(f.t->phraseOps().formattedRowFilterOfPhrase(&clauses, nullptr) == 1);
}

TEST_CASE("table phrases: the selector columns' terms split off and move", "[table]") {
  Fruit f;
  // Three results come back, each for the caller to release: the remaining clauses, the same as a
  // phrase, and the clauses that were split off. The two phrases below are released by taken, the
  // clause lists at the end.
  U_array *rest = nullptr, *restPhrase = nullptr, *terms = nullptr;
  REQUIRE(f.t->phraseOps().splitSelectorTerms(u"kind( pome berry ) fruit = pear // editGroup( g1 )", false, false,
                                              &rest, &restPhrase, &terms) == Ok);
  // Only kind can be a selector, so the fruit term stays behind, and the edit group stays with it.
  CHECK(taken(Ok, restPhrase) == "fruit = pear // editgroup( g1 )");
  U_array* termsPhrase = nullptr;
  REQUIRE(f.t->phraseOps().reconstructedFilterPhrase(&termsPhrase, terms, false) == Ok);
  CHECK(taken(Ok, termsPhrase) == "kind( pome berry )");
  U_array::release(rest);
  U_array::release(terms);

  struct Case {
    const char16_t *from, *into;
    bool removeColliding;
    const char* expected;
  };
  // When both phrases have a term on kind, false keeps the two side by side. With true the term
  // already in the target wins and the incoming drupe is dropped.
  const Case cases[] = {
      {u"kind( drupe ) grape", u"fruit = pear", false, "fruit = pear + kind( drupe )"},
      {u"kind( drupe )", u"kind( pome ) plum", false, "plum + kind( pome ) + kind( drupe )"},
      {u"kind( drupe )", u"kind( pome ) plum", true, "plum + kind( pome )"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.from) << " into " << u8(c.into));
    U_array* out = nullptr;
    // The lambda fits a method with its own arguments to written, which supplies the place for the
    // result and releases it.
    CHECK(written([&](U_array** o) {
            return f.t->phraseOps().newPhraseWithSelectorTermsOf(o, c.from, c.into, c.removeColliding, false);
          }) == c.expected);
  }

  U_array* out = nullptr;
  CHECK(written([&](U_array** o) {
          return f.t->phraseOps().newPhraseWithoutColumnSelectorTerms(o, u"kind( pome ) plum", 0, false);
        }) == "plum");
  // -1 stands for all selector columns, of which this table has one, so the result equals that for
  // column 0.
  CHECK(written([&](U_array** o) {
          return f.t->phraseOps().newPhraseWithoutColumnSelectorTerms(o, u"kind( pome ) plum", -1, false);
        }) == "plum");
  // Column 1 is fruit and has no selector term here, so the kind term stays. The phrase is still
  // written anew, with the bare word first.
  CHECK(written([&](U_array** o) {
          return f.t->phraseOps().newPhraseWithoutColumnSelectorTerms(o, u"kind( pome ) plum", 1, false);
        }) == "plum + kind( pome )");
  CHECK(written([&](U_array** o) {
          return f.t->phraseOps().newPhraseWithoutColumnSelectorTerms(o, u"plum", -1, false);
        }) == "plum");
  CHECK(written([&](U_array** o) {
          return f.t->phraseOps().newPhraseWithoutColumnSelectorTerms(o, u"kind( pome ) kind( drupe ) plum", 0, false);
        }) == "plum");
  // No column 9 exists, and unlike a column without terms this is an error: the call returns 1 and
  // there is nothing to release.
  CHECK(f.t->phraseOps().newPhraseWithoutColumnSelectorTerms(&out, u"kind( pome )", 9, false) == 1);
}

TEST_CASE("table phrases: a column's term as text", "[table]") {
  Fruit f;
  U_array* clauses = nullptr;
  // The word all makes the kind term pass every row, so below it is shown by the column's name
  // instead of its values.
  REQUIRE(f.t->phraseOps().formattedRowFilterOfPhrase(&clauses, u"kind( pome all ) fruit = plum") == Ok);
  U_array* out = nullptr;
  CHECK(written([&](U_array** o) {
          return f.t->phraseOps().newColumnTermText(o, U::internSymbol(u"fruit"), clauses);
        }) == "plum");
  CHECK(written([&](U_array** o) {
          return f.t->phraseOps().newColumnTermText(o, U::internSymbol(u"kind"), clauses);
        }) == "kind");
  CHECK(f.t->phraseOps().newColumnTermText(&out, U::internSymbol(u"colour"), clauses) == 1);
  U_array::release(clauses);
  // The bare word plum belongs to no column, so asking for the text of fruit's term fails although
  // a fruit has that name.
  REQUIRE(f.t->phraseOps().formattedRowFilterOfPhrase(&clauses, u"plum") == Ok);
  CHECK(f.t->phraseOps().newColumnTermText(&out, U::internSymbol(u"fruit"), clauses) == 1);
  U_array::release(clauses);
}
