// Small helpers of the windows and the tables: whether a window type is on
// screen, the layout view's position focus, the script table's grouping
// toggles, the popups and choosers as the application hosts them, the order
// chooser's rows, the tables of a collection, the message dialog, temporary
// state leases and camera preset renaming.
#include "app/collections/vey_effect_chooser_rows.h"
#include "app/popups/vey_transient_host_api.h"
#include "app/popups/vey_transient_windows.h"
#include "app/session/vey_edit_session.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app/vey_app.h"
#include "k/dialog/k_user_input_dialog.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/table/k_table.h"
#include "render/renderer/k_renderer.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// A type is visible in its own detached window or as the type the application window is set to. On
// an unknown type the answer is 1 and outVisible is left untouched, so callers set it beforehand.
int Vey_app::isWindowTypeVisible(U_symbol* type, bool* outVisible) {
  Vey_windowJoist* joist = windowJoistOfType(type);
  if (!joist) return 1;
  if (outVisible) *outVisible = joist->detached() || appWindowType_ == type;
  return Ok;
}

// Ticks the previewers of the parts and script tables that are on screen. outMore becomes true
// when at least one of them has more to do, and is false otherwise, even when neither table is
// visible.
void Vey_app::updateVdlPreviewers(bool* outMore) {
  if (outMore) *outMore = false;
  auto tickSession = [&](U_symbol* type, Vey_editSessionApi* session) {
    bool visible = false;
    // The previewer belongs to Vey_editSession, not to the interface, so a null session or another
    // implementation is passed over.
    auto* edit = dynamic_cast<Vey_editSession*>(session);
    if (!edit || isWindowTypeVisible(type, &visible) != Ok || !visible) return;
    bool more = false;
    edit->updateVdlPreviewer(&more);
    if (more && outMore) *outMore = true;
  };
  // The parts session may be a collection's and so exist without an active show; the script table
  // is found only through a show.
  tickSession(S::parts.get(), editSessionOfKind(S::parts.get()));
  if (activeShow()) tickSession(S::script.get(), activeShow()->editSessionOfTable(S::script.get()));
}

bool Vey_app::rendererReady() {
  // The shared pointer keeps the renderer alive while it is asked.
  std::shared_ptr<Renderer> renderer = platform_ ? platform_->getRenderer() : nullptr;
  return renderer && renderer->resetTaskComplete();
}

// Needs an active show with a layout session, else answers 1. A missing positions session is no
// error: it counts as nothing selected.
int Vey_app::focusLayoutOnSelectedPosition() {
  if (!activeShow()) return 1;
  Vey_editSessionApi* layout = activeShow()->editSessionOfTable(S::layout.get());
  Vey_editSessionApi* positions = activeShow()->editSessionOfTable(S::positions.get());
  if (!layout) return 1;
  U_symbol* selected = positions ? positions->singleSelectedPosition() : nullptr;
  // Without a single selected position the filter falls back to the symbol for all positions,
  // which widens the layout again instead of keeping the previous focus. The selector is updated
  // after the filter is set, so that it can follow the new value.
  layout->setLayoutPositionFilter(selected ? selected : U::internSymbol(u"vey_allPositions"));
  layout->updateCollectionSelector();
  return Ok;
}

int Vey_app::clearDesignViewClickFlag() {
  Vey_designWindow* design = activeShow() ? activeShow()->designWindow() : nullptr;
  if (!design) return 1;
  design->clearDesignViewMouseHeld();
  return Ok;
}

// ---- Popups ---------------------------------------------------------------------------------------

U_val Vey_app::openPopupTypeAmong(U_array* types) {
  return transients_ ? transients_->openPopupTypeAmong(types) : U_val();
}

void Vey_app::dropClosedPopups() {
  if (transients_) transients_->dropClosedPopups();
}

