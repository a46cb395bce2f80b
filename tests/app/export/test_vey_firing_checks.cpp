// The firing checks over every text exporter: a show of three good rows and
// one bad row (an address the controller lacks, a pin text the exporter would
// write as another pin, a time outside the show) is exported through the export run into a folder
// that holds a previous script. The script is refused with a message naming
// the bad row, and the previous script stays byte for byte; a check run
// says the same before anything is written. Rows on one pin at one time are
// one cue in every exporter, and a pin at two times is never refused.
#include <catch.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "app/export/vey_firing_checks.h"
#include "exporter_fixture.h"
#include "k/k_test_support.h"

namespace {

// One text exporter: a module type of its controller, a rail it has, one
// past its last module (its sections counted) and one below its first, a
// pin past its last, and four free pins. pinZeroIsPin: pin 0 is a real pin
// there (a template counting from 0, or a digit naming an output letter).
struct Target {
  const char16_t* controller;
  const char16_t* moduleType;
  const char16_t* rail;
  const char16_t* railPastLast;
  const char16_t* railBelowFirst;
  const char16_t* pins[4];  // the good rows' pins, then the bad row's own
  const char16_t* pinPastLast;
  bool pinZeroIsPin = false;
  bool pinBIsPin = false;  // a letter output, or a hexadecimal digit
};

// clang-format off
const Target kTargets[] = {
    {u"apex", u"apex_m144", u"01-A", u"100-A", u"0-A", {u"1", u"2", u"3", u"4"}, u"13"},
    // Cobra counts its modules from 0; its sections of 100 modules reach 999.
    {u"cobra", u"cobra_18m_100ths", u"10", u"1000", u"-1", {u"1", u"2", u"3", u"4"}, u"19"},
    {u"csv", u"csv_32ch", u"10", u"1000", u"0", {u"1", u"2", u"3", u"4"}, u"33"},
    {u"explo", u"explo_70k", u"10", u"100", u"0", {u"1", u"2", u"3", u"4"}, u"71"},
    // Outputs are the letters A to P; a digit names a letter (0 is A).
    {u"firecontrol", u"firecontrol_fm16", u"7", u"1000", u"0", {u"B", u"C", u"D", u"E"}, u"Q", true, true},
    {u"firelinxLt", u"firelinxLt_64ch", u"10", u"1000", u"0", {u"1", u"2", u"3", u"4"}, u"65"},
    // The template reads a pin 0 the module lacks.
    {u"firepioneer", u"firepioneer_32ch_csv", u"10", u"100", u"0", {u"1", u"2", u"3", u"4"}, u"33"},
    {u"firetek", u"firetek_m48", u"1-1", u"1000-1", u"0-1", {u"1", u"2", u"3", u"4"}, u"13"},
    {u"galaxis", u"galaxis_100ch_v2p6", u"10", u"100", u"0", {u"1", u"2", u"3", u"4"}, u"101"},
    {u"parente", u"firemaster_24ch", u"10", u"100", u"0", {u"1", u"2", u"3", u"4"}, u"25"},
    {u"piroshow", u"piroshow_30ch", u"10", u"1000", u"0", {u"1", u"2", u"3", u"4"}, u"31"},
    {u"pirotex", u"pirotex_10ms_32_pin_module", u"10", u"100", u"0", {u"1", u"2", u"3", u"4"}, u"33"},
    // Hexadecimal modules 1 to FF in sections of 256; pins from 0 to F.
    {u"pyrodigital", u"pyrodigital_fm_30fps", u"10", u"A00", u"0", {u"1", u"2", u"3", u"4"}, u"10", true, true},
    {u"pyroleda", u"pyroleda_f3", u"10", u"1000", u"0", {u"1", u"2", u"3", u"4"}, u"33"},
    {u"pyromac", u"pyromac_32ch", u"10", u"100", u"0", {u"1", u"2", u"3", u"4"}, u"33"},
    {u"pyroneo", u"pyroneo_20ch", u"10", u"100", u"0", {u"1", u"2", u"3", u"4"}, u"21"},
    {u"pyrosoft", u"pyrosoft_50c", u"10", u"1000", u"0", {u"1", u"2", u"3", u"4"}, u"51"},
    {u"pyrotronix", u"ptx_16ch_30ms", u"10", u"100", u"0", {u"1", u"2", u"3", u"4"}, u"17"},
    {u"rfremotech", u"rfremotech_32q", u"10-01", u"100-01", u"0-01", {u"1", u"2", u"3", u"4"}, u"33"},
    // The script numbers RJ modules freely: only a number no rail holds is
    // past the last.
    {u"rjequipamentos", u"rjequipamentos_mdrx8", u"10", u"42949673", u"0", {u"1", u"2", u"3", u"4"}, u"9"},
    {u"starfire", u"starfire_fm", u"10", u"100", u"0", {u"1", u"2", u"3", u"4"}, u"33"},
};
// clang-format on

enum Bad {
  RailPastLast,
  RailBelowFirst,
  PinZero,
  PinMinusOne,
  PinPastLast,
  PinLetterB,
  PinLetterX,
  PinExponent,
  PinTwoTimes,
  PinSameTime,
  Early,
  Late
};

// The bad row and the rule it breaks (null: none, it is one cue with row 1).
struct BadRow {
  Bad bad;
  const char* name;
  const char* rule;
};
const BadRow kBadRows[] = {
    {RailPastLast, "rail past the last module", "Invalid address"},
    {RailBelowFirst, "rail below the first module", "Invalid address"},
    {PinZero, "pin 0", "Invalid address"},
    {PinMinusOne, "pin -1", "Invalid address"},
    {PinPastLast, "pin past the last", "Invalid address"},
    // The readers take a letter for its place in the alphabet and "1e1" for
    // 10; an exporter would write the text, or another pin.
    {PinLetterB, "pin b", "Invalid address"},
    {PinLetterX, "pin x", "Invalid address"},
    {PinExponent, "pin 1e1", "Invalid address"},
    {PinSameTime, "row 1's pin at its time", nullptr},
    {Early, "-5000 ms", "Time before the show's start"},
    {Late, "2e9 ms", "Time past the controller's limit"},
};

constexpr int32_t kBadTime = 7000;

struct Show : ExporterFixture {
  const Target& target;
  std::string dir = newScratchFolder();
  std::string file;

