// The document's life (construction, teardown), its owner, dialog, evaluators
// and script object, change counting and invalidation, and unit conversions.
#include "k/dom/k_dom_api.h"

#include <cmath>

#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_nob.h"

#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

namespace {
// Grows with each document constructed and is never lowered, so a destroyed document's serial is
// not handed to the next one.
uint32_t gNextSerial = 0;
}  // namespace

K_domApi::K_domApi(K_platformApi* platform) : platform_(platform) {
  baseStyle_ = K_nobStyle::defaults(K_styleUnits());
  clock_ = platform_ ? platform_->createTimer() : nullptr;
  evaluator_ = new U_evaluator();
  evaluator_->setVariable(S::platform_, U_val(static_cast<void*>(platform_)), false);
  installPlatformScriptFunctions(evaluator_, platform_);
  serial_ = gNextSerial++;
  // The order matters from here: the script object is built around the handler, and the expression
  // below around the script object.
  objectHandler_ = new K_objectHandler(this);
  domObject_ = U_map::newObjectMap(S::dom, objectHandler_, objectHandler_);
  // The event is present as the symbol event_, not as a value, so the array itself is tied to no
  // particular event.
  inputEventExpression_ = new U_array{U_val(S::handleInputEvent.get()), U_val(domObject_), U_val(S::event_.get())};
}

// In this order: timers, the tree, the flag, the evaluators and the script
// object (a script still holding it finds nothing behind it), the queue, and
// the values last.
K_domApi::~K_domApi() {
  // The platform pointer may be null by now, as forgetPlatform allows for a platform released
  // first; the timer ids are then just cleared.
  if (asyncCommandTimerId_ && platform_) platform_->killTimer(asyncCommandTimerId_);
  asyncCommandTimerId_ = 0;
  U::releaseArray(&asyncCommands_);
  // The current-document holder is cleared only when it names this document; another document that
  // is current stays so.
  if (K_domApi** holder = currentDomHolder(); holder && *holder == this) clearCurrentDom(holder);
  // Holders of the token share the pointer cell, not the document, so after this write they read
  // null.
  if (selfToken_) *selfToken_ = nullptr;
  if (mouseTimerId_ && platform_) platform_->killTimer(mouseTimerId_);
  mouseTimerId_ = 0;
  if (root_) releaseNode(&root_);
  markDocumentDestroyed();
  if (clock_) clock_->release();
  clock_ = nullptr;
  U::releaseMap(&styleRules_);
  U::releaseMap(&styleMacros_);
  U::releaseMap(&ruleFunctionTags_);
  if (evaluator_) evaluator_->release();
  evaluator_ = nullptr;
  if (eventEvaluator_) eventEvaluator_->release();
  eventEvaluator_ = nullptr;
  U::releaseArray(&inputEventExpression_);
  // Scripts may hold further references to the map, so releasing ours need not free it; the
  // pointer is cut first, while the map is certainly still there.
  U_map::setObjectPointer(domObject_, nullptr);
  U::releaseMap(&domObject_);
  delete objectHandler_;
  objectHandler_ = nullptr;
  pendingEvents_.clear();
  liveness_ = kDeadMark;
  parkedInputAction_ = U_val();
  baseStyle_.backgroundImageData = U_val();
  owner_ = U_val();
}

// With this answer a document that has no renderer gets 1 from invalidate() and invalidateNode(),
// unless a derived class overrides the pair.
int K_domApi::attachRenderer() { return 1; }
int K_domApi::detachRenderer() { return 1; }

int K_domApi::setOwner(const U_val& owner) {
  owner_ = owner;
  return Ok;
}

int K_domApi::setDialogObject(int32_t kind, K_callbackHandlerApi* dialogHandler) {
  dialogKind_ = kind;
  dialogHandler_ = dialogHandler;
  return Ok;
}

int K_domApi::setEventEvaluator(U_evaluator* evaluator) {
  // Retained before the old one is released: if the same evaluator is set again and this document
  // holds its last reference, the reverse order would free it.
  if (evaluator) evaluator->retain();
  if (eventEvaluator_) eventEvaluator_->release();
  eventEvaluator_ = evaluator;
  return Ok;
}

