// The arithmetic of show playback that needs no show: where an effect is
// launched and when it is due in a cue window, a song's fade and volume at a
// show time, and the pass that keeps the songs' streams playing at the right
// place. The application's playback gathers the events and songs of the
// playing show and hands them here each tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class K_soundPlayerApi;
struct Vey_appFactories;

namespace Vey_playbackSongs {

// Effects launched this long before a start point still sound from where
// they are.
constexpr int64_t kStartLookBackMs = 30000;

// The launch time: the action time less the internal delay, or the action
// time when the delay is unset (-1) or longer than the action time.
int64_t launchTimeMs(int64_t actionTimeMs, int64_t internalDelayMs);

// Whether an effect is due in the cue window (from, to]: in play mode when
// from < launch ≤ to; in start mode when launch ≤ to and the action time is
// no more than 30 s before to.
bool isDue(int64_t actionTimeMs, int64_t launchMs, int64_t fromMs, int64_t toMs, bool startMode);

// An event as the cue step sees it.
struct CueEvent {
  int64_t actionMs = 0;
  int64_t internalDelayMs = -1;  // -1: none
  bool hasDescription = false;
  int sid = 0;
};
// A sound the cue step makes: the effect's sounds of the event at the index,
// relativeMs from the cue time on (negative: launched before it), or the
// interface sound woodChop for an event without a description.
struct Cue {
  size_t index = 0;
  int32_t relativeMs = 0;
  bool woodChop = false;
};
// The cues of the window (from, to] (start mode: the start point to, with
// the look-back). An event without a description makes woodChop when its
// launch passes, never when it was inserted while the show played, and in
// start mode only when it is launched at the start point itself.
std::vector<Cue> dueCues(const std::vector<CueEvent>& events, int64_t fromMs, int64_t toMs, bool startMode,
                         const std::map<int, bool>& inserted);

// A song as placed on the timeline, with its audio's length and stream.
struct Song {
  int64_t startMs = 0;
  int64_t offsetMs = 0;    // into the audio file
  int64_t durationMs = 0;  // as placed; at most the audio after the offset
  int64_t fadeInMs = 0;
  int64_t fadeOutMs = 0;
  double volume = 1;
  int64_t audioLengthMs = 0;
  int32_t stream = 0;  // 0: none
};

// min(max(audio length − offset, 0), duration).
int64_t playedLengthMs(const Song& song);
// The fade curve at ms into the song of the played length.
double songFadeFactor(const Song& song, int64_t relMs, int64_t lengthMs);
// The song's volume at the show time: 0 outside its played span.
double songVolumeAt(const Song& song, int64_t showMs);

// One pass at the show time: a song that should sound and is silent starts
// at its place in the file; one that sounds gets its volume; streams no song
// of the pass wants are stopped (two songs may share one stream).
void synchronise(K_soundPlayerApi* player, const std::vector<Song>& songs, int64_t showMs, double volumeScale);
// Stops every stream of the songs that is playing.
void stopAll(K_soundPlayerApi* player, const std::vector<Song>& songs);

}  // namespace Vey_playbackSongs

// Fills the factory table's playback entry with the application's show
// playback (vey_app_playback.cpp).
void installAppPlayback(Vey_appFactories& factories);
