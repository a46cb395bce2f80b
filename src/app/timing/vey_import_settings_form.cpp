// The import settings form, from the import forms' option fields and the
// per-user settings of the last import.
#include "app/timing/vey_import_settings_form.h"

#include "app/edit/vey_edit_host.h"
#include "k/dialog/k_import_option_fields.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace Vey_importSettingsForm {

// A null host is allowed: each choice is then null and the check box is ticked.
U_val importSettingsFormFields(Vey_editHostApi* host, const U_val& fileType) {
  U_LOG(u"fileType = ~p", fileType);
  // A setting that is missing or not a symbol becomes null, which leaves the field at its own
  // default.
  auto chosen = [&](const U_symbolConstant& key) -> U_symbol* {
    U_val v = host ? host->perUserSettingValue(key.get()) : U_val();
    return v.isSymbol() ? v.getSymbolZ() : nullptr;
  };
  U_val fields = U_val::newArray();
  // f is the array inside fields, so what is appended through it is what gets returned, and the
  // order of the calls is the order of the form.
  U_array* f = fields.getArrayZ();
  K_dialog::appendAngleConventionField(f, chosen(S::angleConvention));
  K_dialog::appendPrefireUnitsOptions(f, chosen(S::prefireUnits));
  K_dialog::appendDurationUnitsOptions(f, chosen(S::durationUnits));
  K_dialog::appendPartTypePolicyOptions(f, chosen(S::partTypePolicy));
  K_dialog::appendImpliedChainPolicyField(f, chosen(S::impliedChainPolicy));
  K_dialog::appendChainQuantityMeaningField(f, chosen(S::chainQuantityMeaning));
  U_val ignore = host ? host->perUserSettingValue(S::ignoreEmptyCues.get()) : U_val();
  // Only a stored boolean counts, so a stored false stays false while a missing value gives true.
  K_dialog::appendIgnoreEmptyCuesField(f, ignore.isBool() ? ignore.getBoolZ() : true);
  return fields;
}

}  // namespace Vey_importSettingsForm