  explicit Show(const Target& t) : ExporterFixture(sym(t.controller)), target(t) {
    sizedPart(u"p", 0, u"Peony", 76200.0)->setAtKey(S::partType.get(), U_val(S::shell.get()));
    for (int i = 0; i < 3; ++i) at(4000 + 1000 * i, u"p", u"pos11", t.rail, t.pins[i], t.moduleType);
    U_symbol* extension = S::txt.get();
    manager.exportFileExtension(&extension, sym(t.moduleType), nullptr, false);
    file = std::string("show.") + u8(extension->name_);
  }
  // The bad row (sid 4); its time, rail and pin.
  void addBad(Bad bad) {
    int32_t time = kBadTime;
    const char16_t* rail = target.rail;
    const char16_t* pin = target.pins[3];
    switch (bad) {
      case RailPastLast: rail = target.railPastLast; break;
      case RailBelowFirst: rail = target.railBelowFirst; break;
      case PinZero: pin = u"0"; break;
      case PinMinusOne: pin = u"-1"; break;
      case PinPastLast: pin = target.pinPastLast; break;
      case PinLetterB: pin = u"b"; break;
      case PinLetterX: pin = u"x"; break;
      case PinExponent: pin = u"1e1"; break;
      case PinTwoTimes: pin = target.pins[0]; break;
      case PinSameTime:
        pin = target.pins[0];
        time = 4000;
        break;
      case Early: time = -5000; break;
      case Late: time = 2000000000; break;
    }
    at(time, u"p", u"pos11", rail, pin, target.moduleType);
  }
  std::u16string path() const { return wide(dir + "/" + file); }
  int32_t exportTo(bool checkOnly) {
    REQUIRE(manager.exportScript(&show, path().c_str(), &problems, &summary, &status, checkOnly, ExportModeExport) ==
            0);
    return status;
  }
  // The message that names row 4 with the rule, once.
  bool namesBadRow(const char* rule) const {
    U_map* row = show.rows.getArrayZ()->mapAtIndexZ(3);
    const std::string expected = "||t=" + std::to_string(row->valAtKey(S::actionTime.get()).getIntZ()) +
                                 " (position pos11, part p, rail " + text(row->valAtKey(S::railAddress.get())) +
                                 ", pin " + text(row->valAtKey(S::pinAddress.get())) + ") " + rule;
    const std::vector<std::string> all = messages();
    return std::count(all.begin(), all.end(), expected) == 1;
  }
};

size_t lineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

TEST_CASE("No exporter writes a row it cannot fire as asked; the previous script stays", "[export][firing]") {
  for (const Target& t : kTargets) {
    for (const BadRow& b : kBadRows) {
      INFO(u8(t.controller) << ": " << b.name);
      if (b.bad == PinLetterB && t.pinBIsPin) {
        // A real pin there: the script is written.
        Show s(t);
        s.addBad(b.bad);
        CHECK(s.exportTo(false) != ExportStatusFailed);
        continue;
      }
      const bool refused = b.rule && !(b.bad == PinZero && t.pinZeroIsPin);
      Show s(t);
      s.addBad(b.bad);
      writeText(s.dir + "/" + s.file, "previous script");

      if (!refused) {
        // Row 1's pin at row 1's time: one cue, as many lines as the good
        // rows give. Pin 0 where it is a pin: as many as a fourth good row.
        CHECK(s.exportTo(false) == ExportStatusDone);
        CHECK(s.messages().empty());
        Show good(t);
        if (b.bad == PinZero) good.at(kBadTime, u"p", u"pos11", t.rail, t.pins[3], t.moduleType);
        REQUIRE(good.exportTo(false) != ExportStatusFailed);
        const std::string written = fileText(s.dir + "/" + s.file);
        CHECK(written != "previous script");
        CHECK(lineCount(written) == lineCount(fileText(good.dir + "/" + good.file)));
        continue;
      }
      // A check run names the row before anything is written.
      CHECK(s.exportTo(true) == ExportStatusDoneWithMessages);
      CHECK(s.namesBadRow(b.rule));
      CHECK(fileText(s.dir + "/" + s.file) == "previous script");
      // The export refuses the script and keeps the previous one.
      CHECK(s.exportTo(false) == ExportStatusFailed);
      CHECK(s.namesBadRow(b.rule));
      CHECK(folderFiles(s.dir) == std::vector<std::string>{s.file});
      CHECK(fileText(s.dir + "/" + s.file) == "previous script");
    }
  }
}

TEST_CASE("A pin fired at two times is written as its controller takes it, never refused", "[export][firing]") {
  // Controllers fire a pin again (a flame, a DMX device, a re-fired cue):
  // the script gets a second cue, or one line at the first time with the
  // exporter's own report.
  for (const Target& t : kTargets) {
    INFO(u8(t.controller));
    Show s(t);
    s.addBad(PinTwoTimes);
    writeText(s.dir + "/" + s.file, "previous script");
    const int32_t status = s.exportTo(false);
    CHECK(status != ExportStatusFailed);
    CHECK(fileText(s.dir + "/" + s.file) != "previous script");
    for (const std::string& m : s.messages()) CHECK(m.find("Multiple event times on same pin") != std::string::npos);
  }
}

TEST_CASE("A module past the template's range is refused unless a section of the controller holds it",
          "[export][firing]") {
  struct Case {
    const char16_t* templateText;
    uint32_t rail;  // module x 100 + slat, as read
    int32_t sectionOffset;
    bool inRange;
  };
  // clang-format off
  const Case cases[] = {
      {u"99-#18", 9900, 0, true},     {u"99-#18", 10000, 0, false},
      {u"99-#18", 10000, 100, true},  {u"99-#18", 99900, 100, true},  {u"99-#18", 100000, 100, false},
      {u"#99-#32", 9800, 0, true},    {u"#99-#32", 9900, 0, false},   {u"#99-#32", 9900, 100, false},
      {u"#99-#32", 10000, 100, true}, {u"#$FF-$F", 25400, 256, true}, {u"#$FF-$F", 25500, 256, false},
      {u"#$FF-$F", 25600, 256, true}, {u"#99-L-#12", 9811, 0, true},  {u"#99-L-#12", 9900, 0, false},
      {u"#50", 123456, 0, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.templateText) << " rail " << c.rail << " sections of " << c.sectionOffset);
    CHECK(Vey_firingChecks::moduleInRange(c.templateText, c.rail, c.sectionOffset) == c.inRange);
  }
}

