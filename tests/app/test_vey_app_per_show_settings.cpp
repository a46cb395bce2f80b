// The active show's settings through the application: the defaults of a new
// show, get and set (the duration as a time), the formatted values, the
// render settings form, and the idle backups of changed shows.
#include <catch.hpp>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/application/vey_background_task_timer.h"
#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/win32/k_win32_platform.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using appWindowsTest::AppFixture;

// The text has to read as an array, because the callers take getArrayZ() of the result:
// "[windSpeed 3.0]" becomes a symbol followed by a number.
U_val args(const char16_t* text) { return U::read(text); }
// The type is tested before the symbol is taken, so a number, a bool or undefined simply answers
// false.
bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }
bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }

// Shows of the real sessions; their design window (with its timeline) the
// show tests' recording one, through the factory table.
struct SettingsFixture : AppFixture {
  // The base is built before the members, so the recording factory goes in after AppFixture's own
  // constructor and before a test makes its first show.
  SettingsFixture() : AppFixture(true) {}
  // This runs before the members and the base are destroyed, so the factory that points at log and
  // designWindows is out of the table before they go.
  ~SettingsFixture() { Vey_appFactories::installed() = saved; }
  // Swaps in the recording factory and returns the table as it was. The factory keeps both
  // pointers, so the vector and the log must outlive its time in the table.
  static Vey_appFactories withDesignWindows(std::vector<RecordingDesignWindow*>* made, CallLog* log) {
    // A copy, not a reference: the next statement changes the installed table itself.
    Vey_appFactories previous = Vey_appFactories::installed();
    Vey_appFactories::installed().designWindow = [made, log](const Vey_designWindowParams& p) -> Vey_designWindow* {
      made->push_back(new RecordingDesignWindow(p, log));
      return made->back();
    };
    return previous;
  }
  // The array belongs to the temporary value that args() returns, which lives until the end of the
  // full expression and so through the call.
  U_val call(const char16_t* rest) {
    return api<K_setPerShowSettingApi>(u"setPerShowSettingApi")->setPerShowSettingForScript(args(rest).getArrayZ());
  }
  U_val get(const char16_t* rest) {
    return api<K_perShowSettingApi>(u"perShowSettingApi")->perShowSettingForScript(args(rest).getArrayZ());
  }
  // Unlike get(), this tells a key without a value (undefined) from a malformed request (error).
  U_val getOrMissing(const char16_t* rest) {
    return api<K_perShowSettingOrMissingApi>(u"perShowSettingOrMissingApi")
        ->perShowSettingOrMissingForScript(args(rest).getArrayZ());
  }
  U_val formatted(const char16_t* rest) {
    return api<K_formattedPerShowSettingApi>(u"formattedPerShowSettingApi")
        ->formattedPerShowSettingForScript(args(rest).getArrayZ());
  }
  // Reads the stored rows directly, past the script commands, so that tests can check their count
  // and order. A show must be active.
  U_array* settingRows() {
    return app->activeShow()->tables().session(Vey_tables::KindPerShowSettings)->table()->rowStore()->rows();
  }
  CallLog log;
  // Filled by the factory in the order the shows are made, so index 0 is the first show's window.
  std::vector<RecordingDesignWindow*> designWindows;  // owned by the shows
  // Declared last because its initialiser hands out the addresses of the two members above, which
  // are then already constructed.
  Vey_appFactories saved = withDesignWindows(&designWindows, &log);
};

// A row is a map with its name under settingName, while a default is a [name value ...] array, so
// the two are read differently and compared as text.
std::string nameOfRow(U_array* rows, uint32_t i) {
  return nameOf(rows->mapAtIndexZ(i)->symbolAtKey(S::settingName.get()));
}

}  // namespace

