// K_handleDomEventOptionalArgsApi: the capability of a native object to take
// a document event handed over by a script expression, with the expression's
// further arguments.
#pragma once

#include "u/value/u_val.h"

class K_handleDomEventOptionalArgsApi {
 public:
  // args: [event map, further arguments...]. Answers a value for the script.
  virtual U_val handleDomEventOptionalArgs(U_array* args) = 0;
  virtual ~K_handleDomEventOptionalArgsApi() = default;
};
