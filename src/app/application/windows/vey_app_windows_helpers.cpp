// The small helpers of the windows: whether a window type is on screen, the
// effect previewers' tick, the layout view's position focus, the design
// view's click flag, the script table's grouping toggles, temporary state
// leases and camera preset renaming.
#include "app/application/windows/vey_app_windows.h"

#include <memory>

#include "app/session/vey_session_face.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "render/renderer/k_renderer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Without a clock the time reads 0 both when a lease is stamped and when it is tested, so a lease
// of zero or more seconds then does not expire.
double elapsedSeconds(K_timerApi* clock) { return clock ? clock->elapsedSeconds() : 0; }

}  // namespace

// On the return of 1 outVisible is left untouched, so a caller has to initialise its flag first,
// as updateVdlPreviewers does.
int Vey_appWindows::isWindowTypeVisible(U_symbol* type, bool* outVisible) {
  Vey_windowJoist* joist = windowJoistOfType(type);
  if (!joist) return 1;
  if (outVisible) *outVisible = joist->detached() || appWindowType_ == type;
  return Ok;
}

void Vey_appWindows::updateVdlPreviewers(bool* outMore) {
  if (outMore) *outMore = false;
  // outMore is cleared once before the two sessions run and is only ever raised here, so the
  // script session wanting no more ticks cannot erase the wish of the parts session.
  auto tickSession = [&](U_symbol* type, Vey_editSessionApi* session) {
    bool visible = false;
    // The cast yields null both for a null session and for one without this face, so a single test
    // skips either.
    auto* edit = dynamic_cast<Vey_sessionFace*>(session);
    if (!edit || isWindowTypeVisible(type, &visible) != Ok || !visible) return;
    bool more = false;
    edit->updateVdlPreviewer(&more);
    if (more && outMore) *outMore = true;
  };
  tickSession(S::parts.get(), host_.editSessionOfKind(S::parts.get()));
  if (Vey_show* show = host_.activeShow())
    tickSession(S::script.get(), show->tables().editSessionOfTable(S::script.get()));
}

bool Vey_appWindows::rendererReady() {
  K_platformApi* platform = host_.platform();
  // The shared_ptr keeps the renderer alive while it is asked; no platform and no renderer both
  // count as not ready.
  std::shared_ptr<Renderer> renderer = platform ? platform->getRenderer() : nullptr;
  return renderer && renderer->resetTaskComplete();
}

// Also returns 1 when the show has no layout session. A missing positions session is no failure:
// it counts as no selection.
int Vey_appWindows::focusLayoutOnSelectedPosition() {
  Vey_show* show = host_.activeShow();
  if (!show) return 1;
  Vey_editSessionApi* layout = show->tables().editSessionOfTable(S::layout.get());
  Vey_editSessionApi* positions = show->tables().editSessionOfTable(S::positions.get());
  if (!layout) return 1;
  U_symbol* selected = positions ? positions->singleSelectedPosition() : nullptr;
  // A null selection becomes the vey_allPositions symbol, so a filter left by an earlier single
  // selection is replaced rather than kept. The filter is set before the selector is updated.
  layout->setLayoutPositionFilter(selected ? selected : U::internSymbol(u"vey_allPositions"));
  layout->updateCollectionSelector();
  return Ok;
}

int Vey_appWindows::clearDesignViewClickFlag() {
  Vey_show* show = host_.activeShow();
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  if (!design) return 1;
  design->clearDesignViewMouseHeld();
  return Ok;
}

// ---- Grouping -------------------------------------------------------------------------------------

U_symbol* Vey_appWindows::nextChainsGrouping(U_symbol* mode) {
  // Chains are switched on or off while groups stay as they are: groups becomes groups_and_chains
  // and back, chains becomes null and back. Toggling twice from any of the four modes returns to
  // it; an unknown mode is treated like null and gives chains.
  if (mode == S::groups_and_chains.get()) return S::groups.get();
  if (mode == S::groups.get()) return S::groups_and_chains.get();
  if (mode == S::chains.get()) return nullptr;
  return S::chains.get();
}

U_symbol* Vey_appWindows::nextGroupsGrouping(U_symbol* mode) {
  // The mirror of nextChainsGrouping: groups switch and chains stay. From null, a chains toggle
  // gives chains and a groups toggle then gives groups_and_chains.
  if (mode == S::groups_and_chains.get()) return S::chains.get();
  if (mode == S::chains.get()) return S::groups_and_chains.get();
  if (mode == S::groups.get()) return nullptr;
  return S::groups.get();
}

int Vey_appWindows::toggleChainsGrouping() {
  Vey_show* show = host_.activeShow();
  Vey_editSessionApi* script = show ? show->tables().editSessionOfTable(S::script.get()) : nullptr;
  if (!script) return 1;
  script->setGroupingMode(nextChainsGrouping(script->groupingMode()));
  return Ok;
}

int Vey_appWindows::toggleGroupsGrouping() {
  Vey_show* show = host_.activeShow();
  Vey_editSessionApi* script = show ? show->tables().editSessionOfTable(S::script.get()) : nullptr;
  if (!script) return 1;
  script->setGroupingMode(nextGroupsGrouping(script->groupingMode()));
  return Ok;
}

// ---- Leases and presets ------------------------------------------------------------------------------

int Vey_appWindows::addTemporaryStateLease(U_symbol* key, const U_val& value, double seconds) {
  if (!key) return 1;
  if (!temporaryStateLeases_.isMap()) temporaryStateLeases_ = U_val::newMap();
  // With the clock at 100 and 5 seconds the expiry is 105. The reader tests with a strict
  // greater-than, so the value is still returned at exactly 105 and dropped after it.
  const double expiry = elapsedSeconds(host_.clock()) + seconds;
  // A second lease under the same key replaces the value and the expiry; the remaining time is not
  // added.
  temporaryStateLeases_.setAtKey(U_val(key), U_val::newArray({value, U_val(expiry)}));
  return Ok;
}

// Expiry is tested here, on reading; temporaryStateLeases() hands out the map without that test
// and may still show expired entries. An undefined result can mean no lease, an expired one, or a
// stored undefined value.
U_val Vey_appWindows::temporaryStateLease(U_symbol* key) {
  U_map* leases = key && temporaryStateLeases_.isMap() ? temporaryStateLeases_.getMapZ() : nullptr;
  U_array* lease = leases ? leases->arrayAtKey(key) : nullptr;
  if (!lease) return U_val();
  double expiry = 0;
  // An entry without a readable expiry gets 0, so it counts as expired once the clock has passed
  // 0.
  if (lease->length() < 2 || lease->valAtIndex(1).doublePermissive(&expiry) != Ok) expiry = 0;
  if (elapsedSeconds(host_.clock()) > expiry) {
    // The lease pointer refers to the entry being removed, so nothing may read it after this call.
    endTemporaryStateLease(key);
    return U_val();
  }
  return lease->length() > 0 ? lease->valAtIndex(0) : U_val();
}

void Vey_appWindows::endTemporaryStateLease(U_symbol* key) {
  // Storing undefined under the key is the removal. No map is created when none exists yet.
  if (key && temporaryStateLeases_.isMap()) temporaryStateLeases_.setAtKey(U_val(key), U_val());
}

int Vey_appWindows::renameCameraPreset(int32_t sid, const char16_t* text) {
  Vey_show* show = host_.activeShow();
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  if (!design) return 1;
  // The design window's own result is passed on, so 1 can mean an unknown sid as well as no show
  // or no design window.
  return design->renameCameraPreset(sid, text);
}
