// The particle pass's draw steps, its launch drawer, its sub-passes and the
// aura addition.
#include "render/passes/k_particle_pass.h"

#include <glad/gl.h>

#include <cstdint>

#include "k/files/k_file_val_provider.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/draw/k_draw_step.h"
#include "render/draw/k_renderer_pass_api.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render/models/k_render_scene.h"
#include "render/particles/vey_lifetime_program.h"
#include "render/passes/k_particle_targets.h"
#include "render/proxy/k_proxy_values.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// GL_RGBA32F: the texels of every particle buffer.
constexpr int32_t kBufferTexelFormat = 0x8814;
// Smoke is blended with its source colour added as it is and the target scaled by one minus the
// source alpha, so the smoke fragments must carry colours already multiplied by their alpha.
constexpr int32_t kGlOne = 1, kGlOneMinusSrcAlpha = 771;
// The sub-pass's own textures (5, 13, 14) and the launch's buffers (7, 8, 10) are bound together
// in one draw step, so no two of these units may be equal.
constexpr int32_t kPuffUnit = 5, kBreakDirectionsUnit = 7, kInstructionsUnit = 8, kInfosUnit = 10,
                  kSmokeFlipbookUnit = 13, kSmokePuffUnit = 14;

// One entry of a step's uniforms list: the setter, the uniform's name, then the value. Setters
// that take several numbers hold them side by side after the name, and drawLaunches builds those
// by hand.
U_val uniform(const U_symbolConstant& type, const U_symbolConstant& name, const U_val& value) {
  return U_val::newArray({U_val(type.get()), U_val(name.get()), value});
}

// One entry of a step's textures list. The unit has to match the number given to the sampler's
// Uniform1i entry, which is why both are written from the same constant.
U_val texture2d(int32_t unit, const std::shared_ptr<RenderTexture2dProxy>& proxy) {
  return U_val::newArray({U_val(S::GL_TEXTURE_2D_.get()), U_val(unit), valFromTexture2dProxy(proxy)});
}

// Like texture2d, with the texel format as a fourth element, since a buffer has no format of its
// own until it is seen through a texture.
U_val textureBuffer(int32_t unit, const std::shared_ptr<RenderBufferProxy>& proxy) {
  return U_val::newArray(
      {U_val(S::GL_TEXTURE_BUFFER_.get()), U_val(unit), valFromBufferProxy(proxy), U_val(kBufferTexelFormat)});
}

// Appends in place. The list is a handle on a shared array, so pushing into a list taken out of a
// step changes that step.
void pushAll(const U_val& list, std::initializer_list<U_val> values) {
  for (const U_val& value : values) list.push(value);
}

// The map must really be a map, as its pointer is used unchecked. The returned value shares its
// contents with the map, which lets callers edit a step's lists and tables through it.
U_val field(const U_val& map, const U_symbolConstant& key) { return map.getMapZ()->valAtKey(key.get()); }

// A captured spark: two vec4 varyings, interleaved.
constexpr int32_t kCapturedSparkBytes = 8 * int32_t(sizeof(float));

// Whether the launch draws the kind at the time: from its start until its
// longest child has died, and only with particles.
bool launchDraws(const CompiledLaunch& launch, int32_t kind, double t) {
  // The end is exclusive. With t0 = 10, a duration of 2 and a longest child of 3, the kind is
  // drawn for 10 <= t < 15. prepareSparkCapture and drawLaunches must both decide by this test, or
  // the capture's size would not fit what is written.
  const LifetimeProgram::ParticleProgram& row = launch.program->programs[kind];
  return t >= launch.t0 && t < launch.t0 + launch.duration + double(row.max_child_duration) && row.n_particles >= 1;
}

// Answers null when the scene holds nothing that converts to a particle definition; the callers
// take that as nothing to draw.
std::shared_ptr<Vey_particleDefinition> definitionOf(const DrawParams& params) {
  std::shared_ptr<Vey_particleDefinition> definition;
  if (particleDefinitionFromVal(U_val::access(U_val(), params.render_scene, U_val(S::particle_definition.get())),
                                &definition) != Ok)
    return nullptr;
  return definition;
}

}  // namespace

