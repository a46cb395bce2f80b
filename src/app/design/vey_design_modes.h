// Vey_designModes: the special interaction modes of the 3D site view, in
// which a left click does something else than selecting, with the
// mode-quit panel that says what a click does in each, and the terrain
// tools: where a click shapes the ground, and the terrain command that
// applies a change to the show's terrain as one step of the show's undo
// history (the positions and models standing on the changed ground settle
// onto it in the same step). It owns the mode, its axis and its panel; the
// pick ray, the drag record, the camera and the redraws it reaches through
// the view that owns it. Defined in vey_design_modes.cpp. UI thread only.
#pragma once

#include <cstdint>

#include "k/api/k_capability_apis.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class U_array;
class Vey_appApi;
class Vey_designView;
class Vey_show;

class Vey_designModes : public K_modifyTerrainApi {
 public:
  Vey_designModes(Vey_designView& view, Vey_appApi* app, Vey_show* show);
  Vey_designModes(const Vey_designModes&) = delete;
  Vey_designModes& operator=(const Vey_designModes&) = delete;

  // ---- Special interaction modes ---------------------------------------------
  // In a special interaction mode a left click does something else than
  // selecting: 1 to 7 the terrain tools (small hill, steep hill, mountain,
  // small water, large water, valley, flatten), 8 turning positions with the
  // pointer about rotateAxis_ (0 local up, 1 heading, 2 pitch, 3 roll), 9
  // turning models, 10 moving the view by dragging the ground; 0 none.
  static constexpr int32_t kSpecialModeCount = 11;
  // The lines of a mode's mode-quit panel: translatable phrases ("||"),
  // except the second line of mode 10; null where the mode has none (modes
  // 0 and 8 have no panel).
  struct ModeHint {
    const char16_t* text = nullptr;
    const char16_t* secondLine = nullptr;
  };
  static ModeHint modeHint(int32_t mode);
  // Where the mode-quit panel goes, in pixels of the main window of that
  // size (pixels): across the window above the timeline, at the view's
  // pixels per inch and the evaluator's emToPoints_ (10 when it has none).
  struct PanelBox {
    double x = 0, y = 0, width = 0, height = 0;
  };
  static PanelBox modeQuitPanelBox(double windowWidth, double windowHeight, double pixelsPerInch, double emToPoints);
  // Enters the mode (axis: mode 8's, ignored by the others): leaving a mode
  // plays shortWelcome, and the panel of the new mode (none for 0 and 8)
  // replaces the old one. Setting the current mode again changes nothing
  // but the axis. Always 0.
  int setSpecialInteractionMode(int mode, int axis = 0);
  // The special interaction mode (0 none).
  int specialInteractionMode() const { return specialInteractionMode_; }
  int32_t rotateAxis() const { return rotateAxis_; }
  void setRotateAxis(int32_t axis) { rotateAxis_ = axis; }
  // The current mode's mode-quit panel is open.
  bool modeQuitPanelShown() const { return modeQuitPanel_.isDefined(); }
  // How many panels the view asked to open so far.
  int32_t modeQuitPanelOpenCount() const { return modeQuitPanelOpens_; }
  // Closes and lets go of the open panel (the view's destruction does it:
  // a panel does not outlive its view).
  void closeModeQuitPanel();

  // ---- Terrain tools ------------------------------------------------------------
  // The mountain tool's radius for a point seen from the eye.
  static int32_t mountainRadius(const U_dvec3& eye, const U_dvec3& point);
  // The interaction mode of a terrain draw mode (0 none).
  static int32_t terrainModeOf(int32_t drawMode);
  // The terrain press (drag state 6): the height of the ground point picked
  // at the press, the mountain radius of that point (mountainRadius), the
  // press point and the canvas size (canvas points).
  void recordTerrainPress(float groundHeight, int32_t toolDistance, const double* localPoint, const double* canvasSize);
  // Applies the active terrain tool (modes 1 to 7) at the ground point the
  // state-6 drag record holds.
  void applyTerrainTool();
  // The terrain command, K_modifyTerrainApi: [kind x z height radius] with
  // kind :bump, :flatten or :water (x, z and radius integers, |x| and |z| at
  // most 20000, 0 < radius <= 40000, a finite height), or [:snapshot] to
  // erase the ground. One undo step of the show (the positions and models
  // the change moved back onto the ground join it), recorded against the
  // view's script object; undoing or redoing it moves the terrain's own
  // history. ok, or error with nothing changed.
  U_val modifyTerrainForScript(U_array* rest) override;

 private:
  // Opens the panel of the mode into modeQuitPanel_ (none for 0 and 8, nor
  // without a main window to lie in).
  void openModeQuitPanel(int32_t mode);
  // The undo and redo halves of the terrain command.
  U_val undoOrRedoTerrain(bool redo);
  // The positions and models within the radius of (x, z) put back onto the
  // ground, each table's step merged into the terrain's.
  void settleOnNewGround(double x, double z, double radius);

  Vey_designView& view_;
  Vey_appApi* app_;
  Vey_show* show_;
  int32_t specialInteractionMode_ = 0;
  int32_t rotateAxis_ = 0;
  U_val modeQuitPanel_;
  int32_t modeQuitPanelOpens_ = 0;
};
