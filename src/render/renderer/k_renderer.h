// The one OpenGL renderer of the program. It holds what outlives a frame: the
// caches that realise programs and render proxies, the fullscreen quad and
// the passes' vertex arrays, the built-in textures of the particle and water
// shaders, the statistics collectors, the reset task that loads the built-in
// resources step by step, and the count of frames started.
//
// The platform makes it (makeRenderer) once a master GL context exists and
// makes that context current before it lets the renderer go, so the GL
// objects are deleted in their context. Everything here runs on the UI
// thread with the master context current; the constructor makes no GL call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "k/platform/k_renderer_api.h"
#include "render/draw/k_renderer_pass_api.h"
#include "u/value/u_val.h"

class FboInfo;
class GLBuffer;
class GLTexture;
class GLVertexArray;
class GlRenderObjectCache;
class HotReloadCache;
class HotReloadProgramInfo;
class K_platformApi;
class Result2;
class U_task;
struct K_platformServices;
struct RenderBufferProxy;
struct RenderTexture2dArrayProxy;
struct RenderTexture2dProxy;

// Live renderers; more than one is warned about.
extern int32_t gRendererCount;

class Renderer : public RendererPassApi {
 public:
  explicit Renderer(K_platformApi* platform);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The reset task, made on the first call: the fullscreen quad, the six
  // built-in textures, the spark array and its three impulse layers, one
  // continuation each.
  std::shared_ptr<U_task> getResetTask();
  // A new draw step of the particle pass: additive blending, depth test
  // without depth writes, program point size, no culling.
  U_val defaultParticleDrawStep() override;
  // The program description of the files and varyings (made on first use).
  std::shared_ptr<HotReloadProgramInfo> programInfo(const U_val& files, const U_val& varyings) override;
  // Binds the description's program (rebuilt first when a file changed);
  // false when it has none or binding it raised a GL error (a program that
  // failed to link), which the passes answer with a signal colour.
  bool useProgram(const std::shared_ptr<HotReloadProgramInfo>& info) override;
  // Stops the program unless the reset task has completed: every pass
  // needs the quad and the built-in textures.
  void verifyResetTaskComplete();
  // Whether the reset task was made and has loaded the built-in textures;
  // asking makes no task.
  bool resetTaskComplete() const;

  // The standard uniforms and built-in textures of the bound program, from
  // the draw parameters and their render scene (params may be null), the
  // target's size (target may be empty), the show's per-show settings and
  // the render configuration (k_renderer_uniforms.cpp).
  void satisfyUniforms(const std::shared_ptr<HotReloadProgramInfo>& info, const std::shared_ptr<FboInfo>& target,
                       const DrawParams* params) override;

  // Passes every frame shares (k_renderer_passes.cpp). A scratch 2D texture
  // held in the render cache's state map under the name, remade only when
  // its size or format changes.
  std::shared_ptr<GLTexture> createTexture(const U_val& renderCache, U_symbol* stateKey, U_symbol* name, int32_t width,
                                           int32_t height, uint32_t internalFormat);
  // The Gaussian glow of input into output (of the same size): each stage of
  // config's stages blurs a mip level of the input into textures of the
  // state map, and the stages are added into output. A configuration that
  // is not well formed leaves output as it was.
  void blur(const U_val& renderCache, U_symbol* stateKey, const std::shared_ptr<FboInfo>& fboOut,
            const std::shared_ptr<FboInfo>& fboIn, const U_val& config);
  // Copies the target's colour over the bound framebuffer, flipped upside
  // down when asked, added onto what is there unless noBlending.
  void drawFboTexture(const std::shared_ptr<FboInfo>& fbo, bool flip, bool noBlending) override;
  // Draws the texture over the bound framebuffer: the extents (x, y, width,
  // height in texture coordinates) mapped onto the viewport, times the
  // colour, in blocks of 2^blockify texels when blockify > 0.
  void postProcess(const std::shared_ptr<GLTexture>& texture, const glm::vec4& extents, const glm::vec4& modulate,
                   bool repeat, int32_t blockifyDownsamples);
  // The 3D interface layer (the render scene's ui3d tree) into main/ui3d,
  // of the params' size, on the scene's depth (main/base, which must have
  // the same size): cleared first, additive, without depth writes
  // (k_renderer_ui3d.cpp). Ok with the count of draw calls made; Err when
  // the line program cannot be used, and then the layer is not touched.
  Result2 drawUi3d(const DrawParams& params, const U_val& renderCache);
  // The target's colour texture into the log (dumpTextureFloats).
  void dumpFboFloats(const std::shared_ptr<FboInfo>& fbo, const char* name);

