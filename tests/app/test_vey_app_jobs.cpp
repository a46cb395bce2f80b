// The application's jobs by kind, as scripts make them with newJob on
// corvel_: the kinds its services take, the wrapped synchronisation task,
// the serial download's arguments, and the kinds that make no job.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/application/startup/vey.h"
#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app_sync_double.h"
#include "k/k_test_support.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "session/six_shells_rows.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// What the job services were asked.
struct Calls {
  std::vector<std::string> services;
};

// A job that never finishes.
class IdleJob : public K_jobBase {
 public:
  int step() override { return Ok; }
};

class RecordingService : public K_jobServiceApi {
 public:
  RecordingService(Calls* calls, const char* name) : calls_(calls), name_(name) {}
  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* args) override {
    calls_->services.push_back(name_ + " " + stringified(U_val(kind)) + " " + stringified(U_val(true, args)));
    return std::make_shared<IdleJob>();
  }

 private:
  Calls* calls_;
  std::string name_;
};

// The headless platform with a clock the test sets; a negative time is no
// clock at all.
class ClockedPlatform : public K_nullPlatform {
 public:
  double seconds = -1;
  int nowSeconds(double* out) override {
    if (!out || seconds < 0) return 1;
    *out = seconds;
    return Ok;
  }
};

struct JobsApp {
  Calls calls;
  SyncDoubleCalls sync;
  Vey_appFactories saved = Vey_appFactories::installed();
  ClockedPlatform* platform = new ClockedPlatform();
  U_evaluator ev;
  Vey_app* app = nullptr;
  // With the program's own importers and loader, or doubles that record
  // what they were asked.
  explicit JobsApp(bool realServices = false) {
    Vey_appFactories& f = Vey_appFactories::installed();
    Calls* c = &calls;
    f.audioImporter = [c](Vey_app*) { return std::make_unique<RecordingService>(c, "audio"); };
    f.partsImporter = [c](Vey_app*) { return std::make_unique<RecordingService>(c, "parts"); };
    f.modelLoader = [c](Vey_app*) { return std::make_unique<RecordingService>(c, "models"); };
    if (realServices) {
      Vey_appFactories real;
      Vey::installAppNeighbours(real);
      f.audioImporter = real.audioImporter;
      f.partsImporter = real.partsImporter;
      f.modelLoader = real.modelLoader;
    }
    SyncDoubleCalls* sc = &sync;
    f.syncManager = [sc](Vey_app*) { return newSyncManagerDouble(sc); };
    ev.definePlatformFunctions();
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
    ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
    U_val args = U_val::newArray({U_val(S::noWindow.get())});
    U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* object = nullptr;
    if (map.isMap() && U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok)
      app = static_cast<Vey_app*>(object);
  }
  ~JobsApp() {
    for (U_symbol* name : {S::corvel_.get(), S::commandQueue_.get(), S::appWindows_.get()})
      ev.setVariable(name, U_val(), false);
    ev.setVariable(U::internSymbolFromChars("job_"), U_val(), false);
    Vey_appFactories::installed() = saved;
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  JobsApp(const JobsApp&) = delete;
  JobsApp& operator=(const JobsApp&) = delete;
  std::string run(const char16_t* text) {
    U_val out;
    ev.evaluateText(&out, text);
    return stringified(out);
  }
  // Makes job_ by the call, and answers whether it is a job.
  bool made(const char16_t* call) {
    U_val out;
    ev.evaluateText(&out, call);
    ev.setVariable(U::internSymbolFromChars("job_"), out, false);
    return out.isSharedPtr();
  }
};

}  // namespace

TEST_CASE("Vey_app: each job kind goes to its service", "[appJobs]") {
  JobsApp a;
  REQUIRE(a.run(u"corvel_") != "undefined");
  CHECK(a.made(u"[newJob corvel_ :loadModel \"site.skp\"]"));
  CHECK(a.made(u"[newJob corvel_ :loadSong \"song.wav\"]"));
  CHECK(a.made(u"[newJob corvel_ :importParts \"parts.csv\" 1]"));
  CHECK(a.made(u"[newJob corvel_ :importQuotas \"quotas.csv\"]"));
  CHECK((a.calls.services ==
         std::vector<std::string>{"models :loadModel [\"site.skp\"]", "audio :loadSong [\"song.wav\"]",
                                  "parts :importParts [\"parts.csv\" 1]", "parts :importQuotas [\"quotas.csv\"]"}));
  // The addresser makes its job (with no active show it has nothing to do).
  CHECK(a.made(u"[newJob corvel_ :addressShow '[]]"));
  // The render jobs without an open show: made finished, saying why
  // nothing is rendered.
  for (const char16_t* call :
       {u"[newJob corvel_ :renderMovie \"a.mp4\"]", u"[newJob corvel_ :exportSoundTrack \"a.wav\"]",
        u"[newJob corvel_ :renderStillImage \"a.png\"]"}) {
    INFO(u8(call));
    REQUIRE(a.made(call));
    CHECK(a.run(u"[jobStatus corvel_ job_]") ==
          "{[errorResult {[errorMessageBig #[\"||Please open or create a show first.\"]]}]}");
  }
  // Kinds without a service or outside the table.
  for (const char16_t* call : {u"[newJob corvel_ :syncWithNetwork true true]", u"[newJob corvel_ :somethingElse]",
                               u"[newJob corvel_ 'loadModel \"site.skp\"]", u"[newJob corvel_ 'addressShow '[]]"})
    CHECK(a.run(call) == "error");
  CHECK(a.sync.flags.empty());
  CHECK(a.calls.services.size() == 4);
}

