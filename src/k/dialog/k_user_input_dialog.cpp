// Waiting dialogs: opening, the waiting step, reading the answer and the
// form's pairs, and the dialog object.
#include "k/dialog/k_user_input_dialog.h"
#include "k/dialog/k_dialog_options.h"

#include <unordered_set>

#include "k/dialog/k_dialog_selector_menu.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "k/platform/k_user_input_provider.h"
#include "k/text/k_time_text.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using K_dialogOptions::after;
using K_dialogOptions::windowOfValue;

// The longest wait for input in one step of a dialog that no command loop
// waits for.
constexpr int kWaitingMilliseconds = 10;

bool has(const U_array* options, U_symbol* option) { return options && options->indexOf(U_val(option)) >= 0; }

// The flag sits in the window value's map, so it is set per dialog; a missing one leaves the
// sounds on.
bool quietButtons(const U_val& windowValue) {
  U_val quiet;
  return windowValue.isMap() &&
         windowValue.getMapZ()->getValAtKey(U_val(S::noAppliedButtonSounds.get()), &quiet) == Ok && quiet.isTruthy();
}

// The value's own release: it stops carrying the window, which closes when
// nothing else holds it.
void giveUpWindow(const U_val& windowValue) {
  if (windowValue.isMap()) windowValue.getMapZ()->releaseObject();
}

bool isButtonWith(const U_map* node, U_symbol* cls) {
  return nodeTag(node) == S::button.get() && nodeHasClass(node, cls);
}

U_val textValueOf(const U_map* node) {
  U_val value;
  nodeAttribute(node, S::value.get(), &value);
  return value;
}

// The field whose key is the symbol, or null.
const U_array* fieldWithKey(const U_array* fields, const U_val& key) {
  // A key that is no symbol, like a null field list, ends the loop before it starts.
  for (uint32_t i = 0; fields && key.isSymbol() && i < fields->length(); ++i) {
    const U_array* field = fields->arrayAtIndexZ(i);
    if (field && field->symbolAtIndexZ(0) == key.getSymbolZ()) return field;
  }
  return nullptr;
}

// Makes the window that was active before the dialog active again, when it
// still exists, and lets it take input again.
void reactivatePrevious(K_platformApi* platform, int32_t previousId) {
  if (!platform || previousId < 0) return;
  // Looked up by id because the window may have closed while the dialog was waiting; a kept
  // pointer could dangle.
  K_windowApi* previous = platform->windowById(previousId);
  if (!previous) return;
  previous->setProperty(K_dialog::modalDialogProperty(), U_val());
  platform->activateWindow(previous);
}

// The one way out for a wait that getUserInputStep ends, whether with an answer or an error. It
// pushes no further frame, so the value set here is what the waiting script receives.
void finish(U_val& value, K_platformApi* platform, U_evaluator* ev, U_map* state, int32_t previousId,
            const U_val& answer) {
  // An open selector menu's actions hold the state map: ending the menu
  // breaks that cycle, and no menu outlives its dialog.
  U_val menu;
  if (state && state->getValAtKey(U_val(S::selectorContextMenu.get()), &menu) == Ok && menu.isDefined())
    K_dialog::endDialogSelectorMenu(ev, state, false);
  reactivatePrevious(platform, previousId);
  value = answer;
}

// The live dialog objects: a state map counts only when its object is one.
std::unordered_set<const K_dialogObject*>& liveDialogObjects() {
  // The constructor adds an object and the destructor removes it, so a pointer found in this set
  // may be dereferenced.
  static std::unordered_set<const K_dialogObject*> live;
  return live;
}

}  // namespace

U_symbol* K_dialog::modalDialogProperty() {
  static U_symbol* const name = U::internSymbol(u"modalDialog");
  return name;
}

// Expects the shape getUserInput builds, [progn [getUserInputHandleEventNotification event_ state]
// callerHandler], and returns the state map at index 2 of the inner call. Anything else gives
// null.
U_map* K_dialog::stateMapOfHandler(const U_val& handler) {
  const U_array* wrapper = handler.isArray() ? handler.getArrayZ() : nullptr;
  const U_array* call = wrapper && wrapper->symbolAtIndexZ(0) == S::progn.get() ? wrapper->arrayAtIndexZ(1) : nullptr;
  if (!call || call->symbolAtIndexZ(0) != S::getUserInputHandleEventNotification.get()) return nullptr;
  return call->mapAtIndexZ(2);
}

