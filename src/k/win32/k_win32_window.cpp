// The desktop window: the table of live windows by X handle, construction
// and destruction, geometry, visibility, sizing and the other operations
// that are answered from the X window.
#include "k/win32/k_win32_window.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "k/dom/k_dom_api.h"
#include "k/win32/k_win32_platform.h"
#include "u/base/u_base.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// X handles of the live windows and of their drop-downs.
std::unordered_map<K_linuxWindowHandle, K_win32WindowApi*>& handleTable() {
  static std::unordered_map<K_linuxWindowHandle, K_win32WindowApi*> table;
  return table;
}

int32_t floorInt(double v) { return static_cast<int32_t>(std::floor(v)); }
int32_t roundInt(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

U_val newIntPair(int32_t a, int32_t b) { return U_val::newArray({U_val(a), U_val(b)}); }

// The window or one of the windows it holds, following parents.
bool isInside(K_windowApi* window, K_windowApi* ancestor) {
  for (K_windowApi* w = window ? window->parent() : nullptr; w; w = w->parent())
    if (w == ancestor) return true;
  return false;
}

}  // namespace

K_win32WindowApi* K_win32WindowApi::fromHandle(K_linuxWindowHandle handle) {
  auto it = handleTable().find(handle);
  return it == handleTable().end() ? nullptr : it->second;
}

void K_win32WindowApi::enterHandle(K_linuxWindowHandle handle, K_win32WindowApi* window) {
  handleTable()[handle] = window;
}

void K_win32WindowApi::leaveHandle(K_linuxWindowHandle handle) { handleTable().erase(handle); }

std::vector<K_win32WindowApi*> K_win32WindowApi::liveWindows() {
  std::vector<K_win32WindowApi*> out;
  for (auto& [handle, window] : handleTable())
    if (window->handle_ == handle) out.push_back(window);
  return out;
}

K_win32WindowApi::K_win32WindowApi(K_win32Platform* platform, K_linuxWindowHandle handle, uint32_t flags,
                                   K_windowApi* parent)
    : K_windowApi(platform, flags, parent), platform_(platform), handle_(handle), sizingState_(S::normal.get()) {
  handleTable()[handle_] = this;
  U_VERIFY(++platform_->numWin32Windows_ >= 1);
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (display()->windowGeometry(handle_, &x, &y, &w, &h)) lastClientSize_ = glm::ivec2(w, h);
}

K_win32WindowApi::~K_win32WindowApi() {
  platform_->forgetDeferredNotifications(this);
  closeMenus();
  handleTable().erase(handle_);
  display()->destroyWindow(handle_);
  display()->flush();
  U_VERIFY(--platform_->numWin32Windows_ >= 0);
  liveness_ = kDead;
}

K_linuxDisplay* K_win32WindowApi::display() const { return K_linuxDisplay::shared(); }

bool K_win32WindowApi::containsScreenPoint(glm::dvec2 point) {
  K_linuxWindowHandle at = display()->windowAtPoint(roundInt(point.x), roundInt(point.y));
  for (int depth = 0; at && depth < 64; ++depth) {
    if (at == handle_) return true;
    K_linuxWindowHandle parent = display()->parentOf(at);
    if (parent == display()->root()) break;
    at = parent;
  }
  return false;
}

double K_win32WindowApi::pixelsPerInch() { return display()->pixelsPerInch(); }

int32_t K_win32WindowApi::ownedWindowCount() {
  int32_t count = 0;
  for (K_win32WindowApi* window : liveWindows()) {
    if (window == this) continue;
    if (window->isChild() ? isInside(window, this) : window->parent() == this) ++count;
  }
  return count;
}

int K_win32WindowApi::closeOwnedWindows(U_symbol* provenance, U_symbol* command) {
  if (command != S::n_close.get()) return 1;
  for (K_win32WindowApi* window : liveWindows()) {
    if (window == this) continue;
    bool owned = window->isChild() ? isInside(window, this) : window->parent() == this;
    U_val mark = window->property(S::provenance.get());
    if (owned && mark.isSymbol() && mark.u_.sym == provenance) display()->sendCloseRequest(window->handle_);
  }
  display()->flush();
  return Ok;
}

bool K_win32WindowApi::visible() { return visible_; }

bool K_win32WindowApi::hasFocus() { return display()->focusedWindow() == handle_; }

