// The concrete sound player on files it must refuse, recordings that fail or
// run side by side, what ffprobe reads of a recording, clipping, and the
// formats the decoders read.
#include <catch.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "k/sound/k_audiere_sound_player.h"
#include "k/sound/k_sound_self_test_support.h"
#include "test_support.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

using K_soundSelfTest::ScratchFolder;

std::string utf8(const std::u16string& s) { return U_string::toUtf8String(s.c_str(), s.size()); }

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the file
// is complete before the caller hands its path to a player.
void writeBytes(const std::u16string& path, const std::string& bytes) {
  std::ofstream(utf8(path), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A WAV header with the given fields and then the body.
std::string wavHeader(uint32_t dataBytes, uint16_t channels, uint32_t rate) {
  std::string h = "RIFF";
  // Appends the low n bytes of v, least significant first, as WAV fields need: put(44100, 4) gives
  // 44 AC 00 00 in hex.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) h.push_back(char((v >> (8 * i)) & 0xFF));
  };
  // The RIFF size leaves out its own 8 leading bytes, so it is the 36 remaining header bytes plus
  // the data.
  put(dataBytes + 36, 4);
  h += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * 2, 4);
  put(channels * 2u, 2);
  put(16, 2);
  h += "data";
  // The claimed size is written as given and never compared with the body a caller appends, so a
  // test can make the two disagree.
  put(dataBytes, 4);
  return h;
}

// Owns one player for the length of a test. The clock is declared before the player because the
// player is built with its address, and release() in the destructor body runs while the clock
// still exists.
struct Player {
  K_soundSelfTest::HandClock clock;
  K_audiereSoundPlayer* p = new K_audiereSoundPlayer(&clock);
  ~Player() { p->release(); }
};

}  // namespace

TEST_CASE("A sound longer than a minute is no sample", "[sound]") {
  // Keyed sounds decode whole into memory; the application folder may hold
  // anything under a sample's name.
  ScratchFolder folder;
  std::u16string longer = folder.file("longer.wav"), minute = folder.file("minute.wav");
  // 60100 ms is just over the minute and the other file exactly 60000 ms, so the pair pins the
  // limit from both sides: a sound of exactly one minute must still play.
  REQUIRE(K_soundSelfTest::writeTone(longer, 440, 8000, 60100, 8000));
  REQUIRE(K_soundSelfTest::writeTone(minute, 440, 8000, 60000, 8000));
  Player player;
  player.p->setLimit(6, 1);
  std::string log;
  // The sink holds a reference to the local log, so it has to be replaced before the test returns.
  // The checks in between are CHECK, not REQUIRE, so a failed one does not leave the test with the
  // sink still installed.
  U::setLogSink([&](const char* b, int n) { log.append(b, size_t(n)); });
  CHECK(player.p->playSound(U::internSymbol(longer.c_str()), 1, 0, 0, 4) == 1);
  // Asking again for the same key must give the same refusal.
  CHECK(player.p->playSound(U::internSymbol(longer.c_str()), 1, 0, 0, 4) == 1);
  U::setLogSink(U_logSink());
  CHECK(log.find("is not played as a sample") != std::string::npos);
  CHECK(player.p->playSound(U::internSymbol(minute.c_str()), 1, 0, 0, 4) == 0);
}

