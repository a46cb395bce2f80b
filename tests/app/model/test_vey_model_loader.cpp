// The model import job on models of the fake reader: its progress and
// error texts, the preflight, faces and materials as the mesh-list cache
// file holds them, the centring and merging, the cache's reuse, the
// hand-off, the job service, and hostile model descriptions.
#include <catch.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/model/vey_asset_cache.h"
#include "app/model/vey_model_loader.h"
#include "app/show/show_doubles.h"
#include "fake_model_reader.h"
#include "k/files/k_posix_files.h"
#include "k/k_session_test_support.h"
#include "k/k_test_support.h"
#include "k/util/k_fireworks_util.h"
#include "render/models/mesh_mmap.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Files, sizes and maps as they are on disk.
class DiskPlatform : public K_platformApi {
 public:
  int newRandomSeed() override { return 1; }
  bool fileExists(const char16_t* pathname) override { return K_posix::fileExists(pathname); }
  int fileSize(int32_t* out, const char16_t* pathname) override { return K_posix::fileSize(out, pathname); }
  // A real mapping, so a test can open the cache file that the job wrote through the same loader
  // that checks it.
  std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) override {
    return K_posix::mmapFile(pathname, length, readOnly);
  }
};

// Keeps the names it was handed; answers 1 when told to refuse.
class NotingReceiver : public Vey_modelReceiver {
 public:
  // The list is borrowed, not owned: it must outlive the receiver, and so the job that owns the
  // receiver.
  explicit NotingReceiver(std::vector<std::string>* names, bool refuse = false) : names_(names), refuse_(refuse) {}
  int receiveModel(U_symbol* archivalName) override {
    // The name is noted before the answer is chosen, so a refused hand-off is in the list too.
    names_->push_back(u8(archivalName->name_));
    return refuse_ ? 1 : Ok;
  }

 private:
  std::vector<std::string>* names_;
  bool refuse_;
};

const char16_t kIdentity[] = u"[1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1]";

// A face of one triangle in the ground plane of the model (z up), at height
// h, with the extra keys given.
std::string triangle(double h, const std::string& extra = "") {
  // The corners run counter-clockwise seen from above, in agreement with the normals (0, 0, 1).
  // The extra keys go inside the face's braces, for example "[front 0]" for its front material.
  const std::string z = std::to_string(h);
  return "{[points [[0 0 " + z + "] [10 0 " + z + "] [0 10 " + z +
         "]]] [normals [[0 0 1] [0 0 1] [0 0 1]]]"
         " [uvqs [[0 0 1] [1 0 1] [0 1 1]]] [triangles [[0 1 2]]] " +
         extra + "}";
}

// Holds what the jobs point to: platform, reader and the list of received names. A job must
// therefore not outlive its fixture.
struct Fixture {
  UserDirScope user;  // a fresh asset cache
  std::string folder = newScratchFolder();
  K_platformHolder<DiskPlatform> platform{new DiskPlatform()};
  FakeModelReader reader;
  std::vector<std::string> received;

  // Puts the heading line before the description and closes the file before returning, so a job
  // made from the path reads the complete content. The same name overwrites the earlier file.
  std::string write(const std::string& name, const std::string& description) const {
    std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << "corvel fake model 1\n" << description;
    return path;
  }
  // The job's constructor already runs the preflight on the path, so the file has to be written
  // before this call.
  std::shared_ptr<LoadModelJob> job(const std::string& path, bool refuse = false) {
    return std::make_shared<LoadModelJob>(platform.get(), &reader, std::make_unique<NotingReceiver>(&received, refuse),
                                          wide(path).c_str());
  }
  // Started and stepped to its end (a bounded number of steps).
  static int run(LoadModelJob& job) {
    // The answer is ignored on purpose: a job that failed its preflight refuses to start, but it
    // is finished already, and the loop then makes no step.
    job.start(U_val());
    int steps = 0;
    // The bound turns a job that never ends into a failed check instead of a hanging test; such a
    // run returns 10000.
    while (!job.isFinished() && steps < 10000) {
      job.step();
      ++steps;
    }
    return steps;
  }
  // Follows the success value to the file: symbol, cache path, mapped mesh. Null means that the
  // name is missing or that the loader refused the file, so callers REQUIRE the result before
  // using it.
  std::shared_ptr<mesh::LoadedMesh> cache(const U_val& success) {
    U_val name = success[U_val(S::archivalModelFilename.get())];
    if (!name.isSymbol()) return nullptr;
    U_val path = Vey_assetCache::pathname(name.getSymbolZ()->name_);
    std::shared_ptr<mesh::LoadedMesh> out;
    if (mesh::LoadedMesh::load_mmap(platform.get(), path.getWcsPermissive(), &out) != Ok) return nullptr;
    return out;
  }
  // The imported cache file of the description, checked by the loader.
  std::shared_ptr<mesh::LoadedMesh> import(const std::string& description, std::string* log = nullptr) {
    // Created before the job, so that lines logged during the preflight are captured as well as
    // those of the import.
    LogCapture capture;
    // Every import reuses the path model.fake. That is harmless for the cache, whose file names
    // follow the content and not the path.
    auto j = job(write("model.fake", description));
    run(*j);
    if (log) *log = capture.text();
    INFO(stringified(j->errorResult()));
    REQUIRE(j->errorResult().isUndefined());
    return cache(j->successResult());
  }
  U_val errorOf(const std::string& description) {
    auto j = job(write("model.fake", description));
    run(*j);
    // Checked here for each failing description: a job that ends with an error must still release
    // each model it opened.
    CHECK(reader.modelsOpened == reader.modelsReleased);
    return j->errorResult();
  }
};

