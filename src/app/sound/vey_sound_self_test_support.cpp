// The sound tests' row finder.
#include "app/sound/vey_sound_self_test_support.h"

#include <algorithm>
#include <cmath>

#include "app/sound/vey_sound_player.h"
#include "k/platform/support/k_dice_bag.h"

// Finds the table rows behind a noted sound by redoing the pitch draw: it takes the same random
// number the play used and keeps the rows whose key and computed pitch both agree.
std::vector<int> Vey_soundSelfTest::rowsOf(const Vey_soundPlayer& player, U_symbol* key, double pitch,
                                           uint32_t counter) {
  std::vector<int> rows;
  double r = K_diceBag::nthRandomDouble(counter + 1);
  const auto& table = Vey_soundPlayer::sampleTable();
  for (int i = 0; i < Vey_soundPlayer::kSampleCount; ++i) {
    const Vey_soundPlayer::SampleRow& row = table[size_t(i)];
    // With pitch 0.9, variation 0.3 and r 0.5 the sum 1.05 is clamped to 1, so different rows can
    // meet at the ends.
    double expected = std::clamp(row.pitch + r * row.pitchVariation, -1.0, 1.0);
    if (player.sampleKey(i) == key && std::fabs(expected - pitch) < 1e-9) rows.push_back(i);
  }
  return rows;
}

namespace Vey_soundSelfTest {

PlayerFixture::PlayerFixture() : player(new Vey_soundPlayer) {
  player->setSoundOutput(output);
  player->setPlatform(&platform);
}

PlayerFixture::~PlayerFixture() {
  player->release();
  output->release();
}

}  // namespace Vey_soundSelfTest
