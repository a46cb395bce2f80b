// What the application's sounds and play commands see of the application
// object: the adapter over it that app/application/sound works through.
#include <memory>

#include "app/application/vey_app.h"

namespace {

class AppSoundHost final : public Vey_appSoundHost {
 public:
  explicit AppSoundHost(Vey_app& app) : app_(app) {}
  K_platformApi* platform() override { return app_.platform(); }
  U_evaluator* evaluator() override { return app_.evaluator(); }
  Vey_show* activeShow() override { return app_.activeShow(); }
  int64_t nowMs() override { return app_.nowMs(); }
  void setTickTimerActive(bool active) override { app_.setTickTimerActive(active); }
  Vey_playbackApi* playback() override { return app_.playback(); }
  Vey_appWindows& windows() override { return *app_.windows(); }
  void backUpChangedShows() override { app_.shows()->backUpChangedShows(); }
  int readTimeValueMs(const U_val& value, int32_t* outMs) override {
    return app_.perShowSettings()->readTimeValueMs(value, outMs);
  }

 private:
  Vey_app& app_;
};

}  // namespace

std::unique_ptr<Vey_appSoundHost> newAppSoundHost(Vey_app& app) { return std::make_unique<AppSoundHost>(app); }
