// The export manager: units by universe and controller, the choice of
// exporter and extension, the units' pathnames and dialog filter, the export's
// statuses and messages, and the stages exporters share (validation, rounding
// and separation of times).
#include <catch.hpp>

#include "app/export/vey_export_rows.h"
#include "app/export/vey_export_stages.h"
#include "app/export/vey_exporter.h"
#include "export_doubles.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

constexpr int kApex = 1, kFireOne = 5, kCsv = 13, kGalaxis = 14;

struct ManagerFixture {
  std::string dir = newScratchFolder();
  RecordingPlatform platform;
  Vey_exporter manager{&platform, std::make_unique<FakeCatalogue>()};
  FakeShow show;
  FakeExporter apex, csv, galaxis;
  U_val problems, summary;
  int32_t status = 0;

  ManagerFixture() {
    platform.appDirectory = wide(dir);
    manager.setExporter(kApex, &apex);
    manager.setExporter(kCsv, &csv);
    manager.setExporter(kGalaxis, &galaxis);
  }
  int run(const std::string& name, bool checkOnly = false, int32_t mode = ExportModeExport) {
    std::u16string path = name.empty() ? u"" : wide(dir + "/" + name);
    return manager.exportScript(&show, path.c_str(), &problems, &summary, &status, checkOnly, mode);
  }
  // A run of the stages over the manager's catalogue, for the show (or
  // none) in the mode, without the show's settings or an offset.
  Vey_exportRun stageRun(Vey_exportShowApi* forShow, int32_t mode, int32_t offsetMs = 0) {
    Vey_exportRun run;
    run.catalogue = manager.catalogue();
    run.platform = manager.platform();
    run.show = forShow;
    run.mode = mode;
    run.offsetMs = offsetMs;
    return run;
  }
};

}  // namespace

TEST_CASE("A show without module types has nothing to export", "[export][manager]") {
  ManagerFixture f;
  f.show.rows = newRows({spec(1).pin(u""), spec(2).pin(u"  ")});
  REQUIRE(f.run("show.sho") == 0);
  CHECK(f.status == 3);
  CHECK(texts(f.problems) == std::vector<std::string>{"||No events to export."});
  CHECK(texts(f.summary).empty());
  CHECK(folderFiles(f.dir).empty());
}

TEST_CASE("Each universe becomes a file named with its number", "[export][manager]") {
  ManagerFixture f;
  f.show.rows =
      newRows({spec(1).at(2000).type(u"apex_m144").universe(2), spec(2).at(1000).type(u"apex_m144").universe(1),
               spec(3).at(3000).type(u"apex_m144").universe(2)});
  REQUIRE(f.run("show.sho") == 0);
  CHECK(f.status == 1);
  CHECK(texts(f.summary) == std::vector<std::string>{"||Universes: {{2}}"});
  REQUIRE(f.apex.calls.size() == 2);
  CHECK(f.apex.calls[0].path == f.dir + "/show_1.sho");
  CHECK(f.apex.calls[0].sids == std::vector<int>{2});
  CHECK(f.apex.calls[1].path == f.dir + "/show_2.sho");
  CHECK((f.apex.calls[1].sids == std::vector<int>{1, 3}));
  CHECK(f.apex.calls[1].universeIndex == 1);
  CHECK(f.apex.calls[1].groupCount == 2);
  CHECK((folderFiles(f.dir) == std::vector<std::string>{"show_1.sho", "show_2.sho"}));
}

TEST_CASE("Two controllers in one universe are two units with their own exporters", "[export][manager]") {
  ManagerFixture f;
  f.show.rows = newRows(
      {spec(1).type(u"apex_m144"), spec(2).at(5).type(u"galaxis_100ch_v2p6"), spec(3).at(9).type(u"apex_m144")});
  REQUIRE(f.run("show.sho") == 0);
  REQUIRE(f.apex.calls.size() == 1);
  REQUIRE(f.galaxis.calls.size() == 1);
  CHECK((f.apex.calls[0].sids == std::vector<int>{1, 3}));
  CHECK(f.apex.calls[0].path == f.dir + "/show_1.sho");
  CHECK(f.galaxis.calls[0].path == f.dir + "/show_2.gs2");
  CHECK(texts(f.summary) == std::vector<std::string>{"||Universes: {{2}}"});
}

