// The firework sound player: the sample table, its loading, and the choice
// of rows for every sound type.
#include "app/sound/vey_sound_player.h"

#include <algorithm>
#include <cmath>

#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/support/k_dice_bag.h"
#include "k/sound/k_3d_sound_player.h"
#include "k/sound/k_sound_player_api.h"
#include "u/base/u_base.h"
#include "u/math/u_math_scalar.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The included text has to expand to char16_t string literals, because it initialises this array
// directly.
constexpr char16_t kSampleTableText[] =
#include "app/sound/firework_samples.inc"
    ;

constexpr double kMmPerInch = 25.4;

double realAt(const U_val& row, int i) {
  double v = 0;
  row.at(U_val(i)).doublePermissive(&v);
  return v;
}

std::vector<Vey_soundPlayer::SampleRow> readSampleTable() {
  std::vector<Vey_soundPlayer::SampleRow> rows;
  U_val table = U::read(kSampleTableText);
  if (!table.isArray()) U_PANIC(u"the firework sample table does not read as an array");
  U_array* list = table.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val row = list->valAtIndex(i);
    int index = -1, voices = 0;
    const char16_t* file = row.at(U_val(1)).getWcsPermissive();
    // Column 0 must equal the row's position, because playTypedSound picks samples by bare row
    // number; a missing or swapped row would otherwise play the wrong sound.
    if (row.at(U_val(0)).intStrict(&index) != Ok || index != int(i) || !file ||
        row.at(U_val(6)).intStrict(&voices) != Ok)
      U_PANIC(u"row ~p of the firework sample table is malformed", U_val(int(i)));
    rows.push_back({file, realAt(row, 2), realAt(row, 3), realAt(row, 4), realAt(row, 5), voices});
  }
  // The count must match exactly: loadSamples indexes both this table and slots_ up to
  // kSampleCount.
  if (rows.size() != size_t(Vey_soundPlayer::kSampleCount))
    U_PANIC(u"the firework sample table holds ~p rows", U_val(int(rows.size())));
  return rows;
}

// Whole inches, rounded half up; NaN reads as 0.
double roundedInches(double mm) {
  // 75 mm is 2.95 inches and gives 3; 50 mm is 1.97 and gives 2. An infinite size ends as 0 too.
  double inches = std::floor(mm / kMmPerInch + 0.5);
  return std::isfinite(inches) ? inches : 0;
}

}  // namespace

const std::vector<Vey_soundPlayer::SampleRow>& Vey_soundPlayer::sampleTable() {
  // The table is parsed on the first call, and the returned reference stays valid for later
  // callers.
  static const std::vector<SampleRow> rows = readSampleTable();
  return rows;
}

Vey_soundPlayer::Vey_soundPlayer() : threeD_(std::make_shared<K_3dSoundPlayer>()) {}

Vey_soundPlayer::~Vey_soundPlayer() {
  // The 3D player is detached first, because the release below may destroy the output.
  if (threeD_) threeD_->setOutput(nullptr);
  if (output_) output_->release();
  threeD_.reset();
}

void Vey_soundPlayer::release() {
  // The object may be gone after this, so a caller must not touch it once its own reference is
  // released.
  if (--referenceCount_ <= 0) delete this;
}

int Vey_soundPlayer::setSoundOutput(K_soundPlayerApi* output) {
  // Retaining before releasing keeps the output alive when the same one is set again.
  if (output) output->retain();
  if (output_) output_->release();
  output_ = output;
  threeD_->setOutput(output);
  samplesNeedLoading_ = true;
  return 0;
}

int Vey_soundPlayer::setPlatform(K_platformApi* platform) {
  // No reference is taken here, so the platform has to outlive its use by this player.
  platform_ = platform;
  samplesNeedLoading_ = true;
  return 0;
}

int Vey_soundPlayer::setMasterVolume(double volume) {
  // The factor is multiplied in when a sound is scheduled, so a change affects later plays and not
  // those already handed to the 3D player.
  masterVolume_ = volume;
  return 0;
}

int Vey_soundPlayer::setNoTravelDelay(bool flag) { return threeD_->setNoTravelDelay(flag); }

int Vey_soundPlayer::listenerPose(double position[3], float orientation[4]) const {
  if (!threeD_) return 1;
  return threeD_->listener(position, orientation);
}

