// The RJ Equipamentos exporter: the worked script compared byte for byte
// with golden/rjequipamentos (seven-digit times, comments without
// separators, a shared pin counted, code page 1252), tracks that these
// controllers do not fire, long times, and characters outside the code page.
#include <catch.hpp>

#include "app/export/exporters/vey_rjequipamentos_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.txt";

// The names hold a quote, a hyphen, a pipe and a comma, so the comment column is tested with
// characters that could break a line into the wrong fields.
struct RjFixture : ExporterFixture {
  RjFixture() : ExporterFixture(S::rjequipamentos.get()) {
    const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003"};
    const char16_t* names[] = {u"3\"E-|,peony", u"Flame", u"G|-peony", u"H-peony"};
    for (int i = 0; i < 4; ++i) part(numbers[i], 3000, names[i]);
  }
  U_map* shot(int32_t time, const char16_t* rail, const char16_t* pin, const char16_t* partNumber = u"p10003") {
    return at(time, partNumber, u"pos11abcdef", rail, pin, u"rjequipamentos_mdrx8");
  }
  // The last two rows have the same rail, pin and time. They count as one pin, so six rows give
  // five pins on two modules.
  void sixRows() {
    shot(4000, u"10", u"1", u"p10000");
    shot(4011, u"10", u"2", u"p10001");
    shot(4100, u"10", u"6", u"p10002");
    shot(4110, u"10", u"7");
    shot(4110, u"11", u"4");
    shot(4110, u"11", u"4");
  }
};

}  // namespace

TEST_CASE("RJ Equipamentos scripts are written as the worked example shows", "[export][rjequipamentos]") {
  RjFixture f;
  f.sixRows();
  CHECK_SAME_BYTES(f.run(kPath), golden("rjequipamentos", "six_rows.csv"));
  CHECK(f.messages().empty());
  // The shot at 4011 brings no rounding message, because these scripts write whole milliseconds.
  CHECK(f.status == ExportStatusDone);
  CHECK(texts(f.summary) ==
        std::vector<std::string>{
            "||{{1}}. File: \"{{test.txt}}\"; controller: RJ Equipamentos; modules: {{2}}; pins: {{5}}"});
}

TEST_CASE("RJ Equipamentos controllers fire no sequences: tracks change nothing", "[export][rjequipamentos]") {
  RjFixture f;
  f.sixRows();
  // One track for each of the six rows, in the order they were added. The "x" names no sequence
  // and must still do no harm here.
  const char16_t* tracks[] = {u"3", u"2", u"x", u"1", u"2", u"2"};
  for (uint32_t i = 0; i < 6; ++i) f.rows()->mapAtIndexZ(i)->setAtKey(S::track.get(), U_val(sym(tracks[i])));
  CHECK_SAME_BYTES(f.run(kPath), golden("rjequipamentos", "six_rows.csv"));
  CHECK(f.messages().empty());
}

TEST_CASE("RJ Equipamentos times are at least seven digits wide", "[export][rjequipamentos]") {
  RjFixture f;
  // Added before the earlier shot to show that lines are sorted by time. It fires at 10003000 -
  // 3000 = 10000000, eight digits, which must be written in full; 13000 - 3000 = 10000 is padded
  // to 0010000.
  f.shot(10003000, u"10", u"1");
  f.shot(13000, u"10", u"2");
  const std::string text = f.run(kPath);
  CHECK(text.find("\r\n1,0010000,0013000,10,2,H-peony\r\n") != std::string::npos);
  CHECK(text.find("\r\n2,10000000,10003000,10,1,H-peony\r\n") != std::string::npos);
}

TEST_CASE("RJ Equipamentos comments outside code page 1252 are written with question marks",
          "[export][rjequipamentos]") {
  RjFixture f;
  // The accented letter exists in code page 1252 and becomes the single byte E9. The two Japanese
  // characters do not, and give one question mark each.
  f.part(u"jp", 0, u"Caf\u00e9 \u82b1\u706b");
  f.shot(1000, u"10", u"1", u"jp");
  const std::string text = f.run(kPath);
  // The space after \xe9 also ends the hex escape; a hex digit directly after it would be read as
  // part of the number. Without a lead, fire time and effect time are equal.
  CHECK(text.find("\r\n1,0001000,0001000,10,1,Caf\xe9 ??\r\n") != std::string::npos);
  // Replaced characters are not reported and do not change the status.
  CHECK(f.messages().empty());
  CHECK(f.status == ExportStatusDone);
}

TEST_CASE("RJ Equipamentos check modes stop after their stage with the messages found", "[export][rjequipamentos]") {
  // clang-format off
  const std::vector<CheckModeCase> cases = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {}},
      {ExportModeUnalignedTimes, {}},
  };
  // clang-format on
  checkModes<RjFixture>(
      cases,
      [](RjFixture& f) {
        f.shot(4000, u"10", u"1");
        // A second time on rail 10 pin 1. Unlike in controllers that write hundredths, 5005 needs
        // no rounding, so the check for unaligned times finds nothing.
        f.shot(5005, u"10", u"1");
        f.at(6000, u"p10000", u"pos11", u"10", u"2", u"cobra_18m_10ths");
        f.shot(7000, u"10", u"99");
        f.at(8000, u"", u"pos11", u"10", u"3", u"rjequipamentos_mdrx8");
      },
      kPath);
}
