// Playback's cue rules and song synchronisation on a player that notes the
// stream calls: launch times, the 30 s look-back of a start, songs started at
// their place in the file, fades, and streams shared by two songs.
#include <catch.hpp>

#include <map>
#include <string>
#include <vector>

#include "app/sound/vey_playback_songs.h"
#include "app/sound/vey_sound_self_test_support.h"

namespace {

using Vey_playbackSongs::Song;

// Streams that play when told, noting every call.
class StreamNotingOutput : public Vey_soundSelfTest::NotingOutput {
 public:
  std::map<int32_t, bool> playingStreams;
  std::vector<std::string> calls;
  int isStreamPlaying(int32_t handle, bool* playing) override {
    *playing = playingStreams[handle];
    return 0;
  }
  int playStream(int32_t handle) override {
    playingStreams[handle] = true;
    calls.push_back("play " + std::to_string(handle));
    return 0;
  }
  int stopStream(int32_t handle) override {
    playingStreams[handle] = false;
    calls.push_back("stop " + std::to_string(handle));
    return 0;
  }
  int setStreamPositionMs(int32_t handle, uint32_t ms) override {
    calls.push_back("at " + std::to_string(handle) + " " + std::to_string(ms));
    return 0;
  }
  int setStreamVolume(int32_t handle, double volume) override {
    volumes[handle] = volume;
    return 0;
  }
  std::map<int32_t, double> volumes;
};

Song song(int64_t start, int64_t offset, int64_t duration, int32_t stream) {
  Song s;
  s.startMs = start;
  s.offsetMs = offset;
  s.durationMs = duration;
  s.audioLengthMs = 60000;
  s.stream = stream;
  s.volume = 0.8;
  return s;
}

}  // namespace

TEST_CASE("playback: launch times and when an effect is due", "[playback]") {
  using namespace Vey_playbackSongs;
  CHECK(launchTimeMs(6000, 1000) == 5000);
  CHECK(launchTimeMs(6000, -1) == 6000);
  CHECK(launchTimeMs(6000, 7000) == 6000);
  struct Case {
    int64_t action, launch, from, to;
    bool start, due;
  };
  const Case cases[] = {
      // Starting 10 s in: launched at 5 s, action 6 s, still sounds.
      {6000, 5000, 0, 10000, true, true},
      // Starting at 40 s: an action 31 s before is not cued, 30 s before is.
      {9000, 8000, 0, 40000, true, false},
      {10000, 9000, 0, 40000, true, true},
      // Launched after the start point: not yet.
      {12000, 11000, 0, 10000, true, false},
      // Play mode: (from, to].
      {6000, 5000, 4990, 5000, false, true},
      {6000, 5000, 5000, 5010, false, false},
      {6000, 5000, 4000, 4999, false, false},
  };
  for (const Case& c : cases) {
    INFO(c.action << " " << c.launch << " " << c.from << " " << c.to << " " << c.start);
    CHECK(isDue(c.action, c.launch, c.from, c.to, c.start) == c.due);
  }
}

TEST_CASE("playback: songs start at their place in the file and keep their volume", "[playback]") {
  StreamNotingOutput* out = new StreamNotingOutput;
  std::vector<Song> songs = {song(20000, 3000, 30000, 7)};
  SECTION("passing the song's start: from its offset") {
    Vey_playbackSongs::synchronise(out, songs, 19990, 1);
    CHECK(out->calls.empty());
    Vey_playbackSongs::synchronise(out, songs, 20000, 1);
    CHECK(out->calls == (std::vector<std::string>{"at 7 3000", "play 7"}));
    CHECK(out->volumes[7] == Approx(0.8));
    out->calls.clear();
    Vey_playbackSongs::synchronise(out, songs, 20010, 0.5);
    CHECK(out->calls.empty());
    CHECK(out->volumes[7] == Approx(0.4));
  }
  SECTION("starting play inside the song: 5 s in, at 8000 ms of the file") {
    Vey_playbackSongs::synchronise(out, songs, 25000, 1);
    CHECK(out->calls == (std::vector<std::string>{"at 7 8000", "play 7"}));
  }
  SECTION("past its played length it stops") {
    Vey_playbackSongs::synchronise(out, songs, 25000, 1);
    out->calls.clear();
    Vey_playbackSongs::synchronise(out, songs, 50000, 1);
    CHECK(out->calls == std::vector<std::string>{"stop 7"});
  }
  SECTION("a stream two songs share keeps playing while one of them sounds") {
    songs.push_back(song(0, 0, 10000, 7));
    out->playingStreams[7] = true;
    Vey_playbackSongs::synchronise(out, songs, 25000, 1);
    CHECK(out->calls.empty());
    Vey_playbackSongs::synchronise(out, songs, 60000, 1);
    CHECK(out->calls == std::vector<std::string>{"stop 7"});
  }
  SECTION("stopping all stops only what plays") {
    songs.push_back(song(0, 0, 10000, 9));
    out->playingStreams[7] = true;
    Vey_playbackSongs::stopAll(out, songs);
    CHECK(out->calls == std::vector<std::string>{"stop 7"});
  }
  out->release();
}

TEST_CASE("playback: song fades and the played length", "[playback]") {
  Song s = song(20000, 0, 10000, 1);
  s.volume = 1;
  s.fadeInMs = 2000;
  // A 2 s fade-in gives half the volume 1 s in.
  CHECK(Vey_playbackSongs::songVolumeAt(s, 21000) == Approx(0.5));
  CHECK(Vey_playbackSongs::songVolumeAt(s, 23000) == Approx(1));
  CHECK(Vey_playbackSongs::songVolumeAt(s, 19999) == 0);
  CHECK(Vey_playbackSongs::songVolumeAt(s, 30000) == 0);
  s.fadeOutMs = 4000;
  CHECK(Vey_playbackSongs::songVolumeAt(s, 28000) == Approx(0.5));
  // The played length: at most the audio after the offset.
  Song cropped = song(0, 55000, 10000, 1);
  CHECK(Vey_playbackSongs::playedLengthMs(cropped) == 5000);
  cropped.offsetMs = 70000;
  CHECK(Vey_playbackSongs::playedLengthMs(cropped) == 0);
}
