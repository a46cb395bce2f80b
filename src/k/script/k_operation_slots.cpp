// The operation slots and their empty answer.
#include "k/script/k_operation_slots.h"

#include "u/base/u_base.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kSlots = static_cast<int>(K_operationSlots::Slot::count);

struct Slots {
  K_operationSlots::Operation operations[kSlots];
  bool logged[kSlots] = {};
};

// A function-local static is built on the first call, so an operation can be filled in from
// another file's start-up code whatever the order of static initialisation.
Slots& slots() {
  static Slots all;
  return all;
}

// Indexed by the Slot value, so the names must stand in the enum's order. A name left out would
// shift the later ones and leave a null pointer at the end.
const char16_t* const kNames[kSlots] = {
    u"applySelectorChoice",
    u"changeNotificationEventFromParts",
    u"contextMenu",
    u"corvelApp",
    u"crash",
    u"dialog",
    u"effectEditorCommand",
    u"getFilenameToOpen",
    u"getFilenameToSave",
    u"getUserInput",
    u"getUserInputHandleEventNotification",
    u"messageDialog",
    u"modeQuitPanel",
    u"openBrowserWithUrl",
    u"pixelEdit",
    u"pixelEditOpen",
    u"pixelStore",
    u"readDistance",
    u"setGroundToLatLong",
    u"tableEdit",
    u"tableEditOpen",
    u"toImplicitStationPrefsDistanceUnits",
    u"vdlPreviewer",
};

// Slot::count and values cast from outside the enum give -1, which each caller tests before it
// indexes an array.
int indexOf(K_operationSlots::Slot slot) {
  int i = static_cast<int>(slot);
  return i >= 0 && i < kSlots ? i : -1;
}

}  // namespace

void K_operationSlots::fill(Slot slot, Operation operation) {
  int i = indexOf(slot);
  if (i >= 0) slots().operations[i] = std::move(operation);
}

void K_operationSlots::setCorvelAppOperation(Operation operation) { fill(Slot::corvelApp, std::move(operation)); }

bool K_operationSlots::isFilled(Slot slot) {
  int i = indexOf(slot);
  return i >= 0 && static_cast<bool>(slots().operations[i]);
}

const char16_t* K_operationSlots::nameOf(Slot slot) {
  int i = indexOf(slot);
  return i >= 0 ? kNames[i] : u"";
}

void K_operationSlots::call(Slot slot, K_platformApi* platform, U_evaluator* ev, U_array* args) {
  int i = indexOf(slot);
  if (i >= 0 && slots().operations[i]) {
    // A copy: the operation may fill the slot anew while it runs.
    Operation operation = slots().operations[i];
    operation(platform, ev, args);
    return;
  }
  // The flag is set before logging, so later calls of the same empty slot only answer error. An
  // index of -1 logs nothing, having no name or flag, but still reaches the error answer below.
  if (i >= 0 && !slots().logged[i]) {
    slots().logged[i] = true;
    U_LOG(u"~p: not available", U_val(kNames[i]));
  }
  ev->setValue(U_val(S::error.get()));
}

void K_operationSlots::resetLoggedSlots() {
  for (bool& logged : slots().logged) logged = false;
}
