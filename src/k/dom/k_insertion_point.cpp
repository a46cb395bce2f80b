// The caret blinker: the phase, the paint after a window's paint, restarts on
// activation changes, and the timer that repaints the caret and stops when no
// caret is left.
#include "k/dom/k_insertion_point.h"

#include <cmath>

#include "k/dom/k_dom_renderer_api.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/window/k_window_api.h"
#include "u/value/u_symbols.h"

namespace {
constexpr double kTimerSeconds = 0.05;
constexpr uint32_t kCaretColor = 0xff000000;
}  // namespace

K_insertionPoint::~K_insertionPoint() {
  // The timer is stopped before the clock is released, because a tick reads the clock.
  if (timerId_ && platform_) platform_->killTimer(timerId_);
  timerId_ = 0;
  if (clock_) clock_->release();
  clock_ = nullptr;
}

int K_insertionPoint::attach(K_platformApi* platform) {
  // A second attach would overwrite clock_ and lose the first clock.
  if (platform_ || !platform) return 1;
  platform_ = platform;
  clock_ = platform->createTimer();
  return Ok;
}

int32_t K_insertionPoint::nowMs() const {
  return clock_ ? static_cast<int32_t>(std::floor(clock_->elapsedSeconds() * 1000)) : 0;
}

// Even phases show the caret: 700 ms after the start 700 / 600 = 1 hides it, and at 1300 ms 1300 /
// 600 = 2 shows it again.
bool K_insertionPoint::phaseVisible() const { return ((nowMs() - phaseStartMs_) / kPhaseMs) % 2 == 0; }

void K_insertionPoint::startTimer() {
  if (timerId_ || !platform_) return;
  uint32_t id = 0;
  // On failure timerId_ stays 0, so the next paint or restart tries again.
  if (platform_->setTimer(&id, this, kTimerSeconds) == Ok) timerId_ = id;
}

bool K_insertionPoint::caretOf(K_windowApi* window, glm::ivec2* position, glm::ivec2* size) {
  auto* renderer =
      window ? static_cast<K_domRendererApi*>(window->queryInterface(S::domRendererApi.get(), nullptr, nullptr))
             : nullptr;
  if (!renderer || !renderer->caret().present) return false;
  *position = renderer->caret().position;
  *size = renderer->caret().size;
  return true;
}

void K_insertionPoint::paintCaret(K_windowApi* window, void* deviceContext) {
  if (!platform_ || !window || platform_->activeWindow() != window) return;
  glm::ivec2 position, size;
  if (!caretOf(window, &position, &size)) return;
  // A caret that moved starts a new phase and so is painted at once, which keeps it visible while
  // the user types.
  if (position != lastPosition_) {
    phaseStartMs_ = nowMs();
    lastPosition_ = position;
  }
  // Records what is now on screen; handleEvent compares it with the current phase to see whether a
  // repaint is due.
  visible_ = phaseVisible() ? 1 : 0;
  if (visible_) window->fillRect(position, size, kCaretColor, deviceContext);
  startTimer();
  stopMs_ = nowMs() + kLingerMs;
}

void K_insertionPoint::restart(K_windowApi* window) {
  phaseStartMs_ = nowMs();
  glm::ivec2 position, size;
  if (!caretOf(window, &position, &size)) return;
  // Only marks the rectangle for repainting; the caret itself is drawn by paintCaret.
  window->invalidateWindowRect(position, size);
  startTimer();
  stopMs_ = nowMs() + kLingerMs;
}

int K_insertionPoint::handleEvent(const K_platformEvent& event, bool* handled) {
  if (handled) *handled = true;
  if (event.type != K_platformEvent::TypeTimer || !platform_) return Ok;
  K_windowApi* window = platform_->activeWindow();
  glm::ivec2 position, size;
  if (caretOf(window, &position, &size)) {
    // The timer ticks every 50 ms but a phase lasts 600 ms, so most ticks repaint nothing.
    if (phaseVisible() != (visible_ != 0)) window->invalidateWindowRect(position, size);
    stopMs_ = nowMs() + kLingerMs;
  } else if (nowMs() >= stopMs_) {
    // Reached once no caret has been found for kLingerMs; clearing the id lets startTimer set a
    // new timer later.
    if (timerId_) platform_->killTimer(timerId_);
    timerId_ = 0;
  }
  return Ok;
}
