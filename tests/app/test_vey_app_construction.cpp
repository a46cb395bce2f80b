// The application object's construction and teardown with every factory
// filled by a double that logs what is made and let go: the neighbours
// arrive and leave in their order; with the factories empty every one of
// them is absent and the object still comes and goes; the program's own
// start-up leaves no entry empty.
#include <catch.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/addressing/vey_firing_catalogue.h"
#include "app/application/startup/vey.h"
#include "app/export/vey_exporter.h"
#include "app/show/vey_show_neighbours.h"
#include "app_windows_fixture.h"
#include "k/table/k_row_store_api.h"
#include "render/terrain/terrain_mesh.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/base/u_log.h"
#include "vdl/vdl_builder.h"

using namespace appWindowsTest;

namespace {

// One log for every double of a test, in the order things happened.
std::vector<std::string>* neighbourLog = nullptr;
// Does nothing while no log is installed, so a double that goes after ~LoggedFactories has cleared
// the pointer writes nowhere. The pointer does not own the vector; LoggedFactories does.
void logged(const std::string& line) {
  if (neighbourLog) neighbourLog->push_back(line);
}

class PlaybackDouble : public Vey_playbackApi {
 public:
  PlaybackDouble() { logged("make playback"); }
  ~PlaybackDouble() override { logged("destroy playback"); }
  // A null application gets a line of its own, so an attach with nothing behind it cannot pass for
  // the expected "attach playback".
  void attachApplication(Vey_app* app) override { logged(app ? "attach playback" : "attach playback to none"); }
  void setPlayingShow(Vey_show* show) override { logged(show ? "playback plays a show" : "playback plays none"); }
};

class TimerDouble : public Vey_backgroundTaskTimerApi {
 public:
  explicit TimerDouble(int kind) : kind_(kind) { logged("make timer " + std::to_string(kind_)); }
  ~TimerDouble() override { logged("destroy timer " + std::to_string(kind_)); }
  // Only the stop is logged. A call with true leaves no trace, which is why the construction order
  // holds no line for starting a timer.
  void setActive(bool active) override {
    if (!active) logged("stop timer " + std::to_string(kind_));
  }

 private:
  int kind_;
};

class MenuSetDouble : public Vey_menuSetApi {
 public:
  MenuSetDouble() { logged("make menuSet"); }
  ~MenuSetDouble() override { logged("destroy menuSet"); }
  void markStale() override {}
  void refreshIfStale() override {}
  void refresh() override { logged("refresh menuSet"); }
  U_val menuTree() override { return U_val::newArray({}); }
};

class LoggedCollection : public CollectionDouble {
 public:
  // The length of the hidden list goes into the line, with 0 for a null list. The 22 in the
  // expected lines equals the length of the default hidden columns checked further down: 5, 12, 16
  // and 17, then the 18 numbers from 19 to 36.
  LoggedCollection(int kind, U_array* hidden) : kind_(kind) {
    logged("make collection " + std::to_string(kind_) + " hiding " + std::to_string(hidden ? hidden->length() : 0));
  }
  ~LoggedCollection() override { logged("destroy collection " + std::to_string(kind_)); }
  // A null table is passed over silently, so a run without translations has the same log whether
  // or not this is called.
  void setTranslationTable(U_map* table) override {
    if (table) logged("translate collection " + std::to_string(kind_));
  }
  // Called with a null list it logs 0 rows, which still differs from not being called at all: the
  // test without a file looks for the absence of the whole line.
  int loadRows(U_array* rows) override {
    logged("load collection " + std::to_string(kind_) + " rows " + std::to_string(rows ? rows->length() : 0));
    return 0;
  }

 private:
  int kind_;
};

class RendererDouble : public Vey_showRendererApi {
 public:
  RendererDouble() { logged("make showRenderer"); }
  ~RendererDouble() override { logged("destroy showRenderer"); }
};

class SyncDouble : public Vey_syncManagerApi {
 public:
  SyncDouble() { logged("make syncManager"); }
  ~SyncDouble() override { logged("destroy syncManager"); }
};

// One class stands in for the two importers and the model loader; the name given by the factory is
// what tells their lines apart.
class JobServiceDouble : public K_jobServiceApi {
 public:
  explicit JobServiceDouble(const std::string& name) : name_(name) { logged("make " + name_); }
  ~JobServiceDouble() override { logged("destroy " + name_); }