int Vey_soundPlayer::stopAll() { return threeD_->clearScheduled(); }

U_symbol* Vey_soundPlayer::sampleKey(int row) const {
  return row >= 0 && row < kSampleCount ? slots_[row].key : nullptr;
}

int32_t Vey_soundPlayer::sampleDefinition(int row) const {
  return row >= 0 && row < kSampleCount ? slots_[row].definition : 0;
}

// A row whose key is the same as at the last loading keeps its definition:
// the 3D player holds 100 definitions and frees none, so adding all 76 again
// on every change of output would leave most rows without one.
int Vey_soundPlayer::loadSamples() {
  if (!samplesNeedLoading_) return 0;
  // The mark stays set on this path, so the next play or update tries the loading again.
  if (!output_ || !platform_) return 1;
  const std::vector<SampleRow>& table = sampleTable();
  for (int i = 0; i < kSampleCount; ++i) {
    char16_t* pathname = K_pathname::newAppRelativePathname(*platform_, table[size_t(i)].file.c_str());
    U_symbol* key = pathname ? U::internSymbol(pathname) : nullptr;
    // newAppRelativePathname hands over an array that is freed here, after the symbol has been
    // made from it.
    delete[] pathname;
    Slot& slot = slots_[i];
    // Definition 0 means that the row has none, so such a row is tried again in the next loading
    // pass even when its key is unchanged.
    if (slot.definition && slot.key == key) continue;
    const SampleRow& r = table[size_t(i)];
    int32_t index = 0;
    slot.key = key;
    slot.definition =
        threeD_->addSoundDef(&index, key, r.pitch, r.pitchVariation, r.volumeVariation, r.voicesPerKey) == 0 ? index
                                                                                                             : 0;
  }
  samplesNeedLoading_ = false;
  return 0;
}

int Vey_soundPlayer::update(uint32_t timeMs, const double position[3], const float orientation[4]) {
  if (loadSamples()) return 1;
  threeD_->setListener(position, orientation);
  uint32_t old = clock_;
  clock_ = timeMs;
  // The clock also takes an earlier time, but the 3D player is then not advanced: going from 5000
  // to 2000, the unsigned difference would wrap to over four billion ms.
  if (timeMs > old) threeD_->advance(timeMs - old);
  return 0;
}

int Vey_soundPlayer::timeOfNextCreationOrPlay(uint32_t* ms) const {
  uint32_t wait = 0;
  // With nothing pending, *ms is left as the caller set it. Otherwise clock 1000 and a wait of 250
  // give 1250.
  if (threeD_->timeUntilNextCreationOrPlay(&wait)) return 1;
  *ms = clock_ + wait;
  return 0;
}

int Vey_soundPlayer::play(int row, const double position[3], double volume, uint32_t timeMs) {
  // Refusing times before the clock protects the unsigned subtraction below, which turns an
  // absolute time into a delay: time 2600 at clock 2000 is 600 ms ahead.
  if (loadSamples() || timeMs < clock_) return 1;
  return threeD_->playSoundDef(slots_[row].definition, position, volume * masterVolume_, timeMs - clock_);
}

int Vey_soundPlayer::playSized(int baseRow, int count, double smallestMm, double calibreMm, double lowGain,
                               double highGain, double scale, const double position[3], uint32_t timeMs) {
  double inches = roundedInches(calibreMm), smallest = roundedInches(smallestMm);
  double step = inches > smallest ? inches - smallest : 0;
  // Rows run one per inch from the smallest size and stop at the last one. A 75 mm report (base
  // 16, count 8, smallest 25.4) is 3 inches, 2 steps up, so row 18; anything from 8 inches on uses
  // row 23.
  int row = baseRow + int(std::min(step, double(count - 1)));
  double gain = sampleTable()[size_t(row)].gainOffset;
  double volume = std::max(gain + lowGain, 0.0) * scale;
  // The volume follows the exact calibre, not the rounded inches, rising from lowGain at the
  // smallest size to highGain at the largest. A single row would make the range zero wide, so it
  // keeps the low volume.
  if (count != 1)
    volume = U_math::interp(smallest, smallest + count - 1, volume, std::max(gain + highGain, 0.0) * scale,
                            calibreMm / kMmPerInch);
  return play(row, position, volume, timeMs);
}

