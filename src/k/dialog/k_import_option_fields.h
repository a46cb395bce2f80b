// The option fields of the import forms: how to read angles, prefires,
// durations, effect types and chains of an imported show or parts file. The
// application's import settings form and the parts importer's summary form
// put them together. Each appends one entry to a form description; a
// selector's choices come from data/import_option_fields.txt, and a current
// value (may be null) that no choice has selects the field's default.
#pragma once

#include "u/value/u_val.h"

namespace K_dialog {

// [attribute "label" selected :width 25 :menuItemHeightRemp 2.5
// :selectorValues choices :selectorValue selected].
void appendAngleConventionField(U_array* fields, U_symbol* current);
void appendPrefireUnitsOptions(U_array* fields, U_symbol* current);
void appendDurationUnitsOptions(U_array* fields, U_symbol* current);
void appendPartTypePolicyOptions(U_array* fields, U_symbol* current);
void appendImpliedChainPolicyField(U_array* fields, U_symbol* current);
void appendChainQuantityMeaningField(U_array* fields, U_symbol* current);
// [ignoreEmptyCues "||Ignore empty cues" value :isCheckbox true].
void appendIgnoreEmptyCuesField(U_array* fields, bool value);

}  // namespace K_dialog