// Opens the dialog and returns without an answer: it leaves a getUserInputStep frame on the
// evaluator, which runs again and again until the user has answered. A state map shared by the
// event handler, the dialog object and the steps ties these together.
void K_dialog::getUserInput(K_platformApi* platform, U_evaluator* ev, const U_array* options) {
  if (!platform || !options) return ev->setValue(U_val(S::error.get()));
  // A provider (scripted answers in tests) answers at once: no window, no
  // waiting step.
  if (const std::shared_ptr<K_userInputProvider>& provider = platform->services().userInputs)
    return ev->setValue(provider->answerUserInput(options));
  const U_val callerHandler = after(options, S::kw_eventNotificationHandler.get());
  U_val state = U_val::newMap(S::selectorContextMenuState.get(), U_val::newMap());
  // Our notification call comes first in the progn and the caller's own handler, if there is one,
  // after it.
  U_val handler = U_val::newArray(
      {U_val(S::progn.get()),
       U_val::newArray({U_val(S::getUserInputHandleEventNotification.get()), U_val(S::event_.get()), state})});
  if (callerHandler.isDefined()) handler.push(callerHandler);
  // The handler is swapped in a copy, so the caller's options stay as they were. An existing
  // handler's slot is overwritten, since it already sits inside the new one; otherwise keyword and
  // handler are appended.
  U_val copy(false, options->newClone());
  const int at = copy.getArrayZ()->indexOf(U_val(S::kw_eventNotificationHandler.get()));
  if (at >= 0 && uint32_t(at) + 1 < copy.getArrayZ()->length()) {
    copy.getArrayZ()->setAtIndex(uint32_t(at) + 1, handler);
  } else {
    copy.push(U_val(S::kw_eventNotificationHandler.get()));
    copy.push(handler);
  }
  // Asked before the dialog opens, because afterwards the dialog itself may be the active window.
  // -1 stands for none.
  K_windowApi* active = platform->activeWindow();
  const int32_t previousId = active ? int32_t(active->id()) : -1;

  U_val windowValue = newDialog(platform, ev, copy.getArrayZ());
  K_windowApi* window = windowOfValue(windowValue);
  K_domApi* dom = window ? window->dom() : nullptr;
  // Returning here leaves nothing to undo: the active window is marked as blocked only below.
  if (!dom) return ev->setValue(U_val(S::error.get()));
  window->setProperty(S::provenance.get(), U_val(S::getUserInputDialog.get()));
  // A form is modal, as the desktop's are: the main window's menus must not
  // start a second command under a question that is not answered yet.
  if (active && active != window) active->setProperty(modalDialogProperty(), U_val(int32_t(window->id())));
  U_map* stateMap = state.getMapZ();
  stateMap->setAtKey(S::dialogWindowId.get(), U_val(int32_t(window->id())));
  auto* object = new K_dialogObject(stateMap, dom, window, platform);
  // The state map carries the object from here on, and ofStateMap finds it again under this key.
  stateMap->setAtKey(S::dialogObject.get(), U_val::newObjectMap(S::dialogObject.get(), object, object));

  U_val fields = after(options, S::kw_formFields.get());
  // getUserInputStep reads these by position: window value, form fields, handler, previous
  // window's id. Keep both in step.
  U_val datum = U_val::newArray({windowValue, fields, handler, U_val(previousId)});
  ev->pushFrame(getUserInputStep, std::move(datum), ev->env_);
  ev->setValue(U_val());
}

// Fills in what the caller left out and hands over to getUserInput, which also checks the
// platform. ["Saved"] becomes ["Saved" :noInput :buttons ["||OK"] :title "||Message"]; with :error
// among the options the title is "||Error". The caller's own buttons and title are kept.
void K_dialog::messageDialog(K_platformApi* platform, U_evaluator* ev, const U_array* options) {
  if (!options) return ev->setValue(U_val(S::error.get()));
  U_val copy(false, options->newClone());
  copy.push(U_val(S::kw_noInput.get()));
  const bool error = has(options, S::kw_error.get());
  if (!has(options, S::kw_buttons.get())) {
    copy.push(U_val(S::kw_buttons.get()));
    // One button that says what it does, an error or not: a button
    // labelled Error reads as a second message.
    copy.push(U_val::newArray({U_val(u"||OK")}));
  }
  if (!has(options, S::kw_title.get())) {
    copy.push(U_val(S::kw_title.get()));
    copy.push(U_val(error ? u"||Error" : u"||Message"));
  }
  getUserInput(platform, ev, copy.getArrayZ());
}

