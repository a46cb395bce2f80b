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
#include "app/application/jobs/vey_app_jobs.h"
#include "app/application/jobs/vey_progressive_downloader.h"
#include "app/core/vey_app_factories.h"
#include "app/movies/vey_render_movie_job.h"
#include "app/movies/vey_render_still_image_job.h"
#include "app/show/vey_show.h"
#include "k/platform/k_job_wrapping_task.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_time_text.h"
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

std::shared_ptr<K_job> Vey_appJobs::createJob(U_symbol* kind, U_array* args) {
  // Compared by identity in this order; syncWithNetwork is the one plain
  // symbol among the keywords.
  if (kind == S::kw_loadModel.get()) return forward(host_.modelLoader(), kind, args);
  if (kind == S::kw_loadSong.get()) return forward(host_.audioImporter(), kind, args);
  if (kind == S::kw_importParts.get()) return forward(host_.partsImporter(), kind, args);
  if (kind == S::kw_addressShow.get() || kind == S::kw_addressShowWithBlueprints.get())
    return forward(host_.progressiveAddresser(), kind, args);
  if (kind == S::kw_downloadScript.get()) return createDownloadScriptJob(args);
  if (kind == S::kw_importQuotas.get()) return forward(host_.partsImporter(), kind, args);
  if (kind == S::kw_renderMovie.get()) return createRenderMovieJob(args, false);
  if (kind == S::kw_exportSoundTrack.get()) return createRenderMovieJob(args, true);
  if (kind == S::kw_renderStillImage.get()) return createRenderStillImageJob(args);
  if (kind == S::kw_getLoginTicket.get()) return createLoginTicketJob(args);
  if (kind == S::syncWithNetwork.get()) {
    std::shared_ptr<U_task> task =
        host_.syncManager() ? host_.syncManager()->createSyncWithNetworkTask(flagAt(args, 0), flagAt(args, 1))
                            : nullptr;
    return task ? std::make_shared<K_jobWrappingTask>(std::move(task)) : nullptr;
  }
  return nullptr;
}

std::shared_ptr<K_job> Vey_appJobs::createDownloadScriptJob(U_array* args) {
  U_LOG(u"args=~p", args ? U_val(true, args) : U_val());
  U_val system = argumentAt(args, 0);
  U_val port = argumentAt(args, 1);
  U_val path = argumentAt(args, 2);
  const char16_t* pathText = K_string::scriptText(path);
  if (!system.isSymbol() || !port.isInt() || !pathText) return nullptr;
  // The controller's kind does not change how the bytes go out.
  return newProgressiveDownloader(host_.platform(), port.getIntZ(), pathText);
}

// A movie, PNG sequence or soundtrack of the active show. The job asks
// whether its show is still open before it reads it, by the show's number,
// which no later show reuses, and finds none once the application is gone;
// it parses the events' descriptions through the platform's parse cache for
// their sounds. Without a show the job is made
// finished, saying so: a script that asks is told why nothing is rendered.
std::shared_ptr<K_job> Vey_appJobs::createRenderMovieJob(U_array* args, bool soundtrackOnly) {
  Vey_show* show = host_.activeShow();
  const int32_t number = show ? show->instanceNumber() : 0;
  std::shared_ptr<Vey_appJobsHost*> link = link_;
  auto isOpen = [link, number](Vey_show* open) { return open && *link && (*link)->showById(number) == open; };
  auto parseOf = [link](const Vey_representedEvent& event) { return *link ? (*link)->parseOfEvent(event) : U_val(); };
  return std::make_shared<Vey_renderMovieJob>(host_.platform(), show, host_.heldShowRenderer(), isOpen, args,
                                              soundtrackOnly, parseOf);
}

// The still of the active show at its current time; the job asks whether
// its show is still open before it reads it, by the show's number, which no
// later show reuses. Without a show it is made finished, saying so.
std::shared_ptr<K_job> Vey_appJobs::createRenderStillImageJob(U_array* args) {
  Vey_show* show = host_.activeShow();
  const int32_t number = show ? show->instanceNumber() : 0;
  std::shared_ptr<Vey_appJobsHost*> link = link_;
  auto isOpen = [link, number](Vey_show* open) { return open && *link && (*link)->showById(number) == open; };
  const double seconds = show ? uint32_t(host_.currentTimeMs()) * 0.001 : 0;
  return std::make_shared<Vey_renderStillImageJob>(host_.platform(), show, host_.heldShowRenderer(), isOpen, args,
                                                   seconds);
}

std::shared_ptr<K_job> Vey_appJobs::createLoginTicketJob(U_array* args) {
  auto job = std::make_shared<Vey_getLoginTicketJob>(host_.platform(), argumentAt(args, 0), argumentAt(args, 1));
  if (job->ticket().isDefined()) host_.setAccountTicket(job->ticket());
  return job;
}

// ---- Orders ------------------------------------------------------------------------------------

Result2 Vey_appJobs::takeOrderListFromReply(const U_val& reply, U_symbol* entry) {
  U_val list;
  Result2 result = Vey_orders::orderListOfReply(reply, entry, &list);
  host_.takeOrderList(list);
  return result;
}

Result2 Vey_appJobs::getOrderInfos() {
  return Vey_orders::getOrderInfos(host_.platform(), host_.currentAuthToken(), host_.currentUsername());
}

U_val Vey_appJobs::updateOrder(const U_val& orderId, const U_val& rows) {
  return Vey_orders::updateOrder(host_.platform(), host_.currentAuthToken(), host_.currentUsername(), orderId, rows)
      .toVal();
}

U_val Vey_appJobs::fetchOrderList(U_symbol* entry) {
  Result2 reply = getOrderInfos();
  if (!reply.isOk()) return reply.toVal();
  return takeOrderListFromReply(reply.okValue(), entry).toVal();
}

U_val Vey_appJobs::getNetworkSyncChangeSummaryForScript(U_array*) {
  return host_.syncManager() ? host_.syncManager()->changeSummary() : U_val(S::error.get());
}

U_val Vey_appJobs::syncManagerHasUnsavedChangesForScript(U_array*) {
  return host_.syncManager() ? U_val(host_.syncManager()->hasUnsavedChanges()) : U_val(S::error.get());
}
