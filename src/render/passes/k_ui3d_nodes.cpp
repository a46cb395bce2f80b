// The walk over the 3D interface layer's nodes: one draw call per lines or
// triangles node, the matrices composed on the way down.
#include "render/passes/k_ui3d_nodes.h"

#include <glad/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "render/draw/k_draw_step.h"
#include "render/draw/k_renderer_pass_api.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_object_cache.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The line vertex: colour (4 floats), position (3), stroke width (1).
constexpr uint32_t kLineVertexBytes = 32;

// A location of -1 means the program has no such uniform, so the upload is skipped. glm keeps
// matrices column by column as GL expects, hence no transpose.
void setMatrix(int32_t location, const glm::mat4& matrix) {
  if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(matrix));
}

}  // namespace

// Recurses depth first and adds up the draw calls. The matrices travel by const reference and each
// level composes new ones, so siblings never see each other's transforms.
int32_t Ui3dNodeDrawer::drawUi3dNode(const U_val& node, const glm::mat4& model, const glm::mat4& color) const {
  if (node.isUndefined()) return 0;
  int32_t drawn = 0;
  if (node.isArray()) {
    for (uint32_t i = 0; i < node.length(); ++i) drawn += drawUi3dNode(node[int(i)], model, color);
    return drawn;
  }
  if (!node.isMap()) U_PANIC(U_val::newFormatted(u"bad ui3d node ~p", node));
  U_map* map = node.getMapZ();
  const U_val t = map->valAtKey(S::t.get());
  if (t.isUndefined()) {
    for (U_mapIterator it = map->begin(); !it.atEnd(); it.next()) drawn += drawUi3dNode(it.getValue(), model, color);
    return drawn;
  }
  const bool lines = t == U_val(S::lines.get());
  if (lines || t == U_val(S::triangles.get())) {
    // The parent's matrix stands on the left: with a parent that moves by 10 and a node that
    // scales by 2, a vertex at x = 3 lands at 16, not 26.
    const glm::mat4 nodeModel = model * transformMatrixFromValue(map->valAtKey(S::modelTransform.get()));
    const glm::mat4 nodeColor = color * transformMatrixFromValue(map->valAtKey(S::colorTransform.get()));
    setMatrix(modelMatLocation, nodeModel);
    setMatrix(colorMatLocation, nodeColor);
    GlRenderObjectCache& cache = renderer.renderObjectCache();
    std::shared_ptr<RenderBufferProxy> vertices = bufferProxyFromVal(map->valAtKey(S::vertexBuffer.get()));
    // The vertex array goes in before the index buffer because GL records the element buffer
    // binding in the bound vertex array. The lookup also uploads the vertices if their proxy has
    // changed.
    glBindVertexArray(cache.lineVertexArrayFor(vertices)->id_);
    const GLenum mode = lines ? GL_LINES : GL_TRIANGLES;
    const U_val indexValue = map->valAtKey(S::indexBuffer.get());
    if (indexValue.isUndefined()) {
      // 320 bytes are 10 vertices, so 5 lines; a remainder under 32 bytes is cut off by the
      // division.
      glDrawArrays(mode, 0, GLsizei(vertices->data_.size() / kLineVertexBytes));
    } else {
      std::shared_ptr<RenderBufferProxy> indices = bufferProxyFromVal(indexValue);
      // Bound for each indexed draw, since the cached vertex array belongs to the vertex buffer
      // alone and may still hold another node's indices.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cache.bufferFor(indices)->id_);
      // Indices are 32-bit: 24 bytes give 6 indices, two triangles.
      glDrawElements(mode, GLsizei(indices->data_.size() / 4), GL_UNSIGNED_INT, nullptr);
    }
    return 1;
  }
  if (t == U_val(S::transform.get())) {
    if (map->valAtKey(S::disabled.get()).isTruthy()) return 0;
    return drawUi3dNode(map->valAtKey(S::child.get()),
                        model * transformMatrixFromValue(map->valAtKey(S::modelTransform.get())),
                        color * transformMatrixFromValue(map->valAtKey(S::colorTransform.get())));
  }
  U_LOG(u"ui3d node type ~p unimplemented for node ~p", t, node);
  return 0;
}

// Follows the same branches as drawUi3dNode and must change with it; it stops at the first node
// that would draw.
bool Ui3dNodeDrawer::drawsNothing(const U_val& node) {
  if (node.isUndefined()) return true;
  if (node.isArray()) {
    for (uint32_t i = 0; i < node.length(); ++i)
      if (!drawsNothing(node[int(i)])) return false;
    return true;
  }
  if (!node.isMap()) return false;
  U_map* map = node.getMapZ();
  const U_val t = map->valAtKey(S::t.get());
  if (t.isUndefined()) {
    for (U_mapIterator it = map->begin(); !it.atEnd(); it.next())
      if (!drawsNothing(it.getValue())) return false;
    return true;
  }
  // Answers false even for an empty vertex buffer, as drawUi3dNode counts that as one call too.
  if (t == U_val(S::lines.get()) || t == U_val(S::triangles.get())) return false;
  if (t == U_val(S::transform.get()))
    return map->valAtKey(S::disabled.get()).isTruthy() || drawsNothing(map->valAtKey(S::child.get()));
  return true;
}
