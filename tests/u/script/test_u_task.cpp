// Promises, then-chains, the all and any combinators, tasks and waiting for
// them: results, who holds whom, and how many steps each advance takes.
#include <catch.hpp>

#include <memory>

#include "u/script/u_task.h"
#include "value_test_support.h"

namespace {

using Promise = std::shared_ptr<U_promise>;

Result2 okOf(const char16_t* text) { return Result2::Ok(U::read(text)); }

// A step function that never finishes and counts its calls.
U_stepFunction counting(int* calls, bool progress) {
  return [calls, progress] {
    ++*calls;
    return progress;
  };
}

}  // namespace

TEST_CASE("Result2 compares, prints and converts", "[task]") {
  CHECK(Result2::Ok(U_val(1)) == Result2::Ok(U_val(1.0)));
  CHECK_FALSE(Result2::Ok(U_val(1)) == Result2::Err(U_val(1)));
  CHECK_FALSE(Result2::Ok(U_val(1)) == Result2::Ok(U_val(2)));
  CHECK(Result2::Ok(U_val(u"a")) == Result2::Ok(U_val::newText(u"a")));
  CHECK(Result2::Ok(U_val(42)).toStdString() == "{ Result2::Ok 42 }");
  CHECK(Result2::Err(U_val(u"no")).toStdString() == "{ Result2::Err \"no\" }");
  CHECK(shown(Result2::Err(U_val(666)).toVal()) == "{[t Result2] [is_err true] [v 666]}");
  CHECK(shown(Result2::Ok(U_val()).toVal()) == "{[t Result2] [is_err false] [v undefined]}");
  CHECK(Result2::Ok(U_val(3)).okValue() == U_val(3));
  CHECK(Result2::Err(U_val(4)).errValue() == U_val(4));
}

TEST_CASE("A new promise is pending and completes once", "[task]") {
  Promise p = U::makePromise();
  CHECK_FALSE(p->isComplete());
  CHECK(p->getResult() == Result2::Ok(U_val()));
  CHECK_FALSE(p->poll(1000));
  CHECK_FALSE(p->stepOnce());
  p->complete(Result2::Ok(U_val(42)));
  CHECK(p->isComplete());
  CHECK(p->getResult() == Result2::Ok(U_val(42)));
}

TEST_CASE("poll counts steps and stops at false or completion", "[task]") {
  struct Case {
    bool progress;
    int finishAt;  // the call that completes; 0: never
    int maxSteps;
    int calls;
    bool complete;
  };
  Case cases[] = {
      {true, 0, 5, 5, false}, {false, 0, 5, 1, false}, {true, 3, 10, 3, true},
      {true, 0, 0, 0, false}, {true, 0, -2, 0, false},
  };
  for (const Case& c : cases) {
    Promise p = U::makePromise();
    int calls = 0;
    U_promise* raw = p.get();
    p->setStepFunction([&calls, raw, c] {
      ++calls;
      if (calls == c.finishAt) raw->complete(Result2::Ok(U_val(calls)));
      return c.progress;
    });
    CHECK(p->poll(c.maxSteps) == c.complete);
    CHECK(calls == c.calls);
  }
}

TEST_CASE("A step that completes its own promise keeps its state until it returns", "[task]") {
  Promise p = U::makePromise();
  auto token = std::make_shared<int>(5);
  std::weak_ptr<int> watch = token;
  int seenAfter = 0;
  U_promise* raw = p.get();
  p->setStepFunction([token, raw, &seenAfter] {
    raw->complete(Result2::Ok(U_val(*token)));
    seenAfter = *token;  // the captured state is still there
    return true;
  });
  token.reset();
  CHECK(p->poll(10));
  CHECK(seenAfter == 5);
  CHECK(watch.expired());  // released once the step returned
  CHECK(p->getResult() == Result2::Ok(U_val(5)));
}

