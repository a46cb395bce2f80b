// Dialog forms: the fields an options array lists under :formFields, each
// [attribute label value option...], turned into the KML rows of a dialog's
// content (labelled text inputs, hidden inputs, read-only values,
// checkboxes, selectors, subtitles and paragraphs), and the functions that
// append fields of each kind to a fields array. Every user text reaches the
// KML templates in readable form, so it stays text whatever it holds.
#pragma once

#include "u/value/u_val.h"

class U_evaluator;

namespace K_dialog {

// A new array of rows (div elements) built from the fields after
// :formFields in the options; *outFootnoteRow gets the KML of the last field
// marked :footnoteRow (undefined without one). The handler, when defined,
// reaches every input element's notifications; with focusFirstButtonRowButton
// no field takes the initial focus.
U_array* newDialogFormKml(U_val* outFootnoteRow, U_evaluator* ev, const U_array* options, const U_val& handler,
                          bool focusFirstButtonRowButton);

// Sets the class true in the element's class map, adding [class {[cls
// true]}] after the tag when it has none; 1 without a tag or when the class
// attribute holds no map.
int addClassToElement(U_array* element, U_symbol* cls);
// Puts [specialKeyDownNotification H] [characterNotification H]
// [buttonDownNotification H] and [changeNotification ...] after the
// element's attributes, before its children. The input dialog's own wrapper
// [progn [getUserInputHandleEventNotification ...] handler ...] gives the
// change notification to the caller's handler alone.
int addFormFieldNotifications(U_array* element, const U_val& handler);

// ---- Appending fields (labels and texts interned, values as display text) ----
void appendTextFormField(U_array* fields, U_symbol* attribute, const char16_t* label, const U_val& value, double width,
                         bool extraSpaceAfter);
void appendHiddenTextFormField(U_array* fields, U_symbol* attribute, const char16_t* label, const U_val& value,
                               double width, bool extraSpaceAfter, double labelWidthRem);
void appendApplyDisabledFormField(U_array* fields, U_symbol* attribute, const char16_t* label, const U_val& value,
                                  double width, bool extraSpaceAfter, double labelWidthRem);
void appendReadOnlyFormField(U_array* fields, const char16_t* label, const U_val& value, double width,
                             bool extraSpaceAfter);
void appendLabelledReadOnlyFormField(U_array* fields, const char16_t* label, const U_val& value, double width,
                                     bool extraSpaceAfter, double labelWidthRem);
void appendCheckboxFormField(U_array* fields, U_symbol* attribute, const char16_t* label, bool value,
                             bool extraSpaceAfter, bool labelFollowsField, bool footnoteRow);
void appendSelectorFormField(U_array* fields, U_symbol* attribute, const char16_t* label, const U_val& selectorValues,
                             U_symbol* selectorValue, double width, bool extraSpaceAfter);
void appendTextLineFormField(U_array* fields, const char16_t* text, U_symbol* kind);
void appendSubtitleFormField(U_array* fields, const char16_t* text);
void appendParagraphFormField(U_array* fields, const char16_t* text);
// One field per line, empty lines dropped; when the first line is a "||"
// phrase every line is one.
void appendTextLinesFormFields(U_array* fields, const char16_t* text, U_symbol* kind);

}  // namespace K_dialog
