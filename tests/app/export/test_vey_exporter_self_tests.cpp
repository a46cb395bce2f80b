// The exporters' built-in self-tests: all registered under their catalogue
// names, in the catalogue's order and focus, and passing; each failing alone
// when its expected script is broken; a missing case folder failing them
// rather than passing; the first differing line and column in the log; and
// the documented sample lines held by the expected scripts they read.
#include <catch.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/export/vey_exporter.h"
#include "app/export/vey_exporter_self_test_support.h"
#include "k/k_test_support.h"
#include "u/self_test_table.h"

namespace {

// clang-format off
const SelfTestEntry kTests[] = {
    {u"Vey_exporter::testRemoveCount()", &Vey_exporter::testRemoveCount},
    {u"Vey_exporter::testTrackSyntax()", &Vey_exporter::testTrackSyntax},
    {u"Vey_exporter::testApexAtfEmptyFile()", &Vey_exporter::testApexAtfEmptyFile},
    {u"Vey_exporter::testApexAtfBusinessCases()", &Vey_exporter::testApexAtfBusinessCases},
    {u"Vey_exporter::testApexSeparation()", &Vey_exporter::testApexSeparation},
    {u"Vey_exporter::testNewMdbSafeString()", &Vey_exporter::testNewMdbSafeString},
    {u"Vey_exporter::testFireOneBusinessCases()", &Vey_exporter::testFireOneBusinessCases},
    {u"Vey_exporter::testPyroseekingBusinessCases()", &Vey_exporter::testPyroseekingBusinessCases},
    {u"Vey_exporter::testCobraBusinessCases()", &Vey_exporter::testCobraBusinessCases},
    {u"Vey_exporter::testFireTekBusinessCases()", &Vey_exporter::testFireTekBusinessCases},
    {u"Vey_exporter::testFireTekDmxNoTracks()", &Vey_exporter::testFireTekDmxNoTracks},
    {u"Vey_exporter::testFireTekDmxTracks()", &Vey_exporter::testFireTekDmxTracks},
    {u"Vey_exporter::testFireTekDmxTracksAndDevices()", &Vey_exporter::testFireTekDmxTracksAndDevices},
    {u"Vey_exporter::testTimeUnitConversion()", &Vey_exporter::testTimeUnitConversion},
    {u"Vey_exporter::testSmpteConversion()", &Vey_exporter::testSmpteConversion},
    {u"Vey_exporter::testSmpteDropFrameRepresentation()", &Vey_exporter::testSmpteDropFrameRepresentation},
    {u"Vey_exporter::testEasySmpteRepresentations()", &Vey_exporter::testEasySmpteRepresentations},
    {u"Vey_exporter::testPyrodigitalBusinessCases()", &Vey_exporter::testPyrodigitalBusinessCases},
    {u"Vey_exporter::testExploBusinessCases()", &Vey_exporter::testExploBusinessCases},
    {u"Vey_exporter::testGalaxisBusinessCases()", &Vey_exporter::testGalaxisBusinessCases},
    {u"Vey_exporter::testExtractMultiPartFiles()", &Vey_exporter::testExtractMultiPartFiles},
    {u"Vey_exporter::testPyroledaF3BusinessCases()", &Vey_exporter::testPyroledaF3BusinessCases},
    {u"Vey_exporter::testPyroledaSQ3BusinessCases()", &Vey_exporter::testPyroledaSQ3BusinessCases},
    {u"Vey_exporter::testPyromacBusinessCases()", &Vey_exporter::testPyromacBusinessCases},
    {u"Vey_exporter::testPyromacDmxTracks()", &Vey_exporter::testPyromacDmxTracks},
    {u"Vey_exporter::testPyromacDmxTracksAndDevices()", &Vey_exporter::testPyromacDmxTracksAndDevices},
    {u"Vey_exporter::testPyrotronixBusinessCases()", &Vey_exporter::testPyrotronixBusinessCases},
    {u"Vey_exporter::testPyrotronixBusinessCasesSimultaneousShots()",
     &Vey_exporter::testPyrotronixBusinessCasesSimultaneousShots},
    {u"Vey_exporter::testPyrotronixPtx2BusinessCases()", &Vey_exporter::testPyrotronixPtx2BusinessCases},
    {u"Vey_exporter::testPyrotronixPtx2Sequence()", &Vey_exporter::testPyrotronixPtx2Sequence},
    {u"Vey_exporter::testPyrotronixPtx2Dmx()", &Vey_exporter::testPyrotronixPtx2Dmx},
    {u"Vey_exporter::testCsvBusinessCases()", &Vey_exporter::testCsvBusinessCases},
    {u"Vey_exporter::testCsvSemiAuto()", &Vey_exporter::testCsvSemiAuto},
    {u"Vey_exporter::testCsvSlatsAndNoSlats()", &Vey_exporter::testCsvSlatsAndNoSlats},
    {u"Vey_exporter::testParenteBusinessCases()", &Vey_exporter::testParenteBusinessCases},
    {u"Vey_exporter::testStarfireBusinessCases()", &Vey_exporter::testStarfireBusinessCases},
    {u"Vey_exporter::testStarfireSemiAuto()", &Vey_exporter::testStarfireSemiAuto},
    {u"Vey_exporter::testFireControlBusinessCases()", &Vey_exporter::testFireControlBusinessCases},
    {u"Vey_exporter::testPyroSoftBusinessCases()", &Vey_exporter::testPyroSoftBusinessCases},
    {u"Vey_exporter::testFirelinxLtBusinessCases()", &Vey_exporter::testFirelinxLtBusinessCases},
    {u"Vey_exporter::testPyroneoBusinessCases()", &Vey_exporter::testPyroneoBusinessCases},
    {u"Vey_exporter::testPirotexBusinessCases()", &Vey_exporter::testPirotexBusinessCases},
    {u"Vey_exporter::testRfRemotechBusinessCases()", &Vey_exporter::testRfRemotechBusinessCases},
    {u"Vey_exporter::testRJEquipamentosManualBusinessCases()", &Vey_exporter::testRJEquipamentosManualBusinessCases},
    {u"Vey_exporter::testRJEquipamentosTimecodeBusinessCases()",
     &Vey_exporter::testRJEquipamentosTimecodeBusinessCases},
    {u"Vey_exporter::testFirePioneerBusinessCases()", &Vey_exporter::testFirePioneerBusinessCases},
};
// clang-format on

// The names of the tests that fail.
std::vector<std::string> failingTests() {
  // Runs every test of kTests in turn against the data folder set at the moment. A self-test
  // returns 0 when it passes, so any other value puts its name on the list, in table order.
  std::vector<std::string> failed;
  for (const SelfTestEntry& entry : kTests)
    if (entry.function() != 0) failed.push_back(u8(entry.name));
  return failed;
}

// The case folder copied into a scratch folder, read by the self-tests
// while the object lives.
struct CopiedCases {
  // The export folder below the new scratch folder does not exist yet; the recursive copy creates
  // it.
  std::string dir = newScratchFolder() + "/export";
  CopiedCases() {
    std::filesystem::copy(sourceTreeFile("test/export"), dir, std::filesystem::copy_options::recursive);
    // Set after the copy is complete, so no self-test can read a half-filled folder.
    Vey_exporterSelfTests::setDataFolder(dir);
  }
  // The data folder is a setting shared by all the self-tests and outlives this object. Without
  // the reset, later tests would go on reading the scratch copy, with whatever was changed in it.
  ~CopiedCases() { Vey_exporterSelfTests::setDataFolder(""); }
  // Not copyable, because the destructor of a second object would reset the folder while the first
  // is still in use.
  CopiedCases(const CopiedCases&) = delete;
  CopiedCases& operator=(const CopiedCases&) = delete;
};

}  // namespace

