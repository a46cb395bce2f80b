// Blueprints on a show of real sessions: saving a table's configuration,
// reading and applying blueprints (also malformed ones from files),
// recognising the blueprint a table shows, the caption, and the scoped
// applier of prints.
#include <catch.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

#include "app/session/vey_scoped_blueprint.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_table.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindBlueprints;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// Adds shortcuts for the script session to the show. The tests change the table through the
// session and use these to see what it then holds.
struct BlueprintShow : RealShow {
  Vey_editSession* script() { return session(KindScript); }
  U_val blueprint(const char16_t* text) {
    U_val v = U::read(text);
    REQUIRE(v.isMap());
    return v;
  }
  // The index is looked up in the table as it is now, so it should be asked for again after a
  // column has moved. An unknown key ends the test.
  uint32_t columnOf(const char* key) {
    uint32_t c = 0;
    REQUIRE(script()->table()->columnIndexOfKey(U::internSymbolFromChars(key), &c) == Ok);
    return c;
  }
  // Element 0 of the format slot holds the consolidation in force, and undefined there means none.
  U_val slot() { return script()->tableFormatSlot()->valAtIndex(0); }
  // The name starts undefined and the result code is not looked at, so a table that matches no
  // blueprint gives "undefined" and a match gives the bare name.
  std::string matching() {
    U_val name;
    script()->columns().matchingBlueprint(&name);
    return name.isSymbol() ? nameOf(name.getSymbolZ()) : stringified(name);
  }
};

U_val at(const U_val& map, U_symbol* key) { return map.getMapZ()->valAtKey(key); }

// The start value of -1 equals no number these tests expect.
double numberAt(const U_val& array, uint32_t i) {
  double d = -1;
  array.getArrayZ()->valAtIndex(i).doublePermissive(&d);
  return d;
}

// A null text counts as empty, because building a string from a null pointer is undefined
// behaviour.
bool contains(const char16_t* text, const char16_t* part) {
  return std::u16string(text ? text : u"").find(part) != std::u16string::npos;
}

}  // namespace

