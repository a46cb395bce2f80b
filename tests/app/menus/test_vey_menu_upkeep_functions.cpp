// The menus' commands for the show's effects and quotas, the scenery's
// light, help and the admin tools, run from the script-function file with
// their dialogs answered from lists: what each changes (one undo step), the
// question asked before an operation that rewrites many rows, the refusals
// explained, and the bad input they meet (a help file without the topic, a
// file that is no translation file).
#include <catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "k/k_test_support.h"
#include "menus/scripted_app.h"
#include "u/text/u_reader.h"

using menuScripts::ScriptedApp;
using namespace editTest;
using Vey_tables::KindParts;
using Vey_tables::KindPerShowSettings;
using Vey_tables::KindScript;

namespace {

// The web service the inventory commands reach: a port on this machine
// that takes no connection.
void useLocalService() { setenv("CORVEL3D_API_BASE", "http://127.0.0.1:9", 1); }

// The whole message list is compared with this, so a command that says anything more, or says it
// twice, fails as well.
const std::vector<std::string> kNeedShow = {"||Please open or create a show first."};

// The show's own effects: A used by two events, B by none, C with a quota
// and used by one.
void addParts(ScriptedApp& s) {
  // Three effects with different quotas, so a cell read from the wrong row shows up as a wrong
  // number.
  addRows(s.f.app, KindParts, u"[{[partNumber A] [quota 4]} {[partNumber B] [quota 2]} {[partNumber C] [quota 7]}]",
          {});
  // The first three event rows are taken without a check, so the show must already be added and
  // hold at least three events: call addShow before this.
  U_array* events = s.rows(KindScript);
  const char16_t* numbers[] = {u"A", u"A", u"C"};
  // Two parallel arrays: the map at index i in props is applied to the row at index i in rows.
  // Event 0 gets A, event 1 gets A and event 2 gets C, which leaves B without an event.
  U_val rows = U_val::newArray();
  U_val props = U_val::newArray();
  for (uint32_t i = 0; i < 3; ++i) {
    rows.getArrayZ()->push(U_val(true, events->mapAtIndexZ(i)));
    props.getArrayZ()->push(U_val::newMap(S::partNumber.get(), U_val(U::internSymbol(numbers[i]))));
  }
  storeOf(s.f.app, KindScript)->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false);
}

// Reads one cell of the first effect with the given number, by comparing interned symbols down the
// rows. The answer "missing" means that there is no such row, while "undefined" is what a row
// without a value in that column gives; the tests rely on the difference.
std::string partCell(ScriptedApp& s, const char16_t* number, const U_symbolConstant& key) {
  U_array* rows = s.rows(KindParts);
  // The rows may be null, in which case the loop is skipped and the answer is "missing" as for an
  // unknown number.
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (rows->mapAtIndexZ(i)->symbolAtKey(S::partNumber.get()) == U::internSymbol(number))
      return s.cell(KindParts, i, key);
  return "missing";
}

}  // namespace

TEST_CASE("The effects commands need a show, and say so without one", "[app][menus][scriptFunctions]") {
  // Set before any app is made, so that no command in this test can reach a real service. The
  // variable stays set for the rest of the process.
  useLocalService();
  const char16_t* const commands[] = {
      u"[safeClearQuotas corvel_]",
      u"[safeDeleteUnreferencedEffects corvel_]",
      u"[safeBreakApartAssortmentQuotas corvel_]",
      u"[safeSubtractUsed corvel_]",
      u"[safeUpdatePerShowParts corvel_]",
      u"[safeUpdatePerShowPartsQuotasFromSalesOrder corvel_]",
      u"[safeUpdateSaleOrderFromUsed corvel_]",
      u"[adjustLightingAndShadows corvel_]",
  };
  // Each command gets an app of its own, without addShow. Messages therefore can't pile up from
  // one command to the next, and INFO names the command that failed.
  for (const char16_t* command : commands) {
    INFO(u8(command));
    ScriptedApp s;
    CHECK(s.run(command) == "error");
    CHECK(s.messages() == kNeedShow);
  }
}

