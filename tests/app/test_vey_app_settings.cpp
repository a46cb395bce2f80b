// The application's settings: per-machine rows of settings.db through the
// script commands, the per-user map and its change notice, the operation
// defaults with their clamps, blobs, toggles and the distance texts.
#include <sqlite3.h>
#include <catch.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "app/application/settings/vey_app_settings.h"
#include "app/application/vey_app.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using appWindowsTest::AppFixture;
// Texts as they are, other values in their readable form.
std::string text(const U_val& value) {
  // Undefined gets a marker of its own, so a missing value can't be confused with an empty text in
  // a comparison.
  if (value.isUndefined()) return "<undefined>";
  // An array that is a string counts as text and comes out without quotes. Other arrays take the
  // last line, so [1 3] gives "[1 3]".
  if (value.isWcs() || (value.isArray() && value.getArrayZ()->isString())) return U_val(value).toStdString();
  return U_val(false, U::newStringifiedText(value)).toStdString();
}

// Callers use getArrayZ() on the returned temporary inside one call expression, which keeps the
// array alive until that call has returned.
U_val args(const char16_t* text) { return U::read(text); }

std::string captureLog(const std::function<void()>& fn) {
  std::string log;
  // The sink writes into the local log by reference, so it has to be replaced before this function
  // returns. Bytes are appended by length, without relying on a terminator.
  U::setLogSink([&](const char* b, int n) { log.append(b, size_t(n)); });
  fn();
  U::setLogSink(U_logSink());
  return log;
}

// A sound player with only its silence switch.
class SilenceDouble : public K_uiSoundPlayerApi, public U_objectApi {
 public:
  bool disabled = false;
  // Answers Ok without playing, since the toggle test looks only at the switch.
  int playUiSound(U_symbol*, const U_val&) override { return Ok; }
  bool uiSoundsDisabled() override { return disabled; }
  int setUiSoundsDisabled(bool value) override {
    disabled = value;
    return Ok;
  }
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    // The class has two bases, so the pointer is cast to the interface's own base before it
    // becomes a void pointer; the caller casts it back to exactly that type. Other names get null.
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
};

// The helpers take just the argument text of a script command and return its raw answer, so tests
// can tell the symbols ok and error from undefined.
struct SettingsFixture : AppFixture {
  SettingsFixture() : AppFixture(true) {}
  U_val getMachine(const char16_t* rest) {
    return api<K_getPerMachineSettingApi>(u"getPerMachineSettingApi")
        ->getPerMachineSettingForScript(args(rest).getArrayZ());
  }
  U_val setMachine(const char16_t* rest) {
    return api<K_setPerMachineSettingApi>(u"setPerMachineSettingApi")
        ->setPerMachineSettingForScript(args(rest).getArrayZ());
  }
  U_val toggle(const char16_t* rest) {
    return api<K_toggleBoolSettingApi>(u"toggleBoolSettingApi")->toggleBoolSettingForScript(args(rest).getArrayZ());
  }
};

}  // namespace

