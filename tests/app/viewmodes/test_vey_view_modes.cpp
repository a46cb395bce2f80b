// The view and interaction mode commands through the interfaces scripts
// call, on shows of real sessions whose design window is a recording double:
// what each command asks of the 3D view, the flags it sets, and what it
// answers without a show.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "show/show_doubles.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using appWindowsTest::AppFixture;

// Symbols are compared by pointer, which works because they are interned. A value that is neither
// ok nor error fails both helpers, so the tests use isError and not a negated isOk.
bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }
bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }

// The recording design window with the 3D view's operations: each call is
// logged; the answers are the test's to set.
class ViewModesDesignWindow : public RecordingDesignWindow, public K_modifyTerrainApi {
 public:
  // The log goes to the base and is kept here as well, so both write to one list in the order of
  // the calls. The window doesn't own it, and the log must outlive the window.
  ViewModesDesignWindow(const Vey_designWindowParams& p, CallLog* log) : RecordingDesignWindow(p, log), log_(log) {}
  int cameraCommand(U_symbol* command, const double* point) override {
    std::string line = "camera " + nameOf(command);
    // The point is optional, and only some camera commands carry one. The coordinates are cut to
    // whole numbers, so 2.5 is logged as 2 and expected strings must be cut in the same way.
    if (point)
      for (int i = 0; i < 3; ++i) line += " " + std::to_string(int(point[i]));
    log_->add(line);
    return commandStatus;
  }
  int setNavigationMode(U_symbol* mode) override {
    log_->add("navigation " + nameOf(mode));
    return navigationStatus;
  }
  using RecordingDesignWindow::setSpecialInteractionMode;
  // The logged line holds both the mode and the sub mode, as in "special 8 1", and the call
  // succeeds whatever they are.
  int setSpecialInteractionMode(int mode, int subMode) override {
    log_->add("special " + std::to_string(mode) + " " + std::to_string(subMode));
    return 0;
  }
  // The 3D view's mapping: ponds 4, lakes 5, valleys 6, flatten small 7;
  // dips and flatten large have no tool.
  int terrainModeOf(int drawMode) override {
    // Indexed by draw mode, with 0 for no tool. Lakes are draw mode 7, so tools[7] gives 5, the
    // mode that setTerrainDrawMode is then expected to pass on.
    static const int tools[10] = {0, 1, 2, 3, 0, 6, 4, 5, 7, 0};
    log_->add("toolMode " + std::to_string(drawMode));
    // The range is checked before the index, so a mode outside the table gives no tool.
    return drawMode >= 0 && drawMode <= 9 ? tools[drawMode] : 0;
  }
  // Fails with 1 until a test sets hasCurrentPreset. A removal doesn't clear that flag, so later
  // removals succeed too.
  int removeCameraPreset() override {
    log_->add("removePreset");
    return hasCurrentPreset ? 0 : 1;
  }
  // Logs the name and leaves the row where it is, so a test can check which row was passed on but
  // not that it is gone.
  int deleteCameraRow(U_map* row) override {
    log_->add("deleteRow " + nameOf(row->symbolAtKey(S::name.get())));
    return 0;
  }
  // The window is its own terrain interface, so a terrain command ends up in the method below.
  K_modifyTerrainApi* modifyTerrainApi() override { return this; }
  // Logs the number of arguments, with a null array counted as 0.
  U_val modifyTerrainForScript(U_array* rest) override {
    log_->add("modifyTerrain " + std::to_string(rest ? rest->length() : 0));
    return U_val(S::ok.get());
  }
  // What the view answers, with 0 for success. A test sets one of these to 1 to see whether the
  // command passes the refusal on.
  int commandStatus = 0;
  int navigationStatus = 0;
  bool hasCurrentPreset = false;

 private:
  CallLog* log_;
};

// Serves both as the sound player and as the object behind it, so scripts can be given it through
// a variable and the tests can read what was played.
class SoundRecorder : public K_uiSoundPlayerApi, public U_objectApi {
 public:
  std::vector<std::string> played;
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(nameOf(sound));
    return Ok;
  }
  // The cast matters because of the two bases: the caller gets a void pointer and takes it for a
  // K_uiSoundPlayerApi, which may lie at another address than the object. Any other name gets
  // null.
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
};

