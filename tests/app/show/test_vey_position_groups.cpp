// Position groups: the built-in self-tests, the group commands on the
// positions table (texts, undo steps, tags), the automatic group of added
// effects, the names list and the group information the script tables
// consolidate with.
#include <catch.hpp>

#include <string>

#include "k/text/k_ranges.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_tables::KindPositions;

// The group commands answer with a symbol when they refuse and with a text when they succeed.
// Reading both here lets the checks compare either with a plain string.
std::string text(const U_val& v) {
  if (v.isSymbol()) return nameOf(v.getSymbolZ());
  return v.stringOrArrayStringBuffer() ? u8(v.stringOrArrayStringBuffer()) : std::string("?");
}

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Positions A, B, C (C tagged @grp with B), A and B selected.
void threePositions(ShowFixture& f) {
  // Only rows are added here; a test that needs a selection makes it with selectPositions. A has
  // no tags key, B has the group as its only tag, and C has another tag after it, which covers the
  // three ways a tag list can change.
  REQUIRE(f.addRows(KindPositions,
                    u"[{[position A]} {[position B] [tags [#<\"@grp\">]]} {[position C] [tags [#<\"@grp\"> t]]}]") ==
          Ok);
}

}  // namespace

TEST_CASE("position group self-tests pass", "[show][groups]") {
  // The self-tests answer 0 when they pass.
  CHECK(Vey_show::testNewPositionGroupName() == 0);
  CHECK(Vey_show::testPositionGroupExists() == 0);
}

TEST_CASE("new group names", "[show][groups]") {
  struct Case {
    const char16_t* rows;
    std::initializer_list<const char16_t*> taken;
    const char* expected;
  };
  // A name is @, the number of rows, x, and the first and last position name in sorted order. For
  // pos02 and pos-01 that is @2x-pos-01-02, the shared "pos" written once; with that name and its
  // "a" form taken, "b" is next. In the third case zoo still counts towards the 3 but is not used
  // as an end of the range.
  const Case cases[] = {
      {u"[]", {u"@pos-01-02"}, "@0x"},
      {u"[{[position pos02]} {[position #<\"pos-01\">]}]", {u"@2x-pos-01-02", u"@2x-pos-01-02a"}, "@2x-pos-01-02b"},
      {u"[{[position #<\"pos-02\">]} {[position #<\"foo-01\">]} {[position zoo]}]", {}, "@3x-foo-01-pos-02"},
      {u"[{[position #<\"Left Rack\">]}]", {}, "@1x-leftrack"},
      // After z the suffix counts: z0, z1 ...
      {u"[]",
       {u"@0x",  u"@0xa", u"@0xb", u"@0xc", u"@0xd", u"@0xe", u"@0xf", u"@0xg", u"@0xh", u"@0xi",
        u"@0xj", u"@0xk", u"@0xl", u"@0xm", u"@0xn", u"@0xo", u"@0xp", u"@0xq", u"@0xr", u"@0xs",
        u"@0xt", u"@0xu", u"@0xv", u"@0xw", u"@0xx", u"@0xy", u"@0xz", u"@0xz0"},
       "@0xz1"},
  };
  for (const Case& c : cases) {
    U_val groups = U_val::newMap();
    // Only the presence of the key marks a name as taken, so an empty member list is enough.
    for (const char16_t* name : c.taken) groups.getMapZ()->setAtKey(sym(name), U_val::newArray());
    U_val rows = U::read(c.rows);
    CHECK(text(Vey_show::newPositionGroupName(rows.getArrayZ(), groups.getMapZ())) == c.expected);
  }
}

