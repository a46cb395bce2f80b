// The application's sound commands as the scripts' built-ins reach them
// (playSound, the master volume, makeGroupRecording), and its interface
// sounds forwarded to the player bound as uiSoundPlayer_.
#include <catch.hpp>

#include <string>

#include "app/core/vey_entry_builtins.h"
#include "app/sound/vey_sound_player.h"
#include "playback_fixture.h"

using namespace playbackTest;

namespace {

U_val evaluate(Fixture& f, const std::u16string& text) {
  U_val out;
  f.ev.evaluateText(&out, text.c_str());
  return out;
}

}  // namespace

TEST_CASE("sound commands: the master volume and playSound through the built-ins", "[appSound]") {
  // The clock outlives the application that holds it.
  K_soundSelfTest::HandClock clock;
  Fixture f;
  f.app->setClock(&clock);
  Vey_entryBuiltins::defineAll(&f.ev);
  const U_val ok(S::ok.get()), error(S::error.get());

  CHECK(evaluate(f, u"[setMasterSoundVolume 0.5]") == ok);
  CHECK(evaluate(f, u"[masterSoundVolume]") == U_val(0.5));
  CHECK(evaluate(f, u"[setMasterSoundVolume]") == ok);
  CHECK(evaluate(f, u"[masterSoundVolume]") == U_val(1.0));

  clock.ms = 3000;
  f.app->setTickTimerActive(false);
  REQUIRE_FALSE(f.app->tickTimerArmed());
  CHECK(evaluate(f, u"[playSound 'report 10 75 1]") == ok);
  // 10 m before the listener: heard about 29 ms later, the tick kept going
  // until then.
  uint32_t next = 0;
  REQUIRE(f.app->sound()->showSoundPlayer()->timeOfNextCreationOrPlay(&next) == Ok);
  CHECK(next >= 3000);
  CHECK(next <= 3040);
  CHECK(f.app->tickTimerArmed());
  CHECK(evaluate(f, u"[playSound 'noSuchSound]") == error);

  const std::u16string path = f.scratch.file("group.wav");
  CHECK(evaluate(f, u"[makeGroupRecording 'report undefined 75 1 0.25 0.1 \"" + path + u"\"]") == ok);
  CHECK(fileBytes(path).size() == 44 + 4410 * 4);
  CHECK(evaluate(f, u"[makeGroupRecording 'report undefined 75 1 0 0.1 \"" + path + u"\"]") == error);
}

TEST_CASE("sound commands: interface sounds go to the player bound as uiSoundPlayer_", "[appSound]") {
  Fixture f;
  K_uiSoundPlayerApi* sounds = f.app;
  CHECK(sounds->playUiSound(S::hoverOn.get(), U_val()) == Ok);
  CHECK(f.uiSounds.played == std::vector<U_symbol*>{S::hoverOn.get()});
  CHECK(sounds->setUiSoundsDisabled(true) == Ok);
  CHECK(f.uiSounds.disabled);
  CHECK(sounds->uiSoundsDisabled());
  CHECK(sounds->stopUiSound() == 0);
  // Without a player bound: 1, and the switch reads false.
  f.ev.setVariable(S::uiSoundPlayer_.get(), U_val(), false);
  CHECK(sounds->playUiSound(S::hoverOn.get(), U_val()) == 1);
  CHECK(sounds->setUiSoundsDisabled(false) == 1);
  CHECK_FALSE(sounds->uiSoundsDisabled());
  CHECK(f.uiSounds.played.size() == 1);
}
