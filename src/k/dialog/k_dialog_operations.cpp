// The dialogs' operation slots.
#include "k/dialog/k_dialog_operations.h"

#include "k/dialog/k_context_menu.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_distance.h"
#include "k/dialog/k_file_dialogs_by_kind.h"
#include "k/dialog/k_mode_quit_panel.h"
#include "k/script/k_operation_slots.h"
#include "u/script/u_evaluator.h"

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
  K_operationSlots::fill(Slot::readDistance,
                         [](K_platformApi*, U_evaluator* ev, U_array* args) { ev->setValue(readDistance(ev, args)); });
  K_operationSlots::fill(Slot::toImplicitStationPrefsDistanceUnits, [](K_platformApi*, U_evaluator* ev, U_array* args) {
    ev->setValue(toImplicitStationPrefsDistanceUnits(ev, args));
  });
}
