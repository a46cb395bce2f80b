// The movie and soundtrack render forms on a real show: the fields they open
// with, what applying writes into the show's settings, and one undo taking
// the whole form back.
#include <catch.hpp>

#include <string>

#include "app/application/vey_app.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app_windows_fixture.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Calls the per-show settings object's form methods and checks both ends: the field arrays they
// build and the values they leave in the show's settings. Apart from the last test, each test or
// table case builds a fixture of its own with one new show, so no setting carries over between
// them. Settings are planted with set or sent through applyMovie, then read back as stored values,
// as shown fields or as undo steps. The last test takes the base fixture, since it needs an app
// with no active show.
struct FormFixture : appWindowsTest::AppFixture {
  FormFixture() : AppFixture(true) {
    U_val none = U_val::newArray();
    app->shows()->newShow(none.getArrayZ());
    show = app->activeShow();
  }
  // The field of a key: [key label value ...].
  U_array* field(const U_val& fields, const char* key) {
    // When a form call answers a symbol such as error instead of an array, list is null, the loop
    // does not run and the lookup ends in null.
    U_array* list = fields.isArray() ? fields.getArrayZ() : nullptr;
    // Keys are interned symbols, so comparing pointers is enough. An entry that gives no array is
    // passed over, and the first row with the key wins.
    for (uint32_t i = 0; list && i < list->length(); ++i)
      if (U_array* row = list->arrayAtIndexZ(i); row && row->symbolAtIndexZ(0) == U::internSymbolFromChars(key))
        return row;
    return nullptr;
  }
  // A field's shown value: the text, or a selector's chosen symbol.
  std::string shown(const U_val& fields, const char* key) {
    U_array* row = field(fields, key);
    if (!row) return "(no field)";
    // The marks follow the value at index 2. The bound i + 1 keeps the read of the marker's value
    // inside the row: with five entries only index 3 is tried and index 4 is read.
    for (uint32_t i = 3; i + 1 < row->length(); ++i)
      if (row->symbolAtIndexZ(i) == S::kw_selectorValue.get()) return stringified(row->valAtIndex(i + 1));
    // Stringified text keeps its quotes while symbols stand bare, which is why the tests expect
    // "\"30\"" for a rate but plain mp4 for a format.
    return stringified(row->valAtIndex(2));
  }
  std::string label(const U_val& fields, const char* key) {
    U_array* row = field(fields, key);
    return row ? stringified(row->valAtIndex(1)) : "(no field)";
  }
  U_symbol* lastMark(const U_val& fields, const char* key) {
    U_array* row = field(fields, key);
    // The subtraction cannot wrap below zero: field matched a symbol at index 0, so the row has at
    // least one entry.
    return row ? row->symbolAtIndexZ(row->length() - 1) : nullptr;
  }
  U_val setting(const char* name) {
    U_val value;
    show->settings().perShowSettingValue(U::internSymbolFromChars(name), &value);
    return value;
  }
  // Writes past the form and its parsing, so a test can plant values such as a height of 5 or a
  // symbol where a time belongs.
  void set(const char* name, const U_val& value) {
    show->settings().setPerShowSetting(U::internSymbolFromChars(name), value);
  }
  U_val applyMovie(const char16_t* values) {
    // The value read from the text is a temporary that lives until the whole call ends, so it
    // outlasts the use of its map pointer here.
    return app->perShowSettings()->applyMovieRenderFormValues(U::read(values).getMapZ());
  }
  // Undo steps are counted and taken back on this store, the one behind the per-show settings
  // table.
  K_rowStoreApi* store() { return show->tables().session(Vey_tables::KindPerShowSettings)->table()->rowStore(); }
  Vey_show* show = nullptr;
};

bool isSymbol(const U_val& v, const U_symbolConstant& s) { return v.isSymbol() && v.getSymbolZ() == s.get(); }

}  // namespace

