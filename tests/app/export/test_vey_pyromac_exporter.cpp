// The Pyromac exporter through the common stages: the written scripts
// compared byte for byte with the files in golden/, tracks and DMX devices,
// the note of a bucket of several rows, an empty group, the check modes,
// the summary, and modules the controller does not have.
#include <catch.hpp>

#include "app/export/exporters/vey_pyromac_exporter.h"
#include "bucket_fixture.h"
#include "golden_support.h"

namespace {

// Each fixture has its own scratch folder, so a test may check the folder's full contents. The
// manager comes from the base and exists before the pyromac member is set from it.
struct PyromacFixture : BucketFixture {
  std::string dir = newScratchFolder();
  Vey_simpleExporterApi* pyromac = manager.exporter(Vey_exporter::indexOfController(S::pyromac.get()));
  U_val problems, summary, fileText;
  int32_t status = 0, endMarker = 0;

  // The four peonies at 4000, 4010, 4100 and 4110 ms on rail 10, pins 1 to 4.
  std::vector<U_map*> peonies(const char16_t* moduleType) {
    // The rows get the sids 1 to 4 in time order and are returned so that a test can set further
    // keys, such as tracks or durations, before it exports.
    const char16_t* names[] = {u"E-peony", u"F-peony", u"G-peony", u"H-peony"};
    const char16_t* pins[] = {u"1", u"2", u"3", u"4"};
    const int32_t times[] = {4000, 4010, 4100, 4110};
    std::vector<U_map*> made;
    for (int i = 0; i < 4; ++i) {
      part(names[i], 3000, names[i]);
      made.push_back(row(i + 1, times[i], moduleType, u"10", pins[i], names[i]));
    }
    return made;
  }
  // The exporter called directly on the show's rows.
  int run(int32_t mode = ExportModeExport, bool withText = true) {
    // The mode selects the stage at which the run stops, and textWanted tells an export from a
    // check run: with the same rows, an invalid address fails the first and is a mere message in
    // the second.
    Vey_exportRun run = newRun(nullptr, mode);
    run.textWanted = withText;
    return runExporter(pyromac, run, &problems, &summary, &fileText, &status, &endMarker);
  }
  // The whole export of the show to dir/show.txt; the written bytes.
  std::string exportFile() {
    std::u16string path = wide(dir + "/show.txt");
    // The return value 0 says that the export ran, not that it succeeded; a refused script also
    // returns 0 and shows its failure in the status.
    REQUIRE(manager.exportScript(&show, path.c_str(), &problems, &summary, &status, false, ExportModeExport) == 0);
    // The qualifier is needed because the fixture's own member fileText hides the function of that
    // name.
    return ::fileText(dir + "/show.txt");
  }
};

}  // namespace

TEST_CASE("Pyromac scripts are written as the controller reads them", "[export][pyromac]") {
  SECTION("four pins without tracks: one cue per effect time") {
    PyromacFixture f;
    // The vector is a temporary, but it holds plain pointers to rows of the show, so the duration
    // set here is still there when the show is exported.
    f.peonies(u"pyromac_16ch")[0]->setAtKey(S::duration.get(), U_val(150));
    CHECK_SAME_BYTES(f.exportFile(), golden("pyromac", "four_pins.txt"));
    CHECK(texts(f.problems).empty());
    CHECK(f.status == ExportStatusDone);
    // The whole export adds the lines for universes and module types around the script's own line.
    // The exporter run directly, as in the empty group below, gives the script's line alone.
    CHECK((texts(f.summary) ==
           std::vector<std::string>{"||Universes: {{1}}",
                                    "||{{1}}. File: \"{{show.txt}}\"; controller: Pyromac; modules: {{1}}; pins: {{4}}",
                                    "||Module types: {{Pyromac 16 Channel}}"}));
  }
  SECTION("tracks: the cues are the tracks, each timed from its own origin") {
    PyromacFixture f;
    // The tracks alternate in time: track 3 has the rows at 4000 and 4100, track 2 those at 4010
    // and 4110. Both span 100 ms, so timing them from one common origin would shift track 2 by 10
    // ms.
    const char16_t* tracks[] = {u"3", u"2", u"3", u"2"};
    std::vector<U_map*> rows = f.peonies(u"pyromac_32ch");
    for (int i = 0; i < 4; ++i) rows[size_t(i)]->setAtKey(S::track.get(), U_val(sym(tracks[i])));
    CHECK_SAME_BYTES(f.exportFile(), golden("pyromac", "tracks.txt"));
    CHECK(texts(f.problems).empty());
  }
  SECTION("DMX devices: 900 + channel, the value and the pulse duration") {
    PyromacFixture f;
    f.part(u"E-peony", 3000, u"E-peony");
    f.part(u"F-peony", 3000, u"F-peony");
    U_map* flame = f.part(u"flame", 0, u"Flame Trigger");
    // The flame carries a DMX patch and F-peony has none, so the script covers DMX device rows
    // both with and without one.
    flame->setAtKey(S::dmxPatch.get(), U_val::newArray({U_val(S::simpleBeginPatch.get()), U_val(1), U_val(255)}));
    struct Row {
      int32_t time;
      const char16_t *type, *rail, *pin, *part, *track;
    };
    const Row rows[] = {{4000, u"pyromac_32ch", u"10", u"1", u"E-peony", u"3"},
                        {4010, u"pyromac_dmx_device", u"1", u"1", u"F-peony", u"2"},
                        {4100, u"pyromac_dmx_device", u"1", u"2", u"flame", u"3"},
                        {4110, u"pyromac_dmx_device", u"1", u"3", u"flame", u"2"}};
    int sid = 1;
    for (const Row& r : rows) {
      U_map* made = f.row(sid++, r.time, r.type, r.rail, r.pin, r.part);
      made->setAtKey(S::track.get(), U_val(sym(r.track)));
      // The duration is set on the row for the ordinary module too, so the expected file also
      // fixes what such a row does with it.
      made->setAtKey(S::duration.get(), U_val(500));
    }
    CHECK_SAME_BYTES(f.exportFile(), golden("pyromac", "dmx_tracks.txt"));
    CHECK(texts(f.problems).empty());
  }
  SECTION("a bucket of three rows: the note counts them") {
    PyromacFixture f;
    // This description already begins with a count of its own, and the expected file fixes how
    // that goes together with the count for the bucket.
    f.part(u"red", 0, u"(2) Red");
    f.part(u"blue", 0, u"Blue");
    // Equal time, module and pin put the three rows in one bucket; a different pin or time would
    // split them and change the note.
    f.row(1, 1000, u"pyromac_32ch", u"7", u"5", u"red");
    f.row(2, 1000, u"pyromac_32ch", u"7", u"5", u"blue");
    f.row(3, 1000, u"pyromac_32ch", u"7", u"5", u"blue");
    CHECK_SAME_BYTES(f.exportFile(), golden("pyromac", "note_count.txt"));
  }
}

