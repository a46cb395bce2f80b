// The application's firework sounds: the show sound player and its effect
// walker on the evaluator's sound player, the listener the tick places at
// the design view's camera, the sound commands of the entry built-ins, and
// the interface sounds forwarded to the GUI services, with their stress
// test.
#include "app/application/sound/vey_app_sound.h"

#include <algorithm>

#include "app/show/camera/vey_camera_controller.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/sound/vey_group_recording.h"
#include "app/sound/vey_sound_player.h"
#include "app/sound/vey_vdl_sound_player.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/platform/support/k_dice_bag.h"
#include "k/sound/k_sound_player_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Builds the show's sound player and effect walker on the output object bound in the evaluator,
// and holds them until releaseSoundPlayers. In between, updateSoundListener feeds the player the
// clock and the camera pose, and playSound places its sound relative to the pose the player holds.
// Script commands read their arguments through helpers that supply defaults, and without a show
// player they answer error, except makeGroupRecording, which does not need one. Interface sounds
// take a separate path: their player is looked up at each call and never kept. The stress test
// uses that path too, paced by counters shared across the process.
void Vey_appSound::makeSoundPlayers() {
  K_platformApi* platform = host_.platform();
  U_evaluator* evaluator = host_.evaluator();
  U_map* bound = evaluator ? evaluator->lookupMap(S::soundPlayer_.get()) : nullptr;
  void* output = nullptr;
  if (bound && bound->getObjectPointer(&output) == Ok) soundOutput_ = static_cast<K_soundPlayerApi*>(output);
  showSoundPlayer_ = new Vey_soundPlayer;
  showSoundPlayer_->setSoundOutput(soundOutput_);
  showSoundPlayer_->setPlatform(platform);
  vdlSoundPlayer_ = new Vey_vdlSoundPlayer;
  vdlSoundPlayer_->setSoundPlayer(showSoundPlayer_);
  vdlSoundPlayer_->setPlatform(platform);
  // This reference is the one releaseSoundPlayers gives back, so the two methods must stay paired.
  if (soundOutput_) soundOutput_->retain();
}

void Vey_appSound::releaseSoundPlayers() {
  // The effect walker goes first because it was given the show player's pointer. Each pointer is
  // nulled once let go, so a second call finds nothing to release.
  delete vdlSoundPlayer_;
  vdlSoundPlayer_ = nullptr;
  if (showSoundPlayer_) showSoundPlayer_->release();
  showSoundPlayer_ = nullptr;
  if (soundOutput_) soundOutput_->release();
  soundOutput_ = nullptr;
}

void Vey_appSound::updateSoundListener() {
  if (!showSoundPlayer_) return;
  double position[3] = {0, 0, 0};
  // The quaternion is stored w first, so these defaults mean no rotation; they stand when the
  // show, its design window or its camera is absent.
  float orientation[4] = {1, 0, 0, 0};
  Vey_show* show = host_.activeShow();
  Vey_designWindow* window = show ? show->designWindow() : nullptr;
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
  showSoundPlayer_->update(uint32_t(host_.nowMs()), position, orientation);
}

// ---- The sound commands ---------------------------------------------------------------

namespace {

U_val answerOf(int status) { return U_val(status == Ok ? S::ok.get() : S::error.get()); }

// A null array or an index past its end gives an undefined value, so script commands may leave out
// trailing arguments.
U_val argumentAt(U_array* args, uint32_t index) {
  return args && index < args->length() ? args->elementAsValue(index) : U_val();
}

double numberAt(U_array* args, uint32_t index, double fallback) {
  double value = fallback;
  U_val v = argumentAt(args, index);
  // On a failed conversion the fallback is returned rather than value, whatever the conversion may
  // have left there.
  return v.isUndefined() || v.doublePermissive(&value) != Ok ? fallback : value;
}

U_symbol* symbolAt(U_array* args, uint32_t index) {
  U_val v = argumentAt(args, index);
  return v.isSymbol() ? v.getSymbolZ() : nullptr;
}

}  // namespace

// The arguments are type, distance, calibre, duration and secondary, so the secondary symbol is
// read from index 4 although it is passed second. Missing numbers become distance 10, calibre 75
// and duration 1.
U_val Vey_appSound::playSound(U_array* args) {
  if (!showSoundPlayer_) return answerOf(1);
  const int64_t now = host_.nowMs();
  double position[3] = {0, 0, 0};
  float orientation[4] = {1, 0, 0, 0};
  showSoundPlayer_->listenerPose(position, orientation);
  // The distance is added along the second axis only: with the listener at (2, 5, 1) and no
  // distance given, the sound is placed at (2, 15, 1).
  position[1] += numberAt(args, 1, 10);
  const int status =
      showSoundPlayer_->playTypedSound(symbolAt(args, 0), symbolAt(args, 4), numberAt(args, 2, 75),
                                       numberAt(args, 3, 1), position, uint32_t(std::max<int64_t>(now, 0)), 0);
  // The tick moves the sound player's clock on, which starts the sound.
  host_.setTickTimerActive(true);
  return answerOf(status);
}

U_val Vey_appSound::setMasterSoundVolume(U_array* args) {
  if (!showSoundPlayer_) return answerOf(1);
  return answerOf(showSoundPlayer_->setMasterVolume(numberAt(args, 0, 1)));
}

