// The settings the scripts and forms reach: per-machine rows of settings.db
// by any key, the per-user map with its change notice, the operation
// defaults with their clamps, the blobs the network synchronisation caches,
// the boolean toggles, the station's distance preferences and getValue.
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "app/account/vey_login_form.h"
#include "app/appcommand/vey_app_commands.h"
#include "app/application/settings/vey_app_settings.h"
#include "app/application/settings/vey_app_settings_service.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app/viewmodes/vey_view_modes.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_ui_context.h"
#include "k/table/k_row_store_api.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Script calls are answered with the symbols ok and error, while the C++ methods beside them
// return Ok or 1; each script method turns one form into the other.
U_val ok() { return U_val(S::ok.get()); }
U_val error() { return U_val(S::error.get()); }

std::string utf8(const U_val& text) { return U_val(text).toStdString(); }

// A new text taken over into a value.
U_val adopt(U_array* text) { return U_val(false, text); }

// The readable text form of a value; a symbol is its name.
std::string readableText(const U_val& v) {
  // Used for keys as well as values: a symbol key is bound to the SQL under its bare name, so a
  // row must be written and looked up through this same function to be found again.
  if (v.isSymbol()) return utf8(U_val::newText(v.getSymbolZ()->name_));
  return utf8(adopt(U::newStringifiedText(v)));
}

std::u16string displayText(const U_val& v) {
  U_val text = adopt(U::newPrintifiedText(v));
  // The buffer belongs to the local value, so the characters are copied into the returned string
  // before that value goes out of scope. A value without a buffer gives empty text.
  const char16_t* buffer = text.stringOrArrayStringBuffer();
  return buffer ? buffer : u"";
}

// SQLite failures are logged and the session goes on without the row.
bool checkSqlite(sqlite3* db, int rc) {
  // Only SQLITE_OK passes. SQLITE_ROW and SQLITE_DONE, with which sqlite3_step reports success,
  // would be logged as failures here, so callers sort those out first.
  if (rc == SQLITE_OK) return true;
  U_LOG(u"SQLITE_OK != rc, errmsg: ~p", U_val::newTextFromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  return false;
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may be a temporary.
  // Parameter indexes count from 1, and the length is in bytes without the terminator.
  sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The value column of the row whose key is bound; 0 with the text, 1 for
// no row, -1 after a failure (logged).
int selectValue(sqlite3* db, const char* sql, const std::string& key, std::string* out) {
  // A null database also answers -1, but without a log line, as there is no SQLite message to
  // show.
  if (!db) return -1;
  sqlite3_stmt* statement = nullptr;
  // After a failed prepare the statement stays null, so this early return leaves nothing to
  // finalize.
  if (!checkSqlite(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr))) return -1;
  bindText(statement, 1, key);
  int rc = sqlite3_step(statement);
  int answer = 1;
  if (rc == SQLITE_ROW) {
    // The text pointer belongs to the statement and dies with sqlite3_finalize, so it is copied
    // out first. An SQL NULL becomes empty text, and only the first row is looked at.
    const unsigned char* text = sqlite3_column_text(statement, 0);
    *out = text ? reinterpret_cast<const char*>(text) : "";
    answer = 0;
  } else if (rc != SQLITE_DONE) {
    checkSqlite(db, rc);
    answer = -1;
  }
  sqlite3_finalize(statement);
  return answer;
}

// The SQL must take the key as its first parameter and the value as its second. The statement
// yields no rows, so SQLITE_DONE is the one result that counts as stored.
bool replaceRow(sqlite3* db, const char* sql, const std::string& key, const std::string& value) {
  if (!db) return false;
  sqlite3_stmt* statement = nullptr;
  if (!checkSqlite(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr))) return false;
  bindText(statement, 1, key);
  bindText(statement, 2, value);
  int rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (rc == SQLITE_DONE) return true;
  checkSqlite(db, rc);
  return false;
}