TEST_CASE("Built-in self-tests of the exporters", "[selfTests][export]") { checkSelfTests(kTests); }

TEST_CASE("The exporters' self-tests run in the catalogue's order and focus", "[selfTests][export]") {
  std::vector<std::string> run;
  // Walks the linked list of all registered self-tests. The rfind with position 0 matches at the
  // start of the name alone, so it works as a prefix test.
  for (const U_unitTest* t = U_unitTest::first_; t; t = t->next_)
    if (u8(t->name_).rfind("Vey_exporter::", 0) == 0) run.push_back(u8(t->name_));
  std::vector<std::string> expected;
  for (const SelfTestEntry& entry : kTests) expected.push_back(u8(entry.name));
  // Comparing whole lists catches a missing test, an extra one and a wrong order alike. A new
  // exporter self-test therefore has to be entered in kTests at its place in the catalogue.
  CHECK(run == expected);
  // They follow the show's tests in the catalogue.
  CHECK(U_unitTest::catalogueIndex(u"Vey_exporter::testRemoveCount()") ==
        U_unitTest::catalogueIndex(u"Vey_show::testPositionGroupExists()") + 1);
  for (const SelfTestEntry& entry : kTests) {
    INFO(u8(entry.name));
    const std::u16string name = entry.name;
    // Two tests carry focus 2 in the catalogue and all others 0. Marking another one means
    // extending this condition.
    const bool marked =
        name == u"Vey_exporter::testPyroSoftBusinessCases()" || name == u"Vey_exporter::testFirePioneerBusinessCases()";
    CHECK(U_unitTest::catalogueFocus(entry.name) == (marked ? 2u : 0u));
  }
}