std::string expected(const char16_t* text) { return stringified(U::read(text)); }

// Has to stay exactly 48 bytes, the stride of a vertex in the cache file, because vertices()
// copies the bytes straight into it. Floats 0 to 2 are the position, 3 to 5 the normal, and u is
// float 6.
struct Vertex {
  float v[12];
};
// vertexDataId is the place of the record's first vertex, and vertex i follows i * 48 bytes later.
// The result is a copy, so it stays valid after the mesh is gone.
std::vector<Vertex> vertices(const mesh::LoadedMesh& m, const mesh::MeshRecord& r) {
  std::vector<Vertex> out(size_t(r.vertexCount));
  for (int32_t i = 0; i < r.vertexCount; ++i)
    std::memcpy(out[size_t(i)].v, m.at(r.vertexDataId + uint64_t(i) * 48), 48);
  return out;
}
std::vector<uint32_t> indices(const mesh::LoadedMesh& m, const mesh::MeshRecord& r) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < r.indexCount; ++i) out.push_back(m.index(r, i));
  return out;
}
// The y of a triangle's normal by its winding, (B - A) x (C - A).
double windingNormalY(const std::vector<Vertex>& v, uint32_t a, uint32_t b, uint32_t c) {
  const float* A = v[a].v;
  const float* B = v[b].v;
  const float* C = v[c].v;
  // Only the sign is of use to the tests. With x and z as A (0, 0), B (1, 0), C (0, -1) the result
  // is 0 * 0 - 1 * -1 = 1, a triangle that looks up.
  const double ux = B[0] - A[0], uz = B[2] - A[2], wx = C[0] - A[0], wz = C[2] - A[2];
  return uz * wx - ux * wz;
}

}  // namespace

