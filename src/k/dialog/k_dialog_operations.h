// Puts the dialogs' operations into the built-ins' operation slots
// (k/script/k_operation_slots.h): contextMenu, dialog, getFilenameToOpen,
// getFilenameToSave, modeQuitPanel, readDistance and
// toImplicitStationPrefsDistanceUnits.
// Called once at start-up, and by tests.
#pragma once

namespace K_dialog {

void installOperations();

}  // namespace K_dialog