  // Frames (k_renderer_frames.cpp). Each returns a new task whose value map
  // holds output_fbo (the frame so far, linear and unbounded); the caller
  // polls its promise until complete, and keeps the render cache (a map of
  // its named targets) for the next frames. createFrameTask is the entry:
  // a long exposure when the render scene's cameraExposureDuration is not
  // zero, else an ordinary frame.
  std::shared_ptr<U_task> createFrameTask(const DrawParams& params, const U_val& renderCache);
  // The frame prepared at once (camera, targets, meshes, the interface layer
  // and its glow; render_id in the value is this frame's count); its steps
  // draw the particles, R_progressive_render_draw_calls_per_step draw calls
  // each, then the water reflection.
  std::shared_ptr<U_task> createRenderSceneTask(const DrawParams& params, const U_val& renderCache);
  // Every whole millisecond of the exposure window (at most 10 s) rendered
  // once, in random order, and added into main/accum;
  // accumulated_frame_count counts them.
  std::shared_ptr<U_task> createRenderSceneTask_longexposure(const DrawParams& params, const U_val& renderCache);

  // The tone map (k_renderer_tonemap.cpp): the inputs (an array of targets
  // or one target) times their prescales (an array or one number) summed,
  // times the gain, tone mapped into main/drawTonemap_*_output_fbo of the
  // largest input sides; the result map holds output_fbo. Opaque blue when
  // a program of the frame could not be used. The output holds four floats
  // a texel, or with bytes four bytes, each channel clamped and rounded as
  // reading the floats back as bytes does: a quarter of the memory for a
  // picture that is only read back.
  U_val tonemap(const U_val& renderCache, const U_val& fboInputs, const U_val& prescaleInputs, double gain,
                bool bytes = false);
  U_val drawTonemapShader(const U_val& renderCache, const U_val& inputs, const U_val& prescales, double gain,
                          bool bytes = false);
  // Through the cube of the render cache's tonemap_cubemap, rebuilt when
  // R_cubemap_power changes.
  U_val drawTonemapCubemap(const U_val& renderCache, const U_val& inputs, const U_val& prescales, double gain,
                           bool bytes = false);
  // The 32^3 cube of the shader tone map over the power lattice.
  std::shared_ptr<GLTexture> createTonemapCubemap(double power);

  // Reductions into a 1 x 1 target (k_renderer_reductions.cpp): one point
  // per R_accumulate_tile_size tile of the source, combined by the blending
  // the caller set; red when the program cannot be used.
  void accumulateTiles(const std::shared_ptr<FboInfo>& fbo_out, const std::shared_ptr<FboInfo>& source,
                       const char16_t* fragmentShader);
  // The per-channel sum.
  void accumulateSum(const std::shared_ptr<FboInfo>& target, const std::shared_ptr<FboInfo>& source);
  // The largest red, green and blue and the smallest alpha, each also
  // against 0.
  void accumulateMinMax(const std::shared_ptr<FboInfo>& target, const std::shared_ptr<FboInfo>& source);
  // The render scene's rect2ds over the bound framebuffer, later ones over
  // earlier ones; positions and sizes in pixels of the viewport from its
  // lower left corner.
  void drawRect2dEntries(const DrawParams& params);

  // The diffraction debug mode (k_renderer_diffraction.cpp). The state of a
  // run from checked parameters (newDiffractionParms): its six float
  // targets, the aperture (a white texel when its file cannot be read),
  // is_done and dst_tile, the next detector rectangle.
  U_val initialDiffractionState(const U_val& parms);
  // A task over that state whose steps run diffractionStep; once done it
  // writes the result to textures/impulse_texture_1.exr and completes Ok,
  // or Err when the file was not written or a program cannot be used.
  std::shared_ptr<U_task> createDiffractionTask(const DrawParams& params, const U_val& parms, const U_val& renderCache);
  // Every wavelength of detector rectangles from dst_tile on, while the
  // step is within diffractionStepBudget_ (at least one rectangle), then the
  // reductions and the result into detector_fbo. False, with the state
  // marked, when a step program cannot be used.
  bool diffractionStep(const U_val& state);
  // The aperture, intensity, accumulation and result in four quarters of
  // the render cache's main/base at the params' size; opaque red for a
  // state that is not a map or failed, or when the status program fails.
  void drawDiffractionTaskStatus(const DrawParams& params, const U_val& renderCache, const U_val& state);

