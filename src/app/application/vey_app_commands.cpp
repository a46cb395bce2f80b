// Commands the application queues: filling a command prototype's
// placeholders, the table numbers of the thisActive... symbols, and the
// menu commands of the app window; the catch-all command over its face of
// the application, the crash built-in and the effect editor's console
// commands (app/appcommand).
#include <cstring>

#include "app/appcommand/vey_effect_editor_commands.h"
#include "app/application/vey_app.h"
#include "app/network/vey_satellite_ground.h"
#include "app/popups/vey_transient_windows.h"
#include "app/render/vey_show_renderer.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/files/k_file.h"
#include "k/platform/desktop/k_crash_report.h"
#include "k/platform/k_platform_api.h"
#include "k/script/k_operation_slots.h"
#include "k/window/k_window_api.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_char.h"
#include "u/value/u_deep_walk.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

const char16_t* textOf(const U_val& value) {
  if (value.isWcs()) return value.stringOrArrayStringBuffer();
  if (value.isArray() && value.getArrayZ()->kind() == U_array::KindText) return value.stringOrArrayStringBuffer();
  return nullptr;
}

double numberOf(const U_val& value) { return value.isInt() ? value.getIntZ() : value.getDoubleZ(); }

// The thisActive... symbols and the window types' table numbers.
struct TableNumber {
  U_symbolConstant* symbol;
  int32_t number;
};

}  // namespace

bool Vey_app::sameCommandValue(const U_val& a, const U_val& b) {
  if (a.isNumber() && b.isNumber()) return numberOf(a) == numberOf(b);
  const char16_t* textA = textOf(a);
  const char16_t* textB = textOf(b);
  if (textA || textB) return textA && textB && U_char::sameWcs(textA, textB);
  if (a.isUndefined() || b.isUndefined()) return a.isUndefined() && b.isUndefined();
  if (a.isBool() && b.isBool()) return a.isTruthy() == b.isTruthy();
  if (a.isSymbol() && b.isSymbol()) return a.u_.sym == b.u_.sym;
  if (a.isMap() && b.isMap()) return a.getMapZ() == b.getMapZ();
  if (a.isArray() && b.isArray()) return a.getArrayZ() == b.getArrayZ();
  if (a.isPointer() && b.isPointer()) return a.u_.ptr == b.u_.ptr;
  // Shared objects compare by the object they hold.
  if (a.isSharedPtr() && b.isSharedPtr()) return a == b;
  return false;
}

void Vey_app::replaceValueInCommand(U_array* command, const U_val& placeholder, const U_val& replacement,
                                    U_symbol* stop) {
  if (!command) return;
  for (uint32_t i = 0; i < command->length(); ++i) {
    U_val element = command->valAtIndex(i);
    if (sameCommandValue(element, placeholder)) {
      command->setAtIndex(i, replacement);
      continue;
    }
    if (!element.isArray() || element.getArrayZ()->kind() == U_array::KindText) continue;
    U_array* nested = element.getArrayZ();
    // A nested command headed by the stop symbol gets only its own elements
    // replaced: the arrays inside it keep their placeholders for whoever
    // runs it.
    if (stop && nested->length() > 0 && nested->valAtIndex(0) == U_val(stop)) {
      for (uint32_t j = 1; j < nested->length(); ++j)
        if (sameCommandValue(nested->valAtIndex(j), placeholder)) nested->setAtIndex(j, replacement);
      continue;
    }
    replaceValueInCommand(nested, placeholder, replacement, stop);
  }
}

int32_t Vey_app::windowTypeNumber(U_symbol* type) {
  static const TableNumber kTypes[] = {
      {&S::script, 1},     {&S::layout, 2},          {&S::positions, 3}, {&S::models, 4}, {&S::songs, 5},
      {&S::blueprints, 6}, {&S::perShowSettings, 7}, {&S::camera, 8},    {&S::parts, 9},  {&S::design, 10},
  };
  for (const TableNumber& t : kTypes)
    if (t.symbol->get() == type) return t.number;
  return 0;
}

