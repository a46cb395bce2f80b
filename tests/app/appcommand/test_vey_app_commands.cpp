// The application's catch-all command: what is no keyword, the answers
// without a show, the position groups and presets (a change answers ok,
// none error), the refreshes, the icon cache moved aside to its numbered
// backups and the serial download's arguments, dialog and port.
#include <catch.hpp>

#include <set>

#include "app/appcommand/vey_app_commands.h"
#include "app/icons/vey_icon_cache.h"
#include "k/platform/k_folders.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/pty_test_support.h"
#include "output/output_fixture.h"
#include "test_support.h"

using namespace outputTest;

namespace {

// The text must read as an array, or the test stops here instead of handing appCommand a null
// pointer.
U_val command(OutputFixture& f, const char16_t* args) {
  U_val rest = U::read(args);
  REQUIRE(rest.isArray());
  return f.app->appCommand(rest.getArrayZ());
}

// Gives the printed form, in which a text shows as #["..."] and a symbol as its bare name. Checks
// on a message's own characters use u8(command(...)) instead.
std::string answer(OutputFixture& f, const char16_t* args) { return stringified(command(f, args)); }

// Positions A, B and C, all selected (new rows are).
void threePositions(OutputFixture& f) {
  REQUIRE(f.newShow());
  f.addRows(Vey_tables::KindPositions, u"[{[position A]} {[position B]} {[position C]}]");
}

}  // namespace

TEST_CASE("appCommand: the keywords in their order, and what is none", "[app][appCommand]") {
  // These spot checks pin positions in the table, so a keyword inserted or removed in the middle
  // shifts the later ones and fails here. Adding one means moving the indexes 23, 43, 45 and 46
  // where they lie behind it.
  CHECK(Vey_appCommands::keywordAt(0) == S::activePartsId.get());
  CHECK(Vey_appCommands::keywordAt(23) == S::download.get());
  CHECK(Vey_appCommands::keywordAt(43) == S::fillDown.get());
  CHECK(Vey_appCommands::keywordAt(45) == U::internSymbol(u":saveAsDefaultConfiguration"));
  CHECK(Vey_appCommands::keywordAt(46) == Vey_appCommands::dialogEventNotificationKeyword());
  CHECK(Vey_appCommands::keywordAt(Vey_appCommands::kNumKeywords - 2) == U::internSymbol(u":setGroundImage"));
  CHECK(Vey_appCommands::keywordAt(Vey_appCommands::kNumKeywords - 1) == U::internSymbol(u":clearSatelliteImagery"));
  // The index just past the end answers null, so a caller may walk the table until it gets
  // nullptr.
  CHECK(Vey_appCommands::keywordAt(Vey_appCommands::kNumKeywords) == nullptr);
  // Symbols are interned, so the same name is the same pointer. A keyword entered twice would
  // leave the set smaller than kNumKeywords.
  std::set<U_symbol*> distinct;
  for (int i = 0; i < Vey_appCommands::kNumKeywords; ++i) distinct.insert(Vey_appCommands::keywordAt(i));
  CHECK(distinct.size() == size_t(Vey_appCommands::kNumKeywords));

  OutputFixture f;
  // In turn: nothing at all, a number, a keyword's name as a string, an unknown symbol, and a
  // keyword with a colon it does not have. The colon is part of the name, so :activePartsId is not
  // activePartsId.
  for (const char16_t* args : {u"[]", u"[7]", u"[\"activePartsId\"]", u"[frobnicate]", u"[:activePartsId]"}) {
    INFO(U_string::toUtf8String(args));
    CHECK(answer(f, args) == "error");
  }
}

