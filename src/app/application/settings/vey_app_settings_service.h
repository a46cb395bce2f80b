// Vey_appSettingsService: the application's settings. It keeps the settings
// database of the per-user folder (settings.db: per-machine rows and the
// blobs the network synchronisation caches, an in-memory stand-in when the
// file cannot serve), the per-user settings map, the operation defaults
// with their clamps, the session's unsaved switches, the account ticket the
// blobs are keyed by, and the commands scripts call on them. What it needs
// of the rest of the application comes through Vey_appSettingsHost.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

class K_platformApi;
class U_array;
class U_evaluator;
class U_map;
class Vey_show;
struct U_symbol;
struct Vey_viewFlags;
struct sqlite3;

// What the settings ask of the application: the show a per-show toggle or a
// dialog's event goes to, the menus that follow a changed setting, and the
// view switches of the session.
class Vey_appSettingsHost {
 public:
  virtual Vey_show* activeShow() = 0;
  virtual void invalidateMenus() = 0;
  virtual Vey_viewFlags& viewFlags() = 0;
  // The application's script object (what dialog handlers carry).
  virtual U_map* scriptObjectMap() = 0;
  virtual ~Vey_appSettingsHost() = default;
};

class Vey_appSettingsService {
 public:
  Vey_appSettingsService(Vey_appSettingsHost* host, U_evaluator* evaluator) : host_(host), evaluator_(evaluator) {}
  Vey_appSettingsService(const Vey_appSettingsService&) = delete;
  Vey_appSettingsService& operator=(const Vey_appSettingsService&) = delete;

  // ---- The database (vey_app_settings_service.cpp) ----------------------------------
  // Opens settings.db of the per-user folder, or the in-memory stand-in
  // (warned once over the platform).
  void openDatabase(K_platformApi* platform);
  void closeDatabase();
  sqlite3* database() const { return db_; }
  // Whether the database is the in-memory stand-in for a settings.db that
  // could not be used.
  bool inMemory() const { return inMemory_; }

  // ---- Per-machine settings ------------------------------------------------------------
  // The per-machine setting as stored (read back as a value), or undefined.
  U_val perMachineSetting(U_symbol* name);
  int setPerMachineSetting(U_symbol* name, const U_val& value);
  // The per-machine setting of any key value (a symbol key is its name).
  U_val perMachineSettingOfKey(const U_val& key);
  int setPerMachineSettingOfKey(const U_val& key, const U_val& value);
  // The four render settings for the GPU, written (and the low-performance
  // warning shown) only when they were never written for this GPU.
  void checkLowPerformanceGpu(K_platformApi* platform);
  // Whether the GPU of the GL information (GL_VENDOR_ ...) counts as
  // low-performance: an Intel vendor in any case, or no GL at all.
  static bool gpuIsLowPerformance(const U_val& glInfo);
  // The vendor and renderer as one text, "invalid" without GL.
  static U_val gpuDescription(const U_val& glInfo);

  // ---- Per-user settings --------------------------------------------------------------
  // A new per-user settings map with its one default entry; and the map let
  // go (teardown).
  void resetPerUserSettings();
  void releasePerUserSettings() { perUserSettings_ = U_val(); }
  // The per-user settings map (borrowed), and one setting, undefined when
  // unset.
  U_map* perUserSettings() const;
  U_val perUserSettingValue(U_symbol* name);
  // 0 with the value, 1 when the key is missing.
  int getPerUserSetting(U_symbol* key, U_val* out);
  // Stores a deep copy (mirrored into the evaluator) and tells the tables,
  // only when the value differs from the stored one. 0.
  int setPerUserSetting(U_symbol* key, const U_val& value);
  // The truth of the value at the key (false when missing).
  static bool mapBoolAtKey(U_symbol* key, U_map* map);
  // Tells the tables whose formatted columns read per-user settings.
  void notifyPerUserSettingsChanged();
  int32_t perUserSettingsChangeCount() const { return perUserSettingsChangeCount_; }

