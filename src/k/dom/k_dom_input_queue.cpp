// The document's input queue in its least form: records are kept in the
// order they came and handed back to the window one by one, as taken by no
// node.
#include "k/dom/k_dom_api.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

int K_domApi::queueEvent(const K_platformEvent& event) {
  pendingEvents_.push_back(event);
  return Ok;
}

int K_domApi::dispatchQueuedEvents(K_platformEvent* outRecord, bool* outPassToWindow, bool* outStop) {
  if (outPassToWindow) *outPassToWindow = false;
  if (outStop) *outStop = false;
  if (pendingEvents_.empty()) {
    if (outStop) *outStop = true;
    return Ok;
  }
  K_platformEvent record = pendingEvents_.front();
  pendingEvents_.pop_front();
  if (outRecord) *outRecord = record;
  if (outPassToWindow) *outPassToWindow = true;
  return Ok;
}

void K_domApi::clearPendingEvents() { pendingEvents_.clear(); }

void K_domApi::forgetPlatform() {
  platform_ = nullptr;
  if (evaluator_) evaluator_->setVariable(S::platform_, U_val(static_cast<void*>(nullptr)), false);
}
