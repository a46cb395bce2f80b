// Represented rows: the records a show prepares from its tables (events,
// positions, models, songs, camera key frames), their order, chains and
// defaults, and the cache rule (rebuild on re-assembly or a dependency,
// refresh on a selection change, nothing when no count moved).
#include <catch.hpp>

#include <vector>

#include "k/k_test_support.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/value/u_symbols.h"

namespace {

// Prints the times for INFO, so that a failed comparison shows which rows were kept.
std::string testing_join(const std::vector<int32_t>& v) {
  std::string s;
  for (int32_t x : v) s += std::to_string(x) + " ";
  return s;
}

using Events = std::vector<Vey_representedEvent*>;

// Each call asks the show again and so runs the cache rule; some tests call it just for that
// effect. The result refers to the list the show handed out and is not copied here. The generation
// may be left null when it is of no interest.
const Events& events(ShowFixture& f, int* generation = nullptr) {
  const Events* out = nullptr;
  REQUIRE(f.show->representedEvents(&out, generation) == Ok);
  return *out;
}

// Returns the first event at that time, or nullptr, so a test that uses it needs distinct action
// times.
Vey_representedEvent* eventAt(ShowFixture& f, int32_t actionTime) {
  for (Vey_representedEvent* e : events(f))
    if (e->actionTime == actionTime) return e;
  return nullptr;
}

}  // namespace

TEST_CASE("represented events: fire times, delays and chains", "[represented]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(f.addRows(Vey_tables::KindParts,
                    u"[{[partNumber P1] [internalDelay 1000] [duration 3000] [partType "
                    u"shell] [size 75000] "
                    u"[height 120] [numDevices 1] [stdPrice 12.5] [vdl redPeony]}]") == Ok);
  // The rows are entered out of time order, with the last chain member first, so that the sorting
  // and the chain numbering are really put to work.
  REQUIRE(f.addRows(Vey_tables::KindScript,
                    u"[{[actionTime 6000] [partNumber P1] [chainRef 9] [duration 50]}"
                    u" {[actionTime 5000] [partNumber P1] [chainRef 9]}"
                    u" {[actionTime 5500] [partNumber P1] [chainRef 9] "
                    u"[externalDelay 300]}"
                    u" {[actionTime 3000] [partNumber P1] [externalDelay 200]}"
                    u" {[actionTime 1000] [partNumber P1] [externalDelay 200]}"
                    u" {[actionTime 2000] [duration 700]}]") == Ok);
  const Events& all = events(f);
  REQUIRE(all.size() == 6);
  // Ordered by action time.
  std::vector<int32_t> times;
  for (Vey_representedEvent* e : all) times.push_back(e->actionTime);
  CHECK((times == std::vector<int32_t>{1000, 2000, 3000, 5000, 5500, 6000}));

  // Fire time is action time less the delay. With the part's internal delay of 1000, the chain's
  // actions at 5000, 5500 and 6000 fire at 4000, 4500 and 5000.
  struct Chained {
    int32_t time;
    uint32_t fire;
    int index;
  };
  // A chained event's own external delay is not added.
  for (Chained c : {Chained{5000, 4000, 0}, Chained{5500, 4500, 1}, Chained{6000, 5000, 2}}) {
    Vey_representedEvent* e = eventAt(f, c.time);
    REQUIRE(e);
    CHECK(e->fireTime == c.fire);
    CHECK(e->delay == 1000);
    // Each member carries the fire time of the chain's first event, 4000, whatever its own is.
    CHECK(e->chainFireTime == 4000);
    // The index follows action time and not the order of entry: the row at 6000 was added first
    // and still gets index 2.
    CHECK(e->chainIndex == c.index);
    CHECK(e->chainRef == 9);
    // A chain member keeps its own duration (none: -1; 50 for the last).
    CHECK(e->duration == (c.time == 6000 ? 50 : -1));
  }
  Vey_representedEvent* single = eventAt(f, 3000);
  // Outside a chain the two delays add up: 200 external + 1000 internal = 1200, so the action at
  // 3000 fires at 1800.
  CHECK(single->delay == 1200);
  CHECK(single->fireTime == 1800);
  // Here -1 means that the event belongs to no chain; the index uses the same mark.
  CHECK(single->chainFireTime == -1);
  CHECK(single->chainIndex == -1);
  // This row has no duration of its own, so the part's 3000 applies, unlike for the chain members
  // above.
  CHECK(single->duration == 3000);
  // The part's size is scaled by a millionth: 75000 becomes 0.075.
  CHECK(single->caliber == Approx(0.075));
  CHECK(single->height == 120);
  CHECK(single->numDevices == 1);
  CHECK(single->price == 12.5);
  CHECK(nameOf(single->effectDescription) == "redPeony");
  CHECK(nameOf(single->partNumber) == "P1");
  // The sum would be 1000 - 1200 = -200. Fire time is unsigned, so it is held at 0; wrapped around
  // it would become a huge time near the mark for no fire time.
  CHECK(eventAt(f, 1000)->fireTime == 0);

  Vey_representedEvent* partless = eventAt(f, 2000);
  // Without a part there is nothing to fire, and the unsigned field holds -1 converted, its
  // largest value. Code that reads fire times has to test for it before doing sums.
  CHECK(partless->fireTime == uint32_t(-1));
  CHECK(partless->delay == -1);
  CHECK(partless->caliber == -1);
  CHECK(partless->height == -1);
  CHECK(partless->numDevices == -1);
  // Price is the exception among the unset numbers: it is 0, not -1. The duration below comes from
  // the row itself, so it is there without a part.
  CHECK(partless->price == 0);
  CHECK(partless->duration == 700);
  CHECK(partless->partNumber == nullptr);
  CHECK(partless->positionSid == -1);

  Vey_representedEvent* bySid = nullptr;
  int generation = 0;
  REQUIRE(f.show->representedEventBySid(single->sid, &bySid, &generation) == Ok);
  CHECK(bySid == single);
  // A sid that no event has is reported by the return value 1 in place of Ok.
  CHECK(f.show->representedEventBySid(99999, &bySid, &generation) == 1);
}