TEST_CASE("Saving a table as a blueprint", "[session][blueprints]") {
  BlueprintShow f;
  Vey_editSession* s = f.script();
  REQUIRE(s->dom());
  SECTION("nothing hidden and no hand-set width leave the column keys undefined") {
    // The type is put together from the table and the subtype, here "script" and "layout", joined
    // by an underscore.
    U_val b =
        s->columns().newBlueprintFromCurrentTable(U::internSymbol(u"b1"), S::script.get(), S::layout.get(), nullptr);
    REQUIRE(b.isMap());
    CHECK(at(b, S::type.get()) == U_val(U::internSymbol(u"script_layout")));
    CHECK(at(b, S::blueprint.get()) == U_val(U::internSymbol(u"b1")));
    CHECK(at(b, S::hiddenColumns.get()).isUndefined());
    CHECK(at(b, S::columnWidths.get()).isUndefined());
  }
  SECTION("hidden columns and widths are recorded") {
    const uint32_t c = f.columnOf("position");
    REQUIRE(s->tableEditor().hideColumn(int32_t(c)) == Ok);
    U_val widths = U_val::newArray({U_val(1.5), U_val(-2.0), U_val(3)});
    // Null for the hidden columns leaves them as they are: the column hidden above is still
    // recorded below.
    REQUIRE(s->columns().setHiddenColumnsAndWidths(nullptr, widths.getArrayZ()) == Ok);
    U_val b = s->columns().newBlueprintFromCurrentTable(nullptr, S::script.get(), S::layout.get(), nullptr);
    CHECK(U_val::equalDeep(at(b, S::hiddenColumns.get()), U_val::newArray({U_val(int32_t(c))})));
    U_val saved = at(b, S::columnWidths.get());
    REQUIRE(saved.isArray());
    CHECK(numberAt(saved, 0) == 1.5);
    // A width of -2 is raised to the smallest factor, 0.01. The whole number 3 is within range and
    // stays an integer.
    CHECK(numberAt(saved, 1) == 0.01);
    CHECK(saved.getArrayZ()->valAtIndex(2) == U_val(3));
  }
  SECTION("a labels blueprint stores no consolidation and no column keys") {
    // A consolidation is set on purpose, so that its absence from the blueprint shows it was left
    // out and not merely missing in the table.
    s->columns().setConsolidation(U::read(u"groups"), true);
    U_val b = s->columns().newBlueprintFromCurrentTable(nullptr, S::script.get(), S::labels.get(), u"shell");
    CHECK(at(b, S::type.get()) == U_val(U::internSymbol(u"script_labels")));
    // The key itself has to be absent here, unlike the column keys below, which may be present
    // with an undefined value.
    CHECK_FALSE(b.getMapZ()->containsKey(S::consolidation.get()));
    for (U_symbol* key : {S::hiddenColumns.get(), S::columnWidths.get(), S::columnOrder.get()})
      CHECK(at(b, key).isUndefined());
    CHECK(contains(at(b, S::filter.get()).getWcsPermissive(), u"shell"));
  }
  SECTION("a report records the table's filter with the given sort") {
    s->tableEditor().setTablePhrase(u"cake // sort( position )", false);
    // Filter and sort come from different places: the filter "cake" from the table's phrase, the
    // sort by size from the argument. The argument's "shell" and the table's sort by position are
    // both dropped.
    U_val b =
        s->columns().newBlueprintFromCurrentTable(nullptr, S::script.get(), S::report.get(), u"shell // sort( size )");
    CHECK((std::u16string(at(b, S::filter.get()).getWcsPermissive()) == u"cake"));
    CHECK(contains(at(b, S::sort.get()).getWcsPermissive(), u"size"));
    CHECK_FALSE(contains(at(b, S::sort.get()).getWcsPermissive(), u"position"));
  }
  SECTION("a type is composed only of a table and a known subtype") {
    // An unknown table or an unknown subtype still gives a blueprint, but one without a type key,
    // so callers cannot count on the key being there.
    U_val b = s->columns().newBlueprintFromCurrentTable(nullptr, U::internSymbol(u"banana"), S::layout.get(), nullptr);
    CHECK_FALSE(b.getMapZ()->containsKey(S::type.get()));
    b = s->columns().newBlueprintFromCurrentTable(nullptr, S::parts.get(), U::internSymbol(u"poster"), nullptr);
    CHECK_FALSE(b.getMapZ()->containsKey(S::type.get()));
    b = s->columns().newBlueprintFromCurrentTable(nullptr, S::layout.get(), S::diagram.get(), nullptr);
    CHECK(at(b, S::type.get()) == U_val(U::internSymbol(u"layout_diagram")));
  }
  SECTION("the consolidation in force is copied") {
    // The consolidation is given as an array of flags and is copied in that form, not turned into
    // a symbol.
    s->columns().setConsolidation(U::read(u"[true false]"), true);
    U_val b = s->columns().newBlueprintFromCurrentTable(nullptr, S::script.get(), S::layout.get(), nullptr);
    CHECK(U_val::equalDeep(at(b, S::consolidation.get()), U::read(u"[true false]")));
  }
}

TEST_CASE("Width factors read from a blueprint", "[session][blueprints]") {
  BlueprintShow f;
  Vey_editSession* s = f.script();
  const uint32_t n = s->table()->numColumns();
  // The first four factors are checked one by one below, so the table needs at least that many
  // columns.
  REQUIRE(n >= 4);
  // One entry for each rule: 0.005 is raised to 0.01, 20 is lowered to 10, a text counts as the
  // neutral 1, and 1.23456 is rounded to 1.2346.
  U_val widths = U::read(u"[0.005 20 \"x\" 1.23456]");
  // Fills the array to three entries more than the table has columns; the result must be cut back
  // to the number of columns.
  for (uint32_t i = 4; i < n + 3; ++i) widths.getArrayZ()->push(U_val(2.0));
  U_val read = s->columns().widthsFromColumnWidths(widths.getArrayZ());
  REQUIRE(read.getArrayZ()->length() == n);
  CHECK(numberAt(read, 0) == 0.01);
  CHECK(numberAt(read, 1) == 10);
  CHECK(numberAt(read, 2) == 1);
  CHECK(numberAt(read, 3) == 1.2346);
}

