// Built-in self-tests of the sound player base: the volume law, tombstones,
// the stream limit, the per-key throttle, the simultaneous-play limit and
// the reuse of voices between keys. Each runs on a recording player, whose
// clock is the recorded time the test advances by hand, and on tones it
// writes itself.
#include <cmath>

#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

using K_soundSelfTest::check;

namespace {

// Checks the volume law by direct calls and the player's limits through a Fixture, which sets the
// limits, starts a recording and then lets the test play. A start answers 0 when accepted and 1
// when refused, so the tests compare answers, move the recorded clock with advanceRecording and
// count the voices still playing. No recorded time passes between two starts unless the test
// advances it; where several starts must fall together, limit 6 is set to 1 to turn the throttle
// off. Failed checks are summed, and a test with any failure answers 1.
constexpr const char16_t* kOwner = u"K_soundPlayerApi";

// Interning gives equal pathnames the same symbol, so repeated calls for one file name the same
// key. The pathname serves as both the key and the file to load.
U_symbol* keyOf(const std::u16string& pathname) { return U::internSymbol(pathname.c_str()); }

// A recording player with the limits set before its first use.
struct Fixture {
  // Declared first because the initialisers of tone and other call it, and destroyed last, after
  // the destructor has released the player that records into it.
  K_soundSelfTest::ScratchFolder folder;
  K_audiereSoundPlayer* player = nullptr;
  std::u16string tone = folder.file("tone.wav");
  std::u16string other = folder.file("other.wav");

  explicit Fixture(std::initializer_list<std::pair<int, int32_t>> limits = {}) {
    K_soundSelfTest::writeTone(tone, 440, 8000, 300);
    K_soundSelfTest::writeTone(other, 660, 8000, 300);
    player = new K_audiereSoundPlayer(nullptr);
    for (auto [kind, value] : limits) player->setLimit(kind, value);
    // A nonzero answer means the recording did not start. The player is then released and set to
    // null, so tests must check it before use and the destructor does not release it twice.
    if (player->record(folder.file("out.raw").c_str())) {
      player->release();
      player = nullptr;
    }
  }
  ~Fixture() {
    if (player) player->release();
  }
  // Plays at full volume. Answers 0 when the request is accepted and 1 when it is refused.
  int play(const std::u16string& path, int32_t voicesPerKey = 4) {
    return player->playSound(keyOf(path), 1, 0, 0, voicesPerKey);
  }
};

}  // namespace

int K_soundPlayerApi::testAmplitudeScaleFromVolume() {
  int failed = 0;
  failed += check(amplitudeScaleFromVolume(0) == 0, kOwner, u"volume 0 gives amplitude 0");
  failed += check(amplitudeScaleFromVolume(0.009) == 0, kOwner, u"volume 0.009 gives 0");
  failed += check(amplitudeScaleFromVolume(1) == 1, kOwner, u"volume 1 gives 1");
  failed += check(amplitudeScaleFromVolume(2) == 1, kOwner, u"volume 2 gives 1");
  failed += check(amplitudeScaleFromVolume(std::nan("")) == 0, kOwner, u"a volume that is no number gives 0");
  // Steps through 256 evenly spaced volumes. The two bounds below pin the curve's shape: k = 127
  // (volume 0.498) may give at most 0.25, and k = 226 (volume 0.886) must give at least 0.5.
  for (int k = 0; k < 256; ++k) {
    double v = k / 255.0;
    double a = amplitudeScaleFromVolume(v);
    if (std::fabs(volumeFromAmplitudeScale(a) - v) > 0.01)
      failed += check(false, kOwner, u"the volume's round trip differs by more than 0.01");
    if (k < 128 && a > 0.25) failed += check(false, kOwner, u"a volume below 128/255 gives more than 0.25");
    if (k > 225 && a < 0.5) failed += check(false, kOwner, u"a volume above 225/255 gives less than 0.5");
  }
  failed +=
      check(volumeFromAmplitudeScale(0) == 0 && volumeFromAmplitudeScale(1) == 1 && volumeFromAmplitudeScale(5) == 1,
            kOwner, u"the inverse is limited to 0..1");
  return failed ? 1 : 0;
}