 private:
  std::string name_;
};

// A platform whose windows and session events are logged, with an
// application folder of the test's own.
class LoggingPlatform : public WindowsPlatform {
 public:
  std::u16string appFolder;
  // Logs before handing on to the base class, so the line stands ahead of whatever making the
  // window sets off.
  K_windowApi* createWindow(bool visible, uint32_t flags, K_windowApi* parent) override {
    logged("make window");
    return WindowsPlatform::createWindow(visible, flags, parent);
  }
  void recordSessionEvent(U_symbol* eventName, const U_val&) override { logged("record " + nameOf(eventName)); }
  // The pointer returned for the test's own folder points into appFolder, so it holds until that
  // string is next changed. Set the folder before make() and leave it alone afterwards.
  const char16_t* appDirectoryPath() override {
    return appFolder.empty() ? WindowsPlatform::appDirectoryPath() : appFolder.c_str();
  }
  // Files are read from the disk (1 when missing).
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    // A null argument gets the same answer as a missing file, and in both cases the outputs are
    // left untouched.
    if (!outBytes || !outLength || !pathname) return 1;
    std::string path = U_val(pathname).toStdString();
    if (!std::filesystem::exists(path)) return 1;
    std::string bytes = fileText(path);
    *outBytes = new uint8_t[bytes.size() + 1];
    // The array is one byte longer than the file, and that last byte is neither set nor counted in
    // *outLength. The array is the caller's to free.
    std::copy(bytes.begin(), bytes.end(), *outBytes);
    *outLength = static_cast<uint32_t>(bytes.size());
    return Ok;
  }
};

// Fills every factory with the doubles for the scope of a test.
struct LoggedFactories {
  std::vector<std::string> log;
  // Has to run before the application is made, since the doubles come from the installed table.
  // Declare it ahead of LoggedApp too: locals go in reverse order, so the application is then torn
  // down while the log still exists.
  LoggedFactories() {
    neighbourLog = &log;
    // A reference to the one shared table, so the assignments below take effect for the whole
    // program. Entries not assigned here, such as rowStore and terrainMesh, keep what they held.
    Vey_appFactories& f = Vey_appFactories::installed();
    f.playback = [] { return std::make_unique<PlaybackDouble>(); };
    f.backgroundTaskTimer = [](int kind) { return std::make_unique<TimerDouble>(kind); };
    f.menuSet = [] { return std::make_unique<MenuSetDouble>(); };
    f.effectCollection = [](Vey_appApi*, int kind, bool, int32_t, U_array* hidden) {
      return std::make_unique<LoggedCollection>(kind, hidden);
    };
    // The renderer and the sync manager are handed out as shared pointers, unlike the others.
    // Their destroy lines therefore mark the moment the last holder lets go.
    f.showRenderer = [](K_platformApi*) { return std::make_shared<RendererDouble>(); };
    f.audioImporter = [](Vey_app*) { return std::make_unique<JobServiceDouble>("audioImporter"); };
    f.partsImporter = [](Vey_app*) { return std::make_unique<JobServiceDouble>("partsImporter"); };
    f.modelLoader = [](Vey_app*) { return std::make_unique<JobServiceDouble>("modelLoader"); };
    f.syncManager = [](Vey_app*) { return std::make_shared<SyncDouble>(); };
  }
  // Puts back a table of empty factories, not the one that was installed before. The log pointer
  // is cleared here because the vector it points to is destroyed right after this body.
  ~LoggedFactories() {
    Vey_appFactories::installed() = Vey_appFactories();
    neighbourLog = nullptr;
  }
};

