// What every pass of the renderer shares: binding a program, the check that
// the reset task has run, scratch textures of the render cache, the glow
// blur of the 3D interface layer and the full-screen copy of a frame.
//
// A program that cannot be used (its files never compiled and linked) does
// not stop the program: its pass clears its output to a signal colour, red
// for the Gaussian and the copy, magenta for the composite, so that the
// fault shows in the picture.
#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/support/k_vector_values.h"
#include "k/util/k_log_printf.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The capacity of uBlurWeights in gpu/shader_gaussianBlur.frag.
constexpr int32_t kBlurWeightCapacity = 64;

struct BlurStage {
  int32_t downsamples = 0;
  float radius = 0;
  float tint = 0;
};

U_val programFiles(const char16_t* vertex, const char16_t* fragment) {
  return U_val::newArray({U_val(vertex), U_val(fragment)});
}

// The stages of a configuration, all well formed, or false.
bool readBlurStages(const U_val& config, std::vector<BlurStage>* out) {
  U_val stages = U_val::access(U_val(), config, U_val(S::stages.get()));
  if (!stages.isArray() || stages.length() == 0) return false;
  for (uint32_t i = 0; i < stages.length(); ++i) {
    U_val stage = stages[int(i)];
    if (!stage.isMap()) return false;
    U_map* map = stage.getMapZ();
    U_val t = map->valAtKey(S::t.get());
    BlurStage record;
    if (!t.isSymbol() || t.getSymbolZ() != S::BlurStage.get() ||
        convert_from_uval(record.downsamples, map->valAtKey(S::downsamples.get())) != Ok ||
        convert_from_uval(record.radius, map->valAtKey(S::radius.get())) != Ok ||
        convert_from_uval(record.tint, map->valAtKey(S::tint.get())) != Ok)
      return false;
    out->push_back(record);
  }
  return true;
}

U_val setting(K_platformApi& platform, U_symbol* key, const U_val& defaultValue) {
  U_val value;
  K_fileProviders::renderConfigSetting(platform, &value, S::base.get(), key, defaultValue);
  return value;
}

void clearTo(FboInfo& target, float red, float green, float blue) {
  bindFbo(target);
  glClearColor(red, green, blue, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void attachColor(const GLTexture& texture) {
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id_, 0);
}

void checkFramebufferComplete() {
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) die("glCheckFramebufferStatus(GL_FRAMEBUFFER) 0x%04x", status);
}

void drawQuad() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

// Uniforms the program may lack (then nothing is set).
void setInt(HotReloadProgramInfo& program, const U_symbolConstant& name, int32_t value) {
  if (int32_t at = program.uniformLocation(name.get()); at != -1) glUniform1i(at, value);
}
void setFloat(HotReloadProgramInfo& program, const U_symbolConstant& name, float value) {
  if (int32_t at = program.uniformLocation(name.get()); at != -1) glUniform1f(at, value);
}

U_symbol* stageTextureName(const char16_t* format, size_t stage) {
  return U::internSymbol(U_val::newFormatted(format, U_val(int32_t(stage))).getWcsPermissive());
}

// Tap k of a Gaussian of the radius, the taps step apart: not normalised to
// sum 1, so that a frame taller than the denominator glows more densely.
std::vector<float> gaussianWeights(float radius, float step, int32_t taps) {
  std::vector<float> weights(size_t(taps), 0.0f);
  const float norm = float(1.0 / std::sqrt(2.0 * M_PI * double(radius) * double(radius)));
  for (int32_t k = 0; k < taps; ++k) {
    float x = float(k) * step;
    weights[size_t(k)] = std::exp((x * x) / (-2.0f * radius * radius)) * norm;
  }
  return weights;
}

// One stage in the bound Gaussian program: the input's mip level across
// into texH, then texH down into texV, both attached to the output's
// framebuffer in turn.
void drawBlurStage(HotReloadProgramInfo& program, const FboInfo& fboOut, const FboInfo& fboIn, uint32_t mipLevel,
                   const GLTexture& texH, const GLTexture& texV) {
  glBindFramebuffer(GL_FRAMEBUFFER, fboOut.fbo_->id_);
  setInt(program, S::uMipLevel, int32_t(mipLevel));
  setInt(program, S::uHorizontal, 1);
  glBindTexture(GL_TEXTURE_2D, fboIn.colorTexture_->id_);
  attachColor(texH);
  checkFramebufferComplete();
  drawQuad();

  setInt(program, S::uMipLevel, 0);
  setInt(program, S::uHorizontal, 0);
  glBindTexture(GL_TEXTURE_2D, texH.id_);
  attachColor(texV);
  checkFramebufferComplete();
  drawQuad();
}

