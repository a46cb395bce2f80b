// The common stages with an exporter of the test's own: the time unit the
// rows choose, custom modules accepted only with a template, the hooks run
// in order and only in a full run, and the finish's sorted messages, summary
// and text; every exporter's run leaving the caller's rows as they were; and
// the shared stage functions: validation, rounding and separation of times.
#include <catch.hpp>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/export/vey_export_helpers.h"
#include "app/export/vey_export_stages.h"
#include "bucket_fixture.h"
#include "exporter_fixture.h"
#include "u/text/u_string.h"

namespace {

// Accepts the Cobra module types it names and writes one line per bucket:
// its action time in the chosen unit.
class RecordingStagedExporter : public Vey_stagedExporter {
 public:
  // Rounding works on bucketActionTime, which is why the messages below speak of the effect time
  // and not the event time. The two summary patterns differ in their number of slots: the one for
  // a run with a file has a fourth, for the file name.
  RecordingStagedExporter() {
    values_.acceptedModuleTypes = {sym(u"cobra_18m_10ths"), sym(u"cobra_18m_100ths")};
    values_.controller = S::cobra.get();
    values_.defaultTimeUnit = 6;
    values_.roundingTimeKey = S::bucketActionTime.get();
    values_.roundingCollisionMode = 1;
    values_.summaryWithFile = u"with ~p ~p ~p ~p";
    values_.summaryWithoutFile = u"without ~p ~p ~p";
  }
  std::vector<std::string> calls;
  // Copied from the run in consolidate(), because the run itself is gone by the time the test
  // checks which unit was chosen.
  int timeUnit = 0;

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  // The 7 matches no other number in these tests, so finding it in the summary shows that the
  // summary takes the module count an exporter sets here.
  void consolidate(Vey_exportRun& run) override {
    calls.push_back("consolidate");
    timeUnit = run.timeUnit;
    run.moduleCount = 7;
  }
  // Puts all buckets into one group. lines() depends on that, since it reads group 0 and no other.
  U_val tracks(Vey_exportRun& run) override {
    calls.push_back("tracks");
    return U_val::newArray({run.buckets});
  }
  // The times are already counts of the chosen unit here, not milliseconds: 1230 ms arrives as 12
  // in tenths. Each pushed string becomes one line of the file text.
  void lines(Vey_exportRun& run, U_array* groups) override {
    calls.push_back("lines");
    U_array* group = groups->arrayAtIndexZ(0);
    for (uint32_t i = 0; i < group->length(); ++i)
      run.lines.push_back(U_string::fromUtf8String(
          std::to_string(Vey_exportHelpers::intAt(group->mapAtIndexZ(i), S::bucketActionTime.get()))));
  }

 private:
  Vey_exportStageValues values_;
};

// The stage functions alone, over the test catalogue and a test show.
struct FakeCatalogueFixture {
  FakeCatalogue catalogue;
  FakeShow show;

  // A run for the show (or none) in the mode, without the show's settings.
  Vey_exportRun stageRun(Vey_exportShowApi* forShow, int32_t mode, int32_t offsetMs = 0) {
    Vey_exportRun run;
    run.catalogue = &catalogue;
    run.show = forShow;
    run.mode = mode;
    run.offsetMs = offsetMs;
    return run;
  }
};

struct StagesFixture : BucketFixture {
  RecordingStagedExporter exporter;
  U_val problems, summary, fileText;
  int32_t status = 0, endMarker = 0;

  // Runs the exporter over the fixture's rows without a show, hence the "Show=NULL (test case)"
  // prefix in the messages. By default the custom controller equals the exporter's own, so a test
  // that passes a template gets custom modules accepted unless it names another controller.
  int run(int32_t mode, const char16_t* customTemplate = nullptr, const char16_t* path = u"",
          U_symbol* customController = S::cobra.get()) {
    Vey_exportRun run = newRun(nullptr, mode);
    run.customModuleRailAddressTemplate = customTemplate;
    // Custom modules are given tenths, a unit other than the exporter's default, so a run that
    // wrongly took its unit from a custom first row would show 5 instead of 6.
    run.customModuleControllerType = customController;
    run.customModuleTimeUnit = S::timeUnit10ths.get();
    run.path = path;
    run.universeIndex = 2;
    return runExporter(&exporter, run, &problems, &summary, &fileText, &status, &endMarker);
  }
};

}  // namespace

