// Vey_appShows: the application's open shows (owned, in order) and the one
// active among them: making a show with its options, the active show and
// what changes with it, closing and removing shows, finding them by id and
// list position, the edit session of a table kind and the table the app
// window shows (vey_app_shows.cpp); the show files (.vey: saved through one
// temporary file, vey_app_show_save.cpp; opened with checked assets,
// vey_app_show_open.cpp); the idle backups of changed shows
// (vey_app_show_backups.cpp); and the show commands scripts call. The shows
// see the application through the show host they are made with; what the
// shows themselves need of the application comes through Vey_appShowsHost.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_platformApi;
class K_windowApi;
class U_array;
class U_map;
class Vey_appApi;
class Vey_appPerShowSettings;
class Vey_auxParts;
class Vey_editSessionApi;
class Vey_playbackApi;
class Vey_show;
struct U_symbol;

// What the open shows ask of the application: the platform and the app
// window (files and their dialogs), the translation table a new show takes,
// the parts collections a table kind may name, the playback that lets go of
// a show, the views and menus that follow a change, and the texts of titles
// and messages.
class Vey_appShowsHost {
 public:
  virtual K_platformApi* platform() = 0;
  virtual K_windowApi* appWindow() = 0;
  virtual U_map* currentTranslationTable() = 0;
  virtual int activePartsCollectionId() = 0;
  virtual Vey_auxParts* activeCollection() = 0;
  virtual std::vector<Vey_auxParts*> collectionsOfShows() = 0;
  virtual Vey_playbackApi* showPlayback() = 0;
  virtual U_symbol* effectiveAppWindowType() = 0;
  // The table number of a window type (script 1 ... parts 9, design 10), 0
  // for anything else.
  virtual int32_t tableKindOfType(U_symbol* type) = 0;
  // The views, titles and menus after a show came, went or changed.
  virtual void refreshShowViews() = 0;
  virtual void invalidateMenus() = 0;
  // Every collection takes the active show's script rows and quotas again.
  virtual void refreshCollectionsOfActiveShow() = 0;
  // A new text: the show's file name, or the translated "||Unnamed show".
  virtual U_val showFileTitle(Vey_show* show) = 0;
  virtual const char16_t* localizeText(const char16_t* text) = 0;
  virtual void playUiSound(U_symbol* sound) = 0;
  virtual ~Vey_appShowsHost() = default;
};

class Vey_appShows {
 public:
  // The shows are made with the show host; the per-show settings give a new
  // or opened show its defaults.
  Vey_appShows(Vey_appShowsHost* host, Vey_appApi* showHost, Vey_appPerShowSettings* perShowSettings)
      : host_(host), showHost_(showHost), perShowSettings_(perShowSettings) {}
  Vey_appShows(const Vey_appShows&) = delete;
  Vey_appShows& operator=(const Vey_appShows&) = delete;

