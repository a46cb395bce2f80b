// The job built-ins as scripts call them: newJob through an object's job
// service, startJob, cancelJob, jobInfo and jobStatus on job values (and
// error for anything else), and waitJob with and without its progress
// dialog, against a job whose end the test's clock decides.
#include <catch.hpp>

#include <memory>
#include <string>

#include "dialog_test_support.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_job.h"
#include "k/platform/k_job_service_api.h"
#include "k/window/k_window_api.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"

namespace {

// The headless platform with a clock the test sets; it remembers the last
// window it made (the progress dialog's).
class ClockPlatform : public DialogTestPlatform {
 public:
  double clock = 10.0;
  K_windowApi* lastWindow = nullptr;
  int nowSeconds(double* out) override {
    *out = clock;
    return Ok;
  }
  K_windowApi* createWindow(bool visible, uint32_t styleFlags, K_windowApi* parent) override {
    lastWindow = DialogTestPlatform::createWindow(visible, styleFlags, parent);
    return lastWindow;
  }
};

U_val mapOf(const char16_t* text) { return U::read(text); }

// Reports half done until the clock reaches finishAt (never while it is
// negative), then succeeds. Like the application's jobs it waits for its
// start before a wait may poll it.
class ClockedJob : public K_jobBase {
 public:
  explicit ClockedJob(const double* clock) : clock_(clock) {}
  double finishAt = -1;
  int polls = 0;
  bool begun = false;
  int start(const U_val& properties) override {
    started = properties;
    begun = true;
    return Ok;
  }
  bool awaitsStart() const override { return !begun && !isFinished(); }
  int step() override {
    ++polls;
    if (finishAt >= 0 && *clock_ >= finishAt) setSuccess(mapOf(u"{[done true]}"));
    else setProgress(mapOf(u"{[progressFraction 0.5] [progressMessageBig \"||Half way\"]}"));
    return Ok;
  }
  U_val started;

 private:
  const double* clock_;
};

// A job that cannot start and whose error says nothing.
class RefusingJob : public K_jobBase {
 public:
  int step() override { return Ok; }
  int preflight(U_map**) override { return 1; }
  U_val errorResult() override { return mapOf(u"{[code 3]}"); }
};

// The object scripts ask for jobs: it makes a clocked job of :loadModel and
// keeps the arguments it was given.
class Service : public U_objectApi, public K_jobServiceApi {
 public:
  explicit Service(const double* clock) : clock_(clock) {}
  std::shared_ptr<ClockedJob> made;
  U_val arguments;
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::jobServiceApi.get() ? static_cast<K_jobServiceApi*>(this) : nullptr;
  }
  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* args) override {
    arguments = U_val(true, args);
    if (kind != S::kw_loadModel.get()) return nullptr;
    made = std::make_shared<ClockedJob>(clock_);
    return made;
  }

 private:
  const double* clock_;
};

struct Jobs {
  DialogScript s;
  ClockPlatform* platform = new ClockPlatform();
  Service service{&platform->clock};
  std::shared_ptr<ClockedJob> job = std::make_shared<ClockedJob>(&platform->clock);

  Jobs() {
    s.platform.reset(platform);
    s.ev->setVariable(S::platform_, U_val(static_cast<void*>(platform)), false);
    bind(u"jobs_", U_val::newObjectMap(S::jobServiceApi, &service, &service));
    bind(u"job_", U_val(std::shared_ptr<K_job>(job)));
  }
  // The script's values let go of the service before it goes.
  ~Jobs() {
    for (const char16_t* name : {u"jobs_", u"job_"}) bind(name, U_val());
  }
  Jobs(const Jobs&) = delete;
  Jobs& operator=(const Jobs&) = delete;
  void bind(const char16_t* name, const U_val& value) { s.ev->setVariable(U::internSymbol(name), value, false); }
  std::string run(const char16_t* text) { return s.printed(text); }

  // Starts the expression; step runs evaluator steps until it is done or
  // the count runs out, and done gives the answer (empty while running).
  void start(const char16_t* text) { s.ev->start(U::read(text)); }
  std::string step(int count = 20) {
    for (int i = 0; i < count && !s.ev->isDone(); ++i) s.ev->step();
    if (!s.ev->isDone()) return "";
    U_val out;
    s.ev->getValue(&out);
    return stringified(out);
  }
  K_domApi* dialogDom() { return platform->lastWindow ? K_windowApi::innermostDom(platform->lastWindow) : nullptr; }
  double barFraction() {
    K_domApi* dom = dialogDom();
    REQUIRE(dom);
    U_map* bar = nodeFirstChild(dom->findNodeWithClass(nullptr, S::k_progress.get()));
    REQUIRE(bar);
    double fraction = -1;
    U_val(true, bar).at(U_val(S::style.get())).at(U_val(S::widthFraction.get())).doublePermissive(&fraction);
    return fraction;
  }
};

}  // namespace

