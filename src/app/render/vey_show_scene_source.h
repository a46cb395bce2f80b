// What the show renderer reads of a show: its per-show settings, its events
// as the particle road's records with their generation, its terrain, the mesh
// entries of its models and origin man, the design window's time and the
// design view's overlay. The application hands the show over through an
// adapter (vey_show_scene_adapter.cpp); the tests through a fake.
#pragma once

#include <vector>

#include "render/definitions/vey_particle_event.h"
#include "u/value/u_val.h"

class TerrainMesh;
class U_symbol;
class Vey_showSettingsApi;

// The design view's overlay of a show: the scene's ruler geometry.
class Vey_sceneOverlayApi {
 public:
  virtual ~Vey_sceneOverlayApi() = default;
  // Stores the current sceneRulerLines and sceneRulerTriangles values in
  // the ui3d map under those keys; writes the change count when asked. Ok.
  virtual int addToRenderScene(const U_val& ui3d, int* outChangeCount) = 0;
};

class Vey_showSceneSource {
 public:
  virtual ~Vey_showSceneSource() = default;
  // The face the uniform binder reads through the scene's show key.
  virtual Vey_showSettingsApi* settingsFace() = 0;
  // A copy of the per-show setting; undefined when the show has none.
  virtual U_val settingValueOf(U_symbol* name) = 0;
  // The generation of the represented events; with events, also their
  // records in time order. Ok, or 1 when the show cannot give them.
  virtual int events(int* outGeneration, std::vector<Vey_particleEvent>* outEvents) = 0;
  // The show's terrain, borrowed; null for none.
  virtual TerrainMesh* terrain() = 0;
  // Appends each model's mesh entries to the array.
  virtual void appendModelEntries(const U_val& out, int hoverSid, bool highlightSelected, const U_val& intensity) = 0;
  // The origin man's mesh entries (an array), or undefined when not loaded.
  virtual U_val originManEntries(bool hovered, const U_val& intensity) = 0;
  // False when the show hides its origin man.
  virtual bool drawsOriginMan() = 0;
  virtual double currentTimeSeconds() = 0;
  // Null while the show has no design view overlay.
  virtual Vey_sceneOverlayApi* overlay() = 0;
};