  // ---- The open shows (vey_app_shows.cpp) ---------------------------------------------
  // The options of a new show, anywhere among the arguments; a text first
  // is the show's file path. The show is appended to the open shows and
  // counts as unchanged; its id (never 0).
  int32_t initializeNewShow(U_array* args);
  // initializeNewShow, then the show becomes the active one.
  int32_t newShow(U_array* args);
  // The show the windows and commands work on (null: none); nothing when it
  // is active already.
  Vey_show* activeShow() const { return activeShow_; }
  void setActiveShow(Vey_show* show);
  // 1 when no open show has the id or the index.
  int setActiveShowById(int32_t id);
  int activateShowAtIndex(uint32_t index);
  // The show is destroyed; when it was active, the show after it (wrapping)
  // becomes active. 1 when no open show has the id.
  int removeShow(int32_t id);
  // Every show goes (teardown: the playback let go of its show first).
  int closeAllShows();
  // The open shows in order, and one of them by id or list position (null
  // when none); the index of an id, or -1.
  const std::vector<Vey_show*>& list() const { return shows_; }
  uint32_t numShows() const { return static_cast<uint32_t>(shows_.size()); }
  Vey_show* showAtIndex(uint32_t index) const { return index < shows_.size() ? shows_[index] : nullptr; }
  Vey_show* showById(int32_t id);
  int32_t showIndexOfId(int32_t id);
  // A new text: the show's file name, or the translated "||Unnamed show".
  U_val showTitle(Vey_show* show);
  // New text: the path followed by "_bkp~"; and the name of the backup file
  // a show writes: the path without its extension, "_bkp~", ".txt".
  static std::u16string backupPathname(const char16_t* path);
  static std::u16string idleBackupPathname(const char16_t* path);
  // The session of the table kind: parts the active parts collection's (or
  // the active show's own without one), script ... camera the active
  // show's; null for any other symbol or without a show.
  Vey_editSessionApi* editSessionOfKind(U_symbol* table);
  // The session of the active parts collection (the active show's parts
  // when the id is 2); null when there is none.
  Vey_editSessionApi* activePartsSession();
  // The session whose table the app window shows: the active collection's
  // parts, or the active show's table of the window type; null when the
  // window shows none (the design view, the empty page).
  Vey_editSessionApi* activeTableSession();
  // Each collection gets the active show's part numbers (empty without one).
  void shareActiveShowPartsWithCollections();
  // The renderer's caches of the shows are let go before another show
  // becomes active.
  void releaseRendererCaches(bool withContext);
  // The show commands scripts call (the arguments after the object).
  U_val addNewInactiveShowForScript(U_array* rest);
  U_val newShowForScript(U_array* rest);
  U_val closeShowForScript(U_array* rest);
  U_val removeShowForScript(int32_t id);
  U_val activateShowForScript(int32_t id);
  U_val activateShowAtIndexForScript(int32_t index);
  U_val activeShowIdForScript();
  U_val numShowsForScript(U_array* rest);
  U_val showIdAtIndexForScript(U_array* rest);
  U_val showIndexForScript(U_array* rest);
  U_val showTitleForScript(U_array* rest);
  U_val nthShowHasUnsavedChangesForScript(U_array* rest);
  U_val activeTableForScript(U_array* rest);

  // ---- Show files (vey_app_show_save.cpp, vey_app_show_open.cpp) ------------------------
  // The asset cache pathname of an archival name (a symbol or a text);
  // not one plain file name.
  static U_val assetCachePathname(const U_val& name);
  // What a failed save leaves to tidy: a save backup goes back to the show
  // file's name when nothing stands there. Ok.
  int restoreAfterFailedSave(const char16_t* showFile, const char16_t* saveBackup, const char16_t* failedFile);
  // Builds a show from the rows of a show tables text (their markers first):
  // a new active show with the pathname as its file path, or the active show
  // when merging. Ok and the show.
  int loadShowFile(const char16_t* pathname, U_array* rows, Vey_show** outShow, bool fromShowText, int32_t version,
                   bool merge);
  // The save and open operations (the arguments after the object); each
  // answers :lastMessage with the text of its last refusal or warning.
  U_val saveShowForScript(U_array* rest);
  U_val openShowForScript(U_array* rest);

  // ---- Idle backups (vey_app_show_backups.cpp) ----------------------------------------
  // The step of the idle backup timer; more while shows have changes.
  int stepIdleBackup(bool* outMore);
  // One idle check: backs up the changed shows after 30 checks with
  // changes, or after 6 when the user did nothing since the last check;
  // changed: some show has table changes since its idle mark.
  int idleBackupCheck(bool* outChanged);
  void backUpChangedShows();
  uint32_t idleCounter() const { return idleCounter_; }

 private:
  static U_val lastMessageAnswer(const U_val& message);

  Vey_appShowsHost* host_;
  Vey_appApi* showHost_;
  Vey_appPerShowSettings* perShowSettings_;
  std::vector<Vey_show*> shows_;
  Vey_show* activeShow_ = nullptr;
  U_val saveShowMessage_;
  U_val openShowMessage_;
  // Consecutive idle checks that found changes, and the cursor position at
  // the last check (the platform's input values).
  uint32_t idleCounter_ = 0;
  double lastInputX_ = 0;
  double lastInputY_ = 0;
};
