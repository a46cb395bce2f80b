// Built-in self-tests of the concrete sound player: sounds and voices, the
// waveform of a stream, streams that play to their end, and what a recording
// of a tone holds at a volume, a pan and a pitch; and the recording's file.
#include <cmath>
#include <cstring>

#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_val.h"

using K_soundSelfTest::check;

namespace {

// Checks the sound player through its public calls, mostly by rendering known sine tones into
// scratch files and measuring what comes out. A recording player moves only when advanceRecording
// is called, so positions, peaks and frequencies can be held against exact numbers without waiting
// in real time. testBasics instead drives a playing player with a clock it sets by hand. A test
// adds up the results of its checks, so one failure does not hide the later ones, and answers 1 or
// 0 at the end; when its setup fails it stops early with a failed check.
constexpr const char16_t* kOwner = u"K_audiereSoundPlayer";

// Little-endian, as RIFF/WAVE stores its numbers: the bytes 34 B1 02 00 (hex) give 176436. A byte
// is widened to uint32_t before its shift, since a top byte of 80 hex or more would otherwise
// shift into the sign of an int. Bounds are not checked, so the caller must know that at + 3 lies
// inside the vector.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

// Records ms of silence into the named file and answers its bytes.
std::vector<uint8_t> recordSilence(const K_soundSelfTest::ScratchFolder& folder, const char* name, int steps,
                                   uint32_t msPerStep) {
  std::u16string path = folder.file(name);
  K_audiereSoundPlayer* player = K_soundSelfTest::newRecordingPlayer(path);
  if (!player) return {};
  bool ok = true;
  // Once an advance fails, the && skips the remaining advances and finalizeRecording, and the
  // answer is an empty vector, which none of the size checks in testRecording accepts.
  for (int i = 0; i < steps; ++i) ok = ok && player->advanceRecording(msPerStep) == 0;
  // Finalizing must come before the file is read: until then the header of a .wav file is still 44
  // zero bytes.
  ok = ok && player->finalizeRecording() == 0;
  player->release();
  return ok ? K_soundSelfTest::readBytes(path) : std::vector<uint8_t>{};
}

}  // namespace

int K_audiereSoundPlayer::testBasics() {
  K_soundSelfTest::ScratchFolder folder;
  std::u16string tone = folder.file("tone.wav");
  if (!K_soundSelfTest::writeTone(tone, 440, 8000, 200)) return check(false, kOwner, u"cannot write a tone");
  // The player keeps a pointer to this local clock until it is released, so the clock is declared
  // first and release runs before the function returns.
  K_soundSelfTest::HandClock clock;
  auto* player = new K_audiereSoundPlayer(&clock);
  int failed = 0;
  clock.ms = 1234;
  failed += check(player->nowMs() == 1234, kOwner, u"the clock is the timer's");
  failed += check(player->loadSound(folder.file("missing.wav").c_str()) == 0, kOwner, u"a missing file loads no sound");
  int32_t sound = player->loadSound(tone.c_str());
  failed += check(sound != 0, kOwner, u"a 16-bit WAV file loads");
  int32_t channels = 0, rate = 0, bytes = 0;
  int64_t frames = 0;
  // The tone lasts 200 ms: 44100 * 0.2 = 8820 frames.
  failed += check(player->soundFormat(sound, &channels, &rate, &bytes) == 0 && channels == 1 && rate == 44100 &&
                      bytes == 2 && player->soundLengthFrames(sound, &frames) == 0 && frames == 8820,
                  kOwner, u"the sound's format and length");
  int32_t voice = player->openVoice(sound, false);
  failed += check(voice != 0, kOwner, u"a buffered voice opens");
  // The open voice still refers to the sound, so unloading is refused. The same call succeeds at
  // the end of the test, once closeVoice has run; that order matters to callers too.
  failed += check(player->unloadSound(sound) == 1, kOwner, u"a sound a voice plays stays loaded");
  double pitch = 0;
  player->setVoicePitch(voice, -1);
  failed += check(player->voicePitch(voice, &pitch) == 0 && pitch == -1, kOwner, u"pitch -1 reads back -1");
  player->setVoicePitch(voice, 0.5);
  failed += check(player->voicePitch(voice, &pitch) == 0 && pitch == 0.5, kOwner, u"pitch 0.5 reads back");
  // An out-of-range value is stored as the nearest limit and not ignored: ignoring it would leave
  // the 0.5 set just before.
  player->setVoicePitch(voice, 7);
  failed += check(player->voicePitch(voice, &pitch) == 0 && pitch == 1, kOwner, u"pitch is limited to 1");
  double pan = 0;
  player->setVoicePan(voice, -3);
  failed += check(player->voicePan(voice, &pan) == 0 && pan == -1, kOwner, u"pan is limited to -1");
  double volume = 0;
  player->setVoiceVolume(voice, 0.5);
  failed += check(player->voiceVolume(voice, &volume) == 0 && std::fabs(volume - 0.5) < 1e-9, kOwner,
                  u"the volume reads back");
  // 1 << 30 is far beyond the 8820 frames. The call still succeeds and lands on frame 8819, the
  // last valid index, not on the length.
  failed += check(player->setVoicePosition(voice, 1 << 30) == 0, kOwner, u"a position past the end is clamped");
  int64_t at = 0;
  failed += check(player->voicePosition(voice, &at) == 0 && at == frames - 1, kOwner, u"to the last frame");
  // 0 is what loadSound answers on failure and what openVoice must not answer on success, so it
  // has to be refused as a handle like an unknown number.
  failed += check(player->playVoice(0) == 1 && player->playVoice(999) == 1, kOwner, u"voice 0 and unknown voices fail");
  failed += check(player->record(folder.file("late.wav").c_str()) == 1, kOwner, u"record after loadSound fails");
  failed += check(player->recordingState() == 0, kOwner, u"a playing player is not recording");
  failed += check(player->closeVoice(voice) == 0 && player->unloadSound(sound) == 0, kOwner,
                  u"without its voice the sound unloads");
  player->release();
  return failed ? 1 : 0;
}

