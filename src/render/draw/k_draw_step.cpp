// The draw-step executor, the GL name translations and the transform matrix.
#include "render/draw/k_draw_step.h"

#include <glad/gl.h>

#include "k/platform/support/k_vector_values.h"
#include "render/draw/k_renderer_pass_api.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_object_cache.h"
#include "u/base/u_log.h"
#include "u/math/u_math.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Carries out one draw step, a map of uniforms, textures, capabilities, states and draw calls, as
// GL calls. Symbols in the step are turned into GL numbers through small tables, and entries are
// arrays read by position. Everything is set before the first draw call, and nothing is put back
// afterwards, so later steps inherit what this one changed. Unknown names stop the program, except
// for texture filters, which fall back. The transform matrix at the end stands apart from the
// steps.
struct SymbolToGl {
  // Held by reference and read with get() at lookup time, so building the tables does not depend
  // on the symbol constants being initialised first.
  const U_symbolConstant& symbol;
  uint32_t gl;
};

// clang-format off
const SymbolToGl kCapabilities[] = {
    {S::GL_BLEND_, GL_BLEND},
    {S::GL_DEPTH_TEST_, GL_DEPTH_TEST},
    {S::GL_PROGRAM_POINT_SIZE_, GL_PROGRAM_POINT_SIZE},
    {S::GL_CLIP_DISTANCE0_, GL_CLIP_DISTANCE0},
    {S::GL_CULL_FACE_, GL_CULL_FACE},
};
const SymbolToGl kPrimitiveModes[] = {
    {S::GL_POINTS_, GL_POINTS},
};
const SymbolToGl kTargets[] = {
    {S::GL_TEXTURE_BUFFER_, GL_TEXTURE_BUFFER},
    {S::GL_TEXTURE_2D_, GL_TEXTURE_2D},
};
const SymbolToGl kFilters[] = {
    {S::GL_LINEAR_, GL_LINEAR},
    {S::GL_NEAREST_, GL_NEAREST},
    {S::GL_LINEAR_MIPMAP_LINEAR_, GL_LINEAR_MIPMAP_LINEAR},
    {S::GL_LINEAR_MIPMAP_NEAREST_, GL_LINEAR_MIPMAP_NEAREST},
    {S::GL_NEAREST_MIPMAP_LINEAR_, GL_NEAREST_MIPMAP_LINEAR},
    {S::GL_NEAREST_MIPMAP_NEAREST_, GL_NEAREST_MIPMAP_NEAREST},
};
// clang-format on

template <size_t N>
bool lookUp(const SymbolToGl (&table)[N], const U_val& value, uint32_t* out) {
  // On a value that is no symbol, or one not in the table, out is left untouched and the caller
  // decides what that means.
  if (!value.isSymbol()) return false;
  for (const SymbolToGl& row : table)
    if (row.symbol.get() == value.getSymbolZ()) {
      *out = row.gl;
      return true;
    }
  return false;
}

// The message must hold one ~p, which is filled with the value that was not found.
template <size_t N>
uint32_t translateOrPanic(const SymbolToGl (&table)[N], const U_val& value, const char16_t* message) {
  uint32_t gl = 0;
  if (!lookUp(table, value, &gl)) U_PANIC(U_val::newFormatted(message, value));
  return gl;
}

// An element past the end reads as undefined.
U_val element(const U_val& entry, uint32_t index) { return index < entry.length() ? entry[int(index)] : U_val(); }

// A uniform's number: an integer or a real, any other kind 0.
float floatOf(const U_val& value) {
  double number = 0;
  return value.doublePermissive(&number) == Ok ? float(number) : 0.0f;
}

// An integer, a real truncated, any other kind 0.
int32_t intOf(const U_val& value) {
  int number = 0;
  return value.intPermissive(&number) == Ok ? number : 0;
}

// For numbers where a silent 0 would change the meaning, such as texture units and draw counts; a
// real is refused too, not truncated.
int32_t strictInt(const U_val& value) {
  U_VERIFY(value.isInt());
  return value.getIntZ();
}