int32_t Vey_app::activeTableNumber(U_symbol* symbol) {
  static const TableNumber kShowTables[] = {
      {&S::thisActiveScript, 1},          {&S::thisActiveLayout, 2}, {&S::thisActivePositions, 3},
      {&S::thisActiveModels, 4},          {&S::thisActiveSongs, 5},  {&S::thisActiveBlueprints, 6},
      {&S::thisActivePerShowSettings, 7}, {&S::thisActiveCamera, 8}, {&S::thisActiveDesign, 10},
  };
  for (const TableNumber& t : kShowTables)
    if (t.symbol->get() == symbol) return activeShow() ? t.number : 0;
  if (symbol == S::thisActiveParts.get())
    return collections_.activePartsCollectionId() == 2 || collections_.activePartsCollection() ? 9 : 0;
  if (symbol && symbol != S::thisActiveWindow.get()) return 0;
  // The window the user works in decides.
  K_windowApi* active = platform_ ? platform_->activeWindow() : nullptr;
  if (!active || active != windows_.appWindow()) return 0;
  int32_t number = windowTypeNumber(windows_.appWindowType());
  if (number == 9) return collections_.activePartsCollection() || activeShow() ? 9 : 0;
  return activeShow() ? number : 0;
}

void Vey_app::resolveActiveTablePlaceholders(U_array* command, U_symbol* stop) {
  for (U_symbolConstant* symbol :
       {&S::thisActiveScript, &S::thisActiveLayout, &S::thisActivePositions, &S::thisActiveModels, &S::thisActiveSongs,
        &S::thisActiveBlueprints, &S::thisActivePerShowSettings, &S::thisActiveCamera, &S::thisActiveParts,
        &S::thisActiveDesign, &S::thisActiveWindow})
    replaceValueInCommand(command, U_val(symbol->get()), U_val(activeTableNumber(symbol->get())), stop);
}

int Vey_app::enqueueCommandFromPrototype(U_val* out, const U_val& prototype, U_map* context, U_symbol* stop) {
  if (!out || !prototype.isArray()) return 1;
  U_val command = U_deep::deepCopy(prototype, false, 0);
  if (!command.isArray()) return 1;
  U_array* array = command.getArrayZ();
  replaceValueInCommand(array, U_val(S::thisChoreographySession.get()), U_val(true, scriptObject_), stop);
  if (context) {
    replaceValueInCommand(array, U_val(S::thisContext.get()), U_val(true, context), stop);
    U_val value = context->valAtKey(S::sid.get());
    if (value.isInt()) replaceValueInCommand(array, U_val(S::thisSid.get()), value, stop);
    value = context->valAtKey(S::timestamp.get());
    if (value.isDouble()) replaceValueInCommand(array, U_val(S::thisTimestamp.get()), value, stop);
    value = context->valAtKey(S::timeMs.get());
    if (value.isInt()) replaceValueInCommand(array, U_val(S::thisTimeMs.get()), value, stop);
    value = context->valAtKey(S::coordinates.get());
    if (value.isMap()) replaceValueInCommand(array, U_val(S::thisCoordinates.get()), value, stop);
    value = context->valAtKey(S::cellCoordinates.get());
    if (value.isMap()) replaceValueInCommand(array, U_val(S::thisCellCoordinates.get()), value, stop);
    value = context->valAtKey(S::windowType.get());
    if (value.isSymbol()) replaceValueInCommand(array, U_val(S::thisWindowType.get()), value, stop);
  }
  resolveActiveTablePlaceholders(array, stop);
  *out = command;
  return Ok;
}

U_val Vey_app::enqueueCommandFromPrototypeForScript(U_array* args) {
  U_val context = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  U_val prototype = args && args->length() > 1 ? args->valAtIndex(1) : U_val();
  U_val command;
  if (!commandQueue_ ||
      enqueueCommandFromPrototype(&command, prototype, context.isMap() ? context.getMapZ() : nullptr, nullptr) != Ok)
    return U_val(S::error.get());
  commandQueue_->push(command);
  return U_val(S::ok.get());
}

bool Vey_app::modalWindowIsOpen() { return transients_ && transients_->modalWindowIsOpen(); }

void Vey_app::handleMenuCommand(const K_platformEvent& event) {
  if (modalWindowIsOpen()) return;
  U_symbol* itemId = nullptr;
  std::memcpy(&itemId, &event.x, sizeof itemId);
  // Without a menu set there is no menu bar, and no item to choose.
  U_val tree = menuSet_ ? menuSet_->menuTree() : U_val();
  if (!itemId || !tree.isArray()) return;
  U_val action;
  if (K_windowApi::menuItemActionById(&action, tree.getArrayZ(), itemId) != Ok) return;
  U_val command;
  if (enqueueCommandFromPrototype(&command, action, nullptr, nullptr) != Ok || !commandQueue_) return;
  commandQueue_->push(command);
  // Only a bare symbol is a sound: a quoted one plays none.
  if (U_symbol* sound = K_windowApi::menuItemSoundById(tree.getArrayZ(), itemId)) playUiSound(sound);
}