namespace {

// The application as the transient windows' host.
class AppTransientHost : public Vey_transientHostApi {
 public:
  explicit AppTransientHost(Vey_app* app) : app_(app) {}
  K_platformApi* platform() override { return app_->platform(); }
  U_evaluator* evaluator() override { return app_->evaluator(); }
  U_map* scriptObject() override { return app_->scriptObjectMap(); }
  Vey_appApi* appApi() override { return app_; }
  K_windowApi* appWindow() override { return app_->appWindow(); }
  U_symbol* appWindowType() override { return app_->effectiveAppWindowType(); }
  Vey_show* activeShow() override { return app_->activeShow(); }
  void keepTickAlive() override { app_->setTickTimerActive(true); }
  void refreshAfterClose() override {
    app_->refreshAllViews();
    // The parts session is looked up by kind, so it is the active collection's when one is active,
    // and the show's otherwise. Kinds without a session are skipped.
    for (U_symbolConstant* type : {&S::layout, &S::script, &S::parts})
      if (Vey_editSessionApi* session = app_->editSessionOfKind(type->get())) session->updateCollectionSelector();
  }
  void playUiSound(U_symbol* sound) override { app_->playUiSound(sound); }
  Vey_menuSetApi* menus() override { return app_->menuSet(); }
  Vey_editSessionApi* editSessionOfKind(U_symbol* kind) override { return app_->editSessionOfKind(kind); }
  int enqueueCommand(const U_val& command) override { return app_->enqueueCommand(command); }
  int bindCommand(U_val* out, const U_val& prototype, U_map* context, U_symbol* stop) override {
    return app_->enqueueCommandFromPrototype(out, prototype, context, stop);
  }
  // For a command that is already bound: it is pushed as it stands on the evaluator's queue,
  // without the prototype and context that bindCommand takes. With no queue, or a command that is
  // not an array, nothing is queued and the answer is 1.
  int queueBoundCommand(const U_val& command) override {
    U_array* queue = app_->evaluator() ? app_->evaluator()->lookupArray(S::commandQueue_.get()) : nullptr;
    if (!queue || !command.isArray()) return 1;
    queue->push(command);
    return Ok;
  }
  int32_t activePartsCollectionId() override { return app_->activePartsCollectionId(); }
  U_val perUserSetting(U_symbol* name) override { return app_->perUserSettingValue(name); }
  void setPerUserSetting(U_symbol* name, const U_val& value) override { app_->setPerUserSetting(name, value); }
  U_val orderCsvRows(U_map* order) override { return Vey_app::orderCsvRows(order); }
  // An order update sends the show's usage, assortments broken apart when the
  // preferred network inventory asks for it.
  U_val usageCsv(int32_t partsId) override {
    // An answer that is not an array becomes undefined, so the caller has one failure value to
    // test for.
    U_val usage = app_->usageCsv(false, app_->breakApartAndRecombineAssortmentQuantities(), partsId);
    return usage.isArray() ? usage : U_val();
  }
  void testAndUpdateFormattedRows(int32_t type, U_map* data) override { app_->testAndUpdateFormattedRows(type, data); }
  int tablesOfCollection(K_table** out, int capacity, int* outCount, int32_t id) override {
    return app_->tablesOfCollection(out, capacity, outCount, id);
  }
  void invalidateAuxPartsExtendedRows(int collection) override { app_->invalidateAuxPartsExtendedRows(collection); }
  void relayoutActiveView() override { app_->relayoutActiveView(); }
  void updateAppWindowCursor() override {
    // Stays null when the application window's content has no session to report, and is then
    // passed on as null.
    Vey_editSessionApi* session = nullptr;
    app_->appWindowContent(&session, nullptr);
    app_->updateCursor(session, app_->appWindow());
  }
  // Ends box editing in the nine tables of the active show and then in the active parts table. The
  // second step is needed because a collection's table is not among the show's sessions; when the
  // show's own parts are active, the same table is asked twice.
  void leaveEditing() override {
    for (int kind = 1; app_->activeShow() && kind <= 9; ++kind)
      if (Vey_editSessionApi* session = app_->activeShow()->session(kind); session && session->table())
        session->table()->leaveBox();
    if (Vey_editSessionApi* parts = app_->activePartsSession(); parts && parts->table()) parts->table()->leaveBox();
  }

 private:
  // Not owned; the application holds this host in transientHost_.
  Vey_app* app_;
};

}  // namespace

void Vey_app::makeTransientWindows() {
  // The host comes first because the transient windows are given a bare pointer to it, so it must
  // outlive them.
  transientHost_ = std::make_unique<AppTransientHost>(this);
  transients_ = std::make_unique<Vey_transientWindows>(transientHost_.get());
}