// 0 with the value read from the stored text, 1 when it is not value text.
int readStored(const std::string& text, U_val* out) {
  U_val wide = U_val::newTextFromUtf8(text.c_str());
  const char16_t* buffer = wide.stringOrArrayStringBuffer();
  // The text is read into a local first, so the caller's value is left untouched when the reader
  // refuses it.
  U_val value;
  if (!buffer || U::readStatus(buffer, &value) != Ok) return 1;
  *out = value;
  return 0;
}

// The number at the key of the per-user map, the fallback when missing or
// not a number.
double numberAt(U_map* settings, U_symbol* key, double fallback) {
  if (!settings) return fallback;
  // A missing key reads as undefined, which is neither int nor double and so falls through to the
  // fallback. A number kept as text falls through too.
  U_val v = settings->valAtKey(key);
  if (v.isInt()) return v.getIntZ();
  if (v.isDouble()) return v.getDoubleZ();
  return fallback;
}

// NaN fails every comparison and so takes the lower bound.
double clampAngle(double v) {
  // Angles are cut off at the bounds, not wrapped round: 725 becomes 360 and -400 becomes -360.
  if (!(v >= -360.0)) return -360.0;
  return v > 360.0 ? 360.0 : v;
}
// Negative times and NaN become 0; there is no upper bound.
double clampTimeBetween(double v) { return v >= 0.0 ? v : 0.0; }
int32_t clampDevices(int32_t v) {
  // The comparison is unsigned, so one test covers the low end: 0 and 1 become 2. A negative count
  // turns into a huge unsigned number and takes the upper bound: -1 gives 100.
  uint32_t u = static_cast<uint32_t>(v);
  if (u < 2) return 2;
  return u > 100 ? 100 : v;
}

// Stores the value unless the map already holds an equal one.
void storeIfChanged(U_val* settingsHolder, U_symbol* key, const U_val& value) {
  if (!settingsHolder->isMap()) *settingsHolder = U_val::newMap();
  U_map* settings = settingsHolder->getMapZ();
  // The key's presence is tested first, because a missing key reads as undefined and would
  // otherwise compare equal to an undefined value that is still to be stored.
  if (settings->containsKey(U_val(key)) && U_val::compare(settings->valAtKey(key), value) == 0) return;
  // Unlike setPerUserSetting, this tells the dialogs nothing, leaves the change count alone and
  // does not invalidate the menus.
  settings->setAtKey(U_val(key), value);
}

// A missing list or a short one reads as undefined, so callers need only test the type of what
// they get and not the length.
U_val argument(U_array* rest, uint32_t index) {
  return rest && rest->length() > index ? rest->valAtIndex(index) : U_val();
}

void escapeBlobPart(std::u16string* out, const std::u16string& part) {
  for (char16_t c : part) {
    // The percent sign has to be escaped along with the slash. Otherwise the names "a/b" and
    // "a%2Fb" would both come out as "a%2Fb"; as it is, the second becomes "a%252Fb".
    if (c == u'%') *out += u"%25";
    else if (c == u'/') *out += u"%2F";
    else *out += c;
  }
}

}  // namespace

// ---- Per machine --------------------------------------------------------------------------

U_val Vey_appSettingsService::perMachineSettingOfKey(const U_val& key) {
  std::string text;
  std::string keyText = readableText(key);
  // No row and a failed query look the same to the caller: both give undefined, as does stored
  // text that cannot be read back.
  if (selectValue(db_, "SELECT v FROM per_machine_settings WHERE k = ?", keyText, &text) != 0) return U_val();
  U_val value;
  if (readStored(text, &value) != 0) {
    U_LOG(u"could not read per-machine setting from: ~p", U_val::newTextFromUtf8(text.c_str()));
    return U_val();
  }
  return value;
}

// The value is stored as its readable text, the form that readStored parses again in
// perMachineSettingOfKey. Changing one side means changing the other.
int Vey_appSettingsService::setPerMachineSettingOfKey(const U_val& key, const U_val& value) {
  return replaceRow(db_, "INSERT OR REPLACE INTO per_machine_settings (k, v) VALUES (?, ?)", readableText(key),
                    readableText(value))
             ? Ok
             : 1;
}

