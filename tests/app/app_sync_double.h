// A synchronisation manager for the application's tests: its task reports a
// state map until the test lets it complete, then completes with the result
// the test chose. Kept apart from the evaluator's tests, whose step type
// shares a name with the tasks' own.
#pragma once

#include <memory>
#include <vector>

#include "app/core/vey_app_factories.h"

struct SyncDoubleCalls {
  // The two flags the task factory was given.
  std::vector<bool> flags;
  bool completes = false;
  // What the task completes with.
  enum Result { OkUndefined, ErrFortyTwo, OkMap } result = OkUndefined;
};

std::shared_ptr<Vey_syncManagerApi> newSyncManagerDouble(SyncDoubleCalls* calls);