// The composite's magnification filter: GL_LINEAR for GL_LINEAR_, else
// nearest. It comes from the user-editable configuration: a value that is
// no symbol is logged, never a stop.
GLint compositeFilter(K_platformApi& platform) {
  U_val name = setting(platform, S::blur_mag_filter.get(), U_val(S::GL_LINEAR_.get()));
  if (!name.isSymbol()) {
    U_LOG(u"unhandled texture_filter ~p", name);
    return GL_NEAREST;
  }
  return name.getSymbolZ() == S::GL_LINEAR_.get() ? GL_LINEAR : GL_NEAREST;
}

// The stage textures added over the output (bound, its own colour texture
// attached) by the bound composite program, texture i on unit i.
void drawComposite(HotReloadProgramInfo& program, const FboInfo& fboOut,
                   const std::vector<std::shared_ptr<GLTexture>>& textures, GLint filter) {
  if (int32_t at = program.uniformLocation(S::uFramebufferSize.get()); at != -1)
    glUniform2f(at, float(fboOut.width_), float(fboOut.height_));
  glViewport(0, 0, fboOut.width_, fboOut.height_);
  setInt(program, S::uNumTextures, int32_t(textures.size()));
  checkFramebufferComplete();
  std::vector<GLint> units;
  for (size_t i = 0; i < textures.size(); ++i) {
    glActiveTexture(GL_TEXTURE0 + GLenum(i));
    glBindTexture(GL_TEXTURE_2D, textures[i]->id_);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(filter));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(GL_CLAMP_TO_BORDER));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(GL_CLAMP_TO_BORDER));
    units.push_back(GLint(i));
  }
  if (int32_t list = program.arrayUniformLocation(S::uTextures.get()); list != -1 && !units.empty())
    glUniform1iv(list, GLsizei(units.size()), units.data());
  drawQuad();
}

}  // namespace

bool Renderer::useProgram(const std::shared_ptr<HotReloadProgramInfo>& info) {
  std::shared_ptr<GLProgram> program = info ? info->getProgram() : nullptr;
  if (!program) return false;
  glUseProgram(program->id_);
  return !lastGlUseProgramFailed();
}

void Renderer::verifyResetTaskComplete() { U_VERIFY(getResetTask()->isComplete()); }

std::shared_ptr<GLTexture> Renderer::createTexture(const U_val& renderCache, U_symbol* stateKey, U_symbol* name,
                                                   int32_t width, int32_t height, uint32_t internalFormat) {
  U_val state = renderCache[U_val(stateKey)];
  U_VERIFY(state.isMap());
  U_val entry = state.getMapZ()->valAtKey(name);
  if (entry.isArray() && entry.length() >= 4 && entry[0] == U_val(width) && entry[1] == U_val(height) &&
      entry[2] == U_val(int32_t(internalFormat)))
    return textureFromVal(entry[3]);
  std::shared_ptr<GLTexture> texture;
  allocateGLTexture2d(u"createTexture", texture, width, height, internalFormat);
  state.setAtKey(U_val(name), U_val::newArray({U_val(width), U_val(height), U_val(int32_t(internalFormat)),
                                               valFromTexture(texture)}));
  return texture;
}

