// The platform script functions every interpreter gets: the two input
// built-ins of documents here, the application's through its installer slot
// (UI thread only).
#include "k/platform/k_platform_script_functions.h"

#include "k/platform/k_handle_dom_event_api.h"
#include "k/platform/k_handle_input_event_api.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_symbols.h"

namespace {

K_platformScriptInstaller gInstaller = nullptr;

// [handleInputEvent object event]: the object's default input handling; the
// symbol error for a malformed call.
void handleInputEventBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  void* api = nullptr;
  U_map* event = nullptr;
  if (!args || args->unpackApiMap(S::handleInputEventApi.get(), &api, &event) != Ok) {
    ev->setValue(U_val(S::error.get()));
    return;
  }
  ev->setValue(static_cast<K_handleInputEventApi*>(api)->handleInputEvent(U_val(event)));
}

// [handleDomEvent object event]: the object's handling of a document event.
void handleDomEventBuiltin(U_array* args, const U_val&, U_evaluator* ev) {
  void* api = nullptr;
  U_map* event = nullptr;
  if (!args || args->unpackApiMap(S::handleDomEventApi.get(), &api, &event) != Ok) {
    ev->setValue(U_val(S::error.get()));
    return;
  }
  ev->setValue(static_cast<K_handleDomEventApi*>(api)->handleDomEvent(event));
}

}  // namespace

void installPlatformScriptFunctions(U_evaluator* evaluator, K_platformApi* platform) {
  if (!evaluator) return;
  evaluator->defineFunction(S::handleInputEvent.get(), handleInputEventBuiltin, true);
  evaluator->defineFunction(S::handleDomEvent.get(), handleDomEventBuiltin, true);
  if (gInstaller) gInstaller(evaluator, platform);
}

K_platformScriptInstaller setPlatformScriptInstaller(K_platformScriptInstaller installer) {
  K_platformScriptInstaller previous = gInstaller;
  gInstaller = installer;
  return previous;
}
