// The steps of the application's two background task timers: the idle
// backups of changed shows, and the effect-icon requests.
#include "app/show/vey_show.h"
#include "app/vey_app.h"
#include "k/platform/k_platform_api.h"

namespace {

// Checks with changes after which a show is backed up whatever the user
// does, and after which it is backed up when the user does nothing.
constexpr uint32_t kBackupAnyway = 30;
constexpr uint32_t kBackupWhenIdle = 6;

}  // namespace

int Vey_app::stepIdleBackup(bool* outMore) {
  bool changed = false;
  int status = idleBackupCheck(&changed);
  if (outMore) *outMore = changed;
  return status;
}

// No effect icons are drawn yet, so no request ever waits.
int Vey_app::stepIconRequests(bool* outMore) {
  if (outMore) *outMore = false;
  return Ok;
}

void Vey_app::backUpChangedShows() {
  for (Vey_show* show : shows_)
    if (show->tablesChangedSinceMark()) show->writeBackupTablesIfChanged();
}

int Vey_app::idleBackupCheck(bool* outChanged) {
  // The input values are the cursor position: they stay the same while the
  // user does nothing.
  double x = 0, y = 0;
  bool idle = false;
  if (platform_) {
    glm::dvec2 cursor = platform_->cursorPosition();
    x = cursor.x;
    y = cursor.y;
    idle = platform_->modifierKeys() == 0 && platform_->mouseButtons() == 0 && x == lastInputX_ && y == lastInputY_;
  }
  if (idleCounter_ >= kBackupAnyway || (idleCounter_ >= kBackupWhenIdle && idle)) backUpChangedShows();
  lastInputX_ = x;
  lastInputY_ = y;
  bool changed = false;
  for (Vey_show* show : shows_) changed = changed || show->tablesChangedSinceMark();
  idleCounter_ = changed ? idleCounter_ + 1 : 0;
  if (outChanged) *outChanged = changed;
  return Ok;
}
