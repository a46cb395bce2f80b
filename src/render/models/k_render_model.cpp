// Render models, mesh entries, rays and extents over loaded mesh-list files
// (see k_render_model.h).
#include "render/models/k_render_model.h"

#include <algorithm>
#include <cstring>

#include "k/pixmap/k_argb.h"
#include "k/platform/support/k_vector_values.h"
#include "render/models/mesh_mmap.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_proxy.h"
#include "u/value/u_intern.h"

namespace {

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The position is the first three floats of a vertex. They are copied out, so the bytes need no
// float alignment, and the offset is computed in 64 bits so that a large index cannot wrap.
U_dvec3 positionAt(const uint8_t* vertices, uint32_t index) {
  float p[3];
  std::memcpy(p, vertices + uint64_t(index) * mesh::kVertexSize, sizeof p);
  return {p[0], p[1], p[2]};
}

U_dvec3 rotated(const U_dvec3& v, const U_fori& q) {
  U_dvec3 out;
  U_math::rotateByQuaternion(v, q, out);
  return out;
}

}  // namespace

void setImageFromMeshTexture(RenderTexture2dProxy& proxy, const mesh::LoadedMesh& meshList, uint64_t textureId) {
  const mesh::TextureRecord texture = meshList.texture(textureId);
  proxy.internalFormat_ = GL_RGBA8;
  proxy.width_ = texture.width;
  proxy.height_ = texture.height;
  proxy.format_ = GL_RGBA;
  proxy.type_ = GL_UNSIGNED_BYTE;
  const uint8_t* texels = meshList.at(texture.rgbaDataId);
  // Copies the texels, four bytes each without row padding, so a 256 by 128 texture takes 131072
  // bytes. The size is multiplied as size_t to avoid overflow in the record's narrower type.
  proxy.data_.assign(texels, texels + size_t(texture.width) * size_t(texture.height) * 4);
  ++proxy.generation_;
}

// The model has one entry per mesh of the list, in the same order, even for meshes with nothing to
// draw. No list gives a model without meshes.
std::shared_ptr<RenderModel> newRenderModel(const std::shared_ptr<mesh::LoadedMesh>& meshList) {
  auto model = std::make_shared<RenderModel>();
  if (!meshList) return model;
  const uint32_t count = meshList->meshCount();
  model->meshes_.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto renderMesh = std::make_shared<RenderMesh>();
    model->meshes_[i] = renderMesh;
    const mesh::MeshRecord record = meshList->mesh(i);
    // The entry stays in place without buffers, so the indices of later meshes still match the
    // file.
    if (record.vertexCount == 0 || record.indexCount == 0) continue;
    renderMesh->vertexBuffer_ = newRenderBufferProxy(u"RenderModel::renderMesh::vertexBuffer_");
    renderMesh->vertexBuffer_->setData(uint32_t(uint64_t(record.vertexCount) * mesh::kVertexSize),
                                       meshList->at(record.vertexDataId));
    renderMesh->indexBuffer_ = newRenderBufferProxy(u"RenderModel::renderMesh::indexBuffer_");
    renderMesh->indexBuffer_->setData(record.indexCount * 4, meshList->at(record.indexDataId));
    // White is the colour of a mesh without a material, which ends its setup just below.
    renderMesh->color_ = 0xFFFFFFFFu;
    if (record.materialId == 0) continue;
    const mesh::MaterialRecord material = meshList->material(record.materialId);
    renderMesh->transparent_ = material.useOpacity != 0;
    // The material's alpha does not reach the colour: transparency is the
    // use_opacity flag's.
    renderMesh->color_ = argbFromFloats(std::max(material.diffuse[0], material.ambient[0]),
                                        std::max(material.diffuse[1], material.ambient[1]),
                                        std::max(material.diffuse[2], material.ambient[2]), 1.0);
    if (material.diffuseTextureId != 0) {
      renderMesh->texture_ = newRenderTexture2dProxy(u"RenderModel::renderMesh::texture_");
      setImageFromMeshTexture(*renderMesh->texture_, *meshList, material.diffuseTextureId);
    }
  }
  return model;
}

// Makes one map per mesh, all with the same position, orientation and scale. Lit with polygon
// offset gives flags 0x124, and a transparent mesh among them gets 0x165; the extra bits are added
// per entry and do not carry over to the next.
U_val RenderModel::triangle3dEntries(const U_dvec3& position, const U_fori& orientation, double scale, int flags,
                                     double brightness) const {
  int baseFlags = 0x4;
  if (flags & kRenderModelLit) baseFlags |= 0x20;
  if (flags & kRenderModelPolygonOffset) baseFlags |= 0x100;
  U_val entries = U_val::newArray();
  for (const std::shared_ptr<RenderMesh>& m : meshes_) {
    const glm::vec4 colour = argbToFloat4(m->color_);
    U_val transform = U_val::newMap({U_val(sym(u"pos")), convert_to_uval(position), U_val(sym(u"ori")),
                                     convert_to_uval(orientation), U_val(sym(u"scale")), U_val(scale)});
    // Brightness multiplies without clamping, so white at 1.5 gives 1.5 in each channel. The
    // fourth component is 0 whatever the alpha of the mesh's colour.
    U_val colourValue = U_val::newArray(double(colour.r) * brightness, double(colour.g) * brightness,
                                        double(colour.b) * brightness, 0.0);
    entries.setAtIndex(entries.length(),
                       U_val::newMap({U_val(sym(u"modelTransform")), transform, U_val(sym(u"color")), colourValue,
                                      U_val(sym(u"indexBuffer")), valFromBufferProxy(m->indexBuffer_),
                                      U_val(sym(u"vertexBuffer")), valFromBufferProxy(m->vertexBuffer_),
                                      U_val(sym(u"textureDiffuse")), valFromTexture2dProxy(m->texture_),
                                      U_val(sym(u"drawFlags")), U_val(baseFlags | (m->transparent_ ? 0x41 : 0))}));
  }
  return entries;
}