TEST_CASE("a name too long to normalise loops on past @error", "[show][groups]") {
  // Each position name has 1 + 149 = 150 characters. A range naming both would need more than 300,
  // far over the 199 that a group name may have.
  std::u16string longName(149, u'q');  // names of 150 characters
  std::u16string rows = u"[{[position #<\"a" + longName + u"\">]} {[position #<\"b" + longName + u"\">]}]";
  U_val parsed = U::read(rows.c_str());
  U_val groups = U_val::newMap();
  CHECK(text(Vey_show::newPositionGroupName(parsed.getArrayZ(), groups.getMapZ())) == "@error");
  // The fallback name takes part in the search for a free name like any other: once @error is
  // taken the next is @errora, then @errorb.
  groups.getMapZ()->setAtKey(sym(u"@error"), U_val::newArray());
  CHECK(text(Vey_show::newPositionGroupName(parsed.getArrayZ(), groups.getMapZ())) == "@errora");
  groups.getMapZ()->setAtKey(sym(u"@errora"), U_val::newArray());
  CHECK(text(Vey_show::newPositionGroupName(parsed.getArrayZ(), groups.getMapZ())) == "@errorb");
}

TEST_CASE("group name normalisation", "[show][groups]") {
  // An expected text of nullptr means that only the status is checked.
  struct Case {
    std::u16string input;
    int status;
    const char* expected;
  };
  // 198 letters and "@" fit; 199 letters need the "@" and do not.
  std::u16string fits(198, u'a');
  // With the added "@" this makes 200 characters, and one more is needed for the terminator.
  std::u16string tooLong(199, u'a');
  // A surrogate pair at the cut is dropped whole, never halved.
  std::u16string pairFits = u"@" + std::u16string(196, u'b') + u"\U0001F386";
  // 1 + 197 + 2 = 200 units, one more than fits, so the cut falls between the two halves of the
  // pair. With 196 letters the sum is 199 and the pair stays.
  std::u16string pairAtCut = u"@" + std::u16string(197, u'b') + u"\U0001F386";
  // The name is put in lower case, also outside ASCII, and spaces and the listed punctuation are
  // dropped. An "@" already there is not doubled. If nothing is left, as with " ,. ", the status
  // is 1.
  const Case cases[] = {
      {u"Front Row", 0, "@frontrow"},
      {u"@Already", 0, "@already"},
      {u"a \"b\\c(d)e<f>g#h[i]j,k.l'm`n{o}p|q", 0, "@abcdefghijklmnopq"},
      {u"ÄBC", 0, "@äbc"},
      {u" ,. ", 1, ""},
      {u"", 1, ""},
      {fits, 0, nullptr},
      {tooLong, 1, ""},
  };
  for (const Case& c : cases) {
    char16_t out[Vey_show::kGroupNameCapacity] = {};
    INFO(u8(c.input));
    REQUIRE(Vey_show::positionGroupNameText(out, Vey_show::kGroupNameCapacity, c.input.c_str()) == c.status);
    // A failure is judged by its status alone; the text is compared only after a success.
    if (c.status == 0 && c.expected) CHECK(u8(out) == c.expected);
  }
  char16_t out[Vey_show::kGroupNameCapacity] = {};
  REQUIRE(Vey_show::positionGroupNameText(out, Vey_show::kGroupNameCapacity, pairFits.c_str()) == 0);
  CHECK(std::u16string(out) == pairFits);
  REQUIRE(Vey_show::positionGroupNameText(out, Vey_show::kGroupNameCapacity, pairAtCut.c_str()) == 0);
  // Status 0 here: a text that brings its own "@" and is too long is cut, not refused. The
  // comparison is made in UTF-16 units so that half a pair left at the end would be noticed.
  CHECK(std::u16string(out) == u"@" + std::u16string(197, u'b'));
  // A too small caller buffer fails.
  char16_t small[4];
  // "@front" needs 7 units with its terminator, so a buffer of 4 is refused and the name is not
  // shortened to fit.
  CHECK(Vey_show::positionGroupNameText(small, 4, u"Front") == 1);
}

