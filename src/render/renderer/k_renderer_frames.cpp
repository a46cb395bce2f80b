// Frames: the frame task every caller starts (an ordinary frame or a long
// exposure), the ordinary frame's preparation (camera, targets, meshes, the
// 3D interface layer and its glow) and its steps, which draw the particles a
// budget of draw calls at a time and end with the water reflection, and the
// long exposure, which adds up a frame for every whole millisecond of its
// window in random order.
//
// The task's value map is what callers read: output_fbo while the task runs
// and after it completes, render_id for an ordinary frame, and the count of
// sub-frames added so far for a long exposure. The promise completes with
// Ok(undefined).
#include <glad/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/support/k_vector_values.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_render_values.h"
#include "render/models/k_render_scene_defaults.h"
#include "render/particles/vey_particle_kinds.h"
#include "render/passes/k_mesh_passes.h"
#include "render/passes/k_particle_pass.h"
#include "render/passes/k_ui3d_nodes.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/renderer/k_gl_stats.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

U_val setting(K_platformApi& platform, U_symbol* key, const U_val& defaultValue) {
  U_val value;
  K_fileProviders::renderConfigSetting(platform, &value, S::base.get(), key, defaultValue);
  return value;
}

U_val baseValue(K_platformApi& platform, U_symbol* key) {
  return U_val::access(U_val(), K_fileProviders::renderConfigValue(platform), {U_val(S::base.get()), U_val(key)});
}

double numberOr(const U_val& value, double dflt) {
  double result = dflt;
  if (value.isInt() || value.isDouble()) value.doublePermissive(&result);
  return result;
}

int32_t intSetting(K_platformApi& platform, U_symbol* key, double dflt) {
  double value = numberOr(setting(platform, key, U_val(dflt)), dflt);
  if (!std::isfinite(value) || std::fabs(value) > 1e9) return 0;
  return int32_t(value);
}

// The shift of a down-sampled target's sides: the setting as an integer,
// modulo 32.
uint32_t shiftSetting(K_platformApi& platform, U_symbol* key, double dflt) {
  return uint32_t(intSetting(platform, key, dflt)) & 31u;
}

std::shared_ptr<FboInfo> clearedTarget(const U_val& renderCache, U_symbol* group, U_symbol* name, int32_t width,
                                       int32_t height) {
  std::shared_ptr<FboInfo> target =
      getOrCreateRenderTarget(renderCache.getMapZ(), group, name, width, height, GL_RGBA32F);
  bindAndClearFbo(*target);
  return target;
}

// The longest exposure a frame adds up (10,001 sub-frames); the duration
// comes from a show's settings, so anything else is brought into range.
constexpr double kLongestExposureSeconds = 10.0;

double checkedExposure(double seconds) {
  if (std::isnan(seconds)) {
    U_LOG(u"cameraExposureDuration ~p is no number; taken as 0", U_val(seconds));
    return 0.0;
  }
  if (seconds > kLongestExposureSeconds || seconds < -kLongestExposureSeconds) {
    double clamped = seconds > 0 ? kLongestExposureSeconds : -kLongestExposureSeconds;
    U_LOG(u"cameraExposureDuration ~p is out of range; taken as ~p", U_val(seconds), U_val(clamped));
    return clamped;
  }
  return seconds;
}

struct FrameSwitches {
  bool sparkSprites, sparkAuras, flameSprites, starSparks, trailSparks, smoke, reflections;
};

// What the steps of an ordinary frame hold.
struct FrameStepState {
  int32_t step = 0;
  int32_t budget = 1;
  FrameSwitches on{};
  U_val renderCache;
  DrawParams params;
  DrawParams mirrored;
  std::shared_ptr<FboInfo> base;
  U_val sparkFiles, sparkAuraFiles, flameFiles, smokeFiles;
  int32_t cursors[kParticleSubPassCount] = {};
  // The launches of the frame's definition: a sub-pass whose cursor is past
  // them has nothing left to draw.
  int32_t launches = 0;
  // The sub-pass steps, made on first use and kept for the frame's later
  // steps (the launch drawer draws from copies).
  U_val subPassSteps[4];
  // The star and trail sparks as their sprites placed them, for the kinds
  // whose mirrored sprites or auras the frame draws too.
  SparkCaptures captures;
  bool aurasAdded = false;
  std::weak_ptr<U_promise> promise;
};

