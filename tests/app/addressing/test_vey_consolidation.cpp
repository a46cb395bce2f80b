// Consolidation of rows: which rows are merged together and in what order, by
// group, by chain and by runs of equal columns, merged by the real column
// rules. Each row carries its id in a one-element members array and the rules
// concatenate members, so a merged row names the rows it stands for (a row
// merged twice, all of them).
#include <catch.hpp>

#include <string>

#include "app/addressing/vey_consolidation.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

U_symbol* members() { return U::internSymbol(u"members"); }

// The rows of the text, each given [id] under members.
U_val rowsOf(const char16_t* text) {
  U_val rows = U::read(text);
  for (uint32_t i = 0; i < rows.getArrayZ()->length(); ++i) {
    U_map* row = rows.getArrayZ()->mapAtIndexZ(i);
    row->setAtKey(members(), U_val::newArray({row->valAtKey(S::id.get())}));
  }
  return rows;
}

// The ids of the rows; a merged row (it holds only the rules' columns, so no
// id) as the ids it stands for.
std::string idsOf(const U_val& rows) {
  std::string out;
  for (uint32_t i = 0; i < rows.getArrayZ()->length(); ++i) {
    U_map* row = rows.getArrayZ()->mapAtIndexZ(i);
    U_val id = row->valAtKey(S::id.get());
    out += (i ? " " : "") + stringified(id.isDefined() ? id : row->valAtKey(members()));
  }
  return out;
}

U_val callConsolidate(const U_val& rows, const char16_t* mode, const char16_t* rules = u"{[members concatRows]}",
                      const char16_t* settings = u"{}", const char16_t* flags = u"{}") {
  U_val args = U_val::newArray({rows, U::read(mode), U::read(rules), U::read(flags), U::read(settings)});
  return consolidate(args.getArrayZ());
}

}  // namespace

TEST_CASE("consolidation by chains and groups", "[addressing][consolidation]") {
  SECTION("a chain merges in the place of its first row") {
    U_val rows = rowsOf(u"[{[id A]} {[id B] [chainRef 4]} {[id C] [chainRef 4]} {[id D] [chainRef 4]}]");
    REQUIRE(callConsolidate(rows, u"chains") == rows);
    CHECK(idsOf(rows) == "A [B C D]");
    // The merged row holds exactly the rules' columns.
    CHECK(stringified(rows.getArrayZ()->valAtIndex(1)) == "{[members [B C D]]}");
  }
  SECTION("members need not be neighbours; chain -1 is no chain") {
    U_val rows = rowsOf(
        u"[{[id A] [chainRef 1]} {[id B] [chainRef -1]} {[id C] [chainRef 2]} {[id D] [chainRef 1]}"
        u" {[id E] [chainRef -1]} {[id F] [chainRef 2]}]");
    callConsolidate(rows, u"chains");
    CHECK(idsOf(rows) == "[A D] B [C F] E");
  }
  SECTION("groups first, then chains: a merged group row is in no chain") {
    U_val rows = rowsOf(
        u"[{[id A] [group [g1 x]] [chainRef 3]} {[id B] [group [g1]] [chainRef 3]} {[id C] [chainRef 3]}"
        u" {[id D] [chainRef 3]} {[id E] [group \"g1\"]}]");
    callConsolidate(rows, u"groups_and_chains");
    CHECK(idsOf(rows) == "[A B] [C D] E");
  }
  SECTION("groups of one member leave the table as it was") {
    U_val rows = rowsOf(u"[{[id A] [group [g1]]} {[id B] [group [g2]]} {[id C]}]");
    const std::string before = stringified(rows);
    U_map* first = rows.getArrayZ()->mapAtIndexZ(0);
    callConsolidate(rows, u"groups");
    CHECK(stringified(rows) == before);
    CHECK(rows.getArrayZ()->mapAtIndexZ(0) == first);
  }
  SECTION("the rules count, sum and keep the first row's columns") {
    U_val rows = rowsOf(u"[{[id A] [chainRef 1] [n 2] [p x]} {[id B] [chainRef 1] [n 3] [p y]} {[id C] [n 9]}]");
    callConsolidate(rows, u"chains", u"{[members concatRows] [count countRows] [n sumRows] [p firstRow]}");
    CHECK(stringified(rows) == "[{[members [A B]] [count 2] [n 5] [p x]} {[id C] [n 9] [members [C]]}]");
  }
}