TEST_CASE("A broken expected script fails its own self-test alone", "[selfTests][export]") {
  // One edit that must break one self-test: the first occurrence of from in the file becomes to.
  // Some cases change an expected script and others the expectations inside a case file, such as a
  // status or a list of files.
  struct Case {
    const char* file;  // below test/export
    const char* from;
    const char* to;
    const char* failing;
  };
  // clang-format off
  const Case cases[] = {
      {"golden/cobra/hundredths.csv", "G-peony", "G-peonx", "Vey_exporter::testCobraBusinessCases()"},
      {"scripts/pyrosoft-1.golden", "\"Calibre\":76", "\"Calibre\":77", "Vey_exporter::testPyroSoftBusinessCases()"},
      {"golden/galaxis/v24_two_pins.gs2", "10003", "10004", "Vey_exporter::testGalaxisBusinessCases()"},
      {"golden/firepioneer/no_rows.csv", "\r\n", "\n", "Vey_exporter::testFirePioneerBusinessCases()"},
      {"scripts/pyroleda-2.case", "test-012.csv", "test-013.csv", "Vey_exporter::testPyroledaSQ3BusinessCases()"},
      {"scripts/starfire-2.case", "[status 2]", "[status 1]", "Vey_exporter::testStarfireSemiAuto()"},
      {"cases/apex-twenty_per_frame.case", "too close together", "too close", "Vey_exporter::testApexSeparation()"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.file);
    // A new copy for each case, so the edits never reach the source tree.
    CopiedCases copy;
    const std::string path = copy.dir + "/" + c.file;
    const std::string original = fileText(path);
    const size_t at = original.find(c.from);
    // If the sample text is no longer in the file, the edit would change nothing. The case then
    // stops here with a clear cause instead of a puzzling list of failures below.
    REQUIRE(at != std::string::npos);
    std::string broken = original;
    // Only the length of from is cut out, so the replacement may be shorter, as in the case that
    // turns a CR LF into a bare line feed.
    broken.replace(at, std::string(c.from).size(), c.to);
    writeText(path, broken);
    // The list must hold exactly this one name: the file is read by the test that is named, and no
    // other self-test depends on the changed text.
    CHECK(failingTests() == std::vector<std::string>{c.failing});
    // With the original bytes back, everything must pass again. This shows that the edit caused
    // the failure, and that the self-tests read the file anew on each run rather than keeping it
    // in memory.
    writeText(path, original);
    CHECK(failingTests().empty());
  }
}

