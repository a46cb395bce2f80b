// Puts the dialogs' operations into the built-ins' operation slots
// (k/script/k_operation_slots.h): applySelectorChoice,
// changeNotificationEventFromParts, contextMenu, dialog, getFilenameToOpen,
// getFilenameToSave, getUserInput, getUserInputHandleEventNotification,
// messageDialog, modeQuitPanel, readDistance and
// toImplicitStationPrefsDistanceUnits; and marks the waiting dialogs' step
// for the command loop.
// Called once at start-up, and by tests.
#pragma once

namespace K_dialog {

void installOperations();

}  // namespace K_dialog
