// Built-in self-tests of sounds in 3D: definitions and their limits, travel
// time at the speed of sound, gain by distance and pan by heading, on an
// output that notes every sound handed to it instead of playing it.
#include <cmath>
#include <vector>

#include "k/platform/support/k_dice_bag.h"
#include "k/sound/k_3d_sound_player.h"
#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "u/base/u_unit_test.h"
#include "u/math/u_math_scalar.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

using K_soundSelfTest::check;

namespace {

// Drives a 3D player by its own millisecond clock and compares what reaches the noting output with
// values worked out by hand or by formula, so no sound device and no real time is involved.
// Fixture joins a player, its output and one plain definition, and each test makes a fresh one,
// which starts with the clock at 0 and the listener at the origin. A failed check is counted and
// the test goes on, answering 1 at the end if there was one. The tests are registered at the foot
// of the file.
constexpr const char16_t* kOwner = u"K_3dSoundPlayer";

struct Played {
  U_symbol* key;
  double volume, pitch, pan;
  int32_t voicesPerKey;
  uint32_t atMs;
};

// Notes what reaches it, with the 3D player's clock at that moment.
class NotingOutput : public K_audiereSoundPlayer {
 public:
  // The base class accepts a null timer, and no device is opened, as no sound is loaded here.
  NotingOutput() : K_audiereSoundPlayer(nullptr) {}
  int playSound(U_symbol* key, double volume, double pitch, double pan, int32_t voicesPerKey) override {
    played.push_back({key, volume, pitch, pan, voicesPerKey, clock ? clock->elapsedMs() : 0});
    return 0;
  }
  std::vector<Played> played;
  // Not owned; while it is null, sounds are noted at 0 ms.
  const K_3dSoundPlayer* clock = nullptr;
};

struct Fixture {
  K_3dSoundPlayer player;
  NotingOutput* output = new NotingOutput;
  U_symbol* key = U::internSymbol(u"/sounds/3d-self-test.wav");
  int32_t def = 0;
  Fixture() {
    output->clock = &player;
    player.setOutput(output);
    // Given up only after setOutput has retained the output. From here on the player keeps it
    // alive, so the raw pointer is good for as long as the player is.
    output->release();
    player.addSoundDef(&def, key, 0, 0, 0, 4);
  }
};

const double kOrigin[3] = {0, 0, 0};
const float kIdentity[4] = {1, 0, 0, 0};

}  // namespace

int K_3dSoundPlayer::testBasics() {
  int failed = 0;
  {
    K_3dSoundPlayer bare;
    int32_t index = 0;
    failed += check(bare.advance(10) == 1, kOwner, u"advance without an output fails");
    uint32_t ms = 0;
    failed += check(bare.timeUntilNextCreationOrPlay(&ms) == 1, kOwner, u"nothing scheduled answers 1");
    failed += check(bare.addSoundDef(&index, nullptr, 0, 0, 0, 4) == 1, kOwner, u"a null key is refused");
    U_symbol* key = U::internSymbol(u"/sounds/3d-basics.wav");
    // The same key may be defined again and again; each definition takes a slot of its own, so the
    // last index is 100.
    for (int i = 0; i < kMaxDefinitions; ++i) bare.addSoundDef(&index, key, 0, 0, 0, 4);
    failed += check(index == kMaxDefinitions, kOwner, u"100 definitions fit");
    failed += check(bare.addSoundDef(&index, key, 0, 0, 0, 4) == 1, kOwner, u"the 101st is refused");
    failed += check(bare.playSoundDef(0, kOrigin, 1, 0) == 1 && bare.playSoundDef(101, kOrigin, 1, 0) == 1, kOwner,
                    u"indexes 0 and past the definitions are refused");
  }
  Fixture f;
  f.player.setListener(kOrigin, kIdentity);
  // Compared as a difference, so the check does not depend on where the counter starts.
  uint32_t counter = f.player.randomCounter();
  failed += check(f.player.playSoundDef(f.def, kOrigin, 0.8, 0) == 0, kOwner, u"playSoundDef");
  failed += check(f.player.randomCounter() == counter + 2, kOwner, u"a play takes two draws of the dice bag");
  // The start is 0 + 0 + 1 and the travel 0, so one millisecond is just enough.
  f.player.advance(1);
  failed += check(f.output->played.size() == 1, kOwner, u"a sound at the listener plays at once");
  if (f.output->played.size() == 1) {
    const Played& p = f.output->played[0];
    failed += check(p.key == f.key && std::fabs(p.volume - 0.8) < 1e-12 && p.pan == 0 && p.voicesPerKey == 4, kOwner,
                    u"at the listener: full gain, pan 0");
  }
  // Turned a quarter round the vertical axis, the listener's right is -z.
  const float turned[4] = {float(std::sqrt(0.5)), 0, float(std::sqrt(0.5)), 0};
  // With w and y both the root of one half, the right axis comes out as (0, 0, -1), the very
  // direction of a sound at z = -5, so the pan is 1. The orientation is held in floats, hence the
  // wider tolerance below.
  f.player.setListener(kOrigin, turned);
  const double behind[3] = {0, 0, -5};
  // This and the turned listener stay in force for the rest of the test; the later sounds lie at
  // the listener, where neither changes the volume or the pitch.
  f.player.setNoTravelDelay(true);
  f.player.playSoundDef(f.def, behind, 1, 0);
  f.player.advance(1);
  failed += check(f.output->played.size() == 2 && std::fabs(f.output->played[1].pan - 1) < 1e-6, kOwner,
                  u"a sound on the listener's right pans right");
  // The variations: pitch + r2 × variation, volume × (1 − r1 × variation).
  int32_t varied = 0;
  f.player.addSoundDef(&varied, f.key, 0.25, 0.5, 0.5, -1);
  // Fixes the two draws of the next play as numbers 40 and 41, which are drawn again below to work
  // out the expected values.
  f.player.setRandomCounter(40);
  f.player.playSoundDef(varied, kOrigin, 1, 0);
  f.player.advance(1);
  double r1 = K_diceBag::nthRandomDouble(40), r2 = K_diceBag::nthRandomDouble(41);
  failed += check(f.output->played.size() == 3 &&
                      std::fabs(f.output->played[2].pitch - std::min(1.0, 0.25 + r2 * 0.5)) < 1e-12 &&
                      std::fabs(f.output->played[2].volume - (1 - r1 * 0.5)) < 1e-12,
                  kOwner, u"pitch and volume vary by the dice bag");
  // Still 501 ms away when it is dropped, so a pending sound is what clearScheduled has to forget.
  f.player.playSoundDef(f.def, kOrigin, 1, 500);
  f.player.clearScheduled();
  uint32_t ms = 0;
  failed += check(f.player.timeUntilNextCreationOrPlay(&ms) == 1, kOwner, u"clearScheduled drops what waits");
  return failed ? 1 : 0;
}

