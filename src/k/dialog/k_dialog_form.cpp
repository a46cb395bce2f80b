// Building the rows of a dialog form, and appending form fields.
#include "k/dialog/k_dialog_form.h"

#include <string>

#include "k/dialog/k_dialog_data.h"
#include "k/dialog/k_dialog_options.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_kml.h"
#include "k/text/k_time_text.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

using K_dialogOptions::after;

// The arguments fill the template by position, so their order at each call must match the named
// template. An unknown name reads the empty text, and callers test isArray before they use the
// result.
U_val fromTemplate(const char16_t* name, std::initializer_list<U_val> args) {
  U_array list(args);
  U_val out;
  U::readFormatArray(&out, K_dialog::dialogTemplate(name), list);
  return out;
}

// The whole field is searched, so an option counts wherever it stands, even in the value's place
// at index 2, where appendTextLineFormField puts the kind.
bool has(const U_array* field, U_symbol* option) { return field->indexOf(U_val(option)) >= 0; }

// An undefined default lets the caller see that the option is missing or not a number; buildField
// chooses between the fixed-label and plain templates that way.
U_val numberAfter(const U_array* field, U_symbol* option, const U_val& dflt) {
  U_val value = after(field, option);
  return value.isNumber() ? value : dflt;
}

// Code points, a surrogate pair counting once.
int codePoints(const char16_t* text) {
  // Low surrogates (0xDC00 to 0xDFFF) are skipped, so a letter followed by one surrogate pair is
  // three units but counts 2. Null counts 0.
  int count = 0;
  for (const char16_t* c = text; c && *c; ++c)
    if (*c < 0xDC00 || *c > 0xDFFF) ++count;
  return count;
}

bool isText(const U_val& value) { return K_string::scriptText(value) != nullptr; }

// Tells children from attributes: a child is a text or an array that begins with an element tag.
// The functions that insert attributes look for the boundary between the two with this test.
bool isChild(const U_val& value) {
  if (isText(value)) return true;
  return value.isArray() && isElementTag(value.getArrayZ()->symbolAtIndexZ(0));
}

enum class Kind { paragraph, subtitle, readOnly, selector, checkbox, textInput };

// The field's kind; on the same line paragraphs and subtitles are inputs.
Kind kindOf(const U_array* field, bool sameLine) {
  // The order of the tests settles fields that carry several options. With both a checkbox and
  // selector values, a field on its own row becomes a selector, but on the same line a checkbox.
  if (!sameLine && has(field, S::kw_paragraph.get())) return Kind::paragraph;
  if (!sameLine && has(field, S::kw_subtitle.get())) return Kind::subtitle;
  if (has(field, S::kw_readOnly.get())) return Kind::readOnly;
  if (sameLine) {
    if (has(field, S::kw_isCheckbox.get())) return Kind::checkbox;
    if (has(field, S::kw_selectorValues.get())) return Kind::selector;
    return Kind::textInput;
  }
  if (has(field, S::kw_selectorValues.get())) return Kind::selector;
  if (has(field, S::kw_isCheckbox.get())) return Kind::checkbox;
  return Kind::textInput;
}

// The selector's value and the text it shows: the row that begins with the
// given value, else the given value's own display text; without a value the
// first row.
void selectorChoice(const U_array* field, U_val* value, std::u16string* shown) {
  U_val rows = after(field, S::kw_selectorValues.get());
  U_array* list = rows.isArray() ? rows.getArrayZ() : nullptr;
  int at = field->indexOf(U_val(S::kw_selectorValue.get()));
  // A :selectorValue that ends the field has no value after it, so the first row is used as if the
  // option were absent.
  if (at >= 0 && uint32_t(at) + 1 < field->length()) {
    *value = field->valAtIndex(uint32_t(at) + 1);
    // The value's own display text is set first and stays unless a row matches. With rows [a
    // "Alpha"] and [b "Beta"], the value b shows "Beta", while c shows its printed form. The
    // printed value must live until its text has been copied.
    const U_val printed = U::printified(*value);
    const char16_t* display = printed.getWcsPermissive();
    *shown = display ? display : u"";
    for (uint32_t i = 0; list && i < list->length(); ++i) {
      U_array* row = list->arrayAtIndexZ(i);
      if (row && U_val::equalShallow(row->valAtIndex(0), *value) && isText(row->valAtIndex(1))) {
        *shown = K_string::scriptText(row->valAtIndex(1));
        return;
      }
    }
    return;
  }
  shown->clear();
  // With no rows the value stays undefined and the shown text empty.
  U_array* first = list && list->length() > 0 ? list->arrayAtIndexZ(0) : nullptr;
  if (!first) return;
  *value = first->valAtIndex(0);
  if (isText(first->valAtIndex(1))) *shown = K_string::scriptText(first->valAtIndex(1));
}

