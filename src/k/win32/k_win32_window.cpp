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

bool K_win32WindowApi::managed() const { return isTopLevel() && (flags() & 1) == 0 && display()->hasWindowManager(); }

int K_win32WindowApi::setVisible(bool show) {
  if (show == visible_) return Ok;
  visible_ = show;
  K_linuxDisplay* d = display();
  if (!show) {
    // An open menu goes with its window.
    closeMenus();
    if (managed()) d->withdrawWindow(handle_);
    else d->unmapWindow(handle_);
    d->flush();
    return Ok;
  }
  bool neverActivated = (flags() & 16) != 0;
  bool activates = isTopLevel() && !neverActivated;
  bool again = shownOnce_;
  if (managed()) {
    // Shown again, it takes up its sizing; the first time it is normal.
    K_linuxDisplay::StartState start;
    start.maximized = again && sizingState_ == S::n_max.get();
    start.iconic = again && sizingState_ == S::n_min.get();
    start.above = topmost_;
    start.takesFocus = !neverActivated;
    if (again) d->awaitWithdrawn(handle_);
    d->setStartState(handle_, start);
    d->mapWindow(handle_);
    d->flush();
    // Shown when the call returns, where the manager put it.
    d->awaitShown(handle_, start.iconic);
    if (activates && !start.iconic) d->activate(handle_);
  } else if (!(again && sizingState_ == S::n_min.get())) {
    // Without a manager a minimised window stays off the screen.
    d->mapWindow(handle_);
    if (activates) d->activate(handle_);
  }
  shownOnce_ = true;
  invalidateWindow();
  barInvalid_ = barHeight_ > 0;
  paintIfInvalid();
  d->flush();
  return Ok;
}

U_symbol* K_win32WindowApi::sizingState() { return sizingState_; }

