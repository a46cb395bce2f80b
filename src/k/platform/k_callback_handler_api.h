// K_callbackHandlerApi: the one-operation interface through which a window, a
// canvas, a dialog or an edit session hands a callback to the code that owns
// it. The subject says what the callback is about (eventFilter, window,
// updateCanvas, editSession, timeline, ...); the id is the number the owner
// gave when it registered the handler (an edit session's is its table kind).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_callbackHandlerApi {
 public:
  // Writes the answer into *out (a truthy answer to eventFilter consumes the
  // event). Status: Ok, or 1 when the handler does not take the subject.
  virtual int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) = 0;
  virtual ~K_callbackHandlerApi() = default;
};