TEST_CASE("Render forms: a show without movie settings opens with the defaults", "[app][movies]") {
  FormFixture f;
  REQUIRE(f.show);
  U_val fields = f.app->perShowSettings()->movieRenderFormFields();
  REQUIRE(fields.isArray());
  const char* order[] = {"movieRenderOutputFormat", "movieRenderResolutionEnum", "movieRenderFps",
                         "movieRenderBeginTime",    "movieRenderEndTime",        "movieSlowMotionEnum"};
  for (uint32_t i = 0; i < 6; ++i) {
    INFO(order[i]);
    // Stops the test on a missing row, because the next line dereferences it.
    REQUIRE(fields.getArrayZ()->arrayAtIndexZ(i));
    CHECK(fields.getArrayZ()->arrayAtIndexZ(i)->symbolAtIndexZ(0) == U::internSymbolFromChars(order[i]));
  }
  // The subtitle, then the custom render settings of the movie form.
  U_val custom = U_val::newArray();
  f.app->perShowSettings()->customRenderSettingsFormFields(custom.getArrayZ(), true);
  // Seven is the six ordered fields plus the subtitle. The custom fields are counted by asking for
  // them, so adding one does not break this check.
  CHECK(fields.getArrayZ()->length() == 7 + custom.getArrayZ()->length());
  CHECK(stringified(fields).find("Render Settings") != std::string::npos);
  CHECK(f.label(fields, "movieRenderOutputFormat").find("Output format") != std::string::npos);

  CHECK(f.shown(fields, "movieRenderOutputFormat") == "mp4");
  CHECK(f.shown(fields, "movieRenderResolutionEnum") == "resolution1080p");
  CHECK(f.shown(fields, "movieRenderFps") == "\"30\"");
  CHECK(f.shown(fields, "movieRenderBeginTime") == "\"00:00.000\"");
  CHECK(f.shown(fields, "movieRenderEndTime") == "\"02:00.000\"");
  CHECK(f.shown(fields, "movieSlowMotionEnum") == "sym100");
  CHECK(f.lastMark(fields, "movieRenderFps") == S::kw_sameLine.get());
  CHECK(f.lastMark(fields, "movieRenderBeginTime") == S::kw_indent.get());
  CHECK(f.lastMark(fields, "movieRenderEndTime") == S::kw_sameLine.get());
}

TEST_CASE("Render forms: stored values out of range show the fallbacks", "[app][movies]") {
  struct Case {
    const char* setting;
    U_val value;
    const char* field;
    const char* shown;
  };
  // The fallback is not always the default: a height of 5 shows 1080p, but 480 shows 720p. Whole
  // numbers and doubles both read. An end of 3725.5 s is 1 h 2 min 5.5 s, so its text gains an
  // hours part.
  const Case cases[] = {
      {"movieRenderFps", U_val(0), "movieRenderFps", "\"30\""},
      {"movieRenderFps", U_val(5000.0), "movieRenderFps", "\"30\""},
      {"movieRenderFps", U_val(25), "movieRenderFps", "\"25\""},
      {"movieRenderHeight", U_val(5), "movieRenderResolutionEnum", "resolution1080p"},
      {"movieRenderHeight", U_val(480), "movieRenderResolutionEnum", "resolution720p"},
      {"movieRenderHeight", U_val(2160.0), "movieRenderResolutionEnum", "resolution2160p"},
      {"movieSlowMotionFactor", U_val(0.3), "movieSlowMotionEnum", "sym100"},
      {"movieSlowMotionFactor", U_val(9.0), "movieSlowMotionEnum", "sym100"},
      {"movieRenderOutputFormat", U_val(S::wav.get()), "movieRenderOutputFormat", "mp4"},
      {"movieRenderBeginTime", U_val(S::ok.get()), "movieRenderBeginTime", "\"00:00.000\""},
      {"movieRenderEndTime", U_val(3725.5), "movieRenderEndTime", "\"01:02:05.500\""},
  };
  for (const Case& c : cases) {
    FormFixture f;
    INFO(c.setting << " " << stringified(c.value));
    f.set(c.setting, c.value);
    CHECK(f.shown(f.app->perShowSettings()->movieRenderFormFields(), c.field) == c.shown);
  }
}

