// Selector menus in waiting dialogs: notifications, the menu, the choice,
// ending the menu, and the dialog object's filter.
#include "k/dialog/k_dialog_selector_menu.h"
#include "k/dialog/k_dialog_options.h"

#include <algorithm>

#include "k/dialog/k_context_menu.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_user_input_dialog.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_input_event.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using K_dialogOptions::windowOfValue;

constexpr int32_t kUp = 38;
constexpr int32_t kDown = 40;
constexpr int32_t kEscape = 27;

U_val valueAt(const U_map* map, U_symbol* key) {
  U_val value;
  if (map) map->getValAtKey(U_val(key), &value);
  return value;
}

U_map* menuStateOf(U_map* state) {
  U_val menuState = valueAt(state, S::selectorContextMenuState.get());
  return menuState.isMap() ? menuState.getMapZ() : nullptr;
}

K_windowApi* openMenuWindow(U_map* state) { return windowOfValue(valueAt(state, S::selectorContextMenu.get())); }

bool menuIsOpen(U_map* state) { return valueAt(state, S::selectorContextMenu.get()).isDefined(); }

// A selector: a focusbox with a non-empty options array.
U_array* selectorOptions(const U_map* node) {
  U_val options;
  if (nodeTag(node) != S::focusbox.get() || nodeAttribute(node, S::options.get(), &options) != Ok ||
      !options.isArray() || options.getArrayZ()->length() == 0)
    return nullptr;
  return options.getArrayZ();
}

U_val quoted(const U_val& value) { return U_val::newArray({U_val(S::quote.get()), value}); }

// The dialog's live document and the selector at the place, both checked.
struct Target {
  K_dialogObject* object = nullptr;
  K_domApi* dom = nullptr;
  U_map* element = nullptr;
};

Target targetOf(const U_val& windowId, const U_val& place) {
  Target t;
  int32_t id = -1;
  t.object = windowId.isNumber() && windowId.intStrict(&id) == Ok ? K_dialogObject::ofWindowId(id) : nullptr;
  t.dom = t.object ? t.object->liveDom() : nullptr;
  U_map* element = t.dom ? K_dialog::nodeAtPlace(t.dom, place) : nullptr;
  if (element && nodeTag(element) == S::focusbox.get()) t.element = element;
  return t;
}

}  // namespace

U_val K_dialog::nodePlace(K_domApi* dom, const U_map* node) {
  U_map* root = dom ? dom->root() : nullptr;
  if (!root || !node) return U_val();
  U_val path = U_val::newArray();
  for (const U_map* at = node; at != root; at = nodeParent(at)) {
    const int32_t index = nodeIndexInParent(at);
    if (index < 0) return U_val();
    path.getArrayZ()->insertAtIndex(0, U_val(index));
  }
  return path;
}

U_map* K_dialog::nodeAtPlace(K_domApi* dom, const U_val& place) {
  U_map* node = dom ? dom->root() : nullptr;
  const U_array* path = place.isArray() ? place.getArrayZ() : nullptr;
  if (!path || path->length() == 0) return nullptr;
  for (uint32_t i = 0; node && i < path->length(); ++i) {
    int32_t index = -1;
    if (path->valAtIndex(i).intStrict(&index) != Ok || index < 0 || uint32_t(index) >= nodeNumChildren(node))
      return nullptr;
    node = nodeChildAt(node, uint32_t(index));
  }
  return node;
}

int K_dialog::handleGetUserInputEventNotification(K_platformApi* platform, U_evaluator* ev, U_map* event,
                                                  U_map* state) {
  K_dialogObject* object = K_dialogObject::ofStateMap(state);
  K_domApi* dom = object ? object->liveDom() : nullptr;
  U_map* node = event ? eventDeepestHandlerNode(event) : nullptr;
  if (!dom || !node || !nodePlace(dom, node).isDefined()) return 1;
  U_array* options = selectorOptions(node);
  if (!options) return 1;
  const U_val value = valueAt(node, S::value.get());
  int32_t current = -1;
  for (uint32_t i = 0; i < options->length() && current < 0; ++i) {
    const U_array* row = options->arrayAtIndexZ(i);
    if (row && row->length() > 0 && U_val::equalShallow(row->valAtIndex(0), value)) current = int32_t(i);
  }
  const U_val type = valueAt(event, S::eventType.get());
  if (type.isSymbol() && type.getSymbolZ() == S::buttonDownNotification.get())
    return openDialogSelectorMenu(platform, ev, state, node);
  if (!type.isSymbol() || type.getSymbolZ() != S::specialKeyDownNotification.get()) return Ok;
  // The key code: eventData itself, as key events carry it, or its first
  // element.
  int32_t key = 0;
  U_val data = valueAt(event, S::eventData.get());
  if (data.isArray()) data = data.getArrayZ()->valAtIndex(0);
  if (!data.isNumber() || data.intPermissive(&key) != Ok) return Ok;
  if (key == kUp || key == kDown) {
    const int32_t last = int32_t(options->length()) - 1;
    const int32_t next = current < 0 ? 0 : key == kUp ? std::max(current - 1, 0) : std::min(current + 1, last);
    const U_array* row = options->arrayAtIndexZ(uint32_t(next));
    // Stepping changes the value and its label only: no change notification.
    if (next != current && row && row->length() > 0) {
      dom->setAttribute(node, S::value.get(), row->valAtIndex(0));
      setSpanTextTranslated(ev, dom, node, row->valAtIndex(1));
      dom->invalidate();
    }
  } else if (key == kEscape) {
    if (K_windowApi* menu = openMenuWindow(state)) {
      menu->setClosed(true);
    } else if (dom->focusedNode() == node) {
      dom->setFocus(nullptr, false);
    }
  }
  return Ok;
}

