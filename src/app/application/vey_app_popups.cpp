// The popups and choosers as the application hosts them: the transient
// windows' face of the application, the order chooser's and the effect
// chooser's rows, the tables of a collection and the message dialog.
#include "app/application/vey_app.h"
#include "app/collections/vey_effect_chooser_rows.h"
#include "app/popups/vey_transient_host_api.h"
#include "app/popups/vey_transient_windows.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_user_input_dialog.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// ---- Popups ---------------------------------------------------------------------------------------

U_val Vey_app::openPopupTypeAmong(U_array* types) {
  // transients_ is null until the transient windows have been made, so the methods here test it
  // first. An empty value then says that no popup is open.
  return transients_ ? transients_->openPopupTypeAmong(types) : U_val();
}

void Vey_app::dropClosedPopups() {
  if (transients_) transients_->dropClosedPopups();
}

namespace {

// The application as the transient windows' host.
class AppTransientHost : public Vey_transientHostApi {
 public:
  // The host borrows the application. The application owns the host through transientHost_ and
  // passes itself in, so the pointer is not released here.
  explicit AppTransientHost(Vey_app* app) : app_(app) {}
  K_platformApi* platform() override { return app_->platform(); }
  U_evaluator* evaluator() override { return app_->evaluator(); }
  U_map* scriptObject() override { return app_->scriptObjectMap(); }
  Vey_appApi* appApi() override { return &app_->face(); }
  K_windowApi* appWindow() override { return app_->appWindow(); }
  U_symbol* appWindowType() override { return app_->effectiveAppWindowType(); }
  Vey_show* activeShow() override { return app_->activeShow(); }
  void keepTickAlive() override { app_->setTickTimerActive(true); }
  // A closed popup or chooser may have changed what the views show, so they are refreshed first.
  // The layout, script and parts sessions then bring their collection selectors up to date, and a
  // kind with no session is skipped.
  void refreshAfterClose() override {
    app_->windows()->refreshAllViews();
    for (U_symbolConstant* type : {&S::layout, &S::script, &S::parts})
      if (Vey_editSessionApi* session = app_->editSessionOfKind(type->get())) session->updateCollectionSelector();
  }
  void playUiSound(U_symbol* sound) override { app_->playUiSound(sound); }
  Vey_menuSetApi* menus() override { return app_->menuSet(); }
  Vey_editSessionApi* editSessionOfKind(U_symbol* kind) override { return app_->editSessionOfKind(kind); }
  int enqueueCommand(const U_val& command) override { return app_->enqueueCommand(command); }
  // Binding and queueing are two steps: the bound command comes back through out, and
  // queueBoundCommand does the pushing.
  int bindCommand(U_val* out, const U_val& prototype, U_map* context, U_symbol* stop) override {
    return app_->enqueueCommandFromPrototype(out, prototype, context, stop);
  }
  // Takes a command that is already bound and appends it to the evaluator's own queue array. The
  // result is 1, with nothing pushed, when there is no evaluator, no queue, or the command is not
  // an array.
  int queueBoundCommand(const U_val& command) override {
    U_array* queue = app_->evaluator() ? app_->evaluator()->lookupArray(S::commandQueue_.get()) : nullptr;
    if (!queue || !command.isArray()) return 1;
    queue->push(command);
    return Ok;
  }
  int32_t activePartsCollectionId() override { return app_->activePartsCollectionId(); }
  U_val perUserSetting(U_symbol* name) override { return app_->face().perUserSettingValue(name); }
  void setPerUserSetting(U_symbol* name, const U_val& value) override {
    app_->settings()->setPerUserSetting(name, value);
  }
  U_val orderCsvRows(U_map* order) override { return Vey_app::orderCsvRows(order); }
  // An order update sends the show's usage, assortments broken apart when the
  // preferred network inventory asks for it.
  U_val usageCsv(int32_t partsId) override {
    U_val usage = app_->collections()->usageCsv(
        false, app_->collections()->breakApartAndRecombineAssortmentQuantities(), partsId);
    // A result that is not an array becomes an empty value, so the caller has one failure case to
    // test.
    return usage.isArray() ? usage : U_val();
  }
  void testAndUpdateFormattedRows(int32_t type, U_map* data) override { app_->testAndUpdateFormattedRows(type, data); }
  int tablesOfCollection(K_table** out, int capacity, int* outCount, int32_t id) override {
    return app_->tablesOfCollection(out, capacity, outCount, id);
  }
  void invalidateAuxPartsExtendedRows(int collection) override {
    app_->face().invalidateAuxPartsExtendedRows(collection);
  }
  void relayoutActiveView() override { app_->windows()->relayoutActiveView(); }
  void updateAppWindowCursor() override {
    // The cursor depends on the session the app window shows, so that is looked up first. The node
    // is not needed, hence the null second argument.
    Vey_editSessionApi* session = nullptr;
    app_->windows()->appWindowContent(&session, nullptr);
    app_->windows()->updateCursor(session, app_->appWindow());
  }
  void leaveEditing() override {
    // Kinds 1 to 9 are asked in turn, and a kind without a session or without a table is passed
    // over. With no active show the loop ends at once.
    for (int kind = 1; app_->activeShow() && kind <= 9; ++kind)
      if (Vey_editSessionApi* session = app_->activeShow()->tables().session(kind); session && session->table())
        session->table()->leaveBox();
    // The shows service's parts session is handled apart from the loop, so an open box in it is
    // left even when no show is active.
    if (Vey_editSessionApi* parts = app_->shows()->activePartsSession(); parts && parts->table())
      parts->table()->leaveBox();
  }

