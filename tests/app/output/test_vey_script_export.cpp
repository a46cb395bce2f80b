// The firing-script export handler on shows built here: the check runs and
// their selection, the message requests, the export written to a file (a
// Cobra script compared with the exporter's golden file), the failures, and
// the file-name request with its suggestion.
#include <catch.hpp>

#include "../export/golden_files.h"
#include "app/export/vey_exporter.h"
#include "output_fixture.h"

using namespace outputTest;

namespace {

// Four cues on rails 10 and 20, as the exporter's equal-times example.
const char16_t* const kCleanCues =
    u"[{[actionTime 1000] [partNumber p10000] [position pos11] [railAddress \"10\"] [pinAddress \"1\"]"
    u" [moduleType cobra_18m_100ths] [track \"2\"]}"
    u" {[actionTime 2200] [partNumber p10001] [position pos11] [railAddress \"10\"] [pinAddress \"2\"]"
    u" [moduleType cobra_18m_100ths] [track \"2\"]}"
    u" {[actionTime 2200] [partNumber p10002] [position pos11] [railAddress \"10\"] [pinAddress \"3\"]"
    u" [moduleType cobra_18m_100ths] [track \"2\"]}"
    u" {[actionTime 2200] [partNumber p10003] [position pos11] [railAddress \"20\"] [pinAddress \"4\"]"
    u" [moduleType cobra_18m_100ths] [track \"2\"]}]";

// Two events on pin 10-1 at different times, and one elsewhere.
const char16_t* const kConflictingCues =
    u"[{[actionTime 4000] [partNumber p10000] [position pos11] [railAddress \"10\"] [pinAddress \"1\"]"
    u" [moduleType cobra_18m_100ths]}"
    u" {[actionTime 6000] [partNumber p10001] [position pos11] [railAddress \"10\"] [pinAddress \"1\"]"
    u" [moduleType cobra_18m_100ths]}"
    u" {[actionTime 7000] [partNumber p10002] [position pos11] [railAddress \"10\"] [pinAddress \"2\"]"
    u" [moduleType cobra_18m_100ths]}]";

// The clean cues and an empty cue (no module type, no pin): a warning only.
const char16_t* const kWarnedCues =
    u"[{[actionTime 4000] [partNumber p10000] [position pos11] [railAddress \"10\"] [pinAddress \"1\"]"
    u" [moduleType cobra_18m_100ths]}"
    u" {[actionTime 9000] [position pos11]}]";

// The selected rows' action times, in row order.
std::vector<int> selectedTimes(OutputFixture& f) {
  std::vector<int> out;
  K_rowStoreApi* store = f.store(Vey_tables::KindScript);
  U_array* rows = store->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t time = 0;
    if (store->isRowSelected(row) && row->intAtKeyPermissive(S::actionTime.get(), &time) == Ok) out.push_back(time);
  }
  return out;
}

}  // namespace

TEST_CASE("Script export: a check run that finds nothing answers its all-clear line", "[app][scriptExport]") {
  struct Case {
    const char16_t* keyword;
    const char* line;
  } cases[] = {
      {u":eventTimeConflicts", "No pins have multiple event times."},
      {u":effectTimeConflicts", "No pins have multiple effect times."},
      {u":missingPartNumbers", "No pins have missing effects."},
      {u":invalidAddresses", "No pins have invalid addresses."},
      {u":unalignedTimes", "All times aligned to firing system time units."},
      {u":invalidModuleTypes", "No pins have invalid module types."},
  };
  OutputFixture f;
  f.cobraShow(kCleanCues);
  for (const Case& c : cases) {
    INFO(U_string::toUtf8String(c.keyword));
    // A row selected before: the check clears the selection first.
    f.store(Vey_tables::KindScript)->setRowSelected(f.store(Vey_tables::KindScript)->rows()->mapAtIndexZ(0), true);
    U_val answer = f.exportScript((std::u16string(u"[") + c.keyword + u"]").c_str());
    CHECK(u8(answer) == c.line);
    CHECK(f.selectedScriptRows() == 0);
  }
  // No check wrote its placeholder file.
  CHECK_FALSE(fs::exists("c:\\banana"));
  CHECK_FALSE(fs::exists(fs::path(U_string::toUtf8String(f.platform->appDirectoryPath())) / "c:\\banana"));
}