// One round of the wait: it looks for a form result, then for a single answer, and with neither
// pushes itself again with the same datum. Nothing blocks here except the short wait for
// evaluators that run to completion.
void K_dialog::getUserInputStep(U_val& value, const U_val& datum, U_evaluator* ev) {
  const U_array* d = datum.isArray() ? datum.getArrayZ() : nullptr;
  K_platformApi* platform = K_platformApi::boundPlatform(ev);
  if (!d || d->length() < 4) {
    value = U_val(S::error.get());
    return;
  }
  const U_val windowValue = d->valAtIndex(0);
  const U_val fields = d->valAtIndex(1);
  U_map* state = stateMapOfHandler(d->valAtIndex(2));
  // Stays negative when no window was active before, and reactivatePrevious then does nothing.
  int32_t previousId = -1;
  d->valAtIndex(3).intStrict(&previousId);

  U_val answer;
  const U_array* fieldList = fields.isArray() ? fields.getArrayZ() : nullptr;
  // The form has to be tried first: readDialogAnswer would answer an applied OK button with the
  // symbol ok and give up the window before the fields were read. When the form has no result, the
  // window is untouched and the reading below can go on.
  if (fieldList && fieldList->length() > 0 && collectDialogFormValues(ev, windowValue, fieldList, &answer) == Ok)
    return finish(value, platform, ev, state, previousId, answer);
  if (readDialogAnswer(ev, windowValue, &answer) != Ok)
    return finish(value, platform, ev, state, previousId, U_val(S::error.get()));
  // Undefined means that nothing has been applied yet, so the wait continues.
  if (answer.isDefined()) return finish(value, platform, ev, state, previousId, answer);
  if (state) tendDialogSelectorMenu(ev, state);
  // Called from a handler or another native caller that runs the script to
  // its end, no command loop waits for input between the steps: without
  // this wait the dialog could never be answered and the program would hang.
  if (ev->runsToCompletion() && platform) platform->waitForMessages(kWaitingMilliseconds);
  U_val again = datum;
  ev->pushFrame(getUserInputStep, std::move(again), ev->env_);
  value = U_val();
}

// Three outcomes: 1 when the value has no window or the applied element is neither input nor
// button; Ok with undefined while nothing is applied; Ok with a defined answer once the user has
// decided. With an answer the window is given up, so it can be read only once.
int K_dialog::readDialogAnswer(U_evaluator* ev, const U_val& windowValue, U_val* out) {
  K_windowApi* window = windowOfValue(windowValue);
  if (!window || !out) return 1;
  const bool quiet = quietButtons(windowValue);
  // A window closed by its frame counts as Cancel. It is checked before its document is asked for
  // anything.
  if (window->closed()) {
    playUiSound(ev, S::cancel.get(), U_val());
    giveUpWindow(windowValue);
    *out = U_val(S::cancel.get());
    return Ok;
  }
  K_domApi* dom = K_windowApi::innermostDom(window);
  U_map* applied = dom ? dom->findNodeWithClass(nullptr, S::applied.get()) : nullptr;
  if (!applied) {
    *out = U_val();
    return Ok;
  }
  U_val answer;
  // An applied input answers with its own text, without any button.
  if (nodeTag(applied) == S::input.get()) {
    answer = textValueOf(applied);
  } else if (nodeTag(applied) != S::button.get()) {
    // The class tests below run in order, so a button with both k_cancel and k_ok cancels.
    return 1;
  } else if (nodeHasClass(applied, S::k_cancel.get())) {
    if (!quiet) dom->playUiSound(S::cancel.get(), U_val());
    giveUpWindow(windowValue);
    *out = U_val(S::cancel.get());
    return Ok;
  } else if (nodeHasClass(applied, S::k_enter.get())) {
    U_map* input = dom->findNodeWithTag(nullptr, S::input.get());
    // Without an input the answer is the empty text and not undefined, which the waiting step
    // would take for no answer yet.
    answer = input ? textValueOf(input) : U_val(u"");
  } else if (nodeHasClass(applied, S::k_ok.get())) {
    answer = U_val(S::ok.get());
  } else if (nodeHasClass(applied, S::k_yes.get())) {
    answer = U_val(S::yes.get());
  } else if (nodeHasClass(applied, S::k_no.get())) {
    answer = U_val(S::no.get());
  } else {
    // A button that answers nothing: the next step finds the value without
    // its window and answers error.
    giveUpWindow(windowValue);
    *out = U_val();
    return Ok;
  }
  // The sound comes before the window is given up, since that may close the window the document
  // belongs to.
  if (!quiet) dom->playUiSound(S::yesNoEnterOkay.get(), U_val());
  giveUpWindow(windowValue);
  *out = answer;
  return Ok;
}