// Lists the sources of a sub-pass's program, the switch files ahead of the shaders. Sparks with
// both switches on give spark-auras, disable-motion-paths, physics, spark_physics, then the
// sparkBillboardPoints pair. The auras switch has no effect on flames or smoke.
U_val particleProgramFiles(ParticleProgramKind kind, bool disableMotionPaths, bool auras) {
  const char16_t* vertex = u"gpu/shader_sparkBillboardPoints.vert";
  const char16_t* fragment = u"gpu/shader_sparkBillboardPoints.frag";
  if (kind == ParticleProgramKind::Flames) {
    vertex = u"gpu/shader_flameBillboardPoints.vert";
    fragment = u"gpu/shader_flameBillboardPoints.frag";
  } else if (kind == ParticleProgramKind::Smoke) {
    vertex = u"gpu/shader_smokeBillboardPoints.vert";
    fragment = u"gpu/shader_smokeBillboardPoints.frag";
  }
  U_val files = U_val::newArray();
  if (auras && kind == ParticleProgramKind::Sparks) files.push(U_val(u"gpu/spark-auras.glsl"));
  if (disableMotionPaths) files.push(U_val(u"gpu/disable-motion-paths.glsl"));
  files.push(U_val(u"gpu/physics.vert"));
  if (kind == ParticleProgramKind::Sparks) files.push(U_val(u"gpu/spark_physics.vert"));
  pushAll(files, {U_val(vertex), U_val(fragment)});
  return files;
}

// The order is the layout of a captured spark: vSparkWorld fills bytes 0 to 15 and vSparkLight
// bytes 16 to 31. prepareSparkCapture points attributes 0 and 1 at those places, so a change here
// needs one there.
U_val sparkCaptureVaryings() { return U_val::newArray({U_val(u"vSparkWorld"), U_val(u"vSparkLight")}); }

// Here spark_captured.vert takes the place of the physics sources, since the sparks come from the
// capture as vertex attributes. For the same reason there is no motion path switch.
U_val capturedSparkProgramFiles(bool auras) {
  U_val files = U_val::newArray();
  if (auras) files.push(U_val(u"gpu/spark-auras.glsl"));
  pushAll(files, {U_val(u"gpu/spark_captured.vert"), U_val(u"gpu/shader_sparkBillboardPoints.vert"),
                  U_val(u"gpu/shader_sparkBillboardPoints.frag")});
  return files;
}