TEST_CASE("appCommand: the answers without a show", "[app][appCommand]") {
  OutputFixture f;
  struct Case {
    const char16_t* args;
    const char* expected;
  } cases[] = {
      {u"[activePartsId]", "1"},
      {u"[cameraPresetName 12]", "#[\"\"]"},
      {u"[cameraPresetName]", "#[\"\"]"},
      {u"[positionNameFromSid 12]", "undefined"},
      {u"[renameOrDeleteCameraPreset 12 no]", "error"},
      {u"[renameOrDeleteCameraPreset 12 \"Overview\"]", "error"},
      {u"[renameOrDeletePositionGroupPreset #<\"@a\"> no]", "error"},
      {u"[:breakApartAssortmentQuotasPreflight]", "error"},
      {u"[:clearAllTubeAssignments]", "error"},
      {u"[:clearTubeAssignmentsOfSelectedEvents]", "error"},
      {u"[:selectEventsMissingTubeAssignments]", "error"},
      {u"[:showMetrics]", "{}"},
      {u"[:selectedRowInEffectsWindowIsRack]", "false"},
      {u"[:selectLocation]", "error"},
      {u"[:eventSelectionMetrics]", "{}"},
      {u"[:deleteUnreferencedEffects]", "error"},
      {u"[:clearQuotas]", "error"},
      {u"[:addTemporaryStateLease]", "error"},
      {u"[:matchingEffectCounts]", "[0 0 0]"},
      {u"[:updateMyEffects]", "error"},
      {u"[:updatePerShowEffects {} -1]", "error"},
      {u"[:partsWindowContentIsEditable]", "true"},
      {u"[:selectEffectReferencedByScriptEvent]", "error"},
      {u"[:formattedSelectedPositionsNameStem]", "#[\"\"]"},
      {u"[:createPositionGroup :formValues \"Finale\"]", "error"},
      {u"[:selectPositionGroup :formValues #<\"@a\">]", "error"},
      {u"[:selectPositionsByName :formValues \"A\"]", "error"},
      {u"[:subtractUsedFromAvailable]", "error"},
      {u"[:closeContextMenuOrChooserOrPreviewer]", "ok"},
      {u"[:applyOrderQuotas [[\"partNumber\" \"quota\"]]]", "error"},
      {u"[:updateOrder]", "{[t Result2] [is_err true] [v undefined]}"},
      {u"[:triggerChooser]", "{[t Result2] [is_err false] [v undefined]}"},
      {u"[:numSelectedPositions]", "0"},
      {u"[windowTypeVisible]", "false"},
      {u"[windowTypeVisible notAType]", "false"},
      {u"[sortCriteriaIncludeAddress]", "false"},
      {u"[fillDown]", "error"},
  };
  // All cases run in order on one fixture that never gets a show, so a case that left something
  // behind in the application would be seen by those after it.
  for (const Case& c : cases) {
    INFO(U_string::toUtf8String(c.args));
    CHECK(answer(f, c.args) == c.expected);
  }
  // The lease is the application's own, show or not.
  CHECK(answer(f, u"[:addTemporaryStateLease vey_testLease 5 60.0]") == "ok");
  // The command's ok says only that the lease was accepted; reading it back shows that the value 5
  // was stored under that symbol.
  CHECK(stringified(f.app->face().temporaryStateLease(U::internSymbol(u"vey_testLease"))) == "5");
}