TEST_CASE("Quotas are cleared and unused effects deleted, each as one undo step", "[app][menus][scriptFunctions]") {
  SECTION("clearing the quotas keeps the effects") {
    ScriptedApp s;
    s.addShow();
    addParts(s);
    // Counted after addParts, because adding the effects and assigning them to events may itself
    // leave undo steps. Only the difference made by the command is checked.
    const int before = s.undoSteps(KindParts);
    CHECK(s.run(u"[safeClearQuotas corvel_]") == "ok");
    for (const char16_t* number : {u"A", u"B", u"C"}) {
      INFO(u8(number));
      // A cleared quota has no value at all; it isn't set to 0.
      CHECK(partCell(s, number, S::quota) == "undefined");
    }
    // Together with the loop above this shows that the rows were kept, since "undefined" comes
    // only from a row that was found.
    CHECK(s.rows(KindParts)->length() == 3);
    CHECK(s.undoSteps(KindParts) == before + 1);
    CHECK(s.messages().empty());
  }
  SECTION("deleting the unused effects leaves those events use") {
    ScriptedApp s;
    s.addShow();
    addParts(s);
    const int before = s.undoSteps(KindParts);
    CHECK(s.run(u"[safeDeleteUnreferencedEffects corvel_]") == "ok");
    // The row itself must be gone: "undefined" here would mean that only its quota was lost. A and
    // C must keep both their rows and their quotas of 4 and 7.
    CHECK(partCell(s, u"B", S::quota) == "missing");
    CHECK(partCell(s, u"A", S::quota) == "4");
    CHECK(partCell(s, u"C", S::quota) == "7");
    CHECK(s.undoSteps(KindParts) == before + 1);
  }
}

