// Fill-down addressing and readdressing with a script blueprint, each run
// to its end over the show's script: the addresses written, one undo step,
// and what refuses to run.
#include <catch.hpp>

#include <string>

#include "app/props/vey_fill_down.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"

using namespace editTest;
using Vey_tables::KindBlueprints;
using Vey_tables::KindScript;

namespace {

// Gives the tests a script evaluator, a small ready-made show, and two ways to see what a run did:
// the address text and the undo step count. No show exists until newShow() is called, and some
// checks rely on that.
struct FillDownFixture : appWindowsTest::AppFixture {
  FillDownFixture() : AppFixture(true) { ev.definePlatformFunctions(); }
  // A failure comes back as a value, so callers test the result with isError or isOk.
  U_val run(const std::u16string& text) {
    U_val out;
    ev.evaluateText(&out, text.c_str());
    return out;
  }
  // A show whose module type is cobra_18m_10ths, with four events at one
  // position a second apart.
  void newShow() {
    // The settings and stores used below belong to the active show, so nothing after this line can
    // work if it fails.
    REQUIRE(app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
    REQUIRE(app->activeShow()->settings().setPerShowSetting(S::defaultModuleType.get(),
                                                            U_val(U::internSymbol(u"cobra_18m_10ths"))) == Ok);
    U_val parts = U::read(u"[{[partNumber s75] [partType shell] [size 75000.2]}]");
    REQUIRE(sessionOf(app, Vey_tables::KindParts)->addRows(parts.getArrayZ(), false) == Ok);
    // The position goes in before the events because each of the four events names it as "A-1".
    addRows(app, Vey_tables::KindPositions, u"[{[coordinates [0.0 0.0 0.0]]}]", {u"A-1"});
    addRows(app, KindScript,
            u"[{[actionTime 1000] [partNumber s75]} {[actionTime 2000] [partNumber s75]} "
            u"{[actionTime 3000] [partNumber s75]} {[actionTime 4000] [partNumber s75]}]",
            {u"A-1", u"A-1", u"A-1", u"A-1"});
  }
  // "rail/pin" of each event in store order, joined with spaces.
  std::string addresses() {
    std::string out;
    U_array* rows = storeOf(app, KindScript)->rows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      // A field without text becomes an empty string, so an event with no address prints as a bare
      // "/".
      auto text = [&](U_symbol* key) {
        const char16_t* t = row->valAtKey(key).stringOrArrayStringBuffer();
        return t ? u8(t) : std::string();
      };
      out += (i ? " " : "") + text(S::railAddress.get()) + "/" + text(S::pinAddress.get());
    }
    return out;
  }
  // Useful only as a difference: tests take the count after their setup and expect it to stay
  // equal or grow by one.
  int undoSteps() { return storeOf(app, KindScript)->numUndoSteps(); }
};

// Both values are quoted text, which keeps the leading zeros: the first address written is 03/01.
const char16_t* const kStart = u"[[startingRailAddress \"03\"] [startingPinAddress \"01\"]]";

}  // namespace

// Catch runs the test case again for each section, so every section starts from a new show with
// its own selection, step count and addresses.
TEST_CASE("Fill-down addressing of the selected events", "[app][props][fillDown]") {
  FillDownFixture f;
  // With no show the answer is 1, a refusal; 0 means the run was done.
  CHECK(f.app->fillDownAddresses(args(kStart).getArrayZ()) == 1);
  f.newShow();
  // The fourth event stays unselected, so the sections can show that a run leaves it alone.
  selectStoredRows(storeOf(f.app, KindScript), {0, 1, 2});
  const int steps = f.undoSteps();
  const std::string before = f.addresses();
  SECTION("one event per pin from the starting address, one undo step") {
    REQUIRE(f.app->fillDownAddresses(args(kStart).getArrayZ()) == 0);
    // The rail stays at 03 while the pin goes up by one per selected event. The last "/" is the
    // unselected event.
    CHECK(f.addresses() == "03/01 03/02 03/03 /");
    CHECK(f.undoSteps() == steps + 1);
    // Passing false undoes. A single undo must take back all three addresses, which a step per
    // event would not allow.
    REQUIRE(storeOf(f.app, KindScript)->undoOrRedo(false) == Ok);
    CHECK(f.addresses() == before);
  }
  SECTION("the form's answers are stored with the run") {
    REQUIRE(f.app->fillDownAddresses(args(u"[[startingRailAddress \"05\"] [startingPinAddress \"02\"] "
                                          u"[addressingFillDownBackfillingAllowed true]]")
                                         .getArrayZ()) == 0);
    CHECK(f.addresses() == "05/02 05/03 05/04 /");
    U_val allowed;
    f.app->activeShow()->settings().perShowSettingValue(S::addressingFillDownBackfillingAllowed.get(), &allowed);
    // Checked apart from truthiness, since a stored symbol or text could be truthy too.
    CHECK(allowed.isBool());
    CHECK(allowed.isTruthy());
    // Storing the answers adds no undo step beyond that of the addresses.
    CHECK(f.undoSteps() == steps + 1);
  }
  SECTION("a consolidated view cannot fill down") {
    sessionOf(f.app, KindScript)->columns().setConsolidation(U::read(u"groups"), true);
    // Counted again after the view change, so a step made by setConsolidation itself could not be
    // mistaken for one made by the refused run.
    const int consolidated = f.undoSteps();
    CHECK_FALSE(Vey_fillDown::isFillDownPossible(sessionOf(f.app, KindScript)));
    CHECK(f.app->fillDownAddresses(args(kStart).getArrayZ()) == 1);
    CHECK(f.addresses() == before);
    CHECK(f.undoSteps() == consolidated);
  }
}

