// Pin buckets: rows gathered per pin (or per pin and firing time), the
// conflicting times reported, devices of chains counted, the slat-adjusted
// pin, and the DMX buckets of a patch.
#include <catch.hpp>

#include <array>
#include <set>
#include <vector>

#include "app/export/vey_pin_buckets.h"
#include "bucket_fixture.h"

using namespace Vey_pinBuckets;

namespace {

U_map* bucketAt(const U_val& buckets, uint32_t i) { return buckets.getArrayZ()->mapAtIndexZ(i); }

int32_t intAt(U_map* map, U_symbol* key) {
  int32_t v = -1;
  map->intAtKeyPermissive(key, &v);
  return v;
}

}  // namespace

TEST_CASE("Rows on one pin share a bucket and their conflicting times are reported", "[export][buckets]") {
  struct Case {
    const char* name;
    int32_t delays[2];
    int32_t actionTimes[2];
    int kind;
    bool reportEventTimes, reportEffectTimes;
    uint32_t bucketCount;
    int32_t eventTime;  // of the first bucket (the later row's comes first)
    bool multipleEventTimes, multipleActionTimes;
    std::vector<std::string> problems;
  };
  // clang-format off
  const Case cases[] = {
      {"firing times 1000 and 2000 by pin", {0, 0}, {1000, 2000}, ByPin, true, true, 1, 1000, true, true,
       {"||t=1000 (2) Multiple event times on same pin", "||t=1000 (2) Multiple effect times on same pin"}},
      {"firing times 1000 and 2000 by pin and time", {0, 0}, {1000, 2000}, ByPinAndTime, true, true, 2, 2000,
       false, false, {}},
      {"equal firing times, action times 1300 and 1600, by pin", {300, 600}, {1300, 1600}, ByPin, true, true, 1,
       1000, false, true, {"||t=1300 (2) Multiple effect times on same pin"}},
      {"the same by pin and time", {300, 600}, {1300, 1600}, ByPinAndTime, true, true, 1, 1000, false, true,
       {"||t=1300 (2) Multiple effect times on same pin"}},
      {"the same without the effect-time flag", {300, 600}, {1300, 1600}, ByPinAndTime, true, false, 1, 1000,
       false, true, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    BucketFixture f;
    f.part(u"a", c.delays[0]);
    f.part(u"b", c.delays[1]);
    // The later row first: the bucket keeps the smaller times and their rows.
    f.row(2, c.actionTimes[1], u"pyromac_32ch", u"3", u"4", u"b");
    f.row(1, c.actionTimes[0], u"pyromac_32ch", u"3", u"4", u"a");
    U_val problems = U_val::newArray();
    U_val buckets = bucketEventsByPin(f.newRun(&f.show, ExportModeExport), f.rows(), problems.getArrayZ(),
                                      c.reportEventTimes, c.reportEffectTimes, c.kind, nullptr);
    REQUIRE(buckets.length() == c.bucketCount);
    U_map* first = bucketAt(buckets, 0);
    CHECK(intAt(first, S::bucketEventTime.get()) == c.eventTime);
    CHECK(first->boolAtKey(S::bucketHasMultipleEventTimes.get()) == c.multipleEventTimes);
    CHECK(first->boolAtKey(S::bucketHasMultipleActionTimes.get()) == c.multipleActionTimes);
    CHECK(u8(first->symbolAtKey(S::bucketNonDmxAddressSignature.get())->name_) == "200##3");
    CHECK(texts(problems) == c.problems);
  }
}

TEST_CASE("A chain's leader fires at the chain's time, whatever delay its stored row still holds",
          "[export][buckets]") {
  // The script rows an export reads are the stored ones. A row chained
  // after it was given a delay of its own (typed, or read from a file) keeps
  // it, while the script table shows the chain firing at its first row's
  // time less the part's delay. The export must fire the chain then, not
  // that delay earlier; an event outside a chain keeps its delay.
  struct Case {
    const char* what;
    bool chained;
    int kind;
    int32_t eventTime;
  } cases[] = {
      {"a chain's leader, by pin", true, ByPin, 900},
      {"a chain's leader, by pin and time", true, ByPinAndTime, 900},
      {"an event outside a chain, by pin", false, ByPin, 650},
      {"an event outside a chain, by pin and time", false, ByPinAndTime, 650},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    BucketFixture f;
    f.part(u"a", 100);
    U_map* row = f.row(1, 1000, u"pyromac_32ch", u"3", u"4", u"a");
    row->setAtKey(S::externalDelay.get(), U_val(250));
    if (c.chained) row->setAtKey(S::chainRef.get(), U_val(1));
    U_val buckets =
        bucketEventsByPin(f.newRun(&f.show, ExportModeExport), f.rows(), nullptr, true, true, c.kind, nullptr);
    REQUIRE(buckets.length() == 1);
    CHECK(intAt(bucketAt(buckets, 0), S::bucketEventTime.get()) == c.eventTime);
  }
}

TEST_CASE("Conflict modes select the rows of the conflicting buckets", "[export][buckets]") {
  struct Case {
    int32_t mode;
    int kind;
    std::set<int> selected;
  };
  // Rows 1 and 2 differ in firing time, rows 4 and 5 only in action time.
  for (Case c : {Case{ExportModeEventTimeConflicts, ByPin, {1, 2}},
                 Case{ExportModeEffectTimeConflicts, ByPinAndTime, {4, 5}}, Case{ExportModeExport, ByPin, {}}}) {
    INFO("mode " << c.mode);
    BucketFixture f;
    f.part(u"a");
    f.part(u"late", 500);
    f.row(1, 1000, u"pyromac_32ch", u"3", u"4", u"a");
    f.row(2, 2000, u"pyromac_32ch", u"3", u"4", u"a");
    f.row(3, 2000, u"pyromac_32ch", u"3", u"5", u"a");
    f.row(4, 3000, u"pyromac_32ch", u"3", u"6", u"a");
    f.row(5, 3500, u"pyromac_32ch", u"3", u"6", u"late");
    bucketEventsByPin(f.newRun(&f.show, c.mode), f.rows(), nullptr, true, true, c.kind, nullptr);
    CHECK(f.show.selectedSids == c.selected);
  }
}

TEST_CASE("A bucket gathers its rows' addresses, part values, devices and track", "[export][buckets]") {
  BucketFixture f;
  U_map* part = f.part(u"a", 0, u"Red");
  part->setAtKey(S::size.get(), U_val(76200));
  U_map* leader = f.row(1, 1000, u"pyromac_32ch", u"3", u"4", u"a");
  leader->setAtKey(S::numDevices.get(), U_val(3));
  leader->setAtKey(S::chainRef.get(), U_val(1));
  leader->setAtKey(S::track.get(), U_val(sym(u"7")));
  leader->setAtKey(S::position.get(), U_val(sym(u"P1")));
  U_map* second = f.row(2, 1000, u"pyromac_32ch", u"3", u"4", u"a");
  second->setAtKey(S::position.get(), U_val(sym(u"P1")));
  second->setAtKey(S::track.get(), U_val(sym(u"8")));
  // An address that does not read under the template gets no bucket.
  f.row(3, 1000, u"pyromac_32ch", u"?", u"4", u"a");

  U_val followers = U_val::newMap();
  followers.getMapZ()->setAtKey(1, U_val::newArray({newRow(spec(10)), newRow(spec(11))}));
  U_val buckets = bucketEventsByPin(f.newRun(nullptr, ExportModeExport), f.rows(), nullptr, false, false, ByPin,
                                    followers.getMapZ());
  REQUIRE(buckets.length() == 1);
  U_map* bucket = bucketAt(buckets, 0);
  // 3 for the leader and 1 each for its two followers, 1 for the second row.
  CHECK(intAt(bucket, S::bucketNumDevices.get()) == 6);
  CHECK(bucket->arrayAtKey(S::bucketEvents.get())->length() == 2);
  CHECK(bucket->arrayAtKey(S::bucketUniquePositions.get())->length() == 1);
  CHECK(bucket->arrayAtKey(S::bucketRailAddresses.get())->length() == 2);
  CHECK(bucket->arrayAtKey(S::bucketDescriptions.get())->length() == 2);
  CHECK(bucket->arrayAtKey(S::bucketSizes.get())->length() == 2);
  CHECK(bucket->arrayAtKey(S::bucketModuleTypes.get())->length() == 2);
  CHECK(bucket->symbolAtKey(S::bucketFirstTrack.get()) == sym(u"7"));
}

TEST_CASE("Slatted pins are counted through the module only for controllers without slats", "[export][buckets]") {
  BucketFixture f;
  f.part(u"a");
  struct Case {
    const char16_t* moduleType;
    const char16_t* rail;
    const char16_t* pin;
    int result;
    const char* pinText;
  };
  // custom_module: the show's template "#99-L-#12" under the Pyromac
  // controller, which addresses no slats; Apex's module types do.
  const Case cases[] = {
      {u"custom_module", u"01-B", u"3", 0, "15"}, {u"custom_module", u"01-A", u"12", 0, "12"},
      {u"custom_module", u"01-Z", u"3", 1, "3"},                                          // no slat Z
      {u"apex_m144", u"01-B", u"3", 1, "3"},      {u"pyromac_32ch", u"1", u"3", 1, "3"},  // no slat field
  };
  for (const Case& c : cases) {
    INFO(u8(c.moduleType) << " " << u8(c.rail) << " " << u8(c.pin));
    U_map* r = f.row(1, 0, c.moduleType, c.rail, c.pin, u"a");
    U_val pin = U_val::newText(c.pin);
    Vey_exportRun run = f.newRun();
    run.customModuleRailAddressTemplate = u"#99-L-#12";
    run.customModuleControllerType = S::pyromac.get();
    CHECK(adjustedPinAddress(run, &pin, r) == c.result);
    CHECK(text(pin) == c.pinText);
  }
}

TEST_CASE("A DMX patch adds start and end buckets on the position's channels", "[export][buckets][dmx]") {
  struct Case {
    const char* name;
    std::vector<U_val> patch;
    int32_t duration;
    // channel, value and action time of each DMX bucket
    std::vector<std::array<int32_t, 3>> expected;
  };
  const U_val beginEnd(S::simpleBeginEndPatch.get()), begin(S::simpleBeginPatch.get()), end(S::simpleEndPatch.get());
  // clang-format off
  const Case cases[] = {
      {"a begin-end triple, duration raised to the minimum", {beginEnd, U_val(1), U_val(255), U_val(0)}, 0,
       {{101, 255, 4000}, {101, 0, 4010}}},
      {"a trailing incomplete triple", {beginEnd, U_val(1), U_val(255), U_val(0), U_val(2), U_val(9)}, 0,
       {{101, 255, 4000}, {101, 0, 4010}}},
      {"a triple that is not all integers", {beginEnd, U_val(1), U_val(2.5), U_val(0), U_val(3), U_val(7), U_val(8)},
       500, {{103, 7, 4000}, {103, 8, 4500}}},
      {"begin pairs", {begin, U_val(1), U_val(255), U_val(2), U_val(128)}, 500, {{101, 255, 4000}, {102, 128, 4000}}},
      {"end pairs", {end, U_val(4), U_val(0)}, 500, {{104, 0, 4500}}},
      {"another kind", {U_val(sym(u"chase")), U_val(1), U_val(2)}, 500, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    BucketFixture f;
    U_val patch = U_val::newArray();
    for (const U_val& v : c.patch) patch.push(v);
    f.part(u"flame")->setAtKey(S::dmxPatch.get(), patch);
    f.part(u"shell", 1000);
    f.show.positions = U_val::newMap();
    f.show.positions.setAtKey(sym(u"P1"), U_val::newMap(S::dmxChannelBase.get(), U_val(100)));
    U_map* dmxRow = f.row(1, 4000, u"pyromac_dmx_device", u"1", u"1", u"flame");
    dmxRow->setAtKey(S::position.get(), U_val(sym(u"P1")));
    if (c.duration) dmxRow->setAtKey(S::duration.get(), U_val(c.duration));
    // A row of another module type on the device adds nothing.
    f.row(2, 4000, u"pyromac_32ch", u"2", u"1", u"shell");
    U_val buckets =
        bucketEventsByPin(f.newRun(nullptr, ExportModeExport), f.rows(), nullptr, false, false, ByPinAndTime, nullptr);
    REQUIRE(buckets.length() == 2);
    U_val dmxTypes = U_val::newArray({U_val(S::pyromac_dmx_device.get())});
    addDmxBuckets(f.newRun(), false, buckets.getArrayZ(), dmxTypes.getArrayZ(), f.show.positionsMap(), 10);
    REQUIRE(buckets.length() == 2 + c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      U_map* b = bucketAt(buckets, uint32_t(2 + i));
      INFO("DMX bucket " << i);
      CHECK(intAt(b, S::bucketDmxChannel.get()) == c.expected[i][0]);
      CHECK(intAt(b, S::bucketDmxValue.get()) == c.expected[i][1]);
      CHECK(intAt(b, S::bucketActionTime.get()) == c.expected[i][2]);
      CHECK(intAt(b, S::bucketEventTime.get()) == c.expected[i][2]);
      CHECK(b->mapAtKey(S::bucketEventForBucketEventTime.get()) == dmxRow);
      CHECK(!b->boolAtKey(S::bucketHasMultipleEventTimes.get()));
      CHECK(!b->containsKey(S::bucketNonDmxAddressSignature.get()));
    }
  }
}
