// The show's render object of a loaded model: lit mesh entries at the
// placement, the pass-through number as the brightness, and the highlight
// (polygon offset, twice as bright).
#include <catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/application/scene/vey_render_model_object.h"
#include "app/model/vey_loaded_mesh_list.h"
#include "k/win32/k_win32_platform.h"
#include "render/models/k_render_model.h"
#include "render/models/mesh_list_writer.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

// Looks a value up by name; the map's keys are interned symbols, so the name is interned first.
U_val at(const U_val& map, const char16_t* name) { return map[U_val(U::internSymbol(name))]; }

// A loaded mesh list of one grey (0.5) triangle.
std::shared_ptr<Vey_meshList> greyTriangle(K_platformApi* platform) {
  mesh::MeshListModel model;
  model.materials.resize(1);
  for (int i = 0; i < 3; ++i) model.materials[0].diffuse[i] = 0.5f;
  mesh::MeshListMesh triangle;
  const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  for (const auto& p : corners) {
    // Twelve floats make one vertex: the corner's three, then nine that are the same for all three
    // corners.
    const float v[12] = {p[0], p[1], p[2], 0, 1, 0, 0, 0, 1, 1, 1, 1};
    triangle.vertices.insert(triangle.vertices.end(), v, v + 12);
  }
  triangle.indices = {0, 1, 2};
  model.meshes.push_back(triangle);
  const std::vector<uint8_t> bytes = mesh::newMeshListImage(model);
  const char* folder = getenv("CORVEL3D_USER_DIR");
  // Falls back to /tmp when the variable is unset or empty.
  const std::filesystem::path path = std::filesystem::path(folder && *folder ? folder : "/tmp") / "grey_triangle.bin";
  // The stream is a temporary that closes at the end of this statement, so the file is complete on
  // disk before the loader maps it.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Vey_loadedMeshListLoader loader(platform);
  std::shared_ptr<Vey_meshList> meshes;
  REQUIRE(loader.loadMmap(U_string::fromUtf8String(path.string()).c_str(), &meshes) == 0);
  return meshes;
}

}  // namespace

TEST_CASE("A loaded model's render object gives lit mesh entries, brighter and offset when highlighted",
          "[app_render_model]") {
  K_platformApi* platform = newWin32Platform();
  std::shared_ptr<Vey_meshList> meshes = greyTriangle(platform);
  std::shared_ptr<Vey_renderObject> object = Vey_renderModelObject::newFromMeshList(*meshes);
  REQUIRE(object);
  struct Case {
    bool notHighlighted;
    U_val passThrough;
    int drawFlags;
    double red;
  };
  // About 0.502, far enough from 0.5 for Approx to tell the two apart.
  const double grey = 128.0 / 255;  // 0.5 rounds half up to 128
  // Red is the grey times the pass-through number, doubled when highlighted: 0.25 times 2 gives
  // half the grey. An undefined value or a text counts as 1. The highlight also adds 0x100 to the
  // draw flags, making 0x24 into 0x124.
  for (const Case& c : {Case{true, U_val(), 0x24, grey}, Case{true, U_val(0.5), 0x24, grey * 0.5},
                        Case{false, U_val(), 0x124, grey * 2}, Case{false, U_val(0.25), 0x124, grey * 0.5},
                        Case{true, U_val(u"bright"), 0x24, grey}}) {
    U_val entries = object->newRenderProxy({1, 2, 3}, {}, 1, c.notHighlighted, c.passThrough);
    // One mesh went in, so one entry comes out; the reads below depend on it.
    REQUIRE(entries.length() == 1);
    CHECK(at(entries[0], u"drawFlags") == U_val(c.drawFlags));
    CHECK(at(entries[0], u"color")[0].getDoubleZ() == Approx(c.red));
    CHECK(at(at(entries[0], u"modelTransform"), u"scale").getDoubleZ() == 1.0);
  }
  platform->release();
}

TEST_CASE("A mesh list from elsewhere has no render object", "[app_render_model]") {
  // Derives straight from the base class and overrides just enough to be created. It is a valid
  // mesh list, but not one from the loader, so the factory answers with an empty pointer.
  struct Other : Vey_meshList {
    int rayTest(U_dvec3*, U_dvec3*, const U_dvec3&, const U_dvec3&, const U_dvec3&, const U_fori&, double,
                bool) const override {
      return 1;
    }
    int bounds(U_dvec3*, U_dvec3*) const override { return 1; }
  };
  CHECK(!Vey_renderModelObject::newFromMeshList(Other()));
}
