// The Firemaster exporter: the worked script compared byte for byte with
// golden/parente/ (ASCII, CR LF), the gap that opens a sequence, the show's
// sequence number offset (read from the show being exported), an empty
// group and the check modes.
#include <catch.hpp>

#include "app/export/exporters/vey_parente_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

// Exports small Firemaster shows and compares the script's lines as text. The fixture's pins lays
// rows on module 10, run returns the bytes, and dataLines keeps the lines behind the header, one
// for each firing. Such a line holds the sequence counted from 1, its number with the show's
// offset, the time since the sequence began, the lockout, the output and the sequence's start. The
// output joins module and pin: with 24 pins a module, module 10, pin 1 is 9 x 24 + 1 = 217.
const char16_t* const kPath = u"c:\\foo\\test.txt";

struct ParenteFixture : ExporterFixture {
  ParenteFixture() : ExporterFixture(S::parente.get()) {}
  // Pins 1, 2 ... of module 10 fired at the times, parts delayed 3 s.
  std::vector<U_map*> pins(std::initializer_list<int32_t> times) {
    // With this delay a row at 4000 ms fires at 1000 ms, the 00.00.01,00 of the expected lines.
    part(u"p", 3000, u"E-peony");
    std::vector<U_map*> made;
    int pin = 1;
    for (int32_t t : times) {
      std::u16string pinText = U_string::fromUtf8String(std::to_string(pin++));
      made.push_back(at(t, u"p", u"pos11", u"10", pinText.c_str(), u"firemaster_24ch"));
    }
    return made;
  }
  // The data lines of a run (the five header lines dropped, CR LF cut).
  std::vector<std::string> dataLines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    // Only lines closed by CR LF are kept; bytes after the last one are dropped.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      out.push_back(bytes.substr(start, end - start));
    // Ends the test on a script shorter than its header, where begin() + 5 would point past the
    // end.
    REQUIRE(out.size() >= 5);
    return std::vector<std::string>(out.begin() + 5, out.end());
  }
};

}  // namespace

TEST_CASE("Firemaster scripts are written as the worked example shows", "[export][parente]") {
  ParenteFixture f;
  // The firings lie at 1000, 1010, 3000, 3010 and 3020 ms, so the gap of 1990 ms splits them into
  // two sequences.
  f.pins({4000, 4010, 6000, 6010, 6020})[0]->setAtKey(S::lockout.get(), U_val(sym(u"4")));
  CHECK_SAME_BYTES(f.run(kPath), golden("parente", "five_pins.txt"));
  CHECK(f.messages().empty());
  CHECK(f.status == ExportStatusDone);
  CHECK(f.endMarker == kExportEndMarker);
  CHECK(
      texts(f.summary) ==
      std::vector<std::string>{"||{{1}}. File: \"{{test.txt}}\"; controller: Firemaster; modules: {{1}}; pins: {{5}}"});
  f.run(u"");
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: Firemaster; modules: {{1}}; pins: {{5}}"});
}

TEST_CASE("A gap of a second or more opens the next Firemaster sequence", "[export][parente]") {
  SECTION("99 hundredths apart: one sequence, two steps") {
    ParenteFixture f;
    f.pins({4000, 4990});
    // The second line keeps the sequence and its start, and its third field gives 4990 - 4000 =
    // 990 ms as 99 hundredths.
    CHECK((f.dataLines(f.run(kPath)) ==
           std::vector<std::string>{"1;1;00.00.00,00;0;217;00.00.01,00;", "1;1;00.00.00,99;0;218;00.00.01,00;"}));
  }
  SECTION("100 hundredths apart: two sequences") {
    ParenteFixture f;
    f.pins({4000, 5000});
    // Exactly one second is enough: the third field starts again at 0 and the last one moves on to
    // 2 s.
    CHECK((f.dataLines(f.run(kPath)) ==
           std::vector<std::string>{"1;1;00.00.00,00;0;217;00.00.01,00;", "2;2;00.00.00,00;0;218;00.00.02,00;"}));
  }
  SECTION("a lockout is written script-safe; a module or pin that is no number counts as 1") {
    ParenteFixture f;
    f.customTemplate = u"Z-#24";
    f.customController = S::parente.get();
    f.part(u"p", 0);
    f.at(1000, u"p", u"pos", u"A", u"3", u"custom_module")->setAtKey(S::lockout.get(), U_val(sym(u"7;,")));
    // Rail A counts as module 1, so pin 3 is output 0 x 24 + 3 = 3. A semicolon left in the
    // lockout would split the line into one field too many.
    CHECK((f.dataLines(f.run(kPath)) == std::vector<std::string>{"1;1;00.00.00,00;7;3;00.00.01,00;"}));
  }
}

