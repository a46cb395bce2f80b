// The FireOne exporter: the value tuples compared with the files in
// golden/fireone (semi-automatic events and their delays, a shared pin,
// chains and fully automatic universes), each tuple as the Access bridge
// binds it, the two inserts of the write step, priorities, slats written
// modulo 100 and the refusal of addresses that would be written alike.
#include <catch.hpp>

#include "app/export/exporters/vey_fireone_exporter.h"
#include "app/export/vey_export_catalogue_source.h"
#include "bucket_fixture.h"
#include "golden_files.h"
#include "u/script/u_procbridge.h"

namespace {

constexpr const char16_t* kFireDataInsert =
    u"INSERT INTO FireData (Position, Qty, Priority, LaunchTimeMS, LaunchTimeText, Slat, Cue, Description, Comment, "
    u"ProductNumber, Size, ScriptTimeMS, DelayTimeMS, DelayTimeText, Event, ScriptTimeText, Effects) VALUES %ls";

struct FireOneFixture : BucketFixture {
  Vey_simpleExporterApi* fireOne = manager.exporter(Vey_exporter::indexOfController(S::fireone.get()));
  U_val problems, summary, fileText;
  int32_t status = 0, endMarker = 0;

  FireOneFixture() {
    const char16_t* names[] = {u"E-peony", u"F-peony", u"G-peony", u"H-peony", u"I-peony", u"F-peony"};
    const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003", u"p10004", u"p10001chain10"};
    for (int i = 0; i < 6; ++i) part(numbers[i], 3000, names[i])->setAtKey(S::size.get(), U_val(76200));
    parts()->mapAtKey(sym(u"p10000"))->setAtKey(S::duration.get(), U_val(1500));
    parts()->mapAtKey(sym(u"p10004"))->setAtKey(S::size.get(), U_val(152400));
  }
  U_map* tuple(int sid, int32_t time, const char16_t* type, const char16_t* rail, const char16_t* pin,
               const char16_t* partNumber, const char16_t* position = u"pos ,'11") {
    U_map* made = row(sid, time, type, rail, pin, partNumber);
    made->setAtKey(S::position.get(), U_val(sym(position)));
    made->setAtKey(S::track.get(), U_val(sym(u"2")));
    return made;
  }
  int run(bool withText = true) {
    Vey_exportRun run = newRun(nullptr, ExportModeExport);
    run.offsetMs = 2000;
    run.path = u"c:\\foo\\test.csv";
    run.textWanted = withText;
    return runExporter(fireOne, run, &problems, &summary, &fileText, &status, &endMarker);
  }
};

// Each line of the text as the bridge binds it: 17 fields a row.
void checkBoundRows(const std::string& rowsText, uint32_t lines) {
  U_val bound = U::newMdbInsertRowsArgument(u"x.fir", kFireDataInsert, wide(rowsText).c_str());
  REQUIRE(bound.isArray());
  U_val boundRows = bound[U_val(2)];
  REQUIRE(boundRows.length() == lines);
  for (uint32_t i = 0; i < lines; ++i) CHECK(boundRows[U_val(int(i))].length() == 17);
}

}  // namespace

