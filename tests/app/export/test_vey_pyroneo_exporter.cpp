// The Pyroneo exporter: the worked script compared byte for byte with
// golden/pyroneo/ (tracks as sequences timed from their start, on-durations
// of flames, names quoted around "|" and quotes, positions cut to 8 bytes),
// groups from lockouts, and scripts without tracks.
#include <catch.hpp>

#include "app/export/exporters/vey_pyroneo_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.txt";
// This header fits kPath alone, since its first line repeats the path without the extension. The
// last line names the ten fields in the order in which the rows give them.
const char* const kHeader =
    "#mc:\\foo\\test\r\n; Corvel 3D Pyroneo export format v1.0\r\n"
    "; Shownummer|Sequenz|Flags|RelZeit|Modulnummer|Einschaltdauer|Kanalnummer|Gruppe|Position|Name\r\n";

struct PyroneoFixture : ExporterFixture {
  PyroneoFixture() : ExporterFixture(S::pyroneo.get()) {
    // The descriptions cover the quoting: this one has a quote and a bar, G has a bar alone, and
    // Flame, H-peony and Plain have neither and need no quotes.
    part(u"E", 3000, u"3\"E-|peony")->setAtKey(S::partType.get(), U_val(S::shell.get()));
    part(u"flame", 3000, u"Flame")->setAtKey(S::partType.get(), U_val(S::flame.get()));
    part(u"G", 3000, u"G|-peony")->setAtKey(S::partType.get(), U_val(S::shell.get()));
    part(u"H", 3000, u"H-peony")->setAtKey(S::partType.get(), U_val(S::shell.get()));
    // The plain part has no part type and a lead of 0, so its rows are written at their own time.
    part(u"plain", 0, u"Plain");
  }
  // A duration below 0 means none, which leaves 0 free as a real value; null does the same for
  // track and lockout. The position has 11 characters, of which "pos11abc" is left in the script.
  U_map* cue(int32_t time, const char16_t* partNumber, const char16_t* rail, const char16_t* pin,
             const char16_t* track = nullptr, int32_t duration = -1, const char16_t* lockout = nullptr) {
    U_map* r = at(time, partNumber, u"pos11abcdef", rail, pin, u"pyroneo_20ch");
    if (track) r->setAtKey(S::track.get(), U_val(sym(track)));
    if (duration >= 0) r->setAtKey(S::duration.get(), U_val(duration));
    if (lockout) r->setAtKey(S::lockout.get(), U_val(sym(lockout)));
    return r;
  }
};

}  // namespace

TEST_CASE("Pyroneo scripts are written as the controller reads them", "[export][pyroneo]") {
  SECTION("six rows on two tracks") {
    PyroneoFixture f;
    f.cue(4000, u"E", u"10", u"1", u"3", 600, u"3");
    // The shell before and the shell after have the same 600, so the expected file shows that the
    // part type decides whether a duration is used.
    f.cue(4011, u"flame", u"10", u"2", u"3", 600);
    f.cue(4100, u"G", u"10", u"3", u"1", 600);
    f.cue(4110, u"H", u"10", u"4", u"1", -1, u"3");
    f.cue(4110, u"H", u"11", u"1", u"1");
    // An exact repeat of the row above. It raises no conflict, because the times agree, and the
    // summary counts 5 pins for the 6 rows.
    f.cue(4110, u"H", u"11", u"1", u"1");
    CHECK_SAME_BYTES(f.run(kPath), golden("pyroneo", "six_rows.csw"));
    CHECK(f.messages().empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(texts(f.summary) == std::vector<std::string>{
                                  "||{{1}}. File: \"{{test.txt}}\"; controller: Pyroneo; modules: {{2}}; pins: {{5}}"});
  }
  SECTION("without tracks: sequence 0 and the time from the show's start") {
    PyroneoFixture f;
    f.cue(4000, u"E", u"10", u"1");
    f.cue(4100, u"G", u"10", u"2");
    // The times are 4000 - 3000 = 1000 and 4100 - 3000 = 1100. A quote inside a name is doubled
    // and the name then quoted, so 3"E-|peony becomes "3""E-|peony".
    CHECK(f.run(kPath) == std::string(kHeader) +
                              "0|0|0|1000|10|500|1|0|pos11abc|\"3\"\"E-|peony\"\r\n"
                              "0|0|0|1100|10|500|2|0|pos11abc|\"G|-peony\"\r\n");
    CHECK(f.messages().empty());
  }
  SECTION("a part without a part type keeps the standard on-duration") {
    PyroneoFixture f;
    f.cue(1000, u"plain", u"5", u"1", nullptr, 800);
    // The row asks for 800 but the script has 500, the standard value, because the part is not
    // known to be a flame.
    CHECK(f.run(kPath) == std::string(kHeader) + "0|0|0|1000|5|500|1|0|pos11abc|Plain\r\n");
  }
  SECTION("no pathname: #m alone") {
    PyroneoFixture f;
    // Searching backwards from position 0 can match at the start alone, so this checks a prefix.
    // The header is written even though there are no rows.
    CHECK(f.run(u"").rfind("#m\r\n; Corvel 3D Pyroneo export format v1.0\r\n", 0) == 0);
    CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  }
}

TEST_CASE("Pyroneo groups come from the lockouts", "[export][pyroneo]") {
  struct Case {
    const char16_t* lockout;  // null: none
    const char* group;
    std::vector<std::string> problems;
  };
  // A lockout that is no number counts as none and gives group 0 without a message. A number
  // outside the range is reported and becomes 9 at either end, so -3 gives 9 and not 0.
  const Case cases[] = {
      {nullptr, "0", {}},
      {u"9", "9", {}},
      {u"x", "0", {}},
      {u"12", "9", {"Show=NULL (test case) ||Priority out of range"}},
      {u"-3", "9", {"Show=NULL (test case) ||Priority out of range"}},
  };
  for (const Case& c : cases) {
    INFO("lockout " << (c.lockout ? u8(c.lockout) : "none"));
    PyroneoFixture f;
    f.cue(1000, u"plain", u"5", u"1", nullptr, -1, c.lockout);
    CHECK(f.run(kPath) == std::string(kHeader) + "0|0|0|1000|5|500|1|" + c.group + "|pos11abc|Plain\r\n");
    CHECK(f.messages() == c.problems);
  }
}

TEST_CASE("Pyroneo check modes stop after their stage", "[export][pyroneo]") {
  checkModes<PyroneoFixture>(
      {
          {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
          {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
          {ExportModeEffectTimeConflicts, {}},
          {ExportModeUnalignedTimes, {}},
      },
      [](PyroneoFixture& f) {
        // These two rows fire one pin at 1000 and 2000. The event time mode reports that, while
        // the effect time mode is expected to find nothing for this controller.
        f.cue(1000, u"plain", u"5", u"1");
        f.cue(2000, u"plain", u"5", u"1");
        // The row is made with at() because cue() fixes the module type to that of this
        // controller.
        f.at(3000, u"plain", u"p", u"5", u"2", u"cobra_18m_10ths");
      },
      kPath);
}
