// The application's show playback: the active show's clock runs from the
// application timer, each tick cues the effect sounds launched since the
// last one, keeps the show's songs playing at their place and volume, and
// moves the timeline's current time along; at the show's end playback
// loops (loopWhenPlayReachesEnd) or stops.
//
// Effects with a description sound through the VDL sound player on the
// parse of the application's description parser (none without a parser, as
// for a description that does not parse); events without a description make
// the interface sound woodChop as they launch, unless they were inserted
// while the show played.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "app/core/vey_app_factories.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_resources.h"
#include "app/sound/vey_playback_songs.h"
#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_vdl_sound_player.h"
#include "app/vey_app.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"

namespace {

// The show's timeline, or null (a show without its design window).
Vey_timelineApi* timelineOf(Vey_show* show) {
  Vey_designWindow* window = show ? show->designWindow() : nullptr;
  return window ? window->timeline() : nullptr;
}

// A missing or non-number setting gives the fallback as it is; a number is held to 0 to 1, so a
// stored 1.7 scales the volume by 1.0 and -0.2 mutes it.
double settingOr(Vey_show* show, U_symbol* name, double fallback) {
  U_val value;
  if (show->perShowSettingValue(name, &value) != Ok || !value.isNumber()) return fallback;
  return std::clamp(value.getDoubleZ(), 0.0, 1.0);
}

// A non-null playing_ is the whole of the playing state. Show time is worked out from a pair of
// anchors, the application clock and the show time at one moment, and cueMark_ remembers how far
// the launches have been cued.
class AppPlayback : public Vey_playbackApi {
 public:
  void attachApplication(Vey_app* app) override { app_ = app; }

  // The sounds stop while playing_ still names the old show, because stopSounds reads that show's
  // songs. The show is not owned: the application passes null here before it deletes a playing
  // show.
  void setPlayingShow(Vey_show* show) override {
    if (playing_ && playing_ != show) stopSounds();
    playing_ = show;
  }

  int start(bool fromBeginning) override {
    Vey_show* show = app_ ? app_->activeShow() : nullptr;
    if (!show || playing_) return 1;
    setPlayingShow(show);
    if (Vey_soundPlayer* player = app_->showSoundPlayer())
      player->setNoTravelDelay(show->perShowSettingFlag(S::disableSpeedOfSoundDelay.get()));
    Vey_timelineApi* timeline = timelineOf(show);
    // Without a timeline, playback resumes from the last show time reached, which stop leaves in
    // showMs_.
    const int64_t t0 = fromBeginning ? 0 : (timeline ? timeline->currentTimeMs() : showMs_);
    // The anchors and the mark are set first; cue then moves the mark on from there.
    resync(app_->nowMs(), t0);
    cue(t0, true);
    return Ok;
  }

  int stop() override {
    if (!playing_) return 1;
    stopSounds();
    playing_ = nullptr;
    return Ok;
  }

  bool step() override {
    if (!playing_) return false;
    if (playing_ != app_->activeShow()) {
      stopSounds();
      playing_ = nullptr;
      return false;
    }
    const int64_t now = app_->nowMs();
    // Taken from the anchors rather than summed tick by tick, so late ticks add no drift: anchored
    // at clock 5000 and show time 2000, a tick at 5250 gives 2250.
    const int64_t t = startShowMs_ + now - startWallMs_;
    // Cued before the test for the end, so launches between the previous tick and the end are
    // still considered.
    cue(t, false);
    showMs_ = t;
    if (Vey_timelineApi* timeline = timelineOf(playing_)) timeline->setCurrentTimeAnchored(t, false, 1, 0.0, 0.6);
    if (t >= int64_t(playing_->durationMs())) {
      if (app_->loopWhenPlayReachesEnd()) {
        // The overshoot is dropped: a 60000 ms show noticed at 60016 starts again at 0, not at 16.
        resync(now, 0);
        cue(0, true);
        return true;
      }
      stop();
      return false;
    }
    return true;
  }

  bool isPlaying() override { return playing_ != nullptr; }
  // The mark lasts until the next resync, so an event inserted during one pass makes its woodChop
  // sound on the next loop.
  int markInsertedEvent(int sid) override {
    if (!playing_) return 1;
    inserted_[sid] = true;
    return Ok;
  }
  int64_t showTimeMs() override { return showMs_; }

 private:
  void resync(int64_t wallMs, int64_t showMs) {
    if (Vey_timelineApi* timeline = timelineOf(playing_))
      timeline->setCurrentTimeAnchored(showMs, true, 1, 0.065, 0.065);
    startWallMs_ = wallMs;
    startShowMs_ = showMs;
    cueMark_ = showMs;
    showMs_ = showMs;
    inserted_.clear();
  }