TEST_CASE("Rows left out with a warning make a written script done with warnings", "[export][firing]") {
  Show s(kTargets[0]);  // Apex
  // No part number: an empty event, left out with a warning.
  s.row(4, 7000, u"apex_m144", u"01-A", u"4", u"");
  writeText(s.dir + "/" + s.file, "previous script");
  CHECK(s.exportTo(false) == ExportStatusDoneWithMessages);
  CHECK(s.messages() == std::vector<std::string>{"||t=7000 (1) Empty event"});
  CHECK(fileText(s.dir + "/" + s.file) != "previous script");
}

TEST_CASE("Firing checks leave the caller's rows and the check modes as they were", "[export][firing]") {
  // A pin at two times is the check mode 2's to report, in its own form.
  Show s(kTargets[0]);
  s.addBad(PinTwoTimes);
  CHECK(s.exportTo(true) == ExportStatusDoneWithMessages);
  checkRowsAsAdded(s, 4);
  REQUIRE(s.manager.exportScript(&s.show, s.path().c_str(), &s.problems, &s.summary, &s.status, true,
                                 ExportModeEventTimeConflicts) == 0);
  CHECK(s.messages() == std::vector<std::string>{"||t=4000 (2) Multiple event times on same pin"});
}

TEST_CASE("The show's offset moves rows before the start or past the limit", "[export][firing]") {
  struct Case {
    int32_t offsetMs;
    const char* rule;  // the first row's, or null when the script is written
  };
  // The rows lie at 4 s to 6 s; the Piroshow limit is one hour.
  const Case cases[] = {{-4000, nullptr},
                        {-4001, "Time before the show's start"},
                        {3600000 - 6001, nullptr},
                        {3600000 - 6000, "Time past the controller's limit"}};
  for (const Case& c : cases) {
    INFO("offset " << c.offsetMs);
    Show s(kTargets[10]);  // Piroshow
    REQUIRE(u8(s.target.controller) == "piroshow");
    s.show.settings.offsetMs = c.offsetMs;
    writeText(s.dir + "/" + s.file, "previous script");
    if (!c.rule) {
      CHECK(s.exportTo(false) == ExportStatusDone);
      CHECK(fileText(s.dir + "/" + s.file) != "previous script");
      continue;
    }
    CHECK(s.exportTo(false) == ExportStatusFailed);
    CHECK(fileText(s.dir + "/" + s.file) == "previous script");
    const int32_t time = c.offsetMs < 0 ? 4000 : 6000;
    const std::vector<std::string> all = s.messages();
    CHECK(std::count(all.begin(), all.end(),
                     "||t=" + std::to_string(time) + " (position pos11, part p, rail 10, pin " +
                         (c.offsetMs < 0 ? "1" : "3") + ") " + c.rule) == 1);
  }
}

