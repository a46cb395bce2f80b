// The mesh pass and the water-reflection pass over the render scene's
// triangle3ds: one draw call per entry, every GL object from the render
// object cache.
#include "render/passes/k_mesh_passes.h"

#include <glad/gl.h>

#include <algorithm>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "render/draw/k_draw_step.h"
#include "render/draw/k_renderer_pass_api.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render/passes/k_particle_targets.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/proxy/k_render_proxy.h"
#include "u/value/u_deep_walk.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The mesh vertex: position, normal, texture coordinate, colour.
constexpr uint32_t kMeshVertexBytes = 48;
// The capacity of uFakePositionLocations in gpu/shader_mesh.frag.
constexpr size_t kFakePositionCapacity = 128;

// Bits of an entry's drawFlags, which arrive as a plain integer in the scene data, so the values
// must match those used by whatever fills the scene. Bit 0x10 has no meaning in these passes.
enum : int32_t {
  kAlphaBlend = 0x1,
  kAdditiveBlend = 0x2,
  kFog = 0x4,
  kNoDepthWrites = 0x8,
  kLighting = 0x20,
  kAlphaTest = 0x40,
  kReflective = 0x80,
  kPolygonOffset = 0x100,
  kProjectSatellite = 0x200,
  kFakeShadows = 0x400,
  kNotMirrored = 0x800,
  kSelfLit = 0x1000,
};

U_val meshFiles(const char16_t* vertex, const char16_t* fragment) {
  return U_val::newArray({U_val(vertex), U_val(fragment)});
}

// An entry without flags is drawn opaque, writes depth and appears in the reflection. Flags of
// another type stop the program.
int32_t drawFlagsOf(U_map* entry) {
  U_val flags = entry->valAtKey(S::drawFlags.get());
  if (flags.isUndefined()) return 0;
  U_VERIFY(flags.isInt());
  return flags.getIntZ();
}

// The default covers only an undefined value. A value that is present but does not convert gives
// 0, not the default.
double numberOr(const U_val& value, double defaultValue) {
  if (value.isUndefined()) return defaultValue;
  double number = 0;
  return value.doublePermissive(&number) == Ok ? number : 0.0;
}

// Every entry of every array of triangle3ds, in order.
template <class F>
void forEachEntry(const U_val& meshes, F&& visit) {
  // A scene without triangle3ds visits nothing. Otherwise meshes must be a map whose values are
  // arrays of maps.
  if (meshes.isUndefined()) return;
  for (U_mapIterator it = meshes.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_val list = it.getValue();
    for (uint32_t i = 0; i < list.length(); ++i) visit(list[int(i)].getMapZ());
  }
}

// The entry's triangles: in order, or through its index buffer (with draw
// false, only bound).
void drawTriangles(GlRenderObjectCache& cache, U_map* entry, bool draw = true) {
  std::shared_ptr<RenderBufferProxy> vertices = bufferProxyFromVal(entry->valAtKey(S::vertexBuffer.get()));
  // The vertex array has to be bound before the index buffer: OpenGL keeps the element buffer
  // binding inside the bound vertex array, so the other order would change the previous mesh's
  // array.
  glBindVertexArray(cache.meshVertexArrayFor(vertices)->id_);
  U_val indexValue = entry->valAtKey(S::indexBuffer.get());
  if (indexValue.isUndefined()) {
    // The count comes from the proxy's byte size: 144 bytes are 3 vertices, one triangle.
    if (draw) glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices->data_.size() / kMeshVertexBytes));
    return;
  }
  std::shared_ptr<RenderBufferProxy> indices = bufferProxyFromVal(indexValue);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cache.bufferFor(indices)->id_);
  // Indices are 32-bit, hence the division by 4; the null pointer means offset 0 in the bound
  // index buffer.
  if (draw) glDrawElements(GL_TRIANGLES, GLsizei(indices->data_.size() / 4), GL_UNSIGNED_INT, nullptr);
}

// A location of -1 means the linked program has no such active uniform, for instance because the
// shader does not use it; the setters then do nothing.
void setMatrix(int32_t location, const glm::mat4& matrix) {
  if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(matrix));
}