int K_soundPlayerApi::testFileNotFoundTombstone() {
  int failed = 0;
  {
    Fixture f;
    if (!f.player) return check(false, kOwner, u"no recording player");
    std::u16string missing = f.folder.file("missing.wav");
    // This first try leaves the tombstone that the checks below rely on.
    failed += check(f.play(missing) == 1, kOwner, u"a missing file plays nothing");
    // Made after the first try: the tombstone keeps the key from being read.
    K_soundSelfTest::writeTone(missing, 440, 8000, 300);
    // Leaves the 33-ms frame of the first try, so that the refusal below cannot come from two
    // starts in one frame.
    f.player->advanceRecording(100);
    failed += check(f.play(missing) == 1, kOwner, u"a tombstone is never loaded again");
    failed += check(f.play(f.tone) == 0, kOwner, u"other keys still play");
  }
  {
    // One key entry (limit 1 − limit 3 = 1), the throttle off.
    Fixture f({{1, 51}, {6, 1}});
    if (!f.player) return 1;
    std::u16string missing = f.folder.file("missing.wav");
    failed += check(f.play(missing) == 1, kOwner, u"missing file: 1");
    failed += check(f.play(missing) == 1, kOwner, u"missing file again: 1");
    // The tone's file exists and the throttle is off, so the refusal shows that a tombstone counts
    // as an entry and does not give way to a new key.
    failed += check(f.play(f.tone) == 1, kOwner, u"the tombstone holds the only entry");
  }
  return failed ? 1 : 0;
}

int K_soundPlayerApi::testOutputStreamResourceLimits() {
  Fixture f({{3, 2}});
  if (!f.player) return check(false, kOwner, u"no recording player");
  int failed = 0;
  // Comes before the two good opens on purpose: with a limit of 2, both can succeed only if the
  // failed open used up no stream.
  failed +=
      check(f.player->openStream(f.folder.file("missing.wav").c_str()) == 0, kOwner, u"a missing file opens no stream");
  int32_t a = f.player->openStream(f.tone.c_str());
  int32_t b = f.player->openStream(f.other.c_str());
  failed += check(a && b, kOwner, u"two streams open");
  failed += check(f.player->openStream(f.tone.c_str()) == 0, kOwner, u"the third stream is over the limit");
  int32_t sound = 0;
  bool isStream = false;
  // The handle is taken apart again: voice 3 with sound 5 would be 3 * 65536 + 5 = 196613, where
  // the shift by 16 gives 3 and the mask gives 5. voiceSound must stand first, since it fills the
  // two variables compared after it.
  failed += check(f.player->voiceSound(a >> 16, &sound, &isStream) == 0 && sound == (a & 0xFFFF) && isStream, kOwner,
                  u"a handle is the sound plus the voice times 65536");
  failed += check(f.player->closeStream(a) == 0, kOwner, u"closeStream");
  failed += check(f.player->closeStream(0) == 1, kOwner, u"closeStream of handle 0 fails");
  int32_t c = f.player->openStream(f.tone.c_str());
  failed += check(c != 0, kOwner, u"a closed stream makes room for another");
  f.player->closeStream(b);
  f.player->closeStream(c);
  return failed ? 1 : 0;
}

int K_soundPlayerApi::testRateLimiting() {
  int failed = 0;
  {
    Fixture f;
    if (!f.player) return check(false, kOwner, u"no recording player");
    f.player->advanceRecording(1000);
    failed += check(f.play(f.tone) == 0, kOwner, u"the first start of a key plays");
    failed += check(f.play(f.tone) == 1, kOwner, u"a second start in the same 33-ms frame is refused");
    // 300 ms over 4 voices: a start every (300 / 33) / 4 = 2.25 frames.
    f.player->advanceRecording(34);
    failed += check(f.play(f.tone) == 1, kOwner, u"a start one frame later is too close while the key plays");
    // 34 + 66 = 100 ms since the accepted start, which is three whole frames and more than 2.25.
    // The refused starts in between must not have restarted the wait.
    f.player->advanceRecording(66);
    failed += check(f.play(f.tone) == 0, kOwner, u"three frames later the key plays again");
    int32_t count = 0;
    f.player->playingVoiceCountOfKey(keyOf(f.tone), &count);
    // The first voice is 100 ms into its 300-ms tone and still plays beside the new one.
    failed += check(count == 2, kOwner, u"two voices of the key play");
    f.player->advanceRecording(1000);
    f.player->playingVoiceCountOfKey(keyOf(f.tone), &count);
    failed += check(count == 0, kOwner, u"the voices end with their sound");
    f.player->playingVoiceCountOfKey(keyOf(f.other), &count);
    failed += check(count == 0, kOwner, u"an unknown key has no voices");
  }
  {
    Fixture f({{6, 1}});
    if (!f.player) return 1;
    // The same pair of starts as in the block above, with no time between them, now succeeds.
    failed += check(f.play(f.tone) == 0 && f.play(f.tone) == 0, kOwner, u"with the throttle off both start");
  }
  return failed ? 1 : 0;
}