// The log, the sounds and the window list are declared before f, and so outlive the application
// that uses them. The fixture is held by pointer because the window factory must be installed
// before the application is built.
struct ViewModesFixture {
  CallLog log;
  SoundRecorder sounds;
  std::vector<ViewModesDesignWindow*> windows;  // owned by the shows
  // Copied before the constructor body changes the factories, so the destructor can put the old
  // ones back.
  Vey_appFactories saved = Vey_appFactories::installed();
  std::unique_ptr<AppFixture> f;
  explicit ViewModesFixture(bool noWindow = true) {
    // The shows own the windows; the list keeps plain pointers for looking at them. The newest is
    // at the back, where design() finds it.
    Vey_appFactories::installed().designWindow = [this](const Vey_designWindowParams& p) -> Vey_designWindow* {
      windows.push_back(new ViewModesDesignWindow(p, &log));
      return windows.back();
    };
    f = std::make_unique<AppFixture>(noWindow);
    // The variable refers to the sounds member of this fixture, so it has to be cleared before the
    // fixture goes.
    f->ev.setVariable(
        S::uiSoundPlayer_.get(),
        U_val::newObjectMap(S::uiSoundPlayerApi.get(), static_cast<K_uiSoundPlayerApi*>(&sounds), &sounds), false);
  }
  // The order matters. The variable is cleared while the evaluator still exists, then the
  // application goes while the log and the sounds are still alive, and the factories are restored
  // last.
  ~ViewModesFixture() {
    f->ev.setVariable(S::uiSoundPlayer_.get(), U_val(), false);
    f.reset();
    Vey_appFactories::installed() = saved;
  }
  Vey_app* app() { return f->app; }
  // Clears the log once the show is open, so a test sees only the calls its own commands make and
  // not those of opening the show.
  Vey_show* newShow() {
    REQUIRE(app()->shows()->newShow(U::read(u"[:addInitialLaunchPosition]").getArrayZ()) != 0);
    REQUIRE(!windows.empty());
    log.clear();
    return app()->activeShow();
  }
  // Needs a show opened through newShow first, since back() on an empty list is undefined.
  ViewModesDesignWindow* design() { return windows.back(); }
  // The name and the type have to belong together, and the caller is the one who pairs them. A
  // missing interface ends the test here and not in a null call.
  template <class Api>
  Api* a(const char16_t* name) {
    Api* found = f->api<Api>(name);
    REQUIRE(found);
    return found;
  }
  // Calls each command through its script interface, looked up by name, so the registration is
  // tested along with the command. The args value stays in scope until the call returns, which
  // keeps r valid. Without a rest the command gets an empty array.
  U_val run(const std::string& verb, const char16_t* rest = u"[]") {
    U_val args = U::read(rest);
    REQUIRE(args.isArray());
    U_array* r = args.getArrayZ();
    if (verb == "adjustView") return a<K_adjustViewApi>(u"adjustViewApi")->adjustViewForScript(r);
    if (verb == "set3dNavigationMode")
      return a<K_set3dNavigationModeApi>(u"set3dNavigationModeApi")->set3dNavigationModeForScript(r);
    if (verb == "addCameraKeyFrameOrPreset")
      return a<K_addCameraKeyFrameOrPresetApi>(u"addCameraKeyFrameOrPresetApi")->addCameraKeyFrameOrPresetForScript(r);
    if (verb == "setCameraKeyFramesVisible")
      return a<K_setCameraKeyFramesVisibleApi>(u"setCameraKeyFramesVisibleApi")->setCameraKeyFramesVisibleForScript(r);
    if (verb == "setCameraTracking")
      return a<K_setCameraTrackingApi>(u"setCameraTrackingApi")->setCameraTrackingForScript(r);
    if (verb == "setShowAllPositionToolTips")
      return a<K_setShowAllPositionToolTipsApi>(u"setShowAllPositionToolTipsApi")
          ->setShowAllPositionToolTipsForScript(r);
    if (verb == "setPositionDragMode")
      return a<K_setPositionDragModeApi>(u"setPositionDragModeApi")->setPositionDragModeForScript(r);
    if (verb == "setTerrainDrawMode")
      return a<K_setTerrainDrawModeApi>(u"setTerrainDrawModeApi")->setTerrainDrawModeForScript(r);
    if (verb == "modifyTerrain") return a<K_modifyTerrainApi>(u"modifyTerrainApi")->modifyTerrainForScript(r);
    if (verb == "setSpecialInteractionMode")
      return a<K_setSpecialInteractionModeApi>(u"setSpecialInteractionModeApi")->setSpecialInteractionModeForScript(r);
    // Ends the test by an exception, so the return after it is never reached and is there only to
    // complete the function.
    FAIL("no command " << verb);
    return U_val();
  }
  // Needs an open show. The cast has to succeed because the tests use members of Vey_editSession
  // itself.
  Vey_editSession* session(int kind) {
    auto* s = dynamic_cast<Vey_editSession*>(app()->activeShow()->tables().session(kind));
    REQUIRE(s);
    return s;
  }
  // A camera row of the type and name added; its sid.
  int addCameraRow(U_symbol* type, const char16_t* name) {
    // The row goes in without a sid, and the one it was given is read back from the last stored
    // row, so this relies on new rows being added at the end.
    U_val row = U_val::newMap();
    row.getMapZ()->setAtKey(S::type.get(), U_val(type));
    row.getMapZ()->setAtKey(S::name.get(), U_val(U::internSymbol(name)));
    U_val rows = U_val::newArray({row});
    REQUIRE(session(Vey_tables::KindCamera)->addRows(rows.getArrayZ(), false) == Ok);
    U_array* stored = session(Vey_tables::KindCamera)->table()->rowStore()->rows();
    return stored->mapAtIndexZ(stored->length() - 1)->valAtKey(S::sid.get()).getIntZ();
  }
  // Lists the names in the order of the store. A null row array gives an empty list.
  std::vector<std::string> cameraNames() {
    std::vector<std::string> names;
    U_array* rows = session(Vey_tables::KindCamera)->table()->rowStore()->rows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      names.push_back(nameOf(rows->mapAtIndexZ(i)->symbolAtKey(S::name.get())));
    return names;
  }
  bool perShowFlag(U_symbol* key) { return app()->activeShow()->settings().perShowSettingFlag(key); }
};

}  // namespace