TEST_CASE("Vey_app settings: per-machine rows read back as they were written") {
  SettingsFixture f;
  REQUIRE(f.app);
  SECTION("quotes in keys and values survive") {
    // After both levels of escaping the key is it's "quoted". A single quote would end an SQL
    // literal and a double quote the stored text, so both have to come through the write and the
    // read.
    CHECK(text(f.setMachine(u"[\"it's \\\"quoted\\\"\" \"O'Brien said \\\"hi\\\"\"]")) == "ok");
    CHECK(text(f.getMachine(u"[\"it's \\\"quoted\\\"\"]")) == "O'Brien said \"hi\"");
    CHECK(text(f.setMachine(u"[apostrophe [1 2.5 'sym]]")) == "ok");
    U_val back = f.getMachine(u"[apostrophe]");
    // The values are compared by content, where 0 means equal, so the number 2.5 and the quoted
    // symbol must come back as such and not just look alike in print.
    CHECK(U_val::compare(back, U::read(u"[1 2.5 'sym]")) == 0);
  }
  SECTION("wrong argument counts answer error, a key never set undefined") {
    // A read takes exactly one argument and a write exactly two, so each is tried with one too
    // many and with too few.
    CHECK(text(f.getMachine(u"[a b]")) == "error");
    CHECK(text(f.getMachine(u"[]")) == "error");
    CHECK(text(f.setMachine(u"[onlyKey]")) == "error");
    CHECK(text(f.setMachine(u"[k v extra]")) == "error");
    CHECK(f.getMachine(u"[neverSetSettingKey]").isUndefined());
  }
  SECTION("a row that is not value text reads as missing") {
    // The row goes in through SQLite directly, because the command writes a value's text and this
    // test needs an array that is never closed.
    sqlite3* db = f.app->settings()->database();
    REQUIRE(db);
    REQUIRE(sqlite3_exec(db, "INSERT OR REPLACE INTO per_machine_settings (k, v) VALUES ('brokenRow', '[unclosed')",
                         nullptr, nullptr, nullptr) == SQLITE_OK);
    U_val back;
    std::string log = captureLog([&] { back = f.getMachine(u"[brokenRow]"); });
    CHECK(back.isUndefined());
    // The caller sees only undefined, so the log is where a damaged row can be told from one that
    // was never set.
    CHECK(log.find("could not read per-machine setting from: [unclosed") != std::string::npos);
  }
  SECTION("a stored secret is not logged, its key is") {
    std::string log = captureLog([&] { CHECK(text(f.setMachine(u"[apiKey \"secret-value\"]")) == "ok"); });
    // The key must be in the log so that the write can be traced. The value is kept out of the log
    // alone: the read below still returns it in full.
    CHECK(log.find("setPerMachineSettingApi apiKey") != std::string::npos);
    CHECK(log.find("secret-value") == std::string::npos);
    CHECK(text(f.getMachine(u"[apiKey]")) == "secret-value");
  }
  SECTION("after a SQLite failure reads are undefined and writes error, both logged") {
    // This test file has a per-user folder of its own; the next application
    // made on it shapes the database again.
    REQUIRE(sqlite3_exec(f.app->settings()->database(), "DROP TABLE per_machine_settings", nullptr, nullptr, nullptr) ==
            SQLITE_OK);
    U_val read;
    U_val written;
    // One capture spans both calls, so the search below shows that the SQLite message was logged
    // at least once, not which call logged it.
    std::string log = captureLog([&] {
      read = f.getMachine(u"[apiKey]");
      written = f.setMachine(u"[apiKey 1]");
    });
    CHECK(read.isUndefined());
    CHECK(text(written) == "error");
    CHECK(log.find("SQLITE_OK != rc, errmsg: no such table: per_machine_settings") != std::string::npos);
  }
}

TEST_CASE("Vey_app settings: per-user values") {
  SettingsFixture f;
  REQUIRE(f.app);
  auto* get = f.api<K_getPerUserSettingApi>(u"getPerUserSettingApi");
  auto* set = f.api<K_setPerUserSettingApi>(u"setPerUserSettingApi");
  SECTION("the same value twice notifies once, a new one again") {
    // The count is taken relative to its value here, so earlier changes on the same settings don't
    // matter.
    int32_t before = f.app->settings()->perUserSettingsChangeCount();
    CHECK(text(set->setPerUserSettingForScript(args(u"[someFlag [1 2]]").getArrayZ())) == "ok");
    CHECK(text(set->setPerUserSettingForScript(args(u"[someFlag [1 2]]").getArrayZ())) == "ok");
    // The two arrays were read separately and are different objects, so a single notice means that
    // values are compared by content. Changing the 2 to a 3 then counts as a new value.
    CHECK(f.app->settings()->perUserSettingsChangeCount() == before + 1);
    CHECK(text(set->setPerUserSettingForScript(args(u"[someFlag [1 3]]").getArrayZ())) == "ok");
    CHECK(f.app->settings()->perUserSettingsChangeCount() == before + 2);
    CHECK(text(get->getPerUserSettingForScript(args(u"[someFlag]").getArrayZ())) == "[1 3]");
    // The evaluator sees the same value.
    U_map* mirrored = f.ev.lookupMap(S::environmentPerUserSettings_.get());
    REQUIRE(mirrored);
    CHECK(text(mirrored->valAtKey(U::internSymbol(u"someFlag"))) == "[1 3]");
  }
  SECTION("the stored value is a copy") {
    U_val value = U::read(u"[1 2]");
    f.app->settings()->setPerUserSetting(U::internSymbol(u"copied"), value);
    // The push changes the caller's array to [1 2 3] after it was handed over. If the settings
    // shared that array, the read below would show the 3 as well.
    value.push(U_val(3));
    U_val stored;
    REQUIRE(f.app->settings()->getPerUserSetting(U::internSymbol(u"copied"), &stored) == 0);
    CHECK(text(stored) == "[1 2]");
    // The return code tells the two outcomes apart: 0 for a key that is found, 1 for one that is
    // not.
    CHECK(f.app->settings()->getPerUserSetting(U::internSymbol(u"missingUserKey"), &stored) == 1);
  }
  SECTION("a key that is not a symbol") {
    // For a key that is text, the read answers undefined as if nothing were stored, while the
    // write reports an error.
    CHECK(get->getPerUserSettingForScript(args(u"[\"text\"]").getArrayZ()).isUndefined());
    CHECK(text(set->setPerUserSettingForScript(args(u"[\"text\" 1]").getArrayZ())) == "error");
  }
}

