// The firework sound player: the row each sound type and calibre plays,
// repeated plays and their bound, late plays, and a report recorded for real
// from 100 m away, on a hand-set clock.
#include <catch.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_sound_self_test_support.h"
#include "k/sound/k_3d_sound_player.h"
#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "os/os_files.h"
#include "test_support.h"
#include "u/base/u_log.h"
#include "u/self_test_table.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

using Vey_soundSelfTest::Played;
using Vey_soundSelfTest::rowsOf;

namespace {

// Passed to update as the listener's place and to most plays as the sound's, so the distance is
// zero and travel adds nothing to the times the cases compare.
const double kOrigin[3] = {0, 0, 0};
const float kIdentity[4] = {1, 0, 0, 0};

// Starting the clock at 1000 instead of 0 leaves room for times before it, such as clockMs() - 1,
// without wrapping an unsigned value.
struct Fixture : Vey_soundSelfTest::PlayerFixture {
  Fixture() { REQUIRE(player->update(1000, kOrigin, kIdentity) == 0); }
  // Moves the clock on by ms, one millisecond at a time, noting the time of
  // every sound the output is handed.
  void run(uint32_t ms) {
    // Single steps keep each noted time exact: one long step would stamp every sound handed over
    // within it with the same atMs.
    for (uint32_t i = 0; i < ms; ++i) {
      // The output has no clock of its own, so the time must be set before update, which is where
      // sounds are handed over.
      output->atMs = player->clockMs() + 1;
      player->update(player->clockMs() + 1, kOrigin, kIdentity);
    }
  }
};

}  // namespace

TEST_CASE("Each sound type and calibre plays its row of the table", "[soundPlayer]") {
  struct Case {
    U_symbolConstant& type;
    U_symbolConstant* secondary;
    double calibreMm;
    int row;
  };
  // The pairs sit on the edges of the choice: a break of 69.85 mm takes row 9 and one of 69.84 mm
  // row 35. lowPitch moves a jet from 49 to 50, while soft leaves a 25.4 mm report on row 16.
  const Case cases[] = {
      {S::report, nullptr, 25.4, 16},       {S::report, nullptr, 76.2, 18},
      {S::report, nullptr, 300, 23},        {S::n_break, nullptr, 69.85, 9},
      {S::n_break, nullptr, 69.84, 35},     {S::launch, &S::n_pipe, 50, 1},
      {S::launch, &S::cardboard, 100, 27},  {S::launch, nullptr, 100, 3},
      {S::launch, &S::cardboard, 25.4, 24}, {S::jet, nullptr, 0, 49},
      {S::jet, &S::lowPitch, 0, 50},        {S::crackle, nullptr, 50, 15},
      {S::crackle, &S::lowPitch, 50, 38},   {S::crackleBurst, nullptr, 25.4, 66},
      {S::whistle, nullptr, 0, 36},         {S::baraq, nullptr, 0, 37},
      {S::helicopter, nullptr, 0, 57},      {S::gerb, nullptr, 0, 71},
      {S::gerb, &S::lowPitch, 0, 72},       {S::report, &S::soft, 25.4, 16},
  };
  for (const Case& c : cases) {
    INFO(u8(c.type.name()) << " at " << c.calibreMm << " mm");
    Fixture f;
    // Read before the play, because rowsOf needs the counter the play started from, besides key
    // and pitch, to work back to the row.
    uint32_t counter = f.player->threeD().randomCounter();
    U_symbol* secondary = c.secondary ? c.secondary->get() : nullptr;
    CHECK(f.player->playTypedSound(c.type.get(), secondary, c.calibreMm, 0, kOrigin, f.player->clockMs(), 11) == 0);
    f.run(5);
    REQUIRE(f.output->played.size() == 1);
    // Comparing with a list of one also fails when several rows could explain the sound, as rows
    // sharing a sample might.
    CHECK(rowsOf(*f.player, f.output->played[0].key, f.output->played[0].pitch, counter) == std::vector<int>{c.row});
    CHECK(f.output->played[0].voicesPerKey == Vey_soundPlayer::sampleTable()[size_t(c.row)].voicesPerKey);
  }
}

