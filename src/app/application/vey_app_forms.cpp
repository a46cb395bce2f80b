// The forms of the application's dialogs and panels by kind, the account
// dialog's read-only fields, and the fill-down run of the fill-down form's
// values.
#include <string>

#include "app/application/vey_app.h"
#include "app/collections/vey_parts_registry.h"
#include "app/props/vey_fill_down.h"
#include "app/props/vey_object_form_fields.h"
#include "k/dialog/k_dialog_form.h"
#include "k/files/k_app_folders.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_session_log.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kAccountFieldWidth = 70;
constexpr double kAccountLabelWidthRem = 12;
constexpr size_t kShownMachineIdLength = 7;

U_val errorValue() { return U_val(S::error.get()); }

bool hasKeyword(U_array* rest, U_symbol* keyword) { return rest && rest->indexOf(U_val(keyword)) >= 0; }

}  // namespace

U_val Vey_app::accountFormFields() {
  U_val fields = U_val::newArray();
  U_array* f = fields.getArrayZ();
  U_val buildId, machineId, machineName;
  if (platform_) {
    K_sessionId::buildId(*platform_, &buildId);
    K_sessionId::machineInfo(*platform_, &machineId);
    K_appFolders::systemInfoAt(*platform_, &machineName);
  }
  // A GL start that failed shows what a missing context shows.
  U_val glInfo = glInitFailed() ? U_val() : newGlInfo();
  auto glText = [&](U_symbol* key) {
    U_val v = glInfo.isMap() ? glInfo.getMapZ()->valAtKey(key) : U_val();
    return v.isUndefined() ? U_val::newText(u"invalid") : v;
  };
  const U_val machineText = U_val::newFormatted(u"~p", machineId);
  const char16_t* shown = machineText.getWcsPermissive();
  std::u16string machine = shown ? shown : u"";
  if (machine.size() > kShownMachineIdLength) machine.resize(kShownMachineIdLength);
  auto add = [&](const char16_t* label, const U_val& value, bool extraSpaceAfter) {
    K_dialog::appendLabelledReadOnlyFormField(f, label, value, kAccountFieldWidth, extraSpaceAfter,
                                              kAccountLabelWidthRem);
  };
  // Nobody signed in: no e-mail.
  const U_val username = settings_.currentUsername();
  add(u"||E-mail", username.isUndefined() ? U_val::newText(u"") : username, false);
  add(u"||Corvel3D build ID", buildId, false);
  add(u"||GPU vendor", glText(S::GL_VENDOR_.get()), false);
  add(u"||GPU", glText(S::GL_RENDERER_.get()), true);
  add(u"||Machine ID", U_val::newText(machine.c_str()), false);
  add(u"||Machine name", machineName, true);
  return fields;
}

U_val Vey_app::objectFormFieldsForScript(U_array* rest) {
  U_symbol* kind = rest && rest->length() > 0 && rest->valAtIndex(0).isSymbol() ? rest->symbolAtIndexZ(0) : nullptr;
  if (!kind) return errorValue();
  // The application's own dialogs: their builders say what they need.
  if (kind == S::kw_login.get()) return settings_.loginFormFields();
  if (kind == S::kw_account.get()) return accountFormFields();
  if (kind == S::kw_createMovie.get()) return perShowSettings_.movieRenderFormFields();
  if (kind == S::kw_exportSoundTrack.get()) return perShowSettings_.soundTrackFormFields();
  if (kind == S::kw_setCustomRenderSettings.get()) {
    U_val fields = U_val::newArray();
    perShowSettings_.customRenderSettingsFormFields(fields.getArrayZ(), false);
    return fields;
  }
  if (kind == S::kw_vdlEffect.get() || kind == S::kw_vdlRack.get()) {
    if (!activeShow() || !collections_.partsRegistry()) return errorValue();
    U_val fields;
    const bool rack = kind == S::kw_vdlRack.get();
    return collections_.partsRegistry()->partFormFields(&fields, rack, hasKeyword(rest, S::kw_edit.get())) == Ok
               ? fields
               : errorValue();
  }
  return Vey_objectFormFields::showFormFields(editHost(), rest);
}

int Vey_app::fillDownAddresses(U_array* formValues) { return Vey_fillDown::fillDownAddresses(editHost(), formValues); }