TEST_CASE("A promise held only by its own step function survives completing itself", "[task]") {
  std::weak_ptr<U_promise> watch;
  {
    Promise p = U::makePromise();
    watch = p;
    p->setStepFunction([p] {
      p->complete(Result2::Ok(U_val(1)));
      return true;
    });
  }
  REQUIRE_FALSE(watch.expired());
  Promise outer = watch.lock();
  CHECK(outer->poll(1));
  outer.reset();
  CHECK(watch.expired());
}

TEST_CASE("A then-link holds its source and nothing holds the link", "[task]") {
  Promise s = U::makePromise();
  Promise t = s->then([](U_val v) { return Result2::Ok(v); });
  CHECK(s.use_count() == 2);
  t.reset();
  CHECK(s.use_count() == 1);
}

TEST_CASE("A then-link runs its continuation once, on a step after the source completes", "[task]") {
  Promise s = U::makePromise();
  int calls = 0;
  Promise t = s->then([&calls](U_val v) {
    ++calls;
    return Result2::Ok(U_val(v.u_.i + 1));
  });
  CHECK_FALSE(t->poll(1000));
  CHECK(calls == 0);
  s->complete(Result2::Ok(U_val(42)));
  CHECK(s.use_count() == 2);
  CHECK(t->poll(1));
  CHECK(calls == 1);
  CHECK(t->poll(1));
  CHECK(calls == 1);
  CHECK(t->getResult() == Result2::Ok(U_val(43)));
  CHECK(s.use_count() == 1);
  CHECK(t.use_count() == 1);
}

TEST_CASE("An Err passes through a then-link without its continuation", "[task]") {
  Promise s = U::makePromise();
  int calls = 0;
  Promise t = s->then([&calls] {
    ++calls;
    return Result2::Ok(U_val(1));
  });
  s->complete(Result2::Err(U_val(7)));
  CHECK(t->poll(5));
  CHECK(calls == 0);
  CHECK(t->getResult() == Result2::Err(U_val(7)));
}

TEST_CASE("A then-link steps a pending source", "[task]") {
  Promise s = U::makePromise();
  int calls = 0;
  U_promise* raw = s.get();
  s->setStepFunction([&calls, raw] {
    if (++calls == 3) raw->complete(Result2::Ok(U_val(9)));
    return true;
  });
  Promise t = s->then([](U_val v) { return Result2::Ok(v); });
  CHECK(t->poll(1000));
  CHECK(calls == 3);
  CHECK(t->getResult() == Result2::Ok(U_val(9)));
}

TEST_CASE("A chain of four links advances one continuation per step of its last link", "[task]") {
  Promise s = U::makePromise();
  s->complete(Result2::Ok(U_val(0)));
  int calls[4] = {0, 0, 0, 0};
  Promise link = s;
  for (int i = 0; i < 4; ++i) {
    link = link->then([&calls, i](U_val v) {
      ++calls[i];
      return Result2::Ok(U_val(v.u_.i + 1));
    });
  }
  std::weak_ptr<U_promise> source = s;
  s.reset();
  CHECK_FALSE(source.expired());
  CHECK_FALSE(link->poll(1));
  CHECK((calls[0] == 1 && calls[1] == 0));
  CHECK(source.expired());
  CHECK_FALSE(link->poll(2));
  CHECK((calls[1] == 1 && calls[2] == 1 && calls[3] == 0));
  CHECK(link->poll(1));
  CHECK(calls[3] == 1);
  CHECK(link->getResult() == Result2::Ok(U_val(4)));
}

TEST_CASE("A slow continuation is named in the log", "[task]") {
  LogCapture log;
  Promise s = U::makePromise();
  s->complete(Result2::Ok(U_val()));
  Promise t = s->then([] {
    double until = U::nowSeconds() + 0.15;
    while (U::nowSeconds() < until) {}
    return Result2::Ok(U_val(1));
  });
  CHECK(t->poll(1));
  CHECK(log.count("step took >100ms (") == 1);
  CHECK(log.count("ms), set a breakpoint here") == 1);
}

