// The 3D view's camera drags: a press records the camera, and every pointer
// move recomputes the camera from that record (orbit, pan or dolly), so a
// drag is exact and returns to its start. The show answers the surface the
// eye keeps clear of.
#include <cmath>
#include <string>
#include <vector>

#include "app/design/vey_design_drags.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "u/base/u_base.h"
#include "u/value/u_symbol.h"
#include "u/value/u_symbols.h"

namespace {

// The show's surface: ground or model tops, and the point a walk ray meets
// (the view's own rule for models, terrain and the floor at -0.5).
class ShowSurface : public Vey_dragGeometry::Surface {
 public:
  // Fetches the model list once per instance. The three drag methods below each build a new
  // ShowSurface per call, so a list is never carried from one pointer move to the next. The
  // generation is not used, and a failed fetch leaves models_ null.
  ShowSurface(Vey_show* show, Vey_designView* view) : show_(show), view_(view) {
    int generation = 0;
    if (show_ && show_->representedModels(&models_, &generation) != Ok) models_ = nullptr;
  }
  // Height 0 also stands for "no show" and "query failed"; the caller cannot tell these from
  // ground at 0.
  double heightAt(double x, double z) override {
    double h = 0;
    U_dvec3 normal;
    if (!show_ || show_->surfaceHeightAt(&h, &normal, x, z, false, false, models_, false) != Ok) return 0;
    return h;
  }
  // Unlike show_, view_ is used without a null check, so the constructor must get a real view.
  bool groundPoint(U_dvec3& out, const U_dvec3& origin, const U_dvec3& direction) override {
    return view_->picking().walkGroundPoint(&out, origin, direction) == Ok;
  }

 private:
  Vey_show* show_;
  Vey_designView* view_;
  // Borrowed from the show, not freed here.
  const std::vector<Vey_representedModel*>* models_ = nullptr;
};

// Gives one char per UTF-16 unit, with '?' for anything from 128 up: u"5é" becomes "5?". A null
// symbol or name gives an empty string.
std::string asciiName(const U_symbol* symbol) {
  std::string out;
  if (!symbol || !symbol->name_) return out;
  for (const char16_t* c = symbol->name_; *c; ++c) out.push_back(*c < 128 ? char(*c) : '?');
  return out;
}

}  // namespace

// State 0 means no drag. Entering the current state again does nothing, so the application is told
// only when the state changes.
void Vey_designDrags::enterDragState(int32_t state) {
  if (dragState_ == state) return;
  dragState_ = state;
  // The application holds the table windows' redraws while a drag runs.
  if (app_) app_->setViewDragActive(state != 0);
  view_.refreshPointerCursor();
  requestRedraw();
}

void Vey_designDrags::beginViewDrag(const U_dvec3& pivot, const double* pressPoint, const double* localPoint,
                                    const double* canvasSize, int32_t kind, bool onObject) {
  Vey_dragGeometry::CameraDragStart& s = drag_.camera.start;
  // The dolly plane turns towards the eye for a pivot seen from the side.
  s.dollyPlaneNormal = kind == 2 ? dragPlaneNormal(pivot) : U_dvec3::up();
  enterDragState(1);
  s.pressPoint = {pressPoint[0], pressPoint[1]};
  drag_.camera.localPressPoint[0] = localPoint[0], drag_.camera.localPressPoint[1] = localPoint[1];
  // endViewDrag reads this flag: still false at release, the press counts as a click and clears
  // selections instead of marking the camera as the user's.
  drag_.camera.moved = false;
  s.onObject = onObject;
  // Distance, heading, pitch and target come from the camera, but eye and orientation from the
  // view's frame values.
  s.startDistance = camera()->distance();
  s.startHeading = camera()->heading();
  s.startPitch = camera()->pitch();
  s.startTarget = camera()->target();
  s.startEye = {view_.frameEye()[0], view_.frameEye()[1], view_.frameEye()[2]};
  s.startOrientation = {view_.frameOrientation()[0], view_.frameOrientation()[1], view_.frameOrientation()[2],
                        view_.frameOrientation()[3]};
  s.fieldOfView = camera()->fieldOfView();
  s.canvasSize = {canvasSize[0], canvasSize[1]};
  s.pivot = pivot;
  drag_.camera.kind = kind;
  viewDragKind_ = kind;
  // Needs startOrientation set above. The call also reads the panPlaneNormal left in the record
  // before this assignment replaces it, so clearing the record at a press would change its input.
  s.panPlaneNormal = panPlaneNormal(s.startOrientation);
}

// The start record is not advanced here, so dx and dy count from the press: after moves of 10 and
// then 5 more, dx is 15.
void Vey_designDrags::orbitDrag(double dx, double dy) {
  ShowSurface surface(show_, &view_);
  Vey_dragGeometry::CameraMove move = Vey_dragGeometry::orbitDrag(drag_.camera.start, dx, dy, surface);
  if (move.nearHorizonPivot) U_LOG(u"\n\nNEAR HORIZON!\n\n");
  camera()->setHeading(move.heading);
  camera()->setPitch(move.pitch);
  camera()->setDistance(move.distance);
  camera()->setTarget(move.target);
  requestRedraw();
}

void Vey_designDrags::panDrag(double dx, double dy, const double* localPoint) {
  ShowSurface surface(show_, &view_);
  Vey_dragGeometry::CameraMove move =
      Vey_dragGeometry::panDrag(drag_.camera.start, dx, dy, {localPoint[0], localPoint[1]}, surface);
  // Without setsDistance, move.distance is ignored and the camera keeps its present distance.
  if (move.setsDistance) camera()->setDistance(move.distance);
  camera()->setTarget(move.target);
  requestRedraw();
}

void Vey_designDrags::dollyDrag(double dy, const double* localPoint) {
  ShowSurface surface(show_, &view_);
  Vey_dragGeometry::CameraMove move =
      Vey_dragGeometry::dollyDrag(drag_.camera.start, dy, {localPoint[0], localPoint[1]}, surface);
  // An unchanged result leaves the target of the previous move in place and skips the redraw.
  if (!move.changed) return;
  camera()->setTarget(move.target);
  requestRedraw();
}

// Reads the frame's eye directly, as beginViewDrag calls this before it records startEye.
U_dvec3 Vey_designDrags::dragPlaneNormal(const U_dvec3& point) {
  return Vey_dragGeometry::dragPlaneNormal(point, {view_.frameEye()[0], view_.frameEye()[1], view_.frameEye()[2]});
}

U_dvec3 Vey_designDrags::panPlaneNormal(const U_fori& orientation) {
  return Vey_dragGeometry::panPlaneNormal(orientation, drag_.camera.start.panPlaneNormal);
}

// The setting stays empty without a show, on a failed lookup or for a value that is no symbol;
// without an application, imperial is false.
double Vey_designDrags::positionSnapStep() {
  U_val value;
  std::string setting;
  if (show_ && show_->settings().perShowSettingValue(S::positionSnapToResolution.get(), &value) == Ok &&
      value.isSymbol())
    setting = asciiName(value.getSymbolZ());
  const bool imperial = app_ && app_->perUserSettingValue(S::useImperialDistancesByDefault.get()).isTruthy();
  return Vey_dragGeometry::positionSnapStep(setting, imperial);
}

// Uses the camera as it is now, not the press record the camera drags work from.
U_dvec3 Vey_designDrags::verticalOrPanOffset(const U_dvec3& point, double moveX, double moveY, bool vertical) {
  return Vey_dragGeometry::verticalOrPanOffset(point, moveX, moveY, vertical, camera()->distance(), camera()->heading(),
                                               camera()->pitch());
}