TEST_CASE("Malformed blueprints apply with their bad entries absent", "[session][blueprints]") {
  BlueprintShow f;
  Vey_editSession* s = f.script();
  U_val b = f.blueprint(
      u"{[blueprint bad] [type script_layout] [filter 7] [sort \"position\"]"
      u" [columnWidths [0 0 {[a 1]} 0 2]] [hiddenColumns [-1 1000000000000.0 \"x\" 1.5 2]] [consolidation {[a 1]}]"
      u" [columnOrder \"text\"]}");
  // The reader has no literal for NaN or infinities: put them in by hand.
  U_array* widths = at(b, S::columnWidths.get()).getArrayZ();
  // The array belongs to the blueprint, so these writes change what is applied below. Entry 2
  // keeps its map, as another kind of value that is no number.
  widths->setAtIndex(0, U_val(std::nan("")));
  widths->setAtIndex(1, U_val(INFINITY));
  widths->setAtIndex(3, U_val(-INFINITY));
  // Bad entries do not make the blueprint fail: applying returns Ok and each entry is judged by
  // itself.
  REQUIRE(s->applyBlueprint(b.getMapZ(), true) == Ok);
  Vey_editSession::BlueprintRead read;
  REQUIRE(s->columns().readTableBlueprint(b.getMapZ(), &read) == Ok);
  // NaN, both infinities and the map all read as the neutral width 1, while the good entry after
  // them keeps its 2.
  for (uint32_t i = 0; i < 4; ++i) CHECK(numberAt(read.widths, i) == 1);
  CHECK(numberAt(read.widths, 4) == 2);
  // Of the five hidden columns, the negative, the huge, the text and the fractional one are
  // dropped. Column 2 remains and reads as false, and the columns before it are undefined, meaning
  // not set.
  CHECK(U_val::equalDeep(read.visibility, U::read(u"[undefined undefined false]")));
  CHECK(read.consolidation.isUndefined());
  CHECK(f.slot().isUndefined());
  // A column order that is not an array reads as an empty array, not as undefined like the
  // consolidation.
  CHECK(U_val::equalDeep(read.columnOrder, U_val::newArray()));
  CHECK(s->columns().appliedBlueprintName() == U::internSymbol(u"bad"));
}

TEST_CASE("Applying a blueprint", "[session][blueprints]") {
  BlueprintShow f;
  Vey_editSession* s = f.script();
  SECTION("the addressing clauses stay off the table phrase") {
    U_val b = f.blueprint(
        u"{[type script_layout] [filter \"shell\"] [sort \"size\"] [pinIncrementsOnChangeOf \"position\"]}");
    // Passing false as the second argument plays the sound counted below; the case that passes
    // true expects none.
    REQUIRE(s->applyBlueprint(b.getMapZ(), false) == Ok);
    CHECK(contains(s->tableEditor().tablePhraseText(), u"shell"));
    CHECK(contains(s->tableEditor().tablePhraseText(), u"size"));
    CHECK_FALSE(contains(s->tableEditor().tablePhraseText(), u"pin("));
    CHECK(f.app.log.count("app playUiSound hoverOn") == 1);
    Vey_editSession::BlueprintRead read;
    s->columns().readTableBlueprint(b.getMapZ(), &read);
    // The pin clause is not lost: reading the blueprint for the script still returns it, and it is
    // kept out just when the phrase goes onto the table.
    CHECK(contains(read.phrase.getWcsPermissive(), u"pin("));
    // Other tables read no addressing clauses.
    f.session(KindPositions)->columns().readTableBlueprint(b.getMapZ(), &read);
    CHECK_FALSE(contains(read.phrase.getWcsPermissive(), u"pin("));
  }
  SECTION("flags of the consolidation go in as its symbol; a print puts the array itself") {
    U_val b = f.blueprint(u"{[blueprint b2] [type script_report] [consolidation [true false]]}");
    REQUIRE(s->applyBlueprint(b.getMapZ(), true) == Ok);
    CHECK(f.slot() == U_val(S::groups.get()));
    CHECK(s->columns().appliedBlueprintGroup() == S::report.get());
    CHECK(f.app.log.count("app playUiSound hoverOn") == 0);
    // Clears the slot first, so that undefined is the state the print has to bring back.
    s->columns().setConsolidation(U_val(), true);
    {
      // The inner braces set how long the print lasts: its destructor puts the old consolidation
      // back, so the array can be seen only before the closing brace.
      Vey_scopedBlueprint print(s, b.getMapZ());
      CHECK(U_val::equalDeep(f.slot(), U::read(u"[true false]")));
    }
    CHECK(f.slot().isUndefined());
  }
}