TEST_CASE("A unit without an exporter stops the export before anything is written", "[export][manager]") {
  ManagerFixture f;
  SECTION("an unknown explicit module type decides the first pass") {
    f.show.rows = newRows({spec(1).type(u"apex_m144").universe(1), spec(2).type(u"no_such_module").universe(2)});
    REQUIRE(f.run("show.sho") == 0);
    CHECK(texts(f.problems) == std::vector<std::string>{"||Invalid default module type."});
  }
  SECTION("a custom module without a custom controller names its row") {
    f.show.rows = newRows({spec(1).at(1500).type(u"custom_module")});
    REQUIRE(f.run("show.sho") == 0);
    CHECK(texts(f.problems) == std::vector<std::string>{"||t=1500 Invalid module type."});
  }
  CHECK(f.status == 3);
  CHECK(f.apex.calls.empty());
  CHECK(folderFiles(f.dir).empty());
}

TEST_CASE("Custom modules export through the show's custom controller", "[export][manager]") {
  ManagerFixture f;
  f.show.settings.customModuleControllerType = S::csv.get();
  f.show.rows = newRows({spec(1).type(u"custom_module")});
  U_symbol* controller = nullptr;
  U_symbol* moduleType = nullptr;
  bool semiAuto = true;
  U_val offending(1);
  CHECK(f.manager.exporterIndexForEvents(f.show.rows.getArrayZ(), nullptr, S::csv.get(), nullptr, &controller,
                                         &semiAuto, &offending, &moduleType) == kCsv);
  CHECK(controller == S::csv.get());
  CHECK(moduleType == S::custom_module.get());
  CHECK_FALSE(semiAuto);
  CHECK(offending.isUndefined());
  REQUIRE(f.run("show.csv") == 0);
  CHECK(f.status == 1);
  REQUIRE(f.csv.calls.size() == 1);
  CHECK(f.csv.calls[0].path == f.dir + "/show.csv");
}

TEST_CASE("Rows without a module type are counted in every check run", "[export][manager]") {
  ManagerFixture f;
  f.show.rows = newRows({spec(1).at(100).type(u"apex_m144"), spec(2).at(200).pin(u""), spec(3).at(300).pin(u"")});
  for (int32_t mode : {1, 4, 6}) {
    INFO("mode " << mode);
    REQUIRE(f.run("", true, mode) == 0);
    CHECK(f.status == 2);
    CHECK(texts(f.problems) == std::vector<std::string>{"||t=200 (2) Missing module type (usually an empty cue)."});
  }
  REQUIRE(f.run("show.sho") == 0);
  CHECK(f.status == 1);
  CHECK(texts(f.problems).empty());
  SECTION("the default module type takes rows with a pin address") {
    f.show.settings.defaultModuleType = sym(u"apex_m144");
    f.show.rows = newRows({spec(1).at(100).type(u"apex_m144"), spec(2).at(200).pin(u"4"), spec(3).at(300)});
    REQUIRE(f.run("", true, 1) == 0);
    CHECK(f.status == 1);
    CHECK(f.apex.calls.back().rowCount == 3);
  }
}

TEST_CASE("An exporter that cannot run ends the export with result 1", "[export][manager]") {
  ManagerFixture f;
  f.apex.result = 2;
  f.show.rows = newRows({spec(1).type(u"apex_m144")});
  f.status = 55;
  CHECK(f.run("show.sho") == 1);
  CHECK(f.status == 55);
  CHECK(f.problems.isUndefined());
  SECTION("so does an index no exporter serves") {
    f.manager.setExporter(Vey_exporter::indexOfController(S::pyroleda.get()), nullptr);
    f.show.rows = newRows({spec(1).type(u"pyroleda_f3")});
    CHECK(f.run("show.shw") == 1);
  }
}

TEST_CASE("A failed unit makes the export fail while the others are still written", "[export][manager]") {
  ManagerFixture f;
  f.apex.status = ExportStatusFailed;
  f.apex.problems = {u"||Invalid address"};
  f.show.rows = newRows({spec(1).type(u"apex_m144"), spec(2).type(u"galaxis_100ch_v2p6")});
  REQUIRE(f.run("show.sho") == 0);
  CHECK(f.status == 3);
  CHECK(texts(f.problems) == std::vector<std::string>{"||Invalid address"});
  CHECK(folderFiles(f.dir) == std::vector<std::string>{"show_2.gs2"});
}

