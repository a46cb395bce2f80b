// The design window's preset operations for the show and the application:
// each is the 3D view's own.
#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

void Vey_appDesignWindow::refreshCameraPresets() {
  // Without a view this does nothing, and the caller is not told.
  if (view_) view_->buttons().refreshPresetButtons();
}

void Vey_appDesignWindow::selectCameraPreset(U_symbol* name) {
  if (view_) view_->designCamera().selectPresetByName(name);
}

int Vey_appDesignWindow::removeCameraKeyFrame() {
  return view_ ? view_->designCamera().removeKeyFrameAtCurrentTime() : 1;
}

// The -1 names no particular preset and leaves the choice to deletePreset.
int Vey_appDesignWindow::removeCameraPreset() { return view_ ? view_->designCamera().deletePreset(-1) : 1; }

int Vey_appDesignWindow::deleteCameraRow(U_map* row) { return view_ ? view_->designCamera().removeCameraRow(row) : 1; }

// The camera renames by row, so the sid is first looked up among the presets. The answer is 1 when
// there is no view or no preset has that sid; otherwise it is the rename's own status.
int Vey_appDesignWindow::renameCameraPreset(int32_t sid, const char16_t* text) {
  if (!view_) return 1;
  U_val presets = view_->designCamera().cameraPresets();
  for (uint32_t i = 0; i < presets.getArrayZ()->length(); ++i) {
    U_map* row = presets.getArrayZ()->mapAtIndexZ(i);
    U_val rowSid = row ? row->valAtKey(S::sid.get()) : U_val();
    // Null rows and rows whose sid is not an integer are passed over, and the first match ends the
    // search.
    if (rowSid.isInt() && rowSid.getIntZ() == sid) return view_->designCamera().renameCameraRow(row, text);
  }
  return 1;
}
