// The application's show playback: the active show's clock runs from the
// application timer, each tick cues the effect sounds launched since the
// last one, keeps the show's songs playing at their place and volume, and
// moves the timeline's play head along; at the show's end playback loops
// (loopWhenPlayReachesEnd) or stops. The commands that start, pause and
// reposition it are the sound service's (application/sound).
//
// Effects with a description sound through the VDL sound player on the
// platform's parse cache (the description parser without one; no sound for
// a description that does not parse); events without a description make
// the interface sound woodChop as they launch, unless they were inserted
// while the show played.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "app/application/scene/vey_particle_events.h"
#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_resources.h"
#include "app/sound/vey_playback_songs.h"
#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_vdl_sound_player.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "render/definitions/vey_parse_cache.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"
#include "vdl/vdl_parser.h"

namespace {

// Milliseconds between two moves of the play head.
constexpr int64_t kRedrawIntervalMs = 33;
// The play head is kept at most this far into the visible span.
constexpr double kMaxPlayheadFraction = 0.4;
// The margins a jump of the current time keeps visible.
constexpr double kJumpMargin = Vey_appSound::kPlaybackJumpMargin;

// The show's timeline, or null (a show without its design window).
Vey_timelineApi* timelineOf(Vey_show* show) {
  Vey_designWindow* window = show ? show->designWindow() : nullptr;
  return window ? window->timeline() : nullptr;
}

void invalidateDesignWindow(Vey_show* show) {
  if (Vey_designWindow* window = show ? show->designWindow() : nullptr) window->invalidate();
}

double settingOr(Vey_show* show, U_symbol* name, double fallback) {
  U_val value;
  if (show->settings().perShowSettingValue(name, &value) != Ok || !value.isNumber()) return fallback;
  return std::clamp(value.getDoubleZ(), 0.0, 1.0);
}

class AppPlayback : public Vey_playbackApi {
 public:
  void attachApplication(Vey_app* app) override { app_ = app; }

  void setPlayingShow(Vey_show* show) override {
    if (playing_ && playing_ != show) {
      stopSounds();
      invalidateDesignWindow(app_->activeShow());
    }
    if (show == playing_) return;
    if (show) {
      Vey_timelineApi* timeline = timelineOf(show);
      playheadFraction_ = timeline ? std::max(timeline->playheadFraction(), 0.0) : 0.0;
    }
    playing_ = show;
    invalidateDesignWindow(app_->activeShow());
    // The shows' own changes (activation, closing, the teardown) refresh
    // the views: arming the tick from here could outlive the application.
    if (!show) app_->face().nudgeCursor();
  }

  int start(bool fromBeginning) override {
    Vey_show* show = app_ ? app_->activeShow() : nullptr;
    if (!show || playing_) return 1;
    setPlayingShow(show);
    if (Vey_soundPlayer* player = app_->sound()->showSoundPlayer())
      player->setNoTravelDelay(show->settings().perShowSettingFlag(S::disableSpeedOfSoundDelay.get()));
    show->cameraPath().cameraInterpolator();
    Vey_timelineApi* timeline = timelineOf(show);
    const int64_t now = app_->nowMs();
    const int64_t t0 = fromBeginning ? 0 : (timeline ? timeline->currentTimeMs() : showMs_);
    resync(now, t0);
    cue(t0, true);
    nextRedrawMs_ = now + kRedrawIntervalMs;
    return Ok;
  }

  int stop() override {
    if (!playing_) return 1;
    if (Vey_timelineApi* timeline = timelineOf(playing_))
      timeline->setCurrentTimeAnchored(timeline->currentTimeMs(), true, 1, kJumpMargin, kJumpMargin);
    invalidateDesignWindow(playing_);
    stopSounds();
    playing_ = nullptr;
    invalidateDesignWindow(app_->activeShow());
    refreshApplication();
    return Ok;
  }

  bool step() override {
    if (!playing_) return false;
    if (playing_ != app_->activeShow()) {
      stopSounds();
      invalidateDesignWindow(app_->activeShow());
      playing_ = nullptr;
      refreshApplication();
      return false;
    }
    const int64_t now = app_->nowMs();
    const int64_t t = startShowMs_ + now - startWallMs_;
    cue(t, false);
    showMs_ = t;
    Vey_timelineApi* timeline = timelineOf(playing_);
    if (now >= nextRedrawMs_) {
      if (timeline)
        timeline->setCurrentTimeAnchored(t, false, 1, 0.0, 1.0 - std::min(playheadFraction_, kMaxPlayheadFraction));
      nextRedrawMs_ = now + kRedrawIntervalMs;
    }
    const bool atEnd = (timeline && timeline->isAtEnd()) || t >= int64_t(playing_->settings().durationMs());
    if (!atEnd) return true;
    if (app_->settings()->loopWhenPlayReachesEnd()) {
      resync(now, 0);
      return true;
    }
    stop();
    return false;
  }