int K_dialog::openDialogSelectorMenu(K_platformApi* platform, U_evaluator* ev, U_map* state, U_map* element) {
  K_dialogObject* object = K_dialogObject::ofStateMap(state);
  K_domApi* dom = object ? object->liveDom() : nullptr;
  K_windowApi* window = object ? object->liveWindow() : nullptr;
  U_map* menuState = menuStateOf(state);
  const U_val place = nodePlace(dom, element);
  U_array* options = selectorOptions(element);
  if (!dom || !window || !menuState || !place.isDefined() || !options) return 1;
  const U_val current = valueAt(element, S::value.get());
  const U_val change = valueAt(element, S::changeNotification.get());
  U_val items = U_val::newArray();
  for (uint32_t i = 0; i < options->length(); ++i) {
    const U_array* row = options->arrayAtIndexZ(i);
    if (!row) continue;
    const U_val rowValue = row->valAtIndex(0);
    U_val choice = U_val::newArray({U_val(S::applySelectorChoice.get()), U_val(int32_t(object->windowId())),
                                    quoted(place), quoted(rowValue), row->valAtIndex(1)});
    U_val action = choice;
    if (change.isArray()) {
      // The notification runs only for a choice that took.
      U_val event = U_val::newArray(
          {U_val(S::changeNotificationEventFromParts.get()), U_val(int32_t(object->windowId())), quoted(place)});
      U_val let = U_val::newArray(
          {U_val(ES::let.get()), U_val::newArray({U_val::newArray({U_val(S::event_.get()), event})}), change});
      U_val took = U_val::newArray({U_val(S::tx_eq.get()), choice, quoted(U_val(S::ok.get()))});
      action = U_val::newArray({U_val(ES::n_if.get()), took, let});
    }
    items.push(U_val::newArray({row->valAtIndex(1), U_val(false), U_val(U_val::equalShallow(rowValue, current)),
                                U_val(S::banana.get()), action}));
  }
  glm::dvec2 screen(100, 100);
  double width = 100;
  popupPositionFromNode(&screen, &width, dom, element, 2, 0);
  U_val args = U_val::newArray({items});
  if (K_windowApi* parent = window->parent()) {
    args.push(U_val(S::kw_parent.get()));
    args.push(U_val::newObjectMap(S::window.get(), parent, parent));
  }
  U_val itemHeight = valueAt(element, S::menuItemHeightRemp.get());
  const double emToPoints = dom->renderer() ? dom->renderer()->emToPoints() : 10;
  for (const auto& [key, value] :
       {std::pair<U_symbol*, U_val>{S::kw_menuItemHeightRemp.get(), itemHeight.isNumber() ? itemHeight : U_val(0)},
        {S::kw_dividerHeightPrp.get(), U_val(0)},
        {S::kw_emToPoints.get(), U_val(emToPoints)},
        {S::kw_nudgeAndFlip.get(), U_val(false)},
        {S::kw_x.get(), U_val(screen.x)},
        {S::kw_y.get(), U_val(screen.y)},
        {S::kw_widthPoints.get(), U_val(width)}}) {
    args.push(U_val(key));
    args.push(value);
  }
  U_val menu = openContextMenu(platform, ev, args.getArrayZ());
  if (!windowOfValue(menu)) return 1;
  state->setAtKey(S::selectorContextMenu.get(), menu);
  dom->addClass(element, S::expanded.get());
  menuState->setAtKey(S::selectorPlace.get(), place);
  return Ok;
}

int K_dialog::popupPositionFromNode(glm::dvec2* outScreen, double* outWidth, K_domApi* dom, const U_map* element,
                                    int kind, double rightOffset) {
  if (!dom || !dom->renderer() || !outScreen || !outWidth || (kind != 1 && kind != 2)) return 1;
  const U_val rect = valueAt(element, S::lastInteractionPosRectPoints.get());
  auto part = [&](U_symbol* key) {
    double number = 0;
    U_val v = rect.isMap() ? valueAt(rect.getMapZ(), key) : U_val();
    if (v.isNumber()) v.doublePermissive(&number);
    return number;
  };
  const double x = part(S::x.get()), y = part(S::y.get());
  const double width = part(S::width.get()), height = part(S::height.get());
  K_windowApi* window = dom->renderer()->window();
  const double dpi = dom->renderer()->pixelsPerInch();
  if (!window || !(dpi > 0)) return 1;
  glm::dvec2 points = kind == 1 ? glm::dvec2(x + width - rightOffset, y + height) : glm::dvec2(x, y + height);
  glm::dvec2 pixels = points * dpi / 72.0;
  pixels.y += 1;
  glm::dvec2 screen = window->clientToScreen(pixels);
  if (kind == 1) {
    screen.x -= 1;
    *outWidth = width;
  } else {
    screen.x += 1;
    *outWidth = width - 144 / dpi;
  }
  *outScreen = screen;
  return Ok;
}