U_val Vey_appSettingsService::getPerMachineSettingForScript(U_array* rest) {
  if (!rest || rest->length() != 1) return error();
  return perMachineSettingOfKey(rest->valAtIndex(0));
}

U_val Vey_appSettingsService::setPerMachineSettingForScript(U_array* rest) {
  // Settings hold secrets (keys, signatures): the log names the key only.
  U_LOG(u"setPerMachineSettingApi ~p", argument(rest, 0));
  if (!rest || rest->length() != 2) return error();
  return setPerMachineSettingOfKey(rest->valAtIndex(0), rest->valAtIndex(1)) == Ok ? ok() : error();
}

// ---- Per user -----------------------------------------------------------------------------

int Vey_appSettingsService::getPerUserSetting(U_symbol* key, U_val* out) {
  U_map* settings = perUserSettings();
  // Presence is tested apart from the value, so a setting stored as undefined is still told from
  // one that was never set.
  if (!settings || !key || !settings->containsKey(U_val(key))) return 1;
  // A null out is allowed and makes the call a plain test for the key.
  if (out) *out = settings->valAtKey(key);
  return Ok;
}

int Vey_appSettingsService::setPerUserSetting(U_symbol* key, const U_val& value) {
  if (!key) return Ok;
  if (!perUserSettings_.isMap()) perUserSettings_ = U_val::newMap();
  U_map* settings = perUserSettings_.getMapZ();
  // An equal value ends here: nothing is stored, the dialogs are not told and the change count
  // stays, so setting the same value repeatedly causes no redraws.
  if (settings->containsKey(U_val(key)) && U_val::compare(settings->valAtKey(key), value) == 0) return Ok;
  // The map keeps a clone. If it shared an array with the caller, a change made in place would
  // later compare equal to itself and go unnoticed. The store also comes before the notice, so
  // whatever redraws afterwards finds the new value.
  settings->setAtKey(U_val(key), value.clone(2));
  K_dialog::setPerUserSetting(evaluator_, key, value);
  notifyPerUserSettingsChanged();
  return Ok;
}

bool Vey_appSettingsService::mapBoolAtKey(U_symbol* key, U_map* map) {
  return map && key && map->valAtKey(key).isTruthy();
}

void Vey_appSettingsService::notifyPerUserSettingsChanged() {
  // Raised by one per notice, so code that remembers an earlier count can tell that settings have
  // changed since.
  ++perUserSettingsChangeCount_;
  // The tables rebuild their formatted columns when they next draw: the
  // menus' check marks and the windows follow the new settings.
  host_->invalidateMenus();
}

U_val Vey_appSettingsService::getPerUserSettingForScript(U_array* rest) {
  U_val key = argument(rest, 0);
  if (!key.isSymbol()) return U_val();
  return perUserSettingValue(key.getSymbolZ());
}

U_val Vey_appSettingsService::setPerUserSettingForScript(U_array* rest) {
  U_val key = argument(rest, 0);
  if (!key.isSymbol()) return error();
  // The result can be ignored because setPerUserSetting returns Ok on each of its paths. A call
  // without a second argument passes undefined on as the value.
  setPerUserSetting(key.getSymbolZ(), argument(rest, 1));
  return ok();
}

// ---- Operation defaults -------------------------------------------------------------------

