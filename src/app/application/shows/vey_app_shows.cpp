// The open shows of the application: a new show and its options, the active
// show and what changes with it, closing and removing shows, finding them by
// id and list position, their titles, the edit session of a table kind and
// the table the app window shows; and the show commands scripts call.
#include <cstdint>
#include <string>

#include "app/application/settings/vey_app_per_show_settings.h"
#include "app/application/shows/vey_app_shows.h"
#include "app/core/vey_app_factories.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "k/table/k_table.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/renderer/k_renderer.h"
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

int32_t Vey_appShows::initializeNewShow(U_array* args) {
  auto* show = new Vey_show(showHost_, 0, host_->activePartsCollectionId(), host_->currentTranslationTable());
  shows_.push_back(show);
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  if (first.isWcs() || (first.isArray() && first.getArrayZ()->isString()))
    show->setFilePath(first.stringOrArrayStringBuffer());
  const bool initialSettings = !hasOption(args, S::kw_doNotSetInitialPerShowSettings.get());
  const bool initialBlueprints = hasOption(args, S::kw_addInitialBlueprints.get());
  if (initialSettings)
    perShowSettings_->initialPerShowSettings(show, false, intAfterOption(args, S::kw_durationMs.get(), -1));
  if (initialBlueprints) show->parts().addInitialBlueprints();
  perShowSettings_->applyDefaultConfiguration(show, initialSettings, initialBlueprints);
  if (hasOption(args, S::kw_applyDefaultBlueprints.get())) show->parts().applyDefaultBlueprints();
  // Nine positions: the show lines up a new group of that size.
  if (hasOption(args, S::kw_addInitialLaunchPosition.get())) show->addPositions(9, nullptr);
  show->tables().clearTableChangeLists();
  show->tables().markSaved();
  show->tables().markTablesUnchanged();
  host_->refreshShowViews();
  host_->invalidateMenus();
  return show->instanceNumber();
}

int32_t Vey_appShows::newShow(U_array* args) {
  int32_t id = initializeNewShow(args);
  if (id != 0) setActiveShowById(id);
  return id;
}

// ---- The active show ------------------------------------------------------------------------

void Vey_appShows::releaseRendererCaches(bool withContext) {
  K_platformApi* platform = host_->platform();
  if (!platform) return;
  // The parses of the show that goes would otherwise stay for the program's
  // life: the cache never evicts. Nothing is made here that was not made
  // before: a program that never drew has no renderer and no context.
  if (std::shared_ptr<Vey_parseCache> cache = platform->existingParseCache()) cache->clear();
  std::shared_ptr<Renderer> renderer = withContext ? platform->existingRenderer() : nullptr;
  K_platformServices& services = platform->services();
  if (!renderer || !services.masterGlContext || !services.makeGlContextCurrent) return;
  // GL objects go with the master context current; the canvas that was
  // drawing goes on with its own.
  K_glContext* previous = services.currentGlContext ? services.currentGlContext() : nullptr;
  services.makeGlContextCurrent(services.masterGlContext());
  renderer->release_gl_objects();
  services.makeGlContextCurrent(previous);
}

void Vey_appShows::shareActiveShowPartsWithCollections() {
  // The collections' use and quota columns read the active show's events
  // and own parts: another show (or none) must not leave them showing the
  // last one's.
  host_->refreshCollectionsOfActiveShow();
}

void Vey_appShows::setActiveShow(Vey_show* show) {
  if (show == activeShow_) return;
  releaseRendererCaches(true);
  if (Vey_playbackApi* playback = host_->showPlayback()) playback->setPlayingShow(nullptr);
  activeShow_ = show;
  shareActiveShowPartsWithCollections();
  host_->refreshShowViews();
  host_->invalidateMenus();
}

int Vey_appShows::setActiveShowById(int32_t id) {
  Vey_show* show = showById(id);
  if (!show) return 1;
  setActiveShow(show);
  return Ok;
}

int Vey_appShows::activateShowAtIndex(uint32_t index) {
  if (index >= shows_.size()) return 1;
  setActiveShow(shows_[index]);
  return Ok;
}

// ---- Removing shows ----------------------------------------------------------------------------

int Vey_appShows::removeShow(int32_t id) {
  int32_t index = showIndexOfId(id);
  if (index < 0) return 1;
  Vey_show* show = shows_[size_t(index)];
  bool wasActive = show == activeShow_;
  // Playback plays the active show only (a change of show detaches it).
  if (Vey_playbackApi* playback = host_->showPlayback(); playback && wasActive) playback->setPlayingShow(nullptr);
  shows_.erase(shows_.begin() + index);
  if (wasActive) activeShow_ = nullptr;
  delete show;
  if (wasActive) {
    // The parses and GL objects of the show that went go with it, also when
    // no show follows.
    releaseRendererCaches(true);
    shareActiveShowPartsWithCollections();
    if (!shows_.empty()) activateShowAtIndex(uint32_t(index + 1) % uint32_t(shows_.size()));
  }
  host_->refreshShowViews();
  host_->invalidateMenus();
  return Ok;
}

int Vey_appShows::closeAllShows() {
  if (Vey_playbackApi* playback = host_->showPlayback()) playback->setPlayingShow(nullptr);
  activeShow_ = nullptr;
  // Each show goes with its sessions; none is active while they go.
  std::vector<Vey_show*> shows;
  shows.swap(shows_);
  for (Vey_show* show : shows) delete show;
  return Ok;
}

