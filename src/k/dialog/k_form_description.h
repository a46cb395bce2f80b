// Building form descriptions: the array of field entries a dialog, a
// property panel or an option page lists, each [attribute label value
// option...], read by the dialog form (k_dialog_form.h). The entries' labels
// are texts ("||" ones translated when shown); options are keywords, some
// followed by one value. These appends are the one way the program adds
// generic entries; the typed fields (text inputs, read-only fields, checkboxes,
// selectors, subtitles) are in k_dialog_form.h.
#pragma once

#include "u/value/u_val.h"

namespace K_dialog {

// [attribute "label" value extras...]: the extras' elements (an array, or
// anything else for none) are copied one by one after the value.
void appendFormOption(U_array* fields, U_symbol* attribute, const char16_t* label, const U_val& value,
                      const U_val& extras);
void appendFormBoolOption(U_array* fields, U_symbol* attribute, const char16_t* label, bool value, const U_val& extras);
// A null symbol gives undefined.
void appendFormSymbolOption(U_array* fields, U_symbol* attribute, const char16_t* label, U_symbol* value,
                            const U_val& extras);
// The value is a new text holding a copy of the wide text (empty for null).
void appendFormTextOption(U_array* fields, U_symbol* attribute, const char16_t* label, const char16_t* value,
                          const U_val& extras);

// The value (the symbol, for the script-facing form) at the end of the last
// field entry; 1, appending nothing, when the description is empty or its
// last element is not an array.
int appendToLastItem(U_array* fields, const U_val& value);
// :class and the class symbol at the end of the last field entry; 1 as above.
int appendClassToLastItem(U_array* fields, U_symbol* cls);

// The selector choices every chooser of a column may end with: the default
// choice [`` "||<Use Default>"] (the symbol with the empty name) and the
// undefined choice [undefined "undefined"].
int appendUseDefaultChoice(U_array* choices);
int appendUndefinedChoice(U_array* choices);

}  // namespace K_dialog