TEST_CASE("Bad sound files load as no sound and leave other keys working", "[sound]") {
  ScratchFolder folder;
  std::u16string good = folder.file("good.wav");
  REQUIRE(K_soundSelfTest::writeTone(good, 440, 8000, 200));
  // The fixed seed makes the noise the same bytes in every run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::string noise(4096, '\0');
  for (char& c : noise) c = char(random());
  std::string png = "\x89PNG\r\n\x1a\n" + std::string(200, '\x11');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty.wav", ""},
      {"claims10mb.wav", wavHeader(10 * 1024 * 1024, 1, 44100) + std::string(1000, '\x01')},
      {"zerohz.wav", wavHeader(1000, 1, 0) + std::string(1000, '\x01')},
      {"200channels.wav", wavHeader(4000, 200, 44100) + std::string(4000, '\x01')},
      {"picture.wav", png},
      {"noise.mp3", noise},
  };
  Player player;
  player.p->setLimit(6, 1);
  for (const Case& c : cases) {
    INFO(c.name);
    std::u16string path = folder.file(c.name);
    writeBytes(path, c.bytes);
    int32_t sound = player.p->loadSound(path.c_str());
    // This is the one case that may either load or be refused. If it loads, its 1000 body bytes
    // are 500 mono 16-bit frames, which is the most it may report whatever the header says. The
    // continue then skips the checks for refused files.
    if (std::string(c.name) == "claims10mb.wav" && sound) {
      // A header that claims more than the file holds plays what it holds.
      int64_t frames = 0;
      REQUIRE(player.p->soundLengthFrames(sound, &frames) == 0);
      CHECK(frames <= 500);
      player.p->unloadSound(sound);
      continue;
    }
    CHECK(sound == 0);
    // The same file must also fail when it is played by key, not only when it is loaded by path.
    CHECK(player.p->playSound(U::internSymbol(path.c_str()), 1, 0, 0, 4) == 1);
  }
  // A 2 GB sparse file of zeros.
  std::u16string sparse = folder.file("sparse.wav");
  {
    std::FILE* f = std::fopen(utf8(sparse).c_str(), "wb");
    REQUIRE(f);
    // Seeking past the end writes nothing by itself; the single byte put there gives the file its
    // length of 2146435073 bytes, which still fits a signed 32-bit size.
    REQUIRE(std::fseek(f, 2047L * 1024 * 1024, SEEK_SET) == 0);
    std::fputc(0, f);
    std::fclose(f);
  }
  CHECK(player.p->loadSound(sparse.c_str()) == 0);
  // Played last, on the player that has just met all the bad files.
  CHECK(player.p->playSound(U::internSymbol(good.c_str()), 1, 0, 0, 4) == 0);
}

TEST_CASE("A recording that cannot be written answers 1 from then on", "[sound]") {
  struct stat st;
  REQUIRE(stat("/dev/full", &st) == 0);
  ScratchFolder folder;
  std::u16string tone = folder.file("tone.wav");
  REQUIRE(K_soundSelfTest::writeTone(tone, 440, 8000, 500));
  SECTION("raw data") {
    auto* player = new K_audiereSoundPlayer(nullptr);
    // Starting succeeds because /dev/full can be opened and this name gets no header; the error
    // shows only once samples are written.
    REQUIRE(player->record(u"/dev/full") == 0);
    CHECK(player->advanceRecording(100) == 1);
    // The failure has to stick: later calls, finalizing included, keep answering 1.
    CHECK(player->advanceRecording(100) == 1);
    CHECK(player->finalizeRecording() == 1);
    CHECK(player->recordingState() == 3);
    player->release();
  }
  SECTION("a .wav name whose header placeholder cannot be written") {
    // A .wav name that leads to /dev/full, which takes no bytes at all: the
    // header's zeros fail at once.
    std::u16string full = folder.file("full.wav");
    // The link gives the target a name ending in .wav, which is what makes the player write a
    // header first.
    std::filesystem::create_symlink("/dev/full", utf8(full));
    auto* player = new K_audiereSoundPlayer(nullptr);
    CHECK(player->record(full.c_str()) == 1);
    CHECK(player->recordingState() == 0);
    // The player is still fresh: it can record elsewhere.
    CHECK(player->record(folder.file("elsewhere.wav").c_str()) == 0);
    player->release();
  }
}

