// The canvas host's face of the renderer.
#include "render/renderer/k_renderer_host_api.h"

#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_render_values.h"
#include "render/renderer/k_diffraction.h"
#include "render/renderer/k_gl_stats.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_map.h"

namespace {

// A pointer to a target the caller holds, for the renderer's calls that
// take shared pointers; it owns nothing.
std::shared_ptr<FboInfo> borrowed(const K_renderTarget& target) {
  // The cast fails for any other kind of target, and callers then get null, which they must test
  // before use.
  const FboInfo* fbo = dynamic_cast<const FboInfo*>(&target);
  // This aliases an empty shared_ptr, so there is no control block and use_count() is 0. The
  // result is good only while the caller's target lives; a copy kept past the call would dangle.
  return fbo ? std::shared_ptr<FboInfo>(std::shared_ptr<FboInfo>(), const_cast<FboInfo*>(fbo)) : nullptr;
}

}  // namespace

// Renderer::blur verifies that this task is complete, so a host waits on the promise before it
// starts such passes.
std::shared_ptr<U_promise> RendererHostApi::resetTask() { return renderer_->getResetTask()->promise_; }

std::shared_ptr<U_task> RendererHostApi::createFrameTask(const DrawParams& params, U_map* state) {
  return renderer_->createFrameTask(params, U_val(state));
}

U_val RendererHostApi::diffractionParmsFromConfig(K_platformApi* platform) {
  std::u16string fault;
  U_val parms = newDiffractionParms(*platform, &fault);
  // The undefined value is still returned after the log line; createDiffractionTask answers it
  // with null because it is not a map.
  if (parms.isUndefined())
    U_LOG(
        u"the diffraction parameters cannot be used: render_config.txt base key ~p is missing, of the wrong kind or "
        u"out of range; no diffraction task",
        U_val(fault.c_str()));
  return parms;
}

std::shared_ptr<U_task> RendererHostApi::createDiffractionTask(const DrawParams& params, const U_val& diffractionParms,
                                                               U_map* state) {
  // Parameters at fault were logged when they were made.
  if (!diffractionParms.isMap()) return nullptr;
  return renderer_->createDiffractionTask(params, diffractionParms, U_val(state));
}

void RendererHostApi::drawDiffractionTaskStatus(const DrawParams& params, U_map* state, const U_val& taskResult) {
  renderer_->drawDiffractionTaskStatus(params, U_val(state), taskResult);
}

std::shared_ptr<K_renderTarget> RendererHostApi::findFbo(U_map* state, U_symbol* owner, U_symbol* name) {
  U_val entry = U_val::access(U_val(), U_val(state), U_val(owner), U_val(name));
  std::shared_ptr<FboInfo> target;
  // Element 3 of the entry holds the boxed target. A missing, non-array or shorter entry leaves
  // the result null.
  if (entry.isArray() && entry.length() >= 4) fboInfoFromVal(entry[3], &target);
  return target;
}

U_val RendererHostApi::tonemap(U_map* state, const std::vector<std::shared_ptr<K_renderTarget>>& inputs,
                               const std::vector<double>& weights, double exposure) {
  U_val fbos = U_val::newArray();
  U_val prescales = U_val::newArray();
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::shared_ptr<FboInfo> fbo = std::dynamic_pointer_cast<FboInfo>(inputs[i]);
    if (!fbo) {
      U_LOG(u"RendererHostApi::tonemap() input ~p is not a render target of the renderer; left out", U_val(int32_t(i)));
      continue;
    }
    fbos.push(U_val(fbo));
    // Both arrays grow together, so they stay parallel when an input is skipped. The weight is
    // taken by the input's own index: inputs A, foreign, B with weights 0.5, 2, 3 give targets A,
    // B with prescales 0.5, 3. Inputs beyond the end of weights get 1.0.
    prescales.push(U_val(i < weights.size() ? weights[i] : 1.0));
  }
  // With no usable input the renderer is not called, and the caller gets an empty map.
  if (fbos.length() == 0) return U_val::newMap();
  return renderer_->tonemap(U_val(state), fbos, prescales, exposure);
}

std::shared_ptr<K_renderTarget> RendererHostApi::targetOf(const U_val& value) {
  std::shared_ptr<FboInfo> fbo;
  // FboInfo is tried first because a box is opened by its exact type, not by its base; the base
  // type is asked for only when that fails.
  if (value.isSharedPtr() && fboInfoFromVal(value, &fbo) == Ok) return fbo;
  std::shared_ptr<K_renderTarget> plain;
  value.getSharedPtr(&plain);
  return plain;
}

void RendererHostApi::drawFboTexture(const K_renderTarget& target, bool flip, bool noBlending) {
  std::shared_ptr<FboInfo> fbo = borrowed(target);
  if (!fbo) {
    U_LOG(u"RendererHostApi::drawFboTexture() the target is not the renderer's; nothing drawn");
    return;
  }
  renderer_->drawFboTexture(fbo, flip, noBlending);
}

void RendererHostApi::drawRect2dEntries(const DrawParams& params) { renderer_->drawRect2dEntries(params); }

void RendererHostApi::dumpFbo(const K_renderTarget& target, const char* suffix) {
  // Unlike drawFboTexture, a foreign target is passed over without a log line.
  if (std::shared_ptr<FboInfo> fbo = borrowed(target)) renderer_->dumpFboFloats(fbo, suffix);
}

std::string RendererHostApi::timingText(const U_val& taskResult) {
  return GlStatsCollector::report(*renderer_, taskResult);
}

void installRendererHostService(K_platformServices& services) {
  services.rendererApi = [](K_platformApi* platform) -> std::shared_ptr<K_rendererApi> {
    // The platform is asked on each call, so a null answer is not remembered. Each new face shares
    // ownership of the renderer, while the stored lambda captures nothing and keeps no renderer
    // alive.
    std::shared_ptr<Renderer> renderer = platform->getRenderer();
    if (!renderer) return nullptr;
    return std::make_shared<RendererHostApi>(renderer);
  };
}
