// Show playback through the whole application on a hand-set clock: an
// imported song placed with addSongInstance plays from its place and stops
// with a pause, events without a description knock as they launch (not
// when inserted during play), the play and go-to commands with their
// conditions, the end of the show with and without looping, and the cue
// rules of effects.
#include <catch.hpp>

#include <map>
#include <string>
#include <vector>

#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show_resources.h"
#include "app/sound/vey_sound_player.h"
#include "k/table/k_row_store_api.h"
#include "playback_fixture.h"
#include "show/show_doubles.h"

using namespace playbackTest;

namespace {

// A timeline that keeps the time it is set to and reports the show's end
// at its duration.
class PlayTimeline : public RecordingTimeline {
 public:
  using RecordingTimeline::RecordingTimeline;
  // The base records the arguments as given, then the time is clamped to 0 through durationMs_ -
  // 1. With a duration of 60000, a request for 70000 is kept as 59999 and one for -5 as 0. A
  // duration of 0 means none is set, so there is no upper limit.
  int setCurrentTimeAnchored(int64_t time, bool snap, int mode, double left, double right) override {
    RecordingTimeline::setCurrentTimeAnchored(time, snap, mode, left, right);
    currentTimeMs_ = int(std::max<int64_t>(time, 0));
    if (durationMs_ > 0) currentTimeMs_ = std::min(currentTimeMs_, durationMs_ - 1);
    return 0;
  }
  // The clamp above never stores durationMs_ itself, so the end has to be the last millisecond
  // before it. A timeline without a duration is never at its end.
  bool isAtEnd() override { return durationMs_ > 0 && currentTimeMs_ >= durationMs_ - 1; }
  void refreshSpan() override { ++spanRefreshes; }
  int spanRefreshes = 0;
};

// A recording design window whose timeline is a PlayTimeline. Window and timeline write to the
// same CallLog, which must outlive both.
class PlayDesignWindow : public RecordingDesignWindow {
 public:
  PlayDesignWindow(const Vey_designWindowParams& given, CallLog* log) : RecordingDesignWindow(given, log), play(log) {}
  Vey_timelineApi* timeline() override { return &play; }
  PlayTimeline play;
};

// The application of the fixture, its shows given PlayDesignWindows, on a
// clock the test sets.
struct PlaybackApp {
  CallLog log;
  // Borrowed pointers, newest last: each window is handed to whoever called the factory, and this
  // list only lets the test reach its timeline.
  std::vector<PlayDesignWindow*> windows;
  std::function<Vey_designWindow*(const Vey_designWindowParams&)> savedDesignWindow;
  // The application is given this clock's address, so the clock must outlive it. The destructor
  // resets f before any other member goes.
  K_soundSelfTest::HandClock clock;
  std::unique_ptr<Fixture> f;
  explicit PlaybackApp(bool noWindow) {
    Vey_appFactories& factories = Vey_appFactories::installed();
    savedDesignWindow = factories.designWindow;
    // The factories are shared by the whole process and this lambda captures this, so the
    // destructor must put the saved factory back. It has to be installed before the Fixture is
    // made, so that every design window the application asks for is a PlayDesignWindow.
    factories.designWindow = [this](const Vey_designWindowParams& params) -> Vey_designWindow* {
      windows.push_back(new PlayDesignWindow(params, &log));
      return windows.back();
    };
    f = std::make_unique<Fixture>(noWindow);
    f->app->setClock(&clock);
  }
  ~PlaybackApp() {
    // The application goes first, while the log, the clock and the factory it was given are still
    // there.
    f.reset();
    Vey_appFactories::installed().designWindow = savedDesignWindow;
  }
  Vey_app* app() { return f->app; }
  Vey_show* newShow() {
    Vey_show* show = f->newShow();
    // The timeline double does not read the show's settings. Without this copy its duration would
    // not follow the show's, and neither the clamp nor isAtEnd would match the show's end.
    if (show && timeline()) timeline()->durationMs_ = int(show->settings().durationMs());
    return show;
  }
  // The timeline of the window made last, or null while no design window has been made.
  PlayTimeline* timeline() { return windows.empty() ? nullptr : &windows.back()->play; }
  // Runs one of the script entry points with its arguments written as script text, such as [:play
  // :beginning]. The parsed array is held in args until the call returns.
  U_val command(U_val (Vey_appSound::*operation)(U_array*), const char16_t* rest) {
    U_val args = U::read(rest);
    return (app()->sound()->*operation)(args.getArrayZ());
  }
  U_val playOrPause(const char16_t* rest) { return command(&Vey_appSound::playOrPauseForScript, rest); }
  U_val gotoTime(const char16_t* rest) { return command(&Vey_appSound::gotoTimeForScript, rest); }
};

// A failed query counts as not playing, so a false answer proves a stop only for a stream that was
// seen playing before.
bool streamPlaying(K_soundPlayerApi* player, int32_t stream) {
  bool playing = false;
  return player->isStreamPlaying(stream, &playing) == Ok && playing;
}

const U_val kOk(S::ok.get());
const U_val kError(S::error.get());

}  // namespace

