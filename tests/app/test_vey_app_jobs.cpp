// The application's jobs by kind, as scripts make them with newJob on
// corvel_: the kinds its services take, the wrapped synchronisation task,
// the serial download's arguments, and the kinds that make no job.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/core/vey_app_factories.h"
#include "app/vey_app.h"
#include "app_sync_double.h"
#include "k/k_test_support.h"
#include "k/platform/k_null_platform.h"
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

struct JobsApp {
  Calls calls;
  SyncDoubleCalls sync;
  Vey_appFactories saved = Vey_appFactories::installed();
  K_nullPlatform* platform = K_nullPlatform::create();
  U_evaluator ev;
  JobsApp() {
    Vey_appFactories& f = Vey_appFactories::installed();
    Calls* c = &calls;
    f.audioImporter = [c](Vey_app*) { return std::make_unique<RecordingService>(c, "audio"); };
    f.partsImporter = [c](Vey_app*) { return std::make_unique<RecordingService>(c, "parts"); };
    f.modelLoader = [c](Vey_app*) { return std::make_unique<RecordingService>(c, "models"); };
    SyncDoubleCalls* sc = &sync;
    f.syncManager = [sc](Vey_app*) { return newSyncManagerDouble(sc); };
    ev.definePlatformFunctions();
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
    ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
    U_val args = U_val::newArray({U_val(S::noWindow.get())});
    Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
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
  // Kinds without a service or outside the table.
  for (const char16_t* call :
       {u"[newJob corvel_ :renderMovie \"a.mp4\"]", u"[newJob corvel_ :exportSoundTrack \"a.wav\"]",
        u"[newJob corvel_ :renderStillImage \"a.png\"]", u"[newJob corvel_ :getLoginTicket {}]",
        u"[newJob corvel_ :syncWithNetwork true true]", u"[newJob corvel_ :somethingElse]",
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
