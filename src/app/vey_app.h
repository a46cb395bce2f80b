// Vey_app: the one application object of the interactive program. Scripts
// hold its script object (type corvelApp, bound to corvel_) and reach its
// commands by interface name through the registry; the app window and the
// tick timer deliver their events to it. It keeps the settings database of
// the per-user folder and the per-machine render settings chosen for the
// GPU.
//
// Invariants: at most one object is registered under corvel_ at a time; the
// reference count is the number of object maps outside the object that carry
// it (its own script object is not counted) and the object is destroyed by
// the release that brings it to 0. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/core/vey_app_factories.h"
#include "k/platform/k_event_handler_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_platformApi;
class K_timerApi;
class K_windowApi;
class U_evaluator;
class Vey_auxParts;
class Vey_show;
struct Vey_appInterfaces;
struct sqlite3;

class Vey_app : public K_eventHandlerApi, public U_objectApi {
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

  Vey_app(U_evaluator* evaluator, bool noWindow);
  ~Vey_app() override;
  Vey_app(const Vey_app&) = delete;
  Vey_app& operator=(const Vey_app&) = delete;

  // ---- K_eventHandlerApi -------------------------------------------------------
  int handleEvent(const K_platformEvent& event, bool* handled) override;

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

  // ---- Events and the tick ------------------------------------------------------
  // A close request of the app window queues [safeQuit <script object>].
  void requestSafeQuit(int32_t windowId);
  void tick();
  // Arms the 0.01 s tick timer and renews its keep-alive, or kills it.
  void setTickTimerActive(bool active);
  void invalidateWindows();
  void invalidateMenus();
  bool tickTimerArmed() const { return tickTimerId_ != 0; }
  // The application clock in milliseconds.
  int64_t nowMs();
  // Replaces the application clock (its reference passes to the object).
  void setClock(K_timerApi* clock);

  // ---- Commands ---------------------------------------------------------------------
  // The text size of the documents when the script global emToPoints_ is
  // unset.
  static constexpr double kDefaultEmToPoints = 15;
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
  // The documents' text size from emToPoints_.
  int applyEmToPoints();
  int nudgeCursor();
  // Pushes a copy of the command on the command queue with the script object
  // inserted as its first argument. 1 without a queue or for a non-array.
  int enqueueCommand(const U_val& command);

  // ---- Windows ------------------------------------------------------------------------
  // Creates the app window titled "Corvel" with the please-wait page.
  int addAppWindow();
  // The page "||(one minute, please...)" in the app window; 1 without it.
  int showPleaseWaitPage();
  // The placeholder page's KML text for the font size and translated text.
  static std::u16string pleaseWaitKml(double fontSize, const char16_t* text);
  K_windowApi* appWindow() const { return appWindow_; }
  // [left top width height] of the visible windows, undefined for none.
  U_val visibleWindowsBounds();

  // ---- Settings --------------------------------------------------------------------
  // The per-machine setting as stored (read back as a value), or undefined.
  U_val perMachineSetting(U_symbol* name);
  int setPerMachineSetting(U_symbol* name, const U_val& value);
  // The four render settings for the GPU, written (and the low-performance
  // warning shown) only when they were never written for this GPU.
  void checkLowPerformanceGpu();
  // Whether the GPU of the GL information (GL_VENDOR_ ...) counts as
  // low-performance: an Intel vendor in any case, or no GL at all.
  static bool gpuIsLowPerformance(const U_val& glInfo);
  // The vendor and renderer as one text, "invalid" without GL.
  static U_val gpuDescription(const U_val& glInfo);
  sqlite3* settingsDatabase() const { return settingsDb_; }
  // Whether the database is the in-memory stand-in for a settings.db that
  // could not be used.
  bool settingsInMemory() const { return settingsInMemory_; }

  // ---- State ---------------------------------------------------------------------------
  int32_t referenceCount() const { return referenceCount_; }
  Vey_menuSetApi* menuSet() const { return menuSet_.get(); }
  K_rowStoreApi* rowStore(int index) const { return index == 0 || index == 1 ? rowStores_[index].get() : nullptr; }
  U_map* scriptObjectMap() const { return scriptObject_; }
  U_map* registry() const { return registry_; }
  K_platformApi* platform() const { return platform_; }
  U_evaluator* evaluator() const { return evaluator_; }
  void countLoadedModelResources(int delta) { loadedModelResourceCount_ += delta; }
  void countLoadedAudioResources(int delta) { loadedAudioResourceCount_ += delta; }

 private:
  void registerApis();
  void handleMenuCommand(const K_platformEvent& event);
  void stopBackgroundTaskTimers();
  void releaseInterfaces();
  void openSettingsDatabase();
  void closeSettingsDatabase();
  void releaseWindows();
  void removeFromWindowList();

  U_evaluator* evaluator_;
  K_platformApi* platform_ = nullptr;
  bool noWindow_;
  int32_t referenceCount_ = 1;
  U_map* scriptObject_ = nullptr;
  U_map* registry_ = nullptr;
  Vey_appInterfaces* interfaces_ = nullptr;
  U_array* commandQueue_ = nullptr;
  U_array* windowList_ = nullptr;
  K_windowApi* appWindow_ = nullptr;
  K_timerApi* clock_ = nullptr;
  uint32_t tickTimerId_ = 0;
  int64_t tickKeepAliveMs_ = 0;
  bool windowsUpToDate_ = true;
  bool menusStale_ = false;
  U_symbol* appWindowType_;
  double lastAppWindowClientWidth_ = 0;
  // The neighbours made through the factories; null when absent.
  std::unique_ptr<Vey_menuSetApi> menuSet_;
  std::unique_ptr<Vey_backgroundTaskTimerApi> idleBackupTimer_;
  std::unique_ptr<Vey_backgroundTaskTimerApi> iconRequestTimer_;
  std::unique_ptr<K_rowStoreApi> rowStores_[2];
  // The open show and parts collection, and the id of the collection the
  // parts window shows (1 the generic effects, 2 the show's own).
  Vey_show* activeShow_ = nullptr;
  Vey_auxParts* activePartsCollection_ = nullptr;
  int32_t activePartsCollectionId_ = 1;
  sqlite3* settingsDb_ = nullptr;
  bool settingsInMemory_ = false;
  int32_t loadedAudioResourceCount_ = 0;
  int32_t loadedModelResourceCount_ = 0;
};
