// The Pyroleda exporter: the F3 script compared byte for byte with
// golden/pyroleda/ (cues shared by equal times, firing modes, tracks), the
// SQ3 tables written by the export
// run as one file per module and nothing else, mixed formats, and modules
// an SQ3 file name cannot carry.
#include <catch.hpp>

#include "app/export/exporters/vey_pyroleda_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.csv";

// The 3000 given to the parts is the lead in ms between firing and effect, so a row at 4000 is
// written with the time 4000 - 3000 = 1000. Part number and description are the same text, which
// lets an expected line be traced back to its row.
struct PyroledaFixture : ExporterFixture {
  PyroledaFixture() : ExporterFixture(S::pyroleda.get()) {
    for (const char16_t* name : {u"E-peony", u"F-peony", u"G-peony", u"H-peony"}) part(name, 3000, name);
  }
  Vey_pyroledaExporter* pyroleda() { return static_cast<Vey_pyroledaExporter*>(exporter()); }
  // A null track or mode leaves its key unset, which is how a row that says nothing about them is
  // made. The track is stored as a symbol, the mode as text in the custom script field.
  U_map* shot(int32_t time, const char16_t* partNumber, const char16_t* rail, const char16_t* pin,
              const char16_t* moduleType, const char16_t* track = nullptr, const char16_t* mode = nullptr) {
    U_map* r = at(time, partNumber, u"pos11", rail, pin, moduleType);
    if (track) r->setAtKey(S::track.get(), U_val(sym(track)));
    if (mode) r->setAtKey(S::customScriptField.get(), U_val::newText(mode));
    return r;
  }
  // The SQ3 rows of the worked example: modules 10 and 12.
  void sq3Rows() {
    // The modules alternate, so the exporter has to regroup the rows. Module 12 gets pin 2 before
    // pin 1, which shows that the lines of a module follow time and not pin number.
    shot(4000, u"E-peony", u"10", u"1", u"pyroleda_sq3");
    shot(4101, u"F-peony", u"12", u"2", u"pyroleda_sq3");
    shot(4101, u"G-peony", u"10", u"2", u"pyroleda_sq3");
    shot(4110, u"H-peony", u"12", u"1", u"pyroleda_sq3");
  }
};

}  // namespace

TEST_CASE("Pyroleda F3 scripts are written as the controller reads them", "[export][pyroleda]") {
  SECTION("cues shared by equal times, firing modes, tracks 1 to 5") {
    PyroledaFixture f;
    f.shot(4000, u"E-peony", u"10", u"1", u"pyroleda_f3");
    f.shot(4101, u"F-peony", u"10", u"2", u"pyroleda_f3");
    f.shot(4101, u"G-peony", u"10", u"3", u"pyroleda_f3", u"2", u"man");
    f.shot(4110, u"H-peony", u"10", u"4", u"pyroleda_f3", u"2", u"SLAve");
    CHECK_SAME_BYTES(f.run(kPath), golden("pyroleda", "f3.shw"));
    CHECK(f.messages().empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(
        texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.csv}}\"; controller: Pyroleda; modules: {{1}}; pins: {{4}}"});
    // The answer depends on the rows of the run just made: false after this F3 script, true after
    // the SQ3 rows of the next test case.
    CHECK_FALSE(f.pyroleda()->writesSeveralFiles());
  }
  SECTION("the last row that names a mode decides it") {
    PyroledaFixture f;
    // These three rows share one pin and one time and become one line. Auto comes after MAN and
    // replaces it; "later" is no mode name, so it is passed over although it stands last.
    f.shot(4000, u"E-peony", u"10", u"1", u"pyroleda_f3", nullptr, u"MAN");
    f.shot(4000, u"F-peony", u"10", u"1", u"pyroleda_f3", nullptr, u"Auto");
    f.shot(4000, u"F-peony", u"10", u"1", u"pyroleda_f3", nullptr, u"later");
    f.shot(5000, u"G-peony", u"10", u"2", u"pyroleda_f3", nullptr, u"slave");
    const std::string text = f.run(kPath);
    // The line takes the description of the first row, puts the number of rows, (3), before it and
    // marks the rest with "...".
    CHECK(text.find("@1,1000,AUTO,1,10,1,(pos11) (3) E-peony ...\r\n") != std::string::npos);
    CHECK(text.find("@2,2000,SLAVE,1,10,2,(pos11) G-peony\r\n") != std::string::npos);
  }
  SECTION("no rows: @END alone") {
    PyroledaFixture f;
    // An empty group still gives the closing line, and the problem is reported as a message beside
    // the text instead of replacing it.
    CHECK(f.run(kPath) == "@END\r\n");
    CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  }
}

