// The table detached from its window while a print builds pages; it goes
// back when the scope ends, on every path, so that no failure of a print
// leaves the table detached or without its decorations. (The blueprint a
// print borrows is Vey_scopedBlueprint's, vey_scoped_blueprint.h.)
#pragma once

#include "app/session/vey_edit_session.h"
#include "app/session/vey_scoped_blueprint.h"
#include "u/value/u_val.h"

class K_domApi;
class K_table;

// The table away from the session's window while pages are built: no
// document, no invalidated document, no row-assembly handler, and its three
// print flags on. At the end the flags and the attachment come back.
class Vey_detachedTableScope {
 public:
  Vey_detachedTableScope(K_table* table, K_domApi* document, K_callbackHandlerApi* handler);
  ~Vey_detachedTableScope();
  Vey_detachedTableScope(const Vey_detachedTableScope&) = delete;
  Vey_detachedTableScope& operator=(const Vey_detachedTableScope&) = delete;

 private:
  K_table* table_;
  K_domApi* document_;
  K_callbackHandlerApi* handler_;
  U_val flags_[3];
};
