// The menus' commands of the show's own settings, its addressing and its
// blueprints, run from the script-function file with their dialogs answered
// from a scripted list: what each stores, that a dialog's answers are one
// undo step, that the menus then offer what was made, and that a refusal is
// explained and changes nothing.
#include <catch.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/application/menus/vey_app_session_menus.h"
#include "app/menus/vey_session_menus.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_ui_context.h"
#include "k/files/k_file_dialogs.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "menus/scripted_app.h"
#include "session/six_shells_rows.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace menuScripts;

namespace {

using Vey_tables::KindBlueprints;
using Vey_tables::KindPerShowSettings;

// The sentence a show command gives when no show is open. The no-show test compares it with the
// whole list of messages, so one more message, or another wording, fails there.
const char* const kNoShow = "||Please open or create a show first.";

// Turns a UTF-16 answer into narrow text for INFO, so that a failing turn of a loop names the
// answer it was trying.
std::string answerText(const char16_t* text) { return u8(text); }

// The six-shells show of the addressing tests, with the fireone_fm module
// type, made the active show.
void addSixShells(ScriptedApp& s) {
  // The show has to exist before activeShow() is asked for it. Here a result other than 0 is
  // success, unlike addRows below, which is compared with Ok.
  REQUIRE(s.f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  Vey_show* show = s.f.app->activeShow();
  // Each table's rows are written as text in the script language and read into an array before
  // they go in. A kind whose rows are refused ends the test here, before an addressing result
  // could be blamed for it.
  for (const auto& [kind, rows] : SixShellsRows::tables()) {
    U_val read = U::read(rows.c_str());
    REQUIRE(static_cast<Vey_editSession*>(show->tables().session(kind))->addRows(read.getArrayZ(), false) == Ok);
  }
  // This is a script command like those under test, so callers count undo steps and take their
  // copies of the columns only after this helper has returned.
  REQUIRE(s.run(u"[setPerShowSetting corvel_ 'defaultModuleType 'fireone_fm]") == "ok");
  // Leaves no script row selected, so a section that works on a selection has just the rows it
  // selects itself.
  storeOf(s.f.app, KindScript)->unselectAllRows();
}

// One column of the script table as a single line, the rows' printed values in row order with a
// space between. A row without a value contributes the word undefined, so six rows of which the
// last has no rack read "1000 1000 1000 1000 1000 undefined". That lets one comparison cover the
// whole column.
std::string column(ScriptedApp& s, const char* key) {
  std::string out;
  U_array* rows = s.rows(KindScript);
  for (uint32_t i = 0; i < rows->length(); ++i)
    out += (i ? " " : "") + stringified(rows->mapAtIndexZ(i)->valAtKey(U::internSymbolFromChars(key)));
  return out;
}

// The labels of a sub-menu's items after the menus' next refresh.
std::vector<std::string> submenuLabels(ScriptedApp& s, const char16_t* id) {
  // Both calls are needed, in this order: the menus are first marked as out of date, then the tick
  // lets the application rebuild them. Reading the tree without them could show the labels from
  // before the command.
  s.f.app->invalidateMenus();
  s.f.app->tick();
  U_val tree = s.f.app->menuSet()->menuTree();
  REQUIRE(tree.isArray());
  U_array* item = Vey_sessionMenus::findMenuItemById(tree.getArrayZ(), U::internSymbol(id));
  REQUIRE(item);
  std::vector<std::string> labels;
  // A menu item is an array with its label at index 0 and its children at index 4. The children
  // are an array too, headed by the symbol children, so the entries themselves start at index 1.
  const U_val children = item->valAtIndex(4);
  // An item without a children list gives an empty result and no failure, so a test that expects
  // labels fails in its own comparison.
  if (!children.isArray() || children.getArrayZ()->symbolAtIndexZ(0) != S::children.get()) return labels;
  // Entries that are not arrays, or have four elements or fewer, are passed over; the lists
  // compared in the tests hold the full items only.
  for (uint32_t i = 1; i < children.getArrayZ()->length(); ++i)
    if (U_array* child = children.getArrayZ()->arrayAtIndexZ(i); child && child->length() > 4)
      labels.push_back(stringified(child->valAtIndex(0)));
  return labels;
}

// The blueprint row of the name, or null.
U_map* blueprintRow(ScriptedApp& s, const char16_t* name) {
  // Looks the row up afresh at each call. A test that edits a blueprint calls this again after the
  // edit and does not go on using the earlier pointer.
  return s.f.app->activeShow()->tables().blueprintNamed(U::internSymbol(name));
}

// A setting as the script language prints it, which shows its kind too: a text comes back as
// #["Rails"], a symbol as Rails, a symbol with a space in its name as #<"Front rails">, and a
// number as its digits. Expected values have to be written in that form.
std::string setting(ScriptedApp& s, const char16_t* key) {
  return s.run((u"[perShowSetting corvel_ '" + std::u16string(key) + u"]").c_str());
}

}  // namespace

// Catch runs the test case again from the top for each section, so each one starts with a new
// application and show. The undo count is taken after addShow, which keeps the steps of making the
// show out of the comparison.
TEST_CASE("The show's information and duration come from their dialogs", "[app][menus][showCommands]") {
  ScriptedApp s;
  s.addShow();
  const int before = s.undoSteps(KindPerShowSettings);
  SECTION("the seven texts and the module type are stored as one undo step") {
    // Answers are queued before the command runs, because the command takes them while it is
    // running. A form's answer is a list of pairs, each a field's name and its value. The module
    // type answered under moduleType is the one stored as defaultModuleType.
    s.answers->queueAnswer(
        U::read(u"[[showName \"Harbour gala\"] [showDate \"2027-07-04\"] [showLocation \"North pier\"] "
                u"[showOptionalFieldName1 \"Client\"] [showOptionalFieldValue1 \"City\"] "
                u"[showOptionalFieldName2 \"Permit\"] [showOptionalFieldValue2 \"A-17\"] [controllerType fireone] "
                u"[moduleType fireone_fm]]"));
    CHECK(s.run(u"[safeSetShowInformation corvel_]") == "ok");
    CHECK(setting(s, u"showName") == "#[\"Harbour gala\"]");
    CHECK(setting(s, u"showDate") == "#[\"2027-07-04\"]");
    CHECK(setting(s, u"showLocation") == "#[\"North pier\"]");
    CHECK(setting(s, u"showOptionalFieldName1") == "#[\"Client\"]");
    CHECK(setting(s, u"showOptionalFieldValue1") == "#[\"City\"]");
    CHECK(setting(s, u"showOptionalFieldName2") == "#[\"Permit\"]");
    CHECK(setting(s, u"showOptionalFieldValue2") == "#[\"A-17\"]");
    CHECK(setting(s, u"defaultModuleType") == "fireone_fm");
    // Nine fields were answered and eight settings checked, yet the count rises by one: a single
    // undo takes the whole dialog back.
    CHECK(s.undoSteps(KindPerShowSettings) == before + 1);
    // The form asked starts from what is stored.
    s.answers->queueCancel();
    // Cancelling is enough to see the form, since the request is recorded whatever the answer. Its
    // last entry holds the form as it was put to the user, starting values included.
    CHECK(s.run(u"[safeSetShowInformation corvel_]") == "cancel");
    CHECK(stringified(s.answers->requests().back()).find("\"Harbour gala\"") != std::string::npos);
  }
  SECTION("an answer of the wrong kind is refused and nothing is stored") {
    // The module type is given here as a text where the form gives a symbol. The show name beside
    // it is acceptable, so the unchanged undo count shows that the answers are stored together or
    // not at all.
    s.answers->queueAnswer(U::read(u"[[showName \"Gala\"] [moduleType \"fireone_fm\"]]"));
    CHECK(s.run(u"[safeSetShowInformation corvel_]") == "error");
    CHECK(s.messages().back() == "||The show information could not be stored.");
    CHECK(setting(s, u"showName") != "\"Gala\"");
    CHECK(s.undoSteps(KindPerShowSettings) == before);
  }
  SECTION("the duration is read in the show's time format") {
    // One typed duration, the command's result, and the durationMs expected afterwards. For a
    // refused answer that last value is the 120 seconds set before the command, which are 120000
    // ms.
    struct Case {
      const char16_t* answer;
      const char* result;
      const char* durationMs;
    };
    // A plain number is seconds: 90 gives 90 x 1000 = 90000 ms. With a colon it is minutes and
    // seconds: 2:30 is 2 x 60 + 30 = 150 seconds, so 150000 ms. A word is refused, and so is zero
    // in either notation.
    const Case cases[] = {{u"90", "ok", "90000"},
                          {u"2:30", "ok", "150000"},
                          {u"soon", "error", "120000"},
                          {u"0", "error", "120000"},
                          {u"0:00", "error", "120000"}};
    for (const Case& c : cases) {
      INFO(answerText(c.answer));
      // Each turn starts from the same known duration, so a refused answer can be told from one
      // that was stored, and no case depends on the one before. The setting is written in seconds
      // as duration and read in milliseconds as durationMs.
      REQUIRE(s.run(u"[setPerShowSetting corvel_ :duration 120]") == "ok");
      // Counted after the reset above, so the difference checked below belongs to the dialog's
      // command alone.
      const int start = s.undoSteps(KindPerShowSettings);
      s.answers->queueAnswer(U_val::newText(c.answer));
      CHECK(s.run(u"[safeSetShowDuration corvel_]") == c.result);
      CHECK(setting(s, u"durationMs") == c.durationMs);
      CHECK(s.undoSteps(KindPerShowSettings) == start + (std::string(c.result) == "ok" ? 1 : 0));
    }
  }
}

TEST_CASE("The addressing settings come from the show's firing-system forms", "[app][menus][showCommands]") {
  ScriptedApp s;
  s.addShow();
  SECTION("the default module type") {
    s.answers->queueAnswer(U::read(u"[[controllerType cobra] [moduleType cobra_18m_100ths]]"));
    CHECK(s.run(u"[safeSetDefaultFiringSystemAndModuleType corvel_]") == "ok");
    CHECK(setting(s, u"defaultModuleType") == "cobra_18m_100ths");
  }
  SECTION("the custom module; a blank rail address template is refused") {
    // A good configuration is stored first, so the refusal that follows has a value to leave
    // alone: the template must still read #99-#16 afterwards, and the undo count taken between the
    // two must not move.
    s.answers->queueAnswer(
        U::read(u"[[customModuleControllerType cobra] [customModuleRailAddressTemplate \"#99-#16\"] "
                u"[customModuleTimeUnit hundredths]]"));
    CHECK(s.run(u"[safeSetCustomModuleConfiguration corvel_]") == "ok");
    CHECK(setting(s, u"customModuleRailAddressTemplate") == "#[\"#99-#16\"]");
    CHECK(setting(s, u"customModuleControllerType") == "cobra");
    const int before = s.undoSteps(KindPerShowSettings);
    // Two spaces, not an empty text: a template made only of spaces counts as blank.
    s.answers->queueAnswer(U::read(u"[[customModuleRailAddressTemplate \"  \"]]"));
    CHECK(s.run(u"[safeSetCustomModuleConfiguration corvel_]") == "error");
    CHECK(s.messages().back() == "||Please give a rail address template such as #999-#32.");
    CHECK(setting(s, u"customModuleRailAddressTemplate") == "#[\"#99-#16\"]");
    CHECK(s.undoSteps(KindPerShowSettings) == before);
  }
  SECTION("the default addressing blueprint must be one of the show's addressing blueprints") {
    // A new show of this fixture has none: the form cannot be built.
    CHECK(s.run(u"[safeSetDefaultAddressingBlueprint corvel_]") == "error");
    CHECK(s.messages().back() == "||This show has no addressing blueprint yet: create one first.");
    // Answered with makeDefault false, so creating Rails does not make it the default and the
    // setting checked below can only come from the command under test.
    s.answers->queueAnswer(U::read(u"[[name \"Rails\"] [addressingDefaultSortBy1 eventTime] [makeDefault false]]"));
    REQUIRE(s.run(u"[safeCreateAddressingBlueprint corvel_]") == "ok");
    s.answers->queueAnswer(U::read(u"[[addressingBlueprint Rails]]"));
    CHECK(s.run(u"[safeSetDefaultAddressingBlueprint corvel_]") == "ok");
    CHECK(setting(s, u"defaultAddressingBlueprint") == "Rails");
    // The name is of the right kind but no blueprint has it. The refusal has to keep the earlier
    // choice, Rails, and not clear it.
    s.answers->queueAnswer(U::read(u"[[addressingBlueprint Nowhere]]"));
    CHECK(s.run(u"[safeSetDefaultAddressingBlueprint corvel_]") == "error");
    CHECK(setting(s, u"defaultAddressingBlueprint") == "Rails");
  }
}

TEST_CASE("The selected events' universe, section and address locks", "[app][menus][showCommands]") {
  ScriptedApp s;
  s.addShow();
  // Rows 0 and 1 are selected. Row 2 stays outside the selection and serves as the untouched row
  // in the comparisons below.
  s.selectFirst(KindScript, 2);
  const int before = s.undoSteps(KindScript);
  s.answers->queueAnswer(U_val::newText(u"3"));
  CHECK(s.run(u"[safeSetUniverse corvel_]") == "ok");
  s.answers->queueAnswer(U_val::newText(u"2"));
  CHECK(s.run(u"[safeSetSection corvel_]") == "ok");
  CHECK(s.cell(KindScript, 0, S::universe) == "3");
  CHECK(s.cell(KindScript, 1, S::section) == "2");
  CHECK(s.cell(KindScript, 2, S::universe) == "undefined");
  // Two commands, two steps: each command changed both selected rows but counts once.
  CHECK(s.undoSteps(KindScript) == before + 2);
  CHECK(s.run(u"[safeLockOrUnlockAddresses corvel_ :lockAddresses]") == "ok");
  // The flags are compared with those of the unselected row and not with a written-out value, so
  // the test does not depend on how a lock is stored. Locking has to make the two differ, and
  // unlocking has to make them equal again.
  const std::string locked = s.cell(KindScript, 0, S::addressFlags);
  CHECK(locked != s.cell(KindScript, 2, S::addressFlags));
  CHECK(s.run(u"[safeLockOrUnlockAddresses corvel_ :unlockAddresses]") == "ok");
  CHECK(s.cell(KindScript, 0, S::addressFlags) == s.cell(KindScript, 2, S::addressFlags));
}

TEST_CASE("The pin clause of the script table takes the maxima asked for", "[app][menus][showCommands]") {
  ScriptedApp s;
  s.addShow();
  // The script table's filter phrase, read again at each call so that it shows the state after the
  // latest command.
  auto phrase = [&s] { return s.run(u"[filterBarOperation corvel_ 'script :fatFilterPhrase]"); };
  // The clause holds up to two numbers: the first comes from the e-match command, the second from
  // the pins-per-rail command. With only the first given it reads pin( 2 ), and adding 8 makes it
  // pin( 2 8 ) within the same clause.
  s.answers->queueAnswer(U_val::newText(u"2"));
  CHECK(s.run(u"[safeAddMaxEmatchesConstraint corvel_]") == "ok");
  CHECK(phrase().find("pin( 2 )") != std::string::npos);
  s.answers->queueAnswer(U_val::newText(u"8"));
  CHECK(s.run(u"[safeAddMaxPinsPerRailConstraint corvel_]") == "ok");
  CHECK(phrase().find("pin( 2 8 )") != std::string::npos);
  // The first number changes again and the second stays.
  s.answers->queueAnswer(U_val::newText(u"3"));
  CHECK(s.run(u"[safeAddMaxEmatchesConstraint corvel_]") == "ok");
  CHECK(phrase().find("pin( 3 8 )") != std::string::npos);
  // The accepted range is 1 to 9999, so 0 and 10000 lie just outside its two ends; the others are
  // a word and a number that is not whole. After each refusal the clause must still be pin( 3 8 ),
  // with neither number lost.
  for (const char16_t* bad : {u"0", u"10000", u"two", u"2.5"}) {
    INFO(answerText(bad));
    s.answers->queueAnswer(U_val::newText(bad));
    CHECK(s.run(u"[safeAddMaxEmatchesConstraint corvel_]") == "error");
    CHECK(s.messages().back() == "||Please give a whole number from 1 to 9999.");
    CHECK(phrase().find("pin( 3 8 )") != std::string::npos);
  }
}

TEST_CASE("Readdressing the show runs the addressing job as one undo step", "[app][menus][showCommands]") {
  ScriptedApp s;
  addSixShells(s);
  // Both columns are copied before anything is addressed. The sections compare with these copies
  // to show that an undo, a cancel or a refusal left the addresses as they were.
  const std::string racksBefore = column(s, "rack");
  const std::string pinsBefore = column(s, "pinAddress");
  const int before = s.undoSteps(KindScript);
  SECTION("the whole show from the addressing form's answers") {
    // The form's maximum is answered as the text "1", as typed, while the sort key and the
    // constraint are symbols.
    s.answers->queueAnswer(
        U::read(u"[[addressingDefaultSortBy1 eventTime] [addressingDefaultModuleConstraint1 position] "
                u"[addressingDefaultMaxEmatchesPerPin \"1\"]]"));
    CHECK(s.run(u"[safeReaddress corvel_ :show]") == "ok");
    // Five of the six rows get rack 1000 and the last gets none, so the job may leave an event
    // without an address and still end with ok.
    CHECK(column(s, "rack") == "1000 1000 1000 1000 1000 undefined");
    CHECK(column(s, "pinAddress") != pinsBefore);
    // The form's question, then the job's summary.
    REQUIRE(s.messages().size() == 2);
    CHECK_FALSE(s.messages()[1].empty());
    // The form's answers are kept as settings of the show as well. The count checked next is that
    // of the script table, where the addressing itself is one step.
    CHECK(setting(s, u"addressingDefaultSortBy1") == "eventTime");
    CHECK(s.undoSteps(KindScript) == before + 1);
    // One undo has to bring back racks and pins together; if the job wrote them as separate steps,
    // one of the two columns would still differ here.
    REQUIRE(s.run(u"[undo corvel_ 0]") == "ok");
    CHECK(column(s, "rack") == racksBefore);
    CHECK(column(s, "pinAddress") == pinsBefore);
  }
  SECTION("a cancelled form addresses nothing") {
    s.answers->queueCancel();
    CHECK(s.run(u"[safeReaddress corvel_ :show]") == "cancel");
    CHECK(column(s, "rack") == racksBefore);
    CHECK(s.undoSteps(KindScript) == before);
  }
  SECTION("filling down from the suggested start asks nothing") {
    // Rows 0 to 2 are selected. No answer is queued, and the empty message list confirms that the
    // command did not ask for a start address.
    s.selectFirst(KindScript, 3);
    CHECK(s.run(u"[safeReaddress corvel_ :fillDownJustIncrementing]") == "ok");
    CHECK(s.messages().empty());
    const std::string pins = column(s, "pinAddress");
    INFO(pins);
    CHECK(pins != pinsBefore);
    // The pins have to differ between neighbours, which a fill that merely repeated the start
    // address would fail.
    CHECK(s.cell(KindScript, 0, S::pinAddress) != s.cell(KindScript, 1, S::pinAddress));
    // Only the selected events are addressed.
    CHECK(s.cell(KindScript, 3, S::pinAddress) == "undefined");
    CHECK(s.cell(KindScript, 5, S::pinAddress) == "undefined");
    CHECK(s.undoSteps(KindScript) == before + 1);
  }
  SECTION("a check of the firing script says what it found and changes nothing") {
    CHECK(s.run(u"[safeSelectConflicts corvel_ :invalidAddresses]") == "ok");
    REQUIRE(s.messages().size() == 1);
    // rfind with position 0 tests only whether the message begins with this text, so the findings
    // after it are free to vary.
    CHECK(s.messages()[0].rfind("||Summary", 0) == 0);
    CHECK(s.undoSteps(KindScript) == before);
    CHECK(column(s, "rack") == racksBefore);
  }
  SECTION("a blueprint that does not exist is refused") {
    // The name is passed as a quoted value in the call itself. The refusal must come before any
    // row is written, so racks and undo count are both compared.
    CHECK(s.run(u"[safeReaddress corvel_ :show [quote \"Nowhere\"]]") == "error");
    CHECK(column(s, "rack") == racksBefore);
    CHECK(s.undoSteps(KindScript) == before);
  }
}

TEST_CASE("Addressing blueprints made and edited from their form appear in the menus", "[app][menus][showCommands]") {
  // The true argument is given in the test cases that read menus through submenuLabels; the others
  // construct the application without it.
  ScriptedApp s(true);
  s.addShow();
  const int before = s.undoSteps(KindBlueprints);
  s.answers->queueAnswer(
      U::read(u"[[name \"Front rails\"] [addressingDefaultSortBy1 eventTime] "
              u"[addressingDefaultModuleConstraint1 position] [makeDefault false]]"));
  CHECK(s.run(u"[safeCreateAddressingBlueprint corvel_]") == "ok");
  U_map* row = blueprintRow(s, u"Front rails");
  REQUIRE(row);
  CHECK(row->symbolAtKey(S::type.get()) == S::addressing.get());
  CHECK(s.undoSteps(KindBlueprints) == before + 1);
  // The form proposed a name no blueprint has.
  const std::string asked = stringified(s.answers->requests().front());
  CHECK(asked.find("Blueprint-") != std::string::npos);
  // Blueprint labels print with the marks of a text, #["Front rails"], unlike the plain quoted
  // language names in the Language menu's test. The same list must come from the submenu for
  // editing and from the one for addressing with it.
  const std::vector<std::string> listed = {"#[\"Front rails\"]"};
  CHECK(submenuLabels(s, u"menuItemEditAddressingBlueprintSubmenu") == listed);
  CHECK(submenuLabels(s, u"menuItemAddressUsingSingleBlueprintSubmenu") == listed);

  SECTION("editing starts from the blueprint and replaces it") {
    // The name is kept and the sort is changed from eventTime alone to position, then eventTime.
    // Since the name stays, the submenu must still hold one entry at the end, not two.
    s.answers->queueAnswer(
        U::read(u"[[name \"Front rails\"] [addressingDefaultSortBy1 position] "
                u"[addressingDefaultSortBy2 eventTime] [makeDefault true]]"));
    CHECK(s.run(u"[safeEditBlueprint corvel_ \"Front rails\"]") == "ok");
    CHECK(stringified(s.answers->requests().back()).find("eventTime") != std::string::npos);
    // Fetched again after the edit, so the check reads the blueprint as it is now stored and not
    // the row found before.
    U_map* edited = blueprintRow(s, u"Front rails");
    REQUIRE(edited);
    // The blueprint keeps its sort keys as the script table reads them.
    CHECK(stringified(edited->valAtKey(S::sort.get())) == "#[\"position eventtime\"]");
    // Set by makeDefault true in the same form. The name has a space, so the symbol prints in the
    // #<"..."> form where Rails printed bare.
    CHECK(setting(s, u"defaultAddressingBlueprint") == "#<\"Front rails\">");
    CHECK(submenuLabels(s, u"menuItemEditAddressingBlueprintSubmenu") == listed);
  }
  SECTION("a blueprint that is no addressing blueprint is not edited as one") {
    // No answer is queued: the name is looked up first, and an unknown one ends the command with
    // its message.
    CHECK(s.run(u"[safeEditBlueprint corvel_ \"Nowhere\"]") == "error");
    CHECK(s.messages().back() == "||There is no addressing blueprint of this name.");
  }
  SECTION("a name with a line break saves nothing") {
    // This answer is put together from values instead of being read from script text like the
    // others, so the name surely holds a real line break. The second pair is an ordinary one,
    // which leaves the name as the reason for the refusal.
    s.answers->queueAnswer(U_val::newArray({U_val::newArray({U_val(S::name.get()), U_val::newText(u"Two\nlines")}),
                                            U::read(u"[addressingDefaultSortBy1 eventTime]")}));
    CHECK(s.run(u"[safeCreateAddressingBlueprint corvel_]") == "error");
    CHECK(s.messages().back().rfind("||The addressing blueprint could not be saved", 0) == 0);
    // The list still holds just the blueprint made at the start, so nothing was saved under a part
    // of the refused name.
    CHECK(submenuLabels(s, u"menuItemEditAddressingBlueprintSubmenu") == listed);
  }
}

TEST_CASE("A blueprint's name is asked for, starting from a free one", "[app][menus][showCommands]") {
  ScriptedApp s;
  s.addShow();
  s.answers->queueAnswer(U_val::newText(u"Evening"));
  // This command returns the name itself and not a status such as ok, so that another call can
  // take it as an argument.
  CHECK(s.run(u"[safeGetBlueprintName corvel_]") == "#[\"Evening\"]");
  const std::string proposed = stringified(s.answers->requests().back());
  INFO(proposed);
  CHECK(proposed.find("Blueprint-1") != std::string::npos);
  // A cancelled question gives no name, so that nothing is saved under one.
  s.answers->queueCancel();
  CHECK(s.run(u"[safeGetBlueprintName corvel_]") == "undefined");
  // The inner call runs first and its result is the name that saveAsBlueprint gets. With no name
  // to pass on, the save has to end in an error.
  CHECK(s.run(u"[filterBarOperation corvel_ 'script :saveAsBlueprint [safeGetBlueprintName corvel_]]") == "error");
}

TEST_CASE("Report, labels and diagram templates are saved from their forms", "[app][menus][showCommands]") {
  ScriptedApp s(true);
  s.addShow();
  SECTION("a report template appears in the print menu") {
    // The two sort fields are ranked by their number: rail address first, then size in reverse.
    // The numbers for the text size and the padding are answered as texts, as typed.
    s.answers->queueAnswer(
        U::read(u"[[name \"Cue sheet\"] [pageTitle \"Cues\"] [reportsAndLabelsDefaultSortBy1 railAddress] "
                u"[reportsAndLabelsDefaultSortBy2 reverseSizeComposite] [pageSize a4] "
                u"[pageOrientation portrait] [emToPoints \"11\"] [paddingRem \"0.4\"]]"));
    // A new template is asked for with undefined as the name and false after it. The editing call
    // further down passes the existing name and true in the same two places.
    CHECK(s.run(u"[safeSaveReportTemplate corvel_ undefined false 'script]") == "ok");
    U_map* row = blueprintRow(s, u"Cue sheet");
    REQUIRE(row);
    // The type is made from the table given to the command and the kind of template: 'script and a
    // report give script_report. In the next section the diagram type siteLayout gives
    // layout_diagram.
    CHECK(u8(row->symbolAtKey(S::type.get())->name_) == "script_report");
    CHECK(row->symbolAtKey(S::pageSize.get()) == S::a4.get());
    // The order of the form's sort rows is the template's sort, as the
    // script table writes it.
    CHECK(stringified(row->valAtKey(S::sort.get())) == "#[\"railaddress -size\"]");
    const std::vector<std::string> reports = submenuLabels(s, u"menuItemPrintReportSubmenu");
    // Searched for and not compared as a whole list, so the test holds even if the menu offers
    // other reports beside this one.
    CHECK(std::find(reports.begin(), reports.end(), "#[\"Cue sheet\"]") != reports.end());
    // Editing it starts from its own values.
    s.answers->queueCancel();
    CHECK(s.run(u"[safeSaveReportTemplate corvel_ \"Cue sheet\" true 'script]") == "cancel");
    CHECK(stringified(s.answers->requests().back()).find("\"Cues\"") != std::string::npos);
  }
  SECTION("a labels template and a diagram template") {
    s.answers->queueAnswer(U::read(u"[[name \"Tube labels\"] [pageSize letter]]"));
    CHECK(s.run(u"[safeSaveLabelsTemplate corvel_ undefined false 'script]") == "ok");
    s.answers->queueAnswer(U::read(u"[[name \"Site map\"] [diagramType siteLayout] [positionNameFilter \"\"]]"));
    // A diagram is saved without naming a table; its type comes from the diagramType answered in
    // the form.
    CHECK(s.run(u"[safeSaveDiagramTemplate corvel_ undefined false undefined]") == "ok");
    REQUIRE(blueprintRow(s, u"Tube labels"));
    REQUIRE(blueprintRow(s, u"Site map"));
    CHECK(u8(blueprintRow(s, u"Site map")->symbolAtKey(S::type.get())->name_) == "layout_diagram");
    const std::vector<std::string> labels = submenuLabels(s, u"menuItemPrintLabelsSubmenu");
    CHECK(std::find(labels.begin(), labels.end(), "#[\"Tube labels\"]") != labels.end());
  }
  SECTION("a template without a name saves nothing and says why") {
    const int before = s.undoSteps(KindBlueprints);
    s.answers->queueAnswer(U::read(u"[[name \"\"] [pageSize a4]]"));
    CHECK(s.run(u"[safeSaveReportTemplate corvel_ undefined false 'script]") == "error");
    CHECK(s.messages().back().rfind("||The template could not be saved", 0) == 0);
    CHECK(s.undoSteps(KindBlueprints) == before);
  }
}

TEST_CASE("Any table of the show is exported to the file chosen", "[app][menus][showCommands]") {
  ScriptedApp s;
  s.addShow();
  // The file dialogs have a queue of their own, apart from the one for forms. An export takes an
  // answer from each: the table from s.answers, then the file from dialogs.
  auto dialogs = std::make_shared<K_scriptedFileDialogs>();
  s.f.platform->services().fileDialogs = dialogs;
  const std::filesystem::path folder = newScratchFolder();
  // PDF, XLSX, then twelve text and twelve CSV filters: 14 is CSV in UTF-8.
  dialogs->queueAnswer(wide((folder / "positions").string()), 14);
  s.answers->queueAnswer(U::read(u"[[windowType positions]]"));
  CHECK(s.run(u"[safeExportAnyWindow corvel_]") == "ok");
  bool written = false;
  // Only the start of the file name is checked, so the loop accepts whatever extension the export
  // added to the chosen name.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    written = written || entry.path().filename().string().rfind("positions", 0) == 0;
  CHECK(written);
  // A cancelled save dialog writes nothing.
  dialogs->queueCancel();
  s.answers->queueAnswer(U::read(u"[[windowType script]]"));
  CHECK(s.run(u"[safeExportAnyWindow corvel_]") == "cancel");

  // The form's File type, encoding and line end are what is written, the
  // dialog asked for the name only (it says the XLSX entry was picked, as
  // the desktop's dialog cannot tell).
  dialogs->queueAnswer(wide((folder / "models").string()), 1);
  s.answers->queueAnswer(U::read(u"[[windowType models] [fileType csv] [encoding utf16Bom] [lineEnding lf]]"));
  CHECK(s.run(u"[safeExportAnyWindow corvel_]") == "ok");
  REQUIRE(std::filesystem::exists(folder / "models.csv"));
  CHECK_FALSE(std::filesystem::exists(folder / "models.xlsx"));
  CHECK(u8(dialogs->requests().back().defaultExtension.c_str()) == "csv");
  // Opened in binary so that the bytes arrive as written; in text mode Windows would turn CR LF
  // into LF and hide a wrong line end.
  std::ifstream in(folder / "models.csv", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // FF FE is the byte order mark of little-endian UTF-16, the encoding chosen in the form.
  CHECK(bytes.rfind("\xFF\xFE", 0) == 0);
  // Looks for the single byte 0D, which is how a carriage return starts in this encoding (0D 00).
  // Other characters can hold that byte too, for instance U+010D, so model names containing one
  // would fail this check.
  CHECK(bytes.find("\r") == std::string::npos);
  // The form's fields: the table, then the file type with its options.
  CHECK(s.run(u"[length [printOperation corvel_ 'script :exportFormFields]]") == "3");
}

TEST_CASE("The show commands without an open show say so and ask nothing", "[app][menus][showCommands]") {
  // Each command is complete with its arguments, so the missing show is what stops it and not a
  // badly formed call. A new show command that needs an open show belongs in this list.
  const char16_t* const commands[] = {
      u"[safeSetShowInformation corvel_]",
      u"[safeSetShowDuration corvel_]",
      u"[safeSetDefaultFiringSystemAndModuleType corvel_]",
      u"[safeSetCustomModuleConfiguration corvel_]",
      u"[safeSetDefaultAddressingBlueprint corvel_]",
      u"[safeLockOrUnlockAddresses corvel_ :lockAddresses]",
      u"[safeSetUniverse corvel_]",
      u"[safeSetSection corvel_]",
      u"[safeAddMaxEmatchesConstraint corvel_]",
      u"[safeAddMaxPinsPerRailConstraint corvel_]",
      u"[safeReaddress corvel_ :show]",
      u"[safeReaddress corvel_ :fillDown]",
      u"[safeCreateAddressingBlueprint corvel_]",
      u"[safeEditBlueprint corvel_ \"Rails\"]",
      u"[safeEditSelectedBlueprint corvel_]",
      u"[safeSaveReportTemplate corvel_ undefined false 'script]",
      u"[safeSaveLabelsTemplate corvel_ undefined false 'script]",
      u"[safeSaveDiagramTemplate corvel_ undefined false 'layout]",
      u"[safePrintWindow corvel_ 'script false :print]",
      u"[safeExportAnyWindow corvel_]",
      u"[saveAsShowTemplate corvel_]",
      u"[safeSelectConflicts corvel_ :eventTimeConflicts]",
  };
  for (const char16_t* command : commands) {
    INFO(u8(command));
    // A new application for each command, without addShow, so the message list holds what this one
    // command said and nothing from the turns before.
    ScriptedApp s;
    CHECK(s.run(command) == "error");
    // The list is compared as a whole: exactly one message, and no form's question before or after
    // it.
    const std::vector<std::string> said = {kNoShow};
    CHECK(s.messages() == said);
  }
  ScriptedApp s;
  // This one is kept out of the loop because it returns a name and not a status: without a show
  // the result is undefined where the others give error.
  CHECK(s.run(u"[safeGetBlueprintName corvel_]") == "undefined");
}

TEST_CASE("A show template is a copy of the show in the file chosen", "[app][menus][showCommands]") {
  ScriptedApp s;
  s.addShow();
  auto dialogs = std::make_shared<K_scriptedFileDialogs>();
  s.f.platform->services().fileDialogs = dialogs;
  const std::filesystem::path folder = newScratchFolder();
  Vey_show* show = s.f.app->activeShow();
  // The unsaved state and the path are noted first, because writing a template must not count as
  // saving the show: the show keeps its own file, and changes not yet saved there stay marked as
  // such.
  const bool unsavedBefore = show->tables().hasUnsavedChanges();
  const std::string pathBefore = stringified(show->filePath());
  // The name is answered without an extension and the command adds its own, so evening becomes
  // evening.vey.
  dialogs->queueAnswer(wide((folder / "evening").string()));
  CHECK(s.run(u"[saveAsShowTemplate corvel_]") == "ok");
  CHECK(std::filesystem::exists(folder / "evening.vey"));
  CHECK(show->tables().hasUnsavedChanges() == unsavedBefore);
  CHECK(stringified(show->filePath()) == pathBefore);
  dialogs->queueCancel();
  CHECK(s.run(u"[saveAsShowTemplate corvel_]") == "cancel");
}

TEST_CASE("The Language menu offers the languages a table translates", "[app][menus][showCommands]") {
  ScriptedApp s(true);
  s.addShow();
  // Builds one language's entry: its code, its name as a text, an empty value, and its translation
  // table. The menu is expected to judge a language by that last element.
  auto entry = [](U_symbol* code, const char16_t* phrases) {
    U_val read = U::read(phrases);
    // Phrases that do not read as a map are replaced by an empty one, so the table can be built
    // for a language that translates nothing.
    if (!read.isMap()) read = U_val::newMap();
    U_val table(false, K_translate::newTranslationTable(read.getMapZ()));
    return U_val::newArray({U_val(code), U_val::newText(code->name_), U_val(), table});
  };
  // Replaces the interpreter's list of languages before the menus are read; submenuLabels then has
  // them refreshed, so the menu is made from these four entries.
  s.f.ev.setVariable(S::languageTables_.get(),
                     U_val::newArray({entry(S::en.get(), u"{}"), entry(S::es.get(), u"{[\"||File\" \"Archivo\"]}"),
                                      entry(S::fr.get(), u"{}"), entry(S::ja.get(), u"{}")}),
                     false);
  // English, the interface's own, with no table of its own; Spanish with
  // one; French and Japanese would change nothing.
  const std::vector<std::string> translated = {"\"English\"", "\"Español\""};
  CHECK(submenuLabels(s, u"menuItemLanguage") == translated);
  // A translation installed later brings its language in.
  U_val french = U::read(u"{[\"||File\" \"Fichier\"]}");
  // Here 0 means success. The table goes in through the dialog layer's own call and not by setting
  // the variable again, and the next refresh must pick it up.
  REQUIRE(K_dialog::setLanguageTranslationTable(&s.f.ev, S::fr.get(), french.getMapZ()) == 0);
  // French is expected between English and Spanish although the entries above were given with es
  // before fr, so the menu's order is not the order of that list. Japanese, still with an empty
  // table, stays out.
  const std::vector<std::string> withFrench = {"\"English\"", "\"Français\"", "\"Español\""};
  CHECK(submenuLabels(s, u"menuItemLanguage") == withFrench);
}
