// K_handleDomEventOptionalArgsApi and K_handleDomEventApi: the capabilities
// of a native object to take a document event handed over by a script
// expression, with or without the expression's further arguments.
#pragma once

#include "u/value/u_val.h"

class K_handleDomEventOptionalArgsApi {
 public:
  // args: [event map, further arguments...]. Answers a value for the script.
  virtual U_val handleDomEventOptionalArgs(U_array* args) = 0;
  virtual ~K_handleDomEventOptionalArgsApi() = default;
};

// K_handleDomEventApi: the capability of a native object to take a document
// event that a handler expression hands it ([handleDomEvent object event_]).
class K_handleDomEventApi {
 public:
  // The answer for the script (truthy: handled).
  virtual U_val handleDomEvent(U_map* event) = 0;
  virtual ~K_handleDomEventApi() = default;
};
