// The add commands: events per position and per chain device, placeholders
// replaced, the parts' sizes, pans and delays, positions lined up, unique
// asset names, songs that lengthen the show, racks, blueprints and camera
// presets, each one undo step.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/addressing/racks/vey_rack_layout.h"
#include "app/addressing/vey_show_arithmetic.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_tables::KindCamera;
using Vey_tables::KindLayout;
using Vey_tables::KindModels;
using Vey_tables::KindParts;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;
using Vey_tables::KindSongs;

// Symbols are compared by pointer below, which works because equal names intern to the same
// symbol.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Three positions, A and B selected.
void positions(ShowFixture& f) {
  REQUIRE(f.addRows(KindPositions,
                    u"[{[position A] [coordinates [0 0 0]]} {[position B] [coordinates [5 0 0]]} "
                    u"{[position C] [coordinates [9 0 0]]}]") == Ok);
  // A selection replaces the one before it: tests that call selectPositions again with one name
  // get events at that position only.
  f.selectPositions({u"A", u"B"});
}

// The script rows as [position actionTime chainRef duration] texts.
std::vector<std::string> events(ShowFixture& f) {
  // Rows come out in store order, so comparing the whole list checks order and number as well as
  // content. A key the row lacks prints as "undefined", as chainRef does for single shells.
  std::vector<std::string> out;
  U_array* rows = f.store(KindScript)->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    out.push_back(stringified(U_val::newArray({row->valAtKey(S::position.get()), row->valAtKey(S::actionTime.get()),
                                               row->valAtKey(S::chainRef.get()), row->valAtKey(S::duration.get())})));
  }
  return out;
}

// New rows go to the end of the store, so this is the one just added. It needs at least one row:
// on an empty table length() - 1 would wrap round.
U_map* lastRow(ShowFixture& f, int kind) {
  U_array* rows = f.store(kind)->rows();
  return rows->mapAtIndexZ(rows->length() - 1);
}

// The device duration the show must give the i-th part of the chain's vdl:
// 1000 x the parser's effect duration of that part, rounded.
std::string deviceDuration(ShowFixture& f, const char16_t* vdl, int i, double sizeMeters, double height) {
  // Parts count from 0. The expected figure comes from the parser the show uses, so a change in
  // the vocabulary's durations moves both sides of the check together.
  U_symbol* part = nullptr;
  REQUIRE(f.app.descriptionParser_.nthCompositeDescriptionPart(&part, i, vdl) == Ok);
  double seconds = 0;
  REQUIRE(f.app.descriptionParser_.effectDurationSeconds(&seconds, part->name_, sizeMeters, height) == Ok);
  // Adding 0.5 before the floor rounds halves up: 1.2345 s is 1234.5 ms and becomes 1235. It is
  // returned as text to be set into the expected rows.
  return std::to_string(int(std::floor(1000 * seconds + 0.5)));
}

// Gives the part as a printed symbol, quoted where it holds spaces, to match how a row's
// chainDeviceVdl value prints.
std::string devicePart(ShowFixture& f, const char16_t* vdl, int i) {
  U_symbol* part = nullptr;
  REQUIRE(f.app.descriptionParser_.nthCompositeDescriptionPart(&part, i, vdl) == Ok);
  return stringified(U_val(part));
}

}  // namespace

TEST_CASE("chain words are the parser's", "[show][add]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  Vey_descriptionParser& parser = f.app.descriptionParser_;
  // The German word counts as a chain word too, without any plus sign or list of parts.
  CHECK(parser.descriptionImpliesChain(u"Kette rot"));
  CHECK(parser.descriptionImpliesChain(u"red peony + green peony chain"));
  CHECK_FALSE(parser.descriptionImpliesChain(u"red peony"));
  U_symbol* part = nullptr;
  // Index 1 is the second part, and the closing word "chain" belongs to no part: the answer is
  // "green peony" alone.
  REQUIRE(parser.nthCompositeDescriptionPart(&part, 1, u"red peony + green peony chain") == Ok);
  CHECK(nameOf(part) == "green peony");
  // A device past the last part takes the last part; nothing comes of nothing.
  REQUIRE(parser.nthCompositeDescriptionPart(&part, 5, u"red peony + green peony chain") == Ok);
  CHECK(nameOf(part) == "green peony");
  // The output starts as a symbol that no description yields, so the last check can tell that both
  // refusals wrote nothing to it.
  U_symbol* untouched = S::error.get();
  CHECK(parser.nthCompositeDescriptionPart(&untouched, 0, u"") == 1);
  CHECK(parser.nthCompositeDescriptionPart(&untouched, 0, nullptr) == 1);
  CHECK(untouched == S::error.get());
}