TEST_CASE("model import: the progress texts from construction to success", "[model]") {
  Fixture f;
  // Four group records: the root and three groups; two materials.
  const std::string model =
      "{[materials [{[name \"a\"] [color [255 0 0 255]]} {[name \"b\"] [color [0 255 0 255]]}]]"
      " [entities {[faces [" +
      triangle(0, "[front 0]") +
      "]] [groups ["
      "{[entities {[faces [" +
      triangle(1, "[front 1]") +
      "]]}]}"
      "{[entities {[faces [" +
      triangle(2) +
      "]]}]}"
      "{[entities {[faces [" +
      triangle(3) + "]]}]}]]}]}";
  auto job = f.job(f.write("four.fake", model));
  CHECK(stringified(job->progress()) ==
        expected(u"{[progressFraction 0.0][progressMessageBig #[\"||Not started.\"]]}"));
  // start() only moves the job to its first state; reading begins with the first step. A second
  // start is refused with 1 and changes nothing.
  REQUIRE(job->start(U_val()) == Ok);
  CHECK(stringified(job->progress()) ==
        expected(u"{[progressFraction 0.0][progressMessageBig #[\"||Loading file.\"]]}"));
  CHECK(job->start(U_val()) == 1);
  job->step();
  CHECK(stringified(job->progress()) ==
        expected(u"{[progressFraction 0.0][progressMessageBig #[\"||Reading file data.\"]]}"));
  CHECK(job->modelOpen());
  // One step per group record, then one per material. The root counts as a record, so four records
  // advance by 0.25 and two materials by 0.5, and the fraction starts over between the two phases.
  const char16_t* const meshes[] = {u"{[progressFraction 0.25][progressMessageBig #[\"||Reading meshes.\"]]}",
                                    u"{[progressFraction 0.5][progressMessageBig #[\"||Reading meshes.\"]]}",
                                    u"{[progressFraction 0.75][progressMessageBig #[\"||Reading meshes.\"]]}",
                                    u"{[progressFraction 1.0][progressMessageBig #[\"||Reading meshes.\"]]}",
                                    u"{[progressFraction 0.5][progressMessageBig #[\"||Reading materials.\"]]}",
                                    u"{[progressFraction 1.0][progressMessageBig #[\"||Reading materials.\"]]}"};
  for (const char16_t* progress : meshes) {
    job->step();
    CHECK(stringified(job->progress()) == expected(progress));
  }
  // Fraction 1.0 is not yet the end: one more step finishes the job, and by then the model is
  // closed and the name handed over.
  CHECK_FALSE(job->isFinished());
  job->step();
  REQUIRE(job->isFinished());
  CHECK_FALSE(job->modelOpen());
  CHECK(job->errorResult().isUndefined());
  bool finished = false;
  U_map* success = nullptr;
  REQUIRE(job->poll(&finished, &success, nullptr, nullptr) == Ok);
  REQUIRE(success);
  U_val result(false, success);
  CHECK(finished);
  U_val name = result[U_val(S::archivalModelFilename.get())];
  REQUIRE(name.isSymbol());
  const std::string text = u8(name.getSymbolZ()->name_);
  CHECK(text.rfind("asset-modelv3-", 0) == 0);
  CHECK(text.size() == std::string("asset-modelv3-.bin").size() + 40);
  // The receiver got the name exactly once, and it is the same name that the success value
  // carries.
  CHECK(f.received == std::vector<std::string>{text});
  // A finished job cannot be started again.
  CHECK(job->start(U_val()) == 1);
  CHECK(f.reader.modelsReleased == 2);  // the preflight's and the import's
  // One writer for two opened models: the preflight makes none.
  CHECK(f.reader.writersReleased == 1);
}

TEST_CASE("model import: the preflight's errors and statistics", "[model]") {
  Fixture f;
  struct Case {
    std::string description;  // empty: no file
    const char16_t* error;
  };
  // The key open makes the fake reader answer that code when the model is opened. 99 stands beyond
  // the named codes and so tests the fallback text.
  const Case cases[] = {
      {"", u"{[error true][errorMessageBig #[\"||File not found.\"]]}"},
      {"{[open 7]}", u"{[error true][errorMessageBig #[\"||Error reading from file.\"]]}"},
      {"{[open 12]}", u"{[error true][errorMessageBig #[\"||File does not appear to be a valid SketchUp model.\"]]}"},
      {"{[open 13]}",
       u"{[error true][errorMessageBig #[\"||File cannot be loaded due to SketchUp version mismatch.  Corvel was built "
       u"with SketchUp SDK 2018\"]]}"},
      {"{[open 6]}", u"{[error true][errorMessageBig #[\"Error from SketchUp API: SU_ERROR_GENERIC\"]]}"},
      {"{[open 99]}", u"{[error true][errorMessageBig #[\"Error from SketchUp API: <no string for enum value>\"]]}"},
      // A truncated description does not read as a model.
      {"{[entities {[faces [" + triangle(0).substr(0, 20),
       u"{[error true][errorMessageBig #[\"||File does not appear to be a valid SketchUp model.\"]]}"},
  };
  for (const Case& c : cases) {
    INFO(c.description);
    const std::string path = c.description.empty() ? f.folder + "/absent.fake" : f.write("m.fake", c.description);
    auto job = f.job(path);
    // A failed preflight finishes the job inside the constructor. The error can be read without a
    // step, start() is refused, and the receiver hears nothing.
    CHECK(job->isFinished());
    CHECK(stringified(job->errorResult()) == expected(c.error));
    CHECK(job->start(U_val()) == 1);
    CHECK(f.received.empty());
  }

  SECTION("access denied and the other failures to open") {
    // Tested on the errno values directly, since the real situations depend on the user who runs
    // the tests.
    CHECK(stringified(openFailureValue(EACCES)) ==
          expected(u"{[error true][errorMessageBig #[\"||File appears to be in use by another application.\"]]}"));
    CHECK(stringified(openFailureValue(EISDIR)) ==
          expected(u"{[error true][errorMessageBig #[\"||File cannot be opened.\"]]}"));
    // As root a mode-000 file opens: the mapping above is then all there is
    // to check.
    if (geteuid() != 0) {
      const std::string path = f.write("locked.fake", "{}");
      // Mode 0 takes away reading but leaves the file in its folder, so the job must report it as
      // in use and not as missing.
      REQUIRE(chmod(path.c_str(), 0) == 0);
      auto job = f.job(path);
      CHECK(stringified(job->errorResult()) == stringified(openFailureValue(EACCES)));
    }
  }
  SECTION("the statistics count hidden faces too") {
    // Three triangles: one visible, one hidden itself, and one inside a hidden group. The import
    // skips hidden faces, but the count of polygons is expected to be 3.
    const std::string model = "{[entities {[faces [" + triangle(0) + triangle(1, "[hidden true]") +
                              "]] [groups [{[hidden true] [entities {[faces [" + triangle(2) + "]]}]}]]}]}";
    const std::string path = f.write("stats.fake", model);
    auto job = f.job(path);
    REQUIRE(job->errorResult().isUndefined());
    U_map* out = nullptr;
    REQUIRE(job->preflight(&out) == Ok);
    U_val map(false, out);
    // The size is that of the whole file, including the heading line that write() adds, so it is
    // measured and not spelled out.
    const auto size = std::filesystem::file_size(path);
    CHECK(stringified(map) ==
          expected(U_val::newFormatted(u"{[numberOfPolys 3] [numberOfTexels 0] [fileSize ~p]}", U_val(int(size)))
                       .getWcsPermissive()));
  }
}