// Sizes the capture for the sparks of one kind alive at the time of params. It has to run before
// the sub-passes that use the capture, with the same definition and time. Every early return
// leaves capacity at 0, which sparkCaptureUse reads as no capture.
void prepareSparkCapture(SparkCapture& capture, const DrawParams& params, int32_t kind) {
  capture.firsts.clear();
  capture.used = 0;
  capture.capacity = 0;
  capture.complete = false;
  std::shared_ptr<Vey_particleDefinition> definition = definitionOf(params);
  if (!definition) return;
  // Summed in 64 bits so that the total cannot wrap before it is compared with the limit. At 32
  // bytes a spark, the limit is 67108863 sparks.
  int64_t sparks = 0;
  for (const CompiledLaunch& launch : definition->compiled_launches_)
    if (launchDraws(launch, kind, params.time)) sparks += launch.program->programs[kind].n_particles;
  // A buffer past what 32-bit offsets reach is not captured: the sub-passes
  // then draw from the physics as they always could.
  if (sparks == 0 || sparks > INT32_MAX / kCapturedSparkBytes) return;
  // One slot for each launch, by its index in the definition. -1 means that nothing was captured
  // for it; drawLaunches puts in the index of the launch's first spark.
  capture.firsts.assign(definition->compiled_launches_.size(), -1);
  capture.capacity = int32_t(sparks);
  // The storage is filled by transform feedback and read back as vertices, without passing through
  // the CPU. 1000 sparks take 32000 bytes.
  allocateGLBuffer(u"spark_capture", capture.buffer, GL_STREAM_COPY, int64_t(sparks) * kCapturedSparkBytes);
  // The vertex array is set up once and kept. It records the buffer object's id and not its
  // storage, so it relies on capture.buffer keeping its id when later frames give it a new size.
  if (!capture.vertexArray) {
    ensureGLVertexArray(u"spark_capture", capture.vertexArray);
    // Both bindings are put back below, so that making the vertex array leaves the caller's GL
    // state as it was. The array buffer needs its own restore because that binding is not part of
    // a vertex array.
    GLint savedBuffer = 0, savedArray = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedArray);
    glBindVertexArray(capture.vertexArray->id_);
    glBindBuffer(GL_ARRAY_BUFFER, capture.buffer->id_);
    // Attribute 0 starts at byte 0 and attribute 1 at byte 16 of each 32-byte spark.
    for (GLuint attribute = 0; attribute < 2; ++attribute) {
      glEnableVertexAttribArray(attribute);
      glVertexAttribPointer(attribute, 4, GL_FLOAT, GL_FALSE, kCapturedSparkBytes,
                            reinterpret_cast<const void*>(uintptr_t(attribute) * 4 * sizeof(float)));
    }
    glBindVertexArray(GLuint(savedArray));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(savedBuffer));
  }
}

// Sparks and trails have a capture each, as their particles differ. Other kinds get null, and are
// then drawn without one.
SparkCapture* SparkCaptures::of(int32_t kind) {
  if (kind == C_ParticleKind_Spark) return &kinds[0];
  if (kind == C_ParticleKind_Trail) return &kinds[1];
  return nullptr;
}

// The unmirrored sprites write the capture, and the mirrored sprites and auras of the same kind
// read it. This relies on the writer standing before its readers in kParticleSubPasses. While the
// capture is incomplete, as when the budget stopped the writer halfway, the others fall back to
// the physics.
SparkCaptureUse sparkCaptureUse(const ParticleSubPass& pass, const SparkCapture* capture) {
  if (pass.program != ParticleProgramKind::Sparks || !capture || capture->capacity == 0) return SparkCaptureUse::None;
  if (pass.step == ParticleSubPassStep::Sprites && !pass.mirrored) return SparkCaptureUse::Write;
  return capture->complete ? SparkCaptureUse::Read : SparkCaptureUse::None;
}