TEST_CASE("events of a chain part at two positions", "[show][add]") {
  const char16_t* vdl = u"red peony + blue peony + green peony chain";
  // The same events are expected in both runs. Only the position group and its sound depend on the
  // setting.
  for (bool manual : {false, true}) {
    INFO("createPositionGroupsManually " << manual);
    ShowFixture f{ShowFixture::RealSessions{}};
    positions(f);
    // The 2000 ms span the two gaps between three devices, so they fire 1000 ms apart. The fuse
    // delay has a fraction to show that it is cut and not rounded: 1500.7 becomes 1500.
    U_val part = U::read(
        u"{[partNumber CH3] [description #<\"3 shot chain\">] [vdl #<\"red peony + blue peony + green peony "
        u"chain\">] [numDevices 3] [duration 2000] [partType shell] [lockoutDefault 4] [fuseDelay 1500.7] "
        u"[rackType mortar]}");
    if (manual) REQUIRE(f.show->settings().setPerShowSetting(S::createPositionGroupsManually.get(), U_val(true)) == Ok);
    // Taken after the setup, whose rows and setting may leave undo steps of their own.
    int steps = f.store(KindScript)->numUndoSteps();
    f.app.log.clear();
    // The last argument names a position by its sid; -1 means the selected positions. The false
    // before it lets the events fill placeholders, of which there are none here.
    REQUIRE(f.show->addEvents(1, part.getMapZ(), 10000, false, false, -1) == Ok);
    // No size: the devices' durations are for 0.0762 m.
    std::vector<std::string> d;
    for (int i = 0; i < 3; ++i) d.push_back(deviceDuration(f, vdl, i, 0.0762, 0));
    // Each position gets its own chain number, 1 at A and 2 at B, and the times start again at
    // 10000 for the second.
    CHECK((events(f) == std::vector<std::string>{"[A 10000 1 " + d[0] + "]", "[A 11000 1 " + d[1] + "]",
                                                 "[A 12000 1 " + d[2] + "]", "[B 10000 2 " + d[0] + "]",
                                                 "[B 11000 2 " + d[1] + "]", "[B 12000 2 " + d[2] + "]"}));
    // Six rows, and one undo takes them all back.
    CHECK(f.store(KindScript)->numUndoSteps() == steps + 1);
    U_map* first = f.store(KindScript)->rows()->mapAtIndexZ(0);
    CHECK(stringified(first->valAtKey(S::chainDeviceVdl.get())) == "#<\"red peony\">");
    CHECK(stringified(first->valAtKey(S::pan.get())) == "90.0");
    CHECK(stringified(first->valAtKey(S::lockout.get())) == "4");
    CHECK(stringified(first->valAtKey(S::externalDelay.get())) == "1500");
    CHECK(stringified(first->valAtKey(S::rackType.get())) == "mortar");
    CHECK(stringified(first->valAtKey(S::railAddress.get())) == "#[\"\"]");
    // Only the type is checked, since the seed's value is not fixed by the inputs.
    CHECK(first->valAtKey(S::randomSeed.get()).isInt());
    // The part was never added to the show before: adding its events also enters it among the
    // show's parts, and the whole call counts as one use of it.
    CHECK(f.show->tables().partNumbersMap()->mapAtKey(sym(u"CH3")) != nullptr);
    CHECK(f.show->partUseStamp(sym(u"CH3")) == 1);
    CHECK(f.app.log.count("designView newEventSids 6") == 1);
    // The group of the two positions appears in the positions table under a name built from both.
    // With manual grouping neither the group nor the sound may turn up.
    bool grouped = f.rowsText(KindPositions).find("@2x-a-b") != std::string::npos;
    CHECK(grouped == !manual);
    CHECK(f.app.log.count("app playUiSound pickupBright") == (manual ? 0 : 1));
  }
}