int K_domApi::setNodeCallbackHandler(U_map* node, int32_t id, K_callbackHandlerApi* handler) {
  K_nob* nob = K_nob::of(node);
  if (!nob || nob->callbackHandler_) return 1;
  nob->callbackHandler_ = handler;
  nob->callbackId_ = id;
  return Ok;
}

int K_domApi::playUiSound(U_symbol* sound, const U_val& argument) {
  if (!owner_.isMap()) return 1;
  auto* player = static_cast<K_uiSoundPlayerApi*>(U::apiFromObjectMap(owner_.u_.map, S::uiSoundPlayerApi));
  return player ? player->playUiSound(sound, argument) : 1;
}

// ---- Counting and repainting -------------------------------------------------------

U_symbol* K_domApi::focusSymbol() { return S::focus; }

// Raising all four makes every pass that compares a counter with the value it last saw run again.
void K_domApi::countAll() {
  ++structureChangeCount_;
  ++styleChangeCount_;
  ++layoutChangeCount_;
  ++nodeInvalidationCount_;
}

// Unlike invalidate(), this never attaches a renderer, so a change to a document without one is
// only counted.
void K_domApi::invalidateRenderer() {
  if (renderer_) invalidate();
}

int K_domApi::invalidateAll(bool notify) {
  countAll();
  if (notify) invalidateRenderer();
  return Ok;
}

int K_domApi::invalidate() {
  // Cleared before the renderer is looked for, so a pending content update request is dropped even
  // when the answer is 1.
  contentUpdateRequested_ = false;
  bool attached = false;
  if (!renderer_) {
    if (attachRenderer() != Ok) return 1;
    attached = true;
  }
  // Tested again because attachRenderer is virtual and its Ok alone does not prove that the slot
  // is filled.
  if (renderer_) renderer_->invalidate();
  // Only a renderer attached by this call is detached; one that was there before stays.
  if (attached) detachRenderer();
  return Ok;
}

int K_domApi::invalidateNode(U_map* node) {
  int result = 1;
  if (K_nob* nob = K_nob::of(node)) {
    // The mark and the count come before the repaint request, so they remain when no renderer can
    // be attached and the answer is 1.
    nob->paintDirty_ = 1;
    ++nodeInvalidationCount_;
    result = Ok;
  }
  if (invalidate() != Ok) return 1;
  return result;
}

// ---- The script object ----------------------------------------------------------------

int K_domApi::K_objectHandler::copyObject(U_map*, void*, void**, U_objectApi**) { return 1; }
// Nothing is freed with the map: the handler belongs to the document, whose destructor deletes it.
int K_domApi::K_objectHandler::releaseObject(U_map*, void*) { return Ok; }
int K_domApi::K_objectHandler::objectAttached(U_map*, void*) { return Ok; }

void* K_domApi::K_objectHandler::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  // The caller receives a bare void*, so the conversion has to happen here: the class has two
  // bases, and the address of this one may differ from that of the whole object.
  if (interfaceName == S::handleInputEventApi.get()) return static_cast<K_handleInputEventApi*>(this);
  return nullptr;
}

// ---- Units -----------------------------------------------------------------------------

int pointsToPixels(glm::dvec2* out, glm::dvec2 points, double dpi) {
  *out = points * (dpi * (1.0 / 72));
  return Ok;
}

int pixelsToPoints(glm::dvec2* out, glm::dvec2 pixels, double dpi) {
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  // *out is then left unwritten.
  if (!(dpi >= 1e-6)) return 1;
  *out = pixels * (72 / dpi);
  return Ok;
}

// Rounds in pixels and converts back to points: 10.3 points at 96 dpi are about 13.73 pixels,
// which become 14 and give 10.5 points. The dpi must not be zero, since scale is also the divisor.
double roundedToNearestPixel(double length, double dpi) {
  double scale = dpi * (1.0 / 72);
  // floor after adding a half sends halves upwards for negative lengths too: -1.5 pixels become
  // -1, where std::round would give -2.
  return std::floor(length * scale + 0.5) / scale;
}
