// The input actions of the session window's links: the add-row command of the
// session's kind, queued through the application, and the gear and
// addressing menus, opened at once through the session's synchronous
// command.
#include "app/session/vey_edit_session.h"

#include "app/show/vey_app_api.h"
#include "app/show/vey_context_menu.h"
#include "app/show/vey_table_templates.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

// The command a kind's add-row link queues; the application puts its own
// script object in place of thisChoreographySession.
U_val newAddRowPrototype(int kind) {
  U_val session(S::thisChoreographySession.get());
  auto command = [&](const U_symbolConstant& verb) { return U_val::newArray({U_val(verb.get()), session}); };
  switch (kind) {
    case Vey_tables::KindPositions: return command(S::addPosition);
    case Vey_tables::KindModels: return command(S::addModel);
    case Vey_tables::KindSongs: return command(S::safeAddAudio);
    case Vey_tables::KindBlueprints: return command(S::safeAddBlueprint);
    case Vey_tables::KindPerShowSettings: return command(S::addPerShowSetting);
    case Vey_tables::KindCamera: return command(S::addCameraKeyFrameOrPreset);
    case Vey_tables::KindParts: return command(S::addPartFromDescription);
    default: return U_val::newArray({U_val(S::addEvent.get()), session, U_val(1), U_val(S::kw_ignorePositions.get())});
  }
}

}  // namespace

U_array* Vey_editSession::newAddRowAction() {
  U_map* application = app_ ? app_->scriptObjectMap() : nullptr;
  U_val quoted = U_val::newArray({U_val(S::quote.get()), newAddRowPrototype(kind_)});
  U_val action = U_val::newArray({U_val(S::enqueueCommandFromPrototype.get()),
                                  application ? U_val(true, application) : U_val(), U_val::newMap(), quoted});
  U_array* out = action.getArrayZ();
  out->retain();
  return out;
}

U_val Vey_editSession::executeSynchronousCommandForScript(U_array* args) {
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  U_symbol* command = first.isSymbol() ? first.getSymbolZ() : nullptr;
  if (command == S::kw_gearButtonAction.get() && gearLink_.isMap())
    openButtonMenu(gearLink_.getMapZ(), S::gear.get(), 300, true);
  else if (command == S::kw_addressingButtonAction.get() && addressingLink_.isMap())
    openButtonMenu(addressingLink_.getMapZ(), S::addressing.get(), 320, false);
  return U_val(S::error.get());
}

// A right-aligned menu of that width starts its width left of the link's
// right edge, so the two right edges meet.
void Vey_editSession::openButtonMenu(U_map* link, U_symbol* contextType, double widthPoints, bool rightAligned) {
  K_windowApi* window = window_ ? K_windowApi::innermostChild(window_) : nullptr;
  Vey_functions::openContextMenuAtNode(app_, window, dom_, tableName(), link, contextType, rightAligned, widthPoints);
}