TEST_CASE("Vey_app per-show settings: a new show's rows are the defaults, then the machine's", "[app][settings]") {
  auto check = [](bool admin) {
    // Declared before the fixture, so the mode is in force while the application is built and
    // outlasts it.
    ScopedEnv mode("CORVEL3D_ADMIN_MODE", admin ? std::optional<std::string>("1") : std::nullopt);
    SettingsFixture f;
    // The machine's settings must be stored before newShow, which copies them into the new show's
    // rows.
    REQUIRE(f.app->settings()->setPerMachineSetting(S::downscaleRender.get(), U_val(S::downscale2x.get())) == Ok);
    REQUIRE(f.app->settings()->setPerMachineSetting(S::drawSmoke.get(), U_val(false)) == Ok);
    U_val none = U_val::newArray();
    f.app->shows()->newShow(none.getArrayZ());
    U_array* rows = f.settingRows();
    REQUIRE(rows);
    U_array* defaults = Vey_show::initialPerShowSettingPairs();
    // Admin mode adds ten rows between the defaults and the machine's switches, so later positions
    // are shifted by this amount.
    const uint32_t scratch = admin ? 10 : 0;
    // A user's show has 81 + 0 + 3 = 84 rows, an admin's 81 + 10 + 3 = 94. The 3 are the machine's
    // switches that are not among the defaults.
    REQUIRE(rows->length() == defaults->length() + scratch + 3);
    // durationMs, then the 80 defaults in their order.
    for (uint32_t i = 0; i < defaults->length(); ++i) {
      // Names the row in the report when the check in this loop fails.
      INFO(i);
      CHECK(nameOfRow(rows, i) == nameOf(defaults->arrayAtIndexZ(i)->symbolAtIndexZ(0)));
    }
    CHECK(defaults->length() == 81);
    CHECK(f.get(u"[durationMs]").getIntZ() == 120000);
    if (admin) {
      // The defaults take rows 0 to 80, so the scratch settings take 81 to 90.
      CHECK(nameOfRow(rows, 81) == "quorv_test_1");
      CHECK(nameOfRow(rows, 90) == "zelk_test_5");
      // A row may exist without a value: zelk_test_5 was just found at row 90, yet it reads as
      // undefined.
      CHECK(f.getOrMissing(u"[zelk_test_5]").isUndefined());
      CHECK_FALSE(isError(f.get(u"[quorv_test_3]")));
    } else {
      CHECK(isError(f.get(u"[quorv_test_1]")));
    }
    // The machine's switches; downscaleRender keeps its place among the
    // defaults.
    CHECK(nameOfRow(rows, 81 + scratch) == "disable_motion_paths");
    CHECK(nameOfRow(rows, 82 + scratch) == "drawReflections");
    CHECK(nameOfRow(rows, 83 + scratch) == "drawSmoke");
    CHECK(f.get(u"[downscaleRender]").getSymbolZ() == S::downscale2x.get());
    CHECK(f.get(u"[drawSmoke]").isBool());
    CHECK_FALSE(f.get(u"[drawSmoke]").getBoolZ());
    // The test did not set these two, so the show's value is compared with whatever the machine
    // holds instead of a fixed one.
    for (const char16_t* name : {u"disable_motion_paths", u"drawReflections"}) {
      U_val machine = f.app->settings()->perMachineSetting(U::internSymbol(name));
      U_val rest = U_val::newArray({U_val(U::internSymbol(name))});
      CHECK(U_val::equalDeep(f.app->perShowSettings()->perShowSettingOrMissingForScript(rest.getArrayZ()), machine));
    }
    CHECK(f.get(u"[windSpeed]").getDoubleZ() == 0.5);
  };
  SECTION("a user's") { check(false); }
  SECTION("in admin mode, with the scratch settings") { check(true); }
}