U_val Vey_app::orderCsvRows(U_map* order) {
  U_val data = order ? order->valAtKey(S::csvData.get()) : U_val();
  const char16_t* text = data.isWcs() || data.isArray() ? data.stringOrArrayStringBuffer() : nullptr;
  U_array* rows = text ? K_file::newCsvFromText(text, K_file::CsvTab, false) : nullptr;
  if (!rows || rows->length() == 0) {
    // The order comes from the web service: what it sent is no table, and
    // the chooser shows none rather than ending the program.
    U_LOG(u"orderCsvRows(): the order's csvData is no table: ~p", data);
    if (rows) U_array::release(rows);
    return U_val::newArray({});
  }
  return U_val(false, rows);
}

// ---- The catch-all command and its neighbours ------------------------------------------

namespace {

// The application as the catch-all command sees it.
class AppCommandsHost final : public Vey_appCommandsHost {
 public:
  explicit AppCommandsHost(Vey_app* app) : app_(app) {}
  Vey_show* activeShow() override { return app_->activeShow(); }
  K_platformApi* platform() override { return app_->platform(); }
  U_evaluator* evaluator() override { return app_->evaluator(); }
  int32_t activePartsId() override { return app_->activePartsCollectionId(); }
  U_val applyOrderQuotas(U_array* quotaRows) override { return app_->collections()->applyOrderQuotas(quotaRows); }
  U_val currentAuthToken() override { return app_->settings()->currentAuthToken(); }
  U_val currentUsername() override { return app_->settings()->currentUsername(); }
  Vey_editSessionApi* activePartsSession() override { return app_->shows()->activePartsSession(); }
  U_val installLanguageTranslationFile(const char16_t* path) override {
    return app_->windows()->installLanguageTranslationFile(path);
  }
  U_val updateLanguageTranslationFile(const char16_t* path) override {
    return app_->windows()->updateLanguageTranslationFile(path);
  }
  int deleteCameraPreset(int32_t sid) override { return app_->deleteCameraPreset(sid); }
  int renameCameraPreset(int32_t sid, const char16_t* text) override {
    return app_->windows()->renameCameraPreset(sid, text);
  }
  U_symbol* regeneratePartsIcons() override { return app_->icons()->regeneratePartsIcons(); }
  int activatePartsWindow() override { return app_->arrangements()->activatePartsWindow(); }
  int selectLocation(U_symbol* location) override { return app_->selection()->selectLocation(location); }
  int addTemporaryStateLease(U_symbol* key, const U_val& value, double seconds) override {
    return app_->windows()->addTemporaryStateLease(key, value, seconds);
  }
  int32_t perShowEffectsUpdateCount(Vey_show* show) override {
    int32_t count = 0;
    if (app_->collections()->partsRegistry() && show)
      app_->collections()->partsRegistry()->updatePerShowEffects(show, &count, true);
    return count;
  }
  int32_t quotaUpdateCount(Vey_show* show) override {
    // The show's own parts against the active collection, compared only:
    // the question changes no row. The show's own parts as the active
    // collection are no other collection.
    auto* parts = dynamic_cast<Vey_sessionCore*>(show ? show->tables().session(Vey_tables::KindParts) : nullptr);
    Vey_auxParts* active = app_->activePartsCollectionId() == Vey_auxParts::kPerShowEffectsId
                               ? nullptr
                               : app_->collections()->activePartsCollection();
    U_map* rows = active ? active->partNumberMap() : nullptr;
    int32_t count = 0;
    if (parts && rows) parts->parts().updatePartRowsFromMap(rows, &count, nullptr, nullptr, nullptr, true, true);
    return count;
  }
  int updateMyEffects(U_map* changes) override { return app_->collections()->updateMyEffects(changes); }
  int updatePerShowEffectsOfAllShows(U_map* changes) override {
    app_->collections()->updatePerShowEffectsOfAllShows(changes);
    return Ok;
  }
  U_val downloadScriptToFiringSystem(U_symbol* kind, int32_t port) override {
    return app_->fileOutputs() ? app_->fileOutputs()->downloadScriptToFiringSystem(kind, port) : U_val(S::error.get());
  }
  U_val chooseFiringSystemScriptFile() override {
    return app_->fileOutputs() ? app_->fileOutputs()->chooseFiringSystemScriptFile() : U_val(S::error.get());
  }
  int selectEffectReferencedByScriptEvent(std::u16string* outWarning, bool collectWarning) override {
    Vey_partsRegistry* registry = app_->collections()->partsRegistry();
    if (!registry) return 1;
    // The warning names the collection the part was found in when it is
    // not the one the parts window shows.
    if (collectWarning && registry->selectEffectReferencedByScriptEvent(outWarning, true) != Ok) return 1;
    return registry->selectEffectReferencedByScriptEvent(nullptr, false);
  }
  void closeContextMenuOrChooserOrPreviewer() override {
    if (app_->transients()) app_->transients()->closePopupAndChooserWithRefresh();
  }
  U_val updateOrder(const U_val& orderId, const U_val& rows) override {
    return app_->jobs()->updateOrder(orderId, rows);
  }
  void setOrderList(const U_val& list) override {
    app_->orderChooserRows().setOrderList(list);
    if (app_->transients()) app_->transients()->setOrderRows(list);
  }
  int openChooser(U_symbol* context, const U_val& initialFilter) override {
    return app_->transients() ? app_->transients()->openChooser(context, initialFilter) : 1;
  }
  void showMessage(const char16_t* text) override { app_->showMessage(app_->evaluator(), text); }
  int isWindowTypeVisible(U_symbol* type, bool* outVisible) override {
    return app_->windows()->isWindowTypeVisible(type, outVisible);
  }
  int fillDownAddresses(U_array* formValues) override { return app_->fillDownAddresses(formValues); }
  int setSkyImage(const char16_t* path) override { return app_->perShowSettings()->setSkyImage(path); }
  int setGroundImage(const char16_t* path) override { return app_->perShowSettings()->setGroundImage(path); }
  int clearSatelliteImagery() override { return Vey_sceneFunctions::clearGround(&app_->face()); }
  int saveAsDefaultConfiguration() override { return app_->perShowSettings()->saveAsDefaultConfiguration(); }
  U_val handleDialogEventNotification(const U_val& event, U_symbol* dialog) override {
    return app_->settings()->handleDialogEventNotification(event, dialog);
  }