TEST_CASE("Units' pathnames and extensions", "[export][manager]") {
  ManagerFixture f;
  CHECK(text(f.manager.universePathname(u"c:\\shows\\demo.gs2", 1, 3)) == "c:\\shows\\demo_2.gs2");
  CHECK(text(f.manager.universePathname(u"c:\\shows\\demo.gs2", 0, 1)) == "c:\\shows\\demo.gs2");
  CHECK(text(f.manager.universePathname(u"/shows/demo", 2, 3)) == "/shows/demo_3");

  struct Case {
    const char16_t* moduleType;
    bool customSemiAuto;
    const char* extension;
  };
  f.show.settings.customModuleControllerType = S::fireone.get();
  for (Case c : {Case{u"fireone_fm", false, "fir"}, Case{u"fireone_fm_semi_auto", false, "sem"},
                 Case{u"pyroleda_sq3", false, "csv"}, Case{u"pyroleda_f3", false, "shw"},
                 Case{u"custom_module", true, "sem"}, Case{u"custom_module", false, "fir"}}) {
    U_symbol* extension = nullptr;
    REQUIRE(f.manager.exportFileExtension(&extension, sym(c.moduleType), S::fireone.get(), nullptr, c.customSemiAuto) ==
            0);
    CHECK(u8(extension->name_) == c.extension);
  }
  U_symbol* untouched = S::txt.get();
  CHECK(f.manager.exportFileExtension(&untouched, sym(u"no_such_module"), nullptr, nullptr, false) == 1);
  CHECK(untouched == S::txt.get());
}

TEST_CASE("The save dialog's filter lists the show's controllers", "[export][manager]") {
  ManagerFixture f;
  U_val filter, extension;
  auto filterOf = [&](std::initializer_list<RowSpec> rows) {
    f.show.rows = newRows(rows);
    REQUIRE(f.manager.exportFileFilter(&f.show, &filter, &extension) == 0);
    return text(filter);
  };
  CHECK(filterOf({spec(1).type(u"galaxis_100ch_v2p6")}) == "Galaxis\\*.gs2\\\\");
  CHECK(text(extension) == "gs2");
  CHECK(filterOf({spec(1).type(u"fireone_fm_semi_auto")}) == "FireOne\\*.fir;*.sem\\\\");
  CHECK(text(extension) == "sem");
  CHECK(filterOf({spec(1).pin(u"")}) == "Csv\\*.csv\\\\");
  CHECK(text(extension) == "csv");
  CHECK(filterOf({spec(1).type(u"apex_m144").universe(1), spec(2).type(u"pyroleda_sq3").universe(2)}) ==
        "Apex\\*.csv\\Pyroleda\\*.csv\\\\");
  CHECK(text(extension) == "csv");
}

TEST_CASE("Rows are split by the controllers of their module types", "[export][manager]") {
  ManagerFixture f;
  U_val universe =
      newRows({spec(1).type(u"apex_m144"), spec(2).pin(u""), spec(3).type(u"csv_32ch"), spec(4).type(u"apex_m144")});
  U_val universes = U_val::newArray({universe, newRows({spec(5).type(u"csv_32ch")})});
  U_val groups = f.manager.splitGroupsByController(nullptr, universes.getArrayZ(), nullptr);
  std::vector<std::vector<int>> sids;
  for (uint32_t g = 0; g < groups.length(); ++g) {
    sids.emplace_back();
    U_val group = groups[U_val(int(g))];
    for (uint32_t i = 0; i < group.length(); ++i)
      sids.back().push_back(group[U_val(int(i))][U_val(S::sid.get())].getIntZ());
  }
  CHECK((sids == std::vector<std::vector<int>>{{1, 4}, {2}, {3}, {5}}));
}

TEST_CASE("Module types of rows and their conflicts", "[export][rows]") {
  U_symbol* fallback = sym(u"csv_32ch");
  U_val rows =
      newRows({spec(1).type(u"custom_module"), spec(2).pin(u" "), spec(3).pin(u"4"), spec(4).type(u"apex_m144")});
  U_array* list = rows.getArrayZ();
  CHECK(Vey_exportRows::moduleTypeOfRow(list->mapAtIndexZ(1), fallback) == nullptr);
  CHECK(Vey_exportRows::moduleTypeOfRow(list->mapAtIndexZ(2), fallback) == fallback);
  CHECK(Vey_exportRows::firstModuleTypeOfRows(list, fallback) == fallback);
  CHECK(Vey_exportRows::firstModuleTypeOfRows(list, nullptr) == sym(u"apex_m144"));

  U_val groups = U_val::newArray({U_val::newArray({U_val(sym(u"csv_32ch"))}),
                                  U_val::newArray({U_val(sym(u"apex_m144")), U_val(sym(u"csv_32ch"))})});
  int32_t count = -1;
  U_val first;
  REQUIRE(Vey_exportRows::moduleTypeGroupConflicts(&count, &first, list, groups.getArrayZ(), fallback) == 0);
  // Row 3 sets group 0 as the reference; row 3 in group 1 and row 4 in group 1 conflict.
  CHECK(count == 2);
  CHECK(first[U_val(S::sid.get())].getIntZ() == 3);
  REQUIRE(Vey_exportRows::countIncompatibleModuleTypes(&count, &first, list, groups.getArrayZ(), fallback) == 0);
  CHECK(count == 1);
  CHECK(first[U_val(S::sid.get())].getIntZ() == 4);
}

