// The 3D interface layer's pass: the lines and triangles of the render
// scene's ui3d tree drawn into the floating-point target main/ui3d, which
// borrows the scene's depth (main/base) so that the layer is hidden behind
// the scene's geometry, and adds up where its primitives overlap.
#include <glad/gl.h>

#include "render/gl/k_fbo_info.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/passes/k_ui3d_nodes.h"
#include "render/renderer/k_gl_stats.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Named so that a mismatch stops with the sides' names.
struct TargetSides {
  int32_t texture_width;
  int32_t texture_height;
};

}  // namespace

Result2 Renderer::drawUi3d(const DrawParams& params, const U_val& renderCache) {
  U_val stats = beginStats(S::ui3d.get());
  std::shared_ptr<HotReloadProgramInfo> program =
      programInfo(U_val::newArray({U_val(u"gpu/shader_line.vert"), U_val(u"gpu/shader_line.frag")}), U_val());
  Result2 result = Result2::Err(U_val());
  const U_val tree = U_val::access(U_val(), params.render_scene, U_val(S::ui3d.get()));
  if (!useProgram(program)) {
    // The failed use is flagged for the tone map's signal.
  } else if (params.layerTargetsWhenDrawn && Ui3dNodeDrawer::drawsNothing(tree) &&
             !U_val::access(U_val(), renderCache, U_val(S::n_main.get()), U_val(S::ui3d.get())).isArray()) {
    // Nothing to draw needs no target until something is drawn (nor does
    // the frame make the glow target then); one kept is cleared below.
    result = Result2::Ok(U_val(0));
  } else {
    U_map* cache = renderCache.getMapZ();
    std::shared_ptr<FboInfo> ui3d = getOrCreateRenderTarget(cache, S::n_main.get(), S::ui3d.get(), params.resolution.x,
                                                            params.resolution.y, GL_RGBA32F);
    bindFbo(*ui3d);
    std::shared_ptr<FboInfo> base = renderTargetAt(cache, S::n_main.get(), S::base.get());
    const TargetSides mainSides{base->width_, base->height_}, ui3dSides{ui3d->width_, ui3d->height_};
    const TargetSides *main_fbo = &mainSides, *fbo_ui3d = &ui3dSides;
    U_VERIFY(main_fbo->texture_width == fbo_ui3d->texture_width);
    U_VERIFY(main_fbo->texture_height == fbo_ui3d->texture_height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, base->depthTexture_->id_, 0);
    // A layer the last frame drew nothing into still holds its clear (one
    // made or resized now starts cleared): the layer adds onto zeros.
    if (!cache->valAtKey(blankUi3dKey()).isTruthy()) {
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    satisfyUniforms(program, ui3d, &params);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // The scene's depth is only read: a line written into it would hide the
    // next line drawn at the same depth, and the layer must add up.
    glDepthMask(GL_FALSE);
    if (params.isInReflection) glEnable(GL_CLIP_DISTANCE0);
    else glDisable(GL_CLIP_DISTANCE0);
    Ui3dNodeDrawer drawer{*this, program->uniformLocation(S::ModelMat.get()),
                          program->uniformLocation(S::ColorMat.get())};
    const int32_t drawn = drawer.drawUi3dNode(tree, glm::mat4(1.0f), glm::mat4(1.0f));
    result = Result2::Ok(U_val(drawn));
  }
  GlStatsCollector::exit(stats);
  return result;
}
