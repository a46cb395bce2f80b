// The operation dialogs' commands on a real show: the translation of form
// values into operation arguments, the operation chosen by its keyword,
// the form-writing keywords, and the forms themselves (the import settings
// form without a show).
#include <catch.hpp>

#include <string>

#include "app/timing/vey_operation_commands.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"

using namespace editTest;
using Vey_tables::KindScript;
namespace O = Vey_operationCommands;

namespace {

// The base is built before host, so app exists when the host takes it. No show is open until
// newShow is called, which lets a test try the commands without one first.
struct OperationFixture : appWindowsTest::AppFixture {
  OperationFixture() : AppFixture(true), host(app) {}
  RecordingHost host;
  void newShow() {
    REQUIRE(app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
    addShowRows(app);
  }
  // The first element of rest holds the form's pairs and the keywords follow it. The local value
  // keeps the array alive for the length of the call.
  U_val apply(const char16_t* rest) {
    U_val a = args(rest);
    return O::applyOperation(&host, a.getArrayZ());
  }
  // Only translates, without running an operation. The host is still needed, because sortBy looks
  // at the show's selection.
  U_val translated(const char16_t* formValues) {
    U_val v = args(formValues);
    return O::operationArguments(&host, v.getArrayZ());
  }
  U_val formFields(const char16_t* rest) {
    U_val a = args(rest);
    return O::operationFormFields(&host, a.getArrayZ());
  }
  K_rowStoreApi* script() { return storeOf(app, KindScript); }
  // Clears the selection first, so afterwards exactly the given rows are selected, and an empty
  // list leaves none.
  void select(std::initializer_list<uint32_t> indexes) {
    script()->unselectAllRows();
    for (uint32_t i : indexes) REQUIRE(script()->selectRow(script()->rows()->mapAtIndexZ(i)) == Ok);
  }
  int32_t timeOf(uint32_t i) { return script()->rows()->mapAtIndexZ(i)->valAtKey(S::actionTime.get()).getIntZ(); }
  // Returns the value itself and not an integer, so a test can tell a missing flag from a zero.
  U_val flagsOf(uint32_t i) { return script()->rows()->mapAtIndexZ(i)->valAtKey(S::addressFlags.get()); }
};

}  // namespace

TEST_CASE("Operation commands: form values become operation arguments", "[app][timing]") {
  OperationFixture f;
  f.newShow();
  struct Case {
    const char16_t* formValues;
    const char* arguments;
  };
  // clang-format off
  for (const Case& c : {
           // The duration leads as a bare number wherever it stood in the form, and the others
           // follow as keyword and value. A true flag becomes its keyword alone and a false one
           // disappears. Values of the wrong kind or unreadable numbers are dropped singly, and
           // 4.6 devices round to 5. An empty name in a position list still uses up its place, so
           // C gets 3. A shiftBy without a sortBy gives nothing.
           Case{u"[[timeInterval \"0.5\"] [duration \"12.5\"]]",               "[12.5 :timeInterval 0.5]"},
           Case{u"[[grouping false] [sideways true] [allCaps false]]",         "[:grouping false :sideways]"},
           Case{u"[[flipHorizontal true] [flipVertical true]]",                "[:flipHorizontal :flipVertical]"},
           Case{u"[[anglePattern leftToRight] [pattern 3]]",                   "[:anglePattern leftToRight]"},
           Case{u"[[pattern centreOut] [letters \"Hi\"]]",                     "[:pattern centreOut :letters #[\"Hi\"]]"},
           Case{u"[[devicesPerFlightOrChain \"4.6\"] [pan \"-10\"]]",          "[:devicesPerFlightOrChain 5 :pan -10.0]"},
           Case{u"[[tilt \"abc\"] [spin \"\"] [devicesPerFlightOrChain \"x\"]]", "[]"},
           Case{u"[[unknownKey \"1\"] [breadthAngle \"30\"] [numCycles \"2\"]]", "[:breadthAngle 30.0 :numCycles 2.0]"},
           Case{u"[[positionList \"A, B,,C\"]]",                               "[:positionOrderMap {[A 0] [B 1] [#<\"\"> 2] [C 3]}]"},
           Case{u"[[shiftBy \"2\"] notAPair [7 \"1\"] []]",                    "[]"},
       }) {
    // clang-format on
    INFO(u8(c.formValues));
    // Comparing the printed text also fixes the order of the arguments.
    CHECK(stringified(f.translated(c.formValues)) == c.arguments);
  }
}

TEST_CASE("Operation commands: a position list names each position once in order", "[app][timing]") {
  // Both names are built from the limit, one character over it and exactly at it, so the test
  // follows the constant if it changes.
  const std::u16string longName(O::kMaxPositionNameLength + 1, u'x');
  const std::u16string longest(O::kMaxPositionNameLength, u'y');
  U_val skipped = O::positionListOrderMap((u"A," + longName + u",B").c_str());
  // The name that is too long takes no number, so B gets 1 and not 2. An empty name, in contrast,
  // does take one.
  CHECK(stringified(skipped) == "{[A 0] [B 1]}");
  U_val kept = O::positionListOrderMap((longest + u",C").c_str());
  CHECK(kept.getMapZ()->length() == 2);
  CHECK(kept.getMapZ()->valAtKey(U_val(U::internSymbol(u"C"))).getIntZ() == 1);
  // A null text gives an empty map, not a null one.
  CHECK(O::positionListOrderMap(nullptr).getMapZ()->length() == 0);
}

TEST_CASE("Operation commands: sortBy orders the positions the selected groups fire from", "[app][timing]") {
  OperationFixture f;
  f.newShow();
  // Three groups (A-1, A-2, B-1), shifted by one place.
  f.select({0, 2, 4});
  // Alphabetically the places are A-1 0, A-2 1 and B-1 2. Shifted by one, each moves down a place
  // and the first wraps round to the end: A-1 2, A-2 0, B-1 1.
  CHECK(stringified(f.translated(u"[[sortBy alphabeticalOrder] [shiftBy \"1\"]]")) ==
        "[:positionOrderMap {[#<\"A-1\"> 2] [#<\"A-2\"> 0] [#<\"B-1\"> 1]}]");
  CHECK(stringified(f.translated(u"[[sortBy selectionOrder]]")) ==
        "[:positionOrderMap {[#<\"A-1\"> 0] [#<\"A-2\"> 1] [#<\"B-1\"> 2]}]");
  // One group has no order.
  f.select({0});
  CHECK(stringified(f.translated(u"[[sortBy alphabeticalOrder]]")) == "[]");
}

TEST_CASE("Operation commands: the operation keyword decides the call", "[app][timing]") {
  OperationFixture f;
  // No show is open yet, so even a known operation is refused.
  CHECK(isError(f.apply(u"[[] :evenly]")));
  f.newShow();
  // Spread evenly over 12.55 s: the middle event at 7275, or on the tenths
  // of the snap grid when asked.
  REQUIRE(f.app->activeShow()->settings().setPerShowSetting(S::timelineSnapToFps.get(), U_val(10)) == Ok);
  f.select({0, 2, 4});
  // The first event is at 1000, so the last goes to 1000 + 12550 = 13550 and the middle one to
  // 1000 + 6275 = 7275.
  CHECK(isOk(f.apply(u"[[[duration \"12.55\"]] :evenly]")));
  CHECK(f.timeOf(2) == 7275);
  CHECK(f.timeOf(4) == 13550);
  f.select({0, 2, 4});
  CHECK(isOk(f.apply(u"[[[duration \"12.55\"]] :evenly :alignToSnapToFps]")));
  // At 10 frames a second the grid is 100 ms wide, and 7275 goes to its nearest line, 7300.
  CHECK(f.timeOf(2) == 7300);

  // Address locks and hiding on the selection.
  f.select({1});
  CHECK(isOk(f.apply(u"[[] :lockAddresses]")));
  // The lock is bit 1 and hiding is bit 2, so both together read 3 and unlocking leaves 2. Each
  // command must change its own bit and keep the other.
  CHECK(f.flagsOf(1).getIntZ() == 1);
  CHECK(isOk(f.apply(u"[[] :hideEvents]")));
  CHECK(f.flagsOf(1).getIntZ() == 3);
  CHECK(isOk(f.apply(u"[[] :unlockAddresses]")));
  CHECK(f.flagsOf(1).getIntZ() == 2);
  // Unhiding with nothing selected unhides every event.
  f.select({0, 1, 2, 3, 4});
  CHECK(isOk(f.apply(u"[[] :hideEvents]")));
  f.select({});
  CHECK(isOk(f.apply(u"[[] :unhideEvents]")));
  // Row 1 was unlocked above, so unhiding clears the last bit of every row. The key is then gone,
  // not left at 0.
  for (uint32_t i = 0; i < 5; ++i) CHECK(f.flagsOf(i).isUndefined());
  f.select({});
  // Unlike unhiding, locking doesn't fall back on all events when nothing is selected.
  CHECK(isError(f.apply(u"[[] :lockAddresses]")));

  // Copies into flights, the defaults' offsets added.
  f.select({4});
  // The selected event counts as one of the three devices, so two copies join the five rows and
  // make seven.
  CHECK(isOk(f.apply(u"[[[devicesPerFlightOrChain \"3\"]] :duplicateIntoFlights :withSameOffsets]")));
  CHECK(rowCount(f.app, KindScript) == 7);
  // A flight of one device is refused, and the row count below shows that nothing was added.
  CHECK(isError(f.apply(u"[[[devicesPerFlightOrChain \"1\"]] :duplicateIntoFlights]")));
  CHECK(rowCount(f.app, KindScript) == 7);

  // Letters: each dot of the letter an event of its own.
  f.select({4});
  CHECK(isOk(f.apply(u"[[[letters \"I\"] [breadthAngle \"10\"] [heightAngle \"20\"]] :makeIntoLetters]")));
  // The number of dots depends on the shape of the letter, so the test asks only for growth.
  CHECK(rowCount(f.app, KindScript) > 7);
  f.select({});
  // Goes straight to the operation with arguments in translated form, to show that the operation
  // itself refuses an empty selection.
  U_val letters = args(u"[:letters \"I\"]");
  CHECK(isError(O::makeIntoLetters(&f.host, letters.getArrayZ())));

  // Form values without an operation keyword are refused, as is a keyword that names no operation.
  CHECK(isError(f.apply(u"[[[duration \"1\"]]]")));
  CHECK(isError(f.apply(u"[[] :noSuchOperation]")));
}

TEST_CASE("Operation commands: the form-writing keywords write through the application", "[app][timing]") {
  OperationFixture f;
  f.newShow();
  // The map after the keyword is what gets written, and the host logs its number of entries, here
  // 2.
  CHECK(isOk(f.apply(u"[[] :writeMovieRenderFormFieldValues {[movieWidth 640] [movieHeight 480]}]")));
  CHECK(f.host.log.back() == "movieRenderForm 2");
  CHECK(isOk(f.apply(u"[[] :writeSoundTrackFormFieldValues {[a 1]}]")));
  CHECK(f.host.log.back() == "soundTrackForm 1");
  CHECK(isOk(f.apply(u"[[] :writeCustomRenderSettingsFormFieldValues {[a 1]}]")));
  // Guards the index below, since size() - 2 would wrap round on a shorter log.
  REQUIRE(f.host.log.size() >= 2);
  // The custom render settings go out through the movie render form, and the menus are invalidated
  // after that, so the order of the two entries matters.
  CHECK(f.host.log[f.host.log.size() - 2] == "movieRenderForm 1");
  CHECK(f.host.log.back() == "invalidateMenus");
  // Taken before the refused calls: a missing map and an array in place of a map must both be
  // turned away before anything reaches the host.
  const size_t logged = f.host.log.size();
  CHECK(isError(f.apply(u"[[] :writeMovieRenderFormFieldValues]")));
  CHECK(isError(f.apply(u"[[] :writeSoundTrackFormFieldValues [1]]")));
  CHECK(f.host.log.size() == logged);
}

TEST_CASE("Operation commands: the forms of the operation dialogs", "[app][timing]") {
  OperationFixture f;
  // The import settings form needs no show: seven fields, each selector at
  // its default, or at the last import's choice.
  U_val form = f.formFields(u"[:importSettings csv]");
  REQUIRE(form.isArray());
  REQUIRE(form.getArrayZ()->length() == 7);
  // Captures form by reference, so after the reassignment below it reads the new form. The chosen
  // value is the third element of a field.
  auto selectedOf = [&](uint32_t i) { return stringified(form.getArrayZ()->arrayAtIndexZ(i)->valAtIndex(2)); };
  CHECK(selectedOf(1) == "guess");
  CHECK(selectedOf(5) == "numberOfDevices");
  CHECK(selectedOf(6) == "true");
  REQUIRE(f.host.setPerUserSetting(S::prefireUnits.get(), U_val(S::seconds.get())) == Ok);
  // A stored false has to be told from a setting that was never stored, for which the form shows
  // true.
  REQUIRE(f.host.setPerUserSetting(S::ignoreEmptyCues.get(), U_val(false)) == Ok);
  // A stored symbol that is no unit must not reach the form; field 2 is expected to stay at guess.
  REQUIRE(f.host.setPerUserSetting(S::durationUnits.get(), U_val(S::sideways.get())) == Ok);
  form = f.formFields(u"[:importSettings]");
  REQUIRE(form.isArray());
  CHECK(selectedOf(1) == "seconds");
  CHECK(selectedOf(2) == "guess");
  CHECK(selectedOf(6) == "false");

  // Unlike the import settings, this form needs a show and, as the next check finds, a selection
  // too.
  CHECK(isError(f.formFields(u"[:evenly]")));
  f.newShow();
  CHECK(isError(f.formFields(u"[:evenly]")));  // nothing selected
  f.select({0, 2});
  CHECK(f.formFields(u"[:evenly]").isArray());
  CHECK(isError(f.formFields(u"[:noSuchForm]")));
  CHECK(isError(f.formFields(u"[]")));
}

TEST_CASE("Operation commands: each operation keyword reaches an operation that changes the selection",
          "[app][timing]") {
  struct Case {
    const char16_t* rest;
  };
  // clang-format off
  for (const Case& c : {
           Case{u"[[[timeInterval \"0.25\"] [sortBy alphabeticalOrder]] :makeIntoSequence]"},
           Case{u"[[[duration \"5\"] [characteristic \"3\"]] :accelerating]"},
           Case{u"[[[duration \"5\"] [characteristic \"3\"]] :withEaseInOut]"},
           Case{u"[[[angleInterval \"10\"] [anglePattern leftToRight]] :fanOut]"},
           Case{u"[[[angleInterval \"10\"] [numCycles \"1\"]] :wave]"},
           Case{u"[[[angleInterval \"10\"] [anglePattern leftToRight]] :makeIntoSidewaysFan]"},
       }) {
    // clang-format on
    INFO(u8(c.rest));
    // A new fixture for each case gives every operation the same starting rows and its own undo
    // count.
    OperationFixture f;
    f.newShow();
    f.select({0, 2, 4});
    // Kept as text because the rows may be changed in place, and a second reference to them would
    // then change along with them.
    const std::string before = stringified(U_val(true, f.script()->rows()));
    const int steps = f.script()->numUndoSteps();
    CHECK(isOk(f.apply(c.rest)));
    CHECK(stringified(U_val(true, f.script()->rows())) != before);
    // The whole operation must be a single undo step, however many rows it touches.
    CHECK(f.script()->numUndoSteps() == steps + 1);
  }
}