TEST_CASE("playback through the application: an imported song plays from its place", "[playback]") {
  PlaybackApp p(true);
  Vey_show* show = p.newShow();
  REQUIRE(show);
  const std::u16string wav = p.f->scratch.file("song.wav");
  REQUIRE(K_soundSelfTest::writeTone(wav, 440, 12000, 4000, 8000));
  // The import runs the job to its end and gives the archival name, which addSongInstance needs to
  // tie the row to the cached audio.
  U_symbol* archival = p.f->import(wav);
  REQUIRE(archival);
  REQUIRE(show->addSongInstance(wav.c_str(), archival) == Ok);

  // The row added is represented, and its song finds its audio.
  const std::vector<Vey_representedSong*>* songs = nullptr;
  int generation = 0;
  REQUIRE(show->representedSongs(&songs, &generation) == Ok);
  REQUIRE(songs->size() == 1);
  Vey_loadedAudioResource* audio = show->songAudioResource((*songs)[0]->songName);
  REQUIRE(audio);
  CHECK(audio->durationMs == 4000);
  const int32_t stream = int32_t(audio->soundHandle);
  REQUIRE(stream != 0);

  p.clock.ms = 1000;
  REQUIRE(p.app()->playback()->start(true) == Ok);
  CHECK(streamPlaying(p.f->player, stream));
  // Starts above the limit checked below, so a call that reports Ok without writing a position
  // still fails the check.
  uint32_t at = 99;
  REQUIRE(p.f->player->streamPositionMs(stream, &at) == Ok);
  CHECK(at < 50);
  // The show started from 0 at clock 1000, so clock 2000 is show time 1000.
  p.clock.ms = 2000;
  p.app()->tick();
  CHECK(p.app()->playback()->showTimeMs() == 1000);
  CHECK(streamPlaying(p.f->player, stream));

  SECTION("pausing stops its stream") {
    p.app()->face().pausePlayback();
    CHECK_FALSE(p.app()->face().isPlaying());
    CHECK_FALSE(streamPlaying(p.f->player, stream));
  }
  SECTION("past the song's end the stream stops while the show plays on") {
    // Clock 5500 is show time 4500, which is 500 ms past the end of the 4000 ms song.
    p.clock.ms = 5500;
    p.app()->tick();
    CHECK(p.app()->face().isPlaying());
    CHECK_FALSE(streamPlaying(p.f->player, stream));
  }
}

