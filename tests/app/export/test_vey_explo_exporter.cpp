// The Explo exporter: the worked show file compared byte for byte with
// golden/explo/ (code page 1252, LF), shows that reach one hour, the pin
// rules of the module types, the check modes and the summary.
#include <catch.hpp>

#include "app/export/exporters/vey_explo_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.csv";

// Builds the parts that the cases fire: four shells p10000 to p10003 and one flame part whose
// custom field holds the text 31. Each case, and each pass through a case table, makes its own
// fixture, so rows and parts of one case cannot reach the next.
struct ExploFixture : ExporterFixture {
  ExploFixture() : ExporterFixture(S::explo.get()) {
    const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003"};
    const char16_t* descriptions[] = {u"E-peony", u"F-peony", u"G-peony", u"H-peony"};
    for (int i = 0; i < 4; ++i)
      sizedPart(numbers[i], 3000, descriptions[i], 76200.0)->setAtKey(S::partType.get(), U_val(S::shell.get()));
    U_map* flame = part(u"p10000exploFlame31", 0, u"Explo Flame Step LR15 Short");
    flame->setAtKey(S::partType.get(), U_val(S::flame.get()));
    flame->setAtKey(S::customPartField.get(), U_val::newText(u"31"));
  }
  // A row of one device burning 2800 ms at pos11.
  U_map* shot(int32_t time, const char16_t* partNumber, const char16_t* rail, const char16_t* pin,
              const char16_t* moduleType) {
    // The row goes back to the caller, which may still overwrite it before the run. The flame rows
    // use this to set the device count to 0.
    U_map* r = at(time, partNumber, u"pos11", rail, pin, moduleType);
    r->setAtKey(S::numDevices.get(), U_val(1));
    r->setAtKey(S::duration.get(), U_val(2800));
    return r;
  }
};

}  // namespace

TEST_CASE("Explo show files are written as the worked example shows", "[export][explo]") {
  ExploFixture f;
  f.shot(4000, u"p10000", u"10", u"1", u"explo_70k");
  f.shot(4010, u"p10001", u"10", u"2", u"explo_70k");
  f.shot(4100, u"p10002", u"10", u"3", u"explo_70k");
  f.shot(4110, u"p10003", u"10", u"4", u"explo_70k");
  // The tilted repeat fires box 10/4 again a second later.
  U_map* tilted = f.shot(5110, u"p10003", u"10", u"4", u"explo_70k");
  // These three fields are set on this row alone, so the golden file pins down how they differ
  // from the untilted shot on the same box.
  tilted->setAtKey(S::tilt.get(), U_val(30));
  tilted->setAtKey(S::pan.get(), U_val(90));
  tilted->setAtKey(S::customScriptField.get(), U_val::newText(u"c"));
  f.shot(15110, u"p10003", u"10-B", u"1", u"explo_2x20k");
  U_map* flame = f.shot(20000, u"p10000exploFlame31", u"20", u"1", u"explo_flame");
  flame->setAtKey(S::numDevices.get(), U_val(0));
  flame->setAtKey(S::duration.get(), U_val(2400));

  // The run comes first because the messages, status and summary checked below are its results.
  CHECK_SAME_BYTES(f.run(kPath), golden("explo", "scenario.shw"));
  CHECK(f.messages().empty());
  CHECK(f.status == ExportStatusDone);
  // Rails 10, 10-B and 20 count as 2 modules, since a lettered rail belongs to the module of its
  // number. The pin figure is 7 for seven rows, although the tilted repeat shares rail 10 pin 4
  // with the row before it.
  CHECK(texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.csv}}\"; controller: Explo; modules: {{2}}; pins: {{7}}"});
}

TEST_CASE("The flame unit fires the program of its part's field, whatever kind of value holds it", "[export][explo]") {
  // The parts table keeps the field as a symbol; scripts and imports may
  // give a text or a number. Every form names program 31.
  struct Case {
    const char* name;
    U_val field;
  };
  const Case cases[] = {
      {"symbol", U_val(U::internSymbol(u"31"))},
      {"text", U_val::newText(u"31")},
      {"integer", U_val(31)},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    ExploFixture f;
    f.part(u"flameField", 0, u"Explo Flame")->setAtKey(S::customPartField.get(), c.field);
    U_map* flame = f.shot(20000, u"flameField", u"20", u"1", u"explo_flame");
    flame->setAtKey(S::numDevices.get(), U_val(0));
    const std::string text = f.run(kPath);
    CHECK(f.messages().empty());
    // The line feed and the tab fix both ends of the box number, so 120/31 or 20/310 would not
    // match.
    CHECK(text.find("\n20/31\t") != std::string::npos);
    // Pin 1 is what a flame row would show if its field were not taken as a program, so this rules
    // out the fallback.
    CHECK(text.find("\n20/1\t") == std::string::npos);
  }
}

TEST_CASE("An Explo group without rows writes the head and the closing line", "[export][explo]") {
  ExploFixture f;
  CHECK_SAME_BYTES(f.run(kPath), golden("explo", "no_rows.shw"));
  // An empty show is reported but not refused: the text is still complete and the status is done
  // with messages, not failed.
  CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
  f.run(u"");
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: Explo; modules: {{0}}; pins: {{0}}"});
  // Position 0 is required, so these lines have to open the text and not merely occur in it.
  CHECK(text(f.fileText).find("Exported from Corvel3D\t\n.mp3\n") == 0);
}

