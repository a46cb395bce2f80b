// The 3D view's control buttons ask the application's script commands:
// play or pause with no arguments, back to the beginning, and a new camera
// preset, not yet active; an application that answers none is skipped.
#include <catch.hpp>

#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/design/vey_design_button_commands.h"
#include "k/api/k_capability_apis.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The application's three commands, recording each call with its arguments.
struct CommandRecorder : U_objectApi, K_playOrPauseApi, K_gotoTimeApi, K_addCameraKeyFrameOrPresetApi {
  std::vector<std::string> calls;
  U_val record(const char* name, U_array* rest) {
    calls.push_back(std::string(name) + " " + stringified(U_val(true, rest)));
    return U_val(S::ok.get());
  }
  U_val playOrPauseForScript(U_array* rest) override { return record("playOrPause", rest); }
  U_val gotoTimeForScript(U_array* rest) override { return record("gotoTime", rest); }
  U_val addCameraKeyFrameOrPresetForScript(U_array* rest) override { return record("addCameraKeyFrameOrPreset", rest); }
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    if (name == S::playOrPauseApi.get()) return static_cast<K_playOrPauseApi*>(this);
    if (name == S::gotoTimeApi.get()) return static_cast<K_gotoTimeApi*>(this);
    if (name == S::addCameraKeyFrameOrPresetApi.get()) return static_cast<K_addCameraKeyFrameOrPresetApi*>(this);
    return nullptr;
  }
};

}  // namespace

TEST_CASE("The 3D view's control buttons reach the application's commands", "[design][buttons]") {
  KnownShow show;
  CommandRecorder recorder;
  show.app.scriptObjectMap_ = U_val(false, U_map::newObjectMap(S::corvel_.get(), &recorder, &recorder));
  Vey_designButtonCommands commands(&show.app);
  commands.playOrPause();
  commands.gotoBeginning();
  commands.addCameraPreset();
  const std::vector<std::string> expected{"playOrPause []", "gotoTime [:beginning]",
                                          "addCameraKeyFrameOrPreset [1 preset false]"};
  CHECK(recorder.calls == expected);
  SECTION("an application without the commands is skipped") {
    U_map::setObjectPointer(show.app.scriptObjectMap_.getMapZ(), nullptr);
    recorder.calls.clear();
    commands.playOrPause();
    commands.gotoBeginning();
    commands.addCameraPreset();
    CHECK(recorder.calls.empty());
  }
  U_map::setObjectPointer(show.app.scriptObjectMap_.getMapZ(), nullptr);
}
