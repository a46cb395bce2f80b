// Values that share their parts: an array of sixty levels, each holding the
// level below twice, unfolds to 2^60 leaves. Comparisons, orders and sorts
// of two such values answer from the parts, and a walk that no memory can
// shorten ends when the user interrupts it. Each run has a watchdog that
// interrupts it after a generous while, so a fault shows as a wrong answer
// ("interrupted") rather than a test that never ends.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "evaluator_test_support.h"
#include "u/base/u_interrupt.h"
#include "u/value/u_storage_limit.h"

namespace {

// Requests an interrupt after the delay unless it ends first.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::milliseconds delay)
      : thread_([this, delay] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, delay, [this] { return ended_; })) {
            fired_ = true;
            U::requestInterrupt();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    done_.notify_all();
    thread_.join();
    U::takeInterruptRequest();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool ended_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// a and b: equal, built apart; c: like b with a 2 at the bottom.
const char16_t* kSharedLevels =
    u"[progn [setq a [array 1]] [setq b [array 1]] [setq c [array 2]] "
    u"[doTimes [i 60] [setq a [array a a]] [setq b [array b b]] [setq c [array c c]]] "
    u"[setq m [map [array 'x a]]] [setq n [map [array 'x b]]] 0]";

}  // namespace

TEST_CASE("Orders and comparisons of values sharing their parts answer from the parts", "[u_evaluator]") {
  U::takeInterruptRequest();
  U_evaluator ev;
  REQUIRE(evalOn(ev, kSharedLevels).error == "");
  struct Case {
    const char16_t* text;
    const char* value;
  };
  const Case cases[] = {
      {u"[compare a b]", "0"},
      {u"[compare b a]", "0"},
      {u"[compare a c]", "-1"},
      {u"[compare c a]", "1"},
      {u"[< a b]", "false"},
      {u"[<= a b]", "true"},
      {u"[< a c]", "true"},
      {u"[> c b]", "true"},
      {u"[>= a b]", "true"},
      {u"[!= a b]", "true"},
      {u"[!= a a]", "false"},
      {u"[compare [array a c] [array b c]]", "0"},
      {u"[compare [array a a] [array b c]]", "-1"},
      {u"[length [sort [array c a b a c b]]]", "6"},
      {u"[= [valueAt [sort [array c a]] 0] a]", "true"},
      {u"[= [valueAt [sort [array c b a] compare] 2] c]", "true"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    Watchdog watchdog(std::chrono::seconds(2));
    EvalOutcome o = evalOn(ev, c.text);
    CHECK(o.error == "");
    CHECK(o.value == c.value);
    CHECK_FALSE(watchdog.fired());
  }
}

TEST_CASE("Deep equality of values sharing their parts answers from the parts", "[u_evaluator]") {
  U::takeInterruptRequest();
  U_evaluator ev;
  REQUIRE(evalOn(ev, kSharedLevels).error == "");
  U_val a, b, c, m, n;
  ev.lookup(&a, U::internSymbol(u"a"));
  ev.lookup(&b, U::internSymbol(u"b"));
  ev.lookup(&c, U::internSymbol(u"c"));
  ev.lookup(&m, U::internSymbol(u"m"));
  ev.lookup(&n, U::internSymbol(u"n"));
  REQUIRE(a.isArray());
  REQUIRE(m.isMap());
  // Maps are compared by their contents here, and so walk the arrays they
  // hold.
  CHECK(U_val::equalDeep(m, n));
  CHECK(U_map::equal(m.u_.map, n.u_.map));
  CHECK(m == n);
  CHECK(U_val::equalDeep(a, b));
  CHECK_FALSE(U_val::equalDeep(a, c));
  CHECK(U_val::compareWithFlags(a, b, 3) == 0);
  CHECK(a == b);
}

// Without memory to remember pairs by, a walk over 2^40 leaves runs far
// longer than any test: the interrupt ends it inside the one built-in call,
// and the evaluator goes on with the next command.
TEST_CASE("A long walk inside one built-in ends at the user's interrupt", "[u_evaluator]") {
  U::takeInterruptRequest();
  U_evaluator ev;
  REQUIRE(evalOn(ev,
                 u"[progn [setq a [array 1]] [setq b [array 1]] "
                 u"[doTimes [i 40] [setq a [array a a]] [setq b [array b b]]] 0]")
              .error == "");
  size_t limit = U::setComparisonMemoLimit(0);
  const char16_t* walks[] = {u"[compare a b]", u"[<= a b]", u"[sort [array a b]]", u"[progn [compare a b] 5]"};
  for (const char16_t* text : walks) {
    INFO(u8(text));
    Watchdog watchdog(std::chrono::milliseconds(100));
    EvalOutcome o = evalOn(ev, text);
    CHECK(watchdog.fired());
    CHECK(o.error == "interrupted");
    CHECK(o.value == "undefined");
  }
  // The platform's look at its input is what finds the key a user presses
  // while no message is pumped.
  static std::atomic<int> polls{0};
  polls = 0;
  U::setInterruptPoll([] {
    if (++polls == 3) U::requestInterrupt();
  });
  {
    Watchdog watchdog(std::chrono::seconds(20));
    EvalOutcome o = evalOn(ev, u"[compare a b]");
    CHECK(o.error == "interrupted");
    CHECK(polls >= 3);
    CHECK_FALSE(watchdog.fired());
  }
  U::setInterruptPoll(nullptr);
  U::setComparisonMemoLimit(limit);
  CHECK(evalOn(ev, u"[+ 2 2]").value == "4");
  Watchdog watchdog(std::chrono::seconds(2));
  CHECK(evalOn(ev, u"[compare a b]").value == "0");
  CHECK_FALSE(watchdog.fired());
}

// Expansion copies the forms it walks: one whose parts are shared many times
// over is refused past a size budget instead of copied into a tree until
// memory is gone, and a shared form of reasonable size still expands, to an
// equal form.
TEST_CASE("Expansion of forms sharing their parts is refused past its budget", "[u_evaluator]") {
  U::takeInterruptRequest();
  U_evaluator ev;
  REQUIRE(evalOn(ev, kSharedLevels).error == "");
  REQUIRE(evalOn(ev, u"[progn [setq s [array 1]] [doTimes [i 10] [setq s [array s s]]] 0]").error == "");
  // 2^60 additions: the expansion that comes before the evaluation refuses
  // it before anything is held per addition.
  REQUIRE(evalOn(ev, u"[progn [setq p 1] [doTimes [i 60] [setq p [array '+ p p]]] 0]").error == "");
  const char16_t* refused[] = {u"[macroExpand a]", u"[macroExpand1 a]", u"[eval a]", u"[eval p]"};
  for (const char16_t* text : refused) {
    INFO(u8(text));
    Watchdog watchdog(std::chrono::seconds(20));
    EvalOutcome o = evalOn(ev, text);
    CHECK(o.error == "Expansion too large.");
    CHECK_FALSE(watchdog.fired());
  }
  CHECK(evalOn(ev, u"[+ 2 2]").value == "4");
  CHECK(evalOn(ev, u"[compare [macroExpand s] s]").value == "0");
  CHECK(evalOn(ev, u"[compare [macroExpand1 s] s]").value == "0");
  // Sixteen levels: past the point where a pass watches for parts met again,
  // and well within what it copies again.
  REQUIRE(evalOn(ev, u"[progn [setq t [array 1]] [doTimes [i 16] [setq t [array t t]]] 0]").error == "");
  CHECK(evalOn(ev, u"[compare [macroExpand t] t]").value == "0");
  // A form of 3,000,000 elements, no part shared, expands and evaluates.
  REQUIRE(evalOn(ev, u"[progn [setq e 1] [doTimes [i 1000000] [setq e [array '+ e 1]]] 0]").error == "");
  CHECK(evalOn(ev, u"[eval e]").value == "1000001");
  evalOn(ev, u"[setq e 0]");
  // Each pass has the whole budget: a loop of many small expansions is
  // never refused.
  CHECK(evalOn(ev, u"[progn [doTimes [i 1000] [macroExpand s]] 7]").value == "7");
}
