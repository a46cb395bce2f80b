// What the application's job service and its synchronisation manager see of
// the application object: the adapters over it that app/application/jobs and
// app/network work through.
#include <memory>
#include <vector>

#include "app/application/scene/vey_particle_events.h"
#include "app/application/vey_app.h"
#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_registry.h"
#include "app/network/vey_sync_manager.h"
#include "app/popups/vey_transient_windows.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "render/definitions/vey_parse_cache.h"
#include "u/value/u_val.h"

namespace {

// The application as its job service sees it.
class AppJobsHost final : public Vey_appJobsHost {
 public:
  explicit AppJobsHost(Vey_app& app) : app_(app) {}
  K_platformApi* platform() override { return app_.platform(); }
  Vey_show* activeShow() override { return app_.activeShow(); }
  Vey_show* showById(int32_t id) override { return app_.shows()->showById(id); }
  std::shared_ptr<Vey_showRendererApi> heldShowRenderer() override { return app_.face().heldShowRenderer(); }
  K_jobServiceApi* modelLoader() override { return app_.modelLoader(); }
  K_jobServiceApi* audioImporter() override { return app_.audioImporter(); }
  K_jobServiceApi* partsImporter() override { return app_.partsImporter(); }
  K_jobServiceApi* progressiveAddresser() override { return app_.progressiveAddresser(); }
  Vey_syncManagerApi* syncManager() override { return app_.syncManager(); }
  void setAccountTicket(const U_val& ticket) override { app_.settings()->setAccountTicket(ticket); }
  U_val currentAuthToken() override { return app_.settings()->currentAuthToken(); }
  U_val currentUsername() override { return app_.settings()->currentUsername(); }
  void takeOrderList(const U_val& list) override {
    app_.orderChooserRows().setOrderList(list);
    if (Vey_transientWindows* transients = app_.transients()) transients->setOrderRows(list);
  }
  U_val parseOfEvent(const Vey_representedEvent& event) override {
    K_platformApi* platform = app_.platform();
    std::shared_ptr<Vey_parseCache> cache = platform ? platform->parseCache() : nullptr;
    if (!cache) return U_val();
    const Vey_particleEvent particle = particleEventOf(event);
    return cache->parse(&particle);
  }
  int64_t currentTimeMs() override {
    Vey_show* show = app_.activeShow();
    if (Vey_timelineApi* timeline = show ? show->timeline() : nullptr) return timeline->currentTimeMs();
    return app_.playback() ? app_.playback()->showTimeMs() : 0;
  }

 private:
  Vey_app& app_;
};

}  // namespace

std::unique_ptr<Vey_appJobsHost> newAppJobsHost(Vey_app& app) { return std::make_unique<AppJobsHost>(app); }

namespace {

// The application as the synchronisation manager sees it.
class AppSyncHost final : public Vey_syncHostApi {
 public:
  explicit AppSyncHost(Vey_app* app) : app_(app) {}
  Vey_auxParts* myEffects() override { return app_->collections()->myEffects(); }
  std::vector<Vey_auxParts*> networkInventories() override {
    std::vector<Vey_auxParts*> inventories;
    if (Vey_partsRegistry* registry = app_->collections()->partsRegistry())
      for (const auto& inventory : registry->networkInventories()) inventories.push_back(inventory.get());
    return inventories;
  }
  U_val inventoryName(Vey_auxParts* inventory) override {
    auto* collection = dynamic_cast<Vey_effectCollection*>(inventory);
    return collection ? U_val(collection->name()) : U_val();
  }
  U_val inventoryText(Vey_auxParts* collection) override {
    return Vey_syncManager::collectionInventoryText(app_->platform(), collection);
  }
  int readUserBlob(const U_val& key, U_val* out) override { return app_->settings()->readUserBlob(key, out); }
  int writeUserBlob(const U_val& key, const U_val& value) override {
    return app_->settings()->writeUserBlob(key, value);
  }
  U_val currentUsername() override { return app_->settings()->currentUsername(); }
  U_val currentAuthToken() override { return app_->settings()->currentAuthToken(); }
  int loadMyEffects(const U_val& text, U_val* keptUnsaved) override {
    return app_->collections()->loadMyEffectsFromText(text, keptUnsaved);
  }
  int applyInventoryStructures(U_array* structures, U_val* keptUnsaved) override {
    return app_->collections()->networkInventoryStructure(structures, keptUnsaved);
  }

 private:
  Vey_app* app_;
};

}  // namespace

void installAppSyncManager(Vey_appFactories& factories) {
  factories.syncManager = [](Vey_app* app) -> std::shared_ptr<Vey_syncManagerApi> {
    return std::make_shared<Vey_syncManager>(std::make_shared<AppSyncHost>(app));
  };
}