TEST_CASE("appCommand: position groups from the form and the preset menu", "[app][appCommand]") {
  OutputFixture f;
  threePositions(f);
  CHECK(answer(f, u"[:numSelectedPositions]") == "3");
  // The form's name loses its blanks and gains one at sign; the show keeps
  // group names in lower case.
  CHECK(u8s(Vey_appCommands::positionGroupNameOfForm(u"  Finale ")) == "@Finale");
  // A name that already has its at sign gets no second one: " @Intro" only loses the blank.
  CHECK(u8s(Vey_appCommands::positionGroupNameOfForm(u" @Intro")) == "@Intro");
  // An empty form field still yields the sign alone, so the result is never an empty text.
  CHECK(u8s(Vey_appCommands::positionGroupNameOfForm(u"")) == "@");
  CHECK(u8(command(f, u"[:createPositionGroup :formValues \"  finale \"]")) ==
        "||Success!\nPosition group '{{@finale}}' created with {{3}} positions.");
  CHECK(u8(command(f, u"[:createPositionGroup :formValues \" @intro\"]")) ==
        "||Success!\nPosition group '{{@intro}}' created with {{3}} positions.");
  // The name counts only as a string right after :formValues. A bare string, a number in its place
  // and a missing value are each refused, and the list of names below shows that no group came of
  // them.
  CHECK(answer(f, u"[:createPositionGroup \"finale\"]") == "error");
  CHECK(answer(f, u"[:createPositionGroup :formValues 3]") == "error");
  CHECK(answer(f, u"[:createPositionGroup :formValues]") == "error");
  // positionGroupNames wants somewhere to put the matching group; this test looks just at the
  // names it returns.
  U_symbol* matching = nullptr;
  CHECK(stringified(f.app->activeShow()->positionGroupNames(&matching)) == "[#<\"@finale\"> #<\"@intro\">]");

  // Renaming and deleting answer ok only when a group changed.
  CHECK(answer(f, u"[renameOrDeletePositionGroupPreset #<\"@finale\"> \"closing\"]") == "ok");
  // The first rename took @finale away, so the same call finds no group and answers error.
  CHECK(answer(f, u"[renameOrDeletePositionGroupPreset #<\"@finale\"> \"again\"]") == "error");
  // The last argument is either a string, the new name, or the symbol no, which deletes. The
  // number 5 is neither, and @closing stays as it was.
  CHECK(answer(f, u"[renameOrDeletePositionGroupPreset #<\"@closing\"> 5]") == "error");
  CHECK(answer(f, u"[renameOrDeletePositionGroupPreset #<\"@intro\"> no]") == "ok");
  CHECK(answer(f, u"[renameOrDeletePositionGroupPreset #<\"@intro\"> no]") == "error");
  CHECK(stringified(f.app->activeShow()->positionGroupNames(&matching)) == "[#<\"@closing\">]");

  CHECK(u8(command(f, u"[:deletePositionGroup :formValues #<\"@closing\">]")) ==
        "||Success!\nPosition group '{{@closing}}' deleted.");
  CHECK(answer(f, u"[:deletePositionGroup :formValues \"@closing\"]") == "error");
  // A camera preset that is not there changes nothing.
  CHECK(answer(f, u"[renameOrDeleteCameraPreset 999 no]") == "error");
  CHECK(answer(f, u"[cameraPresetName 999]") == "#[\"\"]");
  // The positions by sid.
  U_array* rows = f.store(Vey_tables::KindPositions)->rows();
  // The store hands out the sids, so the test reads the one of the second row, B, rather than
  // assuming a number.
  const int32_t sid = rows->mapAtIndexZ(1)->valAtKey(S::sid.get()).getIntZ();
  CHECK(answer(f, (u"[positionNameFromSid " + U_string::fromUtf8String(std::to_string(sid)) + u"]").c_str()) == "B");
  CHECK(answer(f, u"[positionNameFromSid 99999]") == "undefined");
}

TEST_CASE("appCommand: the parts window's rack question", "[app][appCommand]") {
  OutputFixture f;
  REQUIRE(f.newShow());
  // The show's own effects as the parts window's collection.
  REQUIRE(f.app->collections()->partsRegistry());
  REQUIRE(stringified(f.app->collections()->partsRegistry()->selectParts(2)) == "ok");
  f.addRows(Vey_tables::KindParts, u"[{[partNumber r1] [partType rack]} {[partNumber s1] [partType shell]}]");
  K_rowStoreApi* parts = f.store(Vey_tables::KindParts);
  // New rows come selected, so the rack r1 and the shell s1 are both selected at this point. Such
  // a mixed selection does not count as a rack.
  CHECK(answer(f, u"[:selectedRowInEffectsWindowIsRack]") == "false");
  U_array* rows = parts->rows();
  // Sets every row's flag explicitly, leaving just the first row, the rack, selected. The second
  // loop does the same for the shell.
  for (uint32_t i = 0; i < rows->length(); ++i) parts->setRowSelected(rows->mapAtIndexZ(i), i == 0);
  CHECK(answer(f, u"[:selectedRowInEffectsWindowIsRack]") == "true");
  for (uint32_t i = 0; i < rows->length(); ++i) parts->setRowSelected(rows->mapAtIndexZ(i), i == 1);
  CHECK(answer(f, u"[:selectedRowInEffectsWindowIsRack]") == "false");
  // Two parts are in the collection and the first count is 2. The comparison ends there, so the
  // other two counts may change without failing this test.
  CHECK(answer(f, u"[:matchingEffectCounts]").rfind("[2 0 ", 0) == 0);
}

