// The show as the show renderer reads it.
#include "app/application/scene/vey_show_scene_adapter.h"

#include "app/application/scene/vey_particle_events.h"
#include "app/core/vey_app_factories.h"
#include "app/render/vey_show_renderer.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "render/terrain/terrain_mesh.h"
#include "u/base/u_base.h"

// Passes the renderer's questions on to one show and reshapes the answers where the two sides
// differ: events become particle records, and nested model proxies become one flat list. The
// factory installed here makes a wrapper that keeps one renderer for its lifetime but builds a new
// adapter for each scene, so the adapter keeps nothing from one scene to the next.
Vey_showSettingsApi* Vey_showSceneAdapter::settingsFace() { return show_; }

U_val Vey_showSceneAdapter::settingValueOf(U_symbol* name) {
  U_val value;
  show_->settingValueOf(&value, name);
  return value;
}

int Vey_showSceneAdapter::events(int* outGeneration, std::vector<Vey_particleEvent>* outEvents) {
  const std::vector<Vey_representedEvent*>* events = nullptr;
  Vey_show::EventsView view(show_, &events, outGeneration);
  // The event list is reached through the view, so the view has to stay in scope until the records
  // are copied; the copies don't depend on it.
  if (view.status() != Ok || !events) return 1;
  // A caller that passes null gets the generation alone and saves the copying.
  if (outEvents)
    *outEvents = particleEventsOf(std::vector<const Vey_representedEvent*>(events->begin(), events->end()));
  return Ok;
}

TerrainMesh* Vey_showSceneAdapter::terrain() { return show_->terrain(); }

// Each model's proxy is the array of its mesh entries.
void Vey_showSceneAdapter::appendModelEntries(const U_val& out, int hoverSid, bool highlightSelected,
                                              const U_val& intensity) {
  U_val proxies = U_val::newArray();
  show_->modelRenderProxies(&proxies, hoverSid, highlightSelected, intensity);
  for (uint32_t i = 0; i < proxies.length(); ++i) {
    U_val proxy = proxies[int(i)];
    // Arrays are opened one level only: proxies [[a, b], c] add a, b, c to the output. An
    // undefined proxy adds nothing.
    if (!proxy.isArray()) {
      if (proxy.isDefined()) out.push(proxy);
      continue;
    }
    for (uint32_t j = 0; j < proxy.length(); ++j) out.push(proxy[int(j)]);
  }
}

U_val Vey_showSceneAdapter::originManEntries(bool hovered, const U_val& intensity) {
  return show_->defaultModelRenderProxy(hovered, intensity);
}

bool Vey_showSceneAdapter::drawsOriginMan() { return show_->settings().drawOriginMan(); }

double Vey_showSceneAdapter::currentTimeSeconds() { return show_->currentTimeSeconds(); }

namespace {

class AppShowRenderer : public Vey_showRendererApi {
 public:
  explicit AppShowRenderer(K_platformApi* platform) : renderer_(newShowRenderer(platform)) {}
  int buildRenderSceneForShow(const U_val& renderScene, const U_val& renderSettings, Vey_show* show) override {
    if (!renderer_ || !show || !renderScene.isMap()) return 1;
    // The adapter lives on the stack for this one call, so the renderer must not keep the source,
    // or the overlay pointer it gets from it, after the build returns.
    Vey_showSceneAdapter source(show);
    renderer_->buildRenderSceneForShow(renderScene, renderSettings, source);
    return Ok;
  }
  std::shared_ptr<Vey_showRenderer> sharedRenderer() override { return renderer_; }

 private:
  std::shared_ptr<Vey_showRenderer> renderer_;
};

}  // namespace

void installAppShowRenderer(Vey_appFactories& factories) {
  factories.showRenderer = [](K_platformApi* platform) -> std::shared_ptr<Vey_showRendererApi> {
    return std::make_shared<AppShowRenderer>(platform);
  };
  // The ground every new show stands on, flat at height 0 until edited; the
  // show holds its one reference.
  factories.terrainMesh = [](int size) -> TerrainMesh* { return new TerrainMesh(float(size)); };
}

Vey_sceneOverlayApi* Vey_showSceneAdapter::overlay() {
  if (!show_ || !show_->sceneOverlay()) return nullptr;
  // The face is a member of the adapter, so the returned pointer lasts only as long as the
  // adapter. The show is set here, before the face is handed out, because addToRenderScene uses it
  // unchecked.
  overlayFace_.show = show_;
  return &overlayFace_;
}

int Vey_showSceneAdapter::OverlayFace::addToRenderScene(const U_val& ui3d, int* outChangeCount) {
  return show->sceneOverlay()->addToRenderScene(ui3d, outChangeCount);
}