TEST_CASE("playback through the application: events without a description knock as they launch", "[playback]") {
  PlaybackApp p(true);
  Vey_show* show = p.newShow();
  REQUIRE(show);
  // The later event is added first, so the knocks cannot depend on rows being added in time order.
  REQUIRE(show->addEvents(1, nullptr, 5000, true, true, -1) == Ok);
  REQUIRE(show->addEvents(1, nullptr, 2000, true, true, -1) == Ok);
  U_symbol* knock = S::woodChop.get();

  SECTION("each as its launch passes, once") {
    p.clock.ms = 1000;
    REQUIRE(p.app()->playback()->start(true) == Ok);
    CHECK(p.f->uiSounds.count(knock) == 0);
    // Play starts at clock 1000, so these ticks are show times 1500, 3000, 5100 and 5200. The
    // event at 2000 falls in the second step and the one at 5000 in the third; the fourth would
    // reveal a repeated knock.
    for (uint32_t ms : {2500u, 4000u, 6100u, 6200u}) {
      p.clock.ms = ms;
      p.app()->tick();
    }
    CHECK(p.f->uiSounds.count(knock) == 2);
  }
  SECTION("starting past one: only the one still to come") {
    // Sets show time 3000 at clock 0, and start(false) keeps that place where start(true) would go
    // back to 0. The tick at clock 2500 is then show time 5500, past the event at 5000 only.
    p.f->app->playback()->resync(0, 3000);
    p.clock.ms = 0;
    REQUIRE(p.app()->playback()->start(false) == Ok);
    CHECK(p.app()->playback()->showTimeMs() == 3000);
    p.clock.ms = 2500;
    p.app()->tick();
    CHECK(p.f->uiSounds.count(knock) == 1);
  }
  SECTION("not an event inserted while the show plays") {
    p.clock.ms = 0;
    REQUIRE(p.app()->playback()->start(true) == Ok);
    p.clock.ms = 100;
    p.app()->tick();
    const std::vector<Vey_representedEvent*>* before = nullptr;
    int generation = 0;
    REQUIRE(show->representedEvents(&before, &generation) == Ok);
    // The size is copied now so that the comparison below does not depend on what the borrowed
    // list holds after the insertion.
    const size_t count = before->size();
    REQUIRE(show->addEvents(1, nullptr, 1000, true, true, -1) == Ok);
    const std::vector<Vey_representedEvent*>* after = nullptr;
    REQUIRE(show->representedEvents(&after, &generation) == Ok);
    REQUIRE(after->size() == count + 1);
    // Show time 1500 has passed the inserted event at 1000, which stays silent. The next tick, at
    // 2500, passes the one at 2000, which was there before play began and still knocks.
    p.clock.ms = 1500;
    p.app()->tick();
    CHECK(p.f->uiSounds.count(knock) == 0);
    p.clock.ms = 2500;
    p.app()->tick();
    CHECK(p.f->uiSounds.count(knock) == 1);
  }
}

