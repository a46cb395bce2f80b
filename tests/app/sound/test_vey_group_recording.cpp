// Group recordings: the arguments and their refusals, the file's place (a
// relative name in the per-user folder) and exact length, the onsets of the
// sounds at their milliseconds, and failures that leave no file behind.
#include <catch.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/sound/vey_group_recording.h"
#include "playback_fixture.h"

using namespace playbackTest;

namespace {

// Reads the arguments in the scripts' notation and passes them on as the array a script would
// give. The value stays in args until the call has returned, because the call gets no more than a
// pointer to the array inside it.
U_val group(Fixture& f, const std::u16string& arguments) {
  U_val args = U::read(arguments.c_str());
  return f.app->makeGroupRecording(args.getArrayZ());
}

// Puts the path between quotes for the text that group reads. Nothing in it is escaped, so the
// path must hold no quote of its own.
std::u16string quoted(const std::u16string& path) { return u"\"" + path + u"\""; }

// The milliseconds (of the left channel) at which the sound rises, from
// quiet or from the tail of the sound before: a millisecond over twice as
// loud as the mean of the 10 ms before it.
std::vector<int> onsetsMs(const std::vector<int16_t>& stereo) {
  // 44100 frames a second are 44.1 a millisecond, and each window takes the whole 44.
  const size_t perMs = 44;
  std::vector<double> level;
  // The window's start is worked out from ms itself, so the dropped tenth of a frame does not add
  // up: 294 ms starts at frame 12965, where 294 * 44 would give 12936. The factor 2 counts both
  // channels, and a last window that is not full is left out.
  for (size_t ms = 0; (ms * 441 / 10 + perMs) * 2 <= stereo.size(); ++ms) {
    double sum = 0;
    const size_t first = ms * 441 / 10;
    for (size_t i = first; i < first + perMs; ++i) sum += std::abs(double(stereo[2 * i]));
    level.push_back(sum / double(perMs));
  }
  auto mean = [&](size_t from, size_t count) {
    double sum = 0;
    for (size_t k = from; k < from + count; ++k) sum += level[k];
    return sum / double(count);
  };
  std::vector<int> out;
  // The first ten milliseconds serve only as the background for the eleventh, so a rise within
  // them is not reported.
  for (size_t ms = 10; ms < level.size(); ++ms) {
    // The floor of 50 keeps faint noise after silence from counting, where twice the mean is close
    // to 0. The gap of 20 ms makes one onset of one rise: after an onset at 294 the next can be at
    // 315 at the earliest.
    if (level[ms] > 50 && level[ms] > 2 * mean(ms - 10, 10) && (out.empty() || int(ms) - out.back() > 20))
      out.push_back(int(ms));
  }
  return out;
}

}  // namespace

TEST_CASE("group recording: the arguments", "[groupRecording]") {
  struct Case {
    const char16_t* args;
    bool ok;
  };
  // The order is sound type, secondary type, calibre, count, interval, duration and pathname. Each
  // refused row spoils or drops something from the first row, which passes.
  const Case cases[] = {
      {u"[report undefined 75 4 0.25 1 \"a.wav\"]", true},
      {u"[report undefined 75 4 0 1 \"a.wav\"]", false},     // interval 0
      {u"[report undefined 75 4 -0.5 1 \"a.wav\"]", false},  // interval below 0
      {u"[report undefined 75 4 0.25 0 \"a.wav\"]", false},  // duration 0
      {u"[report undefined 75 4 0.25 1]", false},            // no pathname
      {u"[report undefined 75 4 0.25 1 \"\"]", false},
      {u"[report undefined 75 4 0.25 1 7]", false},
      {u"[report]", false},
  };
  for (const Case& c : cases) {
    INFO(U_string::toUtf8String(c.args));
    U_val args = U::read(c.args);
    // With a null request the arguments are only checked and nothing is stored.
    CHECK((Vey_groupRecording::readArguments(args.getArrayZ(), nullptr) == Ok) == c.ok);
  }
  Vey_groupRecording::GroupRequest r;
  // Undefined in the five middle places gives the defaults checked below. The pathname has none,
  // which is why the rows without one are refused.
  U_val defaults = U::read(u"[salute undefined undefined undefined undefined undefined \"x.wav\"]");
  REQUIRE(Vey_groupRecording::readArguments(defaults.getArrayZ(), &r) == Ok);
  CHECK(r.soundType == S::salute.get());
  CHECK(r.secondaryType == nullptr);
  CHECK(r.calibreMm == 75);
  CHECK(r.count == 0);
  CHECK(r.intervalSeconds == 0.25);
  CHECK(r.durationSeconds == 1);
  // A relative name goes to the per-user folder, an absolute one stays.
  CHECK(u8(Vey_groupRecording::targetPathname(u"a/b.wav")) ==
        u8(K_folders::joined(K_folders::userFolder(), u"a/b.wav").getWcsPermissive()));
  CHECK(u8(Vey_groupRecording::targetPathname(u"/tmp/b.wav")) == "/tmp/b.wav");
}

