// The design window's services to its timeline, each a call into the
// application or the 3D view.
#include "app/design/vey_design_timeline_host.h"

#include "app/core/vey_capability_of.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "k/api/k_capability_apis.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

void Vey_designTimelineHost::pausePlayback() {
  if (app_) app_->pausePlayback();
}

void Vey_designTimelineHost::endSpecialInteractionMode() {
  if (view_) view_->modes().setSpecialInteractionMode(0);
}

void Vey_designTimelineHost::clearDesignViewCameraOverride() {
  if (view_) view_->clearUserCameraOverride();
}

void Vey_designTimelineHost::addEventApi(const U_val& arguments) {
  K_addEventApi* api = Vey_capabilityOf<K_addEventApi>(app_ ? app_->scriptObjectMap() : nullptr, S::addEventApi.get());
  if (!api) return;
  // The capability reads the arguments as a script call's rest list.
  U_val rest = arguments.isArray() ? arguments : U_val::newArray({});
  api->addEventForScript(rest.getArrayZ());
}

void Vey_designTimelineHost::holdTableRedraws(bool hold) {
  if (app_) app_->setViewDragActive(hold);
}

void Vey_designTimelineHost::armTickTimer() {
  if (app_) app_->setTickTimerActive(true);
}

void Vey_designTimelineHost::invalidateTimeOverlays() {
  if (view_) view_->invalidateTimeOverlays();
}
