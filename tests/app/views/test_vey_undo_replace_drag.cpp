// The undo-and-replace protocol of row drags on a real script session: each
// drag leaves one undo step, whatever the number of moves and of steps a
// move pushes; a change from outside or a failed change ends it.
#include <catch.hpp>

#include "../session/real_show_fixture.h"
#include "app/views/vey_undo_replace_drag.h"
#include "u/value/u_symbols.h"

namespace {

struct DragFixture : RealShow {
  Vey_undoReplaceDrag drag;
  DragFixture() {
    add(Vey_tables::KindScript, u"[{[actionTime 1000]} {[actionTime 2000]}]");
    select(Vey_tables::KindScript, {0});
  }
  int shift(int64_t delta) { return session(1)->viewEdits().offsetSelectedTimes(delta, S::actionTime.get(), false); }
};

}  // namespace

TEST_CASE("undo-and-replace drags: one step per drag", "[views][drag]") {
  DragFixture f;
  const int steps = f.undoSteps();
  f.drag.begin(f.session(1)->table());
  for (int64_t delta : {0, 100, 250, 500}) REQUIRE(f.drag.step([&] { return f.shift(delta); }) == Ok);
  CHECK(f.column(1, "actionTime") == "1500 2000");
  CHECK(f.undoSteps() == steps + 1);
  CHECK(f.drag.depth() == f.undoSteps());
  // A move whose change pushes two steps still leaves one.
  REQUIRE(f.drag.step([&] { return f.shift(300) == Ok && f.shift(100) == Ok ? Ok : 1; }) == Ok);
  CHECK(f.column(1, "actionTime") == "1400 2000");
  CHECK(f.undoSteps() == steps + 1);
  f.drag.end();
  REQUIRE(f.undo() == Ok);
  CHECK(f.column(1, "actionTime") == "1000 2000");
}

TEST_CASE("undo-and-replace drags: what ends a drag", "[views][drag]") {
  DragFixture f;
  const int steps = f.undoSteps();
  SECTION("no table") {
    f.drag.begin(nullptr);
    CHECK(f.drag.step([&] { return f.shift(100); }) == 1);
  }
  SECTION("a first change that fails changes nothing") {
    f.drag.begin(f.session(1)->table());
    CHECK(f.drag.step([] { return 1; }) == 1);
    CHECK_FALSE(f.drag.applied());
    CHECK(f.undoSteps() == steps);
  }
  SECTION("a change from outside in between: the last applied state stays") {
    f.drag.begin(f.session(1)->table());
    REQUIRE(f.drag.step([&] { return f.shift(100); }) == Ok);
    REQUIRE(f.undo() == Ok);  // someone else's undo
    REQUIRE(f.shift(50) == Ok);
    CHECK(f.drag.step([&] { return f.shift(700); }) == 1);
    CHECK(f.column(1, "actionTime") == "1050 2000");
  }
}
