// What the focusable elements (input, button, link, checkbox,
// checkboxAlias, focusbox) do by themselves with presses, releases, pointer
// moves, keys and characters: their hover, press, applied, checked and focus
// classes, their input actions, the tab rings, the dialog keys Y and N, the
// pointer image over them and the interface sounds.
#include <vector>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_input_event.h"
#include "k/dom/k_layout.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/value/u_symbols.h"

namespace {

// A null node, a failed lookup and a falsy value all read as false, so flags such as focusDisabled
// can be asked for without testing the node first.
bool truthy(const U_map* node, U_symbol* name) {
  U_val v;
  return node && nodeAttribute(node, name, &v) == Ok && v.isTruthy();
}

// Undefined stands for both a null node and a failed lookup. Callers rely on that to tell "no
// capture" from a capture of 0.
U_val attributeOf(const U_map* node, U_symbol* name) {
  U_val v;
  if (!node || nodeAttribute(node, name, &v) != Ok) return U_val();
  return v;
}

// The type test comes first because u_.i means something only in an integer. An undefined value
// therefore equals no number, not even 0.
bool isIntValue(const U_val& v, int32_t value) { return v.isInt() && v.u_.i == value; }

// Nodes are compared by identity. An event without a fullNodePath gives false, which the handlers
// treat as the pointer not being over the node.
bool pathContains(const U_map* event, const U_map* node) {
  const U_array* path = event ? event->arrayAtKey(S::fullNodePath.get()) : nullptr;
  for (uint32_t i = 0; path && i < path->length(); ++i)
    if (path->mapAtIndexZ(i) == node) return true;
  return false;
}

// Every node from the root in pre-order.
void preOrder(U_map* node, std::vector<U_map*>* out) {
  if (!node) return;
  out->push_back(node);
  for (uint32_t i = 0; i < nodeNumChildren(node); ++i) preOrder(nodeChildAt(node, i), out);
}

// handleKeyDownDefault passes these keys on to the focused element. Any other key ends there
// early, unless it is a clipboard letter with control held or a dialog answer.
bool isSpecialKey(int32_t key) {
  return key == 8 || key == 9 || key == 13 || key == 27 || (key >= 33 && key <= 40) || key == 46 || key == 113;
}

// A wide string with a null pointer, a number or an undefined value counts as no text, which sends
// an input down the paths for empty fields.
bool hasTextValue(const U_map* node) {
  U_val v = attributeOf(node, S::value.get());
  return (v.isWcs() && v.u_.wcs) || (v.isArray() && v.u_.array->isString());
}

// The data of the first text node below the node, or null.
const char16_t* firstText(const K_domApi* dom, U_map* node) {
  U_map* text = dom->findTextNode(node);
  const U_mapSlot* slot = text ? text->findSlot(U_mapKey(S::data.get())) : nullptr;
  return slot ? slot->value.getWcsPermissive() : nullptr;
}

// The lengths must agree before the characters are compared, so a label that merely starts with
// the wanted word does not match. Case matters, and null text matches nothing.
bool textIs(const char16_t* text, const char16_t* wanted) {
  return text && std::char_traits<char16_t>::length(text) == std::char_traits<char16_t>::length(wanted) &&
         std::char_traits<char16_t>::compare(text, wanted, std::char_traits<char16_t>::length(wanted)) == 0;
}

}  // namespace

// ---- Focus ----------------------------------------------------------------------------------

