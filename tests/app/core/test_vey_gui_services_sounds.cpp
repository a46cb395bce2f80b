// The interface sounds of the GUI services, through a noting sound player on
// a hand-set clock: the volume, the events' samples and pitches, the quiet
// after a context menu, the ratchet's clicks and its timer, and muting.
#include <catch.hpp>

#include <cmath>
#include <vector>

#include "app/core/vey_gui_services.h"
#include "app/sound/vey_sound_self_test_support.h"
#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "os/os_files.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using Vey_soundSelfTest::Played;

namespace {

// A platform with a hand-set clock, a noting sound player and a timer table
// of one entry.
class SoundPlatform : public Vey_soundSelfTest::FolderPlatform {
 public:
  explicit SoundPlatform(std::u16string folder) : FolderPlatform(std::move(folder)) {}
  // The clock is a member, so a test moves time for the services by setting its ms.
  K_timerApi* createTimer() override { return &clock; }
  K_soundPlayerApi* createSoundPlayer() override {
    // The caller gets a reference of its own. The platform keeps the one it started with until its
    // destructor, so played can be read whatever the services release.
    output->retain();
    return output;
  }
  int setTimer(uint32_t* id, K_eventHandlerApi* h, double seconds) override {
    *id = 7;
    // Nothing fires by itself: the handler is only stored, and tickUntil calls it. A second call
    // would replace the first handler.
    handler = h;
    interval = seconds;
    // Counts every arming and is not lowered by killTimer, so a value of 1 means the timer was
    // armed just once.
    ++armed;
    return 0;
  }
  int killTimer(uint32_t id) override {
    killedId = id;
    killedAtMs = clock.ms;
    // Without a handler tickUntil still moves the clock but delivers no more ticks.
    handler = nullptr;
    return 0;
  }
  K_soundSelfTest::HandClock clock;
  Vey_soundSelfTest::NotingOutput* output = new Vey_soundSelfTest::NotingOutput;
  K_eventHandlerApi* handler = nullptr;
  double interval = 0;
  int armed = 0;
  uint32_t killedId = 0, killedAtMs = 0;
  ~SoundPlatform() override { output->release(); }
};

struct Fixture {
  K_soundSelfTest::ScratchFolder folder;
  // The order of the members matters: the platform is built from folder, and the services from the
  // evaluator and the platform.
  SoundPlatform platform{folder.file("")};
  U_evaluator ev;
  Vey_guiServices* services = new Vey_guiServices(&ev, &platform);
  // Runs before any member is destroyed, so the services go while their evaluator and platform
  // still exist.
  ~Fixture() { delete services; }
  std::vector<Played>& played() { return platform.output->played; }
  // Sets both clocks together: the services read one, and the other gives the time noted with each
  // sound.
  void at(uint32_t ms) {
    platform.clock.ms = ms;
    platform.output->atMs = ms;
  }
  void sound(U_symbolConstant& event, const U_val& data = U_val()) { services->playUiSound(event.get(), data); }
  // The timer's ticks up to ms, one every millisecond while it is armed.
  void tickUntil(uint32_t ms) {
    // The clock only goes forward here; a time already passed does nothing. Ticks come every
    // millisecond whatever interval was asked for, so the gaps between clicks are decided by the
    // services and not by the timer. The handler is tested anew at each step because a tick may
    // kill the timer.
    while (platform.clock.ms < ms) {
      at(platform.clock.ms + 1);
      K_platformEvent tick;
      tick.type = K_platformEvent::TypeTimer;
      bool handled = false;
      if (platform.handler) platform.handler->handleEvent(tick, &handled);
    }
  }
  U_symbol* sample(uint32_t i) { return services->samples()->valAtIndex(i).getSymbolZ(); }
};

// Element 2 of a table row is the sample's own volume, before the interface volume and the event's
// factor are applied.
double sampleVolume(uint32_t i) {
  return Vey_guiServices::sampleTable().getArrayZ()->valAtIndex(i).at(U_val(2)).doublePermissiveZ();
}

}  // namespace

