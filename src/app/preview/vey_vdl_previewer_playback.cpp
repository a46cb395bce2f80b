// The effect previewer's playback on the platform timer, its mouse, and the
// frame with the time box.
#include <cmath>

#include <glm/vec2.hpp>

#include "app/preview/vey_vdl_previewer.h"
#include "app/views/vey_screen_rects.h"
#include "app/views/vey_text_hud.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "k/platform/k_timer_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Keeps the preview's effect time, steers it with the mouse and draws it into the time box. play()
// stores a clock reading together with the effect time, and tick() works out the current time from
// that pair, so late ticks do not slow playback. Mouse events change the play state, the effect
// time or the wanted size, and a size change waits for the next tick(). renderFrame() then hands
// the host a scene for the effect time that was last set.
constexpr double kSizeFactors[2] = {1.0, 3.0};
constexpr int32_t kTimeBoxPass = 1;

// A null array or a position past its end gives 0, so an event without coordinates counts as one
// at the page origin.
double number(const U_array* data, uint32_t index) {
  double v = 0;
  if (data && data->length() > index) data->valAtIndex(index).doublePermissive(&v);
  return v;
}

}  // namespace

// ---- The clock -------------------------------------------------------------------------------------

int64_t Vey_vdlPreviewer::clockMs() { return timer_ ? int64_t(std::trunc(timer_->elapsedSeconds() * 1000)) : 0; }

// A held timer id means nothing is armed again, so callers may call this repeatedly.
void Vey_vdlPreviewer::startTimer() {
  if (timerId_ || !platform_) return;
  platform_->setTimer(&timerId_, static_cast<K_eventHandlerApi*>(this), kTimerSeconds);
}

// The id is zeroed even without a platform, because a stale id would make startTimer() return
// early.
void Vey_vdlPreviewer::killTimer() {
  if (!timerId_) return;
  if (platform_) platform_->killTimer(timerId_);
  timerId_ = 0;
}

void Vey_vdlPreviewer::setEffectTime(int32_t ms) {
  if (ms == effectTimeMs_) return;
  effectTimeMs_ = ms;
  requestRedraw();
}

// Answers 1 when already playing and leaves the start pair alone, so a second call cannot shift
// the running time.
int Vey_vdlPreviewer::play() {
  if (playing_) return 1;
  U_LOG(u"play");
  playing_ = 1;
  const int64_t now = clockMs();
  playStartClockMs_ = now;
  // Together with the clock reading above this fixes the mapping: started at effect time 2000 and
  // clock 50000, a tick at clock 50040 shows 2040.
  playStartEffectMs_ = playStartEffectMsCopy_ = effectTimeMs_;
  playStamp_ = timer_ ? timer_->elapsedSeconds() : 0.0;
  nextFrameClockMs_ = now + kFrameMs;
  startTimer();
  keepAliveUntilMs_ = now + kKeepAliveMs;
  return Ok;
}

// The effect time stays where it is, so a later play() resumes from it.
int Vey_vdlPreviewer::pause() {
  if (!playing_) return 1;
  U_LOG(u"pause");
  playing_ = 0;
  killTimer();
  return Ok;
}

// The time is rewound first because play() takes it as its start, and pause() must come before
// play(), which does nothing while playing. A paused preview is just rewound.
void Vey_vdlPreviewer::restart() {
  setEffectTime(0);
  if (playing_) {
    pause();
    play();
  }
}

void Vey_vdlPreviewer::tick() {
  // Applies the size asked for by a corner press. With baseSize_ 200, preset 1 gives a client rect
  // of 600 by 600.
  if (wantedSizePreset_ != sizePreset_) {
    sizePreset_ = wantedSizePreset_;
    const double side = kSizeFactors[sizePreset_ ? 1 : 0] * baseSize_;
    if (window_) window_->setClientRect(glm::dvec2(side, side));
    requestRedraw();
  }
  const int64_t now = clockMs();
  if (playing_) {
    if (now >= nextFrameClockMs_) {
      // Computed from the start pair instead of adding a step per tick, so timer jitter does not
      // pile up.
      const int64_t t = playStartEffectMs_ + (now - playStartClockMs_);
      // The sum is capped in 64 bits before narrowing, so a very long run cannot wrap to a
      // negative time.
      setEffectTime(int32_t(std::min<int64_t>(t, INT32_MAX)));
      // Counted from now and not from the missed due time, so a late tick is not followed by a
      // burst of frames.
      nextFrameClockMs_ = now + kFrameMs;
      // A time equal to loopEndMs_ is still shown. Past it playback starts again at 0 and the
      // overshoot is dropped.
      if (effectTimeMs_ > loopEndMs_) restart();
    }
    startTimer();
    keepAliveUntilMs_ = now + kKeepAliveMs;
  }
  // Playing has just renewed the deadline, so this ends the timer of a preview that no longer
  // plays.
  if (now >= keepAliveUntilMs_) killTimer();
}

// ---- The mouse -------------------------------------------------------------------------------------