TEST_CASE("waitForAny answers the first complete input and lets go of the others", "[task]") {
  for (bool err : {false, true}) {
    Promise a = U::makePromise();
    Promise b = U::makePromise();
    Promise any = U_promise::waitForAny({a, b});
    CHECK_FALSE(any->poll(1000));
    if (err) {
      b->complete(Result2::Err(U_val(666)));
    } else {
      a->complete(Result2::Ok(U_val(1)));
    }
    CHECK(any->poll(1000));
    CHECK(any->getResult() == (err ? Result2::Err(U_val(666)) : Result2::Ok(U_val(1))));
    CHECK(a.use_count() == 1);
    CHECK(b.use_count() == 1);
  }
}

TEST_CASE("waitForAny steps pending inputs from the first one", "[task]") {
  Promise a = U::makePromise();
  Promise b = U::makePromise();
  int aCalls = 0, bCalls = 0;
  a->setStepFunction(counting(&aCalls, false));
  U_promise* rawB = b.get();
  b->setStepFunction([&bCalls, rawB] {
    if (++bCalls == 2) rawB->complete(Result2::Ok(U_val(u"b")));
    return true;
  });
  Promise any = U_promise::waitForAny({a, b});
  CHECK(any->poll(1000));
  CHECK(any->getResult() == Result2::Ok(U_val(u"b")));
  CHECK(aCalls == 3);
  CHECK(bCalls == 2);
}

TEST_CASE("waitForAll collects values in list order, stepping a then-link", "[task]") {
  Promise f1 = U::makePromise();
  Promise f3 = U::makePromise();
  Promise f4 = U::makePromise();
  Promise link = f1->then([] { return Result2::Ok(U_val(22)); });
  Promise all = U_promise::waitForAll({f1, link, f3, f4});
  f1->complete(Result2::Ok(U_val(1)));
  f4->complete(Result2::Ok(U_val(4)));
  f3->complete(Result2::Ok(U_val(3)));
  CHECK(all->poll(1000));
  CHECK(all->getResult() == okOf(u"[1 22 3 4]"));
  // The combined promise and the finished link hold nothing any more.
  CHECK(f1.use_count() == 1);
  CHECK(link.use_count() == 1);
  CHECK(f3.use_count() == 1);
  CHECK(f4.use_count() == 1);
}

TEST_CASE("waitForAll ends at the first Err and releases every input", "[task]") {
  Promise f1 = U::makePromise();
  Promise f3 = U::makePromise();
  Promise f4 = U::makePromise();
  Promise link = f1->then([] { return Result2::Ok(U_val(22)); });
  std::weak_ptr<U_promise> w1 = f1, wLink = link, w3 = f3, w4 = f4;
  Promise all = U_promise::waitForAll({f1, link, f3, f4});
  f4->complete(Result2::Ok(U_val(4)));
  f1.reset();
  link.reset();
  f4.reset();
  CHECK_FALSE(all->poll(1000));
  CHECK(w1.use_count() == 2);
  CHECK(wLink.use_count() == 1);
  CHECK(w4.expired());
  f3->complete(Result2::Err(U_val(777)));
  f3.reset();
  CHECK(all->poll(1000));
  CHECK(all->getResult() == Result2::Err(U_val(777)));
  CHECK(w1.expired());
  CHECK(wLink.expired());
  CHECK(w3.expired());
}

TEST_CASE("Combinators over empty lists", "[task]") {
  Promise all = U_promise::waitForAll({});
  CHECK(all->poll(1));
  CHECK(all->getResult() == okOf(u"[]"));
  Promise any = U_promise::waitForAny({});
  CHECK_FALSE(any->stepOnce());
  CHECK_FALSE(any->poll(1000));
}