// Top-level windows take the focus when they show, unless flag 16 says
// never; child windows leave it where it is.
void K_win32WindowApi::setClosed(bool closed) {
  K_windowApi::setClosed(closed);
  if (closed && visible()) setVisible(false);
}

int K_win32WindowApi::setVisible(bool show) {
  if (show == visible_) return Ok;
  visible_ = show;
  if (!show) {
    // An open menu goes with its window.
    closeMenus();
    display()->unmapWindow(handle_);
    display()->flush();
    return Ok;
  }
  bool activates = isTopLevel() && (flags() & 16) == 0;
  if (shownOnce_ && sizingState_ == S::n_min.get()) {
    // Shown again minimised: it stays an icon.
    if (display()->hasWindowManager()) {
      display()->mapWindow(handle_);
      display()->requestIconified(handle_);
    }
  } else {
    display()->mapWindow(handle_);
    if (activates) display()->activate(handle_);
  }
  shownOnce_ = true;
  invalidateWindow();
  barInvalid_ = barHeight_ > 0;
  paintIfInvalid();
  display()->flush();
  return Ok;
}

U_symbol* K_win32WindowApi::sizingState() { return sizingState_; }

void K_win32WindowApi::rememberNormalRect() {
  glm::dvec4 f = frame();
  normalRect_[0] = static_cast<int32_t>(f.x);
  normalRect_[1] = static_cast<int32_t>(f.y);
  normalRect_[2] = static_cast<int32_t>(f.z);
  normalRect_[3] = static_cast<int32_t>(f.w);
}

void K_win32WindowApi::applySizing(U_symbol* state) {
  K_linuxDisplay* d = display();
  U_symbol* was = sizingState_;
  if (was == S::normal.get()) rememberNormalRect();
  if (d->hasWindowManager()) {
    if (state == S::n_min.get()) {
      d->requestIconified(handle_);
    } else {
      if (was == S::n_min.get()) d->mapWindow(handle_);
      d->requestMaximized(handle_, state == S::n_max.get());
    }
  } else if (state == S::n_max.get()) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    d->workArea(&x, &y, &w, &h);
    if (was == S::n_min.get()) d->mapWindow(handle_);
    d->moveResizeWindow(handle_, x, y, w, h);
  } else if (state == S::n_min.get()) {
    d->unmapWindow(handle_);
  } else {
    d->moveResizeWindow(handle_, normalRect_[0], normalRect_[1], normalRect_[2], normalRect_[3]);
    if (was == S::n_min.get()) d->mapWindow(handle_);
  }
  sizingState_ = state;
  d->flush();
}

int K_win32WindowApi::setSizingState(U_symbol* state) {
  if (state == sizingState_) return Ok;
  if (state != S::n_min.get() && state != S::n_max.get() && state != S::normal.get()) return 1;
  if (!visible_) return 1;
  applySizing(state);
  return Ok;
}

int K_win32WindowApi::cursorPosition(glm::dvec2* out) {
  if (!out) return 1;
  *out = screenToClient(platform_->cursorPosition());
  return Ok;
}

int K_win32WindowApi::setTitle(const char16_t* title) {
  if (!title) return 1;
  display()->setTitle(handle_, U_string::toUtf8String(title));
  display()->flush();
  return K_windowApi::setTitle(title);
}

// A child window's position is in its parent's client area.
int K_win32WindowApi::setFramePos(glm::dvec2 position) {
  if (sizingState_ != S::normal.get()) return 1;
  int32_t x = floorInt(position.x), y = floorInt(position.y);
  if (isChild()) {
    if (auto* parentWindow = dynamic_cast<K_win32WindowApi*>(parent())) y += parentWindow->menuBarHeight();
  }
  display()->moveWindow(handle_, x, y);
  display()->flush();
  return Ok;
}

// The X window on the screen: x, y, width, height; zeros when it is gone.
glm::dvec4 K_win32WindowApi::frame() const {
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (!display()->windowGeometry(handle_, &x, &y, &w, &h)) return glm::dvec4(0, 0, 0, 0);
  return glm::dvec4(x, y, w, h);
}

glm::dvec2 K_win32WindowApi::framePos() {
  glm::dvec4 f = frame();
  return glm::dvec2(f.x, f.y);
}

