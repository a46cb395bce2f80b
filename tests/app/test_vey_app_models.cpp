// What the application gives the shows' models: the loader of mesh-list
// cache files over its platform, and render models as their render objects.
#include <catch.hpp>

#include <fstream>
#include <memory>
#include <string>

#include "app/application/importers/vey_app_model_loader.h"
#include "app/application/scene/vey_render_model_object.h"
#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app/model/vey_loaded_mesh_list.h"
#include "app/show/show_doubles.h"
#include "k/files/k_posix_files.h"
#include "k/k_test_support.h"
#include "k/platform/k_null_platform.h"
#include "render/models/k_render_model.h"
#include "render/models/mesh_list_writer.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A headless platform that maps real files.
class MappingNullPlatform : public K_nullPlatform {
 public:
  // The loader maps files through the platform, so this one override is enough to let it read the
  // scratch files.
  std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) override {
    return K_posix::mmapFile(pathname, length, readOnly);
  }
};

struct AppFixture {
  // The fixture owns the platform and releases it in its destructor, after the application is
  // gone.
  MappingNullPlatform* platform = new MappingNullPlatform();
  U_evaluator ev;
  Vey_app* app = nullptr;
  AppFixture() {
    // Cast to the interface before void*, because whoever reads the variable gets a bare address
    // and can cast it back to just that type.
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    // With false the value takes over the new array's reference, so nothing here has to release
    // it.
    ev.setVariable(S::commandQueue_.get(), U_val(false, new U_array()), false);
    ev.setVariable(S::appWindows_.get(), U_val(false, new U_array()), false);
    U_val args = U_val::newArray({U_val(S::noWindow.get())});
    U_val map = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    // Stays null when creation returns no map or the map has no application object. The tests then
    // stop at REQUIRE(f.app).
    void* object = nullptr;
    if (map.isMap() && U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok)
      app = static_cast<Vey_app*>(object);
  }
  ~AppFixture() {
    // Clearing corvel_ destroys the application, so this comes before its queue, window list and
    // platform go.
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
    // releasePlatform takes the address of an interface pointer, which the member, being of the
    // derived type, cannot supply.
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
};

// Two materials, one quad each.
std::vector<uint8_t> twoQuadImage() {
  mesh::MeshListModel model;
  model.materials.resize(2);
  // Makes the second material differ from the first.
  model.materials[1].diffuse[0] = 0.5f;
  for (uint32_t material : {0u, 1u}) {
    // The number serves both as the material index and as the quad's height, so the meshes lie at
    // y = 0 and y = 1.
    mesh::MeshListMesh quad{material, {}, {}};
    const float y = float(material);
    for (const auto& [x, z] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
      // Twelve floats a vertex, the position first; the other nine are the same for all corners. A
      // quad adds 4 * 12 = 48 floats.
      const float v[12] = {x, y, z, 0, 1, 0, 0, 0, 1, 1, 1, 1};
      quad.vertices.insert(quad.vertices.end(), v, v + 12);
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    quad.indices = {0, 1, 2, 0, 2, 3};
    model.meshes.push_back(quad);
  }
  return mesh::newMeshListImage(model);
}

// A mesh list the application did not load.
class OtherMeshList : public Vey_meshList {
 public:
  // Both overrides fail without writing their results. The class matters for its type: the
  // application makes render objects from mesh lists of its own kind.
  int rayTest(U_dvec3*, U_dvec3*, const U_dvec3&, const U_dvec3&, const U_dvec3&, const U_fori&, double,
              bool) const override {
    return 1;
  }
  int bounds(U_dvec3*, U_dvec3*) const override { return 1; }
};

}  // namespace

TEST_CASE("Vey_app: mesh-list files load through its loader and draw as render models", "[appModels]") {
  AppFixture f;
  REQUIRE(f.app);
  Vey_meshListLoader* loader = f.app->face().meshListLoader();
  REQUIRE(loader);
  std::string folder = newScratchFolder();
  REQUIRE_FALSE(folder.empty());
  const std::vector<uint8_t> image = twoQuadImage();
  const std::string good = folder + "/good.bin", cut = folder + "/cut.bin";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the loader maps it.
  std::ofstream(good, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  // The first 40 bytes are less than a single vertex of 48 bytes, so the file ends long before its
  // data.
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 40);

  std::shared_ptr<Vey_meshList> meshes;
  // Tried before the good file, while the pointer is still empty, so the next check shows that a
  // failed load puts nothing in it.
  CHECK(loader->loadMmap(wide(cut).c_str(), &meshes) == 1);
  CHECK_FALSE(meshes);
  REQUIRE(loader->loadMmap(wide(good).c_str(), &meshes) == Ok);
  REQUIRE(meshes);
  U_dvec3 low, high;
  REQUIRE(meshes->bounds(&low, &high) == Ok);
  // The quads lie at heights 0 and 1, in x and z from -1 to 1.
  CHECK(low.y == Approx(0).margin(1e-9));
  CHECK(high.y == Approx(1));
  CHECK(low.x == Approx(-1));
  CHECK(high.z == Approx(1));

  std::shared_ptr<Vey_renderObject> object = f.app->face().newRenderObject(*meshes, nullptr);
  // The face returns the general render object type; the cast gives null if it is of another kind.
  auto* model = dynamic_cast<Vey_renderModelObject*>(object.get());
  REQUIRE(model);
  CHECK(model->model()->meshes_.size() == 2);
  // One proxy entry for each of the two meshes.
  U_val entries = object->newRenderProxy({0, 0, 0}, U_fori::identity(), 1, true, U_val());
  CHECK(entries.length() == 2);

  OtherMeshList other;
  CHECK_FALSE(f.app->face().newRenderObject(other, nullptr));
}

TEST_CASE("Vey_app: model imports go to its model loader, which needs an active show", "[appModels]") {
  // The factories are shared by the whole test program, so this copy is put back at the end.
  Vey_appFactories saved = Vey_appFactories::installed();
  // Has to come before the application is created, which picks up its model loader from here.
  installAppModelLoader(Vey_appFactories::installed());
  {
    AppFixture f;
    REQUIRE(f.app);
    REQUIRE(f.app->modelLoader());
    // The registry answers with a bare pointer, so the cast has to name the very interface
    // registered as jobServiceApi.
    auto* jobs = static_cast<K_jobServiceApi*>(
        f.app->queryInterface(U::internSymbolFromChars("jobServiceApi"), nullptr, nullptr));
    REQUIRE(jobs);
    std::string folder = newScratchFolder();
    std::ofstream(folder + "/site.skp") << "a model";
    U_val args = U_val::newArray({U_val::newText(wide(folder + "/site.skp").c_str())});
    // No show is open: no job.
    CHECK_FALSE(jobs->createJob(U::internSymbolFromChars(":loadModel"), args.getArrayZ()));
    CHECK_FALSE(jobs->createJob(U::internSymbolFromChars(":loadSong"), args.getArrayZ()));
    // With a show, a job with this platform's reader: the format cannot be
    // read, and the show is left as it was.
    ShowFixture show;
    // The import needs somewhere to put the model; the same call returned no job a moment ago
    // without a show.
    f.app->shows()->setActiveShow(show.show.get());
    std::shared_ptr<K_job> job = jobs->createJob(U::internSymbolFromChars(":loadModel"), args.getArrayZ());
    // Done before the checks: if one of them ends the test, the application is not left with a
    // show that is destroyed before it.
    f.app->shows()->setActiveShow(nullptr);
    REQUIRE(job);
    // The error is there without the job being stepped. Both sides are written out as text, so the
    // contents of the nested map are compared.
    CHECK(stringified(job->errorResult()) ==
          stringified(U::read(u"{[error true][errorMessageBig #[\"||This system cannot read SketchUp models.\"]]}")));
    CHECK(show.show->modelAssetsList().length() == 0);
  }
  Vey_appFactories::installed() = saved;
  // Created with the restored factories, in which this test's loader is no longer installed.
  AppFixture plain;
  REQUIRE(plain.app);
  CHECK_FALSE(plain.app->modelLoader());
}
