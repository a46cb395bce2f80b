// K_callbackHandlerApi: how an owner hears of changes in the objects it made.
// An edit session reports its table's data and selection changes to its show
// through it; the timeline reports a new current time.
#pragma once

#include "u/value/u_val.h"

class K_callbackHandlerApi {
 public:
  // type: what reports (a table kind for subject editSession); subject: the
  // reporter's family (editSession, timeline); argument: what happened (the
  // symbol change for a data or selection change). *out is a value for the
  // reporter; handlers that have nothing to say leave it undefined.
  virtual void handleCallback(U_val* out, int type, U_symbol* subject, const U_val& argument) = 0;
  virtual ~K_callbackHandlerApi() = default;
};