int K_audiereSoundPlayer::testWaveform() {
  K_soundSelfTest::ScratchFolder folder;
  std::u16string tone = folder.file("song.wav");
  // 1800 Hz over 3 seconds, read at 900 bins per second, makes 2700 bins of 49 frames each.
  if (!K_soundSelfTest::writeTone(tone, 1800, 12000, 3000)) return check(false, kOwner, u"cannot write a tone");
  K_audiereSoundPlayer* player = K_soundSelfTest::newRecordingPlayer(folder.file("out.raw"));
  if (!player) return check(false, kOwner, u"no recording player");
  int failed = 0;
  int32_t stream = player->openStream(tone.c_str());
  // One byte more than the 2700 bins asked for. The last one is a guard that shows a write past
  // the given size.
  std::vector<uint8_t> bins(2701, 0xAB);
  failed += check(player->streamWaveform(stream, 0, 900, bins.data(), 2700) == 0, kOwner, u"streamWaveform");
  bool anyLevel = false;
  for (size_t i = 0; i < 2700; ++i) anyLevel = anyLevel || bins[i] != 0;
  failed += check(anyLevel, kOwner, u"the waveform has levels");
  failed += check(bins[2700] == 0xAB, kOwner, u"the byte after the bins is untouched");
  // A bin holds two periods of a 12000 peak sine: peak to peak 24000, 93
  // as a level.
  failed += check(bins[1000] >= 92 && bins[1000] <= 94, kOwner, u"a bin's level is its peak to peak / 256");
  // Moves the stream to the middle so that the position check below means something: a waveform
  // read that rewound the stream or left it at the last bin would not answer 1500.
  player->setStreamPositionMs(stream, 1500);
  std::vector<uint8_t> later(10, 0xAB);
  // Starting at bin 2695 of 2700, entries 0 to 4 are the last bins of the tone and entries 5 to 9
  // lie past its end. The vector is filled with 0xAB first, so a 0 in the last entry proves that
  // the call wrote it.
  failed += check(player->streamWaveform(stream, 2695, 900, later.data(), 10) == 0 && later[9] == 0, kOwner,
                  u"bins past the end stay 0");
  uint32_t ms = 0;
  failed += check(player->streamPositionMs(stream, &ms) == 0 && ms == 1500, kOwner,
                  u"the waveform leaves the stream where it was");
  // Nothing is rendered without advanceRecording, so the stream is still at 1500 ms and still
  // playing when the next call is refused.
  player->playStream(stream);
  failed += check(player->streamWaveform(stream, 0, 900, bins.data(), 2700) == 1, kOwner,
                  u"a playing stream gives no waveform");
  failed += check(player->streamWaveform(0, 0, 900, bins.data(), 2700) == 1, kOwner, u"handle 0 gives none");
  player->closeStream(stream);
  player->release();
  return failed ? 1 : 0;
}