TEST_CASE("Vey_app per-show settings: keep leaves the show's values but not the machine's", "[app][settings]") {
  ScopedEnv mode("CORVEL3D_ADMIN_MODE", std::string("1"));
  SettingsFixture f;
  // The test calls initialPerShowSettings itself further down, once the show has values of its own
  // to keep.
  U_val bare = args(u"[:doNotSetInitialPerShowSettings]");
  f.app->shows()->newShow(bare.getArrayZ());
  Vey_show* show = f.app->activeShow();
  show->settings().setPerShowSetting(S::windSpeed.get(), U_val(2.0));
  show->settings().setPerShowSetting(S::durationMs.get(), U_val(99000));
  show->settings().setPerShowSetting(U::internSymbol(u"quorv_test_2"), U_val(7));
  // The show says true and the machine, two statements on, says false, so the final read tells
  // which of them won.
  show->settings().setPerShowSetting(S::drawSmoke.get(), U_val(true));
  show->settings().setPerShowSetting(U::internSymbol(u"disable_motion_paths"), U_val(S::ok.get()));
  REQUIRE(f.app->settings()->setPerMachineSetting(S::drawSmoke.get(), U_val(false)) == Ok);
  // The true asks to keep the show's values. The 50000 is a duration that must lose to the 99000
  // already set.
  REQUIRE(f.app->perShowSettings()->initialPerShowSettings(show, true, 50000) == Ok);
  CHECK(f.get(u"[windSpeed]").getDoubleZ() == 2.0);
  CHECK(f.get(u"[durationMs]").getIntZ() == 99000);
  CHECK(f.get(u"[quorv_test_2]").getIntZ() == 7);
  CHECK(f.getOrMissing(u"[quorv_test_1]").isUndefined());
  CHECK(f.get(u"[drawSmoke]").getBoolZ() == false);
  // The show's own value of a switch goes for the machine's, whatever it is.
  CHECK(U_val::equalDeep(f.getOrMissing(u"[disable_motion_paths]"),
                         f.app->settings()->perMachineSetting(U::internSymbol(u"disable_motion_paths"))));
}

