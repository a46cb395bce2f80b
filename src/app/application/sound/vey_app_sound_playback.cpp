// The play commands scripts call by name (playOrPause, gotoTime) and the
// steps they share: playback started with the tick armed, paused with the
// design window redrawn. The playback itself is the factories' neighbour
// (Vey_playbackApi).
#include <cmath>

#include "app/application/sound/vey_app_sound.h"
#include "app/application/windows/vey_app_windows.h"
#include "app/core/vey_app_factories.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

// Within this of the replay time, "go back" goes to the show's start.
constexpr int32_t kReplayNearMs = 100;

// The show's timeline, or null (a show without its design window).
Vey_timelineApi* timelineOf(Vey_show* show) {
  Vey_designWindow* window = show ? show->designWindow() : nullptr;
  return window ? window->timeline() : nullptr;
}

U_val answer(bool ok) { return U_val(ok ? S::ok.get() : S::error.get()); }

// An option counts at any position, other elements are ignored, and a null array holds no options.
// Symbols are compared by pointer.
bool hasOption(U_array* rest, U_symbol* option) {
  for (uint32_t i = 0; rest && i < rest->length(); ++i) {
    U_val v = rest->elementAsValue(i);
    if (v.isSymbol() && v.getSymbolZ() == option) return true;
  }
  return false;
}

void nudgeCursor(K_platformApi* platform) {
  if (platform) platform->nudgeCursor();
}

}  // namespace

bool Vey_appSound::playbackCommandsReachable() {
  Vey_playbackApi* playback = host_.playback();
  // Asked first so that a running show can be paused whichever window is in front.
  if (playback && playback->isPlaying()) return true;
  Vey_appWindows& windows = host_.windows();
  if (windows.isWindowTypeDetached(S::design.get())) return true;
  K_platformApi* platform = host_.platform();
  // The app window is tested for null first, since a null app window would otherwise equal a null
  // active window.
  return windows.appWindow() && platform && platform->activeWindow() == windows.appWindow() &&
         windows.effectiveAppWindowType() == S::design.get();
}

// Each part is optional: without a playback or an active show the remaining steps still run.
// gotoTimeForScript relies on this, as it requires a show but no playback.
void Vey_appSound::pausePlayback() {
  if (Vey_playbackApi* playback = host_.playback()) playback->stop();
  if (Vey_show* show = host_.activeShow()) {
    if (Vey_designWindow* window = show->designWindow()) window->invalidate();
    show->scrollScriptTableToTriggeredEvents();
  }
  nudgeCursor(host_.platform());
}

int Vey_appSound::startPlayback(bool fromBeginning) {
  // Runs before the playback is even looked up, so the shows are backed up also when the start
  // then fails.
  host_.backUpChangedShows();
  Vey_playbackApi* playback = host_.playback();
  const int status = playback ? playback->start(fromBeginning) : 1;
  if (Vey_show* show = host_.activeShow()) show->scrollScriptTableToTriggeredEvents();
  // Only a successful start arms the timer; the scroll and the cursor nudge happen either way.
  if (status == Ok) host_.setTickTimerActive(true);
  nudgeCursor(host_.platform());
  return status;
}

U_val Vey_appSound::playOrPauseForScript(U_array* rest) {
  Vey_playbackApi* playback = host_.playback();
  if (!host_.activeShow() || !playback || !playbackCommandsReachable()) return answer(false);
  host_.windows().clearDesignViewClickFlag();
  const bool play = hasOption(rest, S::kw_play.get());
  const bool pause = hasOption(rest, S::kw_pause.get());
  const bool replay = hasOption(rest, S::kw_replay.get());
  const bool beginning = hasOption(rest, S::kw_beginning.get());
  if (!playback->isPlaying()) {
    Vey_timelineApi* timeline = timelineOf(host_.activeShow());
    // A plain start from standstill records the current time as the replay time, which a later
    // :replay returns to. With :pause nothing is recorded, so pausing a stopped show keeps the
    // earlier replay time.
    if (!replay && !pause) playback->setReplayTime(timeline ? timeline->currentTimeMs() : playback->showTimeMs());
    else if (replay) playback->restartAtReplayTime();
  }
  // :play wins over :pause. With neither, the command toggles: a playing show is paused and a
  // stopped one started. :pause on a stopped show still goes through pausePlayback and answers ok.
  if (!play && (pause || playback->isPlaying())) {
    pausePlayback();
    return answer(true);
  }
  return answer(startPlayback(beginning) == Ok);
}

U_val Vey_appSound::gotoTimeForScript(U_array* rest) {
  if (!host_.activeShow()) return answer(false);
  // Comes before the argument is read, so playback stops even when the time turns out unreadable
  // and the answer is error.
  pausePlayback();
  Vey_playbackApi* playback = host_.playback();
  Vey_timelineApi* timeline = timelineOf(host_.activeShow());
  const int32_t current = timeline ? timeline->currentTimeMs() : int32_t(playback ? playback->showTimeMs() : 0);
  // Without an argument this stays undefined and falls through to readTimeValueMs, whose status
  // decides the answer.
  U_val argument = rest && rest->length() > 0 ? rest->elementAsValue(0) : U_val();
  int32_t target = 0;
  double margin = kPlaybackJumpMargin;
  if (argument.isSymbol() && argument.getSymbolZ() == S::kw_beginning.get()) {
    // The cancel sound marks an actual move back, so it is skipped when the time is already 0.
    if (current != 0) playUiSound(S::cancel.get(), U_val());
    margin = 0;
  } else if (argument.isSymbol() && argument.getSymbolZ() == S::kw_replay.get()) {
    const int64_t replayMs = playback ? playback->replayTime() : 0;
    // With a replay time of 5000, a current time of 5101 goes back to 5000, while 5100 or less
    // goes to 0. Repeating the command therefore steps from the replay time to the start.
    target = int64_t(current) <= replayMs + kReplayNearMs ? 0 : int32_t(replayMs);
    if (current != 0) playUiSound(S::cancel.get(), U_val());
  } else if (argument.isNumber()) {
    // Seconds, the milliseconds truncated.
    const double ms = std::trunc(argument.doublePermissiveZ() * 1000);
    // Keeps the cast below within the 32-bit range. The negated form also rejects NaN, for which
    // both comparisons are false. As an example, 1.2345 seconds gives 1234.
    if (!(ms >= -2147483648.0 && ms <= 2147483647.0)) return answer(false);
    target = int32_t(ms);
  } else if (host_.readTimeValueMs(argument, &target) != Ok) {
    return answer(false);
  }
  if (timeline) {
    timeline->refreshSpan();
    timeline->setCurrentTimeAnchored(target, true, 1, margin, margin);
  } else if (playback) {
    // Without a timeline the playback's own time is the show's current one.
    playback->resync(host_.nowMs(), target);
  }
  // pausePlayback already scrolled the table, but for the time before the jump, so it is scrolled
  // again here.
  host_.activeShow()->scrollScriptTableToTriggeredEvents();
  return answer(true);
}
