// The add commands on a real show: events (counts, parts, the chooser and
// the playback time of a timestamp), positions, racks one by one,
// blueprints, and models and songs the show has not loaded.
#include <catch.hpp>

#include <string>

#include "app/edit/vey_add_commands.h"
#include "app_windows_fixture.h"
#include "edit_test_support.h"

using namespace editTest;
using Vey_tables::KindBlueprints;
using Vey_tables::KindLayout;
using Vey_tables::KindModels;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;
using Vey_tables::KindSongs;

namespace {

// Runs the add commands directly on a new show, with the recording host between them and the
// application. The cases pass bracketed argument text through args, then check the result symbol,
// the row counts, the undo steps and the host's log. Rows, selection and log entries carry over
// from one step of a case to the next, so the order of steps matters and counts are compared with
// a number read beforehand. addPosition has a wrapper because its answer comes through the
// evaluator, while the other add commands return theirs.
struct AddFixture : appWindowsTest::AppFixture {
  // The base class is built first, so app is already set when the host takes it.
  AddFixture() : AppFixture(true), host(app) {}
  RecordingHost host;
  // Success is a nonzero result here, unlike the calls that return Ok.
  void newShow() { REQUIRE(app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0); }
  U_val addPosition(const char16_t* rest) {
    U_val a = args(rest);
    // Clears the evaluator first, so that an answer left by an earlier call can't be taken for
    // this one.
    ev.setValue(U_val());
    Vey_addCommands::addPosition(&host, &ev, a.getArrayZ());
    U_val out;
    ev.getValue(&out);
    return out;
  }
  // Read from the script table's store, yet the song case below relies on it too: adding a song
  // also raises this number.
  int undoSteps() { return storeOf(app, KindScript)->numUndoSteps(); }
};

}  // namespace

TEST_CASE("Edit commands: addEvent reads its count, part and time", "[app][edit]") {
  AddFixture f;
  f.newShow();
  addShowRows(f.app);
  struct Count {
    const char16_t* rest;
    int32_t count;
  };
  // Counts run from 1 to 10000. A number outside that range is not clamped but falls back to 1, as
  // 0 and 10001 show, and so does text that is no number. "2.5" is read as a number and rounded up
  // to 3. A part map, when present, comes before the count.
  for (const Count& c : {Count{u"[]", 1}, Count{u"[3]", 3}, Count{u"[\"2.5\"]", 3}, Count{u"[0]", 1},
                         Count{u"[10001]", 1}, Count{u"[10000]", 10000}, Count{u"[{[partNumber P1]} 4]", 4},
                         Count{u"[{[partNumber P1]}]", 1}, Count{u"[\"x\"]", 1}}) {
    INFO(u8(c.rest));
    U_val rest = args(c.rest);
    CHECK(Vey_addCommands::readEventRequest(&f.host, rest.getArrayZ()).count == c.count);
  }
  // The keywords follow the part and the count. :position takes the value after it, while the two
  // ignore keywords stand alone.
  U_val withPart = args(u"[{[partNumber P1]} 2 :position 12 :ignoreEmptyEvents :ignorePositions]");
  Vey_addCommands::EventRequest r = Vey_addCommands::readEventRequest(&f.host, withPart.getArrayZ());
  CHECK(r.part.isMap());
  CHECK(r.positionSid == 12);
  CHECK(r.ignorePositions);
  CHECK(r.keepPlaceholders);
  U_val plain = args(u"[2 :ignoreEmptyEvents]");
  r = Vey_addCommands::readEventRequest(&f.host, plain.getArrayZ());
  CHECK(r.part.isUndefined());
  CHECK(r.keepPlaceholders);  // always for events without a part
  CHECK(r.positionSid == -1);
  U_val partOnly = args(u"[{[partNumber P1]}]");
  // With a part and no :ignoreEmptyEvents the flag stays off; the two requests above have it on.
  CHECK_FALSE(Vey_addCommands::readEventRequest(&f.host, partOnly.getArrayZ()).keepPlaceholders);

  // The time: the timeline's cursor (-1) unless playing with a later
  // timestamp; :timeMs replaces it.
  U_val stamped = args(u"[:timestamp 100.25]");
  // Nothing is playing yet, so the timestamp has no effect.
  CHECK(Vey_addCommands::readEventRequest(&f.host, stamped.getArrayZ()).timeMs == -1);
  f.host.playing = true;
  f.host.startShowMs = 5000;
  f.host.startWallSeconds = 100.0;
  // 100.25 is 0.25 s after the wall anchor of 100.0, so 250 ms are added to the show anchor: 5000
  // + 250 = 5250.
  CHECK(Vey_addCommands::readEventRequest(&f.host, stamped.getArrayZ()).timeMs == 5250);
  U_val early = args(u"[:timestamp 99.5]");
  // 99.5 lies before the wall anchor, so the time falls back to the cursor.
  CHECK(Vey_addCommands::readEventRequest(&f.host, early.getArrayZ()).timeMs == -1);
  U_val both = args(u"[:timestamp 101.0 :timeMs 777]");
  // The timestamp alone would give 5000 + 1000 = 6000.
  CHECK(Vey_addCommands::readEventRequest(&f.host, both.getArrayZ()).timeMs == 777);
  // Half a millisecond rounds up, from 5000.5 to 5001. A timestamp equal to the anchor is not
  // later and gives -1.
  CHECK(Vey_addCommands::playbackTimeOfTimestamp(5000, 100.0, 100.0005) == 5001);
  CHECK(Vey_addCommands::playbackTimeOfTimestamp(5000, 100.0, 100.0) == -1);
}