// Finds the hit nearest to the origin by testing every triangle. Returns 0 for a hit; otherwise 1,
// with both outputs untouched. outNormal may be null, outHit may not.
int intersectRayWithTriangles(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction,
                              const uint8_t* vertices, uint64_t vertexBytes, const uint32_t* indices,
                              uint64_t indexBytes, bool oneSided) {
  if (vertexBytes < mesh::kVertexSize || indexBytes < 4) return 1;
  const uint64_t vertexCount = vertexBytes / mesh::kVertexSize;
  const uint64_t indexCount = indexBytes / 4;
  bool found = false;
  double nearest = 0;
  U_dvec3 hit, a, b, c;
  // A trailing incomplete triple is ignored: 8 indices give triangles at 0 and 3, and at 6 the
  // test 8 < 8 ends the loop.
  for (uint64_t i = 0; i + 2 < indexCount; i += 3) {
    uint32_t triple[3];
    std::memcpy(triple, indices + i, sizeof triple);
    // A triangle with an index beyond the vertices is skipped, since reading it would leave the
    // buffer.
    if (triple[0] >= vertexCount || triple[1] >= vertexCount || triple[2] >= vertexCount) continue;
    const U_dvec3 p0 = positionAt(vertices, triple[0]), p1 = positionAt(vertices, triple[1]),
                  p2 = positionAt(vertices, triple[2]);
    U_dvec3 point;
    if (U_math::rayTriangleIntersection(point, origin, direction, p0, p1, p2, oneSided) != 0) continue;
    // The squared distance orders hits the same way and saves a square root.
    const double distance = (point - origin).lengthSquared();
    // On a tie the earlier triangle stays. Without the found test the initial nearest of 0 would
    // reject every hit.
    if (found && !(distance < nearest)) continue;
    found = true;
    nearest = distance;
    hit = point;
    a = p0;
    b = p1;
    c = p2;
  }
  if (!found) return 1;
  *outHit = hit;
  if (outNormal) {
    // The normal follows the winding of the triangle and is not turned towards the ray. The length
    // is twice the triangle's area, so a sliver too thin to divide by gets straight up instead.
    const U_dvec3 n = (b - a).cross(c - a);
    const double length = n.length();
    *outNormal = length < 1e-6 ? U_dvec3{0, 1, 0} : U_dvec3{n.x / length, n.y / length, n.z / length};
  }
  return 0;
}

int intersectRayWithModel(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction,
                          const std::shared_ptr<mesh::LoadedMesh>& meshList, const U_dvec3& position,
                          const U_fori& orientation, bool oneSided) {
  if (!meshList) return 1;
  // The ray is taken into the model's space once, which spares transforming every vertex. The
  // conjugate undoes the rotation only for a unit quaternion. No scale is applied, so the model is
  // tested at its stored size.
  const U_fori inverse = orientation.conjugate();
  const U_dvec3 localOrigin = rotated(origin - position, inverse);
  // A direction is rotated but not shifted by the position; the normal goes back the same way at
  // the end, while the hit point gets both.
  const U_dvec3 localDirection = rotated(direction, inverse);
  bool found = false;
  double nearest = 0;
  U_dvec3 hit, normal;
  for (uint32_t i = 0; i < meshList->meshCount(); ++i) {
    const mesh::MeshRecord record = meshList->mesh(i);
    if (record.vertexCount == 0 || record.indexCount == 0) continue;
    U_dvec3 meshHit, meshNormal;
    if (intersectRayWithTriangles(&meshHit, &meshNormal, localOrigin, localDirection, meshList->at(record.vertexDataId),
                                  uint64_t(record.vertexCount) * mesh::kVertexSize,
                                  reinterpret_cast<const uint32_t*>(meshList->at(record.indexDataId)),
                                  uint64_t(record.indexCount) * 4, oneSided) != 0)
      continue;
    // Rotation and translation keep lengths, so distances measured in model space pick the same
    // nearest mesh as in the world.
    const double distance = (meshHit - localOrigin).lengthSquared();
    if (found && !(distance < nearest)) continue;
    found = true;
    nearest = distance;
    hit = meshHit;
    normal = meshNormal;
  }
  if (!found) return 1;
  *outHit = rotated(hit, orientation) + position;
  *outNormal = rotated(normal, orientation);
  return 0;
}

// Measures in the model's own space, before any placement. Corners (-1, 0, -3) and (3, 4, 2) give
// a horizontal half extent of 2.5, from the larger of widths 4 and 5, a vertical one of 2 and the
// centre (1, 2, -0.5).
int meshListExtents(const std::shared_ptr<mesh::LoadedMesh>& meshList, double* outHorizontalHalfExtent,
                    double* outVerticalHalfExtent, U_dvec3* outCentre) {
  U_dvec3 low, high;
  bool seeded = false;
  const uint32_t count = meshList ? meshList->meshCount() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const mesh::MeshRecord record = meshList->mesh(i);
    for (int32_t v = 0; v < record.vertexCount; ++v) {
      const U_dvec3 p = positionAt(meshList->at(record.vertexDataId), uint32_t(v));
      // The first vertex sets both corners; starting from the default corners would stretch the
      // box to include them.
      if (!seeded) {
        low = high = p;
        seeded = true;
        continue;
      }
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // The box of a list whose first mesh has no vertices starts at the origin.
    seeded = true;
  }
  *outHorizontalHalfExtent = std::max(high.x - low.x, high.z - low.z) / 2;
  *outVerticalHalfExtent = (high.y - low.y) / 2;
  *outCentre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  return 0;
}
