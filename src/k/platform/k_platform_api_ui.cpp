// The platform base's user-interface services: the window table, the
// throttle, dragging between windows, clipboard shortcuts, repeating timers
// and the native handler behind the platform's script object (its event
// operation reaches documents through the services' domEventOperation, which
// the document library fills).
#include "k/platform/k_platform_api.h"
#include "u/value/u_symbols.h"

// ---- Windows and input -----------------------------------------------------------------

K_windowApi* K_platformApi::windowById(int32_t id) {
  const U_mapSlot* slot = windowTable_.findSlot(U_mapKey(id));
  if (!slot || !slot->value.isPointer()) return nullptr;
  return static_cast<K_windowApi*>(slot->value.getPointerZ());
}

void K_platformApi::setWindowEntry(int32_t id, K_windowApi* window) {
  windowTable_.setAtKey(id, U_val(static_cast<void*>(window)));
}

bool K_platformApi::throttleElapsed() {
  double now = 0;
  if (nowSeconds(&now) != Ok) return true;
  double since = now - lastThrottleTime_;
  if (since >= 0 && since <= 0.05) return false;
  lastThrottleTime_ = now;
  return true;
}

// ---- Dragging between windows ----------------------------------------------------------

int K_platformApi::setDragPayload(U_symbol* type, const U_val& data) {
  dragPayloadType_ = type;
  dragPayloadData_ = data;
  dragDropWindow_ = nullptr;
  return Ok;
}

int K_platformApi::dragPayload(U_symbol** outType, U_val* outData) {
  if (!dragPayloadType_) return 1;
  if (outType) *outType = dragPayloadType_;
  if (outData) *outData = dragPayloadData_;
  return Ok;
}

int K_platformApi::clearDragPayload() {
  dragPayloadType_ = nullptr;
  dragPayloadData_ = U_val();
  dragDropWindow_ = nullptr;
  return Ok;
}

int K_platformApi::endDragAtRelease(const K_windowApi* window) {
  // The target may handle its release after the source has handled its
  // own (a document puts input off until its layout is current).
  if (dragDropWindow_ && window != dragDropWindow_) return Ok;
  return clearDragPayload();
}

// ---- Clipboard shortcuts ---------------------------------------------------------------

int K_platformApi::emptyClipboard() {
  writeClipboardWchars(u"", 0);
  return Ok;
}

int K_platformApi::setClipboardText(const char16_t* text) {
  if (!text) text = u"";
  uint32_t length = 0;
  while (text[length]) ++length;
  writeClipboardWchars(text, length);
  return Ok;
}

U_val K_platformApi::setClipboardChars(const char16_t* text, uint32_t length) {
  if (!text) return U_val(S::error.get());
  writeClipboardWchars(text, length);
  return U_val(S::ok.get());
}

// ---- Repeating timers ------------------------------------------------------------------

std::shared_ptr<K_platformApi::MyTimerEventHandler> K_platformApi::newRepeatingTimer(
    double intervalSeconds, std::function<void(const K_platformEvent&)> function) {
  return std::make_shared<MyTimerEventHandler>(this, intervalSeconds, std::move(function));
}

K_platformApi::MyTimerEventHandler::MyTimerEventHandler(K_platformApi* platform, double intervalSeconds,
                                                        std::function<void(const K_platformEvent&)> function)
    : platform_(platform), function_(std::move(function)) {
  if (platform_->setTimer(&timerId_, this, intervalSeconds) != Ok) timerId_ = 0;
}

int K_platformApi::MyTimerEventHandler::handleEvent(const K_platformEvent& event, bool*) {
  if (function_) function_(event);
  return Ok;
}

K_platformApi::MyTimerEventHandler::~MyTimerEventHandler() {
  if (timerId_ != 0) platform_->killTimer(timerId_);
}

// ---- The script object's handler --------------------------------------------------------

int K_platformApi::MyObjectHandler::copyObject(U_map*, void*, void**, U_objectApi**) { return 1; }

int K_platformApi::MyObjectHandler::releaseObject(U_map*, void*) { return Ok; }

int K_platformApi::MyObjectHandler::objectAttached(U_map*, void*) { return Ok; }

U_val K_platformApi::MyObjectHandler::handleDomEventOptionalArgs(U_array* args) {
  const std::function<U_val(K_platformApi*, U_array*)>& operation = platform_->services().domEventOperation;
  return operation ? operation(platform_, args) : U_val(true);
}

void* K_platformApi::MyObjectHandler::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  if (interfaceName != S::handleDomEventOptionalArgsApi.get()) return nullptr;
  return static_cast<K_handleDomEventOptionalArgsApi*>(this);
}
