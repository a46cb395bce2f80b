// Addressing the whole show as a job: one group per due poll, paced over at
// least about one and a half seconds so that the progress can be seen, with
// the summary and the error counts at the end and the job's changes folded
// into one undo step when the job is dropped. A script may keep a job longer
// than its show or the application: the job reaches both through a link the
// service clears when it goes and asks the host whether its show is still
// open, so that a late job touches nothing that is gone.
#pragma once

#include <memory>

#include "app/addressing/vey_addressing_run.h"
#include "k/platform/k_job.h"
#include "k/platform/k_job_service_api.h"

class Vey_firingCatalogue;

namespace Vey_addressing {

// What the job needs of the application: the active show, the catalogue and
// the platform's clock.
class JobHost {
 public:
  virtual ~JobHost() = default;
  // Null without an active show.
  virtual ShowApi* activeShow() = 0;
  virtual const Vey_firingCatalogue& catalogue() = 0;
  // Ok and seconds of a monotonic clock; 1 when there is no clock.
  virtual int nowSeconds(double* out) = 0;
  // False once the show activeShow gave is closed. A host whose shows live
  // as long as it does keeps the answer true.
  virtual bool isOpen(ShowApi*) { return true; }
};

// The host as the jobs hold it: null once the service that made them is gone.
using JobHostLink = std::shared_ptr<JobHost*>;

class ProgressiveAddressJob : public K_jobBase {
 public:
  // Kind 1 stores the default rows as the show's addressing defaults and
  // addresses with the phrase they make; kind 2 addresses with the
  // positions' blueprints, or the forced one for every group.
  ProgressiveAddressJob(JobHostLink host, int kind, U_symbol* forcedBlueprint, U_array* defaultRows);
  ~ProgressiveAddressJob() override;

  int start(const U_val& properties) override;
  bool awaitsStart() const override { return !started_ && !isFinished(); }
  int step() override;
  int preflight(U_map** out) override;

 private:
  void setProgressFromRun();
  // The job's show while it and its host are there, else null.
  ShowApi* liveShow() const;

  int kind_;
  JobHostLink host_;
  ShowApi* show_ = nullptr;
  double startTime_ = 0;
  bool started_ = false;
  bool ready_ = false;
  std::unique_ptr<Run> run_;
  U_val defaultsPhrase_;
  int undoStepsAtCreation_ = 0;
  int undoStepsAfterDefaults_ = 0;
};

// The application's job service for :addressShow and :addressShowWithBlueprints.
class ProgressiveAddresser : public K_jobServiceApi {
 public:
  explicit ProgressiveAddresser(JobHost* host) : host_(std::make_shared<JobHost*>(host)) {}
  ~ProgressiveAddresser() override { *host_ = nullptr; }
  ProgressiveAddresser(const ProgressiveAddresser&) = delete;
  ProgressiveAddresser& operator=(const ProgressiveAddresser&) = delete;
  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* arguments) override;

 private:
  JobHostLink host_;
};

}  // namespace Vey_addressing