TEST_CASE("Vey_app settings: defaults are clamped") {
  SettingsFixture f;
  REQUIRE(f.app);
  // Writing to this map directly goes around the clamping setters, so the sections can store
  // out-of-range values and check the clamp made on reading.
  U_map* settings = f.app->settings()->perUserSettings();
  REQUIRE(settings);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SECTION("missing keys give the defaults") {
    CHECK(f.app->face().defaultAngleBetween() == 5);
    CHECK(f.app->face().defaultTimeBetween() == 0.1);
    CHECK(f.app->face().defaultDevicesPerFlightOrChain() == 5);
    CHECK(f.app->face().defaultPan() == 0);
  }
  // Values are held between 2 and 100. Compared unsigned, -3 becomes a number in the billions and
  // ends at the upper bound, 100, where a signed comparison would give 2.
  SECTION("devices per flight or chain, compared unsigned") {
    struct Case {
      int stored;
      int read;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {50, 50}, {100, 100}, {150, 100}, {-3, 100}};
    for (const Case& c : cases) {
      settings->setAtKey(U_val(S::devicesPerFlightOrChain.get()), U_val(c.stored));
      INFO("stored " << c.stored);
      CHECK(f.app->face().defaultDevicesPerFlightOrChain() == c.read);
    }
  }
  // Angles are held between -360 and 360 and times at 0 or above. A stored NaN reads as the lower
  // bound: -360 for the angle and 0 for the time.
  SECTION("angles and times") {
    struct Case {
      U_symbol* key;
      double stored;
      double read;
    } cases[] = {{S::angleBetween.get(), 400, 360},  {S::angleBetween.get(), -400, -360},
                 {S::angleBetween.get(), nan, -360}, {S::tilt.get(), 12.5, 12.5},
                 {S::timeBetween.get(), -1, 0},      {S::timeBetween.get(), nan, 0},
                 {S::timeBetween.get(), 0.25, 0.25}};
    for (const Case& c : cases) {
      settings->setAtKey(U_val(c.key), U_val(c.stored));
      // The getter is picked by the key, and a key other than timeBetween or tilt falls to the
      // angle getter. A new key in the table needs its own branch here.
      double read = c.key == S::timeBetween.get() ? f.app->face().defaultTimeBetween()
                    : c.key == S::tilt.get()      ? f.app->face().defaultTilt()
                                                  : f.app->face().defaultAngleBetween();
      INFO("stored " << c.stored);
      CHECK(read == c.read);
    }
  }
  SECTION("setters clamp and form input is read strictly") {
    f.app->settings()->setDefaultAngleBetween(720);
    // The setter clamps before it stores: the map itself holds 360.0, not 720. The form input
    // below relies on this value being there.
    CHECK(text(settings->valAtKey(S::angleBetween.get())) == "360.0");
    auto* update = f.api<K_updateDefaultSettingsFromUserInputApi>(u"updateDefaultSettingsFromUserInputApi");
    // The command gets one argument, a list of pairs. The form's names differ from the stored
    // keys: timeInterval ends up in the default time between and angleInterval in the default
    // angle between.
    U_val pairs = args(
        u"[[[timeInterval \"0.5\"] [angleInterval \"abc\"] [pan \"-20\"] [devicesPerFlightOrChain \"7.6\"] [spin 3] "
        u"[other \"9\"]]]");
    CHECK(text(update->updateDefaultSettingsFromUserInputForScript(pairs.getArrayZ())) == "ok");
    CHECK(f.app->face().defaultTimeBetween() == 0.5);
    // "abc" is not a number, so the 360 set above stays. By contrast "7.6" is accepted and rounded
    // to 8 devices.
    CHECK(f.app->face().defaultAngleBetween() == 360);
    CHECK(f.app->face().defaultPan() == -20);
    CHECK(f.app->face().defaultDevicesPerFlightOrChain() == 8);
    // The spin was sent as the number 3 and not as text, so it is passed over and the default of 0
    // still applies.
    CHECK(f.app->face().defaultSpin() == 0);
    CHECK(text(update->updateDefaultSettingsFromUserInputForScript(args(u"[]").getArrayZ())) == "ok");
  }
}