TEST_CASE("group recording: files of the exact length, the sounds at their milliseconds", "[groupRecording]") {
  Fixture f;
  SECTION("no sounds for 2 s: 2 s of silence") {
    const std::u16string path = f.scratch.file("silence.wav");
    REQUIRE(group(f, u"[report undefined 75 0 0.25 2 " + quoted(path) + u"]") == U_val(S::ok.get()));
    const std::vector<uint8_t> bytes = fileBytes(path);
    // 2 s are 88200 frames of 4 bytes, 352800 bytes, after a header of 44.
    CHECK(bytes.size() == 352844);
    const std::vector<int16_t> samples = K_soundSelfTest::samplesOf(bytes, 44);
    CHECK(samples.size() == 2 * 88200);
    CHECK(K_soundSelfTest::peakOf(samples, 0) == 0);
    CHECK(cacheNames().empty());
  }
  SECTION("four reports a quarter second apart, each 294 ms on its way") {
    const std::u16string path = f.scratch.file("reports.wav");
    REQUIRE(group(f, u"[report undefined 75 4 0.25 1.5 " + quoted(path) + u"]") == U_val(S::ok.get()));
    const std::vector<int16_t> samples = K_soundSelfTest::samplesOf(fileBytes(path), 44);
    REQUIRE(samples.size() == 2 * 66150);
    const std::vector<int> onsets = onsetsMs(samples);
    std::string seen;
    for (int ms : onsets) seen += std::to_string(ms) + " ";
    INFO(seen);
    // The count must hold before the loop reads four entries. The fourth onset falls at 294 + 750
    // = 1044 ms, well inside the 1500 ms of the file.
    REQUIRE(onsets.size() == 4);
    for (size_t i = 0; i < 4; ++i) {
      CHECK(onsets[i] >= 294 + 250 * int(i));
      CHECK(onsets[i] <= 296 + 250 * int(i));
    }
  }
  SECTION("a relative name is written in the per-user folder") {
    const std::u16string name = u"group_recording_test.wav";
    const std::u16string target = Vey_groupRecording::targetPathname(name);
    // A file left by an earlier run would pass the size check even if nothing were written now.
    // The name is outside the scratch folder, so the test also removes it afterwards.
    fs::remove(u8(target));
    REQUIRE(group(f, u"[report undefined 75 1 0.25 0.5 " + quoted(name) + u"]") == U_val(S::ok.get()));
    CHECK(fileBytes(target).size() == 44 + 22050 * 4);
    fs::remove(u8(target));
  }
}

// Catch runs the body anew for each section, so each gets its own fixture, and the checks after
// the last section apply to every failure.
TEST_CASE("group recording: failures answer error and leave no file", "[groupRecording]") {
  Fixture f;
  const std::u16string path = f.scratch.file("out.wav");
  SECTION("a folder that does not exist") {
    const std::u16string missing = f.scratch.file("no/such/folder/out.wav");
    CHECK(group(f, u"[report undefined 75 1 0.25 1 " + quoted(missing) + u"]") == U_val(S::error.get()));
    CHECK_FALSE(fs::exists(u8(f.scratch.file("no"))));
  }
  SECTION("a sound type that is not known, with the last good file kept") {
    // The stream is a temporary that closes at the end of this statement, so the seven bytes are
    // on disk before the recording starts.
    std::ofstream(u8(path)) << "earlier";
    CHECK(group(f, u"[noSuchSound undefined 75 2 0.25 1 " + quoted(path) + u"]") == U_val(S::error.get()));
    CHECK(fileBytes(path) == std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  }
  SECTION("no recording player") {
    f.platform->refusePlayers = true;
    CHECK(group(f, u"[report undefined 75 1 0.25 1 " + quoted(path) + u"]") == U_val(S::error.get()));
  }
  SECTION("an interval of 0") {
    CHECK(group(f, u"[report undefined 75 1 0 1 " + quoted(path) + u"]") == U_val(S::error.get()));
  }
  // Seven bytes is the length of "earlier", the one file that may stand at the target. A file of
  // another size would have come from a failed recording.
  const bool strayTarget = fs::exists(u8(path)) && fileBytes(path).size() != 7;
  CHECK_FALSE(strayTarget);
  // Nothing beside the target either.
  for (const auto& e : fs::directory_iterator(fs::path(u8(path)).parent_path()))
    CHECK(e.path().filename().string().find("tmp~") == std::string::npos);
}
