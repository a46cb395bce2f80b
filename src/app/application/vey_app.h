// Vey_app: the one application object of the interactive program. Scripts
// hold its script object (type corvelApp, bound to corvel_) and reach its
// commands by interface name through the registry; the app window, the ten
// window joists (application/windows/vey_window_joist.h) and the tick timer
// deliver their events to it. It owns its services
// (app/application): the settings (the settings database of the per-user
// folder, the per-user and per-show settings) and the open shows, one of
// them active, with their files and idle backups; and it holds its
// neighbours: those the factory table makes
// (app/core/vey_app_factories.h; an empty entry leaves one absent) and the
// effect builder, firing catalogue, exporter and progressive addresser it
// makes itself; its windows are a service of their own (application/windows).
// The shows and their sessions see it through its face (Vey_appApi, in
// application/face), never the object itself.
//
// Its other members live by concern beside it: the popups and choosers it
// hosts (vey_app_popups.cpp), the events and the tick (vey_app_events.cpp).
// Its services have rooms of their own: the interface registry
// (application/registry), the selection commands (application/selection),
// the sounds and the play commands (application/sound), the jobs by kind
// (application/jobs), the effect icons (application/icons), the effect
// collections and network inventories (application/collections). The
// soundtrack, parts and model import services are in application/importers,
// the show playback in application/playback, the show as the renderer reads
// it in application/scene, the menu bar in application/menus; the programs'
// start-up is in application/startup.
//
// Invariants: at most one object is registered under corvel_ at a time; the
// reference count is the number of object maps outside the object that carry
// it (its own script object is not counted) and the object is destroyed by
// the release that brings it to 0. UI thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/account/vey_order_rows.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_translation_files.h"
#include "app/appcommand/vey_app_commands.h"
#include "app/application/collections/vey_app_collections.h"
#include "app/application/face/vey_app_face.h"
#include "app/application/icons/vey_app_icons.h"
#include "app/application/jobs/vey_app_jobs.h"
#include "app/application/selection/vey_app_selection.h"
#include "app/application/settings/vey_app_per_show_settings.h"
#include "app/application/settings/vey_app_settings_service.h"
#include "app/application/shows/vey_app_shows.h"
#include "app/application/sound/vey_app_sound.h"
#include "app/application/windows/vey_app_windows.h"
#include "app/application/windows/vey_window_arrangements.h"
#include "app/collections/vey_parts_registry.h"
#include "app/core/vey_app_factories.h"
#include "app/core/vey_entry_builtins.h"
#include "app/icons/vey_icon_cache.h"
#include "app/output/vey_file_outputs.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/showimport/vey_import_export_operation.h"
#include "app/tableops/vey_table_operations.h"
#include "app/viewmodes/vey_view_modes.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_handler_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_soundPlayerApi;
class K_table;
class K_uiSoundPlayerApi;
class Result2;
class Vdl_builder;
class Vey_exporter;
class Vey_iconRenderer;
class Vey_firingCatalogue;
namespace Vey_addressing {
class JobHost;
}
class Vey_soundPlayer;
class Vey_transientHostApi;
class Vey_transientWindows;
class Vey_vdlSoundPlayer;

class K_platformApi;
class K_timerApi;
class K_windowApi;
class U_evaluator;
class Vey_auxParts;
class Vey_editHostApi;
class Vey_sessionFace;
class Vey_editSessionApi;
class Vey_loadedMeshListLoader;
class Vey_meshList;
class Vey_meshListLoader;
class Vey_renderObject;
class Vey_show;
struct Vey_appInterfaces;
struct Vey_appShowServices;
struct sqlite3;

class Vey_app;
// The application as its job service sees it (vey_app_jobs_host.cpp).
std::unique_ptr<Vey_appJobsHost> newAppJobsHost(Vey_app& app);
// The application as its sounds see it (vey_app_sound_host.cpp).
std::unique_ptr<Vey_appSoundHost> newAppSoundHost(Vey_app& app);
// The application as its windows see it (vey_app_windows_host.cpp).
std::unique_ptr<Vey_appWindowsHost> newAppWindowsHost(Vey_app& app);
// The application as the open shows' service sees it (vey_app_shows_host.cpp).
std::unique_ptr<Vey_appShowsHost> newAppShowsHost(Vey_app& app);