TEST_CASE("playback through the application: playOrPause and gotoTime", "[playback]") {
  PlaybackApp p(false);
  CHECK(p.playOrPause(u"[]") == kError);  // no show
  Vey_show* show = p.newShow();
  REQUIRE(show);
  PlayTimeline* timeline = p.timeline();
  REQUIRE(timeline);

  SECTION("with the design view not in front and nothing playing: error") {
    p.f->platform->active = nullptr;
    CHECK(p.playOrPause(u"[:play]") == kError);
    CHECK_FALSE(p.app()->face().isPlaying());
  }

  // Catch runs on past the end of the section above, so the window must be made active again here
  // for that pass as well as for the others.
  p.f->platform->active = p.app()->appWindow();
  REQUIRE(p.app()->effectiveAppWindowType() == S::design.get());
  // Play starts from the timeline's own time, so clock 10000 is anchored to show time 2000. The
  // tick at 10150 then moves the timeline to 2150, where each section below begins.
  timeline->currentTimeMs_ = 2000;
  p.clock.ms = 10000;
  REQUIRE(p.playOrPause(u"[]") == kOk);
  CHECK(p.app()->face().isPlaying());
  CHECK(p.app()->tickTimerArmed());
  CHECK(p.app()->playback()->replayTime() == 2000);
  p.clock.ms = 10150;
  p.app()->tick();
  CHECK(timeline->currentTimeMs() == 2150);

  SECTION("once playing it answers wherever the design view is, and pauses") {
    p.f->platform->active = nullptr;
    CHECK(p.playOrPause(u"[]") == kOk);
    CHECK_FALSE(p.app()->face().isPlaying());
    // Nothing plays now, so the design view has to be in front again and the same command fails.
    CHECK(p.playOrPause(u"[]") == kError);
  }
  SECTION(":pause pauses, :play plays on from the timeline's time") {
    REQUIRE(p.playOrPause(u"[:pause]") == kOk);
    CHECK_FALSE(p.app()->face().isPlaying());
    CHECK(p.playOrPause(u"[:pause]") == kOk);
    CHECK_FALSE(p.app()->face().isPlaying());
    REQUIRE(p.playOrPause(u"[:play]") == kOk);
    CHECK(p.app()->playback()->showTimeMs() == 2150);
    // A :play while playing changes nothing and fails to start again.
    CHECK(p.playOrPause(u"[:play]") == kError);
    CHECK(p.app()->face().isPlaying());
  }
  SECTION(":replay goes back to where play last started") {
    REQUIRE(p.playOrPause(u"[:pause]") == kOk);
    REQUIRE(p.playOrPause(u"[:replay]") == kOk);
    CHECK(p.app()->face().isPlaying());
    CHECK(p.app()->playback()->showTimeMs() == 2000);
  }
  SECTION(":beginning plays from 0") {
    REQUIRE(p.playOrPause(u"[:pause]") == kOk);
    REQUIRE(p.playOrPause(u"[:play :beginning]") == kOk);
    CHECK(timeline->currentTimeMs() == 0);
  }
  SECTION("gotoTime :replay 150 ms after the replay time goes back to it, 50 ms after to 0") {
    // The time is 2150, 150 ms past the replay time of 2000, so the command returns to 2000. From
    // 2062, only 62 ms past, it goes on to 0, which lets a second press soon after the first reach
    // the beginning.
    REQUIRE(p.gotoTime(u"[:replay]") == kOk);
    CHECK_FALSE(p.app()->face().isPlaying());
    CHECK(timeline->currentTimeMs() == 2000);
    CHECK(p.f->uiSounds.count(S::cancel.get()) == 1);
    // Times are given in seconds and cut to whole milliseconds: 2.0625 is 2062.5 ms and becomes
    // 2062. The value is exact in binary, so the result does not hang on rounding.
    REQUIRE(p.gotoTime(u"[2.0625]") == kOk);
    CHECK(timeline->currentTimeMs() == 2062);
    REQUIRE(p.gotoTime(u"[:replay]") == kOk);
    CHECK(timeline->currentTimeMs() == 0);
    REQUIRE(p.gotoTime(u"[:replay]") == kOk);
    CHECK(timeline->currentTimeMs() == 0);
    // At 0 nothing is cancelled.
    CHECK(p.f->uiSounds.count(S::cancel.get()) == 2);
  }
  SECTION("gotoTime to a time, the beginning, or nothing readable") {
    // 12345.6 ms is cut, not rounded, to 12345. The show must be longer than this, or the timeline
    // would clamp the time.
    REQUIRE(p.gotoTime(u"[12.3456]") == kOk);
    CHECK_FALSE(p.app()->face().isPlaying());
    CHECK(timeline->currentTimeMs() == 12345);
    CHECK(timeline->spanRefreshes >= 1);
    REQUIRE(p.gotoTime(u"[:beginning]") == kOk);
    CHECK(timeline->currentTimeMs() == 0);
    CHECK(p.gotoTime(u"[\"not a time\"]") == kError);
    CHECK(p.gotoTime(u"[]") == kError);
    CHECK(timeline->currentTimeMs() == 0);
  }
}

TEST_CASE("playback through the application: an application let go while it plays leaves no timer", "[playback]") {
  PlaybackApp p(false);
  REQUIRE(p.newShow());
  p.clock.ms = 0;
  REQUIRE(p.app()->sound()->startPlayback(false) == Ok);
  REQUIRE(p.app()->tickTimerArmed());
  p.clock.ms = 500;
  p.app()->tick();
  REQUIRE(p.app()->face().isPlaying());
  // The fixture holds the platform until its own destructor, so its timer set can still be read
  // after the application has gone.
  FilePlatform* platform = p.f->platform;
  REQUIRE_FALSE(platform->armed.empty());
  if (U_array* windows = p.f->ev.lookupArray(S::appWindows_.get()))
    while (windows->length() > 0) windows->removeAtIndex(0);
  // The variable holds the application, so p.app() must not be used after this line. The windows
  // are taken out first, in the same order as in the fixture's destructor.
  p.f->ev.setVariable(S::corvel_.get(), U_val(), false);
  CHECK(platform->armed.empty());
}

