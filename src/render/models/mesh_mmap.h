// The mesh-list cache file of an imported model, and its loader. The file is
// written once per model content (asset-modelv3-<SHA-1>.bin in the per-user
// asset cache) and then mapped, not read, whenever a show needs the model.
//
// Format (little-endian, blobs end to end without padding or alignment, every
// reference a 64-bit byte offset from the start, 0 meaning none):
//   header, 16 bytes at 0: tag 0x42abcd01, meshCount (u32), meshDataId (u64);
//   meshData: meshCount records of 32 bytes: vertexCount (i32), indexCount
//     (u32), vertexDataId, indexDataId, materialId (u64 each);
//   vertexData: 48-byte mesh vertices (position, normal, u v, colour);
//   indexData: u32 indices into the mesh's own vertices, three a triangle;
//   Material, 296 bytes: name (256, UTF-8, zero-terminated), ambient (3 f32),
//     diffuse (4 f32), use_opacity (u8), 3 zero bytes, diffuseTextureId;
//   Texture, 24 bytes: width, height (i32), 8 zero bytes, rgbaDataId;
//   rgbaData: width x height RGBA texels, the bottom row first.
//
// Invariant of a loaded file: show files carry these files, so nothing of a
// file is trusted. load_mmap refuses (one log line, answer 1) a file whose
// header, mesh table or any referenced blob reaches past its end (all sums in
// overflow-safe 64-bit arithmetic), with a negative vertexCount, an
// indexCount that is no multiple of 3, an index not below its vertexCount, or
// a texture side that is not a power of two of at most 2048. Every walk of a
// LoadedMesh (the render model, rays, extents, heights) reads only a file
// that passed these checks.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

class K_mmap;
class K_platformApi;

namespace mesh {

constexpr uint32_t kMeshListTag = 0x42abcd01;
constexpr uint64_t kHeaderSize = 16;
constexpr uint64_t kMeshRecordSize = 32;
constexpr uint64_t kVertexSize = 48;
constexpr uint64_t kMaterialSize = 296;
constexpr uint64_t kMaterialNameSize = 256;
constexpr uint64_t kTextureSize = 24;
constexpr int32_t kMaxTextureSide = 2048;

// The records as read from the file (fields copied out, unaligned).
struct MeshRecord {
  int32_t vertexCount = 0;
  uint32_t indexCount = 0;
  uint64_t vertexDataId = 0;
  uint64_t indexDataId = 0;
  uint64_t materialId = 0;
};

struct MaterialRecord {
  char name[kMaterialNameSize] = {};
  float ambient[3] = {};
  float diffuse[4] = {};
  uint8_t useOpacity = 0;
  uint64_t diffuseTextureId = 0;
};

struct TextureRecord {
  int32_t width = 0;
  int32_t height = 0;
  uint64_t rgbaDataId = 0;
};

// Ok when the bytes are a whole mesh-list file by the invariant above; else
// 1 with the reason (a literal) in *outReason.
int checkMeshList(const uint8_t* bytes, uint64_t length, const char** outReason);

class LoadedMesh {
 public:
  LoadedMesh(std::shared_ptr<K_mmap> mapping, const uint8_t* data, uint64_t length);
  virtual ~LoadedMesh();

  // Maps the file read-only: Ok with *out set, else 1 with *out untouched
  // (no mapping, a wrong tag, or a file the checks refuse; each logged).
  static int load_mmap(K_platformApi* platform, const char16_t* pathname, std::shared_ptr<LoadedMesh>* out);

  // The walks of a checked file. Offsets are those the file holds.
  const uint8_t* data() const { return data_; }
  uint64_t length() const { return length_; }
  uint32_t meshCount() const { return readAt<uint32_t>(4); }
  uint64_t meshDataId() const { return readAt<uint64_t>(8); }
  MeshRecord mesh(uint32_t index) const;
  MaterialRecord material(uint64_t materialId) const;
  TextureRecord texture(uint64_t textureId) const;
  // The first byte of the blob at the offset (a referenced blob of a checked
  // file lies wholly inside the mapping).
  const uint8_t* at(uint64_t offset) const { return data_ + offset; }
  // The position (x, y, z) of the vertex of a mesh.
  void vertexPosition(const MeshRecord& mesh, uint32_t vertex, float out[3]) const {
    std::memcpy(out, data_ + mesh.vertexDataId + uint64_t(vertex) * kVertexSize, 12);
  }
  uint32_t index(const MeshRecord& mesh, uint32_t i) const {
    return readAt<uint32_t>(mesh.indexDataId + uint64_t(i) * 4);
  }

 private:
  template <class T>
  T readAt(uint64_t offset) const {
    T value;
    std::memcpy(&value, data_ + offset, sizeof value);
    return value;
  }

  const uint8_t* data_;
  std::shared_ptr<K_mmap> mapping_;
  uint64_t length_;
};

}  // namespace mesh