TEST_CASE("Vey_app per-show settings: get, set, the duration and their errors", "[app][settings]") {
  // Catch runs the test case again for each section, so every section starts with a new
  // application and a new show of 120000 ms.
  SettingsFixture f;
  // Without a show every command answers error.
  for (const char16_t* rest : {u"[windSpeed 1.0]", u"[:duration 1.0]"}) CHECK(isError(f.call(rest)));
  CHECK(isError(f.get(u"[windSpeed]")));
  CHECK(isError(f.getOrMissing(u"[windSpeed]")));
  CHECK(isError(f.formatted(u"[:duration]")));
  U_val none = U_val::newArray();
  f.app->shows()->newShow(none.getArrayZ());
  // The window is indexed next, so the test must stop here if the show made none.
  REQUIRE(f.designWindows.size() == 1);
  RecordingTimeline& timeline = f.designWindows[0]->timeline_;

  SECTION("a missing key") {
    // For a well-formed key without a setting, get answers error and getOrMissing undefined. A
    // text in place of the symbol, or no key at all, is an error; the last two checks try one on
    // each command.
    CHECK(isError(f.get(u"[noSuchSetting]")));
    CHECK(f.getOrMissing(u"[noSuchSetting]").isUndefined());
    CHECK(isError(f.get(u"[\"windSpeed\"]")));
    CHECK(isError(f.getOrMissing(u"[]")));
  }
  SECTION("a value, and the errors of a key without one") {
    CHECK(isOk(f.call(u"[windSpeed 3.0]")));
    CHECK(f.get(u"[windSpeed]").getDoubleZ() == 3.0);
    // A set must mark the show as changed, since the idle backup works from that.
    CHECK(f.app->activeShow()->tables().hasUnsavedChanges());
    // A key without a value, or a text as the key, is refused.
    CHECK(isError(f.call(u"[timelineSnapToFps]")));
    CHECK(isError(f.call(u"[\"windSpeed\" 3.0]")));
    CHECK(isOk(f.call(u"[timelineSnapToFps 30]")));
    CHECK(f.app->activeShow()->settings().timelineSnapToFps() == 30);
  }
  SECTION("a new frame rate snaps the timeline's current time, kept visible; other settings leave it") {
    const std::string anchored = "timeline setCurrentTimeAnchored 1234 snap 1 0.065000 0.065000";
    // The time is part of the logged line that is counted, so it has to be in place before the
    // frame rate is set.
    timeline.currentTimeMs_ = 1234;
    CHECK(isOk(f.call(u"[windSpeed 3.0]")));
    CHECK(f.log.count(anchored) == 0);
    // A refused frame rate must not move the timeline either, so the count is still 0 before the
    // valid one.
    CHECK(isError(f.call(u"[timelineSnapToFps]")));
    CHECK(f.log.count(anchored) == 0);
    CHECK(isOk(f.call(u"[timelineSnapToFps 25]")));
    CHECK(f.app->activeShow()->settings().timelineSnapToFps() == 25);
    CHECK(f.log.count(anchored) == 1);
  }
  SECTION("the duration as seconds, applied to the timeline when asked") {
    // The command takes seconds and the setting holds milliseconds: 90.5 becomes 90500. The
    // keyword passes the new duration on to the timeline as well.
    CHECK(isOk(f.call(u"[:duration 90.5 :setTimelineWidth]")));
    CHECK(f.get(u"[durationMs]").getIntZ() == 90500);
    CHECK(timeline.durationMs_ == 90500);
    // Without the keyword the setting becomes 60000 while the timeline stays at 90500.
    CHECK(isOk(f.call(u"[:duration 60]")));
    CHECK(f.get(u"[durationMs]").getIntZ() == 60000);
    CHECK(timeline.durationMs_ == 90500);
  }
  SECTION("a duration that does not read changes nothing") {
    // Taken after the show is filled and compared at the end. An equal count shows that the
    // refused commands wrote nothing, not even the same value again.
    int changes = f.app->activeShow()->tables().session(Vey_tables::KindPerShowSettings)->dataChangeCount();
    CHECK(isError(f.call(u"[:duration \"abc\"]")));
    CHECK(isError(f.call(u"[:duration]")));
    // A show of no time, or less, is no show.
    CHECK(isError(f.call(u"[:duration 0]")));
    CHECK(isError(f.call(u"[:duration -5]")));
    CHECK(f.get(u"[durationMs]").getIntZ() == 120000);
    CHECK(f.app->activeShow()->tables().session(Vey_tables::KindPerShowSettings)->dataChangeCount() == changes);
  }
  SECTION("the duration formatted in time style 5") {
    U_val text = f.formatted(u"[:duration]");
    // The expected text comes from the formatter itself, so this pins the style and the default
    // 120000 ms, not the exact wording.
    U_array* expected = U_string::newFormatMsByStyle(120000, 5);
    REQUIRE(expected);
    CHECK(U_val(text).toStdString() == U_val(false, expected).toStdString());
    CHECK(isError(f.formatted(u"[]")));
  }
  SECTION("integer settings and numbers in a range") {
    int32_t value = 0;
    CHECK(f.app->perShowSettings()->perShowSettingInt(&value, S::durationMs.get()) == Ok);
    CHECK(value == 120000);
    // The setting exists, but its 0.5 is no integer, so the answer is 1 instead of Ok.
    CHECK(f.app->perShowSettings()->perShowSettingInt(&value, S::windSpeed.get()) == 1);
    // The arguments are the key, a fallback, and the lowest and highest value allowed. 0.5 lies in
    // 0 to 100 and is shown; in 1 to 100 it is too low and gives the fallback 9; a key without a
    // setting gives the fallback 4.
    CHECK(U_val(f.app->perShowSettings()->formattedPerShowSettingNumber(S::windSpeed.get(), 9, 0, 100)).toStdString() ==
          "0.5");
    CHECK(U_val(f.app->perShowSettings()->formattedPerShowSettingNumber(S::windSpeed.get(), 9, 1, 100)).toStdString() ==
          "9");
    CHECK(U_val(f.app->perShowSettings()->formattedPerShowSettingNumber(U::internSymbol(u"nothing"), 4, 0, 1))
              .toStdString() == "4");
  }
}

