// The generic appends of form descriptions (see k_form_description.h).
#include "k/dialog/k_form_description.h"

#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Null for a null or empty list, and also when the last element is no array. The pointer is to the
// entry inside the list, so a push through it extends that entry in place.
U_array* lastEntry(U_array* fields) {
  if (!fields || fields->length() == 0) return nullptr;
  U_val last = fields->valAtIndex(fields->length() - 1);
  return last.isArray() ? last.getArrayZ() : nullptr;
}

}  // namespace

// Builds one flat entry: attribute, label, value, then the extras. Extras of two elements make an
// entry of five, with the first extra at index 3. Here fields must not be null, unlike in the
// functions that extend the last entry.
void K_dialog::appendFormOption(U_array* fields, U_symbol* attribute, const char16_t* label, const U_val& value,
                                const U_val& extras) {
  U_val entry = U_val::newArray({U_val(attribute), U_val(U::internString(label ? label : u"")), value});
  U_array* more = extras.isArray() ? extras.getArrayZ() : nullptr;
  // The extras are spliced in one by one, not nested as an array; extras that are no array add
  // nothing.
  for (uint32_t i = 0; more && i < more->length(); ++i) entry.getArrayZ()->push(more->valAtIndex(i));
  fields->push(entry);
}

void K_dialog::appendFormBoolOption(U_array* fields, U_symbol* attribute, const char16_t* label, bool value,
                                    const U_val& extras) {
  appendFormOption(fields, attribute, label, U_val(value), extras);
}

// A null value is stored as the symbol undefined, so index 2 stays filled and extras still start
// at 3.
void K_dialog::appendFormSymbolOption(U_array* fields, U_symbol* attribute, const char16_t* label, U_symbol* value,
                                      const U_val& extras) {
  appendFormOption(fields, attribute, label, U_val(value ? value : S::undefined.get()), extras);
}

void K_dialog::appendFormTextOption(U_array* fields, U_symbol* attribute, const char16_t* label, const char16_t* value,
                                    const U_val& extras) {
  appendFormOption(fields, attribute, label, U_val::newText(value ? value : u""), extras);
}

// Works on whichever entry was appended last, so call it before appending the next one.
int K_dialog::appendToLastItem(U_array* fields, const U_val& value) {
  U_array* entry = lastEntry(fields);
  if (!entry) return 1;
  entry->push(value);
  return Ok;
}

// The entry is checked once, before both pushes, so the keyword never lands without its class.
int K_dialog::appendClassToLastItem(U_array* fields, U_symbol* cls) {
  U_array* entry = lastEntry(fields);
  if (!entry) return 1;
  entry->push(U_val(S::kw_class.get()));
  entry->push(U_val(cls));
  return Ok;
}

// A choice is a pair: the value first, then the text for it.
int K_dialog::appendUseDefaultChoice(U_array* choices) {
  choices->push(U_val::newArray({U_val(S::tx_empty.get()), U_val::newText(u"||<Use Default>")}));
  return Ok;
}

int K_dialog::appendUndefinedChoice(U_array* choices) {
  choices->push(U_val::newArray({U_val(S::undefined.get()), U_val::newText(S::undefined.get()->name_)}));
  return Ok;
}
