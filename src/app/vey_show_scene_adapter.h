// A show as the show renderer reads it (Vey_showSceneSource): its settings,
// its represented events as particle records, its terrain, models and
// origin man, and its design window's time. The show has no design view
// overlay yet, so none is handed over.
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
  Vey_sceneOverlay* overlay() override { return nullptr; }

 private:
  Vey_show* show_;
};

struct Vey_appFactories;

// Fills the application's show-renderer entry: the one show renderer on
// the platform, reading each show through this adapter.
void installAppShowRenderer(Vey_appFactories& factories);