TEST_CASE("Operations on many effects say what they will do first", "[app][menus][scriptFunctions]") {
  SECTION("without assortments, breaking them apart is refused with the reason") {
    ScriptedApp s;
    s.addShow();
    addParts(s);
    const int before = s.undoSteps(KindParts);
    CHECK(s.run(u"[safeBreakApartAssortmentQuotas corvel_]") == "error");
    REQUIRE(s.messages().size() == 1);
    // Comparing find with 0 checks how the message starts and leaves the rest of its wording free.
    CHECK(s.messages()[0].find("||No effect of the show is an assortment") == 0);
    CHECK(s.undoSteps(KindParts) == before);
  }
  SECTION("an assortment's quota goes to its constituents once the user agrees") {
    // The same setup is run twice, refused and agreed, each in a new app, so the cancelled run
    // also shows what the rows look like when untouched.
    for (bool agree : {false, true}) {
      INFO((agree ? "agreed" : "cancelled"));
      ScriptedApp s;
      s.addShow();
      // The assortments are looked for in the effects the window shows.
      REQUIRE(s.run(u"[selectParts corvel_ 2]") != "error");
      // One assortment with a quota of 4 and two constituents without any. The constituents share
      // the assortment's number plus a suffix, and are written in the quoted symbol form; partCell
      // finds them by the plain text XYZ-01 and XYZ-02.
      addRows(s.f.app, KindParts,
              u"[{[partNumber XYZ] [quota 4]} {[partNumber #<\"XYZ-01\">]} {[partNumber #<\"XYZ-02\">]}]", {});
      const int before = s.undoSteps(KindParts);
      // The answer must be queued before the command runs, since the dialog is asked and answered
      // inside the run call.
      if (agree) s.answers->queueAnswer(U_val(S::ok.get()));
      else s.answers->queueCancel();
      const std::string answer = s.run(u"[safeBreakApartAssortmentQuotas corvel_]");
      // Cancelled, there is only the question; agreed, the summary follows it as a second message.
      // REQUIRE stops here on a wrong count, so the indexing below stays within the list.
      REQUIRE(s.messages().size() == (agree ? 2u : 1u));
      CHECK(s.messages()[0].find("||This function looks for effects representing assortments") == 0);
      // The question names the assortment it found, so the user can see what would be changed
      // before agreeing.
      CHECK(s.messages()[0].find("XYZ") != std::string::npos);
      if (agree) {
        CHECK(answer.find("||Summary") != std::string::npos);
        CHECK(s.messages()[1].find("||Summary") == 0);
        // The quota of 4 is split evenly over two constituents, 4 / 2 = 2.0 each, and the
        // assortment drops to 0.0 so that the total stays 4. The decimal point shows a calculated
        // value, where the untouched quota reads "4".
        CHECK(partCell(s, u"XYZ-01", S::quota) == "2.0");
        CHECK(partCell(s, u"XYZ-02", S::quota) == "2.0");
        CHECK(partCell(s, u"XYZ", S::quota) == "0.0");
        // Three rows change, yet one undo takes the whole operation back.
        CHECK(s.undoSteps(KindParts) == before + 1);
      } else {
        CHECK(answer == "cancel");
        CHECK(partCell(s, u"XYZ", S::quota) == "4");
        // Still undefined, not 0: a cancelled run mustn't write to the constituents at all.
        CHECK(partCell(s, u"XYZ-01", S::quota) == "undefined");
        CHECK(s.undoSteps(KindParts) == before);
      }
    }
  }
  SECTION("the generic effects keep no stock to subtract from") {
    ScriptedApp s;
    s.addShow();
    addParts(s);
    // Confirms the precondition: a new app starts with the generic effects active, which have id
    // 1. The show's own effects have id 2, as the next section uses.
    CHECK(s.run(u"[appCommand corvel_ [quote activePartsId]]") == "1");
    CHECK(s.run(u"[safeSubtractUsed corvel_]") == "error");
    const std::vector<std::string> said = {"||Please show My effects or an effects file in the Effects window first."};
    CHECK(s.messages() == said);
  }
  SECTION("the show's own effects cannot be updated from themselves") {
    ScriptedApp s;
    s.addShow();
    // The answer of selectParts isn't fixed here, only that it is no error; the next line checks
    // that the selection took effect.
    REQUIRE(s.run(u"[selectParts corvel_ 2]") != "error");
    REQUIRE(s.run(u"[appCommand corvel_ [quote activePartsId]]") == "2");
    CHECK(s.run(u"[safeUpdatePerShowParts corvel_]") == "error");
    REQUIRE(s.messages().size() == 1);
    CHECK(s.messages()[0].find("||Please show the effects to update from") == 0);
  }
  SECTION("updating from the generic effects says how many changed") {
    ScriptedApp s;
    s.addShow();
    addParts(s);
    // The command answers with the number it updated, and the message must carry that same number
    // between double braces. The test compares the two and leaves the number itself open.
    const std::string count = s.run(u"[safeUpdatePerShowParts corvel_]");
    REQUIRE(s.messages().size() == 1);
    CHECK(s.messages()[0] == "||Number of per-show effects updated: {{" + count + "}}");
  }
}

TEST_CASE("Commands of the web service say why they cannot reach it, and change nothing",
          "[app][menus][scriptFunctions]") {
  useLocalService();
  struct Case {
    const char16_t* command;
    const char* said;  // null: the service's own message
  };
  const Case cases[] = {
      {u"[safeUpdatePerShowPartsQuotasFromSalesOrder corvel_]",
       "||Please sign in to your Corvel account first (File > Account...)."},
      {u"[safeUpdateSaleOrderFromUsed corvel_]", "||Please sign in to your Corvel account first (File > Account...)."},
      {u"[configureCorvelInventoryConnection corvel_]", nullptr},
  };
  for (const Case& c : cases) {
    INFO(u8(c.command));
    ScriptedApp s;
    s.addShow();
    addParts(s);
    // Taken after the effects are in place, so any step beyond it would come from the refused
    // command.
    const int before = s.undoSteps(KindParts);
    CHECK(s.run(c.command) == "error");
    // One message, no more: a command that fails must not go on to report a result or a second
    // failure.
    REQUIRE(s.messages().size() == 1);
    // The first two commands stop at the missing sign-in with a fixed text. For the connection
    // command the wording isn't fixed, only that the user is told something.
    if (c.said) CHECK(s.messages()[0] == c.said);
    else CHECK_FALSE(s.messages()[0].empty());
    INFO(s.messages()[0]);
    // The message must have been shown as an error and not as a plain notice.
    CHECK(s.answers->anyRequestHas(S::kw_error.get()));
    CHECK(s.undoSteps(KindParts) == before);
    // The undo count alone would miss a change written without an undo step, so a quota is read
    // back too.
    CHECK(partCell(s, u"A", S::quota) == "4");
  }
}

