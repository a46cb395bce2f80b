// The group, lock and address commands as scripts call them: typed group
// names and what they refuse, renames and signatures, the lock settings
// with the selections they clear, and the clearing of every address in
// one undo step.
#include <catch.hpp>

#include <string>

#include "app/props/vey_group_commands.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"
#include "k/text/k_names.h"

using namespace editTest;
using Vey_tables::KindModels;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;
using Vey_tables::KindSongs;

namespace {

// Runs group, lock and address verbs as script text against the application, and reads back the
// events' groups and the undo step count to show what changed or stayed.
struct GroupFixture : appWindowsTest::AppFixture {
  GroupFixture() : AppFixture(true) { ev.definePlatformFunctions(); }
  // Builds the call from its parts: lockModels with "true" becomes [lockModels corvel_ true]. With
  // rest left out, the verb gets no further argument.
  U_val run(const char16_t* verb, const std::u16string& rest = u"") {
    U_val out;
    std::u16string text = std::u16string(u"[") + verb + u" corvel_ " + rest + u"]";
    ev.evaluateText(&out, text.c_str());
    return out;
  }
  // Leaves the show without rows of its own making, since the tests need different ones.
  void newShow() { REQUIRE(app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0); }
  // The group paths of the events, in store order.
  std::string groups() {
    // Events are separated by "|" and the levels of one path by spaces. An event without a group
    // adds nothing, so five ungrouped events read "||||".
    std::string out;
    U_array* rows = storeOf(app, KindScript)->rows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_array* path = rows->mapAtIndexZ(i)->arrayAtKey(S::n_group.get());
      std::string one;
      for (uint32_t j = 0; path && j < path->length(); ++j) one += (j ? " " : "") + u8(path->symbolAtIndexZ(j)->name_);
      out += (i ? "|" : "") + one;
    }
    return out;
  }
  int undoSteps() { return storeOf(app, KindScript)->numUndoSteps(); }
};

std::u16string number(int32_t n) {
  const std::string s = std::to_string(n);
  // Widening character by character is enough here, as the text holds only digits and perhaps a
  // minus sign.
  return std::u16string(s.begin(), s.end());
}

}  // namespace

TEST_CASE("Group commands: typed names", "[app][props][groups]") {
  GroupFixture f;
  // Without a show nothing is there to group.
  CHECK(isError(f.run(u"combineAsGroup", u"\"intro\"")));
  f.newShow();
  addShowRows(f.app);
  // The command groups the selected events, so only these two may change below.
  selectStoredRows(storeOf(f.app, KindScript), {0, 1});
  const int steps = f.undoSteps();
  // One character over the limit, with the quotes that make it text for the reader.
  const std::u16string tooLong = u"\"" + std::u16string(K_string::kMaxStandardNameLength + 1, u'x') + u"\"";
  // Names with an inner space, a comma, a tab or a control character are refused, as are blank and
  // overlong ones, a number, and no name. The doubled backslashes leave the escapes for the script
  // reader to resolve.
  for (const std::u16string& bad :
       {std::u16string(u"\"my group\""), std::u16string(u"\"a,b\""), std::u16string(u"\"  \""),
        std::u16string(u"\"tab\\tin\""), std::u16string(u"\"bell\\u0007\""), tooLong, std::u16string(u"3"),
        std::u16string()}) {
    // Cut to 40 characters to keep the overlong name out of the failure message.
    INFO(u8(bad.substr(0, 40).c_str()));
    CHECK(isError(f.run(u"combineAsGroup", bad)));
  }
  CHECK(f.groups() == "||||");
  CHECK(f.undoSteps() == steps);
  // The outer spaces are trimmed and the name lower-cased, so " Intro " is accepted although a
  // space inside a name is not.
  CHECK(isOk(f.run(u"combineAsGroup", u"\" Intro \"")));
  CHECK(f.groups() == "intro|intro|||");
  CHECK(f.undoSteps() == steps + 1);
  // A symbol gives its name, lower-cased.
  selectStoredRows(storeOf(f.app, KindScript), {4});
  CHECK(isOk(f.run(u"combineAsGroup", u"'Finale")));
  // Grouping the fifth event leaves the earlier group as it was.
  CHECK(f.groups() == "intro|intro|||finale");
}

TEST_CASE("Group commands: renames and signatures", "[app][props][groups]") {
  GroupFixture f;
  f.newShow();
  addShowRows(f.app);
  selectStoredRows(storeOf(f.app, KindScript), {0, 1});
  REQUIRE(isOk(f.run(u"combineAsGroup", u"\"intro\"")));
  // The commands take an event's sid, not its row index, so both are looked up: one event inside
  // the group and one outside.
  const int32_t grouped = storedRowSid(storeOf(f.app, KindScript), 0);
  const int32_t plain = storedRowSid(storeOf(f.app, KindScript), 3);
  U_val signature = f.run(u"nonNullEffectiveGroupSignature", number(grouped));
  REQUIRE(signature.isSymbol());
  CHECK(u8(signature.getSymbolZ()->name_) == "intro");
  // An event outside any group has no signature.
  CHECK(isError(f.run(u"nonNullEffectiveGroupSignature", number(plain))));
  // Naming one member is enough: the sid is that of the first event, yet the second is renamed
  // with it.
  CHECK(isOk(f.run(u"renameGroup", number(grouped) + u" \"opening\"")));
  CHECK(f.groups() == "opening|opening|||");
  // Both arguments are required, and the name must be plain.
  for (const std::u16string& bad : {number(grouped), std::u16string(u"\"x\" \"y\""), number(grouped) + u" \"a b\"",
                                    number(plain) + u" \"other\""}) {
    INFO(u8(bad.c_str()));
    CHECK(isError(f.run(u"renameGroup", bad)));
  }
  CHECK(f.groups() == "opening|opening|||");
}

