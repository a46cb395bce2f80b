// Consolidation of rows: which rows are merged together and in what order, by
// group, by chain and by runs of equal columns, and what the merge is handed.
// The merge itself belongs to the script built-ins; the recording merger
// here names the rows it was given.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/addressing/vey_consolidation.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

// Merges into {[k_originals [ids]]}; records each call's range, flag and format.
class RecordingMerger : public Vey_rowMerger {
 public:
  U_val newConsolidatedRow(U_array* rows, uint32_t start, uint32_t end, U_map* rules, bool hex, U_map* lookup1, U_map*,
                           int angleFormat) override {
    U_val ids = U_val::newArray();
    for (uint32_t i = start; i < end; ++i) ids.push(rows->mapAtIndexZ(i)->valAtKey(S::id.get()));
    calls.push_back(stringified(ids) + (hex ? " hex" : "") + " format " + std::to_string(angleFormat) +
                    (lookup1 ? " lookups" : "") + (rules ? "" : " no rules"));
    return U_val::newMap(S::k_originals.get(), ids);
  }
  std::vector<std::string> calls;
};

// The ids of the rows, merged rows as their id lists.
std::string idsOf(const U_val& rows) {
  std::string out;
  for (uint32_t i = 0; i < rows.getArrayZ()->length(); ++i) {
    U_map* row = rows.getArrayZ()->mapAtIndexZ(i);
    U_val merged = row->valAtKey(S::k_originals.get());
    out += (i ? " " : "") + stringified(merged.isDefined() ? merged : row->valAtKey(S::id.get()));
  }
  return out;
}

U_val callConsolidate(RecordingMerger* merger, const U_val& rows, const char16_t* mode,
                      const char16_t* settings = u"{}", const char16_t* flags = u"{}") {
  U_val args = U_val::newArray({rows, U::read(mode), U::read(u"{[id firstRow]}"), U::read(flags), U::read(settings)});
  return consolidate(args.getArrayZ(), merger);
}

}  // namespace

TEST_CASE("consolidation by chains and groups", "[addressing][consolidation]") {
  RecordingMerger merger;
  SECTION("a chain merges in the place of its first row") {
    U_val rows = U::read(u"[{[id A]} {[id B] [chainRef 4]} {[id C] [chainRef 4]} {[id D] [chainRef 4]}]");
    REQUIRE(callConsolidate(&merger, rows, u"chains") == rows);
    CHECK(idsOf(rows) == "A [B C D]");
    CHECK(merger.calls == std::vector<std::string>{"[B C D] format 3"});
  }
  SECTION("members need not be neighbours; chain -1 is no chain") {
    U_val rows = U::read(
        u"[{[id A] [chainRef 1]} {[id B] [chainRef -1]} {[id C] [chainRef 2]} {[id D] [chainRef 1]}"
        u" {[id E] [chainRef -1]} {[id F] [chainRef 2]}]");
    callConsolidate(&merger, rows, u"chains");
    CHECK(idsOf(rows) == "[A D] B [C F] E");
  }
  SECTION("groups first, then chains: a merged group row is in no chain") {
    U_val rows = U::read(
        u"[{[id A] [group [g1 x]] [chainRef 3]} {[id B] [group [g1]] [chainRef 3]} {[id C] [chainRef 3]}"
        u" {[id D] [chainRef 3]} {[id E] [group \"g1\"]}]");
    callConsolidate(&merger, rows, u"groups_and_chains");
    CHECK(idsOf(rows) == "[A B] [C D] E");
  }
  SECTION("groups of one member leave the table as it was") {
    U_val rows = U::read(u"[{[id A] [group [g1]]} {[id B] [group [g2]]} {[id C]}]");
    callConsolidate(&merger, rows, u"groups");
    CHECK(idsOf(rows) == "A B C");
    CHECK(merger.calls.empty());
  }
  SECTION("the merge is told the display format and the first row's module-type flag") {
    U_val rows = U::read(u"[{[id A] [chainRef 1] [moduleType m16]} {[id B] [chainRef 1]}]");
    U_val args = U_val::newArray({rows, U_val(S::chains.get()), U::read(u"{[id firstRow]}"), U::read(u"{[m16 true]}"),
                                  U::read(u"{[angleFormat {[settingValue angleFormatLeft0Up90Right180]}]}"),
                                  U::read(u"[{} {}]")});
    consolidate(args.getArrayZ(), &merger);
    CHECK(merger.calls == std::vector<std::string>{"[A B] hex format 4 lookups"});
  }
}

TEST_CASE("consolidation of runs of equal columns", "[addressing][consolidation]") {
  RecordingMerger merger;
  SECTION("only neighbours merge") {
    U_val rows = U::read(u"[{[id 1] [position P]} {[id 2] [position P]} {[id 3] [position Q]} {[id 4] [position P]}]");
    callConsolidate(&merger, rows, u"[false false [position]]");
    CHECK(idsOf(rows) == "[1 2] 3 4");
  }
  SECTION("numbers by value, texts by content, arrays element by element") {
    U_val rows = U::read(
        u"[{[id 1] [size 3] [name \"a\"] [angle [0 1.0]]} {[id 2] [size 3.0] [name \"a\"] [angle [0 1]]}"
        u" {[id 3] [size 3] [name \"a\"] [angle [0 1 2]]} {[id 4] [size 3] [name \"a\"] [angle [0 1 2]]}"
        u" {[id 5] [size 3] [name \"b\"] [angle [0 1 2]]}]");
    callConsolidate(&merger, rows, u"[false false [size name angle]]");
    CHECK(idsOf(rows) == "[1 2] [3 4] 5");
  }
  SECTION("arrays are compared one level deep only") {
    U_val rows = U::read(u"[{[id 1] [k [[1]]]} {[id 2] [k [[1]]]}]");
    callConsolidate(&merger, rows, u"[false false [k]]");
    CHECK(idsOf(rows) == "1 2");
  }
  SECTION("groups, then chains, then runs") {
    U_val rows = U::read(
        u"[{[id 1] [group [g]] [position P]} {[id 2] [group [g]]} {[id 3] [chainRef 5] [position Q]}"
        u" {[id 4] [chainRef 5]} {[id 5] [position Q]}]");
    callConsolidate(&merger, rows, u"[true true [position]]");
    // The merged rows hold only the rules' columns: without a position (or an
    // id) the two merged rows agree and merge again.
    CHECK(idsOf(rows) == "[undefined undefined] 5");
    CHECK(merger.calls.size() == 3);
  }
}

TEST_CASE("consolidation refuses missing arguments and unknown modes", "[addressing][consolidation]") {
  RecordingMerger merger;
  U_val rows = U::read(u"[{[id A] [chainRef 1]} {[id B] [chainRef 1]}]");
  CHECK(callConsolidate(&merger, rows, u"byChains").isUndefined());
  CHECK(callConsolidate(&merger, rows, u"5").isUndefined());
  U_val noSettings = U_val::newArray({rows, U_val(S::chains.get()), U::read(u"{}"), U::read(u"{}")});
  CHECK(consolidate(noSettings.getArrayZ(), &merger).isUndefined());
  CHECK(idsOf(rows) == "A B");
  CHECK(merger.calls.empty());

  U_val two = U_val::newArray({rows, U_val()});
  CHECK(undefinedConsolidation(two.getArrayZ()).isUndefined());
  U_val three = U_val::newArray({rows, U_val(), U_val()});
  CHECK(undefinedConsolidation(three.getArrayZ()) == U_val(S::error.get()));
}