TEST_CASE("The scenery's light is set from the form's numbers", "[app][menus][scriptFunctions]") {
  // Reads a setting through the script command, as text. The joined string is a temporary that
  // lives until the end of the full expression, so the pointer from c_str() holds during the run
  // call.
  auto setting = [](ScriptedApp& s, const char16_t* name) {
    return s.run((u"[perShowSetting corvel_ [quote " + std::u16string(name) + u"]]").c_str());
  };
  SECTION("three numbers set the three lights") {
    ScriptedApp s;
    s.addShow();
    // The form starts from the show's values.
    s.answers->queueAnswer(
        U::read(u"[[sceneSkydomeLightScale \"0.5\"] [sceneTerrainLightScale \"2\"] [sceneModelLightScale \"1.25\"]]"));
    // The form's answers are texts and are stored as numbers, which is why "2" comes back as 2.0
    // below.
    CHECK(s.run(u"[adjustLightingAndShadows corvel_]") == "ok");
    CHECK(setting(s, u"sceneSkydomeLightScale") == "0.5");
    CHECK(setting(s, u"sceneTerrainLightScale") == "2.0");
    CHECK(setting(s, u"sceneModelLightScale") == "1.25");
    // A successful run asks for the form and nothing else; there is no closing message to dismiss.
    REQUIRE(s.answers->requests().size() == 1);
    CHECK(s.answers->anyRequestHas(S::kw_formFields.get()));
    // The renderer's brightnesses follow.
    U_val render = s.f.app->activeShow()->settings().renderSettings(false);
    double sky = 0;
    REQUIRE(render.getMapZ()->doubleAtKeyPermissive(S::skydomeIntensity.get(), &sky) == Ok);
    // The sky's intensity is the show's own brightness times the scale just entered: with a
    // brightness of 0.8 it would be 0.5 * 0.8 = 0.4. The brightness is read from the show, so the
    // test doesn't depend on its default, and Approx allows for rounding.
    CHECK(sky == Approx(0.5 * [&] {
            double b = 0;
            U_val v;
            s.f.app->activeShow()->settings().perShowSettingValue(S::renderSkydomeBrightness.get(), &v);
            v.doublePermissive(&b);
            return b;
          }()));
  }
  SECTION("an answer that is no number from 0 to 10 changes none of them") {
    // Among these are a word and the numbers just outside the range on either side, -1 and 11.
    for (const char16_t* bad : {u"dark", u"-1", u"11", u""}) {
      INFO(u8(bad));
      ScriptedApp s;
      s.addShow();
      const std::string sky = setting(s, u"sceneSkydomeLightScale");
      // The bad number stands between two good ones. A command that stored each value as it read
      // it would already have set the sky to 0.5 before meeting it, so the values must all be
      // checked before the first is written.
      std::u16string answer = u"[[sceneSkydomeLightScale \"0.5\"] [sceneTerrainLightScale \"";
      answer += bad;
      answer += u"\"] [sceneModelLightScale \"1\"]]";
      s.answers->queueAnswer(U::read(answer.c_str()));
      CHECK(s.run(u"[adjustLightingAndShadows corvel_]") == "error");
      CHECK(setting(s, u"sceneSkydomeLightScale") == sky);
      // Two messages in order: the form's own text, then the refusal.
      const std::vector<std::string> said = {"||Adjust lighting and shadows",
                                             "||Please give numbers from 0 to 10 (1 is the usual light)."};
      CHECK(s.messages() == said);
    }
  }
}