TEST_CASE("represented events: price per device follows the per-user setting", "[represented]") {
  // Each pass builds a new show, so no event made under the other setting can be left over.
  for (bool perShell : {false, true}) {
    ShowFixture f{ShowFixture::RealSessions{}};
    f.app.perUserSettings["interpretChainPricesAsPerShell"] = U_val(perShell);
    f.addRows(Vey_tables::KindParts, u"[{[partNumber C4] [numDevices 4] [stdPrice 20] [partType cake]}]");
    f.addRows(Vey_tables::KindScript, u"[{[actionTime 100] [partNumber C4]}]");
    // With the setting off, the price is shared among the devices, 20 / 4 = 5; with it on, the 20
    // stands as it is.
    CHECK(events(f).at(0)->price == (perShell ? 20 : 5));
  }
}

TEST_CASE("represented events: hidden rows, positions and the sid order", "[represented]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.addRows(Vey_tables::KindPositions, u"[{[position A] [coordinates [10 0 20]] [size 2]}]");
  // Each row tries one rule by itself, and the distinct times tell which rows were kept. Flag
  // value 2 hides a row, while 1 does not.
  f.addRows(Vey_tables::KindScript,
            u"[{[actionTime 100] [position A]} {[actionTime 200] [position "
            u"Nowhere]} {[actionTime 300] [position \"\"]}"
            u" {[actionTime 400] [addressFlags 2]} {[actionTime 500] "
            u"[addressFlags 1]} {[actionTime 600.5]}"
            u" {[actionTime 700] [pan 90] [tilt 30]}]");
  const Events& all = events(f);
  std::vector<int32_t> times;
  for (Vey_representedEvent* e : all) times.push_back(e->actionTime);
  INFO(testing_join(times));
  // An unknown position, the hidden flag and a time that is not an integer
  // leave a row out; an empty position sits at the origin.
  CHECK((times == std::vector<int32_t>{100, 300, 500, 700}));
  // Point and size are taken from the positions table, and a real sid shows that the position was
  // found.
  CHECK((all[0]->positionPoint == U_dvec3{10, 0, 20}));
  CHECK(all[0]->positionSize == 2);
  CHECK(all[0]->positionSid != -1);
  CHECK((all[1]->positionPoint == U_dvec3::zero()));
  CHECK(all[1]->positionSid == -1);
  // The row gives pan and tilt but no spin, which counts as 0. The comparison is by equivalence
  // because a quaternion and its negative describe the same rotation.
  U_fori expected;
  U_math::quaternionFromPanTiltSpinDegrees(expected, 90, 30, 0);
  CHECK(U_math::quaternionsEquivalent(all[3]->rotation, expected));
  // This event has no position, so nothing turns it further and its world rotation equals its own.
  CHECK(U_math::quaternionsEquivalent(all[3]->worldRotation(), expected));

  SECTION("sids past a million still order after the time") {
    ShowFixture g{ShowFixture::RealSessions{}};
    // Sids are dealt out from nextSid as rows are added, so it is set before each batch: the first
    // gets 1999999 and 2000000, the second 5 and 6.
    g.show->tables().dataMap()->setAtKey(S::nextSid.get(), U_val(1999999));
    g.addRows(Vey_tables::KindScript, u"[{[actionTime 1001]} {[actionTime 1000]}]");
    g.show->tables().dataMap()->setAtKey(S::nextSid.get(), U_val(5));
    g.addRows(Vey_tables::KindScript, u"[{[actionTime 1001]} {[actionTime 1000]}]");
    std::vector<std::pair<int32_t, int>> order;
    for (Vey_representedEvent* e : events(g)) order.emplace_back(e->actionTime, e->sid);
    // Time decides first and the sid breaks ties. A single key such as time * 1000000 + sid would
    // go wrong here: 1000 with sid 2000000 gives 1002000000, which is past the 1001000005 of time
    // 1001 with sid 5.
    CHECK((order == std::vector<std::pair<int32_t, int>>{{1000, 6}, {1000, 2000000}, {1001, 5}, {1001, 1999999}}));
    CHECK(Vey_represented::timeSidBefore(1000, 1000001, 1001, 5));
    CHECK_FALSE(Vey_represented::timeSidBefore(1001, 5, 1000, 1000001));
  }
}