TEST_CASE("Vey_app settings: blobs of each user and key keep their own rows") {
  SettingsFixture f;
  REQUIRE(f.app);
  // A slash inside either part becomes %2F before the parts are joined by a plain slash.
  // Unescaped, user a/b with key c and user a with key b/c would both give a/b/c.
  CHECK(U_val::newText(Vey_appSettingsService::blobRowKey(U_val(u"a/b"), U_val(u"c")).c_str()).toStdString() ==
        "a%2Fb/c");
  CHECK(U_val::newText(Vey_appSettingsService::blobRowKey(U_val(u"a"), U_val(u"b/c")).c_str()).toStdString() ==
        "a/b%2Fc");
  // The percent sign is escaped as well, so a name that already contains %2F can't match one that
  // contained a slash.
  CHECK(U_val::newText(Vey_appSettingsService::blobRowKey(U_val(u"50%"), U_val(u"inv")).c_str()).toStdString() ==
        "50%25/inv");
  CHECK(U_val::newText(Vey_appSettingsService::blobRowKey(U_val(u"plain"), U_val(u"inv")).c_str()).toStdString() ==
        "plain/inv");

  // The username of the account ticket is the user part of the row key, so the test changes user
  // by setting another ticket.
  f.app->settings()->setAccountTicket(U::read(u"{[username \"a/b\"]}"));
  REQUIRE(f.app->settings()->writeUserBlob(U_val(u"c"), U::read(u"[first]")) == 0);
  f.app->settings()->setAccountTicket(U::read(u"{[username \"a\"]}"));
  REQUIRE(f.app->settings()->writeUserBlob(U_val(u"b/c"), U::read(u"[second]")) == 0);
  U_val back;
  // This pair was written second. Had both pairs shared a row, the later read for a/b would return
  // [second] too.
  REQUIRE(f.app->settings()->readUserBlob(U_val(u"b/c"), &back) == 0);
  CHECK(text(back) == "[second]");
  f.app->settings()->setAccountTicket(U::read(u"{[username \"a/b\"]}"));
  REQUIRE(f.app->settings()->readUserBlob(U_val(u"c"), &back) == 0);
  CHECK(text(back) == "[first]");
  U_val missing;
  // A blob that was never written answers 1 and leaves the output undefined. The log names the row
  // by its escaped key.
  std::string log = captureLog([&] { CHECK(f.app->settings()->readUserBlob(U_val(u"neverWritten"), &missing) == 1); });
  CHECK(missing.isUndefined());
  CHECK(log.find("No blob found for k a%2Fb/neverWritten") != std::string::npos);
}

