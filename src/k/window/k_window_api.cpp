// The window base: its state and the base behaviour of its operations, the
// object face and the capabilities scripts reach, the handler list, and the
// chain of attached windows with the capture, held updates and invalidation.
#include "k/window/k_window_api.h"

#include <algorithm>

#include "k/platform/k_platform_api.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Ids count up from 1 across the process. Each is the window's key in the platform's table from
// constructor to destructor.
uint32_t gNextWindowId = 1;
// These two flags are process-wide: they say that some window was destroyed or some capture or
// attachment changed, not which. They stay raised until clearPumpFlags().
bool gWindowDestroyed = false;
bool gCaptureChanged = false;

U_val newPair(glm::dvec2 v) { return U_val::newArray({U_val(v.x), U_val(v.y)}); }

// Searches the direct attachments by pointer; -1 means not attached. The functions below use it as
// the test of whether a window belongs to a host.
int32_t indexOfWindow(U_array* windows, const K_windowApi* window) {
  for (uint32_t i = 0; i < windows->length(); ++i)
    if (windows->pointerAtIndexZ(i) == window) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

K_windowApi::K_windowApi(K_platformApi* platform, uint32_t flags, K_windowApi* parent)
    : flags_(flags),
      ownerPlatform_(platform),
      properties_(new U_map),
      eventHandlerBinding_(nullptr),
      title_(U_array::newEmptyString()),
      eventHandlers_(new U_array),
      language_(S::en.get()),
      parent_(parent),
      attached_(new U_array),
      id_(gNextWindowId++) {
  // The cast to K_eventHandlerApi comes before the one to void*, because that base may lie at
  // another address than the window. removeEventHandlerObject() compares pointers of this same
  // kind.
  eventHandlerBinding_ =
      U_map::newObjectMapWithoutApi(S::eventHandlerApi, static_cast<void*>(static_cast<K_eventHandlerApi*>(this)));
  if (ownerPlatform_) ownerPlatform_->setWindowEntry(static_cast<int32_t>(id_), this);
}

K_windowApi::~K_windowApi() {
  if (ownerPlatform_) ownerPlatform_->setWindowEntry(static_cast<int32_t>(id_), nullptr);
  // The map may still be held elsewhere, for instance in another window's handler list. Emptying
  // it first leaves such holders a binding without an object instead of a pointer to this window.
  U_map::setObjectPointer(eventHandlerBinding_, nullptr);
  U::releaseMap(&eventHandlerBinding_);
  gWindowDestroyed = true;
  // An attachment holds a reference on both windows, so nothing is attached
  // to a window that reaches zero unless its references were given back
  // once too often; the attached windows then forget it rather than keep a
  // pointer to it.
  while (attached_->length() > 0) {
    auto* window = static_cast<K_windowApi*>(attached_->pointerAtIndexZ(0));
    // Taken out of the list before the release, so that the loop advances and the list never holds
    // a window that is gone.
    attached_->removeAtIndex(0);
    // Cleared before the release: if that destroys the attached window, its own destructor then
    // does not reach back into this one.
    window->host_ = nullptr;
    window->release();
  }
  captured_ = nullptr;
  // The same care in the other direction: a host that still lists this window must lose both its
  // list entry and its capture pointer.
  if (host_) {
    int32_t index = indexOfWindow(host_->attached_, this);
    if (index >= 0) host_->attached_->removeAtIndex(static_cast<uint32_t>(index));
    if (host_->captured_ == this) host_->captured_ = nullptr;
    K_windowApi* host = host_;
    host_ = nullptr;
    // Comes after all use of the host, since this may be its last reference.
    host->release();
  }
  U::releaseArray(&attached_);
  U::releaseArray(&eventHandlers_);
  U::releaseArray(&title_);
  U::releaseMap(&properties_);
}

// ---- Base behaviour of the operations ---------------------------------------------------

void K_windowApi::setLanguage(U_symbol* language) {
  // Symbols are compared by pointer. Setting the same language again causes no repaint.
  if (language == language_) return;
  language_ = language;
  invalidateInnermost(this);
}

K_canvasApi* K_windowApi::newCanvas(const U_val&) { return nullptr; }
bool K_windowApi::containsScreenPoint(glm::dvec2) { return false; }
U_symbol* K_windowApi::language() { return language_; }
void K_windowApi::setCanvasesHost(K_windowApi*) { K_platformApi::pureCall(u"K_windowApi::setCanvasesHost"); }
double K_windowApi::pixelsPerInch() { K_platformApi::pureCall(u"K_windowApi::pixelsPerInch"); }
double K_windowApi::emToPoints() { K_platformApi::pureCall(u"K_windowApi::emToPoints"); }
int K_windowApi::setEmToPoints(double) { K_platformApi::pureCall(u"K_windowApi::setEmToPoints"); }
int32_t K_windowApi::ownedWindowCount() { return -1; }
int K_windowApi::closeOwnedWindows(U_symbol*, U_symbol*) { return 1; }
// Records the state only; the base neither hides nor destroys anything.
void K_windowApi::setClosed(bool closed) { closed_ = closed; }
bool K_windowApi::closed() { return closed_; }
int K_windowApi::setVisible(bool) { K_platformApi::pureCall(u"K_windowApi::setVisible"); }
bool K_windowApi::visible() { K_platformApi::pureCall(u"K_windowApi::visible"); }
bool K_windowApi::hasFocus() { K_platformApi::pureCall(u"K_windowApi::hasFocus"); }
int K_windowApi::setSizingState(U_symbol*) { K_platformApi::pureCall(u"K_windowApi::setSizingState"); }
int K_windowApi::cursorPosition(glm::dvec2*) { return 1; }
U_symbol* K_windowApi::sizingState() { K_platformApi::pureCall(u"K_windowApi::sizingState"); }

int K_windowApi::setTitle(const char16_t* title) {
  if (!title) return 1;
  title_->setWcs(title);
  return Ok;
}

// Builds a new string at each call, so a caller that changes it does not change title_.
U_array* K_windowApi::title() { return U_array::newStringFromWcs(title_->stringBuffer()); }

int K_windowApi::setFramePos(glm::dvec2) { K_platformApi::pureCall(u"K_windowApi::setFramePos"); }
glm::dvec2 K_windowApi::framePos() { K_platformApi::pureCall(u"K_windowApi::framePos"); }
int K_windowApi::setFrameRect(glm::dvec2) { K_platformApi::pureCall(u"K_windowApi::setFrameRect"); }
glm::dvec2 K_windowApi::frameRect() { K_platformApi::pureCall(u"K_windowApi::frameRect"); }
int K_windowApi::setMinMaxBoxes(bool) { return 1; }
int K_windowApi::setTopmost(bool) { return 1; }
void K_windowApi::invalidateWindow() {}
void K_windowApi::invalidateWindowRect(glm::ivec2, glm::ivec2) {}

int K_windowApi::setProperty(U_symbol* key, const U_val& value) {
  // A null key is refused here with 1, while property() answers it with an empty value. Values are
  // cloned both on the way in and on the way out.
  if (!key) return 1;
  properties_->setAtKey(key, value.clone(-1));
  return Ok;
}

U_val K_windowApi::property(U_symbol* key) {
  if (!key) return U_val();
  return properties_->valAtKey(key).clone(-1);
}

int K_windowApi::newMenu(int32_t*, U_symbol*) { return 1; }
int K_windowApi::releaseMenu(int32_t*) { return 1; }
int K_windowApi::setRootMenu(int32_t) { return 1; }
int K_windowApi::rootMenuSymbol(U_symbol**) { return 1; }
int K_windowApi::appendSubMenu(U_symbol*, const char16_t*, bool, U_symbol*) { return 1; }
int K_windowApi::appendMenuItem(U_symbol*, const char16_t*, bool, bool, U_symbol*, U_array*, const char16_t*,
                                const char16_t*) {
  return 1;
}
int K_windowApi::appendMenuItemSeparator(U_symbol*) { return 1; }
int K_windowApi::fillRect(glm::ivec2, glm::ivec2, uint32_t, void*) { return 1; }
int K_windowApi::rendererRegion(bool*, glm::ivec2*, glm::ivec2*) { return 1; }

// This number is separate from the symbol of setSizingState() and sizingState(), which is what the
// script functions read and set.
void K_windowApi::setSizing(int32_t sizing) {
  if (sizing == sizingMode_) return;
  sizingMode_ = sizing;
  invalidateInnermost(this);
}

int32_t K_windowApi::sizing() { return sizingMode_; }

// Knows only windows attached directly to this one. For any other it returns 1 and leaves *out as
// it was; on success out may be null.
int K_windowApi::isCaptured(K_windowApi* window, bool* out) {
  if (!window || indexOfWindow(attached_, window) < 0) return 1;
  if (out) *out = captured_ == window;
  return Ok;
}

glm::dvec2 K_windowApi::clientToScreen(glm::dvec2) { K_platformApi::pureCall(u"K_windowApi::clientToScreen"); }
glm::dvec2 K_windowApi::screenToClient(glm::dvec2) { K_platformApi::pureCall(u"K_windowApi::screenToClient"); }
int K_windowApi::setClientPos(glm::dvec2) { K_platformApi::pureCall(u"K_windowApi::setClientPos"); }
int K_windowApi::setClientRect(glm::dvec2) { K_platformApi::pureCall(u"K_windowApi::setClientRect"); }
glm::dvec2 K_windowApi::clientRect() { K_platformApi::pureCall(u"K_windowApi::clientRect"); }
int K_windowApi::platformKind(K_windowApi**, U_symbol**) { K_platformApi::pureCall(u"K_windowApi::platformKind"); }

int K_windowApi::addEventHandler(U_map* binding) {
  eventHandlers_->push(U_val(true, binding));
  return Ok;
}

int K_windowApi::addEventHandlerObject(K_eventHandlerApi* handler) {
  eventHandlers_->push(U_val(false, U_map::newObjectMapWithoutApi(S::eventHandlerApi, static_cast<void*>(handler))));
  return Ok;
}

// Each addition wraps the handler in a new map, so the entry is found by the pointer inside the
// map, not by the map itself. Only the first match goes: a handler added twice must be removed
// twice.
int K_windowApi::removeEventHandlerObject(K_eventHandlerApi* handler) {
  for (uint32_t i = 0; i < eventHandlers_->length(); ++i) {
    void* object = nullptr;
    // Entries that are not maps are passed over rather than read as bindings.
    U_map* binding = eventHandlers_->elementAsValue(i).isMap() ? eventHandlers_->mapAtIndexZ(i) : nullptr;
    if (binding && U_map::getObjectPointerOfType(binding, S::eventHandlerApi, &object) == Ok &&
        object == static_cast<void*>(handler)) {
      eventHandlers_->removeAtIndex(i);
      return Ok;
    }
  }
  return 1;
}

int K_windowApi::removeEventHandler(U_map* binding) {
  // Built the same way as the entry addEventHandler() pushes, so the shallow comparison can match
  // it. Here too only the first match is removed.
  U_val wanted(true, binding);
  for (uint32_t i = 0; i < eventHandlers_->length(); ++i) {
    if (U_val::equalShallow(eventHandlers_->elementAsValue(i), wanted)) {
      eventHandlers_->removeAtIndex(i);
      return Ok;
    }
  }
  return 1;
}

U_map* K_windowApi::eventHandlerBinding() { return eventHandlerBinding_; }
K_domApi* K_windowApi::dom() { K_platformApi::pureCall(u"K_windowApi::dom"); }

// May destroy the window. Code that goes on using it after a call that can release it takes its
// own reference first, as attachToHost() does.
void K_windowApi::release() {
  if (--referenceCount_ <= 0) delete this;
}

void K_windowApi::retain() { ++referenceCount_; }

int K_releaseWindow(K_windowApi** window) {
  if (!window || !*window) return 1;
  K_windowApi* w = *window;
  *window = nullptr;
  // The caller's pointer is already null, so code that runs during destruction does not find the
  // dying window through it.
  w->release();
  return Ok;
}

// ---- The object face ------------------------------------------------------------------------

int K_windowApi::copyObject(U_map*, void* object, void** newObject, U_objectApi** newApi) {
  if (!newObject || !newApi) return 1;
  // The copy shares this window and counts as one more reference, which releaseObject() gives
  // back.
  retain();
  *newObject = object;
  *newApi = static_cast<U_objectApi*>(this);
  return Ok;
}

int K_windowApi::releaseObject(U_map* map, void*) {
  // The window may be gone after this line; what follows uses only the map and a static function.
  release();
  if (map) U_map::setObjectPointer(map, nullptr);
  return Ok;
}

int K_windowApi::objectAttached(U_map*, void*) {
  retain();
  return Ok;
}

// Each interface is cast separately because the bases can lie at different addresses within the
// window. The caller gets a void* and casts it back to the interface it named, so a bare this
// would be wrong for some of them.
void* K_windowApi::queryInterface(U_symbol* name, U_map*, void*) {
  // clang-format off
  if (name == S::windowApi.get()) return static_cast<K_windowApi*>(this);
  if (name == S::invalidateApi.get()) return static_cast<K_invalidateApi*>(this);
  if (name == S::setFrameRectApi.get()) return static_cast<K_setFrameRectApi*>(this);
  if (name == S::setFramePosApi.get()) return static_cast<K_setFramePosApi*>(this);
  if (name == S::frameRectApi.get()) return static_cast<K_frameRectApi*>(this);
  if (name == S::framePosApi.get()) return static_cast<K_framePosApi*>(this);
  if (name == S::setClientRectApi.get()) return static_cast<K_setClientRectApi*>(this);
  if (name == S::setClientPosApi.get()) return static_cast<K_setClientPosApi*>(this);
  if (name == S::clientRectApi.get()) return static_cast<K_clientRectApi*>(this);
  if (name == S::gutsApi.get()) return static_cast<K_gutsApi*>(this);
  if (name == S::setLanguageApi.get()) return static_cast<K_setLanguageApi*>(this);
  if (name == S::languageApi.get()) return static_cast<K_languageApi*>(this);
  if (name == S::setLoggingApi.get()) return static_cast<K_setLoggingApi*>(this);
  if (name == S::loggingApi.get()) return static_cast<K_loggingApi*>(this);
  if (name == S::sizingApi.get()) return static_cast<K_sizingApi*>(this);
  if (name == S::setSizingApi.get()) return static_cast<K_setSizingApi*>(this);
  if (name == S::visibleApi.get()) return static_cast<K_visibleApi*>(this);
  if (name == S::closedApi.get()) return static_cast<K_closedApi*>(this);
  if (name == S::setClosedApi.get()) return static_cast<K_setClosedApi*>(this);
  // clang-format on
  // setVisibleApi is deliberately missing: scripts do not show or hide a
  // window through its object.
  return nullptr;
}

// ---- Capabilities ------------------------------------------------------------------------------

U_val K_windowApi::statusSymbol(int status) { return U_val(status == Ok ? S::ok.get() : S::error.get()); }

U_val K_windowApi::invalidateForScript() {
  // Goes through the chain, so the outermost host repaints and held updates are respected; a
  // direct invalidateWindow() would bypass both.
  invalidateInnermost(this);
  return U_val(S::ok.get());
}

U_val K_windowApi::setFrameRectForScript(double width, double height) {
  return statusSymbol(setFrameRect({width, height}));
}

U_val K_windowApi::setFramePosForScript(double x, double y) { return statusSymbol(setFramePos({x, y})); }
U_val K_windowApi::frameRectForScript() { return newPair(frameRect()); }
U_val K_windowApi::framePosForScript() { return newPair(framePos()); }

U_val K_windowApi::setClientRectForScript(double width, double height) {
  return statusSymbol(setClientRect({width, height}));
}

U_val K_windowApi::setClientPosForScript(double x, double y) { return statusSymbol(setClientPos({x, y})); }
U_val K_windowApi::clientRectForScript() { return newPair(clientRect()); }
U_val K_windowApi::setVisibleForScript(bool visible) { return statusSymbol(setVisible(visible)); }
U_val K_windowApi::gutsForScript() { return U_val(); }

U_val K_windowApi::setLanguageForScript(U_symbol* language) {
  // setLanguage() stores whatever it is given, so a null symbol from a script is stopped here.
  if (!language) return statusSymbol(1);
  setLanguage(language);
  return statusSymbol(Ok);
}

U_val K_windowApi::languageForScript() { return U_val(language()); }

U_val K_windowApi::setLoggingForScript(bool logging) {
  logging_ = logging;
  return U_val(S::ok.get());
}

U_val K_windowApi::loggingForScript() { return U_val(logging_); }
U_val K_windowApi::sizingForScript() { return U_val(sizingState()); }
U_val K_windowApi::setSizingForScript(U_symbol* state) { return statusSymbol(setSizingState(state)); }
U_val K_windowApi::visibleForScript() { return U_val(visible()); }
U_val K_windowApi::closedForScript() { return U_val(closed()); }

U_val K_windowApi::setClosedForScript(bool closed) {
  setClosed(closed);
  return U_val(S::ok.get());
}

// ---- Non-virtual state ----------------------------------------------------------------------------

U_symbol* K_windowApi::closeAsksProperty() {
  // Interned at the first call and kept, so later calls return the same symbol without a lookup.
  static U_symbol* const name = U::internSymbol(u"closeAsks");
  return name;
}

int K_windowApi::setCallbackHandler(K_callbackHandlerApi* handler) {
  // Only the pointer is kept. The destructor does not release the handler.
  callbackHandler_ = handler;
  return Ok;
}

int K_windowApi::setDebugName(const char16_t* name) {
  int32_t i = 0;
  // Stops one short of the capacity to leave room for the terminating null, so longer names are
  // cut. A null name stores an empty one.
  for (; name && name[i] && i < kDebugNameCapacity - 1; ++i) debugName_[i] = name[i];
  debugName_[i] = 0;
  return Ok;
}

int K_windowApi::debugName(char16_t* buffer, int32_t capacity, int32_t* outCapacity) const {
  // Written before the buffer is checked, so a call with a null buffer still learns the needed
  // size, although it returns 1.
  if (outCapacity) *outCapacity = kDebugNameCapacity;
  if (!buffer || capacity < 1) return 1;
  int32_t i = 0;
  // Cuts the name to fit and always terminates it: with a capacity of 4, "Main" comes back as
  // "Mai".
  for (; debugName_[i] && i < capacity - 1; ++i) buffer[i] = debugName_[i];
  buffer[i] = 0;
  return Ok;
}

bool K_windowApi::windowDestroyedFlag() { return gWindowDestroyed; }
bool K_windowApi::captureChangedFlag() { return gCaptureChanged; }

void K_windowApi::clearPumpFlags() {
  gWindowDestroyed = false;
  gCaptureChanged = false;
}

// ---- The chain of windows ----------------------------------------------------------------------

K_windowApi* K_windowApi::innermostChild(K_windowApi* window) {
  while (window && window->host_) window = window->host_;
  // The walk follows host_, so it ends at the outermost host: with C attached to B and B attached
  // to A, all three give A. Null gives null.
  return window;
}

// Repaints are asked of the top of the chain, whichever window changed. While its updates are held
// the request is only remembered in dirty_, and setUpdatesHeld() issues it later.
void K_windowApi::invalidateInnermost(K_windowApi* window) {
  K_windowApi* top = innermostChild(window);
  if (!top) return;
  if (top->updatesHeld_) top->dirty_ = true;
  else top->invalidateWindow();
}

// Walks the opposite way from innermostChild(), down through the captures: if A has captured B and
// B has captured C, A gives C's document. Without a capture the window's own document answers.
K_domApi* K_windowApi::innermostDom(K_windowApi* window) {
  if (!window) return nullptr;
  while (window->captured_) window = window->captured_;
  return window->dom();
}

// The hold is kept at the top of the chain, so it covers all windows attached below it. It is a
// flag, not a count: after two calls with true, one with false ends the hold.
int K_windowApi::setUpdatesHeld(K_windowApi* window, bool held) {
  K_windowApi* top = innermostChild(window);
  if (!top || top->updatesHeld_ == held) return Ok;
  top->updatesHeld_ = held;
  // However many invalidations came in during the hold, they lead to one repaint here, and to none
  // if nothing changed.
  if (!held && top->dirty_) {
    top->dirty_ = false;
    top->invalidateWindow();
  }
  return Ok;
}

bool K_windowApi::containsScreenPointInChain(K_windowApi* window, glm::dvec2 point) {
  K_windowApi* top = innermostChild(window);
  return top && top->containsScreenPoint(point);
}

// Undoes the window's side of an attachment. host_ must not be null, which callers check. It gives
// back the reference on the host, but the host's reference on the window is left to the caller,
// because releasing it here could destroy the window in the middle of the call.
void K_windowApi::leaveHost() {
  K_windowApi* oldHost = host_;
  gCaptureChanged = true;
  int32_t index = indexOfWindow(oldHost->attached_, this);
  // The entry may already be gone, as releaseAttachedWindows() removes it before calling.
  if (index >= 0) oldHost->attached_->removeAtIndex(static_cast<uint32_t>(index));
  if (oldHost->captured_ == this) {
    // Input still queued for the document is dropped as the capture ends, just as setCapture()
    // does.
    discardDocumentInput();
    oldHost->captured_ = nullptr;
  }
  // Must precede the release below, which may destroy the old host.
  invalidateInnermost(oldHost);
  host_ = nullptr;
  oldHost->release();
}

// Attaches, moves or, with a null host, detaches a window. Each attachment holds one reference on
// both sides: a first attachment adds one to each window, a move leaves the window's count
// unchanged, and a detachment takes one from each.
int K_windowApi::attachToHost(K_windowApi* window, K_windowApi* host, bool capture) {
  if (!window) return 1;
  if (host && indexOfWindow(host->attached_, window) >= 0) {
    // Already attached here, so only the capture can change. Going on would add a second list
    // entry and more references.
    setCapture(host, window, capture);
    return Ok;
  }
  // The window holds itself while it moves: the old attachment's reference
  // goes last.
  window->retain();
  window->setCanvasesHost(host);
  // Remembered now because leaveHost() clears host_, and the old attachment's reference is still
  // to be given back at the end.
  bool hadHost = window->host_ != nullptr;
  if (hadHost) window->leaveHost();
  if (host) {
    gCaptureChanged = true;
    // The link and the list entry come before setCapture(), which refuses a window that is not in
    // the host's list.
    window->host_ = host;
    host->attached_->pushPointer(window);
    host->retain();
    // Counts for the entry in the host's list, as the line above counts for the window's host_.
    window->retain();
    setCapture(host, window, capture);
    invalidateInnermost(host);
  }
  // The first release is the old host's reference, the second the temporary one from the start.
  // When detaching, these may destroy the window, so nothing touches it afterwards.
  if (hadHost) window->release();
  window->release();
  return Ok;
}

// A host has at most one captured window, and it must be attached to that host directly. Asking
// for the state that already holds changes nothing and returns Ok.
int K_windowApi::setCapture(K_windowApi* host, K_windowApi* window, bool capture) {
  if (!host || !window || indexOfWindow(host->attached_, window) < 0) return 1;
  if (capture && host->captured_ != window) {
    if (host->captured_) {
      host->captured_->setCanvasesHost(host);
      window->setCanvasesHost(host);
    }
    // Replaces any earlier capture; that window stays attached.
    host->captured_ = window;
    gCaptureChanged = true;
    invalidateInnermost(host);
  } else if (!capture && host->captured_ == window) {
    window->setCanvasesHost(host);
    gCaptureChanged = true;
    window->discardDocumentInput();
    // From here innermostDom(host) gives the host's own document again.
    host->captured_ = nullptr;
    invalidateInnermost(host);
  }
  return Ok;
}

int K_windowApi::releaseAttachedWindows(K_windowApi* host) {
  if (!host) return 1;
  // Each leaveHost() gives back a reference on the host. Without this extra one, the last could
  // destroy the host while the loop still reads its list.
  host->retain();
  while (host->attached_->length() > 0) {
    auto* window = static_cast<K_windowApi*>(host->attached_->pointerAtIndexZ(0));
    // Removed first so that the loop ends; the host's reference on the window is still held and
    // keeps it alive until the release below.
    host->attached_->removeAtIndex(0);
    window->setCanvasesHost(nullptr);
    if (window->host_) window->leaveHost();
    window->release();
  }
  // May destroy the host, if the attached windows held its last references.
  host->release();
  return Ok;
}