TEST_CASE("creating a group from the selection", "[show][groups]") {
  ShowFixture f;
  threePositions(f);
  f.selectPositions({u"A", u"B"});
  // The count is taken after the setup because adding rows may make undo steps of its own.
  int steps = f.store(KindPositions)->numUndoSteps();
  f.app.log.clear();
  U_val created = f.show->createPositionGroup(u"Front Row");
  CHECK(text(created) == "||Success!\nPosition group '{{@frontrow}}' created with {{2}} positions.");
  // Tagging two rows makes one step, so a single undo takes the whole group back.
  CHECK(f.store(KindPositions)->numUndoSteps() == steps + 1);
  // A gets a tags key, and B keeps @grp with the new tag after it. C was not selected and stays as
  // it was.
  CHECK(f.rowsText(KindPositions) ==
        "[{[position A] [tags [#<\"@frontrow\">]]} {[position B] [tags [#<\"@grp\"> #<\"@frontrow\">]]} {[position C] "
        "[tags [#<\"@grp\"> t]]}]");
  // The menus are invalidated last, when the rows already carry the new group.
  CHECK(f.app.log.lines.back() == "app invalidateMenus");
  CHECK(f.app.log.count("scope+ positions") == 1);

  // Refused: a taken name, a name of nothing, no name, no selection.
  steps = f.store(KindPositions)->numUndoSteps();
  // The name is taken only in its normalised form, @frontrow, so the check for an existing group
  // has to come after normalising.
  CHECK(text(f.show->createPositionGroup(u"@FrontRow")) == "error");
  CHECK(text(f.show->createPositionGroup(u" .,")) == "error");
  CHECK(text(f.show->createPositionGroup(nullptr)) == "error");
  f.selectPositions({});
  // The name "other" is free and valid, so the empty selection is the only reason for the refusal.
  CHECK(text(f.show->createPositionGroup(u"other")) == "error");
  // None of the four refusals may leave an undo step behind.
  CHECK(f.store(KindPositions)->numUndoSteps() == steps);
}

TEST_CASE("deleting, renaming and updating groups", "[show][groups]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  threePositions(f);
  // Catch runs the test from the top for each section, so each one starts from fresh rows and its
  // own step count.
  int steps = f.store(KindPositions)->numUndoSteps();

  SECTION("delete: the only tag takes the key with it") {
    CHECK(text(f.show->deletePositionGroup(sym(u"@grp"))) == "||Success!\nPosition group '{{@grp}}' deleted.");
    // B loses its tags key along with its only tag; C keeps the key because t remains.
    CHECK(f.rowsText(KindPositions) == "[{[position A]} {[position B]} {[position C] [tags [t]]}]");
    CHECK(f.store(KindPositions)->numUndoSteps() == steps + 1);
    // A group no row carries still answers its text, and changes nothing.
    CHECK(text(f.show->deletePositionGroup(sym(u"@none"))) == "||Success!\nPosition group '{{@none}}' deleted.");
    CHECK(f.store(KindPositions)->numUndoSteps() == steps + 1);
  }
  SECTION("rename: normalised, element replaced in place") {
    CHECK(text(f.show->renamePositionGroup(sym(u"@grp"), u"Back Line")) ==
          "||Success!\nPosition group '{{@grp}}' renamed to '{{@backline}}'.");
    // The new tag stands where the old one was: in C it is still in front of t.
    CHECK(f.rowsText(KindPositions) ==
          "[{[position A]} {[position B] [tags [#<\"@backline\">]]} {[position C] [tags [#<\"@backline\"> t]]}]");
    CHECK(f.store(KindPositions)->numUndoSteps() == steps + 1);
    // "()" consists only of dropped characters, so no name is left and the group keeps the one it
    // has.
    CHECK(text(f.show->renamePositionGroup(sym(u"@backline"), u"()")) == "error");
    CHECK(text(f.show->renamePositionGroup(sym(u"@backline"), nullptr)) == "error");
    CHECK(f.store(KindPositions)->numUndoSteps() == steps + 1);
  }
  SECTION("update: the group becomes the selection") {
    f.selectPositions({u"A", u"B"});
    CHECK(text(f.show->updatePositionGroup(sym(u"@grp"))) == "||Success!\nPosition group '{{@grp}}' updated.");
    // A gains the tag, B has it already and does not get it twice, and C loses it because it is
    // not selected. Together this is one undo step.
    CHECK(f.rowsText(KindPositions) ==
          "[{[position A] [tags [#<\"@grp\">]]} {[position B] [tags [#<\"@grp\">]]} {[position C] [tags [t]]}]");
    CHECK(f.store(KindPositions)->numUndoSteps() == steps + 1);
    f.selectPositions({});
    // With no selection the update is refused; it does not empty the group.
    CHECK(text(f.show->updatePositionGroup(sym(u"@grp"))) == "error");
    CHECK(f.store(KindPositions)->numUndoSteps() == steps + 1);
  }
}