TEST_CASE("playback through the application: the end of the show", "[playback]") {
  PlaybackApp p(true);
  Vey_show* show = p.newShow();
  REQUIRE(show);
  const int64_t end = show->settings().durationMs();
  // Keeps end - 500 well inside the show, so the tick there must find it still playing.
  REQUIRE(end > 1000);
  p.clock.ms = 0;
  REQUIRE(p.app()->playback()->start(true) == Ok);
  p.clock.ms = uint32_t(end - 500);
  p.app()->tick();
  REQUIRE(p.app()->face().isPlaying());
  SECTION("without looping it stops") {
    p.clock.ms = uint32_t(end + 10);
    p.app()->tick();
    CHECK_FALSE(p.app()->face().isPlaying());
  }
  SECTION("looping re-anchors the clock at 0 and plays on") {
    U_val toggle = U::read(u"[unsavedSessionSettings loopWhenPlayReachesEnd]");
    // This flips the setting instead of setting it, so the section relies on looping being off at
    // first; the next line confirms the result.
    p.app()->settings()->toggleBoolSettingForScript(toggle.getArrayZ());
    REQUIRE(p.app()->settings()->loopWhenPlayReachesEnd());
    p.clock.ms = uint32_t(end + 10);
    p.app()->tick();
    CHECK(p.app()->face().isPlaying());
    // The 10 ms by which the tick overran the end are dropped, not carried into the next round.
    // Show time 0 is tied to clock end + 10, so clock end + 510 gives 500.
    CHECK(p.app()->playback()->showTimeMs() == 0);
    p.clock.ms = uint32_t(end + 510);
    p.app()->tick();
    CHECK(p.app()->playback()->showTimeMs() == 500);
  }
}

TEST_CASE("playback: the cues of a start and of play", "[playback]") {
  using Vey_playbackSongs::Cue;
  using Vey_playbackSongs::CueEvent;
  // Each launch is the first number less the second, with -1 standing for no delay: 6000 - 1000
  // gives 5000, and 10500 - 400 gives 10100. The last number is the key looked up in the inserted
  // map, while a cue's index is the position in this list.
  const std::vector<CueEvent> events = {
      {6000, 1000, true, 1},   // launched at 5 s
      {9000, -1, true, 2},     // 31 s before a start at 40 s
      {5000, -1, false, 3},    // no description, at 5 s
      {10000, -1, false, 4},   // no description, at the start point
      {10500, 400, false, 5},  // no description, launched at 10.1 s
  };
  std::map<int, bool> inserted;
  SECTION("starting 10 s in: the effect launched at 5 s from -5000 ms, knocks only from the start on") {
    // Event 0 launched at 5000, which is 5000 ms before the start, hence -5000. Event 2 is a knock
    // already past and event 4 launches only at 10100, so neither is cued.
    std::vector<Cue> cues = Vey_playbackSongs::dueCues(events, 0, 10000, true, inserted);
    REQUIRE(cues.size() == 3);
    CHECK(cues[0].index == 0);
    CHECK(cues[0].relativeMs == -5000);
    CHECK_FALSE(cues[0].woodChop);
    CHECK(cues[1].index == 1);
    CHECK(cues[2].index == 3);
    CHECK(cues[2].woodChop);
  }
  SECTION("starting at 40 s: an action 31 s before is not cued") {
    for (const Cue& cue : Vey_playbackSongs::dueCues(events, 0, 40000, true, inserted)) CHECK(cue.index != 1);
  }
  SECTION("play: each in the window it is launched in, inserted ones silent") {
    // Key 5 belongs to the event at index 4.
    inserted[5] = true;
    std::vector<Cue> cues = Vey_playbackSongs::dueCues(events, 10000, 10200, false, inserted);
    CHECK(cues.empty());
    inserted.clear();
    // The event at exactly 10000 is not cued here, although the start at 10000 above did cue it.
    // The window leaves out its first millisecond, so an event on the boundary between two steps
    // is not cued twice.
    cues = Vey_playbackSongs::dueCues(events, 10000, 10200, false, inserted);
    REQUIRE(cues.size() == 1);
    CHECK(cues[0].index == 4);
    CHECK(cues[0].woodChop);
    // Events 0 and 2 both launch at 5000. The relative time is counted from the end of the window:
    // 5000 - 5010 is -10.
    cues = Vey_playbackSongs::dueCues(events, 4990, 5010, false, inserted);
    REQUIRE(cues.size() == 2);
    CHECK(cues[0].relativeMs == -10);
    CHECK(cues[1].index == 2);
  }
}