// The element's [value banana] takes the value.
void setValueAttribute(U_array* element, const U_val& value) {
  // Starts at 1 because index 0 is the tag. Only the first value attribute is changed, and an
  // element without one is left as it is.
  for (uint32_t i = 1; i < element->length(); ++i) {
    U_array* attribute = element->arrayAtIndexZ(i);
    if (attribute && attribute->symbolAtIndexZ(0) == S::value.get() && attribute->length() >= 2) {
      attribute->setAtIndex(1, value);
      return;
    }
  }
}

// Puts the attribute after the element's attributes, before its children.
void insertBeforeChildren(U_array* element, const U_val& attribute) {
  // Walks back over the trailing children. In [tag [a 1] "x"] the position goes from 3 to 2, so
  // the new attribute lands between [a 1] and "x". Stopping at 1 keeps the tag first.
  uint32_t at = element->length();
  while (at > 1 && isChild(element->valAtIndex(at - 1))) --at;
  element->insertAtIndex(at, attribute);
}

// What carries over from one field to the next while a form is built. currentRow is the row still
// open for same-line fields and is not yet in rows; spacePending belongs to that open row.
// focusToGive is true until the first input field has been built, and checkboxes numbers the ids
// within this form.
struct FormState {
  FormState(U_evaluator* evaluator, const U_val& notificationHandler, bool focus)
      : ev(evaluator), handler(notificationHandler), focusToGive(focus) {}
  U_evaluator* ev;
  U_val handler;
  bool focusToGive;
  int checkboxes = 0;
  U_val rows = U_val::newArray();
  U_val currentRow;
  bool spacePending = false;
  U_val footnoteRow;
};