void Vey_app::orderChooserRows(int32_t type, U_map* data) {
  if (type != 1 || !data) return;
  // What the rows were last built for belongs to the open order chooser.
  const void* chooser = nullptr;
  // The open chooser's map serves as an identity: only its address is passed on. It stays null
  // when no chooser is open or the open one is not choosing an order, so another popup is not
  // taken for an order chooser.
  if (transients_ && transients_->chooserOpen() && transients_->chooser().isMap()) {
    U_symbol* context = transients_->chooserContext();
    if (context == S::chooseOrderForQuotas.get() || context == S::chooseOrderToUpdate.get())
      chooser = transients_->chooser().getMapZ();
  }
  orderChooserRows_.update(data, chooser, activeShow() != nullptr, translationTable());
}

// Writes the tables that bear on a collection, the active show's own parts first whatever the id.
// With a show open, id 3 gives the show's parts and then my effects, while id 2 gives the show's
// parts alone.
int Vey_app::tablesOfCollection(K_table** out, int capacity, int* outCount, int32_t id) {
  int count = 0;
  auto add = [&](Vey_editSessionApi* session) {
    K_table* table = session ? session->table() : nullptr;
    // Tables past the capacity are dropped, and outCount reports those written, not those that
    // exist. With a capacity of 1 and a show open, the collection's own table is the one left out.
    if (table && out && count < capacity) out[count++] = table;
  };
  if (activeShow()) add(activeShow()->session(Vey_tables::KindParts));
  if (id == 1 && genericEffects_) add(genericEffects_->editSession());
  if (id == 3 && myEffects_) add(myEffects_->editSession());
  if (id >= Vey_auxParts::kFirstEffectsFileId && partsRegistry_)
    if (Vey_auxParts* collection = partsRegistry_->partsCollectionById(id)) add(collection->editSession());
  if (outCount) *outCount = count;
  return Ok;
}

// ---- The choosers' rows ---------------------------------------------------------------------------

void Vey_app::testAndUpdateFormattedRows(int32_t kind, U_map* data) {
  if (!data) return;
  // Kind 1 fills the order chooser and kind 0 the effect chooser; other kinds leave the data as it
  // is.
  if (kind == 1) {
    // The order chooser's rows are the orders' own.
    orderChooserRows(kind, data);
    return;
  }
  if (kind != 0 || !partsRegistry_ || !partsRegistry_->effectChooserRows()) return;
  // These values stand where the map supplies none; the generation of -1 keeps a first request
  // apart from generation 0.
  int32_t generation = -1, scrollPos = 0, rowCount = 0;
  data->intAtKeyPermissive(S::generation.get(), &generation);
  data->intAtKeyPermissive(S::scrollPosY.get(), &scrollPos);
  // The row count is read from the key rectY.
  data->intAtKeyPermissive(S::rectY.get(), &rowCount);
  const char16_t* filter = data->valAtKey(S::customFilterString.get()).getWcsPermissive();
  // Compared by the chooser's kind rather than its context, so whichever context maps to
  // chooseEffect counts.
  const bool effectChooserOpen =
      transients_ && transients_->chooserOpen() &&
      Vey_transientWindows::chooserKind(transients_->chooserContext()) == S::chooseEffect.get();
  partsRegistry_->effectChooserRows()->update(data, generation, scrollPos, rowCount, filter ? filter : u"",
                                              effectChooserOpen);
}

int Vey_app::openEffectChooser(U_symbol* context, const U_val& filter) {
  if (!transients_) return 1;
  // Reset before opening, so the new chooser does not begin with the rows of the previous one.
  if (partsRegistry_ && partsRegistry_->effectChooserRows()) partsRegistry_->effectChooserRows()->reset();
  return transients_->openChooser(context, filter);
}

void Vey_app::effectChooserCollectionChanged(int32_t id) {
  if (!transients_) return;
  // The id is set before the chooser is invalidated, so the redraw finds the new collection.
  transients_->setChooserCollectionId(id);
  transients_->invalidateChooser();
}

void Vey_app::veyMessageDialogForScript(U_evaluator* ev, U_array* rest) {
  U_val first = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  // The options may come as one array or spread over the arguments. When the first argument is an
  // array, the arguments after it are ignored.
  const U_array* given = first.isArray() ? first.getArrayZ() : rest;
  // Copied into a new array, so adding the parent below does not change the script's own list.
  U_val options = U_val::newArray();
  for (uint32_t i = 0; given && i < given->length(); ++i) options.push(given->valAtIndex(i));
  // A parent named by the script is kept; otherwise the application window is added, so a single
  // text becomes the text, the parent keyword and the window.
  if (options.getArrayZ()->indexOf(U_val(S::kw_parent.get())) < 0) {
    options.push(U_val(S::kw_parent.get()));
    options.push(appWindowObject());
  }
  K_dialog::messageDialog(platform_, ev, options.getArrayZ());
}

