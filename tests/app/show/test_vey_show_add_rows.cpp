// The add commands: events per position and per chain device, placeholders
// replaced, the parts' sizes, pans and delays, positions lined up, unique
// asset names, songs that lengthen the show, racks, blueprints and camera
// presets, each one undo step.
#include <catch.hpp>

#include <string>

#include "show_doubles.h"
#include "test_support.h"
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

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Three positions, A and B selected.
void positions(ShowFixture& f) {
  REQUIRE(f.addRows(KindPositions,
                    u"[{[position A] [coordinates [0 0 0]]} {[position B] [coordinates [5 0 0]]} "
                    u"{[position C] [coordinates [9 0 0]]}]") == Ok);
  f.selectPositions({u"A", u"B"});
}

// The script rows as [position actionTime chainRef duration] texts.
std::vector<std::string> events(ShowFixture& f) {
  std::vector<std::string> out;
  U_array* rows = f.store(KindScript)->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    out.push_back(stringified(U_val::newArray({row->valAtKey(S::position.get()), row->valAtKey(S::actionTime.get()),
                                               row->valAtKey(S::chainRef.get()), row->valAtKey(S::duration.get())})));
  }
  return out;
}

U_map* lastRow(ShowFixture& f, int kind) {
  U_array* rows = f.store(kind)->rows();
  return rows->mapAtIndexZ(rows->length() - 1);
}

}  // namespace

TEST_CASE("events of a chain part at two positions", "[show][add]") {
  for (bool manual : {false, true}) {
    INFO("createPositionGroupsManually " << manual);
    ShowFixture f;
    positions(f);
    f.app.descriptionParser_.seconds = {{"red chain", 1.5}, {"blue chain", 2.0}, {"green chain", 2.5}};
    U_val part = U::read(
        u"{[partNumber CH3] [description #<\"3 shot chain\">] [vdl #<\"red chain + blue chain + green chain\">] "
        u"[numDevices 3] [duration 2000] [partType shell] [lockoutDefault 4] [fuseDelay 1500.7] [rackType mortar]}");
    if (manual) REQUIRE(f.show->setPerShowSetting(S::createPositionGroupsManually.get(), U_val(true)) == Ok);
    int steps = f.store(KindScript)->numUndoSteps();
    f.app.log.clear();
    REQUIRE(f.show->addEvents(1, part.getMapZ(), 10000, false, false, -1) == Ok);
    CHECK((events(f) == std::vector<std::string>{"[A 10000 1 1500]", "[A 11000 1 2000]", "[A 12000 1 2500]",
                                                 "[B 10000 2 1500]", "[B 11000 2 2000]", "[B 12000 2 2500]"}));
    CHECK(f.store(KindScript)->numUndoSteps() == steps + 1);
    U_map* first = f.store(KindScript)->rows()->mapAtIndexZ(0);
    CHECK(stringified(first->valAtKey(S::chainDeviceVdl.get())) == "#<\"red chain\">");
    CHECK(stringified(first->valAtKey(S::pan.get())) == "90.0");
    CHECK(stringified(first->valAtKey(S::lockout.get())) == "4");
    CHECK(stringified(first->valAtKey(S::externalDelay.get())) == "1500");
    CHECK(stringified(first->valAtKey(S::rackType.get())) == "mortar");
    CHECK(stringified(first->valAtKey(S::railAddress.get())) == "#[\"\"]");
    CHECK(first->valAtKey(S::randomSeed.get()).isInt());
    // No size: the devices' durations are for 0.0762 m.
    CHECK(f.app.log.count("effectDuration red chain 762 0") == 2);
    CHECK(f.show->partNumbersMap()->mapAtKey(sym(u"CH3")) != nullptr);
    CHECK(f.show->partUseStamp(sym(u"CH3")) == 1);
    CHECK(f.app.log.count("designView newEventSids 6") == 1);
    bool grouped = f.rowsText(KindPositions).find("@2x-a-b") != std::string::npos;
    CHECK(grouped == !manual);
    CHECK(f.app.log.count("app playUiSound pickupBright") == (manual ? 0 : 1));
  }
}

TEST_CASE("placeholder events give their times", "[show][add]") {
  ShowFixture f;
  positions(f);
  f.selectPositions({u"A"});
  REQUIRE(f.addRows(KindScript, u"[{[actionTime 1000]} {[actionTime 2000]} {[actionTime 3000]}]") == Ok);
  U_val part = U::read(u"{[partNumber S1] [description shell] [partType shell] [duration 800]}");
  int steps = f.store(KindScript)->numUndoSteps();
  REQUIRE(f.show->addEvents(1, part.getMapZ(), 500, false, false, -1) == Ok);
  CHECK((events(f) ==
         std::vector<std::string>{"[A 1000 undefined 800]", "[A 2000 undefined 800]", "[A 3000 undefined 800]"}));
  CHECK(f.store(KindScript)->numUndoSteps() == steps + 1);

  // Kept placeholders stay, and the time is the one given.
  REQUIRE(f.addRows(KindScript, u"[{[actionTime 4000]}]") == Ok);
  REQUIRE(f.show->addEvents(1, part.getMapZ(), 500, false, true, -1) == Ok);
  CHECK(f.store(KindScript)->rows()->length() == 5);
  CHECK(stringified(lastRow(f, KindScript)->valAtKey(S::actionTime.get())) == "500");
}