TEST_CASE("newJob asks the object's job service; the job built-ins drive the job", "[dialog][jobs]") {
  Jobs j;
  CHECK(j.run(u"[newJob jobs_ :loadModel \"a.skp\" 2]").find("error") == std::string::npos);
  REQUIRE(j.service.made);
  CHECK(stringified(j.service.arguments) == "[\"a.skp\" 2]");
  // It is not started.
  CHECK(j.service.made->polls == 0);
  CHECK(j.service.made->started.isUndefined());
  for (const char16_t* call : {u"[newJob jobs_ :renderMovie \"a.mp4\"]", u"[newJob 5 :loadModel \"a.skp\"]",
                               u"[newJob {} :loadModel]", u"[newJob jobs_ \"loadModel\"]", u"[newJob jobs_]"})
    CHECK(j.run(call) == "error");

  CHECK(j.run(u"[startJob 0 job_ {[fast true]}]") == "ok");
  CHECK(stringified(j.job->started) == "{[fast true]}");
  CHECK(j.run(u"[jobInfo 0 job_]") == "{[preflightMessage \"||Ready to start job.\"]}");
  CHECK(j.run(u"[jobStatus 0 job_]") ==
        "{[progressResult {[progressFraction 0.5] [progressMessageBig \"||Half way\"]}]}");
  j.job->finishAt = 0;
  CHECK(j.run(u"[jobStatus 0 job_]") == "{[successResult {[done true]}]}");
  // A finished job cannot be cancelled.
  CHECK(j.run(u"[cancelJob 0 job_]") == "error");

  auto running = std::make_shared<ClockedJob>(&j.platform->clock);
  j.bind(u"running_", U_val(std::shared_ptr<K_job>(running)));
  CHECK(j.run(u"[cancelJob 0 running_]") == "ok");
  CHECK(j.run(u"[jobStatus 0 running_]") == "{[errorResult {[errorMessageBig #[\"||Cancelled.\"]] [cancelled true]}]}");
  CHECK(j.run(u"[jobInfo 0 running_]") == "{[errorMessageBig #[\"||Cancelled.\"]] [error true]}");
}

TEST_CASE("The job built-ins answer error for what is no job", "[dialog][jobs]") {
  Jobs j;
  // A shared object of another type, even a job's own class, is no job.
  j.bind(u"derived_", U_val(std::make_shared<ClockedJob>(&j.platform->clock)));
  j.bind(u"other_", U_val(std::make_shared<int>(3)));
  for (const char16_t* name : {u"startJob", u"cancelJob", u"jobInfo", u"jobStatus"})
    for (const char16_t* argument : {u"5", u"{[a 1]}", u"derived_", u"other_", u""}) {
      std::u16string call = u"[" + std::u16string(name) + u" 0 " + argument + u"]";
      CHECK(j.run(call.c_str()) == "error");
    }
  for (const char16_t* call : {u"[waitJob jobs_ 5]", u"[waitJob 5 job_]", u"[waitJob jobs_ other_]"})
    CHECK(j.run(call) == "error");
}

TEST_CASE("jobInfo of a job that cannot start says why, or that nobody knows", "[dialog][jobs]") {
  Jobs j;
  j.bind(u"refusing_", U_val(std::shared_ptr<K_job>(std::make_shared<RefusingJob>())));
  CHECK(j.run(u"[jobInfo 0 refusing_]") == "{[errorMessageBig #[\"||Unknown error.\"]] [error true]}");
}

TEST_CASE("waitJob without a dialog polls until the job ends", "[dialog][jobs]") {
  Jobs j;
  REQUIRE(j.run(u"[startJob 0 job_]") == "ok");
  j.start(u"[waitJob jobs_ job_]");
  CHECK(j.step() == "");
  j.job->finishAt = j.platform->clock;
  CHECK(j.step() == "ok");
  CHECK(j.platform->windowCount() == 0);

  // :progress without a text opens nothing either.
  auto second = std::make_shared<ClockedJob>(&j.platform->clock);
  j.bind(u"second_", U_val(std::shared_ptr<K_job>(second)));
  REQUIRE(j.run(u"[startJob 0 second_]") == "ok");
  j.start(u"[waitJob jobs_ second_ :progress 3]");
  CHECK(j.step() == "");
  CHECK(j.platform->windowCount() == 0);
  second->finishAt = 0;
  CHECK(j.step() == "ok");

  // A job that has finished already answers at once, without a window.
  CHECK(j.run(u"[waitJob jobs_ job_ :progress \"Working\"]") == "ok");
  CHECK(j.platform->windowCount() == 0);

  // A job whose poll fails (cancelled while it waits) ends the wait with error.
  auto third = std::make_shared<ClockedJob>(&j.platform->clock);
  j.bind(u"third_", U_val(std::shared_ptr<K_job>(third)));
  REQUIRE(j.run(u"[startJob 0 third_]") == "ok");
  j.start(u"[waitJob jobs_ third_]");
  CHECK(j.step() == "");
  third->cancel();
  // The cancel is the job's error: the wait ends with ok, as for any error.
  CHECK(j.step() == "ok");
}