TEST_CASE("the devices of a two-part chain share one new chain number", "[show][add]") {
  const char16_t* vdl = u"red peony + green peony chain";
  ShowFixture f{ShowFixture::RealSessions{}};
  positions(f);
  f.selectPositions({u"C"});
  // This row already uses chain number 1, so the new chain must take 2.
  REQUIRE(f.addRows(KindScript, u"[{[actionTime 1] [chainRef 1] [partNumber X]}]") == Ok);
  // The size of 100000 reaches the parser as 0.1 m, and the height of 80 is passed on as it is.
  // Two devices have a single gap, so the whole 1000 ms lies between them.
  U_val part = U::read(
      u"{[partNumber RG] [description #<\"red green chain\">] [vdl #<\"red peony + green peony chain\">] "
      u"[numDevices 2] [duration 1000] [size 100000] [height 80]}");
  int steps = f.store(KindScript)->numUndoSteps();
  REQUIRE(f.show->addEvents(1, part.getMapZ(), 5000, false, true, -1) == Ok);
  CHECK(f.store(KindScript)->numUndoSteps() == steps + 1);
  REQUIRE(f.store(KindScript)->rows()->length() == 3);
  // Index 0 is the row seeded above, so the new devices are at 1 and 2.
  const std::vector<std::string> all = events(f);
  CHECK(all[1] == "[C 5000 2 " + deviceDuration(f, vdl, 0, 0.1, 80) + "]");
  CHECK(all[2] == "[C 6000 2 " + deviceDuration(f, vdl, 1, 0.1, 80) + "]");
  // The i + 1 skips the seeded row. Each device keeps the description of its own part, not that of
  // the whole chain.
  for (int i = 0; i < 2; ++i)
    CHECK(stringified(f.store(KindScript)->rows()->mapAtIndexZ(uint32_t(i + 1))->valAtKey(S::chainDeviceVdl.get())) ==
          devicePart(f, vdl, i));
}

TEST_CASE("a chain part's unusable duration places every device at the event time", "[show][add]") {
  // One case each for a negative duration, one that is not a number, and one far beyond a 32-bit
  // millisecond count, which ends near 2.1e9.
  const double durations[] = {-1000, std::nan(""), 1e12};
  for (double duration : durations) {
    INFO("duration " << duration);
    ShowFixture f{ShowFixture::RealSessions{}};
    positions(f);
    f.selectPositions({u"A"});
    U_val part = U::read(
        u"{[partNumber CH] [description #<\"3 shot chain\">] [vdl #<\"red peony + blue peony + green peony "
        u"chain\">] [numDevices 3]}");
    // Set on the map after reading, so one part text serves all three cases.
    part.getMapZ()->setAtKey(S::duration.get(), U_val(duration));
    std::string logged;
    // The sink writes into a local string by reference, so it may stay installed only while that
    // string is alive.
    U::setLogSink([&logged](const char* bytes, int count) { logged.append(bytes, size_t(count)); });
    const int status = f.show->addEvents(1, part.getMapZ(), 7000, false, true, -1);
    // The sink is taken out before the status is required. A failing REQUIRE leaves the test at
    // once and would otherwise leave a sink that refers to a destroyed string.
    U::setLogSink(nullptr);
    REQUIRE(status == Ok);
    // One line says so.
    size_t said = 0;
    // Counts every occurrence: three devices share the bad duration, yet it may be reported once
    // only.
    for (size_t at = logged.find("unusable duration"); at != std::string::npos;
         at = logged.find("unusable duration", at + 1))
      ++said;
    CHECK(said == 1);
    U_array* rows = f.store(KindScript)->rows();
    REQUIRE(rows->length() == 3);
    // The events are still added. Without a usable duration there is no spacing, so all three fire
    // at the 7000 given.
    for (uint32_t i = 0; i < 3; ++i) CHECK(stringified(rows->mapAtIndexZ(i)->valAtKey(S::actionTime.get())) == "7000");
  }
}

TEST_CASE("placeholder events give their times", "[show][add]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  positions(f);
  f.selectPositions({u"A"});
  // Rows with nothing but a time are placeholders: beats marked before it is known what fires on
  // them.
  REQUIRE(f.addRows(KindScript, u"[{[actionTime 1000]} {[actionTime 2000]} {[actionTime 3000]}]") == Ok);
  U_val part = U::read(u"{[partNumber S1] [description shell] [partType shell] [duration 800]}");
  int steps = f.store(KindScript)->numUndoSteps();
  // The 500 passed here must not appear in any row, because each placeholder's own time wins.
  // Three placeholders go and three events come.
  REQUIRE(f.show->addEvents(1, part.getMapZ(), 500, false, false, -1) == Ok);
  CHECK((events(f) ==
         std::vector<std::string>{"[A 1000 undefined 800]", "[A 2000 undefined 800]", "[A 3000 undefined 800]"}));
  // Taking the placeholders out and putting the events in undo together.
  CHECK(f.store(KindScript)->numUndoSteps() == steps + 1);

  // Kept placeholders stay, and the time is the one given.
  REQUIRE(f.addRows(KindScript, u"[{[actionTime 4000]}]") == Ok);
  // The fifth argument is now true, which keeps placeholders: three events, one placeholder and
  // one new event make five rows.
  REQUIRE(f.show->addEvents(1, part.getMapZ(), 500, false, true, -1) == Ok);
  CHECK(f.store(KindScript)->rows()->length() == 5);
  CHECK(stringified(lastRow(f, KindScript)->valAtKey(S::actionTime.get())) == "500");
}

