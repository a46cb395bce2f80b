// Step results, promises, then-continuations and tasks. Everything runs on
// the UI thread; a promise advances only inside a step that somebody polls.
#include "u/script/u_task.h"

#include "u/base/u_log.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

// ---- Result2 ----------------------------------------------------------------------

U_val Result2::okValue() const {
  U_VERIFY(isOk());
  return value_;
}

U_val Result2::errValue() const {
  U_VERIFY(!isOk());
  return value_;
}

U_val Result2::toVal() const {
  return U_val::newMap(
      {U_val(S::t.get()), U_val(S::Result2.get()), U_val(S::is_err.get()), U_val(!ok_), U_val(S::v.get()), value_});
}

std::string Result2::toStdString() const {
  return std::string(ok_ ? "{ Result2::Ok " : "{ Result2::Err ") + U::stringified(value_).toStdString() + " }";
}

bool Result2::operator==(const Result2& other) const {
  return ok_ == other.ok_ && U_val::compareWithFlags(value_, other.value_, 3) == 0;
}

// ---- U_promise ----------------------------------------------------------------------

std::shared_ptr<U_promise> U::makePromise() {
  auto promise = std::make_shared<U_promise>(U_promise::Key());
  promise->self_ = promise;
  return promise;
}

// The step function leaves last, after the promise reads complete: whatever
// its destruction sets off (it may hold the last reference to this promise)
// finds the promise finished.
void U_promise::complete(const Result2& result) {
  result_ = result;
  complete_ = true;
  std::shared_ptr<U_stepFunction> dropped = std::move(stepFunction_);
  stepFunction_.reset();
}

void U_promise::setStepFunction(U_stepFunction step) {
  std::shared_ptr<U_stepFunction> dropped = std::move(stepFunction_);
  stepFunction_ = step ? std::make_shared<U_stepFunction>(std::move(step)) : nullptr;
}

// Both the promise and its step function outlive the call, even when the
// step completes the promise and so drops the function and what it held.
bool U_promise::stepOnce() {
  std::shared_ptr<U_stepFunction> step = stepFunction_;
  if (!step) return false;
  std::shared_ptr<U_promise> keep = self_.lock();
  return (*step)();
}

bool U_promise::poll(int32_t maxSteps) {
  std::shared_ptr<U_promise> keep = self_.lock();
  if (complete_ || !stepFunction_) return complete_;
  for (int32_t i = 0; i < maxSteps; ++i) {
    if (!stepOnce() || complete_) break;
  }
  return complete_;
}

std::shared_ptr<U_promise> U_promise::then(std::function<Result2(U_val)> continuation) {
  std::shared_ptr<U_promise> source = self_.lock();
  U_VERIFY(source != nullptr);
  std::shared_ptr<U_promise> next = U::makePromise();
  std::weak_ptr<U_promise> weakNext = next;
  next->setStepFunction([weakNext, source, continuation = std::move(continuation)]() -> bool {
    std::shared_ptr<U_promise> self = weakNext.lock();
    if (!self) return false;
    if (!source->isComplete()) return source->stepOnce();
    Result2 from = source->getResult();
    if (!from.isOk()) {
      self->complete(from);
      return false;
    }
    double start = U::nowSeconds();
    Result2 answer = continuation(from.value_);
    double elapsed = U::nowSeconds() - start;
    if (elapsed > 0.1) U_LOG(u"step took >100ms (~00fms), set a breakpoint here", U_val(elapsed * 1000.0));
    self->complete(answer);
    return true;
  });
  return next;
}

std::shared_ptr<U_promise> U_promise::then(std::function<Result2()> continuation) {
  // An empty continuation fails where it would be called, as the other form.
  return then(
      std::function<Result2(U_val)>([continuation = std::move(continuation)](U_val) { return continuation(); }));
}

// ---- U_task -------------------------------------------------------------------------

U_val U::newCancelledError() { return U_val::newMap({U_val(S::error.get()), U_val(S::cancelled.get())}); }

std::shared_ptr<U_task> U_task::makeShared() {
  auto task = std::make_shared<U_task>(Key());
  task->promise_ = U::makePromise();
  return task;
}

void U_task::cancel() {
  if (promise_ && !promise_->isComplete()) promise_->complete(Result2::Err(U::newCancelledError()));
}

// Whoever waits on the promise learns that the work was abandoned, and the
// step function's cycles through the promise are broken.
U_task::~U_task() {
  state_ = U_val();
  cancel();
  promise_.reset();
}
