// The task adapter: a running task's state as the progress, its Ok and Err
// values as the success and error maps, values that are no maps handed out
// inside maps, and a cancel that leaves nothing to report.
#include <catch.hpp>

#include <memory>
#include <string>

#include "k/platform/k_job_wrapping_task.h"
#include "k_test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_task.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A task that runs for the steps given, then completes with the result.
std::shared_ptr<U_task> newTask(int steps, Result2 result) {
  auto task = U_task::makeShared();
  U_map* state = new U_map();
  state->setAtKey(S::progressFraction.get(), U_val(0.25));
  // The state is set once and never changed, so every poll of a running task reports 0.25.
  task->state_ = U_val(false, state);
  // The counter is shared because the lambda's call operator is const and the lambda may be
  // copied; all copies count down the same number.
  auto left = std::make_shared<int>(steps);
  // A plain pointer on purpose: the task keeps its step function, so capturing the shared pointer
  // would make the task own itself and never be destroyed. The cancel test relies on it expiring.
  U_task* raw = task.get();
  task->setStepFunction([left, raw, result] {
    // Compared before it is decremented. With 1 step the first call sees 1 and goes on, and the
    // second sees 0 and completes; with 0 the first call completes.
    if ((*left)-- > 0) return false;
    raw->promise_->complete(result);
    return true;
  });
  return task;
}

// Polls the job once when built and releases the maps it was given when it goes out of scope, so
// each object stands for one poll.
struct Polled {
  int status = -1;
  bool finished = false;
  U_map* success = nullptr;
  U_map* error = nullptr;
  U_map* progress = nullptr;
  explicit Polled(K_job& job) { status = job.poll(&finished, &success, &error, &progress); }
  ~Polled() {
    for (U_map* m : {success, error, progress})
      if (m) U_map::release(m);
  }
  static std::string text(U_map* m) { return m ? readable(*m) : "none"; }
};

}  // namespace

TEST_CASE("A wrapped task reports its state while it runs, then its result", "[job]") {
  K_jobWrappingTask job(newTask(1, Result2::Ok(U::read(u"{[done true]}"))));
  CHECK(job.start(U_val()) == Ok);
  U_map* info = nullptr;
  CHECK(job.preflight(&info) == Ok);
  REQUIRE(info);
  // The adapter has no message of its own to give: the caller gets an empty map, still with a
  // reference to release.
  CHECK(readable(*info) == "{}");
  U_map::release(info);
  {
    Polled p(job);
    CHECK(p.status == Ok);
    CHECK_FALSE(p.finished);
    CHECK(Polled::text(p.progress) == "{[progressFraction 0.25]}");
    CHECK(p.success == nullptr);
    CHECK(p.error == nullptr);
  }
  // While the task runs the error is undefined, not an empty map.
  CHECK(job.errorResult().isUndefined());
  Polled p(job);
  CHECK(p.finished);
  CHECK(Polled::text(p.success) == "{[done true]}");
  CHECK(p.progress == nullptr);
  // Absent outs are fine.
  CHECK(job.poll(nullptr, nullptr, nullptr, nullptr) == Ok);
}

TEST_CASE("A wrapped task's results that are no maps come out as maps", "[job]") {
  struct Case {
    Result2 result;
    const char* success;
    const char* error;
  };
  // An error that is already a map passes through unchanged. Another error, such as 42, goes under
  // value beside a general message, and an Ok value goes under value alone. Even an undefined Ok
  // yields a map, so a null success pointer never stands for a finished success.
  const Case cases[] = {
      {Result2::Err(U::read(u"{[errorMessageBig \"||Refused.\"]}")), "none", "{[errorMessageBig \"||Refused.\"]}"},
      {Result2::Err(U_val(42)), "none", "{[errorMessageBig #[\"||Unexpected answer from the network.\"]] [value 42]}"},
      {Result2::Ok(U_val()), "{[value undefined]}", "none"},
      {Result2::Ok(U_val(7)), "{[value 7]}", "none"},
  };
  for (const Case& c : cases) {
    K_jobWrappingTask job(newTask(0, c.result));
    Polled p(job);
    CHECK(p.finished);
    CHECK(Polled::text(p.success) == c.success);
    CHECK(Polled::text(p.error) == c.error);
    // errorResult() must agree with the error that poll() handed out; undefined matches the cases
    // where poll gave none.
    U_val error = job.errorResult();
    CHECK((error.isUndefined() ? std::string("none") : readable(error)) == c.error);
  }
}

TEST_CASE("A cancelled wrapping job has nothing more to report", "[job]") {
  // With 100 steps the task is still running after the single poll below, so the cancel meets an
  // unfinished task.
  auto task = newTask(100, Result2::Ok(U_val()));
  // Watches without owning. The task is then moved into the job, so once the job lets go of it
  // nothing else keeps it alive.
  std::weak_ptr<U_task> watch = task;
  K_jobWrappingTask job(std::move(task));
  { Polled running(job); }
  CHECK(job.cancel() == Ok);
  CHECK_FALSE(job.hasTask());
  CHECK(watch.expired());
  Polled p(job);
  // The status carries the news here: finished stays false, so a caller that waits for finished
  // alone would wait forever.
  CHECK(p.status == 1);
  CHECK_FALSE(p.finished);
  CHECK(p.success == nullptr);
  CHECK(p.error == nullptr);
  CHECK(p.progress == nullptr);
  CHECK(job.errorResult().isUndefined());
  // A job given no task at all is the same.
  K_jobWrappingTask empty(nullptr);
  CHECK(empty.poll(nullptr, nullptr, nullptr, nullptr) == 1);
}