// The locations of the uniforms that change from entry to entry, looked up once per pass. They
// belong to one linked program, and the program can be reloaded, so an instance must not be kept
// for a later pass.
struct MeshUniforms {
  int32_t modelMat, textureMesh, projectTerrain, fogEnabled, selfLit, alphaTest, lighting, materialColor, fakeShadows;

  explicit MeshUniforms(HotReloadProgramInfo& program)
      : modelMat(program.uniformLocation(S::ModelMat.get())),
        textureMesh(program.uniformLocation(S::uTextureMesh.get())),
        projectTerrain(program.uniformLocation(S::uProjectTerrainOntoMesh.get())),
        fogEnabled(program.uniformLocation(S::uFogEnabled.get())),
        selfLit(program.uniformLocation(S::uSelfIlluminated.get())),
        alphaTest(program.uniformLocation(S::uAlphaTestEnabled.get())),
        lighting(program.uniformLocation(S::uLightingEnabled.get())),
        materialColor(program.uniformLocation(S::uMaterialColor.get())),
        fakeShadows(program.uniformLocation(S::uDrawFakePositionShadows.get())) {}
};

void setFloat(int32_t location, float value) {
  if (location != -1) glUniform1f(location, value);
}
void setSampler(HotReloadProgramInfo& program, const U_symbolConstant& name, int32_t unit) {
  if (int32_t at = program.uniformLocation(name.get()); at != -1) glUniform1i(at, unit);
}
// The shader's switches are set as float uniforms, so a flag becomes 1 or 0 here.
float bit(int32_t flags, int32_t mask) { return (flags & mask) ? 1.0f : 0.0f; }

// The first 128 launch positions, as floats.
std::vector<float> fakePositions(const U_val& scene) {
  U_val positions = scene[U_val(S::representedPositions.get())];
  std::vector<float> out;
  // The cap keeps the upload within the shader's array; positions past the 128th are dropped.
  const uint32_t count = std::min<uint32_t>(positions.length(), kFakePositionCapacity);
  for (uint32_t i = 0; i < count; ++i) {
    // Each element is a raw pointer and must lead to at least three doubles. Two positions give
    // six floats, so callers divide the size by 3.
    const double* xyz = static_cast<const double*>(positions[int(i)].getPointerZ());
    for (int c = 0; c < 3; ++c) out.push_back(float(xyz[c]));
  }
  return out;
}

// Sets the blend, depth-write, offset and uniform state for the entry whether or not it uses them,
// so nothing carries over from the entry before. The mesh program must already be in use, as the
// uniform calls act on the current program.
void drawEntry(RendererPassApi& renderer, const MeshUniforms& u, const U_val& scene, U_map* entry, int32_t flags,
               bool anyPositions, bool draw) {
  GlRenderObjectCache& cache = renderer.renderObjectCache();
  // -1 lowers the entry's depth values a little, so that it wins against a surface in the same
  // plane under a less-than depth test. The 0 for other entries cancels the offset, as
  // GL_POLYGON_OFFSET_FILL stays enabled for the whole pass.
  const float offset = (flags & kPolygonOffset) ? -1.0f : 0.0f;
  glPolygonOffset(offset, offset);
  setMatrix(u.modelMat, transformMatrixFromValue(entry->valAtKey(S::modelTransform.get())));
  // An entry without a colour passes four zeros to the shader; one with a colour needs at least
  // four components.
  float color[4] = {0, 0, 0, 0};
  U_val colorValue = entry->valAtKey(S::color.get());
  if (colorValue.isDefined()) {
    U_VERIFY(colorValue.isArray() && colorValue.length() >= 4);
    for (int c = 0; c < 4; ++c) color[c] = float(numberOr(colorValue[c], 0.0));
  }
  if (u.materialColor != -1) glUniform4fv(u.materialColor, 1, color);
  setFloat(u.fogEnabled, bit(flags, kFog));
  setFloat(u.selfLit, bit(flags, kSelfLit));
  setFloat(u.alphaTest, bit(flags, kAlphaTest));
  setFloat(u.lighting, bit(flags, kLighting));
  setFloat(u.fakeShadows, anyPositions && (flags & kFakeShadows) ? 1.0f : 0.0f);
  // Alpha blending wins when both blend bits are set.
  if (flags & kAlphaBlend) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else if (flags & kAdditiveBlend) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  } else {
    glDisable(GL_BLEND);
  }
  glDepthMask((flags & kNoDepthWrites) ? GL_FALSE : GL_TRUE);
  U_val diffuse = entry->valAtKey(S::textureDiffuse.get());
  if (diffuse.isUndefined()) {
    setFloat(u.textureMesh, 0.0f);
  } else {
    glActiveTexture(GL_TEXTURE2);
    // The number is both a switch and the texture unit: 0 means no texture, and 2 is the unit that
    // drawMeshEntries assigns to uDiffuseTexture.
    setFloat(u.textureMesh, 2.0f);
    glBindTexture(GL_TEXTURE_2D, cache.texture2dFor(texture2dProxyFromVal(diffuse))->id_);
  }
  U_val satdata = scene[U_val(S::satdata.get())];
  std::shared_ptr<RenderTexture2dArrayProxy> satellite;
  // The flag alone is not enough: until the scene holds a satellite texture array, the entry is
  // drawn without the projection.
  if ((flags & kProjectSatellite) && satdata.isMap() &&
      satdata.getMapZ()->valAtKey(S::texture_array.get()).getSharedPtr(&satellite) == Ok) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, cache.texture2dArrayFor(satellite)->id_);
    setFloat(u.projectTerrain, 1.0f);
  } else {
    setFloat(u.projectTerrain, 0.0f);
  }
  // With draw false everything up to here has still run, so the entry's buffers and textures have
  // been requested from the cache, but no triangles are issued.
  drawTriangles(cache, entry, draw);
}