int K_domApi::setFocus(U_map* node, bool byUser) {
  // Focusing the holder again changes nothing, so its selection attributes and backupValue survive
  // a repeated call.
  if (node && nodeHasClass(node, S::focus.get())) return Ok;
  U_symbol* tag = node ? nodeTag(node) : nullptr;
  // The refusal comes before the old focus is touched, so a node of another tag, a link for
  // example, leaves the current focus where it was. A null node passes and only clears the focus.
  if (node && tag != S::input.get() && tag != S::button.get() && tag != S::checkbox.get() && tag != S::focusbox.get())
    return 1;
  // The old holder gives up the class before the new one receives it, so the two never carry it
  // together.
  if (U_map* previous = focusedNode()) {
    removeClass(previous, S::focus.get());
    if (nodeTag(previous) == S::input.get()) {
      for (U_symbol* name :
           {S::textSelectionExtendFrom.get(), S::textSelectionExtendTo.get(), S::textSelectionBeingExtended.get(),
            S::textScrollPosition.get(), S::textSelectionNonDirectionalMinMax.get()})
        if (attributeOf(previous, name).isDefined()) setAttribute(previous, name, U_val());
    }
  }
  if (!node) return Ok;
  setClass(node, S::focus.get(), true);
  if (tag != S::input.get()) return Ok;
  U_val type = attributeOf(node, S::type.get());
  // An input without a type counts as text. With any other type it keeps the focus but gets
  // neither a preset selection nor a backup.
  if (type.isDefined() && !(type.isSymbol() && type.getSymbolZ() == S::text.get())) return Ok;
  if (byUser) {
    presetTextSelection(node, 2, false, -1);
    U_val value = attributeOf(node, S::value.get());
    const char16_t* text = hasTextValue(node) ? value.getWcsPermissive() : nullptr;
    // Records the value as it was when the user entered the field. Text goes into a new text
    // value; anything else, undefined included, is stored as it stands.
    setAttribute(node, S::backupValue.get(), text ? U_val::newText(text) : value, false);
  } else {
    presetTextSelection(node, 4, false, -1);
  }
  return Ok;
}

// Flattens the tree into pre-order, finds the starting node and scans from there, so tab order is
// tree order. The result is null when the node is not below the root or no candidate is found.
U_map* K_domApi::nextFocusable(U_map* node, bool backwards, bool wrap) const {
  if (!root_ || !node) return nullptr;
  std::vector<U_map*> nodes;
  preOrder(root_, &nodes);
  const U_val group = attributeOf(node, S::tabGroup.get());
  auto candidate = [&](U_map* n) {
    U_symbol* tag = nodeTag(n);
    // focusDisabled takes buttons, focusboxes and checkboxes out of the ring but is not consulted
    // for inputs. Links and checkbox aliases are never candidates.
    const bool fits =
        tag == S::input.get() || ((tag == S::button.get() || tag == S::focusbox.get() || tag == S::checkbox.get()) &&
                                  !truthy(n, S::focusDisabled.get()));
    return fits && attributeOf(n, S::tabGroup.get()) == group;
  };
  size_t at = nodes.size();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i] == node) at = i;
  if (at == nodes.size()) return nullptr;
  if (!backwards) {
    for (size_t i = at + 1; i < nodes.size(); ++i)
      if (candidate(nodes[i])) return nodes[i];
    // The second scan covers the whole list, the start included. With candidates A and B, going
    // forwards from B gives A; if B is the only candidate, B itself comes back.
    if (wrap)
      for (U_map* n : nodes)
        if (candidate(n)) return n;
  } else {
    // The counter runs one above the index it reads, so the unsigned value can stop at 0 without
    // wrapping: a start at 3 reads 2, 1 and 0.
    for (size_t i = at; i > 0; --i)
      if (candidate(nodes[i - 1])) return nodes[i - 1];
    if (wrap)
      for (size_t i = nodes.size(); i > 0; --i)
        if (candidate(nodes[i - 1])) return nodes[i - 1];
  }
  return nullptr;
}

// The sound does not depend on the outcome: it plays even when no next element exists or the ring
// leads back to the same one.
void K_domApi::moveFocus(U_map* from, bool backwards, bool wrap) {
  if (U_map* next = nextFocusable(from, backwards, wrap)) setFocus(next, true);
  playUiSound(S::cursorMovement.get(), U_val());
}

// ---- Applying ---------------------------------------------------------------------------------

void K_domApi::applyNode(U_map* node) {
  // applyDisabled holds back only the class; the input actions are taken either way. When the
  // class is added, it is in place before the actions run.
  if (!truthy(node, S::applyDisabled.get())) addClass(node, S::applied.get());
  takeInputActions(node);
}

// A box with neither class counts as unchecked, so its first toggle checks it. The new class goes
// on before the old one comes off, and the input actions run after both changes.
void K_domApi::toggleCheckbox(U_map* checkbox) {
  if (nodeHasClass(checkbox, S::checked.get())) {
    addClass(checkbox, S::unchecked.get());
    removeClass(checkbox, S::checked.get());
    playUiSound(S::hoverOff.get(), U_val());
  } else {
    addClass(checkbox, S::checked.get());
    removeClass(checkbox, S::unchecked.get());
    playUiSound(S::hoverOn.get(), U_val());
  }
  takeInputActions(checkbox);
}