TEST_CASE("Vey_app per-show settings: the render form reads numbers against their ranges", "[app][settings]") {
  SettingsFixture f;
  U_val none = U_val::newArray();
  f.app->shows()->newShow(none.getArrayZ());
  Vey_show* show = f.app->activeShow();
  // Three values the form can't show as they are: two numbers beyond their ranges and a number
  // where a symbol is expected.
  show->settings().setPerShowSetting(S::renderModelBrightness.get(), U_val(5000.0));
  show->settings().setPerShowSetting(S::windSpeed.get(), U_val(150.0));
  show->settings().setPerShowSetting(S::smokeThickness.get(), U_val(3));
  // The field of a key: [key label value ...].
  auto field = [](U_array* fields, const char* key) -> U_array* {
    for (uint32_t i = 0; i < fields->length(); ++i)
      if (U_array* row = fields->arrayAtIndexZ(i); row && row->symbolAtIndexZ(0) == U::internSymbolFromChars(key))
        return row;
    return nullptr;
  };
  U_val fields = U_val::newArray();
  // The fields are put into the array passed in, so each form gets a new one. The flag chooses the
  // movie form.
  f.app->perShowSettings()->customRenderSettingsFormFields(fields.getArrayZ(), false);
  CHECK(fields.getArrayZ()->length() == 24);
  U_array* brightness = field(fields.getArrayZ(), "renderModelBrightness");
  U_array* wind = field(fields.getArrayZ(), "windSpeed");
  REQUIRE(brightness);
  REQUIRE(wind);
  // Index 2 is the value, after key and label. It is a text, hence the quotes: the 5000 set above
  // shows as 1, and wind's 150 as 0.5.
  CHECK(stringified(brightness->valAtIndex(2)) == "\"1\"");
  CHECK(stringified(wind->valAtIndex(2)) == "\"0.5\"");
  // windSpeed ends with both its marks; the smoke selector shows its first
  // choice for a value that is no symbol.
  CHECK(wind->symbolAtIndexZ(wind->length() - 2) == S::kw_indent.get());
  CHECK(wind->symbolAtIndexZ(wind->length() - 1) == S::kw_sameLine.get());
  U_array* smoke = field(fields.getArrayZ(), "smokeThickness");
  REQUIRE(smoke);
  CHECK(stringified(U_val(smoke)).find("thin") != std::string::npos);
  // The movie form has no edit-mode fields.
  U_val movie = U_val::newArray();
  f.app->perShowSettings()->customRenderSettingsFormFields(movie.getArrayZ(), true);
  CHECK(movie.getArrayZ()->length() == 21);
  CHECK(field(movie.getArrayZ(), "downscaleRender") == nullptr);
  CHECK(field(movie.getArrayZ(), "cameraExposureStops_edit") != nullptr);
}

TEST_CASE("Vey_app render forms: each apply makes a new show renderer that every show's 3D view takes",
          "[app][settings]") {
  SettingsFixture f;
  // Show renderers that count how many live.
  struct CountedRenderer : Vey_showRendererApi {};
  // The fixture saved the factory table before this change, so its destructor undoes this one too.
  Vey_appFactories::installed().showRenderer = [](K_platformApi*) -> std::shared_ptr<Vey_showRendererApi> {
    return std::make_shared<CountedRenderer>();
  };
  U_val none = U_val::newArray();
  f.app->shows()->newShow(none.getArrayZ());
  f.app->shows()->newShow(none.getArrayZ());
  REQUIRE(f.designWindows.size() == 2);
  // Drops what making the two shows logged, so the counts below belong to the apply alone.
  f.log.clear();
  REQUIRE(isOk(f.app->perShowSettings()->applyMovieRenderFormValues(U::read(u"{[movieRenderFps 24]}").getMapZ())));
  // Both shows' views take the new renderer; the active one redraws.
  CHECK(f.log.count("designView reacquireShowRenderer") == 2);
  CHECK(f.log.count("designWindow invalidate") >= 1);
  // A second owner besides the application; it must be given up before the lifetime checks mean
  // anything.
  std::shared_ptr<Vey_showRendererApi> first = f.app->face().heldShowRenderer();
  REQUIRE(first);
  // A still made now renders with that renderer, and keeps it while it
  // lives, whatever the application holds by then.
  f.app->activeShow()->settings().setPerShowSetting(S::movieRenderHeight.get(), U_val(720.0));
  U_val still = U::read(u"[\"still\"]");
  // Must be created before the next apply, so that it takes the first renderer and not the second.
  std::shared_ptr<K_job> job = f.app->createJob(S::kw_renderStillImage.get(), still.getArrayZ());
  REQUIRE(job);
  // Watches the first renderer without keeping it alive.
  std::weak_ptr<Vey_showRendererApi> firstAlive = first;
  first.reset();
  // Cleared again, so that the second apply is expected to log 2 and not 4.
  f.log.clear();
  REQUIRE(isOk(f.app->perShowSettings()->applySoundTrackFormValues(U::read(u"{[soundTrackEndTime 2.0]}").getMapZ())));
  CHECK(f.log.count("designView reacquireShowRenderer") == 2);
  std::shared_ptr<Vey_showRendererApi> second = f.app->face().heldShowRenderer();
  REQUIRE(second);
  // The application has moved on to another renderer, while the first still lives because the job
  // holds it.
  CHECK(second != firstAlive.lock());
  CHECK_FALSE(firstAlive.expired());
  // The job was the last owner, so the first renderer ends with it.
  job.reset();
  CHECK(firstAlive.expired());
  // Nothing applied: no new renderer.
  CHECK(isError(f.app->perShowSettings()->applyMovieRenderFormValues(nullptr)));
  // A refused apply leaves the application with the very same renderer object.
  CHECK(f.app->face().heldShowRenderer() == second);
}

