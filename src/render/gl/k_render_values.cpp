// Boxing and unboxing the renderer's objects.
#include "render/gl/k_render_values.h"

#include "render/gl/k_fbo_info.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_hot_reload_program.h"

// The two functions of a pair must name the same type, since a box is opened only as the exact
// type it was made from: a texture read through queryFromVal stops the program. Boxes share
// ownership, so the object lives at least as long as the value.
U_val valFromQuery(const std::shared_ptr<GLQuery>& query) { return U_val(query); }
std::shared_ptr<GLQuery> queryFromVal(const U_val& value) { return value.getSharedPtrZ<GLQuery>(); }
U_val valFromTexture(const std::shared_ptr<GLTexture>& texture) { return U_val(texture); }
std::shared_ptr<GLTexture> textureFromVal(const U_val& value) { return value.getSharedPtrZ<GLTexture>(); }
U_val valFromVertexArray(const std::shared_ptr<GLVertexArray>& vertexArray) { return U_val(vertexArray); }
std::shared_ptr<GLVertexArray> vertexArrayFromVal(const U_val& value) { return value.getSharedPtrZ<GLVertexArray>(); }
U_val valFromProgramInfo(const std::shared_ptr<HotReloadProgramInfo>& info) { return U_val(info); }
std::shared_ptr<HotReloadProgramInfo> programInfoFromVal(const U_val& value) {
  return value.getSharedPtrZ<HotReloadProgramInfo>();
}
// The form for values that may hold something else; the caller must check the answer before using
// the output.
int fboInfoFromVal(const U_val& value, std::shared_ptr<FboInfo>* out) { return value.getSharedPtr(out); }