double Vey_appSettingsService::defaultAngleBetween() {
  // The clamp is applied on reading as well as in the setter, because setPerUserSetting can put
  // any value under the same key. If a script stores 900 there, this still answers 360.
  return clampAngle(numberAt(perUserSettings(), S::angleBetween.get(), 5));
}
double Vey_appSettingsService::defaultPan() { return clampAngle(numberAt(perUserSettings(), S::pan.get(), 0)); }
double Vey_appSettingsService::defaultTilt() { return clampAngle(numberAt(perUserSettings(), S::tilt.get(), 0)); }
double Vey_appSettingsService::defaultSpin() { return clampAngle(numberAt(perUserSettings(), S::spin.get(), 0)); }
double Vey_appSettingsService::defaultTimeBetween() {
  return clampTimeBetween(numberAt(perUserSettings(), S::timeBetween.get(), 0.1));
}
int32_t Vey_appSettingsService::defaultDevicesPerFlightOrChain() {
  U_map* settings = perUserSettings();
  U_val v = settings ? settings->valAtKey(S::devicesPerFlightOrChain.get()) : U_val();
  // The count stays at 5 when the setting is missing or is no usable number. A double is converted
  // only when finite and below 2e9 in size, since converting one outside the int32 range is
  // undefined in C++. The fraction is dropped: 7.9 gives 7, while 3e9 leaves 5.
  int32_t n = 5;
  if (v.isInt()) n = v.getIntZ();
  else if (v.isDouble() && std::isfinite(v.getDoubleZ()) && std::fabs(v.getDoubleZ()) < 2e9)
    n = static_cast<int32_t>(v.getDoubleZ());
  return clampDevices(n);
}

void Vey_appSettingsService::setDefaultAngleBetween(double value) {
  // Clamping comes before the comparison, so setting 400 while 360 is stored counts as no change.
  storeIfChanged(&perUserSettings_, S::angleBetween.get(), U_val(clampAngle(value)));
}
void Vey_appSettingsService::setDefaultPan(double value) {
  storeIfChanged(&perUserSettings_, S::pan.get(), U_val(clampAngle(value)));
}
void Vey_appSettingsService::setDefaultTilt(double value) {
  storeIfChanged(&perUserSettings_, S::tilt.get(), U_val(clampAngle(value)));
}
void Vey_appSettingsService::setDefaultSpin(double value) {
  storeIfChanged(&perUserSettings_, S::spin.get(), U_val(clampAngle(value)));
}
void Vey_appSettingsService::setDefaultTimeBetween(double value) {
  storeIfChanged(&perUserSettings_, S::timeBetween.get(), U_val(clampTimeBetween(value)));
}
void Vey_appSettingsService::setDefaultDevicesPerFlightOrChain(int32_t value) {
  storeIfChanged(&perUserSettings_, S::devicesPerFlightOrChain.get(), U_val(clampDevices(value)));
}

U_val Vey_appSettingsService::updateDefaultSettingsFromUserInputForScript(U_array* rest) {
  U_val pairs = argument(rest, 0);
  if (!pairs.isArray()) return ok();
  U_array* list = pairs.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val pair = list->valAtIndex(i);
    // A malformed pair is skipped by itself; the pairs after it are still applied, and the script
    // gets ok either way.
    if (!pair.isArray() || pair.getArrayZ()->length() < 2) continue;
    U_val key = pair.getArrayZ()->valAtIndex(0);
    U_val value = pair.getArrayZ()->valAtIndex(1);
    // Text may arrive as a plain string or as an array holding characters. An array with no string
    // buffer passes this test and is dropped by the null check below.
    if (!key.isSymbol() || (!value.isWcs() && !value.isArray())) continue;
    const char16_t* text = value.stringOrArrayStringBuffer();
    if (!text) continue;
    U_symbol* k = key.getSymbolZ();
    if (k == S::devicesPerFlightOrChain.get()) {
      int32_t n = 0;
      // Text that does not read as a number leaves the stored default as it was.
      if (K_string::readIntRounding(&n, text) == Ok) setDefaultDevicesPerFlightOrChain(n);
      continue;
    }
    double d = 0;
    void (Vey_appSettingsService::*setter)(double) = nullptr;
    // The form's field names differ from the setting names for two entries: timeInterval sets
    // timeBetween and angleInterval sets angleBetween. The other fields share the name of their
    // setting.
    if (k == S::timeInterval.get()) setter = &Vey_appSettingsService::setDefaultTimeBetween;
    else if (k == S::angleInterval.get()) setter = &Vey_appSettingsService::setDefaultAngleBetween;
    else if (k == S::pan.get()) setter = &Vey_appSettingsService::setDefaultPan;
    else if (k == S::tilt.get()) setter = &Vey_appSettingsService::setDefaultTilt;
    else if (k == S::spin.get()) setter = &Vey_appSettingsService::setDefaultSpin;
    // An unknown field leaves the setter null and is ignored, and so is text that is not strictly
    // a number. The setter does the clamping.
    if (setter && K_string::readDoubleStrict(&d, text) == Ok) (this->*setter)(d);
  }
  return ok();
}