TEST_CASE("A soft sound is quieter than a plain one, a bigger report louder", "[soundPlayer]") {
  // Each call gets a new fixture, the same counter and the same seed, so random variation cancels
  // out and two volumes differ by calibre or secondary type alone.
  auto volumeOf = [](U_symbolConstant* secondary, double calibreMm) {
    Fixture f;
    f.player->threeD().setRandomCounter(0);
    f.player->playTypedSound(S::report.get(), secondary ? secondary->get() : nullptr, calibreMm, 0, kOrigin,
                             f.player->clockMs(), 1);
    f.run(2);
    REQUIRE(f.output->played.size() == 1);
    return f.output->played[0].volume;
  };
  CHECK(volumeOf(&S::soft, 25.4) == Approx(volumeOf(nullptr, 25.4) * 0.5));
  CHECK(volumeOf(nullptr, 150) > volumeOf(nullptr, 100));
}

TEST_CASE("Silent sounds, unknown types and a missing output play nothing", "[soundPlayer]") {
  Fixture f;
  // With a duration of 3 the repeating types would give many plays and the group type a second
  // sound; silent has to hold back all of them and still answer 0.
  for (U_symbolConstant* type : {&S::report, &S::crackle, &S::gerb, &S::hummerGroup})
    CHECK(f.player->playTypedSound(type->get(), S::silent.get(), 50, 3, kOrigin, f.player->clockMs(), 1) == 0);
  // n_pipe is a secondary type of launches, not a type of its own, so it is answered with 1.
  CHECK(f.player->playTypedSound(S::n_pipe.get(), nullptr, 50, 3, kOrigin, f.player->clockMs(), 1) == 1);
  // playTypedSound takes an absolute time; one millisecond before the clock is accepted with 0 but
  // dropped.
  CHECK(f.player->playTypedSound(S::report.get(), nullptr, 50, 0, kOrigin, f.player->clockMs() - 1, 1) == 0);
  f.run(3000);
  CHECK(f.output->played.empty());

  Vey_soundPlayer* bare = new Vey_soundPlayer;
  CHECK(bare->playEffectSound(0, S::report.get(), nullptr, 50, 0, kOrigin, false, 1) == 1);
  uint32_t ms = 0;
  CHECK(bare->timeOfNextCreationOrPlay(&ms) == 1);
  bare->release();
}

TEST_CASE("A sustained crackle repeats its sample every 50 ms", "[soundPlayer]") {
  Fixture f;
  uint32_t start = f.player->clockMs() + 100;
  CHECK(f.player->playTypedSound(S::crackle.get(), nullptr, 50, 3.0, kOrigin, start, 5) == 0);
  f.run(2500);
  // 41 plays have 40 gaps of 50 ms: the first comes at 1101, the last at 3101. The run ends at
  // 3500, so a 42nd play at 3151 would show.
  REQUIRE(f.output->played.size() == 41);
  for (size_t i = 0; i < f.output->played.size(); ++i) {
    CHECK(f.output->played[i].key == f.player->sampleKey(39));
    // A sound due at a given time reaches the output in the update one millisecond later, hence
    // the 1.
    CHECK(f.output->played[i].atMs == start + 1 + 50 * i);
  }
  // Row 39, not its low twin 40: the pitches lie around 0.1.
  CHECK(f.output->played[0].pitch > -0.11);
}

TEST_CASE("A repeated sound read from a description is bounded", "[soundPlayer]") {
  Fixture f;
  std::string log;
  U::setLogSink([&](const char* b, int n) { log.append(b, size_t(n)); });
  // At one play per 50 ms, 100000 seconds would ask for about two million plays.
  f.player->playTypedSound(S::crackle.get(), nullptr, 50, 100000, kOrigin, f.player->clockMs(), 5);
  // The sink holds a reference to log, so it is replaced before log goes out of scope.
  U::setLogSink(U_logSink());
  CHECK(log.find("cut to 12000 plays") != std::string::npos);
  // 12000 plays at 50 ms take 600000 ms; the extra 10 ms let the last one through.
  f.run(Vey_soundPlayer::kMaxRepeatedPlays * 50 + 10);
  CHECK(f.output->played.size() == size_t(Vey_soundPlayer::kMaxRepeatedPlays));
}