TEST_CASE("model import: faces and their materials in the cache file", "[model]") {
  Fixture f;
  SECTION("a face without material anywhere: once, front side, white and opaque") {
    auto m = f.import("{[entities {[faces [" + triangle(0) + "]]}]}");
    REQUIRE(m);
    REQUIRE(m->meshCount() == 1);
    const mesh::MeshRecord r = m->mesh(0);
    // Three indices mean one side only; a face written for both sides has six, as in the next
    // section.
    CHECK(r.indexCount == 3);
    const mesh::MaterialRecord mat = m->material(r.materialId);
    CHECK(mat.name[0] == 0);
    CHECK((mat.diffuse[0] == 1 && mat.diffuse[1] == 1 && mat.diffuse[2] == 1 && mat.diffuse[3] == 1));
    CHECK(mat.useOpacity == 0);
    // Texture id 0 means that the material has no texture.
    CHECK(mat.diffuseTextureId == 0);
    const std::vector<Vertex> v = vertices(*m, r);
    const std::vector<uint32_t> i = indices(*m, r);
    // z up becomes y up; the face looks up, and its winding agrees.
    for (const Vertex& x : v) CHECK(x.v[4] == Approx(1));
    CHECK(windingNormalY(v, i[0], i[1], i[2]) > 0);
    CHECK(v[0].v[6] == 0);  // u of the first UVQ
  }
  SECTION("a face in a group with a material: both sides, the group's material") {
    auto m = f.import(
        "{[materials [{[name \"brick red\"] [color [255 0 0 255]]}]] [entities {[groups [{[material 0]"
        " [transform " +
        u8(kIdentity) + "] [entities {[faces [" + triangle(0) + "]]}]}]]}]}");
    REQUIRE(m);
    REQUIRE(m->meshCount() == 1);
    const mesh::MeshRecord r = m->mesh(0);
    CHECK(std::string(m->material(r.materialId).name) == "brick red");
    CHECK(m->material(r.materialId).diffuse[0] == Approx(1));
    CHECK(m->material(r.materialId).diffuse[1] == 0);
    // Three indices for the front, then three for the back with the opposite winding.
    REQUIRE(r.indexCount == 6);
    const std::vector<Vertex> v = vertices(*m, r);
    const std::vector<uint32_t> i = indices(*m, r);
    CHECK(windingNormalY(v, i[0], i[1], i[2]) > 0);
    CHECK(windingNormalY(v, i[3], i[4], i[5]) < 0);
    CHECK(v[i[0]].v[4] == Approx(1));
    // The back has vertices of its own: its normal differs from the front's, so the two cannot be
    // merged although their positions are equal.
    CHECK(v[i[3]].v[4] == Approx(-1));
  }
  SECTION("mirrored groups reverse the winding and the normals; mirrored twice they do not") {
    // Negates x only, which turns a counter-clockwise triangle into a clockwise one.
    const std::string mirror = "[-1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1]";
    auto once =
        f.import("{[entities {[groups [{[transform " + mirror + "] [entities {[faces [" + triangle(0) + "]]}]}]]}]}");
    REQUIRE(once);
    const std::vector<Vertex> v1 = vertices(*once, once->mesh(0));
    const std::vector<uint32_t> i1 = indices(*once, once->mesh(0));
    // The corners are merged in their order a, b, c, and written a, c, b.
    CHECK((i1 == std::vector<uint32_t>{0, 2, 1}));
    // The normal is turned along with the winding, so a renderer that relies on either sees the
    // same side.
    CHECK(v1[0].v[4] == Approx(-1));
    // The two transforms multiply to -1 * -1 = 1 in x. The nested groups must be judged by their
    // combined transform: flipping once for the inner group alone would give 0, 2, 1 here.
    auto twice = f.import("{[entities {[groups [{[transform " + mirror + "] [entities {[groups [{[transform " + mirror +
                          "] [entities {[faces [" + triangle(5) + "]]}]}]]}]}]]}]}");
    REQUIRE(twice);
    const std::vector<Vertex> v2 = vertices(*twice, twice->mesh(0));
    const std::vector<uint32_t> i2 = indices(*twice, twice->mesh(0));
    CHECK((i2 == std::vector<uint32_t>{0, 1, 2}));
    CHECK(v2[0].v[4] == Approx(1));
  }
  SECTION("terrain and snapshot layers are skipped with all on them; Location alone is not") {
    // The second name is in capitals, so the comparison has to ignore case. The last one is the
    // control that must stay visible.
    const char* const names[] = {"Google Earth Terrain", "GOOGLE EARTH SNAPSHOT", "Location Terrain",
                                 "Location Snapshot", "Location"};
    std::string layers, faces;
    // Face i lies on layer i and at height i, so no two faces coincide and the index count tells
    // how many survive.
    for (int i = 0; i < 5; ++i) {
      layers += std::string("{[name \"") + names[i] + "\"]}";
      faces += triangle(i, "[layer " + std::to_string(i) + "]");
    }
    // A group on a terrain layer hides its faces too.
    auto m = f.import("{[layers [" + layers + "]] [entities {[faces [" + faces +
                      "]] [groups [{[layer 0] [entities"
                      " {[faces [" +
                      triangle(9) + "]]}]}]]}]}");
    REQUIRE(m);
    REQUIRE(m->meshCount() == 1);
    // Six faces go in, four on skipped layers and one in a group on layer 0; only the face on
    // Location is left, with 3 indices.
    CHECK(m->mesh(0).indexCount == 3);
  }
  SECTION("the least opaque texel decides transparency; a colorized texture is white") {
    struct Case {
      uint8_t alpha;
      const char* type;
      uint8_t expectedOpacity;
      float diffuseRed;
    };
    // 249 and 250 stand on the two sides of the limit: 249 turns opacity on, 250 still counts as
    // opaque. The red of 51 gives 51 / 255 = 0.2, except for the colorized texture, whose diffuse
    // colour becomes 1.
    const Case cases[] = {{249, "Textured", 1, 0.2f}, {250, "Textured", 0, 0.2f}, {255, "ColorizedTexture", 0, 1.0f}};
    for (const Case& c : cases) {
      INFO(int(c.alpha) << " " << c.type);
      std::vector<uint8_t> pixels(2 * 2 * 4, 200);
      for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
      // Byte 7 is the alpha of the second pixel (4 + 3). The other three pixels stay at 255, so a
      // single texel has to decide.
      pixels[7] = c.alpha;
      REQUIRE(writePngFile(wide(f.folder + "/tex.png").c_str(), 2, 2, pixels.data(), true) == Ok);
      // useOpacity is false in the description, so the opacity expected for alpha 249 can only
      // come from the texture.
      auto m = f.import(std::string("{[materials [{[name \"t\"] [type ") + c.type +
                        "] [color [51 102 153 255]] [useOpacity false] [texture \"tex.png\"]}]] [entities {[faces [" +
                        triangle(0, "[front 0]") + "]]}]}");
      REQUIRE(m);
      REQUIRE(m->meshCount() == 1);
      const mesh::MaterialRecord mat = m->material(m->mesh(0).materialId);
      CHECK(mat.useOpacity == c.expectedOpacity);
      CHECK(mat.diffuse[0] == Approx(c.diffuseRed));
      REQUIRE(mat.diffuseTextureId != 0);
      const mesh::TextureRecord t = m->texture(mat.diffuseTextureId);
      CHECK(t.width == 2);
      CHECK(t.height == 2);
      // The descriptions' bytes name the cache, whatever the texture holds:
      // each case starts from an empty cache.
      std::filesystem::remove_all(
          std::filesystem::path(u8(Vey_assetCache::pathname(u"x").getWcsPermissive())).parent_path());
    }
  }
}