TEST_CASE("pans, positions by sid, and blank events", "[show][add]") {
  ShowFixture f;
  positions(f);
  struct Case {
    const char16_t* part;
    bool panned;
  };
  const Case cases[] = {
      {u"{[partNumber SH] [partType shell]}", true},          {u"{[partNumber MI] [partType mine]}", true},
      {u"{[partNumber CK] [partType cake]}", false},          {u"{[partNumber FL] [partType flame]}", false},
      {u"{[partNumber NE] [partType not_an_effect]}", false},
  };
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
  f.app.log.clear();
  REQUIRE(f.show->addEvents(2, nullptr, -1, true, true, -1) == Ok);
  CHECK(f.app.log.withPrefix("app registerPlaybackSid").size() == 2);
  CHECK(int(f.store(KindScript)->rows()->length()) == before + 2);
  CHECK(stringified(U_val(lastRow(f, KindScript)->symbolAtKey(S::position.get()))) == "undefined");
}

TEST_CASE("positions selection is kept to represented positions", "[show][add]") {
  ShowFixture f;
  CHECK(f.show->restrictPositionSelectionToRepresented() == 1);
  CHECK(f.show->selectFirstPositionByName() == 1);
  REQUIRE(f.addRows(KindPositions,
                    u"[{[position Zed] [coordinates [0 0 0]]} {[position Ann] [coordinates [1 0 0]]}]") == Ok);
  f.selectPositions({});
  REQUIRE(f.show->selectFirstPositionByName() == Ok);
  U_array* selected = f.store(KindPositions)->newSelectedRows();
  REQUIRE(selected->length() == 1);
  CHECK(selected->mapAtIndexZ(0)->symbolAtKey(S::position.get()) == sym(u"Ann"));
  U_array::release(selected);
  f.selectPositions({});
  REQUIRE(f.show->restrictPositionSelectionToRepresented() == Ok);
  CHECK(f.store(KindPositions)->numSelectedRows() == 1);
}

TEST_CASE("adding positions lines a few of them up", "[show][add]") {
  struct Case {
    int count;
    double cameraDistance;
    const char* arranged;
  };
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
    CHECK(f.app.log.count("newPositionRows " + std::to_string(c.count) + " 2 avoiding") == 1);
    CHECK(f.app.log.withPrefix("arrangePositions") ==
          (c.arranged ? std::vector<std::string>{c.arranged} : std::vector<std::string>{}));
    CHECK(f.store(KindPositions)->numUndoSteps() == steps + 1);
  }
  ShowFixture f;
  U_dvec3 at{3, 0, 4};
  REQUIRE(f.show->addPositions(100, &at) == Ok);
  CHECK(f.app.log.count("newPositionRows 100 3 at") == 1);
}

TEST_CASE("models and songs take unique references", "[show][add]") {
  ShowFixture f;
  f.app.designWindow()->camera.setTarget({2, 5, 3});
  f.app.terrainHeight = -3;
  REQUIRE(f.show->addModelInstance(u"/models/a/box.skp", sym(u"asset-1.bin")) == Ok);
  REQUIRE(f.show->addModelInstance(u"/models/a/box.skp", sym(u"asset-1.bin")) == Ok);
  REQUIRE(f.show->addModelInstance(u"/models/b/box.skp", sym(u"asset-2.bin")) == Ok);
  REQUIRE(f.show->addModelInstance(u"/models/c/box.skp", sym(u"asset-3.bin")) == Ok);
  CHECK(f.rowsText(KindModels) ==
        "[{[coordinates [2.0 -0.5 3.0]] [modelName #<\"box.skp\">]} {[coordinates [2.0 -0.5 3.0]] [modelName "
        "#<\"box.skp\">]} "
        "{[coordinates [2.0 -0.5 3.0]] [modelName #<\"box.skp (1)\">]} {[coordinates [2.0 -0.5 3.0]] [modelName "
        "#<\"box.skp "
        "(2)\">]}]");
  U_symbol* reference = nullptr;
  REQUIRE(f.show->uniqueAssetName(&reference, u"/models/b/box.skp") == Ok);
  CHECK(nameOf(reference) == "box.skp (1)");

  std::vector<uint8_t> waveform(10, 1);
  REQUIRE(f.show->addSongAsset(u"song-long.bin", 200000, waveform.data(), 10) == Ok);
  int steps = f.store(KindSongs)->numUndoSteps();
  REQUIRE(f.show->addSongInstance(u"/music/long.mp3", sym(u"song-long.bin")) == Ok);
  CHECK(f.rowsText(KindSongs) == "[{[duration 200000] [songName #<\"long.mp3\">]}]");
  CHECK(f.show->durationMs() == 200000);
  CHECK(f.store(KindSongs)->numSelectedRows() == 0);
  CHECK(f.store(KindSongs)->numUndoSteps() == steps + 1);
  // A short song leaves the show's length.
  REQUIRE(f.show->addSongInstance(u"/music/unloaded.mp3", sym(u"song-none.bin")) == Ok);
  CHECK(f.show->durationMs() == 200000);
}

