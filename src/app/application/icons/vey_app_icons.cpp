// The step of the effect-icon timer and what the icon cache asks of the
// application (the renderer, the tables to redraw).
#include "app/application/icons/vey_app_icons.h"

#include <algorithm>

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

// Requests for icon names, queued rendering and regeneration go straight to the icon cache. The
// cache calls back through the host methods here for the platform, the readiness checks, the
// drawing itself and the news that an icon changed. The cache holds a pointer to this object, so
// the two stay tied for life. The renderer, by contrast, is made by the first draw and can be
// dropped separately.
Vey_appIcons::Vey_appIcons(Vey_app& app) : app_(app), iconCache_(std::make_unique<Vey_iconCache>(this)) {}

Vey_appIcons::~Vey_appIcons() = default;

int Vey_appIcons::stepIconRequests(bool* outMore) { return processIconRequests(outMore); }

// ---- Effect icons -----------------------------------------------------------------------

U_symbol* Vey_appIcons::iconFilename(U_symbol* description, double size, double duration, double height, double delay,
                                     int32_t numDevices) {
  return iconCache_->iconFilename(description, size, duration, height, delay, numDevices);
}

int Vey_appIcons::processIconRequests(bool* outMore) { return iconCache_->processIconRequests(outMore); }

int Vey_appIcons::copyIconFileChecked(const char16_t* pathname, U_symbol* filename, U_symbol* description, double size,
                                      double duration, double height, double delay, int32_t numDevices) {
  // The record is filled by position, with the file name last although it is the second parameter;
  // three of the four doubles swapped here would still compile.
  IconFilenameRec icon{description, size, duration, height, delay, numDevices, filename};
  return iconCache_->copyIconFileChecked(pathname, icon);
}

void Vey_appIcons::releaseRecordCaches() {
  if (iconCache_) iconCache_->releaseRecordCaches();
}

U_symbol* Vey_appIcons::regeneratePartsIcons() { return iconCache_->regenerate() == Ok ? S::ok.get() : S::error.get(); }

void Vey_appIcons::releaseRenderer() { iconRenderer_.reset(); }

void Vey_appIcons::changeTextIndexUpdateDepth(int by) {
  // Stopping at zero keeps surplus decrements from building a debt: at depth 1, a change of -3
  // gives 0, and the next +1 gives 1 rather than -1.
  textIndexUpdateDepth_ = std::max(0, textIndexUpdateDepth_ + by);
}

K_platformApi* Vey_appIcons::iconPlatform() { return app_.platform(); }

bool Vey_appIcons::rendererReadyForIcons() { return app_.windows()->rendererReady(); }

bool Vey_appIcons::hasMasterGlContext() {
  K_platformApi* platform = app_.platform();
  K_platformServices* services = platform ? &platform->services() : nullptr;
  // The service is a callable that may be unset, so it is tested before it is called.
  return services && services->masterGlContext && services->masterGlContext();
}

int Vey_appIcons::renderIconToFile(const char16_t* pathname, int width, int height, const IconFilenameRec& icon) {
  K_platformApi* platform = app_.platform();
  if (!platform) return 1;
  // A draw after releaseRenderer() would create the renderer anew, so that release belongs after
  // the last draw.
  if (!iconRenderer_) iconRenderer_ = std::make_unique<Vey_iconRenderer>(platform);
  return iconRenderer_->renderIconToFile(pathname, width, height, icon);
}

void Vey_appIcons::notifyIconChanged(int mode, U_symbol* filename) {
  // A null file name reaches the sessions as an undefined value, naming no particular icon.
  const U_val icon = filename ? U_val(filename) : U_val();
  for (Vey_auxParts* collection : app_.partsCollections())
    if (Vey_editSessionApi* session = collection ? collection->editSession() : nullptr)
      session->iconCacheChanged(mode, icon);
  // In each open show only the script and parts tables are told, and a table without a session is
  // skipped.
  for (Vey_show* show : app_.shows()->list())
    for (int kind : {int(Vey_tables::KindScript), int(Vey_tables::KindParts)})
      if (Vey_editSessionApi* session = show->tables().session(kind)) session->iconCacheChanged(mode, icon);
  // The chooser is told only in mode 0 and with a file name, since it looks for the row showing
  // that icon.
  if (mode == 0 && filename && app_.transients()) app_.transients()->invalidateChooserRowWithIcon(icon);
}

void Vey_appIcons::armIconTimer() {
  if (Vey_backgroundTaskTimerApi* timer = app_.iconRequestTimer()) timer->setActive(true);
}