// An entry is [type name value...]; the caller has already used the name to find the location.
// Missing components read as 0, so a Uniform3f with one value v sets (v, 0, 0).
void setUniform(const U_val& entry, int32_t location) {
  U_val type = element(entry, 0);
  U_VERIFY(type.isSymbol());
  U_symbol* kind = type.getSymbolZ();
  if (kind == S::Uniform1i.get()) glUniform1i(location, intOf(element(entry, 2)));
  else if (kind == S::Uniform1ui.get()) glUniform1ui(location, GLuint(intOf(element(entry, 2))));
  else if (kind == S::Uniform1f.get()) glUniform1f(location, floatOf(element(entry, 2)));
  else if (kind == S::Uniform3f.get())
    glUniform3f(location, floatOf(element(entry, 2)), floatOf(element(entry, 3)), floatOf(element(entry, 4)));
  else U_PANIC(U_val::newFormatted(u"unhandled uniform type ~p", type));
}

// An entry is [target unit source], with a fourth integer for buffer textures that goes to the
// object cache along with the buffer. An undefined source is allowed and leaves the texture null.
void bindTexture(RendererPassApi& renderer, const U_val& entry) {
  U_val targetName = element(entry, 0);
  uint32_t target = gl_target_from_symbol(targetName);
  int32_t unit = strictInt(element(entry, 1));
  U_val source = element(entry, 2);
  std::shared_ptr<GLTexture> texture;
  if (source.isDefined()) {
    if (target == GL_TEXTURE_BUFFER)
      texture =
          renderer.renderObjectCache().bufferTextureFor(bufferProxyFromVal(source), uint32_t(intOf(element(entry, 3))));
    else if (target == GL_TEXTURE_2D)
      texture = renderer.renderObjectCache().texture2dFor(texture2dProxyFromVal(source));
    else U_PANIC(U_val::newFormatted(u"don't handle this target type yet: ~p", targetName));
  }
  // glBindTexture acts on the active unit, so the unit has to be chosen first; unit 3 is
  // GL_TEXTURE0 + 3.
  glActiveTexture(GL_TEXTURE0 + GLenum(unit));
  if (!texture) U_LOG(u"empty texture entry ~p", entry);
  // Binding 0 clears the unit, so an empty entry does not sample a texture left there by an
  // earlier step.
  glBindTexture(target, texture ? texture->id_ : 0);
}

void setState(U_symbol* state, const U_val& value) {
  if (state == S::BlendFunc.get()) {
    // The factors are the GL numbers themselves, not symbols; no table translates them.
    glBlendFunc(GLenum(strictInt(value[0])), GLenum(strictInt(value[1])));
  } else if (state == S::DepthMask.get()) {
    glDepthMask(GLboolean(strictInt(value) & 0xff));
  } else if (state == S::PolygonOffset.get()) {
    // The pair is the factor and then the units, both given as integers.
    glPolygonOffset(float(strictInt(value[0])), float(strictInt(value[1])));
  } else if (state != S::shader_filenames.get()) {
    // shader_filenames may stand among the states and is passed over, since it sets no GL state;
    // any other unknown name stops here.
    U_PANIC(U_val::newFormatted(u"unhandled state ~p", U_val(state)));
  }
}

// An entry is [DrawArrays mode first count]. The vertex array is bound again for each call and
// stays bound after the last.
void drawArrays(const U_val& entry, const U_val& vao) {
  U_val kind = element(entry, 0);
  U_VERIFY(kind.isSymbol());
  if (kind.getSymbolZ() != S::DrawArrays.get()) U_PANIC(U_val::newFormatted(u"unhandled draw_call ~p", kind));
  glBindVertexArray(vertexArrayFromVal(vao)->id_);
  glDrawArrays(gl_primitive_mode_from_symbol(element(entry, 1)), strictInt(element(entry, 2)),
               strictInt(element(entry, 3)));
}

// A list a step may leave out; present, it must be an array.
uint32_t entryCount(const U_val& list) {
  if (list.isUndefined()) return 0;
  U_VERIFY(list.isArray());
  return list.length();
}

}  // namespace

uint32_t gl_capability_from_symbol(const U_val& value) {
  return translateOrPanic(kCapabilities, value, u"unhandled gl_capability_from_symbol ~p");
}