TEST_CASE("appCommand: the refreshes answer what happened", "[app][appCommand]") {
  // The collections' upkeep as the application offers it: a double stands
  // for its host, which refreshes or fails as told.
  struct Host final : Vey_appCommandsHost {
    // Shared by updateMyEffects and updatePerShowEffectsOfAllShows, so a total of 2 below means
    // that each got through once.
    int refreshes = 0;
    int fillDowns = 0;
    // Once set, the refreshes, the fill down and the script event's effect all report failure. The
    // host's int results follow one rule: 0 is success, anything else an error.
    bool fail = false;
    Vey_show* activeShow() override { return nullptr; }
    K_platformApi* platform() override { return nullptr; }
    U_evaluator* evaluator() override { return nullptr; }
    int32_t activePartsId() override { return 1; }
    U_val currentAuthToken() override { return U_val(); }
    U_val currentUsername() override { return U_val(); }
    Vey_editSessionApi* activePartsSession() override { return nullptr; }
    U_val installLanguageTranslationFile(const char16_t*) override { return U_val(); }
    U_val updateLanguageTranslationFile(const char16_t*) override { return U_val(); }
    int deleteCameraPreset(int32_t) override { return 1; }
    int renameCameraPreset(int32_t, const char16_t*) override { return 1; }
    U_symbol* regeneratePartsIcons() override { return S::ok.get(); }
    int activatePartsWindow() override { return 0; }
    int selectLocation(U_symbol*) override { return 0; }
    int addTemporaryStateLease(U_symbol*, const U_val&, double) override { return 0; }
    int32_t perShowEffectsUpdateCount(Vey_show*) override { return 0; }
    // The comma expression counts a refresh and yields 0; when told to fail, it returns 1 and
    // counts nothing.
    int updateMyEffects(U_map*) override { return fail ? 1 : (++refreshes, 0); }
    int updatePerShowEffectsOfAllShows(U_map*) override { return fail ? 1 : (++refreshes, 0); }
    U_val downloadScriptToFiringSystem(U_symbol*, int32_t) override { return U_val(); }
    U_val chooseFiringSystemScriptFile() override { return U_val(); }
    // With collect set the warning text is filled in even when the call fails, so the command has
    // to go by the return value and not by whether there is a text.
    int selectEffectReferencedByScriptEvent(std::u16string* warning, bool collect) override {
      if (collect) *warning = u"Generic effects";
      return fail ? 1 : 0;
    }
    void closeContextMenuOrChooserOrPreviewer() override {}
    U_val updateOrder(const U_val&, const U_val&) override { return U_val(); }
    void setOrderList(const U_val&) override {}
    int openChooser(U_symbol*, const U_val&) override { return ++choosers, 0; }
    void showMessage(const char16_t* text) override { messages.push_back(U_string::toUtf8String(text)); }
    int choosers = 0;
    std::vector<std::string> messages;
    // The result and the flag say different things. The script is known and visible (0, true), the
    // layout known but hidden (0, false), and any other type is an error (1).
    int isWindowTypeVisible(U_symbol* type, bool* visible) override {
      *visible = type == S::script.get();
      return type == S::script.get() || type == S::layout.get() ? 0 : 1;
    }
    int fillDownAddresses(U_array*) override { return fail ? 1 : (++fillDowns, 0); }
  } host;
  // The commands work through this pointer, so the host is declared first and outlives them.
  Vey_appCommands commands(&host);
  auto run = [&](const char16_t* text) {
    U_val rest = U::read(text);
    return stringified(commands.appCommand(rest.getArrayZ()));
  };
  CHECK(run(u"[:updatePerShowEffects {[p1 {}]} 4]") == "ok");
  // Both the map and a count that is not negative are needed. Without the count, or with -1, the
  // command answers error before it reaches the host, which is why the counter below stands at 2
  // and not 4.
  CHECK(run(u"[:updatePerShowEffects {[p1 {}]}]") == "error");
  CHECK(run(u"[:updatePerShowEffects {[p1 {}]} -1]") == "error");
  CHECK(run(u"[:updateMyEffects {[p1 {}]}]") == "ok");
  CHECK(host.refreshes == 2);
  CHECK(run(u"[fillDown :formValues [{[a 1]}]]") == "ok");
  // The form's value must be an array of rows; a single map is refused without calling the host,
  // so fillDowns stays at 1.
  CHECK(run(u"[fillDown :formValues {[a 1]}]") == "error");
  CHECK(host.fillDowns == 1);
  // The two keywords share one host method: the one ending in Warning asks it to collect and
  // answers with the text, the plain one answers just ok or error.
  CHECK(run(u"[:selectEffectReferencedByScriptEventWarning]") == "#[\"Generic effects\"]");
  CHECK(run(u"[:selectEffectReferencedByScriptEvent]") == "ok");
  CHECK(run(u"[windowTypeVisible script]") == "true");
  // False here means that the window is hidden. An unknown type also gives false, as the case
  // notAType above shows, so the two cannot be told apart by the answer.
  CHECK(run(u"[windowTypeVisible layout]") == "false");
  CHECK(run(u"[regeneratePartsIcons]") == "ok");
  // The orders that cannot be fetched are shown to the user; no chooser
  // opens.
  {
    // The inner block limits the life of this setting to the one command that needs an unreachable
    // service.
    ScopedEnv base("CORVEL3D_API_BASE", std::string("http://127.0.0.1:9"));
    CHECK(run(u"[:triggerChooser chooseOrderForQuotas]").rfind("{[t Result2] [is_err true]", 0) == 0);
    REQUIRE(host.messages.size() == 1);
    INFO(host.messages[0]);
    CHECK_FALSE(host.messages[0].empty());
    CHECK(host.choosers == 0);
  }
  // The same commands as above are run again with the host failing, so the change from ok to error
  // can come from nothing but its return value.
  host.fail = true;
  CHECK(run(u"[:updatePerShowEffects {[p1 {}]} 4]") == "error");
  CHECK(run(u"[:updateMyEffects {[p1 {}]}]") == "error");
  CHECK(run(u"[fillDown :formValues [{[a 1]}]]") == "error");
  // The double still writes "Generic effects" here, but the failure wins and the text is not
  // passed on.
  CHECK(run(u"[:selectEffectReferencedByScriptEventWarning]") == "error");
}

