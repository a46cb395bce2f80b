// The table configuration a print borrows and gives back. The saved state is
// the session's own (not a blueprint made of it), so it comes back exactly,
// with or without a window document.
#include "app/session/vey_scoped_blueprint.h"

#include "app/session/vey_edit_session.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

Vey_scopedBlueprint::Vey_scopedBlueprint(Vey_editSession* session, U_map* blueprint)
    : session_(session), blueprint_(blueprint) {
  if (!session_) return;
  state_ = session_->printing().saveTableViewState();
  if (!blueprint) return;
  Vey_editSession& s = *session_;
  phrase_ = U_val::newText(s.tableEditor().tablePhraseText());
  const Vey_sessionColumns& columns = s.columns();
  widths_ = columns.widthOverrides().clone(2);
  order_ = columns.orderOverrides().clone(2);
  shown_ = columns.shownOverrides().clone(2);
  s.columns().consolidationCopy(&consolidation_);
  name_ = columns.appliedBlueprintName();
  group_ = columns.appliedBlueprintGroup();

  K_table* table = s.table();
  table->setDisplayFlag(true);
  U_val consolidation = Vey_sessionColumns::validConsolidation(blueprint->valAtKey(S::consolidation.get()));
  U_array* parts = consolidation.isArray() ? consolidation.getArrayZ() : nullptr;
  if (parts && parts->length() > 2 && parts->valAtIndex(2).isArray())
    table->setConsolidationColumns(parts->valAtIndex(2).getArrayZ());
  s.applyBlueprint(blueprint, true);
  // For the print the consolidation goes in as the blueprint has it: a
  // printed table may consolidate by its keys.
  s.columns().setConsolidation(consolidation, true);
}

Vey_scopedBlueprint::~Vey_scopedBlueprint() {
  if (!session_) return;
  if (!blueprint_.isMap()) {
    session_->printing().restoreTableViewState(state_);
    return;
  }
  Vey_editSession& s = *session_;
  K_table* table = s.table();
  table->setDisplayFlag(false);
  table->setConsolidationColumns(nullptr);
  s.tableEditor().setTablePhrase(phrase_.getWcsPermissive(), true);
  Vey_sessionColumns& columns = s.columns();
  columns.setOverrides(widths_.isArray() ? widths_ : U_val::newArray(), order_.isArray() ? order_ : U_val::newArray(),
                       shown_.isArray() ? shown_ : U_val::newArray());
  columns.markNeedsFit();
  s.columns().setConsolidation(consolidation_, true);
  // A table that showed a custom layout shows it again, without the
  // print's caption.
  if (name_) {
    s.columns().setBlueprintCaption(name_, group_);
  } else {
    s.columns().clearBlueprintCaption();
  }
  s.updateBlueprintSelector();
  // The columns fitted as the window had them and the rows it showed.
  s.printing().restoreTableViewState(state_);
  table->invalidate(1, true, false);
}
