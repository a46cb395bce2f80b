// The import forms' option fields (see k_import_option_fields.h).
#include "k/dialog/k_import_option_fields.h"

#include "k/dialog/k_form_description.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

// Keeps the selector fields of the import forms as data: the included text is parsed into a table
// of [attribute default "label" choices] entries, and appendSelectorField turns one of them into a
// form entry. The public functions for selectors differ only in the attribute they look up. The
// table is built on the first call and shared by later ones, so what goes into a form is a copy of
// its choices. The checkbox field has no table entry; its label stands in the code.
const char16_t kImportOptionFieldsText[] =
#include "k/dialog/import_option_fields.inc"
    ;

// The entries [attribute default "label" choices], read and checked once.
U_array* fieldTable() {
  // A static local, so the lambda runs once, on the first call.
  static U_array* table = [] {
    U_val data = U::read(kImportOptionFieldsText);
    U_VERIFY(data.isArray());
    U_array* entries = data.getArrayZ();
    for (uint32_t i = 0; i < entries->length(); ++i) {
      U_array* entry = entries->arrayAtIndexZ(i);
      U_VERIFY(entry && entry->length() == 4 && entry->symbolAtIndexZ(0) && entry->symbolAtIndexZ(1) &&
               entry->valAtIndex(2).getWcsPermissive() && entry->arrayAtIndexZ(3));
    }
    // data lets go of the array when the lambda returns; this extra reference keeps the table
    // alive for the later calls.
    entries->retain();
    return entries;
  }();
  return table;
}

void appendSelectorField(U_array* fields, U_symbol* attribute, U_symbol* current) {
  U_array* entries = fieldTable();
  U_array* entry = nullptr;
  for (uint32_t i = 0; !entry && i < entries->length(); ++i)
    if (entries->arrayAtIndexZ(i)->symbolAtIndexZ(0) == attribute) entry = entries->arrayAtIndexZ(i);
  // An attribute passed by a function below must have an entry in the text.
  U_VERIFY(entry);
  // A deep copy, so that a change made to the form's choices cannot reach the shared table.
  U_val choices(false, entry->arrayAtIndexZ(3)->newCloneDeep());
  U_symbol* selected = entry->symbolAtIndexZ(1);
  U_array* list = choices.getArrayZ();
  // Each choice has to be an array with its symbol first. A null current ends the loop at once and
  // the default stays.
  for (uint32_t i = 0; current && i < list->length(); ++i)
    if (list->arrayAtIndexZ(i)->symbolAtIndexZ(0) == current) selected = current;
  U_val extras;
  // ~p takes the 25, so extras starts as [:width 25 :menuItemHeightRemp 2.5].
  U::readFormat(&extras, u"[:width ~p :menuItemHeightRemp 2.5]", 25);
  extras.push(U_val(S::kw_selectorValues.get()));
  extras.push(choices);
  extras.push(U_val(S::kw_selectorValue.get()));
  extras.push(U_val(selected));
  K_dialog::appendFormOption(fields, attribute, entry->valAtIndex(2).getWcsPermissive(), U_val(selected), extras);
}

}  // namespace

void K_dialog::appendAngleConventionField(U_array* fields, U_symbol* current) {
  appendSelectorField(fields, S::angleConvention.get(), current);
}

void K_dialog::appendPrefireUnitsOptions(U_array* fields, U_symbol* current) {
  appendSelectorField(fields, S::prefireUnits.get(), current);
}

void K_dialog::appendDurationUnitsOptions(U_array* fields, U_symbol* current) {
  appendSelectorField(fields, S::durationUnits.get(), current);
}

void K_dialog::appendPartTypePolicyOptions(U_array* fields, U_symbol* current) {
  appendSelectorField(fields, S::partTypePolicy.get(), current);
}

void K_dialog::appendImpliedChainPolicyField(U_array* fields, U_symbol* current) {
  appendSelectorField(fields, S::impliedChainPolicy.get(), current);
}

void K_dialog::appendChainQuantityMeaningField(U_array* fields, U_symbol* current) {
  appendSelectorField(fields, S::chainQuantityMeaning.get(), current);
}

void K_dialog::appendIgnoreEmptyCuesField(U_array* fields, bool value) {
  K_dialog::appendFormBoolOption(fields, S::ignoreEmptyCues.get(), u"||Ignore empty cues", value,
                                 U_val::newArray({U_val(S::kw_isCheckbox.get()), U_val(true)}));
}
