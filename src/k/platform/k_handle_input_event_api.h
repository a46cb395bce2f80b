// K_handleInputEventApi: the capability of a native object to take an input
// event map that a script expression hands it ([handleInputEvent object
// event]). A document's script object answers it.
#pragma once

#include "u/value/u_val.h"

class K_handleInputEventApi {
 public:
  // The answer for the script: a boolean for documents (true: handled).
  virtual U_val handleInputEvent(const U_val& event) = 0;
  virtual ~K_handleInputEventApi() = default;
};
