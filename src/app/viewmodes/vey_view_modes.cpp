// The view and interaction mode commands: each reads its keywords, sets the
// flags the views read, and asks the active show's design window for what
// its 3D view does (camera commands, navigation and special interaction
// modes, terrain tools).
#include "app/viewmodes/vey_view_modes.h"

#include <vector>

#include "app/session/selection/vey_session_selection.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/api/k_capability_apis.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Scripts get the symbols ok and error, while the C++ calls below return status codes. The
// ForScript methods turn one into the other.
U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }

// A missing argument reads as undefined, so callers test the value's kind and need no length
// check, even when they ask for the place after the last argument.
U_val argumentAt(U_array* rest, uint32_t index) {
  return rest && index < rest->length() ? rest->valAtIndex(index) : U_val();
}

// The index of the keyword among the arguments; -1 when absent.
int32_t indexOfKeyword(U_array* rest, U_symbol* keyword) {
  for (uint32_t i = 0; rest && i < rest->length(); ++i)
    if (rest->valAtIndex(i).isSymbol() && rest->symbolAtIndexZ(i) == keyword) return int32_t(i);
  return -1;
}

// The first of the keywords found among the arguments; null for none.
const U_symbolConstant* firstKeyword(U_array* rest, std::initializer_list<const U_symbolConstant*> order) {
  // The order of this list decides, not the order of the arguments. In adjustViewForScript zoomIn
  // stands before top, so arguments holding top and then zoomIn run zoomIn.
  for (const U_symbolConstant* keyword : order)
    if (indexOfKeyword(rest, keyword->get()) >= 0) return keyword;
  return nullptr;
}

// The integer after the keyword; false when the keyword or the integer is
// missing.
bool intAfter(U_array* rest, U_symbol* keyword, int32_t* out) {
  const int32_t at = indexOfKeyword(rest, keyword);
  if (at < 0) return false;
  U_val value = argumentAt(rest, uint32_t(at + 1));
  // Only an integer is accepted, and a keyword at the very end reads undefined and fails here too.
  // On failure the caller's variable keeps its value.
  if (!value.isInt()) return false;
  *out = value.getIntZ();
  return true;
}

Vey_sessionFace* editSessionOf(Vey_show* show, int kind) {
  // The cast gives null when the table's session is missing or does not implement Vey_sessionFace,
  // so callers must test the result.
  return show ? dynamic_cast<Vey_sessionFace*>(show->tables().session(kind)) : nullptr;
}

// clang-format off
struct DrawMode {
  const U_symbolConstant* keyword;
  int32_t mode;
};
// The modes start at 1, which leaves 0 free as the answer of terrainDrawModeOfSymbol for a value
// that is no draw mode.
const DrawMode kDrawModes[] = {
    {&S::kw_gentleHills, 1}, {&S::kw_hills, 2},   {&S::kw_mountains, 3},
    {&S::kw_dips, 4},        {&S::kw_valleys, 5}, {&S::kw_ponds, 6},
    {&S::kw_lakes, 7},       {&S::kw_flattenSmall, 8}, {&S::kw_flattenLarge, 9},
};
// clang-format on

}  // namespace

int32_t Vey_viewModes::terrainDrawModeOfSymbol(const U_val& value) {
  if (!value.isSymbol()) return 0;
  for (const DrawMode& d : kDrawModes)
    if (value.getSymbolZ() == d.keyword->get()) return d.mode;
  return 0;
}

// A position sid is tried first, then a model sid, then coordinates. The show must not be null,
// since it is used without a test.
int Vey_viewModes::pointOfArguments(Vey_show* show, U_array* rest, double point[3]) {
  int32_t sid = -1;
  if (intAfter(rest, S::kw_position.get(), &sid) && sid != -1) {
    const std::vector<Vey_representedPosition*>* positions = nullptr;
    int generation = 0;
    if (show->representedPositions(&positions, &generation) != Ok || !positions) return 1;
    for (const Vey_representedPosition* p : *positions) {
      if (p->sid != sid) continue;
      point[0] = p->point.x, point[1] = p->point.y, point[2] = p->point.z;
      return Ok;
    }
    // A sid that was given but not found fails outright and does not go on to the model or the
    // coordinates. Only a missing sid or -1 does.
    return 1;
  }
  sid = -1;
  if (intAfter(rest, S::kw_model.get(), &sid) && sid != -1) {
    const std::vector<Vey_representedModel*>* models = nullptr;
    int generation = 0;
    if (show->representedModels(&models, &generation) != Ok || !models) return 1;
    for (const Vey_representedModel* m : *models) {
      if (m->sid != sid) continue;
      point[0] = m->point.x, point[1] = m->point.y, point[2] = m->point.z;
      return Ok;
    }
    return 1;
  }
  const int32_t at = indexOfKeyword(rest, S::kw_coordinates.get());
  U_val coordinates = at < 0 ? U_val() : argumentAt(rest, uint32_t(at + 1));
  if (!coordinates.isMap()) return 1;
  U_symbol* keys[3] = {S::x.get(), S::y.get(), S::z.get()};
  for (int i = 0; i < 3; ++i) {
    U_val v = coordinates.getMapZ()->valAtKey(keys[i]);
    // The coordinates are written one by one, so when y is missing x has already been stored. The
    // point may be used only when the result is Ok.
    if (!v.isNumber() || v.doublePermissive(&point[i]) != Ok) return 1;
  }
  return Ok;
}