TEST_CASE("model import: centred on the ground, shared vertices, the boxes logged", "[model]") {
  Fixture f;
  // A quad of two triangles at height 100 (inches), off the origin.
  const std::string quad =
      "{[points [[100 200 100] [140 200 100] [140 260 100] [100 260 100]]]"
      " [normals [[0 0 1] [0 0 1] [0 0 1] [0 0 1]]] [triangles [[0 1 2] [0 2 3]]]}";
  std::string log;
  auto m = f.import("{[entities {[faces [" + quad + "]]}]}", &log);
  REQUIRE(m);
  const mesh::MeshRecord r = m->mesh(0);
  // Six corners become four vertices, because the two on the diagonal are shared by both
  // triangles.
  CHECK(r.vertexCount == 4);
  CHECK(r.indexCount == 6);
  // The box starts inside out, so the first vertex replaces both ends.
  float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
  for (const Vertex& v : vertices(*m, r))
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], v.v[i]);
      high[i] = std::max(high[i], v.v[i]);
    }
  // The model is moved so that its lowest point lies at y 0 and its middle at x 0 and z 0. The
  // quad is flat, so its highest y is 0 too.
  CHECK(low[1] == 0);
  CHECK(high[1] == 0);
  CHECK(low[0] == Approx(-high[0]));
  CHECK(low[2] == Approx(-high[2]));
  // Inches become metres: 40 * 0.0254 = 1.016 along x and 60 * 0.0254 = 1.524 along z.
  CHECK(high[0] - low[0] == Approx(40 * 0.0254));
  CHECK(high[2] - low[2] == Approx(60 * 0.0254));
  // The box before the move: x from 100 to 140 inches is 2.54 to 3.56, the height 100 is 2.54, and
  // the model's y from 200 to 260 becomes z from -6.60 to -5.08. The offset takes the middle of x
  // and z but the lowest y.
  CHECK(log.find("model bounding box: (2.54 2.54 -6.60) (3.56 2.54 -5.08) offset (3.05 2.54 -5.84)") !=
        std::string::npos);
  // The box after the offset is subtracted: for example 3.556 - 3.048 = 0.508, printed as 0.51.
  CHECK(log.find("model bounding box: (-0.51 0.00 -0.76) (0.51 0.00 0.76)") != std::string::npos);
}