// The mesh program, as the pass takes it.
std::shared_ptr<HotReloadProgramInfo> meshProgram(RendererPassApi& renderer) {
  return renderer.programInfo(meshFiles(u"gpu/shader_mesh.vert", u"gpu/shader_mesh.frag"), U_val());
}

// The uniforms of the mesh program that the pass sets from what
// meshPassInputs holds.
bool uniformFromInputs(U_symbol* name) {
  // A name may stand here only if the values behind it are part of what meshPassInputs returns.
  // Otherwise a change of that uniform would go unnoticed and an old picture would be restored. A
  // uniform missing from the list only costs speed, since the meshes are then not kept.
  static const U_symbol* const known[] = {S::ProjMat.get(),
                                          S::ViewMat.get(),
                                          S::ModelMat.get(),
                                          S::uIsInReflection.get(),
                                          S::uFramebufferSize.get(),
                                          S::uDiffuseTexture.get(),
                                          S::uSatDataTexture.get(),
                                          S::uTextureMesh.get(),
                                          S::uProjectTerrainOntoMesh.get(),
                                          S::uFogEnabled.get(),
                                          S::uSelfIlluminated.get(),
                                          S::uAlphaTestEnabled.get(),
                                          S::uLightingEnabled.get(),
                                          S::uFogNear.get(),
                                          S::uFogFar.get(),
                                          S::uMaterialColor.get(),
                                          S::uDrawFakePositionShadows.get(),
                                          S::uFakePositionCount.get(),
                                          S::uSunDirection.get(),
                                          S::uSunColor.get(),
                                          S::uAmbientColor.get()};
  for (const U_symbol* k : known)
    if (name == k) return true;
  // OpenGL reports an active array uniform under the name of its first element, so both spellings
  // are accepted.
  static U_symbol* const positions = U::internSymbol(u"uFakePositionLocations[0]");
  return name == positions || name == S::uFakePositionLocations.get();
}

// A proxy as its serial and generation: the same numbers, the same texels.
template <class Proxy>
U_val proxyVersion(const std::shared_ptr<Proxy>& proxy) {
  // A missing proxy becomes an undefined value, which keeps its place in the list of versions.
  if (!proxy) return U_val();
  return U_val::newArray({U_val(double(proxy->serial_)), U_val(proxy->generation_)});
}

U_val matrixValue(const glm::mat4& matrix) {
  U_val numbers = U_val::newArray();
  const float* m = glm::value_ptr(matrix);
  for (int i = 0; i < 16; ++i) numbers.push(U_val(double(m[i])));
  return numbers;
}

// The render cache holds an array under this key: [inputs] when they have only been noted, or
// [inputs, main copy, reflection copy] once the targets are kept. A copy that could not be made is
// undefined, so a length of 3 marks the finished state.
U_symbol* keptMeshesKey() {
  static U_symbol* const key = U::internSymbol(u"kept_meshes");
  return key;
}

