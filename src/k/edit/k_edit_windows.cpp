// The window rules the editor windows share.
#include "k/edit/k_edit_windows.h"

#include <cstring>

#include "k/api/k_capability_apis.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_style_rules.h"
#include "k/platform/k_event_handler_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// These are free functions without state of their own that an editor window calls while it opens,
// takes input and goes away. On opening, windowArgument looks for a window among the arguments and
// fillWindowSetup gathers options, evaluator globals and style sheets into one WindowSetup. While
// the window lives, handleMenuEvent turns platform events into calls of the owner's hooks, and
// newActionWithThis binds a menu action to the owner's map before it is queued. On quitting,
// removeObjectMap has to run before chainQuitToLastWindow, or the last entry found could be the
// window that is quitting.
bool K_editWindows::hasSymbol(const U_array* args, U_symbol* symbol) {
  return args && args->indexOf(U_val(symbol)) >= 0;
}

K_windowApi* K_editWindows::windowArgument(const U_array* args, uint32_t scan) {
  for (uint32_t i = scan; args && i < args->length(); ++i) {
    U_val v = args->valAtIndex(i);
    auto* w = v.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(v.getMapZ(), S::windowApi.get())) : nullptr;
    if (w && w->dom()) return w;
  }
  return nullptr;
}

int K_editWindows::newActionWithThis(const U_val& action, U_map* object, U_val* out) {
  if (!action.isArray()) return 1;
  const U_array* source = action.getArrayZ();
  U_val copy = U_val::newArray();
  for (uint32_t i = 0; i < source->length(); ++i) {
    U_val v = source->valAtIndex(i);
    // Only top-level elements are compared, so a `this` inside a nested array stays. The copy
    // leaves the menu's own action as it was for the next use: [save this :dontAskPathname] gives
    // [save <map> :dontAskPathname].
    copy.push(v.isSymbol() && v.getSymbolZ() == S::n_this.get() ? U_val(object) : v);
  }
  *out = copy;
  return Ok;
}

int K_editWindows::removeObjectMap(U_array* array, U_symbol* type, const void* object) {
  for (uint32_t i = 0; array && i < array->length(); ++i) {
    U_map* map = array->mapAtIndexZ(i);
    void* carried = nullptr;
    // The type alone is not enough, as the array can hold maps of several windows of one kind; the
    // carried pointer picks the right one. The removal may drop the object's last reference, so a
    // caller that goes on using the object must hold one.
    if (map && U_map::getObjectPointerOfType(map, type, &carried) == Ok && carried == object) {
      array->removeAtIndex(i);
      return Ok;
    }
  }
  return 1;
}

int K_editWindows::chainQuitToLastWindow(U_array* appWindows, U_array* commandQueue) {
  if (!appWindows || appWindows->length() == 0) return 1;
  U_val last = appWindows->valAtIndex(appWindows->length() - 1);
  auto* quit = last.isMap() ? static_cast<K_quitApi*>(U::apiFromObjectMap(last.getMapZ(), S::quitApi.get())) : nullptr;
  if (!quit) return 1;
  // Queued, the quit runs later from the command queue; without a queue it runs inside this call
  // and may itself chain on to the next window.
  if (commandQueue) commandQueue->push(U_val::newArray({U_val(S::quit.get()), last}));
  else quit->quitForScript();
  return Ok;
}

void K_editWindows::playUiSound(const U_val& player, U_symbol* sound) {
  if (!player.isMap()) return;
  auto* api = static_cast<K_uiSoundPlayerApi*>(U::apiFromObjectMap(player.getMapZ(), S::uiSoundPlayerApi.get()));
  if (api) api->playUiSound(sound, U_val());
}

bool K_editWindows::handleMenuEvent(const K_platformEvent& event, U_array* menus, U_map* shortcuts, bool menusAdded,
                                    int32_t* chordKey, uint32_t* chordModifiers, const MenuEventHooks& hooks) {
  if (event.type == 7) {
    U_symbol* itemId = nullptr;
    // A menu command carries its item as a pointer whose bytes begin at x, so they are copied out
    // instead of x being read as a number.
    std::memcpy(&itemId, &event.x, sizeof itemId);
    if (itemId) {
      hooks.queueAction(itemId);
      if (U_symbol* sound = K_windowApi::menuItemSoundById(menus, itemId)) hooks.playSound(sound);
    }
    return true;
  }
  if (event.type == 8) {
    // The pixel viewer's hook can drop the last reference to its session here, so nothing after it
    // may use the menus, shortcuts or chord pointers.
    hooks.close();
    return true;
  }
  if (event.type != K_platformEvent::TypeSpecialKey || event.extra1 == 0 || !menusAdded) return false;
  int32_t key = event.x, chordFirst = 0;
  uint32_t chordFirstModifiers = 0;
  // The key goes in by address and may come back as 0, in which case no shortcut is looked up
  // below.
  K_windowApi::trackShortcutChord(&key, chordKey, chordModifiers, &chordFirst, &chordFirstModifiers, event.modifiers, 0,
                                  0, 0, 0);
  U_symbol* itemId =
      key ? K_windowApi::menuItemForShortcut(shortcuts, key, event.modifiers & 3, chordFirst, chordFirstModifiers)
          : nullptr;
  if (!itemId) return false;
  if (U_symbol* sound = K_windowApi::menuItemSoundById(menus, itemId)) hooks.playSound(sound);
  hooks.queueAction(itemId);
  return true;
}

void K_editWindows::fillWindowSetup(WindowSetup* setup, K_platformApi* platform, K_windowApi* window, bool supplied,
                                    U_evaluator* ev, const U_array* args, uint32_t scan) {
  setup->platform = platform;
  setup->window = window;
  setup->windowSuppliedByCaller = supplied;
  setup->noScrollBars = hasSymbol(args, S::kw_noScrollBars.get());
  setup->doNotChainQuit = hasSymbol(args, S::kw_doNotChainQuit.get());
  // Without an evaluator the queue, appWindows, translations and sound player keep their empty
  // defaults.
  if (ev) {
    setup->commandQueue = ev->lookupArray(S::commandQueue_.get());
    setup->appWindows = ev->lookupArray(S::appWindows_.get());
    setup->translationTableHandle = K_dialog::translationTableHandle(ev);
    ev->lookup(&setup->uiSoundPlayer, S::uiSoundPlayer_.get());
    if (!supplied && setup->translationTableHandle)
      window->setLanguage(setup->translationTableHandle->symbolAtIndexZ(1));
  }
  U_val styles = U_val::newArray();
  if (!hasSymbol(args, S::kw_reset.get()))
    for (const char16_t* sheet : {u"kml/k_scroll_bar_style.kss", u"kml/k_table_style01.kss",
                                  u"kml/k_table_style01b.kss", u"kml/k_table_style01c.kss"})
      styles.push(U_val::newText(sheet));
  for (uint32_t i = scan; args && i < args->length(); ++i)
    if (looksLikeStyleRules(args->valAtIndex(i))) styles.push(args->valAtIndex(i));
  setup->styleList = styles;
}