// The field's KML: a row, or on the same line the fragment to append; the
// element index is that of the field's own element, -1 for none.
U_val buildField(FormState& state, const U_array* field, bool sameLine, int* elementIndex) {
  // The kind fixes the template, the place of the field's own element in it, and what is added to
  // that element after the switch.
  const Kind kind = kindOf(field, sameLine);
  const char16_t* valueText = K_string::scriptText(field->valAtIndex(2));
  if (!valueText) valueText = u"";
  // A checkbox is checked only by a real boolean true; a text such as "true" leaves it unchecked.
  const bool checked = field->valAtIndex(2).isBool() && field->valAtIndex(2).getBoolZ();
  const U_val label(K_dialog::localizeInContext(state.ev, K_string::scriptText(field->valAtIndex(1))));
  const bool takesInput = kind == Kind::selector || kind == Kind::checkbox || kind == Kind::textInput;
  const bool focus = takesInput && state.focusToGive;
  // Only the text input that gets the focus has a selection end past 0: "abc" gives 3 with the
  // focus and 0 without.
  const U_val selectionEnd(focus ? codePoints(valueText) : 0);
  const U_val text(valueText);
  // A missing or non-numeric :width becomes 26.
  const U_val width = numberAfter(field, S::kw_width.get(), U_val(26));
  const U_val labelWidth = numberAfter(field, S::kw_labelWidthRem.get(), U_val());
  const U_val indentation(has(field, S::kw_indent.get()) ? K_dialog::dialogTemplate(u"indentation") : u"");
  const U_val overflow(
      K_dialog::dialogTemplate(has(field, S::kw_heightShrinkToFit.get()) ? u"overflowShrink" : u"overflowClip"));
  const U_val hideText(has(field, S::kw_hideText.get()));
  const U_val applyDisabled(has(field, S::kw_applyDisabled.get()));
  const bool follows = has(field, S::kw_labelFollowsField.get());
  U_val built;
  *elementIndex = sameLine ? 3 : 4;
  switch (kind) {
    // Paragraphs and subtitles return at once, so they get no form key, notifications or class,
    // and the initial focus is left for a later field.
    case Kind::paragraph: *elementIndex = -1; return fromTemplate(u"paragraph", {label});
    case Kind::subtitle: *elementIndex = -1; return fromTemplate(u"subtitle", {label});
    case Kind::readOnly:
      if (sameLine) {
        built = fromTemplate(u"sameLineReadOnly", {label, width, overflow, text});
      } else if (labelWidth.isNumber()) {
        built = fromTemplate(u"readOnlyFixedLabel", {labelWidth, indentation, label, width, overflow, text});
      } else {
        built = fromTemplate(u"readOnly", {indentation, label, width, overflow, text});
      }
      break;
    case Kind::selector: {
      U_val value;
      std::u16string shown;
      selectorChoice(field, &value, &shown);
      const U_val shownText(K_dialog::localizeInContext(state.ev, shown.c_str()));
      built = sameLine ? fromTemplate(u"sameLineSelector", {label, U_val(focus), width, shownText})
                       : fromTemplate(u"selector", {indentation, label, U_val(focus), width, shownText});
      // The template receives only the text to show; the value behind it is put into the element
      // afterwards, since the two can differ.
      if (built.isArray()) setValueAttribute(built.getArrayZ()->arrayAtIndexZ(uint32_t(*elementIndex)), value);
      break;
    }
    case Kind::checkbox: {
      // The counter rises with each checkbox, so no two in one form share an id. The same id fills
      // two places of the template.
      const U_val id(
          U::internSymbol(U_val::newFormatted(u"checkboxId~p", U_val(state.checkboxes++)).getWcsPermissive()));
      // The template name is put together from three parts, eight names in all; a same-line,
      // unchecked box with its label after it uses "sameLineCheckboxLabelFollowsUnchecked". Each
      // combination needs its own entry in the template data.
      std::u16string name = sameLine ? u"sameLineCheckbox" : u"checkbox";
      name += follows ? u"LabelFollows" : u"LabelFirst";
      name += checked ? u"Checked" : u"Unchecked";
      // With the label after the box, the element stands two places earlier, at 2 instead of 4 or
      // at 1 instead of 3, and the focus argument comes before the label.
      if (follows) {
        *elementIndex = sameLine ? 1 : 2;
        built = fromTemplate(name.c_str(), {U_val(focus), id, indentation, id, label});
      } else {
        *elementIndex = sameLine ? 3 : 4;
        built = fromTemplate(name.c_str(), {id, indentation, label, U_val(focus), id});
      }
      break;
    }
    case Kind::textInput:
      if (sameLine) {
        built = fromTemplate(u"sameLineTextInput", {label, U_val(focus), width, selectionEnd, text, text});
      } else if (labelWidth.isNumber()) {
        built = fromTemplate(u"textInputFixedLabel", {labelWidth, indentation, label, U_val(focus), hideText,
                                                      applyDisabled, width, selectionEnd, text, text});
      } else {
        built = fromTemplate(
            u"textInput", {indentation, label, U_val(focus), hideText, applyDisabled, width, selectionEnd, text, text});
      }
      break;
  }
  // Cleared only after the template has been filled, so the first input field of any kind takes
  // the focus and later ones do not.
  if (takesInput) state.focusToGive = false;
  // Without an element at the expected index the KML is returned as built, with no form key,
  // notifications or options.
  U_array* element = built.isArray() ? built.getArrayZ()->arrayAtIndexZ(uint32_t(*elementIndex)) : nullptr;
  if (!element) return built;
  // The answer pairs each element with its field by this key, whatever
  // order the rows end up in.
  if (takesInput)
    insertBeforeChildren(element,
                         U_val::newArray({U_val(S::tx_data_dash_formKey.get()), U_val(field->symbolAtIndexZ(0))}));
  // Read-only fields are left out: they have an element but take no input.
  if (takesInput && state.handler.isDefined()) K_dialog::addFormFieldNotifications(element, state.handler);
  if (kind == Kind::checkbox) element->push(fromTemplate(u"checkboxBox", {U_val()}));
  U_val rows = after(field, S::kw_selectorValues.get());
  if (kind == Kind::selector && rows.isArray()) {
    // The element gets a deep copy, so changes to its options do not reach the rows in the
    // caller's field.
    U_val copy(false, rows.getArrayZ()->newCloneDeep());
    U_val height = numberAfter(field, S::kw_menuItemHeightRemp.get(), U_val(2.5));
    // Both inserts go to index 1, right after the tag, so the height ends up before the options.
    element->insertAtIndex(1, U_val::newArray({U_val(S::options.get()), copy}));
    element->insertAtIndex(1, U_val::newArray({U_val(S::menuItemHeightRemp.get()), height}));
  }
  U_val cls = after(field, S::kw_class.get());
  // A keyword after :class is the next option and not a class name: in ":class :indent" no class
  // is added.
  if (cls.isSymbol() && !cls.getSymbolZ()->keyword_) K_dialog::addClassToElement(element, cls.getSymbolZ());
  return built;
}