// Turns an accepted form into an array of [key value] pairs. Every return of 1 comes before the
// sound and before the window is given up, so the caller can still use readDialogAnswer on the
// same window.
int K_dialog::collectDialogFormValues(U_evaluator*, const U_val& windowValue, const U_array* formFields, U_val* out) {
  K_windowApi* window = windowOfValue(windowValue);
  K_domApi* dom = window && !window->closed() ? K_windowApi::innermostDom(window) : nullptr;
  if (!dom || !out) return 1;
  U_val applied(false, dom->findAllNodesWithClass(nullptr, S::applied.get()));
  const U_array* list = applied.isArray() ? applied.getArrayZ() : nullptr;
  if (!list || list->length() == 0) return 1;
  // Only an applied input or an accepting button accepts the form: k_no and
  // k_cancel answer by their symbols (readDialogAnswer).
  bool accepted = false;
  for (uint32_t i = 0; i < list->length(); ++i) {
    const U_map* node = list->mapAtIndexZ(i);
    // One applied Cancel button outweighs every other applied element, wherever it stands in the
    // list.
    if (isButtonWith(node, S::k_cancel.get())) return 1;
    if (nodeTag(node) == S::input.get() || isButtonWith(node, S::k_enter.get()) || isButtonWith(node, S::k_ok.get()) ||
        isButtonWith(node, S::k_yes.get()))
      accepted = true;
  }
  if (!accepted) return 1;
  // The three kinds of element that can carry a form value; each is read in its own way below.
  U_val tags = U_val::newArray({U_val(S::input.get()), U_val(S::checkbox.get()), U_val(S::focusbox.get())});
  U_val found(false, dom->findAllNodesWithTagIn(nullptr, tags.getArrayZ()));
  const U_array* elements = found.isArray() ? found.getArrayZ() : nullptr;
  if (!elements || elements->length() == 0) return 1;
  U_val pairs = U_val::newArray();
  for (uint32_t i = 0; i < elements->length(); ++i) {
    const U_map* element = elements->mapAtIndexZ(i);
    U_val key;
    // Elements the form builder did not make (none in a form) pair with nothing.
    if (nodeAttribute(element, S::tx_data_dash_formKey.get(), &key) != Ok) continue;
    // A key the description does not list drops the whole result, not just this pair.
    if (!fieldWithKey(formFields, key)) {
      U_LOG(u"collectDialogFormValues(): the form has no field ~s", key);
      return 1;
    }
    U_symbol* tag = nodeTag(element);
    if (tag == S::checkbox.get()) {
      // A checkbox gives a pair either way: with key a, [a true] when checked and [a false] when
      // not.
      pairs.push(U_val::newArray({key, U_val(nodeHasClass(element, S::checked.get()))}));
    } else if (tag == S::focusbox.get()) {
      pairs.push(U_val::newArray({key, textValueOf(element)}));
    } else {
      U_val text = textValueOf(element);
      // An input whose value is no text is left out of the pairs, so a reader of the result must
      // allow for missing keys.
      if (K_string::scriptText(text)) pairs.push(U_val::newArray({key, text}));
    }
  }
  if (!quietButtons(windowValue)) dom->playUiSound(S::yesNoEnterOkay.get(), U_val());
  giveUpWindow(windowValue);
  *out = pairs;
  return Ok;
}

// A field counts as plain when it is neither a checkbox nor a selector with a list. [name "Name"
// "x"] is plain, and so is one whose :selectorValues is followed by something other than an array;
// a null field is not.
bool K_dialog::formFieldIsPlain(const U_array* field) {
  if (!field || field->indexOf(U_val(S::kw_isCheckbox.get())) >= 0) return false;
  const int at = field->indexOf(U_val(S::kw_selectorValues.get()));
  return at < 0 || !field->valAtIndex(uint32_t(at) + 1).isArray();
}