  // The rest of the passes' face: the members below.
  K_platformApi* passPlatform() override;
  GlRenderObjectCache& renderObjectCache() override;
  const std::vector<std::shared_ptr<GLTexture>>& waterNormalMaps() override;
  const std::shared_ptr<RenderTexture2dProxy>& puffTexture() override;
  const std::shared_ptr<RenderTexture2dProxy>& smokePuffTexture() override;
  const std::shared_ptr<RenderTexture2dProxy>& smokeFlipbookTexture() override;

  // Deletes the GL objects of proxies gone since the last call.
  void release_gl_objects();

  // The intensity tables of the spark array for the minimum contribution;
  // kept while it and the array's layers are unchanged.
  void updateSparkTextureIntensities(double minContribution);
  // Opens the statistics collector of the name for the current frame.
  U_val beginStats(U_symbol* name);
  // The render cache's mark that the frame's 3D interface layer drew
  // nothing: the layer and its glow hold only their clear, and the tone map
  // leaves them out.
  static U_symbol* blankUi3dKey();
  // The render cache's mark that its aura target holds only its clear: no
  // aura of the frame has drawn into it since, and it is not added.
  static U_symbol* blankAuraKey();

  // Self-test: the ring sums and maxes of a small image.
  static int testRadiusRings();

  K_platformApi* platform_;
  U_val changeListeners_ = U_val::newArray();
  int32_t renderCount_ = 0;
  std::shared_ptr<U_task> resetTask_;
  U_val statsCollectors_ = U_val::newMap();
  std::shared_ptr<HotReloadCache> hotReloadCache_;
  std::shared_ptr<GlRenderObjectCache> glRenderObjectCache_;
  std::shared_ptr<GLBuffer> mFullscreenVertexGlBuffer;
  std::shared_ptr<GLVertexArray> mFullscreenQuadVao;
  std::shared_ptr<GLVertexArray> empty_vao_;
  std::vector<std::shared_ptr<GLTexture>> glTextures_;
  std::shared_ptr<RenderTexture2dProxy> puff_texture_;
  std::shared_ptr<RenderTexture2dProxy> smoke_flipbook_texture_;
  std::shared_ptr<RenderTexture2dProxy> smoke_puff_texture_;
  double sparkIntensityParameter_ = 0.0;
  // The ring maxima of each layer of spark_texture_array_ (see
  // calculate_radius_maxes), measured where a layer is written, for the
  // array of that serial and generation: the intensity tables read these,
  // not the layers' 448 MB. Any other array or generation is measured anew.
  struct SparkLayerRings {
    uint64_t serial = 0;
    int32_t generation = -1;
    std::vector<std::vector<double>> layers;
  };
  SparkLayerRings sparkLayerRings_;
  std::shared_ptr<RenderTexture2dArrayProxy> spark_texture_array_;
  std::shared_ptr<RenderTexture2dProxy> spark_texture_intensity_radiuses_;
  std::shared_ptr<RenderBufferProxy> spark_texture_intensity_maxes_;
  std::shared_ptr<RenderTexture2dProxy> blackbody_texture_;
  std::shared_ptr<RenderTexture2dProxy> spectral_rgb_texture_;
  // The blur configuration whose kernel was last cut at the shader's
  // capacity, so that the cut is logged once per configuration.
  U_val blurCutLoggedFor_;
  // Seconds a diffraction step may go on taking rectangles (tests set 0:
  // one rectangle per step).
  double diffractionStepBudget_ = 0.1;
};

// Level 0 of the 2D texture read back and dumped (dumpFloats); the 2D
// binding is kept (k_renderer_dumps.cpp).
void dumpTextureFloats(uint32_t texture, const char* name);
// RGBA floats, rows bottom first, into the log: the non-zero texels' count
// and sums, the longest and the shortest non-zero texel (the first in row
// order on ties; the first texel when none is non-zero), then up to 30 rows
// of up to 30 texels of the top-left corner as seen on screen, top row
// first.
void dumpFloats(int32_t width, int32_t height, const float* rgba, const char* name);

// The sub-frames of a long exposure: every whole millisecond from
// trunc((time - exposure) * 1000) to trunc(time * 1000); none when the
// exposure is negative.
std::vector<int32_t> longExposureMilliseconds(double time, double exposure);

// The params of the mirrored copy of a frame: the other winding, the view
// through the reflection in the plane y = -0.5, the reflection flag set.
DrawParams mirroredDrawParams(const DrawParams& params);

// The platform service that makes the renderer.
void installRendererService(K_platformServices& services);
