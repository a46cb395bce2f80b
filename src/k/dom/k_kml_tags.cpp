// The element tags of KML and the attributes each accepts, as tables.
#include <cstring>
#include <initializer_list>

#include "k/dom/k_kml.h"
#include "u/value/u_symbols.h"

namespace {

using List = std::initializer_list<const U_symbolConstant*>;

// The tables hold the addresses of the symbol constants; get() is called only in the lookups, so
// building them at start-up does not depend on the symbols being ready.
const List kElementTags = {
    &S::kml, &S::body,  &S::n_div,  &S::p,      &S::span,     &S::table,         &S::tbody,    &S::tr,    &S::th,
    &S::td,  &S::input, &S::button, &S::n_link, &S::checkbox, &S::checkboxAlias, &S::focusbox, &S::canvas};

const List kEventHandlers = {&S::buttonDown,
                             &S::rightButtonDown,
                             &S::scrollWheelDelta,
                             &S::cursorPosition,
                             &S::buttonStateUp,
                             &S::specialKeyDown,
                             &S::character,
                             &S::specialKeyDownNotification,
                             &S::characterNotification,
                             &S::buttonDownNotification,
                             &S::changeNotification,
                             &S::losingFocus};

const List kCommon = {&S::n_class, &S::style, &S::id, &S::capture, &S::creator, &S::ignoreFocus};

const List kInput = {&S::type,
                     &S::value,
                     &S::name,
                     &S::inputAction,
                     &S::asyncInputAction,
                     &S::hideText,
                     &S::applyDisabled,
                     &S::maxLength,
                     &S::backupValue,
                     &S::tabGroup,
                     &S::textSelectionExtendFrom,
                     &S::textSelectionExtendTo,
                     &S::textSelectionNonDirectionalMinMax,
                     &S::textSelectionBeingExtended,
                     &S::textScrollPosition};
const List kButton = {&S::name,          &S::inputAction, &S::asyncInputAction, &S::focusDisabled,
                      &S::applyDisabled, &S::rifling,     &S::tabGroup};
const List kLink = {&S::name, &S::inputAction, &S::asyncInputAction, &S::applyDisabled, &S::silent, &S::url};
const List kCheckbox = {&S::name, &S::inputAction, &S::asyncInputAction, &S::focusDisabled, &S::tabGroup};
const List kCheckboxAlias = {&S::referentId};
const List kFocusbox = {&S::name,
                        &S::value,
                        &S::inputAction,
                        &S::asyncInputAction,
                        &S::lastInteractionPosRectPoints,
                        &S::options,
                        &S::menuItemHeightRemp,
                        &S::focusDisabled,
                        &S::tabGroup};
const List kCanvas = {&S::canvasType, &S::renderer};
const List kKml = {&S::head};
const List kText = {&S::data};
const List kNone = {};

// Counts for whichever tag isStructureAttribute accepts, text nodes included; the list after it
// counts for input alone.
const List kStructureAnyTag = {&S::capture, &S::data, &S::id};
const List kStructureInput = {&S::value, &S::textSelectionExtendFrom, &S::textSelectionNonDirectionalMinMax,
                              &S::textSelectionExtendTo, &S::textScrollPosition};

bool inList(const List& list, const U_symbol* s) {
  // Null is refused before the loop, so it cannot match a constant whose get() gives null.
  if (!s) return false;
  // Symbols are compared by address, so a name is found only as the very symbol the constant
  // holds.
  for (const U_symbolConstant* c : list)
    if (c->get() == s) return true;
  return false;
}

// Answers a reference to a static table, usable after the call. A tag without attributes of its
// own, such as span, falls through to the empty list and is left with what isKnownAttribute
// accepts everywhere.
const List& ownAttributes(const U_symbol* tag) {
  if (tag == S::input.get()) return kInput;
  if (tag == S::button.get()) return kButton;
  if (tag == S::n_link.get()) return kLink;
  if (tag == S::checkbox.get()) return kCheckbox;
  if (tag == S::checkboxAlias.get()) return kCheckboxAlias;
  if (tag == S::focusbox.get()) return kFocusbox;
  if (tag == S::canvas.get()) return kCanvas;
  if (tag == S::kml.get()) return kKml;
  if (tag == S::tx_hash_hash_text.get()) return kText;
  return kNone;
}

bool isDataName(const U_symbol* name) {
  const char16_t prefix[] = u"data-";
  // Leaves at the first unit that differs, so a shorter terminated name is not read past its end:
  // "da" fails at its terminator. The bare prefix with nothing after it passes. The name must not
  // be null; isKnownAttribute checks that first.
  for (int i = 0; i < 5; ++i)
    if (name->name_[i] != prefix[i]) return false;
  return true;
}

// The text tag is missing from kElementTags, so isElementTag refuses it; attribute checks have to
// let it in here.
bool isTagOrText(const U_symbol* tag) { return isElementTag(tag) || tag == S::tx_hash_hash_text.get(); }

}  // namespace

bool isElementTag(const U_symbol* tag) { return inList(kElementTags, tag); }

bool isEventHandlerAttribute(const U_symbol* name) { return inList(kEventHandlers, name); }

bool isKnownAttribute(const U_symbol* tag, const U_symbol* name) {
  if (!name || !isTagOrText(tag)) return false;
  // The first three tests do not look at the tag: a class, an event handler or a data- name is
  // known on each accepted tag, even a text node.
  return inList(kCommon, name) || isEventHandlerAttribute(name) || isDataName(name) || inList(ownAttributes(tag), name);
}

bool isStructureAttribute(const U_symbol* tag, const U_symbol* name) {
  if (!name || !isTagOrText(tag)) return false;
  // On an input, value counts here; on a button the second half is not reached and only capture,
  // data and id count.
  return inList(kStructureAnyTag, name) || (tag == S::input.get() && inList(kStructureInput, name));
}

// The type is tested first because u_.array may be read only when the value holds an array.
bool isKmlDocument(const U_val& value) { return value.isArray() && value.u_.array->symbolAtIndexZ(0) == S::kml.get(); }

bool isKmlValue(const U_val& value) {
  // Accepts two shapes, a single element like [div ...] and a list that starts with one, like
  // [[div ...] ...]. Only the first item is examined.
  if (!value.isArray()) return false;
  U_array* a = value.u_.array;
  if (isElementTag(a->symbolAtIndexZ(0))) return true;
  U_array* first = a->arrayAtIndexZ(0);
  return first && isElementTag(first->symbolAtIndexZ(0));
}