// ---- Blobs --------------------------------------------------------------------------------

std::u16string Vey_appSettingsService::blobRowKey(const U_val& user, const U_val& key) {
  // Both parts are escaped so that no user name and key read another
  // pair's row; names without '%' and '/' keep their old keys.
  std::u16string row;
  escapeBlobPart(&row, displayText(user));
  // The only unescaped slash in a row key is this separator, so user "a/b" with key "c" gives
  // "a%2Fb/c", while user "a" with key "b/c" gives "a/b%2Fc".
  row += u'/';
  escapeBlobPart(&row, displayText(key));
  return row;
}

U_val Vey_appSettingsService::currentUsername() const {
  // Without a ticket the name is undefined. blobRowKey then uses the printed form of undefined as
  // the user part, so blobs written while signed out share one user part.
  return accountTicket_.isMap() ? accountTicket_.getMapZ()->valAtKey(S::username.get()) : U_val();
}

U_val Vey_appSettingsService::currentAuthToken() const {
  return accountTicket_.isMap() ? accountTicket_.getMapZ()->valAtKey(S::auth_token.get()) : U_val();
}

U_val Vey_appSettingsService::loginFormFields() {
  // The default address comes from the per-machine rows, which can be read before there is an
  // account ticket.
  return Vey_loginForm::fields(perMachineSettingOfKey(U_val(S::defaultLoginEmail.get())));
}

int Vey_appSettingsService::readUserBlob(const U_val& key, U_val* out) {
  // The row follows the account at the moment of the call: once the ticket changes, the same key
  // reads another user's row.
  U_val rowKey = U_val::newText(blobRowKey(currentUsername(), key).c_str());
  std::string text;
  int found = selectValue(db_, "SELECT v FROM blobs WHERE k = ?", utf8(rowKey), &text);
  // Only a missing row is logged here, since selectValue logs SQLite failures itself. Both answer
  // 1.
  if (found == 1) U_LOG(u"No blob found for k ~p", rowKey);
  if (found != 0) return 1;
  if (readStored(text, out) != 0) {
    U_LOG(u"could not read U_val ~p from ~p", rowKey, U_val::newTextFromUtf8(text.c_str()));
    return 1;
  }
  return Ok;
}

int Vey_appSettingsService::writeUserBlob(const U_val& key, const U_val& value) {
  // The key must be built exactly as in readUserBlob, or the blob just written would not be found.
  U_val rowKey = U_val::newText(blobRowKey(currentUsername(), key).c_str());
  return replaceRow(db_, "INSERT OR REPLACE INTO blobs (k, v) VALUES (?, ?)", utf8(rowKey), readableText(value)) ? Ok
                                                                                                                 : 1;
}

// ---- Toggles and switches -----------------------------------------------------------------

