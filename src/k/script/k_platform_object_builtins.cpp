// The platform-object built-ins that are not the platform's own document,
// directory and clipboard functions (those are in k/dom): file paths and
// whole files read as values or CSV, files handed to the desktop, and the
// built-ins whose operations live above this library, which call their
// operation slots. Each checks its argument shape first, then finds the
// platform in platform_; every failure answers the symbol error.
#include "k/api/k_builtin_functions.h"
#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/script/k_operation_slots.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

namespace {

using K_operationSlots::Slot;

U_val errorValue() { return U_val(S::error.get()); }

// [] , [text] or [text symbol]: the text and symbol, each null when absent.
bool textAndSymbol(const U_array* args, const char16_t** text, U_symbol** symbol) {
  *text = nullptr;
  *symbol = nullptr;
  if (!args) return true;
  return args->unpackOptTextSymbol(text, symbol) == Ok;
}

// Exactly one text.
const char16_t* oneText(const U_array* args) {
  const char16_t* text = nullptr;
  return args && args->unpackText(&text) == Ok ? text : nullptr;
}

// The slot's operation with the live platform, which it needs.
void callWithPlatform(Slot slot, U_array* args, U_evaluator* ev) {
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  if (!platform) return ev->setValue(errorValue());
  K_operationSlots::call(slot, platform, ev, args);
}

void readValueFile(U_array* args, U_evaluator* ev, bool appRelative) {
  const char16_t* path = nullptr;
  U_symbol* encoding = nullptr;
  K_platformApi* platform = textAndSymbol(args, &path, &encoding) ? K_platformApi::boundPlatform(ev) : nullptr;
  if (!platform || !path) return ev->setValue(errorValue());
  U_val pathValue = U_val::newText(path);
  U_val encodingValue(encoding);
  ev->setValue(appRelative ? K_file::valueFromFileAppRelative(platform, pathValue, encodingValue)
                           : K_file::valueFromFile(platform, pathValue, encodingValue));
}

}  // namespace

// ---- Paths and files -----------------------------------------------------------------

void K_builtin::absolutePathBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  ev->setValue(platform && args ? K_file::absolutePath(platform, args) : errorValue());
}

void K_builtin::csvFromFileBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  const char16_t* path = nullptr;
  U_symbol* encoding = nullptr;
  K_platformApi* platform = textAndSymbol(args, &path, &encoding) ? K_platformApi::boundPlatform(ev) : nullptr;
  ev->setValue(platform && path ? K_file::csvFromFile(platform, args) : errorValue());
}

void K_builtin::valueFromFileBuiltin(U_array* args, const U_val&, U_evaluator* ev) { readValueFile(args, ev, false); }

void K_builtin::valueFromFileAppRelativeBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  readValueFile(args, ev, true);
}

// The file opened by the desktop's handler. A name that begins with '-' is
// refused here as the desktop refuses it: a handler would take it for an
// option.
void K_builtin::execBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  const char16_t* pathname = oneText(args);
  K_platformApi* platform = pathname && *pathname && *pathname != u'-' ? K_platformApi::boundPlatform(ev) : nullptr;
  if (!platform) return ev->setValue(errorValue());
  U_val opened = errorValue();
  platform->openFileWithDefaultApp(&opened, pathname);
  ev->setValue(opened);
}

// ---- Operations of the layers above, through their slots -----------------------------

#define K_SLOT_ENTRY(name, slot) \
  void K_builtin::name##Builtin(U_array* args, const U_val&, U_evaluator* ev) { callWithPlatform(slot, args, ev); }

K_SLOT_ENTRY(applySelectorChoice, Slot::applySelectorChoice)
K_SLOT_ENTRY(contextMenu, Slot::contextMenu)
K_SLOT_ENTRY(corvelApp, Slot::corvelApp)
K_SLOT_ENTRY(crash, Slot::crash)
K_SLOT_ENTRY(dialog, Slot::dialog)
K_SLOT_ENTRY(ee, Slot::effectEditorCommand)
K_SLOT_ENTRY(effectEditorCommand, Slot::effectEditorCommand)
K_SLOT_ENTRY(getFilenameToOpen, Slot::getFilenameToOpen)
K_SLOT_ENTRY(getFilenameToSave, Slot::getFilenameToSave)
K_SLOT_ENTRY(getUserInput, Slot::getUserInput)
K_SLOT_ENTRY(getUserInputHandleEventNotification, Slot::getUserInputHandleEventNotification)
K_SLOT_ENTRY(messageDialog, Slot::messageDialog)
K_SLOT_ENTRY(modeQuitPanel, Slot::modeQuitPanel)
K_SLOT_ENTRY(pixelEdit, Slot::pixelEdit)
K_SLOT_ENTRY(pixelEditOpen, Slot::pixelEditOpen)
K_SLOT_ENTRY(readDistance, Slot::readDistance)
K_SLOT_ENTRY(setGroundToLatLong, Slot::setGroundToLatLong)
K_SLOT_ENTRY(tableEdit, Slot::tableEdit)
K_SLOT_ENTRY(tableEditOpen, Slot::tableEditOpen)
K_SLOT_ENTRY(toImplicitStationPrefsDistanceUnits, Slot::toImplicitStationPrefsDistanceUnits)
K_SLOT_ENTRY(vdlPreviewer, Slot::vdlPreviewer)

// One text, the address.
void K_builtin::openBrowserWithUrlBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  if (!oneText(args)) return ev->setValue(errorValue());
  callWithPlatform(Slot::openBrowserWithUrl, args, ev);
}
