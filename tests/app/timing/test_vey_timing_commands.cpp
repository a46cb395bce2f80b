// offsetTimes on a real show: signed times of the show's format, integers
// in ms and absolute starts, and the values that move nothing.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/show/vey_design_window.h"
#include "app/timing/vey_timing_commands.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"

using namespace editTest;
using Vey_tables::KindScript;

TEST_CASE("Timing commands: offsetTimes moves the selected events", "[app][timing]") {
  appWindowsTest::AppFixture f(true);
  RecordingHost host(f.app);
  U_val none = args(u"[250]");
  // Without a show there is nothing to offset.
  CHECK(isError(Vey_timingCommands::offsetTimes(&host, none.getArrayZ())));
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f.app);
  K_rowStoreApi* store = storeOf(f.app, KindScript);
  // The row pointers are taken once and read after each step, so the test relies on offsetTimes
  // changing the rows in place.
  U_map* event = store->rows()->mapAtIndexZ(2);  // at 2000
  U_map* other = store->rows()->mapAtIndexZ(3);  // at 2500
  auto timeOf = [](U_map* row) { return row->valAtKey(S::actionTime.get()).getIntZ(); };

  // Nothing selected: an absolute start has no earliest event.
  U_val absolute = args(u"[5000 :absolute]");
  CHECK(isError(Vey_timingCommands::offsetTimes(&host, absolute.getArrayZ())));
  REQUIRE(store->selectRow(event) == Ok);
  REQUIRE(store->selectRow(other) == Ok);
  struct Step {
    const char16_t* rest;
    bool ok;
    int32_t earliest;
  };
  // A text is in seconds and an integer in ms: 2000 - 1500 = 500, then 500 + 250 = 750, then 750 -
  // 250 = 500, the leading blank being accepted. With :absolute the earliest event lands on 5000
  // itself. The refused values, among them a negative start, a lone sign and a double, leave the
  // 5000 of the step before.
  for (const Step& s :
       {Step{u"[\"-1.5\"]", true, 500}, Step{u"[250]", true, 750}, Step{u"[\" -0.25\"]", true, 500},
        Step{u"[5000 :absolute]", true, 5000}, Step{u"[-1 :absolute]", false, 5000}, Step{u"[\"abc\"]", false, 5000},
        Step{u"[\"-\"]", false, 5000}, Step{u"[]", false, 5000}, Step{u"[1.5]", false, 5000}}) {
    INFO(u8(s.rest));
    U_val a = args(s.rest);
    CHECK(isOk(Vey_timingCommands::offsetTimes(&host, a.getArrayZ())) == s.ok);
    CHECK(timeOf(event) == s.earliest);
    // The second event keeps its distance of 500 ms, so the selection moves as a block even for an
    // absolute start.
    CHECK(timeOf(other) == s.earliest + 500);
  }
}

TEST_CASE("Timing commands: signed time values", "[app][timing]") {
  appWindowsTest::AppFixture f(true);
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  Vey_show* show = f.app->activeShow();
  int32_t ms = 0;
  // A double is in seconds and is rounded to whole ms, so 1.2345 gives 1235.
  CHECK(Vey_timingCommands::readSignedTimeValueMs(show, U_val(1.2345), &ms) == Ok);
  CHECK(ms == 1235);
  CHECK(Vey_timingCommands::readSignedTimeValueMs(show, U_val(u"  -2"), &ms) == Ok);
  CHECK(ms == -2000);
  // An integer isn't taken here, although offsetTimes accepts one as ms.
  CHECK(Vey_timingCommands::readSignedTimeValueMs(show, U_val(7), &ms) == 1);
  // A text can't be read without the show, whose time format it follows.
  CHECK(Vey_timingCommands::readSignedTimeValueMs(nullptr, U_val(u"2"), &ms) == 1);
}

namespace {

// A timeline that records what it is asked.
struct ZoomTimeline : Vey_timelineApi {
  // Only the two zoom calls add to this; the other methods give neutral answers and leave no
  // trace.
  std::vector<std::string> asked;
  int currentTimeMs() override { return 0; }
  void requestRedraw() override {}
  void reapplyVisibleRangeAllowingOverscroll() override {}
  int setVisibleRange(int32_t, int32_t, bool) override { return 0; }
  void hover(Vey_hoverResult*) override {}
  int interactionMode() override { return 0; }
  U_val lastTriggeredEventSids(int32_t) override { return U_val(); }
  U_val eventSidsAtTime(int32_t) override { return U_val(); }
  void zoomBySteps(int steps) override { asked.push_back("steps " + std::to_string(steps)); }
  int setVisibleSpanMs(int32_t span) override {
    asked.push_back("span " + std::to_string(span));
    return 0;
  }
};

}  // namespace

TEST_CASE("Timing commands: adjustTimeline zooms by steps or to a span", "[app][timing]") {
  struct Case {
    const char16_t* rest;
    const char* asked;  // null: error
  };
  // Steps are negative for zooming in and positive for zooming out. The spans are in ms, so
  // 86400000 is 24 hours and 30000 is 30 seconds. Where two keywords come together one request
  // goes out, in both cases here that of the second. A plain zoomIn without its colon is no
  // keyword and is refused.
  for (const Case& c : {Case{u"[:zoomIn]", "steps -6"}, Case{u"[:zoomOut]", "steps 6"}, Case{u"[:zoomInMax]", "span 1"},
                        Case{u"[:zoomOutMax]", "span 86400000"}, Case{u"[:zoomNormal]", "span 30000"},
                        Case{u"[:zoomNormal :zoomOut]", "steps 6"}, Case{u"[:zoomOutMax :zoomInMax]", "span 1"},
                        Case{u"[]", nullptr}, Case{u"[zoomIn 3]", nullptr}}) {
    INFO(u8(c.rest));
    ZoomTimeline timeline;
    U_val a = args(c.rest);
    U_val answer = Vey_timingCommands::adjustTimelineOf(&timeline, a.getArrayZ());
    if (!c.asked) {
      CHECK(isError(answer));
      // A refusal must not have touched the timeline.
      CHECK(timeline.asked.empty());
      continue;
    }
    CHECK(isOk(answer));
    // Comparing the whole list also rules out a second request.
    CHECK(timeline.asked == std::vector<std::string>(1, c.asked));
  }
  U_val zoom = args(u"[:zoomIn]");
  // A null timeline and, in the next check, a null host are answered with an error.
  CHECK(isError(Vey_timingCommands::adjustTimelineOf(nullptr, zoom.getArrayZ())));
  CHECK(isError(Vey_timingCommands::adjustTimeline(nullptr, zoom.getArrayZ())));
}