  // Built afresh from the rows at each call, so a changed crop, fade or gain takes effect on the
  // next tick. Songs whose audio is not loaded, or has no sound handle, are left out.
  std::vector<Vey_playbackSongs::Song> songs() {
    std::vector<Vey_playbackSongs::Song> out;
    const std::vector<Vey_representedSong*>* rows = nullptr;
    int generation = 0;
    if (!playing_ || playing_->representedSongs(&rows, &generation) != Ok || !rows) return out;
    for (const Vey_representedSong* row : *rows) {
      Vey_loadedAudioResource* audio = playing_->songAudioResource(row->songName);
      if (!audio || audio->soundHandle == 0) continue;
      Vey_playbackSongs::Song song;
      song.startMs = row->startTime;
      song.offsetMs = row->cropStart;
      song.audioLengthMs = audio->durationMs;
      // A negative cropped length means no crop: -1 on a 180000 ms recording gives 180000, while
      // 30000 stays 30000.
      song.durationMs = row->croppedLength < 0 ? audio->durationMs : row->croppedLength;
      song.fadeInMs = row->fadeInDuration;
      song.fadeOutMs = row->fadeOutDuration;
      song.volume = row->gain;
      song.stream = int32_t(audio->soundHandle);
      out.push_back(song);
    }
    return out;
  }

  void cue(int64_t t, bool startMode) {
    if (!playing_ || playing_ != app_->activeShow()) return;
    // A tick's window opens where the last one closed; in start mode it opens at 0, so effects
    // launched before the starting point are considered too.
    const int64_t from = startMode ? 0 : cueMark_;
    cueEffects(from, t, startMode);
    Vey_playbackSongs::synchronise(app_->soundOutput(), songs(), t,
                                   settingOr(playing_, S::playbackSongVolumeScale.get(), 1.0));
    cueMark_ = t;
  }

  void cueEffects(int64_t from, int64_t to, bool startMode) {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    int generation = 0;
    if (playing_->representedEvents(&events, &generation) != Ok || !events) return;
    Vey_soundPlayer* player = app_->showSoundPlayer();
    if (player) player->setMasterVolume(settingOr(playing_, S::playbackEffectVolumeScale.get(), 1.0));
    for (const Vey_representedEvent* event : *events) {
      const int64_t g = Vey_playbackSongs::launchTimeMs(event->actionTime, event->delay);
      if (!Vey_playbackSongs::isDue(event->actionTime, g, from, to, startMode)) continue;
      // A description with an empty name counts as none and takes the woodChop branch.
      if (event->effectDescription && event->effectDescription->name_[0]) {
        std::shared_ptr<Vdl_parser> parser = app_->vdlBuilder() ? app_->vdlBuilder()->parser() : nullptr;
        U_val parse = parser ? parser->parse(U_val(event->effectDescription), U_val()) : U_val();
        const double position[3] = {event->positionPoint.x, event->positionPoint.y, event->positionPoint.z};
        // The first argument is the launch relative to this tick: a launch at 1990 cued at 2000
        // gives -10.
        if (parse.isMap() && app_->vdlSoundPlayer())
          app_->vdlSoundPlayer()->playEffectSounds(int32_t(g - to), parse, position, uint32_t(event->randomSeed),
                                                   startMode);
      } else if (!inserted_.count(event->sid) && (!startMode || g >= to)) {
        // In start mode, launches before the starting point are passed over, so starting at 30000
        // does not sound a chop for each earlier event at once.
        app_->playUiSound(S::woodChop.get());
      }
    }
  }

  // Must run before playing_ is cleared, since songs() is empty without a show and the song
  // streams would not be named to stopAll.
  void stopSounds() {
    Vey_playbackSongs::stopAll(app_ ? app_->soundOutput() : nullptr, songs());
    if (Vey_soundPlayer* player = app_ ? app_->showSoundPlayer() : nullptr) player->stopAll();
  }

  Vey_app* app_ = nullptr;
  Vey_show* playing_ = nullptr;
  int64_t startWallMs_ = 0;
  int64_t startShowMs_ = 0;
  int64_t cueMark_ = 0;
  int64_t showMs_ = 0;
  // Keyed by the event's sid; only the presence of a key counts.
  std::map<int, bool> inserted_;
};

}  // namespace

// The instance starts without an application, and start answers 1 until attachApplication has been
// called.
void installAppPlayback(Vey_appFactories& factories) {
  factories.playback = [] { return std::make_unique<AppPlayback>(); };
}
