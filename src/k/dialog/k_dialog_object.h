// K_dialogObject: the state of an open dialog as its document sees it. A
// document keeps only a pointer to it (with the dialog's kind number) and
// uses only its callback handler, which filters the document's input events
// before they are dispatched: a truthy answer to eventFilter consumes one.
#pragma once

#include "k/platform/k_callback_handler_api.h"

class K_dialogObject {
 public:
  explicit K_dialogObject(K_callbackHandlerApi* callbackHandler = nullptr) : callbackHandler_(callbackHandler) {}
  virtual ~K_dialogObject() = default;

  // Not owned; null when the dialog filters nothing.
  K_callbackHandlerApi* callbackHandler() const { return callbackHandler_; }
  void setCallbackHandler(K_callbackHandlerApi* handler) { callbackHandler_ = handler; }

 private:
  K_callbackHandlerApi* callbackHandler_;
};
