// The 3D view's control buttons as the application answers them: play or
// pause, back to the beginning, and a new camera preset, each through the
// application's script command of that name.
#pragma once

#include "app/design/vey_design_view.h"

class Vey_appApi;

class Vey_designButtonCommands final : public Vey_designView::ButtonCommands {
 public:
  explicit Vey_designButtonCommands(Vey_appApi* app) : app_(app) {}
  // [playOrPause corvel_]
  void playOrPause() override;
  // [gotoTime corvel_ :beginning]
  void gotoBeginning() override;
  // [addCameraKeyFrameOrPreset corvel_ 1 preset false]
  void addCameraPreset() override;

 private:
  Vey_appApi* app_ = nullptr;
};