// Acts only when the class and the pointer disagree, so a run of moves inside the element does not
// repeat the sound.
void K_domApi::pressedFollowsPointer(U_map* node, bool over, bool sounds) {
  if (!over && nodeHasClass(node, S::pressed.get())) {
    removeClass(node, S::pressed.get());
    if (sounds) playUiSound(S::hoverOff.get(), U_val());
  } else if (over && !nodeHasClass(node, S::pressed.get())) {
    addClass(node, S::pressed.get());
    if (sounds) playUiSound(S::hoverOn.get(), U_val());
  }
}

// The answer comes from the dispatch state alone; the argument is not used. Outside a dispatch, or
// with either node missing, it is false.
bool K_domApi::capturedElsewhere(U_map*) const {
  return dispatching_ && dispatchNode_ && dispatchCapturedNode_ && dispatchNode_ != dispatchCapturedNode_;
}

// ---- The default handling ------------------------------------------------------------------------

U_val K_domApi::handleInputEventDefault(U_map* event) {
  U_map* node = eventDeepestHandlerNode(event);
  // True is also the answer when there is nothing to do; of the event types below, only
  // losingFocus answers false.
  if (!node || !K_nob::of(node)) return U_val(true);
  U_symbol* type = eventType(event);
  const bool over = pathContains(event, node);
  if (type == S::buttonDown.get()) {
    if (eventButtons(event) & 1) handleButtonDownDefault(node, event);
  } else if (type == S::buttonStateUp.get()) {
    // The first button's bit must be clear, so letting go of another button while the first is
    // held is ignored: a remaining state of 1 is skipped, 0 or 2 is handled.
    if (!(eventButtons(event) & 1)) handleButtonUpDefault(node, event, over);
  } else if (type == S::cursorPosition.get()) {
    handleCursorPositionDefault(node, event, over, eventButtons(event));
  } else if (type == S::losingFocus.get()) {
    setFocus(nullptr, false);
    return U_val(false);
  } else if (type == S::character.get()) {
    handleCharacterDefault(event);
  } else if (type == S::keyDown.get() || type == S::specialKeyDown.get()) {
    handleKeyDownDefault(event);
  }
  return U_val(true);
}

// Runs the key handling whatever the event's type. The handler node only decides whether to go on,
// since the key itself acts on the focused node.
int K_domApi::handleDefaultInputAction(U_map* event) {
  U_map* node = eventDeepestHandlerNode(event);
  if (!node || !K_nob::of(node)) return 1;
  handleKeyDownDefault(event);
  return Ok;
}

int K_domApi::applyDefaultInputHandling(U_map* event, U_val* out) {
  U_map* node = eventDeepestHandlerNode(event);
  // The same table that lets the hit test choose a handler guards this call. On a refusal the
  // result is 1 and the out value stays untouched.
  if (!node || !K_layout::handlesByDefault(nodeTag(node), eventType(event))) return 1;
  U_val answer = handleInputEventDefault(event);
  if (out) *out = answer;
  return Ok;
}

U_val K_domApi::K_objectHandler::handleInputEvent(const U_val& event) {
  if (!dom_ || !event.isMap()) return U_val(true);
  return dom_->handleInputEventDefault(event.getMapZ());
}