TEST_CASE("Vey_app: syncWithNetwork wraps the synchronisation task", "[appJobs]") {
  JobsApp a;
  REQUIRE(a.made(u"[newJob corvel_ 'syncWithNetwork true false]"));
  CHECK((a.sync.flags == std::vector<bool>{true, false}));
  CHECK(a.run(u"[startJob corvel_ job_]") == "ok");
  CHECK(a.run(u"[jobInfo corvel_ job_]") == "{}");
  CHECK(a.run(u"[jobStatus corvel_ job_]") == "{[progressResult {[progressFraction 0.3]}]}");
  CHECK(a.run(u"[cancelJob corvel_ job_]") == "ok");
  CHECK(a.run(u"[jobStatus corvel_ job_]") == "error");
  CHECK(a.run(u"[waitJob corvel_ job_]") == "error");
  // Flags that are missing or no booleans count as false.
  REQUIRE(a.made(u"[newJob corvel_ 'syncWithNetwork 1]"));
  CHECK((a.sync.flags == std::vector<bool>{false, false}));
}

TEST_CASE("Vey_app: a sync task's answer that is no map still comes out as a map", "[appJobs]") {
  struct Case {
    SyncDoubleCalls::Result result;
    const char* status;
  };
  const Case cases[] = {
      {SyncDoubleCalls::ErrFortyTwo,
       "{[errorResult {[errorMessageBig #[\"||Unexpected answer from the network.\"]] [value 42]}]}"},
      {SyncDoubleCalls::OkUndefined, "{[successResult {[value undefined]}]}"},
      {SyncDoubleCalls::OkMap, "{[successResult {[changed 2]}]}"},
  };
  for (const Case& c : cases) {
    JobsApp a;
    a.sync.completes = true;
    a.sync.result = c.result;
    REQUIRE(a.made(u"[newJob corvel_ 'syncWithNetwork true true]"));
    CHECK(a.run(u"[waitJob corvel_ job_]") == "ok");
    CHECK(a.run(u"[jobStatus corvel_ job_]") == c.status);
  }
}

TEST_CASE("Vey_app: the script download logs its arguments and needs all three", "[appJobs]") {
  JobsApp a;
  {
    LogCapture log;
    CHECK(a.run(u"[newJob corvel_ :downloadScript 'firetek 3]") == "error");
    CHECK(log.contains("args=[firetek 3]"));
  }
  for (const char16_t* call : {u"[newJob corvel_ :downloadScript \"firetek\" 3 \"show.pdm\"]",
                               u"[newJob corvel_ :downloadScript 'firetek 3.5 \"show.pdm\"]",
                               u"[newJob corvel_ :downloadScript 'firetek 3 'show]"})
    CHECK(a.run(call) == "error");
  // All three: the download job, not started (no port is opened here).
  std::string path = newScratchFolder() + "/show.pdm";
  writeText(path, "script bytes");
  std::u16string call = u"[newJob corvel_ :downloadScript 'firetek 3 \"" + wide(path) + u"\"]";
  REQUIRE(a.made(call.c_str()));
  CHECK(a.run(u"[jobInfo corvel_ job_]") == "{[preflightMessage \"||Ready to start job.\"]}");
}