int K_win32WindowApi::setFrameRect(glm::dvec2 size) {
  if (sizingState_ != S::normal.get()) return 1;
  display()->resizeWindow(handle_, floorInt(size.x), floorInt(size.y));
  display()->flush();
  return Ok;
}

glm::dvec2 K_win32WindowApi::frameRect() {
  glm::dvec4 f = frame();
  return glm::dvec2(f.z, f.w);
}

int K_win32WindowApi::setMinMaxBoxes(bool) { return Ok; }

int K_win32WindowApi::setTopmost(bool topmost) {
  if (topmost) display()->raiseWindow(handle_);
  display()->flush();
  return Ok;
}

void K_win32WindowApi::invalidateWindow() {
  glm::dvec2 size = clientRect();
  invalidateWindowRect(glm::ivec2(0, 0), glm::ivec2(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)));
}

void K_win32WindowApi::invalidateWindowRect(glm::ivec2 position, glm::ivec2 size) {
  if (size.x <= 0 || size.y <= 0) return;
  int32_t r[4] = {position.x, position.y, position.x + size.x, position.y + size.y};
  if (!invalid_) {
    std::copy(r, r + 4, invalidRect_);
    invalid_ = true;
    return;
  }
  invalidRect_[0] = std::min(invalidRect_[0], r[0]);
  invalidRect_[1] = std::min(invalidRect_[1], r[1]);
  invalidRect_[2] = std::max(invalidRect_[2], r[2]);
  invalidRect_[3] = std::max(invalidRect_[3], r[3]);
}

int K_win32WindowApi::fillRect(glm::ivec2 position, glm::ivec2 size, uint32_t color, void*) {
  display()->fillRectangle(handle_, position.x, position.y + barHeight_, size.x, size.y, color & 0xFFFFFF);
  return Ok;
}

glm::dvec2 K_win32WindowApi::clientToScreen(glm::dvec2 point) {
  glm::dvec2 origin = framePos();
  return glm::dvec2(origin.x + roundInt(point.x), origin.y + barHeight_ + roundInt(point.y));
}

glm::dvec2 K_win32WindowApi::screenToClient(glm::dvec2 point) {
  glm::dvec2 origin = framePos();
  return glm::dvec2(roundInt(point.x) - origin.x, roundInt(point.y) - origin.y - barHeight_);
}

int K_win32WindowApi::setClientPos(glm::dvec2 position) {
  if (sizingState_ != S::normal.get()) return 1;
  return setFramePos(glm::dvec2(std::floor(position.x), std::floor(position.y) - barHeight_));
}

int K_win32WindowApi::setClientRect(glm::dvec2 size) {
  if (sizingState_ != S::normal.get()) return 1;
  return setFrameRect(glm::dvec2(std::floor(size.x), std::floor(size.y) + barHeight_));
}

glm::dvec2 K_win32WindowApi::clientRect() {
  glm::dvec2 frame = frameRect();
  return glm::dvec2(frame.x, std::max(0.0, frame.y - barHeight_));
}

int K_win32WindowApi::platformKind(K_windowApi** outWindow, U_symbol** outKind) {
  if (outWindow) *outWindow = this;
  if (outKind) *outKind = S::win32.get();
  return Ok;
}

void* K_win32WindowApi::queryInterface(U_symbol* interfaceName, U_map* map, void* object) {
  if (interfaceName == S::win32WindowApi.get()) return static_cast<K_win32WindowApi*>(this);
  return K_windowApi::queryInterface(interfaceName, map, object);
}

U_val K_win32WindowApi::gutsForScript() {
  glm::dvec2 client = clientRect(), pos = framePos(), frame = frameRect();
  U_val guts(false, new U_map);
  U_map* map = guts.getMapZ();
  map->setAtKey(S::clientRect.get(), newIntPair(static_cast<int32_t>(client.x), static_cast<int32_t>(client.y)));
  map->setAtKey(S::windowPos.get(), newIntPair(static_cast<int32_t>(pos.x), static_cast<int32_t>(pos.y)));
  map->setAtKey(S::windowRect.get(), newIntPair(static_cast<int32_t>(frame.x), static_cast<int32_t>(frame.y)));
  map->setAtKey(S::sizing.get(), U_val(sizingState()));
  map->setAtKey(S::visible.get(), U_val(visible()));
  return guts;
}

K_documentInputApi* K_win32WindowApi::documentInput() { return dom(); }