TEST_CASE("playback through the application: an effect's sounds are scheduled as it launches", "[playback]") {
  PlaybackApp p(true);
  Vey_show* show = p.newShow();
  REQUIRE(show);
  // Adds rows written as script text straight to the row store of the table's edit session.
  auto add = [&](U_symbol* table, const char16_t* rows) {
    U_val parsed = U::read(rows);
    Vey_editSessionApi* session = show->tables().editSessionOfTable(table);
    REQUIRE(session);
    REQUIRE(session->rowStore()->addRows(nullptr, parsed.getArrayZ()) == Ok);
  };
  add(S::parts.get(),
      u"[{[partNumber P1] [partType shell] [size 75000] [internalDelay 1000] "
      u"[vdl #<\"red to report peony\">]}]");
  // The event names its part by P1 and takes the delay of 1000 from it, so it launches at 3000 -
  // 1000 = 2000.
  add(S::script.get(), u"[{[actionTime 3000] [partNumber P1]}]");
  const std::vector<Vey_representedEvent*>* events = nullptr;
  int generation = 0;
  REQUIRE(show->representedEvents(&events, &generation) == Ok);
  REQUIRE(events->size() == 1);
  REQUIRE((*events)[0]->delay == 1000);
  Vey_soundPlayer* sounds = p.app()->sound()->showSoundPlayer();
  REQUIRE(sounds);
  uint32_t next = 0;

  SECTION("in play, when its launch passes") {
    p.clock.ms = 0;
    REQUIRE(p.app()->playback()->start(true) == Ok);
    p.clock.ms = 1900;
    p.app()->tick();
    CHECK(sounds->timeOfNextCreationOrPlay(&next) != Ok);  // launched at 2 s: not yet
    p.clock.ms = 2010;
    p.app()->tick();
    // Its launch and its break are on their way.
    REQUIRE(sounds->timeOfNextCreationOrPlay(&next) == Ok);
    CHECK(next >= 2010);
  }
  SECTION("starting after its launch: only what is still to come") {
    // Show time 2500 at clock 100 puts the launch 500 ms in the past and the action time of 3000
    // at clock 600. The bound of 450 lies before 600 because the answer may be the creation of a
    // sound, not only its playing.
    p.clock.ms = 100;
    p.app()->sound()->updateSoundListener();
    p.app()->playback()->resync(100, 2500);
    REQUIRE(p.app()->playback()->start(false) == Ok);
    REQUIRE(sounds->timeOfNextCreationOrPlay(&next) == Ok);
    INFO(next);
    CHECK(next >= 450);
  }
  SECTION("starting 31 s after its action: not cued") {
    p.clock.ms = 100;
    p.app()->sound()->updateSoundListener();
    // 34001 is 31001 ms after the action at 3000, so the start cues nothing and the player has no
    // next time to report.
    p.app()->playback()->resync(100, 34001);
    REQUIRE(p.app()->playback()->start(false) == Ok);
    CHECK(sounds->timeOfNextCreationOrPlay(&next) != Ok);
  }
}
