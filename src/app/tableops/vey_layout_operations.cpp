// layoutOperation: the layout table's operations on the visible positions:
// bringing the layout up on the selected position, choosing the position its
// collection selector shows, keeping the positions selection in step with
// the layout, and choosing the best single position.
#include "app/session/rows/vey_table_editor.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app/tableops/vey_table_operations.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The cast gives null both when the table has no session and when its session is no
// Vey_sessionFace, so callers test the result before using it.
Vey_sessionFace* sessionOf(Vey_show* show, int kind) {
  return dynamic_cast<Vey_sessionFace*>(show->tables().session(kind));
}

// The positions table selects the position alone unless it is so already.
void selectOnlyPosition(Vey_show* show, U_symbol* position) {
  Vey_sessionFace* positions = sessionOf(show, Vey_tables::KindPositions);
  // The all-positions symbol is a filter value and names no single position, so choosing it leaves
  // the selection as it was.
  if (!positions || !position || position == S::vey_allPositions.get()) return;
  if (positions->singleSelectedPosition() != position) positions->tableEditor().selectPositionByName(position);
}

}  // namespace

U_val Vey_tableOperations::layoutOperationForScript(U_array* rest) {
  Vey_show* show = host_->activeShow();
  // A null or empty argument list leaves the operation undefined and fails the symbol test below,
  // so the branches after it can read rest without testing it again.
  U_val operation = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  if (!show || !operation.isSymbol()) return U_val(S::error.get());
  U_symbol* op = operation.getSymbolZ();
  Vey_sessionFace* layout = sessionOf(show, Vey_tables::KindLayout);
  if (op == S::kw_makeLayoutVisible.get()) {
    if (!host_->isWindowTypeDetached(S::layout.get())) host_->setAppWindowType(S::layout.get());
    host_->focusLayoutOnSelectedPosition();
    return U_val();
  }
  if (op == S::selectCollection.get()) {
    U_LOG(u"targs: ~p", U_val(true, rest));
    // Index 0 is the operation, so the search starts at 1. Testing i + 1 against the length
    // ensures that the keyword has a value after it: in a list of three the keyword can only stand
    // at index 1.
    for (uint32_t i = 1; i + 1 < rest->length(); ++i) {
      if (!rest->valAtIndex(i).isSymbol() || rest->symbolAtIndexZ(i) != S::kw_collection.get()) continue;
      U_val chosen = rest->valAtIndex(i + 1);
      if (!chosen.isSymbol()) break;
      U_LOG(u"select collection: ~p", chosen);
      // The filter and the selection are set first, so the selector is updated when both already
      // hold the choice.
      if (layout) layout->setLayoutPositionFilter(chosen.getSymbolZ());
      selectOnlyPosition(show, chosen.getSymbolZ());
      if (layout) layout->updateCollectionSelector();
      break;
    }
    return U_val();
  }
  if (op == S::kw_updatePositionSelectionForVisibleLayout.get()) {
    U_LOG(u"update position selection");
    // The effective type reads emptyPage while the app window's type is detached, so a detached
    // layout needs its own test.
    const bool visible =
        host_->isWindowTypeDetached(S::layout.get()) || host_->effectiveAppWindowType() == S::layout.get();
    Vey_layoutViewState* view = layout ? layout->layoutViewState() : nullptr;
    U_symbol* filter = view ? view->positionFilter() : nullptr;
    // With all positions shown, the layout follows the selection; with one position as filter, the
    // selection follows the layout. A hidden layout or a null filter changes nothing.
    if (visible && filter == S::vey_allPositions.get()) host_->focusLayoutOnSelectedPosition();
    else if (visible && filter) selectOnlyPosition(show, filter);
    return U_val();
  }
  if (op == S::kw_selectBestSinglePosition.get()) {
    U_LOG(u"SelectBestSinglePosition");
    if (Vey_sessionFace* positions = sessionOf(show, Vey_tables::KindPositions)) positions->selectBestSinglePosition();
    return U_val();
  }
  return U_val(S::error.get());
}