TEST_CASE("group names list and the group matching the selection", "[show][groups]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(f.addRows(KindPositions,
                    u"[{[position A] [tags [#<\"@b\"> #<\"@a\">]]} {[position B] [tags [#<\"@b\">]]} {[position C] "
                    u"[tags [#<\"@c\">]]}]") == Ok);
  f.selectPositions({u"A", u"B"});
  // Starting from a symbol that is no group shows whether the call really writes the result,
  // including the nullptr expected further down.
  U_symbol* matching = sym(u"unset");
  // The list is sorted by name: A carries @b before @a, yet @a comes first.
  CHECK(stringified(f.show->positionGroupNames(&matching)) == "[#<\"@a\"> #<\"@b\"> #<\"@c\">]");
  // A match needs exactly the same members. @b holds A and B, the selection; @a holds only A.
  CHECK(matching == sym(u"@b"));
  f.selectPositions({u"A"});
  f.show->positionGroupNames(&matching);
  // A is also in @b, but B is not selected, so only @a fits.
  CHECK(matching == sym(u"@a"));
  f.selectPositions({u"C", u"B"});
  f.show->positionGroupNames(&matching);
  // C and B come from different groups and no group holds just these two. The result is then set
  // to null, not left at its last value.
  CHECK(matching == nullptr);
  CHECK(f.show->positionGroupsMap().getMapZ()->valAtKey(sym(u"@b")).length() == 2);
}

TEST_CASE("automatic groups for effects added at several positions", "[show][groups]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  threePositions(f);
  U_array* all = f.store(KindPositions)->rows();

  SECTION("two new positions get a group") {
    f.selectPositions({u"A", u"B"});
    // These are the table's own row maps, so the tags written by the call show up in the store.
    U_val rows = U_val::newArray({U_val(all->mapAtIndexZ(0)), U_val(all->mapAtIndexZ(1))});
    CHECK(f.show->autoCreatePositionGroup(rows.getArrayZ()) == Ok);
    // Two rows from A to B give the name @2x-a-b. B is in @grp already, but with A it forms a new
    // set, so it gets a second tag.
    CHECK(f.rowsText(KindPositions) ==
          "[{[position A] [tags [#<\"@2x-a-b\">]]} {[position B] [tags [#<\"@grp\"> #<\"@2x-a-b\">]]} {[position C] "
          "[tags [#<\"@grp\"> t]]}]");
  }
  SECTION("none for one row, a manual setting, all rows selected, or an existing group") {
    f.selectPositions({u"A", u"B"});
    U_val one = U_val::newArray({U_val(all->mapAtIndexZ(0))});
    // Two positions are selected, but only one row is passed, and that decides.
    CHECK(f.show->autoCreatePositionGroup(one.getArrayZ()) == 1);

    REQUIRE(f.show->settings().setPerShowSetting(S::createPositionGroupsManually.get(), U_val(true)) == Ok);
    // The same two rows get a group in the section above, so the refusal here comes from the
    // setting alone.
    U_val two = U_val::newArray({U_val(all->mapAtIndexZ(0)), U_val(all->mapAtIndexZ(1))});
    CHECK(f.show->autoCreatePositionGroup(two.getArrayZ()) == 1);
    // The setting is switched back so that the refusals below have causes of their own.
    REQUIRE(f.show->settings().setPerShowSetting(S::createPositionGroupsManually.get(), U_val(false)) == Ok);

    f.selectPositions({u"A", u"B", u"C"});
    U_val three = U_val::newArray({U_val(all->mapAtIndexZ(0)), U_val(all->mapAtIndexZ(1)), U_val(all->mapAtIndexZ(2))});
    CHECK(f.show->autoCreatePositionGroup(three.getArrayZ()) == 1);

    f.selectPositions({u"B", u"C"});
    // B and C are exactly the members of @grp, so another group would only repeat it.
    U_val grouped = U_val::newArray({U_val(all->mapAtIndexZ(1)), U_val(all->mapAtIndexZ(2))});
    CHECK(f.show->autoCreatePositionGroup(grouped.getArrayZ()) == 1);
    // Checked once after all four refusals: none of them touched a tag.
    CHECK(f.rowsText(KindPositions) ==
          "[{[position A]} {[position B] [tags [#<\"@grp\">]]} {[position C] [tags [#<\"@grp\"> t]]}]");
  }
}

