// K_jobServiceApi: a factory of jobs by kind (the application object and the
// importers, loaders and addressers it forwards to).
#pragma once

#include <memory>

#include "k/platform/k_job.h"

class K_jobServiceApi {
 public:
  virtual ~K_jobServiceApi() = default;
  // A new job of the kind made with the arguments; empty for a kind the
  // factory does not know.
  virtual std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* arguments) {
    (void)kind, (void)arguments;
    return nullptr;
  }
};
