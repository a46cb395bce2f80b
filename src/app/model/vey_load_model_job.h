// Vey_loadModelJob: the job that imports a 3D site model into a show's asset
// cache and hands it to the show. It measures the model first (the preflight,
// at construction); a model that cannot be opened makes the job end at its
// first step with the preflight's error value and no result. Invariant: once
// finished, step() does nothing and answers false.
//
// On this platform no reader of the model format exists (see
// vey_sketchup_api.h), so every existing model ends with the error that the
// format cannot be read; the conversion into the mesh-list cache is built
// with the first reader that can open a model.
#pragma once

#include "app/model/vey_model_load_job_api.h"
#include "app/model/vey_sketchup_api.h"
#include "u/value/u_val.h"

class K_platformApi;

class Vey_loadModelJob : public Vey_modelLoadJob {
 public:
  // The reader and the platform are borrowed and outlive the job.
  Vey_loadModelJob(K_platformApi* platform, Vey_sketchUpApi* reader, const char16_t* pathname);
  ~Vey_loadModelJob() override;
  Vey_loadModelJob(const Vey_loadModelJob&) = delete;
  Vey_loadModelJob& operator=(const Vey_loadModelJob&) = delete;

  bool step() override;
  // Always empty on this platform (see above).
  U_array* results() override { return results_; }
  U_val errorResult() override { return error_; }

  // {[numberOfPolys n] [numberOfTexels n] [fileSize n]}
  U_val preflight() const;
  bool finished() const { return finished_; }

 private:
  Vey_sketchUpModelInfo info_;
  U_val preflightError_;
  U_val error_;
  U_array* results_;
  bool finished_ = false;
};