void placeField(FormState& state, const U_array* field) {
  // A same-line field needs an open row to join. Without one, as for the first field of a form, it
  // is built as a row of its own.
  const bool sameLine = has(field, S::kw_sameLine.get()) && state.currentRow.isArray();
  int elementIndex = -1;
  U_val built = buildField(state, field, sameLine, &elementIndex);
  if (!built.isArray()) return;
  // Tested before the field is placed, so a footnote field never enters the rows, leaves the open
  // row as it was, and has its :extraSpaceAfter ignored. A later footnote replaces an earlier one.
  if (has(field, S::kw_footnoteRow.get())) {
    state.footnoteRow = built;
    return;
  }
  if (sameLine) {
    // A same-line fragment is a plain list of parts without a tag, so it is copied from index 0,
    // part by part, to the end of the open row.
    U_array* fragment = built.getArrayZ();
    for (uint32_t i = 0; i < fragment->length(); ++i) state.currentRow.getArrayZ()->push(fragment->valAtIndex(i));
    if (has(field, S::kw_extraSpaceAfter.get())) state.spacePending = true;
    return;
  }
  // A row is closed only when the next one begins, because same-line fields may still join it. Its
  // pending space is added at that moment too, so it comes after everything on the row. With
  // fields A, B and C on rows of their own and all marked :extraSpaceAfter, A and B get the space;
  // C, the last row, gets none.
  if (state.currentRow.isArray()) {
    state.rows.getArrayZ()->push(state.currentRow);
    if (state.spacePending) {
      U_val space = fromTemplate(u"verticalSpace", {U_val()});
      if (space.isArray())
        for (uint32_t i = 0; i < space.getArrayZ()->length(); ++i)
          state.currentRow.getArrayZ()->push(space.getArrayZ()->valAtIndex(i));
      state.spacePending = false;
    }
  }
  state.currentRow = built;
  if (has(field, S::kw_extraSpaceAfter.get())) state.spacePending = true;
}

}  // namespace

