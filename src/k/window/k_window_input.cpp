// How a window routes platform events: into the input queue of the document
// that takes its input (its own, or the one its capture leads to), through
// the document pump, and to the window's handlers for what no node takes.
// The document is reached only through K_documentInputApi.
#include "k/platform/k_platform_api.h"
#include "k/window/k_document_input_api.h"
#include "k/window/k_window_api.h"
#include "u/value/u_symbols.h"

int K_windowApi::handleEvent(const K_platformEvent& event, bool* handled) {
  if (ownerPlatform_) {
    if (event.type == K_platformEvent::TypeButtonDown) ownerPlatform_->countButtonDown();
    if (event.type == K_platformEvent::TypeSpecialKey) ownerPlatform_->countSpecialKey();
  }
  if (updatesHeld_) {
    // While updates are held only clicks (delivered as type 16) reach the
    // handlers; everything else is dropped as handled.
    if (event.type == K_platformEvent::TypeButtonDownWhileHeld) return dispatchToHandlers(event, handled);
    if (handled) *handled = true;
    return Ok;
  }
  K_documentInputApi* target = captured_ ? innermostDocumentInput(captured_) : documentInput();
  if (!target) return dispatchToHandlers(event, handled);
  target->queueEvent(event);
  if (handled) *handled = true;
  pumpDocumentInput();
  return Ok;
}

int K_windowApi::dispatchToHandlers(const K_platformEvent& event, bool* handled) {
  bool taken = false;
  retain();
  // The handlers may change the list while they run: they see the bindings
  // as they were when the event came; a binding whose window has gone holds
  // no object any more and is passed over.
  U_val bindings(false, new U_array(*eventHandlers_));
  U_array* list = bindings.getArrayZ();
  for (uint32_t i = 0; i < list->length() && !taken; ++i) {
    U_val binding = list->elementAsValue(i);
    void* object = nullptr;
    if (!binding.isMap() || U_map::getObjectPointerOfType(binding.getMapZ(), S::eventHandlerApi, &object) != Ok ||
        !object)
      continue;
    bool handlerTook = false;
    if (static_cast<K_eventHandlerApi*>(object)->handleEvent(event, &handlerTook) == Ok && handlerTook) taken = true;
  }
  if (handled) *handled = taken;
  release();
  return Ok;
}

void K_windowApi::pumpDocumentInput() {
  retain();
  clearPumpFlags();
  K_documentInputApi::clearDocumentDestroyed();
  K_documentInputApi* target = captured_ ? innermostDocumentInput(captured_) : documentInput();
  while (target) {
    K_platformEvent record;
    bool passToWindow = false, stop = false;
    if (target->dispatchQueuedEvents(&record, &passToWindow, &stop) != Ok || stop) break;
    if (passToWindow) {
      bool handled = false;
      dispatchToHandlers(record, &handled);
    }
    // A handler that closed a window or moved the capture leaves the rest
    // queued; so does one that destroyed the document itself.
    if (windowDestroyedFlag() || captureChangedFlag() || K_documentInputApi::documentDestroyed()) break;
  }
  release();
}

void K_windowApi::discardDocumentInput() {
  if (K_documentInputApi* document = documentInput()) document->clearPendingEvents();
}

K_documentInputApi* K_windowApi::documentInput() { K_platformApi::pureCall(u"K_windowApi::documentInput"); }

K_documentInputApi* K_windowApi::innermostDocumentInput(K_windowApi* window) {
  if (!window) return nullptr;
  while (window->captured_) window = window->captured_;
  return window->documentInput();
}