TEST_CASE("Vey_app idle backups: after 30 checks with changes, or 6 of an idle user", "[app][settings]") {
  namespace fs = std::filesystem;
  // The real platform writes the files; the cursor, the input the check
  // compares, is the test's.
  struct InputPlatform : K_win32Platform {
    glm::dvec2 cursor{0, 0};
    glm::dvec2 cursorPosition() override { return cursor; }
  };
  // The check at which the backup appeared (0: none in 40).
  auto firstBackup = [](bool userMoves) {
    AppFixture base(true);
    auto* input = new InputPlatform();
    // The variable holds a void pointer, so the object is first cast to K_platformApi, the type it
    // is used as. It is set before the application below is built, which then finds this platform.
    base.ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(input))), false);
    int found = 0;
    std::string content;
    {
      // The inner block ends the application before its platform is released.
      Vey_app app(&base.ev, true);
      // A random name keeps runs at the same time out of each other's folder.
      fs::path folder = fs::temp_directory_path() / ("corvel_idle_backup_" + std::to_string(std::random_device()()));
      fs::create_directories(folder);
      // The show gets a file path, which decides where its backup goes: Night.vey is backed up
      // beside it as Night_bkp~.txt.
      U_val options =
          U_val::newArray({U_val::newText(U_string::fromUtf8String((folder / "Night.vey").string()).c_str())});
      app.shows()->newShow(options.getArrayZ());
      fs::path backup = folder / "Night_bkp~.txt";
      bool more = true;
      // An unchanged show gives the check no work, so the counting below starts from zero with the
      // first change.
      REQUIRE(app.shows()->stepIdleBackup(&more) == Ok);
      CHECK_FALSE(more);
      app.activeShow()->settings().setPerShowSetting(S::windSpeed.get(), U_val(3.0));
      // Ends at the first backup. The limit of 40 lies above the 31 expected for a busy user, so a
      // missing backup shows as 0 instead of an endless loop.
      for (int check = 1; check <= 40 && !found; ++check) {
        // Any change of position since the last check counts as a user at work.
        if (userMoves) input->cursor.x += 1;
        REQUIRE(app.shows()->stepIdleBackup(&more) == Ok);
        if (fs::exists(backup)) {
          found = check;
          // The backup took the changes: nothing more to do, the count
          // starts again.
          CHECK_FALSE(more);
          CHECK(app.shows()->idleCounter() == 0);
        } else {
          CHECK(more);
        }
      }
      // Read before the folder is removed; the content is checked after the application is gone.
      content = fileText(backup.string());
      fs::remove_all(folder);
    }
    K_platformApi* p = input;
    K_platformApi::releasePlatform(&p);
    // The backup holds the show's tables as text.
    CHECK(content.find("windSpeed") != std::string::npos);
    CHECK(content.find("durationMs") != std::string::npos);
    return found;
  };
  // With the user moving, 30 checks pass and the 31st writes the backup. With the cursor still, 6
  // pass and the 7th writes it.
  CHECK(firstBackup(true) == 31);
  CHECK(firstBackup(false) == 7);
}