U_array* K_dialog::newDialogFormKml(U_val* outFootnoteRow, U_evaluator* ev, const U_array* options,
                                    const U_val& handler, bool focusFirstButtonRowButton) {
  // When the first button of the button row is to have the focus, the form starts with none to
  // give.
  FormState state(ev, handler, !focusFirstButtonRowButton);
  int at = options ? options->indexOf(U_val(S::kw_formFields.get())) : -1;
  U_val fields = at >= 0 ? options->valAtIndex(uint32_t(at) + 1) : U_val();
  for (uint32_t i = 0; fields.isArray() && i < fields.getArrayZ()->length(); ++i) {
    U_array* field = fields.getArrayZ()->arrayAtIndexZ(i);
    // buildField relies on both checks: the symbol becomes the form key and the text becomes the
    // label. Entries that lack either are skipped without ending the form.
    if (!field || !field->symbolAtIndexZ(0) || !isText(field->valAtIndex(1))) continue;
    placeField(state, field);
  }
  // The last row is still open after the loop and has to be added here.
  if (state.currentRow.isArray()) state.rows.getArrayZ()->push(state.currentRow);
  if (outFootnoteRow) *outFootnoteRow = state.footnoteRow;
  U_array* rows = state.rows.getArrayZ();
  // The state drops its reference on return, so this one keeps the rows alive; it passes to the
  // caller, who must release it.
  rows->retain();
  return rows;
}

int K_dialog::addClassToElement(U_array* element, U_symbol* cls) {
  if (!element || !cls) return 1;
  // Only the first class attribute is looked at. If it holds a map, the class is set there unless
  // it is already true, and the element's other classes stay.
  for (uint32_t i = 1; i < element->length(); ++i) {
    U_array* attribute = element->arrayAtIndexZ(i);
    if (!attribute || attribute->symbolAtIndexZ(0) != S::n_class.get()) continue;
    U_map* classes = attribute->mapAtIndexZ(1);
    if (!classes) return 1;
    U_val present;
    if (classes->getValAtKey(U_val(cls), &present) != Ok || !present.isTruthy())
      classes->setAtKey(U_val(cls), U_val(true));
    return Ok;
  }
  // Index 1 is the place after the tag only if there is a tag, so an array without one is refused
  // and left unchanged.
  if (!element->symbolAtIndexZ(0)) return 1;
  element->insertAtIndex(1, U_val::newArray({U_val(S::n_class.get()), U_val::newMap(cls, U_val(true))}));
  return Ok;
}

namespace {

// A field's own copy of a handler: its arrays copied at every depth, its
// maps shared. A map in a handler names the one it is handed to (the input
// dialog's state, a session, the application), and a copy of a map that
// carries an object carries nothing, so a copied map would make the handler
// a call that answers error and changes nothing.
U_val handlerCopy(const U_val& handler) {
  // Anything but an array is returned as it is, which is how maps stay shared: for [f [g M]] both
  // arrays are new and M is the same map.
  if (!handler.isArray()) return handler;
  const U_array* source = handler.getArrayZ();
  if (source->kind() != U_array::KindValues) return handler.clone(1);
  U_val copy = U_val::newArray();
  for (uint32_t i = 0; i < source->length(); ++i) copy.push(handlerCopy(source->valAtIndex(i)));
  return copy;
}

}  // namespace

