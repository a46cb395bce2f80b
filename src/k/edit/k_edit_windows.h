// What the editor windows (the table editor, the pixel viewer) share of
// their window rules: option flags, the window argument, menu actions with
// `this` replaced, their entries in appWindows and the quit that passes on
// to the last window left. UI thread only.
#pragma once

#include <functional>

#include "u/value/u_val.h"

class K_platformApi;
class K_windowApi;
class U_evaluator;
struct K_platformEvent;
class U_array;
class U_map;

namespace K_editWindows {

// What an editor window is made from: the platform and window, what the
// calling evaluator holds (command queue, appWindows, translation table,
// sound player), the style sheets and the options both editors take.
struct WindowSetup {
  K_platformApi* platform = nullptr;
  U_val uiSoundPlayer;
  U_array* commandQueue = nullptr;
  U_array* appWindows = nullptr;
  U_array* translationTableHandle = nullptr;
  K_windowApi* window = nullptr;
  U_val styleList;
  bool windowSuppliedByCaller = false;
  bool noScrollBars = false;
  bool doNotChainQuit = false;
};
// Fills the setup for the window: :noScrollBars and :doNotChainQuit from
// the arguments, the evaluator's globals (a window of our own takes its
// language), and the style list: the editors' default sheets unless :reset,
// then every style-rule argument from `scan` on.
void fillWindowSetup(WindowSetup* setup, K_platformApi* platform, K_windowApi* window, bool supplied, U_evaluator* ev,
                     const U_array* args, uint32_t scan);

// True when an element of the arguments is the symbol.
bool hasSymbol(const U_array* args, U_symbol* symbol);
// The window of the first argument from `scan` on that is a map answering
// windowApi whose window has a document; null when none.
K_windowApi* windowArgument(const U_array* args, uint32_t scan);
// A one-level copy of the action with every element that is the symbol
// `this` replaced by the map; 1 when the action is no array.
int newActionWithThis(const U_val& action, U_map* object, U_val* out);
// Removes the first element of the array that is a map of the type carrying
// the object; 1 when none does.
int removeObjectMap(U_array* array, U_symbol* type, const void* object);
// When the last element of appWindows answers quitApi: [quit <it>] goes to
// the command queue, or, without one, its quit runs at once. 1 when there is
// no such window.
int chainQuitToLastWindow(U_array* appWindows, U_array* commandQueue);
// Plays the sound through the player's uiSoundPlayerApi; nothing unless the
// player is a map that answers it.
void playUiSound(const U_val& player, U_symbol* sound);

// The menu and keyboard events of an editor window: a menu command (event
// 7), or a shortcut of the menus once they are added (the pending chord kept
// in chordKey and chordModifiers), plays the item's sound and queues its
// action; a close request (event 8) runs close. True when the event was
// taken.
struct MenuEventHooks {
  std::function<void(U_symbol*)> queueAction;
  std::function<void(U_symbol*)> playSound;
  std::function<void()> close;
};
bool handleMenuEvent(const K_platformEvent& event, U_array* menus, U_map* shortcuts, bool menusAdded, int32_t* chordKey,
                     uint32_t* chordModifiers, const MenuEventHooks& hooks);

}  // namespace K_editWindows