void K_domApi::handleButtonDownDefault(U_map* node, U_map* event) {
  U_symbol* tag = nodeTag(node);
  glm::dvec2 position, size;
  if (tag == S::input.get()) {
    // The rectangle is not used. The call, made without the check for a current layout, only
    // ensures that the input has a box before it takes the focus.
    if (nodeContentBoxRect(node, &position, &size, 1) != Ok) return;
    setFocus(node, true);
    inputButtonDown(node, event);
  } else if (tag == S::checkbox.get()) {
    if (!truthy(node, S::focusDisabled.get())) setFocus(node, true);
    toggleCheckbox(node);
  } else if (tag == S::checkboxAlias.get()) {
    U_val id = attributeOf(node, S::referentId.get());
    // Focus and toggle go to the checkbox the alias refers to, not to the alias. A referentId that
    // is no symbol, or that leads to no checkbox, makes the press do nothing.
    U_map* checkbox = id.isSymbol() ? findNodeWithId(id.getSymbolZ()) : nullptr;
    if (!checkbox || nodeTag(checkbox) != S::checkbox.get()) return;
    if (!truthy(checkbox, S::focusDisabled.get())) setFocus(checkbox, true);
    toggleCheckbox(checkbox);
  } else if (tag == S::focusbox.get()) {
    if (nodeBorderBoxRect(node, &position, &size, 1) != Ok) return;
    // The first call only asks for a box; this one also demands a current layout, so an outdated
    // rectangle is never recorded. The focus still moves when the recording is skipped.
    if (nodeBorderBoxRect(node, &position, &size, 0) == Ok)
      setAttribute(node, S::lastInteractionPosRectPoints.get(),
                   U_val::newMap({U_val(S::x.get()), U_val(position.x), U_val(S::y.get()), U_val(position.y),
                                  U_val(S::width.get()), U_val(size.x), U_val(S::height.get()), U_val(size.y)}));
    if (!truthy(node, S::focusDisabled.get())) setFocus(node, true);
  } else if (tag == S::n_link.get()) {
    if (!nodeHasClass(node, S::pressed.get())) {
      addClass(node, S::pressed.get());
      if (!truthy(node, S::silent.get())) playUiSound(S::hoverOn.get(), U_val());
    }
    // For a link, capture 1 means a press began on it, 0 means the pointer rests on it, and
    // undefined means neither. The move and release handlers branch on this.
    setAttribute(node, S::capture.get(), U_val(1));
  } else if (tag == S::button.get()) {
    if (!truthy(node, S::focusDisabled.get())) setFocus(node, true);
    // A rifling button applies at once on the press; other buttons wait for the release.
    if (truthy(node, S::rifling.get())) {
      applyNode(node);
    } else if (!nodeHasClass(node, S::pressed.get())) {
      addClass(node, S::pressed.get());
      playUiSound(S::hoverOn.get(), U_val());
    }
  }
}

void K_domApi::handleButtonUpDefault(U_map* node, U_map* event, bool over) {
  U_symbol* tag = nodeTag(node);
  const bool elsewhere = capturedElsewhere(node);
  // Read once before any change, so the branches below judge the state in which the release
  // arrived.
  const U_val capture = attributeOf(node, S::capture.get());
  if (tag == S::n_link.get()) {
    if (over && !elsewhere) {
      cursorImage_ = 3;
      addClass(node, S::hoveredOver.get());
    } else if (nodeHasClass(node, S::hoveredOver.get())) {
      removeClass(node, S::hoveredOver.get());
    }
    // With capture 0 no press began on this link, so the release clears a leftover pressed class
    // without applying.
    if (isIntValue(capture, 0)) {
      if (nodeHasClass(node, S::pressed.get())) removeClass(node, S::pressed.get());
      if (!over || elsewhere) setAttribute(node, S::capture.get(), U_val());
      return;
    }
    if (over && !elsewhere) setAttribute(node, S::capture.get(), U_val(0));
    // The pressed class decides whether the link applies. Press, move off, release:
    // pressedFollowsPointer has already removed the class, so nothing happens. Moving back before
    // the release restores it, and the link applies.
    if (nodeHasClass(node, S::pressed.get())) {
      removeClass(node, S::pressed.get());
      applyNode(node);
    }
  } else if (tag == S::button.get()) {
    const bool rifling = truthy(node, S::rifling.get());
    if (!rifling && over && !elsewhere) cursorImage_ = 3;
    if (isIntValue(capture, 0)) {
      // A rifling button applied on its press, so here the release only brings its pressed class
      // and capture into line with the pointer.
      if (!rifling) return;
      if (!over || elsewhere) {
        if (nodeHasClass(node, S::pressed.get())) removeClass(node, S::pressed.get());
        setAttribute(node, S::capture.get(), U_val());
      } else if (!nodeHasClass(node, S::pressed.get())) {
        addClass(node, S::pressed.get());
      }
      return;
    }
    if (nodeHasClass(node, S::pressed.get())) {
      removeClass(node, S::pressed.get());
      applyNode(node);
    }
  } else if (tag == S::input.get()) {
    if (over) cursorImage_ = 4;
    inputButtonUp(node, event);
  } else if (tag == S::checkbox.get() || tag == S::checkboxAlias.get()) {
    if (over) cursorImage_ = 3;
  }
}

