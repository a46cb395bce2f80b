// Jobs: the protocol defaults of K_job, the result keeping of K_jobBase
// (polling, cancelling, preflight, the setters' invariants), the factory
// default and the elapsed-time logging scope.
#include <catch.hpp>

#include "k/platform/k_elapsed_log_scope.h"
#include "k/platform/k_job.h"
#include "k/platform/k_job_service_api.h"
#include "k/platform/k_timer_api.h"
#include "k_test_support.h"
#include "u/value/u_symbols.h"

namespace {

U_val newMap(U_symbol* key, const U_val& value) {
  U_map* m = new U_map();
  m->setAtKey(key, value);
  return U_val(false, m);
}

// Reports progress for its first steps, then succeeds or fails.
class CountingJob : public K_jobBase {
 public:
  int steps = 0;
  // How many steps only report progress; the step after them ends the job. With 0 the first step
  // ends it.
  int stepsBeforeEnd = 2;
  bool fails = false;

  int start(const U_val&) override {
    setProgress(newMap(S::progressFraction, U_val(0.0)));
    return 0;
  }
  int step() override {
    // Counted before the comparison: with stepsBeforeEnd at 2, steps 1 and 2 report 0.25 and 0.5,
    // and step 3 sets the result.
    ++steps;
    // Each step calls exactly one setter. The ending step must not report progress as well, since
    // setProgress stops the program once a result is set.
    if (steps <= stepsBeforeEnd) setProgress(newMap(S::progressFraction, U_val(steps * 0.25)));
    else if (fails) setError(newMap(S::errorMessageBig, U_val(false, new U_array(u"||Failed."))));
    else setSuccess(newMap(S::archivalModelFilename, U_val(u"model.obj")));
    return 0;
  }
};

// Owns the references that one poll hands out and releases them at the end of its scope. Use a new
// one for each poll: polling into it again would overwrite pointers that still need their release,
// and a copy would release them twice.
struct PollResult {
  // Neither 0 nor 1, the statuses the tests expect, so a status that was never assigned shows up.
  int status = -1;
  bool finished = false;
  U_map* success = nullptr;
  U_map* error = nullptr;
  U_map* progress = nullptr;

  std::string text(U_map* m) const { return m ? readable(*m) : "none"; }
  ~PollResult() {
    for (U_map* m : {success, error, progress})
      if (m) U_map::release(m);
  }
};

void pollInto(K_job& job, PollResult& r) { r.status = job.poll(&r.finished, &r.success, &r.error, &r.progress); }

}  // namespace

TEST_CASE("A job steps once per poll and reports progress, then its result", "[job]") {
  CountingJob job;
  REQUIRE(job.start(U_val()) == 0);
  {
    PollResult r;
    pollInto(job, r);
    CHECK(r.status == 0);
    CHECK_FALSE(r.finished);
    // The 0.0 set by start() is never seen here, because the poll steps first and reports the
    // progress after that step.
    CHECK(r.text(r.progress) == "{[progressFraction 0.25]}");
    CHECK(r.success == nullptr);
    CHECK(r.error == nullptr);
  }
  {
    PollResult r;
    pollInto(job, r);
    CHECK(r.text(r.progress) == "{[progressFraction 0.5]}");
  }
  PollResult done;
  pollInto(job, done);
  CHECK(done.finished);
  CHECK(done.text(done.success) == "{[archivalModelFilename \"model.obj\"]}");
  // Once there is a result, the last progress is no longer handed out.
  CHECK(done.progress == nullptr);
  CHECK(done.error == nullptr);
  CHECK(job.steps == 3);

  // Finished: no more steps, and the same map each time, with a reference
  // for each caller.
  PollResult again;
  pollInto(job, again);
  CHECK(again.finished);
  CHECK(again.success == done.success);
  CHECK(job.steps == 3);
  // One reference is the job's own, one belongs to done and one to again.
  CHECK(done.success->refCount_ == 3);
}

TEST_CASE("Cancelling finishes the job with the cancelled error", "[job]") {
  CountingJob job;
  job.start(U_val());
  LogCapture log;
  CHECK(job.cancel() == 0);
  // cancel() ends the job through setError(), which logs. The capture has to exist before the
  // cancel for this to be seen.
  CHECK(log.contains("K_jobBase::setError():"));
  PollResult r;
  pollInto(job, r);
  CHECK(r.status == 0);
  CHECK(r.finished);
  // The cancelled entry tells a cancel from a failure: the failing job in the preflight test has
  // only the message.
  CHECK(r.text(r.error) == "{[errorMessageBig #[\"||Cancelled.\"]] [cancelled true]}");
  CHECK(r.success == nullptr);
  CHECK(r.progress == nullptr);
  // The poll after the cancel only handed out the stored error; it did not step the job.
  CHECK(job.steps == 0);
  // A finished job refuses the cancel with 1, and its stored error stays as it was.
  CHECK(job.cancel() == 1);
  CHECK(readable(job.errorResult()) == "{[errorMessageBig #[\"||Cancelled.\"]] [cancelled true]}");

  SECTION("a job that succeeded cannot be cancelled") {
    CountingJob finished;
    // The first poll then succeeds at once, even though start() was never called on this job.
    finished.stepsBeforeEnd = 0;
    PollResult ok;
    pollInto(finished, ok);
    REQUIRE(ok.finished);
    CHECK(finished.cancel() == 1);
    CHECK(finished.errorResult().isUndefined());
  }
}

