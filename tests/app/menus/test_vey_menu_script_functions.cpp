// The menus' commands in the script-function file: every head the menu bar's
// and the context menus' data files name is bound after start-up; and the
// editing commands run on
// a show with their dialogs and message boxes answered from a scripted
// list: what they change, that each change is one undo step, that a
// refusal is explained and a cancelled dialog does nothing.
#include <catch.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/application/startup/vey_script_startup.h"
#include "app/core/vey_gui_services.h"
#include "edit/edit_test_support.h"
#include "k/k_test_support.h"
#include "k/win32/k_win32_platform.h"
#include "menus/scripted_app.h"

using namespace editTest;
using menuScripts::ScriptedApp;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// Reads the bytes as they are, without line end conversion. A file that cannot be opened gives an
// empty string and no error, so the caller has to check what it got.
std::string fileText(const std::string& pathname) {
  std::ifstream in(pathname, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Finds the file from the root of the source tree and reads it as one form. The REQUIREs end the
// calling test at once, because a missing or malformed data file would leave the walk nothing to
// look at.
U_val readTreeFile(const std::string& relative) {
  const std::string path = sourceTreeFile(relative);
  REQUIRE(!path.empty());
  U_val value = U::read(wide(fileText(path)).c_str());
  REQUIRE(value.isArray());
  return value;
}

bool isHead(const U_val& form, U_symbol* head) {
  // The head is compared by address, which works because symbols are interned. An empty list, or
  // one that does not start with this symbol, is simply not a match.
  return form.isArray() && form.getArrayZ()->length() > 0 && form.getArrayZ()->symbolAtIndexZ(0) == head;
}

// [quote x], or 'x as the reader reads it.
bool isQuoted(const U_val& form) { return isHead(form, S::quote.get()) || isHead(form, U::internSymbol(u"U_quote")); }

// The heads of a command: every call in it, into the quoted command of a
// context item's action, but not into other quoted data.
void collectHeads(const U_val& form, std::set<std::string>* heads) {
  if (!form.isArray()) return;
  const U_array* call = form.getArrayZ();
  U_symbol* head = call->length() > 0 ? call->symbolAtIndexZ(0) : nullptr;
  // A list without a symbol at its head is skipped with everything in it. Quoted data is left
  // before its head is recorded, otherwise quote would be collected as a command and the data's
  // first words as calls.
  if (!head || isQuoted(form)) return;
  heads->insert(u8(head->name_));
  // The action's own head has been recorded already, so it is checked for a binding as well. The
  // command to run sits in slot 3 under quote. An action built differently fails the test here, so
  // its command cannot slip through uncounted.
  if (head == S::contextMenuItemAction.get()) {
    const U_val quoted = call->length() > 3 ? call->valAtIndex(3) : U_val();
    REQUIRE(isQuoted(quoted));
    REQUIRE(quoted.getArrayZ()->length() > 1);
    collectHeads(quoted.getArrayZ()->valAtIndex(1), heads);
    return;
  }
  // Arguments can be calls themselves. In [safeReplacePart corvel_ [bestSelectedOrBoxedPart
  // corvel_]] both heads are collected.
  for (uint32_t i = 1; i < call->length(); ++i) collectHeads(call->valAtIndex(i), heads);
}

// The items of a list, sub-menus included.
void collectItemHeads(const U_array* items, uint32_t from, std::set<std::string>* heads) {
  // The start index differs by caller: a sub-menu's list begins with the children symbol, so its
  // items start at 1, while a template's list starts at 0. A null list counts as empty.
  for (uint32_t i = from; items && i < items->length(); ++i) {
    const U_array* item = items->arrayAtIndexZ(i);
    // Slot 4 holds the action, so an entry with fewer than five elements, such as a separator, has
    // nothing to collect.
    if (!item || item->length() < 5) continue;
    const U_val action = item->valAtIndex(4);
    if (isHead(action, S::children.get())) collectItemHeads(action.getArrayZ(), 1, heads);
    else collectHeads(action, heads);
  }
}

// Walks both data files. The set keeps each head once, however many items use it.
std::set<std::string> menuHeads() {
  std::set<std::string> heads;
  const U_val bar = readTreeFile("src/app/menus/data/menu_bar_templates.txt");
  for (uint32_t t = 0; t < bar.getArrayZ()->length(); ++t)
    collectItemHeads(bar.getArrayZ()->arrayAtIndexZ(t), 0, &heads);
  const U_val context = readTreeFile("src/app/menus/data/context_menu_templates.txt");
  for (uint32_t m = 0; m < context.getArrayZ()->length(); ++m) {
    // A context menu is a pair with its list of items in slot 1, unlike the menu bar's templates,
    // which are lists of items themselves.
    const U_array* pair = context.getArrayZ()->arrayAtIndexZ(m);
    REQUIRE(pair);
    collectItemHeads(pair->arrayAtIndexZ(1), 0, &heads);
  }
  return heads;
}

}  // namespace

TEST_CASE("Every command of the menu bar and the context menus is bound after start-up",
          "[app][menus][scriptFunctions]") {
  std::string root = sourceTreeFile("");
  REQUIRE(!root.empty());
  // The platform takes the root folder without its last character. It lives on the stack and is
  // declared first, so it outlasts the services and the evaluator, which are deleted at the end of
  // the test.
  K_win32Platform platform(-1, -1, wide(root.substr(0, root.size() - 1)).c_str());
  U_evaluator* ev = new U_evaluator();
  Vey_guiServices* services = nullptr;
  // The capture has to exist before the start-up runs, or the messages checked below would be
  // missed.
  LogCapture log;
  Vey::init_script_globals(ev, &platform, false, &services);
  // A form of the script files that fails at start-up is reported in the log, and the start-up
  // call returns nothing to test. Looking for these words is how such a failure shows here.
  CHECK_FALSE(log.contains("not evaluated"));
  CHECK_FALSE(log.contains("failed"));

  const std::set<std::string> heads = menuHeads();
  // The walk reaches into sub-menus and into the quoted commands of context
  // items.
  CHECK(heads.count("setPerShowSetting"));
  // These known heads guard the loop below: if the walk found nothing, the loop would pass without
  // checking a single command.
  CHECK(heads.count("safeRenamePosition"));
  CHECK(heads.count("selectIfUnselectedAndSelectGroupsNoFilter"));
  CHECK(heads.count("safePrintWindow"));
  for (const std::string& head : heads) {
    // A new value for each head, so that a binding found for one cannot be mistaken for the next
    // one's. CHECK goes on after a failure, so one run lists all the heads that are not bound.
    U_val bound;
    ev->lookup(&bound, U::internSymbol(wide(head).c_str()));
    INFO(head);
    CHECK(bound.isDefined());
  }
  // The services were made with this evaluator, so they are deleted before it.
  delete services;
  U::deleteEvaluator(ev);
}

TEST_CASE("Menu commands with scripted answers: what each changes, as one undo step", "[app][menus][scriptFunctions]") {
  SECTION("renaming the selected positions numbers them") {
    ScriptedApp s;
    s.addShow();
    s.selectFirst(KindPositions, 3);
    // Undo steps are counted for each table, so the count is taken from the table the command
    // edits. Comparing before and after shows that three renamed rows make one step, not three.
    const int before = s.undoSteps(KindPositions);
    // Answers are queued before the command runs, because its dialogs take them from the list
    // while it is running.
    s.answers->queueAnswer(U_val::newText(u"Shell"));
    CHECK(s.run(u"[safeRenamePosition corvel_]") == "ok");
    std::string names;
    for (uint32_t i = 0; i < 3; ++i) names += s.cell(KindPositions, i, S::position) + " ";
    CHECK(names == "Shell-01 Shell-02 Shell-03 ");
    CHECK(s.undoSteps(KindPositions) == before + 1);
    CHECK(s.messages().size() == 1);  // the question only
  }
  SECTION("a group's name is trimmed and lower-cased") {
    ScriptedApp s;
    s.addShow();
    s.selectFirst(KindScript, 4);
    const int before = s.undoSteps(KindScript);
    s.answers->queueAnswer(U_val::newText(u"  G1 "));
    CHECK(s.run(u"[safeCombineAsGroup corvel_]") == "ok");
    // The answer had two spaces in front, one behind and a capital letter, and arrives as g1. The
    // cell prints as a list because the group column holds one.
    for (uint32_t i = 0; i < 4; ++i) CHECK(s.cell(KindScript, i, S::n_group) == "[g1]");
    // The fifth event was not selected and must stay without a group.
    CHECK(s.cell(KindScript, 4, S::n_group) == "undefined");
    CHECK(s.undoSteps(KindScript) == before + 1);
  }
  SECTION("offsets move the selection by a time, or to one") {
    // The answers are seconds and the cells hold milliseconds. The selected events start at 1000
    // and 2000, so 1.5 gives 2500 and 3500, and -0.5 gives 500 and 1500. The other command takes
    // 10 as the new time of the first event, 10000, and the second keeps its distance of 1000.
    struct Case {
      const char16_t* command;
      const char16_t* answer;
      const char* first;
      const char* second;
    };
    const Case cases[] = {
        {u"[safeOffsetTimes corvel_]", u"1.5", "2500", "3500"},
        {u"[safeOffsetTimes corvel_]", u"-0.5", "500", "1500"},
        {u"[safeOffsetTimesTo corvel_]", u"10", "10000", "11000"},
    };
    for (const Case& c : cases) {
      INFO(u8(c.command) << " " << u8(c.answer));
      ScriptedApp s;
      s.addShow();
      s.selectFirst(KindScript, 2);
      const int before = s.undoSteps(KindScript);
      s.answers->queueAnswer(U_val::newText(c.answer));
      CHECK(s.run(c.command) == "ok");
      CHECK(s.cell(KindScript, 0, S::actionTime) == c.first);
      CHECK(s.cell(KindScript, 1, S::actionTime) == c.second);
      // The third event is not selected and keeps its time.
      CHECK(s.cell(KindScript, 2, S::actionTime) == "3000");
      CHECK(s.undoSteps(KindScript) == before + 1);
    }
  }
}

TEST_CASE("Deleting a position says first how many events go with it", "[app][menus][scriptFunctions]") {
  // The show starts with three positions and twelve events, four at each position. The last three
  // members are what is left, and how often the user was asked.
  struct Case {
    bool withEvents;  // the first position keeps its four events
    bool answerDelete;
    size_t questions;
    uint32_t positionsLeft, eventsLeft;
  };
  // Deleting takes the four events along, 12 - 4 = 8. Cancelling leaves all three positions and
  // twelve events. A position without events goes without a question, and all twelve events stay.
  const Case cases[] = {{true, true, 1, 2, 8}, {true, false, 1, 3, 12}, {false, true, 0, 2, 12}};
  for (const Case& c : cases) {
    INFO(c.withEvents << " " << c.answerDelete);
    ScriptedApp s;
    s.addShow();
    // Events 0, 3, 6 and 9 are those at the first position. Sending them to the second leaves the
    // first one empty without changing the number of events.
    if (!c.withEvents) {
      // Its events moved to the second position first.
      for (uint32_t i = 0; i < 12; i += 3)
        s.rows(KindScript)->mapAtIndexZ(i)->setAtKey(U_val(S::position.get()), U_val(U::internSymbol(u"P-2")));
    }
    s.selectFirst(KindPositions, 1);
    // The question is confirmed with the symbol ok, not with a text. In the third case no question
    // comes up, and the queued answer is left unused.
    if (c.answerDelete) s.answers->queueAnswer(U_val(S::ok.get()));
    else s.answers->queueCancel();
    CHECK(s.run(u"[safeRemovePositions corvel_]") == (c.answerDelete ? "ok" : "cancel"));
    // The count must hold before the first message is read, since the next line takes it by index.
    REQUIRE(s.messages().size() == c.questions);
    // The four events at the first position, counted in the question.
    if (c.questions) CHECK(s.messages()[0].find('4') != std::string::npos);
    CHECK(s.rows(KindPositions)->length() == c.positionsLeft);
    CHECK(s.rows(KindScript)->length() == c.eventsLeft);
  }
}

TEST_CASE("safeEditorCommand runs an editor table's command and says its refusal", "[app][menus][scriptFunctions]") {
  SECTION("the options after the refusal reach the command, in one undo step") {
    ScriptedApp s;
    s.addShow();
    s.selectFirst(KindScript, 3);
    const int before = s.undoSteps(KindScript);
    // The third argument is the refusal to show if the command fails, and it is not passed on.
    // What follows belongs to the command: with :latest the times 1000, 2000 and 3000 all become
    // 3000.
    CHECK(s.run(u"[safeEditorCommand corvel_ :alignAtEarliest pleaseSelectMultipleEvents_ :eventTimes :latest]") ==
          "ok");
    CHECK(s.messages().empty());
    CHECK(s.undoSteps(KindScript) == before + 1);
    for (uint32_t i = 0; i < 3; ++i) CHECK(s.cell(KindScript, i, S::actionTime) == "3000");
    CHECK(s.cell(KindScript, 3, S::actionTime) == "4000");
  }
  SECTION("a command that answers error shows the refusal and changes nothing") {
    ScriptedApp s;
    s.addShow();
    // Selecting no rows is what makes the command refuse.
    s.selectFirst(KindScript, 0);
    const int before = s.undoSteps(KindScript);
    CHECK(s.run(u"[safeEditorCommand corvel_ :reverseOrder pleaseSelectMultipleEvents_]") == "error");
    const std::vector<std::string> said = {"||Please select multiple events in the show and try again."};
    CHECK(s.messages() == said);
    CHECK(s.undoSteps(KindScript) == before);
  }
  SECTION("without a show it says what the timing commands say") {
    ScriptedApp s;
    // There is no addShow in this section, so the refusal for a missing show comes first and the
    // text about selecting events is not used.
    CHECK(s.run(u"[safeEditorCommand corvel_ :reverseOrder pleaseSelectMultipleEvents_]") == "error");
    const std::vector<std::string> said = s.messages();
    REQUIRE(said.size() == 1);
    CHECK(s.run(u"[safeReverseOrder corvel_]") == "error");
    // Messages add up over the life of one application, so after the second command the list holds
    // both. They are the same text, which shows that the two ways to the command refuse alike.
    const std::vector<std::string> twice = {said[0], said[0]};
    CHECK(s.messages() == twice);
  }
}

TEST_CASE("Menu commands explain a refusal; a cancelled dialog does nothing", "[app][menus][scriptFunctions]") {
  SECTION("a fan of one event says what is missing and changes nothing") {
    ScriptedApp s;
    s.addShow();
    s.selectFirst(KindScript, 1);
    const int before = s.undoSteps(KindScript);
    CHECK(s.run(u"[safeMakeIntoFan corvel_]") == "error");
    const std::vector<std::string> said = {"||Please select at least two groups of events."};
    CHECK(s.messages() == said);
    // The box must also be marked as an error, not only carry the right text.
    CHECK(s.answers->anyRequestHas(S::kw_error.get()));
    CHECK(s.cell(KindScript, 0, S::pan) == "undefined");
    CHECK(s.undoSteps(KindScript) == before);
  }
  SECTION("the box of a refusal is titled after the command that refused") {
    // The first row refuses at once, having a single event to fan. The second asks for a time
    // first and refuses the answer, so its refusal is the second box.
    struct Case {
      const char16_t* command;
      const char16_t* answer;  // queued for a question before the refusal; null for none
      const char* title;
    };
    const Case cases[] = {{u"[safeMakeIntoFan corvel_]", nullptr, "||Make into fan"},
                          {u"[safeGotoTime corvel_]", u"not a time", "||Go to time"}};
    for (const Case& c : cases) {
      INFO(u8(c.command));
      ScriptedApp s;
      s.addShow();
      s.selectFirst(KindScript, 1);
      if (c.answer) s.answers->queueAnswer(U_val::newText(c.answer));
      // The result is not looked at here, as only the title of the refusal's box matters.
      s.run(c.command);
      std::string title;
      for (const U_val& request : s.answers->requests()) {
        const U_array* options = request.isArray() ? request.getArrayZ() : nullptr;
        // The options are a flat list in which a value follows its keyword, so the title stands
        // one place after :title. indexOf gives -1 when a keyword is absent, hence the signed
        // index. Requests without :error are questions and are passed over.
        const int at = options ? options->indexOf(U_val(S::kw_title.get())) : -1;
        if (options && options->indexOf(U_val(S::kw_error.get())) >= 0 && at >= 0)
          title = stringified(options->valAtIndex(uint32_t(at) + 1));
      }
      // The title is printed as a text with its quotation marks, so the expected one gets them
      // too. If no error box was found, the title is still empty and the check fails.
      CHECK(title == std::string("\"") + c.title + "\"");
    }
  }
  SECTION("a cancelled question changes nothing and shows nothing") {
    struct Case {
      const char16_t* command;
      int kind;
    };
    // Each row names the table its command works on, since the selection and the undo count have
    // to come from the same table.
    const Case cases[] = {{u"[safeRenamePosition corvel_]", KindPositions},
                          {u"[safeCombineAsGroup corvel_]", KindScript},
                          {u"[safeOffsetTimes corvel_]", KindScript}};
    for (const Case& c : cases) {
      INFO(u8(c.command));
      ScriptedApp s;
      s.addShow();
      s.selectFirst(c.kind, 3);
      const int before = s.undoSteps(c.kind);
      s.answers->queueCancel();
      CHECK(s.run(c.command) == "cancel");
      // The only box is the question itself; no refusal may follow a cancel.
      CHECK(s.messages().size() == 1);
      CHECK_FALSE(s.answers->anyRequestHas(S::kw_error.get()));
      CHECK(s.undoSteps(c.kind) == before);
      // Both tables are checked for every command, so a change to the table the command was not
      // meant for would show as well.
      CHECK(s.cell(KindPositions, 0, S::position) == "P-1");
      CHECK(s.cell(KindScript, 0, S::actionTime) == "1000");
    }
  }
  SECTION("without an open show a command says so and asks nothing") {
    const char16_t* const commands[] = {
        u"[safeMakeIntoFan corvel_]", u"[safeRenamePosition corvel_]", u"[safeSpreadOutEvenly corvel_]",
        u"[safeEditProperties corvel_ :event -1 'script]", u"[safeAngleOperation corvel_ :mirror]"};
    for (const char16_t* command : commands) {
      INFO(u8(command));
      // No show is added and no answer is queued. The exact list of messages shows that the
      // missing show is noticed before a question is asked.
      ScriptedApp s;
      CHECK(s.run(command) == "error");
      const std::vector<std::string> said = {"||Please open or create a show first."};
      CHECK(s.messages() == said);
    }
  }
  SECTION("the commands not built yet say so") {
    for (const char16_t* command :
         {u"[safeAddMultipleEventsXXX corvel_ :selectedPartsWithQuotas]", u"[xxx corvel_ :selectedPartsWithQuotas]"}) {
      ScriptedApp s;
      // With a show open, the message about a missing show cannot be what stops these commands.
      s.addShow();
      CHECK(s.run(command) == "error");
      const std::vector<std::string> said = {"||This command is not available yet."};
      CHECK(s.messages() == said);
    }
  }
}

TEST_CASE("Menu commands hand their form's answers to the operations with their flags",
          "[app][menus][scriptFunctions]") {
  // The form builders and applyOperation of the operation dialogs as
  // doubles that record what they are given (the fan forms are the real
  // ones).
  const char16_t* const doubles =
      u"[progn [setq applyOperation [lambda [app answers rest flags] [setq appliedWith_ [array answers flags]] "
      u"[quote ok]]] [setq operationFormFields [lambda [app keyword] [setq formOf_ keyword] "
      u"[array [array [quote timeInterval] \"||Time\" \"0.1\"]]]]]";
  // form is the keyword operationFormFields was given, and undefined where the double was not
  // reached, as with the fans, whose forms are built elsewhere. applied is what applyOperation
  // received: the answers, then the flags. For pairs the answers gain devicesPerFlightOrChain with
  // \"2\", which the user was not asked for.
  struct Case {
    const char16_t* command;
    uint32_t selected;
    const char* form;
    const char* applied;
  };
  // clang-format off
  const Case cases[] = {
      {u"[safeMakeIntoFan corvel_]",               3,  "undefined", "[[[x \"1\"]] [:fanOut]]"},
      {u"[safeMakeIntoSidewaysFan corvel_]",       3,  "undefined", "[[[x \"1\"]] [:makeIntoSidewaysFan]]"},
      {u"[safeMakeIntoWave corvel_]",              12, "undefined", "[[[x \"1\"]] [:wave]]"},
      {u"[safeMakeFlightsIntoFans corvel_]",       3,  "undefined", "[[[x \"1\"]] [:fanOut :byFlights]]"},
      {u"[safeSpreadOutEvenly corvel_]",           3,  ":evenly", "[[[x \"1\"]] [:evenly :alignToSnapToFps]]"},
      {u"[safeSpreadOutAccelerating corvel_]",     3,  ":accelerating",
       "[[[x \"1\"]] [:accelerating :alignToSnapToFps]]"},
      {u"[safeSpreadOutWithEaseInOut corvel_]",    3,  ":withEaseInOut",
       "[[[x \"1\"]] [:withEaseInOut :alignToSnapToFps]]"},
      {u"[safeMakeIntoSequence corvel_]",          3,  ":makeIntoSequence",
       "[[[x \"1\"]] [:makeIntoSequence :alignToSnapToFps]]"},
      {u"[safeMakeFlightsIntoSequences corvel_]",  3,  ":makeFlightsIntoSequences",
       "[[[x \"1\"]] [:makeIntoSequence :byFlights :alignToSnapToFps]]"},
      {u"[safeMakeFlightsIntoChains corvel_]",     3,  ":makeFlightsIntoChains",
       "[[[x \"1\"]] [:makeIntoSequence :byFlights :intoChain :alignToSnapToFps]]"},
      {u"[safeMakeIntoLetters corvel_]",           3,  ":makeIntoLetters",
       "[[[x \"1\"]] [:makeIntoLetters :alignToSnapToFps]]"},
      {u"[safeMakeIntoVerticalLetters corvel_]",   3,  ":makeIntoVerticalLetters",
       "[[[x \"1\"]] [:makeIntoLetters :alignToSnapToFps]]"},
      {u"[safeDuplicateIntoFlights corvel_]",      3,  ":duplicateIntoFlights", "[[[x \"1\"]] [:duplicateIntoFlights]]"},
      {u"[safeDuplicateIntoChains corvel_]",       3,  ":duplicateIntoChains",
       "[[[x \"1\"]] [:duplicateIntoFlights :intoChain]]"},
      {u"[safeDuplicateIntoPairs corvel_]",        3,  ":duplicateIntoPairs",
       "[[[x \"1\"] [devicesPerFlightOrChain \"2\"]] [:duplicateIntoFlights]]"},
      {u"[safeDuplicateWithOffsets corvel_]",      3,  ":duplicateWithOffsets",
       "[[[x \"1\"] [devicesPerFlightOrChain \"2\"]] [:duplicateIntoFlights :leaveOnlyTheCopiesSelected]]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.command));
    ScriptedApp s;
    s.addShow();
    // The doubles replace the definitions in this application's evaluator, so they are run again
    // for each new application and before the command that is to meet them.
    s.run(doubles);
    s.selectFirst(KindScript, c.selected);
    // A form answers with a list of pairs, each a field and its text. Field x belongs to no
    // operation, so finding it again in the record shows that the answers are handed on as they
    // came.
    s.answers->queueAnswer(U::read(u"[[x \"1\"]]"));
    CHECK(s.run(c.command) == "ok");
    CHECK(s.run(u"formOf_") == c.form);
    CHECK(s.run(u"appliedWith_") == c.applied);
    // The one dialog: the form, with the handler the application keeps.
    REQUIRE(s.answers->requests().size() == 1);
    CHECK(s.answers->anyRequestHas(S::kw_formFields.get()));
    CHECK(s.answers->anyRequestHas(S::kw_eventNotificationHandler.get()));
  }

  // Catch runs the test case from its start for each section, so the table above is gone through
  // again before this one.
  SECTION("duplicating again takes the last offsets without asking") {
    ScriptedApp s;
    s.addShow();
    s.run(doubles);
    s.selectFirst(KindScript, 2);
    // No offsets have been given in this application yet, so there is nothing to repeat and the
    // command refuses.
    CHECK(s.run(u"[safeDuplicateAgainWithSameOffsets corvel_]") == "error");
    const std::vector<std::string> first = {"||Please duplicate with offsets first."};
    CHECK(s.messages() == first);
    s.answers->queueAnswer(U::read(u"[[timeInterval \"0.5\"] [pan \"10\"]]"));
    CHECK(s.run(u"[safeDuplicateWithOffsets corvel_]") == "ok");
    // Clears the record, so the check below cannot pass on what the first duplication left there.
    s.run(u"[setq appliedWith_ undefined]");
    CHECK(s.run(u"[safeDuplicateAgainWithSameOffsets corvel_]") == "ok");
    CHECK(s.run(u"appliedWith_") ==
          "[[[timeInterval \"0.5\"] [pan \"10\"] [devicesPerFlightOrChain \"2\"]] "
          "[:duplicateIntoFlights :leaveOnlyTheCopiesSelected]]");
    // The two requests are the first refusal and the one form. Repeating the duplication adds
    // none, so the offsets came from the earlier answers.
    CHECK(s.answers->requests().size() == 2);
  }
  SECTION("hiding and unhiding run without a form") {
    ScriptedApp s;
    s.addShow();
    s.run(doubles);
    CHECK(s.run(u"[safeHideOrUnhideEvents corvel_ :unhideEvents]") == "ok");
    // The answers are an empty list, as there was no form, but the flag still arrives.
    CHECK(s.run(u"appliedWith_") == "[[] [:unhideEvents]]");
    CHECK(s.answers->requests().empty());
  }
}

TEST_CASE("Menu commands over the session's own operations", "[app][menus][scriptFunctions]") {
  // answer is queued only if the command asks something, and the same member decides how many
  // messages are expected: one for the question, or none.
  struct Case {
    const char16_t* command;
    int kind;
    uint32_t selected;
    const char16_t* answer;  // null: no question
    const char* result;
  };
  // clang-format off
  const Case cases[] = {
      {u"[safeStretchTotalDuration corvel_]",             KindScript,    3, u"4.0",  "ok"},
      {u"[safeReverseOrder corvel_]",                     KindScript,    3, nullptr, "ok"},
      {u"[safeAlignAtEarliest corvel_ :eventTimes :latest]", KindScript, 3, nullptr, "ok"},
      {u"[safeAngleOperation corvel_ :tilt5Clockwise]",   KindScript,    2, nullptr, "ok"},
      {u"[safeAddMultipleEvents corvel_ :withSelectedEffect]", KindScript, 0, u"3", "ok"},
      {u"[addMultiplePositions corvel_]",                 KindPositions, 0, u"2",   "ok"},
      {u"[safeSetPositionHeight corvel_]",                KindPositions, 1, u"2.5", "ok"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.command));
    ScriptedApp s;
    s.addShow();
    s.selectFirst(c.kind, c.selected);
    const int before = s.undoSteps(c.kind);
    if (c.answer) s.answers->queueAnswer(U_val::newText(c.answer));
    CHECK(s.run(c.command) == c.result);
    CHECK(s.messages().size() == (c.answer ? 1u : 0u));
    // Each row is one undo step in the table it names, even where several rows are added or
    // changed.
    CHECK(s.undoSteps(c.kind) == before + 1);
    const std::string command = u8(c.command);
    // The checks are chosen by a part of the command's name. The last branch takes whatever is
    // left and tests a height, so a new row in the table needs a branch of its own.
    if (command.find("Stretch") != std::string::npos) {
      // The three events span 1000 to 3000, and 4.0 seconds stretches that to 4000. The first
      // stays at 1000, the last goes to 5000, and the middle one remains halfway at 3000.
      CHECK(s.cell(KindScript, 0, S::actionTime) == "1000");
      CHECK(s.cell(KindScript, 1, S::actionTime) == "3000");
      CHECK(s.cell(KindScript, 2, S::actionTime) == "5000");
    } else if (command.find("Reverse") != std::string::npos) {
      CHECK(s.cell(KindScript, 0, S::actionTime) == "3000");
      CHECK(s.cell(KindScript, 2, S::actionTime) == "1000");
    } else if (command.find("AlignAt") != std::string::npos) {
      // All three take the latest time among them. The fourth event was not selected and stays at
      // 4000.
      for (uint32_t i = 0; i < 3; ++i) CHECK(s.cell(KindScript, i, S::actionTime) == "3000");
      CHECK(s.cell(KindScript, 3, S::actionTime) == "4000");
    } else if (command.find("tilt5") != std::string::npos) {
      // Two events are selected, so the third must still have no tilt.
      CHECK(s.cell(KindScript, 0, S::tilt) != "undefined");
      CHECK(s.cell(KindScript, 2, S::tilt) == "undefined");
    } else if (command.find("MultipleEvents") != std::string::npos) {
      // Twelve events and three new ones. In the same way, the branch below expects three
      // positions and two new ones.
      CHECK(s.rows(KindScript)->length() == 15);
    } else if (command.find("MultiplePositions") != std::string::npos) {
      CHECK(s.rows(KindPositions)->length() == 5);
    } else {
      // The height is the second of the three coordinates; the other two are not touched.
      CHECK(s.cell(KindPositions, 0, S::coordinates) == "[0.0 2.5 0.0]");
    }
  }

  SECTION("a refused group command names what is missing") {
    ScriptedApp s;
    s.addShow();
    s.selectFirst(KindScript, 1);
    // One event is selected and it is in no group, so there is nothing to break apart.
    CHECK(s.run(u"[safeBreakApartGroup corvel_ 1]") == "error");
    const std::vector<std::string> said = {"||Event is not a group."};
    CHECK(s.messages() == said);
  }
}

TEST_CASE("Every editing command runs to an answer, whatever its dialogs answer", "[app][menus][scriptFunctions]") {
  // Each as its menu item writes it. With the dialogs cancelled, and again
  // with a text for every question, none may stop with an evaluation error
  // (a misspelt name, a wrong argument count).
  const char16_t* const commands[] = {
      u"[safeMakeIntoFan corvel_]",
      u"[safeMakeIntoSidewaysFan corvel_]",
      u"[safeMakeIntoWave corvel_]",
      u"[safeMakeFlightsIntoFans corvel_]",
      u"[safeSpreadOutEvenly corvel_]",
      u"[safeStretchTotalDuration corvel_]",
      u"[safeSpreadOutBasedOnEffectDurations corvel_]",
      u"[safeSpreadOutAccelerating corvel_]",
      u"[safeSpreadOutWithEaseInOut corvel_]",
      u"[safeAlignNearlyEqualTimes corvel_]",
      u"[safeAlignAtEarliest corvel_ :effectTimes :earliest]",
      u"[safeReverseOrder corvel_]",
      u"[safeRandomizeOrder corvel_ true]",
      u"[safeAdjustTimes corvel_ :alignToResolution :eventTimes :tenths]",
      u"[safeOffsetTimes corvel_]",
      u"[safeOffsetTimesTo corvel_]",
      u"[safeGotoTime corvel_]",
      u"[safeMakeIntoSequence corvel_]",
      u"[safeMakeFlightsIntoSequences corvel_]",
      u"[safeMakeFlightsIntoChains corvel_]",
      u"[safeCombineAsChain corvel_]",
      u"[safeBreakApartChain corvel_]",
      u"[safeMakeIntoLetters corvel_]",
      u"[safeMakeIntoVerticalLetters corvel_]",
      u"[safeDuplicateIntoFlights corvel_]",
      u"[safeDuplicateIntoPairs corvel_]",
      u"[safeDuplicateIntoChains corvel_]",
      u"[safeDuplicateWithOffsets corvel_]",
      u"[safeDuplicateAgainWithSameOffsets corvel_]",
      u"[safeAngleOperation corvel_ :rotate90Clockwise]",
      u"[safeMirrorAngles corvel_]",
      u"[safeInvertAngles corvel_]",
      u"[safeStraightenAngles corvel_]",
      u"[safeArrangePositions corvel_ :circle]",
      u"[safeSetPositionHeight corvel_]",
      u"[safeRenamePosition corvel_]",
      u"[safeSelectPositionsByName corvel_]",
      u"[safeCreatePositionGroup corvel_]",
      u"[safeDeletePositionGroup corvel_]",
      u"[safeUpdatePositionGroup corvel_]",
      u"[addMultiplePositions corvel_]",
      u"[safeCombineAsGroup corvel_]",
      u"[safeBreakApartGroup corvel_ 2]",
      u"[safeEditGroup corvel_ 2]",
      u"[safeRenameGroup corvel_ 2]",
      u"[safeSelectSimilar corvel_ [quote script]]",
      u"[safeSelectAllEventsUsingPart corvel_ [bestSelectedOrBoxedPart corvel_]]",
      u"[safeHideOrUnhideEvents corvel_ :hideEvents]",
      u"[safeReplacePart corvel_ [bestSelectedOrBoxedPart corvel_]]",
      u"[safeChooseEffectForEvent corvel_]",
      u"[safeSelectEffectFromContextMenu corvel_]",
      u"[safeEditEffectFromContextMenu corvel_ :script]",
      u"[safeEditEffect corvel_]",
      u"[safeAddMultipleEvents corvel_ :chooseEffect]",
      u"[safeAddRacks corvel_ :forShow :usingAny true]",
      u"[safeRemoveRacks corvel_ :unused :forShow]",
      u"[safeEditRack corvel_]",
      u"[safeAddModel corvel_]",
      u"[safeSetSongVolume corvel_ -1]",
      u"[safeEditProperties corvel_ :position -1 'positions]",
      u"[safeEditProperties corvel_ :model -1 'models]",
      u"[safeEditProperties corvel_ :song -1 'songs]",
      u"[safeEditProperties corvel_ :event -1 'script]",
      u"[safeDialogIfError corvel_ [tableOperation corvel_ 'script :hideColumn] \"||This column cannot be hidden.\"]",
  };
  // The first round queues nothing, which leaves the dialogs cancelled. The second has a text
  // ready for them.
  for (bool answering : {false, true}) {
    for (const char16_t* command : commands) {
      INFO(u8(command) << (answering ? " answered" : " cancelled"));
      ScriptedApp s;
      s.addShow();
      // Rows are selected in both tables, so that commands on events and commands on positions get
      // past their first checks and into their own code.
      s.selectFirst(KindScript, 3);
      s.selectFirst(KindPositions, 2);
      if (answering)
        for (int i = 0; i < 4; ++i) s.answers->queueAnswer(U_val::newText(u"1"));
      // The command goes straight to the evaluator, because the test is about evaluation errors
      // and not about the answer. A command may refuse and still pass. Forms also get the plain
      // text 1 here instead of a list of pairs, and must cope with it.
      U_val out;
      s.f.ev.evaluateText(&out, command);
      // Placed after the evaluation so that a failure shows the error's own text. That text can be
      // null and is tested before it is converted.
      INFO((s.f.ev.hasError() && s.f.ev.errorText() ? u8(s.f.ev.errorText()) : std::string()));
      CHECK_FALSE(s.f.ev.hasError());
    }
  }
}

TEST_CASE("The property panel's answers are written to the selection as one undo step",
          "[app][menus][scriptFunctions]") {
  // The application's own panel and write back.
  ScriptedApp s;
  s.addShow();
  s.selectFirst(KindScript, 3);
  const int before = s.undoSteps(KindScript);
  // Only the pan is answered. It is typed as the text 45 and stored as a number, so the cells
  // print 45.0.
  s.answers->queueAnswer(U::read(u"[[pan \"45\"]]"));
  CHECK(s.run(u"[safeEditProperties corvel_ :event -1 'script]") == "ok");
  for (uint32_t i = 0; i < 3; ++i) CHECK(s.cell(KindScript, i, S::pan) == "45.0");
  // The fourth event is outside the selection and must not get a pan.
  CHECK(s.cell(KindScript, 3, S::pan) == "undefined");
  CHECK(s.undoSteps(KindScript) == before + 1);
  // The one dialog shows the panel's form.
  REQUIRE(s.answers->requests().size() == 1);
  CHECK(s.answers->anyRequestHas(S::kw_formFields.get()));
}

TEST_CASE("Menu commands run the application's own operations from their forms' answers",
          "[app][menus][scriptFunctions]") {
  SECTION("a fan of three groups tilts them apart and pans them") {
    ScriptedApp s;
    s.addShow();
    s.selectFirst(KindScript, 3);
    const int before = s.undoSteps(KindScript);
    // With an interval of 10 the three events are tilted to -10, 0 and 10, from left to right.
    s.answers->queueAnswer(U::read(u"[[angleInterval \"10\"] [anglePattern leftToRight]]"));
    CHECK(s.run(u"[safeMakeIntoFan corvel_]") == "ok");
    CHECK(s.cell(KindScript, 0, S::tilt) == "-10.0");
    // The middle event's tilt of 0 is expected as an empty cell, not as 0.0.
    CHECK(s.cell(KindScript, 1, S::tilt) == "undefined");
    CHECK(s.cell(KindScript, 2, S::tilt) == "10.0");
    for (uint32_t i = 0; i < 3; ++i) CHECK(s.cell(KindScript, i, S::pan) == "90.0");
    CHECK(s.cell(KindScript, 3, S::pan) == "undefined");
    CHECK(s.undoSteps(KindScript) == before + 1);
  }
  SECTION("spreading out evenly over two seconds") {
    ScriptedApp s;
    s.addShow({1000, 1300, 5000});
    s.selectFirst(KindScript, 3);
    const int before = s.undoSteps(KindScript);
    // Two seconds from the first event at 1000 put the last at 3000 and the middle one at 2000.
    // The gaps were 300 and 3700 before, so both the second and the third event have to move.
    s.answers->queueAnswer(U::read(u"[[duration \"2\"]]"));
    CHECK(s.run(u"[safeSpreadOutEvenly corvel_]") == "ok");
    CHECK(s.cell(KindScript, 0, S::actionTime) == "1000");
    CHECK(s.cell(KindScript, 1, S::actionTime) == "2000");
    CHECK(s.cell(KindScript, 2, S::actionTime) == "3000");
    CHECK(s.cell(KindScript, 3, S::actionTime) == "6000");
    CHECK(s.undoSteps(KindScript) == before + 1);
  }
  SECTION("letters of two characters on three events leave two and remove the third") {
    ScriptedApp s;
    s.addShow();
    s.selectFirst(KindScript, 3);
    const int before = s.undoSteps(KindScript);
    s.answers->queueAnswer(U::read(u"[[letters \"AB\"]]"));
    CHECK(s.run(u"[safeMakeIntoLetters corvel_]") == "ok");
    // The letters are drawn by events at the first two positions; the third
    // position's selected event is gone, its others stay.
    std::map<std::string, int> atPosition;
    // The third selected event is recognised by its time of 3000, which no other event may have
    // afterwards.
    bool thirdKept = false;
    for (uint32_t i = 0; i < s.rows(KindScript)->length(); ++i) {
      ++atPosition[s.cell(KindScript, i, S::position)];
      thirdKept = thirdKept || s.cell(KindScript, i, S::actionTime) == "3000";
    }
    // Each position had four events. The letters add more at the first two, but how many a letter
    // takes is left open, so the check asks only for more than four.
    CHECK(atPosition["P-1"] > 4);
    CHECK(atPosition["P-2"] > 4);
    // The third position loses just its selected event, 4 - 1 = 3.
    CHECK(atPosition["P-3"] == 3);
    CHECK_FALSE(thirdKept);
    CHECK(s.undoSteps(KindScript) == before + 1);
    CHECK(s.messages().size() == 1);  // the form only
  }
  SECTION("duplicating into flights of four adds three copies of each selected event") {
    ScriptedApp s;
    s.addShow();
    s.selectFirst(KindScript, 3);
    const int before = s.undoSteps(KindScript);
    s.answers->queueAnswer(U::read(u"[[devicesPerFlightOrChain \"4\"] [angleInterval \"5\"]]"));
    CHECK(s.run(u"[safeDuplicateIntoFlights corvel_]") == "ok");
    // Twelve events and three copies of each of the three selected ones make 21. The loop below
    // runs up to that number, so the test stops here if it is wrong.
    REQUIRE(s.rows(KindScript)->length() == 21);
    for (const char* time : {"1000", "2000", "3000"}) {
      int copies = 0;
      for (uint32_t i = 0; i < 21; ++i) copies += s.cell(KindScript, i, S::actionTime) == time;
      INFO(time);
      // The original and its three copies share one time, since the form gave an angle interval
      // but no time interval.
      CHECK(copies == 4);
    }
    CHECK(s.undoSteps(KindScript) == before + 1);
  }
}

TEST_CASE("The position commands run through the application's commands", "[app][menus][scriptFunctions]") {
  // Whether the position of the row is in the group @front.
  auto inFront = [](ScriptedApp& s, uint32_t row) {
    // A position without tags gives a null list and counts as not being in the group.
    const U_array* tags = s.rows(KindPositions)->mapAtIndexZ(row)->arrayAtKey(S::tags.get());
    return tags && tags->indexOf(U_val(U::internSymbol(u"@front"))) >= 0;
  };
  SECTION("selecting positions by name") {
    ScriptedApp s;
    s.addShow();
    // Typed in small letters although the position is called P-2, so the search must not depend on
    // case.
    s.answers->queueAnswer(U_val::newText(u"p-2"));
    CHECK(s.run(u"[safeSelectPositionsByName corvel_]") == "ok");
    // The count shows that a single position is selected, and the next line that it is the second
    // row.
    CHECK(storeOf(s.f.app, KindPositions)->numSelectedRows() == 1);
    CHECK(s.rows(KindPositions)->mapAtIndexZ(1)->boolAtKey(S::k_localSelected.get()));
  }
  SECTION("a position group is created, updated and deleted, each saying what it did") {
    ScriptedApp s;
    s.addShow();
    s.selectFirst(KindPositions, 2);
    // The spaces and the capital letter have to go: the group is stored as the tag @front.
    s.answers->queueAnswer(U_val::newText(u" Front "));
    CHECK(s.run(u"[safeCreatePositionGroup corvel_]") != "error");
    CHECK(inFront(s, 0));
    CHECK(inFront(s, 1));
    CHECK_FALSE(inFront(s, 2));
    // The question comes first and the confirmation second. The texts below are read from index 1,
    // so the count must hold.
    REQUIRE(s.messages().size() == 2);
    CHECK(s.messages()[1].find("@front") != std::string::npos);
    CHECK(s.messages()[1].find("created") != std::string::npos);

    // Typed as it was named, and as the sub-menu items name it.
    s.selectFirst(KindPositions, 3);
    s.answers->queueAnswer(U_val::newText(u"Front"));
    CHECK(s.run(u"[safeUpdatePositionGroup corvel_]") != "error");
    // The typed name Front must lead to the group that is stored as @front, and the third position
    // joins it.
    CHECK(inFront(s, 2));
    s.selectFirst(KindPositions, 1);
    // The name comes with the command, so no answer is queued. Only the first position is selected
    // now, and updating replaces the members: the second position leaves the group.
    CHECK(s.run(u"[safeUpdatePositionGroup corvel_ [quote #<\"@front\">]]") != "error");
    CHECK(inFront(s, 0));
    CHECK_FALSE(inFront(s, 1));
    CHECK(s.messages().back().find("updated") != std::string::npos);
    // Remembers the number of messages so far, since they add up, and the check after the deletion
    // counts only what is new.
    const size_t asked = s.messages().size();
    CHECK(s.run(u"[safeDeletePositionGroup corvel_ [quote #<\"@front\">]]") != "error");
    CHECK(s.messages().size() == asked + 1);  // no question, the show's message
    // Deleting the group takes its tag off all three positions; the positions themselves stay.
    for (uint32_t i = 0; i < 3; ++i) CHECK_FALSE(inFront(s, i));
    CHECK(s.messages().back().find("deleted") != std::string::npos);
  }
  SECTION("deleting a group no position is in is refused, not reported as done") {
    ScriptedApp s;
    s.addShow();
    s.answers->queueAnswer(U_val::newText(u"Front"));
    CHECK(s.run(u"[safeDeletePositionGroup corvel_]") == "error");
    // The exact list proves that no confirmation follows the refusal.
    const std::vector<std::string> said = {"||Position group to delete:", "||The position group could not be changed."};
    CHECK(s.messages() == said);
  }
  SECTION("a group of no selected positions is refused with a message") {
    ScriptedApp s;
    s.addShow();
    // No position is selected in this section. The name is still asked for, and the refusal comes
    // after the answer.
    s.answers->queueAnswer(U_val::newText(u"Front"));
    CHECK(s.run(u"[safeCreatePositionGroup corvel_]") == "error");
    const std::vector<std::string> said = {"||Name of the new position group of the selected positions:",
                                           "||The position group could not be changed."};
    CHECK(s.messages() == said);
    CHECK(s.answers->anyRequestHas(S::kw_error.get()));
    // The refused command must not have tagged a position on its way.
    CHECK_FALSE(inFront(s, 0));
  }
}
