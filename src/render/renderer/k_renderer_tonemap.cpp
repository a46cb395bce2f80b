// The tone map: a frame task's floating-point frame, with the 3D interface
// layer and its glow, turned into the picture that is shown or saved, by
// the tone-map shader or through a 32 x 32 x 32 cube sampled from that same
// shader. The cube lives in the caller's render cache and is rebuilt only
// when its lattice power changes.
//
// A program of the frame that could not be used (the failed-use flag, which
// each new scene clears) turns the output opaque blue instead of stopping
// the program.
#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/platform/desktop/k_gl_context.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render/renderer/k_gl_stats.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The cube's side and the largest input colour its lattice reaches.
constexpr int32_t kCubeSide = 32;
constexpr int32_t kCubeTexels = kCubeSide * kCubeSide * kCubeSide;
constexpr float kCubeRange = 2047.0f;
// The texture unit of the cube.
constexpr int32_t kCubeUnit = 18;

U_val baseValue(K_platformApi& platform, U_symbol* key, const U_val& dflt) {
  return U_val::access(dflt, K_fileProviders::renderConfigValue(platform), {U_val(S::base.get()), U_val(key)});
}

double numberOr(const U_val& value, double dflt) {
  double result = dflt;
  if (value.isInt() || value.isDouble()) value.doublePermissive(&result);
  return result;
}

std::shared_ptr<FboInfo> fboAt(const U_val& inputs, uint32_t i) {
  std::shared_ptr<FboInfo> fbo;
  U_VERIFY(fboInfoFromVal(inputs[int(i)], &fbo) == Ok);
  return fbo;
}

// The render cache's main target of the name, or null.
std::shared_ptr<FboInfo> targetOrNull(U_map* cache, U_symbol* name) {
  std::shared_ptr<FboInfo> target;
  U_val entry = U_val::access(U_val(), U_val(true, cache), U_val(S::n_main.get()), U_val(name));
  if (entry.isArray() && entry.length() >= 4) fboInfoFromVal(entry[3], &target);
  return target;
}

void setInt(HotReloadProgramInfo& program, const U_symbolConstant& name, int32_t value) {
  if (int32_t at = program.uniformLocation(name.get()); at != -1) glUniform1i(at, value);
}
void setFloat(HotReloadProgramInfo& program, const U_symbolConstant& name, float value) {
  if (int32_t at = program.uniformLocation(name.get()); at != -1) glUniform1f(at, value);
}

// Which tone map runs: the plain shader, or the cube's with its texture.
struct TonemapVariant {
  const char16_t* fragmentShader;
  U_symbol* outputName;
  std::shared_ptr<GLTexture> cube;
  // The output's format; one of bytes, only read back, has no depth.
  uint32_t format;
};

}  // namespace

U_val Renderer::tonemap(const U_val& renderCache, const U_val& fboInputs, const U_val& prescaleInputs, double gain,
                        bool bytes) {
  U_val fbo_inputs = fboInputs;
  if (!fbo_inputs.isArray()) {
    std::shared_ptr<FboInfo> one;
    U_VERIFY(fboInfoFromVal(fboInputs, &one) == Ok);
    fbo_inputs = U_val::newArray({fboInputs});
  }
  U_val prescale_inputs = prescaleInputs.isArray() ? prescaleInputs : U_val::newArray({prescaleInputs});
  U_VERIFY(fbo_inputs.length() == prescale_inputs.length());
  // The 3D interface layer and its glow add nothing when the frame's layer
  // drew nothing: two full-frame reads per pixel fewer. The first input,
  // the frame, always stays.
  if (renderCache.isMap() && renderCache.getMapZ()->valAtKey(blankUi3dKey()).isTruthy()) {
    U_map* cache = renderCache.getMapZ();
    const std::shared_ptr<FboInfo> blank[2] = {targetOrNull(cache, S::ui3d.get()),
                                               targetOrNull(cache, S::small_blur_out.get())};
    U_val keptInputs = U_val::newArray({fbo_inputs[0]}), keptScales = U_val::newArray({prescale_inputs[0]});
    for (uint32_t i = 1; i < fbo_inputs.length(); ++i) {
      std::shared_ptr<FboInfo> input = fboAt(fbo_inputs, i);
      if (input && (input == blank[0] || input == blank[1])) continue;
      keptInputs.push(fbo_inputs[int(i)]);
      keptScales.push(prescale_inputs[int(i)]);
    }
    fbo_inputs = keptInputs;
    prescale_inputs = keptScales;
  }
  if (baseValue(*platform_, S::R_use_cubemap_tonemap.get(), U_val(false)).isTruthy())
    return drawTonemapCubemap(renderCache, fbo_inputs, prescale_inputs, gain, bytes);
  return drawTonemapShader(renderCache, fbo_inputs, prescale_inputs, gain, bytes);
}

