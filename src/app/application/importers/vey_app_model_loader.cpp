// The application's model import service (see vey_app_model_loader.h).
#include "app/application/importers/vey_app_model_loader.h"

#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/show/vey_show.h"

namespace {

// Ties a model to the show that was active when the receiver was made: the receiver borrows that
// show, which must outlive it, and passes it the archival name even if another show has become
// active since.
class ShowReceiver : public Vey_modelReceiver {
 public:
  explicit ShowReceiver(Vey_show* show) : show_(show) {}
  int receiveModel(U_symbol* archivalName) override { return show_->loadModel(U_val(archivalName)); }

 private:
  Vey_show* show_;
};

}  // namespace

K_platformApi* Vey_appModelLoader::platform() { return app_->platform(); }

std::unique_ptr<Vey_modelReceiver> Vey_appModelLoader::newActiveShowReceiver() {
  Vey_show* show = app_->activeShow();
  // With no active show or no platform the caller gets null instead of a receiver.
  if (!show || !app_->platform()) return nullptr;
  return std::make_unique<ShowReceiver>(show);
}

void installAppModelLoader(Vey_appFactories& factories) {
  factories.modelLoader = [](Vey_app* app) -> std::unique_ptr<K_jobServiceApi> {
    return std::make_unique<Vey_appModelLoader>(app);
  };
}