TEST_CASE("placeholders at positions are filled where they stand, once each", "[show][add]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  positions(f);
  U_val part = U::read(u"{[partNumber S1] [description shell] [partType shell] [duration 800]}");
  SECTION("one blank event at each selected position: as many events, not their square") {
    // A null part makes blank events, which have a position and a time but no duration. These are
    // the placeholders for the next call.
    REQUIRE(f.show->addEvents(1, nullptr, 1500, false, true, -1) == Ok);
    REQUIRE((events(f) == std::vector<std::string>{"[A 1500 undefined undefined]", "[B 1500 undefined undefined]"}));
    // Both A and B are still selected. Giving each placeholder's time to every selected position
    // would yield four rows; each is filled at its own position, so two remain.
    REQUIRE(f.show->addEvents(1, part.getMapZ(), 500, false, false, -1) == Ok);
    CHECK((events(f) == std::vector<std::string>{"[A 1500 undefined 800]", "[B 1500 undefined 800]"}));
  }
  SECTION("with a beat marked without a position: it goes to every selected position") {
    // C is not selected, yet its placeholder is filled at C and keeps its 1000. The one without a
    // position becomes two events at 3000, one each for A and B.
    REQUIRE(f.addRows(KindScript, u"[{[position C] [actionTime 1000]} {[actionTime 3000]}]") == Ok);
    REQUIRE(f.show->addEvents(1, part.getMapZ(), 500, false, false, -1) == Ok);
    CHECK((events(f) ==
           std::vector<std::string>{"[A 3000 undefined 800]", "[B 3000 undefined 800]", "[C 1000 undefined 800]"}));
  }
}

TEST_CASE("pans, positions by sid, and blank events", "[show][add]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  positions(f);
  struct Case {
    const char16_t* part;
    // Whether the row must hold a pan at all: the check asks for the key, not for its value.
    bool panned;
  };
  const Case cases[] = {
      {u"{[partNumber SH] [partType shell]}", true},          {u"{[partNumber MI] [partType mine]}", true},
      {u"{[partNumber CK] [partType cake]}", false},          {u"{[partNumber FL] [partType flame]}", false},
      {u"{[partNumber NE] [partType not_an_effect]}", false},
  };
  // C is the one position not selected, so finding the events there proves that a sid given as the
  // last argument goes before the selection.
  int sidC = f.store(KindPositions)->rows()->mapAtIndexZ(2)->valAtKey(S::sid.get()).getIntZ();
  for (const Case& c : cases) {
    U_val part = U::read(c.part);
    REQUIRE(f.show->addEvents(1, part.getMapZ(), 100, false, true, sidC) == Ok);
    U_map* row = lastRow(f, KindScript);
    INFO(u8(c.part));
    CHECK(row->containsKey(S::pan.get()) == c.panned);
    CHECK(row->symbolAtKey(S::position.get()) == sym(u"C"));
  }
  // Without positions: one blank event without a position.
  // While the show plays, the new events join the playback.
  int before = int(f.store(KindScript)->rows()->length());
  f.app.playing = true;
  // Clearing the log here makes the count of registrations cover the next call only.
  f.app.log.clear();
  // A and B are still selected, so the missing position comes from the call and not from an empty
  // selection. Both new events must be registered with the running playback, one entry each.
  REQUIRE(f.show->addEvents(2, nullptr, -1, true, true, -1) == Ok);
  CHECK(f.app.log.withPrefix("app registerPlaybackSid").size() == 2);
  CHECK(int(f.store(KindScript)->rows()->length()) == before + 2);
  // A row without the key gives a null symbol, which prints as "undefined" once wrapped in a
  // value.
  CHECK(stringified(U_val(lastRow(f, KindScript)->symbolAtKey(S::position.get()))) == "undefined");
}

