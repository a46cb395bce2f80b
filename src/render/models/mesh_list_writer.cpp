// The mesh-list writer and the layout of a model's file (see
// mesh_list_writer.h and mesh_mmap.h).
#include "render/models/mesh_list_writer.h"

#include <algorithm>
#include <cstring>

#include "render/models/mesh_mmap.h"
#include "u/base/u_base.h"

namespace {

// Lays a model out as one byte image in which references are offsets from the start. Space is
// reserved first, and the offset answered serves both as the key of the later write and as the
// value stored in the record that points at the blob. Records are therefore completed after what
// they refer to: a texture after its texels, a material after its texture, the mesh table after
// the vertex and index data, and the header at the very end.
template <class T>
void put(uint8_t* record, size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

}  // namespace

uint64_t mesh::MeshListWriter::reserveBlob(uint64_t size) {
  // The first reservation gets offset 0, so the header must be reserved before anything else.
  const uint64_t dataId = image_.size();
  image_.resize(image_.size() + size);
  // An empty blob shares its offset with the next one, whose size replaces it here, so it has to
  // be written before the next reservation.
  blob_sizes_[dataId] = size;
  return dataId;
}

void mesh::MeshListWriter::writeBlob(const char* blobName, uint64_t dataId, const void* bytes, uint64_t len) {
  auto found = blob_sizes_.find(dataId);
  U_VERIFY(found != blob_sizes_.end());
  U_VERIFY(len == found->second);
  if (std::strcmp(blobName, "MeshList") == 0) {
    U_VERIFY(dataId == 0);
  } else {
    U_VERIFY(dataId != 0);
  }
  if (len) std::memcpy(image_.data() + dataId, bytes, len);
}

std::vector<uint8_t> mesh::newMeshListImage(const MeshListModel& model) {
  MeshListWriter writer;
  const uint64_t headerId = writer.reserveBlob(kHeaderSize);
  std::vector<uint64_t> materialIds;
  for (size_t i = 0; i < model.materials.size(); ++i) {
    // All materials are reserved ahead of any texture, which keeps them adjacent and their offsets
    // ascending by index. The zeros are overwritten below once the texture offset is known.
    materialIds.push_back(writer.reserveBlob(kMaterialSize));
    uint8_t zeros[kMaterialSize] = {};
    writer.writeBlob("Material", materialIds.back(), zeros, kMaterialSize);
  }
  for (size_t i = 0; i < model.materials.size(); ++i) {
    const MeshListMaterial& m = model.materials[i];
    uint8_t record[kMaterialSize] = {};
    // Cuts the name to 255 bytes, so the last byte of the field stays zero.
    std::memcpy(record, m.name.data(), std::min<size_t>(m.name.size(), kMaterialNameSize - 1));
    std::memcpy(record + 268, m.diffuse, 16);
    record[284] = m.useOpacity ? 1 : 0;
    if (m.textureWidth > 0) {
      const uint64_t rgbaSize = uint64_t(m.textureWidth) * uint64_t(m.textureHeight) * 4;
      U_VERIFY(m.rgba.size() == rgbaSize);
      const uint64_t rgbaId = writer.reserveBlob(rgbaSize);
      writer.writeBlob("rgbaData", rgbaId, m.rgba.data(), rgbaSize);
      uint8_t texture[kTextureSize] = {};
      put<int32_t>(texture, 0, m.textureWidth);
      put<int32_t>(texture, 4, m.textureHeight);
      put<uint64_t>(texture, 16, rgbaId);
      const uint64_t textureId = writer.reserveBlob(kTextureSize);
      writer.writeBlob("Texture", textureId, texture, kTextureSize);
      put<uint64_t>(record, 288, textureId);
    }
    writer.writeBlob("Material", materialIds[i], record, kMaterialSize);
  }
  std::vector<const MeshListMesh*> meshes;
  for (const MeshListMesh& m : model.meshes)
    if (m.indices.size() >= 3) meshes.push_back(&m);
  // Offsets ascend with the material index, so this also orders by materialId; meshes of one
  // material keep their given order.
  std::stable_sort(meshes.begin(), meshes.end(),
                   [](const MeshListMesh* a, const MeshListMesh* b) { return a->material < b->material; });
  std::vector<uint8_t> table(meshes.size() * kMeshRecordSize);
  for (size_t i = 0; i < meshes.size(); ++i) {
    const MeshListMesh& m = *meshes[i];
    U_VERIFY(m.material < materialIds.size());
    // Whole vertices only: 30 floats make 2 vertices, 96 bytes. Likewise 7 indices make 2
    // triangles, 24 bytes.
    const uint64_t vertexBytes = m.vertices.size() / 12 * kVertexSize;
    const uint64_t indexBytes = m.indices.size() / 3 * 12;
    const uint64_t vertexId = writer.reserveBlob(vertexBytes);
    writer.writeBlob("vertexData", vertexId, m.vertices.data(), vertexBytes);
    const uint64_t indexId = writer.reserveBlob(indexBytes);
    writer.writeBlob("indexData", indexId, m.indices.data(), indexBytes);
    uint8_t* record = table.data() + i * kMeshRecordSize;
    put<int32_t>(record, 0, int32_t(m.vertices.size() / 12));
    put<uint32_t>(record, 4, uint32_t(m.indices.size() / 3 * 3));
    put<uint64_t>(record, 8, vertexId);
    put<uint64_t>(record, 16, indexId);
    put<uint64_t>(record, 24, materialIds[m.material]);
  }
  const uint64_t meshDataId = writer.reserveBlob(table.size());
  writer.writeBlob("meshData", meshDataId, table.data(), table.size());
  uint8_t header[kHeaderSize] = {};
  put<uint32_t>(header, 0, kMeshListTag);
  put<uint32_t>(header, 4, uint32_t(meshes.size()));
  put<uint64_t>(header, 8, meshDataId);
  writer.writeBlob("MeshList", headerId, header, kHeaderSize);
  return writer.image();
}
