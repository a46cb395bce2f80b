// Selector menus in waiting dialogs: a form's selector (a focusbox with
// options rows [value label ...] and its value) drops down a context menu of
// its choices when pressed, steps through them with Up and Down, and loses
// the menu or the focus on Escape. A choice sets the selector's value and
// label and runs its changeNotification; the next waiting step puts the
// focus back on it. The state lives in the dialog's state map
// (k_user_input_dialog.h): selectorContextMenu holds the open menu's window
// value, selectorContextMenuState holds applied and selectorPlace (the
// selector's place in its document: the child indexes from the root). A
// menu's actions name the dialog window's id and that place, never a
// pointer (nor the state map, which would hold the menu that holds them), so
// a choice made after the dialog went, or a call a script made up, finds
// nothing and answers error. UI thread only.
#pragma once

#include <glm/vec2.hpp>

#include "u/value/u_val.h"

class K_dialogObject;
class K_domApi;
class K_platformApi;
class U_evaluator;

namespace K_dialog {

// A selector's notification (buttonDownNotification opens its menu,
// specialKeyDownNotification steps or escapes). 1 when the state map is no
// live dialog's, or the event's node is not a selector with options of that
// dialog's document.
int handleGetUserInputEventNotification(K_platformApi* platform, U_evaluator* ev, U_map* event, U_map* state);
// Opens the menu of the selector's options below it. 1 without a live
// dialog or when the element is not in its document.
int openDialogSelectorMenu(K_platformApi* platform, U_evaluator* ev, U_map* state, U_map* element);
// The screen point and width (points) of a pop-up below the element's last
// interaction rectangle: kind 1 right-aligned (minus the offset), kind 2
// left-aligned and two pixels narrower. 1 (outputs untouched) without a
// renderer or for another kind.
int popupPositionFromNode(glm::dvec2* outScreen, double* outWidth, K_domApi* dom, const U_map* element, int kind,
                          double rightOffset);
// [applySelectorChoice windowId place value label]: ok, or error (nothing
// touched) unless the id names a live waiting dialog's window and the place
// still holds a selector of its document.
U_val applySelectorChoice(U_evaluator* ev, const U_array* args);
// [changeNotificationEventFromParts windowId place]: {[eventType
// changeNotification] [deepestHandlerNode selector]}, or error as above.
U_val newChangeNotificationEvent(const U_array* args);
// Drops the open menu (its window closes), moves the focus to the selector
// or off it, takes expanded off it and makes the dialog window active. 0;
// 1 when the state map is no live dialog's.
int endDialogSelectorMenu(U_evaluator* ev, U_map* state, bool refocus);
// What each waiting step does for the menu: an applied choice ends it with
// the focus on the selector, a menu that closed ends it without.
void tendDialogSelectorMenu(U_evaluator* ev, U_map* state);
// The dialog object's event filter: with a menu open, a button press is
// dropped (a primary press ends the menu first), a special key too (Escape
// ends the menu first), and a character; without a menu nothing is.
bool filterDialogEvent(K_dialogObject* object, const U_val& argument);
// A press on the dialog's frame ends an open menu.
void endSelectorMenuOnFramePress(K_dialogObject* object);

// The node's place in its document (the child indexes from the root), or
// undefined for a node outside it; and the node at a place, or null.
U_val nodePlace(K_domApi* dom, const U_map* node);
U_map* nodeAtPlace(K_domApi* dom, const U_val& place);

}  // namespace K_dialog