int K_audiereSoundPlayer::testStreamingSound() {
  K_soundSelfTest::ScratchFolder folder;
  std::u16string tone = folder.file("song.wav");
  // A 22,050 Hz stereo file differs from the 44,100 Hz output on purpose. 500 ms are 22050 output
  // frames but only 11025 source frames, so a position worked out with the wrong rate would show
  // up as 250 or 1000 ms.
  if (!K_soundSelfTest::writeTone(tone, 440, 8000, 2000, 22050, 2)) return check(false, kOwner, u"no tone");
  K_audiereSoundPlayer* player = K_soundSelfTest::newRecordingPlayer(folder.file("out.raw"));
  if (!player) return check(false, kOwner, u"no recording player");
  int failed = 0;
  int32_t stream = player->openStream(tone.c_str());
  uint32_t ms = 0;
  failed += check(player->streamLengthMs(stream, &ms) == 0 && ms == 2000, kOwner, u"the stream's length");
  bool playing = true;
  failed += check(player->playStream(stream) == 0 && player->isStreamPlaying(stream, &playing) == 0 && playing, kOwner,
                  u"the stream plays");
  player->advanceRecording(500);
  failed += check(player->streamPositionMs(stream, &ms) == 0 && ms == 500, kOwner, u"500 ms later it is at 500 ms");
  failed += check(player->setStreamPositionMs(stream, 1900) == 0, kOwner, u"setStreamPositionMs");
  player->advanceRecording(50);
  failed += check(player->streamPositionMs(stream, &ms) == 0 && ms == 1950, kOwner, u"it plays on from there");
  // 1950 + 100 passes the 2000 ms end in the middle of an advance, so the stream has to stop by
  // itself, without a call to stop it.
  player->advanceRecording(100);
  failed += check(player->isStreamPlaying(stream, &playing) == 0 && !playing, kOwner, u"it stops at its end");
  failed += check(player->closeStream(stream) == 0, kOwner, u"closeStream");
  failed += check(player->closeStream(stream) == 1, kOwner, u"a closed stream cannot close again");
  player->release();
  return failed ? 1 : 0;
}

int K_audiereSoundPlayer::testVolumePerception() {
  K_soundSelfTest::ScratchFolder folder;
  std::u16string tone = folder.file("tone.wav");
  if (!K_soundSelfTest::writeTone(tone, 1000, 16384, 1000)) return check(false, kOwner, u"no tone");
  int failed = 0;
  // The numbers after the tone are volume, pan, pitch and the milliseconds to record.
  auto full = K_soundSelfTest::recordTone(folder, tone, 1, 0, 0, 500);
  int left = K_soundSelfTest::peakOf(full, 0), right = K_soundSelfTest::peakOf(full, 1);
  // One step of tolerance covers rounding and a sine crest that falls between two samples.
  failed += check(std::abs(left - 16384) <= 1 && std::abs(right - 16384) <= 1, kOwner,
                  u"at volume 1 the tone keeps its peak in both channels");
  auto half = K_soundSelfTest::recordTone(folder, tone, 0.5, 0, 0, 500);
  // The expected peak comes from amplitudeScaleFromVolume, so the test checks that the mix applies
  // that law and needs no new number if the law changes.
  double expected = 16384 * amplitudeScaleFromVolume(0.5);
  failed += check(std::fabs(K_soundSelfTest::peakOf(half, 0) - expected) <= 1.5, kOwner,
                  u"at volume 0.5 the peak follows the volume law");
  auto silent = K_soundSelfTest::recordTone(folder, tone, 0, 0, 0, 500);
  // The emptiness check keeps a recording that failed from passing as silence.
  failed += check(!silent.empty() && K_soundSelfTest::peakOf(silent, 0) == 0, kOwner, u"volume 0 is silent");
  return failed ? 1 : 0;
}

