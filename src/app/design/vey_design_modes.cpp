// The 3D view's special interaction modes, with the mode-quit panel that
// says what a click does in each, and the terrain tools: where a click
// shapes the ground, and the terrain command that applies a change to the
// show's terrain as one step of the show's undo history (the positions and
// models standing on the changed ground settle onto it in the same step).
#include <algorithm>
#include <cmath>

#include "app/core/vey_terrain_tools.h"
#include "app/design/vey_design_modes.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/script/k_operation_slots.h"
#include "k/table/k_row_store_api.h"
#include "k/window/k_window_api.h"
#include "render/terrain/terrain_mesh.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kMaxRadius = 40000;
// The panel's height in ems when the evaluator has no emToPoints_.
constexpr double kDefaultEmToPoints = 10;
// The points the timeline takes under the 3D view.
constexpr double kTimelinePoints = 130;

U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }

double roundHalfUp(double v) { return std::floor(v + 0.5); }

U_val argumentAt(U_array* args, uint32_t index) {
  return args && index < args->length() ? args->valAtIndex(index) : U_val();
}

int32_t terrainKindFromSymbol(const U_val& value) {
  U_symbol* operation = value.isSymbol() ? value.getSymbolZ() : nullptr;
  if (!operation) return 0;
  if (operation == S::kw_bump.get()) return kTerrainBump;
  if (operation == S::kw_flatten.get()) return kTerrainFlatten;
  if (operation == S::kw_water.get()) return kTerrainWater;
  if (operation == S::kw_snapshot.get()) return kTerrainSnapshot;
  return 0;
}

U_array* stackOf(U_map* data, U_symbol* key) {
  U_val stack = data ? data->valAtKey(key) : U_val();
  return stack.isArray() ? stack.getArrayZ() : nullptr;
}

// clang-format off
constexpr const char16_t* kTerrainSecondLine = u"||(Control-Z to undo. Control-shift-drag to move.)";
const Vey_designModes::ModeHint kModeHints[Vey_designModes::kSpecialModeCount] = {
    {},
    {u"||Click on ground to create a small hill.", kTerrainSecondLine},
    {u"||Click on ground to create a steep hill.", kTerrainSecondLine},
    {u"||Click on ground to create a mountain.", kTerrainSecondLine},
    {u"||Click on ground to create a circle of water.", kTerrainSecondLine},
    {u"||Click on ground to create a large body of water.", kTerrainSecondLine},
    {u"||Click on ground to carve a valley in the mountains.", kTerrainSecondLine},
    {u"||Click on ground in hilly area to flatten the area to the elevation of the click.", kTerrainSecondLine},
    {},
    {u"||Click-and-drag on a model with left button to rotate (moving pointer horizontally).", nullptr},
    {u"||Click ground and drag to move view.",
     u"(Hint: Control-shift-drag also works any time, without requiring the menu item.)"},
};
// clang-format on

}  // namespace

Vey_designModes::Vey_designModes(Vey_designView& view, Vey_appApi* app, Vey_show* show)
    : view_(view), app_(app), show_(show) {}

// ---- Modes and their panel -------------------------------------------------------------------

Vey_designModes::ModeHint Vey_designModes::modeHint(int32_t mode) {
  return mode >= 0 && mode < kSpecialModeCount ? kModeHints[mode] : ModeHint{};
}

Vey_designModes::PanelBox Vey_designModes::modeQuitPanelBox(double windowWidth, double windowHeight,
                                                            double pixelsPerInch, double emToPoints) {
  // Lengths in points become whole device pixels.
  auto pixels = [&](double points) { return roundHalfUp(points * pixelsPerInch / 72); };
  PanelBox box;
  box.x = roundHalfUp(pixels(5.5));
  box.width = roundHalfUp(windowWidth - pixels(5.5)) - box.x;
  box.y = roundHalfUp(windowHeight - pixels(5.5) - pixels(10) - kTimelinePoints * pixelsPerInch / 72);
  box.height = emToPoints * 2.9 * pixelsPerInch / 72 + 2 * pixels(1);
  return box;
}

int Vey_designModes::setSpecialInteractionMode(int mode, int axis) {
  const int32_t effectiveAxis = mode == 8 ? axis : 0;
  if (effectiveAxis != rotateAxis_) {
    rotateAxis_ = effectiveAxis;
    view_.requestRedraw();
  }
  if (mode == specialInteractionMode_) return Ok;
  if (specialInteractionMode_ != 0) view_.playSound(S::shortWelcome.get());
  closeModeQuitPanel();
  if (mode != 0 && mode != 8) openModeQuitPanel(mode);
  specialInteractionMode_ = mode;
  view_.requestRedraw();
  return Ok;
}

