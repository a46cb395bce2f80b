// The Pirotex exporter: the worked scripts compared byte for byte with
// golden/pirotex/ (UTF-8, CR LF) for millisecond, hundredth and AKM-10
// modules, the order check of an AKM-10 slat, the position's output
// override, line breaks in a description, an empty group and the check
// modes.
#include <catch.hpp>

#include "app/export/exporters/vey_pirotex_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.txt";

// Every part leads its effect by 3000 ms, which has to be subtracted from a row's time to get the
// time in the script. The quotation mark and the bars send special characters through the
// description writer.
struct PirotexFixture : ExporterFixture {
  PirotexFixture() : ExporterFixture(S::pirotex.get()) {
    part(u"e", 3000, u"3\"E-|peony");
    part(u"flame", 3000, u"Flame");
    part(u"g", 3000, u"G|-peony");
    part(u"h", 3000, u"H-peony");
  }
  // The six rows of the worked example on the module type; rows 1 to 4 on
  // the first rail, 5 and 6 (the same part twice) on the second.
  std::vector<U_map*> six(const char16_t* moduleType, const char16_t* rail1 = u"10", const char16_t* rail2 = u"11") {
    // Less the 3000 ms lead, the pins fire at 1000, 1011, 1100 and 1110 ms. Only 1011 is no
    // multiple of 10, so modules with 10 ms resolution round one firing and report it once.
    const int32_t times[] = {4000, 4011, 4100, 4110, 4110, 4110};
    const char16_t* parts[] = {u"e", u"flame", u"g", u"h", u"h", u"h"};
    // The last two rows share pin 1 of the second rail, along with part and time, so they fall
    // into one bucket. Pins rise with time on the first rail, which keeps the AKM-10 order check
    // silent.
    const char16_t* pins[] = {u"1", u"2", u"3", u"4", u"1", u"1"};
    std::vector<U_map*> made;
    for (int i = 0; i < 6; ++i)
      made.push_back(at(times[i], parts[i], u"pos11abcdef", i < 4 ? rail1 : rail2, pins[i], moduleType));
    return made;
  }
};

}  // namespace

TEST_CASE("Pirotex scripts are written as the worked examples show", "[export][pirotex]") {
  PirotexFixture f;
  SECTION("millisecond modules") {
    f.six(u"pirotex_1ms_32_pin_module");
    CHECK_SAME_BYTES(f.run(kPath), golden("pirotex", "ms_pins.txt"));
    CHECK(f.messages().empty());
    CHECK(f.status == ExportStatusDone);
    // Six rows make five pins: four on rail 10, and one on rail 11 that two rows share.
    CHECK(texts(f.summary) == std::vector<std::string>{
                                  "||{{1}}. File: \"{{test.txt}}\"; controller: Pirotex; modules: {{2}}; pins: {{5}}"});
  }
  SECTION("10 ms modules: hundredths, and the rounding reported once") {
    f.six(u"pirotex_10ms_32_pin_module");
    CHECK_SAME_BYTES(f.run(kPath), golden("pirotex", "hundredths_pins.txt"));
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Event time rounded to resolution"});
    CHECK(f.status == ExportStatusDoneWithMessages);
  }
  SECTION("AKM-10 sequencers: the output is the slat") {
    // These rails carry a slat after the module number, as in 10-01. The same six rows must then
    // be written with the slat as output instead of the pin.
    f.six(u"pirotex_32x10ms_akm10", u"10-01", u"11-01");
    CHECK_SAME_BYTES(f.run(kPath), golden("pirotex", "akm10_slats.txt"));
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Event time rounded to resolution"});
  }
}

TEST_CASE("An AKM-10 slat must fire its pins in ascending order", "[export][pirotex]") {
  struct Case {
    int32_t secondTime;
    std::vector<std::string> problems;
  };
  // Pin 3 fires first, at 1000 ms. In the first case pin 2 follows at 2000 ms, a lower pin after a
  // higher one, which is reported; in the second case both fire at 1000 ms and no order is broken.
  const Case cases[] = {
      {5000, {"Show=NULL (test case) ||AKM-10 slat with non-chronological pins"}},
      // Pins fired at one time are not compared.
      {4000, {}},
  };
  for (const Case& c : cases) {
    INFO("second firing at " << c.secondTime);
    PirotexFixture f;
    f.at(4000, u"h", u"pos", u"4-02", u"3", u"pirotex_32x1ms_akm10");
    f.at(c.secondTime, u"h", u"pos", u"4-02", u"2", u"pirotex_32x1ms_akm10");
    f.run(kPath);
    CHECK(f.messages() == c.problems);
  }
  SECTION("the message counts the slat and names the later firing") {
    PirotexFixture f;
    // With a show given, the message carries a time and a number in place of the fixed Show=NULL
    // text.
    f.givenShow = &f.show;
    f.at(5000, u"h", u"pos", u"4-07", u"9", u"pirotex_32x1ms_akm10");
    f.at(6000, u"h", u"pos", u"4-07", u"1", u"pirotex_32x1ms_akm10");
    f.run(kPath);
    // The time is the later row's effect time, 6000, not its firing time of 3000. The 7 comes from
    // slat 4-07; only two rows are involved.
    CHECK(f.messages() == std::vector<std::string>{"||t=6000 (7) AKM-10 slat with non-chronological pins"});
  }
}