U_val newParticleSubPassStep(RendererPassApi& renderer, ParticleSubPassStep which, const U_val& renderScene) {
  U_val step = renderer.defaultParticleDrawStep();
  // These are handles on the step's own containers, so the pushes below fill the step that is
  // returned.
  U_val uniforms = field(step, S::uniforms), textures = field(step, S::textures), states = field(step, S::states);
  switch (which) {
    case ParticleSubPassStep::Sprites:
    case ParticleSubPassStep::Auras: {
      const bool auras = which == ParticleSubPassStep::Auras;
      // Sprites and auras share the same shader sources, and these two flags tell them apart: one
      // of them is 1 and the other 0. Both are set in either case, as a program keeps its uniform
      // values between draws.
      pushAll(uniforms, {uniform(S::Uniform1ui, S::uIsSpritePass, U_val(auras ? 0 : 1)),
                         uniform(S::Uniform1ui, S::uIsAuraPass, U_val(auras ? 1 : 0))});
      // Nothing writes the aura target's depth: every aura fragment would
      // pass a test against its clear, and a software renderer would still
      // read the depth of each (a tenth of the auras' time).
      if (auras) field(step, S::enables).setAtKey(S::GL_DEPTH_TEST_.get(), U_val(false));
      break;
    }
    case ParticleSubPassStep::Flames:
      pushAll(uniforms, {uniform(S::Uniform1i, S::uPuffTexture, U_val(kPuffUnit)),
                         uniform(S::Uniform1i, S::uSmokePuffTexture, U_val(kSmokePuffUnit)),
                         uniform(S::Uniform1i, S::uSmokeFlipbookTexture, U_val(kSmokeFlipbookUnit))});
      pushAll(textures,
              {texture2d(kPuffUnit, renderer.puffTexture()), texture2d(kSmokePuffUnit, renderer.smokePuffTexture()),
               texture2d(kSmokeFlipbookUnit, renderer.smokeFlipbookTexture())});
      states.setAtKey(S::shader_filenames.get(), particleProgramFiles(ParticleProgramKind::Flames, false));
      break;
    case ParticleSubPassStep::Smoke: {
      double response = 0.0;
      U_val value = U_val::access(U_val(), renderScene, U_val(S::smokeLightResponse.get()));
      // A missing setting leaves 0. A value that is no number is put back to 0 too, whatever the
      // failed conversion left behind.
      if (value.isDefined() && value.doublePermissive(&response) != Ok) response = 0.0;
      pushAll(uniforms, {uniform(S::Uniform1f, S::uSmokeLightResponse, U_val(response)),
                         uniform(S::Uniform1i, S::uPuffTexture, U_val(kPuffUnit))});
      textures.push(texture2d(kPuffUnit, renderer.puffTexture()));
      field(step, S::enables).setAtKey(S::GL_DEPTH_TEST_.get(), U_val(true));
      states.setAtKey(S::BlendFunc.get(), U_val::newArray({U_val(kGlOne), U_val(kGlOneMinusSrcAlpha)}));
      states.setAtKey(S::shader_filenames.get(), particleProgramFiles(ParticleProgramKind::Smoke, false));
      break;
    }
  }
  return step;
}

// Answers null when the program cannot be used; otherwise the program is current on return. The
// varyings go in with the files because GL fixes the captured outputs when it links a program.
std::shared_ptr<HotReloadProgramInfo> ProgramHolder::use(const U_val& files, const U_val& varyings) const {
  std::shared_ptr<HotReloadProgramInfo> program = renderer.programInfo(files, varyings);
  return renderer.useProgram(program) ? program : nullptr;
}