TEST_CASE("positions selection is kept to represented positions", "[show][add]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // With no positions in the show there is nothing to select, and both calls say so with status 1.
  CHECK(f.show->restrictPositionSelectionToRepresented() == 1);
  CHECK(f.show->selectFirstPositionByName() == 1);
  // Zed is stored before Ann, so choosing the first by name and choosing the first row give
  // different answers.
  REQUIRE(f.addRows(KindPositions,
                    u"[{[position Zed] [coordinates [0 0 0]]} {[position Ann] [coordinates [1 0 0]]}]") == Ok);
  f.selectPositions({});
  REQUIRE(f.show->selectFirstPositionByName() == Ok);
  // The caller owns the array of selected rows and must release it when done.
  U_array* selected = f.store(KindPositions)->newSelectedRows();
  REQUIRE(selected->length() == 1);
  CHECK(selected->mapAtIndexZ(0)->symbolAtKey(S::position.get()) == sym(u"Ann"));
  U_array::release(selected);
  f.selectPositions({});
  // Starting from an empty selection, the call does not leave it empty: one position ends up
  // selected.
  REQUIRE(f.show->restrictPositionSelectionToRepresented() == Ok);
  CHECK(f.store(KindPositions)->numSelectedRows() == 1);
}

TEST_CASE("adding positions lines a few of them up", "[show][add]") {
  struct Case {
    int count;
    double cameraDistance;
    // Null means that no line-up may be asked for.
    const char* arranged;
  };
  // Both the count and the camera distance decide the line-up: five positions get 100 with the
  // camera at 120 but 20 at 30. One position, or as many as thirty, is left as placed.
  const Case cases[] = {
      {12, 120, "arrangePositions 120"},
      {5, 120, "arrangePositions 100"},
      {5, 30, "arrangePositions 20"},
      {30, 120, nullptr},
      {1, 120, nullptr},
  };
  for (const Case& c : cases) {
    ShowFixture f;
    f.app.designWindow()->camera.setDistance(c.cameraDistance);
    int steps = f.store(KindPositions)->numUndoSteps();
    f.app.log.clear();
    REQUIRE(f.show->addPositions(c.count, nullptr) == Ok);
    INFO(c.count << " at " << c.cameraDistance);
    CHECK(int(f.store(KindPositions)->rows()->length()) == c.count);
    // Without a given point the rows are asked for with "avoiding"; the call with a point at the
    // end of the test logs "at" instead.
    CHECK(f.app.log.count("newPositionRows " + std::to_string(c.count) + " 2 avoiding") == 1);
    // The whole list is compared, so a second line-up in the same call would fail as well.
    CHECK(f.app.log.withPrefix("arrangePositions") ==
          (c.arranged ? std::vector<std::string>{c.arranged} : std::vector<std::string>{}));
    // Adding and lining up are one step, so one undo removes the positions instead of first moving
    // them back.
    CHECK(f.store(KindPositions)->numUndoSteps() == steps + 1);
  }
  ShowFixture f;
  U_dvec3 at{3, 0, 4};
  REQUIRE(f.show->addPositions(100, &at) == Ok);
  CHECK(f.app.log.count("newPositionRows 100 3 at") == 1);
}