TEST_CASE("Script export: a check run that finds conflicts selects the rows and says so", "[app][scriptExport]") {
  OutputFixture f;
  f.cobraShow(kConflictingCues);
  U_val answer = f.exportScript(u"[:eventTimeConflicts]");
  const std::vector<std::string> text = lines(u8(answer));
  REQUIRE(text.size() == 2);
  CHECK(text[0] == "Summary");
  CHECK(text[1].find("(2) Multiple event times on same pin") != std::string::npos);
  CHECK((selectedTimes(f) == std::vector<int>{4000, 6000}));

  SECTION("a real export fires the pin at both times, as the controller takes it") {
    std::string message;
    CHECK(isPair(f.exportScript((u"[\"" + wide(f.p("refired.csv")) + u"\" :exportFiles]").c_str()), S::ok, &message));
    CHECK(lines(message).at(0) == "Summary of exported files");
    const std::string script = readFile(f.p("refired.csv"));
    CHECK(script.find(",channel 10,cue 1,") != script.rfind(",channel 10,cue 1,"));
    CHECK(script.find(",channel 10,cue 2,") != std::string::npos);
  }
  SECTION("a dry run has nothing to warn of: the controller fires a cue again") {
    CHECK(f.exportScript(u"[:getWarningMessage]").isUndefined());
    CHECK(f.exportScript(u"[:getErrorMessage]").isUndefined());
  }
}

TEST_CASE("Script export: errors come back whichever message was asked", "[app][scriptExport]") {
  OutputFixture f;
  f.cobraShow(
      u"[{[actionTime 1000] [partNumber p10000] [railAddress \"10\"] [pinAddress \"1\"]"
      u" [moduleType no_such_module_type]}]");
  for (const char16_t* request : {u"[:getErrorMessage]", u"[:getWarningMessage]", u"[:getSummaryMessage]"}) {
    INFO(U_string::toUtf8String(request));
    const std::vector<std::string> text = lines(u8(f.exportScript(request)));
    REQUIRE(text.size() == 2);
    CHECK(text[0] == "Errors:");
    INFO(text[1]);
    CHECK(text[1].find("module type.") != std::string::npos);
  }
  std::string message;
  CHECK(isPair(f.exportScript((u"[\"" + wide(f.p("bad.csv")) + u"\" :exportFiles]").c_str()), S::error, &message));
  CHECK(lines(message).at(0) == "Errors:");
  CHECK_FALSE(fs::exists(f.p("bad.csv")));
}

TEST_CASE("Script export: the summary, the export written and its golden script", "[app][scriptExport]") {
  OutputFixture f;
  f.cobraShow(kCleanCues);

  const std::vector<std::string> summary = lines(u8(f.exportScript(u"[:getSummaryMessage]")));
  REQUIRE(summary.size() >= 4);
  CHECK(summary.front() == "No errors or warnings.  Ready to export script files.");
  CHECK(summary[1] == "Universes: 1");
  CHECK(summary[2].find("Cobra") != std::string::npos);
  CHECK(summary.back() == "Continue?");
  // Without :getSummaryMessage or :exportFiles a clean show answers nothing.
  CHECK(f.exportScript(u"[:getErrorMessage]").isUndefined());
  CHECK(f.exportScript(u"[:getWarningMessage]").isUndefined());

  const std::string path = f.p("show.csv");
  std::string message;
  REQUIRE(isPair(f.exportScript((u"[\"" + wide(path) + u"\" :exportFiles]").c_str()), S::ok, &message));
  CHECK(lines(message).at(0) == "Summary of exported files");
  CHECK(message.find("Universes: 1") != std::string::npos);
  // The summary names the controller and the module type as the lists do.
  INFO(message);
  CHECK(message.find("; controller: Cobra; modules: 2; pins: 4") != std::string::npos);
  CHECK(message.find("\nModule types: Cobra 18M (100ths)") != std::string::npos);
  // A show's Cobra script opens with its (here empty) positions block, then
  // the cues exactly as the exporter's worked example has them.
  const std::string written = readFile(path);
  const std::string positions = "#version 2.0\r\n#beginPositions\r\n#positionName,x,y,z,diameter\r\n#endPositions\r\n";
  REQUIRE(written.rfind(positions, 0) == 0);
  CHECK_GOLDEN(written.substr(positions.size()), "cobra/equal_times.csv");
}