  void resync(int64_t wallMs, int64_t showMs) override {
    // Stopped, the active show's timeline is where play will start.
    Vey_show* show = playing_ ? playing_ : (app_ ? app_->activeShow() : nullptr);
    if (Vey_timelineApi* timeline = timelineOf(show)) timeline->setCurrentTimeAnchored(showMs, true, 1, 0, 0);
    startWallMs_ = wallMs;
    startShowMs_ = showMs;
    cueMark_ = showMs;
    showMs_ = showMs;
    reportedShowMs_ = showMs;
    reportedWallSeconds_ = 0;
    if (K_platformApi* platform = app_ ? app_->platform() : nullptr) platform->nowSeconds(&reportedWallSeconds_);
    inserted_.clear();
  }

  void restartAtReplayTime() override { resync(app_->nowMs(), replayTimeMs_); }
  void setReplayTime(int64_t showMs) override { replayTimeMs_ = std::max<int64_t>(showMs, 0); }
  int64_t replayTime() override { return replayTimeMs_; }
  bool isPlaying() override { return playing_ != nullptr; }
  bool isPlayingShow(int32_t showId) override { return playing_ && playing_->instanceNumber() == showId; }
  void startAnchors(int64_t* outShowMs, double* outWallSeconds) override {
    if (outShowMs) *outShowMs = reportedShowMs_;
    if (outWallSeconds) *outWallSeconds = reportedWallSeconds_;
  }
  int markInsertedEvent(int sid) override {
    if (!playing_) return 1;
    inserted_[sid] = true;
    return Ok;
  }
  int64_t showTimeMs() override { return showMs_; }

 private:
  void refreshApplication() {
    app_->face().nudgeCursor();
    app_->invalidateWindows();
  }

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
    const int64_t from = startMode ? 0 : cueMark_;
    cueEffects(from, t, startMode);
    if (playing_ == app_->activeShow() && app_->soundOutput())
      Vey_playbackSongs::synchronise(app_->soundOutput(), songs(), t,
                                     settingOr(playing_, S::playbackSongVolumeScale.get(), 1.0));
    cueMark_ = t;
  }

  // The parse of the event's description with its measurements, from the
  // platform's parse cache (the description parser without one).
  U_val parseOf(const Vey_representedEvent& event) {
    std::shared_ptr<Vey_parseCache> cache = app_->platform() ? app_->platform()->parseCache() : nullptr;
    if (cache) {
      const Vey_particleEvent particle = particleEventOf(event);
      return cache->parse(&particle);
    }
    std::shared_ptr<Vdl_parser> parser = app_->vdlBuilder() ? app_->vdlBuilder()->parser() : nullptr;
    return parser ? parser->parse(U_val(event.effectDescription), U_val()) : U_val();
  }

  void cueEffects(int64_t from, int64_t to, bool startMode) {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    int generation = 0;
    if (playing_->representedEvents(&events, &generation) != Ok || !events) return;
    Vey_soundPlayer* player = app_->sound()->showSoundPlayer();
    if (player) player->setMasterVolume(settingOr(playing_, S::playbackEffectVolumeScale.get(), 1.0));
    cueEvents_.resize(events->size());
    for (size_t i = 0; i < events->size(); ++i) {
      const Vey_representedEvent* event = (*events)[i];
      Vey_playbackSongs::CueEvent& c = cueEvents_[i];
      c.actionMs = event->actionTime;
      c.internalDelayMs = event->delay;
      c.hasDescription = event->effectDescription && event->effectDescription->name_[0];
      c.sid = event->sid;
    }
    for (const Vey_playbackSongs::Cue& due : Vey_playbackSongs::dueCues(cueEvents_, from, to, startMode, inserted_)) {
      const Vey_representedEvent* event = (*events)[due.index];
      if (due.woodChop) {
        app_->playUiSound(S::woodChop.get());
        continue;
      }
      U_val parse = parseOf(*event);
      const double position[3] = {event->positionPoint.x, event->positionPoint.y, event->positionPoint.z};
      if (parse.isMap() && app_->sound()->vdlSoundPlayer())
        app_->sound()->vdlSoundPlayer()->playEffectSounds(due.relativeMs, parse, position, uint32_t(event->randomSeed),
                                                          startMode);
    }
  }

  void stopSounds() {
    Vey_playbackSongs::stopAll(app_ ? app_->soundOutput() : nullptr, songs());
    if (Vey_soundPlayer* player = app_ ? app_->sound()->showSoundPlayer() : nullptr) player->stopAll();
  }

  Vey_app* app_ = nullptr;
  Vey_show* playing_ = nullptr;
  int64_t replayTimeMs_ = 0;
  int64_t startWallMs_ = 0;
  int64_t startShowMs_ = 0;
  int64_t cueMark_ = 0;
  int64_t showMs_ = 0;
  int64_t reportedShowMs_ = 0;
  double reportedWallSeconds_ = 0;
  int64_t nextRedrawMs_ = 0;
  double playheadFraction_ = 0;
  std::map<int, bool> inserted_;
  std::vector<Vey_playbackSongs::CueEvent> cueEvents_;
};

}  // namespace

void installAppPlayback(Vey_appFactories& factories) {
  factories.playback = [] { return std::make_unique<AppPlayback>(); };
}