// Nothing but startJob moves a job that waits for its start, so a wait for
// it would poll for ever: it answers error at once, polls nothing and opens
// no window, with or without its dialog. A job that ended before its start
// has ended: the wait answers ok.
TEST_CASE("waitJob on a job never started answers error at once", "[dialog][jobs]") {
  struct Case {
    const char* name;
    const char16_t* call;
  };
  for (const Case& c : {Case{"without a dialog", u"[waitJob jobs_ job_]"},
                        Case{"with its dialog", u"[waitJob jobs_ job_ :progress \"Working\"]"}}) {
    INFO(c.name);
    Jobs j;
    j.start(c.call);
    CHECK(j.step() == "error");
    CHECK(j.job->polls == 0);
    CHECK(j.platform->windowCount() == 0);
    // Started, the same wait waits.
    REQUIRE(j.run(u"[startJob 0 job_]") == "ok");
    j.start(c.call);
    CHECK(j.step() == "");
    CHECK(j.job->polls > 0);
  }
  Jobs j;
  REQUIRE(j.run(u"[cancelJob 0 job_]") == "ok");
  CHECK(j.run(u"[waitJob jobs_ job_]") == "ok");
}

TEST_CASE("The progress dialog stays 1.5 s and its bar climbs at two thirds of the seconds", "[dialog][jobs]") {
  Jobs j;
  REQUIRE(j.run(u"[startJob 0 job_]") == "ok");
  const double t0 = j.platform->clock;
  j.job->finishAt = t0 + 0.2;
  j.start(u"[waitJob jobs_ job_ :progress \"Addressing the show\"]");
  CHECK(j.step(5) == "");
  REQUIRE(j.platform->lastWindow);
  CHECK(j.platform->windowCount() == 1);
  CHECK(takeText(j.platform->lastWindow->title()) == "Progress");
  // Before the job ends the bar shows the job's half, held to the cap.
  j.platform->clock = t0 + 0.1;
  CHECK(j.step(5) == "");
  CHECK(j.barFraction() == Approx(0.1 * 2 / 3));
  struct Reading {
    double at, bar;
  };
  for (Reading r : {Reading{0.3, 0.2}, Reading{0.9, 0.6}, Reading{1.2, 0.8}}) {
    j.platform->clock = t0 + r.at;
    CHECK(j.step(5) == "");
    CHECK(j.barFraction() == Approx(r.bar));
  }
  j.platform->clock = t0 + 1.5;
  CHECK(j.step(5) == "");
  j.platform->clock = t0 + 1.6;
  CHECK(j.step(5) == "ok");
}

TEST_CASE("Closing the progress window or pressing Cancel ends the wait", "[dialog][jobs]") {
  Jobs j;
  REQUIRE(j.run(u"[startJob 0 job_]") == "ok");
  SECTION("the window of a running job closed: the job is cancelled") {
    j.start(u"[waitJob jobs_ job_ :progress \"Working\"]");
    CHECK(j.step(5) == "");
    REQUIRE(j.platform->lastWindow);
    // Past the shortest showing the bar is the job's own.
    j.platform->clock += 2;
    CHECK(j.step(5) == "");
    CHECK(j.barFraction() == Approx(0.5));
    K_domApi* dom = j.dialogDom();
    U_map* big = dom->findNodeWithClass(nullptr, S::k_messageBig.get());
    CHECK(stringified(K_domApi::newKmlFromNode(big)) == "[div [class {[k_messageBig true]}] #[\"Half way\"]]");
    j.platform->lastWindow->setClosed(true);
    CHECK(j.step(5) == "error");
    CHECK(j.run(u"[jobStatus 0 job_]") == "{[errorResult {[errorMessageBig #[\"||Cancelled.\"]] [cancelled true]}]}");
  }
  SECTION("the window of a finished job closed: ok") {
    j.job->finishAt = j.platform->clock + 0.1;
    j.start(u"[waitJob jobs_ job_ :progress \"Working\"]");
    CHECK(j.step(5) == "");
    j.platform->clock += 0.5;
    CHECK(j.step(5) == "");
    j.platform->lastWindow->setClosed(true);
    CHECK(j.step(5) == "ok");
    CHECK(j.run(u"[jobStatus 0 job_]") == "{[successResult {[done true]}]}");
  }
  SECTION("the Cancel button") {
    j.start(u"[waitJob jobs_ job_ :progress \"Working\"]");
    CHECK(j.step(5) == "");
    K_domApi* dom = j.dialogDom();
    REQUIRE(dom);
    U_map* cancel = dom->findNodeWithClass(nullptr, S::k_cancel.get());
    REQUIRE(cancel);
    CHECK(stringified(K_domApi::newKmlFromNode(cancel)).find("Cancel") != std::string::npos);
    dom->addClass(cancel, S::applied.get());
    CHECK(j.step(5) == "error");
    CHECK(j.run(u"[jobStatus 0 job_]").find("[cancelled true]") != std::string::npos);
  }
}
