// Cooperative work on the UI thread: the step result Result2, the promise
// (a completion cell whose step function pollers call a bounded number of
// times), its then-continuations and all/any combinators, and the task (a
// progress value and the promise its work completes).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class Result2 {
 public:
  static Result2 Ok(U_val value) { return Result2(true, std::move(value)); }
  static Result2 Err(U_val value) { return Result2(false, std::move(value)); }

  bool isOk() const { return ok_; }
  // Each stops the program when the result is of the other sort.
  U_val okValue() const;
  U_val errValue() const;
  // A new map {[t Result2] [is_err <not ok>] [v <value>]}.
  U_val toVal() const;
  // "{ Result2::Ok <readable value> }" or "{ Result2::Err ... }".
  std::string toStdString() const;
  // Both of one sort and the values equal with numbers and texts compared
  // across their forms.
  bool operator==(const Result2& other) const;

  bool ok_ = true;
  U_val value_;

 private:
  Result2(bool ok, U_val value) : ok_(ok), value_(std::move(value)) {}
};

// Answers true when it made progress (calling again at once may make more),
// false when it waits for something outside.
using U_stepFunction = std::function<bool()>;

class U_promise;
namespace U {
std::shared_ptr<U_promise> makePromise();
}  // namespace U

class U_promise {
 public:
  bool isComplete() const { return complete_; }
  // Ok(undefined) while pending.
  Result2 getResult() const { return result_; }
  // Records the result and drops the step function. A step that completes
  // its own promise goes on safely: the caller of the step holds the
  // function until the step returns.
  void complete(const Result2& result);
  void setStepFunction(U_stepFunction step);
  bool hasStepFunction() const { return stepFunction_ != nullptr; }
  // One call of the step function; false when there is none.
  bool stepOnce();
  // Up to maxSteps steps, stopping early when a step answers false or the
  // promise completes; answers isComplete(). Counts steps, never time.
  bool poll(int32_t maxSteps);

  // A promise completed with the continuation's result, run on a step of the
  // new promise once this one is Ok; an Err passes on without calling it. The
  // new promise holds this one; this one holds nothing of it.
  std::shared_ptr<U_promise> then(std::function<Result2(U_val)> continuation);
  std::shared_ptr<U_promise> then(std::function<Result2()> continuation);
  // Ok with the values in list order once every input is Ok; the first Err
  // found ends it. Inputs are stepped in turn, starting one further each step.
  static std::shared_ptr<U_promise> waitForAll(const std::vector<std::shared_ptr<U_promise>>& promises);
  // The result of the lowest-indexed input found complete; an empty list
  // never completes.
  static std::shared_ptr<U_promise> waitForAny(const std::vector<std::shared_ptr<U_promise>>& promises);

  U_promise(const U_promise&) = delete;
  U_promise& operator=(const U_promise&) = delete;

 private:
  // Only U::makePromise can make one, so every promise is held by shared
  // pointers and knows itself.
  struct Key {
    explicit Key() = default;
  };
  friend std::shared_ptr<U_promise> U::makePromise();

 public:
  explicit U_promise(Key) {}

 private:
  std::weak_ptr<U_promise> self_;
  bool complete_ = false;
  Result2 result_ = Result2::Ok(U_val());
  // Shared so that a running step keeps its function (and what it captured)
  // alive after completing the promise that holds it.
  std::shared_ptr<U_stepFunction> stepFunction_;
};

class U_task {
  struct Key {
    explicit Key() = default;
  };

 public:
  static std::shared_ptr<U_task> makeShared();
  explicit U_task(Key) {}
  U_task(const U_task&) = delete;
  U_task& operator=(const U_task&) = delete;
  // Ends a task still at work: its promise completes with
  // Err({[error cancelled]}) and its step function is dropped. A complete
  // promise keeps its result.
  void cancel();
  ~U_task();

  Result2 getResult() const { return promise_->getResult(); }
  // Whether the task's promise has completed (a task without one has not).
  bool isComplete() const { return promise_ && promise_->isComplete(); }
  void setStepFunction(U_stepFunction step) { promise_->setStepFunction(std::move(step)); }

  U_val state_;
  std::shared_ptr<U_promise> promise_;
};

namespace U {

// The value a cancelled or abandoned task completes with: {[error cancelled]}.
U_val newCancelledError();

// Waits for the task on the calling thread: polls its promise up to 1000
// steps at a time, sleeping 10 ms (through sleepMilliseconds when given)
// while it is pending. After timeoutSeconds the promise is completed with
// Err(timeout) so that its work stops. Answers the task's result.
Result2 waitForTask(const std::shared_ptr<U_task>& task, double timeoutSeconds = 30.0,
                    const std::function<void(int)>& sleepMilliseconds = {});

}  // namespace U