int K_dialog::addFormFieldNotifications(U_array* element, const U_val& handler) {
  if (!element) return 1;
  // The children are taken off from the end until an attribute or the tag is met. Each goes to the
  // front of the list, so x and y, taken as y then x, are put back below as x, y.
  U_val children = U_val::newArray();
  while (element->length() > 1 && isChild(element->valAtIndex(element->length() - 1))) {
    children.getArrayZ()->insertAtIndex(0, element->valAtIndex(element->length() - 1));
    element->setLength(element->length() - 1);
  }
  U_val change = handler;
  U_array* wrapper = handler.isArray() ? handler.getArrayZ() : nullptr;
  // The wrapper is known by its shape alone: progn, then an array that begins with
  // getUserInputHandleEventNotification. The caller's handler is then at index 2. The other three
  // notifications still get the whole wrapper.
  const bool dialogWrapper =
      wrapper && wrapper->symbolAtIndexZ(0) == S::progn.get() && wrapper->arrayAtIndexZ(1) &&
      wrapper->arrayAtIndexZ(1)->symbolAtIndexZ(0) == S::getUserInputHandleEventNotification.get();
  if (dialogWrapper) change = wrapper->valAtIndex(2);
  // Each notification gets its own copy, so the arrays of one handler are not shared with another
  // notification or another field.
  for (U_symbol* name :
       {S::specialKeyDownNotification.get(), S::characterNotification.get(), S::buttonDownNotification.get()})
    element->push(U_val::newArray({U_val(name), handlerCopy(handler)}));
  // The handler for changes can be undefined even when the handler passed in is not, if the
  // wrapper holds nothing at index 2; the element then gets no changeNotification.
  if (change.isDefined()) element->push(U_val::newArray({U_val(S::changeNotification.get()), handlerCopy(change)}));
  for (uint32_t i = 0; i < children.getArrayZ()->length(); ++i) element->push(children.getArrayZ()->valAtIndex(i));
  return Ok;
}

// ---- Appending fields ------------------------------------------------------------------

namespace {

// A null text becomes the empty text, so the label's place in the field is still filled with a
// text.
U_val internedText(const char16_t* text) { return U_val(U::internString(text ? text : u"")); }

// Values are stored as their display text because buildField reads index 2 as text: the number 5
// becomes "5".
U_val valueText(const U_val& value) {
  return U_val(U::internString(U_val::newFormatted(u"~p", value).getWcsPermissive()));
}

void appendTextKind(U_array* fields, U_symbol* attribute, const char16_t* label, const U_val& value, double width,
                    bool extraSpaceAfter, U_symbol* flag, double labelWidthRem) {
  // buildField reads attribute, label and value by position, at 0, 1 and 2, so these come first;
  // the options after them may stand in any order, but a number must directly follow its own
  // option.
  U_val field = U_val::newArray(
      {U_val(attribute), internedText(label), valueText(value), U_val(S::kw_width.get()), U_val(width)});
  if (flag) field.push(U_val(flag));
  if (extraSpaceAfter) field.push(U_val(S::kw_extraSpaceAfter.get()));
  // A negative label width means none and leaves the option out, so the template without a fixed
  // label is used; 0 counts as a width.
  if (labelWidthRem >= 0) {
    field.push(U_val(S::kw_labelWidthRem.get()));
    field.push(U_val(labelWidthRem));
  }
  fields->push(field);
}

}  // namespace

void K_dialog::appendTextFormField(U_array* fields, U_symbol* attribute, const char16_t* label, const U_val& value,
                                   double width, bool extraSpaceAfter) {
  appendTextKind(fields, attribute, label, value, width, extraSpaceAfter, nullptr, -1);
}

void K_dialog::appendHiddenTextFormField(U_array* fields, U_symbol* attribute, const char16_t* label,
                                         const U_val& value, double width, bool extraSpaceAfter, double labelWidthRem) {
  appendTextKind(fields, attribute, label, value, width, extraSpaceAfter, S::kw_hideText.get(), labelWidthRem);
}

void K_dialog::appendApplyDisabledFormField(U_array* fields, U_symbol* attribute, const char16_t* label,
                                            const U_val& value, double width, bool extraSpaceAfter,
                                            double labelWidthRem) {
  appendTextKind(fields, attribute, label, value, width, extraSpaceAfter, S::kw_applyDisabled.get(), labelWidthRem);
}

void K_dialog::appendReadOnlyFormField(U_array* fields, const char16_t* label, const U_val& value, double width,
                                       bool extraSpaceAfter) {
  appendLabelledReadOnlyFormField(fields, label, value, width, extraSpaceAfter, -1);
}