int K_3dSoundPlayer::testFast3DSequence() {
  int failed = 0;
  // Travel takes exactly 1000 ms from here, and the place lies along +x, straight to the right of
  // an unturned listener.
  const double far[3] = {340.29, 0, 0};
  for (bool noTravel : {false, true}) {
    Fixture f;
    f.player.setNoTravelDelay(noTravel);
    f.player.playSoundDef(f.def, far, 1, 0);
    // The same sum that schedule forms for a delay of 0.
    uint32_t start = f.player.elapsedMs() + 1;
    uint32_t ms = 0;
    failed +=
        check(f.player.timeUntilNextCreationOrPlay(&ms) == 0 && ms == 1, kOwner, u"the sound's start is 1 ms ahead");
    // Single milliseconds make the noted time exact. The slower run needs 1001 steps, so the limit
    // only ends a run in which nothing arrives.
    for (int i = 0; i < 1500 && f.output->played.empty(); ++i) f.player.advance(1);
    uint32_t expected = start + (noTravel ? 0 : 1000);
    failed += check(f.output->played.size() == 1 && f.output->played[0].atMs == expected, kOwner,
                    noTravel ? u"without travel delay the sound plays at its start time"
                             : u"a sound 340.29 m away plays 1000 ms after its start");
    // The flag changes the time alone: gain and pan are the same in both runs.
    if (!f.output->played.empty())
      failed += check(std::fabs(f.output->played[0].volume - U_math::interpPow(10, 2000, 1, 0, 340.29, 0.5)) < 1e-12 &&
                          std::fabs(f.output->played[0].pan - 1) < 1e-12,
                      kOwner, u"the gain falls with distance and a sound on the right pans right");
  }
  return failed ? 1 : 0;
}

int K_3dSoundPlayer::testHighResolution3DSequence() {
  Fixture f;
  int failed = 0;
  // Sounds at 0 to 1900 m, started 0 to 950 ms apart; each must reach the
  // listener at its start plus its travel, to the millisecond.
  struct Expect {
    double distance;
    uint32_t arrival;
  };
  std::vector<Expect> expected;
  for (int i = 0; i < 20; ++i) {
    double distance = 100.0 * i;
    const double at[3] = {0, distance, 0};
    // As 7 and 20 share no factor, each delay from 0 to 950 comes up once, out of order: sound 1
    // waits 350 ms, sound 3 only 50.
    uint32_t delay = uint32_t(50 * ((i * 7) % 20));
    f.player.playSoundDef(f.def, at, 1, delay);
    // For sound 1 this is 350 + 1 + 294 = 645 ms, the travel of 293.87 ms being rounded to the
    // nearest.
    expected.push_back({distance, delay + 1 + uint32_t(std::floor(distance * 0.0029386699579770194 * 1000 + 0.5))});
  }
  uint32_t wait = 0;
  failed += check(f.player.timeUntilNextCreationOrPlay(&wait) == 0 && wait == 1, kOwner, u"the first start is next");
  // The last arrival is that of the sound at 1900 m, at 650 + 1 + 5583 = 6234 ms, well inside the
  // limit.
  for (int step = 0; step < 7000 && f.output->played.size() < expected.size(); ++step) f.player.advance(1);
  failed += check(f.output->played.size() == expected.size(), kOwner, u"every sound arrives");
  for (const Expect& e : expected) {
    bool found = false;
    // Sounds are noted in order of arrival, not of scheduling, so each is looked up by its time
    // and by the gain of its distance.
    for (const Played& p : f.output->played)
      if (p.atMs == e.arrival && std::fabs(p.volume - U_math::interpPow(10, 2000, 1, 0, e.distance, 0.5)) < 1e-12)
        found = true;
    failed += check(found, kOwner, u"a sound arrives at its start plus its travel, with its distance's gain");
  }
  uint32_t ms = 0;
  failed += check(f.player.timeUntilNextCreationOrPlay(&ms) == 1, kOwner, u"nothing is left pending");
  return failed ? 1 : 0;
}

U_REGISTER_SELF_TEST(K_3dSoundPlayer, testFast3DSequence);
U_REGISTER_SELF_TEST(K_3dSoundPlayer, testBasics);
U_REGISTER_SELF_TEST(K_3dSoundPlayer, testHighResolution3DSequence);
