// The platform script object's event operation, which reaches documents: on
// a window's Escape it closes the window, on Tab it gives the focus to the
// first focusable node of the event's document when nothing holds it.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "k/window/k_window_api.h"
#include "u/value/u_symbols.h"

U_val K_platformScript::handleDomEvent(K_platformApi* platform, U_array* args) {
  const U_val answer(true);
  if (!args || args->length() < 2) return answer;
  U_val event = args->elementAsValue(0);
  int windowId = 0;
  if (!event.isMap() || args->elementAsValue(1).intStrict(&windowId) != Ok) return answer;
  K_windowApi* window = platform ? platform->windowById(windowId) : nullptr;
  if (!window) return answer;
  U_map* eventMap = event.getMapZ();
  int32_t key = 0;
  if (eventType(eventMap) != S::specialKeyDown.get()) return answer;
  const U_mapSlot* data = eventMap->findSlot(U_mapKey(S::eventData.get()));
  int code = 0;
  if (!data || data->value.intPermissive(&code) != Ok) return answer;
  key = code;
  if (key == 27) window->setClosed(true);
  if (key == 9) {
    K_domApi* dom = domOfEventHandlerNode(eventMap);
    if (dom && !dom->focusedNode()) {
      U_val tags = U_val::newArray(
          {U_val(S::input.get()), U_val(S::button.get()), U_val(S::checkbox.get()), U_val(S::focusbox.get())});
      if (U_map* first = dom->findNodeWithTagIn(nullptr, tags.getArrayZ())) dom->setFocus(first, true);
    }
  }
  return answer;
}

namespace {

// Filled before main, so that every platform (each copies the table when it
// is made) has it.
const bool kDomEventOperationInstalled = [] {
  K_platformServices::installed().domEventOperation = K_platformScript::handleDomEvent;
  return true;
}();

}  // namespace