int Vey_soundPlayer::drawBelow(int range) {
  uint32_t next = randomCounter_;
  // The counter moves on with each draw, so the order of draws within a request decides what is
  // heard; adding or reordering one changes the result for the same seed.
  int drawn = K_diceBag::nthRandomIntBelow(range, randomCounter_, &next);
  randomCounter_ = next;
  return drawn;
}

int Vey_soundPlayer::playRandom(int baseRow, int count, double volume, const double position[3], uint32_t timeMs) {
  // A count of 1 still makes a draw, which moves the counter on for the draws after it.
  int row = baseRow + drawBelow(count);
  double v = std::clamp(volume + sampleTable()[size_t(row)].gainOffset, 0.0, 1.0);
  return play(row, position, v, timeMs);
}

int Vey_soundPlayer::playRepeated(int row, uint32_t sampleMs, double volume, double durationSeconds,
                                  const double position[3], uint32_t timeMs) {
  double d = std::floor(durationSeconds * 1000 + 0.5);
  // Plays start 50 ms apart until the sample covers the duration to within one step. For 3 s and a
  // 950 ms sample, 2099 / 50 gives 41 plays, the last running from 2000 to 2950.
  double plays = d > sampleMs ? std::floor((d - sampleMs + 49) / 50) : 1;
  if (!(plays >= 1)) plays = 1;
  // The cap comes before the cast to int32_t, which would be undefined for a huge or infinite
  // count.
  if (plays > kMaxRepeatedPlays) {
    U_LOG(u"a repeated sound of ~p s is cut to ~p plays", U_val(durationSeconds), U_val(kMaxRepeatedPlays));
    plays = kMaxRepeatedPlays;
  }
  double v = std::clamp(volume + sampleTable()[size_t(row)].gainOffset, 0.0, 1.0);
  int failed = 0;
  // One failed play does not stop the rest; the combined status is nonzero if any failed.
  for (int32_t i = 0; i < int32_t(plays); ++i) failed |= play(row, position, v, timeMs + uint32_t(50 * i));
  return failed;
}

int Vey_soundPlayer::playEffectSound(int32_t relativeMs, U_symbol* soundType, U_symbol* secondaryType, double calibreMm,
                                     double durationSeconds, const double position[3], bool skipLate, uint32_t seed) {
  uint32_t time = clock_ + uint32_t(relativeMs);
  // For a negative relativeMs the sum above is not used: the call either returns or plays at the
  // clock.
  if (relativeMs < 0) {
    if (skipLate) return 0;
    time = clock_;
  }
  return playTypedSound(soundType, secondaryType, calibreMm, durationSeconds, position, time, seed);
}

