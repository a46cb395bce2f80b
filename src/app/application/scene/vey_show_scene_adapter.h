// A show as the show renderer reads it (Vey_showSceneSource): its settings,
// its represented events as particle records, its terrain, models and
// origin man, its design window's time and its scene overlay (the rulers
// and the rotation widget of its design view).
#pragma once

#include "app/render/vey_show_scene_source.h"

class Vey_show;

class Vey_showSceneAdapter : public Vey_showSceneSource {
 public:
  explicit Vey_showSceneAdapter(Vey_show* show) : show_(show) {}
  Vey_showSettingsApi* settingsFace() override;
  U_val settingValueOf(U_symbol* name) override;
  int events(int* outGeneration, std::vector<Vey_particleEvent>* outEvents) override;
  TerrainMesh* terrain() override;
  void appendModelEntries(const U_val& out, int hoverSid, bool highlightSelected, const U_val& intensity) override;
  U_val originManEntries(bool hovered, const U_val& intensity) override;
  bool drawsOriginMan() override;
  double currentTimeSeconds() override;
  Vey_sceneOverlayApi* overlay() override;

 private:
  // The show's overlay as the renderer sees it.
  struct OverlayFace : Vey_sceneOverlayApi {
    Vey_show* show = nullptr;
    int addToRenderScene(const U_val& ui3d, int* outChangeCount) override;
  };
  Vey_show* show_;
  OverlayFace overlayFace_;
};

struct Vey_appFactories;

// Fills the application's show-renderer entry (the one show renderer on
// the platform, reading each show through this adapter) and the terrain
// entry: each new show's own terrain mesh, the ground its positions stand on.
void installAppShowRenderer(Vey_appFactories& factories);