int K_soundPlayerApi::testMaxSimultaneous() {
  Fixture f({{5, 2}, {6, 1}});
  if (!f.player) return check(false, kOwner, u"no recording player");
  std::u16string third = f.folder.file("third.wav");
  K_soundSelfTest::writeTone(third, 880, 8000, 300);
  int failed = 0;
  failed += check(f.play(f.tone) == 0 && f.play(f.other) == 0, kOwner, u"two keyed voices play");
  failed += check(f.play(third) == 1, kOwner, u"a third is over the simultaneous limit");
  // Volume 0.005 lies below 0.009, which already gives amplitude 0. The request is accepted
  // although both places are taken, so it is not held to the simultaneous limit.
  failed += check(f.player->playSound(keyOf(third), 0.005, 0, 0, 4) == 0, kOwner,
                  u"an inaudible request succeeds without playing");
  // 400 ms outlasts the 300-ms tones, so both places are free again.
  f.player->advanceRecording(400);
  failed += check(f.play(third) == 0, kOwner, u"once they end another plays");
  return failed ? 1 : 0;
}

int K_soundPlayerApi::testPerSampleSourceResourceLimits() {
  int failed = 0;
  {
    // Two voices per key: a third start takes the oldest voice again.
    Fixture f({{4, 2}, {6, 1}});
    if (!f.player) return check(false, kOwner, u"no recording player");
    // Passing -1 leaves limit 4 to set the number of voices. No time passes, so the third start
    // finds both voices playing and must still succeed.
    for (int i = 0; i < 3; ++i) failed += check(f.play(f.tone, -1) == 0, kOwner, u"each start plays");
    int32_t count = 0;
    f.player->playingVoiceCountOfKey(keyOf(f.tone), &count);
    failed += check(count == 2, kOwner, u"the key keeps at most limit 4 voices");
  }
  {
    // Two keyed voices in all (limit 2 − limit 3): a new key takes a stopped
    // voice of another key.
    Fixture f({{2, 52}, {6, 1}});
    if (!f.player) return 1;
    failed += check(f.play(f.tone, -1) == 0 && f.play(f.tone, -1) == 0, kOwner, u"two voices of one key");
    // Unlike a further start of the same key, a new key does not cut off a voice that is still
    // playing.
    failed += check(f.play(f.other) == 1, kOwner, u"no voice is free while both play");
    f.player->advanceRecording(400);
    failed += check(f.play(f.other) == 0, kOwner, u"a stopped voice of another key is taken");
    int32_t count = 0;
    f.player->playingVoiceCountOfKey(keyOf(f.other), &count);
    failed += check(count == 1, kOwner, u"the taken voice plays the new key");
    int32_t sound = 0;
    // Starts as true so that the check below passes only if voiceSound really writes false.
    bool isStream = true;
    failed += check(f.player->voiceSound(1, &sound, &isStream) == 0 && !isStream, kOwner, u"keyed voices are buffered");
  }
  return failed ? 1 : 0;
}

U_REGISTER_SELF_TEST(K_soundPlayerApi, testAmplitudeScaleFromVolume);
U_REGISTER_SELF_TEST(K_soundPlayerApi, testFileNotFoundTombstone);
U_REGISTER_SELF_TEST(K_soundPlayerApi, testOutputStreamResourceLimits);
U_REGISTER_SELF_TEST(K_soundPlayerApi, testRateLimiting);
U_REGISTER_SELF_TEST(K_soundPlayerApi, testMaxSimultaneous);
U_REGISTER_SELF_TEST(K_soundPlayerApi, testPerSampleSourceResourceLimits);
