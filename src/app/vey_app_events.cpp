// The application object's events, its tick and tick timer, the command
// queue, and the app window with its placeholder page.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/vey_app.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/text/k_translate.h"
#include "k/window/k_window_api.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kTickSeconds = 0.01;
// Any activity keeps the tick running this long.
constexpr int64_t kTickKeepAliveMs = 5000;
// The placeholder page's text size in points, and its longest text.
constexpr double kPleaseWaitFontSize = 40;
constexpr size_t kPleaseWaitTextLimit = 5000;

constexpr int32_t kEventMenuCommand = 7;
constexpr int32_t kEventCloseRequested = 8;
constexpr int32_t kEventMenuLoop = 12;
constexpr int32_t kEventMoveOrSize = 13;
constexpr int32_t kEventResized = 15;

}  // namespace

int Vey_app::handleEvent(const K_platformEvent& event, bool* handled) {
  bool consumed = false;
  switch (event.type) {
    case K_platformEvent::TypeTimer:
      tick();
      consumed = true;
      break;
    case kEventMenuCommand:
      handleMenuCommand(event);
      consumed = true;
      break;
    case kEventCloseRequested:
      requestSafeQuit(event.x);
      consumed = true;
      break;
    // Popups close when a menu opens or a window moves; none are made yet,
    // and later handlers still see the menu loop and frame presses.
    case kEventMenuLoop:
    case K_platformEvent::TypeFrameButtonDown: break;
    case kEventMoveOrSize:
    case K_platformEvent::TypeButtonDownWhileHeld: consumed = true; break;
    case kEventResized:
      if (appWindow_) {
        double width = appWindow_->clientRect().x;
        if (width != lastAppWindowClientWidth_) lastAppWindowClientWidth_ = width;
      }
      invalidateMenus();
      consumed = true;
      break;
    default: break;
  }
  if (handled) *handled = consumed;
  return Ok;
}

void Vey_app::requestSafeQuit(int32_t windowId) {
  if (!appWindow_ || static_cast<uint32_t>(windowId) != appWindow_->id()) return;
  enqueueCommand(U_val::newArray({U_val(S::safeQuit.get())}));
}

int64_t Vey_app::nowMs() { return clock_ ? static_cast<int64_t>(clock_->elapsedSeconds() * 1000.0) : 0; }

void Vey_app::setClock(K_timerApi* clock) {
  if (clock_) clock_->release();
  clock_ = clock;
}

void Vey_app::setTickTimerActive(bool active) {
  if (!platform_) return;
  if (!active) {
    if (tickTimerId_ != 0) platform_->killTimer(tickTimerId_);
    tickTimerId_ = 0;
    return;
  }
  if (tickTimerId_ == 0 && platform_->setTimer(&tickTimerId_, this, kTickSeconds) != Ok) tickTimerId_ = 0;
  tickKeepAliveMs_ = nowMs() + kTickKeepAliveMs;
}

void Vey_app::invalidateWindows() {
  windowsUpToDate_ = false;
  setTickTimerActive(true);
}

void Vey_app::invalidateMenus() {
  menusStale_ = true;
  if (menuSet_) menuSet_->markStale();
  setTickTimerActive(true);
}

void Vey_app::stopBackgroundTaskTimers() {
  if (idleBackupTimer_) idleBackupTimer_->setActive(false);
  if (iconRequestTimer_) iconRequestTimer_->setActive(false);
}

void Vey_app::tick() {
  if (!windowsUpToDate_) {
    if (appWindow_) appWindow_->setTitle(u"Corvel");
    windowsUpToDate_ = true;
  }
  if (menuSet_) menuSet_->refreshIfStale();
  menusStale_ = false;
  if (tickTimerId_ != 0 && nowMs() >= tickKeepAliveMs_) setTickTimerActive(false);
}

int Vey_app::enqueueCommand(const U_val& command) {
  if (!commandQueue_ || !command.isArray()) return 1;
  U_val queued = U_val(false, new U_array(*command.getArrayZ()));
  queued.getArrayZ()->insertAtIndex(1, U_val(true, scriptObject_));
  commandQueue_->push(queued);
  return Ok;
}

// ---- The app window ------------------------------------------------------------------

int Vey_app::addAppWindow() {
  if (appWindow_ || !platform_) return 1;
  appWindow_ = platform_->createWindow(false, 0, nullptr);
  if (!appWindow_) return 1;
  appWindow_->setDebugName(u"appWindow");
  appWindow_->addEventHandlerObject(this);
  appWindow_->setTitle(u"Corvel");
  applyEmToPoints();
  showPleaseWaitPage();
  invalidateMenus();
  appWindow_->setVisible(true);
  return Ok;
}

U_val Vey_app::appWindowObject() {
  if (!appWindow_) return U_val(S::error.get());
  return U_val::newObjectMap(S::window.get(), static_cast<void*>(appWindow_), static_cast<U_objectApi*>(appWindow_));
}

std::u16string Vey_app::pleaseWaitKml(double fontSize, const char16_t* text) {
  char size[64];
  std::snprintf(size, sizeof size, "%f", fontSize);
  std::u16string quoted;
  for (size_t i = 0; text && text[i] && i < kPleaseWaitTextLimit; ++i) {
    // A translation may hold quotes: the page must still read.
    if (text[i] == u'"' || text[i] == u'\\') quoted += u'\\';
    quoted += text[i];
  }
  std::u16string kml =
      u"[kml [body [style {[fontColor \"ddd\"] [paddingSize [180 0 0 0]] [fontWeight bold] [backgroundColor \"fff\"] "
      u"[textAlign center] [fontSize ";
  for (const char* c = size; *c; ++c) kml += static_cast<char16_t>(*c);
  kml += u"] [widthFraction 1.0] [height 5000]}] \"" + quoted + u"\"]]";
  return kml;
}

int Vey_app::showPleaseWaitPage() {
  if (!appWindow_ || !appWindow_->dom()) return 1;
  U_map* table = nullptr;
  U_array* handle = evaluator_->lookupArray(S::translationTableHandle_.get());
  if (handle && handle->length() > 0 && handle->valAtIndex(0).isMap()) table = handle->valAtIndex(0).getMapZ();
  const char16_t* text = K_translate::translateSymbol(U::internSymbol(u"||(one minute, please...)"), table, true);
  K_domApi* dom = appWindow_->dom();
  U_map* node = dom->newNodeFromKmlText(pleaseWaitKml(kPleaseWaitFontSize, text).c_str());
  if (!node) return 1;
  dom->setDocument(node, true);
  K_domApi::releaseNode(&node);
  appWindow_->invalidateWindow();
  return Ok;
}

U_val Vey_app::visibleWindowsBounds() {
  double left = 1000000, top = 1000000, right = 0, bottom = 0;
  if (appWindow_ && appWindow_->visible()) {
    glm::dvec2 position = appWindow_->framePos();
    glm::dvec2 size = appWindow_->frameRect();
    left = std::min(left, position.x);
    top = std::min(top, position.y);
    right = std::max(right, position.x + size.x);
    bottom = std::max(bottom, position.y + size.y);
  }
  if (left == 1000000 || top == 1000000) return U_val();
  return U_val::newArray({U_val(left), U_val(top), U_val(right - left), U_val(bottom - top)});
}