TEST_CASE("Without their case files the exporters' self-tests fail", "[selfTests][export]") {
  CopiedCases copy;
  // Two ways of missing data: a whole folder, where a test that loops over the files it finds
  // could pass with nothing to do, and a single case file among others that are still there.
  std::filesystem::remove_all(copy.dir + "/scripts");
  std::filesystem::remove(copy.dir + "/cases/cobra-tenths.case");
  const std::vector<std::string> failed = failingTests();
  // Other tests that read the scripts folder may fail as well, so these checks look for single
  // names and do not compare the whole list.
  CHECK(std::count(failed.begin(), failed.end(), "Vey_exporter::testPyroSoftBusinessCases()") == 1);
  CHECK(std::count(failed.begin(), failed.end(), "Vey_exporter::testCobraBusinessCases()") == 1);
  // Those of the helpers read no file.
  CHECK(std::count(failed.begin(), failed.end(), "Vey_exporter::testRemoveCount()") == 0);
}

TEST_CASE("A differing script is logged at its first differing line and column", "[selfTests][export]") {
  struct Case {
    // The written text, the expected text, and the end of the log message that the pair must
    // produce.
    std::string written, expected, where;
  };
  const Case cases[] = {
      {"a\nbcd\n", "a\nbXd\n", "line 2, column 2: wrote bcd\\n, expected bXd\\n"},
      {"abc", "abd", "line 1, column 3: wrote abc (end of text), expected abd (end of text)"},
      {"a\r\nb\r\n", "a\r\nb\r\nc", "line 3, column 1: wrote  (end of text), expected c (end of text)"},
      {"x\ty", "x y", "line 1, column 2: wrote x\\ty (end of text), expected x y (end of text)"},
  };
  for (const Case& c : cases) {
    INFO(c.where);
    // The capture has to exist before the comparison runs, because the message is logged during
    // the call.
    LogCapture log;
    CHECK(Vey_exporterSelfTests::compareTexts(c.written, c.expected, "sample") == 1);
    CHECK(log.contains("sample: the text differs at " + c.where));
  }
  // Equal texts return 0, the value by which a self-test counts as passed.
  CHECK(Vey_exporterSelfTests::compareTexts("same\n", "same\n", "sample") == 0);
}

// The self-tests compare the exporters with these files, so a file rewritten from wrong output
// would still pass them. The fixed lines here tie the files to samples that do not come from the
// exporters.
TEST_CASE("The expected scripts hold the firing systems' sample lines", "[selfTests][export]") {
  struct Case {
    const char* file;
    // Samples with line ends on both sides must be a complete line of the file; those without may
    // match inside a longer line.
    const char* line;
  };
  // clang-format off
  const Case cases[] = {
      {"golden/apex/pins_of_one_slat.sho", "\r\n1,3,1,A,2,00:00:02:00,Red Peony2\r\n"},
      {"golden/cobra/hundredths.csv", "\r\n00:00:01.00s,channel 10,cue 1,E-peony,,\r\n"},
      {"scripts/parente-1.golden", "\n1;1;00.00.00,00;4;217;00.00.01,00;\n"},
      {"scripts/pyrodigital-5.golden", "N30000000200020300A100010056"},
      {"scripts/pyrodigital-5.case", "[offsetMs 119253]"},
      {"scripts/pyroleda-2.case", "[files [\"test-010.csv\" \"test-012.csv\"]]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.file);
    // Reads the source tree itself, not a scratch copy, since nothing is changed here.
    CHECK(fileText(sourceTreeFile(std::string("test/export/") + c.file)).find(c.line) != std::string::npos);
  }
  // PyroSoft's plan is one JSON line without a final line feed.
  const std::string plan = fileText(sourceTreeFile("test/export/scripts/pyrosoft-1.golden"));
  // An empty text would pass the check for line feeds below, so it is ruled out first.
  REQUIRE(!plan.empty());
  CHECK(plan.find('\n') == std::string::npos);
  CHECK(plan.find("\"Angle\":31") != std::string::npos);
  CHECK(plan.find("\"Calibre\":76") != std::string::npos);
}