void Vey_designModes::openModeQuitPanel(int32_t mode) {
  const ModeHint hint = modeHint(mode);
  U_evaluator* ev = app_ ? app_->evaluator() : nullptr;
  // The panel lies across the main window: without one there is no place
  // for it.
  K_windowApi* mainWindow = app_ ? app_->appWindow() : nullptr;
  if (!hint.text || !ev || !mainWindow) return;
  ++modeQuitPanelOpens_;
  const glm::dvec2 size = mainWindow->clientRect();
  double emToPoints = kDefaultEmToPoints;
  if (ev->lookupDouble(S::emToPoints_.get(), &emToPoints) != Ok) emToPoints = kDefaultEmToPoints;
  const PanelBox box = modeQuitPanelBox(size.x, size.y, view_.pixelsPerInch(), emToPoints);
  // The panel takes the text first and the done button's action second.
  U_val done = U_val::newArray({U_val(S::setSpecialInteractionMode.get()), U_val(app_->scriptObjectMap()),
                                U_val(S::kw_specialInteractionModeNull.get())});
  U_val options = U_val::newArray({U_val::newText(hint.text), done});
  U_array* o = options.getArrayZ();
  o->push(U_val(S::kw_width.get()));
  o->push(U_val(box.width));
  o->push(U_val(S::kw_height.get()));
  o->push(U_val(box.height));
  o->push(U_val(S::kw_parent.get()));
  o->push(U_val::newObjectMap(S::window.get(), static_cast<void*>(mainWindow), mainWindow));
  o->push(U_val(S::kw_x.get()));
  o->push(U_val(box.x));
  o->push(U_val(S::kw_y.get()));
  o->push(U_val(box.y));
  if (hint.secondLine) {
    o->push(U_val(S::kw_hint.get()));
    o->push(U_val::newText(hint.secondLine));
  }
  // The operation answers through the evaluator's value: the caller's is
  // put back afterwards.
  U_val saved, panel;
  ev->getValue(&saved);
  K_operationSlots::call(K_operationSlots::Slot::modeQuitPanel, app_->platform(), ev, o);
  ev->getValue(&panel);
  ev->setValue(saved);
  if (panel.isMap()) modeQuitPanel_ = panel;
  else U_LOG(u"Vey_designView: the hint panel of mode ~p did not open (~p)", mode, panel);
}

void Vey_designModes::closeModeQuitPanel() {
  if (modeQuitPanel_.isMap())
    if (auto* window = static_cast<K_windowApi*>(U::apiFromObjectMap(modeQuitPanel_.getMapZ(), S::windowApi.get())))
      window->setClosed(true);
  modeQuitPanel_ = U_val();
}

// ---- The terrain tools -----------------------------------------------------------------------

int32_t Vey_designModes::terrainModeOf(int32_t drawMode) {
  const Vey_terrainTool* tool = drawMode >= 0 ? terrainToolOfCode(uint32_t(drawMode)) : nullptr;
  return tool ? tool->viewMode : 0;
}

void Vey_designModes::recordTerrainPress(float groundHeight, int32_t toolDistance, const double* localPoint,
                                         const double* canvasSize) {
  Vey_viewDragRecord::Terrain& t = view_.drags().record().terrain;
  t.groundHeight = groundHeight;
  t.toolDistance = toolDistance;
  for (int i = 0; i < 2; ++i) {
    t.localPressPoint[i] = localPoint ? localPoint[i] : 0;
    t.canvasSize[i] = canvasSize ? canvasSize[i] : 0;
  }
}

void Vey_designModes::applyTerrainTool() {
  const Vey_viewDragRecord::Terrain& t = view_.drags().record().terrain;
  const Vey_terrainTool* tool = app_ ? terrainToolOfCode(uint32_t(app_->terrainDrawMode())) : nullptr;
  if (!tool || tool->viewMode == 0) return;
  // The level of the pressed ground, unbounded, so that a click beyond the
  // site's edge builds at the edge.
  U_dvec3 origin, direction, hit;
  if (view_.picking().pickRay(&origin, &direction, t.localPressPoint, t.canvasSize) != Ok) return;
  if (U_math::rayPlaneIntersection(hit, origin, direction, {0, double(t.groundHeight), 0}, U_dvec3::up()) != Ok) return;
  if (!std::isfinite(hit.x) || !std::isfinite(hit.z)) return;
  const double limit = kTerrainHalfSide;
  const int32_t x = int32_t(std::clamp(roundHalfUp(hit.x), -limit, limit));
  const int32_t z = int32_t(std::clamp(roundHalfUp(hit.z), -limit, limit));
  int32_t radius = tool->radius;
  double height = tool->height;
  if (tool->distanceSized) {
    radius =
        std::min(t.toolDistance, mountainRadius(view_.frameEyePoint(), {double(x), double(t.groundHeight), double(z)}));
    height = 0.3 * radius;
  }
  if (tool->clickedHeight) height = t.groundHeight;
  U_val args =
      U_val::newArray({U_val(tool->operation()), U_val(int(x)), U_val(int(z)), U_val(height), U_val(int(radius))});
  modifyTerrainForScript(args.getArrayZ());
}