// The switches that decide whether a sub-pass of the frame's order runs.
bool subPassOn(const FrameStepState& s, const ParticleSubPass& pass, bool trailAuras) {
  if (pass.mirrored && !s.on.reflections) return false;
  switch (pass.step) {
    case ParticleSubPassStep::Sprites:
    case ParticleSubPassStep::Auras: {
      if (pass.step == ParticleSubPassStep::Sprites ? !s.on.sparkSprites : !s.on.sparkAuras) return false;
      if (pass.kind == C_ParticleKind_Spark) return s.on.starSparks;
      return s.on.trailSparks && (pass.step == ParticleSubPassStep::Sprites || trailAuras);
    }
    case ParticleSubPassStep::Flames: return s.on.flameSprites;
    case ParticleSubPassStep::Smoke: return s.on.smoke;
  }
  return false;
}

bool renderSceneTruthy(const U_val& scene, U_symbol* key) { return U_val::access(U_val(), scene, key).isTruthy(); }

// One step of an ordinary frame: the sub-passes from their cursors while the
// budget lasts; once they are all done the auras are added, smoke and the
// water reflection drawn and the promise completed.
bool frameStep(Renderer& renderer, FrameStepState& s) {
  ++s.step;
  U_val stats = renderer.beginStats(U::internSymbol(U_val::newFormatted(u"step_~p", U_val(s.step)).getWcsPermissive()));
  const bool trailAuras = renderSceneTruthy(s.params.render_scene, S::R_drawTrailSparkAuras.get());
  int32_t used = 0;
  bool spent = false;
  auto runSubPass = [&](int32_t i) {
    const ParticleSubPass& pass = kParticleSubPasses[i];
    // A finished sub-pass binds, builds and draws nothing more: with a
    // budget of one draw call a frame has as many steps as draws.
    if (s.cursors[i] >= s.launches || !subPassOn(s, pass, trailAuras)) return;
    U_val& step = s.subPassSteps[int(pass.step)];
    if (step.isUndefined()) step = newParticleSubPassStep(renderer, pass.step, s.params.render_scene);
    const U_val& files = pass.program == ParticleProgramKind::Sparks   ? (pass.aura ? s.sparkAuraFiles : s.sparkFiles)
                         : pass.program == ParticleProgramKind::Flames ? s.flameFiles
                                                                       : s.smokeFiles;
    SparkCapture* capture = s.captures.of(pass.kind);
    const int32_t made =
        drawParticleSubPass(renderer, s.renderCache, step, pass.kind, pass.aura ? S::aura.get() : S::base.get(),
                            pass.mirrored ? s.mirrored : s.params, files, s.cursors[i], s.budget - used, capture,
                            sparkCaptureUse(pass, capture));
    if (pass.aura && made > 0) s.renderCache.getMapZ()->setAtKey(Renderer::blankAuraKey(), U_val(false));
    used += made;
    if (used >= s.budget) spent = true;
  };
  // Sparks, auras and flames, in the order of the sub-pass table; smoke
  // (its last entry) comes after the auras are added.
  for (int32_t i = 0; i + 1 < kParticleSubPassCount && !spent; ++i) runSubPass(i);
  if (!spent && !s.aurasAdded) {
    s.aurasAdded = true;
    // An aura target holding its clear adds nothing.
    if (!s.renderCache.getMapZ()->valAtKey(Renderer::blankAuraKey()).isTruthy()) addSparkAuras(renderer, s.renderCache);
  }
  if (!spent) runSubPass(kParticleSubPassCount - 1);
  // A software renderer keeps what the draw calls bin for each tile of the
  // target until a flush: the busiest frames' sparks held some 30 MB more
  // at 1080p, which stays with the driver once it has had it. A flush after
  // the step's draw calls bounds it to what one step draws; it costs a
  // graphics card nothing it would not do anyway.
  if (used > 0) glFlush();
  if (!spent) {
    if (s.on.reflections) drawWaterReflection(renderer, s.renderCache, s.params, s.base);
    // The captures are let go while the frame's context is current.
    s.captures = SparkCaptures();
    if (std::shared_ptr<U_promise> promise = s.promise.lock()) promise->complete(Result2::Ok(U_val()));
  }
  GlStatsCollector::exit(stats);
  return true;
}