U_symbol* K_win32WindowApi::managerSizing() {
  switch (display()->windowState(handle_)) {
    case K_linuxDisplay::WindowState::Iconic: return S::n_min.get();
    case K_linuxDisplay::WindowState::Maximized: return S::n_max.get();
    default: return S::normal.get();
  }
}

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
  if (managed()) {
    // The manager keeps the normal rectangle and reports the state it
    // made (handleDisplayEvent); the state asked for holds meanwhile.
    bool iconic = was == S::n_min.get() || managerSizing() == S::n_min.get();
    if (state == S::n_min.get()) {
      d->requestIconified(handle_);
    } else {
      if (iconic) d->mapWindow(handle_);
      d->requestMaximized(handle_, state == S::n_max.get());
    }
    sizingState_ = state;
    d->flush();
    return;
  }
  if (was == S::normal.get()) rememberNormalRect();
  if (state == S::n_max.get()) {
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

// A window the manager minimised or maximised behind the program's back is
// refused too: the state is read, not only remembered.
bool K_win32WindowApi::geometryAllowed() {
  if (sizingState_ != S::normal.get()) return false;
  return !visible_ || !managed() || managerSizing() == S::normal.get();
}

// A top-level window's first place of its own tells the manager not to
// choose one; a fixed-size window tells it each new size first (its size
// hints would hold it at the old one).
void K_win32WindowApi::moveXWindow(int32_t x, int32_t y) {
  if (isTopLevel() && !positioned_) {
    positioned_ = true;
    glm::dvec4 now = xWindow();
    display()->setSizeHints(handle_, resizable() ? 0 : static_cast<int32_t>(now.z),
                            resizable() ? 0 : static_cast<int32_t>(now.w), true);
  }
  bool manager = managed();
  uint64_t serial = display()->nextRequestSerial();
  display()->moveWindow(handle_, x, y);
  display()->flush();
  // As the desktop system does, the window is where asked when the call
  // returns: the manager has had its say.
  if (!manager) return;
  K_linuxDisplay::Geometry wanted;
  wanted.value[0] = x;
  wanted.value[1] = y;
  display()->awaitConfigured(handle_, serial, wanted);
}

void K_win32WindowApi::resizeXWindow(int32_t width, int32_t height) {
  if (isTopLevel() && !resizable()) display()->setSizeHints(handle_, width, height, positioned_);
  bool manager = managed();
  uint64_t serial = display()->nextRequestSerial();
  display()->resizeWindow(handle_, width, height);
  display()->flush();
  if (!manager) return;
  K_linuxDisplay::Geometry wanted;
  wanted.value[2] = std::max(1, width);
  wanted.value[3] = std::max(1, height);
  display()->awaitConfigured(handle_, serial, wanted);
}

// A child window's position is in its parent's client area; a managed
// window's frame lies around the X window by the manager's extents.
int K_win32WindowApi::setFramePos(glm::dvec2 position) {
  if (!geometryAllowed()) return 1;
  int32_t x = floorInt(position.x), y = floorInt(position.y);
  if (isChild()) {
    if (auto* parentWindow = dynamic_cast<K_win32WindowApi*>(parent())) y += parentWindow->menuBarHeight();
  }
  K_linuxDisplay::FrameExtents e = extents();
  moveXWindow(x + e.left, y + e.top);
  return Ok;
}

glm::dvec4 K_win32WindowApi::xWindow() const {
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (!display()->windowGeometry(handle_, &x, &y, &w, &h)) return glm::dvec4(0, 0, 0, 0);
  return glm::dvec4(x, y, w, h);
}

K_linuxDisplay::FrameExtents K_win32WindowApi::extents() const {
  return managed() ? display()->frameExtents(handle_) : K_linuxDisplay::FrameExtents();
}

// The frame on the screen: x, y, width, height; zeros when it is gone.
glm::dvec4 K_win32WindowApi::frame() const {
  glm::dvec4 x = xWindow();
  if (x == glm::dvec4(0, 0, 0, 0)) return x;
  K_linuxDisplay::FrameExtents e = extents();
  return glm::dvec4(x.x - e.left, x.y - e.top, x.z + e.left + e.right, x.w + e.top + e.bottom);
}

glm::dvec2 K_win32WindowApi::framePos() {
  glm::dvec4 f = frame();
  return glm::dvec2(f.x, f.y);
}

int K_win32WindowApi::setFrameRect(glm::dvec2 size) {
  if (!geometryAllowed()) return 1;
  K_linuxDisplay::FrameExtents e = extents();
  resizeXWindow(floorInt(size.x) - e.left - e.right, floorInt(size.y) - e.top - e.bottom);
  return Ok;
}

glm::dvec2 K_win32WindowApi::frameRect() {
  glm::dvec4 f = frame();
  return glm::dvec2(f.z, f.w);
}

// Without the boxes a top-level window loses the manager's minimise and
// maximise buttons and functions.
int K_win32WindowApi::setMinMaxBoxes(bool shown) {
  if (isChild()) return Ok;
  display()->setMotifHints(handle_, titled(), bordered(), resizable(), shown);
  display()->flush();
  return Ok;
}

// A shown managed window asks the manager; one not shown yet asks as it
// maps (setVisible). Without a manager raising is all there is.
int K_win32WindowApi::setTopmost(bool topmost) {
  topmost_ = topmost;
  if (managed()) {
    if (visible_) display()->requestAbove(handle_, topmost);
  } else if (topmost) {
    display()->raiseWindow(handle_);
  }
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
  glm::dvec4 origin = xWindow();
  return glm::dvec2(origin.x + roundInt(point.x), origin.y + barHeight_ + roundInt(point.y));
}

glm::dvec2 K_win32WindowApi::screenToClient(glm::dvec2 point) {
  glm::dvec4 origin = xWindow();
  return glm::dvec2(roundInt(point.x) - origin.x, roundInt(point.y) - origin.y - barHeight_);
}

// The client area goes where asked whatever the frame: a top-level X
// window's place names its corner (static gravity) under a manager too.
int K_win32WindowApi::setClientPos(glm::dvec2 position) {
  if (!geometryAllowed()) return 1;
  int32_t x = floorInt(position.x), y = floorInt(position.y) - barHeight_;
  if (isChild()) {
    if (auto* parentWindow = dynamic_cast<K_win32WindowApi*>(parent())) y += parentWindow->menuBarHeight();
  }
  moveXWindow(x, y);
  return Ok;
}

int K_win32WindowApi::setClientRect(glm::dvec2 size) {
  if (!geometryAllowed()) return 1;
  resizeXWindow(floorInt(size.x), floorInt(size.y) + barHeight_);
  return Ok;
}

glm::dvec2 K_win32WindowApi::clientRect() {
  glm::dvec4 x = xWindow();
  return glm::dvec2(x.z, std::max(0.0, x.w - barHeight_));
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
