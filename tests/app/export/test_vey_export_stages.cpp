// The common stages with an exporter of the test's own: the time unit the
// rows choose, custom modules accepted only with a template, the hooks run
// in order and only in a full run, and the finish's sorted messages, summary
// and text; and every exporter's run leaving the caller's rows as they were.
#include <catch.hpp>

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
  int timeUnit = 0;

 protected:
  const Vey_exportStageValues& values() const override { return values_; }
  void consolidate(Vey_exportRun& run) override {
    calls.push_back("consolidate");
    timeUnit = run.timeUnit;
    run.moduleCount = 7;
  }
  U_val tracks(Vey_exportRun& run) override {
    calls.push_back("tracks");
    return U_val::newArray({run.buckets});
  }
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

struct StagesFixture : BucketFixture {
  RecordingStagedExporter exporter;
  U_val problems, summary, fileText;
  int32_t status = 0, endMarker = 0;

  int run(int32_t mode, const char16_t* customTemplate = nullptr, const char16_t* path = u"",
          U_symbol* customController = S::cobra.get()) {
    Vey_exportRun run = newRun(nullptr, mode);
    run.customModuleRailAddressTemplate = customTemplate;
    run.customModuleControllerType = customController;
    run.customModuleTimeUnit = S::timeUnit10ths.get();
    run.path = path;
    run.universeIndex = 2;
    return runExporter(&exporter, run, &problems, &summary, &fileText, &status, &endMarker);
  }
};

}  // namespace

TEST_CASE("The first row's module type chooses the time unit, else the exporter's own", "[export][stages]") {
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
  REQUIRE(f.run(ExportModeExport, u"99-#18", u"", S::pyromac.get()) == 0);
  // Sorted, not in the order they were found.
  CHECK((texts(f.problems) == std::vector<std::string>{"Show=NULL (test case) ||Empty event",
                                                       "Show=NULL (test case) ||Invalid module type",
                                                       "||No addressed events"}));
  CHECK(text(f.fileText).empty());
  std::u16string path = u"/tmp/out/show.csv";
  REQUIRE(f.run(ExportModeExport, u"99-#18", path.c_str()) == 0);
  CHECK(texts(f.problems) == std::vector<std::string>{"Show=NULL (test case) ||Empty event"});
  CHECK(texts(f.summary) == std::vector<std::string>{"with 3 show.csv 7 1"});
}

TEST_CASE("The exporter's hooks run only in a full run", "[export][stages]") {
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
    void (*addRows)(ExporterFixture&);
    uint32_t rowCount;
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