// What the long exposure's steps hold.
struct LongExposureState {
  double exposure = 0;
  std::vector<int32_t> offsets;
  std::shared_ptr<U_task> subFrame;
  std::shared_ptr<FboInfo> accumulation;
  int32_t count = 0;
  DrawParams params;
  U_val renderCache;
};

}  // namespace

std::vector<int32_t> longExposureMilliseconds(double time, double exposure) {
  // Whole milliseconds (truncated toward zero), within what 32 bits hold.
  auto millis = [](double seconds) {
    double ms = std::trunc(seconds * 1000.0);
    return int64_t(std::max(-2147483648.0, std::min(2147483647.0, std::isfinite(ms) ? ms : 0.0)));
  };
  std::vector<int32_t> offsets;
  for (int64_t i = millis(time - exposure), last = millis(time); i <= last; ++i) offsets.push_back(int32_t(i));
  return offsets;
}

DrawParams mirroredDrawParams(const DrawParams& params) {
  DrawParams mirrored = params;
  mirrored.frontFace = params.frontFace == GL_CCW ? GL_CW : GL_CCW;
  // The reflection in the plane y = -0.5: y becomes -1 - y.
  glm::mat4 reflection(1.0f);
  reflection[1][1] = -1.0f;
  reflection[3][1] = -1.0f;
  mirrored.viewMatrix = params.viewMatrix * reflection;
  mirrored.isInReflection = true;
  return mirrored;
}

U_symbol* Renderer::blankUi3dKey() {
  static U_symbol* const key = U::internSymbol(u"ui3d_blank");
  return key;
}

U_symbol* Renderer::blankAuraKey() {
  static U_symbol* const key = U::internSymbol(u"aura_blank");
  return key;
}

std::shared_ptr<U_task> Renderer::createFrameTask(const DrawParams& params, const U_val& renderCache) {
  double exposure = numberOr(U_val::access(U_val(), params.render_scene, S::cameraExposureDuration.get()), 0.0);
  if (exposure != 0.0) return createRenderSceneTask_longexposure(params, renderCache);
  return createRenderSceneTask(params, renderCache);
}