TEST_CASE("Two players record into two files at once", "[sound]") {
  ScratchFolder folder;
  std::u16string low = folder.file("low.wav"), high = folder.file("high.wav");
  REQUIRE(K_soundSelfTest::writeTone(low, 500, 10000, 1000));
  REQUIRE(K_soundSelfTest::writeTone(high, 2000, 10000, 1000));
  std::u16string outA = folder.file("a.wav"), outB = folder.file("b.wav");
  K_audiereSoundPlayer* a = K_soundSelfTest::newRecordingPlayer(outA);
  K_audiereSoundPlayer* b = K_soundSelfTest::newRecordingPlayer(outB);
  REQUIRE(a);
  REQUIRE(b);
  int32_t va = a->openVoice(a->loadSound(low.c_str()), false);
  int32_t vb = b->openVoice(b->loadSound(high.c_str()), false);
  REQUIRE(va);
  REQUIRE(vb);
  a->setVoiceVolume(va, 1);
  b->setVoiceVolume(vb, 1);
  a->playVoice(va);
  b->playVoice(vb);
  // The players take turns with different steps, so state shared between them would show in the
  // lengths or tones. They reach 500 ms and 700 ms, both within the 1000 ms tones.
  for (int i = 0; i < 10; ++i) {
    CHECK(a->advanceRecording(50) == 0);
    CHECK(b->advanceRecording(70) == 0);
  }
  CHECK(a->finalizeRecording() == 0);
  CHECK(b->finalizeRecording() == 0);
  a->release();
  b->release();
  auto bytesA = K_soundSelfTest::readBytes(outA), bytesB = K_soundSelfTest::readBytes(outB);
  // 44 header bytes, then 4 bytes per 16-bit stereo frame: 500 ms at 44100 Hz is 22050 frames, and
  // 700 ms is 30870.
  CHECK(bytesA.size() == 44 + 22050 * 4);
  CHECK(bytesB.size() == 44 + 30870 * 4);
  auto samplesA = K_soundSelfTest::samplesOf(bytesA, 44), samplesB = K_soundSelfTest::samplesOf(bytesB, 44);
  // Each file holds its own tone: 250 and 1400 upward crossings.
  CHECK(std::abs(K_soundSelfTest::upwardCrossings(samplesA, 0) - 250) <= 3);
  CHECK(std::abs(K_soundSelfTest::upwardCrossings(samplesB, 0) - 1400) <= 14);
}

TEST_CASE("ffprobe reads a recording as one second of 16-bit stereo at 44.1 kHz", "[sound]") {
  // ffprobe comes with the ffmpeg package the project installs.
  REQUIRE(std::system("command -v ffprobe >/dev/null 2>&1") == 0);
  ScratchFolder folder;
  std::u16string out = folder.file("x.wav");
  K_audiereSoundPlayer* player = K_soundSelfTest::newRecordingPlayer(out);
  REQUIRE(player);
  REQUIRE(player->advanceRecording(1000) == 0);
  REQUIRE(player->finalizeRecording() == 0);
  player->release();
  std::string report = utf8(folder.file("probe.txt"));
  // The single quotes keep the shell from splitting the paths. With the wrappers off, ffprobe
  // prints plain key=value lines, which the searches below match.
  std::string command =
      "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration -of "
      "default=noprint_wrappers=1 '" +
      utf8(out) + "' > '" + report + "'";
  REQUIRE(std::system(command.c_str()) == 0);
  std::ifstream in(report);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CHECK(text.find("codec_name=pcm_s16le") != std::string::npos);
  CHECK(text.find("sample_rate=44100") != std::string::npos);
  CHECK(text.find("channels=2") != std::string::npos);
  CHECK(text.find("duration=1.000000") != std::string::npos);
}

TEST_CASE("Two full-scale voices clip, never wrap", "[sound]") {
  ScratchFolder folder;
  std::u16string loud = folder.file("loud.wav");
  REQUIRE(K_soundSelfTest::writeTone(loud, 1000, 32767, 500));
  std::u16string out = folder.file("sum.raw");
  K_audiereSoundPlayer* player = K_soundSelfTest::newRecordingPlayer(out);
  REQUIRE(player);
  int32_t sound = player->loadSound(loud.c_str());
  // Both voices start before any time is recorded, so they run in step and their peaks add.
  for (int i = 0; i < 2; ++i) {
    int32_t v = player->openVoice(sound, false);
    REQUIRE(v);
    player->playVoice(v);
  }
  REQUIRE(player->advanceRecording(100) == 0);
  REQUIRE(player->finalizeRecording() == 0);
  player->release();
  auto samples = K_soundSelfTest::samplesOf(K_soundSelfTest::readBytes(out), 0);
  REQUIRE(samples.size() == 4410 * 2);
  int top = 0, bottom = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    // The sine and its double rise and fall together: a wrapped sum would
    // flip sign where the tone does not.
    double tone = std::sin(2 * M_PI * 1000 * double(i / 2) / 44100);
    // Samples near the zero crossings are skipped, as their sign is not certain there. Where the
    // tone is 0.6, each voice gives about 19660; the sum 39320 would wrap to -26216 in 16 bits and
    // fail this check.
    if (tone > 0.1) CHECK(samples[i] > 0);
    if (tone < -0.1) CHECK(samples[i] < 0);
    top += samples[i] == 32767;
    // A single voice with an amplitude of 32767 does not reach -32768, so this value shows that
    // the sum was clipped.
    bottom += samples[i] == -32768;
  }
  CHECK(top > 0);
  CHECK(bottom > 0);
}