TEST_CASE("The page of models opens in the browser once the user agrees", "[app][menus][scriptFunctions]") {
  for (bool agree : {false, true}) {
    INFO((agree ? "agreed" : "cancelled"));
    ScriptedApp s;
    // The browser as a double that records the address.
    s.run(u"[setq openBrowserWithUrl [lambda [address] [setq openedAddress_ address] [quote ok]]]");
    // Set beforehand so that the variable can be read after a cancelled run too, where the double
    // is never called.
    s.run(u"[setq openedAddress_ undefined]");
    if (agree) s.answers->queueAnswer(U_val(S::ok.get()));
    else s.answers->queueCancel();
    CHECK(s.run(u"[browseAndDownloadModels corvel_]") == (agree ? "ok" : "cancel"));
    CHECK(s.messages().size() == 1);
    // The script prints a string with its quotes, hence the escaped ones in the expected address.
    CHECK(s.run(u"openedAddress_") == (agree ? "\"https://www.corvel3d.com/models\"" : "undefined"));
  }
}

TEST_CASE("Help shows each topic's text from the help file", "[app][menus][scriptFunctions]") {
  const std::string path = sourceTreeFile("app/help_topics.txt");
  // Stops with a clear failure if the source tree can't be found, before an empty path is read.
  REQUIRE(!path.empty());
  U_val topics = U::read(wide(fileText(path)).c_str());
  REQUIRE(topics.isMap());
  // The topics the menus name, each with a title and a text of its own,
  // both translatable.
  const char16_t* const names[] = {u":view",
                                   u":addressing",
                                   u":blueprints",
                                   u":camera",
                                   u":filterSyntax",
                                   u":fillDown",
                                   u":readdressShow",
                                   u":letters",
                                   u":models",
                                   u":positions",
                                   u":songs",
                                   u":table",
                                   u":timeline",
                                   u":addressingConstraints",
                                   u":universeAndSection",
                                   u":reportsAndLabels",
                                   u":originMan"};
  // The list above has 17 names and each is looked up below, so an equal count means that the file
  // has no topic beyond them. A new topic needs both the list and this number changed.
  CHECK(topics.getMapZ()->length() == 17);
  for (const char16_t* name : names) {
    INFO(u8(name));
    // An entry is an array of two: the title at 0 and the text at 1.
    U_array* entry = topics.getMapZ()->arrayAtKey(U::internSymbol(name));
    REQUIRE(entry);
    REQUIRE(entry->length() == 2);
    const std::string title = u8(entry->valAtIndex(0).getWcsPermissive());
    const std::string text = u8(entry->valAtIndex(1).getWcsPermissive());
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    CHECK(title.rfind("||", 0) == 0);
    CHECK(text.rfind("||", 0) == 0);
    // Both commands are held to the same result: the topic's text as the only message, with its
    // title in the same single request.
    for (const char* command : {"safeHelp", "safeHelp2"}) {
      INFO(command);
      ScriptedApp s;
      CHECK(s.run((u"[" + wide(command) + u" corvel_ " + name + u"]").c_str()) == "ok");
      const std::vector<std::string> said = {text};
      CHECK(s.messages() == said);
      REQUIRE(s.answers->requests().size() == 1);
      // Both sides are printed the same way, so the title is looked for with its quotes, just as
      // it appears in the request.
      CHECK(stringified(s.answers->requests()[0]).find(stringified(entry->valAtIndex(0))) != std::string::npos);
    }
  }
}