TEST_CASE("A pending combined promise keeps itself alive", "[task]") {
  Promise input = U::makePromise();
  std::weak_ptr<U_promise> combined = U_promise::waitForAll({input});
  REQUIRE_FALSE(combined.expired());
  input->complete(Result2::Ok(U_val(5)));
  Promise held = combined.lock();
  CHECK(held->poll(1));
  CHECK(held->getResult() == okOf(u"[5]"));
  held.reset();
  CHECK(combined.expired());
}

TEST_CASE("Destroying or cancelling a task ends its promise as cancelled", "[task]") {
  auto cancelled = Result2::Err(U::newCancelledError());
  CHECK(shown(U::newCancelledError()) == "{[error cancelled]}");

  auto task = U_task::makeShared();
  CHECK(task->state_.isUndefined());
  Promise promise = task->promise_;
  int calls = 0;
  Promise link = promise->then([&calls](U_val) {
    ++calls;
    return Result2::Ok(U_val(1));
  });
  task.reset();
  CHECK(promise->isComplete());
  CHECK(promise->getResult() == cancelled);
  CHECK(link->poll(10));
  CHECK(calls == 0);
  CHECK(link->getResult() == cancelled);

  auto other = U_task::makeShared();
  int steps = 0;
  other->setStepFunction(counting(&steps, true));
  other->cancel();
  CHECK(other->getResult() == cancelled);
  CHECK_FALSE(other->promise_->hasStepFunction());
  CHECK(other->promise_->poll(10));
  CHECK(steps == 0);
}

TEST_CASE("A finished task keeps its result when destroyed or cancelled", "[task]") {
  auto task = U_task::makeShared();
  Promise promise = task->promise_;
  promise->complete(Result2::Ok(U_val(8)));
  task->cancel();
  CHECK(promise->getResult() == Result2::Ok(U_val(8)));
  task.reset();
  CHECK(promise->getResult() == Result2::Ok(U_val(8)));
}

TEST_CASE("A task's step function that holds the task is released on completion", "[task]") {
  std::weak_ptr<U_task> watch;
  {
    auto task = U_task::makeShared();
    watch = task;
    task->setStepFunction([task] {
      task->state_ = U::read(u"{[progress 1]}");
      task->promise_->complete(Result2::Ok(U_val(u"done")));
      return true;
    });
  }
  REQUIRE_FALSE(watch.expired());
  CHECK(U::waitForTask(watch.lock(), 5.0) == Result2::Ok(U_val(u"done")));
  CHECK(watch.expired());
}

TEST_CASE("waitForTask gives up at its deadline with Err(timeout)", "[task]") {
  auto task = U_task::makeShared();
  int steps = 0;
  task->setStepFunction(counting(&steps, false));
  int sleeps = 0;
  Result2 r = U::waitForTask(task, 0.05, [&sleeps](int ms) {
    CHECK(ms == 10);
    ++sleeps;
    double until = U::nowSeconds() + 0.005;
    while (U::nowSeconds() < until) {}
  });
  CHECK(r == Result2::Err(sym(u"timeout")));
  CHECK(task->promise_->isComplete());
  CHECK_FALSE(task->promise_->hasStepFunction());
  CHECK(steps >= 1);
  CHECK(sleeps >= 1);
}

TEST_CASE("waitForTask answers at once for a task that finishes within its steps", "[task]") {
  auto task = U_task::makeShared();
  int steps = 0;
  U_promise* raw = task->promise_.get();
  task->setStepFunction([&steps, raw] {
    if (++steps == 1500) raw->complete(Result2::Ok(U_val(steps)));
    return true;
  });
  int sleeps = 0;
  CHECK(U::waitForTask(task, 30.0, [&sleeps](int) { ++sleeps; }) == Result2::Ok(U_val(1500)));
  CHECK(sleeps == 1);  // one pass of 1000 steps, one pause, then the rest
}