TEST_CASE("model import: the cache is made once per content, and the show holds the model", "[model]") {
  Fixture f;
  const std::string path = f.write("site.fake", "{[entities {[faces [" + triangle(0) + "]]}]}");
  ShowFixture show;
  // This job hands its model to a real show, not to the noting receiver, so its name does not
  // appear in f.received.
  auto first = std::make_shared<LoadModelJob>(f.platform.get(), &f.reader,
                                              std::make_unique<ShowModelReceiver>(show.show.get()), wide(path).c_str());
  Fixture::run(*first);
  REQUIRE(first->errorResult().isUndefined());
  U_symbol* name = first->successResult()[U_val(S::archivalModelFilename.get())].getSymbolZ();
  CHECK(show.show->modelResourceByName(name));
  CHECK(f.cache(first->successResult()));

  // The same bytes again: read, named, found and handed over in one step,
  // without a reader call after the preflight.
  auto second = f.job(path);
  // Taken after the constructor, because the preflight does call the reader, even when the cache
  // file exists.
  const int callsAfterPreflight = f.reader.calls;
  second->start(U_val());
  second->step();
  CHECK(second->isFinished());
  CHECK(second->errorResult().isUndefined());
  CHECK(f.reader.calls == callsAfterPreflight);
  // Finding the file in the cache does not skip the hand-off: the receiver still gets the name,
  // and it equals the first job's.
  CHECK(f.received == std::vector<std::string>{u8(name->name_)});

  SECTION("a cache file the show refuses") {
    // The content is cached already, so the refusal by the receiver is all that can fail here. It
    // has to become the job's error and not a success.
    auto refused = f.job(path, true);
    Fixture::run(*refused);
    CHECK(stringified(refused->errorResult()) ==
          expected(u"{[errorMessageBig #[\"||Error adding model to scene.\"]]}"));
  }
  SECTION("a cancelled job") {
    // Height 3 gives content that is not cached yet. With the bytes of site.fake the first step
    // would finish the job, and no open model would be left to cancel.
    auto cancelled = f.job(f.write("other.fake", "{[entities {[faces [" + triangle(3) + "]]}]}"));
    cancelled->start(U_val());
    cancelled->step();
    REQUIRE(cancelled->modelOpen());
    CHECK(cancelled->cancel() == Ok);
    CHECK(stringified(cancelled->errorResult()) ==
          expected(u"{[errorMessageBig #[\"||Cancelled.\"]][cancelled true]}"));
    // cancel() releases the model at once, without waiting for a further step or for the
    // destructor.
    CHECK_FALSE(cancelled->modelOpen());
    CHECK(f.reader.modelsOpened == f.reader.modelsReleased);
    // One writer from the first job and one from this job; the second job found its file in the
    // cache and made none.
    CHECK(f.reader.writersReleased == 2);
    // Cancelling finishes the job, so a second cancel is refused with 1.
    CHECK(cancelled->cancel() == 1);
  }
  SECTION("a job destroyed before its finish releases the model and the texture writer") {
    auto dropped = f.job(f.write("other.fake", "{[entities {[faces [" + triangle(3) + "]]}]}"));
    dropped->start(U_val());
    dropped->step();
    REQUIRE(dropped->modelOpen());
    // Drops the only reference, so the destructor runs here and has to release what the unfinished
    // import still holds.
    dropped.reset();
    CHECK(f.reader.modelsOpened == f.reader.modelsReleased);
    CHECK(f.reader.writersReleased == 2);
  }
}

