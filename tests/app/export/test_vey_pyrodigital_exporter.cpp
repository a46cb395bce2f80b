// The Pyrodigital exporter: the worked records compared byte for byte with
// golden/pyrodigital/ (time codes at 30 fps, offsets, shared cues), the
// drop-frame numbering and rounding at 29.97 fps, lockouts kept at their
// limit, and the addresses a record cannot carry, which refuse the script
// rather than fire another pin or module.
#include <catch.hpp>

#include "app/export/exporters/vey_pyrodigital_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.pdm";

// The part leads its effect by 300 ms, written in a record as 03 tenths. The time code itself is
// that of the effect: at 30 fps, 800 ms is frame 24, which appears as hexadecimal 18.
struct PyrodigitalFixture : ExporterFixture {
  PyrodigitalFixture() : ExporterFixture(S::pyrodigital.get()) { part(u"p", 300, u"E-peony"); }
  U_map* shot(int32_t time, const char16_t* rail, const char16_t* pin,
              const char16_t* moduleType = u"pyrodigital_fm_30fps") {
    return at(time, u"p", u"pos11", rail, pin, moduleType);
  }
  // The three rows of the worked example.
  void threeRows() {
    // At 30 fps, 800 and 1300 ms are exactly frames 24 and 39, so no rounding is reported. Two
    // modules share the first time, and module 0A is used twice, which gives the two modules and
    // three pins of the summary.
    shot(800, u"0A", u"1");
    shot(800, u"14", u"1");
    shot(1300, u"0A", u"2");
  }
};

}  // namespace