void K_domApi::handleCursorPositionDefault(U_map* node, U_map* event, bool over, int32_t buttons) {
  U_symbol* tag = nodeTag(node);
  const bool elsewhere = capturedElsewhere(node);
  const U_val capture = attributeOf(node, S::capture.get());
  if (tag == S::n_link.get()) {
    const bool silent = truthy(node, S::silent.get());
    // Hover needs all buttons up, so dragging across a link does not light it. A pressed link
    // loses the class on the next move and regains it on a release over it.
    if (over && !elsewhere && buttons == 0) {
      if (!nodeHasClass(node, S::hoveredOver.get())) addClass(node, S::hoveredOver.get());
    } else if (nodeHasClass(node, S::hoveredOver.get())) {
      removeClass(node, S::hoveredOver.get());
    }
    // While the press lasts, the pointer image stays the same even off the link, and only the
    // pressed class follows the pointer.
    if (isIntValue(capture, 1)) {
      pressedFollowsPointer(node, over, !silent);
      cursorImage_ = 3;
      return;
    }
    if (capture.isInt() && capture.u_.i != 0) return;
    if (!over || elsewhere) {
      if (nodeHasClass(node, S::pressed.get())) removeClass(node, S::pressed.get());
      if (isIntValue(capture, 0)) setAttribute(node, S::capture.get(), U_val());
      return;
    }
    cursorImage_ = 3;
    // Entering turns an undefined capture into 0, and the branch above turns 0 back into undefined
    // on leaving.
    if (!capture.isInt()) setAttribute(node, S::capture.get(), U_val(0));
  } else if (tag == S::button.get()) {
    const bool rifling = truthy(node, S::rifling.get());
    if (isIntValue(capture, 1)) {
      if (!rifling) cursorImage_ = 3;
      pressedFollowsPointer(node, over, !rifling);
      return;
    }
    if (capture.isInt() && capture.u_.i != 0) return;
    if (rifling && buttons == 0) {
      if (!over || elsewhere) {
        if (nodeHasClass(node, S::pressed.get())) removeClass(node, S::pressed.get());
        if (isIntValue(capture, 0)) setAttribute(node, S::capture.get(), U_val());
        return;
      }
      // Here pressed serves as the highlight under an idle pointer. Testing it first makes the
      // sound play on entry only.
      if (!nodeHasClass(node, S::pressed.get())) {
        addClass(node, S::pressed.get());
        std::vector<U_map*> nodes;
        preOrder(root_, &nodes);
        // The sound's argument is the button's place among the rifling buttons in tree order, from
        // 0: the third one passes 2.
        int32_t before = 0;
        for (U_map* n : nodes) {
          if (n == node) break;
          if (nodeTag(n) == S::button.get() && truthy(n, S::rifling.get())) ++before;
        }
        playUiSound(S::menuItem.get(), U_val(static_cast<int>(before)));
      }
      if (!capture.isInt()) setAttribute(node, S::capture.get(), U_val(0));
    } else if (!rifling && over && !elsewhere) {
      cursorImage_ = 3;
    }
  } else if (tag == S::input.get()) {
    if (over) cursorImage_ = 4;
    // Moves are passed on even when the pointer is outside the input; only the pointer image
    // depends on being over it.
    inputCursorPosition(node, event);
  } else if (tag == S::checkbox.get() || tag == S::checkboxAlias.get()) {
    if (over) cursorImage_ = 3;
  }
}

// ---- Keys ----------------------------------------------------------------------------------------

