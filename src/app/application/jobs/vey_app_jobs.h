// Vey_appJobs: the application's job service. Each job kind scripts ask for
// goes to the service that does that work (the model loader, the audio and
// parts importers, the progressive addresser, the synchronisation manager)
// or is made here (the serial download, the render jobs and the sign-in).
// Beside them, the order requests of the web service for the current
// account, awaited at once rather than run as jobs. It knows the
// application only through Vey_appJobsHost; the render jobs, which a script
// may keep past the application, hold the host through a link this service
// clears when it goes.
#pragma once

#include <cstdint>
#include <memory>

#include "u/value/u_val.h"

class K_job;
class K_jobServiceApi;
class K_platformApi;
class Result2;
class U_array;
struct U_symbol;
class Vey_show;
class Vey_showRendererApi;
class Vey_syncManagerApi;
struct Vey_representedEvent;

// What the jobs ask of the application: its services (null when absent),
// the shows, the renderer and the account.
class Vey_appJobsHost {
 public:
  virtual ~Vey_appJobsHost() = default;
  virtual K_platformApi* platform() = 0;
  virtual Vey_show* activeShow() = 0;
  // The open show of the id, or null.
  virtual Vey_show* showById(int32_t id) = 0;
  virtual std::shared_ptr<Vey_showRendererApi> heldShowRenderer() = 0;
  virtual K_jobServiceApi* modelLoader() = 0;
  virtual K_jobServiceApi* audioImporter() = 0;
  virtual K_jobServiceApi* partsImporter() = 0;
  virtual K_jobServiceApi* progressiveAddresser() = 0;
  virtual Vey_syncManagerApi* syncManager() = 0;
  // The account ticket a sign-in got becomes the current one.
  virtual void setAccountTicket(const U_val& ticket) = 0;
  virtual U_val currentAuthToken() = 0;
  virtual U_val currentUsername() = 0;
  // An order list taken from a reply goes to the order chooser's rows.
  virtual void takeOrderList(const U_val& list) = 0;
  // The event's description parsed for its sounds through the platform's
  // parse cache (undefined without one).
  virtual U_val parseOfEvent(const Vey_representedEvent& event) = 0;
  // The active show's current time, milliseconds: where its timeline
  // stands, or without one (no design window, as in the console program)
  // where playback stands.
  virtual int64_t currentTimeMs() = 0;
};

class Vey_appJobs {
 public:
  explicit Vey_appJobs(Vey_appJobsHost& host) : host_(host), link_(std::make_shared<Vey_appJobsHost*>(&host)) {}
  ~Vey_appJobs() { *link_ = nullptr; }
  Vey_appJobs(const Vey_appJobs&) = delete;
  Vey_appJobs& operator=(const Vey_appJobs&) = delete;

  // The job of the kind made with the arguments (jobServiceApi), by the
  // service that does that work; empty for another kind or an absent
  // service.
  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* args);
  // :downloadScript [system port pathname]: the serial download of the file
  // (the arguments logged first); empty when one is missing or of another
  // kind.
  std::shared_ptr<K_job> createDownloadScriptJob(U_array* args);
  // The movie (or its soundtrack alone) and the still image of the active
  // show; without an active show a job finished with the error that says
  // so.
  std::shared_ptr<K_job> createRenderMovieJob(U_array* args, bool soundtrackOnly);
  std::shared_ptr<K_job> createRenderStillImageJob(U_array* args);
  // The sign-in job of [e-mail password], finished when made; its ticket,
  // when it got one, becomes the current account ticket.
  std::shared_ptr<K_job> createLoginTicketJob(U_array* args);

  // The account's orders, and an order's update with the rows (the Result2
  // as a map), asked of the web service for the current account.
  Result2 getOrderInfos();
  U_val updateOrder(const U_val& orderId, const U_val& rows);
  // Takes the order list under the entry (forQuotas or toUpdate) of a
  // getOrderInfos reply for the order chooser; Err, and an empty list, when
  // the reply holds none.
  Result2 takeOrderListFromReply(const U_val& reply, U_symbol* entry);
  // Both: the account's orders asked for, the list under the entry taken
  // from the reply; the Result2 as a map, its Ok value the list.
  U_val fetchOrderList(U_symbol* entry);

  // The network synchronisation's summary of pending changes, and whether
  // My effects holds unsaved edits: error without a synchronisation manager.
  U_val getNetworkSyncChangeSummaryForScript(U_array* rest);
  U_val syncManagerHasUnsavedChangesForScript(U_array* rest);

 private:
  Vey_appJobsHost& host_;
  // The host for the jobs: null once this service is gone.
  std::shared_ptr<Vey_appJobsHost*> link_;
};
