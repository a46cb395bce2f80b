// The File menu's imports with their dialogs answered from scripted lists:
// another program's show as a new show or merged into the open one (also
// when File > Open is given such a file), a table file in a table window of
// its own, a damaged text file written again, effects and quotas read
// through the import job. A file that does not import says why and leaves
// what is open as it was; a cancelled dialog changes nothing.
#include <catch.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application/importers/vey_app_parts_importer.h"
#include "app/collections/vey_collections_install.h"
#include "app/core/vey_app_factories.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_show.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/k_test_support.h"
#include "menus/scripted_app.h"

using menuScripts::ScriptedApp;
using namespace editTest;
using Vey_tables::KindParts;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

const char kUnsavedQuestion[] = "||Save the changes to this show before closing it?";

// The cue list of another program: two cues at two positions on rail 02.
const char kCues[] =
    "Event Time,Effect Name,Position,ADDR,Prefire\r\n1.5,Red Peony,P1,21,0\r\n2.5,Green Peony,P2,22,0\r\n";

// The parts importer and the effect collections in the factory table
// while the application is made and lives.
struct ImportFactories {
  Vey_appFactories saved = Vey_appFactories::installed();
  ImportFactories() {
    installAppPartsImporter(Vey_appFactories::installed());
    Vey_effectCollections::install(Vey_appFactories::installed());
  }
  ~ImportFactories() { Vey_appFactories::installed() = saved; }
  ImportFactories(const ImportFactories&) = delete;
  ImportFactories& operator=(const ImportFactories&) = delete;
};

// The scripted application with the importer and the collections, and a
// folder for the files it reads and writes.
struct ImportCommands : ImportFactories, ScriptedApp {
  std::string folder = newScratchFolder();
  std::string write(const char* name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The import settings form's answers.
  void answerSettings() { answers->queueAnswer(U::read(u"[[angleConvention guess] [prefireUnits seconds]]")); }
  void answerButton(const char16_t* button) { answers->queueAnswer(U_val(U::internSymbol(button))); }
  uint32_t count(int kind) { return rows(kind)->length(); }
  int32_t activeId() { return f.app->activeShow() ? f.app->activeShow()->instanceNumber() : 0; }
  bool asked(const std::string& message) const {
    for (const std::string& m : messages())
      if (m == message) return true;
    return false;
  }
  // The show the app starts on, changed (one position added) when asked.
  int32_t openShow(bool changed) {
    REQUIRE(run(u"[newShow corvel_ :addInitialLaunchPosition]") != "0");
    if (changed) REQUIRE(run(u"[addPosition corvel_]") != "error");
    return activeId();
  }
};

}  // namespace

