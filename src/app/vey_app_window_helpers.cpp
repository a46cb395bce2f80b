// Small helpers of the windows and the tables: whether a window type is on
// screen, the layout view's position focus, the script table's grouping
// toggles, the popups that closed themselves, temporary state leases and camera preset renaming.
#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/vey_app.h"
#include "k/platform/k_timer_api.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

int Vey_app::isWindowTypeVisible(U_symbol* type, bool* outVisible) {
  Vey_windowJoist* joist = windowJoistOfType(type);
  if (!joist) return 1;
  if (outVisible) *outVisible = joist->detached() || appWindowType_ == type;
  return Ok;
}

int Vey_app::focusLayoutOnSelectedPosition() {
  if (!activeShow_) return 1;
  Vey_editSessionApi* layout = activeShow_->editSessionOfTable(S::layout.get());
  Vey_editSessionApi* positions = activeShow_->editSessionOfTable(S::positions.get());
  if (!layout) return 1;
  U_symbol* selected = positions ? positions->singleSelectedPosition() : nullptr;
  layout->setLayoutPositionFilter(selected ? selected : U::internSymbol(u"vey_allPositions"));
  layout->updateCollectionSelector();
  return Ok;
}

int Vey_app::clearDesignViewClickFlag() {
  Vey_designWindow* design = activeShow_ ? activeShow_->designWindow() : nullptr;
  if (!design) return 1;
  design->clearDesignViewMouseHeld();
  return Ok;
}

// ---- Popups ---------------------------------------------------------------------------------------

U_val Vey_app::openPopupTypeAmong(U_array* types) {
  U_symbol* open = nullptr;
  if (!types || openContextMenuType(&open) != Ok) return U_val();
  for (uint32_t i = 0; i < types->length(); ++i) {
    U_val type = types->valAtIndex(i);
    if (type.isUndefined() || (type.isSymbol() && type.getSymbolZ() == open)) return type;
  }
  return U_val();
}

void Vey_app::dropClosedPopups() {
  // Nothing is forgotten while no popup is open.
  U_symbol* open = nullptr;
  if (openContextMenuType(&open) != Ok) return;
  closeContextMenuOrChooser();
  refreshAllViews();
  for (U_symbolConstant* type : {&S::layout, &S::script, &S::parts})
    if (Vey_editSessionApi* session = editSessionOfKind(type->get())) session->updateCollectionSelector();
}

// ---- Grouping -------------------------------------------------------------------------------------

U_symbol* Vey_app::nextChainsGrouping(U_symbol* mode) {
  if (mode == S::groups_and_chains.get()) return S::groups.get();
  if (mode == S::groups.get()) return S::groups_and_chains.get();
  if (mode == S::chains.get()) return nullptr;
  return S::chains.get();
}

U_symbol* Vey_app::nextGroupsGrouping(U_symbol* mode) {
  if (mode == S::groups_and_chains.get()) return S::chains.get();
  if (mode == S::chains.get()) return S::groups_and_chains.get();
  if (mode == S::groups.get()) return nullptr;
  return S::groups.get();
}

int Vey_app::toggleChainsGrouping() {
  Vey_editSessionApi* script = activeShow_ ? activeShow_->editSessionOfTable(S::script.get()) : nullptr;
  if (!script) return 1;
  script->setGroupingMode(nextChainsGrouping(script->groupingMode()));
  return Ok;
}

int Vey_app::toggleGroupsGrouping() {
  Vey_editSessionApi* script = activeShow_ ? activeShow_->editSessionOfTable(S::script.get()) : nullptr;
  if (!script) return 1;
  script->setGroupingMode(nextGroupsGrouping(script->groupingMode()));
  return Ok;
}

// ---- Leases and presets ------------------------------------------------------------------------------

int Vey_app::addTemporaryStateLease(U_symbol* key, const U_val& value, double seconds) {
  if (!key) return 1;
  if (!temporaryStateLeases_.isMap()) temporaryStateLeases_ = U_val::newMap();
  const double expiry = (clock_ ? clock_->elapsedSeconds() : 0) + seconds;
  temporaryStateLeases_.setAtKey(U_val(key), U_val::newArray({value, U_val(expiry)}));
  return Ok;
}

int Vey_app::renameCameraPreset(int32_t sid, const char16_t* text) {
  Vey_designWindow* design = activeShow_ ? activeShow_->designWindow() : nullptr;
  if (!design) return 1;
  return design->renameCameraPreset(sid, text);
}