TEST_CASE("FireOne value rows are written as the database takes them", "[export][fireone]") {
  SECTION("semi-automatic: events from the tracks, delays from each event's start, slat 210 written 10") {
    FireOneFixture f;
    f.tuple(1, 4000, u"fireone_fm_semi_auto", u"10", u"1", u"p10000");
    f.tuple(2, 4010, u"fireone_fm_semi_auto", u"210", u"2", u"p10001");
    f.tuple(3, 4100, u"fireone_fm_semi_auto", u"210", u"3", u"p10002");
    f.tuple(4, 4110, u"fireone_fm_semi_auto", u"210", u"4", u"p10003");
    REQUIRE(f.run() == 0);
    CHECK_GOLDEN(text(f.fileText), "fireone/semi_auto.txt");
    CHECK(texts(f.problems).empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(texts(f.summary) == std::vector<std::string>{
                                  "||{{1}}. File: \"{{test.csv}}\"; controller: Fireone; modules: {{1}}; pins: {{4}}"});
    checkBoundRows(text(f.fileText), 4);
  }
  SECTION("two parts on one pin at one time: one counted row") {
    FireOneFixture f;
    f.tuple(1, 4000, u"fireone_fm_semi_auto", u"10", u"1", u"p10000");
    f.tuple(2, 4010, u"fireone_fm_semi_auto", u"10", u"3", u"p10001");
    f.tuple(3, 4010, u"fireone_fm_semi_auto", u"10", u"4", u"p10002");
    f.tuple(4, 4010, u"fireone_fm_semi_auto", u"10", u"3", u"p10004");
    REQUIRE(f.run() == 0);
    CHECK_GOLDEN(text(f.fileText), "fireone/shared_pin.txt");
    CHECK(texts(f.problems).empty());
    checkBoundRows(text(f.fileText), 3);
  }
  SECTION("fully automatic: event 0, chain members counted, notes once, the first row's priority and tilt") {
    FireOneFixture f;
    U_map* first = f.tuple(1, 4000, u"fireone_fm", u"10", u"1", u"p10000");
    first->setAtKey(S::lockout.get(), U_val(sym(u"02")));
    first->setAtKey(S::pan.get(), U_val(90.0));
    first->setAtKey(S::tilt.get(), U_val(-30.0));
    // The chain's first row (its chainRef names itself) and its members.
    U_map* chain = f.tuple(99, 4010, u"fireone_fm", u"10", u"3", u"p10001chain10");
    auto member = [&](U_map* r) {
      r->setAtKey(S::chainRef.get(), U_val(99));
      r->setAtKey(S::lockout.get(), U_val(sym(u"03")));
      r->setAtKey(S::tilt.get(), U_val(-40.0));
      r->setAtKey(S::scriptNotes.get(), U_val::newText(u"notea"));
    };
    member(chain);
    U_map* third = f.tuple(3, 4010, u"fireone_fm", u"10", u"3", u"p10002", u"pos ,'13");
    third->setAtKey(S::lockout.get(), U_val(sym(u"04")));
    third->setAtKey(S::tilt.get(), U_val(-3.0));
    third->setAtKey(S::scriptNotes.get(), U_val::newText(u"noteb"));
    f.tuple(4, 4010, u"fireone_fm", u"10", u"3", u"p10004", u"pos ,12")
        ->setAtKey(S::scriptNotes.get(), U_val::newText(u"notea"));
    for (int sid = 101; sid <= 109; ++sid) member(f.tuple(sid, 4020, u"fireone_fm", u"10", u"3", u"p10001chain10"));
    REQUIRE(f.run() == 0);
    CHECK_GOLDEN(text(f.fileText), "fireone/fully_auto.txt");
    CHECK(texts(f.problems).empty());
    checkBoundRows(text(f.fileText), 2);
  }
}

TEST_CASE("FireOne priorities and texts that leave nothing", "[export][fireone]") {
  struct Case {
    const char16_t* lockout;  // null: none
    const char* priority;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {nullptr, "1", {}},
      {u"0", "1", {}},
      {u"16", "16", {}},
      {u"x", "1", {}},
      {u"40", "16", {"Show=NULL (test case) ||Priority out of range"}},
      {u"-2", "16", {"Show=NULL (test case) ||Priority out of range"}},
  };
  for (const Case& c : cases) {
    INFO("lockout " << (c.lockout ? u8(c.lockout) : "none"));
    FireOneFixture f;
    f.part(u"q", 0, u"',;\"");
    U_map* r = f.tuple(1, 1000, u"fireone_fm", u"1", u"1", u"q");
    if (c.lockout) r->setAtKey(S::lockout.get(), U_val(sym(c.lockout)));
    REQUIRE(f.run() == 0);
    CHECK(text(f.fileText)
              .rfind("('pos 11', 1, " + std::string(c.priority) +
                         ", 3000, '00:00:03.00', 1, 1, ' ', ' ', "
                         "'q', 'na', ",
                     0) == 0);
    CHECK(texts(f.problems) == c.problems);
    CHECK(f.status == (c.problems.empty() ? ExportStatusDone : ExportStatusDoneWithMessages));
  }
}

TEST_CASE("FireOne rows whose slat and cue would be written alike are refused", "[export][fireone]") {
  FireOneFixture f;
  f.tuple(1, 1000, u"fireone_fm", u"10", u"3", u"p10000");
  f.tuple(2, 2000, u"fireone_fm", u"110", u"3", u"p10000");
  f.tuple(3, 3000, u"fireone_fm", u"110", u"4", u"p10000");
  REQUIRE(f.run() == 0);
  CHECK(f.status == ExportStatusFailed);
  CHECK(text(f.fileText).empty());
  CHECK(texts(f.problems) == std::vector<std::string>{"Show=NULL (test case) ||Invalid address"});
  REQUIRE(f.run(false) == 0);
  CHECK(f.status == ExportStatusDoneWithMessages);
}

TEST_CASE("A FireOne export goes to the database through two inserts", "[export][fireone]") {
  FireOneFixture f;
  std::string dir = newScratchFolder();
  RecordingPlatform recording;
  recording.appDirectory = wide(dir);
  Vey_exporter accessManager{&recording, std::make_unique<Vey_catalogueExportSource>()};
  Vey_simpleExporterApi* exporter = accessManager.exporter(Vey_exporter::indexOfController(S::fireone.get()));
  writeText(dir + "/translations/template_fireone.fir", "TEMPLATE\n");
  f.tuple(1, 4000, u"fireone_fm_semi_auto", u"10", u"1", u"p10000");
  f.tuple(2, 4010, u"fireone_fm_semi_auto", u"210", u"2", u"p10001");
  f.tuple(3, 4100, u"fireone_fm_semi_auto", u"210", u"3", u"p10002");
  f.tuple(4, 4110, u"fireone_fm_semi_auto", u"210", u"4", u"p10003");
  auto write = [&] {
    std::u16string path = wide(dir + "/test.sem");
    Vey_exportRun run = f.newRun();
    run.catalogue = accessManager.catalogue();
    run.platform = accessManager.platform();
    run.offsetMs = 2000;
    REQUIRE(writeGroup(accessManager, exporter, run, 5, path.c_str(), u"sem", &f.problems, &f.summary, &f.status) == 0);
  };

  SECTION("the SMPTE row, then the value rows") {
    write();
    CHECK(f.status == ExportStatusDone);
    REQUIRE(recording.inserts.size() == 2);
    CHECK(recording.inserts[0].statement ==
          "INSERT INTO SMPTE (TimeBase, ShowName, CuesPerSlat, ReportTimeBase) VALUES %ls");
    CHECK(recording.inserts[0].rowsText == "('HH:MM:SS.XX', 'test.sem', 32, 'hh:mm:ss.x')");
    CHECK(recording.inserts[1].statement == u8(kFireDataInsert));
    CHECK_GOLDEN(recording.inserts[1].rowsText, "fireone/semi_auto.txt");
    CHECK(fileText(dir + "/test.sem") ==
          "TEMPLATE\n" + recording.inserts[0].rowsText + "\n" + recording.inserts[1].rowsText + "\n");
  }
  SECTION("where Access files cannot be written, the export fails and writes nothing") {
    recording.accessWritable = false;
    write();
    CHECK(f.status == ExportStatusFailed);
    CHECK(texts(f.problems) ==
          std::vector<std::string>{"||Access database files (fir, sem, mdb) cannot be written on this system."});
    CHECK(recording.inserts.empty());
    CHECK((folderFiles(dir) == std::vector<std::string>{"translations"}));
  }
}