TEST_CASE("Consolidations that keep fill-down possible", "[app][props][fillDown]") {
  FillDownFixture f;
  f.newShow();
  Vey_editSession* script = sessionOf(f.app, KindScript);
  struct Case {
    const char16_t* consolidation;
    bool possible;
  };
  // Of these, only the pair with both flags false keeps fill-down possible; one true flag in
  // either place, or a named consolidation, rules it out.
  for (const Case& c : {Case{u"[false false]", true}, Case{u"[true false]", false}, Case{u"[false true]", false},
                        Case{u"chains", false}, Case{u"groups_and_chains", false}}) {
    INFO(u8(c.consolidation));
    script->columns().setConsolidation(U::read(c.consolidation), true);
    CHECK(Vey_fillDown::isFillDownPossible(script) == c.possible);
  }
}

TEST_CASE("Readdressing with a script blueprint", "[app][props][fillDown]") {
  FillDownFixture f;
  CHECK(isError(f.run(u"[readdressUsingBlueprintAtIndex corvel_ 0]")));
  f.newShow();
  // A table-view blueprint, then a script blueprint.
  U_val added = U::read(
      u"[{[blueprint allFields] [type script_layout] [filter \"\"]} "
      u"{[blueprint byTime] [type script] [filter \"\"] [sort \"eventtime\"]}]");
  REQUIRE(sessionOf(f.app, KindBlueprints)->addRows(added.getArrayZ(), false) == Ok);
  U_array* rows = storeOf(f.app, KindBlueprints)->rows();
  REQUIRE(rows);
  REQUIRE(rows->length() >= 2);
  // Indexes are taken from the end because a new show may already hold blueprints. With two rows,
  // last is 1 (the script blueprint), view is 0 and past is 2.
  const uint32_t last = rows->length() - 1;
  const std::string before = f.addresses();
  const int steps = f.undoSteps();
  // The index must name a script blueprint row.
  const std::string past = std::to_string(rows->length());
  const std::string view = std::to_string(last - 1);
  // In order: no index, text instead of a number, a negative index, one past the end, and the
  // table-view blueprint.
  for (const std::u16string& bad :
       {std::u16string(u""), std::u16string(u"\"0\""), std::u16string(u"-1"), std::u16string(past.begin(), past.end()),
        std::u16string(view.begin(), view.end())}) {
    INFO(u8(bad));
    CHECK(isError(f.run(u"[readdressUsingBlueprintAtIndex corvel_ " + bad + u"]")));
  }
  CHECK(isError(f.run(u"[readdress corvel_ :blueprintOverride noSuchBlueprint]")));
  // Compared once after all the refused calls, so none of them may have written an address or
  // added a step.
  CHECK(f.addresses() == before);
  CHECK(f.undoSteps() == steps);
  const std::string index = std::to_string(last);
  REQUIRE(isOk(f.run(u"[readdressUsingBlueprintAtIndex corvel_ " + std::u16string(index.begin(), index.end()) + u"]")));
  // Every event, not only the selected, from the module type's first.
  const std::string after = f.addresses();
  INFO(after);
  // An empty pin before another event shows as "/ ". The last event has no space after it, so its
  // pin is checked by the final character.
  CHECK(after.find("/ ") == std::string::npos);
  CHECK(after.back() != '/');
  CHECK(f.undoSteps() == steps + 1);
}
