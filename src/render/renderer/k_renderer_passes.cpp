// What every pass of the renderer shares: binding a program, the check that
// the reset task has run, scratch textures of the render cache, the glow
// blur of the 3D interface layer and the full-screen copy of a frame.
//
// A program that cannot be used (its files never compiled and linked) does
// not stop the program: its pass clears its output to a signal colour, red
// for the Gaussian and the copy, magenta for the composite, so that the
// fault shows in the picture.
#include <glad/gl.h>

#include <cmath>
#include <vector>

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_vector_values.h"
#include "k/util/k_log_printf.h"
#include "k/win32/k_gl_context.h"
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
  auto location = [&gaussian](const U_symbolConstant& name) { return gaussian->uniformLocation(name.get()); };
  if (int32_t texture = location(S::uTexture); texture != -1) glUniform1i(texture, 0);

  std::vector<std::shared_ptr<GLTexture>> composite;
  for (size_t i = 0; i < stages.size(); ++i) {
    const BlurStage& stage = stages[i];
    const uint32_t shift = uint32_t(stage.downsamples) & 31;
    const int32_t w = fboOut->width_ >> shift, h = fboOut->height_ >> shift;
    if (w == 0 || h == 0) continue;
    U_val number = U_val(int32_t(i));
    std::shared_ptr<GLTexture> texH =
        createTexture(renderCache, stateKey,
                      U::internSymbol(U_val::newFormatted(u"blur_h_~p", number).getWcsPermissive()), w, h, GL_RGBA32F);
    std::shared_ptr<GLTexture> texV =
        createTexture(renderCache, stateKey,
                      U::internSymbol(U_val::newFormatted(u"blur_v_~p", number).getWcsPermissive()), w, h, GL_RGBA32F);
    if (int32_t tint = location(S::uTint); tint != -1) glUniform1f(tint, stage.tint);
    glViewport(0, 0, w, h);

    int32_t taps = int32_t(stage.radius * 6.0f);
    if (taps > kBlurWeightCapacity) {
      // The radius comes from a file people edit: a kernel longer than the
      // shader holds is cut, and said so once for the configuration.
      if (!U_val::equalDeep(blurCutLoggedFor_, config)) {
        blurCutLoggedFor_ = config.clone(2);
        U_LOG(u"blur stage ~p of radius ~p needs ~p weights; its kernel is cut at ~p", number, U_val(stage.radius),
              U_val(taps), U_val(kBlurWeightCapacity));
      }
      taps = kBlurWeightCapacity;
    }
    if (taps < 0) taps = 0;
    std::vector<float> weights(size_t(taps), 0.0f);
    const float norm = float(1.0 / std::sqrt(2.0 * M_PI * double(stage.radius) * double(stage.radius)));
    for (int32_t k = 0; k < taps; ++k) {
      float x = float(k) * step;
      weights[size_t(k)] = std::exp((x * x) / (-2.0f * stage.radius * stage.radius)) * norm;
    }
    if (int32_t count = location(S::uNumBlurWeights); count != -1) glUniform1i(count, taps);
    if (int32_t list = gaussian->arrayUniformLocation(S::uBlurWeights.get()); list != -1 && taps > 0)
      glUniform1fv(list, taps, weights.data());

    glBindFramebuffer(GL_FRAMEBUFFER, fboOut->fbo_->id_);
    if (int32_t mip = location(S::uMipLevel); mip != -1) glUniform1i(mip, int32_t(shift));
    if (int32_t horizontal = location(S::uHorizontal); horizontal != -1) glUniform1i(horizontal, 1);
    glBindTexture(GL_TEXTURE_2D, fboIn->colorTexture_->id_);
    attachColor(*texH);
    checkFramebufferComplete();
    drawQuad();

    if (int32_t mip = location(S::uMipLevel); mip != -1) glUniform1i(mip, 0);
    if (int32_t horizontal = location(S::uHorizontal); horizontal != -1) glUniform1i(horizontal, 0);
    glBindTexture(GL_TEXTURE_2D, texH->id_);
    attachColor(*texV);
    checkFramebufferComplete();
    drawQuad();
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
  auto compositeLocation = [&compositeProgram](const U_symbolConstant& name) {
    return compositeProgram->uniformLocation(name.get());
  };
  if (int32_t size = compositeLocation(S::uFramebufferSize); size != -1)
    glUniform2f(size, float(fboOut->width_), float(fboOut->height_));
  glViewport(0, 0, fboOut->width_, fboOut->height_);
  if (int32_t count = compositeLocation(S::uNumTextures); count != -1) glUniform1i(count, int32_t(composite.size()));
  checkFramebufferComplete();

  // The filter comes from the user-editable configuration: a value that is
  // no symbol is logged, never a stop.
  U_val filterName = setting(*platform_, S::blur_mag_filter.get(), U_val(S::GL_LINEAR_.get()));
  GLint filter = GL_NEAREST;
  if (!filterName.isSymbol()) U_LOG(u"unhandled texture_filter ~p", filterName);
  else if (filterName.getSymbolZ() == S::GL_LINEAR_.get()) filter = GL_LINEAR;
  std::vector<GLint> units;
  for (size_t i = 0; i < composite.size(); ++i) {
    glActiveTexture(GL_TEXTURE0 + GLenum(i));
    glBindTexture(GL_TEXTURE_2D, composite[i]->id_);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(filter));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(GL_CLAMP_TO_BORDER));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(GL_CLAMP_TO_BORDER));
    units.push_back(GLint(i));
  }
  if (int32_t list = compositeProgram->arrayUniformLocation(S::uTextures.get()); list != -1 && !units.empty())
    glUniform1iv(list, GLsizei(units.size()), units.data());
  drawQuad();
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
  std::shared_ptr<HotReloadProgramInfo> program =
      programInfo(programFiles(u"gpu/shader_fullscreen.vert", u"gpu/shader_postProcess.frag"), U_val());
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
  if (int32_t at = program->uniformLocation(S::uBlockifyDownsamples.get()); at != -1)
    glUniform1i(at, blockifyDownsamples);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(mFullscreenQuadVao->id_);
  drawQuad();
}