// Level 0's colour and depth of one target into another of its size.
void copyTarget(const FboInfo& from, const FboInfo& to) {
  // glCopyImageSubData copies texels without scaling, so the sizes must match. It works on the
  // textures directly and leaves the framebuffer binding alone.
  U_VERIFY(from.width_ == to.width_ && from.height_ == to.height_);
  glCopyImageSubData(from.colorTexture_->id_, GL_TEXTURE_2D, 0, 0, 0, 0, to.colorTexture_->id_, GL_TEXTURE_2D, 0, 0, 0,
                     0, from.width_, from.height_, 1);
  glCopyImageSubData(from.depthTexture_->id_, GL_TEXTURE_2D, 0, 0, 0, 0, to.depthTexture_->id_, GL_TEXTURE_2D, 0, 0, 0,
                     0, from.width_, from.height_, 1);
}

// The base target of the group that the kept copy at slot i stands for.
U_symbol* keptGroup(int32_t i) { return i == 1 ? S::n_main.get() : S::reflect.get(); }

}  // namespace

Result2 drawMeshEntries(RendererPassApi& renderer, const U_val& renderCache, const DrawParams& params, bool draw) {
  const U_val& scene = params.render_scene;
  U_val meshes = U_val::access(U_val(), scene, U_val(S::triangle3ds.get()));
  if (meshes.isDefined()) {
    std::shared_ptr<HotReloadProgramInfo> program = meshProgram(renderer);
    // Leaves before the target is bound or any state is changed, and reports the failure to the
    // caller.
    if (!renderer.useProgram(program)) return Result2::Err(U_val());
    U_VERIFY(meshes.isMap());
    const std::vector<float> positions = fakePositions(scene);
    std::shared_ptr<FboInfo> target = particleTargetFor(renderCache, params, S::base.get());
    bindFbo(*target);
    renderer.satisfyUniforms(program, target, &params);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The winding comes from the caller because a mirrored view turns the triangles round; with
    // culling on, the wrong value would show the back faces.
    glFrontFace(params.frontFace);
    // The clip plane is wanted only in the reflection. The else matters too: the enable would
    // otherwise last from a reflection pass into the next main pass.
    if (params.isInReflection) glEnable(GL_CLIP_DISTANCE0);
    else glDisable(GL_CLIP_DISTANCE0);
    // Units 2 and 1 must agree with the glActiveTexture calls in drawEntry.
    setSampler(*program, S::uDiffuseTexture, 2);
    setSampler(*program, S::uSatDataTexture, 1);
    const MeshUniforms u(*program);
    const GLsizei positionCount = GLsizei(positions.size() / 3);
    setFloat(program->uniformLocation(S::uFakePositionCount.get()), float(positionCount));
    // With no positions there is nothing to upload; the count of 0 set above tells the shader so.
    if (int32_t at = program->arrayUniformLocation(S::uFakePositionLocations.get()); at != -1 && positionCount > 0)
      glUniform3fv(at, positionCount, positions.data());
    U_val fog = U_val::access(U_val(), scene, U_val(S::fog.get()));
    // Missing fog distances fall back to 1 and 1000.
    setFloat(program->uniformLocation(S::uFogNear.get()),
             float(numberOr(U_val::access(U_val(), fog, U_val(S::z_near.get())), 1.0)));
    setFloat(program->uniformLocation(S::uFogFar.get()),
             float(numberOr(U_val::access(U_val(), fog, U_val(S::z_far.get())), 1000.0)));
    forEachEntry(meshes, [&](U_map* entry) {
      const int32_t flags = drawFlagsOf(entry);
      if (params.isInReflection && (flags & kNotMirrored)) return;
      drawEntry(renderer, u, scene, entry, flags, positionCount > 0, draw);
    });
  }
  // Clears the offset of the last entry for the passes that follow. Blending and depth writes stay
  // as that entry left them.
  glPolygonOffset(0, 0);
  return Result2::Ok(U_val());
}