 private:
  Vey_app* app_;
};

}  // namespace

Vey_appCommands& Vey_app::appCommands() {
  if (!appCommands_) {
    appCommandsHost_ = std::make_unique<AppCommandsHost>(this);
    appCommands_ = std::make_unique<Vey_appCommands>(appCommandsHost_.get());
  }
  return *appCommands_;
}

U_val Vey_app::appCommand(U_array* args) { return appCommands().appCommand(args); }

Vey_app* Vey_app::fromEvaluator(U_evaluator* evaluator) {
  U_map* bound = evaluator ? U::lookupMapInEnvironments(S::corvel_.get(), evaluator->env_) : nullptr;
  void* object = nullptr;
  if (!bound || U_map::getObjectPointerOfType(bound, S::corvelApp.get(), &object) != Ok) return nullptr;
  return static_cast<Vey_app*>(object);
}

U_val Vey_app::triggerCrash(U_array* args) {
  // The developer menu's items name the application object first.
  uint32_t first = args && args->length() > 0 && args->valAtIndex(0).isMap() ? 1 : 0;
  auto symbolAt = [args](uint32_t index) {
    return args && index < args->length() && args->valAtIndex(index).isSymbol() ? args->symbolAtIndexZ(index) : nullptr;
  };
  U_symbol* kind = symbolAt(first);
  K_crashReport::crashNow(kind ? kind : S::kw_dereference_null.get(), symbolAt(first + 1));
}

U_val Vey_app::effectEditorCommand(K_platformApi* platform, U_evaluator* evaluator, U_array* args) {
  Vey_app* app = fromEvaluator(evaluator);
  if (!app) return U_val::newText(Vey_effectEditorCommands::kNeedsApplication);
  return Vey_effectEditorCommands::run(app->platform() ? app->platform() : platform, evaluator, args);
}

void Vey_app::effectEditorCommandBuiltin(K_platformApi* platform, U_evaluator* evaluator, U_array* args) {
  evaluator->setValue(effectEditorCommand(platform, evaluator, args));
}

void Vey_app::logEffectEditorState(U_evaluator* evaluator) { Vey_effectEditorCommands::logState(evaluator); }

void Vey_app::installCommandOperations() {
  K_operationSlots::fill(K_operationSlots::Slot::crash,
                         [](K_platformApi*, U_evaluator* ev, U_array* args) { ev->setValue(triggerCrash(args)); });
  K_operationSlots::fill(K_operationSlots::Slot::effectEditorCommand, &Vey_app::effectEditorCommandBuiltin);
}