TEST_CASE("model import: a cache file that cannot be written ends the job once", "[model]") {
  Fixture f;
  // A file where the cache folder belongs.
  const std::string cacheFolder = u8(Vey_assetCache::pathname(u"x").getWcsPermissive());
  const std::string folder = cacheFolder.substr(0, cacheFolder.rfind('/'));
  std::filesystem::create_directories(folder.substr(0, folder.rfind('/')));
  // A plain file under the folder's name means that no cache file can be created below it. Unlike
  // a folder without write permission, this also stops root.
  std::ofstream(folder) << "not a folder";
  auto job = f.job(f.write("m.fake", "{[entities {[faces [" + triangle(0) + "]]}]}"));
  const int steps = Fixture::run(*job);
  // A failed write has to end the job. If it tried again on each step, run() would go on to its
  // bound of 10000.
  CHECK(steps < 10);
  CHECK(stringified(job->errorResult()) ==
        expected(u"{[errorMessageBig #[\"||Error writing the model cache file.\"]]}"));
  // No name is handed over when there is no file behind it, and the model is closed as on success.
  CHECK(f.received.empty());
  CHECK_FALSE(job->modelOpen());
}

TEST_CASE("model import: hostile model descriptions end the job with the reader's error", "[model]") {
  Fixture f;
  const std::string face = "[faces [" + triangle(0) + "]]";
  struct Case {
    const char* what;
    std::string description;
    int code;
  };
  // Each description passes the preflight and breaks only while the import walks it, by a wrong
  // count, number, nesting, query or index. The failures key makes the named query of the fake
  // reader answer the given code.
  const Case cases[] = {
      {"a count read back short", "{[entities {" + face + " [groups [{[entities {}]}]] [short true]}]}",
       Vey_sketchUp::ErrorInsufficientSize},
      {"a NaN in a transform",
       "{[entities {[groups [{[transform [1 0 0 0 0 1 0 0 0 0 1 0 nan 0 0 1]] [entities {" + face + "}]}]]}]}",
       Vey_sketchUp::ErrorInvalidInput},
      {"a definition holding an instance of itself",
       "{[definitions [{[entities {" + face +
           " [instances [{[definition 0]}]]}]}]] [entities {[instances"
           " [{[definition 0]}]]}]}",
       Vey_sketchUp::ErrorOutOfRange},
      {"a failing material query",
       "{[failures {[drawingElementGetMaterial 6]}] [entities {[groups [{[entities {" + face + "}]}]]}]}",
       Vey_sketchUp::ErrorGeneric},
      {"a failing face query", "{[failures {[faceGetFrontMaterial 2]}] [entities {" + face + "}]}",
       Vey_sketchUp::ErrorInvalidInput},
      {"an index past the vertices",
       "{[entities {[faces [{[points [[0 0 0] [1 0 0] [0 1 0]]] [triangles [[0 1 7]]]}]]}]}",
       Vey_sketchUp::ErrorOutOfRange},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    U_val error = f.errorOf(c.description);
    // Errors during the import carry the number of the code and no error key, unlike those of the
    // preflight. A description refused too early would therefore fail this comparison.
    const std::u16string text =
        u"{[errorMessageBig #[\"Error " + wide(std::to_string(c.code)) + u" loading SketchUp file\"]]}";
    CHECK(stringified(error) == expected(text.c_str()));
    // A model that failed part of the way is not handed over.
    CHECK(f.received.empty());
  }
}