TEST_CASE("Late sounds play at the clock, or not at all when skipped", "[soundPlayer]") {
  Fixture f;
  // playEffectSound takes its time relative to the clock, so -200 is already past; the flag after
  // the position decides between dropping the sound and playing it at once.
  CHECK(f.player->playEffectSound(-200, S::report.get(), nullptr, 25.4, 0, kOrigin, true, 1) == 0);
  f.run(10);
  CHECK(f.output->played.empty());
  uint32_t now = f.player->clockMs();
  CHECK(f.player->playEffectSound(-200, S::report.get(), nullptr, 25.4, 0, kOrigin, false, 1) == 0);
  f.run(10);
  REQUIRE(f.output->played.size() == 1);
  CHECK(f.output->played[0].atMs == now + 1);
}

TEST_CASE("Group sounds follow their group sample by up to 255 ms", "[soundPlayer]") {
  Fixture f;
  uint32_t now = f.player->clockMs();
  f.player->playTypedSound(S::hummerGroup.get(), nullptr, 0, 0, kOrigin, now, 21);
  f.run(300);
  REQUIRE(f.output->played.size() == 2);
  CHECK(f.output->played[0].key == f.player->sampleKey(62));
  CHECK(f.output->played[0].atMs == now + 1);
  U_symbol* hummer = f.output->played[1].key;
  CHECK((hummer == f.player->sampleKey(51) || hummer == f.player->sampleKey(52) || hummer == f.player->sampleKey(53)));
  // Measured from the group sample's own play at now + 1, so a delay of 0 passes too.
  CHECK(f.output->played[1].atMs - now - 1 <= 255);
}

TEST_CASE("A report 100 m away is recorded late by its travel", "[soundPlayer]") {
  struct Case {
    bool noTravelDelay;
    int earliestMs, latestMs;
  };
  // 100 m in about 295 ms is roughly 340 m/s, the speed of sound; with the delay turned off the
  // same report must start within 2 ms.
  for (Case c : {Case{false, 294, 296}, Case{true, 0, 2}}) {
    K_soundSelfTest::ScratchFolder app;
    REQUIRE(Os::makeFolder(u8(app.file("sounds")), 0700) == 0);
    REQUIRE(K_soundSelfTest::writeTone(app.file("sounds/report_salute_mix.wav"), 440, 20000, 300));
    std::u16string out = app.file("report.wav");
    K_audiereSoundPlayer* recorder = K_soundSelfTest::newRecordingPlayer(out);
    REQUIRE(recorder);
    Vey_soundSelfTest::FolderPlatform platform(app.file(""));
    Vey_soundPlayer* player = new Vey_soundPlayer;
    player->setSoundOutput(recorder);
    player->setPlatform(&platform);
    player->setNoTravelDelay(c.noTravelDelay);
    REQUIRE(player->update(0, kOrigin, kIdentity) == 0);
    const double at[3] = {0, 0, -100};
    REQUIRE(player->playEffectSound(0, S::report.get(), nullptr, 75, 0, at, false, 9) == 0);
    // Player and recorder advance in lockstep from 0, so a place in the recording is also a clock
    // time. 600 ms leaves ample room after the arrival near 295 ms.
    for (uint32_t t = 1; t <= 600; ++t) {
      player->update(t, kOrigin, kIdentity);
      recorder->advanceRecording(1);
    }
    // The recording has to be finished before its bytes are read back below.
    REQUIRE(recorder->finalizeRecording() == 0);
    player->release();
    recorder->release();
    std::vector<int16_t> samples = K_soundSelfTest::samplesOf(K_soundSelfTest::readBytes(out), 44);
    // Values of -1, 0 and 1 count as silence, so rounding noise is not taken for the sound's
    // start.
    size_t first = 0;
    while (first < samples.size() && std::abs(int(samples[first])) < 2) ++first;
    REQUIRE(first < samples.size());
    // Samples alternate between two channels, so halving the index gives the frame: index 26020 is
    // frame 13010, at 44100 frames a second about 295 ms.
    double ms = double(first / 2) * 1000 / 44100;
    INFO("first sound at " << ms << " ms");
    CHECK(ms >= c.earliestMs);
    CHECK(ms <= c.latestMs);
  }
}

TEST_CASE("Built-in self-tests of the firework sound player", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"Vey_soundPlayer::testBasics()", &Vey_soundPlayer::testBasics},
      {u"Vey_soundPlayer::testTimeOfNextCreationOrPlay()", &Vey_soundPlayer::testTimeOfNextCreationOrPlay},
  };
  checkSelfTests(kTests);
}