TEST_CASE("Script export: warnings, bad requests and no show", "[app][scriptExport]") {
  SECTION("a show with only warnings") {
    OutputFixture f;
    f.cobraShow(kWarnedCues);
    const std::vector<std::string> warnings = lines(u8(f.exportScript(u"[:getWarningMessage]")));
    REQUIRE(warnings.size() == 2);
    CHECK(warnings[0] == "Warnings:");
    CHECK(warnings[1].find("Missing module type (usually an empty cue).") != std::string::npos);
    CHECK(f.exportScript(u"[:getErrorMessage]").isUndefined());
  }
  SECTION("requests the handler cannot serve") {
    OutputFixture f;
    f.cobraShow(kCleanCues);
    std::string message;
    CHECK(isPair(f.exportScript(u"[12 :exportFiles]"), S::error, &message));
    CHECK(message == "||Missing filename");
    CHECK(isPair(f.exportScript(u"[:exportFiles]"), S::error, &message));
    CHECK(message == "||Missing filename");
    CHECK(f.exportScript(u"[]").isUndefined());
    CHECK(f.exportScript(u"[\"x.csv\" :somethingElse]").isUndefined());
  }
  SECTION("without a show") {
    OutputFixture f;
    REQUIRE(f.app->activeShow() == nullptr);
    CHECK(isSym(f.exportScript(u"[:getFilenameToSave]"), S::cancel));
    CHECK(isSym(f.exportScript(u"[:missingPartNumbers]"), S::error));
    CHECK(u8(f.exportScript(u"[:getSummaryMessage]")) == "||Please create a show and try again.");
    std::string message;
    CHECK(isPair(f.exportScript(u"[\"x.csv\" :exportFiles]"), S::error, &message));
    CHECK(message == "||Please create a show and try again.");
    CHECK(f.dialogs->requests().empty());
  }
}

TEST_CASE("Script export: the file-name request suggests the show's name with the script's extension",
          "[app][scriptExport]") {
  OutputFixture f;
  Vey_show* show = f.cobraShow(
      u"[{[actionTime 1000] [partNumber p10000] [railAddress \"1\"] [pinAddress \"1\"] [moduleType apex_m32]}]");
  REQUIRE(show->setFilePath(wide(f.p("s.vey")).c_str()) == Ok);
  f.dialogs->queueAnswer(wide(f.p("chosen.sho")));
  CHECK(u8(f.exportScript(u"[:getFilenameToSave]")) == f.p("chosen.sho"));
  REQUIRE(f.dialogs->requests().size() == 1);
  const K_fileDialogRequest& request = f.dialogs->requests()[0];
  CHECK(u8s(request.suggestedName) == f.p("s.sho"));
  CHECK(request.filter.find(u"*.sho") != std::u16string::npos);
  CHECK(request.filterIndex == 0);

  SECTION("cancelled") {
    f.dialogs->queueCancel();
    CHECK(isSym(f.exportScript(u"[:getFilenameToSave]"), S::cancel));
  }
  SECTION("a show without a path gets no suggestion") {
    OutputFixture g;
    g.cobraShow(kCleanCues);
    g.dialogs->queueCancel();
    CHECK(isSym(g.exportScript(u"[:getFilenameToSave]"), S::cancel));
    REQUIRE(g.dialogs->requests().size() == 1);
    CHECK(g.dialogs->requests()[0].suggestedName.empty());
    CHECK(g.dialogs->requests()[0].filter.find(u"Cobra\\*.csv") != std::u16string::npos);
  }
}

TEST_CASE("Script export: lines are translated one by one through the table", "[app][scriptExport]") {
  U_val table = U::read(u"[\"||Summary\" \"||Universes: {{1}}\" 12 \"plain\"]");
  U_val phrases = U::read(u"{[\"||Summary\" \"Zusammenfassung\"] [\"||Universes: {{~p}}\" \"Universen\"]}");
  U_val translations(false, K_translate::newTranslationTable(phrases.getMapZ()));
  U_val out = Vey_fileOutputs::newTranslatedTexts(table.getArrayZ(), translations.getMapZ());
  REQUIRE(out.getArrayZ()->length() == 3);
  CHECK(u8(out.getArrayZ()->valAtIndex(0)) == "Zusammenfassung");
  CHECK(u8(out.getArrayZ()->valAtIndex(1)) == "Universes: 1");
  CHECK(u8(out.getArrayZ()->valAtIndex(2)) == "plain");
  U_val unchanged = Vey_fileOutputs::newTranslatedTexts(table.getArrayZ(), nullptr);
  REQUIRE(unchanged.getArrayZ()->length() == 3);
  CHECK(u8(unchanged.getArrayZ()->valAtIndex(0)) == "||Summary");
}
