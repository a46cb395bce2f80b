// Built-in self-tests of the firing systems' exporters: each runs its cases
// (test/export of the application folder, the same files the unit tests
// read) through the exporter on a headless platform and the real firing
// catalogue, in memory, and compares the text and status with the expected
// script, naming the first line and column that differ.
#include "app/export/vey_exporter.h"
#include "app/export/vey_exporter_self_test_support.h"
#include "u/base/u_unit_test.h"

using Vey_exporterSelfTests::runCases;

// Each test hands a fixed list of case names to runCases and returns its count of failures, so 0
// means the test passed. A name is a path below the data folder without its suffix:
// "cases/apex-no_rows" is read from cases/apex-no_rows.case. The exporter comes from the
// "exporter" entry of that file, not from the test's name, so a case put in the wrong list still
// runs and is judged by its own data. Each case builds its own manager and platform, so the order
// of the names does not matter.
int Vey_exporter::testApexAtfEmptyFile() { return runCases({"cases/apex-no_rows"}); }
// The list runs to its end even when an early case fails. One case can add more than one failure
// (a wrong status and a differing text count as two), so the result is not the number of failed
// cases.
int Vey_exporter::testApexAtfBusinessCases() {
  return runCases({"cases/apex-pins_of_one_slat", "cases/apex-two_module_types", "cases/apex-two_areas",
                   "cases/apex-shared_pin", "cases/apex-shared_pin_offset"});
}
int Vey_exporter::testApexSeparation() {
  return runCases({"cases/apex-rounded_apart", "cases/apex-one_module_frames", "cases/apex-five_modules",
                   "cases/apex-second_slat", "cases/apex-twenty_per_frame"});
}
int Vey_exporter::testFireOneBusinessCases() {
  return runCases({"cases/fireone-semi_auto", "cases/fireone-shared_pin", "cases/fireone-fully_auto"});
}
// A case may hold an empty rows array: the runner accepts it, but the exporter must still run and
// hand back a text that matches the expected one.
int Vey_exporter::testCobraBusinessCases() {
  return runCases({"cases/cobra-tenths", "cases/cobra-tenths_semi_auto", "cases/cobra-hundredths",
                   "cases/cobra-hundredths_semi_auto", "cases/cobra-no_rows"});
}
int Vey_exporter::testFireTekBusinessCases() {
  return runCases({"cases/firetek-m48", "cases/firetek-section", "cases/firetek-no_rows"});
}
// The three DMX tests hold one case each, so the failing test already tells which script differs.
int Vey_exporter::testFireTekDmxNoTracks() { return runCases({"cases/firetek-dmx_m48"}); }
int Vey_exporter::testFireTekDmxTracks() { return runCases({"cases/firetek-dmx_m48_tracks"}); }
int Vey_exporter::testFireTekDmxTracksAndDevices() { return runCases({"cases/firetek-dmx_devices"}); }
int Vey_exporter::testExploBusinessCases() { return runCases({"cases/explo-scenario", "cases/explo-no_rows"}); }
int Vey_exporter::testGalaxisBusinessCases() {
  return runCases({"cases/galaxis-v24_two_pins", "cases/galaxis-no_rows"});
}
int Vey_exporter::testPyromacDmxTracks() { return runCases({"cases/pyromac-dmx_tracks"}); }
// The table's cue numbers the firing times; with tracks, as a semi-automatic
// controller fires, the cue is the track and times count from its first.
int Vey_exporter::testCsvBusinessCases() { return runCases({"cases/csv-no_tracks", "cases/csv-no_rows"}); }
int Vey_exporter::testCsvSemiAuto() { return runCases({"cases/csv-tracks"}); }
// The csv-tracks case also belongs to testCsvSemiAuto, so a change to its rows or expected text
// shows in both tests.
int Vey_exporter::testCsvSlatsAndNoSlats() { return runCases({"cases/csv-slats", "cases/csv-tracks"}); }
int Vey_exporter::testFireControlBusinessCases() {
  return runCases({"cases/firecontrol-five_cues", "cases/firecontrol-no_rows"});
}
int Vey_exporter::testFirelinxLtBusinessCases() {
  return runCases({"cases/firelinxlt-hazard_cues", "cases/firelinxlt-no_rows"});
}
int Vey_exporter::testRJEquipamentosTimecodeBusinessCases() {
  return runCases({"cases/rjequipamentos-timecode_tracks"});
}
int Vey_exporter::testFirePioneerBusinessCases() {
  return runCases({"cases/firepioneer-six_rows", "cases/firepioneer-address_priority", "cases/firepioneer-no_rows"});
}
// The folder in a name is only part of the path; cases and scripts are read by the same rules. The
// expected text of "scripts/pyrodigital-1" comes from the golden folder when its case has a
// "golden" or "goldenText" entry, else from scripts/pyrodigital-1.golden.
int Vey_exporter::testPyrodigitalBusinessCases() {
  return runCases({"scripts/pyrodigital-1", "scripts/pyrodigital-2", "scripts/pyrodigital-3", "scripts/pyrodigital-4",
                   "scripts/pyrodigital-5", "scripts/pyrodigital-6"});
}
// The two Pyroleda tests take one numbered script each. Only the controller named inside the
// script decides which exporter runs, so exchanging the two files would exchange what the tests
// cover without making either fail.
int Vey_exporter::testPyroledaF3BusinessCases() { return runCases({"scripts/pyroleda-1"}); }
int Vey_exporter::testPyroledaSQ3BusinessCases() { return runCases({"scripts/pyroleda-2"}); }
// Scripts 1 and 2 run here and 3 in testPyromacDmxTracksAndDevices. The folder is not searched for
// cases: a new script runs only once a list names it.
int Vey_exporter::testPyromacBusinessCases() {
  return runCases({"scripts/pyromac-1", "scripts/pyromac-2", "cases/pyromac-no_rows"});
}
int Vey_exporter::testPyromacDmxTracksAndDevices() { return runCases({"scripts/pyromac-3"}); }
int Vey_exporter::testPyrotronixBusinessCases() { return runCases({"scripts/pyrotronix-1"}); }
int Vey_exporter::testPyrotronixBusinessCasesSimultaneousShots() { return runCases({"scripts/pyrotronix-2"}); }
int Vey_exporter::testPyrotronixPtx2BusinessCases() { return runCases({"scripts/pyrotronix-3"}); }
// The script numbers do not follow the order of the tests: 5 belongs here and 4 to
// testPyrotronixPtx2Dmx.
int Vey_exporter::testPyrotronixPtx2Sequence() { return runCases({"scripts/pyrotronix-5"}); }
int Vey_exporter::testPyrotronixPtx2Dmx() { return runCases({"scripts/pyrotronix-4"}); }
int Vey_exporter::testParenteBusinessCases() {
  return runCases({"scripts/parente-1", "cases/parente-five_pins", "cases/parente-no_rows"});
}
int Vey_exporter::testStarfireBusinessCases() { return runCases({"scripts/starfire-1"}); }
int Vey_exporter::testStarfireSemiAuto() { return runCases({"scripts/starfire-2"}); }
int Vey_exporter::testPyroSoftBusinessCases() { return runCases({"scripts/pyrosoft-1"}); }
int Vey_exporter::testPyroneoBusinessCases() { return runCases({"scripts/pyroneo-1"}); }
int Vey_exporter::testPyroseekingBusinessCases() { return runCases({"scripts/pyroseeking-1"}); }
int Vey_exporter::testPirotexBusinessCases() {
  return runCases({"scripts/pirotex-1", "scripts/pirotex-2", "scripts/pirotex-3"});
}
int Vey_exporter::testRfRemotechBusinessCases() { return runCases({"scripts/rfremotech-1"}); }
int Vey_exporter::testRJEquipamentosManualBusinessCases() { return runCases({"scripts/rjequipamentos-1"}); }

