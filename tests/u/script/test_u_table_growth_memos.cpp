// A table of rows growing in the bucket phase moves its own slots only: the
// evaluator's memories of the global environment's slots (heads, variables)
// stay in force, and are dropped when the global environment itself grows.
#include <catch.hpp>

#include <string>

#include "evaluator_test_support.h"

namespace {

void run(U_evaluator& ev, const char16_t* text) {
  EvalOutcome out = evalOn(ev, text);
  INFO(u8(text));
  REQUIRE(out.error.empty());
}

}  // namespace

TEST_CASE("Rows added to a table leave the memories of the global environment in force", "[u_evaluator]") {
  U_evaluator ev;
  run(ev, u"[progn [setq growTable [map]] [setq growHead +] [setq growSum 0]]");
  // Read once, so that the heads and variables are remembered.
  run(ev, u"[doTimes [i 3] [setq growSum [growHead growSum i]]]");
  struct Case {
    const char16_t* text;  // run with the epochs read before it
    bool globalsGrow;      // the global environment gets new keys
    const char* sum;       // growSum after it
  };
  // clang-format off
  const Case cases[] = {
      // The table's nodes and buckets grow; no global is added.
      {u"[doTimes [i 500] [setf [valueAt growTable i] [map [array 'id i]]] [setq growSum [growHead growSum 1]]]",
       false, "503"},
      {u"[progn [setq growHead -] [doTimes [i 300] [setf [valueAt growTable [+ i 500]] i] [setq growSum [growHead growSum 1]]]]",
       false, "203"},
      // New globals: the global environment's slots move.
      {u"[progn [doTimes [i 400] [setf [valueAt growTable [+ i 800]] i]] "
       u"[setq growG1 1] [setq growG2 2] [setq growG3 3] [setq growG4 4] [setq growG5 5] [setq growG6 6] "
       u"[setq growG7 7] [setq growG8 8] [setq growG9 9] [setq growG10 10] [setq growG11 11] [setq growG12 12] "
       u"[setq growHead +] [setq growSum [growHead growSum growG12]]]",
       true, "215"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    const uint32_t layout = U_map::bucketLayoutEpoch;
    const uint32_t remembered = U_map::rememberedLayoutEpoch;
    run(ev, c.text);
    CHECK(U_map::bucketLayoutEpoch != layout);
    if (!c.globalsGrow) CHECK(U_map::rememberedLayoutEpoch == remembered);
    CHECK(evalOn(ev, u"growSum").value == c.sum);
  }
  CHECK(evalOn(ev, u"[length growTable]").value == "1200");
  CHECK(evalOn(ev, u"[valueAt [valueAt growTable 499] 'id]").value == "499");
}
