// The show's mesh lists over mesh-list cache files: rays through the placed,
// turned and scaled model with the normal facing the ray, the box, the
// loader's refusals, and the cache file's name per model content.
#include <catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/model/vey_asset_cache.h"
#include "app/model/vey_loaded_mesh_list.h"
#include "k/win32/k_win32_platform.h"
#include "render/models/mesh_list_writer.h"
#include "test_support.h"
#include "u/text/u_string.h"
#include "u/value/u_symbol.h"

namespace {

// A flat square of side 2 at height 1 over the origin, and the loader's
// platform.
struct Fixture {
  // Builds the model in memory, keeps its image in bytes so that a test can damage a copy, and
  // writes it out, so load() works as soon as the fixture exists.
  Fixture() : platform(newWin32Platform()), loader(platform) {
    mesh::MeshListModel model;
    model.materials.resize(1);
    mesh::MeshListMesh square;
    for (const auto& [x, z] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
      // Twelve floats per vertex: position, then the normal (0, 1, 0), then u and v, then four
      // ones.
      const float v[12] = {x, 1, z, 0, 1, 0, 0, 0, 1, 1, 1, 1};
      square.vertices.insert(square.vertices.end(), v, v + 12);
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    square.indices = {0, 1, 2, 0, 2, 3};
    model.meshes.push_back(square);
    bytes = mesh::newMeshListImage(model);
    // An unset variable and an empty one both fall back to /tmp.
    const char* folder = getenv("CORVEL3D_USER_DIR");
    path = std::filesystem::path(folder && *folder ? folder : "/tmp") / "loaded_mesh_list_test.bin";
    write(bytes);
  }
  ~Fixture() {
    // The overload with an error code does not throw, so a file that is already gone cannot break
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    platform->release();
  }
  // Truncating matters when a shorter image replaces a longer one. The temporary stream closes at
  // the end of the statement, so the bytes are in the file before load() maps it.
  void write(const std::vector<uint8_t>& data) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  int load(std::shared_ptr<Vey_meshList>* out) {
    return loader.loadMmap(U_string::fromUtf8String(path.string()).c_str(), out);
  }
  // Must stay declared before loader, which is initialised from it.
  K_platformApi* platform;
  Vey_loadedMeshListLoader loader;
  std::vector<uint8_t> bytes;
  std::filesystem::path path;
};

}  // namespace

TEST_CASE("A loaded mesh list answers rays of the placed, turned and scaled model", "[app_model]") {
  Fixture f;
  std::shared_ptr<Vey_meshList> meshes;
  REQUIRE(f.load(&meshes) == 0);
  REQUIRE(meshes);
  U_dvec3 hit, normal;
  // At (10, 0, 0) with scale 3 the square lies at height 3, from x 7 to 13.
  REQUIRE(meshes->rayTest(&hit, &normal, {12, 50, 0}, {0, -1, 0}, {10, 0, 0}, {}, 3, false) == 0);
  // In the model's own space the ray runs at x (12 - 10) / 3 = 0.67, inside the square's -1 to 1;
  // the height is 1 * 3 = 3.
  CHECK(hit.x == Approx(12));
  CHECK(hit.y == Approx(3));
  CHECK((normal == U_dvec3{0, 1, 0}));  // faces the ray coming from above
  // The same square from below: it is hit from both sides, and only the sign of the normal
  // changes.
  REQUIRE(meshes->rayTest(&hit, &normal, {12, -50, 0}, {0, 1, 0}, {10, 0, 0}, {}, 3, false) == 0);
  CHECK((normal == U_dvec3{0, -1, 0}));
  U_dvec3 untouched{7, 7, 7};
  // x 14 gives (14 - 10) / 3 = 1.33, past the edge at 1, so the answer is 1 and the hit point is
  // not written.
  CHECK(meshes->rayTest(&untouched, &normal, {14, 50, 0}, {0, -1, 0}, {10, 0, 0}, {}, 3, false) == 1);
  // Scale 0 leaves nothing to hit; it counts as a miss even for a ray through the model's centre.
  CHECK(meshes->rayTest(&untouched, &normal, {10, 50, 0}, {0, -1, 0}, {10, 0, 0}, {}, 0, false) == 1);
  CHECK((untouched == U_dvec3{7, 7, 7}));
  U_dvec3 low, high;
  REQUIRE(meshes->bounds(&low, &high) == 0);
  // The box is in the model's own space: the position 10 and scale 3 of the rays above do not
  // enter it.
  CHECK((low == U_dvec3{-1, 1, -1}));
  CHECK((high == U_dvec3{1, 1, 1}));
}

TEST_CASE("The loader refuses what load_mmap refuses, and a list without vertices has no box", "[app_model]") {
  Fixture f;
  std::shared_ptr<Vey_meshList> meshes;
  std::vector<uint8_t> damaged = f.bytes;
  // One wrong byte at the start is enough for a refusal, and the caller's pointer stays null.
  damaged[0] = 0;
  f.write(damaged);
  CHECK(f.load(&meshes) == 1);
  CHECK(!meshes);
  // An image without meshes still loads; only the box is missing, and bounds() then leaves its
  // output alone.
  f.write(mesh::newMeshListImage({}));
  REQUIRE(f.load(&meshes) == 0);
  U_dvec3 low{7, 7, 7}, high;
  CHECK(meshes->bounds(&low, &high) == 1);
  CHECK((low == U_dvec3{7, 7, 7}));
}

TEST_CASE("Model files of the same bytes name one cache file, a changed byte another", "[app_model]") {
  const std::vector<uint8_t> model = {'m', 'o', 'd', 'e', 'l', 1, 2, 3};
  std::vector<uint8_t> changed = model;
  changed[5] = 9;
  U_symbol* name = Vey_assetCache::filename(u"modelv3", model.data(), uint32_t(model.size()));
  // The copy lies at another address, so the name depends on the bytes alone. Equal names are one
  // symbol, which is why comparing pointers is enough.
  CHECK(name == Vey_assetCache::filename(u"modelv3", std::vector<uint8_t>(model).data(), uint32_t(model.size())));
  CHECK(name != Vey_assetCache::filename(u"modelv3", changed.data(), uint32_t(changed.size())));
  const std::string text = U_val(name).toStdString();
  CHECK(text.rfind("asset-modelv3-", 0) == 0);
  // The prefix, 40 characters that depend on the content, and 4 for the .bin ending: 14 + 40 + 4 =
  // 58.
  CHECK(text.size() == std::string("asset-modelv3-").size() + 40 + 4);
}