TEST_CASE("Render forms: applied choices are stored and shown again", "[app][movies]") {
  struct Case {
    const char16_t* values;
    const char* setting;
    double stored;
    const char* field;
    const char* shown;
  };
  const Case cases[] = {
      {u"{[movieRenderResolutionEnum resolution720p]}", "movieRenderHeight", 720.0, "movieRenderResolutionEnum",
       "resolution720p"},
      {u"{[movieRenderResolutionEnum resolution2160p]}", "movieRenderHeight", 2160.0, "movieRenderResolutionEnum",
       "resolution2160p"},
      {u"{[movieSlowMotionEnum sym001]}", "movieSlowMotionFactor", 0.01, "movieSlowMotionEnum", "sym001"},
      {u"{[movieSlowMotionEnum sym400]}", "movieSlowMotionFactor", 4.0, "movieSlowMotionEnum", "sym400"},
      {u"{[movieRenderFps \"24\"]}", "movieRenderFps", 24.0, "movieRenderFps", "\"24.0\""},
      {u"{[movieRenderBeginTime \"00:10.250\"]}", "movieRenderBeginTime", 10.25, "movieRenderBeginTime",
       "\"00:10.250\""},
      {u"{[movieRenderBeginTime \"00.00.07.500\"]}", "movieRenderBeginTime", 7.5, "movieRenderBeginTime",
       "\"00:07.500\""},
      {u"{[movieRenderEndTime 12.0]}", "movieRenderEndTime", 12.0, "movieRenderEndTime", "\"00:12.000\""},
  };
  for (const Case& c : cases) {
    FormFixture f;
    INFO(stringified(U::read(c.values)));
    REQUIRE(isSymbol(f.applyMovie(c.values), S::ok));
    U_val stored = f.setting(c.setting);
    // Even whole choices must be stored as doubles; this also guards the getDoubleZ below.
    REQUIRE(stored.isDouble());
    CHECK(stored.getDoubleZ() == Approx(c.stored));
    CHECK(f.shown(f.app->perShowSettings()->movieRenderFormFields(), c.field) == c.shown);
  }
}

TEST_CASE("Render forms: values that do not read leave their settings", "[app][movies]") {
  FormFixture f;
  // These three differ from the defaults of 30, 1080p and 0, so a bad value that reset its setting
  // would be noticed.
  f.set("movieRenderFps", U_val(25.0));
  f.set("movieRenderHeight", U_val(720.0));
  f.set("movieRenderBeginTime", U_val(3.0));
  U_val answer = f.applyMovie(
      u"{[movieRenderFps \"fast\"][movieRenderResolutionEnum resolution999p][movieRenderBeginTime \"soon\"]"
      u"[movieSlowMotionEnum sym333][movieRenderOutputFormat png][playbackSongVolumeScale \"0.5\"]}");
  // An ok answer does not mean that every value was taken, only that the form was handled.
  CHECK(isSymbol(answer, S::ok));
  CHECK(f.setting("movieRenderFps").getDoubleZ() == 25.0);
  CHECK(f.setting("movieRenderHeight").getDoubleZ() == 720.0);
  CHECK(f.setting("movieRenderBeginTime").getDoubleZ() == 3.0);
  // The readable ones in the same form are still applied.
  CHECK(isSymbol(f.setting("movieRenderOutputFormat"), S::png));
  CHECK(f.setting("playbackSongVolumeScale").getDoubleZ() == 0.5);
}