U_val Vey_appSettingsService::toggleBoolSettingForScript(U_array* rest) {
  U_val group = argument(rest, 0);
  U_val key = argument(rest, 1);
  if (!group.isSymbol() || !key.isSymbol()) return error();
  U_symbol* g = group.getSymbolZ();
  U_symbol* k = key.getSymbolZ();
  // Assumed true, and cleared only by the branches that recognise neither the group nor the key.
  bool found = true;
  if (g == S::unsavedSessionSettings.get()) {
    if (k == S::drawTrajectoriesInsteadOfEffects.get())
      drawTrajectoriesInsteadOfEffects_ = !drawTrajectoriesInsteadOfEffects_;
    else if (k == S::loopWhenPlayReachesEnd.get()) loopWhenPlayReachesEnd_ = !loopWhenPlayReachesEnd_;
    else if (k == S::disablePriceIndicatorInDesignView.get())
      disablePriceIndicatorInDesignView_ = !disablePriceIndicatorInDesignView_;
    else if (k == S::disableUISounds.get())
      K_dialog::setUiSoundsDisabled(evaluator_, !K_dialog::uiSoundsDisabled(evaluator_));
    else if (k == S::showAllPositionTooltips.get())
      host_->viewFlags().showAllPositionTooltips = !host_->viewFlags().showAllPositionTooltips;
    else if (k == S::cameraTracking.get()) host_->viewFlags().cameraTracking = !host_->viewFlags().cameraTracking;
    else if (k == S::cameraKeyFramesVisible.get())
      host_->viewFlags().cameraKeyFramesVisible = !host_->viewFlags().cameraKeyFramesVisible;
    else found = false;
  } else if (Vey_show* show = host_->activeShow(); g == S::perShowSettings.get() && show) {
    // A setting the show does not hold leaves this undefined, which is not truthy, so the first
    // toggle turns it on. With no show open the perShowSettings group falls through to the error
    // answer.
    U_val current;
    show->settings().perShowSettingValue(k, &current);
    show->settings().setPerShowSetting(k, U_val(!current.isTruthy()));
  } else if (g == S::perUserSettings.get()) {
    setPerUserSetting(k, U_val(!perUserSettingValue(k).isTruthy()));
  } else {
    found = false;
  }
  if (!found) {
    U_LOG(u"could not find setting for ~p", U_val(rest));
    return error();
  }
  // The flags flipped above send no notice of their own, so the menus are told here to redraw
  // their check marks.
  host_->invalidateMenus();
  return ok();
}

U_val Vey_appSettingsService::unsavedSessionSettingOrMissingForScript(U_array* rest) {
  U_val key = argument(rest, 0);
  if (!key.isSymbol()) return error();
  U_symbol* k = key.getSymbolZ();
  if (k == S::showAllPositionTooltips.get()) return U_val(host_->viewFlags().showAllPositionTooltips);
  if (k == S::cameraTracking.get()) return U_val(host_->viewFlags().cameraTracking);
  if (k == S::cameraKeyFramesVisible.get()) return U_val(host_->viewFlags().cameraKeyFramesVisible);
  // Only the three view flags are answered. Other symbols, including further ones that
  // toggleBoolSettingForScript accepts, read as undefined, which a script can tell from false.
  return U_val();
}

// ---- Station preferences ------------------------------------------------------------------

bool Vey_appSettingsService::distanceUnitsMetric() {
  U_map* prefs = evaluator_ ? evaluator_->lookupMap(S::stationPrefs_.get()) : nullptr;
  // Metric is the default, so presence must be tested: a missing key would read as not truthy and
  // switch the station to feet. decimalMarkIsComma needs no such test because its default is
  // false.
  if (!prefs || !prefs->containsKey(U_val(S::distanceUnitsMetric.get()))) return true;
  return prefs->valAtKey(S::distanceUnitsMetric.get()).isTruthy();
}

bool Vey_appSettingsService::decimalMarkIsComma() {
  U_map* prefs = evaluator_ ? evaluator_->lookupMap(S::stationPrefs_.get()) : nullptr;
  return prefs && prefs->valAtKey(S::decimalMarkComma.get()).isTruthy();
}

U_val Vey_appSettingsService::formatDistanceForPrefs(double metres, bool withUnitMark, int decimalsCode) {
  return Vey_settings::formatDistance(metres, withUnitMark, decimalsCode, distanceUnitsMetric(), decimalMarkIsComma());
}

bool Vey_settings::decimalMarkIsCommaForApp(Vey_appSettingsService* app) { return app && app->decimalMarkIsComma(); }