std::shared_ptr<U_task> Renderer::createRenderSceneTask(const DrawParams& paramsIn, const U_val& renderCache) {
  ++renderCount_;
  glRenderObjectCache_->cleanup();
  K_platformApi& platform = *platform_;
  DrawParams params = paramsIn;
  const U_val& scene = params.render_scene;

  U_dvec3 cameraPos{0, 0, 0};
  U_fori cameraOri{0, 0, 0, 0};
  convert_from_uval(cameraPos, U_val::access(U_val(), scene, S::cameraPos.get()));
  convert_from_uval(cameraOri, U_val::access(U_val(), scene, S::cameraOri.get()));
  const double fovy = numberOr(U_val::access(U_val(), scene, S::camera_fovy.get()), 0.0);
  const double zNear = numberOr(U_val::access(U_val(), scene, S::z_near.get()), 0.0);
  const double zFar = numberOr(U_val::access(U_val(), scene, S::z_far.get()), 0.0);
  params.viewMatrix = viewMatrix(cameraPos, cameraOri);
  params.projectionMatrix = perspectiveMatrix(float(params.aspect), float(fovy), float(zNear), float(zFar));

  if (baseValue(platform, S::log_scene.get()).isTruthy()) {
    U::PrettyPrintScope pretty(true);
    U_LOG(u"Render::createRenderSceneTask() drawParams.render_scene:\n~p", scene);
  }
  U_val debugMouse =
      U_val::access(U_val::newArray({U_val(0), U_val(0), U_val(0), U_val(0)}), scene, S::debug_mouse.get());
  if (baseValue(platform, S::log_debug_hover.get()).isTruthy())
    U_LOG(u"Render::createRenderSceneTask() :debug_mouse ~p", debugMouse);

  U_VERIFY(renderCache.isMap());
  U_map* cache = renderCache.getMapZ();
  for (U_symbol* group : {S::reflect.get(), S::n_main.get()})
    if (!cache->valAtKey(group).isMap()) cache->setAtKey(group, U_val::newMap());

  // Only this frame's failed programs count for its tone map.
  clearGlUseProgramFailed();
  glDepthMask(GL_TRUE);

  auto state = std::make_shared<FrameStepState>();
  FrameSwitches& on = state->on;
  on.sparkSprites = setting(platform, S::draw_spark_sprites.get(), U_val(true)).isTruthy();
  on.sparkAuras = setting(platform, S::draw_spark_auras.get(), U_val(false)).isTruthy();
  on.flameSprites = setting(platform, S::draw_flame_sprites.get(), U_val(true)).isTruthy();
  on.starSparks = setting(platform, S::draw_star_sparks.get(), U_val(true)).isTruthy();
  on.trailSparks = setting(platform, S::draw_trail_sparks.get(), U_val(true)).isTruthy();
  on.smoke = setting(platform, S::draw_smoke_sprites.get(), U_val(true)).isTruthy() &&
             scene[U_val(S::drawSmoke.get())].isTruthy();
  on.reflections = setting(platform, S::draw_reflection.get(), U_val(true)).isTruthy() &&
                   scene[U_val(S::drawReflections.get())].isTruthy();
  const bool meshes = setting(platform, S::draw_mesh_entries.get(), U_val(true)).isTruthy();
  const bool lines = setting(platform, S::draw_line_entries.get(), U_val(true)).isTruthy();
  const uint32_t reflectionShift = shiftSetting(platform, S::reflection_downsamples.get(), 1.0);
  const uint32_t auraShift = shiftSetting(platform, S::spark_aura_downsamples.get(), 0.0);
  U_val blurConfig = setting(platform, S::small_blur_config.get(), U_val::newArray());

  const int32_t w = params.resolution.x, h = params.resolution.y;
  // The aura target is cleared only after a frame that drew into it: a
  // frame whose auras drew nothing (auras off, no spark alive) left it
  // holding its clear, and its addition onto the frame is left out. Only
  // its colour is cleared: nothing tests against its depth.
  std::shared_ptr<FboInfo> aura = getOrCreateRenderTarget(
      cache, S::n_main.get(), S::aura.get(), std::max(64, w >> auraShift), std::max(64, h >> auraShift), GL_RGBA32F);
  if (!cache->valAtKey(blankAuraKey()).isTruthy()) {
    bindFbo(*aura);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    cache->setAtKey(blankAuraKey(), U_val(true));
  }
  // In a frame written to a file (a movie's, an icon's), an interface
  // layer that has had nothing to draw yet gets neither its target nor its
  // glow target: two frames of floats with their depth, 37 MB of zeros at
  // 720p. Whatever reads them finds none and leaves them out, as it leaves
  // out a blank layer; the first frame with something to draw makes them,
  // cleared, and they are kept from then on. (The layer's pass still takes
  // its program, so that a broken one shows.)
  auto kept = [&](U_symbol* name) {
    return U_val::access(U_val(), renderCache, U_val(S::n_main.get()), U_val(name)).isArray();
  };
  const bool noLayer = lines && params.layerTargetsWhenDrawn &&
                       Ui3dNodeDrawer::drawsNothing(U_val::access(U_val(), scene, U_val(S::ui3d.get()))) &&
                       !kept(S::ui3d.get()) && !kept(S::small_blur_out.get());
  if (noLayer) {
    // Nothing is made.
  } else if (cache->valAtKey(blankUi3dKey()).isTruthy()) {
    // After a frame whose interface layer drew nothing the glow target
    // still holds its clear (a target made or resized now starts cleared).
    getOrCreateRenderTarget(cache, S::n_main.get(), S::small_blur_out.get(), w, h, GL_RGBA32F);
  } else {
    clearedTarget(renderCache, S::n_main.get(), S::small_blur_out.get(), w, h);
  }
  state->params = params;
  state->mirrored = mirroredDrawParams(params);
  // With a still camera a movie's frames start from the meshes the frame
  // before drew, copied, instead of clearing and drawing them again.
  U_val meshInputs;
  if (meshes && params.keepsStillMeshes)
    meshInputs =
        U_val::newArray({meshPassInputs(*this, params, std::max(1, w), std::max(1, h)),
                         on.reflections ? meshPassInputs(*this, state->mirrored, std::max(1, w >> reflectionShift),
                                                         std::max(1, h >> reflectionShift))
                                        : U_val()});
  if (meshInputs.isArray() && (meshInputs[0].isUndefined() || (on.reflections && meshInputs[1].isUndefined())))
    meshInputs = U_val();
  const bool meshesKept = restoreKeptMeshes(renderCache, meshInputs);
  if (!meshesKept) {
    clearedTarget(renderCache, S::n_main.get(), S::base.get(), w, h);
    if (on.reflections)
      clearedTarget(renderCache, S::reflect.get(), S::base.get(), w >> reflectionShift, h >> reflectionShift);
  }

  const bool disableMotionPaths = renderSceneTruthy(scene, S::disable_motion_paths.get());
  state->sparkFiles = particleProgramFiles(ParticleProgramKind::Sparks, disableMotionPaths);
  state->sparkAuraFiles = particleProgramFiles(ParticleProgramKind::Sparks, disableMotionPaths, true);
  state->flameFiles = particleProgramFiles(ParticleProgramKind::Flames, disableMotionPaths);
  state->smokeFiles = particleProgramFiles(ParticleProgramKind::Smoke, disableMotionPaths);
  state->renderCache = renderCache;
  state->base = renderTargetAt(cache, S::n_main.get(), S::base.get());
  std::shared_ptr<Vey_particleDefinition> definition;
  if (particleDefinitionFromVal(U_val::access(U_val(), scene, U_val(S::particle_definition.get())), &definition) ==
          Ok &&
      definition)
    state->launches = int32_t(std::min<size_t>(definition->compiled_launches_.size(), INT32_MAX));
  // A kind's sparks are captured as its sprites draw them when its mirrored
  // sprites or its auras draw them again.
  const bool trailAuras = renderSceneTruthy(scene, S::R_drawTrailSparkAuras.get());
  for (int32_t kind : {C_ParticleKind_Spark, C_ParticleKind_Trail}) {
    bool writer = false, reader = false;
    for (const ParticleSubPass& pass : kParticleSubPasses) {
      if (pass.kind != kind || pass.program != ParticleProgramKind::Sparks || !subPassOn(*state, pass, trailAuras))
        continue;
      if (pass.step == ParticleSubPassStep::Sprites && !pass.mirrored) writer = true;
      else reader = true;
    }
    if (writer && reader && state->launches > 0) prepareSparkCapture(*state->captures.of(kind), params, kind);
  }

  if (meshes) {
    U_val stats = beginStats(S::mesh_entries.get());
    bool drawn = drawMeshEntries(*this, renderCache, params, !meshesKept).isOk();
    if (on.reflections) drawn = drawMeshEntries(*this, renderCache, state->mirrored, !meshesKept).isOk() && drawn;
    if (!meshesKept && params.keepsStillMeshes) keepMeshes(renderCache, drawn ? meshInputs : U_val());
    GlStatsCollector::exit(stats);
  }
  bool blankLayer = false;
  if (lines) {
    const Result2 drawn = drawUi3d(params, renderCache);
    // A layer that drew nothing holds only its clear, and so does its glow
    // target, cleared above: the blur of nothing is nothing, and its mip
    // levels, stages and composite over the whole frame are skipped.
    blankLayer = drawn.isOk() && drawn.okValue() == U_val(0);
    // A layer whose program could not be used on its first frame has no
    // target yet: nothing to blur.
    std::shared_ptr<FboInfo> layer;
    U_val stored = U_val::access(U_val(), renderCache, U_val(S::n_main.get()), U_val(S::ui3d.get()));
    if (stored.isArray() && stored.length() >= 4) fboInfoFromVal(stored[3], &layer);
    U_val stats = beginStats(S::small_blur.get());
    if (layer && !blankLayer)
      blur(renderCache, S::n_main.get(), renderTargetAt(cache, S::n_main.get(), S::small_blur_out.get()), layer,
           blurConfig);
    GlStatsCollector::exit(stats);
  }
  cache->setAtKey(blankUi3dKey(), U_val(blankLayer));

  std::shared_ptr<U_task> task = U_task::makeShared();
  task->state_ = U_val::newMap({S::output_fbo.get(), U_val(state->base), S::render_id.get(), U_val(renderCount_)});
  double perStep = numberOr(baseValue(platform, S::R_progressive_render_draw_calls_per_step.get()), 1.0);
  state->budget = std::isfinite(perStep) && perStep >= 1.0 ? int32_t(std::min(perStep, 1e9)) : 1;
  if (params.drawCallsPerStep > 0) state->budget = params.drawCallsPerStep;
  state->promise = task->promise_;
  task->setStepFunction([this, state] { return frameStep(*this, *state); });
  return task;
}