TEST_CASE("group information is rebuilt when the positions change", "[show][groups]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  threePositions(f);
  // The information is built by this call, so it has to come before the array is read.
  REQUIRE(f.show->refreshPositionGroupInfoIfNeeded() == Ok);
  U_array* info = f.show->positionGroupInfo();
  // Index 1 leads from a group name to a map of its members; index 0 leads from a hash of the
  // members to an array of such maps.
  U_map* byName = info->mapAtIndexZ(1);
  REQUIRE(byName->mapAtKey(sym(u"@grp")) != nullptr);
  CHECK(stringified(U_val(byName->mapAtKey(sym(u"@grp")))) == "{[B #<\"@grp\">] [C #<\"@grp\">]}");
  int32_t hash = 0;
  // C is hashed before B although the table lists B first. The hash does not depend on the order,
  // so a consolidated row finds its group however its positions are sorted.
  hash = K_string::addElementToOrderIndependentGroupHash(hash, sym(u"C"));
  hash = K_string::addElementToOrderIndependentGroupHash(hash, sym(u"B"));
  U_array* sets = info->mapAtIndexZ(0)->arrayAtKey(hash);
  REQUIRE(sets != nullptr);
  // Both lookups lead to the same map, so the members are held once.
  CHECK(sets->mapAtIndexZ(0) == byName->mapAtKey(sym(u"@grp")));
  // The script tables name these positions by their group.
  U_val rows = U::read(u"[{[position B]} {[position C]}]");
  // The range 0 to 2 covers both rows. B and C together are all of @grp, so the group's name can
  // stand for them.
  CHECK(nameOf(K_string::groupifyRowsOptionalSymbol(rows.getArrayZ(), 0, 2, U_val(S::position.get()),
                                                    info->mapAtIndexZ(0), byName)
                   .getSymbolZ()) == "@grp");

  // A new context marks it stale; a changed table rebuilds it in the same
  // shared array.
  REQUIRE(f.addRows(KindPositions, u"[{[position D] [tags [#<\"@grp\">]]}]") == Ok);
  REQUIRE(f.show->refreshPositionGroupInfoIfNeeded() == Ok);
  CHECK(f.show->positionGroupInfo() == info);
  // The map is fetched again through info, not through byName: only the outer array is known to be
  // the same after a rebuild. The members are now B, C and D.
  CHECK(info->mapAtIndexZ(1)->mapAtKey(sym(u"@grp"))->length() == 3);
}
