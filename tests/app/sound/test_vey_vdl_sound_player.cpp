// The sounds of a fired effect: the walk over its parse, the delays of each
// sequence, repetition and sound info, and the same sounds for the same
// event every time.
#include <catch.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_sound_self_test_support.h"
#include "app/sound/vey_vdl_sound_player.h"
#include "k/platform/support/k_dice_bag.h"
#include "k/sound/k_sound_self_test_support.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "vdl/vdl_test_support.h"

using Vey_soundSelfTest::Played;

namespace {

const double kOrigin[3] = {0, 0, 0};
const float kIdentity[4] = {1, 0, 0, 0};

// A firework sound player on a noting output, and the walker on it.
struct Fixture : Vey_soundSelfTest::PlayerFixture {
  Vey_vdlSoundPlayer walker;
  Fixture() {
    walker.setSoundPlayer(player);
    REQUIRE(player->update(1000, kOrigin, kIdentity) == 0);
  }
  void run(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) {
      output->atMs = player->clockMs() + 1;
      player->update(player->clockMs() + 1, kOrigin, kIdentity);
    }
  }
  // What one event of the parse sounds like, over the next minute.
  std::vector<Played> heard(const U_val& parse, uint32_t seed) {
    const double at[3] = {20, 0, 5};
    REQUIRE(walker.playEffectSounds(100, parse, at, seed, false) == 0);
    run(60000);
    return output->played;
  }
};

// A parse of one effect definition with one launch, its sequences and its
// sound infos given as value texts.
U_val parseWith(const std::u16string& sequences, const std::u16string& infos) {
  return U::read((u"{[effectInstanceSequences [" + sequences +
                  u"]] [effectDefs [{[shot_desc {[shot_part_descs [{[launch_descs [{[launch_defs [{[spawn_info "
                  u"{[sound_infos [" +
                  infos + u"]]}]}]]}]]}]]}]}]]}")
                     .c_str());
}

// The sample file a key names, without the fixture's folder.
std::u16string fileOf(U_symbol* key) {
  std::u16string name = key->name_;
  return name.substr(name.rfind(u'/') + 1);
}

bool same(const std::vector<Played>& a, const std::vector<Played>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fileOf(a[i].key) != fileOf(b[i].key) || a[i].atMs != b[i].atMs || a[i].pitch != b[i].pitch ||
        a[i].volume != b[i].volume)
      return false;
  return true;
}

std::string silencedLog(const std::function<void()>& fn) {
  std::string log;
  U::setLogSink([&](const char* b, int n) { log.append(b, size_t(n)); });
  fn();
  U::setLogSink(U_logSink());
  return log;
}

}  // namespace

TEST_CASE("An event of a parsed effect sounds the same for the same seed", "[vdlSoundPlayer]") {
  ShippedParser shipped;
  for (const char16_t* description : {u"3\" red peony", u"25 shot red peony cake 20s"}) {
    INFO(u8(description));
    U_val parse = shipped.parser->parse(U_val::newText(description), U_val());
    std::vector<Played> first, again, other;
    std::string log = silencedLog([&] {
      first = Fixture().heard(parse, 1234);
      again = Fixture().heard(parse, 1234);
      other = Fixture().heard(parse, 99);
    });
    CHECK(log.find("sound_infos") != std::string::npos);
    CHECK(!first.empty());
    CHECK(same(first, again));
    CHECK_FALSE(same(first, other));
  }
}

TEST_CASE("Each sound info plays at its delay, start and repetition", "[vdlSoundPlayer]") {
  // Two sequences: the first repeats definition 0 twice a second apart from
  // 0.5 s; the second names no definition and is skipped.
  U_val parse = parseWith(u"[0.5 0.0 0 1.0 0.0 2] notASequence [0.0 0.0 7]",
                          u"{[delay 0.25] [delayRandomScale 0.1] [duration 0] [caliber 0.0254] [soundType report]"
                          u" [secondaryType none]} {[delay 0] [soundType report] [secondaryType 3]}");
  REQUIRE(parse.isMap());
  Fixture f;
  uint32_t seed = 41, x = seed + 1;
  uint32_t now = f.player->clockMs();
  silencedLog([&] { REQUIRE(f.walker.playEffectSounds(100, parse, kOrigin, seed, false) == 0); });
  f.run(3000);
  REQUIRE(f.output->played.size() == 2);
  for (uint32_t k = 0; k < 2; ++k) {
    double halfBell = K_diceBag::nthHalfBellCurve(x * (791 * k + 5572));
    uint32_t t = uint32_t(std::floor((0.25 + 0.5 + halfBell * 0.1 + k * 1.0) * 1000 + 0.5));
    CHECK(f.output->played[k].atMs == now + 100 + t + 1);
    CHECK(f.output->played[k].key == f.player->sampleKey(16));
  }
}

TEST_CASE("A parse without sequences or definitions plays nothing", "[vdlSoundPlayer]") {
  Fixture f;
  for (const char16_t* text : {u"{[effectDefs []]}", u"{[effectInstanceSequences [[0 0 0]]]}", u"[1 2]"})
    CHECK(f.walker.playEffectSounds(0, U::read(text), kOrigin, 1, false) == 1);
  Vey_vdlSoundPlayer unbound;
  CHECK(unbound.playEffectSounds(0, U::read(u"{[effectInstanceSequences []] [effectDefs []]}"), kOrigin, 1, false) ==
        0);
  f.run(100);
  CHECK(f.output->played.empty());
}

TEST_CASE("Late sounds of an effect are skipped when asked", "[vdlSoundPlayer]") {
  U_val parse = parseWith(u"[0 0 0]", u"{[delay 0.2] [soundType report] [secondaryType none]}");
  for (bool skip : {true, false}) {
    Fixture f;
    silencedLog([&] { f.walker.playEffectSounds(-500, parse, kOrigin, 1, skip); });
    f.run(100);
    CHECK(f.output->played.size() == (skip ? 0u : 1u));
  }
}