int32_t drawLaunches(RendererPassApi& renderer, const DrawParams& params, int32_t kind,
                     const std::shared_ptr<HotReloadProgramInfo>& program, int32_t& cursor, const U_val& step,
                     int32_t budget, SparkCapture* capture, SparkCaptureUse use) {
  // Draws launches from the cursor on, until the budget or the list is used up, and answers how
  // many were drawn. Launches that are idle move the cursor without costing budget. With five
  // launches, the second idle, and a budget of 2, the first call draws 0 and 2 and leaves the
  // cursor at 3; the next draws 3 and 4 and leaves it at 5.
  std::shared_ptr<Vey_particleDefinition> definition = definitionOf(params);
  if (!definition) return 0;
  if (!capture) use = SparkCaptureUse::None;
  // A capture sized for another definition is neither written nor read.
  if (use != SparkCaptureUse::None && capture->firsts.size() != definition->compiled_launches_.size()) {
    // Clearing both fields makes sparkCaptureUse answer None for the later sub-passes as well.
    capture->complete = false;
    capture->capacity = 0;
    use = SparkCaptureUse::None;
  }
  // The caller uses the same step for several sub-passes, so the entries pushed here must go into
  // a copy. Without it, the uniforms of one kind would pile up on those of another.
  U_val kindStep = step.clone(2);
  pushAll(field(kindStep, S::uniforms),
          {uniform(S::Uniform1i, S::uParticleType, U_val(kind)),
           uniform(S::Uniform1i, S::uInstructionTexture, U_val(kInstructionsUnit)),
           uniform(S::Uniform1i, S::uBreakSpherePointsTexture, U_val(kBreakDirectionsUnit)),
           uniform(S::Uniform1i, S::uInfosTexture, U_val(kInfosUnit))});
  const int32_t n = int32_t(definition->compiled_launches_.size());
  // Also covers a definition without launches, where the index below would be out of range. A
  // sub-pass that has finished returns here, leaving its capture untouched.
  if (cursor >= n) return 0;
  int32_t count = 0;
  while (count < budget) {
    const CompiledLaunch& launch = definition->compiled_launches_[size_t(cursor)];
    LifetimeProgram& lifetime = *launch.program;
    const LifetimeProgram::ParticleProgram& row = lifetime.programs[kind];
    // A launch read from the capture draws only the sparks captured for it
    // (none when it was not drawn then: a definition changed in between).
    const bool uncaptured =
        use == SparkCaptureUse::Read &&
        (capture->firsts[size_t(cursor)] < 0 || row.n_particles > capture->used - capture->firsts[size_t(cursor)]);
    if (launchDraws(launch, kind, params.time) && !uncaptured) {
      // A fresh copy for each launch, so that its uniforms, textures and draw call do not carry
      // over to the next one.
      U_val launchStep = kindStep.clone(2);
      pushAll(field(launchStep, S::uniforms),
              {uniform(S::Uniform1ui, S::uShotRandomSeed, U_val(launch.randomSeed)),
               U_val::newArray({U_val(S::Uniform3f.get()), U_val(S::uShotPos.get()), U_val(double(launch.pos.x)),
                                U_val(double(launch.pos.y)), U_val(double(launch.pos.z))}),
               U_val::newArray({U_val(S::Uniform3f.get()), U_val(S::uShotVel.get()), U_val(double(launch.vel.x)),
                                U_val(double(launch.vel.y)), U_val(double(launch.vel.z))}),
               uniform(S::Uniform1f, S::uShotT0, U_val(launch.t0)),
               uniform(S::Uniform1f, S::uShotDuration, U_val(launch.duration)),
               uniform(S::Uniform1f, S::uShotWindFriction, U_val(launch.windFriction)),
               uniform(S::Uniform1f, S::uShotGravityFactor, U_val(launch.gravityFactor)),
               uniform(S::Uniform1i, S::uShotMotionFlags, U_val(launch.motionFlags)),
               uniform(S::Uniform1i, S::uProgramParticleCount, U_val(row.n_particles)),
               uniform(S::Uniform1i, S::uInstructionCount, U_val(int32_t(row.instructions.size())))});
      // A program without break directions gets its instruction buffer on that unit, so that the
      // sampler has a buffer texture bound in every case.
      const std::shared_ptr<RenderBufferProxy>& directions =
          lifetime.break_directions_buffer ? lifetime.break_directions_buffer : row.instructions_buffer;
      pushAll(
          field(launchStep, S::textures),
          {textureBuffer(kInstructionsUnit, row.instructions_buffer), textureBuffer(kBreakDirectionsUnit, directions),
           textureBuffer(kInfosUnit, lifetime.infos_block_manager->infosTextureBuffer())});
      int32_t first = 0;
      if (use == SparkCaptureUse::Read) {
        // Drawn again from the capture: the launch's sparks as captured.
        first = capture->firsts[size_t(cursor)];
        // The captured vertex array feeds the two attributes. If the first two launches drawn had
        // 100 and 50 sparks, their first vertices are 0 and 100.
        launchStep.setAtKey(S::vao.get(), valFromVertexArray(capture->vertexArray));
      }
      field(launchStep, S::draw_calls)
          .push(U_val::newArray(
              {U_val(S::DrawArrays.get()), U_val(S::GL_POINTS_.get()), U_val(first), U_val(row.n_particles)}));
      if (use == SparkCaptureUse::Write && row.n_particles > capture->capacity - capture->used) {
        // More sparks than the capture was sized for (a definition other
        // than the one it was prepared with): it is never read.
        capture->capacity = 0;
        // The remaining launches of this call are drawn without capturing, and the test at the end
        // no longer marks the capture complete.
        use = SparkCaptureUse::None;
      }
      if (use == SparkCaptureUse::Write) {
        // Each launch is written straight after the one before: with 150 sparks already captured,
        // it starts at byte 4800. The range has to be bound before the feedback begins, as GL
        // allows no change of binding while it is active.
        glBindBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0, capture->buffer->id_,
                          GLintptr(capture->used) * kCapturedSparkBytes,
                          GLsizeiptr(row.n_particles) * kCapturedSparkBytes);
        glBeginTransformFeedback(GL_POINTS);
      }
      // While feedback is active, GL requires the drawn primitive to match the GL_POINTS it was
      // begun with, which the step's single draw call does.
      executeDrawStep(renderer, program, launchStep);
      if (use == SparkCaptureUse::Write) {
        glEndTransformFeedback();
        // Unbinds the buffer from feedback before a later sub-pass reads it as vertices; GL leaves
        // the result undefined when a buffer is both written and read in one draw.
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
        // The first index is taken before used moves on. Both count sparks, not bytes.
        capture->firsts[size_t(cursor)] = capture->used;
        capture->used += row.n_particles;
      }
      ++count;
    }
    if (++cursor >= n) break;
  }
  // Set only once the writer has reached the last launch. If the budget ends the call earlier, the
  // next one goes on from the same cursor and the same used count, and may complete it then.
  if (use == SparkCaptureUse::Write && cursor >= n) capture->complete = true;
  return count;
}