TEST_CASE("Interface sounds play their samples at the interface volume", "[guiServices]") {
  Fixture f;
  REQUIRE(f.services->samples()->length() == 52);
  f.at(1000);
  f.sound(S::character);
  REQUIRE(f.played().size() == 1);
  CHECK(f.played()[0].key == f.sample(0));
  // The sample's own volume of 0.2 times the initial uiVolume of 0.5 gives 0.1.
  CHECK(f.played()[0].volume == Approx(0.2 * 0.5));
  CHECK(f.played()[0].pan == 0);
  CHECK(f.played()[0].voicesPerKey == -1);

  f.ev.setVariable(S::uiVolume.get(), U_val(0.0), false);
  f.sound(S::character);
  // At volume 0 the player is not called at all, rather than being asked for a silent sound.
  CHECK(f.played().size() == 1);
  // A value that is no number falls back to 0.5, as the volume expected below shows.
  f.ev.setVariable(S::uiVolume.get(), U_val(S::yes.get()), false);
  f.sound(S::character);
  REQUIRE(f.played().size() == 2);
  CHECK(f.played()[1].volume == Approx(0.2 * 0.5));
  // At full volume the factors in the cases below can be compared without a further multiplier.
  f.ev.setVariable(S::uiVolume.get(), U_val(1.0), false);

  struct Case {
    U_symbolConstant& event;
    uint32_t sample;
    double factor, pitch;
  };
  // Each row gives the event, the index of its sample, the factor on that sample's volume and the
  // pitch. Events may share a sample: contextMenuClose and softCorkPop both use 23, the first at
  // pitch -0.25 and the second at 0.45 of the volume.
  const Case cases[] = {
      {S::contextMenuClose, 23, 1, -0.25},
      {S::softHoverOn, 18, 0.45, 0},
      {S::operation, 1, 1, -0.3},
      {S::viewChange, 26, 1, -1.0},
      {S::specialInteractionMode, 26, 1, -0.9},
      {S::altMouseDown, 4, 1, -0.66742},
      {S::softKerchunk, 37, 0.45, 0},
      {S::woodyOpening, 51, 1, 0},
      {S::softCorkPop, 23, 0.45, 0},
      {S::undo, 41, 1, 0},
  };
  for (const Case& c : cases) {
    INFO(u8(c.event.name()));
    f.played().clear();
    f.sound(c.event);
    REQUIRE(f.played().size() == 1);
    CHECK(f.played()[0].key == f.sample(c.sample));
    CHECK(f.played()[0].volume == Approx(sampleVolume(c.sample) * c.factor));
    CHECK(f.played()[0].pitch == Approx(c.pitch));
  }
  f.played().clear();
  f.sound(S::textOperation, U_val(S::cutCopyPaste.get()));
  f.sound(S::textOperation, U_val(S::copy.get()));
  f.sound(S::n_pipe);
  // Three events were sent and two sounds are expected, so the count also proves that one of them
  // is silent.
  REQUIRE(f.played().size() == 2);
  CHECK(f.played()[0].key == f.sample(1));
  CHECK(f.played()[1].key == f.sample(0));
}

TEST_CASE("Menu items are quiet just after a context menu, pitched by their number", "[guiServices]") {
  Fixture f;
  f.at(5000);
  f.sound(S::contextMenuOpen);
  f.played().clear();
  // 50 ms after the menu opened the item is silent, and at 150 ms it sounds, so the end of the
  // quiet time lies between the two.
  f.at(5050);
  f.sound(S::menuItem, U_val(1));
  CHECK(f.played().empty());
  f.at(5150);
  f.sound(S::menuItem, U_val(1));
  REQUIRE(f.played().size() == 1);
  // The pitch is minus the item number divided by 8, so item 1 gives -0.125 and item 8 below gives
  // -1.
  CHECK(f.played()[0].pitch == Approx(-0.125));
  // A clock that went back does not silence.
  f.at(4000);
  f.sound(S::menuItem, U_val(8));
  f.sound(S::menuItem, U_val(-2));
  // The fraction is dropped before the division: 2.9 counts as 2 and gives -0.25. The symbol on
  // the next line is no number and plays at pitch 0.
  f.sound(S::menuItem, U_val(2.9));
  f.sound(S::menuItem, U_val(S::yes.get()));
  REQUIRE(f.played().size() == 5);
  CHECK(f.played()[1].pitch == Approx(-1.0));
  CHECK(f.played()[2].pitch == Approx(0.25));
  CHECK(f.played()[3].pitch == Approx(-0.25));
  CHECK(f.played()[4].pitch == 0);
}