TEST_CASE("Vey_viewModes: terrain draw modes by keyword", "[app][viewmodes]") {
  struct Case {
    const char16_t* keyword;
    int32_t mode;
  };
  // The colon is part of the match: :lakes is 7, while the plain symbol lakes gives 0. So do an
  // unknown keyword and the number 7, which is not taken as a mode.
  const Case cases[] = {
      {u":gentleHills", 1},  {u":hills", 2},   {u":mountains", 3}, {u":dips", 4},
      {u":valleys", 5},      {u":ponds", 6},   {u":lakes", 7},     {u":flattenSmall", 8},
      {u":flattenLarge", 9}, {u":volcano", 0}, {u"lakes", 0},      {u"7", 0},
  };
  for (const Case& c : cases) {
    INFO(U_val(c.keyword).toStdString());
    CHECK(Vey_viewModes::terrainDrawModeOfSymbol(U::read(c.keyword)) == c.mode);
  }
  // An undefined value gives 0 as well.
  CHECK(Vey_viewModes::terrainDrawModeOfSymbol(U_val()) == 0);
}

TEST_CASE("Vey_viewModes: camera commands and their points", "[app][viewmodes]") {
  ViewModesFixture f;
  CHECK(isError(f.run("adjustView", u"[:zoomIn]")));  // no show
  Vey_show* show = f.newShow();
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  REQUIRE(show->representedPositions(&positions, &generation) == Ok);
  REQUIRE(positions);
  REQUIRE(!positions->empty());
  // The expected point is taken from the show itself, since the test doesn't place this position.
  const Vey_representedPosition* first = (*positions)[0];
  const std::string sid = std::to_string(first->sid);
  // Cut to whole numbers just as the recording window does it, or the strings would differ for a
  // position with fractions.
  const std::string at = std::to_string(int(first->point.x)) + " " + std::to_string(int(first->point.y)) + " " +
                         std::to_string(int(first->point.z));
  struct Case {
    std::u16string rest;
    bool ok;
    const char* call;  // the camera call logged; empty: none
  };
  const std::u16string s16(sid.begin(), sid.end());
  // With two keywords the order in the array doesn't decide: :zoomIn wins from first place and
  // :top from second. A position or model of -1 stands for none, so the coordinates are used and
  // must have x, y and z. A sid that isn't found is refused, for a model even when coordinates are
  // given.
  const Case cases[] = {
      {u"[:zoomIn :front]", true, "camera :zoomIn"},
      {u"[:initial :top]", true, "camera :top"},
      {u"[:side]", true, "camera :side"},
      {u"[:centerViewOnPoint :position " + s16 + u"]", true, ""},
      {u"[:viewUpClose :position -1 :coordinates {[x 1] [y 2.5] [z -3]}]", true, "camera :viewUpClose 1 2 -3"},
      {u"[:viewFromDistance :position -1 :model -1 :coordinates {[x 4] [y 5] [z 6]}]", true,
       "camera :viewFromDistance 4 5 6"},
      {u"[:centerViewOnPoint :position -1]", false, ""},
      {u"[:centerViewOnPoint :coordinates {[x 1] [y 2]}]", false, ""},
      {u"[:centerViewOnPoint :position 999999]", false, ""},
      {u"[:centerViewOnPoint :model 999999 :coordinates {[x 1] [y 2] [z 3]}]", false, ""},
      {u"[:sideways]", false, ""},
      {u"[]", false, ""},
  };
  for (const Case& c : cases) {
    INFO(U_val(c.rest.c_str()).toStdString());
    // Cleared for each case, so the calls compared below are those of this command alone.
    f.log.clear();
    const U_val answer = f.run("adjustView", c.rest.c_str());
    CHECK(isOk(answer) == c.ok);
    CHECK(isError(answer) == !c.ok);
    const std::vector<std::string> calls = f.log.withPrefix("camera ");
    if (!c.ok) {
      // A refused command must not have reached the view at all.
      CHECK(calls.empty());
    } else if (*c.call) {
      CHECK((calls == std::vector<std::string>{c.call}));
    } else {
      // This is the case that names the position by its sid. Its point is known only at run time,
      // so it can't stand in the table.
      CHECK((calls == std::vector<std::string>{"camera :centerViewOnPoint " + at}));
    }
  }
  // The view's refusal is the command's.
  f.design()->commandStatus = 1;
  CHECK(isError(f.run("adjustView", u"[:zoomOut]")));
}