int32_t drawParticleSubPass(RendererPassApi& renderer, const U_val& renderCache, const U_val& step, int32_t kind,
                            U_symbol* targetName, const DrawParams& params, const U_val& files, int32_t& cursor,
                            int32_t budget, SparkCapture* capture, SparkCaptureUse use) {
  // Binds the target, picks and starts the program, sets the uniforms shared by the launches, then
  // hands over to drawLaunches. The params choose between the frame's and the mirrored target.
  std::shared_ptr<FboInfo> target = particleTargetFor(renderCache, params, targetName);
  bindFbo(*target);
  if (!capture) use = SparkCaptureUse::None;
  // A shader saved with a typo must not end the program: the sub-pass is
  // left out, and the next good build draws again. With a capture at hand
  // the program is linked for it whether it writes or not, so that frames
  // with and without one share a single build of the physics.
  std::shared_ptr<HotReloadProgramInfo> program =
      use == SparkCaptureUse::Read ? ProgramHolder{renderer}.use(capturedSparkProgramFiles(targetName == S::aura.get()))
                                   : ProgramHolder{renderer}.use(files, capture ? sparkCaptureVaryings() : U_val());
  if (!program) {
    // The capture of a sub-pass left out holds nothing to read.
    if (use == SparkCaptureUse::Write) capture->capacity = 0;
    // The cursor has not moved, so a later call with the same cursors tries this sub-pass again
    // from the same launch.
    return 0;
  }
  // Needs the program in use already, and is done once for the sub-pass; drawLaunches then adds
  // what differs from launch to launch.
  renderer.satisfyUniforms(program, target, &params);
  return drawLaunches(renderer, params, kind, program, cursor, step, budget, capture, use);
}

// clang-format off
const ParticleSubPass kParticleSubPasses[kParticleSubPassCount] = {
    {ParticleSubPassStep::Sprites, C_ParticleKind_Spark, false, false, ParticleProgramKind::Sparks},
    {ParticleSubPassStep::Sprites, C_ParticleKind_Spark, true, false, ParticleProgramKind::Sparks},
    {ParticleSubPassStep::Sprites, C_ParticleKind_Trail, false, false, ParticleProgramKind::Sparks},
    {ParticleSubPassStep::Sprites, C_ParticleKind_Trail, true, false, ParticleProgramKind::Sparks},
    {ParticleSubPassStep::Auras, C_ParticleKind_Spark, false, true, ParticleProgramKind::Sparks},
    {ParticleSubPassStep::Auras, C_ParticleKind_Trail, false, true, ParticleProgramKind::Sparks},
    {ParticleSubPassStep::Flames, C_ParticleKind_Flame, false, false, ParticleProgramKind::Flames},
    {ParticleSubPassStep::Flames, C_ParticleKind_Flame, true, false, ParticleProgramKind::Flames},
    {ParticleSubPassStep::Smoke, C_ParticleKind_Smoke, false, false, ParticleProgramKind::Smoke},
};
// clang-format on

