// The application's job service: each job kind scripts ask for goes to the
// service that does that work (the model loader, the audio and parts
// importers, the progressive addresser, the synchronisation manager) or is
// made here (the serial download, the render jobs and the sign-in). A kind
// whose service is absent makes no job, and newJob then answers error. Beside
// them, the order requests of the web service for the current account, which
// are awaited at once rather than run as jobs.
#include <memory>

#include "app/account/vey_login_ticket_job.h"
#include "app/account/vey_orders.h"
#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_registry.h"
#include "app/movies/vey_render_movie_job.h"
#include "app/movies/vey_render_still_image_job.h"
#include "app/network/vey_sync_manager.h"
#include "app/popups/vey_transient_windows.h"
#include "app/show/vey_show.h"
#include "app/vey_app.h"
#include "app/vey_particle_events.h"
#include "app/vey_progressive_downloader.h"
#include "k/platform/k_job_wrapping_task.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_time_text.h"
#include "render/definitions/vey_parse_cache.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_symbols.h"

namespace {

U_val argumentAt(const U_array* args, uint32_t index) {
  return args && index < args->length() ? args->elementAsValue(index) : U_val();
}

// A missing or non-boolean flag counts as false.
bool flagAt(const U_array* args, uint32_t index) {
  U_val value = argumentAt(args, index);
  return value.isBool() && value.getBoolZ();
}

std::shared_ptr<K_job> forward(K_jobServiceApi* service, U_symbol* kind, U_array* args) {
  return service ? service->createJob(kind, args) : nullptr;
}

}  // namespace

std::shared_ptr<K_job> Vey_app::createJob(U_symbol* kind, U_array* args) {
  // Compared by identity in this order; syncWithNetwork is the one plain
  // symbol among the keywords.
  if (kind == S::kw_loadModel.get()) return forward(modelLoader_.get(), kind, args);
  if (kind == S::kw_loadSong.get()) return forward(audioImporter_.get(), kind, args);
  if (kind == S::kw_importParts.get()) return forward(partsImporter_.get(), kind, args);
  if (kind == S::kw_addressShow.get() || kind == S::kw_addressShowWithBlueprints.get())
    return forward(progressiveAddresser_.get(), kind, args);
  if (kind == S::kw_downloadScript.get()) return createDownloadScriptJob(args);
  if (kind == S::kw_importQuotas.get()) return forward(partsImporter_.get(), kind, args);
  if (kind == S::kw_renderMovie.get()) return createRenderMovieJob(args, false);
  if (kind == S::kw_exportSoundTrack.get()) return createRenderMovieJob(args, true);
  if (kind == S::kw_renderStillImage.get()) return createRenderStillImageJob(args);
  if (kind == S::kw_getLoginTicket.get()) return createLoginTicketJob(args);
  if (kind == S::syncWithNetwork.get()) {
    std::shared_ptr<U_task> task =
        syncManager_ ? syncManager_->createSyncWithNetworkTask(flagAt(args, 0), flagAt(args, 1)) : nullptr;
    return task ? std::make_shared<K_jobWrappingTask>(std::move(task)) : nullptr;
  }
  return nullptr;
}

std::shared_ptr<K_job> Vey_app::createDownloadScriptJob(U_array* args) {
  U_LOG(u"args=~p", args ? U_val(true, args) : U_val());
  U_val system = argumentAt(args, 0);
  U_val port = argumentAt(args, 1);
  U_val path = argumentAt(args, 2);
  const char16_t* pathText = K_string::scriptText(path);
  if (!system.isSymbol() || !port.isInt() || !pathText) return nullptr;
  // The controller's kind does not change how the bytes go out.
  return newProgressiveDownloader(platform_, port.getIntZ(), pathText);
}