TEST_CASE("Edit commands: addEvent adds the events as one undo step, or opens the chooser", "[app][edit]") {
  AddFixture f;
  f.newShow();
  addShowRows(f.app);
  // One position is selected, and the request for 3 events then comes to three rows.
  selectStoredRows(storeOf(f.app, KindPositions), {2});
  const uint32_t before = rowCount(f.app, KindScript);
  const int steps = f.undoSteps();
  // After the C++ escapes the text still holds a backslash before the inch mark, which keeps the
  // quotation mark inside the description.
  U_val rest = args(u"[{[partNumber G004] [description \"3\\\" Red Peony\"] [partType shell]} 3 :timeMs 4000]");
  CHECK(isOk(Vey_addCommands::addEvent(&f.host, rest.getArrayZ())));
  CHECK(rowCount(f.app, KindScript) == before + 3);
  CHECK(f.undoSteps() == steps + 1);
  // The only entry, so neither the chooser nor a message box was asked for.
  CHECK(f.host.log == std::vector<std::string>{"activateAppWindow"});
  uint32_t ofPart = 0;
  U_array* rows = storeOf(f.app, KindScript)->rows();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    // Null for the events of addShowRows, which have no part number.
    U_symbol* part = rows->mapAtIndexZ(i)->symbolAtKey(S::partNumber.get());
    if (part && u8(part->name_) == "G004") ++ofPart;
  }
  CHECK(ofPart == 3);
  // The effect chooser will list the part as the last inserted.
  Vey_show* show = f.app->activeShow();
  CHECK(show->partsFacetFilter().lastInsertion(U::internSymbol(u"G004")) > 0);
  // The chooser remembers the count and adds nothing; it opens with the
  // filter it was last given, none at first.
  f.host.log.clear();
  U_val choose = args(u"[4 :chooseEffect]");
  CHECK(isOk(Vey_addCommands::addEvent(&f.host, choose.getArrayZ())));
  CHECK(f.host.log == std::vector<std::string>{"chooser 4 \"\""});
  CHECK(rowCount(f.app, KindScript) == before + 3);
  CHECK(f.undoSteps() == steps + 1);
  // The filter text is kept with the show and read at each opening, so the same request now logs
  // "peony" in place of the empty text.
  show->partsFacetFilter().chooserFilterText = U_val::newText(u"peony");
  f.host.log.clear();
  CHECK(isOk(Vey_addCommands::addEvent(&f.host, choose.getArrayZ())));
  CHECK(f.host.log == std::vector<std::string>{"chooser 4 \"peony\""});
}