// ---- The dialog object ------------------------------------------------------------------

K_dialogObject::K_dialogObject(U_map* stateMap, K_domApi* dom, K_windowApi* window, K_platformApi* platform)
    : stateMap_(stateMap), dom_(dom), window_(window), platform_(platform), windowId_(window->id()) {
  // Besides entering the live set, the object hooks itself into the document and the window in
  // three places. The destructor takes back each of them, so a new link needs its counterpart
  // there.
  liveDialogObjects().insert(this);
  dom_->setDialogObject(1, this);
  window_->addEventHandlerObject(this);
  window_->setCallbackHandler(this);
}

K_dialogObject::~K_dialogObject() {
  // Done before the early return, so the set never keeps a deleted object, even when the window is
  // already gone.
  liveDialogObjects().erase(this);
  // Null when the platform or the window no longer exists; the stored pointers must not be
  // followed then.
  K_windowApi* window = liveWindow();
  if (!window) return;
  window->removeEventHandlerObject(this);
  // Cleared only while it is still this object; a handler set later by someone else stays.
  if (window->callbackHandler() == this) window->setCallbackHandler(nullptr);
  if (window->dom() == dom_) dom_->setDialogObject(0, nullptr);
}

K_dialogObject* K_dialogObject::ofStateMap(const U_map* stateMap) {
  U_val carrier;
  if (!stateMap || stateMap->getValAtKey(U_val(S::dialogObject.get()), &carrier) != Ok || !carrier.isMap())
    return nullptr;
  void* pointer = nullptr;
  if (U_map::getObjectPointerOfType(carrier.getMapZ(), S::dialogObject.get(), &pointer) != Ok) return nullptr;
  auto* object = static_cast<K_dialogObject*>(pointer);
  // The live set is asked first, as the map may carry a pointer to a deleted object, and only a
  // live one can be read. The second test refuses an object that was made for another state map.
  if (!liveDialogObjects().count(object) || object->stateMap_ != stateMap) return nullptr;
  return object;
}

K_dialogObject* K_dialogObject::ofWindowId(int32_t id) {
  // The set holds const pointers, hence the cast for the caller. A matching id is not enough: the
  // window must still be there.
  for (const K_dialogObject* object : liveDialogObjects())
    if (int64_t(object->windowId_) == id && object->liveWindow()) return const_cast<K_dialogObject*>(object);
  return nullptr;
}

K_windowApi* K_dialogObject::liveWindow() const {
  // The order matters: platform_ may be called only once it is known to be live.
  if (!K_platformApi::isLivePlatform(platform_)) return nullptr;
  K_windowApi* window = platform_->windowById(int32_t(windowId_));
  // If the id now belongs to a different window, the stored pointer is stale and the answer is
  // null.
  return window == window_ ? window : nullptr;
}

K_domApi* K_dialogObject::liveDom() const {
  K_windowApi* window = liveWindow();
  // The window may have been given another document since; dom_ then no longer counts.
  return window && window->dom() == dom_ ? dom_ : nullptr;
}

// Event filtering (kind 1) is decided by filterDialogEvent, and callbacks about the window are
// passed to the document, whose status is returned. Everything else, including a window callback
// without a live document, answers false with Ok.
int K_dialogObject::handleCallback(U_val* out, int32_t kind, U_symbol* subject, const U_val& argument) {
  U_val answer(false);
  if (kind == 1 && subject == S::eventFilter.get()) {
    answer = U_val(K_dialog::filterDialogEvent(this, argument));
  } else if (subject == S::window.get()) {
    if (K_domApi* dom = liveDom()) return dom->windowCallback(out, kind, subject, argument);
  }
  if (out) *out = answer;
  return Ok;
}

int K_dialogObject::releaseObject(U_map*, void*) {
  // The object ends its own life here, so it must come from new, as in getUserInput, and must not
  // be touched after this call.
  delete this;
  return Ok;
}

int K_dialogObject::handleEvent(const K_platformEvent& event, bool* handled) {
  // Other events return Ok with handled unchanged, which leaves them to further handlers.
  if (event.type != K_platformEvent::TypeFrameButtonDown) return Ok;
  if (handled) *handled = true;
  K_dialog::endSelectorMenuOnFramePress(this);
  return Ok;
}
