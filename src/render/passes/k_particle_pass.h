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
#include <vector>

#include "k/platform/k_renderer_api.h"
#include "u/value/u_val.h"

class FboInfo;
class GLBuffer;
class GLVertexArray;
class HotReloadProgramInfo;
class RendererPassApi;
class U_symbol;

enum class ParticleProgramKind { Sparks, Flames, Smoke };
enum class ParticleSubPassStep { Sprites, Auras, Flames, Smoke };

// The program's files: gpu/physics.vert and its billboard pair (for sparks
// with gpu/spark_physics.vert between), behind
// gpu/disable-motion-paths.glsl when asked, and for the sparks' auras behind
// gpu/spark-auras.glsl.
U_val particleProgramFiles(ParticleProgramKind kind, bool disableMotionPaths, bool auras = false);

// A frame's sparks of one kind as its first sprite sub-pass placed them,
// captured by transform feedback while that sub-pass draws: per spark its
// world position and whether it lives (a vec4), its light and radius (a
// vec4), launch after launch in the order drawn. The kind's mirrored sprites
// and its auras then draw from it with a program that walks no physics: the
// same numbers, so the same pixels, for a fraction of the vertex work.
struct SparkCapture {
  std::shared_ptr<GLBuffer> buffer;
  std::shared_ptr<GLVertexArray> vertexArray;
  // Per launch of the definition, its first spark in the buffer; -1 when
  // it was not captured.
  std::vector<int32_t> firsts;
  int32_t used = 0;
  int32_t capacity = 0;
  // Every active launch of the frame was captured: the capture may be read.
  bool complete = false;
};
enum class SparkCaptureUse { None, Write, Read };
// The varyings the spark program is linked with, which a capture writes.
U_val sparkCaptureVaryings();
// The files of the program that draws sparks (or their auras) from a
// capture.
U_val capturedSparkProgramFiles(bool auras);
// Sizes the capture for the kind's sparks of the launches active at the
// params' time, a buffer and its vertex array for them (nothing when there
// are none); what it held is forgotten.
void prepareSparkCapture(SparkCapture& capture, const DrawParams& params, int32_t kind);
// The sub-pass's draw step: the renderer's particle template with the
// step's uniforms, textures and states (the smoke's light response from the
// render scene's smokeLightResponse).
U_val newParticleSubPassStep(RendererPassApi& renderer, ParticleSubPassStep step, const U_val& renderScene);

// Fetches the program of a file list (linked with the varyings) and makes it
// current; null when it cannot be used.
struct ProgramHolder {
  RendererPassApi& renderer;
  std::shared_ptr<HotReloadProgramInfo> use(const U_val& files, const U_val& varyings = U_val()) const;
};

// Draws the launches of the kind from the cursor on, active at the params'
// time, at most budget of them; the cursor ends past the last launch
// visited. Returns the draw calls made. The step is copied, never changed.
// With a capture to write, each launch's sparks are also captured (the
// program must be the spark program with sparkCaptureVaryings()); the
// capture is complete once the cursor is past the last launch and every
// launch fitted. To read, the program is the captured sparks' and each
// launch draws its captured sparks.
int32_t drawLaunches(RendererPassApi& renderer, const DrawParams& params, int32_t kind,
                     const std::shared_ptr<HotReloadProgramInfo>& program, int32_t& cursor, const U_val& step,
                     int32_t budget, SparkCapture* capture = nullptr, SparkCaptureUse use = SparkCaptureUse::None);

// One sub-pass: the target of the name for the params bound, the program
// made current and its uniforms satisfied, then drawLaunches. Returns the
// draw calls made (0 when the program cannot be used). With a capture the
// program of the files is linked with sparkCaptureVaryings(), whatever its
// use; to read it, capturedSparkProgramFiles() draw instead of the files
// (the auras' for the target aura).
int32_t drawParticleSubPass(RendererPassApi& renderer, const U_val& renderCache, const U_val& step, int32_t kind,
                            U_symbol* targetName, const DrawParams& params, const U_val& files, int32_t& cursor,
                            int32_t budget, SparkCapture* capture = nullptr,
                            SparkCaptureUse use = SparkCaptureUse::None);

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

// The captures of a frame's star sparks and trail sparks.
struct SparkCaptures {
  SparkCapture kinds[2];
  // The kind's capture (star or trail sparks), else null.
  SparkCapture* of(int32_t kind);
};
// How the sub-pass uses its kind's capture: a prepared capture is written by
// the kind's first sprite sub-pass and read by its mirrored sprites and
// auras once complete; anything else draws from the physics.
SparkCaptureUse sparkCaptureUse(const ParticleSubPass& pass, const SparkCapture* capture);

// Runs the sub-passes in order, each from its cursor, while the budget
// lasts; returns the draw calls made. The frame's params and their
// mirrored copy share the render scene. With captures, each prepared one is
// written and read as sparkCaptureUse says.
int32_t drawParticleSubPasses(RendererPassApi& renderer, const U_val& renderCache, const DrawParams& frame,
                              const DrawParams& mirrored, const ParticleSubPassSwitches& switches,
                              int32_t cursors[kParticleSubPassCount], int32_t budget,
                              SparkCaptures* captures = nullptr);

// Adds main/aura, magnified with the render setting spark_aura_mag_filter,
// onto main/base.
void addSparkAuras(RendererPassApi& renderer, const U_val& renderCache);