// An evaluator on the logging platform; the application is made by make
// and destroyed by the unbinding of corvel_ (and of the window list).
struct LoggedApp {
  LoggingPlatform* platform = new LoggingPlatform();
  U_evaluator ev;
  U_array* windows = new U_array();
  Vey_app* app = nullptr;
  LoggedApp() {
    // The inner cast matters: a void pointer forgets its type, so it must be made from the
    // K_platformApi address for a reader to cast it back to that type.
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    // With true the value takes a reference of its own; the one from new stays with this struct
    // until the destructor releases it.
    ev.setVariable(S::appWindows_.get(), U_val(true, windows), false);
  }
  // On any failure app stays null, so callers check it with REQUIRE before use. The pointer is
  // borrowed: what keeps the application alive is the binding of corvel_.
  void make(bool noWindow) {
    U_val args = U_val::newArray({});
    if (noWindow) args.push(U_val(S::noWindow.get()));
    U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* object = nullptr;
    if (map.isMap() && U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok)
      app = static_cast<Vey_app*>(object);
  }
  // The windows go first, while the application is still bound, then the application itself. A
  // second call finds an empty list and an unbound name, so the destructor can call this again
  // after a test already has.
  void destroy() {
    while (windows->length() > 0) windows->removeAtIndex(0);
    ev.setVariable(S::corvel_.get(), U_val(), false);
    app = nullptr;
  }
  ~LoggedApp() {
    destroy();
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    U_array::release(windows);
    // releasePlatform takes the address of a K_platformApi pointer, and the address of the
    // LoggingPlatform member does not convert to that. The platform goes last, after the
    // application that was built on it.
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
};

// Lets the run with windows be compared with the same list as the windowless one; the number and
// place of the windows are checked apart.
std::vector<std::string> withoutWindows(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& line : log)
    if (line != "make window") out.push_back(line);
  return out;
}

// Compared as a whole, so a line added to a double, or a changed order in the constructor, has to
// be matched here.
const std::vector<std::string> kConstructionOrder = {
    "make playback",
    "make timer 1",
    "make timer 2",
    "attach playback",
    "make menuSet",
    "make collection 1 hiding 22",
    "make collection 2 hiding 22",
    "make showRenderer",
    "refresh menuSet",
    "make audioImporter",
    "make partsImporter",
    "make modelLoader",
    "make syncManager",
    "record glInfo",
};

// Not the construction order reversed: both timers are stopped before either is destroyed, and
// playback is told to play no show well before it goes, last of all.
const std::vector<std::string> kTeardownOrder = {
    "stop timer 1",         "stop timer 2",          "destroy timer 1",       "destroy timer 2",
    "destroy collection 1", "destroy collection 2",  "playback plays none",   "destroy menuSet",
    "destroy modelLoader",  "destroy audioImporter", "destroy partsImporter", "destroy syncManager",
    "destroy showRenderer", "destroy playback",
};

}  // namespace

