// The open shows of the application: a new show and its options, the active
// show and what changes with it, closing and removing shows, finding them by
// id and list position, their titles, the edit session of a table kind and
// the table the app window shows; and the show commands scripts call.
#include <cstdint>
#include <string>

#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app/vey_app.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }

bool hasOption(U_array* args, U_symbol* option) {
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == option) return true;
  return false;
}

// The integer right after the option, or the fallback.
int32_t intAfterOption(U_array* args, U_symbol* option, int32_t fallback) {
  for (uint32_t i = 0; args && i + 1 < args->length(); ++i)
    if (args->symbolAtIndexZ(i) == option && args->valAtIndex(i + 1).isInt()) return args->valAtIndex(i + 1).getIntZ();
  return fallback;
}

// The first argument as an integer id or index.
bool intArgument(U_array* args, int32_t* out) {
  if (!args || args->length() == 0 || !args->valAtIndex(0).isInt()) return false;
  *out = args->valAtIndex(0).getIntZ();
  return true;
}

}  // namespace

// ---- Making shows ------------------------------------------------------------------------

int32_t Vey_app::initializeNewShow(U_array* args) {
  auto* show = new Vey_show(this, 0, activePartsCollectionId_, translationTable());
  shows_.push_back(show);
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  if (first.isWcs() || (first.isArray() && first.getArrayZ()->isString()))
    show->setFilePath(first.stringOrArrayStringBuffer());
  const bool initialSettings = !hasOption(args, S::kw_doNotSetInitialPerShowSettings.get());
  const bool initialBlueprints = hasOption(args, S::kw_addInitialBlueprints.get());
  if (initialSettings) initialPerShowSettings(show, false, intAfterOption(args, S::kw_durationMs.get(), -1));
  if (initialBlueprints) show->addInitialBlueprints();
  applyDefaultConfiguration(show, initialSettings, initialBlueprints);
  if (hasOption(args, S::kw_applyDefaultBlueprints.get())) show->applyDefaultBlueprints();
  // Nine positions: the show lines up a new group of that size.
  if (hasOption(args, S::kw_addInitialLaunchPosition.get())) show->addPositions(9, nullptr);
  show->clearTableChangeLists();
  show->markSaved();
  show->markTablesUnchanged();
  refreshAllViews();
  invalidateMenus();
  return show->instanceNumber();
}

int32_t Vey_app::newShow(U_array* args) {
  int32_t id = initializeNewShow(args);
  if (id != 0) setActiveShowById(id);
  return id;
}

// ---- The active show ------------------------------------------------------------------------

void Vey_app::releaseRendererCaches(bool) {
  // The effect parse cache and the per-show caches belong to the renderer,
  // which the application does not hold yet: nothing is cached.
}

void Vey_app::shareActiveShowPartsWithCollections() {
  // The collections' use and quota columns read the active show's events
  // and own parts: another show (or none) must not leave them showing the
  // last one's.
  refreshCollectionScriptBases();
}

void Vey_app::setActiveShow(Vey_show* show) {
  if (show == activeShow_) return;
  releaseRendererCaches(true);
  if (playback_) playback_->setPlayingShow(nullptr);
  activeShow_ = show;
  shareActiveShowPartsWithCollections();
  refreshAllViews();
  invalidateMenus();
}

int Vey_app::setActiveShowById(int32_t id) {
  Vey_show* show = showById(id);
  if (!show) return 1;
  setActiveShow(show);
  return Ok;
}

int Vey_app::activateShowAtIndex(uint32_t index) {
  if (index >= shows_.size()) return 1;
  setActiveShow(shows_[index]);
  return Ok;
}

// ---- Removing shows ----------------------------------------------------------------------------

int Vey_app::removeShow(int32_t id) {
  int32_t index = showIndexOfId(id);
  if (index < 0) return 1;
  Vey_show* show = shows_[size_t(index)];
  bool wasActive = show == activeShow_;
  // Playback plays the active show only (a change of show detaches it).
  if (playback_ && wasActive) playback_->setPlayingShow(nullptr);
  shows_.erase(shows_.begin() + index);
  if (wasActive) activeShow_ = nullptr;
  delete show;
  if (wasActive) {
    shareActiveShowPartsWithCollections();
    if (!shows_.empty()) activateShowAtIndex(uint32_t(index + 1) % uint32_t(shows_.size()));
  }
  refreshAllViews();
  invalidateMenus();
  return Ok;
}

int Vey_app::closeAllShows() {
  if (playback_) playback_->setPlayingShow(nullptr);
  activeShow_ = nullptr;
  // Each show goes with its sessions; none is active while they go.
  std::vector<Vey_show*> shows;
  shows.swap(shows_);
  for (Vey_show* show : shows) delete show;
  return Ok;
}

// ---- Finding shows -------------------------------------------------------------------------------

Vey_show* Vey_app::showById(int32_t id) {
  int32_t index = showIndexOfId(id);
  return index < 0 ? nullptr : shows_[size_t(index)];
}

int32_t Vey_app::showIndexOfId(int32_t id) {
  for (size_t i = 0; i < shows_.size(); ++i)
    if (shows_[i]->instanceNumber() == id) return int32_t(i);
  return -1;
}

