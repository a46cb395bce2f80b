// The application's settings database (settings.db in the per-user folder),
// its per-machine settings, the render settings chosen for the GPU, and the
// per-user settings map.
#include <sqlite3.h>

#include <string>

#include "app/application/settings/vey_app_settings_service.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_message_box.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

const char* const kSettingsStatements[] = {
    "CREATE TABLE IF NOT EXISTS per_machine_settings (k TEXT PRIMARY KEY, v TEXT)",
    "DROP TABLE IF EXISTS cached_user_blobs;",
    "CREATE TABLE IF NOT EXISTS blobs (k TEXT PRIMARY KEY, v TEXT)",
};

// Another program holding the file gets this long before the session goes
// on without it.
constexpr int kBusyTimeoutMs = 1000;

const char16_t kLowPerformanceMessage[] =
    u"Corvel 3D has detected that you are running on a low-performance GPU.\n\nBecause of this, your render settings "
    u"have been set to lower quality rendering that performs better and doesn't crash on low-end GPUs.  You can "
    u"change it back to high quality rendering from the File -> Render settings dialog.\n\nIf you know that you "
    u"have a powerful GPU, try right-clicking on the Corvel 3D icon or the desktop background and you might have an "
    u"option to run it with your more powerful GPU.";

// The per-user settings a session starts with (a map in value text).
const char16_t kDefaultPerUserSettings[] =
#include "app/application/settings/default_per_user_settings.inc"
    ;

// The per-machine setting that names the GPU the render settings were
// chosen for.
U_symbol* gpuSettingName() {
  static U_symbol* name = U::internSymbol(u"renderSettingsGpu");
  return name;
}

// Opens and shapes the database at the pathname (":memory:" for none);
// null, with the reason, when any step fails.
sqlite3* openShaped(const std::string& pathname, std::string* reason) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(pathname.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    for (const char* statement : kSettingsStatements) {
      rc = sqlite3_exec(db, statement, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) break;
    }
  }
  if (rc == SQLITE_OK) return db;
  *reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close(db);
  return nullptr;
}

bool settingsWarningShown = false;

}  // namespace

void Vey_appSettingsService::openDatabase(K_platformApi* platform) {
  K_folders::makeUserFolders();
  U_val path = K_folders::inUserFolder(u"settings.db");
  std::string reason;
  db_ = openShaped(path.toStdString(), &reason);
  if (db_) return;
  // Settings are a convenience: a file that cannot serve costs the session
  // its remembered settings, never the session itself.
  U_LOG(u"settings.db cannot be used, settings are kept for this session only: ~p: ~p", path,
        U_val::newTextFromUtf8(reason.c_str()));
  if (!settingsWarningShown) {
    settingsWarningShown = true;
    K_messageBoxRequest request;
    request.title = u"Corvel";
    request.icon = K_messageBoxIcon::WarningIcon;
    const char16_t* pathText = path.stringOrArrayStringBuffer();
    std::u16string file = pathText ? pathText : u"settings.db";
    request.text = u"Corvel 3D could not open its settings file " + file +
                   u".\n\nThe program goes on; settings you change now will not be kept after it ends.";
    K_showMessageBox(platform, request);
  }
  std::string memoryReason;
  db_ = openShaped(":memory:", &memoryReason);
  inMemory_ = true;
}

void Vey_appSettingsService::closeDatabase() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

U_val Vey_appSettingsService::perMachineSetting(U_symbol* name) {
  return name ? perMachineSettingOfKey(U_val(name)) : U_val();
}

int Vey_appSettingsService::setPerMachineSetting(U_symbol* name, const U_val& value) {
  return name ? setPerMachineSettingOfKey(U_val(name), value) : 1;
}

bool Vey_appSettingsService::gpuIsLowPerformance(const U_val& glInfo) {
  U_map* info = glInfo.isMap() ? glInfo.getMapZ() : nullptr;
  const char16_t* vendor = info ? info->valAtKey(S::GL_VENDOR_.get()).stringOrArrayStringBuffer() : nullptr;
  // Without a GL context the information reads "invalid".
  if (!vendor || U_char::sameWcs(vendor, u"invalid")) return true;
  std::u16string lower(vendor);
  lower = lower.substr(0, 255);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (lower.find(u"intel") != std::u16string::npos) {
    U_LOG(u"intel graphics detected");
    return true;
  }
  return false;
}

U_val Vey_appSettingsService::gpuDescription(const U_val& glInfo) {
  U_map* info = glInfo.isMap() ? glInfo.getMapZ() : nullptr;
  if (!info) return U_val::newText(u"invalid");
  const char16_t* vendor = info->valAtKey(S::GL_VENDOR_.get()).stringOrArrayStringBuffer();
  const char16_t* renderer = info->valAtKey(S::GL_RENDERER_.get()).stringOrArrayStringBuffer();
  std::u16string text = std::u16string(vendor ? vendor : u"") + u" / " + (renderer ? renderer : u"");
  return U_val::newText(text.c_str());
}

void Vey_appSettingsService::checkLowPerformanceGpu(K_platformApi* platform) {
  // A GL start that failed leaves no GL information.
  U_val glInfo = glInitFailed() ? U_val() : newGlInfo();
  U_val gpu = gpuDescription(glInfo);
  // The four settings are the user's to change once chosen: they are chosen
  // again only for a GPU they were not chosen for.
  bool missing = false;
  for (U_symbol* name :
       {S::downscaleRender.get(), S::disable_motion_paths.get(), S::drawReflections.get(), S::drawSmoke.get()})
    if (perMachineSetting(name).isUndefined()) missing = true;
  U_val stored = perMachineSetting(gpuSettingName());
  const char16_t* storedText = stored.stringOrArrayStringBuffer();
  if (!missing && storedText && U_char::sameWcs(storedText, gpu.stringOrArrayStringBuffer())) return;
  bool low = gpuIsLowPerformance(glInfo);
  if (low) {
    K_messageBoxRequest request;
    request.title = u"Corvel";
    request.text = kLowPerformanceMessage;
    request.icon = K_messageBoxIcon::WarningIcon;
    K_showMessageBox(platform, request);
  }
  setPerMachineSetting(S::downscaleRender.get(), U_val(low ? S::downscale2x.get() : S::none.get()));
  setPerMachineSetting(S::disable_motion_paths.get(), U_val(low));
  setPerMachineSetting(S::drawReflections.get(), U_val(!low));
  setPerMachineSetting(S::drawSmoke.get(), U_val(!low));
  setPerMachineSetting(gpuSettingName(), gpu);
}

// ---- Per-user settings ----------------------------------------------------------------------

void Vey_appSettingsService::resetPerUserSettings() {
  U_val defaults = U::read(kDefaultPerUserSettings);
  perUserSettings_ = defaults.isMap() ? defaults : U_val::newMap();
}

U_map* Vey_appSettingsService::perUserSettings() const {
  return perUserSettings_.isMap() ? perUserSettings_.getMapZ() : nullptr;
}

U_val Vey_appSettingsService::perUserSettingValue(U_symbol* name) {
  U_map* settings = perUserSettings();
  return settings && name ? settings->valAtKey(name) : U_val();
}