U_val Vey_settings::formatDistance(double metres, bool withUnitMark, int decimalsCode, bool metric, bool decimalComma) {
  // A foot is exactly 0.3048 metres, so 3.048 metres gives 10 feet.
  double value = metric ? metres : metres / 0.3048;
  // A code from 0 to 2 is the number of decimals; any other code leaves the value unrounded.
  if (decimalsCode >= 0 && decimalsCode <= 2) {
    double scale = decimalsCode == 0 ? 1 : decimalsCode == 1 ? 10 : 100;
    // Halves round upwards, also below zero: with no decimals 2.5 gives 3 and -2.5 gives -2. One
    // metre in feet with one decimal goes from 3.2808 to 32.808, then 33, then 3.3.
    value = std::floor(value * scale + 0.5) / scale;
  }
  // Whole values are printed as integers, without a fraction. The 2e9 limit keeps the cast within
  // int32, and NaN or infinity is printed as a double.
  bool whole = std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 2e9;
  std::u16string text = displayText(whole ? U_val(static_cast<int32_t>(value)) : U_val(value));
  if (withUnitMark) text += metric ? u"m" : u"'";
  if (decimalComma)
    for (char16_t& c : text)
      if (c == u'.') c = u',';
  return U_val::newText(text.c_str());
}

// ---- Application values -------------------------------------------------------------------

namespace {

// The dialogs whose forms keep their fields in step while the user types:
// the handler key scripts ask for, the table whose session handles the
// events (none: the show itself), and the dialog symbol it is told.
struct DialogHandler {
  // The table keeps addresses of the symbol constants and calls get() only when an entry is used,
  // so building this static table needs no symbol yet.
  const U_symbolConstant* key;
  int table;
  const U_symbolConstant* dialog;
};
constexpr int kShowItself = -1;
// Searched both ways: by key when a script asks for a handler, and by dialog symbol when the event
// arrives. The first match wins, so both columns need distinct symbols. The two entries handled by
// the show use one symbol for both.
const DialogHandler kDialogHandlers[] = {
    {&S::kw_vdlEffectDialogEventNotificationHandler, Vey_tables::KindParts, &S::kw_vdlEffectDialog},
    {&S::kw_vdlRackDialogEventNotificationHandler, Vey_tables::KindParts, &S::kw_vdlRackDialog},
    {&S::kw_timeOperationDialogEventNotificationHandler, Vey_tables::KindScript, &S::kw_timeOperationDialog},
    {&S::kw_addressingDialogEventNotificationHandler, Vey_tables::KindScript, &S::kw_addressingDialog},
    {&S::kw_angleOperationDialogEventNotificationHandler, Vey_tables::KindScript, &S::kw_angleOperationDialog},
    {&S::kw_customSortDialogEventNotificationHandler, kShowItself, &S::kw_customSortDialogEventNotificationHandler},
    {&S::kw_editPropertiesDialogEventNotificationHandler, kShowItself,
     &S::kw_editPropertiesDialogEventNotificationHandler},
};

}  // namespace

// The handler is evaluated by the dialog's own document, whose evaluator
// binds none of the application's names (no corvel_): it carries the
// application's script object, which the form shares into each field, and
// the table's session is found at each event, so that a session closed
// meanwhile is never reached.
U_val Vey_appSettingsService::dialogEventNotificationHandler(U_symbol* key, U_map* app) {
  if (!app) return U_val();
  for (const DialogHandler& entry : kDialogHandlers)
    if (key == entry.key->get())
      return U_val::newArray({U_val(S::appCommand.get()), U_val(true, app),
                              U_val(Vey_appCommands::dialogEventNotificationKeyword()), U_val(S::event_.get()),
                              U_val(entry.dialog->get())});
  // getValueForScript passes every symbol it does not know to this method, so undefined here is
  // also its answer for an unknown key.
  return U_val();
}