TEST_CASE("The caption follows hand changes and prints", "[session][blueprints]") {
  BlueprintShow f;
  Vey_editSession* s = f.script();
  U_val b1 = f.blueprint(u"{[blueprint b1] [type script_layout] [filter \"shell\"]}");
  U_val b2 = f.blueprint(u"{[blueprint b2] [type script_report] [filter \"cake\"] [hiddenColumns [1]]}");
  // Catch runs the test case afresh for each section, so each one starts with b1 applied and its
  // name as the caption.
  REQUIRE(s->applyBlueprint(b1.getMapZ(), true) == Ok);
  REQUIRE(s->columns().appliedBlueprintName() == U::internSymbol(u"b1"));
  CHECK(nameOf(s->columns().appliedBlueprintLabel()) == "b1");
  SECTION("a hidden column") {
    s->tableEditor().hideColumn(int32_t(f.columnOf("position")));
    // After a change by hand the table no longer is what b1 describes, so the name is dropped at
    // once.
    CHECK(s->columns().appliedBlueprintName() == nullptr);
  }
  SECTION("a consolidation") {
    s->columns().setConsolidation(U::read(u"chains"), false);
    CHECK(s->columns().appliedBlueprintName() == nullptr);
    CHECK(f.app.log.count("app invalidateMenus") >= 1);
  }
  SECTION("a moved column") {
    REQUIRE(s->columns().moveColumn(int32_t(f.columnOf("position")), 1) == Ok);
    CHECK(s->columns().appliedBlueprintName() == nullptr);
    CHECK(f.app.log.count("app playUiSound kerchunk") == 1);
  }
  SECTION("a print, also one that fails half way") {
    // The phrase is copied into a string of its own, so the comparison at the end does not depend
    // on text the table changes meanwhile.
    const std::u16string before(s->tableEditor().tablePhraseText());
    try {
      Vey_scopedBlueprint print(s, b2.getMapZ());
      CHECK(contains(s->tableEditor().tablePhraseText(), u"cake"));
      // Leaving the scope by an exception runs the destructor before the handler, so name, group
      // and phrase must be back by the time they are checked.
      throw std::runtime_error("page failed");
    } catch (const std::runtime_error&) {}
    CHECK(s->columns().appliedBlueprintName() == U::internSymbol(u"b1"));
    CHECK(s->columns().appliedBlueprintGroup() == S::layout.get());
    CHECK((std::u16string(s->tableEditor().tablePhraseText()) == before));
  }
  SECTION("a print from a custom layout leaves no caption") {
    s->columns().clearBlueprintCaption();
    // The table now has a custom layout without a name. Restoring after the print must bring back
    // that lack of a name and not leave b2 as the caption.
    CHECK(s->columns().appliedBlueprintName() == nullptr);
    { Vey_scopedBlueprint print(s, b2.getMapZ()); }
    CHECK(s->columns().appliedBlueprintName() == nullptr);
  }
  SECTION("a null blueprint prints the table as it is") {
    { Vey_scopedBlueprint print(s, nullptr); }
    CHECK(s->columns().appliedBlueprintName() == U::internSymbol(u"b1"));
  }
}

TEST_CASE("The blueprint a table shows", "[session][blueprints]") {
  BlueprintShow f;
  Vey_editSession* s = f.script();
  // r1 comes first and has the same filter and sort as b1, so a search that compared just the
  // phrase would stop at the wrong row.
  f.add(KindBlueprints,
        u"[{[blueprint r1] [type script_report] [filter \"shell\"] [sort \"size\"]}"
        u" {[blueprint b1] [type script_layout] [filter \"shell\"] [sort \"size\"] [hiddenColumns [2]]"
        u" [columnWidths [1 1.5]] [consolidation [false true]]}"
        u" {[blueprint old] [type script] [filter \"cake\"]}]");
  U_map* b1 = storedRow(f.store(KindBlueprints), 1);
  U_map* old = storedRow(f.store(KindBlueprints), 2);
  CHECK(f.matching() == "undefined");
  REQUIRE(s->applyBlueprint(b1, true) == Ok);
  // Applying b1 stores its consolidation flags as a symbol, so the match has to treat the two
  // forms as equal.
  CHECK(f.matching() == "b1");
  SECTION("a sort change") {
    REQUIRE(s->tableEditor().changeSort(5, S::position.get()) == Ok);
    CHECK(f.matching() == "undefined");
  }
  SECTION("a consolidation change") {
    s->columns().setConsolidation(U_val(), true);
    CHECK(f.matching() == "undefined");
  }
  SECTION("a blueprint of an older file") {
    // The type of this row is the bare table name without a subtype, and it must still be
    // recognised.
    REQUIRE(s->applyBlueprint(old, true) == Ok);
    CHECK(f.matching() == "old");
  }
  SECTION("a layout of another table") {
    // The stored row is changed, not the table: its filter, sort and columns still agree, but a
    // type for positions rules it out for the script.
    storedRow(f.store(KindBlueprints), 1)->setAtKey(S::type.get(), U_val(U::internSymbol(u"positions_layout")));
    CHECK(f.matching() == "undefined");
  }
}

