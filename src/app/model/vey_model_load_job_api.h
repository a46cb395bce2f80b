// Vey_modelLoadJob: the face of a model-loading job the show steps; the
// model folder's jobs implement it.
#pragma once

#include "u/value/u_val.h"

// A model-loading job, stepped to completion by its caller.
class Vey_modelLoadJob {
 public:
  // One piece of the work; true while more work remains.
  virtual bool step() = 0;
  // The maps the job yielded (each holding archivalModelFilename), in order;
  // borrowed.
  virtual U_array* results() = 0;
  // The error value of a job that failed ({[errorMessageBig #[...]]}), else
  // undefined.
  virtual U_val errorResult() { return U_val(); }
  virtual ~Vey_modelLoadJob() = default;
};