TEST_CASE("models and songs take unique references", "[show][add]") {
  ShowFixture f;
  // The rows take x and z from this target but not its height: they stand at y -0.5, not 5.
  f.app.designWindow()->camera.setTarget({2, 5, 3});
  f.show->terrain()->reset(-3);
  REQUIRE(f.show->addModelInstance(u"/models/a/box.skp", sym(u"asset-1.bin")) == Ok);
  // The same file twice gives two rows that share the name "box.skp". Only files from other
  // folders with the same file name get a number, (1) and then (2).
  REQUIRE(f.show->addModelInstance(u"/models/a/box.skp", sym(u"asset-1.bin")) == Ok);
  REQUIRE(f.show->addModelInstance(u"/models/b/box.skp", sym(u"asset-2.bin")) == Ok);
  REQUIRE(f.show->addModelInstance(u"/models/c/box.skp", sym(u"asset-3.bin")) == Ok);
  // Each blank row comes with the fresh key the session gives it.
  CHECK(f.rowsText(KindModels) ==
        "[{[coordinates [2.0 -0.5 3.0]] [modelName #<\"box.skp\">] [modelRef new1]} {[coordinates [2.0 -0.5 3.0]] "
        "[modelName #<\"box.skp\">] [modelRef new2]} "
        "{[coordinates [2.0 -0.5 3.0]] [modelName #<\"box.skp (1)\">] [modelRef new3]} {[coordinates [2.0 -0.5 3.0]] "
        "[modelName #<\"box.skp (2)\">] [modelRef new4]}]");
  U_symbol* reference = nullptr;
  // This path was named when its model was added, so asking again returns that name and does not
  // move on to (3).
  REQUIRE(f.show->uniqueAssetName(&reference, u"/models/b/box.skp") == Ok);
  CHECK(nameOf(reference) == "box.skp (1)");

  std::vector<uint8_t> waveform(10, 1);
  // The instance reads its length from this asset: 200000 ms becomes both the duration and the end
  // of the crop.
  REQUIRE(f.show->addSongAsset(u"song-long.bin", 200000, waveform.data(), 10) == Ok);
  // Counted after the asset was added, so only the instance's own step is measured.
  int steps = f.store(KindSongs)->numUndoSteps();
  REQUIRE(f.show->addSongInstance(u"/music/long.mp3", sym(u"song-long.bin")) == Ok);
  CHECK(f.rowsText(KindSongs) ==
        "[{[cropEnd 200000] [cropStart 0] [duration 200000] [fadeInDuration 0] [fadeOutDuration 0] "
        "[outputChannel 0] [songName #<\"long.mp3\">] [songRef new1] [startTime 0] [volume 10]}]");
  CHECK(f.show->settings().durationMs() == 200000);
  CHECK(f.store(KindSongs)->numSelectedRows() == 0);
  // The song's row and the longer show are undone together; two steps would let an undo leave the
  // one without the other.
  CHECK(f.store(KindSongs)->numUndoSteps() == steps + 1);
  // A short song leaves the show's length.
  REQUIRE(f.show->addSongInstance(u"/music/unloaded.mp3", sym(u"song-none.bin")) == Ok);
  // No asset was added for song-none.bin, so there is no length that could extend the show.
  CHECK(f.show->settings().durationMs() == 200000);

  // Added where the timeline stands, the song lengthens the show to its end.
  f.app.designWindow()->timeline_.currentTimeMs_ = 150000;
  steps = f.store(KindSongs)->numUndoSteps();
  REQUIRE(f.show->addSongInstance(u"/music/late.mp3", sym(u"song-long.bin")) == Ok);
  CHECK(f.store(KindSongs)->numUndoSteps() == steps + 1);
  U_array* rows = f.store(KindSongs)->rows();
  REQUIRE(rows->length() == 3);
  int32_t start = -1;
  REQUIRE(rows->mapAtIndexZ(2)->intAtKeyPermissive(S::startTime.get(), &start) == Ok);
  CHECK(start == 150000);
  // The end is what counts: a start at 150000 and a length of 200000 give 350000.
  CHECK(f.show->settings().durationMs() == 350000);
}