TEST_CASE("model import: the job service makes jobs for a path and an active show", "[model]") {
  Fixture f;
  // An empty model is enough, since the jobs are only created here and never started.
  const std::string path = f.write("m.fake", "{[entities {}]}");
  // Lends the service its platform, reader and receiver. The raw pointers have no initial value
  // and must be set before the loader makes a job.
  struct Host : Vey_modelLoaderHost {
    K_platformApi* p;
    Vey_sketchUpApi* r;
    bool show = true;
    std::vector<std::string>* names;
    K_platformApi* platform() override { return p; }
    Vey_sketchUpApi* modelReader() override { return r; }
    // Null means that there is no active show; the service then has to answer without a job.
    std::unique_ptr<Vey_modelReceiver> newActiveShowReceiver() override {
      return show ? std::make_unique<NotingReceiver>(names) : nullptr;
    }
  } host;
  host.p = f.platform.get();
  host.r = &f.reader;
  host.names = &f.received;
  Vey_simpleModelLoader loader(&host);
  U_symbol* loadModel = U::internSymbolFromChars(":loadModel");
  auto args = [](const U_val& first) { return U_val::newArray({first}); };
  // The path may come as a text or, in the next check, as a symbol.
  CHECK(loader.createJob(loadModel, args(U_val::newText(wide(path).c_str())).getArrayZ()));
  CHECK(loader.createJob(loadModel, args(U_val(U::internSymbol(wide(path).c_str()))).getArrayZ()));
  // Refused in turn: an empty path, a number in place of a path, no argument at all, and a job
  // name that the service does not know.
  CHECK_FALSE(loader.createJob(loadModel, args(U_val::newText(u"")).getArrayZ()));
  CHECK_FALSE(loader.createJob(loadModel, args(U_val(7)).getArrayZ()));
  CHECK_FALSE(loader.createJob(loadModel, U_val::newArray().getArrayZ()));
  CHECK_FALSE(loader.createJob(U::internSymbolFromChars(":loadSong"), args(U_val::newText(u"a")).getArrayZ()));
  // The arguments are those of the first accepted call, so the missing show alone causes the
  // refusal.
  host.show = false;
  CHECK_FALSE(loader.createJob(loadModel, args(U_val::newText(wide(path).c_str())).getArrayZ()));
}

TEST_CASE("model import: vertices within 1e-6 in every float are one vertex", "[model]") {
  Fixture f;
  struct Case {
    const char* offset;  // inches added to the second triangle's points
    int32_t vertexCount;
  };
  // 1e-5 inches is 2.5e-7 m; 1e-3 inches is 2.5e-5 m.
  const Case cases[] = {{"0", 3}, {"0.00001", 3}, {"0.001", 6}};
  for (const Case& c : cases) {
    INFO(c.offset);
    // The first character is cut off to add the offset to 10: "0.00001" gives "10.00001", and "0"
    // gives plain "10". Normals and texture coordinates are the same in both triangles, so x alone
    // decides whether they merge.
    const std::string d = c.offset;
    // The same triangle twice, the second shifted by the offset in x.
    const std::string face = "{[points [[0 0 0] [10 0 0] [0 10 0] [" + d + " 0 0] [10" + d.substr(1) + " 0 0] [" + d +
                             " 10 0]]] [normals [[0 0 1] [0 0 1] [0 0 1] [0 0 1] [0 0 1] [0 0 1]]]"
                             " [uvqs [[0 0 1] [1 0 1] [0 1 1] [0 0 1] [1 0 1] [0 1 1]]] [triangles [[0 1 2] [3 4 5]]]}";
    // Empties the cache, so the vertices checked below come from an import made for this case.
    std::filesystem::remove_all(
        std::filesystem::path(u8(Vey_assetCache::pathname(u"x").getWcsPermissive())).parent_path());
    auto m = f.import("{[entities {[faces [" + face + "]]}]}");
    REQUIRE(m);
    // Merging removes vertices, never triangles: six indices remain whether they point to three
    // vertices or to six.
    CHECK(m->mesh(0).indexCount == 6);
    CHECK(m->mesh(0).vertexCount == c.vertexCount);
  }
}