int K_audiereSoundPlayer::testPanPerception() {
  K_soundSelfTest::ScratchFolder folder;
  std::u16string tone = folder.file("tone.wav");
  if (!K_soundSelfTest::writeTone(tone, 1000, 16384, 1000)) return check(false, kOwner, u"no tone");
  int failed = 0;
  auto left = K_soundSelfTest::recordTone(folder, tone, 1, -1, 0, 500);
  failed += check(
      !left.empty() && K_soundSelfTest::peakOf(left, 1) == 0 && std::abs(K_soundSelfTest::peakOf(left, 0) - 16384) <= 1,
      kOwner, u"pan -1 silences the right channel");
  auto right = K_soundSelfTest::recordTone(folder, tone, 1, 1, 0, 500);
  failed += check(!right.empty() && K_soundSelfTest::peakOf(right, 0) == 0 &&
                      std::abs(K_soundSelfTest::peakOf(right, 1) - 16384) <= 1,
                  kOwner, u"pan 1 silences the left channel");
  // Pan only lowers the far channel, in proportion: at 0.5 the left keeps 1 - 0.5 of its peak,
  // 16384 * 0.5 = 8192, while the right stays at full level and is not raised.
  auto half = K_soundSelfTest::recordTone(folder, tone, 1, 0.5, 0, 500);
  failed += check(
      std::abs(K_soundSelfTest::peakOf(half, 0) - 8192) <= 1 && std::abs(K_soundSelfTest::peakOf(half, 1) - 16384) <= 1,
      kOwner, u"pan 0.5 halves the left channel");
  return failed ? 1 : 0;
}

int K_audiereSoundPlayer::testPitchShiftPerception() {
  K_soundSelfTest::ScratchFolder folder;
  std::u16string tone = folder.file("tone.wav");
  std::u16string slow = folder.file("tone22050.wav");
  // At pitch 1 a recording of 1 second uses up 2 seconds of the source, so this tone lasts 3
  // seconds; a shorter one could end early and lose crossings.
  if (!K_soundSelfTest::writeTone(tone, 1000, 16384, 3000) ||
      !K_soundSelfTest::writeTone(slow, 1000, 16384, 2000, 22050))
    return check(false, kOwner, u"no tone");
  int failed = 0;
  struct Case {
    const std::u16string* file;
    double pitch;
    int hz;
    const char16_t* what;
  };
  // Upward the pitch is linear in frequency: 0.5 gives 1000 * 1.5 = 1500 Hz, where a power of two
  // would give about 1414 Hz and fail. Downward, -1 halves the frequency. The last case checks
  // that a source at half the output rate is resampled and not played at double speed.
  const Case cases[] = {
      {&tone, 0, 1000, u"pitch 0 keeps 1000 Hz"},
      {&tone, -1, 500, u"pitch -1 plays at 500 Hz"},
      {&tone, 0.5, 1500, u"pitch 0.5 plays at 1500 Hz"},
      {&tone, 1, 2000, u"pitch 1 plays at 2000 Hz"},
      {&slow, 0, 1000, u"a 22,050 Hz source keeps its pitch"},
  };
  for (const Case& c : cases) {
    auto samples = K_soundSelfTest::recordTone(folder, *c.file, 1, 0, c.pitch, 1000);
    // A sine crosses zero upward once per period, so over 1 second the count is the frequency in
    // Hz. The 1% tolerance below allows 10 crossings at 1000 Hz and 5 at 500 Hz.
    int hz = K_soundSelfTest::upwardCrossings(samples, 0);
    failed += check(std::abs(hz - c.hz) <= c.hz / 100, kOwner, c.what);
  }
  return failed ? 1 : 0;
}

