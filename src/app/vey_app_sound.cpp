// The application's firework sounds: the show sound player and its effect
// walker on the evaluator's sound player, and the listener the tick places
// at the design view's camera.
#include "app/show/vey_camera_controller.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_vdl_sound_player.h"
#include "app/vey_app.h"
#include "k/platform/k_platform_api.h"
#include "k/sound/k_sound_player_api.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

void Vey_app::makeSoundPlayers() {
  if (platform_) clock_ = platform_->createTimer();
  U_map* bound = evaluator_ ? evaluator_->lookupMap(S::soundPlayer_.get()) : nullptr;
  void* output = nullptr;
  if (bound && bound->getObjectPointer(&output) == Ok) soundOutput_ = static_cast<K_soundPlayerApi*>(output);
  showSoundPlayer_ = new Vey_soundPlayer;
  showSoundPlayer_->setSoundOutput(soundOutput_);
  showSoundPlayer_->setPlatform(platform_);
  vdlSoundPlayer_ = new Vey_vdlSoundPlayer;
  vdlSoundPlayer_->setSoundPlayer(showSoundPlayer_);
  vdlSoundPlayer_->setPlatform(platform_);
  if (soundOutput_) soundOutput_->retain();
}

void Vey_app::releaseSoundPlayers() {
  delete vdlSoundPlayer_;
  vdlSoundPlayer_ = nullptr;
  if (showSoundPlayer_) showSoundPlayer_->release();
  showSoundPlayer_ = nullptr;
  if (soundOutput_) soundOutput_->release();
  soundOutput_ = nullptr;
}

void Vey_app::updateSoundListener() {
  if (!showSoundPlayer_) return;
  double position[3] = {0, 0, 0};
  float orientation[4] = {1, 0, 0, 0};
  Vey_designWindow* window = activeShow_ ? activeShow_->designWindow() : nullptr;
  if (Vey_cameraController* camera = window ? window->cameraController() : nullptr) {
    const U_dvec3& eye = camera->eyePosition();
    const U_fori& turn = camera->orientation();
    position[0] = eye.x;
    position[1] = eye.y;
    position[2] = eye.z;
    orientation[0] = turn.w;
    orientation[1] = turn.x;
    orientation[2] = turn.y;
    orientation[3] = turn.z;
  }
  showSoundPlayer_->update(uint32_t(nowMs()), position, orientation);
}