// A movie, PNG sequence or soundtrack of the active show. The job asks
// whether its show is still open before it reads it, by the show's number,
// which no later show reuses; it parses the events' descriptions through the
// platform's parse cache for their sounds.
std::shared_ptr<K_job> Vey_app::createRenderMovieJob(U_array* args, bool soundtrackOnly) {
  if (!activeShow()) return nullptr;
  const int32_t number = activeShow()->instanceNumber();
  auto isOpen = [this, number](Vey_show* show) { return show && showById(number) == show; };
  K_platformApi* platform = platform_;
  auto parseOf = [platform](const Vey_representedEvent& event) {
    std::shared_ptr<Vey_parseCache> cache = platform ? platform->parseCache() : nullptr;
    if (!cache) return U_val();
    const Vey_particleEvent particle = particleEventOf(event);
    return cache->parse(&particle);
  };
  return std::make_shared<Vey_renderMovieJob>(platform_, activeShow(), showRenderer_, isOpen, args, soundtrackOnly,
                                              parseOf);
}

// The still of the active show; the job asks whether its show is still open
// before it reads it, by the show's number, which no later show reuses.
std::shared_ptr<K_job> Vey_app::createRenderStillImageJob(U_array* args) {
  if (!activeShow()) return nullptr;
  const int32_t number = activeShow()->instanceNumber();
  auto isOpen = [this, number](Vey_show* show) { return show && showById(number) == show; };
  return std::make_shared<Vey_renderStillImageJob>(platform_, activeShow(), showRenderer_, isOpen, args);
}

std::shared_ptr<K_job> Vey_app::createLoginTicketJob(U_array* args) {
  auto job = std::make_shared<Vey_getLoginTicketJob>(platform_, argumentAt(args, 0), argumentAt(args, 1));
  if (job->ticket().isDefined()) settings_.setAccountTicket(job->ticket());
  return job;
}

// ---- Orders ------------------------------------------------------------------------------------

Result2 Vey_app::takeOrderListFromReply(const U_val& reply, U_symbol* entry) {
  U_val list;
  Result2 result = Vey_orders::orderListOfReply(reply, entry, &list);
  orderChooserRows_.setOrderList(list);
  if (transients_) transients_->setOrderRows(list);
  return result;
}

Result2 Vey_app::getOrderInfos() { return Vey_orders::getOrderInfos(platform_, currentAuthToken(), currentUsername()); }

U_val Vey_app::updateOrder(const U_val& orderId, const U_val& rows) {
  return Vey_orders::updateOrder(platform_, currentAuthToken(), currentUsername(), orderId, rows).toVal();
}

U_val Vey_app::fetchOrderList(U_symbol* entry) {
  Result2 reply = getOrderInfos();
  if (!reply.isOk()) return reply.toVal();
  return takeOrderListFromReply(reply.okValue(), entry).toVal();
}

// ---- The network synchronisation ---------------------------------------------------------

namespace {

// The application as the synchronisation manager sees it.
class AppSyncHost final : public Vey_syncHostApi {
 public:
  explicit AppSyncHost(Vey_app* app) : app_(app) {}
  Vey_auxParts* myEffects() override { return app_->myEffects(); }
  std::vector<Vey_auxParts*> networkInventories() override {
    std::vector<Vey_auxParts*> inventories;
    if (Vey_partsRegistry* registry = app_->partsRegistry())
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
  int readUserBlob(const U_val& key, U_val* out) override { return app_->readUserBlob(key, out); }
  int writeUserBlob(const U_val& key, const U_val& value) override { return app_->writeUserBlob(key, value); }
  U_val currentUsername() override { return app_->currentUsername(); }
  U_val currentAuthToken() override { return app_->currentAuthToken(); }
  int loadMyEffects(const U_val& text, U_val* keptUnsaved) override {
    return app_->loadMyEffectsFromText(text, keptUnsaved);
  }
  int applyInventoryStructures(U_array* structures, U_val* keptUnsaved) override {
    return app_->networkInventoryStructure(structures, keptUnsaved);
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

U_val Vey_app::getNetworkSyncChangeSummaryForScript(U_array*) {
  return syncManager_ ? syncManager_->changeSummary() : U_val(S::error.get());
}

U_val Vey_app::syncManagerHasUnsavedChangesForScript(U_array*) {
  return syncManager_ ? U_val(syncManager_->hasUnsavedChanges()) : U_val(S::error.get());
}