TEST_CASE("preflight is ready until the job has an error", "[job]") {
  CountingJob job;
  U_map* out = nullptr;
  // The map comes with a reference for the caller, who has to release it.
  REQUIRE(job.preflight(&out) == 0);
  REQUIRE(out);
  CHECK(readable(*out) == "{[preflightMessage \"||Ready to start job.\"]}");
  U_map::release(out);
  // Cleared so that the last check can tell that a refused preflight wrote nothing; otherwise the
  // released pointer would still be there.
  out = nullptr;
  CHECK(job.preflight(nullptr) == 0);

  job.fails = true;
  job.stepsBeforeEnd = 0;
  PollResult r;
  pollInto(job, r);
  CHECK(r.text(r.error) == "{[errorMessageBig #[\"||Failed.\"]]}");
  CHECK(job.preflight(&out) == 1);
  CHECK(out == nullptr);
}

TEST_CASE("poll with no out maps only steps the job", "[job]") {
  CountingJob job;
  job.stepsBeforeEnd = 1;
  // Starts as true, so the false below must have been written by poll().
  bool finished = true;
  CHECK(job.poll(&finished, nullptr, nullptr, nullptr) == 0);
  CHECK_FALSE(finished);
  // This is step 2, one past stepsBeforeEnd, so it ends the job even though the caller passed
  // nowhere to put the result.
  CHECK(job.poll(nullptr, nullptr, nullptr, nullptr) == 0);
  CHECK(job.steps == 2);
  CHECK(job.isFinished());
}

TEST_CASE("The result setters guard the job's invariants", "[job][death]") {
  // A result is final. Success after an error, an error after success, and progress after either
  // of them each stop the program. Each case builds its own job, so none depends on the state
  // another left.
  CHECK(stopsTheProgram([] {
    CountingJob job;
    job.setError(U_val(1));
    job.setSuccess(U_val(2));
  }));
  CHECK(stopsTheProgram([] {
    CountingJob job;
    job.setSuccess(U_val(1));
    job.setError(U_val(2));
  }));
  CHECK(stopsTheProgram([] {
    CountingJob job;
    job.setSuccess(U_val(1));
    job.setProgress(U_val(2));
  }));
  CHECK(stopsTheProgram([] {
    CountingJob job;
    // A cancel leaves an error behind, so progress after it is refused just as after a failure.
    job.cancel();
    job.setProgress(U_val(2));
  }));
  // A later error may replace an earlier one.
  CountingJob job;
  // Error after error is the one change of result that is allowed, and the later one wins. The
  // setters take values that are not maps, so plain numbers do here.
  job.setError(U_val(1));
  job.setError(U_val(2));
  CHECK(readable(job.errorResult()) == "2");
}

TEST_CASE("The job interface's defaults refuse", "[job]") {
  // Overrides only preflight and errorResult, so the start, cancel and poll tried below are
  // K_job's own, and each answers 1.
  struct MinimalJob : K_job {
    int preflight(U_map**) override { return 1; }
    U_val errorResult() override { return U_val(); }
  } job;
  bool finished = false;
  CHECK(job.start(U_val()) == 1);
  CHECK(job.cancel() == 1);
  CHECK(job.poll(&finished, nullptr, nullptr, nullptr) == 1);

  // A job travels through scripts as a shared-object value of type K_job.
  std::shared_ptr<K_job> shared = std::make_shared<CountingJob>();
  U_val carried(shared);
  // The value gives back the same object, not a copy of the job.
  CHECK(carried.getSharedPtrZ<K_job>() == shared);

  K_jobServiceApi factory;
  CHECK(factory.createJob(S::kw_loadModel, nullptr) == nullptr);
}

namespace {

class FakeTimer : public K_timerApi {
 public:
  // Each elapsedSeconds() call removes one reading. There must be one for every call, because
  // front() on an empty vector is undefined.
  std::vector<double> readings;  // answered in order
  // Points at the platform's counter, since the timer itself is gone once it is released. The
  // platform has to outlive its timers.
  int* released;
  explicit FakeTimer(int* releasedCount) : released(releasedCount) {}
  void release() override {
    ++*released;
    delete this;
  }
  // Retains are not counted, so the first release() deletes the timer.
  void retain() override {}
  void reset() override {}
  double elapsedSeconds() override {
    double r = readings.front();
    readings.erase(readings.begin());
    return r;
  }
};

class TimedPlatform : public TestPlatform {
 public:
  int released = 0;
  K_timerApi* createTimer() override {
    auto* timer = new FakeTimer(&released);
    // The scope logs the difference between its two readings: 3.5 - 2.0 = 1.5.
    timer->readings = {2.0, 3.5};
    return timer;
  }
};

}  // namespace

TEST_CASE("The elapsed-time scope logs its label and the seconds it lasted", "[job]") {
  TimedPlatform platform;
  {
    // The scope sits in a block of its own inside this one, so it has ended and logged before the
    // log is searched.
    LogCapture log;
    { K_elapsedLogScope scope(&platform, u"time = "); }
    CHECK(log.contains("time = 1.5"));
  }
  CHECK(platform.released == 1);

  // Without timers nothing is measured or logged.
  TestPlatform plain;
  LogCapture log;
  { K_elapsedLogScope scope(&plain, u"time = "); }
  CHECK_FALSE(log.contains("time = "));
}