TEST_CASE("The icon cache goes to the first free numbered backup", "[app][appCommand][icons]") {
  // The desktop platform's files, and a cache whose host only counts the
  // tables' redraws.
  struct Host final : Vey_iconCacheHost {
    K_platformApi* platform = nullptr;
    int dropped = 0;
    K_platformApi* iconPlatform() override { return platform; }
    // With the renderer never ready and no GL context, no icon is drawn during the test, so the
    // folders hold what the test puts there.
    bool rendererReadyForIcons() override { return false; }
    bool hasMasterGlContext() override { return false; }
    int renderIconToFile(const char16_t*, int, int, const IconFilenameRec&) override { return 1; }
    // Adds 1 for mode 1 and 0 for other modes, so dropped counts just that kind of notice.
    void notifyIconChanged(int mode, U_symbol*) override { dropped += mode == 1; }
    void armIconTimer() override {}
    int textIndexUpdateDepth() override { return 0; }
  } host;
  // The test owns this platform and releases it at the end. The host gets it before the cache is
  // built, so that the cache can ask for it at any time.
  K_platformApi* platform = newWin32Platform();
  REQUIRE(platform);
  host.platform = platform;
  Vey_iconCache cache(&host);
  const fs::path temp = K_folders::inUserFolder(u"temp").toStdString();
  // Backups left by an earlier run would take the low numbers, and the first free one would no
  // longer be 000.
  fs::remove_all(temp);
  fs::create_directories(temp / "icon_cache" / "076_28_17_099");
  CHECK(cache.regenerate() == 0);
  CHECK(fs::is_directory(temp / "icon_cache_bkp~000" / "076_28_17_099"));
  // Nothing in the test makes icon_cache again between the two calls, yet a second backup appears:
  // regenerate() itself leaves a new folder in place of the one it moved.
  CHECK(cache.regenerate() == 0);
  CHECK(fs::is_directory(temp / "icon_cache_bkp~001"));
  CHECK(host.dropped == 2);
  // Every backup name taken: nothing moves, and the cache stays.
  fs::create_directories(temp / "icon_cache" / "kept");
  // With 000 and 001 already used, this takes 002 to 998, and 998 is the last number tried. The
  // %03d pads the number, so 2 becomes icon_cache_bkp~002.
  for (int n = 2; n < 999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "icon_cache_bkp~%03d", n);
    fs::create_directories(temp / name / "taken");
  }
  // With no free name the call reports 1, and the tables are not told to redraw: dropped stays at
  // 2.
  CHECK(cache.regenerate() == 1);
  CHECK(fs::is_directory(temp / "icon_cache" / "kept"));
  CHECK(fs::is_directory(temp / "icon_cache_bkp~998" / "taken"));
  CHECK(host.dropped == 2);
  fs::remove_all(temp);
  K_platformApi::releasePlatform(&platform);
}