U_val Vey_appSettingsService::handleDialogEventNotification(const U_val& event, U_symbol* dialog) {
  // The event counts as handled whenever there is nobody to pass it to: no show, no dialog symbol,
  // an unknown dialog or a table without a session.
  const U_val handled(true);
  Vey_show* show = host_->activeShow();
  if (!show || !dialog) return handled;
  for (const DialogHandler& entry : kDialogHandlers) {
    if (dialog != entry.dialog->get()) continue;
    U_val args = U_val::newArray({event, U_val(dialog)});
    if (entry.table == kShowItself) return show->handleDomEventOptionalArgs(args.getArrayZ());
    // The cast gives null both for a missing session and for one of another type, so the single
    // test below covers the two cases.
    auto* session = dynamic_cast<Vey_sessionFace*>(show->tables().session(entry.table));
    return session ? session->handleDomEventOptionalArgs(args.getArrayZ()) : handled;
  }
  return handled;
}

// Go to time offers where the play head stands: a box that opens on 0.0
// sends the designer back to the start when they only meant to look.
U_val Vey_appSettingsService::currentTimeText() {
  Vey_show* show = host_->activeShow();
  if (!show) return U_val();
  Vey_designWindow* window = show->designWindow();
  Vey_timelineApi* timeline = window ? window->timeline() : nullptr;
  // Without a window or a timeline the text is that of time 0, written in the show's own time
  // format.
  return U_val(false, show->settings().newTimeTextInShowFormat(timeline ? timeline->currentTimeMs() : 0, 0));
}

// Deleting positions takes their events along: the question before it
// says how many.
U_val Vey_appSettingsService::eventsAtSelectedPositions() {
  Vey_show* show = host_->activeShow();
  // Each link may be missing: show, session or row store. The row lists are then null, the loops
  // below do not run and the answer is 0.
  Vey_editSessionApi* positions = show ? show->tables().editSessionOfTable(U::internSymbol(u"positions")) : nullptr;
  Vey_editSessionApi* script = show ? show->tables().editSessionOfTable(U::internSymbol(u"script")) : nullptr;
  U_array* positionRows = positions && positions->rowStore() ? positions->rowStore()->rows() : nullptr;
  U_array* events = script && script->rowStore() ? script->rowStore()->rows() : nullptr;
  // Position names are interned symbols, so equal names share one pointer and the set can compare
  // addresses.
  std::unordered_set<U_symbol*> selected;
  for (uint32_t i = 0; positionRows && i < positionRows->length(); ++i) {
    U_map* row = positionRows->mapAtIndexZ(i);
    U_symbol* name = row && K_rowStoreApi::isPlainRowSelected(row) ? row->symbolAtKey(S::position.get()) : nullptr;
    // Rows without a name stay out of the set, so an event whose position is null matches nothing.
    if (name) selected.insert(name);
  }
  int32_t count = 0;
  for (uint32_t i = 0; events && !selected.empty() && i < events->length(); ++i) {
    U_map* row = events->mapAtIndexZ(i);
    // Each event counts once, even if two selected rows share a name. With P1 and P2 selected and
    // events at P1, P1 and P3, the answer is 2.
    if (row && selected.count(row->symbolAtKey(S::position.get()))) ++count;
  }
  return U_val(count);
}

U_val Vey_appSettingsService::getValueForScript(U_array* rest) {
  U_val key = argument(rest, 0);
  // Scripts get undefined, not the error symbol, for a key that is no symbol.
  if (!key.isSymbol()) return U_val();
  if (key.getSymbolZ() == S::kw_sessionUsername.get()) return currentUsername();
  if (key.getSymbolZ() == S::kw_userSettings.get()) return accountTicket_;
  if (key.getSymbolZ() == U::internSymbol(u":currentTime")) return currentTimeText();
  if (key.getSymbolZ() == U::internSymbol(u":eventsAtSelectedPositions")) return eventsAtSelectedPositions();
  // Dialog handlers are given out only while a show is active, since a show is what their events
  // are passed to.
  return host_->activeShow() ? dialogEventNotificationHandler(key.getSymbolZ(), host_->scriptObjectMap()) : U_val();
}
