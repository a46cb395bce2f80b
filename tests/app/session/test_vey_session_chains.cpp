// Chains and groups of the script's events on a show of real sessions:
// combining and breaking chains, grouping one level below the edit group,
// dissolving, entering and renaming groups, and the answers about the
// selection and the consolidation in force.
#include <catch.hpp>

#include <string>

#include "app/show/vey_table_templates.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindScript;

namespace {

// Shortens access to the script's session. Chain and group commands take an event's sid, so sid()
// translates a stored row index; editGroup() sets the edit group through the table phrase, for
// example "// editgroup( a )".
struct ChainShow : RealShow {
  Vey_editSession* script() { return session(KindScript); }
  int32_t sid(uint32_t i) { return storedRowSid(store(KindScript), i); }
  void editGroup(const char16_t* phrase) { script()->tableEditor().setTablePhrase(phrase, false); }
};

}  // namespace

TEST_CASE("Combining the selected events into one chain", "[session][chains]") {
  ChainShow f;
  f.add(KindScript,
        u"[{[actionTime 0] [chainRef 2]} {[actionTime 1] [chainRef 5]} {[actionTime 2] [chainRef 3]}"
        u" {[actionTime 3] [chainRef 3]} {[actionTime 4]}]");
  // Counted after the rows are added, so that a later difference comes from the command alone.
  const int steps = f.undoSteps();
  SECTION("rows of two chains take the smallest number no row uses") {
    f.select(KindScript, {0, 1});
    // Chains 2, 5 and 3 are taken, so the smallest free number is 1. The merged chain gets a new
    // number and does not inherit 2 or 5, and one undo brings both old numbers back.
    REQUIRE(f.script()->chains().combineAsChain() == Ok);
    CHECK(f.column(KindScript, "chainRef") == "1 1 3 3 undefined");
    CHECK(f.undoSteps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(f.column(KindScript, "chainRef") == "2 5 3 3 undefined");
  }
  SECTION("rows of one chain stay as they are") {
    f.select(KindScript, {2, 3});
    // Both rows already share chain 3. The command succeeds without writing anything, so no empty
    // undo step is left behind.
    REQUIRE(f.script()->chains().combineAsChain() == Ok);
    CHECK(f.column(KindScript, "chainRef") == "2 5 3 3 undefined");
    CHECK(f.undoSteps() == steps);
  }
  SECTION("rows partly without a chain all take the new number") {
    // The added row takes number 1, leaving 1, 2, 3 and 5 in use, so the new chain becomes 4. Row
    // 3 was not selected and keeps chain 3 although its partner, row 2, leaves it.
    f.add(KindScript, u"[{[actionTime 5] [chainRef 1]}]");
    f.select(KindScript, {2, 4});
    REQUIRE(f.script()->chains().combineAsChain() == Ok);
    CHECK(f.column(KindScript, "chainRef") == "2 5 4 3 4 1");
  }
  SECTION("nothing selected") {
    CHECK(f.script()->chains().combineAsChain() == 1);
    CHECK(f.undoSteps() == steps);
  }
}

TEST_CASE("Breaking the selected chains apart", "[session][chains]") {
  ChainShow f;
  f.add(KindScript,
        u"[{[actionTime 0] [chainRef 2] [externalDelay 100] [chainDeviceVdl \"x\"]} {[actionTime 1] [chainRef 2]}"
        u" {[actionTime 2]}]");
  const int steps = f.undoSteps();
  SECTION("the chained rows lose the chain and its properties") {
    // Only the selected rows are changed: row 1 stays in chain 2 even though row 0 was its only
    // partner. Row 2 has no chain and does not get in the way.
    f.select(KindScript, {0, 2});
    REQUIRE(f.script()->chains().breakApartChain() == Ok);
    CHECK(f.column(KindScript, "chainRef") == "undefined 2 undefined");
    // These properties describe an event as part of a chain, so they must go together with the
    // chain number.
    for (uint32_t i : {0u, 2u}) {
      CHECK(storedRow(f.store(KindScript), i)->valAtKey(S::externalDelay.get()).isUndefined());
      CHECK(storedRow(f.store(KindScript), i)->valAtKey(S::chainDeviceVdl.get()).isUndefined());
    }
    CHECK(f.undoSteps() == steps + 1);
  }
  SECTION("a selection without chained rows changes nothing and succeeds") {
    f.select(KindScript, {2});
    // A selection with nothing to break is a success, whereas an empty selection answers 1;
    // neither adds an undo step here.
    CHECK(f.script()->chains().breakApartChain() == Ok);
    CHECK(f.undoSteps() == steps);
  }
  SECTION("nothing selected") { CHECK(f.script()->chains().breakApartChain() == 1); }
}

TEST_CASE("The path a group adds at the edit level", "[session][groups]") {
  struct Case {
    const char16_t *path, *editGroup, *expected;
  };
  // The new name goes right after the edit group when the path starts with it: [a b c] under [a b]
  // becomes [a b g c]. A path outside the edit group, such as [x y] under [a], takes the name at
  // its front, and a missing path becomes just [g].
  const Case cases[] = {
      {u"[a]", nullptr, u"[g a]"},          {nullptr, nullptr, u"[g]"},     {u"[a b]", u"[a]", u"[a g b]"},
      {u"[a b c]", u"[a b]", u"[a b g c]"}, {u"[x y]", u"[a]", u"[g x y]"}, {nullptr, u"[a]", u"[g]"},
  };
  for (const Case& c : cases) {
    // A null in the table becomes an undefined value and is then passed on as a null array. The
    // two locals also hold the arrays for the length of the call.
    U_val path = c.path ? U::read(c.path) : U_val(), group = c.editGroup ? U::read(c.editGroup) : U_val();
    U_array* out = nullptr;
    REQUIRE(Vey_sessionChains::newGroupPathWithGroup(&out, path.isArray() ? path.getArrayZ() : nullptr,
                                                     group.isArray() ? group.getArrayZ() : nullptr,
                                                     U::internSymbol(u"g")) == Ok);
    U_val result(false, out);
    CHECK(U_val::equalDeep(result, U::read(c.expected)));
  }
  U_array* out = nullptr;
  // A missing name and a name with a space are both refused with 1, and out is left untouched.
  CHECK(Vey_sessionChains::newGroupPathWithGroup(&out, nullptr, nullptr, nullptr) == 1);
  CHECK(Vey_sessionChains::newGroupPathWithGroup(&out, nullptr, nullptr, U::internSymbol(u"a b")) == 1);
  CHECK(out == nullptr);
}

TEST_CASE("Combining the selected events into a group", "[session][groups]") {
  ChainShow f;
  SECTION("without an edit group") {
    f.add(KindScript, u"[{[actionTime 0] [group [a]]} {[actionTime 1]} {[actionTime 2] [group [b]]}]");
    f.select(KindScript, {0, 1});
    const int steps = f.undoSteps();
    REQUIRE(f.script()->chains().combineAsGroup(U::internSymbol(u"g")) == Ok);
    // With no edit group the name is put in front: [a] becomes [g a] and the ungrouped event gets
    // [g]. The unselected [b] is left alone.
    CHECK(f.column(KindScript, "group") == "[g a] [g] [b]");
    CHECK(f.undoSteps() == steps + 1);
  }
  SECTION("under the edit group [a]") {
    f.add(KindScript, u"[{[actionTime 0] [group [a b]]} {[actionTime 1] [group [a]]}]");
    // The edit group has to be in force before combining, because it decides the level: [a b]
    // becomes [a g b], where without it the result would be [g a b].
    f.editGroup(u"// editgroup( a )");
    f.select(KindScript, {0, 1});
    REQUIRE(f.script()->chains().combineAsGroup(U::internSymbol(u"g")) == Ok);
    CHECK(f.column(KindScript, "group") == "[a g b] [a g]");
  }
  SECTION("the command's name rule") {
    f.add(KindScript, u"[{[actionTime 0]}]");
    f.select(KindScript, {0});
    const int steps = f.undoSteps();
    // Empty, blank, with an inner space, a parenthesis or a quote: each is refused before anything
    // is written, as the unchanged undo count below confirms.
    for (const char16_t* bad : {u"", u"   ", u"two words", u"a(b", u"q\"uote"})
      CHECK(f.script()->chains().combineAsGroupNamed(U_val::newText(bad)) == 1);
    // A number is not accepted as a name, and neither is a missing symbol.
    CHECK(f.script()->chains().combineAsGroupNamed(U_val(3)) == 1);
    CHECK(f.script()->chains().combineAsGroup(nullptr) == 1);
    CHECK(f.undoSteps() == steps);
    // Outer blanks are trimmed and capitals lowered, so "  Finale " is stored as finale. Only
    // blanks inside a name make it invalid.
    REQUIRE(f.script()->chains().combineAsGroupNamed(U_val::newText(u"  Finale ")) == Ok);
    CHECK(f.column(KindScript, "group") == "[finale]");
  }
}

TEST_CASE("Breaking a group apart one level below the edit group", "[session][groups]") {
  ChainShow f;
  SECTION("under the edit group [a]") {
    f.add(KindScript,
          u"[{[actionTime 0] [group [a g b]]} {[actionTime 1] [group [a g]]} {[actionTime 2] [group [a]]}"
          u" {[actionTime 3] [group [a h]]}]");
    f.editGroup(u"// editgroup( a )");
    f.select(KindScript, {0, 1, 2});
    // With -1 in place of a sid the selection tells which group to break. The level g just below
    // [a] is taken out, so [a g b] becomes [a b] and [a g] becomes [a]; the selected [a] has no
    // such level and stays.
    REQUIRE(f.script()->chains().breakApartGroup(-1) == Ok);
    CHECK(f.column(KindScript, "group") == "[a b] [a] [a] [a h]");
  }
  SECTION("at top level a one-level path goes") {
    f.add(KindScript, u"[{[actionTime 0] [group [g]]} {[actionTime 1] [group [g h]]} {[actionTime 2]}]");
    const int steps = f.undoSteps();
    // Nothing is selected, so the sid alone names the group g. Row 1 belongs to g too and changes
    // from [g h] to [h], although only row 0 was named. A path that loses its last level becomes
    // undefined, not an empty array.
    REQUIRE(f.script()->chains().breakApartGroup(f.sid(0)) == Ok);
    CHECK(f.column(KindScript, "group") == "undefined [h] undefined");
    CHECK(f.undoSteps() == steps + 1);
  }
  SECTION("an event in no group has no group to break") {
    f.add(KindScript, u"[{[actionTime 0]}]");
    CHECK(f.script()->chains().breakApartGroup(f.sid(0)) == 1);
  }
}

TEST_CASE("Entering the group of an event", "[session][groups]") {
  ChainShow f;
  f.add(KindScript, u"[{[actionTime 0] [group [a b]]} {[actionTime 1]}]");
  // Each call goes down a single level along the event's path [a b]: first to [a], then with the
  // same sid to [a b]. The group is also written into the table phrase, which is where the filter
  // finds it.
  REQUIRE(f.script()->chains().editGroup(f.sid(0)) == Ok);
  U_array* group = nullptr;
  REQUIRE(f.script()->table()->filterEditGroup(&group) == Ok);
  CHECK(U_val::equalDeep(U_val(group), U::read(u"[a]")));
  CHECK(std::u16string(f.script()->tableEditor().tablePhraseText()).find(u"editgroup") != std::u16string::npos);
  CHECK(f.app.log.count("app playUiSound expand") == 1);
  REQUIRE(f.script()->chains().editGroup(f.sid(0)) == Ok);
  REQUIRE(f.script()->table()->filterEditGroup(&group) == Ok);
  CHECK(U_val::equalDeep(U_val(group), U::read(u"[a b]")));
  SECTION("an event without a group below the edit level") {
    // Three refusals: the path [a b] has no level left below the edit group, the second event has
    // no group, and the last sid belongs to no event.
    CHECK(f.script()->chains().editGroup(f.sid(0)) == 1);
    CHECK(f.script()->chains().editGroup(f.sid(1)) == 1);
    CHECK(f.script()->chains().editGroup(9999) == 1);
  }
}

TEST_CASE("Leaving the innermost edit group", "[session][groups]") {
  ChainShow f;
  f.add(KindScript, u"[{[actionTime 0] [group [a b]]} {[actionTime 1]}]");
  f.editGroup(u"// editgroup( a b )");
  U_array* group = nullptr;
  REQUIRE(f.script()->table()->filterEditGroup(&group) == Ok);
  REQUIRE(U_val::equalDeep(U_val(group), U::read(u"[a b]")));
  // Drops earlier entries so that the collapse sounds counted below come from leaving groups only.
  f.app.log.clear();
  REQUIRE(f.script()->viewEdits().popEditGroup() == Ok);
  REQUIRE(f.script()->table()->filterEditGroup(&group) == Ok);
  CHECK(U_val::equalDeep(U_val(group), U::read(u"[a]")));
  CHECK(f.app.log.count("app playUiSound collapse") == 1);
  // The last level out leaves the phrase without an edit group.
  REQUIRE(f.script()->viewEdits().popEditGroup() == Ok);
  CHECK(std::u16string(f.script()->tableEditor().tablePhraseText()).find(u"editgroup") == std::u16string::npos);
  // No edit group may show up as a failed lookup, a null array or an empty one, and each form is
  // accepted.
  CHECK((f.script()->table()->filterEditGroup(&group) != Ok || !group || group->length() == 0));
  // At the top level there is nothing to leave, and no sound.
  CHECK(f.script()->viewEdits().popEditGroup() == 1);
  // The count runs on from the two successful steps, so a total of 2 means the refused third step
  // made no sound.
  CHECK(f.app.log.count("app playUiSound collapse") == 2);
}

TEST_CASE("Renaming a group under the edit group", "[session][groups]") {
  ChainShow f;
  f.add(KindScript,
        u"[{[actionTime 0] [group [a b]]} {[actionTime 1] [group [a b c]]} {[actionTime 2] [group [a]]}"
        u" {[actionTime 3] [group [a d]]}]");
  f.editGroup(u"// editgroup( a )");
  const int steps = f.undoSteps();
  // The sid picks the group: under [a], the first event's next level is b. Other events in [a b]
  // follow, so [a b c] becomes [a n c] with its deeper level kept, while [a d] is a sibling and
  // stays.
  REQUIRE(f.script()->chains().renameGroup(f.sid(0), u"n") == Ok);
  CHECK(f.column(KindScript, "group") == "[a n] [a n c] [a] [a d]");
  CHECK(f.undoSteps() == steps + 1);
  // Refused in turn: a name with a space, an empty name, an event sitting directly in the edit
  // group with no level below it to rename, and a session that is not the script's. None of them
  // adds an undo step.
  CHECK(f.script()->chains().renameGroup(f.sid(0), u"two words") == 1);
  CHECK(f.script()->chains().renameGroup(f.sid(0), u"") == 1);
  CHECK(f.script()->chains().renameGroup(f.sid(2), u"m") == 1);
  CHECK(f.session(Vey_tables::KindPositions)->chains().renameGroup(f.sid(0), u"m") == 1);
  CHECK(f.undoSteps() == steps + 1);
}

TEST_CASE("The effective group and the edit group properties", "[session][groups]") {
  ChainShow f;
  f.add(KindScript, u"[{[actionTime 0] [group [a b]]} {[actionTime 1]}]");
  U_symbol* group = nullptr;
  // The effective group is the first level below the edit group. With no edit group that is a, not
  // the innermost b.
  REQUIRE(f.script()->chains().nonNullEffectiveGroupSignature(&group, f.sid(0)) == Ok);
  CHECK(group == U::internSymbol(u"a"));
  // An event without a group is a valid answer: Ok with a null symbol. The variable still held a
  // from the call before, so the null shows that it was overwritten. An unknown sid answers 1
  // instead.
  REQUIRE(f.script()->chains().nonNullEffectiveGroupSignature(&group, f.sid(1)) == Ok);
  CHECK(group == nullptr);
  CHECK(f.script()->chains().nonNullEffectiveGroupSignature(&group, 9999) == 1);
  CHECK(U_val::equalDeep(f.script()->chains().newEditGroupProperties(true), U::read(u"{}")));
  f.editGroup(u"// editgroup( a b )");
  // With true the map carries the full edit group path, ready for an event's group property. With
  // false it stays empty even though the edit group is in force.
  CHECK(U_val::equalDeep(f.script()->chains().newEditGroupProperties(true), U::read(u"{[group [a b]]}")));
  CHECK(U_val::equalDeep(f.script()->chains().newEditGroupProperties(false), U::read(u"{}")));
}

TEST_CASE("The metrics of the selected events", "[session][chains]") {
  ChainShow f;
  f.add(KindScript,
        u"[{[actionTime 0] [chainRef 4]} {[actionTime 1] [chainRef 4]} {[actionTime 2] [chainRef 4]}"
        u" {[actionTime 3]} {[actionTime 4] [chainRef 7]}]");
  f.select(KindScript, {0, 1, 2, 3, 4});
  U_val m = f.script()->chains().eventSelectionMetrics();
  REQUIRE(m.isMap());
  CHECK(m.getMapZ()->valAtKey(S::numEvents.get()) == U_val(5));
  // Distinct chains are counted, not chained events: 4 appears three times and 7 once, which makes
  // 2. The event without a chain counts only towards numEvents.
  CHECK(m.getMapZ()->valAtKey(S::numChainRefs.get()) == U_val(2));
  CHECK(m.getMapZ()->valAtKey(S::numChainRefsWithFactoryChainPartNumbers.get()) == U_val(0));

  // A part whose effect text names a chain marks its chains as factory
  // chains; a blank effect text falls back on the description.
  f.add(Vey_tables::KindParts,
        u"[{[partNumber p1] [vdl \"50mm chain of 10\"]} {[partNumber p2] [vdl \" \"] [description \"flight\"]}"
        u" {[partNumber p3] [vdl \"50mm red peony\"] [description \"chain\"]}]");
  // Chain 8 counts once although two of its events use p1, and chain 9 counts through the
  // description of p2. Chain 10 does not, because the effect text of p3 is not blank and its
  // description is ignored. The last event uses p1 but has no chain. That gives three chains, two
  // of them factory chains.
  f.add(KindScript,
        u"[{[actionTime 5] [chainRef 8] [partNumber p1]} {[actionTime 6] [chainRef 8] [partNumber p1]}"
        u" {[actionTime 7] [chainRef 9] [partNumber p2]} {[actionTime 8] [chainRef 10] [partNumber p3]}"
        u" {[actionTime 9] [partNumber p1]}]");
  // The second batch follows the five earlier rows, so its indexes start at 5.
  f.select(KindScript, {5, 6, 7, 8, 9});
  m = f.script()->chains().eventSelectionMetrics();
  CHECK(m.getMapZ()->valAtKey(S::numEvents.get()) == U_val(5));
  CHECK(m.getMapZ()->valAtKey(S::numChainRefs.get()) == U_val(3));
  CHECK(m.getMapZ()->valAtKey(S::numChainRefsWithFactoryChainPartNumbers.get()) == U_val(2));
}

TEST_CASE("The consolidation in force and its normal forms", "[session][chains]") {
  ChainShow f;
  Vey_editSession* s = f.script();
  // The consolidation sits at index 0 of this array. Writing it there directly lets the loop try
  // stored forms without going through a command.
  U_array* slot = s->tableFormatSlot();
  REQUIRE(slot);
  struct Case {
    const char16_t* value;
    bool chains;
    const char16_t* normal;  // null: undefined
  };
  // In the array form the first flag is for groups and the second for chains, so [true false]
  // means groups. A third element, a list of columns, does not alter the normal form, and two
  // false flags normalise to undefined.
  const Case cases[] = {
      {u"chains", true, u"chains"},
      {u"groups", false, u"groups"},
      {u"groups_and_chains", true, u"groups_and_chains"},
      {u"[true false]", false, u"groups"},
      {u"[false true]", true, u"chains"},
      {u"[true true [position]]", true, u"groups_and_chains"},
      {u"[false false]", false, nullptr},
  };
  for (const Case& c : cases) {
    slot->setAtIndex(0, U::read(c.value));
    INFO(stringified(U::read(c.value)));
    CHECK(s->columns().consolidatesChains() == c.chains);
    U_val normal;
    Vey_sessionColumns::consolidationSymbolFromFlags(&normal, s->consolidation());
    CHECK(U_val::equalDeep(normal, c.normal ? U::read(c.normal) : U_val()));
  }
  U_val other;
  // A map is neither a symbol nor a pair of flags and comes through still a map. The validity
  // check below is stricter and turns the same map into undefined.
  Vey_sessionColumns::consolidationSymbolFromFlags(&other, U::read(u"{[a 1]}"));
  CHECK(other.isMap());
  // Besides the map these are an unknown symbol, numbers in place of flags, a single flag, a third
  // element that is no list, and a list holding a number.
  for (const char16_t* bad : {u"{[a 1]}", u"banana", u"[1 0]", u"[true]", u"[true false 3]", u"[true false [1]]"}) {
    INFO(stringified(U::read(bad)));
    CHECK(Vey_sessionColumns::validConsolidation(U::read(bad)).isUndefined());
  }
  // A valid value is returned in the form it was given: [true false] is not rewritten to groups
  // here, as that is left to consolidationSymbolFromFlags.
  for (const char16_t* good : {u"groups", u"[true false]", u"[true false [position]]"})
    CHECK(U_val::equalDeep(Vey_sessionColumns::validConsolidation(U::read(good)), U::read(good)));
}