TEST_CASE("Vey_viewModes: navigation modes", "[app][viewmodes]") {
  ViewModesFixture f;
  CHECK(isError(f.run("set3dNavigationMode", u"[rotate]")));
  f.newShow();
  // The modes are plain symbols here, without the colon that the camera commands have.
  for (const char16_t* mode : {u"[pointer]", u"[selectionRectPointer]", u"[rotate]", u"[translate]"}) {
    INFO(U_val(mode).toStdString());
    CHECK(isOk(f.run("set3dNavigationMode", mode)));
  }
  // One call for each of the four modes, so none was accepted without being passed on.
  CHECK(f.log.withPrefix("navigation ").size() == 4);
  f.log.clear();
  // An unknown mode and a missing one are refused before the view is asked, as the empty log
  // shows.
  CHECK(isError(f.run("set3dNavigationMode", u"[walk]")));
  CHECK(isError(f.run("set3dNavigationMode", u"[]")));
  CHECK(f.log.withPrefix("navigation ").empty());
  f.design()->navigationStatus = 1;
  // The mode is valid this time, so the error can only come from the view's own answer.
  CHECK(isError(f.run("set3dNavigationMode", u"[pointer]")));
}

TEST_CASE("Vey_viewModes: camera key frames and presets", "[app][viewmodes]") {
  ViewModesFixture f(false);
  CHECK(isError(f.run("addCameraKeyFrameOrPreset", u"[1 preset]")));
  f.newShow();
  // Catch runs the test from the top for each section, so every section starts with just these two
  // presets and no sounds played.
  f.addCameraRow(S::preset.get(), u"Preset 01");
  f.addCameraRow(S::preset.get(), u"Preset 02");
  SECTION("an unnamed preset takes the first free number, and pickupBright plays") {
    // 01 and 02 are taken, so the new preset becomes Preset 03.
    CHECK(isOk(f.run("addCameraKeyFrameOrPreset", u"[1 preset]")));
    CHECK((f.cameraNames() == std::vector<std::string>{"Preset 01", "Preset 02", "Preset 03"}));
    CHECK((f.sounds.played == std::vector<std::string>{"pickupBright"}));
  }
  SECTION("key frames by count, unnamed") {
    CHECK(isOk(f.run("addCameraKeyFrameOrPreset", u"[2 :keyFrame]")));
    U_array* rows = f.session(Vey_tables::KindCamera)->table()->rowStore()->rows();
    // Two presets and two key frames make four rows. The sound still plays once for the whole
    // command, not once for each frame.
    REQUIRE(rows->length() == 4);
    CHECK(rows->mapAtIndexZ(3)->symbolAtKey(S::type.get()) == S::key_frame.get());
    CHECK((f.sounds.played == std::vector<std::string>{"pickupBright"}));
  }
  SECTION("removing plays cancel when there is nothing to remove, kerchunk when it went") {
    // The recording window has no current preset yet, so the view fails, and the command answers
    // with an error and plays cancel.
    CHECK(isError(f.run("addCameraKeyFrameOrPreset", u"[1 :removePreset]")));
    f.design()->hasCurrentPreset = true;
    CHECK(isOk(f.run("addCameraKeyFrameOrPreset", u"[1 :removePreset]")));
    CHECK(isOk(f.run("addCameraKeyFrameOrPreset", u"[1 :removeKeyFrame]")));
    CHECK((f.sounds.played == std::vector<std::string>{"cancel", "kerchunk", "kerchunk"}));
    // Two, because the failed attempt had to ask the view as well. The key frame goes by another
    // call and isn't counted here.
    CHECK(f.log.count("removePreset") == 2);
    CHECK(f.log.count("designView removeKeyFrame") == 1);
  }
  SECTION("activating brings the camera table forward") {
    // The camera table must be neither in front nor detached beforehand, or the check after the
    // command would prove nothing.
    CHECK(f.app()->effectiveAppWindowType() != S::camera.get());
    CHECK_FALSE(f.app()->isWindowTypeDetached(S::camera.get()));
    CHECK(isOk(f.run("addCameraKeyFrameOrPreset", u"[1 preset true]")));
    // Either outcome will do: the table in front in the application window, or in a window of its
    // own.
    CHECK((f.app()->effectiveAppWindowType() == S::camera.get() || f.app()->isWindowTypeDetached(S::camera.get())));
  }
}