void K_dialog::appendLabelledReadOnlyFormField(U_array* fields, const char16_t* label, const U_val& value, double width,
                                               bool extraSpaceAfter, double labelWidthRem) {
  // The dummy attribute fills index 0, where newDialogFormKml demands a symbol. It never becomes a
  // form key, because read-only fields get none.
  U_val field = U_val::newArray({U_val(S::dummyAttribute.get()), internedText(label), valueText(value),
                                 U_val(S::kw_readOnly.get()), U_val(S::kw_width.get()), U_val(width)});
  if (extraSpaceAfter) field.push(U_val(S::kw_extraSpaceAfter.get()));
  if (labelWidthRem >= 0) {
    field.push(U_val(S::kw_labelWidthRem.get()));
    field.push(U_val(labelWidthRem));
  }
  fields->push(field);
}

void K_dialog::appendCheckboxFormField(U_array* fields, U_symbol* attribute, const char16_t* label, bool value,
                                       bool extraSpaceAfter, bool labelFollowsField, bool footnoteRow) {
  // The value stays a boolean, unlike in the text fields, because buildField tests it with isBool;
  // as display text it would always show unchecked.
  U_val field = U_val::newArray({U_val(attribute), internedText(label), U_val(value), U_val(S::kw_isCheckbox.get())});
  if (extraSpaceAfter) field.push(U_val(S::kw_extraSpaceAfter.get()));
  if (labelFollowsField) field.push(U_val(S::kw_labelFollowsField.get()));
  if (footnoteRow) field.push(U_val(S::kw_footnoteRow.get()));
  fields->push(field);
}

void K_dialog::appendSelectorFormField(U_array* fields, U_symbol* attribute, const char16_t* label,
                                       const U_val& selectorValues, U_symbol* selectorValue, double width,
                                       bool extraSpaceAfter) {
  // The symbol at index 2 only fills the value's place: a selector takes its value from
  // :selectorValue, and its shown text from the matching row. The height of 2.5 equals
  // buildField's default.
  U_val field = U_val::newArray({U_val(attribute), internedText(label), U_val(S::banana.get()),
                                 U_val(S::kw_width.get()), U_val(width), U_val(S::kw_menuItemHeightRemp.get()),
                                 U_val(2.5), U_val(S::kw_selectorValues.get()), selectorValues,
                                 U_val(S::kw_selectorValue.get()), U_val(selectorValue)});
  if (extraSpaceAfter) field.push(U_val(S::kw_extraSpaceAfter.get()));
  fields->push(field);
}

void K_dialog::appendTextLineFormField(U_array* fields, const char16_t* text, U_symbol* kind) {
  // There is no value here, so the kind takes index 2; it is still found because options are
  // searched for in the whole field.
  fields->push(U_val::newArray({U_val(S::dummyAttribute.get()), internedText(text), U_val(kind)}));
}

void K_dialog::appendSubtitleFormField(U_array* fields, const char16_t* text) {
  // A subtitle is not split: a text with newlines stays one field, unlike a paragraph.
  appendTextLineFormField(fields, text, S::kw_subtitle.get());
}

void K_dialog::appendParagraphFormField(U_array* fields, const char16_t* text) {
  appendTextLinesFormFields(fields, text, S::kw_paragraph.get());
}

void K_dialog::appendTextLinesFormFields(U_array* fields, const char16_t* text, U_symbol* kind) {
  std::u16string_view all(text ? text : u"");
  // A text without a newline skips the splitting, so an empty or null text still gives one field
  // with an empty label. Past this line the text cannot be null, since a newline was found in it.
  if (all.find(u'\n') == std::u16string_view::npos) return appendTextLineFormField(fields, text, kind);
  U_val lines(false, U_array::newSplitString(text, u"\n", true));
  const bool phrases = all.starts_with(u"||");
  for (uint32_t i = 0; i < lines.getArrayZ()->length(); ++i) {
    std::u16string line(K_string::scriptText(lines.getArrayZ()->valAtIndex(i)));
    // The first line already has its mark, so only later ones get it: "||a", newline, "b" gives
    // the fields "||a" and "||b".
    if (phrases && i > 0) line = u"||" + line;
    appendTextLineFormField(fields, line.c_str(), kind);
  }
}