U_val Vey_vdlPreviewer::handleDomEvent(U_map* event) {
  if (!event) return U_val(true);
  U_symbol* type = event->symbolAtKey(S::eventType.get());
  const U_array* data = event->arrayAtKey(S::eventData.get());
  int32_t modifiers = 0;
  event->valAtKey(S::modifiers.get()).intPermissive(&modifiers);
  glm::dvec2 at(number(data, 0), number(data, 1)), origin(0, 0), size(0, 0);
  if (!canvasNode_ || nodeBorderBoxRect(canvasNode_, &origin, &size, 1) != Ok || !(size.x > 0 && size.y > 0)) {
    // Not laid out (yet): the canvas fills the page, as its style sheet says.
    K_domRendererApi* renderer = !document_              ? nullptr
                                 : document_->renderer() ? document_->renderer()
                                                         : dynamic_cast<K_domRendererApi*>(document_);
    origin = glm::dvec2(0, 0);
    // Without a renderer the size is zero, the corner test below fails, and a left press plays or
    // pauses.
    size = renderer ? glm::dvec2(renderer->pageWidth(), renderer->pageHeight()) : glm::dvec2(0, 0);
  }
  at -= origin;

  if (type == S::scrollWheelDelta.get()) {
    // Paused before the time is set, otherwise the next tick would overwrite it from the old start
    // pair.
    pause();
    const int32_t step = (modifiers & 1) ? 10 : 100;
    int32_t notches = 0;
    if (data && data->length() > 2) data->valAtIndex(2).intPermissive(&notches);
    // Positive notches go back in time and stop at 0. At 1230 with step 100, one notch gives 1130,
    // which the next line floors to 1100.
    const int64_t t = std::max<int64_t>(int64_t(effectTimeMs_) - int64_t(step) * notches, 0);
    // The cap is itself a multiple of the step, 2147483600 for step 100, so the result stays on
    // the grid.
    setEffectTime(int32_t(std::min<int64_t>(t / step * step, INT32_MAX / step * step)));
    keepAliveUntilMs_ = clockMs() + kKeepAliveMs;
  } else if (type == S::rightButtonDown.get()) {
    if (commandQueue_ && objectMap_)
      commandQueue_->push(U_val::newArray({U_val(S::n_close.get()), U_val(true, objectMap_)}));
  } else if (type == S::buttonDown.get()) {
    const bool corner = size.x > 0 && size.y > 0 && at.x >= 0 && at.y >= 0 && at.x < kCornerShare * size.x &&
                        at.y < kCornerShare * size.y;
    if (corner) {
      // A press is ignored while an earlier size change still waits for its tick.
      if (sizePreset_ == wantedSizePreset_) {
        wantedSizePreset_ = wantedSizePreset_ ? 0 : 1;
        startTimer();
        keepAliveUntilMs_ = clockMs() + kKeepAliveMs;
      }
    } else {
      const bool doubleClick = data && data->length() > 2 && data->valAtIndex(2).isTruthy();
      if (doubleClick) {
        pause();
        setEffectTime(0);
      } else if (playing_) {
        pause();
      } else {
        play();
      }
    }
  }
  return U_val(true);
}

// ---- The frame ---------------------------------------------------------------------------------------

U_val Vey_vdlPreviewer::timeText(int32_t ms) {
  if (ms < 0) ms = 0;
  // 3723004 ms splits into 1 hour, 2 minutes, 3 seconds and 4 milliseconds.
  const int32_t hours = ms / 3600000, minutes = ms / 60000 % 60, seconds = ms / 1000 % 60, millis = ms % 1000;
  if (hours > 0)
    return U_val::newFormatted(u"~d:~00d:~00d.~000d", U_val(hours), U_val(minutes), U_val(seconds), U_val(millis));
  return U_val::newFormatted(u"~00d:~00d.~000d", U_val(minutes), U_val(seconds), U_val(millis));
}

void Vey_vdlPreviewer::renderFrame(K_renderContext3dApi* host) {
  int32_t w = 0, h = 0;
  if (!host || host->pixelSize(&w, &h) != Ok || w <= 0 || h <= 0) return;
  // Height goes into the high 32 bits and width into the low ones. Both were checked to be
  // positive above.
  DrawParams params((uint64_t(uint32_t(h)) << 32) | uint32_t(w));
  params.time = effectTimeMs_ * 0.001;
  // The time box is emitted into a clone and not into renderScene_ itself. Without a stored map
  // the frame starts from an empty one.
  U_val scene = renderScene_.isMap() ? renderScene_.clone(1) : U_val::newMap();
  params.render_scene = scene;
  Vey_hostCanvas canvas(host);
  if (textHud_) {
    // The text is set before update() and emit(), so this frame shows its own time. The temporary
    // value lives until setText() returns, which keeps the passed pointer valid.
    textHud_->setText(timeBoxId_, timeText(effectTimeMs_).getWcsPermissive(), nullptr);
    textHud_->update(&canvas, kTimeBoxPass);
    textHud_->emit(scene, &canvas, kTimeBoxPass);
    Vey_screenRects::placeInPixels(U_val::access(U_val(), scene, U_val(S::rect2ds.get()), U_val(S::textHud.get())), w,
                                   h);
  }
  host->setDrawParams(params);
  imageValid_ = 1;
}