uint32_t gl_primitive_mode_from_symbol(const U_val& value) {
  return translateOrPanic(kPrimitiveModes, value, u"unhandled gl_primitive_mode_from_symbol ~p");
}

uint32_t gl_target_from_symbol(const U_val& value) {
  return translateOrPanic(kTargets, value, u"unhandled gl_target_from_symbol ~p");
}

// Unlike the other translations, an unknown filter is logged and drawing goes on. GL_NEAREST is
// valid for both minifying and magnifying and needs no mipmaps.
uint32_t texture_filter(const U_val& value) {
  uint32_t gl = 0;
  if (lookUp(kFilters, value, &gl)) return gl;
  U_LOG(u"unhandled texture_filter ~p", value);
  return GL_NEAREST;
}

// The program must already be in use: glUniform calls act on the current program, and here it is
// just asked for locations.
void executeDrawStep(RendererPassApi& renderer, const std::shared_ptr<HotReloadProgramInfo>& program,
                     const U_val& step) {
  U_val uniforms = U_val::access(U_val(), step, U_val(S::uniforms.get()));
  U_val enables = U_val::access(U_val(), step, U_val(S::enables.get()));
  U_val textures = U_val::access(U_val(), step, U_val(S::textures.get()));
  U_val states = U_val::access(U_val(), step, U_val(S::states.get()));
  U_val drawCalls = U_val::access(U_val(), step, U_val(S::draw_calls.get()));
  // Leaves before the first GL call, so a step that draws nothing changes no state either. It also
  // checks that the draw calls are an array, which the last loop relies on.
  if (entryCount(drawCalls) == 0) return;

  for (uint32_t i = 0; i < entryCount(uniforms); ++i) {
    U_val entry = uniforms[int(i)];
    U_val name = element(entry, 1);
    U_VERIFY(name.isSymbol());
    int32_t location = program->uniformLocation(name.getSymbolZ());
    // A uniform without a location is skipped before its type is looked at, so a step may name
    // uniforms that this program does not have.
    if (location != -1) setUniform(entry, location);
  }
  for (uint32_t i = 0; i < entryCount(textures); ++i) bindTexture(renderer, textures[int(i)]);
  // Capabilities the step does not list keep their present setting; a step that needs one off must
  // list it with a false value.
  if (enables.isDefined()) {
    U_VERIFY(enables.isMap());
    for (U_mapIterator it = enables.getMapZ()->begin(); !it.atEnd(); it.next()) {
      U_val key = it.getKey();
      U_VERIFY(key.isSymbol());
      uint32_t capability = gl_capability_from_symbol(key);
      if (it.getValue().isTruthy()) glEnable(capability);
      else glDisable(capability);
    }
  }
  if (states.isDefined()) {
    U_VERIFY(states.isMap());
    for (U_mapIterator it = states.getMapZ()->begin(); !it.atEnd(); it.next()) {
      U_val key = it.getKey();
      U_VERIFY(key.isSymbol());
      setState(key.getSymbolZ(), it.getValue());
    }
  }
  U_val vao = U_val::access(U_val(), step, U_val(S::vao.get()));
  for (uint32_t i = 0; i < drawCalls.length(); ++i) drawArrays(drawCalls[int(i)], vao);
}

// Parts left out keep their defaults: the origin, no rotation and scale 1.
glm::mat4 transformMatrixFromValue(const U_val& value) {
  U_dvec3 pos = U_dvec3::zero();
  U_fori ori = U_fori::identity();
  double scale = 1.0;
  U_val posValue = U_val::access(U_val(), value, U_val(S::pos.get()));
  U_val oriValue = U_val::access(U_val(), value, U_val(S::ori.get()));
  U_val scaleValue = U_val::access(U_val(), value, U_val(S::scale.get()));
  if (posValue.isDefined()) convert_from_uval(pos, posValue);
  if (oriValue.isDefined()) convert_from_uval(ori, oriValue);
  // A missing scale means 1, but one that is not a number becomes 0, which shrinks the object to a
  // point.
  if (scaleValue.isDefined() && scaleValue.doublePermissive(&scale) != Ok) scale = 0.0;
  glm::mat4 out(1.0f);
  U_math::transformMatrixFromQuaternion(ori, out, pos, U_dvec3{scale, scale, scale});
  return out;
}