TEST_CASE("racks at a position, blueprints and rows for racks", "[show][add]") {
  ShowFixture f;
  positions(f);
  U_val rack = U::read(u"{[partNumber R10] [rackType rail] [description #<\"10 tube rack\">]}");
  CHECK(f.show->addRacks(1, rack.getMapZ(), true) == 1);
  f.selectPositions({u"B"});
  int steps = f.store(KindLayout)->numUndoSteps();
  REQUIRE(f.show->addRacks(2, rack.getMapZ(), true) == Ok);
  CHECK(f.rowsText(KindLayout) ==
        "[{[coordinates [1.0 0.0 0.0]] [partNumber R10] [position B] [rackType rail]} "
        "{[coordinates [3.0 0.0 0.0]] [partNumber R10] [position B] [rackType rail]}]");
  CHECK(f.store(KindLayout)->numUndoSteps() == steps + 1);
  CHECK(f.app.log.count("addPart R10 fill") == 1);

  U_val parts = U::read(u"{[R10 {[partNumber R10]}]}");
  U_val rows = U::read(u"[{[partNumber R10] [position C]} {[partNumber NOPE]} {[partNumber R10] [position A]}]");
  steps = f.store(KindLayout)->numUndoSteps();
  REQUIRE(f.show->addRacksFromRows(rows.getArrayZ(), parts.getMapZ()) == Ok);
  CHECK(f.store(KindLayout)->rows()->length() == 4);
  CHECK(f.store(KindLayout)->numUndoSteps() == steps + 1);

  REQUIRE(f.addRows(KindScript, u"[{[position B] [actionTime 1]} {[position C] [actionTime 2]}]") == Ok);
  CHECK(f.show->scriptRowsForRacks(4).length() == 2);
  CHECK(f.show->scriptRowsForRacks(2).length() == 2);
  CHECK(stringified(f.show->scriptRowsForRacks(3).getArrayZ()->mapAtIndexZ(0)->valAtKey(S::position.get())) == "B");
  CHECK(f.show->scriptRowsForRacks(3).length() == 1);
  CHECK(f.show->scriptRowsForRacks(7).isUndefined());
  CHECK(f.show->scriptUndoStepCount() == f.store(KindScript)->numUndoSteps());

  REQUIRE(f.show->addBlueprints(2) == Ok);
  CHECK(f.store(Vey_tables::KindBlueprints)->rows()->length() == 2);
}

TEST_CASE("camera key frames and presets", "[show][add]") {
  ShowFixture f;
  CHECK(nameOf(f.show->newCameraPresetName()) == "Preset 01");
  f.app.designWindow()->timeline_.currentTimeMs_ = 4500;
  f.app.designWindow()->camera.setTarget({1.234, 2.345, 3.456});
  REQUIRE(f.show->addCameraKeyFramesOrPresets(1, S::preset.get(), f.show->newCameraPresetName()) == Ok);
  U_map* preset = lastRow(f, KindCamera);
  CHECK(stringified(preset->valAtKey(S::type.get())) == "preset");
  CHECK(stringified(preset->valAtKey(S::keyFrameTime.get())) == "0");
  CHECK(stringified(preset->valAtKey(S::lookAtCoordinates.get())) == "[1.23 2.35 3.46]");
  CHECK(f.app.log.count("designView selectPreset #<\"Preset 01\">") +
            f.app.log.count("designView selectPreset Preset 01") ==
        1);
  CHECK(nameOf(f.show->newCameraPresetName()) == "Preset 02");

  REQUIRE(f.show->addCameraKeyFramesOrPresets(2, sym(u"other"), nullptr) == Ok);
  U_map* keyFrame = lastRow(f, KindCamera);
  CHECK(stringified(keyFrame->valAtKey(S::type.get())) == "key_frame");
  CHECK(stringified(keyFrame->valAtKey(S::keyFrameTime.get())) == "4500");
  CHECK(f.store(KindCamera)->rows()->length() == 3);
  CHECK(Vey_show::presetOrKeyFrame(S::preset.get()) == S::preset.get());
  CHECK(Vey_show::presetOrKeyFrame(nullptr) == S::key_frame.get());
  CHECK(f.show->removeCameraKeyFrame() == 0);
  CHECK(f.app.log.count("designView removeKeyFrame") == 1);
}