TEST_CASE("Group commands: locks in place", "[app][props][locks]") {
  GroupFixture f;
  // The locks belong to a show, so each verb answers error before there is one.
  for (const char16_t* verb : {u"lockModels", u"lockPositions", u"lockSongs"}) CHECK(isError(f.run(verb, u"true")));
  f.newShow();
  addShowRows(f.app);
  addRows(f.app, KindModels, u"[{[modelName M1] [modelRef 1]} {[modelName M2] [modelRef 2]}]", {});
  Vey_show* show = f.app->activeShow();
  selectStoredRows(storeOf(f.app, KindModels), {1});
  // Selected before the model locks are switched, so the later check for "0 2" also shows that
  // those leave the positions' selection alone.
  selectStoredRows(storeOf(f.app, KindPositions), {0, 2});
  CHECK(isOk(f.run(u"lockModels", u"true")));
  CHECK(show->modelsLockedInPlace());
  CHECK(selectedStoredRows(storeOf(f.app, KindModels)).empty());
  // Unlocking clears the models selection too.
  selectStoredRows(storeOf(f.app, KindModels), {0});
  // Numbers serve as states too: 0 unlocks here and 1 locks the songs below.
  CHECK(isOk(f.run(u"lockModels", u"0")));
  CHECK_FALSE(show->modelsLockedInPlace());
  CHECK(selectedStoredRows(storeOf(f.app, KindModels)).empty());
  // Positions keep their selection.
  CHECK(isOk(f.run(u"lockPositions", u"true")));
  CHECK(show->settings().positionsLockedInPlace());
  CHECK(selectedStoredRows(storeOf(f.app, KindPositions)) == "0 2");
  // A missing state is false.
  CHECK(isOk(f.run(u"lockPositions")));
  // The lock was on just before, so this shows that the call without a state really switched it
  // off.
  CHECK_FALSE(show->settings().positionsLockedInPlace());
  CHECK(isOk(f.run(u"lockSongs", u"1")));
  CHECK(show->settings().songsLockedInPlace());
}

TEST_CASE("Group commands: readdress clears every address", "[app][props][addresses]") {
  GroupFixture f;
  CHECK(isError(f.run(u"readdress", u":clear")));
  f.newShow();
  addRows(f.app, KindPositions, u"[{[coordinates [0.0 0.0 0.0]]}]", {u"A-1"});
  // The first event fills all seven address fields and the second only rail and pin, so clearing
  // must bring both to the same result.
  addRows(f.app, KindScript,
          u"[{[actionTime 1000] [universe u1] [section s1] [moduleType m18] [rack R1] [tube 3]"
          u" [railAddress \"03\"] [pinAddress \"01\"]}"
          u" {[actionTime 2000] [railAddress \"04\"] [pinAddress \"02\"]}]",
          {u"A-1", u"A-1"});
  // Uses the printed form of each value rather than its text, so that a missing field and an empty
  // address stay distinguishable.
  auto addresses = [&] {
    std::string out;
    U_array* rows = storeOf(f.app, KindScript)->rows();
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      for (U_symbol* key : {S::universe.get(), S::section.get(), S::moduleType.get(), S::rack.get(), S::tube.get(),
                            S::railAddress.get(), S::pinAddress.get()})
        out += stringified(row->valAtKey(U_val(key))) + " ";
      out += "| ";
    }
    return out;
  };
  const std::string before = addresses();
  // Makes sure the addresses were stored at all; otherwise the comparisons below would prove
  // little.
  REQUIRE(before.find("u1") != std::string::npos);
  const int steps = f.undoSteps();
  // Only :clear is understood.
  for (const char16_t* bad : {u"", u":blueprintOverride 'b1", u"'clear"}) {
    INFO(u8(bad));
    CHECK(isError(f.run(u"readdress", bad)));
  }
  CHECK(addresses() == before);
  CHECK(isOk(f.run(u"readdress", u":clear")));
  // The first five fields end up undefined, while rail and pin hold an empty text. Code that looks
  // for cleared events has to expect both.
  const std::string cleared =
      "undefined undefined undefined undefined undefined #[\"\"] #[\"\"] | "
      "undefined undefined undefined undefined undefined #[\"\"] #[\"\"] | ";
  CHECK(addresses() == cleared);
  CHECK(f.undoSteps() == steps + 1);
  // One undo brings back both events, including the fields the second never had.
  REQUIRE(storeOf(f.app, KindScript)->undoOrRedo(false) == Ok);
  CHECK(addresses() == before);
}