TEST_CASE("Vey_app background task timers: a step while work remains, then the keep-alive ends them",
          "[app][settings]") {
  struct HandClock : K_timerApi {
    // Set by hand, so the test can pass through minutes of timer behaviour without waiting.
    double seconds = 0;
    // Deletes itself on the first release, as retain counts nothing. It must therefore be made
    // with new and have a single owner.
    void release() override { delete this; }
    void retain() override {}
    void reset() override { seconds = 0; }
    double elapsedSeconds() override { return seconds; }
  };
  // Records the timers set and killed.
  struct TimersPlatform : appWindowsTest::WindowsPlatform {
    std::vector<double> periods;
    std::vector<uint32_t> killed;
    // Records the call and then lets the base assign the id. Periods and handlers grow together,
    // so the same index in both means the same timer.
    int setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double interval) override {
      periods.push_back(interval);
      handlers.push_back(handler);
      return WindowsPlatform::setTimer(outTimerId, handler, interval);
    }
    int killTimer(uint32_t id) override {
      killed.push_back(id);
      return Ok;
    }
    std::vector<K_eventHandlerApi*> handlers;
  };
  AppFixture base(true);
  auto* platform = new TimersPlatform();
  base.ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
  Vey_appFactories saved = Vey_appFactories::installed();
  // Must come before the application is built, so that the timers are in the factory table when it
  // needs them.
  installBackgroundTaskTimers(Vey_appFactories::installed());
  {
    Vey_app app(&base.ev, true);
    auto* clock = new HandClock();
    app.setClock(clock);
    U_val none = U_val::newArray();
    app.shows()->newShow(none.getArrayZ());
    // A change arms the idle timer: every 10 s. Filling the new show's
    // tables reports changes to the show, which arm it already.
    app.face().armBackgroundTaskTimer();
    Vey_backgroundTaskTimer* timer = nullptr;
    // Other code may set timers too, so the background one is picked by its type. Finding a second
    // one fails the check, because repeated changes must share one timer.
    for (size_t i = 0; i < platform->handlers.size(); ++i)
      if (auto* t = dynamic_cast<Vey_backgroundTaskTimer*>(platform->handlers[i])) {
        CHECK(platform->periods[i] == 10.0);
        CHECK_FALSE(timer);
        timer = t;
      }
    REQUIRE(timer);
    CHECK(timer->armed());
    // Arming an armed timer must not ask the platform for another one, so the count has to stay
    // the same.
    const size_t timersSet = platform->periods.size();
    app.face().armBackgroundTaskTimer();
    CHECK(platform->periods.size() == timersSet);  // armed already: only renewed
    K_platformEvent tick;
    tick.type = K_platformEvent::TypeTimer;
    // A timer event carries its timer's id in x; nextTimer - 1 is the id handed out last.
    tick.x = int32_t(platform->nextTimer - 1);
    // Nothing changed: the check finds no work, and within the keep-alive
    // the timer stays.
    clock->seconds = 10;
    timer->handleEvent(tick, nullptr);
    CHECK(timer->armed());
    CHECK(app.shows()->idleCounter() == 0);
    // A show with changes: each tick counts and keeps the timer alive.
    app.activeShow()->settings().setPerShowSetting(S::windSpeed.get(), U_val(4.0));
    // More than 30 s have passed since arming, but this tick finds work, which renews the
    // keep-alive instead of ending the timer.
    clock->seconds = 35;
    timer->handleEvent(tick, nullptr);
    CHECK(app.shows()->idleCounter() == 1);
    clock->seconds = 60;
    timer->handleEvent(tick, nullptr);
    CHECK(timer->armed());
    CHECK(app.shows()->idleCounter() == 2);
    // Another timer's tick is not its own: swallowed, no step.
    K_platformEvent other = tick;
    other.x = 999;
    bool handled = false;
    timer->handleEvent(other, &handled);
    CHECK(handled);
    CHECK(app.shows()->idleCounter() == 2);
    // The changes gone, 30 s without work end it.
    app.activeShow()->tables().markTablesUnchanged();
    clock->seconds = 80;
    timer->handleEvent(tick, nullptr);
    CHECK(timer->armed());
    clock->seconds = 95;
    timer->handleEvent(tick, nullptr);
    CHECK_FALSE(timer->armed());
    // Ending the timer also kills it on the platform, and just once.
    CHECK(platform->killed.size() == 1);
  }
  // Restored after the application is gone, so that later tests get the table without the
  // background timers.
  Vey_appFactories::installed() = saved;
  // The platform was made with new here and is released last, when the application no longer uses
  // it.
  K_platformApi* p = platform;
  K_platformApi::releasePlatform(&p);
}