// What the merge is handed besides the rows: the display format code (the
// angle rules draw an empty cell as straight up, 90 degrees in format 4, 0
// otherwise), and the first row's module-type flag, which makes the address
// ranges read hexadecimal parts.
TEST_CASE("consolidation hands the rules the format and the module-type flag", "[addressing][consolidation]") {
  const char16_t* angleRules = u"{[angle angleGraphics]}";
  const char16_t* format4 = u"{[angleFormat {[settingValue angleFormatLeft0Up90Right180]}]}";
  SECTION("the display format") {
    U_val rows = rowsOf(u"[{[id A] [chainRef 1]} {[id B] [chainRef 1]}]");
    callConsolidate(rows, u"chains", angleRules, format4);
    CHECK(stringified(rows) == "[{[angle #[\"|| 90° 90°\"]]}]");
    U_val plain = rowsOf(u"[{[id A] [chainRef 1]} {[id B] [chainRef 1]}]");
    callConsolidate(plain, u"chains", angleRules);
    CHECK(stringified(plain) == "[{[angle #[\"|| 0° 0°\"]]}]");
  }
  SECTION("the module-type flag of the first row") {
    const char16_t* text = u"[{[id A] [chainRef 1] [moduleType m16] [pin \"9\"]} {[id B] [chainRef 1] [pin \"A\"]}]";
    U_val hex = rowsOf(text);
    callConsolidate(hex, u"chains", u"{[pin rangifyRowsStringy]}", u"{}", u"{[m16 true]}");
    U_val decimal = rowsOf(text);
    callConsolidate(decimal, u"chains", u"{[pin rangifyRowsStringy]}");
    // Read as hexadecimal parts 9 and A follow each other.
    CHECK(stringified(hex) == "[{[pin #[\"9..A\"]]}]");
    CHECK(stringified(decimal) == "[{[pin #[\"9 A\"]]}]");
  }
}

TEST_CASE("consolidation of runs of equal columns", "[addressing][consolidation]") {
  SECTION("only neighbours merge") {
    U_val rows = rowsOf(u"[{[id 1] [position P]} {[id 2] [position P]} {[id 3] [position Q]} {[id 4] [position P]}]");
    callConsolidate(rows, u"[false false [position]]");
    CHECK(idsOf(rows) == "[1 2] 3 4");
  }
  SECTION("numbers by value, texts by content, arrays element by element") {
    U_val rows = rowsOf(
        u"[{[id 1] [size 3] [name \"a\"] [angle [0 1.0]]} {[id 2] [size 3.0] [name \"a\"] [angle [0 1]]}"
        u" {[id 3] [size 3] [name \"a\"] [angle [0 1 2]]} {[id 4] [size 3] [name \"a\"] [angle [0 1 2]]}"
        u" {[id 5] [size 3] [name \"b\"] [angle [0 1 2]]}]");
    callConsolidate(rows, u"[false false [size name angle]]");
    CHECK(idsOf(rows) == "[1 2] [3 4] 5");
  }
  SECTION("arrays are compared one level deep only") {
    U_val rows = rowsOf(u"[{[id 1] [k [[1]]]} {[id 2] [k [[1]]]}]");
    callConsolidate(rows, u"[false false [k]]");
    CHECK(idsOf(rows) == "1 2");
  }
  SECTION("groups, then chains, then runs") {
    U_val rows = rowsOf(
        u"[{[id 1] [group [g]] [position P]} {[id 2] [group [g]]} {[id 3] [chainRef 5] [position Q]}"
        u" {[id 4] [chainRef 5]} {[id 5] [position Q]}]");
    callConsolidate(rows, u"[true true [position]]");
    // The merged rows hold only the rules' columns: without a position the
    // group's row and the chain's row agree and merge again.
    CHECK(idsOf(rows) == "[1 2 3 4] 5");
  }
}

TEST_CASE("consolidation refuses missing arguments and unknown modes", "[addressing][consolidation]") {
  U_val rows = rowsOf(u"[{[id A] [chainRef 1]} {[id B] [chainRef 1]}]");
  CHECK(callConsolidate(rows, u"byChains").isUndefined());
  CHECK(callConsolidate(rows, u"5").isUndefined());
  U_val noSettings = U_val::newArray({rows, U_val(S::chains.get()), U::read(u"{}"), U::read(u"{}")});
  CHECK(consolidate(noSettings.getArrayZ()).isUndefined());
  U_val noRules = U_val::newArray({rows, U_val(S::chains.get()), U_val(), U::read(u"{}"), U::read(u"{}")});
  CHECK(consolidate(noRules.getArrayZ()).isUndefined());
  CHECK(idsOf(rows) == "A B");

  U_val two = U_val::newArray({rows, U_val()});
  CHECK(undefinedConsolidation(two.getArrayZ()).isUndefined());
  U_val three = U_val::newArray({rows, U_val(), U_val()});
  CHECK(undefinedConsolidation(three.getArrayZ()) == U_val(S::error.get()));
}