TEST_CASE("Vey_viewModes: deleting a camera preset by its sid", "[app][viewmodes]") {
  ViewModesFixture f;
  // Without a show there is no camera table to look in, and the answer is 1 as for an unknown sid.
  CHECK(f.app()->deleteCameraPreset(1) == 1);
  f.newShow();
  const int sid = f.addCameraRow(S::preset.get(), u"Front row");
  // A sid that no row has must be refused without asking the view.
  CHECK(f.app()->deleteCameraPreset(sid + 1000) == 1);
  CHECK(f.log.withPrefix("deleteRow").empty());
  CHECK(f.app()->deleteCameraPreset(sid) == Ok);
  // The command finds the row by its sid and hands it to the view, which does the deleting.
  CHECK((f.log.withPrefix("deleteRow") == std::vector<std::string>{"deleteRow Front row"}));
}

TEST_CASE("Vey_viewModes: the view flags", "[app][viewmodes]") {
  ViewModesFixture f;
  SECTION("without a show the flags are still set") {
    CHECK(isOk(f.run("setCameraKeyFramesVisible", u"[false]")));
    CHECK_FALSE(f.app()->face().cameraKeyFramesVisible());
    // Without an argument the flag goes from false back to true.
    CHECK(isOk(f.run("setCameraKeyFramesVisible")));
    CHECK(f.app()->face().cameraKeyFramesVisible());
    // The tooltips are on at the start, so here a call without an argument turns them off.
    CHECK(isOk(f.run("setShowAllPositionToolTips")));
    CHECK_FALSE(f.app()->face().showAllPositionTooltips());
    CHECK(isOk(f.run("setShowAllPositionToolTips", u"[1]")));
    CHECK(f.app()->face().showAllPositionTooltips());
    // Unlike the flags above, the drag mode is stored in the show's own settings, so it needs a
    // show.
    CHECK(isError(f.run("setPositionDragMode", u"[:vertical]")));
  }
  SECTION("tracking toggles without an argument and is set with one") {
    // The toggles below are counted from this starting value.
    REQUIRE(f.app()->cameraTracking());
    CHECK(isOk(f.run("setCameraTracking")));
    CHECK_FALSE(f.app()->cameraTracking());
    // The flag is already false, so a toggle would turn it on. Staying false shows that the
    // argument is set and not just taken as a signal.
    CHECK(isOk(f.run("setCameraTracking", u"[false]")));
    CHECK_FALSE(f.app()->cameraTracking());
    CHECK(isOk(f.run("setCameraTracking", u"[true]")));
    // Read through the face this time, which must agree with the application's own flag.
    CHECK(f.app()->face().cameraTrackingOn());
    CHECK(isOk(f.run("setCameraTracking", u"[:on]")));  // no boolean: a toggle
    CHECK_FALSE(f.app()->cameraTracking());
  }
  SECTION("with a show the timeline and the design window redraw") {
    f.newShow();
    CHECK(isOk(f.run("setCameraKeyFramesVisible", u"[false]")));
    // Exactly one redraw. The key frames are drawn on the timeline, whereas the tooltips below
    // concern the design window.
    CHECK(f.log.count("timeline redraw") == 1);
    CHECK(isOk(f.run("setShowAllPositionToolTips", u"[true]")));
    CHECK(f.log.count("designWindow invalidate") == 1);
    // The timeline reads the flag through the application's face.
    CHECK_FALSE(f.app()->face().cameraKeyFramesVisible());
  }
  SECTION("the unsaved session settings read the flags") {
    CHECK(isOk(f.run("setCameraTracking", u"[false]")));
    // Reads a setting as a script would, to show that the settings interface and the commands
    // share the same flags.
    auto value = [&](const char16_t* key) {
      U_val args = U::read(key);
      return f.a<K_unsavedSessionSettingOrMissingApi>(u"unsavedSessionSettingOrMissingApi")
          ->unsavedSessionSettingOrMissingForScript(args.getArrayZ());
    };
    CHECK(value(u"[cameraTracking]").isFalseOrUndefined());
    // Nothing has set this one, so it shows the starting value, which is on.
    CHECK(value(u"[cameraKeyFramesVisible]").isTruthy());
  }
  SECTION("the settings toggle reaches the flags") {
    // The first element names the group of settings and the second the key within it.
    auto toggle = [&](const char16_t* key) {
      U_val args = U_val::newArray({U_val(S::unsavedSessionSettings.get()), U::read(key)});
      return f.a<K_toggleBoolSettingApi>(u"toggleBoolSettingApi")->toggleBoolSettingForScript(args.getArrayZ());
    };
    CHECK(isOk(toggle(u"showAllPositionTooltips")));
    CHECK_FALSE(f.app()->face().showAllPositionTooltips());
    CHECK(isOk(toggle(u"cameraTracking")));
    CHECK_FALSE(f.app()->cameraTracking());
    // Toggled twice, so that both directions are seen on one flag.
    CHECK(isOk(toggle(u"cameraKeyFramesVisible")));
    CHECK_FALSE(f.app()->face().cameraKeyFramesVisible());
    CHECK(isOk(toggle(u"cameraKeyFramesVisible")));
    CHECK(f.app()->face().cameraKeyFramesVisible());
  }
}