TEST_CASE("Render forms: one undo takes back the whole movie form", "[app][movies]") {
  FormFixture f;
  // These are the settings written, not the form's keys: movieRenderResolutionEnum, for one, ends
  // up in movieRenderHeight.
  const char* names[] = {
      "movieRenderHeight",     "movieRenderFps",          "movieRenderBeginTime",    "movieRenderEndTime",
      "movieSlowMotionFactor", "movieRenderOutputFormat", "playbackSongVolumeScale", "cameraExposureStops_playback"};
  std::string before[8];
  for (int i = 0; i < 8; ++i) before[i] = stringified(f.setting(names[i]));
  int steps = f.store()->numUndoSteps();
  REQUIRE(isSymbol(f.applyMovie(u"{[movieRenderResolutionEnum resolution720p][movieRenderFps \"60\"]"
                                u"[movieRenderBeginTime \"00:01.000\"][movieRenderEndTime \"00:03.000\"]"
                                u"[movieSlowMotionEnum sym050][movieRenderOutputFormat png]"
                                u"[playbackSongVolumeScale \"0.25\"][cameraExposureStops_playback \"1\"]}"),
                   S::ok));
  // Eight values applied together must add one step, not eight.
  CHECK(f.store()->numUndoSteps() == steps + 1);
  // Shows that the form did change something; otherwise the comparison after the undo could pass
  // on a form that wrote nothing.
  CHECK(f.setting("movieRenderFps").getDoubleZ() == 60.0);
  REQUIRE(f.store()->undoOrRedo(false) == Ok);
  for (int i = 0; i < 8; ++i) {
    INFO(names[i]);
    CHECK(stringified(f.setting(names[i])) == before[i]);
  }
}

TEST_CASE("Render forms: the soundtrack form always proposes the whole show", "[app][movies]") {
  FormFixture f;
  U_val fields = f.app->perShowSettings()->soundTrackFormFields();
  REQUIRE(fields.isArray());
  // Exactly the two times and the format, with no subtitle or custom settings as in the movie
  // form.
  CHECK(fields.getArrayZ()->length() == 3);
  CHECK(f.shown(fields, "soundTrackBeginTime") == "\"00:00.000\"");
  CHECK(f.shown(fields, "soundTrackEndTime") == "\"02:00.000\"");
  CHECK(f.shown(fields, "soundTrackOutputFormat") == "wav");
  int steps = f.store()->numUndoSteps();
  REQUIRE(isSymbol(f.app->perShowSettings()->applySoundTrackFormValues(
                       U::read(u"{[soundTrackBeginTime \"00:05.000\"][soundTrackEndTime \"00:07.500\"]}").getMapZ()),
                   S::ok));
  CHECK(f.store()->numUndoSteps() == steps + 1);
  // The form leaves out the output format and is still accepted; its times are stored in seconds,
  // 00:05.000 as 5.0.
  CHECK(f.setting("soundTrackBeginTime").getDoubleZ() == 5.0);
  CHECK(f.setting("soundTrackEndTime").getDoubleZ() == 7.5);
  // The stored times are not shown back.
  fields = f.app->perShowSettings()->soundTrackFormFields();
  CHECK(f.shown(fields, "soundTrackBeginTime") == "\"00:00.000\"");
  CHECK(f.shown(fields, "soundTrackEndTime") == "\"02:00.000\"");
}

TEST_CASE("Render forms: without an active show every call answers error", "[app][movies]") {
  appWindowsTest::AppFixture f(true);
  REQUIRE(f.app);
  REQUIRE(f.app->activeShow() == nullptr);
  // The rate is one the movie form accepts when a show is open, so the error comes from the absent
  // show and not from the value.
  U_val values = U::read(u"{[movieRenderFps \"24\"]}");
  CHECK(isSymbol(f.app->perShowSettings()->movieRenderFormFields(), S::error));
  CHECK(isSymbol(f.app->perShowSettings()->soundTrackFormFields(), S::error));
  CHECK(isSymbol(f.app->perShowSettings()->applyMovieRenderFormValues(values.getMapZ()), S::error));
  CHECK(isSymbol(f.app->perShowSettings()->applySoundTrackFormValues(values.getMapZ()), S::error));
}