TEST_CASE("The Firemaster sequence numbers follow the exported show's offset", "[export][parente]") {
  ParenteFixture f;
  f.pins({4000, 6000});
  f.givenShow = &f.show;
  struct Case {
    U_val offset;  // undefined: no setting
    std::vector<std::string> lines;
  };
  // The offset changes the second field alone; the first goes on counting from 1. With -1 the
  // sequences are numbered 0 and 1, so 0 is written as it comes.
  const Case cases[] = {
      {U_val(100), {"1;101;00.00.00,00;0;217;00.00.01,00;", "2;102;00.00.00,00;0;218;00.00.03,00;"}},
      {U_val(-1), {"1;0;00.00.00,00;0;217;00.00.01,00;", "2;1;00.00.00,00;0;218;00.00.03,00;"}},
      // Not an integer, or no setting: no offset.
      {U_val::newText(u"100"), {"1;1;00.00.00,00;0;217;00.00.01,00;", "2;2;00.00.00,00;0;218;00.00.03,00;"}},
      {U_val(), {"1;1;00.00.00,00;0;217;00.00.01,00;", "2;2;00.00.00,00;0;218;00.00.03,00;"}},
  };
  for (const Case& c : cases) {
    // A fresh map for each case, since an offset kept from the case before would still apply where
    // none is set.
    f.show.settingValues = U_val::newMap();
    if (c.offset.isDefined()) f.show.settingValues.setAtKey(S::firemasterSequenceNumberOffset.get(), c.offset);
    CHECK(f.dataLines(f.run(kPath)) == c.lines);
  }
  SECTION("without a show there is no offset") {
    // The setting is present, yet the number stays 1 once the show is taken from the run.
    f.show.settingValues.setAtKey(S::firemasterSequenceNumberOffset.get(), U_val(100));
    f.givenShow = nullptr;
    CHECK(f.dataLines(f.run(kPath))[0] == "1;1;00.00.00,00;0;217;00.00.01,00;");
  }
}

TEST_CASE("A Firemaster group without addressed rows writes the header alone", "[export][parente]") {
  ParenteFixture f;
  CHECK_SAME_BYTES(f.run(kPath), golden("parente", "no_rows.txt"));
  CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
}

TEST_CASE("Firemaster check modes stop after their stage", "[export][parente]") {
  // clang-format off
  checkModes<ParenteFixture>(
      {{ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
       {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
       {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
       {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
       {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin",
                                        "Show=NULL (test case) ||Multiple effect times on same pin"}},
       {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Multiple event times on same pin",
                                   "Show=NULL (test case) ||Event time rounded to resolution"}}},
      [](ParenteFixture& f) {
        f.part(u"a");
        f.at(1000, u"a", u"pos", u"1", u"1", u"firemaster_24ch");
        // Pin 1 again at a second time, for the messages about several times on one pin.
        f.at(3000, u"a", u"pos", u"1", u"1", u"firemaster_24ch");
        // 2005 ms is no whole number of hundredths, so this row is the one rounded.
        f.at(2005, u"a", u"pos", u"1", u"2", u"firemaster_24ch");
        f.at(3000, u"a", u"pos", u"1", u"3", u"cobra_18m_10ths");
        // Pin 99 lies past the module's 24.
        f.at(4000, u"a", u"pos", u"1", u"99", u"firemaster_24ch");
        f.at(5000, u"", u"pos", u"1", u"4", u"firemaster_24ch");
      },
      kPath);
  // clang-format on
}
