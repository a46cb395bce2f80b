// Playback's cue rules and song synchronisation (see vey_playback_songs.h).
#include "app/sound/vey_playback_songs.h"

#include <algorithm>
#include <climits>
#include <set>

#include "k/sound/k_sound_player_api.h"
#include "u/math/u_math_scalar.h"

int64_t Vey_playbackSongs::launchTimeMs(int64_t actionTimeMs, int64_t internalDelayMs) {
  // The upper bound keeps a launch from falling before the show's start: action 5000 with delay
  // 1200 launches at 3800, while a delay of 6000 leaves the launch at 5000.
  if (internalDelayMs < 0 || internalDelayMs > actionTimeMs) return actionTimeMs;
  return actionTimeMs - internalDelayMs;
}

bool Vey_playbackSongs::isDue(int64_t actionTimeMs, int64_t launchMs, int64_t fromMs, int64_t toMs, bool startMode) {
  // Starting at 60000, an effect launched at 58000 with its action at 61000 is due, and so is one
  // whose action was at 30000, but not one at 29999.
  if (startMode) return launchMs <= toMs && actionTimeMs + kStartLookBackMs >= toMs;
  // The open lower end lets windows that share a bound report a launch on that bound once.
  return fromMs < launchMs && launchMs <= toMs;
}

std::vector<Vey_playbackSongs::Cue> Vey_playbackSongs::dueCues(const std::vector<CueEvent>& events, int64_t fromMs,
                                                               int64_t toMs, bool startMode,
                                                               const std::map<int, bool>& inserted) {
  std::vector<Cue> out;
  for (size_t i = 0; i < events.size(); ++i) {
    const CueEvent& e = events[i];
    const int64_t g = launchTimeMs(e.actionMs, e.internalDelayMs);
    if (!isDue(e.actionMs, g, fromMs, toMs, startMode)) continue;
    if (e.hasDescription) {
      // isDue has ensured g <= toMs, so the value is zero or negative: a launch at 980 in a window
      // ending at 1000 gives -20. The clamp keeps the narrowing to 32 bits from wrapping.
      out.push_back(Cue{i, int32_t(std::clamp<int64_t>(g - toMs, INT32_MIN, INT32_MAX)), false});
    } else if (!inserted.count(e.sid) && (!startMode || g >= toMs)) {
      // In start mode g <= toMs already holds, so the extra g >= toMs test leaves only a launch
      // exactly at toMs.
      out.push_back(Cue{i, 0, true});
    }
  }
  return out;
}

int64_t Vey_playbackSongs::playedLengthMs(const Song& song) {
  // Audio of 10000 with offset 4000 and duration 8000 plays for 6000; an offset past the end gives
  // 0 instead of a negative length.
  return std::min(std::max<int64_t>(song.audioLengthMs - song.offsetMs, 0), song.durationMs);
}

double Vey_playbackSongs::songFadeFactor(const Song& song, int64_t relMs, int64_t lengthMs) {
  const double rel = double(relMs);
  // A fade-in of 0 takes the 1.0 branch for any relMs from 0 on, so the interpolation gets no
  // zero-width range.
  const double fadeIn = relMs >= song.fadeInMs ? 1.0 : U_math::interp(0, double(song.fadeInMs), 0, 1, rel);
  if (lengthMs - relMs >= song.fadeOutMs) return fadeIn;
  // Where the fades overlap the lower ramp wins. With both fades 2000 and length 3000, at 1800 the
  // fade-in gives 0.9 and the fade-out 1200 / 2000 = 0.6, so the factor is 0.6.
  return std::min(U_math::interp(0, double(song.fadeOutMs), 0, 1, double(lengthMs - relMs)), fadeIn);
}

double Vey_playbackSongs::songVolumeAt(const Song& song, int64_t showMs) {
  const int64_t rel = showMs - song.startMs;
  const int64_t length = playedLengthMs(song);
  if (rel < 0 || rel >= length) return 0;
  if (song.fadeInMs > 0 || song.fadeOutMs > 0) return song.volume * songFadeFactor(song, rel, length);
  return song.volume;
}

void Vey_playbackSongs::synchronise(K_soundPlayerApi* player, const std::vector<Song>& songs, int64_t showMs,
                                    double volumeScale) {
  if (!player) return;
  std::set<int32_t> wanted, toStop;
  for (const Song& song : songs) {
    if (song.stream == 0) continue;
    const int64_t rel = showMs - song.startMs;
    const bool sound = rel >= 0 && rel < playedLengthMs(song);
    bool playing = false;
    player->isStreamPlaying(song.stream, &playing);
    if (sound) wanted.insert(song.stream);
    if (playing && sound) {
      player->setStreamVolume(song.stream, songVolumeAt(song, showMs) * volumeScale);
    } else if (playing) {
      // Stopping waits until all songs are seen, since a later song in the list may want the same
      // stream.
      toStop.insert(song.stream);
    } else if (sound) {
      // Position and volume are set before playing, so the stream does not start at an old place
      // or level. A song 2500 ms in with offset 1000 seeks to 3500.
      player->setStreamPositionMs(song.stream, uint32_t(std::max<int64_t>(rel + song.offsetMs, 0)));
      player->setStreamVolume(song.stream, songVolumeAt(song, showMs) * volumeScale);
      player->playStream(song.stream);
    }
  }
  for (int32_t stream : toStop)
    if (!wanted.count(stream)) player->stopStream(stream);
}

void Vey_playbackSongs::stopAll(K_soundPlayerApi* player, const std::vector<Song>& songs) {
  if (!player) return;
  for (const Song& song : songs) {
    bool playing = false;
    if (song.stream != 0 && player->isStreamPlaying(song.stream, &playing) == 0 && playing)
      player->stopStream(song.stream);
  }
}
