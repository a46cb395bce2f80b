// The mesh-list file's checks and its loader (see mesh_mmap.h).
#include "render/models/mesh_mmap.h"

#include "k/files/k_posix_files.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/value/u_val.h"

namespace {

// Reads of the checked image, unaligned; the caller has checked the range.
template <class T>
T readAt(const uint8_t* bytes, uint64_t offset) {
  // Copying avoids dereferencing a misaligned pointer, since a file may place a field at any byte
  // offset.
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Whether count elements of size bytes at the offset lie inside the file. A
// reference of 0 names no blob, so it is inside only for an empty range.
bool blobInside(uint64_t offset, uint64_t count, uint64_t size, uint64_t length) {
  uint64_t bytes = 0, end = 0;
  // Without the overflow tests a large offset could wrap round and pass: 2^64 - 16 plus 32 bytes
  // gives 16.
  if (__builtin_mul_overflow(count, size, &bytes) || __builtin_add_overflow(offset, bytes, &end)) return false;
  if (offset == 0) return bytes == 0;
  return end <= length;
}

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, while 96 & 95 is 64.
// The sign test comes first because 0 & -1 is also 0.
bool isTextureSide(int32_t side) { return side > 0 && side <= mesh::kMaxTextureSide && (side & (side - 1)) == 0; }

// Reads 32 bytes without a range check of its own; the caller must already know that the record
// lies inside the file.
mesh::MeshRecord meshRecordAt(const uint8_t* bytes, uint64_t offset) {
  mesh::MeshRecord r;
  r.vertexCount = readAt<int32_t>(bytes, offset);
  r.indexCount = readAt<uint32_t>(bytes, offset + 4);
  r.vertexDataId = readAt<uint64_t>(bytes, offset + 8);
  r.indexDataId = readAt<uint64_t>(bytes, offset + 16);
  r.materialId = readAt<uint64_t>(bytes, offset + 24);
  return r;
}

// Sets the reason and answers 1 in one expression; each failing check ends here, so a failed
// checkMeshList always leaves a reason to log.
int refuse(const char** outReason, const char* reason) {
  *outReason = reason;
  return 1;
}

// Follows the references from material to texture to texels, proving each range before reading a
// field from it. A material of 0 and a texture of 0 are both valid and end the walk early. A
// material shared by several meshes is checked once for each of them.
int checkMaterial(const uint8_t* bytes, uint64_t length, uint64_t materialId, const char** outReason) {
  if (materialId == 0) return Ok;
  if (!blobInside(materialId, 1, mesh::kMaterialSize, length)) return refuse(outReason, "Material past the end");
  const uint64_t textureId = readAt<uint64_t>(bytes, materialId + 288);
  if (textureId == 0) return Ok;
  if (!blobInside(textureId, 1, mesh::kTextureSize, length)) return refuse(outReason, "Texture past the end");
  const int32_t width = readAt<int32_t>(bytes, textureId);
  const int32_t height = readAt<int32_t>(bytes, textureId + 4);
  if (!isTextureSide(width) || !isTextureSide(height))
    return refuse(outReason, "texture side not a power of two of at most 2048");
  const uint64_t rgbaDataId = readAt<uint64_t>(bytes, textureId + 16);
  // The sides are already limited, so this is at most 2048 x 2048 texels, 16777216 bytes. It is
  // never empty either, so an rgbaDataId of 0 is refused.
  if (!blobInside(rgbaDataId, uint64_t(width) * uint64_t(height), 4, length))
    return refuse(outReason, "rgbaData past the end");
  return Ok;
}

int checkMesh(const uint8_t* bytes, uint64_t length, const mesh::MeshRecord& m, const char** outReason) {
  // Has to precede the casts below: -1 as a uint32_t is 4294967295, which would let nearly every
  // index through.
  if (m.vertexCount < 0) return refuse(outReason, "negative vertexCount");
  if (!blobInside(m.vertexDataId, uint64_t(m.vertexCount), mesh::kVertexSize, length))
    return refuse(outReason, "vertexData past the end");
  if (m.indexCount % 3 != 0) return refuse(outReason, "indexCount not a multiple of 3");
  if (!blobInside(m.indexDataId, m.indexCount, 4, length)) return refuse(outReason, "indexData past the end");
  // The range check above makes these reads possible. With a vertexCount of 0 no index can pass,
  // so such a mesh must have no indices.
  for (uint64_t i = 0; i < m.indexCount; ++i)
    if (readAt<uint32_t>(bytes, m.indexDataId + i * 4) >= uint32_t(m.vertexCount))
      return refuse(outReason, "index not below vertexCount");
  return checkMaterial(bytes, length, m.materialId, outReason);
}

}  // namespace

int mesh::checkMeshList(const uint8_t* bytes, uint64_t length, const char** outReason) {
  if (!bytes || length < kHeaderSize) return refuse(outReason, "file shorter than its header");
  if (readAt<uint32_t>(bytes, 0) != kMeshListTag) return refuse(outReason, "file tag mismatch");
  const uint32_t meshCount = readAt<uint32_t>(bytes, 4);
  const uint64_t meshDataId = readAt<uint64_t>(bytes, 8);
  // An empty mesh table may sit at the very end (a model without faces).
  if (meshDataId < kHeaderSize || !blobInside(meshDataId, meshCount, kMeshRecordSize, length))
    return refuse(outReason, "mesh table past the end");
  // The range check on the table also bounds this loop to fewer than length / 32 rounds, whatever
  // count the header claims.
  for (uint32_t i = 0; i < meshCount; ++i)
    if (checkMesh(bytes, length, meshRecordAt(bytes, meshDataId + uint64_t(i) * kMeshRecordSize), outReason) != Ok)
      return 1;
  return Ok;
}

mesh::LoadedMesh::LoadedMesh(std::shared_ptr<K_mmap> mapping, const uint8_t* data, uint64_t length)
    : data_(data), mapping_(std::move(mapping)), length_(length) {}

mesh::LoadedMesh::~LoadedMesh() = default;

int mesh::LoadedMesh::load_mmap(K_platformApi* platform, const char16_t* pathname, std::shared_ptr<LoadedMesh>* out) {
  U_LOG(u"LoadedMesh::load_mmap() ~p", U_val(pathname));
  if (!platform || !pathname) return 1;
  // The mapping is as long as the file was when measured; a read-only
  // mapping never reaches past it.
  int32_t size = 0;
  if (K_posix::fileSize(&size, pathname) != Ok) {
    U_LOG(u"LoadedMesh::load_mmap() cannot read the file's size");
    return 1;
  }
  if (uint64_t(size) < kHeaderSize) {
    U_LOG(u"LoadedMesh::load_mmap() file shorter than its header");
    return 1;
  }
  std::shared_ptr<K_mmap> mapping = platform->mmapFile(pathname, uint32_t(size), true);
  if (!mapping || !mapping->data()) {
    U_LOG(u"LoadedMesh::load_mmap() cannot map the file");
    return 1;
  }
  // Taken before the handle moves into the LoadedMesh, which holds the mapping for as long as it
  // uses these bytes.
  const uint8_t* bytes = static_cast<const uint8_t*>(mapping->data());
  const char* reason = nullptr;
  if (checkMeshList(bytes, uint64_t(size), &reason) != Ok) {
    U_LOG(u"LoadedMesh::load_mmap() ~p", U_val::newTextFromUtf8(reason));
    return 1;
  }
  *out = std::make_shared<LoadedMesh>(std::move(mapping), bytes, uint64_t(size));
  return Ok;
}

// The index must be below meshCount(); nothing here tests it.
mesh::MeshRecord mesh::LoadedMesh::mesh(uint32_t index) const {
  return meshRecordAt(data_, meshDataId() + uint64_t(index) * kMeshRecordSize);
}

// An id of 0 answers the default record: empty name, zero colours, no texture. Other ids must come
// from a mesh record of this same file, since only those offsets were checked at loading.
mesh::MaterialRecord mesh::LoadedMesh::material(uint64_t materialId) const {
  MaterialRecord r;
  if (materialId == 0) return r;
  std::memcpy(r.name, data_ + materialId, kMaterialNameSize);
  std::memcpy(r.ambient, data_ + materialId + 256, 12);
  std::memcpy(r.diffuse, data_ + materialId + 268, 16);
  r.useOpacity = data_[materialId + 284];
  r.diffuseTextureId = readAt<uint64_t>(materialId + 288);
  return r;
}

// An id of 0 answers a record of width 0 and height 0, which no checked texture can have, so the
// width tells a caller whether there is a texture.
mesh::TextureRecord mesh::LoadedMesh::texture(uint64_t textureId) const {
  TextureRecord r;
  if (textureId == 0) return r;
  r.width = readAt<int32_t>(textureId);
  r.height = readAt<int32_t>(textureId + 4);
  r.rgbaDataId = readAt<uint64_t>(textureId + 16);
  return r;
}
