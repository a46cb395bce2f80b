// The idle backups of the open shows: the step of the idle backup timer, and
// the check that backs up the changed shows once the user leaves them be.
#include "app/application/shows/vey_app_shows.h"
#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_base.h"

namespace {

// Checks with changes after which a show is backed up whatever the user
// does, and after which it is backed up when the user does nothing.
constexpr uint32_t kBackupAnyway = 30;
constexpr uint32_t kBackupWhenIdle = 6;

}  // namespace

int Vey_appShows::stepIdleBackup(bool* outMore) {
  bool changed = false;
  int status = idleBackupCheck(&changed);
  if (outMore) *outMore = changed;
  return status;
}

void Vey_appShows::backUpChangedShows() {
  for (Vey_show* show : shows_)
    if (show->tables().tablesChangedSinceMark()) show->tables().writeBackupTablesIfChanged();
}

int Vey_appShows::idleBackupCheck(bool* outChanged) {
  // The input values are the cursor position: they stay the same while the
  // user does nothing.
  double x = 0, y = 0;
  bool idle = false;
  if (K_platformApi* platform = host_->platform()) {
    glm::dvec2 cursor = platform->cursorPosition();
    x = cursor.x;
    y = cursor.y;
    idle = platform->modifierKeys() == 0 && platform->mouseButtons() == 0 && x == lastInputX_ && y == lastInputY_;
  }
  if (idleCounter_ >= kBackupAnyway || (idleCounter_ >= kBackupWhenIdle && idle)) backUpChangedShows();
  lastInputX_ = x;
  lastInputY_ = y;
  bool changed = false;
  for (Vey_show* show : shows_) changed = changed || show->tables().tablesChangedSinceMark();
  idleCounter_ = changed ? idleCounter_ + 1 : 0;
  if (outChanged) *outChanged = changed;
  return Ok;
}