// Gathers what the mesh picture depends on into one value, so that two frames with equal values
// may share a picture. An undefined result means the picture cannot be judged and must not be
// reused.
U_val meshPassInputs(RendererPassApi& renderer, const DrawParams& params, int32_t width, int32_t height) {
  const U_val& scene = params.render_scene;
  U_val meshes = U_val::access(U_val(), scene, U_val(S::triangle3ds.get()));
  std::shared_ptr<HotReloadProgramInfo> info = meshProgram(renderer);
  std::shared_ptr<GLProgram> program = info ? info->getProgram() : nullptr;
  if (!program || !info->uniformLocations_.isMap()) return U_val();
  // One active uniform outside the known list is enough to give up, because its value could change
  // without showing in the inputs.
  for (U_mapIterator it = info->uniformLocations_.getMapZ()->begin(); !it.atEnd(); it.next())
    if (!it.getKey().isSymbol() || !uniformFromInputs(it.getKey().getSymbolZ())) return U_val();
  U_val versions = U_val::newArray();
  forEachEntry(meshes, [&](U_map* entry) {
    // The meshes value names the proxies but does not show that their contents changed; serial and
    // generation do. An entry adds three items, with undefined standing in for an absent index
    // buffer or texture, so the places stay fixed.
    versions.push(proxyVersion(bufferProxyFromVal(entry->valAtKey(S::vertexBuffer.get()))));
    U_val indices = entry->valAtKey(S::indexBuffer.get());
    versions.push(indices.isUndefined() ? U_val() : proxyVersion(bufferProxyFromVal(indices)));
    U_val diffuse = entry->valAtKey(S::textureDiffuse.get());
    versions.push(diffuse.isUndefined() ? U_val() : proxyVersion(texture2dProxyFromVal(diffuse)));
  });
  std::shared_ptr<RenderTexture2dArrayProxy> satellite;
  U_val satdata = scene[U_val(S::satdata.get())];
  if (satdata.isMap()) satdata.getMapZ()->valAtKey(S::texture_array.get()).getSharedPtr(&satellite);
  versions.push(proxyVersion(satellite));
  U_val positions = U_val::newArray();
  // Stored as numbers because the scene holds only pointers to the positions, and what lies behind
  // a pointer can change while the pointer stays equal.
  for (float f : fakePositions(scene)) positions.push(U_val(double(f)));
  // The linked program itself is among the inputs, so a reloaded shader makes them differ and the
  // meshes are drawn again.
  U_val inputs = U_val::newArray({U_val(program), U_val(width), U_val(height), matrixValue(params.viewMatrix),
                                  matrixValue(params.projectionMatrix), U_val(int32_t(params.frontFace)),
                                  U_val(params.isInReflection), meshes, versions, positions, satdata,
                                  U_val::access(U_val(), scene, U_val(S::fog.get())),
                                  U_val::access(U_val(), scene, U_val(S::light.get())),
                                  U_val::access(U_val(), scene, U_val(S::ambient_color.get()))});
  // A copy: the scene's values may change in place before the next frame.
  return U_deep::deepCopy(inputs, false, 0);
}

// Returns true only when the kept copies were made from equal inputs; the caller may then leave
// out drawing the meshes. On false the targets are untouched.
bool restoreKeptMeshes(const U_val& renderCache, const U_val& inputs) {
  if (inputs.isUndefined()) return false;
  U_map* cache = renderCache.getMapZ();
  U_val kept = cache->valAtKey(keptMeshesKey());
  // Fewer than three elements means the inputs were noted but no copy exists yet.
  if (!kept.isArray() || kept.length() < 3 || !(kept[0] == inputs)) return false;
  for (int32_t i = 1; i <= 2; ++i) {
    std::shared_ptr<FboInfo> copy;
    // A slot without a copy is passed over; keepMeshes leaves one for a target it could not copy
    // or did not need.
    if (fboInfoFromVal(kept[i], &copy) != Ok || !copy) continue;
    // Asks for the copy's own size and format, so the size check in copyTarget holds.
    std::shared_ptr<FboInfo> base =
        getOrCreateRenderTarget(cache, keptGroup(i), S::base.get(), copy->width_, copy->height_, GL_RGBA32F);
    copyTarget(*copy, *base);
    bindFbo(*base);
  }
  return true;
}