TEST_CASE("racks at a position, blueprints and rows for racks", "[show][add]") {
  ShowFixture f;
  positions(f);
  // Three 75 mm tubes: 0.125 m across, 0.375 m along.
  U_val rack = U::read(
      u"{[partNumber R3] [partType rack] [rackType rail] [description rack] [vdl rack] [numTubes 3] [size 75000]}");
  // A and B are both selected here, and the call is refused. It goes through once B alone is
  // selected.
  CHECK(f.show->addRacks(1, rack.getMapZ(), true) == 1);
  f.selectPositions({u"B"});
  // One rack stands on B's line already, another at A and one far off B's line.
  REQUIRE(f.addRows(KindParts,
                    u"[{[partNumber R3] [partType rack] [rackType rail] [description rack] [vdl rack] "
                    u"[numTubes 3] [size 75000]}]") == Ok);
  // Rack 1 covers 0.1375 to 0.2625 on B's line. Racks 2 and 3 are decoys at 0.45: covering 0.3875
  // to 0.5125, either would block the first expected place if it were counted, but one belongs to
  // A and the other lies 5 m off the line.
  REQUIRE(f.addRows(KindLayout,
                    u"[{[rack 1] [partNumber R3] [position B] [coordinates [0.2 0 0]]} "
                    u"{[rack 2] [partNumber R3] [position A] [coordinates [0.45 0 0]]} "
                    u"{[rack 3] [partNumber R3] [position B] [coordinates [0.45 0 5]]}]") == Ok);
  double width = 0, length = 0;
  REQUIRE(Vey_racks::rackDimensions(f.show->tables().partNumbersMap()->mapAtKey(sym(u"R3")), &width, &length) == Ok);
  CHECK(width == Approx(0.125));
  CHECK(length == Approx(0.375));
  int steps = f.store(KindLayout)->numUndoSteps();
  // Two racks in one call are one undo step, and the single rack after them is another. That call
  // must also see the first two as taken.
  REQUIRE(f.show->addRacks(2, rack.getMapZ(), true) == Ok);
  CHECK(f.store(KindLayout)->numUndoSteps() == steps + 1);
  REQUIRE(f.show->addRacks(1, rack.getMapZ(), true) == Ok);
  CHECK(f.store(KindLayout)->numUndoSteps() == steps + 2);
  // The first gap that takes a rack and 0.05 m each side is after the rack
  // at 0.2 (the room before it is too short); each new rack takes its own.
  std::vector<double> xs;
  U_array* layoutRows = f.store(KindLayout)->rows();
  REQUIRE(layoutRows->length() == 6);
  // The first three rows are the ones laid out above; the racks added by the two calls follow
  // them.
  for (uint32_t i = 3; i < 6; ++i) {
    U_map* row = layoutRows->mapAtIndexZ(i);
    CHECK(nameOf(row->symbolAtKey(S::position.get())) == "B");
    CHECK(nameOf(row->symbolAtKey(S::partNumber.get())) == "R3");
    CHECK(stringified(row->valAtKey(S::rackType.get())) == "rail");
    U_dvec3 p;
    REQUIRE(Vey_functions::pointFromVal(&p, row->valAtKey(S::coordinates.get())) == Ok);
    // Coordinates are relative to the position: B itself stands at x 5, yet its racks start near 0
    // along its line.
    CHECK((p.y == 0 && p.z == 0));
    xs.push_back(p.x);
  }
  // The right edge of rack 1, a margin and half a width give 0.375. The room before rack 1 is
  // 0.1375 m, less than the 0.225 m that a rack with both margins needs.
  CHECK(xs[0] == Approx(0.2625 + 0.05 + 0.0625));
  // From centre to centre is one width and one margin, so the next two stand at 0.55 and 0.725.
  CHECK(xs[1] == Approx(xs[0] + 0.125 + 0.05));
  CHECK(xs[2] == Approx(xs[1] + 0.125 + 0.05));
  // No footprint on B's line overlaps another.
  std::vector<double> line = {0.2, xs[0], xs[1], xs[2]};
  std::sort(line.begin(), line.end());
  // Racks of equal width do not overlap when their centres are at least one width apart; sorting
  // first makes it enough to compare neighbours.
  for (size_t i = 1; i < line.size(); ++i) CHECK(line[i] - line[i - 1] >= width);
  // One entry for each call to addRacks, not for each rack: two calls placed three racks.
  CHECK(f.app.log.count("addPart R3 fill") == 2);
  // A part the show does not know stands at the position's point.
  REQUIRE(f.show->addRacks(1, nullptr, true) == Ok);
  CHECK(stringified(lastRow(f, KindLayout)->valAtKey(S::coordinates.get())) == "[0.0 0.0 0.0]");

  U_val parts = U::read(u"{[R10 {[partNumber R10]}]}");
  const uint32_t before = f.store(KindLayout)->rows()->length();
  // Rows name their parts by number, looked up in the map passed along. NOPE is not in it and its
  // row is skipped, while the other two go in as one undo step.
  U_val rows = U::read(u"[{[partNumber R10] [position C]} {[partNumber NOPE]} {[partNumber R10] [position A]}]");
  steps = f.store(KindLayout)->numUndoSteps();
  REQUIRE(f.show->addRacksFromRows(rows.getArrayZ(), parts.getMapZ()) == Ok);
  CHECK(f.store(KindLayout)->rows()->length() == before + 2);
  CHECK(f.store(KindLayout)->numUndoSteps() == steps + 1);

  // Two events, one at the selected position B and one at C, so that an answer limited to B
  // differs from one that takes the whole script.
  REQUIRE(f.addRows(KindScript, u"[{[position B] [actionTime 1]} {[position C] [actionTime 2]}]") == Ok);
  CHECK(f.show->scriptRowsForRacks(4).length() == 2);
  CHECK(f.show->scriptRowsForRacks(2).length() == 2);
  CHECK(stringified(f.show->scriptRowsForRacks(3).getArrayZ()->mapAtIndexZ(0)->valAtKey(S::position.get())) == "B");
  CHECK(f.show->scriptRowsForRacks(3).length() == 1);
  // An argument the call does not know gives an undefined value, not an empty array.
  CHECK(f.show->scriptRowsForRacks(7).isUndefined());
  CHECK(f.show->tables().scriptUndoStepCount() == f.store(KindScript)->numUndoSteps());

  REQUIRE(f.show->addBlueprints(2) == Ok);
  CHECK(f.store(Vey_tables::KindBlueprints)->rows()->length() == 2);
}

