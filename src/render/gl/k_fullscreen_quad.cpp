// The fullscreen quad.
#include "render/gl/k_fullscreen_quad.h"

#include <glad/gl.h>

#include "render/gl/k_vertex_attributes.h"

namespace {

// clang-format off
constexpr float kQuadVertices[12] = {
    -1, 1, 0,
    -1, -1, 0,
    1, 1, 0,
    1, -1, 0,
};
// clang-format on

}  // namespace

// May be called again: full holders keep their GL objects, and the vertices, whose size does not
// change, are overwritten in place.
void makeFullscreenQuad(RendererFullscreenQuad& quad) {
  uploadGLBuffer(u"Renderer::mFullscreenVertexGlBuffer", quad.mFullscreenVertexGlBuffer, GL_STATIC_DRAW,
                 sizeof kQuadVertices, kQuadVertices);
  ensureGLVertexArray(u"Renderer::empty_vao_", quad.empty_vao_);
  ensureGLVertexArray(u"Renderer::mFullscreenQuadVao", quad.mFullscreenQuadVao);
  // Attribute settings are recorded in the bound vertex array, so this comes before
  // setupVertexAttributes.
  glBindVertexArray(quad.mFullscreenQuadVao->id_);
  setupVertexAttributes({{"aVertexPosition", quad.mFullscreenVertexGlBuffer, 3, GL_FLOAT, 0, 0}});
}