TEST_CASE("Help without the topic says so instead of failing", "[app][menus][scriptFunctions]") {
  const std::string folder = newScratchFolder();
  const std::string lacking = folder + "/help_lacking.txt";
  writeText(lacking, "{[:table [\"||Table\" \"||Tables.\"]]}");
  struct Case {
    std::string file;
    const char* why;
  };
  // Three ways to have no text for :filterSyntax. The first file is well formed but holds only
  // :table, the second path is never written, and the third breaks off inside the very topic asked
  // for.
  const Case cases[] = {{lacking, "the file lacks the topic"},
                        {folder + "/no_such_file.txt", "there is no file"},
                        {folder + "/help_cut.txt", "the file is cut short"}};
  // Written after the list of cases, which holds only the path; it has to exist before the loop
  // runs.
  writeText(folder + "/help_cut.txt", "{[:filterSyntax [\"||Filter\" \"||Fil");
  for (const Case& c : cases) {
    INFO(c.why);
    ScriptedApp s;
    // Points this app at the case's file. It has to come before the help command, and it goes with
    // the app at the end of the turn.
    s.run((u"[setq corvelHelpTopicsFile_ \"" + wide(c.file) + u"\"]").c_str());
    CHECK(s.run(u"[safeHelp corvel_ :filterSyntax]") == "error");
    const std::vector<std::string> said = {"||No help for this topic."};
    CHECK(s.messages() == said);
    // Under the topic's name.
    REQUIRE(s.answers->requests().size() == 1);
    CHECK(stringified(s.answers->requests()[0]).find("\":filterSyntax\"") != std::string::npos);
  }
  // The topic the file has is shown.
  ScriptedApp s;
  s.run((u"[setq corvelHelpTopicsFile_ \"" + wide(lacking) + u"\"]").c_str());
  CHECK(s.run(u"[safeHelp2 corvel_ :table]") == "ok");
  CHECK(s.messages() == std::vector<std::string>{"||Tables."});
}

TEST_CASE("A file that is no translation file is refused, and the languages stay", "[app][menus][scriptFunctions]") {
  const std::string folder = newScratchFolder();
  const std::string translations = sourceTreeFile("translations/translations_es.txt");
  REQUIRE(!translations.empty());
  // The installed Spanish translations are kept as text and compared after every refused file, so
  // even a partly written file would be noticed.
  const std::string spanishBefore = fileText(translations);
  struct Case {
    const char* name;
    const char* text;
  };
  // An empty file, one that starts with a language code but breaks off, and one that is readable
  // data of another kind.
  const Case cases[] = {
      {"empty.txt", ""},
      {"cut.txt", "es\nMenu||File\n"},
      {"other.txt", "{[partNumber A] [quota 4]}\n"},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    const std::string pathname = folder + "/" + c.name;
    writeText(pathname, c.text);
    ScriptedApp s;
    // What the reader says of the file, as the command must show it.
    U_val direct = s.f.app->windows()->installLanguageTranslationFile(wide(pathname).c_str());
    REQUIRE(direct.isMap());
    // Any result other than ok counts as a refusal.
    CHECK(direct.getMapZ()->valAtKey(S::result.get()).getSymbolZ() != S::ok.get());
    const std::string readerSays = u8(direct.getMapZ()->valAtKey(S::message.get()).getWcsPermissive());
    CHECK_FALSE(readerSays.empty());

    // File dialogs have a queue of their own, apart from the one for questions and forms.
    s.files->queueAnswer(wide(pathname));
    CHECK(s.run(u"[safeInstallLanguageTranslationFile corvel_]") == "error");
    CHECK(s.messages() == std::vector<std::string>{readerSays});
    CHECK(s.answers->anyRequestHas(S::kw_error.get()));
    CHECK(fileText(translations) == spanishBefore);
  }
  SECTION("a cancelled file dialog does nothing") {
    ScriptedApp s;
    // Each command asks for one file, so a cancel is queued before each of the two. Neither may
    // comment on it with a message.
    s.files->queueCancel();
    CHECK(s.run(u"[safeInstallLanguageTranslationFile corvel_]") == "cancel");
    s.files->queueCancel();
    CHECK(s.run(u"[safeUpdateLanguageTranslationFile corvel_]") == "cancel");
    CHECK(s.messages().empty());
  }
}

TEST_CASE("The crash of the admin menu comes only once the user agrees", "[app][menus][scriptFunctions]") {
  for (bool agree : {false, true}) {
    INFO((agree ? "agreed" : "cancelled"));
    ScriptedApp s;
    // The crash built-in as a double that records its arguments.
    s.run(u"[setq crash [lambda [rest args] [setq crashedWith_ args] [quote crashed]]]");
    s.run(u"[setq crashedWith_ undefined]");
    if (agree) s.answers->queueAnswer(U_val(S::ok.get()));
    else s.answers->queueCancel();
    // The double's own answer, "crashed", comes back through the command, which shows that it was
    // really called; when cancelled the command answers "cancel" instead.
    CHECK(s.run(u"[safeConfirmCrash corvel_]") == (agree ? "crashed" : "cancel"));
    CHECK(s.messages().size() == 1);
    // The recorded arguments are indexed only if the double ran, since after a cancelled run the
    // variable is still undefined and holds no list.
    CHECK(s.run(u"[if [= crashedWith_ undefined] [quote none] [valueAt crashedWith_ 1]]") ==
          (agree ? ":dereference_null" : "none"));
  }
}