// The steps the two variants share: the output of the largest input sides,
// the inputs on units 0 on, the program's uniforms, the strip; opaque blue
// when a program of the frame failed.
static U_val drawTonemapWith(Renderer& renderer, const U_val& renderCache, const U_val& inputs, const U_val& prescales,
                             double gain, const TonemapVariant& variant) {
  int32_t maxW = 0, maxH = 0;
  for (uint32_t i = 0; i < inputs.length(); ++i) {
    std::shared_ptr<FboInfo> input = fboAt(inputs, i);
    maxW = std::max(maxW, input->width_);
    maxH = std::max(maxH, input->height_);
  }
  std::shared_ptr<FboInfo> output = getOrCreateRenderTarget(renderCache.getMapZ(), S::n_main.get(), variant.outputName,
                                                            maxW, maxH, variant.format, variant.format != GL_RGBA8);
  if (!anyGlUseProgramFailed()) {
    // A frame alone gets the program built for one input: the general one
    // reads all eight slots on a software renderer, used or not.
    U_val files = U_val::newArray({U_val(u"gpu/shader_fullscreen.vert")});
    if (inputs.length() == 1) files.push(U_val(u"gpu/tonemap-one-input.glsl"));
    files.push(U_val(variant.fragmentShader));
    std::shared_ptr<HotReloadProgramInfo> program = renderer.programInfo(files, U_val());
    if (renderer.useProgram(program)) {
      std::vector<GLint> units;
      std::vector<GLfloat> weights;
      for (uint32_t i = 0; i < inputs.length(); ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, fboAt(inputs, i)->colorTexture_->id_);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(GL_LINEAR));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(GL_CLAMP_TO_BORDER));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(GL_CLAMP_TO_BORDER));
        units.push_back(GLint(i));
        U_val weight = prescales[int(i)];
        weights.push_back(weight.isInt() || weight.isDouble() ? GLfloat(numberOr(weight, 0.0)) : 0.0f);
      }
      bindFbo(*output);
      renderer.satisfyUniforms(program, output, nullptr);
      if (int32_t at = program->arrayUniformLocation(S::uTextures.get()); at != -1 && !units.empty())
        glUniform1iv(at, GLsizei(units.size()), units.data());
      if (int32_t at = program->arrayUniformLocation(S::uPrescales.get()); at != -1 && !weights.empty())
        glUniform1fv(at, GLsizei(weights.size()), weights.data());
      setInt(*program, S::uNumTextures, int32_t(inputs.length()));
      if (variant.cube) setInt(*program, S::uTonemapTexture, kCubeUnit);
      setInt(*program, S::uDoExposureAdjustment, 0);
      setFloat(*program, S::uPostscale, float(gain));
      if (variant.cube) {
        glActiveTexture(GL_TEXTURE0 + kCubeUnit);
        glBindTexture(GL_TEXTURE_3D, variant.cube->id_);
        glActiveTexture(GL_TEXTURE0);
      }
      glDisable(GL_BLEND);
      glBindVertexArray(renderer.mFullscreenQuadVao->id_);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      if (variant.cube) {
        glActiveTexture(GL_TEXTURE0 + kCubeUnit);
        glBindTexture(GL_TEXTURE_3D, 0);
        glActiveTexture(GL_TEXTURE0);
      }
    }
  }
  if (anyGlUseProgramFailed()) {
    bindFbo(*output);
    glClearColor(0, 0, 1, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  return U_val::newMap({S::output_fbo.get(), U_val(output)});
}

U_val Renderer::drawTonemapShader(const U_val& renderCache, const U_val& inputs, const U_val& prescales, double gain,
                                  bool bytes) {
  verifyResetTaskComplete();
  U_val stats = beginStats(S::drawTonemap_shader.get());
  glDisable(GL_DEPTH_TEST);
  U_val result = drawTonemapWith(*this, renderCache, inputs, prescales, gain,
                                 {u"gpu/shader_tonemap.frag", S::drawTonemap_shader_output_fbo.get(), nullptr,
                                  bytes ? uint32_t(GL_RGBA8) : uint32_t(GL_RGBA32F)});
  GlStatsCollector::exit(stats);
  return result;
}

U_val Renderer::drawTonemapCubemap(const U_val& renderCache, const U_val& inputs, const U_val& prescales, double gain,
                                   bool bytes) {
  verifyResetTaskComplete();
  U_map* cache = renderCache.getMapZ();
  const double power = numberOr(baseValue(*platform_, S::R_cubemap_power.get(), U_val(1.0)), 1.0);
  const double built = numberOr(cache->valAtKey(S::R_cubemap_power.get()), 1.0);
  U_val stored = cache->valAtKey(S::tonemap_cubemap.get());
  std::shared_ptr<GLTexture> cube;
  if (stored.isSharedPtr()) stored.getSharedPtr(&cube);
  if (!cube || power != built) {
    cube = createTonemapCubemap(power);
    cache->setAtKey(S::tonemap_cubemap.get(), valFromTexture(cube));
    cache->setAtKey(S::R_cubemap_power.get(), U_val(power));
  }
  U_val stats = beginStats(S::drawTonemap_cubemap.get());
  glDisable(GL_DEPTH_TEST);
  U_val result = drawTonemapWith(*this, renderCache, inputs, prescales, gain,
                                 {u"gpu/shader_tonemap_with_cubemap.frag", S::drawTonemap_cubemap_output_fbo.get(),
                                  cube, bytes ? uint32_t(GL_RGBA8) : uint32_t(GL_RGBA32F)});
  GlStatsCollector::exit(stats);
  return result;
}

std::shared_ptr<GLTexture> Renderer::createTonemapCubemap(double power) {
  U_LOG(u"createTonemapCubemap");
  // The smallest square that holds every lattice colour: 182 x 182.
  const int32_t side = int32_t(std::ceil(std::sqrt(double(kCubeTexels))));
  std::vector<float> texels(size_t(side) * size_t(side) * 4, 0.0f);
  for (int32_t i = 0; i < kCubeTexels; ++i) {
    const int32_t rgb[3] = {i % kCubeSide, (i / kCubeSide) % kCubeSide, i / (kCubeSide * kCubeSide)};
    for (int c = 0; c < 3; ++c)
      texels[size_t(i) * 4 + size_t(c)] = float(std::pow(double(rgb[c]) / 31.0, power)) * kCubeRange;
  }
  auto lattice = std::make_shared<FboInfo>();
  lattice->allocate(u"temp_fbo_for_tonemap_cubemap", side, side, GL_RGBA32F);
  glBindTexture(GL_TEXTURE_2D, lattice->colorTexture_->id_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, side, side, 0, GL_RGBA, GL_FLOAT, texels.data());

  U_val scratchCache = U_val::newMap();
  U_val result = drawTonemapShader(scratchCache, U_val::newArray({U_val(lattice)}), U_val::newArray({U_val(1.0)}), 1.0);
  std::shared_ptr<FboInfo> mapped;
  U_VERIFY(fboInfoFromVal(result[U_val(S::output_fbo.get())], &mapped) == Ok);
  glBindTexture(GL_TEXTURE_2D, mapped->colorTexture_->id_);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);

  std::shared_ptr<GLTexture> cube;
  ensureGLTexture(u"tonemap_cubemap", cube);
  glBindTexture(GL_TEXTURE_3D, cube->id_);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, kCubeSide, kCubeSide, kCubeSide, 0, GL_RGBA, GL_FLOAT, texels.data());
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_3D, 0);
  return cube;
}
