// Vey_appSound: the application's sounds and the play commands. It makes
// and holds the show's firework sound player and its effect walker on the
// evaluator's sound player, places the listener at the design view's
// camera, answers the sound commands of the entry built-ins and forwards
// the interface sounds to the player the GUI services publish (with the
// stress test of those sounds); and it starts, pauses and repositions the
// active show's playback (playOrPause, gotoTime). It knows the application
// only through Vey_appSoundHost.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_platformApi;
class K_soundPlayerApi;
class K_uiSoundPlayerApi;
class U_array;
class U_evaluator;
struct U_symbol;
class Vey_appWindows;
class Vey_playbackApi;
class Vey_show;
class Vey_soundPlayer;
class Vey_vdlSoundPlayer;

// What the sounds and the play commands ask of the application.
class Vey_appSoundHost {
 public:
  virtual ~Vey_appSoundHost() = default;
  // Null when absent.
  virtual K_platformApi* platform() = 0;
  virtual U_evaluator* evaluator() = 0;
  virtual Vey_show* activeShow() = 0;
  // The application clock in milliseconds.
  virtual int64_t nowMs() = 0;
  virtual void setTickTimerActive(bool active) = 0;
  // The show playback the factories made, or null.
  virtual Vey_playbackApi* playback() = 0;
  // Where the play commands look for the design view.
  virtual Vey_appWindows& windows() = 0;
  // The open shows back up their changes before a show plays.
  virtual void backUpChangedShows() = 0;
  // A time text of the active show read as milliseconds; 1 when it does not
  // read.
  virtual int readTimeValueMs(const U_val& value, int32_t* outMs) = 0;
};

class Vey_appSound {
 public:
  explicit Vey_appSound(Vey_appSoundHost& host) : host_(host) {}
  Vey_appSound(const Vey_appSound&) = delete;
  Vey_appSound& operator=(const Vey_appSound&) = delete;

  // The show sound player and its effect walker made on the sound player
  // bound to soundPlayer_ (none bound: they play nothing); released in the
  // application's teardown.
  void makeSoundPlayers();
  void releaseSoundPlayers();
  K_soundPlayerApi* soundOutput() const { return soundOutput_; }
  Vey_soundPlayer* showSoundPlayer() const { return showSoundPlayer_; }
  Vey_vdlSoundPlayer* vdlSoundPlayer() const { return vdlSoundPlayer_; }
  // The listener at the design view's camera (the origin without a show),
  // at the application clock's milliseconds.
  void updateSoundListener();

  // The sound commands of the entry built-ins, each with its argument
  // array. playSound [type distance calibre duration secondary] plays one
  // typed sound distance metres before the listener and keeps the tick
  // running; setMasterSoundVolume [volume] and masterSoundVolume the show
  // sound player's master volume; makeGroupRecording [type secondary
  // calibre count interval duration pathname] renders a group of sounds
  // into a file (app/sound/vey_group_recording.h). ok or error unless
  // stated.
  U_val playSound(U_array* args);
  U_val setMasterSoundVolume(U_array* args);
  U_val masterSoundVolume(U_array* args);
  U_val makeGroupRecording(U_array* args);

  // The interface-sound player the GUI services publish (bound to
  // uiSoundPlayer_), or null; and what is forwarded to it (1, or false,
  // when none is bound).
  K_uiSoundPlayerApi* uiSoundPlayer();
  int playUiSound(U_symbol* sound, const U_val& argument);
  bool uiSoundsDisabled();
  int setUiSoundsDisabled(bool disabled);
  // One step of the stress test of the interface sounds (the per-user
  // setting soundSystemTest), driven by the clock; more is always true.
  // Without an interface-sound player the sounds are skipped.
  int stepSoundSystemTest(bool* outMore);
  // The test's counters are the process's: tests start them afresh.
  static void resetSoundSystemTestCounters();

  // The margins a jump of the current time keeps visible, the play
  // commands' and the playback's own.
  static constexpr double kPlaybackJumpMargin = 0.065;
  // playOrPause [:play :pause :replay :beginning]: only while the app
  // window is active and shows the design view, the design window has a
  // window of its own, or a show plays; ok, or error without an active show
  // or when play cannot start.
  U_val playOrPauseForScript(U_array* rest);
  // gotoTime [:beginning | :replay | seconds | time text]: playback stops
  // and the timeline's current time moves; error without an active show or
  // for a time that does not read.
  U_val gotoTimeForScript(U_array* rest);
  // Stops playback, redraws the active show's design window, scrolls its
  // script table to the triggered events and nudges the cursor.
  void pausePlayback();
  // Whether the play commands act now (see playOrPauseForScript).
  bool playbackCommandsReachable();
  // The open shows back up their changes, then the active show plays (from
  // 0, or the timeline's time) with the tick timer armed. 1 when it cannot.
  int startPlayback(bool fromBeginning);

 private:
  Vey_appSoundHost& host_;
  K_soundPlayerApi* soundOutput_ = nullptr;
  Vey_soundPlayer* showSoundPlayer_ = nullptr;
  Vey_vdlSoundPlayer* vdlSoundPlayer_ = nullptr;
};
