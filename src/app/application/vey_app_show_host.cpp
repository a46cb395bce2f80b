// The edit sessions the application makes for its shows (through the
// factory table, or the real ones), and its message box over the app
// window. What else the shows ask of the application is its face's
// (face/vey_app_face.h).
#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/session/vey_session_face.h"
#include "k/api/k_capability_apis.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

void Vey_app::installStoresAndSessions(Vey_appFactories& factories) {
  factories.rowStore = [] { return std::make_unique<K_rowStoreApi>(); };
  factories.editSession = [](const Vey_editSessionParams& params) -> Vey_editSessionApi* {
    return Vey_sessionFace::newSession(params).release();
  };
}

Vey_editSessionApi* Vey_app::newEditSession(const Vey_editSessionParams& params) {
  const Vey_appFactories& factories = Vey_appFactories::installed();
  return factories.editSession ? factories.editSession(params) : Vey_sessionFace::newSession(params).release();
}

void Vey_app::showMessage(U_evaluator* evaluator, const char16_t* text) {
  U_LOG(u"showMessage: ~p", U_val(text));
  auto* dialog = static_cast<K_veyMessageDialogApi*>(
      queryInterface(S::veyMessageDialogApi.get(), scriptObject_, static_cast<void*>(this)));
  if (!dialog || !evaluator) return;
  U_val args = U_val::newArray({U_val::newText(text)});
  dialog->veyMessageDialogForScript(evaluator, args.getArrayZ());
}

void Vey_app::playUiSound(U_symbol* sound) {
  if (sound) sound_.playUiSound(sound, U_val());
}