class Vey_app : public K_eventHandlerApi,
                public K_callbackHandlerApi,
                public U_objectApi,
                public K_uiSoundPlayerApi,
                public Vey_entryCommandsApi,
                public Vey_viewModesHost,
                public Vey_tableOperationsHost,
                public Vey_appSettingsHost,
                public Vey_appPerShowSettingsHost,
                public Vey_appSelectionHost {
 public:
  // The body of the built-in corvelApp: error when an application object is
  // registered already or the first argument is an unsuitable array; else
  // the new object's script object, bound to corvel_.
  static U_val createAndRegister(K_platformApi* platform, U_evaluator* evaluator, U_array* args);
  // Whether the first argument lets the object be made: a text array naming
  // a .csv or .vey file, a rectangular table, or anything that is no array.
  static bool firstArgumentPasses(const U_val& argument);
  // Puts createAndRegister into the operation slot of the built-in
  // corvelApp (start-up does this once).
  static void installCorvelAppOperation();
  // Fills the factory entries of what the application makes of its own
  // classes: its two row stores and the edit sessions of the shows' and the
  // collections' tables.
  static void installStoresAndSessions(Vey_appFactories& factories);

  Vey_app(U_evaluator* evaluator, bool noWindow);
  ~Vey_app() override;
  Vey_app(const Vey_app&) = delete;
  Vey_app& operator=(const Vey_app&) = delete;

  // ---- K_eventHandlerApi -------------------------------------------------------
  int handleEvent(const K_platformEvent& event, bool* handled) override;

  // ---- K_callbackHandlerApi -------------------------------------------------------
  // The app window's callbacks (subject window, whatever the window's id):
  // testAndUpdateWindowContent brings the shown view up to date,
  // setCursorImage sets the cursor for the shown content. The answer is
  // undefined; 1 for what is not taken.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;

  // ---- U_objectApi ----------------------------------------------------------------
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // ---- Commands the registry's adapters reach ---------------------------------------
  // quitApi: error without an app window; otherwise the process ends.
  U_val quitForScript();
  // appWindowApi: a new object map of the app window, or error without one.
  U_val appWindowObject();
  // The number of registrations (one name is registered twice).
  static int32_t registrationCount();

  // ---- The catch-all command and its neighbours (vey_app_commands.cpp) ---------------
  // appCommandApi: the keyword command of the arguments after the object
  // (app/appcommand/vey_app_commands.h).
  U_val appCommand(U_array* args);
  Vey_appCommands& appCommands();
  // The application object bound to corvel_ in the evaluator's
  // environments; null when none is.
  static Vey_app* fromEvaluator(U_evaluator* evaluator);
  // The body of the built-in crash: [kind where] (after the application
  // object when the menu item names it), the kind :dereference_null when
  // none is given. Never returns.
  static U_val triggerCrash(U_array* args);
  // The date of the printed pages' headers.
  static const char16_t* reportDateText() { return u"Today"; }
  // The icon's first-level folder of temp/icon_cache made once; 1 for a path
  // outside the cache (vey_icon_cache_folders.h).
  int ensureIconCacheFolder(U_symbol* path) { return appCommands().iconFolders().ensure(path); }
  // The effect editor driven from the console (built-ins effectEditorCommand
  // and ee): ok or a message text; without an application object the text
  // that says it needs the main window (app/appcommand/
  // vey_effect_editor_commands.h).
  static U_val effectEditorCommand(K_platformApi* platform, U_evaluator* evaluator, U_array* args);
  static void effectEditorCommandBuiltin(K_platformApi* platform, U_evaluator* evaluator, U_array* args);
  static void logEffectEditorState(U_evaluator* evaluator);
  // Puts the crash and effect editor operations into their built-ins' slots.
  static void installCommandOperations();

  // ---- Jobs (application/jobs/vey_app_jobs.h) ------------------------------------
  // The job service and the order requests of the web service.
  Vey_appJobs* jobs() { return &jobs_; }
  // The job of the kind made with the arguments (jobServiceApi).
  std::shared_ptr<K_job> createJob(U_symbol* kind, U_array* args) { return jobs_.createJob(kind, args); }
  // The job services the factories made (null when absent).
  K_jobServiceApi* audioImporter() const { return audioImporter_.get(); }
  K_jobServiceApi* partsImporter() const { return partsImporter_.get(); }
  Vey_syncManagerApi* syncManager() const { return syncManager_.get(); }

  // ---- Events and the tick ------------------------------------------------------
  // A close request of the app window queues [safeQuit <script object>].
  void requestSafeQuit(int32_t windowId);
  void tick();
  // Arms the 0.01 s tick timer and renews its keep-alive, or kills it.
  void setTickTimerActive(bool active) override;
  void invalidateWindows() override;
  void invalidateMenus() override;
  bool tickTimerArmed() const { return tickTimerId_ != 0; }
  // Whether the menus were invalidated since the last tick.
  bool menusStale() const { return menusStale_; }
  // The application clock in milliseconds.
  int64_t nowMs();
  // Replaces the application clock (its reference passes to the object).
  void setClock(K_timerApi* clock);

  // ---- Commands ---------------------------------------------------------------------
  // The text size of the documents when the script global emToPoints_ is
  // unset.
  static constexpr double kDefaultEmToPoints = Vey_appWindows::kDefaultEmToPoints;
  // The line ending kind of text exports on this platform (2, crLf).
  static constexpr int kTextExportLineEndingKind = 2;
  // Whether a command element equals a placeholder: numbers numerically,
  // texts by content, undefined with undefined, the rest by identity.
  static bool sameCommandValue(const U_val& a, const U_val& b);
  // Replaces, in place, every element equal to the placeholder, in nested
  // arrays too except those headed by the stop symbol (null: none stops).
  static void replaceValueInCommand(U_array* command, const U_val& placeholder, const U_val& replacement,
                                    U_symbol* stop);
  // The table number of a window type (script 1 ... parts 9, design 10), 0
  // for anything else.
  static int32_t windowTypeNumber(U_symbol* type);
  // The table number a thisActive... symbol stands for now; 0 when that
  // table is not available.
  int32_t activeTableNumber(U_symbol* symbol);
  void resolveActiveTablePlaceholders(U_array* command, U_symbol* stop);
  // The command of the prototype with the application, the context's values
  // and the table numbers filled in; 1 without a prototype.
  int enqueueCommandFromPrototype(U_val* out, const U_val& prototype, U_map* context, U_symbol* stop);
  // enqueueCommandFromPrototypeApi: [context prototype] -> ok, queued.
  U_val enqueueCommandFromPrototypeForScript(U_array* args);
  // The rows and tab-separated fields of an order's csvData text; an empty
  // table (and a log line) when the order holds no table.
  static U_val orderCsvRows(U_map* order);
  // Whether the app window owns more windows than the program's own.
  bool modalWindowIsOpen();
  // Pushes a copy of the command on the command queue with the script object
  // inserted as its first argument. 1 without a queue or for a non-array.
  int enqueueCommand(const U_val& command);
  // The command queue (null without one).
  U_array* commandQueue() const { return commandQueue_; }

  // ---- Windows (application/windows/vey_app_windows.h) --------------------------------
  // The app window and the joists, their titles, the keyboard and the
  // language; and the named arrangements over them.
  Vey_appWindows* windows() { return &windows_; }
  Vey_windowArrangements* arrangements() { return &arrangements_; }
  // The joists' window types in joist order.
  static constexpr int kNumJoists = Vey_appWindows::kNumJoists;
  // The faces of the shows, the sessions, the commands and the collections,
  // answered by the windows.
  K_windowApi* appWindow() { return windows_.appWindow(); }
  U_symbol* effectiveAppWindowType() override { return windows_.effectiveAppWindowType(); }
  bool isWindowTypeDetached(U_symbol* type) override { return windows_.isWindowTypeDetached(type); }
  int setAppWindowType(U_symbol* type) override { return windows_.setAppWindowType(type); }
  int focusLayoutOnSelectedPosition() override { return windows_.focusLayoutOnSelectedPosition(); }
  int toggleChainsGrouping() override { return windows_.toggleChainsGrouping(); }
  int toggleGroupsGrouping() override { return windows_.toggleGroupsGrouping(); }
  int activateDesignWindow() override { return arrangements_.activateDesignWindow(); }
  int activateWindowType(U_symbol* type, U_symbol* arrangement) override {
    return arrangements_.activateWindowType(type, arrangement);
  }
  // What the shows, the show files and the menus ask of the windows most.
  Vey_windowJoist* windowJoistOfType(U_symbol* type) { return windows_.windowJoistOfType(type); }
  void refreshAllViews() { windows_.refreshAllViews(); }
  U_val windowTitle(Vey_show* show, U_symbol* type, bool withType, bool capitalised, bool withUnsavedMark) {
    return windows_.windowTitle(show, type, withType, capitalised, withUnsavedMark);
  }
  // A template form's page configuration in the blueprint, through the
  // printers' own reading of it (Vey_fileOutputs). Always 0.
  int applyReportOrLabelsOrDiagramConfigurationFormValues(U_map* blueprint, U_array* formValues,
                                                          U_symbol* kind) override;

  // ---- Popups and choosers (vey_app_popups.cpp) ---------------------------------------
  // The first of the types that is null or names the open popup's type;
  // undefined when no popup is open.
  U_val openPopupTypeAmong(U_array* types);
  void dropClosedPopups();
  // The popup and the chooser (src/app/popups/vey_transient_windows.h).
  Vey_transientWindows* transients() const { return transients_.get(); }
  // The tables a collection id acts on: the active show's per-show effects,
  // then the collection's own (1 the generic effects, 3 My effects, 4 on the
  // parts files, 1000004 on the network inventories), as the capacity allows.
  int tablesOfCollection(K_table** out, int capacity, int* outCount, int32_t id);
  // veyMessageDialogApi: the message dialog of the options (an array first,
  // or the arguments themselves), over the app window unless they name a
  // :parent.
  void veyMessageDialogForScript(U_evaluator* ev, U_array* rest);

  // ---- Language (the windows' translation table) -----------------------------------------
  // The text through the current translation table, or the interned text
  // unchanged without one.
  const char16_t* localize(const char16_t* text) { return windows_.localize(text); }
  // The same for an application that may be null (no table).
  static const char16_t* localizeForApp(Vey_app* app, const char16_t* text) {
    return Vey_appWindows::localizeWith(app ? app->translationTable() : nullptr, text);
  }
  // The symbol's text translated with its holes filled, or its own text.
  const char16_t* localizedSymbolName(U_symbol* symbol) { return windows_.localizedSymbolName(symbol); }
  U_symbol* currentLanguage() const { return windows_.currentLanguage(); }
  U_map* translationTable() const { return windows_.translationTable(); }

  // ---- Settings (app/application/settings) ---------------------------------------------
  // The settings database, the per-machine and per-user settings, the
  // operation defaults, the blobs and the session's switches; and the
  // settings of the active show, its render forms and the scene images.
  Vey_appSettingsService* settings() { return &settings_; }
  Vey_appPerShowSettings* perShowSettings() { return &perShowSettings_; }
  // ---- Vey_appSettingsHost and Vey_appPerShowSettingsHost
  Vey_viewFlags& viewFlags() override { return viewModes_.flags(); }
  bool replaceShowRenderer() override {
    const Vey_appFactories& factories = Vey_appFactories::installed();
    if (!factories.showRenderer) return false;
    showRenderer_ = factories.showRenderer(platform_);
    return true;
  }

  // ---- The web service's account and orders (app/account) -----------------------------
  // The entries of the current account ticket (undefined without a ticket or
  // the entry), and the ticket itself.
  U_val currentAccountTicket() const { return settings_.accountTicket(); }
  // The account dialog's six read-only fields: e-mail, build id, GPU vendor
  // and renderer, the machine id's first 7 characters, the machine name.
  U_val accountFormFields();
  // [kind option...]: the form of the dialog or panel of the kind; error for
  // a kind without one and, for the kinds that need it, without a show.
  U_val objectFormFieldsForScript(U_array* rest);
  // The order chooser's rows (chooser kind 1) for its callback map; other
  // kinds leave the map as it is.
  void orderChooserRows(int32_t type, U_map* data);
  // The order list and what its rows were last built for.
  Vey_orderChooserRows& orderChooserRows() { return orderChooserRows_; }

  // ---- Unsaved session switches and station preferences ------------------------------
  bool cameraTracking() const { return viewModes_.flags().cameraTracking; }
  // The view and interaction mode commands (app/viewmodes/vey_view_modes.h).
  Vey_viewModes* viewModes() { return &viewModes_; }
  // The active show's camera preset of the sid removed by the design view;
  // 1 without such a row, a show or a design window.
  int deleteCameraPreset(int32_t sid) { return viewModes_.deleteCameraPreset(sid); }
  std::shared_ptr<Vey_showRenderer> sharedShowRenderer() override {
    return showRenderer_ ? showRenderer_->sharedRenderer() : nullptr;
  }

  // ---- Neighbours ---------------------------------------------------------------------
  // Those made directly, and those the factories made (null when absent).
  Vey_firingCatalogue* addresser() { return addresser_.get(); }
  // ---- Effect collections (application/collections/vey_app_collections.h)
  // The generic effects, my effects, the effects files and network
  // inventories, which one the parts window shows, and the upkeep across
  // them.
  Vey_appCollections* collections() { return &collections_; }
  // loadCachedNetworkPartsApi (the registry's adapters reach it here).
  U_val loadCachedNetworkPartsForScript(U_array* rest) { return collections_.loadCachedNetworkPartsForScript(rest); }
  std::vector<Vey_auxParts*> partsCollections() { return collections_.partsCollections(); }
  int setChooserCustomSelectorValue(int32_t column, const U_val& value, bool add, bool shiftHeld) override {
    return collections_.setChooserCustomSelectorValue(column, value, add, shiftHeld);
  }
  // The active show as addressing runs see it, with the catalogue.
  Vey_addressing::JobHost* addressingHost() { return addressingHost_.get(); }
  // The fill-down addressing of the selected events with the form values
  // ([key value] pairs); 0, or 1 without a show or on a consolidated view.
  int fillDownAddresses(U_array* formValues);
  Vey_exporter* exporter() const { return exporter_.get(); }
  Vdl_builder* vdlBuilder() const { return vdlBuilder_.get(); }
  K_jobServiceApi* progressiveAddresser() const { return progressiveAddresser_.get(); }
  Vey_playbackApi* playback() const { return playback_.get(); }
  // The filter bar and layout operations (app/tableops/vey_table_operations.h).
  Vey_tableOperations* tableOperations() { return &tableOperations_; }
  // A message box over the app window (K_veyMessageDialogApi).
  void showMessage(U_evaluator* evaluator, const char16_t* text);

  // The effect chooser opened for the context and filter, and told the
  // collection it shows changed (vey_app_popups.cpp).
  int openEffectChooser(U_symbol* context, const U_val& filter);
  void effectChooserCollectionChanged(int32_t id);
  // The choosers' row source (vey_app_popups.cpp): the callback
  // map's generation, scroll position, row count and filter text read, then
  // the rows of the chooser kind (0 effects, 1 orders) written into it.
  void testAndUpdateFormattedRows(int32_t kind, U_map* data);
  // The model job service (null when its factory entry is empty).
  K_jobServiceApi* modelLoader() const { return modelLoader_.get(); }
  K_soundPlayerApi* soundOutput() const { return sound_.soundOutput(); }
  U_map* callbackHandlerObject() const { return callbackHandlerObject_; }
  K_timerApi* clock() const { return clock_; }
  // The text export defaults: line ending, encoding and file type.
  U_symbol* textExportLineEnding() const { return textExport_.lineEnding; }
  U_symbol* textExportEncoding() const { return textExport_.encoding; }
  U_symbol* textExportFileType() const { return textExport_.format; }
  Vey_textExportSettings& textExportSettings() { return textExport_; }
  // The firing-script and show exports, the prints and the serial download.
  Vey_fileOutputs* fileOutputs() const { return fileOutputs_.get(); }

  // ---- State ---------------------------------------------------------------------------
  int32_t referenceCount() const { return referenceCount_; }
  Vey_menuSetApi* menuSet() const { return menuSet_.get(); }
  K_rowStoreApi* rowStore(int index) const { return index == 0 || index == 1 ? rowStores_[index].get() : nullptr; }
  U_map* scriptObjectMap() override { return scriptObject_; }
  U_map* registry() const { return registry_; }
  K_platformApi* platform() override { return platform_; }
  U_evaluator* evaluator() { return evaluator_; }
  // The show and the parts collection the windows show (the open shows and
  // their activation: vey_app_shows.cpp).
  Vey_show* activeShow() override { return shows_.activeShow(); }
  int activePartsCollectionId() { return collections_.activePartsCollectionId(); }

  // ---- Shows (app/application/shows) -------------------------------------------------------
  // The open shows, the active one, the show files and the idle backups.
  Vey_appShows* shows() { return &shows_; }
  // The session of a table kind, for the shows' face (Vey_appApi).
  Vey_editSessionApi* editSessionOfKind(U_symbol* table) override { return shows_.editSessionOfKind(table); }

  // ---- Selection commands (application/selection/vey_app_selection.h) -----------------
  // The selection commands and the edit commands' shared targets.
  Vey_appSelection* selection() { return &selection_; }
  // The application's face for the edit commands (null before the
  // interfaces are registered).
  Vey_editHostApi* editHost() override;

  // ---- Effect icons (application/icons/vey_app_icons.h) ---------------------------------------
  // The icon cache, its renderer and the icon timer's step.
  Vey_appIcons* icons() { return icons_.get(); }
  // The icon service replaced (one that draws without a renderer), its
  // records and requests starting afresh.
  void useIcons(std::unique_ptr<Vey_appIcons> icons) { icons_ = std::move(icons); }
  Vey_backgroundTaskTimerApi* iconRequestTimer() const { return iconRequestTimer_.get(); }

  // ---- Foreign show files
  // The import and export operation (foreign shows and tables, the ASCII
  // fix), on the application through its host (vey_app.cpp).
  U_val importExportOperationForScript(U_array* rest);

  // ---- What the shows and their sessions see (face/vey_app_face.h) -------------------
  // The application's face for its shows (Vey_appApi) and the table cells.
  Vey_appFace& face() { return face_; }
  // The edit session of a show's table: the factory table's, else the real
  // one (a test's application may stand in sessions of its own).
  virtual Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params);
  // The open shows (the list of the show service).
  std::vector<Vey_show*> openShows() override { return shows_.list(); }
  // An interface sound (Vey_appSound::playUiSound without an argument).
  void playUiSound(U_symbol* sound) override;

  // ---- Sounds and play commands (application/sound/vey_app_sound.h) ----------------------
  // The show's firework sounds, the interface sounds and the play commands.
  Vey_appSound* sound() { return &sound_; }
  // Vey_entryCommandsApi: the sound commands of the entry built-ins.
  U_val playSound(U_array* args) override { return sound_.playSound(args); }
  U_val setMasterSoundVolume(U_array* args) override { return sound_.setMasterSoundVolume(args); }
  U_val masterSoundVolume(U_array* args) override { return sound_.masterSoundVolume(args); }
  U_val makeGroupRecording(U_array* args) override { return sound_.makeGroupRecording(args); }
  // The tables' cells localise texts and show effect icons through the
  // application's face: an icon shown the first time is queued for
  // rendering.
  Vey_tableCellHost* tableCellHost() override { return &face_; }
  // K_uiSoundPlayerApi, forwarded to the object bound to uiSoundPlayer_ (1,
  // or false, when none is bound); stopping does nothing and answers 0.
  int playUiSound(U_symbol* sound, const U_val& argument) override { return sound_.playUiSound(sound, argument); }
  int stopUiSound() override { return 0; }
  bool uiSoundsDisabled() override { return sound_.uiSoundsDisabled(); }
  int setUiSoundsDisabled(bool disabled) override { return sound_.setUiSoundsDisabled(disabled); }

 private:
  friend class Vey_appFace;
  void registerApis();
  void handleMenuCommand(const K_platformEvent& event);
  void stopBackgroundTaskTimers();
  void releaseInterfaces();
  void removeFromWindowList();
  void makeTransientWindows();

  U_evaluator* evaluator_;
  K_platformApi* platform_ = nullptr;
  bool noWindow_;
  int32_t referenceCount_ = 1;
  U_map* scriptObject_ = nullptr;
  U_map* registry_ = nullptr;
  Vey_appInterfaces* interfaces_ = nullptr;
  U_array* commandQueue_ = nullptr;
  U_array* windowList_ = nullptr;
  K_timerApi* clock_ = nullptr;
  uint32_t tickTimerId_ = 0;
  int64_t tickKeepAliveMs_ = 0;
  bool menusStale_ = false;
  double lastAppWindowClientWidth_ = 0;
  // The neighbours made through the factories; null when absent.
  std::unique_ptr<Vey_menuSetApi> menuSet_;
  std::unique_ptr<Vey_backgroundTaskTimerApi> idleBackupTimer_;
  std::unique_ptr<Vey_backgroundTaskTimerApi> iconRequestTimer_;
  std::unique_ptr<K_rowStoreApi> rowStores_[2];
  std::unique_ptr<Vey_playbackApi> playback_;
  Vey_appCollections collections_{*this};
  std::unique_ptr<Vdl_builder> vdlBuilder_;
  std::unique_ptr<Vey_firingCatalogue> addresser_;
  std::unique_ptr<Vey_exporter> exporter_;
  std::unique_ptr<Vey_addressing::JobHost> addressingHost_;
  std::unique_ptr<K_jobServiceApi> progressiveAddresser_;
  std::unique_ptr<K_jobServiceApi> audioImporter_;
  std::unique_ptr<K_jobServiceApi> partsImporter_;
  std::unique_ptr<K_jobServiceApi> modelLoader_;
  std::unique_ptr<Vey_loadedMeshListLoader> meshListLoader_;
  std::shared_ptr<Vey_showRendererApi> showRenderer_;
  std::shared_ptr<Vey_syncManagerApi> syncManager_;
  U_map* callbackHandlerObject_ = nullptr;
  Vey_textExportSettings textExport_;
  std::unique_ptr<Vey_fileOutputsHost> fileOutputsHost_;
  std::unique_ptr<Vey_fileOutputs> fileOutputs_;
  std::unique_ptr<Vey_showImport::Vey_importExportHost> importExportHost_;
  // The services the application hands its shows (vey_app_show_host.cpp).
  std::unique_ptr<Vey_appShowServices> showServices_;
  Vey_orderChooserRows orderChooserRows_;
  Vey_viewModes viewModes_{this};
  Vey_tableOperations tableOperations_{this};
  int32_t loadedAudioResourceCount_ = 0;
  int32_t loadedModelResourceCount_ = 0;
  // The popup and the chooser, over the application's face for them.
  std::unique_ptr<Vey_transientHostApi> transientHost_;
  std::unique_ptr<Vey_transientWindows> transients_;
  // The catch-all command, over its face of the application.
  std::unique_ptr<Vey_appCommandsHost> appCommandsHost_;
  std::unique_ptr<Vey_appCommands> appCommands_;
  // The settings, the per-show settings over them, and the open shows over
  // both (app/application), made with the evaluator declared first.
  Vey_appSettingsService settings_{this, evaluator_};
  // What the shows see of the application (before the shows, which keep it).
  Vey_appFace face_{*this};
  Vey_appPerShowSettings perShowSettings_{this, &settings_};
  std::unique_ptr<Vey_appShowsHost> showsHost_ = newAppShowsHost(*this);
  Vey_appShows shows_{showsHost_.get(), &face_, &perShowSettings_};
  // The services carved out of the application (src/app/application/).
  Vey_appSelection selection_{*this};
  std::unique_ptr<Vey_appJobsHost> jobsHost_ = newAppJobsHost(*this);
  Vey_appJobs jobs_{*jobsHost_};
  std::unique_ptr<Vey_appSoundHost> soundHost_ = newAppSoundHost(*this);
  Vey_appSound sound_{*soundHost_};
  std::unique_ptr<Vey_appWindowsHost> windowsHost_ = newAppWindowsHost(*this);
  Vey_appWindows windows_{*windowsHost_};
  Vey_windowArrangements arrangements_{windows_, *windowsHost_};
  std::unique_ptr<Vey_appIcons> icons_ = std::make_unique<Vey_appIcons>(*this);
};
