// Times the mesh-list cache file: writes a file of 1,000,000 triangles in 8
// materials (a grid of quads per material) into the folder given (default
// /tmp), then times load_mmap with all its checks, newRenderModel, and 1,000
// rays through intersectRayWithModel, and prints the milliseconds of each.
// Targets: the load within 50 ms, the render model within 150 ms.
//   corvel_mesh_list_bench [FOLDER]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "k/files/k_posix_files.h"
#include "k/platform/k_platform_api.h"
#include "render/models/k_render_model.h"
#include "render/models/mesh_list_writer.h"
#include "render/models/mesh_mmap.h"
#include "u/text/u_string.h"

namespace {

// Carries one generated model through the whole path: bigModel builds it in memory,
// newMeshListImage turns it into bytes, and load_mmap reads the written file back through this
// platform, which overrides only the mapping call. The loaded mesh then feeds both newRenderModel
// and the rays. The clock restarts after each printed result, so neither building the file nor
// printing is counted.
class MappingPlatform : public K_platformApi {
 public:
  std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) override {
    return K_posix::mmapFile(pathname, length, readOnly);
  }
};

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// 8 materials, each a grid of 250 x 250 quads (125,000 triangles).
mesh::MeshListModel bigModel() {
  mesh::MeshListModel model;
  const int side = 250;
  for (uint32_t m = 0; m < 8; ++m) {
    mesh::MeshListMaterial material;
    material.diffuse[0] = float(m) / 8;
    model.materials.push_back(material);
    mesh::MeshListMesh grid;
    grid.material = m;
    for (int z = 0; z <= side; ++z)
      for (int x = 0; x <= side; ++x) {
        // Grids are 250 wide and start 300 apart, which leaves a gap of 50 between neighbours. The
        // height runs from 0 to 4 in a repeating pattern; the other nine floats are the same for
        // every vertex.
        const float v[12] = {
            float(x) + float(m) * 300, float((x * 7 + z * 3) % 5), float(z), 0, 1, 0, 0, 0, 1, 1, 1, 1};
        grid.vertices.insert(grid.vertices.end(), v, v + 12);
      }
    for (int z = 0; z < side; ++z)
      for (int x = 0; x < side; ++x) {
        // A row holds side + 1 = 251 vertices, so c lies one row after a. For x = 0, z = 1 the
        // corners are 251, 252, 502 and 503, and the two triangles share the edge from a to d.
        const uint32_t a = uint32_t(z * (side + 1) + x), b = a + 1, c = a + uint32_t(side) + 1, d = c + 1;
        for (uint32_t i : {a, c, d, a, d, b}) grid.indices.push_back(i);
      }
    model.meshes.push_back(std::move(grid));
  }
  return model;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = std::string(argc > 1 ? argv[1] : "/tmp") + "/mesh_list_bench.bin";
  {
    const std::vector<uint8_t> bytes = mesh::newMeshListImage(bigModel());
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the file is mapped.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::printf("file: %s, %zu bytes\n", path.c_str(), bytes.size());
  }
  MappingPlatform* platform = new MappingPlatform;
  const std::u16string wide = U_string::fromUtf8String(path);
  auto start = std::chrono::steady_clock::now();
  std::shared_ptr<mesh::LoadedMesh> loaded;
  if (mesh::LoadedMesh::load_mmap(platform, wide.c_str(), &loaded) != 0) {
    std::printf("the file did not load\n");
    return 1;
  }
  std::printf("load_mmap with checks: %.1f ms (target 50)\n", msSince(start));
  start = std::chrono::steady_clock::now();
  std::shared_ptr<RenderModel> model = newRenderModel(loaded);
  std::printf("newRenderModel: %.1f ms (target 150), %zu meshes\n", msSince(start), model->meshes_.size());
  start = std::chrono::steady_clock::now();
  int hits = 0;
  for (int i = 0; i < 1000; ++i) {
    U_dvec3 hit, normal;
    // Rays start at height 50, above the highest vertex, and point straight down. With x from 0 to
    // 999 they cross the first four grids, and some fall in the gaps: i = 260 starts at x = 260,
    // between 250 and 300, and meets no triangle. A return of 0 counts as a hit.
    const U_dvec3 origin{double(i % 2400), 50, double(i % 250) + 0.5};
    hits += intersectRayWithModel(&hit, &normal, origin, {0, -1, 0}, loaded, {}, {}, false) == 0;
  }
  std::printf("1000 intersectRayWithModel: %.1f ms, %d hits\n", msSince(start), hits);
  loaded.reset();
  platform->release();
  std::remove(path.c_str());
  return 0;
}