U_val Vey_app::showTitle(Vey_show* show) {
  if (!show) return error();
  return windowTitle(show, nullptr, false, false, false);
}

std::u16string Vey_app::backupPathname(const char16_t* path) { return std::u16string(path ? path : u"") + u"_bkp~"; }

std::u16string Vey_app::idleBackupPathname(const char16_t* path) {
  if (!path) return std::u16string();
  char16_t* stem = K_fileNames::newPathnameWithoutExtension(path);
  if (!stem) return std::u16string();
  std::u16string name = std::u16string(stem) + u"_bkp~.txt";
  delete[] stem;
  return name;
}

// ---- Sessions by kind and the shown table ------------------------------------------------------

Vey_editSessionApi* Vey_app::editSessionOfKind(U_symbol* table) {
  int kind = windowTypeNumber(table);
  if (kind < 1 || kind > 9) return nullptr;
  if (kind == Vey_tables::KindParts && activePartsCollection_ && activePartsCollectionId_ != 2)
    return activePartsCollection_->editSession();
  return activeShow_ ? activeShow_->session(kind) : nullptr;
}

Vey_editSessionApi* Vey_app::activePartsSession() {
  if (activePartsCollectionId_ == 2) return activeShow_ ? activeShow_->session(Vey_tables::KindParts) : nullptr;
  return activePartsCollection_ ? activePartsCollection_->editSession() : nullptr;
}

Vey_editSessionApi* Vey_app::activeTableSession() {
  // The app window shows the table of its type when that type is not
  // detached (the empty page is no table's): a collection's parts when it is
  // the active collection, else the active show's table of that kind.
  int kind = windowTypeNumber(effectiveAppWindowType());
  if (kind < 1 || kind > 9) return nullptr;
  if (kind == Vey_tables::KindParts && activePartsCollectionId_ != 2) {
    for (Vey_auxParts* collection : partsCollections())
      if (collection && collection == activePartsCollection_) return collection->editSession();
    return nullptr;
  }
  return activeShow_ ? activeShow_->session(kind) : nullptr;
}

// ---- The commands ------------------------------------------------------------------------------

U_val Vey_app::addNewInactiveShowForScript(U_array* rest) { return U_val(initializeNewShow(rest)); }

U_val Vey_app::newShowForScript(U_array* rest) { return U_val(newShow(rest)); }

U_val Vey_app::closeShowForScript(U_array* rest) {
  int32_t id = 0;
  if (!intArgument(rest, &id)) {
    if (!activeShow_) return error();
    id = activeShow_->instanceNumber();
  }
  Vey_show* show = showById(id);
  if (!show) return error();
  if (hasOption(rest, S::kw_deleteBackup.get())) {
    U_val path = show->filePath();
    const char16_t* text = path.isUndefined() ? nullptr : path.stringOrArrayStringBuffer();
    // The file the show's idle backup writes; none there is no error.
    std::u16string backup = text && text[0] ? idleBackupPathname(text) : std::u16string();
    if (!backup.empty() && platform_ && platform_->fileExists(backup.c_str()) &&
        platform_->deleteFile(backup.c_str()) != Ok)
      U_LOG(u"could not delete the backup ~p", U_val(backup.c_str()));
  }
  if (!hasOption(rest, S::kw_dontCloseShow.get())) removeShow(id);
  return ok();
}

U_val Vey_app::removeShowForScript(int32_t id) { return removeShow(id) == Ok ? ok() : error(); }

U_val Vey_app::activateShowForScript(int32_t id) { return setActiveShowById(id) == Ok ? ok() : error(); }

U_val Vey_app::activateShowAtIndexForScript(int32_t index) {
  // Compared unsigned: a negative index is past the end.
  return activateShowAtIndex(uint32_t(index)) == Ok ? ok() : error();
}

U_val Vey_app::activeShowIdForScript() { return U_val(activeShow_ ? activeShow_->instanceNumber() : 0); }

U_val Vey_app::numShowsForScript(U_array*) { return U_val(int32_t(shows_.size())); }

U_val Vey_app::showIdAtIndexForScript(U_array* rest) {
  int32_t index = 0;
  if (!intArgument(rest, &index) || uint32_t(index) >= shows_.size()) return error();
  return U_val(shows_[uint32_t(index)]->instanceNumber());
}

U_val Vey_app::showIndexForScript(U_array* rest) {
  int32_t id = 0;
  if (!intArgument(rest, &id)) return error();
  int32_t index = showIndexOfId(id);
  return index < 0 ? error() : U_val(index);
}

U_val Vey_app::showTitleForScript(U_array* rest) {
  int32_t id = 0;
  if (!intArgument(rest, &id)) return error();
  Vey_show* show = showById(id);
  return show ? showTitle(show) : error();
}

U_val Vey_app::nthShowHasUnsavedChangesForScript(U_array* rest) {
  int32_t index = 0;
  if (!intArgument(rest, &index) || uint32_t(index) >= shows_.size()) return error();
  return U_val(shows_[uint32_t(index)]->hasUnsavedChanges());
}

U_val Vey_app::activeTableForScript(U_array*) {
  Vey_editSessionApi* session = activeTableSession();
  K_table* table = session ? session->table() : nullptr;
  return table ? table->newScriptObject() : error();
}