TEST_CASE("The decoders read 8-bit WAV, FLAC and FFmpeg-only formats", "[sound]") {
  ScratchFolder folder;
  Player player;
  SECTION("8-bit unsigned WAV is format 1 and reads as its bytes") {
    std::u16string path = folder.file("eight.wav");
    REQUIRE(K_soundSelfTest::writeTone(path, 440, 16000, 100, 8000, 1, 8));
    int32_t sound = player.p->loadSound(path.c_str());
    REQUIRE(sound);
    int32_t channels = 0, rate = 0, bytes = 0;
    REQUIRE(player.p->soundFormat(sound, &channels, &rate, &bytes) == 0);
    CHECK(channels == 1);
    CHECK(rate == 8000);
    CHECK(bytes == 1);
    uint8_t buffer[100];
    int64_t got = 0;
    // Both reads must be refused: this one asks for 2 bytes per sample where the sound has 1, and
    // the next offers 99 bytes for 100 frames that need 100.
    CHECK(player.p->readSoundFrames(sound, 100, &got, buffer, 100, 1, 2) == 1);
    CHECK(player.p->readSoundFrames(sound, 100, &got, buffer, 99, 1, 1) == 1);
    REQUIRE(player.p->readSoundFrames(sound, 100, &got, buffer, 100, 1, 1) == 0);
    CHECK(got == 100);
    // Unsigned 8-bit silence is 128, where the sine starts. Frame 5 is 440 * 5 / 8000 = 0.275 of a
    // cycle, near the crest, so it must lie above that.
    CHECK(buffer[0] == 128);
    CHECK(buffer[5] > 128);
  }
  SECTION("a cached song named .bin is read by its content") {
    std::u16string wav = folder.file("song.wav"), bin = folder.file("song.bin");
    REQUIRE(K_soundSelfTest::writeTone(wav, 440, 8000, 250));
    std::filesystem::copy_file(utf8(wav), utf8(bin));
    int32_t sound = player.p->loadSound(bin.c_str());
    REQUIRE(sound);
    uint32_t ms = 0;
    CHECK(player.p->soundLengthMs(sound, &ms) == 0);
    CHECK(ms == 250);
  }
  // Catch runs the test case again for each section, so this line is reached in every pass, also
  // those of the two sections above, with a new folder and player each time.
  REQUIRE(std::system("command -v ffmpeg >/dev/null 2>&1") == 0);
  struct Case {
    const char* name;
    const char* codec;
  };
  const Case cases[] = {
      {"tone.flac", "flac"}, {"tone.ogg", "libvorbis"}, {"tone.m4a", "aac"}, {"tone.mp3", "libmp3lame"}};
  for (const Case& c : cases) {
    // The section name comes from the table, so names must differ for Catch to run each format in
    // its own pass.
    SECTION(c.name) {
      std::u16string path = folder.file(c.name);
      std::string command = std::string(
                                "ffmpeg -v error -f lavfi -i sine=frequency=1000:duration=1:sample_rate=44100 "
                                "-c:a ") +
                            c.codec + " '" + utf8(path) + "' </dev/null";
      REQUIRE(std::system(command.c_str()) == 0);
      int32_t stream = player.p->openStream(path.c_str());
      REQUIRE(stream);
      uint32_t ms = 0;
      REQUIRE(player.p->streamLengthMs(stream, &ms) == 0);
      // Lossy encoders pad to whole frames: one second in AAC frames of 1024 samples takes 44
      // frames, about 1022 ms. The cast keeps a shorter length from wrapping in unsigned
      // arithmetic.
      CHECK(std::abs(int(ms) - 1000) <= 50);
      CHECK(player.p->setStreamPositionMs(stream, 500) == 0);
      CHECK(player.p->streamPositionMs(stream, &ms) == 0);
      // Unlike the length, the position must read back exactly.
      CHECK(ms == 500);
      player.p->closeStream(stream);
    }
  }
}