TEST_CASE("camera key frames and presets", "[show][add]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  // The number follows the presets that exist: with none it is 01, and after the one added below
  // it is 02.
  CHECK(nameOf(f.show->cameraPath().newCameraPresetName()) == "Preset 01");
  f.app.designWindow()->timeline_.currentTimeMs_ = 4500;
  f.app.designWindow()->camera.setTarget({1.234, 2.345, 3.456});
  REQUIRE(f.show->cameraPath().addCameraKeyFramesOrPresets(1, S::preset.get(),
                                                           f.show->cameraPath().newCameraPresetName()) == Ok);
  U_map* preset = lastRow(f, KindCamera);
  CHECK(stringified(preset->valAtKey(S::type.get())) == "preset");
  // A preset belongs to no moment, so it stores 0 although the timeline stands at 4500. The key
  // frames added later do take that time.
  CHECK(stringified(preset->valAtKey(S::keyFrameTime.get())) == "0");
  // The coordinates are stored to two decimals: 2.345 becomes 2.35.
  CHECK(stringified(preset->valAtKey(S::lookAtCoordinates.get())) == "[1.23 2.35 3.46]");
  // The log may print the name quoted or bare. The sum accepts either form but still demands
  // exactly one selection.
  CHECK(f.app.log.count("designView selectPreset #<\"Preset 01\">") +
            f.app.log.count("designView selectPreset Preset 01") ==
        1);
  CHECK(nameOf(f.show->cameraPath().newCameraPresetName()) == "Preset 02");

  // A type other than preset is stored as key_frame, and no name is needed. These two rows and the
  // preset make the three counted below.
  REQUIRE(f.show->cameraPath().addCameraKeyFramesOrPresets(2, sym(u"other"), nullptr) == Ok);
  U_map* keyFrame = lastRow(f, KindCamera);
  CHECK(stringified(keyFrame->valAtKey(S::type.get())) == "key_frame");
  CHECK(stringified(keyFrame->valAtKey(S::keyFrameTime.get())) == "4500");
  CHECK(f.store(KindCamera)->rows()->length() == 3);
  CHECK(Vey_show::presetOrKeyFrame(S::preset.get()) == S::preset.get());
  // A null type falls to key_frame as well, so callers may leave it out.
  CHECK(Vey_show::presetOrKeyFrame(nullptr) == S::key_frame.get());
  CHECK(f.show->cameraPath().removeCameraKeyFrame() == 0);
  CHECK(f.app.log.count("designView removeKeyFrame") == 1);
}

TEST_CASE("the tables of a show share one undo history", "[show][add][undo]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  K_rowStoreApi* positions = f.store(KindPositions);
  K_rowStoreApi* script = f.store(KindScript);
  // Two separate steps, positions first and script second, so the script's step is the first to be
  // undone.
  REQUIRE(f.addRows(KindPositions, u"[{[position U1]}]") == Ok);
  REQUIRE(f.addRows(KindScript, u"[{[cue 1]}]") == Ok);
  // Counted with both rows in place; each undo below must lower just one of the two tables.
  const uint32_t positionRows = positions->rows()->length();
  const uint32_t scriptRows = script->rows()->length();
  // Any store of the show answers for its siblings.
  CHECK(positions->lastUndoStepTargets(script, false));
  // The second argument chooses the direction, false for undo and true for redo. The next undo
  // belongs to the script, so the positions store denies it for itself.
  CHECK_FALSE(positions->lastUndoStepTargets(positions, false));
  // Asked of the positions store, the undo still takes back the script's row, because it follows
  // the shared history and not the store it is called on.
  REQUIRE(positions->undoOrRedo(false) == Ok);
  CHECK(script->rows()->length() == scriptRows - 1);
  CHECK(positions->rows()->length() == positionRows);
  CHECK(script->lastUndoStepTargets(positions, false));
  // The step just undone is now the next redo, while the next undo has moved on to the positions.
  CHECK(script->lastUndoStepTargets(script, true));
  REQUIRE(script->undoOrRedo(false) == Ok);
  CHECK(positions->rows()->length() == positionRows - 1);
  CHECK(positions->lastUndoStepTargets(positions, true));
  // Once an undo is finished the show's state is back to its resting value, so later changes are
  // not taken for part of the undo.
  CHECK(f.show->tables().dataMap()->symbolAtKey(S::undoState.get()) == S::doingForTheFirstTime.get());
}
