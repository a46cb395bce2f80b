// Vey_appIcons: the application's effect icons. It holds the icon cache and
// the renderer that draws an icon into its file, takes the step of the icon
// timer, and is the cache's host: what the cache asks of the application
// (the platform, whether the renderer is ready, the tables and choosers to
// redraw when an icon changes) it asks of the application object that owns
// it. The application hands it out (Vey_app::icons()); the application's
// face for the shows answers the tables' icon requests through it. A
// replacement may answer the renderer's side itself (Vey_app::useIcons).
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/icons/vey_icon_cache.h"
#include "u/value/u_val.h"

class K_platformApi;
class Vey_app;
class Vey_iconRenderer;
struct U_symbol;

class Vey_appIcons : public Vey_iconCacheHost {
 public:
  explicit Vey_appIcons(Vey_app& app);
  ~Vey_appIcons() override;
  Vey_appIcons(const Vey_appIcons&) = delete;
  Vey_appIcons& operator=(const Vey_appIcons&) = delete;

  // The step of the icon timer; more while requests remain.
  int stepIconRequests(bool* outMore);
  // The icon file name of the inputs (one record per distinct inputs).
  U_symbol* iconFilename(U_symbol* description, double size, double duration, double height, double delay,
                         int32_t numDevices);
  // At most four queued icons rendered; more while requests remain.
  int processIconRequests(bool* outMore);
  // Renders the icon at the absolute pathname and announces it; 1 when it
  // could not be rendered and read back.
  int copyIconFileChecked(const char16_t* pathname, U_symbol* filename, U_symbol* description, double size,
                          double duration, double height, double delay, int32_t numDevices);
  // The icon cache moved aside to a numbered backup and started afresh:
  // ok, or error when no move succeeded (also without a cache folder).
  U_symbol* regeneratePartsIcons();
  // The icon records and the queued icon requests freed (teardown).
  void releaseRecordCaches();
  // The renderer freed (teardown, after the renderer's neighbours).
  void releaseRenderer();
  Vey_iconCache& iconCache() { return *iconCache_; }
  // Never below 0, whatever a table reports.
  void changeTextIndexUpdateDepth(int by);

  // ---- Vey_iconCacheHost
  K_platformApi* iconPlatform() override;
  bool rendererReadyForIcons() override;
  bool hasMasterGlContext() override;
  int renderIconToFile(const char16_t* pathname, int width, int height, const IconFilenameRec& icon) override;
  void notifyIconChanged(int mode, U_symbol* filename) override;
  void armIconTimer() override;
  int textIndexUpdateDepth() override { return textIndexUpdateDepth_; }

 private:
  Vey_app& app_;
  std::unique_ptr<Vey_iconCache> iconCache_;
  std::unique_ptr<Vey_iconRenderer> iconRenderer_;
  int textIndexUpdateDepth_ = 0;
};
