// The table view's callbacks that are questions and notices rather than
// input: the highlighted rows and the assembly question it asks while it
// builds, the text-index updates it brackets, the row it last indicated
// (which the timeline, and for camera rows the 3D view's camera, follow),
// the hovered cell the effect previewer reads, and the notices of selection
// and data changes passed on to the show or the collection.
#include "app/session/vey_edit_session.h"
#include "app/show/camera/vey_camera_controller.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

double numberArg(U_array* args, uint32_t i) {
  return args && i < args->length() ? args->valAtIndex(i).doublePermissiveZ() : 0;
}

// [x y z] of numbers; false for anything else.
bool pointOf(const U_val& value, U_dvec3* out) {
  U_array* a = value.isArray() ? value.getArrayZ() : nullptr;
  if (!a || a->length() < 3) return false;
  for (uint32_t i = 0; i < 3; ++i)
    if (!a->valAtIndex(i).isNumber()) return false;
  *out = U_dvec3{a->valAtIndex(0).doublePermissiveZ(), a->valAtIndex(1).doublePermissiveZ(),
                 a->valAtIndex(2).doublePermissiveZ()};
  return true;
}

}  // namespace

bool Vey_editSession::assemblyFormIsVacuous() {
  U_map* tableTemplate = tableView_->tableTemplate();
  if (!tableTemplate) return true;
  U_val form = tableTemplate->valAtKey(S::assemblyForm.get());
  // Templates may keep the form as its text.
  if (const char16_t* text = form.isArray() ? nullptr : form.getWcsPermissive()) form = U::read(text);
  U_array* a = form.isArray() ? form.getArrayZ() : nullptr;
  if (!a) return true;
  // Only a consolidation can have nothing to do (no parameters bound); any
  // other assembly always runs.
  if (a->symbolAtIndexZ(0) != S::consolidate.get()) return false;
  U_map* bindings = tableView_->tableBindings();
  U_symbol* key = a->length() > 2 ? a->symbolAtIndexZ(2) : nullptr;
  if (!bindings || !key) return true;
  U_val bound = key ? bindings->valAtKey(key) : U_val();
  return !(bound.isArray() && bound.getArrayZ()->length() > 0 && !bound.getArrayZ()->valAtIndex(0).isUndefined());
}

void Vey_editSession::notifyOwnerOfChange() {
  if (notifyingOwner_) return;
  notifyingOwner_ = true;
  K_callbackHandlerApi* owner =
      show_ ? static_cast<K_callbackHandlerApi*>(show_) : dynamic_cast<K_callbackHandlerApi*>(collection_);
  U_val ignored;
  if (owner) owner->handleCallback(&ignored, kind_, S::editSession.get(), U_val(S::change.get()));
  notifyingOwner_ = false;
}

int Vey_editSession::handleTableNotice(U_val* out, U_symbol* name, U_array* args) {
  const bool script = kind_ == Vey_tables::KindScript;
  if (name == S::getNextHighlightedRowSids.get()) {
    if (script && show_ && show_->isActiveShow())
      if (U_map* sids = show_->highlightedRowSids()) *out = U_val(true, sids);
  } else if (name == S::testAndUpdateEvaluatorBindingDependencies.get()) {
    if (script && show_) show_->refreshPositionGroupInfoIfNeeded();
  } else if (name == S::assemblyFormIsVacuous.get()) {
    *out = U_val(assemblyFormIsVacuous());
  } else if (name == S::columnGhostAction.get()) {
    // The application puts itself in as the first argument.
    if (app_ && args && args->length() > 1)
      app_->enqueueCommand(U_val::newArray({U_val(S::safeColumnGhostAction.get()), args->valAtIndex(1)}));
  } else if (name == S::beginningTextIndexUpdate.get() || name == S::endingTextIndexUpdate.get()) {
    if (app_) app_->changeTextIndexUpdateDepth(name == S::beginningTextIndexUpdate.get() ? 1 : -1);
  } else if (name == S::lastIndicatedAssembledRowChange.get()) {
    U_symbol* open = nullptr;
    if (app_ && app_->openContextMenuType(&open) == Ok) app_->closeContextMenuOrChooser();
    followIndicatedRow();
  } else if (name == S::buttonStateUpInteractionModeTransition.get()) {
    if (app_) app_->nudgeCursor();
  } else if (name == S::nonHeaderTrackingCursorPosition.get()) {
    if (args && args->length() > 1 && args->valAtIndex(1).isTruthy() && app_) app_->nudgeCursor();
    // The previewer of the script and parts tables reads the cell under
    // the pointer; a position without a cell leaves column and row -1.
    if ((script || kind_ == Vey_tables::KindParts) && args && args->length() > 3) {
      int32_t column = -1, row = -1;
      args->valAtIndex(2).intPermissive(&column);
      args->valAtIndex(3).intPermissive(&row);
      hoverCellColumn_ = column;
      hoverCellRow_ = row;
      hoverCellOrigin_[0] = numberArg(args, 8);
      hoverCellOrigin_[1] = numberArg(args, 9);
      hoverCellSize_[0] = numberArg(args, 10);
      hoverCellSize_[1] = numberArg(args, 11);
      hoverNearTop_ = false;
    }
  } else {
    return 1;
  }
  return Ok;
}

// Playback moves the timeline itself; otherwise the timeline goes to the
// indicated event's time (script) or key frame (camera, while the
// application follows camera rows, with the camera moved to the frame).
void Vey_editSession::followIndicatedRow() {
  const bool camera = kind_ == Vey_tables::KindCamera;
  if (!show_ || !app_ || app_->isPlaying()) return;
  if (kind_ != Vey_tables::KindScript && !(camera && app_->cameraTrackingOn())) return;
  U_array* rows = tableView_->assembledRows();
  const int32_t at = tableView_->lastIndicatedAssembledRow();
  U_map* row = rows && at >= 0 && uint32_t(at) < rows->length() ? rows->mapAtIndexZ(uint32_t(at)) : nullptr;
  if (!row) return;
  const U_val time = row->valAtKey(camera ? S::keyFrameTime.get() : S::actionTime.get());
  Vey_designWindow* design = show_->designWindow();
  Vey_timelineApi* timeline = design ? design->timeline() : nullptr;
  if (timeline && time.isNumber()) {
    const int64_t ms = int64_t(time.doublePermissiveZ());
    if (ms != timeline->currentTimeMs()) timeline->setCurrentTimeAnchored(ms, true, 1, 0.065, 0.065);
  }
  U_dvec3 eye, target;
  Vey_cameraController* controller = design ? design->cameraController() : nullptr;
  if (camera && controller && pointOf(row->valAtKey(S::cameraCoordinates.get()), &eye) &&
      pointOf(row->valAtKey(S::lookAtCoordinates.get()), &target)) {
    const Vey_cameraController::AimParameters aim = Vey_cameraController::aimParametersFromEyeAndTarget(eye, target);
    controller->setTarget(aim.target);
    controller->setHeading(aim.headingDegrees);
    controller->setPitch(aim.pitchDegrees);
    controller->setDistance(aim.distance);
    design->requestDesignViewRedraw();
  }
}
