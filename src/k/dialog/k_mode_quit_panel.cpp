// Building and opening the mode-quit panel.
#include "k/dialog/k_mode_quit_panel.h"

#include "k/dialog/k_dialog_data.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_time_text.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Builds the panel's document from a template, then opens it as a window in two stages. The window
// is created hidden, set up as a dialog with the caller's options plus a default size, and shown
// last. Both functions read the same argument array: the message at 0, the Done button's action at
// 1, and keyword options found by searching. A missing message text gives no document, and so no
// window.
constexpr double kWidth = 600;
constexpr double kHeight = 44;

int optionIndex(const U_array* args, U_symbol* option) { return args ? args->indexOf(U_val(option)) : -1; }

// Undefined when the option is absent; otherwise the element right behind the keyword.
U_val after(const U_array* args, U_symbol* option) {
  int i = optionIndex(args, option);
  return i >= 0 ? args->valAtIndex(uint32_t(i) + 1) : U_val();
}

}  // namespace

U_val K_dialog::newModeQuitPanelKml(U_evaluator* ev, const U_array* args) {
  const char16_t* message = args && args->length() > 0 ? K_string::scriptText(args->valAtIndex(0)) : nullptr;
  if (!message) return U_val();
  U_val text(localizeInContext(ev, message));
  U_val done(localizeInContext(ev, u"||Done"));
  const char16_t* hint = K_string::scriptText(after(args, S::kw_hint.get()));
  U_val list = hint ? U_val::newArray({text, U_val(localizeInContext(ev, hint)), done}) : U_val::newArray({text, done});
  U_val kml;
  U::readFormatArray(&kml, dialogTemplate(hint ? u"modeQuitPanelTwoLines" : u"modeQuitPanelOneLine"),
                     *list.getArrayZ());
  // [kml [body class [div leftSpan [span class [button class label]]]]]
  U_array* body = kml.isArray() ? kml.getArrayZ()->arrayAtIndexZ(1) : nullptr;
  U_array* div = body ? body->arrayAtIndexZ(2) : nullptr;
  U_array* right = div ? div->arrayAtIndexZ(2) : nullptr;
  U_array* button = right ? right->arrayAtIndexZ(2) : nullptr;
  U_val action = args->valAtIndex(1);
  // The action goes between the class and the label: [button class label] becomes [button class
  // [inputAction action] label]. Without an action, element 1 may be a keyword such as :hint,
  // which is no array, so nothing is inserted.
  if (button && action.isArray()) button->insertAtIndex(2, U_val::newArray({U_val(S::inputAction.get()), action}));
  return kml;
}

U_val K_dialog::openModeQuitPanel(K_platformApi* platform, U_evaluator* ev, const U_array* args) {
  U_val kml = newModeQuitPanelKml(ev, args);
  if (!platform || !kml.isArray()) return U_val(S::error.get());
  // :doNotSetVisible holds the window back until the setup below is done.
  U_val display = U_val::newArray({kml, U_val(S::kw_doNotSetVisible.get()), U_val(S::kw_dialogKss.get()),
                                   U_val(S::kw_noTitle.get()), U_val(S::kw_noBorder.get())});
  const bool parent = optionIndex(args, S::kw_parent.get()) >= 0;
  if (parent) {
    display.push(U_val(S::kw_parent.get()));
    display.push(after(args, S::kw_parent.get()));
    display.push(U_val(S::kw_isParentRelative.get()));
  }
  U_val windowValue = K_platformScript::displayFunction(*platform, display.getArrayZ());
  K_windowApi* window = windowValue.isMap()
                            ? static_cast<K_windowApi*>(U::apiFromObjectMap(windowValue.getMapZ(), S::windowApi.get()))
                            : nullptr;
  K_domApi* dom = window ? K_windowApi::innermostDom(window) : nullptr;
  if (!dom) return U_val(S::error.get());
  window->setProperty(S::provenance.get(), U_val(S::modeQuitPanel.get()));
  U_val player;
  ev->lookup(&player, S::uiSoundPlayer_.get());
  dom->setOwner(player);
  // The size defaults go into a copy, as the caller's array is const. With :width 400 and no
  // :height, only :height 44 is added.
  U_val options = U_val::newArray();
  for (uint32_t i = 0; i < args->length(); ++i) options.push(args->valAtIndex(i));
  if (optionIndex(args, S::kw_width.get()) < 0) {
    options.push(U_val(S::kw_width.get()));
    options.push(U_val(kWidth));
  }
  if (optionIndex(args, S::kw_height.get()) < 0) {
    options.push(U_val(S::kw_height.get()));
    options.push(U_val(kHeight));
  }
  newDialogWindow(platform, ev, window, options.getArrayZ());
  // A panel with a parent is placed relative to it and is not made topmost.
  if (!parent) window->setTopmost(true);
  window->setMinMaxBoxes(false);
  // Shown only now, so that the user does not see the panel before its size, owner and frame are
  // set.
  window->setVisible(true);
  dom->playUiSound(S::contextMenuOpen.get(), U_val());
  return windowValue;
}