TEST_CASE("Validation keeps the rows that can be fired and reports the others by mode", "[export][validate]") {
  ManagerFixture f;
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
  CHECK((validate(rows, 1, &followers) == std::vector<std::string>{"||t=300 (1) Invalid address",
                                                                   "||t=100 (1) Invalid module type",
                                                                   "||t=200 (1) Empty event"}));
  REQUIRE(rows.length() == 1);
  CHECK(rows[U_val(0)][U_val(S::sid.get())].getIntZ() == 5);
  REQUIRE(followers.isMap());
  CHECK(followers[U_val(1)].length() == 1);
  CHECK(followers[U_val(1)][U_val(0)][U_val(S::sid.get())].getIntZ() == 1);

  f.show.selectedSids.clear();
  CHECK(validate(rowsToCheck(), 4, nullptr) == std::vector<std::string>{"||t=100 (1) Invalid module type"});
  CHECK(f.show.selectedSids == std::set<int>{2});
  f.show.selectedSids.clear();
  CHECK(validate(rowsToCheck(), 5, nullptr) == std::vector<std::string>{"||t=300 (1) Invalid address"});
  CHECK(f.show.selectedSids == std::set<int>{3});
  f.show.selectedSids.clear();
  CHECK(validate(rowsToCheck(), 6, nullptr) == std::vector<std::string>{"||t=200 (1) Empty event"});
  CHECK(f.show.selectedSids == std::set<int>{4});
  for (int32_t mode : {2, 3, 7}) CHECK(validate(rowsToCheck(), mode, nullptr).empty());

  SECTION("incompatible module types are reported after the others") {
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
  ManagerFixture f;
  U_val rows = newRows({spec(1).at(100).type(u"apex_m144"), spec(2).at(300).type(u"apex_m144"),
                        spec(3).at(200).type(u"apex_m144"), spec(4).at(300).type(u"apex_m144")});
  for (int i : {1, 2, 3}) rows[U_val(i)].setAtKey(S::chainRef.get(), U_val(1));
  f.show.rows = rows;
  U_val accepted = U_val::newArray({U_val(sym(u"apex_m144"))});
  U_val followers;
  REQUIRE(Vey_exportStages::validateEvents(f.stageRun(&f.show, ExportModeExport), rows.getArrayZ(),
                                           accepted.getArrayZ(), S::apex.get(), nullptr, nullptr, &followers) == 0);
  std::vector<int> kept;
  for (uint32_t i = 0; i < rows.length(); ++i) kept.push_back(rows[U_val(int(i))][U_val(S::sid.get())].getIntZ());
  CHECK((kept == std::vector<int>{1, 3}));
  REQUIRE(followers.isMap());
  REQUIRE(followers[U_val(1)].length() == 2);
  CHECK(followers[U_val(1)][U_val(0)][U_val(S::sid.get())].getIntZ() == 2);
  CHECK(followers[U_val(1)][U_val(1)][U_val(S::sid.get())].getIntZ() == 4);
}

namespace {

U_val newBucket(int ms, const char16_t* rail, int rows = 1) {
  U_val events = U_val::newArray();
  for (int i = 0; i < rows; ++i) events.push(newRow(spec(ms + i).at(ms)));
  U_val bucket = U_val::newMap(S::bucketEventTime.get(), U_val(ms));
  bucket.setAtKey(S::bucketEvents.get(), events);
  bucket.setAtKey(S::bucketEventForBucketEventTime.get(), events[U_val(0)]);
  bucket.setAtKey(S::bucketRailAddresses.get(), U_val::newArray({U_val::newText(rail)}));
  return bucket;
}

std::vector<int> times(const U_val& buckets, U_symbol* key) {
  std::vector<int> out;
  for (uint32_t i = 0; i < buckets.length(); ++i) out.push_back(buckets[U_val(int(i))][U_val(key)].getIntZ());
  return out;
}

}  // namespace

TEST_CASE("Times are rounded to the time unit, colliding buckets kept apart", "[export][round]") {
  ManagerFixture f;
  U_symbol* key = S::bucketEventTime.get();
  U_val messages = U_val::newArray();
  auto round = [&](U_val buckets, int32_t offset, int collisionMode, int32_t mode = 1) {
    messages = U_val::newArray();
    REQUIRE(Vey_exportStages::roundBucketTimes(f.stageRun(nullptr, mode, offset), buckets.getArrayZ(), key, nullptr, 5,
                                               messages.getArrayZ(), collisionMode) == 0);
    return times(buckets, key);
  };
  CHECK((round(U_val::newArray({newBucket(1040, u"1"), newBucket(1000, u"1"), newBucket(1020, u"1")}), 0, 1) ==
         std::vector<int>{10, 11, 12}));
  CHECK(texts(messages) == std::vector<std::string>{"Show=NULL (test case) ||Event time rounded to resolution"});
  CHECK((round(U_val::newArray({newBucket(1000, u"1"), newBucket(1000, u"1")}), 0, 1) == std::vector<int>{10, 10}));
  CHECK(texts(messages).empty());
  CHECK(round(U_val::newArray({newBucket(1000, u"1")}), -2000, 1) == std::vector<int>{0});
  CHECK(texts(messages).size() == 1);
  // Mode 2 groups by module: another module's bucket takes its own count.
  CHECK((round(U_val::newArray({newBucket(1000, u"1-A"), newBucket(1020, u"2-A"), newBucket(1040, u"2-B")}), 0, 2) ==
         std::vector<int>{10, 10, 11}));
  CHECK((round(U_val::newArray({newBucket(1000, u"1-A"), newBucket(1020, u"1-B")}), 0, 3) == std::vector<int>{10, 10}));
  CHECK((round(U_val::newArray({newBucket(1000, u"1-A"), newBucket(1020, u"1-B")}), 0, 4) == std::vector<int>{10, 10}));

  SECTION("the count of rounded rows, the first row and the selection of mode 7") {
    FakeShow show;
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
  SECTION("a second key keeps its distance in units") {
    U_symbol* second = S::bucketActionTime.get();
    U_val early = newBucket(1000, u"1"), late = newBucket(2000, u"1");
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
  auto bucketAt = [&](int count, const char16_t* module) {
    U_val b = newBucket(count * 100, u"1");
    b.setAtKey(key, U_val(count));
    b.setAtKey(S::consolidatedModuleName.get(), U::internSymbol(module));
    return b;
  };
  U_val messages = U_val::newArray();
  bool changed = false;
  U_val buckets = U_val::newArray({bucketAt(10, u"m"), bucketAt(10, u"m"), bucketAt(11, u"m")});
  REQUIRE(Vey_exportStages::separateBucketTimes(nullptr, buckets.getArrayZ(), key, nullptr, 2, nullptr, 2, 1, &changed,
                                                messages.getArrayZ()) == 0);
  CHECK((times(buckets, key) == std::vector<int>{10, 12, 14}));
  CHECK(changed);
  CHECK(texts(messages) ==
        std::vector<std::string>{"Show=NULL (test case) ||Times slightly separated because too close together"});

  FakeShow show;
  show.rows = newRows({spec(1000).at(1000), spec(1100).at(1100)});
  U_val perModule = U_val::newArray({bucketAt(10, u"a"), bucketAt(10, u"b"), bucketAt(11, u"a")});
  messages = U_val::newArray();
  Vey_exportStages::separateBucketTimes(&show, perModule.getArrayZ(), key, nullptr, 1, nullptr, 2, 1, &changed,
                                        messages.getArrayZ());
  CHECK((times(perModule, key) == std::vector<int>{10, 10, 12}));
  CHECK(texts(messages) ==
        std::vector<std::string>{"||t=1100 (1) Times slightly separated because shots-on-module limitation"});

  U_val twoPerTime = U_val::newArray({bucketAt(10, u"m"), bucketAt(10, u"m"), bucketAt(10, u"m")});
  Vey_exportStages::separateBucketTimes(nullptr, twoPerTime.getArrayZ(), key, nullptr, 2, nullptr, 2, 2, &changed,
                                        messages.getArrayZ());
  CHECK((times(twoPerTime, key) == std::vector<int>{10, 10, 12}));

  U_val untouched = U_val::newArray({bucketAt(10, u"m"), bucketAt(10, u"m")});
  changed = true;
  Vey_exportStages::separateBucketTimes(nullptr, untouched.getArrayZ(), key, nullptr, 2, nullptr, 0, 1, &changed,
                                        messages.getArrayZ());
  CHECK_FALSE(changed);
  CHECK((times(untouched, key) == std::vector<int>{10, 10}));
}
