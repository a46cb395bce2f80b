// Waiting dialogs: getUserInput opens a dialog and suspends the calling
// script until the user answers. The call leaves one step frame on the
// evaluator's stack that looks at the dialog's document for an answer and,
// while there is none, pushes itself again; the command loop waits for
// window input between such steps (k/platform/k_repl.h), which is how the
// user reaches the dialog; a call that a handler evaluates to its end waits
// for input in its own steps instead. The answer is a button symbol (ok, yes, no,
// cancel), the text of the dialog's input, or for a form the array of
// [key value] pairs, each element paired with its field by the element's
// data-formKey. Closing the window answers cancel. messageDialog is
// getUserInput with message-box defaults. With a user-input provider in the
// platform's services (k/platform/k_user_input_provider.h: scripted answers
// in tests) no window opens and the provider's answer comes back at once.
//
// Every such dialog has a state map and a K_dialogObject carried by an
// object map in it. The map holds no pointers: the dialog window is named
// by its id, the selector whose menu is open by its place in the document,
// so that a late or made-up call finds nothing instead of freed memory.
// UI thread only.
#pragma once

#include <cstdint>

#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_handler_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_platformApi;
class K_windowApi;
class U_evaluator;
struct U_symbol;

namespace K_dialog {

// The window property that holds the id of the dialog a window waits for:
// while that dialog is open the window (and every window it holds) takes no
// input. The dialog's end clears it; a dialog that went without its end
// blocks nothing, being closed.
U_symbol* modalDialogProperty();

// Opens the dialog of the options (the message first), sets the value
// register to undefined and pushes the first waiting step; on failure the
// register becomes error and nothing is pushed. The window active before
// it waits for it (modalDialogProperty) until it is answered.
void getUserInput(K_platformApi* platform, U_evaluator* ev, const U_array* options);
// The same after :noInput, and unless given :buttons ["||OK"] (with
// :error too) and :title "||Message" (or "||Error").
void messageDialog(K_platformApi* platform, U_evaluator* ev, const U_array* options);
// One look at the dialog (datum: [window value, form fields, notification
// handler, previously active window id or -1]).
void getUserInputStep(U_val& value, const U_val& datum, U_evaluator* ev);

// Status 0 and the answer (undefined while there is none); 1 when the value
// carries no window, or an applied element is neither button nor input (the
// window then stays open).
int readDialogAnswer(U_evaluator* ev, const U_val& windowValue, U_val* out);
// Status 0 and the form's pairs once an input, or a k_enter, k_ok or k_yes
// button, was applied (and no k_cancel button); 1 when there is nothing to
// collect, or an element's data-formKey names no field (logged).
int collectDialogFormValues(U_evaluator* ev, const U_val& windowValue, const U_array* formFields, U_val* out);
// True for a field with neither :isCheckbox nor :selectorValues followed by
// an array.
bool formFieldIsPlain(const U_array* field);

// The dialog's state map in a notification handler
// [progn [getUserInputHandleEventNotification event_ state] ...]; null for
// any other value.
U_map* stateMapOfHandler(const U_val& handler);

}  // namespace K_dialog

// The native side of a waiting dialog: the document's dialog object (kind
// 1), one of the window's event handlers and its callback handler. It
// concerns the selector menus of the dialog's form (k_dialog_selector_menu.h)
// and passes the window's callbacks to the document. Carried by the object
// map under dialogObject in the state map, and deleted with it; it then
// takes itself off the window and the document if they still live.
class K_dialogObject : public K_callbackHandlerApi, public U_objectApi, public K_eventHandlerApi {
 public:
  K_dialogObject(U_map* stateMap, K_domApi* dom, K_windowApi* window, K_platformApi* platform);
  K_dialogObject(const K_dialogObject&) = delete;
  K_dialogObject& operator=(const K_dialogObject&) = delete;
  ~K_dialogObject() override;

  // eventFilter (dialog kind 1): true drops the event while a selector menu
  // is open; window: the document's answer; anything else false.
  int handleCallback(U_val* out, int32_t kind, U_symbol* subject, const U_val& argument) override;
  int releaseObject(U_map* map, void* object) override;
  // A press on the window's frame ends an open selector menu.
  int handleEvent(const K_platformEvent& event, bool* handled) override;

  // The live object whose state map this is; null for any other map (one a
  // script made, or one whose dialog object is gone).
  static K_dialogObject* ofStateMap(const U_map* stateMap);
  // The live object of the window with the id, or null.
  static K_dialogObject* ofWindowId(int32_t id);
  U_map* stateMap() const { return stateMap_; }
  K_platformApi* platform() const { return platform_; }
  uint32_t windowId() const { return windowId_; }
  // The dialog window while it exists, else null.
  K_windowApi* liveWindow() const;
  // The dialog's document while its window exists and still shows it.
  K_domApi* liveDom() const;

 private:
  U_map* stateMap_;
  K_domApi* dom_;
  K_windowApi* window_;
  K_platformApi* platform_;
  uint32_t windowId_;
};
