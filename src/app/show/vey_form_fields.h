// The rows of the show's forms (addressing, report, label, diagram), the
// numbered choice lists they offer, the mapping between a table's sort keys
// and the forms' sort choices, and the sort and constraint words of the
// table phrases made from answers (app/addressing/vey_table_phrase.h composes
// them).
//
// A form is a form description whose generic fields the dialog layer builds
// (k/dialog/k_dialog_form.h, k/dialog/k_form_description.h); what is here is
// the show's own. Its rows: a text field [key label text option...], a
// choice field [key label choice option... :selectorValues choices
// :selectorValue choice], a check box [key label boolean :isCheckbox true],
// a subtitle [dummyAttribute text :subtitle]. Labels are texts that begin
// with "||" (translated when shown). Choices are [key "label"] pairs, blank
// ("---") meaning no choice. Answers come back as an array of [key value].
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

class Vey_editSessionApi;

namespace Vey_form {

// Appends :class and the last row's own key (K_dialog::appendClassToLastItem;
// the other generic appends are k/dialog/k_form_description.h's).
void appendClassToLastRow(U_array* form);
// [key label choice :width width :menuItemHeightRemp 2.5 :selectorValues
// choices :selectorValue choice :class key] (choices copied).
void appendChoiceRow(U_array* form, U_symbol* key, const char16_t* label, U_symbol* choice, const U_val& choices,
                     int width);

// The column choices of the session's table with a leading blank entry.
U_val columnChoicesWithBlank(Vey_editSessionApi* session);
// A new copy of choice list n for the session's table; undefined outside 1
// to 15. Lists 1, 3 to 6 and 10 to 13 are fixed, 2 is fixed for the script
// table, 15 is the label styles; the others are the table's columns.
U_val formChoiceList(int number, Vey_editSessionApi* session);
// Whether the key is the key of an entry of the choices.
bool choicesHaveKey(const U_val& choices, U_symbol* key);
// The label of the key's entry, or null.
const char16_t* choiceLabel(const U_val& choices, U_symbol* key);

// The sort choices of a sort: size, pair, straightUp and flightCount
// descending become their composites; a key of the list stays itself; tilt
// becomes the (reverse) angle composite; other keys are dropped.
U_val sortChoicesFromSortKeys(U_array* keys, U_array* descending, int listNumber, Vey_editSessionApi* session);
// The sort phrase words of the choices (the composites written out).
std::u16string sortPhraseFromSortChoices(const U_val& choices);

// The keys of a constraint clause, joined with single spaces.
std::u16string joinedWords(const U_val& words);
// The answer of the key among [key value] rows (the first one), or
// undefined.
U_val answerOf(U_array* answers, U_symbol* key);
// An answer text read as a whole number (a point or comma decimal rounded
// half up) that lies in 1 to 9999.
bool readMaxEmatchesPerPin(const U_val& answer, int32_t* out);

}  // namespace Vey_form
