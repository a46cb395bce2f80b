// Built-in self-tests of the firework sound player: the table, its loading,
// the choice of a few rows and the wait for the next sound, on an output
// that notes what it is asked to play.
#include <vector>

#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_sound_self_test_support.h"
#include "k/sound/k_3d_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_symbols.h"

using K_soundSelfTest::check;
using Vey_soundSelfTest::rowsOf;

namespace {

// Two tests drive a firework sound player by hand and look at what reached the noting output. Each
// starts from its own Fixture, so one test's clock, dice and played sounds do not carry over to
// the other. Calls to update move the clock, load the samples and send out what is due, so a sound
// is first requested and then heard after a later update. Check results are summed, which lets a
// test go on past a failure, and the sum is folded into 1 or 0 at the end.
constexpr const char16_t* kOwner = u"Vey_soundPlayer";
const double kOrigin[3] = {0, 0, 0};
const float kIdentity[4] = {1, 0, 0, 0};

struct Fixture : Vey_soundSelfTest::PlayerFixture {
  // Plays the request at the clock and answers the one row heard, or -1.
  int rowHeard(U_symbol* type, U_symbol* secondary, double calibreMm) {
    output->played.clear();
    // Read before the play, because the play draws its dice from this counter; rowsOf needs the
    // value from before those draws to redo the pitch.
    uint32_t counter = player->threeD().randomCounter();
    player->playTypedSound(type, secondary, calibreMm, 0, kOrigin, player->clockMs(), 7);
    player->update(player->clockMs() + 10, kOrigin, kIdentity);
    if (output->played.size() != 1) return -1;
    std::vector<int> rows = rowsOf(*player, output->played[0].key, output->played[0].pitch, counter);
    // Two rows with one key and equal expected pitch cannot be told apart, so an ambiguous match
    // answers -1, as silence does.
    return rows.size() == 1 ? rows[0] : -1;
  }
};

}  // namespace

int Vey_soundPlayer::testBasics() {
  int failed = 0;
  failed += check(sampleTable().size() == size_t(kSampleCount), kOwner, u"the sample table has 76 rows");
  {
    Vey_soundPlayer* bare = new Vey_soundPlayer;
    failed += check(bare->update(10, kOrigin, kIdentity) == 1, kOwner, u"update without an output fails");
    failed += check(bare->playTypedSound(S::report.get(), nullptr, 25.4, 0, kOrigin, 0, 1) == 1, kOwner,
                    u"a play without an output fails");
    failed += check(bare->sampleKey(0) == nullptr, kOwner, u"no keys before loading");
    bare->release();
  }
  Fixture f;
  // The key and definition checks below rely on this first update, since the keys are null before
  // loading.
  failed += check(f.player->update(0, kOrigin, kIdentity) == 0, kOwner, u"update loads the samples");
  failed += check(f.player->sampleKey(0) == f.player->sampleKey(7) && f.player->sampleKey(0) != f.player->sampleKey(8),
                  kOwner, u"rows of one file share one key");
  bool allDefined = true;
  // Definitions count from 1 and rows from 0: row 0 has 1 and row 75 has 76.
  for (int i = 0; i < kSampleCount; ++i) allDefined = allDefined && f.player->sampleDefinition(i) == i + 1;
  failed += check(allDefined, kOwner, u"every row has its definition");
  // Calibres are in millimetres, so 25.4 is one inch and 76.2 is three.
  failed += check(f.rowHeard(S::report.get(), nullptr, 25.4) == 16, kOwner, u"a one-inch report plays row 16");
  failed += check(f.rowHeard(S::report.get(), nullptr, 76.2) == 18, kOwner, u"a three-inch report plays row 18");
  failed += check(f.rowHeard(S::jet.get(), nullptr, 0) == 49, kOwner, u"a jet plays row 49");
  failed += check(f.rowHeard(S::jet.get(), S::lowPitch.get(), 0) == 50, kOwner, u"a low jet plays row 50");
  // The last rowHeard left its jet sound in the list, which would make the empty check below fail.
  f.output->played.clear();
  failed +=
      check(f.player->playTypedSound(S::report.get(), S::silent.get(), 25.4, 0, kOrigin, f.player->clockMs(), 1) == 0,
            kOwner, u"a silent sound answers 0");
  failed += check(f.player->playTypedSound(S::n_pipe.get(), nullptr, 25.4, 0, kOrigin, f.player->clockMs(), 1) == 1,
                  kOwner, u"an unknown sound type answers 1");
  f.player->update(f.player->clockMs() + 2000, kOrigin, kIdentity);
  failed += check(f.output->played.empty(), kOwner, u"neither plays anything");
  // A new output loads the samples again and keeps the definitions.
  auto* second = new Vey_soundSelfTest::NotingOutput;
  f.player->setSoundOutput(second);
  // The test drops its own reference here; the player goes on using the output in the update that
  // follows.
  second->release();
  f.player->update(f.player->clockMs() + 1, kOrigin, kIdentity);
  failed += check(f.player->sampleDefinition(kSampleCount - 1) == kSampleCount, kOwner,
                  u"reloading keeps each row's definition");
  return failed ? 1 : 0;
}

int Vey_soundPlayer::testTimeOfNextCreationOrPlay() {
  int failed = 0;
  Fixture f;
  f.player->update(1000, kOrigin, kIdentity);
  uint32_t ms = 0;
  failed += check(f.player->timeOfNextCreationOrPlay(&ms) == 1, kOwner, u"nothing pending answers 1");
  f.player->playEffectSound(500, S::report.get(), nullptr, 25.4, 0, kOrigin, false, 3);
  // The clock stands at 1000, so 1000 + 500 + 1 gives 1501, an absolute time and not a wait.
  failed += check(f.player->timeOfNextCreationOrPlay(&ms) == 0 && ms == 1501, kOwner,
                  u"a play 500 ms ahead is next at the clock + 501");
  f.player->update(1400, kOrigin, kIdentity);
  failed += check(f.player->timeOfNextCreationOrPlay(&ms) == 0 && ms == 1501, kOwner,
                  u"the time stays as the clock moves towards it");
  // An update exactly at the answered time is enough for the sound to go out.
  f.player->update(1501, kOrigin, kIdentity);
  failed += check(f.output->played.size() == 1, kOwner, u"the sound plays at that time");
  failed += check(f.player->timeOfNextCreationOrPlay(&ms) == 1, kOwner, u"then nothing is pending");
  f.player->playEffectSound(100, S::report.get(), nullptr, 25.4, 0, kOrigin, false, 3);
  f.player->stopAll();
  failed += check(f.player->timeOfNextCreationOrPlay(&ms) == 1, kOwner, u"stopAll drops what was scheduled");
  return failed ? 1 : 0;
}

U_REGISTER_SELF_TEST(Vey_soundPlayer, testBasics);
U_REGISTER_SELF_TEST(Vey_soundPlayer, testTimeOfNextCreationOrPlay);