U_val Vey_appSound::masterSoundVolume(U_array*) {
  // Success answers the volume as a number, so a script tells failure by getting the symbol error
  // instead.
  return showSoundPlayer_ ? U_val(showSoundPlayer_->masterVolume()) : answerOf(1);
}

U_val Vey_appSound::makeGroupRecording(U_array* args) {
  Vey_groupRecording::GroupRequest request;
  if (Vey_groupRecording::readArguments(args, &request) != Ok) return answerOf(1);
  return answerOf(Vey_groupRecording::record(host_.platform(), request));
}

// ---- The interface sounds -------------------------------------------------------------

K_uiSoundPlayerApi* Vey_appSound::uiSoundPlayer() {
  // The map's type is the interface and its object the player.
  void* player = nullptr;
  // Looked up afresh each time, so a player bound or replaced later is picked up by the next call.
  U_map* map = host_.evaluator()->lookupMap(S::uiSoundPlayer_.get());
  if (U_map::getObjectPointerOfType(map, S::uiSoundPlayerApi.get(), &player) != Ok) return nullptr;
  return static_cast<K_uiSoundPlayerApi*>(player);
}

int Vey_appSound::playUiSound(U_symbol* sound, const U_val& argument) {
  K_uiSoundPlayerApi* player = uiSoundPlayer();
  return player ? player->playUiSound(sound, argument) : 1;
}

// False also covers the case of no player, so it does not prove that sounds can be heard.
bool Vey_appSound::uiSoundsDisabled() {
  K_uiSoundPlayerApi* player = uiSoundPlayer();
  return player && player->uiSoundsDisabled();
}

int Vey_appSound::setUiSoundsDisabled(bool disabled) {
  K_uiSoundPlayerApi* player = uiSoundPlayer();
  return player ? player->setUiSoundsDisabled(disabled) : 1;
}

// ---- The sound system test ------------------------------------------------------------

namespace {

// The test's counters, one set for the process: the step counter, the
// pattern length and the time of the last step.
struct SoundTestCounters {
  // Doubles as the wait in milliseconds before the next step, and runs from 0 to 255.
  int32_t step = 0;
  int32_t length = 0;
  int64_t lastStepMs = 0;
};
SoundTestCounters soundTestCounters;

}  // namespace

void Vey_appSound::resetSoundSystemTestCounters() { soundTestCounters = SoundTestCounters(); }

int Vey_appSound::stepSoundSystemTest(bool* outMore) {
  if (outMore) *outMore = true;
  const int64_t t = host_.nowMs();
  // The sound set changes every 13 seconds: at t = 14000 the quotient is 1 and the welcome set
  // plays, at t = 26000 it is 2 and the click set returns.
  const bool welcomeSet = (t / 13000) % 2 == 1;
  U_symbol* primary = welcomeSet ? S::welcome.get() : S::hoverOn.get();
  U_symbol* secondary = welcomeSet ? S::fairyWarning.get() : S::hoverOff.get();
  U_symbol* third = welcomeSet ? S::welcome.get() : S::undo.get();
  U_symbol* const welcomeList[8] = {S::fairyWarning.get(), S::welcome.get(), S::fairyWarning.get(), S::welcome.get(),
                                    S::fairyWarning.get(), S::welcome.get(), S::fairyWarning.get(), S::welcome.get()};
  U_symbol* const clickList[8] = {S::hoverOff.get(),     S::hoverOn.get(),   S::softHoverOn.get(), S::mouseUp.get(),
                                  S::shortWelcome.get(), S::mouseDown.get(), S::copy.get(),        S::undo.get()};
  U_symbol* const* list = welcomeSet ? welcomeList : clickList;
  SoundTestCounters& c = soundTestCounters;
  // More than step milliseconds must have passed, so with step at 10 the next one comes after 11
  // ms at the earliest. The gap widens by 1 ms a step until step wraps to 0.
  if (t - c.lastStepMs <= c.step) return Ok;
  c.step = (c.step + 1) % 256;
  c.lastStepMs = t;
  const int f = K_diceBag::nthRandomByte(static_cast<uint32_t>(t / 32));
  K_uiSoundPlayerApi* player = uiSoundPlayer();
  auto play = [player](U_symbol* sound) {
    // Without a player only the sound is dropped; the counters and redraws go on as usual.
    if (player) player->playUiSound(sound, U_val());
  };
  // The masks overlap on purpose of the tests below: f = 56 has bits 8, 16 and 32 set, so it plays
  // the secondary sound, may redraw, and starts a burst.
  if (f & 1) play(primary);
  if ((f & 6) == 6) play(third);
  if (f & 8) play(secondary);
  if ((f & 24) == 24 && host_.activeShow() && host_.activeShow()->designWindow())
    host_.activeShow()->designWindow()->requestDesignViewRedraw();
  if ((f & 48) == 48) {
    // The start rotates with the clock: at t = 320 and length 3 the entries 2, 3 and 4 play. At
    // length 0 nothing plays, but length still moves on.
    for (int32_t i = 0; i < c.length; ++i) play(list[(i + t / 32) % 8]);
    c.length = (c.length + 1) % 8;
  }
  // Active in every second stretch of 4 seconds. Both blocks can run in one step: length 3 gives a
  // burst of 3, then one of 40, and leaves length at 5.
  if ((t / 4000) % 2 == 1) {
    for (int32_t i = 0; i < 10 * c.length; ++i) play(list[i % 8]);
    c.length = (c.length + 1) % 8;
  }
  return Ok;
}