// The registrations keep the order of the header's declarations, not that of the definitions
// above: testPyroseekingBusinessCases follows testFireOneBusinessCases here. A test that is
// declared and defined but has no line here still compiles, so a new test needs all three. The
// helpers' tests the header declares in between are not registered here.
U_REGISTER_SELF_TEST(Vey_exporter, testApexAtfEmptyFile);
U_REGISTER_SELF_TEST(Vey_exporter, testApexAtfBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testApexSeparation);
U_REGISTER_SELF_TEST(Vey_exporter, testFireOneBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPyroseekingBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testCobraBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testFireTekBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testFireTekDmxNoTracks);
U_REGISTER_SELF_TEST(Vey_exporter, testFireTekDmxTracks);
U_REGISTER_SELF_TEST(Vey_exporter, testFireTekDmxTracksAndDevices);
U_REGISTER_SELF_TEST(Vey_exporter, testPyrodigitalBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testExploBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testGalaxisBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPyroledaF3BusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPyroledaSQ3BusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPyromacBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPyromacDmxTracks);
U_REGISTER_SELF_TEST(Vey_exporter, testPyromacDmxTracksAndDevices);
U_REGISTER_SELF_TEST(Vey_exporter, testPyrotronixBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPyrotronixBusinessCasesSimultaneousShots);
U_REGISTER_SELF_TEST(Vey_exporter, testPyrotronixPtx2BusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPyrotronixPtx2Sequence);
U_REGISTER_SELF_TEST(Vey_exporter, testPyrotronixPtx2Dmx);
U_REGISTER_SELF_TEST(Vey_exporter, testCsvBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testCsvSemiAuto);
U_REGISTER_SELF_TEST(Vey_exporter, testCsvSlatsAndNoSlats);
U_REGISTER_SELF_TEST(Vey_exporter, testParenteBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testStarfireBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testStarfireSemiAuto);
U_REGISTER_SELF_TEST(Vey_exporter, testFireControlBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPyroSoftBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testFirelinxLtBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPyroneoBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testPirotexBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testRfRemotechBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testRJEquipamentosManualBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testRJEquipamentosTimecodeBusinessCases);
U_REGISTER_SELF_TEST(Vey_exporter, testFirePioneerBusinessCases);