U_val Vey_viewModes::adjustViewForScript(U_array* rest) {
  const U_symbolConstant* command =
      firstKeyword(rest, {&S::kw_centerViewOnPoint, &S::kw_viewUpClose, &S::kw_viewFromDistance, &S::kw_zoomIn,
                          &S::kw_zoomOut, &S::kw_front, &S::kw_top, &S::kw_side, &S::kw_initial});
  Vey_show* show = host_->activeShow();
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  if (!command || !design) return error();
  // firstKeyword returns the very pointer from its list, so comparing the addresses of the
  // constants is enough.
  const bool needsPoint =
      command == &S::kw_centerViewOnPoint || command == &S::kw_viewUpClose || command == &S::kw_viewFromDistance;
  double point[3] = {0, 0, 0};
  if (needsPoint && pointOfArguments(show, rest, point) != Ok) return error();
  // The commands that need no point are given null, not the zero point.
  return design->cameraCommand(command->get(), needsPoint ? point : nullptr) == Ok ? ok() : error();
}

U_val Vey_viewModes::set3dNavigationModeForScript(U_array* rest) {
  U_val mode = argumentAt(rest, 0);
  Vey_show* show = host_->activeShow();
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  if (!design || !mode.isSymbol()) return error();
  U_symbol* m = mode.getSymbolZ();
  // Only these four modes are let through. Another symbol gives error before the design window is
  // touched.
  if (m != S::pointer.get() && m != S::selectionRectPointer.get() && m != S::rotate.get() && m != S::translate.get())
    return error();
  return design->setNavigationMode(m) == Ok ? ok() : error();
}

// The arguments go by position: count, kind, whether to open the camera window, and name. A count
// that is not an integer becomes 1, so a call without arguments adds one item with no kind given.
U_val Vey_viewModes::addCameraKeyFrameOrPresetForScript(U_array* rest) {
  Vey_show* show = host_->activeShow();
  if (!show) return error();
  U_val first = argumentAt(rest, 0);
  const int32_t count = first.isInt() ? first.getIntZ() : 1;
  U_val kindValue = argumentAt(rest, 1);
  U_symbol* kind = kindValue.isSymbol() ? kindValue.getSymbolZ() : nullptr;
  const bool activate = argumentAt(rest, 2).isTruthy();
  U_val nameValue = argumentAt(rest, 3);
  U_symbol* name = nameValue.isSymbol() ? nameValue.getSymbolZ() : nullptr;
  int status = 1;
  // Removal ignores the count and the name, and the sound tells whether it worked.
  if (kind == S::kw_removePreset.get() || kind == S::kw_removeKeyFrame.get()) {
    status = kind == S::kw_removePreset.get() ? show->cameraPath().removeCameraPreset()
                                              : show->cameraPath().removeCameraKeyFrame();
    host_->playUiSound(status == Ok ? S::kerchunk.get() : S::cancel.get());
  } else {
    // Only a preset gets a made-up name when none was given. For a key frame the name is passed on
    // as null.
    if (!name && Vey_show::presetOrKeyFrame(kind) == S::preset.get()) name = show->cameraPath().newCameraPresetName();
    // A count of zero or less adds nothing and ends in error.
    status = count > 0 ? show->cameraPath().addCameraKeyFramesOrPresets(count, kind, name) : 1;
    host_->playUiSound(S::pickupBright.get());
  }
  if (activate) host_->activateWindowType(S::camera.get(), S::kw_designCamera.get());
  return status == Ok ? ok() : error();
}

U_val Vey_viewModes::setCameraKeyFramesVisibleForScript(U_array* rest) {
  U_val flag = argumentAt(rest, 0);
  // A boolean sets the flag and anything else, a missing argument included, toggles it. The flag
  // changes even without an active show; only the redraw needs one.
  flags_.cameraKeyFramesVisible = flag.isBool() ? flag.getBoolZ() : !flags_.cameraKeyFramesVisible;
  Vey_show* show = host_->activeShow();
  if (Vey_designWindow* design = show ? show->designWindow() : nullptr)
    if (Vey_timelineApi* timeline = design->timeline()) timeline->requestRedraw();
  host_->invalidateMenus();
  return ok();
}

U_val Vey_viewModes::setCameraTrackingForScript(U_array* rest) {
  U_val flag = argumentAt(rest, 0);
  // As with the key frames, a boolean sets and anything else toggles.
  flags_.cameraTracking = flag.isBool() ? flag.getBoolZ() : !flags_.cameraTracking;
  host_->invalidateMenus();
  return ok();
}