// Catch runs the body once for each section, so the checks and the teardown after the sections
// apply to the application with windows and to the windowless one.
TEST_CASE("Vey_app construction: the neighbours come in their order and go in theirs") {
  LoggedFactories factories;
  LoggedApp a;
  SECTION("with a window: the eleven windows come between the builders and the renderer") {
    a.make(false);
    REQUIRE(a.app);
    CHECK(withoutWindows(factories.log) == kConstructionOrder);
    auto first = std::find(factories.log.begin(), factories.log.end(), "make window");
    auto renderer = std::find(factories.log.begin(), factories.log.end(), "make showRenderer");
    auto collections = std::find(factories.log.begin(), factories.log.end(), "make collection 2 hiding 22");
    // This count also backs the two comparisons below: find answers end() for a missing line, and
    // end() would pass as lying after the collections.
    CHECK(std::count(factories.log.begin(), factories.log.end(), "make window") == 11);
    CHECK(first > collections);
    CHECK(first < renderer);
    // The new windows' views were refreshed, the collections' too.
    CHECK(static_cast<CollectionDouble*>(a.app->collections()->genericEffects())->viewRefreshes > 0);
    CHECK(static_cast<CollectionDouble*>(a.app->collections()->myEffects())->viewRefreshes > 0);
  }
  SECTION("windowless: no window is made") {
    a.make(true);
    REQUIRE(a.app);
    CHECK(factories.log == kConstructionOrder);
    CHECK(static_cast<CollectionDouble*>(a.app->collections()->genericEffects())->viewRefreshes == 0);
  }
  REQUIRE(a.app);
  // The generic effects are the active collection, id 1.
  CHECK(a.app->collections()->activePartsCollection() == a.app->collections()->genericEffects());
  CHECK(a.app->activePartsCollectionId() == 1);
  CHECK(a.app->collections()->myEffects() != nullptr);
  CHECK(a.app->playback() != nullptr);

  // Drops the construction lines, so that what follows is compared with the teardown alone.
  factories.log.clear();
  std::string text;
  // Turns two of the program's own log messages into lines of the neighbours' log, which shows
  // where they fall among the destroy lines. The text is built from pointer and count, without
  // relying on a terminating zero.
  U::setLogSink([&text](const char* bytes, int count) {
    std::string line(bytes, size_t(count));
    if (line.find("Vey_app::~Vey_app()") != std::string::npos) logged("log teardown");
    if (line.find("LEAK: loadedModelResourceCount_ = 2") != std::string::npos) logged("log model leak");
  });
  // Leaves the count of loaded models at 2 with nothing to bring it down, so the teardown has a
  // leak to report.
  a.app->face().countLoadedModelResources(2);
  a.destroy();
  // The sink captures a local by reference and must not outlast this test.
  U::setLogSink(nullptr);
  std::vector<std::string> expected = {"log teardown"};
  expected.insert(expected.end(), kTeardownOrder.begin(), kTeardownOrder.end());
  // The leak line comes after the job services went and before the sync
  // manager goes.
  expected.insert(std::find(expected.begin(), expected.end(), "destroy syncManager"), "log model leak");
  CHECK(factories.log == expected);
}

TEST_CASE("Vey_app construction: the generic effects start with the shipped rows") {
  LoggedFactories factories;
  LoggedApp a;
  // The test's own folder under CTest, else one in the temporary folder.
  const char* userDir = std::getenv("CORVEL3D_USER_DIR");
  std::string folder = (userDir ? std::string(userDir) : std::filesystem::temp_directory_path().string()) +
                       "/vey_app_construction_shipped";
  // Three lines, the column names and two parts. The collection is handed all three, hence "rows
  // 3" below: the header counts as a row.
  writeText(folder + "/translations/generic_effects.txt", "partNumber\tdescription\nP1\tRed peony\nP2\tGold willow\n");
  // The assignment copies the text into appFolder before the temporary value is destroyed at the
  // end of the statement.
  a.platform->appFolder = U_val::newTextFromUtf8(folder.c_str()).stringOrArrayStringBuffer();

  SECTION("with a translation table the collections get it") {
    U_val map = U::read(kGermanPhrases);
    U_val table(false, K_translate::newTranslationTable(map.getMapZ()));
    // Bound before make(), because the collections are given their table while the application is
    // being constructed.
    a.ev.setVariable(S::translationTableHandle_.get(), U_val::newArray({table, U_val(S::de.get())}), false);
    a.make(true);
    REQUIRE(a.app);
    std::vector<std::string> collections;
    for (const std::string& line : factories.log)
      if (line.find("collection") != std::string::npos) collections.push_back(line);
    // Collection 1 is translated before its rows are loaded. Collection 2 gets the table but no
    // rows.
    const std::vector<std::string> expected = {"make collection 1 hiding 22", "translate collection 1",
                                               "load collection 1 rows 3", "make collection 2 hiding 22",
                                               "translate collection 2"};
    CHECK(collections == expected);
  }
  SECTION("without a file the collection starts empty") {
    // Removes the file written above; the body starts anew for each section, so the other one
    // still finds it.
    std::filesystem::remove(folder + "/translations/generic_effects.txt");
    a.make(true);
    REQUIRE(a.app);
    for (const std::string& line : factories.log) CHECK(line.find("load collection") == std::string::npos);
  }
}

