// RendererPassApi: the renderer as the draw steps and the scene passes see
// it. They sit below the renderer object (renderer/k_renderer.h), which runs
// them frame by frame, so they reach it only through this face, which the
// renderer fills: its program descriptions with their standard uniforms, the
// object cache that realises the proxies a step names, the particle pass's
// draw-step template and built-in textures, the water's normal maps, and the
// copy of a target onto the bound framebuffer. UI thread only, master GL
// context current.
#pragma once

#include <memory>
#include <vector>

#include "u/value/u_val.h"

class FboInfo;
class GLTexture;
class GlRenderObjectCache;
class HotReloadProgramInfo;
class K_platformApi;
struct DrawParams;
struct RenderTexture2dProxy;

class RendererPassApi {
 public:
  virtual ~RendererPassApi() = default;

  // The platform whose render configuration the passes read.
  virtual K_platformApi* passPlatform() = 0;
  virtual GlRenderObjectCache& renderObjectCache() = 0;
  // The program description of the files and varyings (made on first use).
  virtual std::shared_ptr<HotReloadProgramInfo> programInfo(const U_val& files, const U_val& varyings) = 0;
  // Binds the description's program; false when it cannot be used, which the
  // passes answer with a signal colour.
  virtual bool useProgram(const std::shared_ptr<HotReloadProgramInfo>& info) = 0;
  // The standard uniforms and built-in textures of the bound program.
  virtual void satisfyUniforms(const std::shared_ptr<HotReloadProgramInfo>& info,
                               const std::shared_ptr<FboInfo>& target, const DrawParams* params) = 0;
  // A new draw step of the particle pass, its states set.
  virtual U_val defaultParticleDrawStep() = 0;
  // Copies the target's colour over the bound framebuffer.
  virtual void drawFboTexture(const std::shared_ptr<FboInfo>& fbo, bool flip, bool noBlending) = 0;
  // The water's normal maps, bound from texture unit 1 on; empty until the
  // reset task has loaded them.
  virtual const std::vector<std::shared_ptr<GLTexture>>& waterNormalMaps() = 0;
  // The particle pass's puff, smoke puff and smoke flipbook textures.
  virtual const std::shared_ptr<RenderTexture2dProxy>& puffTexture() = 0;
  virtual const std::shared_ptr<RenderTexture2dProxy>& smokePuffTexture() = 0;
  virtual const std::shared_ptr<RenderTexture2dProxy>& smokeFlipbookTexture() = 0;
};
