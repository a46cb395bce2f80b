// Vey_appFactories: how the application object makes the neighbours it holds
// behind interfaces. Each neighbour's own code fills its entry at start-up;
// tests fill entries with doubles. An empty entry means the neighbour is
// absent: the application skips its construction and tick steps, and the
// commands that need it give their failure answer.
#pragma once

#include <functional>
#include <memory>

#include "k/table/k_row_store_api.h"
#include "u/value/u_val.h"

// The menu set of the app window: the menu tree whose items carry command
// prototypes, rebuilt when stale.
class Vey_menuSetApi {
 public:
  virtual void markStale() = 0;
  virtual void refreshIfStale() = 0;
  // The menu items ([label enabled checked id action sound] and children).
  virtual U_val menuTree() = 0;
  virtual ~Vey_menuSetApi() = default;
};

// A background task timer: kind 1 the idle backups (every 10 s, kept alive
// 30000 ms), kind 2 the effect-icon requests (every 0.25 s, kept alive
// 2500 ms).
class Vey_backgroundTaskTimerApi {
 public:
  // Arms the timer and renews its keep-alive (true), or stops it.
  virtual void setActive(bool active) = 0;
  virtual ~Vey_backgroundTaskTimerApi() = default;
};

struct Vey_appFactories {
  std::function<std::unique_ptr<Vey_menuSetApi>()> menuSet;
  std::function<std::unique_ptr<Vey_backgroundTaskTimerApi>(int kind)> backgroundTaskTimer;
  // A new, empty row store.
  std::function<std::unique_ptr<K_rowStoreApi>()> rowStore;

  // The table the application reads when it is made.
  static Vey_appFactories& installed();
};