// ---- The terrain command -----------------------------------------------------------------------

U_val Vey_designModes::modifyTerrainForScript(U_array* rest) {
  U_map* data = show_ ? show_->tables().dataMap() : nullptr;
  TerrainMesh* terrain = show_ ? show_->terrain() : nullptr;
  U_array* undo = stackOf(data, S::undoStack.get());
  U_array* redo = stackOf(data, S::redoStack.get());
  if (!terrain || !undo || !redo || !view_.scriptObjectMap()) return error();
  U_symbol* state = data->symbolAtKey(S::undoState.get());
  if (state == S::undoing.get()) return undoOrRedoTerrain(false);
  if (state == S::redoing.get()) return undoOrRedoTerrain(true);

  const int32_t kind = terrainKindFromSymbol(argumentAt(rest, 0));
  if (kind == 0) return error();
  int32_t x = 0, z = 0, radius = kMaxRadius;
  const double groundBefore = view_.designCamera().surfaceUnderTarget();
  if (kind == kTerrainSnapshot) {
    if (terrain->snapshot() != Ok) return error();
  } else {
    const U_val xv = argumentAt(rest, 1), zv = argumentAt(rest, 2), hv = argumentAt(rest, 3), rv = argumentAt(rest, 4);
    if (!xv.isInt() || !zv.isInt() || !hv.isNumber() || !rv.isInt()) return error();
    x = xv.getIntZ(), z = zv.getIntZ(), radius = rv.getIntZ();
    const double height = hv.isInt() ? double(hv.getIntZ()) : hv.getDoubleZ();
    // A centre off the site or a huge radius would make the mesh work
    // without bound; a height that is not finite would spoil every later one.
    if (x < -kTerrainHalfSide || x > kTerrainHalfSide || z < -kTerrainHalfSide || z > kTerrainHalfSide) return error();
    if (radius <= 0 || radius > kMaxRadius || !std::isfinite(height)) return error();
    if (terrain->modify(x, z, height, radius, kind) != Ok) return error();
  }
  undo->push(U_val::newArray({U_val(S::modifyTerrain.get()), U_val(view_.scriptObjectMap())}));
  redo->setLength(0);
  settleOnNewGround(x, z, radius);
  view_.designCamera().followGroundUnderTarget(groundBefore);
  view_.requestRedraw();
  return ok();
}

U_val Vey_designModes::undoOrRedoTerrain(bool redoing) {
  U_map* data = show_->tables().dataMap();
  U_array* undo = stackOf(data, S::undoStack.get());
  U_array* redo = stackOf(data, S::redoStack.get());
  TerrainMesh* terrain = show_->terrain();
  U_val record = U_val::newArray({U_val(S::modifyTerrain.get()), U_val(view_.scriptObjectMap())});
  const double groundBefore = view_.designCamera().surfaceUnderTarget();
  if ((redoing ? terrain->redo() : terrain->undo()) != Ok) {
    // The show's history holds a terrain step the terrain's does not: the
    // record stays where the step was taken from, so that the two do not
    // drift further apart (a later redo would redo some other change).
    U_LOG(u"modifyTerrain: the terrain has nothing to ~p; the step stays", redoing ? u"redo" : u"undo");
    (redoing ? redo : undo)->push(record);
    return error();
  }
  (redoing ? undo : redo)->push(record);
  view_.designCamera().followGroundUnderTarget(groundBefore);
  view_.requestRedraw();
  return ok();
}

void Vey_designModes::settleOnNewGround(double x, double z, double radius) {
  // Positions on models stay where they are; models all follow the ground.
  for (const auto& [kind, skipRowsOnModels] :
       {std::pair{Vey_tables::KindPositions, true}, std::pair{Vey_tables::KindModels, false}}) {
    Vey_editSessionApi* session = show_->tables().session(kind);
    if (!session || session->viewEdits().reseatOnGroundNear(x, z, radius, skipRowsOnModels) != Ok) continue;
    if (K_rowStoreApi* store = session->rowStore()) store->combineUndoSteps(2);
  }
}

int32_t Vey_designModes::mountainRadius(const U_dvec3& eye, const U_dvec3& point) {
  return int32_t(U_math::interp(800, 10000, 400, 1500, (point - eye).length()) + 0.5);
}
