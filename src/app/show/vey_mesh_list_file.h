// The cached mesh-list file and its loader. A model is converted once into
// this file in the asset cache and then mapped, not read, whenever a show
// needs it.
//
// Layout (little-endian; every offset counts from the start of the file, 0
// meaning none, and is a multiple of 4):
//   header, 24 bytes: tag "CVMESHL1", mesh count (u32), 0 (u32), offset of
//     the mesh table (u64; 0 when there are no meshes);
//   mesh table: per mesh 32 bytes: vertex offset (u64), vertex count (u32),
//     triangle count (u32), index offset (u64), 0 (u64);
//   vertices: three f32 (x, y, z) each; triangles: three u32 vertex indexes.
// Invariant of a loaded file: the header, the table and every array lie
// inside the mapping and every index names a vertex of its mesh, checked
// once when the file is mapped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/show/vey_mesh_list.h"

namespace Vey_meshListFile {

constexpr char kTag[8] = {'C', 'V', 'M', 'E', 'S', 'H', 'L', '1'};
constexpr size_t kHeaderSize = 24;
constexpr size_t kMeshRecordSize = 32;

struct Mesh {
  std::vector<float> vertices;    // x, y, z per vertex
  std::vector<uint32_t> indexes;  // three per triangle
};

// The file's bytes for the meshes.
std::string newBytes(const std::vector<Mesh>& meshes);
// Ok when the bytes hold a whole, consistent mesh list (see above).
int check(const uint8_t* bytes, size_t length);

// The loader of the files in the cache: maps the file read-only.
class Loader : public Vey_meshListLoader {
 public:
  int loadMmap(const char16_t* pathname, std::shared_ptr<Vey_meshList>* out) override;
};

}  // namespace Vey_meshListFile
