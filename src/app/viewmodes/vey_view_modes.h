// Vey_viewModes: the commands that steer the active show's 3D view and
// timeline from the menus, shortcuts and buttons: camera moves, the
// navigation mode, camera key frames and named presets, camera tracking,
// terrain drawing, how dragged positions move, the position tool tips and the
// special pointer modes for rotating positions and models. It holds the view
// flags the views and the menus read (Vey_viewFlags) and asks the design
// window's face (app/show/vey_design_window.h) for what the 3D view does.
//
// The commands answer the symbols ok and error. Those that need the design
// view answer error without an active show and change nothing; the flag
// setters store their flag regardless. UI thread only.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class U_array;
class Vey_show;

// The view flags of the session: never stored, true at start; the terrain
// draw mode 1 (gentle hills) to 9.
struct Vey_viewFlags {
  bool showAllPositionTooltips = true;
  bool cameraTracking = true;
  bool cameraKeyFramesVisible = true;
  int32_t terrainDrawMode = 1;
};

// What the commands ask of the application.
class Vey_viewModesHost {
 public:
  virtual Vey_show* activeShow() = 0;
  virtual int activateDesignWindow() = 0;
  // The window type comes forward, by the arrangement when it is not shown.
  virtual int activateWindowType(U_symbol* type, U_symbol* arrangement) = 0;
  virtual void invalidateMenus() = 0;
  virtual void playUiSound(U_symbol* sound) = 0;
  virtual ~Vey_viewModesHost() = default;
};

class Vey_viewModes {
 public:
  explicit Vey_viewModes(Vey_viewModesHost* host) : host_(host) {}

  // :gentleHills 1, :hills 2, :mountains 3, :dips 4, :valleys 5, :ponds 6,
  // :lakes 7, :flattenSmall 8, :flattenLarge 9; any other value 0.
  static int32_t terrainDrawModeOfSymbol(const U_val& value);

  Vey_viewFlags& flags() { return flags_; }
  const Vey_viewFlags& flags() const { return flags_; }

  // Each takes the arguments after the application object.
  // [keyword :position sid | :model sid | :coordinates {x y z}]: the first
  // camera keyword in the commands' order; the three point commands need a
  // point.
  U_val adjustViewForScript(U_array* rest);
  // [pointer | selectionRectPointer | rotate | translate].
  U_val set3dNavigationModeForScript(U_array* rest);
  // [count kind activate name]: key frames or presets added, or the current
  // one removed (:removePreset, :removeKeyFrame).
  U_val addCameraKeyFrameOrPresetForScript(U_array* rest);
  // [flag]: the flag, or a toggle when the first argument is no boolean.
  U_val setCameraKeyFramesVisibleForScript(U_array* rest);
  U_val setCameraTrackingForScript(U_array* rest);
  // [flag]: the truth of the first argument (false when missing).
  U_val setShowAllPositionToolTipsForScript(U_array* rest);
  // [:vertical | :ground | anything else (on the ground or on models)].
  U_val setPositionDragModeForScript(U_array* rest);
  // [draw mode keyword]: stored also without a show; the design view takes
  // the mode's terrain tool.
  U_val setTerrainDrawModeForScript(U_array* rest);
  // Passed unchanged to the design view's own terrain command.
  U_val modifyTerrainForScript(U_array* rest);
  // [mode keyword :sid N | :singleSelected].
  U_val setSpecialInteractionModeForScript(U_array* rest);
  // The active show's camera row of the sid removed by the design view; 1
  // without such a row, a show or a design window.
  int deleteCameraPreset(int32_t sid);

 private:
  // The point of a point command: from :position or :model (a sid other
  // than -1 that names a represented row) or :coordinates; 1 for none.
  int pointOfArguments(Vey_show* show, U_array* rest, double point[3]);

  Vey_viewModesHost* host_;
  Vey_viewFlags flags_;
};