TEST_CASE("A position's customPositionField above 0 is the Pirotex output", "[export][pirotex]") {
  struct Case {
    U_val field;
    const char* output;
  };
  // The row is on pin 3, so an output of 3 means the field was passed over. That happens for zero,
  // for text that is no number and for a missing field; only the 7 replaces the pin.
  const Case cases[] = {
      {U_val(sym(u"7")), "7"},
      {U_val(sym(u"0")), "3"},
      {U_val(sym(u"x7")), "3"},
      {U_val(), "3"},
  };
  for (const Case& c : cases) {
    INFO("field " << (c.field.isSymbol() ? c.field.getSymbolZ()->name_[0] : '-'));
    PirotexFixture f;
    // The positions are set on this show, so it has to be the one the exporter is given for the
    // look-up to find them.
    f.givenShow = &f.show;
    f.show.positions = U_val::newMap();
    U_val position = U_val::newMap();
    // An undefined field leaves the key out altogether, so the last case has a position entry
    // without an override.
    if (c.field.isDefined()) position.setAtKey(S::customPositionField.get(), c.field);
    // The bucket's position name is cut to 8 bytes before the look-up.
    f.show.positions.setAtKey(sym(u"pos11abc"), position);
    f.at(4000, u"h", u"pos11abcdef", u"10", u"3", u"pirotex_1ms_32_pin_module");
    // The comparison covers the whole file: a single line with time, module, output and
    // description separated by tabs. The time is 4000 less the 3000 ms lead, and unlike Piroshow's
    // it includes the hour.
    CHECK(f.run(kPath) == std::string("0:00:01.000\t10\t") + c.output + "\tH-peony\r\n");
  }
}

TEST_CASE("No line break of a description splits a Pirotex line", "[export][pirotex]") {
  PirotexFixture f;
  f.part(u"broken", 0, u"Red\rgreen\n\tblue \"comet\"");
  f.at(1000, u"broken", u"pos", u"10", u"1", u"pirotex_1ms_32_pin_module");
  // The carriage return, line feed and tab are dropped without a space in their place; a tab left
  // in would add a field to the line. Because the text contains quotation marks, it is enclosed in
  // quotes and its own marks are doubled.
  CHECK(f.run(kPath) == "0:00:01.000\t10\t1\t\"Redgreenblue \"\"comet\"\"\"\r\n");
}

TEST_CASE("A Pirotex group without addressed rows writes an empty file", "[export][pirotex]") {
  PirotexFixture f;
  CHECK(f.run(kPath).empty());
  // An empty string alone could also mean that no script was produced. A defined text shows that
  // an empty file was really made, which sets this apart from a refused export.
  CHECK(f.fileText.isDefined());
  CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
}

TEST_CASE("Pirotex check modes stop after their stage", "[export][pirotex]") {
  // clang-format off
  checkModes<PirotexFixture>(
      {{ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
       {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
       {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
       {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
       {ExportModeEffectTimeConflicts, {}},
       {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Event time rounded to resolution"}}},
      [](PirotexFixture& f) {
        // One pin at two times gives the event-time conflict. The effect-time mode still expects
        // no message, so this exporter does not report differing effect times, unlike Piroshow's.
        f.at(1000, u"h", u"pos", u"1", u"1", u"pirotex_10ms_32_pin_module");
        // Less the 3000 ms lead this row fires at 5 ms, which a 10 ms module cannot hold. It is
        // the source of the rounding message in the unaligned-times mode.
        f.at(3005, u"h", u"pos", u"1", u"1", u"pirotex_10ms_32_pin_module");
        // The remaining rows add a foreign module type, an address that is refused and a row
        // without a part, one for each of the first three modes.
        f.at(3000, u"h", u"pos", u"1", u"3", u"cobra_18m_10ths");
        f.at(4000, u"h", u"pos", u"1", u"99", u"pirotex_10ms_32_pin_module");
        f.at(5000, u"", u"pos", u"1", u"4", u"pirotex_10ms_32_pin_module");
      },
      kPath);
  // clang-format on
}
