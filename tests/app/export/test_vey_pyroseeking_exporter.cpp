// The Pyroseeking exporter: the value tuples compared with the file in
// golden/pyroseeking (blast times with an offset, two-digit module and
// output texts, no position), pins fired at several times, addresses
// outside 0 to 99 that refuse the script, and the tb_Layout insert of the
// write step, which fails where Access files cannot be written.
#include <catch.hpp>

#include "app/export/exporters/vey_pyroseeking_exporter.h"
#include "app/export/vey_export_catalogue_source.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.mdb";
// The statement keeps its %ls placeholder when it reaches the platform, and the tuples are passed
// beside it. A tuple must therefore give its values in the order of these eight columns.
constexpr const char* kLayoutInsert =
    "INSERT INTO tb_Layout (FlowID, HostName, HostIndex, BlastTime, Addr, Channel, CDCode, Sector) VALUES %ls";

struct PyroseekingFixture : ExporterFixture {
  PyroseekingFixture() : ExporterFixture(S::pyroseeking.get()) {
    for (const char16_t* name : {u"E-peony", u"F-peony", u"G-peony", u"H-peony"}) part(name, 3000, name);
    // The offset is added after the lead is taken off: a row at 4500 has the blast time 4500 -
    // 3000 + 2000 = 3500.
    offsetMs = 2000;
  }
  U_map* output(int32_t time, const char16_t* partNumber, const char16_t* rail, const char16_t* pin) {
    // The position holds a comma and a single quote, either of which would upset a tuple of SQL
    // values if it were copied into one.
    return at(time, partNumber, u"pos ,'11", rail, pin, u"pyroseeking_32c");
  }
  void fourOutputs() {
    // The pins come both as "00" and "01" and as plain "2" and "3", while the tuples need two
    // digits for all of them. Pin 00 also shows that 0 is a valid output.
    output(4000, u"E-peony", u"1", u"00");
    output(4010, u"F-peony", u"20", u"01");
    output(4100, u"G-peony", u"20", u"2");
    output(4110, u"H-peony", u"20", u"3");
  }
};

}  // namespace

TEST_CASE("Pyroseeking rows are written as the database takes them", "[export][pyroseeking]") {
  SECTION("four outputs: blast times with the offset, two-digit addresses, no position") {
    PyroseekingFixture f;
    f.fourOutputs();
    const std::string text = f.run(kPath);
    CHECK_SAME_BYTES(text, golden("pyroseeking", "four_outputs.txt"));
    CHECK(text.find("pos ,'11") == std::string::npos);
    CHECK(f.messages().empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(texts(f.summary) ==
          std::vector<std::string>{
              "||{{1}}. File: \"{{test.mdb}}\"; controller: Pyroseeking; modules: {{2}}; pins: {{4}}"});
  }
  SECTION("one output at two times: one row at the earlier, reported") {
    PyroseekingFixture f;
    f.output(5000, u"E-peony", u"3", u"4");
    // The earlier row is added second, so the expected 3500 shows that the time decides which one
    // is kept and not the order of the rows.
    f.output(4500, u"F-peony", u"3", u"4");
    CHECK(f.run(kPath) == "(0, 'HOST', 1, 3500, '03', '04', 0, 0)\n");
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Multiple event times on same pin"});
    CHECK(f.status == ExportStatusDoneWithMessages);
  }
  SECTION("no rows: no text") {
    PyroseekingFixture f;
    // With no tuples there is no text at all, neither header nor closing line, since the text is
    // just the list of values for the insert.
    CHECK(f.run(kPath).empty());
    CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  }
}

TEST_CASE("A Pyroseeking address outside 0 to 99 refuses the script", "[export][pyroseeking]") {
  // The module type's template reads modules above 99; custom modules of
  // Pyroseeking may have outputs above 99 too.
  struct Case {
    const char16_t* rail;
    const char16_t* pin;
    const char16_t* customTemplate;
  };
  // 100 is the first module past the limit. The third case needs a custom template that allows
  // outputs up to 200, so that pin 150 is read as an address and is then refused for its size.
  for (const Case& c : {Case{u"120", u"1", nullptr}, Case{u"100", u"1", nullptr}, Case{u"7", u"150", u"#99-#200"}}) {
    INFO("rail " << u8(c.rail) << " pin " << u8(c.pin));
    PyroseekingFixture f;
    f.customTemplate = c.customTemplate;
    f.customController = S::pyroseeking.get();
    // The four valid rows are there to show that one address out of range empties the whole script
    // and is the one reported.
    f.fourOutputs();
    f.at(5000, u"H-peony", u"p", c.rail, c.pin, c.customTemplate ? u"custom_module" : u"pyroseeking_32c");
    CHECK(f.run(kPath).empty());
    CHECK(f.status == ExportStatusFailed);
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid address"});
    // The same rows in a run that wants no text: the address is still a problem, but with nothing
    // to write the run ends with messages instead of failing.
    CHECK(f.run(kPath, ExportModeExport, false).empty());
    CHECK(f.status == ExportStatusDoneWithMessages);
  }
}

TEST_CASE("A Pyroseeking export goes to the database's tb_Layout table", "[export][pyroseeking]") {
  PyroseekingFixture f;
  f.fourOutputs();
  const std::string dir = newScratchFolder();
  const std::u16string path = wide(dir + "/test.mdb");
  SECTION("through the Access bridge") {
    RecordingPlatform recording;
    // The recording platform stands in for Access and keeps the inserts it is given. It is
    // declared before the manager that points to it and so outlives it.
    recording.appDirectory = wide(dir);
    // The template is looked up below the application directory, which was set to the scratch
    // folder; its text shows up again at the start of the exported file.
    writeText(dir + "/translations/template_pyroseeking.mdb", "TEMPLATE\n");
    Vey_exporter accessManager{&recording, std::make_unique<Vey_catalogueExportSource>()};
    Vey_simpleExporterApi* exporter = accessManager.exporter(Vey_exporter::indexOfController(S::pyroseeking.get()));
    Vey_exportRun run = f.newRun();
    // Catalogue and platform are replaced by those of the second manager, so that the run and the
    // write step both work with the recording platform.
    run.catalogue = accessManager.catalogue();
    run.platform = accessManager.platform();
    run.offsetMs = 2000;
    REQUIRE(writeGroup(accessManager, exporter, run, 5, path.c_str(), u"mdb", &f.problems, &f.summary, &f.status) == 0);
    CHECK(f.status == ExportStatusDone);
    // The size is required first because the checks below read element 0.
    REQUIRE(recording.inserts.size() == 1);
    CHECK(recording.inserts[0].statement == kLayoutInsert);
    CHECK_SAME_BYTES(recording.inserts[0].rowsText, golden("pyroseeking", "four_outputs.txt"));
    // The database begins as the template, and the rows are put in after it, so the template's
    // contents must survive the export.
    CHECK(fileText(dir + "/test.mdb") == "TEMPLATE\n" + recording.inserts[0].rowsText + "\n");
  }
  SECTION("where Access files cannot be written, the export fails and writes nothing") {
    // The whole export is given the show, so the offset has to be in the show's settings here.
    f.show.settings.offsetMs = 2000;
    REQUIRE(f.manager.exportScript(&f.show, path.c_str(), &f.problems, &f.summary, &f.status, false,
                                   ExportModeExport) == 0);
    CHECK(f.status == ExportStatusFailed);
    CHECK(texts(f.problems).back() ==
          "||{{Pyroseeking}} scripts are Access database files, which cannot be written on this system.");
    // A failed export must not leave a copied template behind under the requested name.
    CHECK(folderFiles(dir).empty());
  }
}