TEST_CASE("Edit commands: addPosition, addRack and addBlueprint check their counts", "[app][edit]") {
  AddFixture f;
  f.newShow();
  const uint32_t positions = rowCount(f.app, KindPositions);
  // Positions are stricter than events: a count outside the limits or one that is no number is an
  // error, not a fallback to 1.
  for (const char16_t* bad : {u"[0]", u"[501]", u"[\"many\"]", u"[-3]"}) {
    INFO(u8(bad));
    CHECK(isError(f.addPosition(bad)));
  }
  CHECK(rowCount(f.app, KindPositions) == positions);
  // A refused request doesn't bring the positions window forward either.
  CHECK(f.host.log.empty());
  // Text is accepted as a count and rounded, 2.6 to 3. The empty request below adds one more,
  // hence + 4.
  CHECK(isOk(f.addPosition(u"[\"2.6\"]")));
  CHECK(rowCount(f.app, KindPositions) == positions + 3);
  CHECK(f.host.log == std::vector<std::string>{"bringPositionsToFront"});
  CHECK(isOk(f.addPosition(u"[]")));
  CHECK(rowCount(f.app, KindPositions) == positions + 4);
  // At a point of its own.
  CHECK(isOk(f.addPosition(u"[1 {[x 40.0] [y 0.0] [z -12.0]}]")));
  // Indexes start at 0: four rows were added before this one, so it stands at positions + 4.
  U_map* last = storedRow(storeOf(f.app, KindPositions), positions + 4);
  U_array* at = last->arrayAtKey(S::coordinates.get());
  REQUIRE(at);
  // The map's x, y and z are stored as an array in that order, so index 2 is z.
  CHECK(at->doubleAtIndex(0) == Approx(40.0));
  CHECK(at->doubleAtIndex(2) == Approx(-12.0));

  // A rack without a part map goes to the one selected position.
  selectStoredRows(storeOf(f.app, KindPositions), {0, 1});
  const uint32_t racks = rowCount(f.app, KindLayout);
  U_val two = args(u"[2]");
  // Two positions are selected, which leaves no single place for the racks, so none is added.
  CHECK(isError(Vey_addCommands::addRack(&f.host, two.getArrayZ())));
  CHECK(rowCount(f.app, KindLayout) == racks);
  selectStoredRows(storeOf(f.app, KindPositions), {1});
  f.host.log.clear();
  CHECK(isOk(Vey_addCommands::addRack(&f.host, two.getArrayZ())));
  // The count is the number of racks, both for the one selected position.
  CHECK(rowCount(f.app, KindLayout) == racks + 2);
  CHECK(f.host.log == std::vector<std::string>{"activate layout layoutScriptParts"});

  const uint32_t blueprints = rowCount(f.app, KindBlueprints);
  for (const char16_t* bad : {u"[501]", u"[0]", u"[\"none\"]"}) {
    INFO(u8(bad));
    U_val rest = args(bad);
    CHECK(isError(Vey_addCommands::addBlueprint(&f.host, rest.getArrayZ())));
  }
  CHECK(rowCount(f.app, KindBlueprints) == blueprints);
  U_val empty = args(u"[]");
  CHECK(isOk(Vey_addCommands::addBlueprint(&f.host, empty.getArrayZ())));
  U_val twoText = args(u"[\"2\"]");
  CHECK(isOk(Vey_addCommands::addBlueprint(&f.host, twoText.getArrayZ())));
  // One from the empty request and two from the text "2".
  CHECK(rowCount(f.app, KindBlueprints) == blueprints + 3);
}

TEST_CASE("Edit commands: models and songs the show has not loaded are refused", "[app][edit]") {
  AddFixture f;
  f.newShow();
  const uint32_t models = rowCount(f.app, KindModels);
  const uint32_t songs = rowCount(f.app, KindSongs);
  // Both commands get the same requests: a name with a title, a name alone, nothing, and numbers
  // in place of text.
  for (const char16_t* bad : {u"[\"site.skp\" \"Site\"]", u"[\"site.skp\"]", u"[]", u"[1 2]"}) {
    INFO(u8(bad));
    U_val rest = args(bad);
    CHECK(isError(Vey_addCommands::addModelInstance(&f.host, rest.getArrayZ())));
    CHECK(isError(Vey_addCommands::addSongInstance(&f.host, rest.getArrayZ())));
  }
  CHECK(rowCount(f.app, KindModels) == models);
  CHECK(rowCount(f.app, KindSongs) == songs);
  // The refusal shows only in the returned symbol; no message box or window is asked for.
  CHECK(f.host.log.empty());
}

TEST_CASE("Edit commands: a song the show has loaded is added and lengthens the show", "[app][edit]") {
  AddFixture f;
  f.newShow();
  Vey_show* show = f.app->activeShow();
  const std::vector<uint8_t> peaks(100, 50);
  REQUIRE(show->addSongAsset(u"beat.wav", 200000, peaks.data(), uint32_t(peaks.size())) == Ok);
  // The show must start out shorter than the song's 200000 ms, or the lengthening below could not
  // be seen.
  REQUIRE(show->settings().durationMs() < 200000);
  const uint32_t songs = rowCount(f.app, KindSongs);
  const int steps = f.undoSteps();
  U_val rest = args(u"[\"beat.wav\" \"Beat\"]");
  CHECK(isOk(Vey_addCommands::addSongInstance(&f.host, rest.getArrayZ())));
  CHECK(rowCount(f.app, KindSongs) == songs + 1);
  CHECK(show->settings().durationMs() == 200000);
  // One step for the whole command, although it changes both the songs table and the show's
  // duration.
  CHECK(f.undoSteps() == steps + 1);
  // The old row count is the index of the new row.
  U_map* row = storedRow(storeOf(f.app, KindSongs), songs);
  // The songName in the new row must lead to the same audio resource as the file name the asset
  // was added under.
  CHECK(show->songAudioResource(row->symbolAtKey(S::songName.get())) == show->audioResourceByName(u"beat.wav"));
}
