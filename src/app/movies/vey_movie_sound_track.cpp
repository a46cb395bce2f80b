// A show's stretch recorded into a WAV file (see vey_movie_sound_track.h).
#include "app/movies/vey_movie_sound_track.h"

#include <cstdint>
#include <vector>

#include "app/model/vey_asset_cache.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_resources.h"
#include "app/sound/vey_playback_songs.h"
#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_vdl_sound_player.h"
#include "k/platform/k_platform_api.h"
#include "k/sound/k_sound_player_api.h"
#include "os/os_files.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

// The listener stands at the origin, unturned.
const double kOrigin[3] = {0, 0, 0};
const float kIdentity[4] = {1, 0, 0, 0};

}  // namespace

Vey_movieSoundTrack::Vey_movieSoundTrack(K_platformApi* platform) : platform_(platform) {}

Vey_movieSoundTrack::~Vey_movieSoundTrack() {
  releaseAll();
  // Runs after releaseAll, so the recorder has been let go before its file is removed. The
  // pathname is empty until open has obtained a recorder, so nothing is removed before then.
  if (!keep_ && !pathname_.empty()) Os::removeFile(U_string::toUtf8String(pathname_.c_str()));
}

// Takes things down in the reverse of the order they lean on each other: streams while the
// recorder can still close them, the scheduler before the effects player it was given, and that
// player before the recorder it plays into. The pointers are cleared, so the destructor can call
// this again after finalize.
void Vey_movieSoundTrack::releaseAll() {
  if (recorder_)
    for (const auto& [name, stream] : songStreams_)
      if (stream) recorder_->closeStream(stream);
  songStreams_.clear();
  delete scheduler_;
  scheduler_ = nullptr;
  if (effects_) effects_->release();
  effects_ = nullptr;
  if (recorder_) recorder_->release();
  recorder_ = nullptr;
}

int Vey_movieSoundTrack::open(const std::u16string& pathname, double effectVolume) {
  if (recorder_ || !platform_ || pathname.empty()) return 1;
  K_soundPlayerApi* output = platform_->createSoundPlayer();
  // The cast gives null both for no player and for one that cannot record. The latter is released
  // here because no member holds it yet.
  recorder_ = dynamic_cast<K_recordingSoundPlayerApi*>(output);
  if (!recorder_) {
    if (output) output->release();
    return 1;
  }
  pathname_ = pathname;
  if (recorder_->record(pathname.c_str()) != Ok) {
    U_LOG(u"cannot record into ~p", U_val(pathname.c_str()));
    return 1;
  }
  effects_ = new Vey_soundPlayer;
  effects_->setSoundOutput(recorder_);
  effects_->setPlatform(platform_);
  effects_->setMasterVolume(effectVolume);
  effects_->setNoTravelDelay(true);
  scheduler_ = new Vey_vdlSoundPlayer;
  scheduler_->setSoundPlayer(effects_);
  scheduler_->setPlatform(platform_);
  return effects_->update(0, kOrigin, kIdentity) == Ok ? Ok : 1;
}

void Vey_movieSoundTrack::scheduleEffects(Vey_show* show, int64_t beginMs, const ParseOf& parseOf) {
  const std::vector<Vey_representedEvent*>* events = nullptr;
  int generation = 0;
  if (!scheduler_ || !show || !parseOf || show->representedEvents(&events, &generation) != Ok || !events) return;
  for (const Vey_representedEvent* event : *events) {
    if (!event->effectDescription || !event->effectDescription->name_[0]) continue;
    // Offsets count from the start of the recording: with beginMs 60000, a launch at 61500 gives
    // 1500 and one at 59000 gives -1000. The negative one is still handed over, with the last
    // argument true.
    const int64_t offset = Vey_playbackSongs::launchTimeMs(event->actionTime, event->delay) - beginMs;
    if (offset > INT32_MAX || offset < INT32_MIN) continue;
    U_val parse = parseOf(*event);
    if (!parse.isMap()) continue;
    const double position[3] = {event->positionPoint.x, event->positionPoint.y, event->positionPoint.z};
    scheduler_->playEffectSounds(int32_t(offset), parse, position, uint32_t(event->randomSeed), offset < 0);
  }
}

int Vey_movieSoundTrack::updateSongs(Vey_show* show, int64_t showMs, double volumeScale) {
  const std::vector<Vey_representedSong*>* rows = nullptr;
  int generation = 0;
  if (show->representedSongs(&rows, &generation) != Ok || !rows) return Ok;
  std::vector<Vey_playbackSongs::Song> songs;
  songs.reserve(rows->size());
  for (const Vey_representedSong* row : *rows) {
    Vey_loadedAudioResource* audio = show->songAudioResource(row->songName);
    if (!audio || !audio->archivalName || audio->durationMs <= 0) continue;
    auto found = songStreams_.find(audio->archivalName);
    // This runs for every recorded millisecond, so a file is opened at its first use and found in
    // the map afterwards. A failed open is stored as 0, which also keeps the log to one line for
    // each file.
    if (found == songStreams_.end()) {
      U_val file = Vey_assetCache::pathname(audio->archivalName->name_);
      const char16_t* path = file.getWcsPermissive();
      const int32_t stream = path ? recorder_->openStream(path) : 0;
      if (!stream) U_LOG(u"cannot open the song ~p for the soundtrack", U_val(audio->archivalName));
      found = songStreams_.emplace(audio->archivalName, stream).first;
    }
    if (!found->second) continue;
    Vey_playbackSongs::Song song;
    song.startMs = row->startTime;
    song.offsetMs = row->cropStart;
    song.audioLengthMs = audio->durationMs;
    // A negative cropped length means the song's whole length: -1 with a 180000 ms file gives
    // 180000, while 0 stays 0.
    song.durationMs = row->croppedLength < 0 ? audio->durationMs : row->croppedLength;
    song.fadeInMs = row->fadeInDuration;
    song.fadeOutMs = row->fadeOutDuration;
    song.volume = row->gain;
    song.stream = found->second;
    songs.push_back(song);
  }
  Vey_playbackSongs::synchronise(recorder_, songs, showMs, volumeScale);
  return Ok;
}

// Two clocks advance together: effects run on recorded time, songs on show time. With beginMs
// 60000 the first call uses 0 for the effects and 60000 for the songs. Both are brought up to date
// before advanceRecording mixes that millisecond, so a sound starting now is part of it.
int Vey_movieSoundTrack::recordMillisecond(Vey_show* show, int64_t beginMs, double songVolumeScale) {
  if (!recorder_ || !effects_ || !show) return 1;
  if (effects_->update(recordedMs_, kOrigin, kIdentity) != Ok) return 1;
  if (updateSongs(show, beginMs + recordedMs_, songVolumeScale) != Ok) return 1;
  ++recordedMs_;
  return recorder_->advanceRecording(1) == Ok ? Ok : 1;
}

int Vey_movieSoundTrack::finalize() {
  if (!recorder_) return 1;
  // The status is kept across releaseAll, which runs on failure too. After it recorder_ is null,
  // so a second finalize or a further recordMillisecond answers 1.
  const int status = recorder_->finalizeRecording();
  // The file is complete: nothing more plays into it.
  releaseAll();
  return status == Ok ? Ok : 1;
}