  // ---- Operation defaults (per-user, clamped: vey_app_settings_service_commands.cpp) ----
  double defaultAngleBetween();
  double defaultPan();
  double defaultTilt();
  double defaultSpin();
  double defaultTimeBetween();
  int32_t defaultDevicesPerFlightOrChain();
  void setDefaultAngleBetween(double value);
  void setDefaultPan(double value);
  void setDefaultTilt(double value);
  void setDefaultSpin(double value);
  void setDefaultTimeBetween(double value);
  void setDefaultDevicesPerFlightOrChain(int32_t value);

  // ---- Blobs and the account ticket they are keyed by ---------------------------------
  // Rows keyed by the signed-in user and the key; out stays undefined
  // without a readable row.
  int readUserBlob(const U_val& key, U_val* out);
  int writeUserBlob(const U_val& key, const U_val& value);
  // The row key of a blob: both parts in display form with '%' and '/'
  // escaped, joined by '/'.
  static std::u16string blobRowKey(const U_val& user, const U_val& key);
  void setAccountTicket(const U_val& ticket) { accountTicket_ = ticket; }
  U_val accountTicket() const { return accountTicket_; }
  // The entries of the current account ticket (undefined without a ticket or
  // the entry).
  U_val currentAuthToken() const;
  U_val currentUsername() const;
  // The login dialog's fields, the e-mail from the per-machine default.
  U_val loginFormFields();

  // ---- Unsaved session switches and station preferences -------------------------------
  bool drawTrajectoriesInsteadOfEffects() const { return drawTrajectoriesInsteadOfEffects_; }
  bool loopWhenPlayReachesEnd() const { return loopWhenPlayReachesEnd_; }
  bool disablePriceIndicatorInDesignView() const { return disablePriceIndicatorInDesignView_; }
  bool distanceUnitsMetric();
  bool decimalMarkIsComma();
  U_val formatDistanceForPrefs(double metres, bool withUnitMark, int decimalsCode);

  // ---- The settings commands scripts call (the arguments after the object) ------------
  U_val getPerMachineSettingForScript(U_array* rest);
  U_val setPerMachineSettingForScript(U_array* rest);
  U_val getPerUserSettingForScript(U_array* rest);
  U_val setPerUserSettingForScript(U_array* rest);
  U_val updateDefaultSettingsFromUserInputForScript(U_array* rest);
  U_val toggleBoolSettingForScript(U_array* rest);
  U_val unsavedSessionSettingOrMissingForScript(U_array* rest);
  // getValue: the account's name and ticket, :currentTime (the play head in
  // the active show's format), :eventsAtSelectedPositions (a count), else
  // the keeper of the dialog's answers.
  U_val getValueForScript(U_array* rest);
  // The event handler a dialog's form is given for the handler key (the
  // script table's :addressingDialogEventNotificationHandler and the
  // others getValue answers): [appCommand app :dialogEventNotification
  // event_ dialog], app the application's script object itself; undefined
  // for another key.
  static U_val dialogEventNotificationHandler(U_symbol* key, U_map* app);
  // One input event of the dialog (its symbol, :addressingDialog ...) for
  // the active show's table that keeps its fields in step, or the show
  // itself. Always true.
  U_val handleDialogEventNotification(const U_val& event, U_symbol* dialog);

 private:
  // New text, undefined without a show.
  U_val currentTimeText();
  // 0 without a show.
  U_val eventsAtSelectedPositions();

  Vey_appSettingsHost* host_;
  U_evaluator* evaluator_;
  sqlite3* db_ = nullptr;
  bool inMemory_ = false;
  U_val perUserSettings_;
  int32_t perUserSettingsChangeCount_ = 0;
  U_val accountTicket_;
  bool drawTrajectoriesInsteadOfEffects_ = false;
  bool loopWhenPlayReachesEnd_ = false;
  bool disablePriceIndicatorInDesignView_ = false;
};