TEST_CASE("appCommand: the serial download", "[app][appCommand][scriptDownload]") {
  OutputFixture f;
  // Port 10 is out of range for pd, whereas a wrong or missing system is a bad parameter. All
  // three are refused before any file dialog is shown.
  CHECK(u8(command(f, u"[download pd 10]")) == "Bad COM port");
  CHECK(u8(command(f, u"[download cobra 1]")) == "Bad parameter");
  CHECK(u8(command(f, u"[download]")) == "Bad parameter");
  CHECK(f.dialogs->requests().empty());
  // The dialog double takes its answers from a queue, so each answer has to be queued before the
  // command that opens the dialog.
  f.dialogs->queueCancel();
  CHECK(answer(f, u"[download pd 2]") == "cancel");
  REQUIRE(f.dialogs->requests().size() == 1);
  CHECK(u8s(f.dialogs->requests()[0].title) ==
        "Select firing system script file (please 'Export' to create the downloadable file)");

  // COM3 by default, a pseudo-terminal standing for it: the answer is the
  // download's own (a pseudo-terminal raises no clear-to-send line).
  PtyPort port(3);
  const std::string script = f.p("show.pdm");
  {
    // Binary mode keeps the line end exactly as written, and the block closes the stream so that
    // the whole script is on disk before the download reads it.
    std::ofstream out(script, std::ios::binary);
    out << "0001,0002\r\n";
  }
  f.dialogs->queueAnswer(wide(script));
  CHECK(u8(command(f, u"[download pd]")) == "||No carrier detected.");
  f.dialogs->queueAnswer(wide(script));
  // This keyword stops after the dialog and answers with the chosen path; no port is involved.
  CHECK(u8(command(f, u"[downloadPath]")) == script);
}