TEST_CASE("Vey_viewModes: how dragged positions move", "[app][viewmodes]") {
  ViewModesFixture f;
  f.newShow();
  struct Case {
    const char16_t* rest;
    bool vertical, stickToModels;
  };
  // The cases run on one show, so each also has to clear what the one before it set:
  // :groundOrModels must turn the vertical flag off again. No argument gives the same as
  // :groundOrModels, and :ground turns both flags off.
  const Case cases[] = {
      {u"[:vertical]", true, false},
      {u"[:groundOrModels]", false, true},
      {u"[:ground]", false, false},
      {u"[]", false, true},
  };
  for (const Case& c : cases) {
    INFO(U_val(c.rest).toStdString());
    CHECK(isOk(f.run("setPositionDragMode", c.rest)));
    CHECK(f.perShowFlag(S::positionsMoveVertically.get()) == c.vertical);
    CHECK(f.perShowFlag(S::positionsMoveStickingToModels.get()) == c.stickToModels);
  }
}

TEST_CASE("Vey_viewModes: terrain drawing and the terrain command", "[app][viewmodes]") {
  ViewModesFixture f;
  // The mode before any command is 1, gentle hills.
  CHECK(f.app()->face().terrainDrawMode() == 1);
  CHECK(isOk(f.run("setTerrainDrawMode", u"[:lakes]")));  // stored without a show
  CHECK(f.app()->face().terrainDrawMode() == 7);
  // The draw mode can be stored without a show, but changing the terrain needs one.
  CHECK(isError(f.run("modifyTerrain", u"[1 2]")));
  f.newShow();
  // The mode is already 7 from before the show was opened, and choosing it again must still reach
  // the view.
  CHECK(isOk(f.run("setTerrainDrawMode", u"[:lakes]")));
  CHECK((f.log.withPrefix("toolMode ") == std::vector<std::string>{"toolMode 7"}));
  // The view turned draw mode 7 into its tool 5, and that is what is set, not the 7.
  CHECK((f.log.withPrefix("special ") == std::vector<std::string>{"special 5 0"}));
  f.log.clear();
  CHECK(isError(f.run("setTerrainDrawMode", u"[:volcano]")));
  CHECK(isError(f.run("setTerrainDrawMode", u"[]")));
  // The refused keywords leave the earlier mode in place, and the view's tool isn't touched
  // either.
  CHECK(f.app()->face().terrainDrawMode() == 7);
  CHECK(f.log.withPrefix("special ").empty());
  // Dips are a known mode, so the command succeeds and stores 4. The view has no tool for them, so
  // the interaction mode goes back to 0.
  CHECK(isOk(f.run("setTerrainDrawMode", u"[:dips]")));
  CHECK(f.app()->face().terrainDrawMode() == 4);
  CHECK((f.log.withPrefix("special ") == std::vector<std::string>{"special 0 0"}));
  CHECK(isOk(f.run("modifyTerrain", u"[1 2 3]")));
  // The arguments are passed on whole, here three of them.
  CHECK((f.log.withPrefix("modifyTerrain ") == std::vector<std::string>{"modifyTerrain 3"}));
}