U_val K_dialog::applySelectorChoice(U_evaluator* ev, const U_array* args) {
  Target t = targetOf(args ? args->valAtIndex(0) : U_val(), args ? args->valAtIndex(1) : U_val());
  U_map* menuState = t.object ? menuStateOf(t.object->stateMap()) : nullptr;
  if (!t.element || !menuState) return U_val(S::error.get());
  t.dom->setAttribute(t.element, S::value.get(), args->valAtIndex(2));
  setSpanTextTranslated(ev, t.dom, t.element, args->valAtIndex(3));
  if (K_windowApi* window = t.object->liveWindow()) K_windowApi::invalidateInnermost(window);
  menuState->setAtKey(S::applied.get(), U_val(true));
  menuState->setAtKey(S::selectorPlace.get(), args->valAtIndex(1));
  return U_val(S::ok.get());
}

U_val K_dialog::newChangeNotificationEvent(const U_array* args) {
  Target t = targetOf(args ? args->valAtIndex(0) : U_val(), args ? args->valAtIndex(1) : U_val());
  if (!t.element) return U_val(S::error.get());
  return U_val::newMap({U_val(S::eventType.get()), U_val(S::changeNotification.get()),
                        U_val(S::deepestHandlerNode.get()), U_val(t.element)});
}

int K_dialog::endDialogSelectorMenu(U_evaluator*, U_map* state, bool refocus) {
  if (!state) return 1;
  U_map* menuState = menuStateOf(state);
  // Releasing the only hold on the menu's window value closes the menu.
  state->setAtKey(S::selectorContextMenu.get(), U_val());
  K_dialogObject* object = K_dialogObject::ofStateMap(state);
  K_domApi* dom = object ? object->liveDom() : nullptr;
  if (!dom) return 1;
  U_map* element = menuState ? nodeAtPlace(dom, valueAt(menuState, S::selectorPlace.get())) : nullptr;
  if (element && nodeTag(element) == S::focusbox.get()) {
    dom->setFocus(refocus ? element : nullptr, false);
    dom->removeClass(element, S::expanded.get());
  }
  K_windowApi* window = object->liveWindow();
  if (!window) return Ok;
  K_windowApi::invalidateInnermost(window);
  if (K_platformApi* platform = object->platform()) platform->activateWindow(window);
  return Ok;
}

void K_dialog::tendDialogSelectorMenu(U_evaluator* ev, U_map* state) {
  U_map* menuState = menuStateOf(state);
  if (!menuState) return;
  const U_val menu = valueAt(state, S::selectorContextMenu.get());
  K_windowApi* window = windowOfValue(menu);
  const bool closed = menu.isDefined() && (!window || window->closed());
  if (valueAt(menuState, S::applied.get()).isTruthy()) {
    menuState->setAtKey(S::applied.get(), U_val(false));
    endDialogSelectorMenu(ev, state, true);
  } else if (closed) {
    endDialogSelectorMenu(ev, state, false);
  }
}

bool K_dialog::filterDialogEvent(K_dialogObject* object, const U_val& argument) {
  U_map* state = object ? object->stateMap() : nullptr;
  if (!state || !menuIsOpen(state)) return false;
  const U_array* pair = argument.isArray() ? argument.getArrayZ() : nullptr;
  const U_val record = pair ? pair->valAtIndex(0) : U_val();
  if (!record.isPointer() || !record.u_.ptr) return false;
  const auto* event = static_cast<const K_platformEvent*>(record.u_.ptr);
  switch (event->type) {
    case K_platformEvent::TypeButtonDown:
      if (event->buttons & 1) endDialogSelectorMenu(nullptr, state, false);
      return true;
    case K_platformEvent::TypeSpecialKey:
      if (event->x == kEscape) endDialogSelectorMenu(nullptr, state, false);
      return true;
    case K_platformEvent::TypeCharacter: return true;
    default: return false;
  }
}

void K_dialog::endSelectorMenuOnFramePress(K_dialogObject* object) {
  U_map* state = object ? object->stateMap() : nullptr;
  U_map* menuState = menuStateOf(state);
  if (!windowOfValue(valueAt(state, S::selectorContextMenu.get())) || !menuState ||
      !valueAt(menuState, S::selectorPlace.get()).isDefined())
    return;
  endDialogSelectorMenu(nullptr, state, false);
}
