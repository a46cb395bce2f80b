// Two small passes over whole images: the reductions, which boil a float
// frame buffer down to its one-pixel sum or its per-channel maximum (red,
// green, blue) and minimum (alpha), one point per tile of the source
// combined by the target's blending; and the 2D rectangles of the render
// scene's rect2ds, drawn over the finished picture in list order.
//
// A reduction whose program cannot be used (a shader saved with a typo
// during hot reload) clears its target to red and goes on, as the blur
// does; the rectangles' program failing clears the bound frame buffer to
// green.
#include <glad/gl.h>

#include <cmath>
#include <cstdio>

#include "k/files/k_file_val_provider.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/util/k_fireworks_util.h"
#include "k/util/k_log_printf.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/renderer/k_gl_stats.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

double numberOr(const U_val& value, double dflt) {
  double result = dflt;
  if (value.isInt() || value.isDouble()) value.doublePermissive(&result);
  return result;
}

float coordinate(const U_val& list, int i) {
  U_val v = list[i];
  return v.isInt() || v.isDouble() ? float(numberOr(v, 0.0)) : 0.0f;
}

}  // namespace

void Renderer::accumulateTiles(const std::shared_ptr<FboInfo>& fbo_out, const std::shared_ptr<FboInfo>& source,
                               const char16_t* fragmentShader) {
  verifyResetTaskComplete();
  if (!(1 == fbo_out->width_ && 1 == fbo_out->height_))
    die("1 == fbo_out->texture_width && 1 == fbo_out->texture_height");
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_out->fbo_->id_);
  glViewport(0, 0, 1, 1);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindVertexArray(empty_vao_->id_);
  std::shared_ptr<HotReloadProgramInfo> program =
      programInfo(U_val::newArray({U_val(u"gpu/shader_accumulate_tiles.vert"), U_val(fragmentShader)}), U_val());
  if (!useProgram(program)) {
    // Saved with a typo: red, and the next good build reduces again.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  U_val tileSetting = U_val::access(U_val(64), K_fileProviders::renderConfigValue(*platform_),
                                    {U_val(S::base.get()), U_val(S::R_accumulate_tile_size.get())});
  double tileValue = numberOr(tileSetting, 64.0);
  const int32_t tile = std::isfinite(tileValue) && tileValue >= 1 && tileValue <= 65536 ? int32_t(tileValue) : 64;
  if (int32_t at = program->uniformLocation(S::uTexture.get()); at != -1) glUniform1i(at, 0);
  if (int32_t at = program->uniformLocation(S::R_accumulate_tile_size.get()); at != -1) glUniform1i(at, tile);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source->colorTexture_->id_);
  const double nx = std::ceil(source->width_ * (1.0 / tile));
  const double ny = std::ceil(source->height_ * (1.0 / tile));
  glDrawArrays(GL_POINTS, 0, GLsizei(nx * ny));

  U_val log;
  K_fileProviders::renderConfigSetting(*platform_, &log, S::base.get(), S::log_luminance_stats.get(), U_val(false));
  if (log.isTruthy()) {
    float texel[4] = {0, 0, 0, 0};
    glBindTexture(GL_TEXTURE_2D, fbo_out->colorTexture_->id_);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texel);
    K_LOG_PRINTF("%s  result  %.2f %.2f %.2f %.2f", U_string::toUtf8String(fragmentShader).c_str(), double(texel[0]),
                 double(texel[1]), double(texel[2]), double(texel[3]));
  }
}

void Renderer::accumulateSum(const std::shared_ptr<FboInfo>& target, const std::shared_ptr<FboInfo>& source) {
  verifyResetTaskComplete();
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glBlendEquation(GL_FUNC_ADD);
  accumulateTiles(target, source, u"gpu/shader_accumulate_sum.frag");
}

void Renderer::accumulateMinMax(const std::shared_ptr<FboInfo>& target, const std::shared_ptr<FboInfo>& source) {
  verifyResetTaskComplete();
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glBlendEquationSeparate(GL_MAX, GL_MIN);
  accumulateTiles(target, source, u"gpu/shader_accumulate_minmax.frag");
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
}

void Renderer::drawRect2dEntries(const DrawParams& params) {
  U_val stats = beginStats(S::rect2d_entries.get());
  std::shared_ptr<HotReloadProgramInfo> program =
      programInfo(U_val::newArray({U_val(u"gpu/shader_rect2d.vert"), U_val(u"gpu/shader_rect2d.frag")}), U_val());
  U_val rect2ds = U_val::access(U_val(), params.render_scene, S::rect2ds.get());
  if (!useProgram(program)) {
    if (anyGlUseProgramFailed()) {
      glClearColor(0, 1, 0, 1);
      glClearDepth(1.0);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  } else if (rect2ds.isDefined()) {
    U_VERIFY(rect2ds.isMap());
    glBindVertexArray(empty_vao_->id_);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (int32_t at = program->uniformLocation(S::uTexture.get()); at != -1) glUniform1i(at, 0);
    // The rectangles are placed in pixels of the viewport.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (GLint at = glGetUniformLocation(program->getProgram()->id_, "uViewportSize"); at != -1)
      glUniform2f(at, float(viewport[2]), float(viewport[3]));
    const int32_t rectAt = program->uniformLocation(S::uRect.get());
    for (U_mapIterator it = rect2ds.getMapZ()->begin(); !it.atEnd(); it.next()) {
      U_val entries = it.getValue();
      U_VERIFY(entries.isArray());
      for (uint32_t e = 0; e < entries.length(); ++e) {
        U_val entry = entries[int(e)];
        U_val pos = entry[U_val(S::pos.get())];
        U_val rect = entry[U_val(S::rect.get())];
        if (rectAt != -1)
          glUniform4f(rectAt, coordinate(pos, 0), coordinate(pos, 1), coordinate(rect, 0), coordinate(rect, 1));
        std::shared_ptr<RenderTexture2dProxy> proxy = texture2dProxyFromVal(entry[U_val(S::texture.get())]);
        std::shared_ptr<GLTexture> texture = glRenderObjectCache_->texture2dFor(proxy);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->id_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      }
    }
  }
  GlStatsCollector::exit(stats);
}