TEST_CASE("The first row's module type chooses the time unit, else the exporter's own", "[export][stages]") {
  // Both cases use the times 1230 and 3460. In unit 5 they are 12.3 and 34.6 tenths and become 12
  // and 35, which loses precision and brings the message. In unit 6 they are exactly 123 and 346
  // hundredths, so no message is due.
  struct Case {
    const char* name;
    const char16_t* firstType;
    const char16_t* customTemplate;
    int timeUnit;
    const char* text;
    std::vector<std::string> problems;
  };
  // clang-format off
  const Case cases[] = {
      {"tenths from the first row", u"cobra_18m_10ths", nullptr, 5, "12\n35",
       {"Show=NULL (test case) ||Effect time rounded to resolution"}},
      {"custom modules do not choose", u"custom_module", u"99-#18", 6, "123\n346", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    StagesFixture f;
    f.part(u"a");
    f.row(1, 1230, c.firstType, u"1", u"1", u"a");
    f.row(2, 3460, u"cobra_18m_100ths", u"1", u"2", u"a");
    REQUIRE(f.run(ExportModeExport, c.customTemplate) == 0);
    CHECK(f.exporter.timeUnit == c.timeUnit);
    CHECK(text(f.fileText) == c.text);
    CHECK(texts(f.problems) == c.problems);
    // A rounding message does not stop the export; it only turns the status from done into done
    // with messages.
    CHECK(f.status == (c.problems.empty() ? ExportStatusDone : ExportStatusDoneWithMessages));
    CHECK(texts(f.summary) == std::vector<std::string>{"without 3 7 2"});
    CHECK(f.endMarker == kExportEndMarker);
  }
}

TEST_CASE("Custom modules pass when the show gives them the exporter's controller", "[export][stages]") {
  StagesFixture f;
  f.part(u"a");
  f.row(1, 1000, u"custom_module", u"1", u"1", u"a");
  f.row(2, 2000, u"cobra_18m_10ths", u"1", u"2", u"");
  // The template alone is not enough. With pyromac as the custom controller, row 1 is of an
  // invalid type for this Cobra exporter, and row 2 is empty because it has no part, so no row is
  // left. The run still answers 0 and reports the lack of addressed events as a message.
  REQUIRE(f.run(ExportModeExport, u"99-#18", u"", S::pyromac.get()) == 0);
  // Sorted, not in the order they were found.
  CHECK((texts(f.problems) == std::vector<std::string>{"Show=NULL (test case) ||Empty event",
                                                       "Show=NULL (test case) ||Invalid module type",
                                                       "||No addressed events"}));
  CHECK(text(f.fileText).empty());
  std::u16string path = u"/tmp/out/show.csv";
  // The same rows run again, now with the default controller cobra. Row 1 passes, which also shows
  // that the first run did not remove it from the fixture's rows. Only the empty row 2 is still
  // reported.
  REQUIRE(f.run(ExportModeExport, u"99-#18", path.c_str()) == 0);
  CHECK(texts(f.problems) == std::vector<std::string>{"Show=NULL (test case) ||Empty event"});
  // The summary names the file without its folder and ends with 1, the one row that was exported.
  CHECK(texts(f.summary) == std::vector<std::string>{"with 3 show.csv 7 1"});
}

TEST_CASE("The exporter's hooks run only in a full run", "[export][stages]") {
  // A time of 1000 ms is exactly 10 tenths and the row is valid, so no mode has anything to report
  // and the status is the same in all seven. The status and end marker must be set in check runs
  // too, although no hook is called.
  for (int32_t mode = 1; mode <= 7; ++mode) {
    INFO("mode " << mode);
    StagesFixture f;
    f.part(u"a");
    f.row(1, 1000, u"cobra_18m_10ths", u"1", u"1", u"a");
    REQUIRE(f.run(mode) == 0);
    CHECK(f.exporter.calls ==
          (mode == 1 ? std::vector<std::string>{"consolidate", "tracks", "lines"} : std::vector<std::string>{}));
    CHECK(f.status == ExportStatusDone);
    CHECK(f.endMarker == kExportEndMarker);
    CHECK(text(f.fileText) == (mode == 1 ? "10" : ""));
  }
}

TEST_CASE("Every exporter leaves the caller's rows as they were", "[export][stages]") {
  // Each case's rows are out of time order and hold a row of another
  // controller's module type, which the stages drop from their own copy.
  struct Case {
    const char* name;
    U_symbol* controller;
    const char16_t* path;
    // A plain function pointer, so the lambdas in the table cannot capture anything and reach the
    // rows only through the fixture passed in.
    void (*addRows)(ExporterFixture&);
    uint32_t rowCount;
    // When false, the messages are not compared at all, so an empty problems list in such a case
    // does not claim that the run was silent.
    bool checkProblems;
    std::vector<std::string> problems;
  };
  const std::vector<std::string> invalidType{"Show=NULL (test case) ||Invalid module type"};
  // clang-format off
  const Case cases[] = {
      {"Apex", S::apex.get(), u"c:\\foo\\test.sho",
       [](ExporterFixture& f) {
         f.sizedPart(u"p10000", 300, u"Peony1", 76200.0);
         f.at(3000, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144");
         f.at(1000, u"p10000", u"pos11", u"01-A", u"2", u"cobra_18m_10ths");
         f.at(2000, u"p10000", u"pos11", u"01-A", u"3", u"apex_m144");
       }, 3, false, {}},
      {"Pyromac", S::pyromac.get(), u"",
       [](ExporterFixture& f) {
         f.part(u"a");
         f.row(1, 3000, u"pyromac_32ch", u"1", u"1", u"a");
         f.row(2, 1000, u"cobra_18m_10ths", u"1", u"1", u"a");
         f.row(3, 2000, u"pyromac_32ch", u"1", u"2", u"a");
       }, 3, true, invalidType},
      {"Cobra", S::cobra.get(), u"c:\\foo\\test.csv",
       [](ExporterFixture& f) {
         f.part(u"pa", 0, u"a-peony");
         // The first element spells out std::tuple and so fixes the element type; the plain braces
         // after it are converted to that type.
         for (auto [time, pin, type] : {std::tuple{3000, u"1", u"cobra_18m_10ths"}, {1000, u"2", u"csv_16ch"},
                                        {2000, u"3", u"cobra_18m_10ths"}})
           f.at(time, u"pa", u"pos11", u"10", pin, type)->setAtKey(S::track.get(), U_val(sym(u"1")));
       }, 3, false, {}},
      {"Piroshow", S::piroshow.get(), u"c:\\foo\\test.txt",
       [](ExporterFixture& f) {
         f.part(u"e", 3000, u"E-peony");
         f.at(6000, u"e", u"pos", u"2", u"1", u"piroshow_30ch");
         f.at(4000, u"e", u"pos", u"2", u"2", u"cobra_18m_10ths");
       }, 2, false, {}},
      {"Explo", S::explo.get(), u"c:\\foo\\test.csv",
       [](ExporterFixture& f) {
         f.sizedPart(u"p10000", 3000, u"E-peony", 76200.0)->setAtKey(S::partType.get(), U_val(S::shell.get()));
         for (auto [time, pin, type] : {std::tuple{3000, u"1", u"explo_70k"}, {1000, u"2", u"cobra_18m_10ths"},
                                        {2000, u"3", u"explo_70k"}}) {
           U_map* r = f.at(time, u"p10000", u"pos11", u"10", pin, type);
           r->setAtKey(S::numDevices.get(), U_val(1));
           r->setAtKey(S::duration.get(), U_val(2800));
         }
       }, 3, true, invalidType},
      {"Parente", S::parente.get(), u"c:\\foo\\test.txt",
       [](ExporterFixture& f) {
         f.part(u"p", 3000, u"E-peony");
         f.at(6000, u"p", u"pos11", u"10", u"1", u"firemaster_24ch");
         f.at(4000, u"p", u"pos11", u"10", u"2", u"firemaster_24ch");
       }, 2, false, {}},
      {"tab-separated", S::csv.get(), u"c:\\foo\\test.csv",
       [](ExporterFixture& f) {
         f.sizedPart(u"p10000", 3000, u"E-peony", 76200.0);
         f.at(3000, u"p10000", u"pos11", u"10", u"1", u"csv_16ch");
         f.at(1000, u"p10000", u"pos11", u"10", u"2", u"cobra_18m_10ths");
         f.at(2000, u"p10000", u"pos11", u"10", u"3", u"csv_16ch");
       }, 3, true, invalidType},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    ExporterFixture f(c.controller);
    c.addRows(f);
    f.run(c.path);
    checkRowsAsAdded(f, c.rowCount);
    if (c.checkProblems) CHECK(f.messages() == c.problems);
  }
}

TEST_CASE("Validation keeps the rows that can be fired and reports the others by mode", "[export][validate]") {
  FakeCatalogueFixture f;
  // Builds new rows for each call, because validation removes rejected rows from the array it is
  // given. Row 2 has a module type that is not accepted, row 3 an address that is refused, and row
  // 4 no part.
  auto rowsToCheck = [] {
    U_val rows = newRows({spec(1).at(500).type(u"apex_m144"), spec(2).at(100).type(u"galaxis_100ch_v2p6"),
                          spec(3).at(300).type(u"apex_m144").pin(u"99"), spec(4).at(200).type(u"apex_m144").part(u""),
                          spec(5).at(400).type(u"apex_m144")});
    // Rows 1 and 5 are one chain: row 5, the earlier, leads it.
    rows[U_val(0)].setAtKey(S::chainRef.get(), U_val(1));
    rows[U_val(4)].setAtKey(S::chainRef.get(), U_val(1));
    return rows;
  };
  U_val accepted = U_val::newArray({U_val(sym(u"apex_m144"))});
  // The rows parameter is a copy of the value but refers to the same array, so the caller sees the
  // cut array afterwards. The messages are new for each call, and followers may be null when the
  // caller does not want the chains.
  auto validate = [&](U_val rows, int32_t mode, U_val* followers) {
    U_val messages = U_val::newArray();
    // The show keeps all its rows; validation cuts the group's own array.
    f.show.rows = U_val::newArray();
    for (uint32_t i = 0; i < rows.length(); ++i) f.show.rows.push(rows[U_val(int(i))]);
    REQUIRE(Vey_exportStages::validateEvents(f.stageRun(&f.show, mode), rows.getArrayZ(), accepted.getArrayZ(),
                                             S::apex.get(), messages.getArrayZ(), nullptr, followers) == 0);
    return texts(messages);
  };
  U_val rows = rowsToCheck();
  U_val followers;
  // The messages come by kind of problem: address, module type, empty event. That is neither the
  // order of the rows nor of their times (300, 100, 200). The number in brackets counts the rows
  // concerned.
  CHECK((validate(rows, 1, &followers) == std::vector<std::string>{"||t=300 (1) Invalid address",
                                                                   "||t=100 (1) Invalid module type",
                                                                   "||t=200 (1) Empty event"}));
  // Rows 2, 3 and 4 are rejected. Row 1 at 500 follows row 5 at 400 in chain 1, so it leaves the
  // array as well, without a message, and only the leader, sid 5, is left.
  REQUIRE(rows.length() == 1);
  CHECK(rows[U_val(0)][U_val(S::sid.get())].getIntZ() == 5);
  REQUIRE(followers.isMap());
  // The followers are keyed by chain number, not by the leader's sid: key 1 holds the rows led by
  // row 5.
  CHECK(followers[U_val(1)].length() == 1);
  CHECK(followers[U_val(1)][U_val(0)][U_val(S::sid.get())].getIntZ() == 1);

  f.show.selectedSids.clear();
  // Modes 4, 5 and 6 each report one kind of problem and select the rows that have it: 4 the
  // module type (row 2), 5 the address (row 3), 6 the empty event (row 4). The selection is
  // cleared before each so that it shows that mode's rows alone.
  CHECK(validate(rowsToCheck(), 4, nullptr) == std::vector<std::string>{"||t=100 (1) Invalid module type"});
  CHECK(f.show.selectedSids == std::set<int>{2});
  f.show.selectedSids.clear();
  CHECK(validate(rowsToCheck(), 5, nullptr) == std::vector<std::string>{"||t=300 (1) Invalid address"});
  CHECK(f.show.selectedSids == std::set<int>{3});
  f.show.selectedSids.clear();
  CHECK(validate(rowsToCheck(), 6, nullptr) == std::vector<std::string>{"||t=200 (1) Empty event"});
  CHECK(f.show.selectedSids == std::set<int>{4});
  // Validation has nothing to report in these modes although three rows are bad. Mode 7 is the one
  // the rounding test below uses to report and select rounded times.
  for (int32_t mode : {2, 3, 7}) CHECK(validate(rowsToCheck(), mode, nullptr).empty());

  SECTION("incompatible module types are reported after the others") {
    // Each inner array is one class of module types that may be used together. Both types are
    // accepted, so neither row is invalid by itself; the row at 20 is reported because the row at
    // 10 belongs to the other class.
    U_val classes = U_val::newArray(
        {U_val::newArray({U_val(sym(u"apex_m144"))}), U_val::newArray({U_val(sym(u"galaxis_100ch_v2p6"))})});
    U_val both = U_val::newArray({U_val(sym(u"apex_m144")), U_val(sym(u"galaxis_100ch_v2p6"))});
    U_val mixed = newRows({spec(1).at(10).type(u"apex_m144"), spec(2).at(20).type(u"galaxis_100ch_v2p6")});
    U_val messages = U_val::newArray();
    f.show.rows = mixed;
    Vey_exportStages::validateEvents(f.stageRun(&f.show, 1), mixed.getArrayZ(), both.getArrayZ(), S::apex.get(),
                                     messages.getArrayZ(), classes.getArrayZ(), nullptr);
    CHECK(texts(messages) == std::vector<std::string>{"||t=20 (1) Module or slat type incompatible with others"});
  }
}

TEST_CASE("A chain number is no row's sid: the chain's earliest row leads it", "[export][validate]") {
  // Chain 1 shares its number with the unchained row of sid 1, which has
  // nothing to do with it.
  FakeCatalogueFixture f;
  U_val rows = newRows({spec(1).at(100).type(u"apex_m144"), spec(2).at(300).type(u"apex_m144"),
                        spec(3).at(200).type(u"apex_m144"), spec(4).at(300).type(u"apex_m144")});
  // These indexes are the rows of sid 2, 3 and 4, at 300, 200 and 300. Taking the chain number for
  // a sid would make row 1 their leader, while the earliest member is row 3.
  for (int i : {1, 2, 3}) rows[U_val(i)].setAtKey(S::chainRef.get(), U_val(1));
  f.show.rows = rows;
  U_val accepted = U_val::newArray({U_val(sym(u"apex_m144"))});
  U_val followers;
  REQUIRE(Vey_exportStages::validateEvents(f.stageRun(&f.show, ExportModeExport), rows.getArrayZ(),
                                           accepted.getArrayZ(), S::apex.get(), nullptr, nullptr, &followers) == 0);
  std::vector<int> kept;
  for (uint32_t i = 0; i < rows.length(); ++i) kept.push_back(rows[U_val(int(i))][U_val(S::sid.get())].getIntZ());
  // Row 1 stays as an unchained row and row 3 as the leader. The followers 2 and 4 have the same
  // time and are listed in row order.
  CHECK((kept == std::vector<int>{1, 3}));
  REQUIRE(followers.isMap());
  REQUIRE(followers[U_val(1)].length() == 2);
  CHECK(followers[U_val(1)][U_val(0)][U_val(S::sid.get())].getIntZ() == 2);
  CHECK(followers[U_val(1)][U_val(1)][U_val(S::sid.get())].getIntZ() == 4);
}

namespace {

// Each row's sid is derived from the time, so a selection can be read as times: newBucket(1020,
// u"1", 2) holds sids 1020 and 1021, both at 1020 ms. The first row stands for the bucket where a
// message needs one row's time.
U_val newBucket(int ms, const char16_t* rail, int rows = 1) {
  U_val events = U_val::newArray();
  for (int i = 0; i < rows; ++i) events.push(newRow(spec(ms + i).at(ms)));
  U_val bucket = U_val::newMap(S::bucketEventTime.get(), U_val(ms));
  bucket.setAtKey(S::bucketEvents.get(), events);
  bucket.setAtKey(S::bucketEventForBucketEventTime.get(), events[U_val(0)]);
  bucket.setAtKey(S::bucketRailAddresses.get(), U_val::newArray({U_val::newText(rail)}));
  return bucket;
}

// Reads one time from each bucket in array order, so a comparison checks the order of the buckets
// as well as their times.
std::vector<int> times(const U_val& buckets, U_symbol* key) {
  std::vector<int> out;
  for (uint32_t i = 0; i < buckets.length(); ++i) out.push_back(buckets[U_val(int(i))][U_val(key)].getIntZ());
  return out;
}

}  // namespace

TEST_CASE("Times are rounded to the time unit, colliding buckets kept apart", "[export][round]") {
  FakeCatalogueFixture f;
  U_symbol* key = S::bucketEventTime.get();
  U_val messages = U_val::newArray();
  // Rounds in unit 5, tenths of a second, without a show. The outer messages are replaced on each
  // call, so a check on them concerns the latest call only.
  auto round = [&](U_val buckets, int32_t offset, int collisionMode, int32_t mode = 1) {
    messages = U_val::newArray();
    REQUIRE(Vey_exportStages::roundBucketTimes(f.stageRun(nullptr, mode, offset), buckets.getArrayZ(), key, nullptr, 5,
                                               messages.getArrayZ(), collisionMode) == 0);
    return times(buckets, key);
  };
  // Alone, each of the three would round to 10 (10.4, 10.0 and 10.2 tenths). Collision mode 1
  // gives them 10, 11 and 12, so that times which differed before do not become equal.
  CHECK((round(U_val::newArray({newBucket(1040, u"1"), newBucket(1000, u"1"), newBucket(1020, u"1")}), 0, 1) ==
         std::vector<int>{10, 11, 12}));
  CHECK(texts(messages) == std::vector<std::string>{"Show=NULL (test case) ||Event time rounded to resolution"});
  // Buckets that had the same time before rounding keep the same count; only differing times are
  // forced apart. As 1000 ms is exactly 10 tenths, there is no message either.
  CHECK((round(U_val::newArray({newBucket(1000, u"1"), newBucket(1000, u"1")}), 0, 1) == std::vector<int>{10, 10}));
  CHECK(texts(messages).empty());
  // The offset takes 1000 ms to -1000, and a time before the start is raised to 0. That change is
  // reported too.
  CHECK(round(U_val::newArray({newBucket(1000, u"1")}), -2000, 1) == std::vector<int>{0});
  CHECK(texts(messages).size() == 1);
  // Mode 2 groups by module: another module's bucket takes its own count.
  CHECK((round(U_val::newArray({newBucket(1000, u"1-A"), newBucket(1020, u"2-A"), newBucket(1040, u"2-B")}), 0, 2) ==
         std::vector<int>{10, 10, 11}));
  // In modes 3 and 4 the slats 1-A and 1-B of one module may share the count 10, whereas mode 2
  // above moved 2-B away from 2-A.
  CHECK((round(U_val::newArray({newBucket(1000, u"1-A"), newBucket(1020, u"1-B")}), 0, 3) == std::vector<int>{10, 10}));
  CHECK((round(U_val::newArray({newBucket(1000, u"1-A"), newBucket(1020, u"1-B")}), 0, 4) == std::vector<int>{10, 10}));

  SECTION("the count of rounded rows, the first row and the selection of mode 7") {
    FakeShow show;
    // The first bucket is exact at 10 tenths. The other two hold three rows together (1020, 1021
    // and 1040), which gives the count 3 in the message; its time is that of the first row
    // affected, and mode 7 selects exactly those three.
    U_val buckets = U_val::newArray({newBucket(1000, u"1"), newBucket(1020, u"1", 2), newBucket(1040, u"1")});
    show.rows = U_val::newArray();
    for (uint32_t i = 0; i < buckets.length(); ++i)
      show.rows.extend(buckets[U_val(int(i))][U_val(S::bucketEvents.get())]);
    messages = U_val::newArray();
    Vey_exportStages::roundBucketTimes(f.stageRun(&show, 7), buckets.getArrayZ(), key, nullptr, 5, messages.getArrayZ(),
                                       1);
    CHECK(texts(messages) == std::vector<std::string>{"||t=1020 (3) Event time rounded to resolution"});
    CHECK((show.selectedSids == std::set<int>{1020, 1021, 1040}));
  }
  SECTION("each message names the time that was rounded: the firing time, or the effect time") {
    // One event fired at 1.002 s whose effect shows 2 s later.
    FakeShow show;
    U_val bucket = newBucket(1002, u"1");
    U_val row = bucket[U_val(S::bucketEvents.get())][U_val(0)];
    row.setAtKey(S::actionTime.get(), U_val(3002));
    bucket.setAtKey(S::bucketActionTime.get(), U_val(3002));
    // newBucket() sets a representative row for the event time only. The action time needs its
    // own, since its message has to name a row's time as well.
    bucket.setAtKey(S::bucketEventForBucketActionTime.get(), row);
    show.rows = U_val::newArray({row});
    const struct {
      U_symbol* key;
      const char* message;
    } cases[] = {
        {S::bucketEventTime.get(), "||t=1002 (1) Event time rounded to resolution"},
        {S::bucketActionTime.get(), "||t=3002 (1) Effect time rounded to resolution"},
    };
    for (const auto& c : cases) {
      INFO(c.message);
      // Rounding writes counts into the buckets, so each case works on its own clone and starts
      // from 1002 and 3002 ms. Both are 2 ms off a tenth, so each key has something to report.
      U_val buckets = U_val::newArray({bucket.clone(1)});
      messages = U_val::newArray();
      Vey_exportStages::roundBucketTimes(f.stageRun(&show, 1), buckets.getArrayZ(), c.key, nullptr, 5,
                                         messages.getArrayZ(), 1);
      CHECK(texts(messages) == std::vector<std::string>{c.message});
    }
  }
  SECTION("a second key keeps its distance in units") {
    U_symbol* second = S::bucketActionTime.get();
    U_val early = newBucket(1000, u"1"), late = newBucket(2000, u"1");
    // The distance may have either sign. The early bucket's second time is 500 ms after its first,
    // so 10 + 5 gives 15; the late one's is 300 ms before, so 20 - 3 gives 17.
    early.setAtKey(second, U_val(1500));
    late.setAtKey(second, U_val(1700));
    U_val buckets = U_val::newArray({early, late});
    Vey_exportStages::roundBucketTimes(f.stageRun(nullptr, 1), buckets.getArrayZ(), key, second, 5,
                                       messages.getArrayZ(), 1);
    CHECK((times(buckets, second) == std::vector<int>{15, 17}));
  }
}

TEST_CASE("Times too close together are moved apart", "[export][separate]") {
  U_symbol* key = S::bucketEventTime.get();
  // The bucket's time is set to a count of units, as it is after rounding, while its row keeps the
  // milliseconds: count 11 goes with a row of sid and time 1100. The module name is what
  // per-module separation groups by.
  auto bucketAt = [&](int count, const char16_t* module) {
    U_val b = newBucket(count * 100, u"1");
    b.setAtKey(key, U_val(count));
    b.setAtKey(S::consolidatedModuleName.get(), U::internSymbol(module));
    return b;
  };
  U_val messages = U_val::newArray();
  bool changed = false;
  // With a least distance of 2 and one bucket per time, the second 10 moves to 12. The 11 is then
  // measured from the moved bucket, not from its old neighbour, and goes to 14.
  U_val buckets = U_val::newArray({bucketAt(10, u"m"), bucketAt(10, u"m"), bucketAt(11, u"m")});
  REQUIRE(Vey_exportStages::separateBucketTimes(nullptr, buckets.getArrayZ(), key, nullptr, 2, nullptr, 2, 1, &changed,
                                                messages.getArrayZ()) == 0);
  CHECK((times(buckets, key) == std::vector<int>{10, 12, 14}));
  CHECK(changed);
  CHECK(texts(messages) ==
        std::vector<std::string>{"Show=NULL (test case) ||Times slightly separated because too close together"});

  FakeShow show;
  // The messages name a row's time only when there is a show, so the rows behind the buckets are
  // given to it here.
  show.rows = newRows({spec(1000).at(1000), spec(1100).at(1100)});
  // Separated by module: b keeps 10 because it shares the time with a different module, while a's
  // 11 is too close to a's 10 and moves to 12. The message names the row of the moved bucket, at
  // 1100.
  U_val perModule = U_val::newArray({bucketAt(10, u"a"), bucketAt(10, u"b"), bucketAt(11, u"a")});
  messages = U_val::newArray();
  Vey_exportStages::separateBucketTimes(&show, perModule.getArrayZ(), key, nullptr, 1, nullptr, 2, 1, &changed,
                                        messages.getArrayZ());
  CHECK((times(perModule, key) == std::vector<int>{10, 10, 12}));
  CHECK(texts(messages) ==
        std::vector<std::string>{"||t=1100 (1) Times slightly separated because shots-on-module limitation"});

  // The last number before the flag is how many buckets may share a time. With 2, the first two
  // stay at 10 and only the third moves on to 12.
  U_val twoPerTime = U_val::newArray({bucketAt(10, u"m"), bucketAt(10, u"m"), bucketAt(10, u"m")});
  Vey_exportStages::separateBucketTimes(nullptr, twoPerTime.getArrayZ(), key, nullptr, 2, nullptr, 2, 2, &changed,
                                        messages.getArrayZ());
  CHECK((times(twoPerTime, key) == std::vector<int>{10, 10, 12}));

  U_val untouched = U_val::newArray({bucketAt(10, u"m"), bucketAt(10, u"m")});
  // Set to true beforehand, so the check below shows that the function itself writes false when
  // nothing moves. A least distance of 0 leaves even equal times alone.
  changed = true;
  Vey_exportStages::separateBucketTimes(nullptr, untouched.getArrayZ(), key, nullptr, 2, nullptr, 0, 1, &changed,
                                        messages.getArrayZ());
  CHECK_FALSE(changed);
  CHECK((times(untouched, key) == std::vector<int>{10, 10}));
}
