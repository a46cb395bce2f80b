// The 3D view's control buttons reach the application's commands through
// its script object (see vey_design_button_commands.h); an application that
// does not answer one is skipped.
#include "app/design/vey_design_button_commands.h"

#include "app/core/vey_capability_of.h"
#include "app/show/vey_app_api.h"
#include "k/api/k_capability_apis.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

// Turns a button press into one script command: the application's script object is fetched at the
// press, asked for the interface of that command, and called with an array of arguments. The array
// leaves out the command name and the application itself, so playOrPause passes an empty one.
// Without an application or the interface, the press does nothing.
void Vey_designButtonCommands::playOrPause() {
  U_map* object = app_ ? app_->scriptObjectMap() : nullptr;
  if (K_playOrPauseApi* api = Vey_capabilityOf<K_playOrPauseApi>(object, S::playOrPauseApi.get())) {
    U_val rest = U_val::newArray();
    api->playOrPauseForScript(rest.getArrayZ());
  }
}

void Vey_designButtonCommands::gotoBeginning() {
  U_map* object = app_ ? app_->scriptObjectMap() : nullptr;
  if (K_gotoTimeApi* api = Vey_capabilityOf<K_gotoTimeApi>(object, S::gotoTimeApi.get())) {
    U_val rest = U_val::newArray({U_val(S::kw_beginning.get())});
    api->gotoTimeForScript(rest.getArrayZ());
  }
}

void Vey_designButtonCommands::addCameraPreset() {
  U_map* object = app_ ? app_->scriptObjectMap() : nullptr;
  if (auto* api = Vey_capabilityOf<K_addCameraKeyFrameOrPresetApi>(object, S::addCameraKeyFrameOrPresetApi.get())) {
    // The order is fixed by the command's script form: 1, the symbol preset, then false.
    U_val rest = U_val::newArray({U_val(1), U_val(S::preset.get()), U_val(false)});
    api->addCameraKeyFrameOrPresetForScript(rest.getArrayZ());
  }
}
