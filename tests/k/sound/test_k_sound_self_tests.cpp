// The sound players' built-in self-tests: each is registered under its
// catalogue name and passes.
#include <catch.hpp>

#include "k/sound/k_3d_sound_player.h"
#include "k/sound/k_audiere_sound_player.h"
#include "u/self_test_table.h"

TEST_CASE("Built-in self-tests of the sound player base", "[selfTests]") {
  // Each row pairs a name with the address of the function it stands for. The compiler checks the
  // address but not the text, so a renamed test needs both changed together.
  static const SelfTestEntry kTests[] = {
      {u"K_soundPlayerApi::testAmplitudeScaleFromVolume()", &K_soundPlayerApi::testAmplitudeScaleFromVolume},
      {u"K_soundPlayerApi::testFileNotFoundTombstone()", &K_soundPlayerApi::testFileNotFoundTombstone},
      {u"K_soundPlayerApi::testOutputStreamResourceLimits()", &K_soundPlayerApi::testOutputStreamResourceLimits},
      {u"K_soundPlayerApi::testRateLimiting()", &K_soundPlayerApi::testRateLimiting},
      {u"K_soundPlayerApi::testMaxSimultaneous()", &K_soundPlayerApi::testMaxSimultaneous},
      {u"K_soundPlayerApi::testPerSampleSourceResourceLimits()", &K_soundPlayerApi::testPerSampleSourceResourceLimits},
  };
  // The table goes in whole, with no count beside it, so adding a row needs no other change here.
  checkSelfTests(kTests);
}

TEST_CASE("Built-in self-tests of the concrete sound player", "[selfTests]") {
  // This class has its own table and test case, so a failure here is reported apart from those of
  // the base.
  static const SelfTestEntry kTests[] = {
      {u"K_audiereSoundPlayer::testBasics()", &K_audiereSoundPlayer::testBasics},
      {u"K_audiereSoundPlayer::testWaveform()", &K_audiereSoundPlayer::testWaveform},
      {u"K_audiereSoundPlayer::testStreamingSound()", &K_audiereSoundPlayer::testStreamingSound},
      {u"K_audiereSoundPlayer::testVolumePerception()", &K_audiereSoundPlayer::testVolumePerception},
      {u"K_audiereSoundPlayer::testPanPerception()", &K_audiereSoundPlayer::testPanPerception},
      {u"K_audiereSoundPlayer::testPitchShiftPerception()", &K_audiereSoundPlayer::testPitchShiftPerception},
      {u"K_audiereSoundPlayer::testRecording()", &K_audiereSoundPlayer::testRecording},
  };
  checkSelfTests(kTests);
}

TEST_CASE("Built-in self-tests of sounds in 3D", "[selfTests]") {
  // testBasics also exists in the concrete player's table; the class name in front keeps the two
  // entries distinct, so names must stay fully qualified.
  static const SelfTestEntry kTests[] = {
      {u"K_3dSoundPlayer::testFast3DSequence()", &K_3dSoundPlayer::testFast3DSequence},
      {u"K_3dSoundPlayer::testBasics()", &K_3dSoundPlayer::testBasics},
      {u"K_3dSoundPlayer::testHighResolution3DSequence()", &K_3dSoundPlayer::testHighResolution3DSequence},
  };
  checkSelfTests(kTests);
}