// ---- Finding shows -------------------------------------------------------------------------------

Vey_show* Vey_appShows::showById(int32_t id) {
  int32_t index = showIndexOfId(id);
  return index < 0 ? nullptr : shows_[size_t(index)];
}

int32_t Vey_appShows::showIndexOfId(int32_t id) {
  for (size_t i = 0; i < shows_.size(); ++i)
    if (shows_[i]->instanceNumber() == id) return int32_t(i);
  return -1;
}

U_val Vey_appShows::showTitle(Vey_show* show) {
  if (!show) return error();
  return host_->showFileTitle(show);
}

std::u16string Vey_appShows::backupPathname(const char16_t* path) {
  return std::u16string(path ? path : u"") + u"_bkp~";
}

std::u16string Vey_appShows::idleBackupPathname(const char16_t* path) {
  if (!path) return std::u16string();
  char16_t* stem = K_fileNames::newPathnameWithoutExtension(path);
  if (!stem) return std::u16string();
  std::u16string name = std::u16string(stem) + u"_bkp~.txt";
  delete[] stem;
  return name;
}

// ---- Sessions by kind and the shown table ------------------------------------------------------

Vey_editSessionApi* Vey_appShows::editSessionOfKind(U_symbol* table) {
  int kind = host_->tableKindOfType(table);
  if (kind < 1 || kind > 9) return nullptr;
  if (kind == Vey_tables::KindParts && host_->activeCollection() && host_->activePartsCollectionId() != 2)
    return host_->activeCollection()->editSession();
  return activeShow_ ? activeShow_->tables().session(kind) : nullptr;
}

Vey_editSessionApi* Vey_appShows::activePartsSession() {
  if (host_->activePartsCollectionId() == 2)
    return activeShow_ ? activeShow_->tables().session(Vey_tables::KindParts) : nullptr;
  return host_->activeCollection() ? host_->activeCollection()->editSession() : nullptr;
}

Vey_editSessionApi* Vey_appShows::activeTableSession() {
  // The app window shows the table of its type when that type is not
  // detached (the empty page is no table's): a collection's parts when it is
  // the active collection, else the active show's table of that kind.
  int kind = host_->tableKindOfType(host_->effectiveAppWindowType());
  if (kind < 1 || kind > 9) return nullptr;
  if (kind == Vey_tables::KindParts && host_->activePartsCollectionId() != 2) {
    for (Vey_auxParts* collection : host_->collectionsOfShows())
      if (collection && collection == host_->activeCollection()) return collection->editSession();
    return nullptr;
  }
  return activeShow_ ? activeShow_->tables().session(kind) : nullptr;
}

// ---- The commands ------------------------------------------------------------------------------

U_val Vey_appShows::addNewInactiveShowForScript(U_array* rest) { return U_val(initializeNewShow(rest)); }

U_val Vey_appShows::newShowForScript(U_array* rest) { return U_val(newShow(rest)); }

U_val Vey_appShows::closeShowForScript(U_array* rest) {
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
    if (!backup.empty() && host_->platform() && host_->platform()->fileExists(backup.c_str()) &&
        host_->platform()->deleteFile(backup.c_str()) != Ok)
      U_LOG(u"could not delete the backup ~p", U_val(backup.c_str()));
  }
  if (!hasOption(rest, S::kw_dontCloseShow.get())) removeShow(id);
  return ok();
}

U_val Vey_appShows::removeShowForScript(int32_t id) { return removeShow(id) == Ok ? ok() : error(); }

U_val Vey_appShows::activateShowForScript(int32_t id) { return setActiveShowById(id) == Ok ? ok() : error(); }

U_val Vey_appShows::activateShowAtIndexForScript(int32_t index) {
  // Compared unsigned: a negative index is past the end.
  return activateShowAtIndex(uint32_t(index)) == Ok ? ok() : error();
}

U_val Vey_appShows::activeShowIdForScript() { return U_val(activeShow_ ? activeShow_->instanceNumber() : 0); }

U_val Vey_appShows::numShowsForScript(U_array*) { return U_val(int32_t(shows_.size())); }

U_val Vey_appShows::showIdAtIndexForScript(U_array* rest) {
  int32_t index = 0;
  if (!intArgument(rest, &index) || uint32_t(index) >= shows_.size()) return error();
  return U_val(shows_[uint32_t(index)]->instanceNumber());
}

U_val Vey_appShows::showIndexForScript(U_array* rest) {
  int32_t id = 0;
  if (!intArgument(rest, &id)) return error();
  int32_t index = showIndexOfId(id);
  return index < 0 ? error() : U_val(index);
}

U_val Vey_appShows::showTitleForScript(U_array* rest) {
  int32_t id = 0;
  if (!intArgument(rest, &id)) return error();
  Vey_show* show = showById(id);
  return show ? showTitle(show) : error();
}

U_val Vey_appShows::nthShowHasUnsavedChangesForScript(U_array* rest) {
  int32_t index = 0;
  if (!intArgument(rest, &index) || uint32_t(index) >= shows_.size()) return error();
  return U_val(shows_[uint32_t(index)]->tables().hasUnsavedChanges());
}

U_val Vey_appShows::activeTableForScript(U_array*) {
  Vey_editSessionApi* session = activeTableSession();
  K_table* table = session ? session->table() : nullptr;
  return table ? table->newScriptObject() : error();
}
