// The renderer's face for the canvas host (K_rendererApi): frames, the tone
// map, the copy into the window and the rectangles, over the platform's one
// renderer. Installed as the platform service rendererApi, which answers
// null while the platform has no renderer (no master GL context).
//
// The host's targets are the renderer's FboInfo, boxed in values as their
// exact type; targetOf takes them out again. Diffraction parameters at
// fault (a key of the render configuration) give no task, and the status
// then shows opaque red. UI thread only, master GL context current.
#pragma once

#include <memory>

#include "k/platform/k_renderer_api.h"

class Renderer;
struct K_platformServices;

class RendererHostApi : public K_rendererApi {
 public:
  explicit RendererHostApi(std::shared_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {}

  std::shared_ptr<U_promise> resetTask() override;
  std::shared_ptr<U_task> createFrameTask(const DrawParams& params, U_map* state) override;
  U_val diffractionParmsFromConfig(K_platformApi* platform) override;
  std::shared_ptr<U_task> createDiffractionTask(const DrawParams& params, const U_val& diffractionParms,
                                                U_map* state) override;
  void drawDiffractionTaskStatus(const DrawParams& params, U_map* state, const U_val& taskResult) override;
  // The stored target, or null (renderTargetAt's status form).
  std::shared_ptr<K_renderTarget> findFbo(U_map* state, U_symbol* owner, U_symbol* name) override;
  // Targets that are not the renderer's are left out, with a log line.
  U_val tonemap(U_map* state, const std::vector<std::shared_ptr<K_renderTarget>>& inputs,
                const std::vector<double>& weights, double exposure) override;
  std::shared_ptr<K_renderTarget> targetOf(const U_val& value) override;
  void drawFboTexture(const K_renderTarget& target, bool flip, bool noBlending) override;
  void drawRect2dEntries(const DrawParams& params) override;
  // The colour texels into the log (dumpFboFloats), named by the suffix.
  void dumpFbo(const K_renderTarget& target, const char* suffix) override;
  // The statistics report of the frame (GlStatsCollector::report).
  std::string timingText(const U_val& taskResult) override;

 private:
  std::shared_ptr<Renderer> renderer_;
};

// Fills the service rendererApi.
void installRendererHostService(K_platformServices& services);