TEST_CASE("A Pyromac group without addressed rows writes the frame of a script", "[export][pyromac]") {
  PyromacFixture f;
  REQUIRE(f.run() == 0);
  CHECK(texts(f.problems) == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
  // The end marker is handed back even when there was no row to write, so it tells that the run
  // reached its end and not that it produced cues.
  CHECK(f.endMarker == kExportEndMarker);
  // The exporter was called without a path, so the line starts with the controller and has no file
  // name.
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: Pyromac; modules: {{0}}; pins: {{0}}"});
  // The write step writes the frame; a full export's messages make no failure.
  std::u16string path = wide(f.dir + "/empty.txt");
  Vey_exportRun run = f.newRun();
  // The problems still hold the message of the direct run above, yet the status here is expected
  // to be plain Done.
  REQUIRE(writeGroup(f.manager, f.pyromac, run, 1, path.c_str(), u"txt", &f.problems, &f.summary, &f.status) == 0);
  CHECK_SAME_BYTES(fileText(f.dir + "/empty.txt"), golden("pyromac", "no_rows.txt"));
  CHECK(f.status == ExportStatusDone);
}

TEST_CASE("Pyromac check modes stop after their stage with the messages found", "[export][pyromac]") {
  struct Case {
    int32_t mode;
    std::vector<std::string> problems;
  };
  // clang-format off
  const Case cases[] = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {}},
      {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Effect time rounded to resolution"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("mode " << c.mode);
    PyromacFixture f;
    f.part(u"a");
    // The first two rows fire one pin at two times, which the event time mode reports. 2005 is
    // also no multiple of 10, unlike the times in the golden scripts that export without messages,
    // and it accounts for the rounding message.
    f.row(1, 1000, u"pyromac_32ch", u"1", u"1", u"a");
    f.row(2, 2005, u"pyromac_32ch", u"1", u"1", u"a");
    // The next three rows hold one fault each: a module type of another controller, pin 99 on a
    // 32-channel module, and an empty part number. A mode that ran on past its stage or reported
    // another stage's fault would show an extra message.
    f.row(3, 3000, u"cobra_18m_10ths", u"1", u"1", u"a");
    f.row(4, 4000, u"pyromac_32ch", u"1", u"99", u"a");
    f.row(5, 5000, u"pyromac_32ch", u"1", u"2", u"");
    REQUIRE(f.run(c.mode) == 0);
    CHECK(texts(f.problems) == c.problems);
    // A check mode ends with Done even when it found problems; the findings are its result. Text
    // and summary stay empty although the run asked for text.
    CHECK(f.status == ExportStatusDone);
    CHECK(text(f.fileText).empty());
    CHECK(texts(f.summary).empty());
  }
}

TEST_CASE("A Pyromac module above 99 is refused, not folded onto another", "[export][pyromac]") {
  PyromacFixture f;
  f.part(u"a", 0, u"A");
  // The template's module field does not bound the number typed.
  f.row(1, 1000, u"pyromac_32ch", u"21", u"3", u"a");
  f.row(2, 2000, u"pyromac_32ch", u"121", u"3", u"a");
  f.row(3, 2000, u"pyromac_32ch", u"121", u"3", u"a");

  SECTION("a check run reports the rows") {
    // Without text wanted nothing can be written wrongly, so the same rows that fail an export end
    // here with messages.
    REQUIRE(f.run(ExportModeExport, false) == 0);
    // One message a row.
    CHECK(texts(f.problems) == std::vector<std::string>(2, "Show=NULL (test case) ||Invalid address"));
    CHECK(f.status == ExportStatusDoneWithMessages);
  }
  SECTION("an export gives no text and fails") {
    REQUIRE(f.run(ExportModeExport, true) == 0);
    CHECK(f.status == ExportStatusFailed);
    // The valid row on module 21 is not written either: a script with a row left out is refused as
    // a whole.
    CHECK(text(f.fileText).empty());
  }
  SECTION("the whole export writes no file") {
    // The returned bytes are ignored because no file is expected; what counts is the status and
    // the folder.
    f.exportFile();
    CHECK(f.status == ExportStatusFailed);
    CHECK(texts(f.problems) == std::vector<std::string>(2, "||t=2000 (part a, rail 121, pin 3) Invalid address"));
    CHECK(folderFiles(f.dir).empty());
  }
}