// A show whose parts carry only descriptions (as a hand-made tables text
// does) draws no burst: the log says why, once for each such part however
// often the events are rebuilt, and never for a rack.
TEST_CASE("represented events: a part without an effect text is named once", "[represented]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  REQUIRE(f.addRows(Vey_tables::KindParts,
                    u"[{[partNumber undrawn75R] [description \"75mm red peony\"] [partType shell]}"
                    u" {[partNumber undrawn100G] [partType shell]}"
                    u" {[partNumber undrawnRack] [description \"rack of ten\"] [partType rack]}]") == Ok);
  // The capture has to exist before the first call of events, since the messages are written while
  // the events are built.
  LogCapture log;
  REQUIRE(f.addRows(Vey_tables::KindScript,
                    u"[{[actionTime 1000] [partNumber undrawn75R]} {[actionTime 2000] [partNumber undrawn75R]}"
                    u" {[actionTime 3000] [partNumber undrawn100G]} {[actionTime 4000] [partNumber undrawnRack]}]") ==
          Ok);
  REQUIRE(events(f).size() == 4);
  REQUIRE(f.addRows(Vey_tables::KindScript, u"[{[actionTime 5000] [partNumber undrawn75R]}]") == Ok);
  REQUIRE(events(f).size() == 5);
  // Counts how often the text occurs, moving on one character after each hit, because contains
  // could not tell one message from two.
  auto count = [&](const std::string& part) {
    size_t n = 0;
    for (size_t at = log.text().find(part); at != std::string::npos; at = log.text().find(part, at + 1)) ++n;
    return n;
  };
  // Two rows use this part at the first build and a third at the second, yet there is one message.
  CHECK(count("part undrawn75R draws no burst: it has no effect text (VDL), only the description") == 1);
  CHECK(log.contains("75mm red peony"));
  CHECK(count("part undrawn100G draws no burst: it has no effect text (VDL)") == 1);
  CHECK(count("undrawnRack") == 0);
  // The description goes into the log but does not stand in for the missing effect text.
  for (Vey_representedEvent* e : events(f)) CHECK(e->effectDescription == nullptr);
}