TEST_CASE("Pyrodigital records are written as the controller reads them", "[export][pyrodigital]") {
  SECTION("three rows: time codes, the delay in tenths, shared cues, the closing record") {
    PyrodigitalFixture f;
    f.threeRows();
    CHECK_SAME_BYTES(f.run(kPath), golden("pyrodigital", "three_rows.pdm"));
    CHECK(f.messages().empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(f.endMarker == kExportEndMarker);
    CHECK(texts(f.summary) ==
          std::vector<std::string>{
              "||{{1}}. File: \"{{test.pdm}}\"; controller: Pyrodigital; modules: {{2}}; pins: {{3}}"});
  }
  SECTION("an offset moves every time code") {
    PyrodigitalFixture f;
    // 2000 ms is exactly 60 frames at 30 fps, so the moved times still fall on whole frames and
    // the run stays without messages.
    f.offsetMs = 2000;
    f.threeRows();
    CHECK_SAME_BYTES(f.run(kPath), golden("pyrodigital", "three_rows_offset_2000.pdm"));
    CHECK(f.messages().empty());
  }
  SECTION("no rows: the closing record alone") {
    PyrodigitalFixture f;
    // The empty path also removes the file name from the summary. The closing record has no line
    // break after it, here or in the longer scripts.
    CHECK(f.run(u"") == "N900FF");
    CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
    CHECK(f.status == ExportStatusDoneWithMessages);
    CHECK(texts(f.summary) ==
          std::vector<std::string>{"||{{1}}. Controller: Pyrodigital; modules: {{0}}; pins: {{0}}"});
  }
}

TEST_CASE("Pyrodigital at 29.97 fps numbers its frames drop-frame", "[export][pyrodigital]") {
  struct Case {
    int32_t offsetMs;
    const char* record;
    std::vector<std::string> problems;
  };
  // The effect is at 800 ms plus the offset, and a frame lasts about 33.37 ms. Frame 24 falls at
  // 800.8 ms, so 800 is rounded and reported, while 801 is the nearest millisecond and counts as
  // aligned. In the same way 119253 + 800 = 120053 ms is frame 3598 and 120087 ms is frame 3599,
  // numbered 02 and 03 of minute 2.
  const Case cases[] = {
      {0, "N30000000000180300A100010042", {"Show=NULL (test case) ||Effect time rounded to resolution"}},
      {1, "N30000000000180300A100010042", {}},
      // Frame 3598 is 00:02:00 frame 02: frames 0 and 1 of the minute are skipped.
      {119253, "N30000000200020300A100010056", {}},
      {119287, "N30000000200030300A100010055", {}},
  };
  for (const Case& c : cases) {
    INFO("offset " << c.offsetMs);
    PyrodigitalFixture f;
    f.offsetMs = c.offsetMs;
    f.shot(800, u"0A", u"1", u"pyrodigital_fm_2997fps");
    CHECK(f.run(kPath) == std::string(c.record) + "\r\nN900FF");
    CHECK(f.messages() == c.problems);
    CHECK(f.status == (c.problems.empty() ? ExportStatusDone : ExportStatusDoneWithMessages));
  }
}

TEST_CASE("Pyrodigital lockouts and modules by their lowest 8 bits", "[export][pyrodigital]") {
  struct Case {
    const char16_t* lockout;  // null: none
    const char* record;
    std::vector<std::string> problems;
  };
  // The lockout is the record's hexadecimal ending here: 16 gives 10, and none gives 00. Text that
  // is no number counts as none, without a message. Both 20 and -1 are reported and written as 10,
  // so a negative value ends at the upper limit, not at zero.
  const Case cases[] = {
      {nullptr, "N30000000000180300A1000100", {}},
      {u"16", "N30000000000180300A1000110", {}},
      {u"x", "N30000000000180300A1000100", {}},
      {u"20", "N30000000000180300A1000110", {"Show=NULL (test case) ||Priority out of range"}},
      {u"-1", "N30000000000180300A1000110", {"Show=NULL (test case) ||Priority out of range"}},
  };
  for (const Case& c : cases) {
    INFO("lockout " << (c.lockout ? u8(c.lockout) : "none"));
    PyrodigitalFixture f;
    U_map* r = f.shot(800, u"0A", u"1");
    if (c.lockout) r->setAtKey(S::lockout.get(), U_val(sym(c.lockout)));
    // Only the first 26 characters are compared. The two left out change with the rest of the
    // record, as the endings 56 and 55 of two neighbouring frames above show.
    CHECK(f.run(kPath).substr(0, 26) == c.record);
    CHECK(f.messages() == c.problems);
  }
  SECTION("module 1FF is section module FF") {
    PyrodigitalFixture f;
    // Hexadecimal 1FF keeps its lowest 8 bits, FF, and is written as 0FF. This is accepted as long
    // as no other module in the script ends in the same 8 bits.
    f.shot(800, u"1FF", u"1");
    CHECK(f.run(kPath).substr(0, 26) == "N3000000000018030FF1000100");
    CHECK(f.messages().empty());
    CHECK(f.status == ExportStatusDone);
  }
}

TEST_CASE("A Pyrodigital address the record cannot carry refuses the script", "[export][pyrodigital]") {
  // The module types' own template reads no such address; custom modules
  // of Pyrodigital may.
  struct Case {
    const char* what;
    const char16_t* customTemplate;
    const char16_t* rail;
    const char16_t* pin;
  };
  // Pin 1F is 31, too large for the single hexadecimal digit a record has for it. G is no
  // hexadecimal digit at all. Module 10A reduces to 0A, the module of the first row below, so the
  // two could not be told apart.
  const Case cases[] = {
      {"a pin of 16 or more", u"$FF-$1F", u"0A", u"1F"},
      {"a module that is no hexadecimal number", u"Z-$F", u"G", u"1"},
      {"two modules written alike", nullptr, u"10A", u"2"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    PyrodigitalFixture f;
    f.customTemplate = c.customTemplate;
    f.customController = S::pyrodigital.get();
    const char16_t* type = c.customTemplate ? u"custom_module" : u"pyrodigital_fm_2997fps";
    // At 29.97 fps, 1001 and 2002 ms are exactly 30 and 60 frames, so no rounding message joins
    // the one expected. In the third case this row is also the other half of the clash.
    f.shot(1001, u"0A", u"1", u"pyrodigital_fm_2997fps");
    f.shot(2002, c.rail, c.pin, type);
    // The refused row is entered twice at the same time and address, yet the message is expected
    // once.
    f.shot(2002, c.rail, c.pin, type);
    CHECK(f.run(kPath).empty());
    CHECK(f.status == ExportStatusFailed);
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid address"});
    // A check run reports the same and finishes.
    CHECK(f.run(kPath, ExportModeExport, false).empty());
    CHECK(f.status == ExportStatusDoneWithMessages);
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid address"});
  }
}

TEST_CASE("A refused Pyrodigital export keeps the previous file", "[export][pyrodigital]") {
  PyrodigitalFixture f;
  f.givenShow = &f.show;
  const std::string dir = newScratchFolder();
  writeText(dir + "/show.pdm", "previous");
  f.shot(800, u"0A", u"1");
  f.shot(1300, u"10A", u"1");
  const std::u16string path = wide(dir + "/show.pdm");
  // The call returns 0 even though the script is refused, so a caller has to read the status to
  // learn of the failure.
  REQUIRE(f.manager.exportScript(&f.show, path.c_str(), &f.problems, &f.summary, &f.status, false, ExportModeExport) ==
          0);
  // Both modules are refused: neither may fire the other's pins.
  CHECK(f.status == ExportStatusFailed);
  // Both rows count as refused, hence the 2, and the time given is that of the earlier one.
  CHECK(texts(f.problems) == std::vector<std::string>{"||t=800 (2) Invalid address"});
  CHECK(fileText(dir + "/show.pdm") == "previous");
  // The folder must hold nothing but the old file, so a refused export leaves no partial or
  // temporary file next to it.
  CHECK(folderFiles(dir) == std::vector<std::string>{"show.pdm"});
}

TEST_CASE("Pyrodigital check modes stop after their stage", "[export][pyrodigital]") {
  checkModes<PyrodigitalFixture>(
      {
          {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
          {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
          {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple effect times on same pin"}},
          {ExportModeInvalidAddresses, {}},
          // A pin fires once: several times on one pin are reported in every mode but 3.
          {ExportModeUnalignedTimes,
           {"Show=NULL (test case) ||Multiple event times on same pin",
            "Show=NULL (test case) ||Effect time rounded to resolution"}},
      },
      [](PyrodigitalFixture& f) {
        // Pin 1 at 800 and 1300 ms supplies both kinds of conflict. All the Pyrodigital addresses
        // can be written, so the address mode expects nothing.
        f.shot(800, u"0A", u"1");
        f.shot(1300, u"0A", u"1");
        // 1310 ms is 39.3 frames at 30 fps, the only one of the Pyrodigital rows' times that has
        // to be rounded.
        f.shot(1310, u"0A", u"2");
        f.shot(1400, u"0A", u"3", u"cobra_18m_10ths");
      },
      kPath);
}