 private:
  Vey_app* app_;
};

}  // namespace

void Vey_app::makeTransientWindows() {
  // The host is made first because the transient windows are given a raw pointer to it. It has to
  // live as long as they use it.
  transientHost_ = std::make_unique<AppTransientHost>(this);
  transients_ = std::make_unique<Vey_transientWindows>(transientHost_.get());
}

void Vey_app::orderChooserRows(int32_t type, U_map* data) {
  // Type 1 is the order chooser; other types, and a null map, leave the rows as they are.
  if (type != 1 || !data) return;
  // What the rows were last built for belongs to the open order chooser.
  const void* chooser = nullptr;
  // The chooser's map address serves as an identity and is not read through here. It stays null
  // when no chooser is open or when the open one has a context other than the two order contexts,
  // so an effect chooser is not mistaken for an order chooser.
  if (transients_ && transients_->chooserOpen() && transients_->chooser().isMap()) {
    U_symbol* context = transients_->chooserContext();
    if (context == S::chooseOrderForQuotas.get() || context == S::chooseOrderToUpdate.get())
      chooser = transients_->chooser().getMapZ();
  }
  orderChooserRows_.update(data, chooser, activeShow() != nullptr, translationTable());
}

// Collects the tables that show a collection. The count is of tables written to out, so it never
// exceeds capacity, and a table that finds no room is dropped while the result is still Ok. With
// capacity 1 and id 3, the active show's parts table takes the only place and the table from
// myEffects is left out.
int Vey_app::tablesOfCollection(K_table** out, int capacity, int* outCount, int32_t id) {
  int count = 0;
  auto add = [&](Vey_editSessionApi* session) {
    K_table* table = session ? session->table() : nullptr;
    if (table && out && count < capacity) out[count++] = table;
  };
  // The active show's parts table is listed whatever id was asked for; the id decides only what
  // joins it.
  if (activeShow()) add(activeShow()->tables().session(Vey_tables::KindParts));
  if (id == 1 && collections_.genericEffects()) add(collections_.genericEffects()->editSession());
  if (id == 3 && collections_.myEffects()) add(collections_.myEffects()->editSession());
  if (id >= Vey_auxParts::kFirstEffectsFileId && collections_.partsRegistry())
    if (Vey_auxParts* collection = collections_.partsRegistry()->partsCollectionById(id))
      add(collection->editSession());
  if (outCount) *outCount = count;
  return Ok;
}

// ---- The choosers' rows ---------------------------------------------------------------------------

void Vey_app::testAndUpdateFormattedRows(int32_t kind, U_map* data) {
  if (!data) return;
  if (kind == 1) {
    // The order chooser's rows are the orders' own.
    orderChooserRows(kind, data);
    return;
  }
  // Kind 0 is the effect chooser. Its rows belong to the parts registry, which may not exist yet.
  if (kind != 0 || !collections_.partsRegistry() || !collections_.partsRegistry()->effectChooserRows()) return;
  int32_t generation = -1, scrollPos = 0, rowCount = 0;
  data->intAtKeyPermissive(S::generation.get(), &generation);
  data->intAtKeyPermissive(S::scrollPosY.get(), &scrollPos);
  // The number of rows travels under the rectY key of the map.
  data->intAtKeyPermissive(S::rectY.get(), &rowCount);
  const char16_t* filter = data->valAtKey(S::customFilterString.get()).getWcsPermissive();
  // Being open is not enough: the kind worked out from the context must be chooseEffect, so an
  // open order chooser gives false here.
  const bool effectChooserOpen =
      transients_ && transients_->chooserOpen() &&
      Vey_transientWindows::chooserKind(transients_->chooserContext()) == S::chooseEffect.get();
  collections_.partsRegistry()->effectChooserRows()->update(data, generation, scrollPos, rowCount,
                                                            filter ? filter : u"", effectChooserOpen);
}

int Vey_app::openEffectChooser(U_symbol* context, const U_val& filter) {
  if (!transients_) return 1;
  // The rows are reset before the chooser opens, so that it does not start from the state left by
  // an earlier opening.
  if (collections_.partsRegistry() && collections_.partsRegistry()->effectChooserRows())
    collections_.partsRegistry()->effectChooserRows()->reset();
  return transients_->openChooser(context, filter);
}

void Vey_app::effectChooserCollectionChanged(int32_t id) {
  if (!transients_) return;
  // The id is set before the chooser is invalidated, so the redraw finds the new collection.
  transients_->setChooserCollectionId(id);
  transients_->invalidateChooser();
}

void Vey_app::veyMessageDialogForScript(U_evaluator* ev, U_array* rest) {
  // A script may pass its options as one array or as separate arguments. A call with the array
  // ["Hi"] and a call with plain "Hi" both end up with the options ["Hi"]; in the array form,
  // arguments after the first are ignored.
  U_val first = rest && rest->length() > 0 ? rest->valAtIndex(0) : U_val();
  const U_array* given = first.isArray() ? first.getArrayZ() : rest;
  U_val options = U_val::newArray();
  // The options are copied into a new array because a parent may be appended below, and the
  // caller's array must not grow.
  for (uint32_t i = 0; given && i < given->length(); ++i) options.push(given->valAtIndex(i));
  // The parent is a keyword followed by its value, so the two are pushed together. ["Hi"] becomes
  // ["Hi", parent, window object], while options that already name a parent keep theirs.
  if (options.getArrayZ()->indexOf(U_val(S::kw_parent.get())) < 0) {
    options.push(U_val(S::kw_parent.get()));
    options.push(appWindowObject());
  }
  K_dialog::messageDialog(platform_, ev, options.getArrayZ());
}