TEST_CASE("Addressing blueprints and blueprint rows", "[session][blueprints]") {
  BlueprintShow f;
  f.add(KindPositions, u"[{[position a]} {[position b]} {[position c]}]");
  // Starts at -1, so that the 0 expected below must have been written by the call.
  int32_t count = -1;
  // The script table refuses an addressing blueprint. The positions table refuses to set one with
  // nothing selected, yet with false as the last argument it returns Ok and a count of 0.
  CHECK(f.script()->columns().applyAddressingBlueprint(&count, U::internSymbol(u"ab"), false) == 1);
  Vey_editSession* p = f.session(KindPositions);
  CHECK(p->columns().applyAddressingBlueprint(&count, U::internSymbol(u"ab"), true) == 1);
  REQUIRE(p->columns().applyAddressingBlueprint(&count, U::internSymbol(u"ab"), false) == Ok);
  CHECK(count == 0);
  f.select(KindPositions, {0, 2});
  const int steps = f.undoSteps();
  // The two selected rows change in one undo step, and the count tells how many got the name.
  REQUIRE(p->columns().applyAddressingBlueprint(&count, U::internSymbol(u"ab"), true) == Ok);
  CHECK(count == 2);
  CHECK(f.column(KindPositions, "addressingBlueprint") == "ab undefined ab");
  CHECK(f.undoSteps() == steps + 1);
  // A null name removes the blueprint from the selected rows.
  REQUIRE(p->columns().applyAddressingBlueprint(&count, nullptr, true) == Ok);
  CHECK(f.column(KindPositions, "addressingBlueprint") == "undefined undefined undefined");

  U_val rows = U_val::newArray({U_val::newMap(S::blueprint.get(), U_val(U::internSymbol(u"Blueprint-1"))),
                                U_val::newMap(S::blueprint.get(), U_val(U::internSymbol(u"Blueprint-3")))});
  REQUIRE(f.session(KindBlueprints)->addRows(rows.getArrayZ(), false) == Ok);
  Vey_editSession* b = f.session(KindBlueprints);
  U_val props = U::read(u"{[blueprintNotes \"n\"]}");
  // The row is a valid one, but the session of another table must not change it; the blueprints
  // session can.
  CHECK(p->columns().updateBlueprintRow(storedRow(f.store(KindBlueprints), 0), props.getMapZ()) == 1);
  REQUIRE(b->columns().updateBlueprintRow(storedRow(f.store(KindBlueprints), 0), props.getMapZ()) == Ok);
  CHECK(f.column(KindBlueprints, "blueprintNotes") == "\"n\" undefined");
  // Counting starts at 1, which is taken, and stops at the first free number, so the gap at 2 is
  // used although 3 exists.
  CHECK(nameOf(f.script()->columns().uniqueBlueprintName(u"Blueprint-", true, nullptr, 1, 0)) == "Blueprint-2");
  U_val assigned = U_val::newArray({U_val::newMap(S::blueprint.get(), U_val(U::internSymbol(u"Blueprint-2")))});
  // Names handed out but not stored yet count as taken as well: 1 and 3 are in the table and 2 is
  // in the array, which leaves 4.
  U_val named = f.script()->columns().newBlueprintWithUniqueName(assigned.getArrayZ(), 0);
  CHECK(nameOf(named.getMapZ()->valAtKey(S::blueprint.get()).getSymbolZ()) == "Blueprint-4");
}

TEST_CASE("An addressing blueprint from the form's answers", "[session][blueprints]") {
  BlueprintShow f;
  // The answers are a list of key and value pairs, and the number arrives as text, as in the last
  // pair.
  U_val answers = U::read(
      u"[[addressingDefaultSortBy1 position] [addressingDefaultPinConstraint1 position]"
      u" [addressingDefaultMaxEmatchesPerPin \"2\"]]");
  U_val b = f.script()->columns().newBlueprintFromPhrase(answers.getArrayZ(), u"addr");
  REQUIRE(b.isMap());
  // An addressing blueprint has a type of one word, not one composed of a table and a subtype.
  CHECK(at(b, S::type.get()) == U_val(S::addressing.get()));
  CHECK(at(b, S::blueprint.get()) == U_val(U::internSymbol(u"addr")));
  CHECK(contains(at(b, S::sort.get()).getWcsPermissive(), u"position"));
  // The limit of 2 from the answers becomes part of the pin clause and gets no key of its own
  // checked here.
  CHECK(contains(at(b, S::pinIncrementsOnChangeOf.get()).getWcsPermissive(), u"2"));
  CHECK(at(b, S::consolidation.get()).isUndefined());
}