int K_audiereSoundPlayer::testRecording() {
  K_soundSelfTest::ScratchFolder folder;
  int failed = 0;
  // 44 header bytes + 44100 frames * 4 bytes = 176444.
  std::vector<uint8_t> wav = recordSilence(folder, "x.wav", 1, 1000);
  failed += check(wav.size() == 176444, kOwner, u"one second of .wav is 176,444 bytes");
  // The reads below index the vector without bounds checks, so they run only when the size is
  // right.
  if (wav.size() == 176444) {
    bool zeros = true;
    for (size_t i = 44; i < wav.size(); ++i) zeros = zeros && wav[i] == 0;
    // The size at offset 4 leaves out the first 8 bytes of the file: 176444 - 8 = 176436. Both the
    // byte rate at 28 and the data size at 40 are 176400, because the recording lasts exactly one
    // second.
    failed += check(std::memcmp(wav.data(), "RIFF", 4) == 0 && le32(wav, 4) == 176436 &&
                        std::memcmp(wav.data() + 8, "WAVEfmt ", 8) == 0 && le32(wav, 16) == 16 && le16(wav, 20) == 1 &&
                        le16(wav, 22) == 2 && le32(wav, 24) == 44100 && le32(wav, 28) == 176400 && le16(wav, 32) == 4 &&
                        le16(wav, 34) == 16 && std::memcmp(wav.data() + 36, "data", 4) == 0 &&
                        le32(wav, 40) == 176400 && zeros,
                    kOwner, u"the header describes 16-bit stereo at 44.1 kHz, then silence");
  }
  failed += check(recordSilence(folder, "x.raw", 1, 1000).size() == 176400, kOwner, u".raw has no header");
  failed += check(recordSilence(folder, "x.Wav", 1, 1000).size() == 176400, kOwner, u".Wav has no header");
  failed += check(recordSilence(folder, "x.WAV", 1, 1000).size() == 176444, kOwner, u".WAV has a header");
  // 1 ms is 44.1 frames. Cutting each step down to 44 would give only 44000 frames, so the player
  // must carry the fraction from step to step.
  failed += check(recordSilence(folder, "steps.raw", 1000, 1).size() == 44100 * 4, kOwner,
                  u"1000 advances of 1 ms make exactly 44,100 frames");
  auto* player = new K_audiereSoundPlayer(nullptr);
  failed += check(player->recordingState() == 0, kOwner, u"state 0 before record");
  failed += check(player->advanceRecording(10) == 1 && player->finalizeRecording() == 1, kOwner,
                  u"a player that is not recording refuses to advance or finalize");
  failed += check(player->record(folder.file("state.wav").c_str()) == 0 && player->recordingState() == 1, kOwner,
                  u"state 1 while recording");
  // The player has no timer, so the 250 can only come from the recorded time.
  failed += check(player->nowMs() == 0 && player->advanceRecording(250) == 0 && player->nowMs() == 250, kOwner,
                  u"the clock follows the recorded time");
  failed += check(player->finalizeRecording() == 0 && player->recordingState() == 3, kOwner, u"state 3 at the end");
  // The refusal has to come from the player: K_fileSoundDevice itself answers 0 to advance and
  // finish once its file has been closed without an error.
  failed += check(player->finalizeRecording() == 1 && player->advanceRecording(1) == 1, kOwner,
                  u"a finalized recording refuses more");
  player->release();
  auto* unwritable = new K_audiereSoundPlayer(nullptr);
  // Opening a file does not create its folders, so this path fails, and the player must stay in
  // state 0.
  failed +=
      check(unwritable->record(folder.file("no/such/folder.wav").c_str()) == 1 && unwritable->recordingState() == 0,
            kOwner, u"a file that cannot be made refuses the recording");
  unwritable->release();
  return failed ? 1 : 0;
}

// Each static test declared in the player's header has its line here; a new test needs both.
U_REGISTER_SELF_TEST(K_audiereSoundPlayer, testBasics);
U_REGISTER_SELF_TEST(K_audiereSoundPlayer, testWaveform);
U_REGISTER_SELF_TEST(K_audiereSoundPlayer, testStreamingSound);
U_REGISTER_SELF_TEST(K_audiereSoundPlayer, testVolumePerception);
U_REGISTER_SELF_TEST(K_audiereSoundPlayer, testPanPerception);
U_REGISTER_SELF_TEST(K_audiereSoundPlayer, testPitchShiftPerception);
U_REGISTER_SELF_TEST(K_audiereSoundPlayer, testRecording);