namespace {

// Six shells at posa, straight up, and one rack of five tubes at posa and one
// at posb, made the active show of the application.
void addSixShells(Vey_app* app) {
  REQUIRE(app);
  U_val none = U_val::newArray();
  REQUIRE(app->shows()->newShowForScript(none.getArrayZ()).isInt());
  Vey_show* show = app->activeShow();
  REQUIRE(show);
  auto add = [&](int kind, const char16_t* rows) {
    U_val read = U::read(rows);
    REQUIRE(read.isArray());
    auto* session = static_cast<Vey_editSession*>(show->tables().session(kind));
    REQUIRE(session);
    REQUIRE(session->addRows(read.getArrayZ(), false) == Ok);
  };
  for (const auto& [kind, rows] : SixShellsRows::tables()) add(kind, rows.c_str());
  auto* settings = static_cast<Vey_editSession*>(show->tables().session(Vey_tables::KindPerShowSettings));
  REQUIRE(settings);
  REQUIRE(settings->setPerShowSettingRow(S::defaultModuleType.get(), U_val(S::fireone_fm.get())) == Ok);
}

// The key's values in the active show's script rows, stringified, one blank
// between.
std::string scriptColumn(Vey_app* app, const char* key) {
  K_rowStoreApi* store = app->activeShow()->tables().session(Vey_tables::KindScript)->rowStore();
  std::string out;
  U_array* rows = store->rows();
  U_symbol* k = U::internSymbolFromChars(key);
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    out += (i ? " " : "") + stringified(rows->mapAtIndexZ(i)->valAtKey(k));
  return out;
}

constexpr const char16_t* kAddressSixShells =
    u"[newJob corvel_ :addressShow '[[addressingDefaultSortBy1 eventTime] [addressingDefaultModuleConstraint1 "
    u"position] [addressingDefaultMaxEmatchesPerPin \"1\"]]]";

}  // namespace

TEST_CASE("Vey_app: an addressing job on the active show runs to the end and undoes in one step", "[appJobs]") {
  JobsApp a;
  addSixShells(a.app);
  const std::string racksBefore = scriptColumn(a.app, "rack");
  const std::string tubesBefore = scriptColumn(a.app, "tube");
  const std::string pinsBefore = scriptColumn(a.app, "pinAddress");
  const int stepsBefore = a.app->activeShow()->tables().session(Vey_tables::KindScript)->rowStore()->numUndoSteps();

  // Polls the job until it succeeds, at most 50 times; the last status.
  auto pollToEnd = [&a] {
    std::string status;
    for (int poll = 0; poll < 50 && status.find("successResult") == std::string::npos; ++poll)
      status = a.run(u"[jobStatus corvel_ job_]");
    return status;
  };

  SECTION("without a platform clock every poll does one group") {
    REQUIRE(a.made(kAddressSixShells));
    REQUIRE(a.run(u"[startJob corvel_ job_]") == "ok");
    std::string status = pollToEnd();
    INFO(status);
    REQUIRE(status.find("successResult") != std::string::npos);
    CHECK(a.run(u"[waitJob corvel_ job_]") == "ok");
  }
  SECTION("on the platform's clock the groups wait for their time, then waitJob sees the end") {
    a.platform->seconds = 10;
    REQUIRE(a.made(kAddressSixShells));
    REQUIRE(a.run(u"[startJob corvel_ job_]") == "ok");
    // No time has passed: no group is due.
    for (int poll = 0; poll < 5; ++poll)
      CHECK(a.run(u"[jobStatus corvel_ job_]").find("progressFraction 0.0") != std::string::npos);
    CHECK(scriptColumn(a.app, "rack") == racksBefore);
    a.platform->seconds = 11.5;
    std::string status = pollToEnd();
    INFO(status);
    REQUIRE(status.find("successResult") != std::string::npos);
    CHECK(a.run(u"[waitJob corvel_ job_]") == "ok");
  }
  CHECK(scriptColumn(a.app, "rack") == "1000 1000 1000 1000 1000 undefined");
  CHECK(scriptColumn(a.app, "tube") == "0 1 2 3 4 undefined");
  // Every shell got a pin; the sixth found no tube, which the success map
  // counts as the one racking error.
  const std::string done = a.run(u"[jobStatus corvel_ job_]");
  INFO(done);
  CHECK(done.rfind("{[successResult {", 0) == 0);
  CHECK(done.find("[mySuccessMessage #[\"") != std::string::npos);
  CHECK(done.find("[numRackingErrors 1]") != std::string::npos);
  CHECK(done.find("[numWiringErrors 0]") != std::string::npos);
  // Dropping the job folds the stored defaults and the results into one step.
  a.ev.setVariable(U::internSymbolFromChars("job_"), U_val(), false);
  K_table* script = a.app->activeShow()->tables().session(Vey_tables::KindScript)->table();
  CHECK(script->rowStore()->numUndoSteps() == stepsBefore + 1);
  REQUIRE(script->undo() == Ok);
  CHECK(scriptColumn(a.app, "rack") == racksBefore);
  CHECK(scriptColumn(a.app, "tube") == tubesBefore);
  CHECK(scriptColumn(a.app, "pinAddress") == pinsBefore);
}