// The rail loses its leading zeros and its letter, and the letter adds 20 pins per step: 07-C pin
// 2 is 2 * 20 + 2 = 42. The offset types add 10 more, so 07-B pin 1 is 20 + 1 + 10 = 31. A flame
// unit takes the part's field as program, but 67 and the text "left" both fall back to pin 5.
TEST_CASE("Explo box numbers follow the module type's pin rule", "[export][explo]") {
  struct Case {
    const char16_t *type, *rail, *pin, *partNumber;
    const char* box;
  };
  // clang-format off
  const Case cases[] = {
      {u"explo_30k", u"07", u"030", u"p10000", "7/30"},
      {u"explo_3x20k", u"07-C", u"2", u"p10000", "7/42"},
      {u"explo_2x20k_offset_10", u"07-B", u"1", u"p10000", "7/31"},
      {u"explo_3x20k_offset_10", u"07-A", u"20", u"p10000", "7/30"},
      {u"explo_flame", u"07", u"5", u"p10000exploFlame31", "7/31"},
      {u"explo_flame", u"07", u"5", u"flame67", "7/5"},
      {u"explo_flame", u"07", u"5", u"flameText", "7/5"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.type) << " " << u8(c.rail) << " " << u8(c.pin));
    // A new show per case keeps one row in the text, so the search cannot hit a line left by an
    // earlier case.
    ExploFixture f;
    f.part(u"flame67", 0, u"F")->setAtKey(S::customPartField.get(), U_val(67));
    f.part(u"flameText", 0, u"F")->setAtKey(S::customPartField.get(), U_val::newText(u"left"));
    f.shot(1000, c.partNumber, c.rail, c.pin, c.type);
    const std::string text = f.run(kPath);
    CHECK(f.messages().empty());
    CHECK(text.find("\n" + std::string(c.box) + "\t") != std::string::npos);
  }
}

TEST_CASE("An Explo show that reaches one hour is refused", "[export][explo]") {
  // The file writes minutes within the hour: 60:00.00 would read as 00:00.00.
  ExploFixture f;
  // 3599990 ms is 59:59.99, the last hundredth below the hour. Catch runs the case anew for each
  // section, so each one starts from this single row.
  f.shot(3599990, u"p10000", u"10", u"1", u"explo_70k");
  SECTION("just below the hour: written") {
    const std::string text = f.run(kPath);
    CHECK(f.messages().empty());
    CHECK(text.find("\n10/1\t59:59.99\t00:00.00\t") != std::string::npos);
  }
  SECTION("from the hour on: reported, no text, status 3") {
    f.shot(3600000, u"p10001", u"10", u"2", u"explo_70k");
    f.shot(3700000, u"p10002", u"10", u"3", u"explo_70k");
    CHECK(f.run(kPath).empty());
    CHECK(f.messages() ==
          std::vector<std::string>{"Show=NULL (test case) ||Show longer than 60 minutes not supported"});
    CHECK(f.status == ExportStatusFailed);
    SECTION("a check run reports it") {
      // With false as the last argument the same finding ends as done with messages instead of
      // failed. The message is expected once although the show was already run above, so a run
      // does not add to the messages of the one before.
      f.run(kPath, ExportModeExport, false);
      CHECK(f.status == ExportStatusDoneWithMessages);
      CHECK(f.messages() ==
            std::vector<std::string>{"Show=NULL (test case) ||Show longer than 60 minutes not supported"});
    }
    SECTION("the whole export keeps the previous file") {
      const std::string dir = newScratchFolder();
      {
        // The inner block closes the stream, so the old content is on disk before the export
        // starts.
        std::ofstream previous(dir + "/show.shw");
        previous << "previous";
      }
      const std::u16string path = wide(dir + "/show.shw");
      // The call returns 0 even though the export fails; the refusal shows in the status, not in
      // the return value.
      REQUIRE(f.manager.exportScript(&f.show, path.c_str(), &f.problems, &f.summary, &f.status, false,
                                     ExportModeExport) == 0);
      CHECK(f.status == ExportStatusFailed);
      CHECK(fileText(dir + "/show.shw") == "previous");
      // The message gives the time of the first row past the limit and the number of such rows, 2.
      // The row at 3599990 is not counted.
      CHECK(f.messages() == std::vector<std::string>{"||t=3600000 (2) Show longer than 60 minutes not supported"});
    }
  }
  SECTION("an offset that carries an effect past the hour") {
    // 3599990 + 10 = 3600000, so the limit applies to the time after the offset, even though the
    // row itself lies below the hour.
    f.offsetMs = 10;
    CHECK(f.run(kPath).empty());
    CHECK(f.status == ExportStatusFailed);
  }
}

// One show carries the faults for all six modes, and each mode must report its own message and no
// other.
TEST_CASE("Explo check modes stop after their stage with the messages found", "[export][explo]") {
  // clang-format off
  const std::vector<CheckModeCase> cases = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple effect times on same pin"}},
      {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Effect time rounded to resolution"}},
  };
  // clang-format on
  checkModes<ExploFixture>(
      cases,
      [](ExploFixture& f) {
        f.part(u"a");
        f.shot(1000, u"a", u"10", u"1", u"explo_70k");
        // 2005 is the one time here that is not a multiple of 10 ms, the step of the hundredths
        // the file writes.
        f.shot(2005, u"a", u"10", u"1", u"explo_70k");
        f.shot(2000, u"a", u"10", u"2", u"explo_70k");
        f.shot(5000, u"p10000", u"10", u"2", u"explo_70k");
        // A module type of another firing system, for the module type check.
        f.shot(3000, u"a", u"10", u"3", u"cobra_18m_10ths");
        f.shot(4000, u"a", u"10", u"99", u"explo_70k");
        f.shot(5000, u"", u"10", u"4", u"explo_70k");
      },
      kPath);
}
