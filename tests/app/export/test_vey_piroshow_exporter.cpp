// The Piroshow exporter: the worked scripts compared byte for byte with
// golden/piroshow/ (ASCII, CR LF), tracks timed from their own start, the
// hour left out of a time, DMX channel lines, an empty group and the check
// modes.
#include <catch.hpp>

#include "app/export/exporters/vey_piroshow_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

// The folder and base name return in the script's first line as c:\foo\test.wav, while the summary
// shows only test.txt. A change here therefore also changes expected literals below.
const char16_t* const kPath = u"c:\\foo\\test.txt";

// Both parts lead their effect by 3000 ms, so a row placed at 4000 ms fires its pin at 1000 ms and
// one at 5000 ms fires at 2000 ms.
struct PiroshowFixture : ExporterFixture {
  PiroshowFixture() : ExporterFixture(S::piroshow.get()) {
    part(u"e", 3000, u"E-peony");
    part(u"f", 3000, u"F-peony");
  }
  // E-peony on pin 1 at 4000 ms and F-peony on pin 2 at 5000 ms, module 2.
  std::vector<U_map*> twoPins() {
    return {at(4000, u"e", u"pos", u"2", u"1", u"piroshow_30ch"), at(5000, u"f", u"pos", u"2", u"2", u"piroshow_30ch")};
  }
};

}  // namespace

TEST_CASE("Piroshow scripts are written as the worked examples show", "[export][piroshow]") {
  PiroshowFixture f;
  SECTION("no tracks: absolute times after the soundtrack's line") {
    f.twoPins();
    CHECK_SAME_BYTES(f.run(kPath), golden("piroshow", "two_pins.txt"));
    CHECK(
        texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.txt}}\"; controller: Piroshow; modules: {{1}}; pins: {{2}}"});
  }
  SECTION("tracks: lowest track first, each timed from its own first firing") {
    std::vector<U_map*> rows = f.twoPins();
    // The earlier row gets the higher track, so ordering by time and ordering by track give
    // different scripts. With tracks 3 and 2, F-peony has to come before E-peony although it fires
    // a second later.
    rows[0]->setAtKey(S::track.get(), U_val(sym(u"3")));
    rows[1]->setAtKey(S::track.get(), U_val(sym(u"2")));
    CHECK_SAME_BYTES(f.run(kPath), golden("piroshow", "tracks.txt"));
  }
  SECTION("a DMX device's patch sets its channel; the device's own bucket writes nothing") {
    U_map* flame = f.part(u"flame", 0, u"Flame Trigger");
    // After the patch kind come pairs of channel and value, so this patch holds a single pair:
    // channel 1 set to 255.
    flame->setAtKey(S::dmxPatch.get(), U_val::newArray({U_val(S::simpleBeginPatch.get()), U_val(1), U_val(255)}));
    f.at(4100, u"flame", u"pos", u"1", u"1", u"piroshow_dmx_device");
    CHECK_SAME_BYTES(f.run(kPath), golden("piroshow", "dmx.txt"));
  }
  // Catch runs the test body again for each section, so these two checks apply to the outcome of
  // whichever section has just run.
  CHECK(f.messages().empty());
  CHECK(f.status == ExportStatusDone);
}

TEST_CASE("Piroshow times leave out the hour, so a show reaches an hour at most", "[export][piroshow]") {
  SECTION("minutes, seconds and milliseconds") {
    PiroshowFixture f;
    f.part(u"g", 0, u"G, \"peony\"");
    // The part has no lead time, so the row's time is the firing time: 123004 ms is 2 minutes, 3
    // seconds and 4 ms, written 02:03.004.
    f.at(123004, u"g", u"pos", u"2", u"1", u"piroshow_30ch");
    // The description is made script-safe: no comma can split the line.
    CHECK(f.run(kPath) == "c:\\foo\\test.wav\r\n02:03.004,2,1,G peony\r\n");
  }
  SECTION("1:02:03.004 would be written 02:03.004 and fire an hour early: refused") {
    PiroshowFixture f;
    f.part(u"g", 0, u"G peony");
    // 3723004 ms is the previous section's 123004 ms plus 3600000 ms, so without its hour it would
    // read exactly the same.
    f.at(3723004, u"g", u"pos", u"2", u"1", u"piroshow_30ch");
    CHECK(f.run(kPath).empty());
    CHECK(f.status == ExportStatusFailed);
    // With no show given to the exporter, a row's message opens with this fixed text instead of
    // the time and count seen when givenShow is set.
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Time past the controller's limit"});
  }
}

TEST_CASE("A Piroshow track that is no number from 0 to 99 is reported", "[export][piroshow]") {
  PiroshowFixture f;
  std::vector<U_map*> rows = f.twoPins();
  // 100 lies just above the range and 0 is its lowest value. The single message below belongs to
  // the 100, since 0 is accepted.
  rows[0]->setAtKey(S::track.get(), U_val(sym(u"100")));
  rows[1]->setAtKey(S::track.get(), U_val(sym(u"0")));
  // The row with the invalid track is still written, after track 0. Firing times of 1000 and 2000
  // ms both become 00:00.000 because each row is the first of its own track.
  CHECK(f.run(kPath) == "c:\\foo\\test.wav\r\n00:00.000,2,2,F-peony\r\n00:00.000,2,1,E-peony\r\n");
  CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid track"});
  CHECK(f.status == ExportStatusDoneWithMessages);
}

TEST_CASE("A Piroshow group without addressed rows writes the soundtrack's line alone", "[export][piroshow]") {
  PiroshowFixture f;
  CHECK_SAME_BYTES(f.run(kPath), golden("piroshow", "no_rows.txt"));
  CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  // An empty group is reported but does not fail: the script is still produced, and the summary
  // counts zero modules and pins.
  CHECK(f.status == ExportStatusDoneWithMessages);
  CHECK(texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.txt}}\"; controller: Piroshow; modules: {{0}}; pins: {{0}}"});
}

TEST_CASE("Piroshow check modes stop after their stage", "[export][piroshow]") {
  // clang-format off
  checkModes<PiroshowFixture>(
      {{ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
       {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
       {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
       {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
       {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple effect times on same pin"}},
       {ExportModeUnalignedTimes, {}}},
      [](PiroshowFixture& f) {
        // These two rows put one pin at 4000 and 6000 ms, which gives both the event-time and the
        // effect-time conflict. Their firing times are written to the millisecond, so the
        // unaligned-times mode expects nothing.
        f.at(4000, u"e", u"pos", u"1", u"1", u"piroshow_30ch");
        f.at(6000, u"e", u"pos", u"1", u"1", u"piroshow_30ch");
        // The next three rows each carry one fault: a module type of another controller, a pin the
        // address check rejects, and a row without a part. All faults are present in every run, so
        // a mode that went past its stage would report more than its own message.
        f.at(3000, u"e", u"pos", u"1", u"3", u"cobra_18m_10ths");
        f.at(4000, u"e", u"pos", u"1", u"99", u"piroshow_30ch");
        f.at(5000, u"", u"pos", u"1", u"4", u"piroshow_30ch");
      },
      kPath);
  // clang-format on
}
