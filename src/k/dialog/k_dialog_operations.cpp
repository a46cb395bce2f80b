// The dialogs' operation slots.
#include "k/dialog/k_dialog_operations.h"

#include "k/dialog/k_context_menu.h"
#include "k/dialog/k_dialog_selector_menu.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_distance.h"
#include "k/dialog/k_file_dialogs_by_kind.h"
#include "k/dialog/k_mode_quit_panel.h"
#include "k/dialog/k_user_input_dialog.h"
#include "k/platform/k_repl.h"
#include "k/script/k_operation_slots.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

void K_dialog::installOperations() {
  using K_operationSlots::Slot;
  // The built-in finds the platform first; its evaluated arguments are the
  // dialog's options, the message first.
  K_operationSlots::fill(Slot::dialog, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(newDialog(platform, ev, args));
  });
  K_operationSlots::fill(Slot::contextMenu, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(openContextMenu(platform, ev, args));
  });
  K_operationSlots::fill(Slot::getFilenameToOpen, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(getFilenameToOpenForKind(platform, ev, args));
  });
  K_operationSlots::fill(Slot::getFilenameToSave, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(getFilenameToSaveForKind(platform, ev, args));
  });
  K_operationSlots::fill(Slot::modeQuitPanel, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    ev->setValue(openModeQuitPanel(platform, ev, args));
  });
  // Both open the dialog and leave a waiting step on the evaluator; the
  // command loop waits for input between its steps.
  U::registerWaitingStep(getUserInputStep);
  K_operationSlots::fill(Slot::getUserInput, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    getUserInput(platform, ev, args);
  });
  K_operationSlots::fill(Slot::messageDialog, [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
    messageDialog(platform, ev, args);
  });
  // [getUserInputHandleEventNotification event state]: ok whatever the
  // notification did.
  K_operationSlots::fill(Slot::getUserInputHandleEventNotification,
                         [](K_platformApi* platform, U_evaluator* ev, U_array* args) {
                           U_map* event = args ? args->mapAtIndexZ(0) : nullptr;
                           U_map* state = args ? args->mapAtIndexZ(1) : nullptr;
                           if (!event || !state) return ev->setValue(U_val(S::error.get()));
                           handleGetUserInputEventNotification(platform, ev, event, state);
                           ev->setValue(U_val(S::ok.get()));
                         });
  K_operationSlots::fill(Slot::applySelectorChoice, [](K_platformApi*, U_evaluator* ev, U_array* args) {
    ev->setValue(applySelectorChoice(ev, args));
  });
  K_operationSlots::fill(Slot::changeNotificationEventFromParts, [](K_platformApi*, U_evaluator* ev, U_array* args) {
    ev->setValue(newChangeNotificationEvent(args));
  });
  K_operationSlots::fill(Slot::readDistance,
                         [](K_platformApi*, U_evaluator* ev, U_array* args) { ev->setValue(readDistance(ev, args)); });
  K_operationSlots::fill(Slot::toImplicitStationPrefsDistanceUnits, [](K_platformApi*, U_evaluator* ev, U_array* args) {
    ev->setValue(toImplicitStationPrefsDistanceUnits(ev, args));
  });
}
