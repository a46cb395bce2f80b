// The card-side form of an imported model: a render model of one render mesh
// per mesh record of a loaded mesh-list file (vertex, index and texture
// proxies copied out of the mapping, so the model outlives the file), its
// mesh entries for a render scene's triangle3ds, and the walks over a loaded
// file: rays against its triangles (picking, heights on models) and its
// extents (the camera's framing).
//
// The walks read only files that load_mmap has checked (see mesh_mmap.h); a
// file without meshes gives an empty model, no hit and a box at the origin.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

struct RenderBufferProxy;
struct RenderTexture2dProxy;
namespace mesh {
class LoadedMesh;
}

struct RenderMesh {
  std::shared_ptr<RenderBufferProxy> vertexBuffer_;  // 48-byte vertices; empty for an empty mesh
  std::shared_ptr<RenderBufferProxy> indexBuffer_;   // u32 indices; empty for an empty mesh
  uint32_t color_ = 0;                               // ARGB
  std::shared_ptr<RenderTexture2dProxy> texture_;    // empty without a texture
  bool transparent_ = false;                         // the material's use_opacity
};

// Flag values of triangle3dEntries.
constexpr int kRenderModelLit = 1;
constexpr int kRenderModelPolygonOffset = 4;

class RenderModel {
 public:
  // One map per render mesh, in file order: modelTransform {pos ori scale},
  // color (the mesh colour's red, green, blue times the brightness, then 0),
  // indexBuffer, vertexBuffer, textureDiffuse (undefined without a texture)
  // and drawFlags (0x4 fog, 0x20 when lit, 0x100 with polygon offset, 0x41
  // more for a transparent mesh).
  U_val triangle3dEntries(const U_dvec3& position, const U_fori& orientation, double scale, int flags,
                          double brightness) const;

  std::vector<std::shared_ptr<RenderMesh>> meshes_;
};

std::shared_ptr<RenderModel> newRenderModel(const std::shared_ptr<mesh::LoadedMesh>& meshList);
// GL_RGBA8 from the RGBA texels of the Texture record at the offset of a
// loaded (so checked) mesh-list file, rows bottom first as stored; like every
// setter of a proxy it adds 1 to its generation.
void setImageFromMeshTexture(RenderTexture2dProxy& proxy, const mesh::LoadedMesh& meshList, uint64_t textureId);

// The ray against the triangles of the vertices (48-byte records) and u32
// indices, in their own frame: Ok with the hit nearest the origin (an equal
// distance keeps the earlier triangle) and, when asked, the unit normal
// (B - A) x (C - A) of its triangle, (0, 1, 0) for a degenerate one; 1 and
// the outputs untouched when nothing is hit or there is less than one vertex
// or one index. A triple naming a vertex past the bytes is skipped.
int intersectRayWithTriangles(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction,
                              const uint8_t* vertices, uint64_t vertexBytes, const uint32_t* indices,
                              uint64_t indexBytes, bool oneSided);
// The ray (world space) against the model placed at the position with the
// orientation: Ok with the world hit and normal, else 1 and untouched.
int intersectRayWithModel(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction,
                          const std::shared_ptr<mesh::LoadedMesh>& meshList, const U_dvec3& position,
                          const U_fori& orientation, bool oneSided);
// Half the larger of the box's x and z sides, half its height and its
// centre, over every vertex; a first mesh without vertices seeds the box at
// the origin. Answers Ok.
int meshListExtents(const std::shared_ptr<mesh::LoadedMesh>& meshList, double* outHorizontalHalfExtent,
                    double* outVerticalHalfExtent, U_dvec3* outCentre);