TEST_CASE("Effect icons that cannot be regenerated are said so, and the cache stays", "[app][menus][scriptFunctions]") {
  // The headless platform moves no file: the old cache cannot be moved
  // aside, as on a folder the user may not change.
  const char* base = getenv("CORVEL3D_USER_DIR");
  // The variable has to be set by whatever runs the tests. A null pointer must not reach the path
  // constructor on the next line.
  REQUIRE(base);
  const std::filesystem::path cache = std::filesystem::path(base) / "temp/icon_cache";
  // Does nothing if the folder is already there, and makes it otherwise, since the marker file
  // needs it.
  std::filesystem::create_directories(cache);
  writeText((cache / "old.png").string(), "icon");
  ScriptedApp s;
  CHECK(s.run(u"[safeRegeneratePartsIcons corvel_]") == "error");
  const std::vector<std::string> said = {"||The icon cache could not be moved aside; the icons stay as they are."};
  CHECK(s.messages() == said);
  // The old icon is still in its place with its content, so the cache was neither emptied nor
  // replaced before the failure was noticed.
  CHECK(fileText((cache / "old.png").string()) == "icon");
}

TEST_CASE("The upkeep and help commands run to an answer, whatever their dialogs answer",
          "[app][menus][scriptFunctions]") {
  useLocalService();
  const char16_t* const commands[] = {
      u"[safeUpdatePerShowParts corvel_]",
      u"[safeUpdatePerShowPartsQuotasFromSalesOrder corvel_]",
      u"[safeUpdateSaleOrderFromUsed corvel_]",
      u"[safeSubtractUsed corvel_]",
      u"[safeClearQuotas corvel_]",
      u"[safeBreakApartAssortmentQuotas corvel_]",
      u"[safeDeleteUnreferencedEffects corvel_]",
      u"[safeRegeneratePartsIcons corvel_]",
      u"[safeSelectLocation corvel_ :all]",
      u"[safeSelectLocation corvel_ [quote north]]",
      u"[configureCorvelInventoryConnection corvel_]",
      u"[adjustLightingAndShadows corvel_]",
      u"[safeHelp corvel_ :view]",
      u"[safeHelp2 corvel_ :addressing]",
      u"[safeHelp corvel_ :noSuchTopic]",
      u"[safeInstallLanguageTranslationFile corvel_]",
      u"[safeUpdateLanguageTranslationFile corvel_]",
  };
  // Each command runs twice: once with nothing queued, which stands for dialogs the user cancels,
  // and once with answers waiting.
  for (bool answering : {false, true}) {
    for (const char16_t* command : commands) {
      INFO(u8(command) << (answering ? " answered" : " cancelled"));
      ScriptedApp s;
      s.addShow();
      addParts(s);
      // Four answers, for commands that ask more than once. The text "1" is neither the ok symbol
      // nor a form's list of values, so the commands also meet an answer of an unexpected kind.
      // The queue for file dialogs stays empty in both passes.
      if (answering)
        for (int i = 0; i < 4; ++i) s.answers->queueAnswer(U_val::newText(u"1"));
      U_val out;
      // The evaluator is called directly, as its error state matters here and not the answer. A
      // command may well answer "error", as for a topic that doesn't exist; what it mustn't do is
      // break off the script.
      s.f.ev.evaluateText(&out, command);
      // The error text may be null, so it is tested before it is converted.
      INFO((s.f.ev.hasError() && s.f.ev.errorText() ? u8(s.f.ev.errorText()) : std::string()));
      CHECK_FALSE(s.f.ev.hasError());
    }
  }
}