TEST_CASE("Pyroleda SQ3 tables go to one file per module", "[export][pyroleda]") {
  SECTION("the exporter's parts") {
    PyroledaFixture f;
    f.sq3Rows();
    // Each part opens with #{suffix}#, where the suffix holds the module in three digits. The
    // first field is the pin and the last the time since the script's first firing, not the
    // module's own: the rows at 4000 and 4101 fire at 1000 and 1101, so module 12 begins at 101.
    CHECK(f.run(kPath) == "#{-010}#1;0;0;0;1;0\r\n2;0;0;0;1;101\r\n#{-012}#2;0;0;0;1;101\r\n1;0;0;0;1;110\r\n");
    CHECK(f.messages().empty());
    CHECK(f.pyroleda()->writesSeveralFiles());
  }
  SECTION("the export run writes the two files and no other") {
    PyroledaFixture f;
    f.sq3Rows();
    const std::string dir = newScratchFolder();
    const std::u16string path = wide(dir + "/test.csv");
    // The suffix of a part goes between stem and extension of the requested path, so test.csv with
    // -012 becomes test-012.csv. The marker itself is not written to the file.
    REQUIRE(f.manager.exportScript(&f.show, path.c_str(), &f.problems, &f.summary, &f.status, false,
                                   ExportModeExport) == 0);
    CHECK(f.status == ExportStatusDone);
    CHECK(texts(f.problems).empty());
    // The whole folder is compared, so a stray test.csv under the requested name would fail here
    // too.
    CHECK((folderFiles(dir) == std::vector<std::string>{"test-010.csv", "test-012.csv"}));
    CHECK_SAME_BYTES(fileText(dir + "/test-010.csv"), golden("pyroleda", "test-010.csv"));
    CHECK_SAME_BYTES(fileText(dir + "/test-012.csv"), golden("pyroleda", "test-012.csv"));
  }
  SECTION("a group that mixes F3 and SQ3 is written in the format of its first row") {
    PyroledaFixture f;
    // This row would fire at 1000 - 3000 = -2000; the expected line has 0, so a time before the
    // start is raised to 0 without a message.
    f.shot(1000, u"E-peony", u"10", u"1", u"pyroleda_f3");
    f.shot(5000, u"F-peony", u"12", u"1", u"pyroleda_sq3");
    CHECK(f.run(kPath) == "@1,0,AUTO,1,10,1,(pos11) E-peony\r\n@2,2000,AUTO,1,12,1,(pos11) F-peony\r\n@END\r\n");
    // The SQ3 row is still written, as an F3 line, and is reported; the run therefore ends with
    // messages but does not fail.
    CHECK(f.messages() ==
          std::vector<std::string>{"Show=NULL (test case) ||Module or slat type incompatible with others"});
    CHECK(f.status == ExportStatusDoneWithMessages);
  }
  SECTION("an F3 description that looks like a part marker is no part") {
    PyroledaFixture f;
    // With a lead of 0 the row keeps its time, 1000, in the script. The description has the same
    // #{...}# form that separates the SQ3 parts, so splitting an F3 text would cut the line and
    // give a second file.
    f.part(u"marker", 0, u"#{x}#");
    f.shot(1000, u"marker", u"10", u"1", u"pyroleda_f3");
    const std::string dir = newScratchFolder();
    const std::u16string path = wide(dir + "/test.shw");
    REQUIRE(f.manager.exportScript(&f.show, path.c_str(), &f.problems, &f.summary, &f.status, false,
                                   ExportModeExport) == 0);
    CHECK(f.status == ExportStatusDone);
    CHECK(folderFiles(dir) == std::vector<std::string>{"test.shw"});
    CHECK(fileText(dir + "/test.shw").find("@1,1000,AUTO,1,10,1,(pos11) #{x}#\r\n") != std::string::npos);
  }
}

TEST_CASE("An SQ3 module that is no number refuses the script", "[export][pyroleda]") {
  // Its lines would go to the file of module 0. The module types' template
  // reads numbers only; custom modules of Pyroleda may name letters.
  PyroledaFixture f;
  // The custom template lets the rail be a letter, so G passes the address reading and reaches the
  // exporter's own check for a numeric module.
  f.customTemplate = u"Z-#32";
  f.customController = S::pyroleda.get();
  // These rows come first and make the group SQ3. The custom module then has to fit that format,
  // although its own type names neither.
  f.sq3Rows();
  f.shot(5000, u"H-peony", u"G", u"3", u"custom_module");
  // One bad module empties the whole text; the four valid rows are not written on their own.
  CHECK(f.run(kPath).empty());
  CHECK(f.status == ExportStatusFailed);
  CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid address"});
  SECTION("an F3 script names the module as it is") {
    // Without the SQ3 rows the custom module is the first row, and the group falls to the F3
    // format, which takes G as text.
    f.rows()->setLength(0);
    f.shot(5000, u"H-peony", u"G", u"3", u"custom_module");
    CHECK(f.run(kPath).find("@1,2000,AUTO,1,G,3,(pos11) H-peony\r\n") != std::string::npos);
    CHECK(f.status == ExportStatusDone);
  }
}

TEST_CASE("Pyroleda check modes stop after their stage", "[export][pyroleda]") {
  checkModes<PyroledaFixture>(
      {
          {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
          {ExportModeInvalidAddresses, {}},
          {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
          {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple effect times on same pin"}},
      },
      [](PyroledaFixture& f) {
        // The first two rows fire the same pin at 1000 and 1500, which breaks both the event time
        // and the effect time rule. Each conflict mode is expected to report its own message
        // alone.
        f.shot(4000, u"E-peony", u"10", u"1", u"pyroleda_f3");
        f.shot(4500, u"E-peony", u"10", u"1", u"pyroleda_f3");
        // A module type of another controller. It shows up in the module type mode and must not
        // add messages to the later ones.
        f.shot(4600, u"E-peony", u"10", u"2", u"cobra_18m_10ths");
      },
      kPath);
}
