// The particle pass: the fireworks of the render scene's particle
// definition drawn entirely on the graphics card. For each compiled launch
// and particle kind one point draw of as many vertices as the kind has
// particles; the vertex stage (gpu/physics.vert) works out each particle's
// place, size and colour at the frame's time from its index, the launch's
// uniforms and the lifetime program's texture buffers (instructions on
// unit 8, break directions on 7, particle info records on 10).
//
// Nine sub-passes share this: star and trail sparks as sprites (frame and
// mirrored), the same sparks as soft auras into the low-resolution aura
// target, flames (frame and mirrored) and smoke (frame only). Each resumes
// from its launch cursor and stops when the step's draw budget is spent.
// The auras are then added once onto the frame (addSparkAuras).
//
// A program that cannot be used leaves its sub-pass out (the failed use
// stays flagged, so the tone map shows its signal colour); a render scene
// without a particle definition draws nothing. UI thread only, GL context
// current.
#pragma once

#include <cstdint>
#include <memory>

#include "k/platform/k_renderer_api.h"
#include "u/value/u_val.h"

class FboInfo;
class HotReloadProgramInfo;
class RendererPassApi;
class U_symbol;

enum class ParticleProgramKind { Sparks, Flames, Smoke };
enum class ParticleSubPassStep { Sprites, Auras, Flames, Smoke };

// The program's files: gpu/physics.vert and its billboard pair, behind
// gpu/disable-motion-paths.glsl when asked.
U_val particleProgramFiles(ParticleProgramKind kind, bool disableMotionPaths);
// The sub-pass's draw step: the renderer's particle template with the
// step's uniforms, textures and states (the smoke's light response from the
// render scene's smokeLightResponse).
U_val newParticleSubPassStep(RendererPassApi& renderer, ParticleSubPassStep step, const U_val& renderScene);

// Fetches the program of a file list and makes it current; null when it
// cannot be used.
struct ProgramHolder {
  RendererPassApi& renderer;
  std::shared_ptr<HotReloadProgramInfo> use(const U_val& files) const;
};

// Draws the launches of the kind from the cursor on, active at the params'
// time, at most budget of them; the cursor ends past the last launch
// visited. Returns the draw calls made. The step is copied, never changed.
int32_t drawLaunches(RendererPassApi& renderer, const DrawParams& params, int32_t kind,
                     const std::shared_ptr<HotReloadProgramInfo>& program, int32_t& cursor, const U_val& step,
                     int32_t budget);

// One sub-pass: the target of the name for the params bound, the program
// made current and its uniforms satisfied, then drawLaunches. Returns the
// draw calls made (0 when the program cannot be used).
int32_t drawParticleSubPass(RendererPassApi& renderer, const U_val& renderCache, const U_val& step, int32_t kind,
                            U_symbol* targetName, const DrawParams& params, const U_val& files, int32_t& cursor,
                            int32_t budget);

// The nine sub-passes of a frame step, in their order: star sparks, the
// same mirrored, trail sparks, the same mirrored, star-spark auras,
// trail-spark auras, flames, flames mirrored, smoke. Mirrored sub-passes
// draw into the group reflect; auras and smoke never do.
struct ParticleSubPass {
  ParticleSubPassStep step;
  int32_t kind;
  bool mirrored;
  bool aura;  // into main/aura, else the base target
  ParticleProgramKind program;
};
constexpr int32_t kParticleSubPassCount = 9;
extern const ParticleSubPass kParticleSubPasses[kParticleSubPassCount];

// Which sub-passes a frame step runs: the mirrored ones, the auras and the
// smoke each by their switch; the trail-spark auras also need the render
// scene's R_drawTrailSparkAuras.
struct ParticleSubPassSwitches {
  bool reflections = false;
  bool auras = false;
  bool smoke = false;
};

// Runs the sub-passes in order, each from its cursor, while the budget
// lasts; returns the draw calls made. The frame's params and their
// mirrored copy share the render scene.
int32_t drawParticleSubPasses(RendererPassApi& renderer, const U_val& renderCache, const DrawParams& frame,
                              const DrawParams& mirrored, const ParticleSubPassSwitches& switches,
                              int32_t cursors[kParticleSubPassCount], int32_t budget);

// Adds main/aura, magnified with the render setting spark_aura_mag_filter,
// onto main/base.
void addSparkAuras(RendererPassApi& renderer, const U_val& renderCache);
