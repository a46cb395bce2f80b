// The timeline's duplicate for a copy drag, on a show of real edit
// sessions: the copies keep the rows of their sources, the duplicate is one
// undo step, and with nothing selected nothing changes.
#include <catch.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/show/vey_represented_views.h"
#include "app/timeline/vey_timeline.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindScript;

namespace {

struct EventRecord {
  int sid;
  int32_t time;
  std::string part;
  U_symbol* group;
  bool selected;
};

std::vector<EventRecord> eventsOf(Vey_show* show) {
  std::vector<EventRecord> out;
  const std::vector<Vey_representedEvent*>* events = nullptr;
  Vey_show::EventsView view(show, &events, nullptr);
  REQUIRE(view.status() == Ok);
  REQUIRE(events);
  for (const Vey_representedEvent* e : *events)
    out.push_back({e->sid, e->actionTime, e->partNumber ? nameOf(e->partNumber) : "", e->group, e->selected});
  return out;
}

struct DuplicateFixture : RealShow {
  Vey_timeline timeline{&app, show.get(), app.designWindow()};
  DuplicateFixture() {
    // Three events at 1000 (two of part a), a group of two and one more
    // event: the rows 0, 2730, 5460 at 1000, 8190 for the group, 10920.
    add(KindScript,
        u"[{[actionTime 1000] [partNumber a]} {[actionTime 1000] [partNumber a]} {[actionTime 1000] [partNumber b]}"
        u" {[actionTime 2000] [partNumber a] [group [g]]} {[actionTime 2500] [partNumber b] [group [g]]}"
        u" {[actionTime 3000] [partNumber a]}]");
  }
  int rowOf(int sid) {
    auto it = timeline.rowOfSid().find(sid);
    return it == timeline.rowOfSid().end() ? -1 : it->second;
  }
};

}  // namespace

TEST_CASE("timeline: duplicated events keep the rows of their sources", "[timeline]") {
  DuplicateFixture f;
  REQUIRE(f.timeline.ensureRows() == Ok);
  const std::vector<EventRecord> before = eventsOf(f.show.get());
  REQUIRE(before.size() == 6);
  std::map<int, int> sourceRow;
  for (const EventRecord& e : before) sourceRow[e.sid] = f.rowOf(e.sid);
  // Every event but the last one (3000) is selected.
  for (const EventRecord& e : before)
    if (e.time != 3000) f.store(KindScript)->setSidSelected(e.sid, true);
  const int steps = f.undoSteps();

  REQUIRE(f.timeline.duplicateSelectedEventsKeepingRows() == Ok);
  CHECK(f.undoSteps() == steps + 1);
  const std::vector<EventRecord> after = eventsOf(f.show.get());
  REQUIRE(after.size() == 11);

  // The copies are the selected events now, and only they.
  std::vector<EventRecord> copies;
  for (const EventRecord& e : after) {
    const bool isSource = sourceRow.count(e.sid) == 1;
    INFO("sid " << e.sid);
    CHECK(e.selected != isSource);
    if (isSource) CHECK(f.rowOf(e.sid) == sourceRow[e.sid]);
    else copies.push_back(e);
  }
  REQUIRE(copies.size() == 5);
  // Each copy has the row of a source of its time, part and group; the two
  // sources of part a at 1000 serve one copy each.
  struct Expected {
    int32_t time;
    std::string part;
    std::multiset<int> rows;
  };
  const Expected expected[] = {{1000, "a", {0, 2730}}, {1000, "b", {5460}}, {2000, "a", {8190}}, {2500, "b", {8190}}};
  for (const Expected& x : expected) {
    INFO("time " << x.time << " part " << x.part);
    std::multiset<int> rows;
    for (const EventRecord& c : copies)
      if (c.time == x.time && c.part == x.part) rows.insert(f.rowOf(c.sid));
    CHECK(rows == x.rows);
  }
  // The group's copies form a group of their own, drawn as one bar.
  U_symbol* copyGroup = nullptr;
  for (const EventRecord& c : copies)
    if (c.time >= 2000) {
      REQUIRE(c.group);
      CHECK(nameOf(c.group) != "g");
      if (copyGroup) CHECK(c.group == copyGroup);
      copyGroup = c.group;
    }
  Vey_linkKey bar;
  bar.group = copyGroup;
  CHECK(f.timeline.spanOfKey().count(bar) == 1);

  // One undo takes every copy away.
  REQUIRE(f.undo() == Ok);
  CHECK(eventsOf(f.show.get()).size() == 6);
}

TEST_CASE("timeline: duplicating with no event selected changes nothing", "[timeline]") {
  DuplicateFixture f;
  REQUIRE(f.timeline.ensureRows() == Ok);
  const int steps = f.undoSteps();
  CHECK(f.timeline.duplicateSelectedEventsKeepingRows() == 1);
  CHECK(f.undoSteps() == steps);
  CHECK(eventsOf(f.show.get()).size() == 6);
  // The rows still follow the events: a new event is laid out.
  f.add(KindScript, u"[{[actionTime 4000] [partNumber a]}]");
  REQUIRE(f.timeline.ensureRows() == Ok);
  CHECK(f.timeline.rowOfSid().size() == 7);
}