TEST_CASE("A two-universe script is written whole or not at all", "[export][firing]") {
  // Cobra, universes 1 and 2 of one show; the second gets pin 99 of a
  // module of 18.
  Show s(kTargets[1]);
  REQUIRE(u8(s.target.controller) == "cobra");
  for (uint32_t i = 0; i < 3; ++i)
    s.show.rows.getArrayZ()->mapAtIndexZ(i)->setAtKey(S::universe.get(), U_val(i < 2 ? 1 : 2));
  U_map* bad = s.at(kBadTime, u"p", u"pos11", s.target.rail, u"99", s.target.moduleType);
  bad->setAtKey(S::universe.get(), U_val(2));
  const std::string first = s.dir + "/show_1.csv", second = s.dir + "/show_2.csv";
  writeText(first, "previous first universe");
  writeText(second, "previous second universe");
  CHECK(s.exportTo(false) == ExportStatusFailed);
  CHECK(s.namesBadRow("Invalid address"));
  CHECK(fileText(first) == "previous first universe");
  CHECK(fileText(second) == "previous second universe");
  CHECK(folderFiles(s.dir) == (std::vector<std::string>{"show_1.csv", "show_2.csv"}));

  // Mended, both universes are written.
  bad->setAtKey(S::pinAddress.get(), U_val::newText(u"4"));
  CHECK(s.exportTo(false) == ExportStatusDone);
  CHECK(fileText(first).find("cue 1") != std::string::npos);
  CHECK(fileText(second).find("cue 4") != std::string::npos);
}

TEST_CASE("A row whose time could not be read is refused, never fired at the start", "[export][firing]") {
  for (const Target& t : kTargets) {
    INFO(u8(t.controller));
    Show s(t);
    U_map* row = s.at(kBadTime, u"p", u"pos11", t.rail, t.pins[3], t.moduleType);
    row->setAtKey(S::actionTime.get(), U_val());
    writeText(s.dir + "/" + s.file, "previous script");
    CHECK(s.exportTo(false) == ExportStatusFailed);
    const std::vector<std::string> all = s.messages();
    INFO(all.size() << ": " << (all.empty() ? "" : all[0]));
    CHECK(std::count(all.begin(), all.end(),
                     "||(no time) (position pos11, part p, rail " + u8(t.rail) + ", pin " + u8(t.pins[3]) +
                         ") Time that could not be read") == 1);
    CHECK(fileText(s.dir + "/" + s.file) == "previous script");
  }
}