// Keeps whatever the base targets hold at the moment of the call, so it belongs after the meshes
// and before another pass draws into those targets. With unchanged inputs, the first call notes
// them, the second copies, and from then on restoreKeptMeshes succeeds.
void keepMeshes(const U_val& renderCache, const U_val& inputs) {
  U_map* cache = renderCache.getMapZ();
  U_val kept = cache->valAtKey(keptMeshesKey());
  if (inputs.isUndefined()) {
    // Undefined inputs drop the old entry, which also lets go of its copies.
    if (kept.isDefined()) cache->setAtKey(keptMeshesKey(), U_val());
    return;
  }
  // Inputs seen for the first time (or changed) are only noted: the copy
  // is made when a second frame draws the same.
  if (!kept.isArray() || !(kept[0] == inputs)) {
    cache->setAtKey(keptMeshesKey(), U_val::newArray({inputs}));
    return;
  }
  // The copies for these inputs already exist, and making them again would only cost time.
  if (kept.length() >= 3) return;
  U_val copies = U_val::newArray({inputs});
  // An undefined second element of the inputs says there is no reflection to keep, even if the
  // cache still holds a reflection target from earlier.
  const bool mirrored = inputs[1].isDefined();
  for (int32_t i = 1; i <= 2; ++i) {
    U_val entry = U_val::access(U_val(), renderCache, U_val(keptGroup(i)), U_val(S::base.get()));
    std::shared_ptr<FboInfo> base;
    if ((i == 2 && !mirrored) || !entry.isArray() || entry.length() < 4 || fboInfoFromVal(entry[3], &base) != Ok ||
        !base) {
      // The empty slot keeps main at 1 and the reflection at 2, and brings the array to the length
      // that marks it as finished.
      copies.push(U_val());
      continue;
    }
    auto copy = std::make_shared<FboInfo>();
    copy->allocate(i == 1 ? u"kept_meshes.main" : u"kept_meshes.reflect", base->width_, base->height_, GL_RGBA32F);
    copyTarget(*base, *copy);
    copies.push(U_val(copy));
  }
  cache->setAtKey(keptMeshesKey(), copies);
}

void drawWaterReflection(RendererPassApi& renderer, const U_val& renderCache, const DrawParams& params,
                         const std::shared_ptr<FboInfo>& baseTarget) {
  std::shared_ptr<HotReloadProgramInfo> program =
      renderer.programInfo(meshFiles(u"gpu/shader_meshReflective.vert", u"gpu/shader_reflective.frag"), U_val());
  // A shader saved with a typo must not end the program: the pass is left
  // out, and the failed use stays flagged for the tone map's signal colour.
  if (!renderer.useProgram(program)) return;
  bindFbo(*baseTarget);
  renderer.satisfyUniforms(program, baseTarget, &params);
  glEnable(GL_DEPTH_TEST);
  // The reflection is added to the colour already in the base target, so the water surface itself
  // must have been drawn there before.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glFrontFace(params.frontFace);
  // The rest of the state is the pass's own, whatever ran before it.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glPolygonOffset(0, 0);
  glDisable(GL_CLIP_DISTANCE0);
  // Unit 0 belongs to the reflection, so the water normal maps start at unit 1.
  setSampler(*program, S::uReflectionTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D,
                renderTargetAt(renderCache.getMapZ(), S::reflect.get(), S::base.get())->colorTexture_->id_);
  // This setting is stored in the reflection texture, not in the pass, and lasts until something
  // sets it again.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (size_t i = 0; i < renderer.waterNormalMaps().size(); ++i) {
    glActiveTexture(GL_TEXTURE1 + GLenum(i));
    glBindTexture(GL_TEXTURE_2D, renderer.waterNormalMaps()[i]->id_);
  }
  if (!renderer.waterNormalMaps().empty()) setSampler(*program, S::uWaterNormalMap, 1);
  const int32_t modelMat = program->uniformLocation(S::ModelMat.get());
  GlRenderObjectCache& cache = renderer.renderObjectCache();
  forEachEntry(U_val::access(U_val(), params.render_scene, U_val(S::triangle3ds.get())), [&](U_map* entry) {
    // Only entries marked reflective are drawn again here, with the same geometry and model matrix
    // as in the mesh pass.
    if (!(drawFlagsOf(entry) & kReflective)) return;
    setMatrix(modelMat, transformMatrixFromValue(entry->valAtKey(S::modelTransform.get())));
    drawTriangles(cache, entry);
  });
}
