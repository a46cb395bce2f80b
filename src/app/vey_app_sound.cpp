// The application's firework sounds: the show sound player and its effect
// walker on the evaluator's sound player, the listener the tick places at
// the design view's camera, the sound commands of the entry built-ins, and
// the interface sounds forwarded to the GUI services.
#include <algorithm>

#include "app/show/camera/vey_camera_controller.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/sound/vey_group_recording.h"
#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_vdl_sound_player.h"
#include "app/vey_app.h"
#include "k/platform/k_platform_api.h"
#include "k/sound/k_sound_player_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Both players are made even when the evaluator has no sound output bound; the show sound player
// is then given whatever soundOutput_ already holds.
void Vey_app::makeSoundPlayers() {
  if (platform_) clock_ = platform_->createTimer();
  U_map* bound = evaluator_ ? evaluator_->lookupMap(S::soundPlayer_.get()) : nullptr;
  void* output = nullptr;
  // The pointer comes out untyped and the cast adjusts nothing, so the binding must have been
  // stored as exactly a K_soundPlayerApi pointer.
  if (bound && bound->getObjectPointer(&output) == Ok) soundOutput_ = static_cast<K_soundPlayerApi*>(output);
  showSoundPlayer_ = new Vey_soundPlayer;
  showSoundPlayer_->setSoundOutput(soundOutput_);
  showSoundPlayer_->setPlatform(platform_);
  vdlSoundPlayer_ = new Vey_vdlSoundPlayer;
  vdlSoundPlayer_->setSoundPlayer(showSoundPlayer_);
  vdlSoundPlayer_->setPlatform(platform_);
  // The application keeps its own reference to the output, which releaseSoundPlayers gives back.
  if (soundOutput_) soundOutput_->retain();
}

// Taken down in the reverse order of use: the effect walker points at the show sound player, and
// that player at the output. Clearing each pointer makes a second call do nothing.
void Vey_app::releaseSoundPlayers() {
  delete vdlSoundPlayer_;
  vdlSoundPlayer_ = nullptr;
  if (showSoundPlayer_) showSoundPlayer_->release();
  showSoundPlayer_ = nullptr;
  if (soundOutput_) soundOutput_->release();
  soundOutput_ = nullptr;
}

// With no design window or camera the listener stands at the origin, unturned, and the player is
// still updated, so its clock keeps moving and sounds already asked for can start.
void Vey_app::updateSoundListener() {
  if (!showSoundPlayer_) return;
  double position[3] = {0, 0, 0};
  float orientation[4] = {1, 0, 0, 0};
  Vey_designWindow* window = activeShow() ? activeShow()->designWindow() : nullptr;
  if (Vey_cameraController* camera = window ? window->cameraController() : nullptr) {
    const U_dvec3& eye = camera->eyePosition();
    const U_fori& turn = camera->orientation();
    position[0] = eye.x;
    position[1] = eye.y;
    position[2] = eye.z;
    // The quaternion is passed with w first, matching the unturned default of 1, 0, 0, 0.
    orientation[0] = turn.w;
    orientation[1] = turn.x;
    orientation[2] = turn.y;
    orientation[3] = turn.z;
  }
  // The same millisecond clock, cut to 32 bits, that playSound stamps its sounds with; the two
  // must stay on one clock.
  showSoundPlayer_->update(uint32_t(nowMs()), position, orientation);
}

// ---- The sound commands ---------------------------------------------------------------

namespace {

U_val answerOf(int status) { return U_val(status == Ok ? S::ok.get() : S::error.get()); }

U_val argumentAt(U_array* args, uint32_t index) {
  return args && index < args->length() ? args->elementAsValue(index) : U_val();
}

// Undefined and unconvertible arguments both give the fallback, so a script may leave out trailing
// arguments or pass undefined to skip one.
double numberAt(U_array* args, uint32_t index, double fallback) {
  double value = fallback;
  U_val v = argumentAt(args, index);
  return v.isUndefined() || v.doublePermissive(&value) != Ok ? fallback : value;
}

U_symbol* symbolAt(U_array* args, uint32_t index) {
  U_val v = argumentAt(args, index);
  return v.isSymbol() ? v.getSymbolZ() : nullptr;
}

}  // namespace

// Arguments by position: the sound's symbol, the height above the listener, two numbers defaulting
// to 75 and 1, and a second symbol. A missing or non-symbol argument reaches the player as null.
U_val Vey_app::playSound(U_array* args) {
  if (!showSoundPlayer_) return answerOf(1);
  const int64_t now = nowMs();
  double position[3] = {0, 0, 0};
  float orientation[4] = {1, 0, 0, 0};
  showSoundPlayer_->listenerPose(position, orientation);
  // Only the height differs from the listener's place: with the listener at y 1.5 and no argument
  // the sound is placed at y 11.5.
  position[1] += numberAt(args, 1, 10);
  const int status =
      showSoundPlayer_->playTypedSound(symbolAt(args, 0), symbolAt(args, 4), numberAt(args, 2, 75),
                                       numberAt(args, 3, 1), position, uint32_t(std::max<int64_t>(now, 0)), 0);
  // The tick moves the sound player's clock on, which starts the sound.
  setTickTimerActive(true);
  return answerOf(status);
}

// A missing or unreadable volume sets 1, not the volume in force.
U_val Vey_app::setMasterSoundVolume(U_array* args) {
  if (!showSoundPlayer_) return answerOf(1);
  return answerOf(showSoundPlayer_->setMasterVolume(numberAt(args, 0, 1)));
}

// Answers a number, or the error symbol when there is no player, so a caller has to tell the two
// apart.
U_val Vey_app::masterSoundVolume(U_array*) {
  return showSoundPlayer_ ? U_val(showSoundPlayer_->masterVolume()) : answerOf(1);
}

U_val Vey_app::makeGroupRecording(U_array* args) {
  Vey_groupRecording::GroupRequest request;
  // The whole request is read before anything is recorded, so arguments that cannot be read answer
  // error with no recording begun.
  if (Vey_groupRecording::readArguments(args, &request) != Ok) return answerOf(1);
  return answerOf(Vey_groupRecording::record(platform_, request));
}

int Vey_app::playUiSound(U_symbol* sound, const U_val& argument) {
  K_uiSoundPlayerApi* player = uiSoundPlayer();
  return player ? player->playUiSound(sound, argument) : 1;
}

// False also when there is no interface sound player, so false alone does not mean that a sound
// will be heard.
bool Vey_app::uiSoundsDisabled() {
  K_uiSoundPlayerApi* player = uiSoundPlayer();
  return player && player->uiSoundsDisabled();
}

int Vey_app::setUiSoundsDisabled(bool disabled) {
  K_uiSoundPlayerApi* player = uiSoundPlayer();
  return player ? player->setUiSoundsDisabled(disabled) : 1;
}