U_val Vey_viewModes::setShowAllPositionToolTipsForScript(U_array* rest) {
  // This flag does not toggle: a missing argument turns the tooltips off.
  flags_.showAllPositionTooltips = argumentAt(rest, 0).isTruthy();
  host_->invalidateMenus();
  Vey_show* show = host_->activeShow();
  if (Vey_designWindow* design = show ? show->designWindow() : nullptr) design->invalidate();
  return ok();
}

U_val Vey_viewModes::setPositionDragModeForScript(U_array* rest) {
  Vey_show* show = host_->activeShow();
  if (!show) return error();
  U_val mode = argumentAt(rest, 0);
  const bool vertical = mode.isSymbol() && mode.getSymbolZ() == S::kw_vertical.get();
  const bool ground = mode.isSymbol() && mode.getSymbolZ() == S::kw_ground.get();
  // Two settings hold three modes: vertical stores true and false, ground stores false and false,
  // and any other argument stores false and true, which means sticking to the models.
  show->settings().setPerShowSetting(S::positionsMoveVertically.get(), U_val(vertical));
  show->settings().setPerShowSetting(S::positionsMoveStickingToModels.get(), U_val(!vertical && !ground));
  host_->invalidateMenus();
  return ok();
}

U_val Vey_viewModes::setTerrainDrawModeForScript(U_array* rest) {
  const int32_t mode = terrainDrawModeOfSymbol(argumentAt(rest, 0));
  if (mode == 0) return error();
  // The mode is kept even without an active show. An unknown keyword has already returned error
  // and leaves the old mode in place.
  flags_.terrainDrawMode = mode;
  Vey_show* show = host_->activeShow();
  if (show) {
    // The design window is activated before it is asked for, and only then put into the
    // interaction mode that terrainModeOf gives for the draw mode.
    host_->activateDesignWindow();
    if (Vey_designWindow* design = show->designWindow())
      design->setSpecialInteractionMode(design->terrainModeOf(mode), 0);
  }
  host_->invalidateMenus();
  return ok();
}

U_val Vey_viewModes::modifyTerrainForScript(U_array* rest) {
  Vey_show* show = host_->activeShow();
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  K_modifyTerrainApi* terrain = design ? design->modifyTerrainApi() : nullptr;
  // The arguments go on unchanged and the terrain tool's own result is returned. Error comes from
  // here only when there is no tool.
  return terrain ? terrain->modifyTerrainForScript(rest) : error();
}

U_val Vey_viewModes::setSpecialInteractionModeForScript(U_array* rest) {
  Vey_show* show = host_->activeShow();
  if (!show) return error();
  struct Mode {
    const U_symbolConstant* keyword;
    int kind;  // the table whose row under the pointer is selected first (0: none)
    int mode, subMode;
  };
  static const Mode modes[] = {
      {&S::kw_rotatePositionsWithPointerHeading, Vey_tables::KindPositions, 8, 1},
      {&S::kw_rotatePositionsWithPointerAroundLocalUp, Vey_tables::KindPositions, 8, 0},
      {&S::kw_rotatePositionsWithPointerPitch, Vey_tables::KindPositions, 8, 2},
      {&S::kw_rotatePositionsWithPointerRoll, Vey_tables::KindPositions, 8, 3},
      {&S::kw_rotateModelsWithPointer, Vey_tables::KindModels, 9, 0},
      {&S::kw_translateViewWithPointer, 0, 10, 0},
      {&S::kw_specialInteractionModeNull, 0, 0, 0},
  };
  // The first row whose keyword is among the arguments wins, whatever their order. The null mode
  // stands last, so it applies only when no other mode is named.
  for (const Mode& m : modes) {
    if (indexOfKeyword(rest, m.keyword->get()) < 0) continue;
    // The row is selected before the mode is set. Modes of kind 0 leave the selection alone.
    if (m.kind)
      if (Vey_sessionFace* session = editSessionOf(show, m.kind)) session->selection().selectIfUnselected(rest);
    host_->activateDesignWindow();
    Vey_designWindow* design = show->designWindow();
    return design && design->setSpecialInteractionMode(m.mode, m.subMode) == Ok ? ok() : error();
  }
  return error();
}

int Vey_viewModes::deleteCameraPreset(int32_t sid) {
  Vey_show* show = host_->activeShow();
  Vey_editSessionApi* camera = show ? show->tables().session(Vey_tables::KindCamera) : nullptr;
  Vey_designWindow* design = show ? show->designWindow() : nullptr;
  U_map* row = nullptr;
  // The row is tested as well as the status, because deleteCameraRow is given it directly. Nothing
  // is deleted unless the session, the design window and the row store are all there.
  if (!camera || !design || !camera->rowStore() || camera->rowStore()->findRowWithSid(sid, &row) != Ok || !row)
    return 1;
  return design->deleteCameraRow(row);
}
