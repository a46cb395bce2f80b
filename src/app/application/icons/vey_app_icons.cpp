// The step of the effect-icon timer and what the icon cache asks of the
// application (the renderer, the tables to redraw).
#include "app/application/vey_app.h"
#include "app/icons/vey_icon_renderer.h"
#include "app/popups/vey_transient_windows.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "u/value/u_symbols.h"

int Vey_app::stepIconRequests(bool* outMore) { return processIconRequests(outMore); }

// ---- Effect icons -----------------------------------------------------------------------

U_symbol* Vey_app::iconFilename(U_symbol* description, double size, double duration, double height, double delay,
                                int32_t numDevices) {
  return iconCache_->iconFilename(description, size, duration, height, delay, numDevices);
}

int Vey_app::processIconRequests(bool* outMore) { return iconCache_->processIconRequests(outMore); }

int Vey_app::copyIconFileChecked(const char16_t* pathname, U_symbol* filename, U_symbol* description, double size,
                                 double duration, double height, double delay, int32_t numDevices) {
  IconFilenameRec icon{description, size, duration, height, delay, numDevices, filename};
  return iconCache_->copyIconFileChecked(pathname, icon);
}

void Vey_app::releaseRecordCaches() {
  if (iconCache_) iconCache_->releaseRecordCaches();
}

U_symbol* Vey_app::regeneratePartsIcons() { return iconCache_->regenerate() == Ok ? S::ok.get() : S::error.get(); }

bool Vey_app::hasMasterGlContext() {
  K_platformServices* services = platform_ ? &platform_->services() : nullptr;
  return services && services->masterGlContext && services->masterGlContext();
}

int Vey_app::renderIconToFile(const char16_t* pathname, int width, int height, const IconFilenameRec& icon) {
  if (!platform_) return 1;
  if (!iconRenderer_) iconRenderer_ = std::make_unique<Vey_iconRenderer>(platform_);
  return iconRenderer_->renderIconToFile(pathname, width, height, icon);
}

void Vey_app::notifyIconChanged(int mode, U_symbol* filename) {
  const U_val icon = filename ? U_val(filename) : U_val();
  for (Vey_auxParts* collection : partsCollections())
    if (Vey_editSessionApi* session = collection ? collection->editSession() : nullptr)
      session->iconCacheChanged(mode, icon);
  for (Vey_show* show : shows_.list())
    for (int kind : {int(Vey_tables::KindScript), int(Vey_tables::KindParts)})
      if (Vey_editSessionApi* session = show->session(kind)) session->iconCacheChanged(mode, icon);
  if (mode == 0 && filename && transients_) transients_->invalidateChooserRowWithIcon(icon);
}

void Vey_app::armIconTimer() {
  if (iconRequestTimer_) iconRequestTimer_->setActive(true);
}