int32_t drawParticleSubPasses(RendererPassApi& renderer, const U_val& renderCache, const DrawParams& frame,
                              const DrawParams& mirrored, const ParticleSubPassSwitches& switches,
                              int32_t cursors[kParticleSubPassCount], int32_t budget, SparkCaptures* captures) {
  // Goes through the table of sub-passes in order and spreads one budget of launches over them.
  // The caller keeps the cursors between calls, so the work of a frame can be split: each sub-pass
  // goes on at its own cursor, and a finished one draws nothing more.
  const U_val& scene = frame.render_scene;
  const bool disableMotionPaths = renderSceneFlag(scene, S::disable_motion_paths.get());
  const bool trailAuras = renderSceneFlag(scene, S::R_drawTrailSparkAuras.get());
  // One slot for each ParticleSubPassStep, indexed by its value and filled at first use. Sprites
  // of sparks and trails, mirrored or not, thus share a step; a new enumerator needs a larger
  // array.
  U_val steps[4];
  int32_t made = 0;
  for (int32_t i = 0; i < kParticleSubPassCount && made < budget; ++i) {
    const ParticleSubPass& pass = kParticleSubPasses[i];
    // A sub-pass that is switched off is passed over with its cursor unmoved. Trail auras need
    // both the auras switch and the scene's own flag.
    if ((pass.mirrored && !switches.reflections) || (pass.aura && !switches.auras) ||
        (pass.step == ParticleSubPassStep::Smoke && !switches.smoke) ||
        (pass.aura && pass.kind == C_ParticleKind_Trail && !trailAuras))
      continue;
    U_val& step = steps[int(pass.step)];
    if (step.isUndefined()) step = newParticleSubPassStep(renderer, pass.step, scene);
    SparkCapture* capture = captures ? captures->of(pass.kind) : nullptr;
    // What the earlier sub-passes drew is taken off the budget: of 10 launches, a first sub-pass
    // drawing 7 leaves 3 for the next. The capture's use is worked out here, just before the draw,
    // so that a reader sees whether its writer has completed.
    made += drawParticleSubPass(renderer, renderCache, step, pass.kind, pass.aura ? S::aura.get() : S::base.get(),
                                pass.mirrored ? mirrored : frame,
                                particleProgramFiles(pass.program, disableMotionPaths, pass.aura), cursors[i],
                                budget - made, capture, sparkCaptureUse(pass, capture));
  }
  // A result below the budget means that no sub-pass was cut short by it. A result equal to the
  // budget may leave launches for another call.
  return made;
}

// Draws the main aura target into main/base. Both targets must exist in the cache, and the sparks'
// auras must have been drawn before.
void addSparkAuras(RendererPassApi& renderer, const U_val& renderCache) {
  U_map* cache = renderCache.getMapZ();
  std::shared_ptr<FboInfo> base = renderTargetAt(cache, S::n_main.get(), S::base.get());
  std::shared_ptr<FboInfo> aura = renderTargetAt(cache, S::n_main.get(), S::aura.get());
  bindFbo(*base);
  // glTexParameteri acts on the texture bound to the active unit, so unit 0 is selected and the
  // aura texture bound before its filter is set.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, aura->colorTexture_->id_);
  // The filter is read from the render configuration at each call, so a changed setting shows
  // without the target being made anew. It matters where the aura target is smaller than the base
  // and gets enlarged.
  U_val filter;
  K_fileProviders::renderConfigSetting(*renderer.passPlatform(), &filter, S::base.get(), S::spark_aura_mag_filter.get(),
                                       U_val());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texture_filter(filter)));
  renderer.drawFboTexture(aura, false, false);
}
