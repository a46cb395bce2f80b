// Jobs: long work (loading, importing, addressing, rendering, downloading)
// done on the UI thread in small steps between polls, reporting progress,
// success and errors as value maps. K_job is the interface every job offers;
// K_jobBase keeps the three result maps for the concrete jobs.
//
// An out map of poll and preflight may be null (nothing wanted); one that is
// given must hold null. A map handed out carries one reference for the
// caller, who releases it.
#pragma once

#include "u/value/u_val.h"

class K_job {
 public:
  virtual ~K_job();
  // Ok the job started; 1 refused (already started or finished).
  virtual int start(const U_val& properties);
  // Ok cancelled; 1 not possible.
  virtual int cancel();
  // Ok something to report; 1 nothing.
  virtual int poll(bool* finished, U_map** success, U_map** error, U_map** progress);
  // Ok with the description of the job to start; 1 when it cannot start.
  virtual int preflight(U_map** out) = 0;
  // The job's error map, undefined when it has none.
  virtual U_val errorResult() = 0;
  // True while the job waits for its start: polls do nothing until then, so
  // a wait for its end would never end. False for a job at work from its
  // creation and for a finished one.
  virtual bool awaitsStart() const;
};

class K_jobBase : public K_job {
 public:
  // One bounded piece of the work, recording its outcome through the setters
  // below. The answer is not used.
  virtual int step() = 0;

  int cancel() override;
  int poll(bool* finished, U_map** success, U_map** error, U_map** progress) override;
  int preflight(U_map** out) override;
  U_val errorResult() override;

  // Program invariants: no success after an error, nothing after finishing
  // but a later error. setError logs what failed (the map's t, res,
  // errorMessageBig and cancelled) and how many other entries it left out:
  // those may echo a request, whose body can hold a password.
  void setSuccess(const U_val& value);
  void setError(const U_val& value);
  void setProgress(const U_val& value);
  bool isFinished() const { return successResult_.isDefined() || errorResult_.isDefined(); }

 protected:
  U_val successResult_;
  U_val errorResult_;
  U_val progressResult_;
};
