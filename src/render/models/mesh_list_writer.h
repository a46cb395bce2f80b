// The writer of mesh-list cache files (format in mesh_mmap.h): a growing file
// image of blobs, each reserved and then written, and the layout of a whole
// model in the order the loader's tests and the import expect: the header,
// the Material records in first-met order, each textured material's rgbaData
// then Texture, each mesh's vertexData then indexData by ascending
// materialId, and the mesh table last.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mesh {

class MeshListWriter {
 public:
  // Appends size zero bytes and answers their offset, the new blob's data id.
  uint64_t reserveBlob(uint64_t size);
  // Copies the bytes over the reserved blob. A size other than the reserved
  // one, a "MeshList" blob anywhere but at 0, or another blob at 0 stops the
  // program (U_VERIFY): the writer is misused, the file is not damaged.
  void writeBlob(const char* blobName, uint64_t dataId, const void* bytes, uint64_t len);
  const std::vector<uint8_t>& image() const { return image_; }

 private:
  std::vector<uint8_t> image_;
  std::map<uint64_t, uint64_t> blob_sizes_;
};

// A model as the import hands it over.
struct MeshListMaterial {
  std::string name;  // UTF-8; empty for a plain colour material
  float diffuse[4] = {1, 1, 1, 1};
  bool useOpacity = false;
  // A texture: sides powers of two of at most 2048, rgba bottom row first;
  // width 0 for none.
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  std::vector<uint8_t> rgba;
};

struct MeshListMesh {
  uint32_t material = 0;          // index into the materials
  std::vector<float> vertices;    // 12 floats a vertex
  std::vector<uint32_t> indices;  // three a triangle
};

struct MeshListModel {
  std::vector<MeshListMaterial> materials;  // in first-met order
  std::vector<MeshListMesh> meshes;         // at most one per material
};

// The whole file image of the model. Meshes without a triangle are left out;
// a model without faces is the 16-byte header alone.
std::vector<uint8_t> newMeshListImage(const MeshListModel& model);

}  // namespace mesh