int K_domApi::handleKeyDownDefault(U_map* event) {
  int32_t key = 0;
  if (eventDataInt(event, &key) != Ok) return Ok;
  const uint32_t modifiers = eventModifiers(event);
  const bool shift = (modifiers & 1) != 0, control = (modifiers & 2) != 0;
  U_map* focused = focusedNode();
  U_symbol* tag = focused ? nodeTag(focused) : nullptr;
  const bool clipboardKey = key == 65 || key == 67 || key == 86 || key == 88;
  // Past this block the key is either special or a clipboard letter with control held; the
  // branches below count on that.
  if (!isSpecialKey(key)) {
    if (clipboardKey) {
      if (!control) return Ok;
    } else {
      if ((key == 89 || key == 78) && tag == S::button.get()) {
        // The dialog's answer: every button of the focused button's ring
        // labelled for the key.
        U_map* visit = focused;
        do {
          if (nodeTag(visit) == S::button.get()) {
            const char16_t* label = firstText(this, visit);
            // Labels must match exactly. With "Yes" and "No" in one ring and the focus on "No",
            // key 89 applies "Yes" and leaves the focus alone.
            const bool answers = key == 89 ? textIs(label, u"Yes") || textIs(label, u"Enter") || textIs(label, u"Okay")
                                           : textIs(label, u"No");
            if (answers) {
              if (!nodeHasClass(visit, S::pressed.get())) addClass(visit, S::pressed.get());
              applyNode(visit);
            }
          }
          visit = nextFocusable(visit, false, true);
        } while (visit && visit != focused);
      }
      return Ok;
    }
  }
  if (!focused) return Ok;
  if (key == 9) {
    moveFocus(focused, shift, true);
    return Ok;
  }
  if (tag == S::button.get()) {
    if (key == 37 || key == 39) {
      // No wrapping here, so the arrows stop at the ends of the group. A neighbour that is not a
      // button also stops them; it is not skipped.
      U_map* next = nextFocusable(focused, key == 37, false);
      if (next && nodeTag(next) == S::button.get()) {
        setFocus(next, true);
        playUiSound(S::cursorMovement.get(), U_val());
      }
    } else if (key == 27) {
      // Key 27 closes the window only while a button has the focus; in an input holding text it
      // goes to the text editing instead.
      if (K_windowApi* window = renderer_ ? renderer_->window() : nullptr) window->setClosed(true);
    } else if (key == 13 && !truthy(focused, S::applyDisabled.get())) {
      if (!nodeHasClass(focused, S::pressed.get())) addClass(focused, S::pressed.get());
      applyNode(focused);
    }
    return Ok;
  }
  // Focused checkboxes and focusboxes end here: of the keys, only 9 acts on them.
  if (tag != S::input.get()) return Ok;
  if (key == 13) {
    // An input that may not apply treats key 13 as a step forward in the ring.
    if (truthy(focused, S::applyDisabled.get())) {
      moveFocus(focused, false, true);
      return Ok;
    }
    // An input without text is given an empty one first, so the input actions find a text value.
    if (!hasTextValue(focused)) setAttribute(focused, S::value.get(), U_val::newText(u""));
    applyNode(focused);
    return Ok;
  }
  if (hasTextValue(focused)) {
    // Special keys outside this list, such as 33, 34 and 113, are ignored by an input with text.
    const bool editing = key == 8 || key == 27 || (key >= 35 && key <= 40) || key == 46 || (control && clipboardKey);
    if (editing) handleTextEditKey(focused, key, shift, control);
    return Ok;
  }
  if (control && (key == 67 || key == 88)) {
    // With no text to copy or cut, both keys empty the clipboard. The remaining editing keys have
    // no effect on an empty input.
    if (platform_) platform_->setClipboardText(u"");
    playUiSound(S::textOperation.get(), U_val(S::cutCopyPaste.get()));
  } else if (control && key == 86) {
    pasteIntoEmptyInput(focused);
    playUiSound(S::textOperation.get(), U_val(S::cutCopyPaste.get()));
  }
  return Ok;
}

int K_domApi::handleCharacterDefault(U_map* event) {
  int32_t code = 0;
  if (eventDataInt(event, &code) != Ok) return Ok;
  // Codes below 32 and 127 are not typed, nor is anything with control held. A space, code 32,
  // passes.
  if ((eventModifiers(event) & 2) || code < 32 || code == 127) return Ok;
  U_map* node = eventDeepestHandlerNode(event);
  U_map* focused = focusedNode();
  U_symbol* tag = nodeTag(node);
  // Any character that got this far toggles a checkbox, not just a space.
  if (tag == S::checkbox.get()) toggleCheckbox(focused ? focused : node);
  else if (tag == S::input.get() && focused) typeCharacter(focused, static_cast<uint32_t>(code));
  return Ok;
}
