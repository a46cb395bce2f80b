// The operation slots of the built-ins whose operations live above the
// platform library (dialogs, table and pixel editors, the application
// object, the effect editor and previewer, the satellite ground image): the
// built-in keeps its place in the table and its shape check, and calls
// whatever operation the owner put into its slot at start-up. An empty slot
// answers the symbol error and logs "<name>: not available" once per slot.
// UI thread only.
#pragma once

#include <functional>

class K_platformApi;
class U_array;
class U_evaluator;

namespace K_operationSlots {

enum class Slot : int {
  applySelectorChoice,
  changeNotificationEventFromParts,
  contextMenu,
  corvelApp,
  crash,
  dialog,
  effectEditorCommand,  // ee too
  getFilenameToOpen,
  getFilenameToSave,
  getUserInput,
  getUserInputHandleEventNotification,
  messageDialog,
  modeQuitPanel,
  openBrowserWithUrl,
  pixelEdit,
  pixelEditOpen,
  pixelStore,
  readDistance,
  setGroundToLatLong,
  tableEdit,
  tableEditOpen,
  toImplicitStationPrefsDistanceUnits,
  vdlPreviewer,
  count
};

// An operation receives the live platform of platform_ (null only for the
// slots whose built-in needs none: changeNotificationEventFromParts and
// pixelStore), the evaluator and the argument array (borrowed), and sets the
// value on the evaluator itself.
using Operation = std::function<void(K_platformApi* platform, U_evaluator* ev, U_array* args)>;

// Puts the operation into the slot (an empty function empties it).
void fill(Slot slot, Operation operation);
// The application object's slot: what corvelApp runs.
void setCorvelAppOperation(Operation operation);
bool isFilled(Slot slot);
// The built-in's name as scripts call it ("effectEditorCommand" for its slot).
const char16_t* nameOf(Slot slot);
// Runs the slot's operation, or answers error and logs once when it is empty.
void call(Slot slot, K_platformApi* platform, U_evaluator* ev, U_array* args);
// Forgets which empty slots have been logged (tests).
void resetLoggedSlots();

}  // namespace K_operationSlots
