// Vey_scopedBlueprint: a print's blueprint on its table for as long as the
// print runs. Construction keeps the table's configuration (phrase, width
// factors, order values, visibility overrides, consolidation, the applied
// blueprint's caption, the fitted columns and the rows in view) and applies
// the blueprint; destruction puts all of it back, however the print ends. A
// null blueprint applies nothing; the view a print scrolled through still
// comes back.
#pragma once

#include "app/session/vey_edit_session.h"
#include "u/value/u_val.h"

class Vey_scopedBlueprint {
 public:
  Vey_scopedBlueprint(Vey_editSession* session, U_map* blueprint);
  ~Vey_scopedBlueprint();
  Vey_scopedBlueprint(const Vey_scopedBlueprint&) = delete;
  Vey_scopedBlueprint& operator=(const Vey_scopedBlueprint&) = delete;

 private:
  Vey_editSession* session_;
  Vey_editSession::TableViewState state_;
  U_val blueprint_;
  U_val phrase_, widths_, order_, shown_, consolidation_;
  U_symbol *name_ = nullptr, *group_ = nullptr;
};