TEST_CASE("A dragged value clicks like a ratchet", "[guiServices]") {
  Fixture f;
  f.ev.setVariable(S::uiVolume.get(), U_val(1.0), false);
  f.at(1000);
  f.sound(S::mouseDown);
  CHECK(f.platform.armed == 1);
  // The interval is in seconds, so the timer is asked to tick every 10 ms.
  CHECK(f.platform.interval == 0.01);
  // Drops whatever mouseDown played, so that the sections count clicks alone. Catch runs the lines
  // above again for each section, so each one starts with a new fixture at 1000 ms.
  f.played().clear();

  SECTION("five positions click at least 20 ms apart") {
    f.sound(S::graduation, U::read(u"[1 5]"));
    f.tickUntil(1300);
    REQUIRE(f.played().size() == 5);
    // The first click comes from the call itself, since the first tick is not delivered before
    // 1001.
    CHECK(f.played()[0].atMs == 1000);
    for (size_t i = 0; i < 5; ++i) {
      CHECK(f.played()[i].key == f.sample(4));
      CHECK(f.played()[i].volume == Approx(0.2));
      // The ratchet starts at 0 and clicks once for each position passed, with a pitch of minus
      // the position divided by 32; position 5 gives -5/32.
      CHECK(f.played()[i].pitch == Approx(-double(i + 1) / 32));
      if (i) CHECK(f.played()[i].atMs - f.played()[i - 1].atMs > 20);
    }
    f.played().clear();
    // The ratchet goes on from 5, where it stopped, down to -3, which makes eight clicks: 4, 3, 2,
    // 1, 0, -1, -2, -3. Index 4 is thus position 0 at pitch 0, and index 5 is position -1 at 1/32.
    f.sound(S::graduation, U::read(u"[1 -3]"));
    f.tickUntil(1600);
    REQUIRE(f.played().size() == 8);
    CHECK(f.played().back().pitch == Approx(3.0 / 32));
    CHECK(f.played()[4].pitch == 0);
    CHECK(f.played()[5].pitch == Approx(1.0 / 32));
  }

  SECTION("far from the target it clicks faster") {
    f.sound(S::graduation, U::read(u"[1 20]"));
    f.tickUntil(1600);
    REQUIRE(f.played().size() == 20);
    // With 20 as the target, clicks 1 to 14 start at least 6 away and come 11 to 20 ms after the
    // one before. Clicks 15 to 19 are nearer and wait more than 20 ms.
    for (size_t i = 1; i < 20; ++i) {
      uint32_t gap = f.played()[i].atMs - f.played()[i - 1].atMs;
      INFO("click " << i);
      // Before click i the ratchet stood at position i, 20 - i from the target.
      if (20 - i >= 6) CHECK((gap > 10 && gap <= 20));
      else CHECK(gap > 20);
    }
  }

  SECTION("stopping ends the clicks and the timer dies 5 s later") {
    f.sound(S::graduation, U::read(u"[1 20]"));
    f.tickUntil(1030);
    size_t clicks = f.played().size();
    f.services->stopUiSound();
    f.tickUntil(7000);
    CHECK(f.played().size() == clicks);
    CHECK(f.platform.killedId == 7);
    // The accepted window is 6000 to 6030, so the 5 s may be counted from any moment since the
    // clicking began at 1000, not just from the stop at 1030.
    CHECK(f.platform.killedAtMs >= 1030 + 5000 - 30);
    CHECK(f.platform.killedAtMs <= 1030 + 5000);
    // An id of 0 means that no timer is armed.
    CHECK(f.services->ratchetTimerId() == 0);
  }

  SECTION("muted, nothing sounds") {
    // The timer was armed before muting, so ticks still arrive below and have to stay silent too.
    f.services->setUiSoundsMuted(true);
    f.sound(S::graduation, U::read(u"[1 5]"));
    f.sound(S::character);
    f.sound(S::mouseDown);
    f.tickUntil(1300);
    CHECK(f.played().empty());
    CHECK(f.services->uiSoundsMuted());
  }

  SECTION("other data plays nothing") {
    // The data must be a pair of whole numbers: a single element, a fraction and a bare number are
    // each ignored.
    f.sound(S::graduation, U::read(u"[1]"));
    f.sound(S::graduation, U::read(u"[1.5 2]"));
    f.sound(S::graduation, U_val(3));
    f.tickUntil(1100);
    CHECK(f.played().empty());
  }
}