// A script may keep a job longer than the show it works on, or than the
// application: each kind, stepped once more after its show closed or the
// application went, then let go, touches nothing that is gone (the
// sanitizer build sees any read of freed memory).
TEST_CASE("Vey_app: every job kind outlives its show and the application", "[appJobs]") {
  const char16_t* const kinds[] = {
      kAddressSixShells,
      u"[newJob corvel_ :addressShowWithBlueprints]",
      u"[newJob corvel_ :renderStillImage \"/nonexistent/corvel-jobs/still.png\"]",
      u"[newJob corvel_ :renderMovie \"/nonexistent/corvel-jobs/movie.mp4\"]",
      u"[newJob corvel_ :exportSoundTrack \"/nonexistent/corvel-jobs/sound.wav\"]",
      u"[newJob corvel_ :loadModel \"/nonexistent/corvel-jobs/site.skp\"]",
      u"[newJob corvel_ :loadSong \"/nonexistent/corvel-jobs/song.wav\"]",
      u"[newJob corvel_ :importParts \"/nonexistent/corvel-jobs/parts.csv\" 1]",
  };
  enum class Ending { ShowClosed, ApplicationGone };
  for (const char16_t* kind : kinds)
    for (Ending ending : {Ending::ShowClosed, Ending::ApplicationGone}) {
      INFO(u8(kind) << (ending == Ending::ShowClosed ? ", its show closed" : ", the application gone"));
      JobsApp a(true);
      addSixShells(a.app);
      REQUIRE(a.made(kind));
      a.run(u"[startJob corvel_ job_]");
      a.run(u"[jobStatus corvel_ job_]");
      if (ending == Ending::ShowClosed) {
        U_val none = U_val::newArray();
        REQUIRE(a.app->shows()->closeShowForScript(none.getArrayZ()).isSymbol());
        REQUIRE(a.app->activeShow() == nullptr);
      } else {
        a.ev.setVariable(S::corvel_.get(), U_val(), false);
        a.app = nullptr;
        CHECK(a.run(u"corvel_") == "undefined");
      }
      // The job still answers, and a job that was not done says why it
      // stopped.
      const std::string status = a.run(u"[jobStatus 0 job_]");
      INFO(status);
      CHECK(status.rfind("{[", 0) == 0);
      CHECK(status.find("progressResult") == std::string::npos);
      a.ev.setVariable(U::internSymbolFromChars("job_"), U_val(), false);
    }
}

TEST_CASE("Vey_app: an addressing job whose show closed ends in an error and changes nothing", "[appJobs]") {
  JobsApp a;
  addSixShells(a.app);
  REQUIRE(a.made(kAddressSixShells));
  REQUIRE(a.run(u"[startJob corvel_ job_]") == "ok");
  U_val none = U_val::newArray();
  REQUIRE(a.app->shows()->closeShowForScript(none.getArrayZ()).isSymbol());
  // A new show, which may lie where the closed one lay, is not the job's.
  addSixShells(a.app);
  const int stepsBefore = a.app->activeShow()->tables().session(Vey_tables::KindScript)->rowStore()->numUndoSteps();
  const std::string racksBefore = scriptColumn(a.app, "rack");
  CHECK(a.run(u"[jobStatus corvel_ job_]") == "{[errorResult {[errorMessageBig #[\"||The show was closed.\"]]}]}");
  a.ev.setVariable(U::internSymbolFromChars("job_"), U_val(), false);
  CHECK(scriptColumn(a.app, "rack") == racksBefore);
  CHECK(a.app->activeShow()->tables().session(Vey_tables::KindScript)->rowStore()->numUndoSteps() == stepsBefore);
}

// A job of the application that waits for its start: a wait for it would
// poll for ever, so it answers error at once and leaves the show as it was.
TEST_CASE("Vey_app: waitJob on an addressing job never started answers error at once", "[appJobs]") {
  JobsApp a;
  addSixShells(a.app);
  const std::string racksBefore = scriptColumn(a.app, "rack");
  REQUIRE(a.made(kAddressSixShells));
  CHECK(a.run(u"[waitJob corvel_ job_]") == "error");
  CHECK(a.run(u"[waitJob corvel_ job_ :progress \"Addressing\"]") == "error");
  CHECK(scriptColumn(a.app, "rack") == racksBefore);
  REQUIRE(a.run(u"[startJob corvel_ job_]") == "ok");
  CHECK(a.run(u"[waitJob corvel_ job_]") == "ok");
  CHECK(scriptColumn(a.app, "rack") == "1000 1000 1000 1000 1000 undefined");
  // The job lets go of the show before the show goes.
  a.ev.setVariable(U::internSymbolFromChars("job_"), U_val(), false);
}