std::shared_ptr<U_task> Renderer::createRenderSceneTask_longexposure(const DrawParams& params,
                                                                     const U_val& renderCache) {
  auto state = std::make_shared<LongExposureState>();
  state->params = params;
  state->renderCache = renderCache;
  U_VERIFY(renderCache.isMap());
  state->accumulation =
      clearedTarget(renderCache, S::n_main.get(), S::accum.get(), params.resolution.x, params.resolution.y);
  state->exposure =
      checkedExposure(numberOr(U_val::access(U_val(), params.render_scene, S::cameraExposureDuration.get()), 0.0));
  state->offsets = longExposureMilliseconds(params.time, state->exposure);

  std::shared_ptr<U_task> task = U_task::makeShared();
  task->state_ = U_val::newMap({S::output_fbo.get(), U_val(state->accumulation)});
  std::weak_ptr<U_promise> weakPromise = task->promise_;
  U_val value = task->state_;
  task->setStepFunction([this, state, weakPromise, value]() mutable {
    LongExposureState& s = *state;
    if (!s.subFrame) {
      if (s.offsets.empty()) {
        s.renderCache = U_val();
        if (std::shared_ptr<U_promise> promise = weakPromise.lock()) promise->complete(Result2::Ok(U_val()));
        return true;
      }
      // The seed may be any 32-bit pattern (the millisecond clock wraps):
      // taken unsigned, so the index stays in the list.
      const uint32_t seed = uint32_t(static_cast<K_randomGeneratorApi*>(platform_)->newRandomSeed());
      const size_t k = size_t(seed % uint32_t(s.offsets.size()));
      const int32_t offset = s.offsets[k];
      s.offsets.erase(s.offsets.begin() + std::ptrdiff_t(k));
      s.params.time = offset * 0.001;
      s.subFrame = createRenderSceneTask(s.params, s.renderCache);
      return true;
    }
    if (!s.subFrame->promise_->poll(1)) return false;
    std::shared_ptr<FboInfo> frame;
    fboInfoFromVal(U_val::access(U_val(), s.subFrame->state_, S::output_fbo.get()), &frame);
    glBindFramebuffer(GL_FRAMEBUFFER, s.accumulation->fbo_->id_);
    if (frame) drawFboTexture(frame, false, false);
    ++s.count;
    value.setAtKey(S::accumulated_frame_count.get(), U_val(s.count));
    s.subFrame.reset();
    return true;
  });
  return task;
}