TEST_CASE("Vey_app construction: with empty factories every neighbour is absent") {
  AppFixture f(false);
  REQUIRE(f.app);
  CHECK(f.app->playback() == nullptr);
  CHECK(f.app->collections()->genericEffects() == nullptr);
  CHECK(f.app->collections()->myEffects() == nullptr);
  CHECK(f.app->collections()->activePartsCollection() == nullptr);
  CHECK(f.app->menuSet() == nullptr);
  // What is made directly is there in any case.
  REQUIRE(f.app->addresser());
  REQUIRE(f.app->exporter());
  CHECK(f.app->exporter()->platform() == f.platform);
  CHECK(f.app->vdlBuilder() != nullptr);
  CHECK(f.app->progressiveAddresser() != nullptr);
  CHECK(f.app->soundOutput() == nullptr);
  void* object = nullptr;
  REQUIRE(U_map::getObjectPointerOfType(f.app->callbackHandlerObject(), S::callbackHandlerApi.get(), &object) == Ok);
  // The handler is compared through its K_callbackHandlerApi base, since a base class may lie at
  // another address than the whole object.
  CHECK(object == static_cast<void*>(static_cast<K_callbackHandlerApi*>(f.app)));
  CHECK(f.app->textExportLineEnding() == S::crLf.get());
  CHECK(f.app->textExportEncoding() == S::ascii.get());
  CHECK(f.app->textExportFileType() == S::txt.get());
  U_val hidden = f.app->face().perUserSettingValue(S::defaultAuxPartsHiddenColumns.get());
  CHECK(text(U_val(false, U::newPrintifiedText(hidden))) ==
        "[5 12 16 17 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36]");
}

TEST_CASE("Vey_app construction: the program's start-up fills every entry of the factory table") {
  // A table local to the test: the start-up fills this one, and the installed table stays as it
  // is.
  Vey_appFactories factories;
  Vey::installAppNeighbours(factories);
  // Every entry of the table, each named: a new entry belongs here too.
  const std::pair<const char*, bool> entries[] = {
      {"menuSet", bool(factories.menuSet)},
      {"backgroundTaskTimer", bool(factories.backgroundTaskTimer)},
      {"rowStore", bool(factories.rowStore)},
      {"playback", bool(factories.playback)},
      {"effectCollection", bool(factories.effectCollection)},
      {"showRenderer", bool(factories.showRenderer)},
      {"audioImporter", bool(factories.audioImporter)},
      {"partsImporter", bool(factories.partsImporter)},
      {"modelLoader", bool(factories.modelLoader)},
      {"syncManager", bool(factories.syncManager)},
      {"designWindow", bool(factories.designWindow)},
      {"terrainMesh", bool(factories.terrainMesh)},
      {"layoutGui", bool(factories.layoutGui)},
      {"layoutViewState", bool(factories.layoutViewState)},
      {"editSession", bool(factories.editSession)},
  };
  // Gathers names instead of checking each flag, so a failure prints which entries are empty.
  std::vector<std::string> absent;
  for (const auto& entry : entries)
    if (!entry.second) absent.push_back(entry.first);
  CHECK(absent == std::vector<std::string>{});

  SECTION("a show's terrain is the flat ground at height 0, its one reference the caller's") {
    TerrainMesh* terrain = factories.terrainMesh(20);
    REQUIRE(terrain);
    CHECK(terrain->refCount() == 1);
    // Starts at a value the flat ground cannot give, so a height of 0 shows that heightAt wrote
    // it.
    double height = -1;
    REQUIRE(terrain->heightAt(&height, nullptr, 12.5, -40.0) == Ok);
    CHECK(height == Approx(0.0));
    terrain->release();
  }
  SECTION("the row stores are real and empty, and take rows with their undo record") {
    std::unique_ptr<K_rowStoreApi> store = factories.rowStore();
    REQUIRE(store);
    REQUIRE(store->initState() == Ok);
    CHECK(store->rows()->length() == 0);
    U_val rows = U::read(u"[{[name a]} {[name b]}]");
    REQUIRE(store->addRows(nullptr, rows.getArrayZ()) == Ok);
    CHECK(store->rows()->length() == 2);
    // Two rows added in one call make one undo step, not two.
    CHECK(store->numUndoSteps() == 1);
  }
}