void Renderer::blur(const U_val& renderCache, U_symbol* stateKey, const std::shared_ptr<FboInfo>& fboOut,
                    const std::shared_ptr<FboInfo>& fboIn, const U_val& config) {
  verifyResetTaskComplete();
  if (fboIn->width_ != fboOut->width_) die("fbo_in->texture_width == fbo_out->texture_width");
  if (fboIn->height_ != fboOut->height_) die("fbo_in->texture_height == fbo_out->texture_height");
  U_map* cache = renderCache.getMapZ();
  if (!cache->valAtKey(stateKey).isDefined()) cache->setAtKey(stateKey, U_val::newMap());
  std::vector<BlurStage> stages;
  if (!readBlurStages(config, &stages)) return;

  std::shared_ptr<HotReloadProgramInfo> gaussian =
      programInfo(programFiles(u"gpu/shader_fullscreen.vert", u"gpu/shader_gaussianBlur.frag"), U_val());
  if (!useProgram(gaussian)) {
    clearTo(*fboOut, 1, 0, 0);
    return;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, fboIn->colorTexture_->id_);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindVertexArray(mFullscreenQuadVao->id_);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_ONE, GL_ONE);
  double denom = 1080.0;
  setting(*platform_, S::R_blur_screenFactor_denom.get(), U_val(1080.0)).doublePermissive(&denom);
  const float step = float(1.0 / (fboOut->height_ / denom));
  setInt(*gaussian, S::uTexture, 0);

  std::vector<std::shared_ptr<GLTexture>> composite;
  for (size_t i = 0; i < stages.size(); ++i) {
    const BlurStage& stage = stages[i];
    const uint32_t shift = uint32_t(stage.downsamples) & 31;
    const int32_t w = fboOut->width_ >> shift, h = fboOut->height_ >> shift;
    // Too small to exist at this level: skipped, its number used up.
    if (w == 0 || h == 0) continue;
    std::shared_ptr<GLTexture> texH =
        createTexture(renderCache, stateKey, stageTextureName(u"blur_h_~p", i), w, h, GL_RGBA32F);
    std::shared_ptr<GLTexture> texV =
        createTexture(renderCache, stateKey, stageTextureName(u"blur_v_~p", i), w, h, GL_RGBA32F);
    setFloat(*gaussian, S::uTint, stage.tint);
    glViewport(0, 0, w, h);
    int32_t taps = std::max(0, int32_t(stage.radius * 6.0f));
    if (taps > kBlurWeightCapacity) {
      // The radius comes from a file people edit: a kernel longer than the
      // shader holds is cut, and said so once for the configuration.
      if (!U_val::equalDeep(blurCutLoggedFor_, config)) {
        blurCutLoggedFor_ = config.clone(2);
        U_LOG(u"blur stage ~p of radius ~p needs ~p weights; its kernel is cut at ~p", U_val(int32_t(i)),
              U_val(stage.radius), U_val(taps), U_val(kBlurWeightCapacity));
      }
      taps = kBlurWeightCapacity;
    }
    std::vector<float> weights = gaussianWeights(stage.radius, step, taps);
    setInt(*gaussian, S::uNumBlurWeights, taps);
    if (int32_t list = gaussian->arrayUniformLocation(S::uBlurWeights.get()); list != -1 && taps > 0)
      glUniform1fv(list, taps, weights.data());
    drawBlurStage(*gaussian, *fboOut, *fboIn, shift, *texH, *texV);
    composite.push_back(texV);
  }
  glDisable(GL_BLEND);
  // The output's own colour texture goes back before anything else: also a
  // signal colour must land in the output, not in the last stage's texture,
  // and later users of the target draw into its own texture.
  glBindFramebuffer(GL_FRAMEBUFFER, fboOut->fbo_->id_);
  attachColor(*fboOut->colorTexture_);

  std::shared_ptr<HotReloadProgramInfo> compositeProgram =
      programInfo(programFiles(u"gpu/shader_fullscreen.vert", u"gpu/shader_compositeTextures.frag"), U_val());
  if (!useProgram(compositeProgram)) {
    clearTo(*fboOut, 1, 0, 1);
    return;
  }
  drawComposite(*compositeProgram, *fboOut, composite, compositeFilter(*platform_));
}

void Renderer::drawFboTexture(const std::shared_ptr<FboInfo>& fbo, bool flip, bool noBlending) {
  if (noBlending) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  }
  postProcess(fbo->colorTexture_, flip ? glm::vec4(0, 0, 1, -1) : glm::vec4(0, 0, 1, 1), glm::vec4(1, 1, 1, 1), true,
              0);
}

void Renderer::postProcess(const std::shared_ptr<GLTexture>& texture, const glm::vec4& extents,
                           const glm::vec4& modulate, bool repeat, int32_t blockifyDownsamples) {
  // The whole texture as it is has a program of its own, which reads the
  // same texels without the general one's switches.
  const bool plain = extents == glm::vec4(0, 0, 1, 1) && modulate == glm::vec4(1, 1, 1, 1) && blockifyDownsamples == 0;
  std::shared_ptr<HotReloadProgramInfo> program =
      programInfo(programFiles(u"gpu/shader_fullscreen.vert",
                               plain ? u"gpu/shader_copyTexture.frag" : u"gpu/shader_postProcess.frag"),
                  U_val());
  if (!useProgram(program)) {
    glClearColor(1, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture->id_);
  // Repeat lets the negative height of a flipped copy wrap to the texture's
  // other end.
  const GLfloat wrap = GLfloat(repeat ? GL_REPEAT : GL_CLAMP_TO_BORDER);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (int32_t at = program->uniformLocation(S::uTextureExtents.get()); at != -1)
    glUniform4f(at, extents.x, extents.y, extents.z, extents.w);
  if (int32_t at = program->uniformLocation(S::uModulateColor.get()); at != -1)
    glUniform4f(at, modulate.x, modulate.y, modulate.z, modulate.w);
  setInt(*program, S::uBlockifyDownsamples, blockifyDownsamples);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(mFullscreenQuadVao->id_);
  drawQuad();
}