TEST_CASE("Vey_app settings: toggles and session switches") {
  SettingsFixture f;
  REQUIRE(f.app);
  SECTION("per-show settings without a show") {
    // No show has been created, so this group has no settings to flip and the command logs the
    // path it was given.
    U_val answer;
    std::string log = captureLog([&] { answer = f.toggle(u"[perShowSettings hideTrajectoryDots]"); });
    CHECK(text(answer) == "error");
    CHECK(log.find("could not find setting for [perShowSettings hideTrajectoryDots]") != std::string::npos);
  }
  SECTION("unsaved session switches flip, unknown ones fail") {
    // The switch starts off, so a single toggle must turn it on.
    CHECK_FALSE(f.app->settings()->loopWhenPlayReachesEnd());
    CHECK(text(f.toggle(u"[unsavedSessionSettings loopWhenPlayReachesEnd]")) == "ok");
    CHECK(f.app->settings()->loopWhenPlayReachesEnd());
    CHECK(text(f.toggle(u"[unsavedSessionSettings drawTrajectoriesInsteadOfEffects]")) == "ok");
    CHECK(f.app->settings()->drawTrajectoriesInsteadOfEffects());
    // The three failures are a known group with an unknown switch, an unknown group with a known
    // switch, and a group given as text instead of a symbol.
    CHECK(text(f.toggle(u"[unsavedSessionSettings noSuchSwitch]")) == "error");
    CHECK(text(f.toggle(u"[otherGroup loopWhenPlayReachesEnd]")) == "error");
    CHECK(text(f.toggle(u"[\"text\" loopWhenPlayReachesEnd]")) == "error");
  }
  SECTION("the user-interface sounds switch goes to the sound player") {
    SilenceDouble sounds;
    // The double takes the place of the player in the evaluator's variable, which is where the
    // toggle has to find it. Both the interface pointer and the object refer to the local sounds.
    f.ev.setVariable(S::uiSoundPlayer_.get(),
                     U_val::newObjectMap(S::uiSoundPlayerApi.get(), static_cast<K_uiSoundPlayerApi*>(&sounds), &sounds),
                     false);
    CHECK(text(f.toggle(u"[unsavedSessionSettings disableUISounds]")) == "ok");
    CHECK(sounds.disabled);
    CHECK(text(f.toggle(u"[unsavedSessionSettings disableUISounds]")) == "ok");
    CHECK_FALSE(sounds.disabled);
    // The variable must be emptied before this section ends, because sounds is destroyed then
    // while the evaluator lives on in the fixture.
    f.ev.setVariable(S::uiSoundPlayer_.get(), U_val(), false);
  }
  SECTION("per-user settings flip through the map") {
    // The key was never set and a missing value counts as off, so the first toggle turns it on and
    // the second turns it off.
    CHECK(text(f.toggle(u"[perUserSettings someToggle]")) == "ok");
    CHECK(f.app->face().perUserSettingValue(U::internSymbol(u"someToggle")).isTruthy());
    CHECK(text(f.toggle(u"[perUserSettings someToggle]")) == "ok");
    CHECK_FALSE(f.app->face().perUserSettingValue(U::internSymbol(u"someToggle")).isTruthy());
  }
  SECTION("the switches scripts read") {
    auto* read = f.api<K_unsavedSessionSettingOrMissingApi>(u"unsavedSessionSettingOrMissingApi");
    // Camera tracking is on without being set here and reads as true. A switch that is off reads
    // as undefined, not false, and an argument that is not a symbol is an error.
    CHECK(text(read->unsavedSessionSettingOrMissingForScript(args(u"[cameraTracking]").getArrayZ())) == "true");
    CHECK(read->unsavedSessionSettingOrMissingForScript(args(u"[loopWhenPlayReachesEnd]").getArrayZ()).isUndefined());
    CHECK(text(read->unsavedSessionSettingOrMissingForScript(args(u"[3]").getArrayZ())) == "error");
  }
}

TEST_CASE("Vey_app settings: distances in the station's units") {
  // 3.048 m divided by 0.3048 is 10 feet, printed as 10' with no trailing zero although the code
  // is 1. In metres, 2.46 with code 1 rounds to 2,5 and with code 0 to 2, and 1.234 with code 2
  // gives 1.23. The unit appears only when mark is set.
  struct Case {
    double metres;
    bool mark;
    int code;
    bool metric;
    bool comma;
    const char* text;
  } cases[] = {
      {3.048, true, 1, false, false, "10'"},   {2.46, true, 1, true, true, "2,5m"},
      {2.46, false, 0, true, false, "2"},      {1.234, true, 2, true, false, "1.23m"},
      {1.234, false, 7, true, false, "1.234"},
  };
  for (const Case& c : cases) {
    INFO(c.text);
    CHECK(Vey_settings::formatDistance(c.metres, c.mark, c.code, c.metric, c.comma).toStdString() == c.text);
  }
  SettingsFixture f;
  REQUIRE(f.app);
  // The preferences come from an evaluator variable, so setting it is enough for the application
  // to switch to feet and a decimal comma.
  f.ev.setVariable(S::stationPrefs_.get(), U::read(u"{[distanceUnitsMetric false] [decimalMarkComma true]}"), false);
  CHECK_FALSE(f.app->face().distanceUnitsMetric());
  CHECK(f.app->face().decimalMarkIsComma());
  // 0.4572 m is 1.5 feet, so the text shows both preferences at once: the foot mark and the comma.
  CHECK(f.app->settings()->formatDistanceForPrefs(0.4572, true, 1).toStdString() == "1,5'");
  // Without an application there are no preferences to read, and the answer is a decimal point.
  CHECK_FALSE(Vey_settings::decimalMarkIsCommaForApp(nullptr));
}
