// The login dialog's form fields.
#include "app/account/vey_login_form.h"

#include <cstdlib>
#include <cstring>

#include "k/dialog/k_dialog_form.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

bool isUnset(const U_val& v) {
  if (v.isFalseOrUndefined()) return true;
  if (v.isInt()) return v.getIntZ() == 0;
  if (v.isDouble()) return v.doublePermissiveZ() == 0;
  if (v.isPointer()) return v.getPointerZ() == nullptr;
  const char16_t* text = v.getWcsPermissive();
  return (v.isWcs() || v.isArray()) && text && text[0] == 0;
}

bool quorvMode() {
  const char* mode = std::getenv("CORVEL3D_QUORV_MODE");
  return mode && std::strcmp(mode, "1") == 0;
}

}  // namespace

U_val Vey_loginForm::fields(const U_val& defaultEmail) {
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  const U_val email = isUnset(defaultEmail) ? U_val::newText(u"") : U::printified(defaultEmail);
  K_dialog::appendApplyDisabledFormField(f, S::username.get(), u"||E-mail", email, 34, false, 9);
  K_dialog::appendHiddenTextFormField(f, S::password.get(), u"||Password", U_val::newText(u""), 34, true, 9);
  K_dialog::appendCheckboxFormField(f, S::syncWithNetwork.get(), u"||Login and sync with network", !quorvMode(), false,
                                    true, false);
  return fields;
}