TEST_CASE("Vey_viewModes: special interaction modes", "[app][viewmodes]") {
  ViewModesFixture f;
  CHECK(isError(f.run("setSpecialInteractionMode", u"[:translateViewWithPointer]")));
  Vey_show* show = f.newShow();
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  REQUIRE(show->representedPositions(&positions, &generation) == Ok);
  // The second position is used below, so there must be at least two.
  REQUIRE(positions->size() >= 2);
  const int sid = (*positions)[1]->sid;
  const std::string s = std::to_string(sid);
  const std::u16string s16(s.begin(), s.end());
  struct Case {
    std::u16string rest;
    const char* call;
  };
  // The sub mode tells the ways of rotating positions apart: 0 around the local up, 1 heading, 3
  // roll, and 2 for the pitch tried further down. The null mode gives way to another keyword and
  // counts only when it stands alone, where it ends the special mode.
  const Case cases[] = {
      {u"[:rotatePositionsWithPointerHeading]", "special 8 1"},
      {u"[:rotatePositionsWithPointerAroundLocalUp]", "special 8 0"},
      {u"[:rotatePositionsWithPointerRoll]", "special 8 3"},
      {u"[:rotateModelsWithPointer]", "special 9 0"},
      {u"[:translateViewWithPointer]", "special 10 0"},
      {u"[:specialInteractionModeNull :translateViewWithPointer]", "special 10 0"},
      {u"[:specialInteractionModeNull]", "special 0 0"},
  };
  for (const Case& c : cases) {
    INFO(U_val(c.rest.c_str()).toStdString());
    f.log.clear();
    CHECK(isOk(f.run("setSpecialInteractionMode", c.rest.c_str())));
    CHECK((f.log.withPrefix("special ") == std::vector<std::string>{c.call}));
  }
  CHECK(isError(f.run("setSpecialInteractionMode", u"[:spin]")));
  // The position under the pointer is selected first.
  f.session(Vey_tables::KindPositions)->table()->rowStore()->unselectAllRows();
  // The selection was emptied just before, so whatever is selected afterwards comes from the
  // command.
  f.log.clear();
  CHECK(isOk(f.run("setSpecialInteractionMode", (u"[:rotatePositionsWithPointerPitch :sid " + s16 + u"]").c_str())));
  CHECK((f.log.withPrefix("special ") == std::vector<std::string>{"special 8 2"}));
  // The caller has to release this array, which the last line does.
  U_array* selected = f.session(Vey_tables::KindPositions)->selectedRows();
  REQUIRE(selected);
  CHECK(selected->length() == 1);
  // Checked again because CHECK carries on after a failure: the index stays within the array, and
  // the release below is still reached.
  if (selected->length() == 1) CHECK(selected->mapAtIndexZ(0)->valAtKey(S::sid.get()).getIntZ() == sid);
  U_array::release(selected);
}
