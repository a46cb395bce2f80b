// Vey_editHostApi: what the application's edit commands (this folder) ask of
// the application object: the active show and parts collection, playback's
// anchors, the best selected part, the effect chooser, message boxes, the
// windows that come forward after an edit, the modifier keys and the
// network inventory with storage locations, the units of typed distances,
// the addressing of the active show, the per-user settings and defaults the
// operation forms start from, and the render and sound-track forms'
// writers. The application answers it; the tests answer it with doubles
// that record.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class U_evaluator;
class Vey_auxParts;
namespace Vey_addressing {
class JobHost;
}
class Vey_editSessionApi;
class Vey_show;

class Vey_editHostApi {
 public:
  // The show the commands edit (null: none).
  virtual Vey_show* activeShow() = 0;
  // The id of the collection the parts window shows (2: the active show's
  // own parts) and its session (null when none).
  virtual int32_t activePartsCollectionId() = 0;
  virtual Vey_editSessionApi* activePartsSession() = 0;
  // Whether the active show plays, and the show ms and platform seconds of
  // the last (re)start of playback.
  virtual bool isPlaying() = 0;
  virtual void playbackStartAnchors(int64_t* outShowMs, double* outWallSeconds) = 0;
  // The part the effects window offers (a map), or undefined.
  virtual U_val bestSelectedOrBoxedPart() = 0;
  // The effect chooser opened to insert count events of the chosen effect,
  // with the initial filter text; 1 when it did not open.
  virtual int openEffectChooser(int32_t count, const U_val& filterText) = 0;
  // A message box over the app window; its answer becomes the evaluator's
  // value.
  virtual void messageDialog(U_evaluator* evaluator, const char16_t* text) = 0;
  // The windows that show new rows come forward.
  virtual int activateAppWindow() = 0;
  virtual int bringPositionsToFront() = 0;
  virtual int bringModelsToFront() = 0;
  // The type's window activated, brought up by the arrangement (null: none).
  virtual int activateWindowType(U_symbol* type, U_symbol* arrangement) = 0;
  virtual void invalidateMenus() = 0;
  // Bit 0 shift, bit 1 control.
  virtual uint32_t modifierKeys() = 0;
  // The first network inventory whose two state flags are set; null when
  // none.
  virtual Vey_auxParts* networkInventoryCollection() = 0;
  virtual int setPerUserSetting(U_symbol* key, const U_val& value) = 0;
  // Whether a bare number typed as a distance is metres (the station's
  // distanceUnitsMetric, metres when unset) rather than feet.
  virtual bool distanceUnitsMetric() = 0;
  // What an addressing run over the active show asks for: the show as
  // addressing sees it and the firing-system catalogue; null when there is
  // no addressing.
  virtual Vey_addressing::JobHost* addressing() { return nullptr; }
  // The per-user setting of the key; undefined when unset.
  virtual U_val perUserSettingValue(U_symbol* key) = 0;
  // The per-user defaults of the duplicating forms: the angles in degrees
  // and the time between copies in seconds.
  virtual double defaultPan() = 0;
  virtual double defaultTilt() = 0;
  virtual double defaultSpin() = 0;
  virtual double defaultTimeBetween() = 0;
  // The movie render form's values (which cover the render settings too)
  // and the sound-track form's, written: ok or error.
  virtual U_val applyMovieRenderFormValues(U_map* values) = 0;
  virtual U_val applySoundTrackFormValues(U_map* values) = 0;
  virtual ~Vey_editHostApi() = default;
};
