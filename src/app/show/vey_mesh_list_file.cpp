// The cached mesh-list file: writing it, checking it, mapping it, and the ray
// test on the mapped triangles (see vey_mesh_list_file.h).
#include "app/show/vey_mesh_list_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "k/files/k_posix_files.h"

namespace {

using Vey_meshListFile::kHeaderSize;
using Vey_meshListFile::kMeshRecordSize;

// Copies the bytes out instead of casting the pointer, because offsets are only multiples of 4 and
// a u64 may lie off its natural alignment. It checks no bounds; callers must have tested the range
// first.
template <class T>
T readAt(const uint8_t* bytes, uint64_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <class T>
void append(std::string* out, T value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Where one mesh's arrays lie in the file.
struct MeshView {
  uint64_t vertexOffset = 0;
  uint32_t vertexCount = 0;
  uint32_t triangleCount = 0;
  uint64_t indexOffset = 0;
};

// An array of count items of size bytes at the offset lies inside the file
// (counts are 32-bit, so the products cannot overflow 64 bits).
bool fits(uint64_t offset, uint64_t count, uint64_t size, size_t length) {
  // An empty array passes whatever its offset is, since no loop over zero items reads from it.
  if (count == 0) return true;
  if (offset == 0 || offset % 4 != 0 || offset > length) return false;
  // The subtraction cannot wrap because the offset was found to be within the length. With a
  // length of 100 and an offset of 24, three 32-byte records need 96 bytes but only 76 remain, so
  // they are refused.
  return count * size <= length - offset;
}

// The meshes of a checked file, or false.
bool readViews(const uint8_t* bytes, size_t length, std::vector<MeshView>* out) {
  if (!bytes || length < kHeaderSize) return false;
  if (std::memcmp(bytes, Vey_meshListFile::kTag, sizeof Vey_meshListFile::kTag) != 0) return false;
  const uint32_t count = readAt<uint32_t>(bytes, 8);
  const uint64_t table = readAt<uint64_t>(bytes, 16);
  // Checking the table before the vector is sized also limits the allocation: a count that the
  // file has no room for never reaches it.
  if (!fits(table, count, kMeshRecordSize, length)) return false;
  std::vector<MeshView> views(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t record = table + uint64_t(i) * kMeshRecordSize;
    MeshView& v = views[i];
    v.vertexOffset = readAt<uint64_t>(bytes, record);
    v.vertexCount = readAt<uint32_t>(bytes, record + 8);
    v.triangleCount = readAt<uint32_t>(bytes, record + 12);
    v.indexOffset = readAt<uint64_t>(bytes, record + 16);
    if (!fits(v.vertexOffset, v.vertexCount, 12, length) || !fits(v.indexOffset, v.triangleCount, 12, length))
      return false;
    // The ray test follows these indexes without any check of its own, so every one is tested
    // here. A mesh with triangles but no vertices fails at its first index.
    for (uint64_t k = 0; k < uint64_t(v.triangleCount) * 3; ++k)
      if (readAt<uint32_t>(bytes, v.indexOffset + k * 4) >= v.vertexCount) return false;
  }
  *out = std::move(views);
  return true;
}

U_dvec3 rotated(const U_dvec3& v, const U_fori& q) {
  U_dvec3 out;
  U_math::rotateByQuaternion(v, q, out);
  return out;
}

// The triangles of a mapped file; the mapping stays while the list lives.
class MappedMeshList : public Vey_meshList {
 public:
  // bytes_ is read from the member mapping_, since the parameter has been moved from by then. This
  // relies on mapping_ being declared before bytes_, because members are initialized in
  // declaration order.
  MappedMeshList(std::shared_ptr<K_mmap> mapping, std::vector<MeshView> views)
      : mapping_(std::move(mapping)), bytes_(static_cast<const uint8_t*>(mapping_->data())), views_(std::move(views)) {}

  int rayTest(U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin, const U_dvec3& direction,
              const U_dvec3& point, const U_fori& rotation, double scale, bool) const override {
    if (scale == 0 || direction.lengthSquared() == 0) return 1;
    // The ray in the mesh's own coordinates has the same parameter t.
    const U_fori inverse = rotation.conjugate();
    // The inverse of the placement (scale, rotate, then move to point) is applied to the ray,
    // which is cheaper than transforming every vertex. The direction is divided by the scale too
    // and not normalized: at scale 2, a surface 10 units away along a unit direction lies 5 mesh
    // units off, and a direction of length 0.5 still reaches it at t = 10.
    const U_dvec3 o = rotated(origin - point, inverse) / scale;
    const U_dvec3 d = rotated(direction, inverse) / scale;
    double best = INFINITY;
    U_dvec3 bestNormal;
    for (const MeshView& v : views_) {
      for (uint32_t t = 0; t < v.triangleCount; ++t) {
        U_dvec3 corner[3];
        for (int c = 0; c < 3; ++c) {
          uint32_t index = readAt<uint32_t>(bytes_, v.indexOffset + (uint64_t(t) * 3 + c) * 4);
          uint64_t at = v.vertexOffset + uint64_t(index) * 12;
          corner[c] = {readAt<float>(bytes_, at), readAt<float>(bytes_, at + 4), readAt<float>(bytes_, at + 8)};
        }
        double hit = 0;
        // Every triangle of every mesh is tried and the smallest t kept; of equal hits the first
        // stays.
        if (intersect(o, d, corner, &hit) && hit < best) {
          best = hit;
          bestNormal = (corner[1] - corner[0]).cross(corner[2] - corner[0]);
        }
      }
    }
    // best is still infinite when nothing was hit; the outputs are then left untouched.
    if (!std::isfinite(best)) return 1;
    // The scale is the same along all axes, so rotating the mesh-space normal is enough; its
    // length is removed next.
    U_dvec3 normal = rotated(bestNormal, rotation);
    double n = normal.length();
    normal = n > 0 ? normal / n : U_dvec3::up();
    // Triangles are hit from both sides, so the winding cannot tell which way the normal points.
    // It is turned to face back along the ray.
    if (normal.dot(direction) > 0) normal = -normal;
    *outHit = origin + direction * best;
    if (outNormal) *outNormal = normal;
    return 0;
  }

  // The box is in the mesh's own coordinates, before any placement, and covers all vertices,
  // including those no triangle uses. Without vertices it returns 1 and leaves the outputs alone.
  int bounds(U_dvec3* outMin, U_dvec3* outMax) const override {
    bool any = false;
    U_dvec3 low, high;
    for (const MeshView& v : views_) {
      for (uint32_t i = 0; i < v.vertexCount; ++i) {
        uint64_t at = v.vertexOffset + uint64_t(i) * 12;
        U_dvec3 p{readAt<float>(bytes_, at), readAt<float>(bytes_, at + 4), readAt<float>(bytes_, at + 8)};
        if (!any) low = high = p;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        any = true;
      }
    }
    if (!any) return 1;
    *outMin = low;
    *outMax = high;
    return 0;
  }

 private:
  // Both faces count; t >= 0 only.
  static bool intersect(const U_dvec3& o, const U_dvec3& d, const U_dvec3 (&v)[3], double* t) {
    // The Möller-Trumbore test: u and w are the hit's weights for the second and third corners,
    // and the hit lies inside when neither is negative and their sum is at most 1.
    const U_dvec3 e1 = v[1] - v[0], e2 = v[2] - v[0];
    const U_dvec3 p = d.cross(e2);
    const double det = e1.dot(p);
    // A determinant near zero means that the ray runs parallel to the triangle or the triangle has
    // no area; dividing by it would give a meaningless t.
    if (std::fabs(det) < 1e-12) return false;
    const double inv = 1.0 / det;
    const U_dvec3 s = o - v[0];
    const double u = s.dot(p) * inv;
    if (u < 0 || u > 1) return false;
    const U_dvec3 q = s.cross(e1);
    const double w = d.dot(q) * inv;
    if (w < 0 || u + w > 1) return false;
    *t = e2.dot(q) * inv;
    return *t >= 0;
  }

  std::shared_ptr<K_mmap> mapping_;
  const uint8_t* bytes_;
  std::vector<MeshView> views_;
};

}  // namespace

// Writes the header and records first, with offsets computed ahead, then the arrays in the same
// order; both passes must agree on sizes. One mesh of 4 vertices and 2 triangles has its record at
// 24, vertices at 56 (48 bytes), indexes at 104 (24 bytes) and ends at 128. Index values are not
// tested here; check does that.
std::string Vey_meshListFile::newBytes(const std::vector<Mesh>& meshes) {
  std::string out(kTag, sizeof kTag);
  append<uint32_t>(&out, uint32_t(meshes.size()));
  append<uint32_t>(&out, 0);
  append<uint64_t>(&out, meshes.empty() ? 0 : kHeaderSize);
  uint64_t next = kHeaderSize + meshes.size() * kMeshRecordSize;
  for (const Mesh& m : meshes) {
    // Dividing before multiplying drops an incomplete last group: 10 floats give 3 vertices, 36
    // bytes. The loops that write the arrays cut off at the same place.
    const uint64_t vertexBytes = m.vertices.size() / 3 * 12;
    const uint64_t indexBytes = m.indexes.size() / 3 * 12;
    append<uint64_t>(&out, vertexBytes ? next : 0);
    append<uint32_t>(&out, uint32_t(m.vertices.size() / 3));
    append<uint32_t>(&out, uint32_t(m.indexes.size() / 3));
    append<uint64_t>(&out, indexBytes ? next + vertexBytes : 0);
    append<uint64_t>(&out, 0);
    next += vertexBytes + indexBytes;
  }
  for (const Mesh& m : meshes) {
    for (size_t i = 0; i < m.vertices.size() / 3 * 3; ++i) append<float>(&out, m.vertices[i]);
    for (size_t i = 0; i < m.indexes.size() / 3 * 3; ++i) append<uint32_t>(&out, m.indexes[i]);
  }
  return out;
}

int Vey_meshListFile::check(const uint8_t* bytes, size_t length) {
  std::vector<MeshView> views;
  return readViews(bytes, length, &views) ? 0 : 1;
}

int Vey_meshListFile::Loader::loadMmap(const char16_t* pathname, std::shared_ptr<Vey_meshList>* out) {
  int32_t size = 0;
  if (!pathname || K_posix::fileSize(&size, pathname) != 0 || size_t(size) < kHeaderSize) return 1;
  // A read-only mapping is never longer than the file (a page past its end
  // would fault), so the length checked below is the length mapped.
  std::shared_ptr<K_mmap> mapping = K_posix::mmapFile(pathname, uint32_t(size), true);
  if (!mapping || !mapping->data()) return 1;
  std::vector<MeshView> views;
  // The views are validated before the list exists, so a list handed out can read the mapping
  // without further checks. On failure the mapping is released with its shared pointer and *out is
  // unchanged.
  if (!readViews(static_cast<const uint8_t*>(mapping->data()), size_t(size), &views)) return 1;
  *out = std::make_shared<MappedMeshList>(std::move(mapping), std::move(views));
  return 0;
}