TEST_CASE("represented positions on models", "[represented]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.addRows(Vey_tables::KindModels,
            u"[{[modelRef 3] [modelName barge] [coordinates [100 0 0]] [angle "
            u"[90 0 0]]}]");
  // One position for each case: on a known model, on a model that does not exist, on model 0, and
  // with no modelRef at all.
  f.addRows(Vey_tables::KindPositions,
            u"[{[position OnBarge] [modelRef 3] [coordinates [0 0 10]]} "
            u"{[position Lost] [modelRef 7]}"
            u" {[position World] [modelRef 0] [coordinates [1 2 3]]} "
            u"{[position Plain]}]");
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  REQUIRE(f.show->representedPositions(&positions, nullptr) == Ok);
  std::vector<std::string> names;
  for (Vey_representedPosition* p : *positions) names.push_back(p->name.toStdString());
  // The list is sorted by name, which the indexes 0 and 2 below depend on. Lost is left out
  // because no model has ref 7, while 0 and a missing ref simply mean no model.
  CHECK((names == std::vector<std::string>{"OnBarge", "Plain", "World"}));
  Vey_representedPosition* onBarge = (*positions)[0];
  // (0, 0, 10) turned by heading 90 about y is (10, 0, 0), then moved.
  CHECK(onBarge->point.x == Approx(110));
  // Approx is relative by default and allows no slack around 0, so a margin is needed for the
  // small remainder that the turn leaves.
  CHECK(onBarge->point.z == Approx(0).margin(1e-5));
  // No size was given for this position, so this is the default.
  CHECK(onBarge->size == 3.0);
  CHECK(((*positions)[2]->point == U_dvec3{1, 2, 3}));
  Vey_representedModel* barge = f.show->representedModelByRef(3);
  REQUIRE(barge);
  CHECK(nameOf(barge->modelName) == "barge");
  CHECK(f.show->representedModelByRef(7) == nullptr);
  CHECK(f.show->lookUpRepresentedPosition(onBarge->sid) == onBarge);
}

TEST_CASE("represented rows: the cache rule", "[represented]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  f.addRows(Vey_tables::KindScript, u"[{[actionTime 100]} {[actionTime 200]}]");
  int g1 = 0, g2 = 0;
  events(f, &g1);
  // Read after the first build, so that the later checks count rebuilds from here and do not
  // depend on how many came before.
  const int rebuilds = f.show->representedRows().events.rebuilds;
  // Nothing moved: not rebuilt, same generation.
  events(f, &g2);
  CHECK(g2 == g1);
  CHECK(f.show->representedRows().events.rebuilds == rebuilds);
  // A data change rebuilds.
  f.addRows(Vey_tables::KindScript, u"[{[actionTime 50]}]");
  CHECK(events(f).size() == 3);
  CHECK(f.show->representedRows().events.rebuilds == rebuilds + 1);
  // A positions change rebuilds the events that depend on it.
  f.addRows(Vey_tables::KindPositions, u"[{[position Z]}]");
  // The rebuild happens on this request, not when the row is added. No event uses position Z; a
  // change to the table is enough.
  events(f);
  CHECK(f.show->representedRows().events.rebuilds == rebuilds + 2);

  SECTION("a selection refreshes the flags of the same records") {
    // The songs cache: the show marks it stale for no change, so only its
    // counts decide.
    f.addRows(Vey_tables::KindSongs,
              u"[{[songRef 1] [songName a] [startTime 1]} {[songRef 2] [songName b] [startTime 2]}]");
    f.show->tables().unselectAllSongs();
    const std::vector<Vey_representedSong*>* songs = nullptr;
    int before = 0, after = 0;
    REQUIRE(f.show->representedSongs(&songs, &before) == Ok);
    // Copies the pointers, so that they can be compared after the next request has gone through
    // the show's own list.
    std::vector<Vey_representedSong*> first = *songs;
    const int songRebuilds = f.show->representedRows().songs.rebuilds;
    CHECK_FALSE(first[1]->selected);
    // Selects through the store itself and not through a call on the show's tables.
    REQUIRE(f.store(Vey_tables::KindSongs)->setSidSelected(first[1]->sid, true) == Ok);
    REQUIRE(f.show->representedSongs(&songs, &after) == Ok);
    // The generation moves although nothing is rebuilt, so a reader that watches it learns of the
    // new selection. The records stay the same objects in the same order, and pointers to them
    // still hold.
    CHECK(after == before + 1);
    CHECK(*songs == first);
    CHECK(first[1]->selected);
    CHECK_FALSE(first[0]->selected);
    CHECK(f.show->representedRows().songs.rebuilds == songRebuilds);
  }
  SECTION("marking stale rebuilds on the next request") {
    // Clearing the selection changes no event data, yet it costs a full rebuild here, the third
    // after the baseline, where the songs were just refreshed.
    f.show->tables().unselectAllScriptRows();  // the show marks events stale on a script
                                               // change
    events(f);
    CHECK(f.show->representedRows().events.rebuilds == rebuilds + 3);
  }
}