// ---- Grouping -------------------------------------------------------------------------------------

U_symbol* Vey_app::nextChainsGrouping(U_symbol* mode) {
  // Switches the chains half and keeps the groups half: groups goes to groups_and_chains and back,
  // and null goes to chains and back. Null is the ungrouped state, and an unknown mode is treated
  // like it.
  if (mode == S::groups_and_chains.get()) return S::groups.get();
  if (mode == S::groups.get()) return S::groups_and_chains.get();
  if (mode == S::chains.get()) return nullptr;
  return S::chains.get();
}

U_symbol* Vey_app::nextGroupsGrouping(U_symbol* mode) {
  // The mirror of nextChainsGrouping: here the chains half is kept, so groups_and_chains falls
  // back to chains and null goes to groups.
  if (mode == S::groups_and_chains.get()) return S::chains.get();
  if (mode == S::chains.get()) return S::groups_and_chains.get();
  if (mode == S::groups.get()) return nullptr;
  return S::groups.get();
}

int Vey_app::toggleChainsGrouping() {
  Vey_editSessionApi* script = activeShow() ? activeShow()->editSessionOfTable(S::script.get()) : nullptr;
  if (!script) return 1;
  // The next mode is derived from the session's current one, so toggling twice restores any of the
  // four modes.
  script->setGroupingMode(nextChainsGrouping(script->groupingMode()));
  return Ok;
}

int Vey_app::toggleGroupsGrouping() {
  Vey_editSessionApi* script = activeShow() ? activeShow()->editSessionOfTable(S::script.get()) : nullptr;
  if (!script) return 1;
  script->setGroupingMode(nextGroupsGrouping(script->groupingMode()));
  return Ok;
}

// ---- Leases and presets ------------------------------------------------------------------------------

int Vey_app::addTemporaryStateLease(U_symbol* key, const U_val& value, double seconds) {
  if (!key) return 1;
  // The map is made on the first lease; until then the other lease methods find no map and do
  // nothing.
  if (!temporaryStateLeases_.isMap()) temporaryStateLeases_ = U_val::newMap();
  // The expiry is a point on the application's clock: 2.5 seconds taken at 100.0 end at 102.5.
  // Without a clock the time reads as 0 throughout, so a lease of zero or more seconds does not
  // run out.
  const double expiry = (clock_ ? clock_->elapsedSeconds() : 0) + seconds;
  // A lease is the pair of value and expiry. Setting the same key again replaces both, which is
  // how a lease is renewed.
  temporaryStateLeases_.setAtKey(U_val(key), U_val::newArray({value, U_val(expiry)}));
  return Ok;
}

// Undefined means no lease or one that has run out, so a leased value that is itself undefined
// cannot be told from either.
U_val Vey_app::temporaryStateLease(U_symbol* key) {
  U_map* leases = key && temporaryStateLeases_.isMap() ? temporaryStateLeases_.getMapZ() : nullptr;
  U_array* lease = leases ? leases->arrayAtKey(key) : nullptr;
  if (!lease) return U_val();
  double expiry = 0;
  // An expiry that is missing or not a number counts as 0, so such a lease has run out once the
  // clock has passed 0.
  if (lease->length() < 2 || lease->valAtIndex(1).doublePermissive(&expiry) != Ok) expiry = 0;
  // Still valid at the exact moment of expiry. Leases are ended here when read, not by a timer, so
  // one that is not read again stays in the map.
  if ((clock_ ? clock_->elapsedSeconds() : 0) > expiry) {
    endTemporaryStateLease(key);
    return U_val();
  }
  return lease->length() > 0 ? lease->valAtIndex(0) : U_val();
}

void Vey_app::endTemporaryStateLease(U_symbol* key) {
  // The key is overwritten with undefined, after which a lookup finds no lease array there.
  if (key && temporaryStateLeases_.isMap()) temporaryStateLeases_.setAtKey(U_val(key), U_val());
}

// Presets belong to the design window of the active show, which does the renaming and gives the
// status; without that window the answer is 1.
int Vey_app::renameCameraPreset(int32_t sid, const char16_t* text) {
  Vey_designWindow* design = activeShow() ? activeShow()->designWindow() : nullptr;
  if (!design) return 1;
  return design->renameCameraPreset(sid, text);
}