TEST_CASE("File > Import show: another program's cues as a new show or merged", "[app][menus][importCommands]") {
  ImportCommands s;
  const std::string cues = s.write("show.csv", kCues);

  SECTION("a new show takes the changed show's place once Don't save lets it go") {
    const int32_t before = s.openShow(true);
    s.files->queueAnswer(wide(cues), 0);
    s.answerSettings();
    s.answerButton(u"no");
    CHECK(s.run(u"[safeImportShow corvel_ :newShow]") == "ok");
    CHECK(s.asked(kUnsavedQuestion));
    CHECK(s.f.app->shows()->numShows() == 1);
    CHECK(s.f.app->shows()->showById(before) == nullptr);
    REQUIRE(s.count(KindScript) == 2);
    CHECK(s.cell(KindScript, 0, S::railAddress) == "#[\"02\"]");
    CHECK(s.cell(KindScript, 0, S::pinAddress) == "#[\"1\"]");
    CHECK(s.cell(KindScript, 1, S::pinAddress) == "#[\"2\"]");
    // The settings the form answered are kept for the next form.
    CHECK(s.run(u"[getPerUserSetting corvel_ 'prefireUnits]") == "seconds");
    // The form was asked with the seven import settings.
    CHECK(s.answers->anyRequestHas(S::kw_formFields.get()));
  }
  SECTION("Cancel to the question about the changed show imports nothing") {
    const int32_t before = s.openShow(true);
    s.files->queueAnswer(wide(cues), 0);
    s.answerSettings();
    s.answerButton(u"cancel");
    CHECK(s.run(u"[safeImportShow corvel_ :newShow]") == "cancel");
    CHECK(s.f.app->shows()->numShows() == 1);
    CHECK(s.activeId() == before);
    CHECK(s.count(KindScript) == 0);
  }
  SECTION("merging adds the cues to the open show without a question") {
    const int32_t before = s.openShow(true);
    const uint32_t positions = s.count(KindPositions);
    s.files->queueAnswer(wide(cues), 0);
    s.answerSettings();
    CHECK(s.run(u"[safeImportShow corvel_ :merge]") == "ok");
    CHECK_FALSE(s.asked(kUnsavedQuestion));
    CHECK(s.f.app->shows()->numShows() == 1);
    CHECK(s.activeId() == before);
    CHECK(s.count(KindScript) == 2);
    CHECK(s.count(KindPositions) == positions + 2);
    // The same file merged again shares its parts and positions.
    const uint32_t parts = s.count(KindParts);
    s.files->queueAnswer(wide(cues), 0);
    s.answerSettings();
    CHECK(s.run(u"[safeImportShow corvel_ :merge]") == "ok");
    CHECK(s.count(KindScript) == 4);
    CHECK(s.count(KindParts) == parts);
    CHECK(s.count(KindPositions) == positions + 2);
  }
  SECTION("a damaged file says so and leaves the open show as it was") {
    const int32_t before = s.openShow(true);
    const uint32_t positions = s.count(KindPositions);
    // A gzip stream cut short, then a picture, each named as a show.
    const std::string cut = s.write("cut.hbs", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x2b", 11));
    const std::string png = s.write("picture.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    for (const std::string& file : {cut, png}) {
      for (const char16_t* how : {u"[safeImportShow corvel_ :merge]", u"[safeImportShow corvel_ :newShow]"}) {
        INFO(file << " " << u8(how));
        s.files->queueAnswer(wide(file), 0);
        s.answerSettings();
        // Don't save, for the new show's question about the changed one.
        if (u8(how).find(":newShow") != std::string::npos) s.answerButton(u"no");
        CHECK(s.run(how) == "error");
        CHECK(s.answers->pendingAnswers() == 0);
        CHECK(s.asked("||The show could not be imported."));
        CHECK(s.f.app->shows()->numShows() == 1);
        CHECK(s.activeId() == before);
        CHECK(s.count(KindPositions) == positions);
        CHECK(s.count(KindScript) == 0);
      }
    }
  }
  SECTION("a cancelled file dialog or settings form changes nothing") {
    const int32_t before = s.openShow(false);
    s.files->queueCancel();
    CHECK(s.run(u"[safeImportShow corvel_ :newShow]") == "cancel");
    s.files->queueAnswer(wide(cues), 0);
    s.answerButton(u"cancel");
    CHECK(s.run(u"[safeImportShow corvel_ :merge]") == "cancel");
    CHECK(s.activeId() == before);
    CHECK(s.count(KindScript) == 0);
    // Only the settings form was asked: no message followed it.
    CHECK(s.messages() == std::vector<std::string>{"||Import show"});
  }
  SECTION("File > Open imports another program's show file as a new show") {
    const int32_t before = s.openShow(false);
    s.files->queueAnswer(wide(cues), 0);
    s.answerSettings();
    CHECK(s.run(u"[safeOpenShow corvel_]") == "ok");
    CHECK(s.f.app->shows()->numShows() == 1);
    CHECK(s.f.app->shows()->showById(before) == nullptr);
    CHECK(s.count(KindScript) == 2);
  }
}

TEST_CASE("File > Import as table and Fix corrupted ascii file", "[app][menus][importCommands]") {
  ImportCommands s;
  SECTION("a table file opens in a window of its own; a missing one says so") {
    const std::string table = s.write("table.csv", "a,b\r\n1,2\r\n");
    U_array* windows = s.f.ev.lookupArray(S::appWindows_.get());
    REQUIRE(windows);
    const uint32_t before = windows->length();
    s.files->queueAnswer(wide(table), 1);
    CHECK(s.run(u"[safeImportAsTable corvel_]") == "ok");
    CHECK(windows->length() == before + 1);
    CHECK(s.messages().empty());
    s.files->queueAnswer(wide(s.folder + "/missing.csv"), 1);
    CHECK(s.run(u"[safeImportAsTable corvel_]") == "error");
    CHECK(s.asked("||The file could not be imported."));
    CHECK(windows->length() == before + 1);
    s.files->queueCancel();
    CHECK(s.run(u"[safeImportAsTable corvel_]") == "cancel");
  }
  SECTION("the damaged file is written again under the name and format chosen") {
    const std::string broken = s.write("broken.csv", "caf\xe9\nline\x01two\n");
    const int txtAscii = K_file::saveFilterIndex(2, U::internSymbol(u"txt"), 3, false, 2);
    s.files->queueAnswer(wide(broken), 0);
    s.files->queueAnswer(wide(s.folder + "/fixed.csv"), txtAscii);
    CHECK(s.run(u"[safeFixCorruptedAsciiFile corvel_]") == "ok");
    CHECK(ImportCommands::read(s.folder + "/fixed.txt") == "caf\r\nlinetwo\r\n");
    CHECK(ImportCommands::read(broken) == "caf\xe9\nline\x01two\n");
    // The save dialog suggested the file it fixes.
    REQUIRE(s.files->requests().size() == 2);
    CHECK(u8(s.files->requests()[1].suggestedName) == s.folder + "/broken.csv");
    // A source that cannot be read says so; a cancelled save does nothing.
    s.files->queueAnswer(wide(s.folder + "/none.csv"), 0);
    s.files->queueAnswer(wide(s.folder + "/none-fixed.csv"), txtAscii);
    CHECK(s.run(u"[safeFixCorruptedAsciiFile corvel_]") == "error");
    CHECK(s.asked("||The file could not be fixed."));
    s.files->queueAnswer(wide(broken), 0);
    s.files->queueCancel();
    CHECK(s.run(u"[safeFixCorruptedAsciiFile corvel_]") == "cancel");
  }
}

TEST_CASE("Importing effects and quotas through the import job", "[app][menus][importCommands]") {
  ImportCommands s;
  SECTION("File > Import quotas sets the quotas of the show's effects") {
    s.openShow(false);
    addRows(s.f.app, KindParts, u"[{[partNumber A] [quota 4]} {[partNumber B] [quota 2]}]", {});
    const std::string quotas = s.write("quotas.csv", "Part Number,QTY\r\nA,7\r\n");
    s.files->queueAnswer(wide(quotas), 0);
    s.answers->queueAnswer(U::read(u"[]"));
    CHECK(s.run(u"[safeImportQuotasFile corvel_]") == "ok");
    CHECK(s.cell(KindParts, 0, S::partNumber) == "A");
    CHECK(s.cell(KindParts, 0, S::quota) == "7");
    // A file without a quantity column ends at the summary, which says why.
    const std::string noQuantity = s.write("noqty.csv", "Part Number,Colour\r\nA,red\r\n");
    s.files->queueAnswer(wide(noQuantity), 0);
    CHECK(s.run(u"[safeImportQuotasFile corvel_]") == "error");
    CHECK(s.asked("||File does not have a 'Quantity' column."));
    CHECK(s.cell(KindParts, 0, S::quota) == "7");
  }
  SECTION("without a show the quotas have nowhere to go") {
    REQUIRE(s.f.app->shows()->numShows() == 0);
    CHECK(s.run(u"[safeImportQuotasFile corvel_]") == "error");
    CHECK(s.asked("||Please open or create a show first."));
    CHECK(s.files->requests().empty());
  }
  SECTION("effects from a table file join the collection; a cancelled form adds nothing") {
    Vey_auxParts* mine = s.f.app->collections()->partsCollectionById(Vey_auxParts::kMyEffectsId);
    REQUIRE(mine);
    auto has = [&](const char16_t* number) {
      U_map* numbers = mine->partNumberMap();
      return numbers && numbers->valAtKey(U::internSymbol(number)).isDefined();
    };
    const std::string effects = s.write("effects.csv",
                                        "Item code,Effect Description,DUR\r\nA1,red peony,0105\r\n"
                                        "A2,green peony,0229\r\n");
    s.files->queueAnswer(wide(effects), 0);
    s.answerButton(u"cancel");
    CHECK(s.run(u"[safeAddPartsFile corvel_ 3]") == "cancel");
    CHECK_FALSE(has(u"A1"));
    s.files->queueAnswer(wide(effects), 0);
    s.answers->queueAnswer(U::read(u"[[durationUnits ssff]]"));
    CHECK(s.run(u"[safeAddPartsFile corvel_ 3]") == "ok");
    CHECK(has(u"A1"));
    CHECK(has(u"A2"));
    // A file that is not there ends in the job's message.
    s.files->queueAnswer(wide(s.folder + "/missing.csv"), 0);
    CHECK(s.run(u"[safeAddPartsFile corvel_ 3]") == "error");
    CHECK(s.asked("||File not found."));
  }
}