TEST_CASE("represented songs and camera key frames", "[represented]") {
  ShowFixture f;
  f.addRows(Vey_tables::KindSongs,
            u"[{[songRef 2] [songName b] [startTime 5000] [cropStart 3000] "
            u"[cropEnd 1000] [volume 25]}"
            u" {[songRef 1] [songName a] [startTime 1000] [cropStart 1000] "
            u"[cropEnd 4000] [volume 5]"
            u" [outputChannel 1] [fadeInDuration 10] [fadeOutDuration 20]}]");
  const std::vector<Vey_representedSong*>* songs = nullptr;
  REQUIRE(f.show->representedSongs(&songs, nullptr) == Ok);
  REQUIRE(songs->size() == 2);
  // Song a comes first although it was entered second.
  Vey_representedSong* a = (*songs)[0];
  Vey_representedSong* b = (*songs)[1];
  CHECK(nameOf(a->songName) == "a");
  // The length is cropEnd - cropStart, 4000 - 1000 = 3000. Song b ends its crop at 1000, before
  // the start at 3000, and gets -1 for no length.
  CHECK(a->croppedLength == 3000);
  CHECK(a->gain == Approx(0.5));
  CHECK(a->outputChannel == 1);
  CHECK(a->fadeOutDuration == 20);
  CHECK(b->croppedLength == -1);
  // Volume 5 gave 0.5, but 25 gives 1.0 and not 2.5, so gain is not simply a tenth of the volume.
  CHECK(b->gain == 1.0);
  // The row names no channel, so this is the default.
  CHECK(b->outputChannel == 3);
  // The offset is the argument less cropStart, held between 0 and the cropped length: 10000 - 1000
  // = 9000 is cut to 3000, 2500 gives 1500, and 500 would be negative and gives 0.
  CHECK(a->clampedOffsetInSong(10000) == 3000);
  CHECK(a->clampedOffsetInSong(2500) == 1500);
  CHECK(a->clampedOffsetInSong(500) == 0);
  // Here 10000 - 3000 = 7000, which shows that cropStart is subtracted and not the startTime of
  // 5000. With a length of -1 there is no upper limit.
  CHECK(b->clampedOffsetInSong(10000) == 7000);
  Vey_representedSong* bySid = nullptr;
  REQUIRE(f.show->representedSongBySid(b->sid, &bySid, nullptr) == Ok);
  CHECK(bySid == b);

  // The preset row would sort first by its time of 0, so a missing filter on the type would show
  // in both the count and the first entry.
  f.addRows(Vey_tables::KindCamera,
            u"[{[type keyFrame] [keyFrameTime 3000] [cameraCoordinates [100 0 "
            u"0]] [lookAtCoordinates [0 0 0]]}"
            u" {[type preset] [keyFrameTime 0] [cameraCoordinates [5 5 5]]}"
            u" {[type keyFrame] [keyFrameTime 1000] [cameraCoordinates [0 0 "
            u"100]] [lookAtCoordinates [0 0 0]]"
            u" [options :stop]}]");
  const std::vector<Vey_representedCameraKeyFrame*>* keys = nullptr;
  REQUIRE(f.show->representedCameraKeyFrames(&keys, nullptr) == Ok);
  REQUIRE(keys->size() == 2);
  // The key frames are ordered by time, not by entry: the one at 1000 was added last.
  CHECK((*keys)[0]->keyFrameTime == 1000);
  CHECK(((*keys)[0]->cameraPoint == U_dvec3{0, 0, 100}));
  CHECK((*keys)[0]->options == S::kw_stop.get());

  Vey_cameraInterpolator* path = f.show->cameraPath().cameraInterpolator();
  REQUIRE(path);
  CHECK(path->keyFrameCount() == 2);
  // The symbol :stop on the record becomes the interpolator's own option value.
  CHECK(path->keyFrame(0)->options == Vey_cameraInterpolator::OptionStop);
  // Without a change in between, a second request returns the same object.
  CHECK(f.show->cameraPath().cameraInterpolator() == path);
  // A change of the camera table drops the path; the next use rebuilds it.
  f.addRows(Vey_tables::KindCamera, u"[{[type keyFrame] [keyFrameTime 5000]}]");
  // The path is fetched anew, since the earlier pointer belongs to the dropped one. The added row
  // has a time but no coordinates and still counts as a key frame.
  CHECK(f.show->cameraPath().cameraInterpolator()->keyFrameCount() == 3);
}
