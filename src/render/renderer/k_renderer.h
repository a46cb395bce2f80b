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

#include "k/platform/k_renderer_api.h"
#include "u/value/u_val.h"

class GLBuffer;
class GLTexture;
class GLVertexArray;
class GlRenderObjectCache;
class HotReloadCache;
class HotReloadProgramInfo;
class K_platformApi;
class U_task;
struct K_platformServices;
struct RenderBufferProxy;
struct RenderTexture2dArrayProxy;
struct RenderTexture2dProxy;

// Live renderers; more than one is warned about.
extern int32_t gRendererCount;

class Renderer {
 public:
  explicit Renderer(K_platformApi* platform);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The reset task, made on the first call: the fullscreen quad, the six
  // built-in textures, the spark array and its three impulse layers, one
  // continuation each.
  std::shared_ptr<U_task> getResetTask();
  // A new draw step of the particle pass: additive blending, depth test
  // without depth writes, program point size, no culling.
  U_val defaultParticleDrawStep();
  // The program description of the files and varyings (made on first use).
  std::shared_ptr<HotReloadProgramInfo> programInfo(const U_val& files, const U_val& varyings);
  // Binds the description's program; false when it has none.
  bool useProgram(const std::shared_ptr<HotReloadProgramInfo>& info);
  // Deletes the GL objects of proxies gone since the last call.
  void release_gl_objects();

  // The intensity tables of the spark array for the minimum contribution;
  // kept while it and the array's layers are unchanged.
  void updateSparkTextureIntensities(double minContribution);
  // Opens the statistics collector of the name for the current frame.
  U_val beginStats(U_symbol* name);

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
  std::shared_ptr<RenderTexture2dArrayProxy> spark_texture_array_;
  std::shared_ptr<RenderTexture2dProxy> spark_texture_intensity_radiuses_;
  std::shared_ptr<RenderBufferProxy> spark_texture_intensity_maxes_;
  std::shared_ptr<RenderTexture2dProxy> blackbody_texture_;
  std::shared_ptr<RenderTexture2dProxy> spectral_rgb_texture_;
};

// The platform service that makes the renderer.
void installRendererService(K_platformServices& services);