TEST_CASE("Without a platform no interface sound plays", "[guiServices]") {
  U_evaluator ev;
  auto* services = new Vey_guiServices(&ev, nullptr);
  CHECK(services->samples()->length() == 0);
  CHECK(services->playUiSound(S::character.get(), U_val()) == 0);
  CHECK(services->playUiSound(S::graduation.get(), U::read(u"[1 5]")) == 0);
  // The graduation event would need ticks to go on clicking, but without a platform no timer is
  // armed for it.
  CHECK(services->ratchetTimerId() == 0);
  delete services;
}

TEST_CASE("Interface sounds are heard in a recording", "[guiServices]") {
  // The services' own player records: the key of a sample reaches its file
  // in the application folder, at the interface volume.
  class RecordingPlatform : public Vey_soundSelfTest::FolderPlatform {
   public:
    using FolderPlatform::FolderPlatform;
    K_timerApi* createTimer() override { return &clock; }
    K_soundPlayerApi* createSoundPlayer() override {
      // This reference is for the caller; the test keeps its own and releases it at the end of
      // each pass.
      recorder->retain();
      return recorder;
    }
    K_soundSelfTest::HandClock clock;
    K_audiereSoundPlayer* recorder = nullptr;
  };
  // The pass at volume 0 is the control: it shows that the peak found at 0.5 comes from the
  // interface sound and not from the recording itself.
  for (double volume : {0.5, 0.0}) {
    INFO("uiVolume " << volume);
    K_soundSelfTest::ScratchFolder app;
    REQUIRE(Os::makeFolder(u8(app.file("sounds")), 0700) == 0);
    // This is the file of the sample that the character event plays, and the only sound the test
    // puts in the folder.
    REQUIRE(K_soundSelfTest::writeTone(app.file("sounds/ui_fun_01_77_key_down.wav"), 880, 20000, 100));
    std::u16string out = app.file("ui.wav");
    RecordingPlatform platform(app.file(""));
    platform.recorder = K_soundSelfTest::newRecordingPlayer(out);
    REQUIRE(platform.recorder);
    U_evaluator ev;
    auto* services = new Vey_guiServices(&ev, &platform);
    // Set after the services are made, because their constructor binds uiVolume to 0.5.
    ev.setVariable(S::uiVolume.get(), U_val(volume), false);
    services->playUiSound(S::character.get(), U_val());
    REQUIRE(platform.recorder->advanceRecording(200) == 0);
    // The recording has to be finished before its file is read back below.
    REQUIRE(platform.recorder->finalizeRecording() == 0);
    delete services;
    platform.recorder->release();
    std::vector<int16_t> samples = K_soundSelfTest::samplesOf(K_soundSelfTest::readBytes(out), 44);
    // 2 * 44100 / 5 is 17640 values, which is 200 ms of two channels and matches the time advanced
    // above.
    REQUIRE(samples.size() >= 2 * 44100 / 5);
    if (volume > 0) CHECK(K_soundSelfTest::peakOf(samples, 0) > 100);
    else CHECK(K_soundSelfTest::peakOf(samples, 0) == 0);
  }
}