int Vey_soundPlayer::playTypedSound(U_symbol* type, U_symbol* secondary, double calibreMm, double duration,
                                    const double p[3], uint32_t t, uint32_t seed) {
  randomCounter_ = seed;
  // This comes before loading, so a silent request succeeds even without an output or platform.
  if (secondary == S::silent.get()) return 0;
  if (loadSamples()) return 1;
  const double s = secondary == S::soft.get() ? 0.75 : 1.5;
  const bool low = secondary == S::lowPitch.get();
  // With the table range at most 256, a draw below 512 gives 0 to 255 ms.
  auto later = [&] { return t + uint32_t(drawBelow(512)); };

  if (type == S::report.get()) {
    playSized(16, 8, 25.4, calibreMm, 0.3, 0.9, s, p, t);
  } else if (type == S::crackleBurst.get()) {
    playSized(66, 5, 25.4, calibreMm, 0.8, 0.8, s, p, t);
  } else if (type == S::n_break.get()) {
    // 69.85 mm is 2.75 inches. From there the rows count up from 2 inches, so 75 mm plays row 9;
    // below it they count from 0, so 50 mm plays row 34.
    if (calibreMm >= 69.85) playSized(8, 7, 50.8, calibreMm, 0.65, 1.0, s * 1.3, p, t);
    else playSized(32, 4, 0, calibreMm, 0.6, 0.75, s * 1.3, p, t);
  } else if (type == S::launch.get()) {
    // Cardboard rules out the pipe rows at any calibre and n_pipe forces them; otherwise only a
    // calibre above 69.85 mm selects them.
    bool pipe = secondary != S::cardboard.get() && (secondary == S::n_pipe.get() || calibreMm > 69.85);
    if (pipe) playSized(0, 8, 25.4, calibreMm, 0.1, 0.7, s, p, t);
    else playSized(24, 8, 25.4, calibreMm, 0.15, 0.6, s, p, t);
  } else if (type == S::helicopter.get()) {
    playRandom(57, 1, s * 0.6, p, t);
  } else if (type == S::hummer.get()) {
    playRandom(51, 3, s * 0.6, p, t);
  } else if (type == S::screamer.get()) {
    playRandom(63, 3, s * 0.6, p, t);
  } else if (type == S::whirl.get()) {
    playRandom(54, 3, s * 0.6, p, t);
  } else if (type == S::fizzle.get()) {
    playRandom(58, 2, s * 0.3, p, t);
  } else if (type == S::squeak.get()) {
    playRandom(60, 2, s * 0.3, p, t);
  } else if (type == S::hummerGroup.get()) {
    playRandom(62, 1, s * 0.6, p, t);
    // The group's own row sounds at t and a single hummer follows up to 255 ms later. The delay is
    // an argument, so it is drawn before the hummer's row.
    playRandom(51, 3, s * 0.6, p, later());
  } else if (type == S::whistleGroup.get()) {
    playRandom(73, 1, s * 0.6, p, t);
    playRandom(36, 1, s, p, later());
  } else if (type == S::screamerGroup.get()) {
    playRandom(74, 1, s * 0.6, p, t);
    playRandom(63, 3, s * 0.6, p, later());
  } else if (type == S::whirlGroup.get()) {
    playRandom(75, 1, s * 0.6, p, t);
    playRandom(54, 3, s * 0.6, p, later());
  } else if (type == S::crackle.get()) {
    // Above 1 s the sound is built from overlapping repeats; up to 1 s a single play of another
    // row serves. The millisecond value is the sample length playRepeated counts with and has to
    // suit the row beside it.
    if (duration > 1) playRepeated(low ? 40 : 39, low ? 1350 : 950, s * 0.7, duration, p, t);
    else playSized(low ? 38 : 15, 1, 0, calibreMm, 0.7, 0.7, s, p, t);
  } else if (type == S::jet.get()) {
    playSized(low ? 50 : 49, 1, 0, calibreMm, 0.6, 0.6, s, p, t);
  } else if (type == S::fountain.get()) {
    double f = s * 0.2;
    // Low pitch takes a second off before the choice: 1.8 s becomes 0.8 s and gets the single play
    // of row 45 instead of the repeats.
    double d = low ? (duration > 1 ? duration - 1 : 0) : duration;
    if (d > 1) playRepeated(46, 2200, f * 0.5, d, p, t + 600);
    else playSized(45, 1, 0, calibreMm, 0.5, 0.5, f, p, t + 600);
    // This row starts at t, 600 ms ahead of the sound scheduled above; the order of the calls does
    // not matter, as each carries its own time.
    playSized(48, 1, 0, calibreMm, 0.6, 0.6, f, p, t);
  } else if (type == S::gerb.get()) {
    // Longer gerbs are an opening row at t plus a body 300 ms later, or 600 ms for low pitch; up
    // to 0.5 s one row stands for both.
    if (duration > 0.5) {
      double d = low ? (duration > 1 ? duration - 1 : 0) : duration;
      // At 1.5 s a normal gerb goes to playRepeated with row 43, while a low one drops to 0.5 s
      // and plays row 42 once.
      if (d > 1) {
        if (low) playRepeated(44, 2200, s * 0.3, d, p, t + 600);
        else playRepeated(43, 1700, s * 0.3, d, p, t + 300);
      } else {
        playSized(low ? 42 : 41, 1, 0, calibreMm, 0.3, 0.3, s, p, t + (low ? 600 : 300));
      }
      playSized(low ? 48 : 47, 1, 0, calibreMm, 0.6, 0.6, s, p, t);
    } else {
      playSized(low ? 72 : 71, 1, 0, calibreMm, 0.6, 0.6, s, p, t);
    }
  } else if (type == S::whistle.get()) {
    playSized(36, 1, 0, calibreMm, 1.0, 1.0, s, p, t);
  } else if (type == S::baraq.get()) {
    playSized(37, 1, 0, calibreMm, 0.5, 0.5, s, p, t);
  } else {
    // An unknown type, null included, ends here with nothing scheduled.
    return 1;
  }
  return 0;
}
